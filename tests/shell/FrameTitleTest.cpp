/*
 * Tests the frame title. BuildFrameTitle reads file names, the image folder and filter, and the
 * modified flags out of a document. FormatFrameTitle lays a filled FrameTitleFields out as fixed
 * EDIT, Point, Header, Cfg, ImageDir and Ref sections. Each flag is shown as "(*)" when set and "(
 * )" when clear.
 */
#include "shell/FrameTitle.h"

#include "document/ZorvelDoc.h"

#include <gtest/gtest.h>

TEST(FrameTitle, NewDocumentShowsTheNamesWithNoMarks)
{
    CZorvelDoc doc;
    doc.OnNewDocument();
    doc.m_params.Image_file_path = "/data/cells/";
    doc.m_strInputFilter = "*.bmp";
    EXPECT_EQ(BuildFrameTitle(doc),
              "  EDIT( )   Point [新規.zvh]( )   Header ( )   Cfg "
              "[Defalt.cfg]( )   ImageDir [/data/cells/*.bmp]   Ref []");
}

TEST(FrameTitle, EachMarkHasItsPlace)
{
    // The names stay the same in every case, so two expected strings differ only in the four
    // marks.
    struct Case {
        bool point, header, cfg, edit;
        const char* expected;
    } cases[] = {
        {true, false, true, false,
         "  EDIT( )   Point [a.zvh](*)   Header ( )   Cfg [b.cfg](*)   ImageDir [*.*]   Ref [r]"},
        {false, true, false, false,
         "  EDIT( )   Point [a.zvh]( )   Header (*)   Cfg [b.cfg]( )   ImageDir [*.*]   Ref [r]"},
        {true, true, true, true,
         "  EDIT(*)   Point [a.zvh](*)   Header (*)   Cfg [b.cfg](*)   ImageDir [*.*]   Ref [r]"},
    };
    for (const Case& c : cases) {
        FrameTitleFields f;
        f.pointName = "a.zvh";
        f.cfgName = "b.cfg";
        f.inputPattern = "*.*";
        f.refName = "r";
        f.pointModified = c.point;
        f.headerModified = c.header;
        f.cfgModified = c.cfg;
        f.edited = c.edit;
        EXPECT_EQ(FormatFrameTitle(f), c.expected);
    }
}

TEST(FrameTitle, FollowsTheDocumentsMarks)
{
    CZorvelDoc doc;
    doc.OnNewDocument();
    doc.SetHeaderModified(1);
    // Renumbering a row is an edit. UpdateEditMark then sets the EDIT mark, while the Point mark
    // stays clear.
    doc.m_rowList[0]->SetNumber(7);
    doc.UpdateEditMark();
    const std::string title = BuildFrameTitle(doc);
    EXPECT_EQ(title.substr(0, 9), "  EDIT(*)");
    EXPECT_NE(title.find("Header (*)"), std::string::npos);
    EXPECT_NE(title.find("Point [新規.zvh]( )"), std::string::npos);
}

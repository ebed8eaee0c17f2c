/*
 * Tests of CRowRecord and CCyclicIndex. They check how the constructor strips field, frame, rate
 * and separator suffixes from a name, and how FromFile picks a frame number. They also check how
 * edits are compared with the last saved values, that copies and assigned rows get new identities,
 * and how point groups are counted. The rest covers deep cloning, splitting star-separated item
 * names and which rows count as special.
 */
#include "document/PointFile.h"
#include "document/RowRecord.h"

#include <functional>
#include <gtest/gtest.h>

TEST(RowRecord, NameSuffixesAreTakenOff)
{
    // Each case gives a raw name and what the constructor should leave: the bare name, the field,
    // the field-row mark, the frame and the rate.
    struct Case {
        const char* name;
        const char* bare;
        int field;
        int fieldRow;
        int frame;  // the constructor's number is 99
        double rate;
    };
    // Some traces: "A_005.bmp fld2" gives field 2. "clip.avi fld1<AVI_sep>|34|" gives field 1, a
    // field row and frame 34. "img<xyz" is cut at '<'. A name that is only a rate suffix keeps it
    // and loses just the last bar. Names starting with a star keep their suffix.
    const Case cases[] = {
        {"A_005.bmp fld2", "A_005.bmp", 2, 0, 99, 0.0},
        {"A_005.bmp other", "A_005.bmp other", 0, 0, 99, 0.0},
        {"A_005.bmp ", "A_005.bmp", 0, 0, 99, 0.0},
        {"clip.avi fld1<AVI_sep>|34|", "clip.avi", 1, 1, 34, 0.0},
        {"clip.avi|34|<AVI_sep>", "clip.avi", 0, 0, 34, 0.0},
        {"movie.avi|Rate=29.97|", "movie.avi", 0, 0, 99, 29.97},
        {"movie.avi |17||Rate=500|", "movie.avi", 0, 0, 17, 500.0},
        {"|Rate=29.97|", "|Rate=29.97", 0, 0, 99, 0.0},
        {"|a.bmp |7|", "|a.bmp", 0, 0, 7, 0.0},
        {"img<xyz", "img", 0, 0, 99, 0.0},
        {"*Cell_00001 fld1", "*Cell_00001 fld1", 0, 0, 99, 0.0},
        {"Select Image", "Select Image", 0, 0, 99, 0.0},
    };
    for (const Case& c : cases) {
        // The frame argument 99 stays unless the name carries its own number.
        CRowRecord row(kRowKindImage, c.name, 99, "");
        EXPECT_EQ(row.m_strName, c.bare) << c.name;
        EXPECT_EQ(row.m_strSavedName, c.bare) << c.name;
        EXPECT_EQ(row.m_field.Get(), c.field) << c.name;
        EXPECT_EQ(row.m_bFieldRow, c.fieldRow) << c.name;
        EXPECT_EQ(row.m_nFrame, c.frame) << c.name;
        EXPECT_DOUBLE_EQ(row.m_dRate, c.rate) << c.name;
    }
}

TEST(RowRecord, FileRowsStartWithoutFrameAndTakeTheNumberForAvi)
{
    // A non-AVI file row gets -1. An AVI row, whatever the extension's case, takes the number
    // passed in (7), unless its name holds one, like |12|.
    EXPECT_EQ(CRowRecord::FromFile(2, "a.bmp ", 7, "")->m_nFrame, -1);
    EXPECT_EQ(CRowRecord::FromFile(2, "clip.AVI ", 7, "")->m_nFrame, 7);
    EXPECT_EQ(CRowRecord::FromFile(2, "clip.avi |12|", 7, "")->m_nFrame, 12);
}

// Each value the list edits, changed and put back; after a save the values written are the
// saved ones. A copy is another row, with an identity of its own, and so is a row that is given
// another's values.
TEST(RowRecord, ValuesAgainstTheSavedOnesAndIdentity)
{
    using Edit = std::function<void(CRowRecord&)>;
    const struct {
        const char* name;
        Edit change;
        Edit back;
    } cases[] = {
        {"number", [](CRowRecord& r) { r.SetNumber(5); }, [](CRowRecord& r) { r.SetNumber(1); }},
        {"field label", [](CRowRecord& r) { r.NextField(); },
         [](CRowRecord& r) {
             // After the one NextField in change, three more make four steps and bring the label
             // back to its first value.
             for (int i = 0; i < 3; ++i)
                 r.NextField();
         }},
        {"name", [](CRowRecord& r) { r.SetName("b.bmp"); },
         [](CRowRecord& r) { r.SetName("a.bmp"); }},
        {"comment", [](CRowRecord& r) { r.SetComment("other"); },
         [](CRowRecord& r) { r.SetComment("note"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh row, so one edit does not carry into the next case.
        CRowRecord row(kRowKindImage, "a.bmp", 1, "note");
        EXPECT_FALSE(row.DiffersFromSaved());
        c.change(row);
        EXPECT_TRUE(row.DiffersFromSaved());
        c.back(row);
        EXPECT_FALSE(row.DiffersFromSaved());
        c.change(row);
        // MarkSaved makes the changed value the saved one, so putting the old value back now
        // counts as a difference.
        row.MarkSaved();
        EXPECT_FALSE(row.DiffersFromSaved());
        c.back(row);
        EXPECT_TRUE(row.DiffersFromSaved()) << "the value before the save";
    }
    CRowRecord row(kRowKindImage, "a.bmp", 1, "note");
    // ResetName changes the name without making it differ from the saved value.
    row.ResetName("c.bmp");
    EXPECT_FALSE(row.DiffersFromSaved());

    // A clone and a row assigned from another both get an identity of their own, different from
    // the source and from their earlier one.
    const auto copy = row.CloneRow();
    EXPECT_NE(copy->Identity(), row.Identity());
    CRowRecord assigned(kRowKindImage, "d.bmp", 4, "");
    const std::uint64_t before = assigned.Identity();
    assigned = row;
    EXPECT_NE(assigned.Identity(), before);
    EXPECT_NE(assigned.Identity(), row.Identity());
}

TEST(CyclicIndex, StepsWrapBothWays)
{
    // The first PostIncrement returns 3 and leaves 0, so the index runs 0 to 3 and wraps.
    // PreDecrement goes 0→3, PostDecrement returns 3 and leaves 2, and PreIncrement gives 3.
    // Normalize brings 9 to 1 (9 mod 4) and -6 to 2.
    CCyclicIndex index(0, 3, 3, 4);
    EXPECT_EQ(index.PostIncrement(), 3);
    EXPECT_EQ(index.Get(), 0);
    EXPECT_EQ(index.PreDecrement(), 3);
    EXPECT_EQ(index.PostDecrement(), 3);
    EXPECT_EQ(index.PreIncrement(), 3);
    index.Set(9);
    index.Normalize();
    EXPECT_EQ(index.Get(), 1);
    index.Set(-6);
    index.Normalize();
    EXPECT_EQ(index.Get(), 2);
}

TEST(RowRecord, CountsFollowTheGroups)
{
    CRowRecord row(kRowKindImage, "a.bmp", 1, "");
    row.m_chainPoints.assign(5, Vec2{});
    row.m_nChainTip = 3;
    row.m_refPoints = {Vec2{1, 1}, Vec2{2, 2}, Vec2{3, 3}, Vec2{0, 0}};
    row.m_runsM.push_back({{Vec2{}, Vec2{}, Vec2{}}, 4, 5});
    row.m_runsG.push_back({{Vec2{}, Vec2{}}});
    row.m_dots = {Vec2{}, Vec2{}};
    row.m_boxes.push_back({{Vec2{}, Vec2{}, Vec2{}}});
    EXPECT_EQ(row.GetReferenceKind(), 3);
    EXPECT_EQ(row.GroupCount(kGroupDots), 2);
    EXPECT_EQ(row.GroupTotal(), 5);
    EXPECT_EQ(row.PointTotal(), 5 + 4 + 4 + 2 + 5);
    // The appended run becomes a second chain group, so the chain count goes from 1 to 2.
    EXPECT_EQ(row.AppendPointList({CPointRun{{Vec2{}, Vec2{}}}}), 1);
    EXPECT_EQ(row.GroupCount(kGroupChains), 2);
    // With points present, the kind gains the has-points flag next to the image flag.
    row.UpdateKindFlags();
    EXPECT_EQ(row.m_nKind, kRowKindImage | kRowKindHasPoints);

    row.ReplacePointBuffer(row.m_chainPoints, {Vec2{}});
    EXPECT_EQ(row.m_nChainTip, 1);  // a tip never points past the chain
}

TEST(RowRecord, CloneIsDeepAndKeepsTheFieldIndex)
{
    CRowRecord row(kRowKindImage, "a.bmp fld2", 3, "c");
    row.m_lines.push_back({{Vec2{1, 2}, Vec2{3, 4}}});
    // The copy is taken before the original's point changes, and it keeps (1,2), which shows the
    // points were copied deeply.
    auto copy = row.CloneRow();
    row.m_lines[0].m_points[0] = Vec2{9, 9};
    EXPECT_EQ(copy->m_lines[0].m_points[0], Vec2(1, 2));
    EXPECT_EQ(copy->m_strName, "a.bmp");
    // The field from the "fld2" suffix and the frame 3 carry over to the copy.
    EXPECT_EQ(copy->m_field.Get(), 2);
    EXPECT_EQ(copy->m_nFrame, 3);
}

TEST(RowRecord, ItemNamesSplitIntoTheirTexts)
{
    // FromFile keeps the whole name; SplitItemName then cuts it at the stars. The text after the
    // second star goes to m_strItemText2 and the text after the third to m_strItemText1.
    auto row = CRowRecord::FromFile(0, "*Cell_00012*start.avi<10>*end.avi<14>", 1, "");
    EXPECT_EQ(row->m_strName, "*Cell_00012*start.avi<10>*end.avi<14>");
    ASSERT_TRUE(row->SplitItemName());
    EXPECT_EQ(row->m_strName, "*Cell_00012");
    EXPECT_EQ(row->m_strItemText2, "start.avi<10>");
    EXPECT_EQ(row->m_strItemText1, "end.avi<14>");

    auto empty = CRowRecord::FromFile(0, "*Cell_00001**", 1, "");
    // Two stars with nothing between them still split, with empty texts. A second call finds no
    // stars left and returns false.
    ASSERT_TRUE(empty->SplitItemName());
    EXPECT_EQ(empty->m_strName, "*Cell_00001");
    EXPECT_EQ(empty->m_strItemText1, "");
    EXPECT_FALSE(empty->SplitItemName());

    // The writer ends the field with the third star when the first text is empty.
    auto start = CRowRecord::FromFile(0, "*Cell_00002*start.avi<3>*", 1, "");
    ASSERT_TRUE(start->SplitItemName());
    EXPECT_EQ(start->m_strName, "*Cell_00002");
    EXPECT_EQ(start->m_strItemText2, "start.avi<3>");
    EXPECT_EQ(start->m_strItemText1, "");
    // RowNameField puts the name back together, ending it with the third star even though the
    // first text is empty.
    EXPECT_EQ(RowNameField(*start), "*Cell_00002*start.avi<3>*");

    auto unsplit = CRowRecord::FromFile(0, "*Cell_00003*", 1, "");
    EXPECT_FALSE(unsplit->SplitItemName());  // the second star ends the name
    EXPECT_EQ(unsplit->m_strName, "*Cell_00003*");
}

TEST(RowRecord, OnlyTheTwoEndRowsAreSpecial)
{
    // A row is special only with both the matching kind and the matching name: Select Image with
    // the select kind, No. Intval with the interval kind.
    EXPECT_TRUE(CRowRecord(kRowKindSelect, "Select Image", 0, "").IsSpecialRow());
    EXPECT_TRUE(CRowRecord(kRowKindInterval, "No. Intval", 1, "").IsSpecialRow());
    EXPECT_FALSE(CRowRecord(kRowKindSelect, "*Sampling_00001", 2, "").IsSpecialRow());
    EXPECT_FALSE(CRowRecord(kRowKindSelect | kRowKindHasPoints, "*Samp", 2, "").IsSpecialRow());
    EXPECT_FALSE(CRowRecord(kRowKindImage, "a.bmp", 2, "").IsSpecialRow());
}

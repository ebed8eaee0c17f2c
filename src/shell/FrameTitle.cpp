/*
 * Builds the main window's title from the point document. FrameTitleFieldsOf copies the names and
 * turns the document's integer flags into bools, and FormatFrameTitle lays them out in a fixed
 * order with a modified mark after each file.
 */
#include "shell/FrameTitle.h"

#include "document/PointDocument.h"

namespace {
const char* Mark(bool set)
{
    return set ? "(*)" : "( )";
}
}  // namespace

FrameTitleFields FrameTitleFieldsOf(const CPointDocument& doc)
{
    FrameTitleFields f;
    f.edited = doc.m_bRowsEdited != 0;
    f.pointName = doc.m_strPointName;
    f.pointModified = doc.m_bPointModified != 0;
    f.headerModified = doc.m_bHeaderModified != 0;
    // The name the parameters came with: the parameter file read, or the point file read.
    f.cfgName = doc.m_strCfgTitle;
    f.cfgModified = doc.m_bCfgModified != 0;
    f.imageFolder = doc.m_params.Image_file_path;
    f.inputPattern = doc.m_strInputFilter;
    f.refName = doc.m_strRefTitle;
    return f;
}

std::string FormatFrameTitle(const FrameTitleFields& f)
{
    std::string title = "  EDIT( )   Point [";
    title += f.pointName;
    title += ']';
    title += Mark(f.pointModified);
    title += "   Header ";
    title += Mark(f.headerModified);
    title += "   Cfg [";
    title += f.cfgName;
    title += ']';
    title += Mark(f.cfgModified);
    title += "   ImageDir [";
    title += f.imageFolder;
    // The input pattern follows the folder with no separator between them.
    title += f.inputPattern;
    title += "]   Ref [";
    title += f.refName;
    title += ']';
    // Index 7 is the blank inside the leading "  EDIT( )", so an edited document shows "
    // EDIT(*)".
    if (f.edited)
        title[7] = '*';
    return title;
}

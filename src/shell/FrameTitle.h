#pragma once
// The main window's title: the point file, header and parameter file with their modified
// marks, the image folder with the input pattern, the reference drawings, and an edit mark.

#include <string>

class CPointDocument;

struct FrameTitleFields {
    bool edited = false;  // the rows differ from those read or last saved
    std::string pointName;
    bool pointModified = false;
    bool headerModified = false;
    std::string cfgName;
    bool cfgModified = false;
    std::string imageFolder;
    std::string inputPattern;
    std::string refName;
};

FrameTitleFields FrameTitleFieldsOf(const CPointDocument& doc);
std::string FormatFrameTitle(const FrameTitleFields& fields);
inline std::string BuildFrameTitle(const CPointDocument& doc)
{
    return FormatFrameTitle(FrameTitleFieldsOf(doc));
}

#include "browser/BatchConvert.h"

#include "browser/FileListing.h"

#include <cctype>

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string UpperExtensionOf(const std::string& name)
{
    return Upper(LowerExtension(name));
}

}  // namespace

ConvOutputType OutputTypeOfName(const std::string& name)
{
    const std::string ext = UpperExtensionOf(name);
    if (ext == ".JPG")
        return {2, "*.jpg", ".jpg"};
    if (ext == ".TIF")
        return {3, "*.tif", ".tif"};
    if (ext == ".AVI")
        return {4, "*.avi", ".avi"};
    return {1, "*.bmp", ".bmp"};
}

std::string OutputTypeExtension(int type)
{
    switch (type) {
        case 1:
            return ".bmp";
        case 2:
            return ".jpg";
        case 3:
            return ".tif";
        case 4:
            return ".avi";
        default:
            return "";
    }
}

std::string ProposeOutputName(const std::string& inputTitle, int outputType)
{
    std::string prefix, digits;
    if (SplitTrailingNumber(inputTitle, prefix, digits) == 0)
        return {};
    if (prefix.empty())
        prefix = "Zvh_";
    else if (prefix.back() != '_' && prefix.back() != '-')
        prefix += '_';
    if (digits.empty())
        digits = "00000";
    return prefix + digits + OutputTypeExtension(outputType);
}

bool SplitOutputTitle(const std::string& title, int outputType, std::string& prefix,
                      std::string& number)
{
    if (title.empty())
        return false;
    if (outputType == 3 || outputType == 4) {
        prefix = title;
        number.clear();
        return true;
    }
    prefix.clear();
    number.clear();
    return SplitTrailingNumber(title, prefix, number) > 0;
}

InputKind ClassifyInput(const std::string& firstName)
{
    const std::string ext = UpperExtensionOf(firstName);
    if (ext == ".TIF")
        return InputKind::Stack;
    static const char* const kMovies[] = {
        ".MPG", ".MPEG", ".M1V",  ".VOB", ".AVI", ".FLV", ".GIF", ".MKV", ".MOV",  ".MP4", ".MTS",
        ".WMV", ".M2T",  ".M2TS", ".ASF", ".WM",  ".MPE", ".OGM", ".RM",  ".RMVB", ".MXF", ".M2V"};
    for (const char* movie : kMovies)
        if (ext == movie)
            return InputKind::Movie;
    return InputKind::Images;
}

std::vector<std::string> DoubleNames(const std::vector<std::string>& names)
{
    std::vector<std::string> doubled;
    doubled.reserve(names.size() * 2);
    for (const std::string& name : names) {
        doubled.push_back(name);
        doubled.push_back(name);
    }
    return doubled;
}

void FieldCodes(int fieldSplit, int fieldOrder, int fieldMode, int codes[2])
{
    if (fieldSplit) {
        codes[0] = fieldOrder == 0 ? 1 : 2;
        codes[1] = fieldOrder == 0 ? 2 : 1;
    } else {
        codes[0] = codes[1] = fieldMode == 1 ? 3 : 0;
    }
}

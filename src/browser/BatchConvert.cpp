/*
 * Maps chosen output file names to output types, proposes and splits output names, classifies the
 * first input, and sizes the outputs of a box cut-out run. Extension tests go through Upper, so
 * case does not matter. DoubleNames and FieldCodes work as a pair: the runner takes a list
 * position's field code from its low bit and its frame from half the position.
 */
#include "browser/BatchConvert.h"

#include "browser/FileListing.h"
#include "document/ZorvelDoc.h"
#include "image/ArrangeRules.h"

#include <algorithm>
#include <cctype>

namespace {

// The cast to unsigned char keeps std::toupper away from negative char values, which it does not
// accept.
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
    // Anything but .JPG, .TIF or .AVI, including ".jpeg" or no extension, falls through to BMP
    // (type 1).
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
    // A split into "clip" and "12" with type 2 gives "clip_12.jpg"; "run-" and no digits gives
    // "run-00000.jpg".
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
    // TIFF and AVI write one file for the whole run, so the title needs no number.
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
    // A .TIF input is taken as a multi-page stack, never as single images.
    if (ext == ".TIF")
        return InputKind::Stack;
    // The built-in movie extensions and those of user formats of file size 0, which the
    // movie reader opens.
    return IsMovieFile(ext, 0) ? InputKind::Movie : InputKind::Images;
}

CPatternOutputs PatternOutputs(const CPatternSettings& pattern, int boxCutOut, int frames)
{
    CPatternOutputs out;
    out.images = frames;
    // Without box cut-out or pattern creation, each frame is its own image.
    if (!boxCutOut || !pattern.createPattern)
        return out;
    out.pattern = true;
    if (!pattern.blockTime) {
        out.blockFrames = frames;
        out.images = 1;
        return out;
    }
    out.blocking = true;
    // The block size is held to 2..65536; e.g. 10 frames in blocks of 3 give 3 images, and the
    // tenth frame is not counted.
    out.blockFrames = std::clamp(pattern.blockFrames, 2, 65536);
    out.images = frames / out.blockFrames;
    // Fewer frames than one block: the whole run is the one block.
    if (out.images == 0) {
        out.blockFrames = frames;
        out.images = 1;
    }
    return out;
}

std::vector<std::string> DoubleNames(const std::vector<std::string>& names)
{
    std::vector<std::string> doubled;
    // Positions 2k and 2k+1 name the same file, one for each field.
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
        // Field order 0 gives (1, 2), any other order (2, 1).
        codes[0] = fieldOrder == 0 ? 1 : 2;
        codes[1] = fieldOrder == 0 ? 2 : 1;
    } else {
        codes[0] = codes[1] = fieldMode == 1 ? 3 : 0;
    }
}

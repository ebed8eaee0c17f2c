#pragma once
// The batch conversion's decisions without windows: what CFinpView::ConvertFiles proposes, how
// the chosen name becomes a prefix and a number, which inputs expand to frames. The files
// themselves go through the image view's sequence step (browser/BatchSequence.h).

#include "browser/BatchRunner.h"

#include <string>
#include <vector>

inline constexpr const char* kOneStackMessage =
    "マルチページ TIFF file の変換は一度に１ファイルのみです。!\n";
inline constexpr const char* kOneMovieMessage = "MPEG file の変換は一度に１ファイルのみです。!\n";
inline constexpr const char* kOneAviMessage = "AVI file の変換は一度に１ファイルのみです。!\n";
inline constexpr const char* kNoMemoryMessage = "メモリーが不足しています。\n";
inline constexpr const char* kConvFilter =
    "BMP files(*.bmp)|*.bmp|JPEG files(*.jpg)|*.jpg|TIFF files(*.tif)|*.tif|AVI "
    "files(*.avi)|*.avi|All Files(*.*)|*.*||";
inline constexpr const char* kConvTitle = "保存先ディレクトリを開く。先頭ファイル名指定";

// The output kinds by the chosen file's extension.
struct ConvOutputType {
    int type = 1;           // 1 BMP, 2 JPEG, 3 TIFF, 4 AVI
    std::string pattern;    // "*.bmp"
    std::string extension;  // ".bmp"
};
ConvOutputType OutputTypeOfName(const std::string& name);
// ".bmp", ".jpg", ".tif", ".avi" of an output type; empty for other values.
std::string OutputTypeExtension(int type);

// The proposed first output name of an input title: its prefix ("Zvh_" when empty, "_"
// appended unless it ends with "_" or "-"), its trailing digits ("00000" when none) and the
// output type's extension. Empty for an empty title.
std::string ProposeOutputName(const std::string& inputTitle, int outputType);

// The prefix and number text of the chosen output title: BMP and JPEG split off the trailing
// digits, TIFF and AVI keep the whole title and no number. False for an empty title.
bool SplitOutputTitle(const std::string& title, int outputType, std::string& prefix,
                      std::string& number);

// What the first selected input expands to.
enum class InputKind { Images, Stack, Movie };
InputKind ClassifyInput(const std::string& firstName);

struct CPatternSettings;

// What a box cut-out run writes: one spatio-temporal pattern for the whole run, one per block of
// frames with time-axis blocking (fewer frames than a block make one block of them all), or
// one image per frame.
struct CPatternOutputs {
    bool pattern = false;   // the cut-outs are laid into patterns
    bool blocking = false;  // one pattern per block of frames
    int blockFrames = 0;    // frames per pattern
    int images = 0;         // images written: AVI frames or TIFF pages of one output
};
CPatternOutputs PatternOutputs(const CPatternSettings& pattern, int boxCutOut, int frames);

// Every name twice in a row (field separation).
std::vector<std::string> DoubleNames(const std::vector<std::string>& names);

// Field codes of the runner: with field separation (1, 2) or (2, 1) by the field order,
// without (0, 0) for whole frames and (3, 3) for the inter-field adjustment.
void FieldCodes(int fieldSplit, int fieldOrder, int fieldMode, int codes[2]);

#pragma once
// The image-sequence step: one input image of a sequence run loaded, corrected, turned into a
// trajectory, cut out through a box or laid into a kymograph, and written as an image file, a
// page of one multi-page TIFF or a frame of one AVI, with one per-frame hook. The loop over the
// images is the caller's (calculation and batch runs): it fills theSequenceRun, calls
// BeginSequenceRun, sends HINT_RUN_IMAGE_SEQUENCE (or calls CCiliaViewLogic::ProcessImageSequence)
// once per image, stops when the result is 0, and calls EndSequenceRun.

#include "image/Dib.h"
#include "image/FrameTreatment.h"
#include "imageview/FrameSamples.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDib;
class CDibKymograph;
class CZoomViewLogic;
class CZorvelDoc;

// The payload of HINT_RUN_IMAGE_SEQUENCE: one image of the run and what became of it.
struct SequenceStepParams {
    std::string input;
    std::string output;
    int fileType = 1;  // 1 BMP, 2 JPEG, 3 TIFF
    int policy = 0;    // 0 overwrite, 1 ask, 2 stop
    int result = 0;    // the step's result (also the document's run flag)
};

// The run's options (set by the runner before the first image) and what it carries from image
// to image. The trajectory, its marks and the background are the document's images.
struct CSequenceRun {
    CSequenceRun();
    ~CSequenceRun();
    CSequenceRun(CSequenceRun&&) noexcept;
    CSequenceRun& operator=(CSequenceRun&&) noexcept;

    // ----- options
    int messageFlag = 0;           // "Loading <%s>" / "Saving <%s>" on status pane 0
    int hookFlags[3] = {0, 0, 0};  // spectrum, brightness, profiles (the first set one runs)
    FrameSampleList* hookResults = nullptr;
    int brightTrajectory = 0;  // "明るい物体": running maximum
    int darkTrajectory = 0;    // "暗い物体": running minimum
    int field1Replace = 0;  // "Field 1 を次の Frame のそれで置き換える。DIG98 対策"
    int frameReady = 1;     // this call writes its frame
    int lastFrame = 0;      // the end mark is due
    int drawFigures = 0;    // "表示図形描画"
    int groupRestart = 0;   // the first grouping option: restart the trajectory per group
    int groupEvery = 0;     // the second: restart after every written frame
    int groupBoundary = 1;  // set at the run's start and at each group boundary
    // Box cut-out ("Box 切り出し") through the first reference-layer Box-Select.
    int boxCutOut = 0;
    int rowSamples = 0;  // "空間軸を刻み直す": n samples per row
    int rowSampleCount = 2048;
    int meanRows = 0;   // "ボックスの高さ方向に平均 （プロファイル）"
    int movingBox = 0;  // "ボックスを動かす": moved by boxMoves[boxMoveIndex++]
    std::vector<std::pair<double, double>> boxMoves;
    std::size_t boxMoveIndex = 0;
    // Kymograph ("時空間パターンを作成する。"): strips of the cut-out boxes.
    int stripCount = 0;
    int stripIndex = 0;
    int sideBySide = 0;  // "左から右へ" (else "上から下へ")
    int colourStrips = 0;
    int gapWidth = 0;
    COLORREF gapColour = 0;
    int blockTime = 0;  // "時間軸をブロック化する"
    int frameCount = 2048;
    int groupCounter = 0;
    // Trimming and placement ("トリミング＆配置"): every frame is placed on a canvas chosen in
    // the placement dialog at the run's first frame (the image view keeps the canvas until
    // HINT_DROP_TRACK_IMAGE). Entries of the document's placement list give the position of
    // each frame's alignment point: horizontally 0 left, 1 centre, 2 right edge; vertically
    // 0 top, 1 middle, 2 bottom edge.
    int trimPlace = 0;
    int placeAlignH = 0;
    int placeAlignV = 0;
    // Every input of the run: no output may be one of them.
    std::vector<std::string> inputs;
    // The device and inode of each input that exists, sorted; made again when the number of
    // inputs changes.
    std::size_t checkedInputs = 0;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> inputIds;
    // An output name found missing and not written since: it cannot be an input, and is not
    // looked up again (a stack, AVI or unwritten output keeps one name for the whole run).
    std::string absentOutput;

    // ----- carried from image to image
    std::unique_ptr<CDibKymograph> kymograph;
    CProcessRunState trace;
    std::string stackPath;  // the multi-page output being written
    // The held frame of field-1 replacement (kept apart from the trajectory).
    std::unique_ptr<CDib> heldFrame;
};
extern CSequenceRun theSequenceRun;

inline constexpr const char* kSizeDiffersMessage = "ビットマップの大きさが異なります!\n";
inline constexpr const char* kNoBoxSelectMessage =
    "Box 切り出し: 参照レイヤーに Box-Select がありません。\nNo Box-Select figure to cut out.\n";
inline constexpr const char* kOutputIsInputMessage =
    "出力ファイルが入力ファイルと同じです: %s\nThe output would overwrite an input of the run; "
    "nothing was written.\n";

// Whether two paths name the same file (by their canonical forms).
bool SamePath(const std::string& a, const std::string& b);
// Refuses (message, false) when any output path is one of the inputs.
bool CheckOutputsAgainstInputs(const std::vector<std::string>& inputs,
                               const std::vector<std::string>& outputs);

// Whether one step may write `output`: not its own input, nor any input of the run (message,
// false). Files are compared by identity (device and inode, which sees through links and "." or
// ".." steps); an output that does not exist overwrites nothing. The run's inputs are looked up
// once; per step only the output (and, when it exists, the step's input) is looked up.
bool SequenceOutputAllowed(CSequenceRun& run, const std::string& input, const std::string& output);

// The image views make the calculation runs measure their frames through this step's
// brightness and profile hooks while at least one view exists (calc's CFrameHook).
void InstallSequenceFrameHook();
void RemoveSequenceFrameHook();

// Starts a run: the per-run state cleared, the trajectory and marks of the document dropped.
void BeginSequenceRun(CZorvelDoc& doc);
// Ends a run: the multi-page TIFF is completed under its name, the AVI finished, with the pages
// and frames written so far also when the run failed on a later input.
void EndSequenceRun(CZorvelDoc& doc, bool failed = false);

// The multi-page output: opened at the first page (header written to a temporary file), one
// page appended per call. 0 after the message; the output is then dropped.
int AppendStackPage(const CDib& image, const std::string& path);

// Trimming and placement of one frame (the option "トリミング＆配置"): at the first frame the
// placement dialog chooses the output size, margins, background and conversions; every frame is
// then copied onto a copy of the canvas (at the next placement-list entry while there is one),
// stretched to 720 x 480 and made grey as chosen. 0 when the dialog was cancelled or an image
// could not be made (the frame is dropped), else 1 with `frame` replaced by the placed image.
int PlaceSequenceFrame(CZoomViewLogic& view, std::unique_ptr<CDib>& frame);

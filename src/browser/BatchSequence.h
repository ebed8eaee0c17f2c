#pragma once
// CBatchSequenceLink: the batch runner's file step through the image view's own sequence step.
// Every file is handed to the image view as HINT_RUN_IMAGE_SEQUENCE, so a batch conversion
// applies every loading correction, processing and tone option the view applies; analysis runs
// turn the sequence step's per-frame hook records into the runner's course records.

#include "browser/BatchRunner.h"
#include "image/ArrangeRules.h"
#include "imageview/FrameSamples.h"

#include <string>
#include <utility>
#include <vector>

class CZorvelDoc;
struct CSequenceRun;

inline constexpr const char* kNoImageViewMessage =
    "画像ウィンドウがありません。\nNo image window is open to convert the images.\n";

// The sequence step's cut-out options of a run over `frames` files: the spatio-temporal
// pattern settings (image/ArrangeRules.h) and the partition lines chosen with them.
void ApplyPatternSettings(const CPatternSettings& pattern, const CDividerResult& divider,
                          int frames, CSequenceRun& run);

// The box-motion track of one swimming cell: the images and frames it was followed on and its
// moves (down, across: in image pixels, ordered as figures' points) from its first position,
// kept in step with a run by LocateTrackEntry.
struct CBoxTrack {
    std::vector<std::string> names;
    std::vector<int> frames;
    std::vector<std::pair<double, double>> offsets;
    std::size_t index = 0;
    bool found = false;
    bool pastEnd = false;
    bool active = false;

    // The entry of a run's input name and frame (-1 for none): the first name with a frame is
    // looked up by frame, any other by name (case ignored), from the current entry on. Before
    // the first match the index stays 0; once the run has passed the track it stays at the last.
    void LocateTrackEntry(const std::string& name, int frame);
    // The current entry's move; (0, 0) while inactive.
    std::pair<double, double> Offset() const;
};

// Whether exactly one swimming-cell row is checked: the rule for moving a cut-out box or an FFT
// region with a cell.
bool OneCellRowChecked(const CZorvelDoc& doc);
// The track of the first checked swimming-cell row (collected through the row list as the
// swimming-path pane collects its rows) and the rows its frames run over. Inactive (false)
// without such a row, with fewer than two points, or when its frames are not in the row list.
bool BuildBoxTrack(CZorvelDoc& doc, CBoxTrack& track);

class CBatchSequenceLink : public IBatchSequenceStep {
public:
    explicit CBatchSequenceLink(CZorvelDoc& doc);
    ~CBatchSequenceLink() override;

    // ----- set by the driver before the run
    int m_nOutputCount = 0;  // frames of an AVI output (0: no AVI)
    int m_bStack = 0;        // all outputs are pages of one multi-page TIFF
    // Moves of the cut-out box or FFT region that follows a tracked cell (offsets from its
    // first position), one per file.
    std::vector<std::pair<double, double>> m_boxMoves;
    // Box cut-out: how the cut-outs are laid out, and the run's frame count.
    CPatternSettings m_pattern;
    CDividerResult m_divider;
    int m_nFrames = 0;
    // A box cut-out or FFT region that follows a cell: the track's move at each file (takes the
    // place of m_boxMoves while active).
    CBoxTrack m_track;
    // Trimming and placement: on, and the alignment point's horizontal and vertical anchor.
    int m_nTrimPlace = 0;
    int m_nPlaceAlignH = 0;
    int m_nPlaceAlignV = 0;
    // Analysis: the measuring figure and item (-1 FFT) of the spectrum hook.
    int m_nMeasureFigures = 0;
    int m_nMeasureItem = 0;

    // IBatchSequenceStep
    void BeginConversion(int division, int outputEachDivision) override;
    int PositionSource(int frame) override;
    int BlockNumber() const override;
    bool RunFile(const CBatchFile& file) override;
    void BeginAnalysis(CourseList& records) override;
    void EndAnalysis() override;
    void EndRun() override;

    int m_nWritten = 0;  // files the step wrote or took in (tests)

private:
    void Begin(bool analysis);
    void FollowTrack(const CBatchFile& file);
    void ResetRegion();

    CZorvelDoc& m_doc;
    bool m_bBegun = false;
    bool m_bFailed = false;
    bool m_bAnalysis = false;
    CourseList* m_pRecords = nullptr;
    FrameSampleList m_samples;
    std::vector<std::string> m_inputs;
    // The document's field repair before the run (each file's field code takes its place).
    int m_nSavedFieldRepair = 0;
    // The FFT region as set up, before a track moves it.
    int m_nRegionTop = 0;
    int m_nRegionLeft = 0;
    bool m_bRegionMoved = false;
};

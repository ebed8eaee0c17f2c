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
    // Analysis: the measuring figure and item (-1 FFT) of the spectrum hook.
    int m_nMeasureFigures = 0;
    int m_nMeasureItem = 0;

    // IBatchSequenceStep
    void BeginConversion(int division, int outputEachDivision) override;
    int PositionSource(int frame) override;
    bool RunFile(const CBatchFile& file) override;
    void BeginAnalysis(CourseList& records) override;
    void EndAnalysis() override;
    void EndRun() override;

    int m_nWritten = 0;  // files the step wrote or took in (tests)

private:
    void Begin(bool analysis);

    CZorvelDoc& m_doc;
    bool m_bBegun = false;
    bool m_bFailed = false;
    bool m_bAnalysis = false;
    CourseList* m_pRecords = nullptr;
    FrameSampleList m_samples;
    std::vector<std::string> m_inputs;
};

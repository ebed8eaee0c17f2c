#include "browser/BatchSequence.h"

#include "browser/BatchConvert.h"
#include "browser/ConvSettings.h"
#include "document/UpdateHints.h"
#include "document/ZorvelDoc.h"
#include "image/Dib.h"
#include "image/RGBquad.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Ui.h"

#include <algorithm>

void ApplyPatternSettings(const CPatternSettings& pattern, const CDividerResult& divider,
                          int frames, CSequenceRun& run)
{
    const bool make = pattern.createPattern != 0;
    run.stripCount =
        make ? std::clamp(pattern.blockTime ? pattern.blockFrames : frames, 2, 65536) : 0;
    run.stripIndex = 0;
    run.sideBySide = pattern.direction == 1;
    run.blockTime = make && pattern.blockTime;
    run.frameCount = std::clamp(pattern.blockFrames, 2, 65536);
    run.rowSamples = pattern.regridSpace;
    run.rowSampleCount = std::clamp(pattern.regridPixels, 32, 65536);
    run.meanRows = pattern.averageProfile;
    run.colourStrips = divider.isRgb;
    run.gapWidth = make ? std::clamp(divider.width, 0, 32000) : 0;
    run.gapColour = divider.color;
}

CBatchSequenceLink::CBatchSequenceLink(CZorvelDoc& doc) : m_doc(doc)
{
}

CBatchSequenceLink::~CBatchSequenceLink()
{
    EndRun();
}

void CBatchSequenceLink::Begin(bool analysis)
{
    m_bAnalysis = analysis;
    m_bFailed = false;
    m_bBegun = true;
    m_nWritten = 0;
    CSequenceRun& run = theSequenceRun;
    BeginSequenceRun(m_doc);
    // The runner compared every planned output with every input before the first file.
    run.inputs.clear();
    run.messageFlag = 1;
    run.hookFlags[0] = run.hookFlags[1] = run.hookFlags[2] = 0;
    run.hookResults = nullptr;
    run.boxMoves = m_boxMoves;
    run.movingBox = m_boxMoves.empty() ? 0 : 1;
    if (analysis) {
        run.brightTrajectory = run.darkTrajectory = 0;
        run.field1Replace = 0;
        run.drawFigures = 0;
        run.boxCutOut = 0;
        run.frameReady = 0;  // frames are measured, not written
        return;
    }
    // The conversion options reach the view's loader and tone conversion through the global
    // colour table, as the processing pane's own switches do.
    theRGBquad.m_showOriginal = theConversionOptions.NoBrightness ? 1 : 0;
    theRGBquad.m_inverted = theConversionOptions.Invert ? 1 : 0;
    theRGBquad.m_rgbToMonoOnLoad = std::clamp(theConversionOptions.Monochrome, 0, 1);
    run.brightTrajectory = theConversionOptions.BrightTrail;
    run.darkTrajectory = theConversionOptions.DarkTrail;
    run.field1Replace = theConversionOptions.ReplaceField1;
    run.drawFigures = theConversionOptions.DrawShownFigures;
    run.boxCutOut = theConversionOptions.BoxCutOut;
    if (run.boxCutOut)
        ApplyPatternSettings(m_pattern, m_divider, m_nFrames, run);
    else
        ApplyPatternSettings(CPatternSettings{}, CDividerResult{}, m_nFrames, run);
    run.frameReady = 1;
    theImageOutput.tiffByteOrder = theConversionOptions.TiffByteOrder;
    theImageOutput.pageMode = m_bStack ? 2 : 1;
    m_doc.m_aviOut.m_nAviOutTotal = std::max(0, m_nOutputCount);
}

void CBatchSequenceLink::BeginConversion(int division, int outputEachDivision)
{
    Begin(false);
    CSequenceRun& run = theSequenceRun;
    run.groupRestart = division ? 1 : 0;
    run.groupEvery = division && outputEachDivision ? 1 : 0;
}

int CBatchSequenceLink::PositionSource(int frame)
{
    const bool open = (m_doc.m_pAviFrame && m_doc.m_nAviFirst < m_doc.m_nAviEnd) ||
                      m_doc.m_fpStack ||
                      (m_doc.m_pMovieReader && m_doc.m_llMovieFirst < m_doc.m_llMovieEnd);
    if (!open)
        return -1;
    return m_doc.SeekSourceFrame(frame) ? 1 : 0;
}

bool CBatchSequenceLink::RunFile(const CBatchFile& file)
{
    if (!m_bBegun)
        Begin(false);
    CSequenceRun& run = theSequenceRun;
    if (!m_bAnalysis) {
        if (!run.field1Replace)
            run.frameReady = file.writeNow;
        run.lastFrame = file.trailFlush;
        if (file.newGroup)
            run.groupBoundary = 1;
    } else {
        g_nRunFrame = file.frame >= 0 ? file.frame : file.position;
    }
    SequenceStepParams params;
    params.input = file.input;
    params.output = file.output;
    params.fileType = OutputTypeOfName(file.output).type;
    if (params.fileType == 4)
        params.fileType = kImageBmp;  // the AVI output takes the frame, not a file
    params.policy = std::clamp(theConversionOptions.ExistPolicy, 0, 2);
    params.result = -1;
    m_doc.UpdateAllViews(nullptr, HINT_RUN_IMAGE_SEQUENCE, &params);
    if (params.result == -1) {
        platform::MessageBox(kNoImageViewMessage, platform::kAppCaption, platform::Icon::Warning);
        m_bFailed = true;
        return false;
    }
    if (params.result == 0) {
        m_bFailed = true;
        return false;
    }
    ++m_nWritten;
    return true;
}

void CBatchSequenceLink::BeginAnalysis(CourseList& records)
{
    Begin(true);
    m_pRecords = &records;
    m_samples.clear();
    g_nMeasureFigures = m_nMeasureFigures;
    g_nMeasureItem = m_nMeasureItem;
    theSequenceRun.hookFlags[0] = 1;
    theSequenceRun.hookResults = &m_samples;
}

void CBatchSequenceLink::EndAnalysis()
{
    if (m_pRecords)
        for (const auto& sample : m_samples) {
            if (!sample)
                continue;
            std::vector<Vec2> points;
            points.reserve(sample->points.size());
            for (const auto& [x, y] : sample->points)
                points.emplace_back(x, y);
            m_pRecords->emplace_back(std::move(points), sample->frame);
        }
    m_samples.clear();
    m_pRecords = nullptr;
    theSequenceRun.hookFlags[0] = 0;
    theSequenceRun.hookResults = nullptr;
}

void CBatchSequenceLink::EndRun()
{
    if (!m_bBegun)
        return;
    m_bBegun = false;
    // A run that failed drops its one AVI or multi-page output; single files stay whole.
    EndSequenceRun(m_doc, m_bFailed);
    theSequenceRun.movingBox = 0;
    theSequenceRun.boxMoves.clear();
    theSequenceRun.hookResults = nullptr;
    m_doc.m_aviOut.m_nAviOutTotal = 0;
    theImageOutput.pageMode = 1;
}

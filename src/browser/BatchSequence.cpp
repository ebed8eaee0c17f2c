/*
 * Runs each batch file through the image view's sequence step by sending the document's views
 * HINT_RUN_IMAGE_SEQUENCE and reading back a result code. Begin loads the shared theSequenceRun
 * from the conversion options and from the fields the driver set on this link. RunFile then sets
 * the per-file flags and field repair, moves the cut-out box or FFT region along a CBoxTrack, and
 * counts the files written. Analysis runs point the hook's results at m_samples, and EndAnalysis
 * copies those samples into the runner's course records. EndRun, also called by the destructor,
 * closes the sequence run once and restores the document's field repair, the FFT region and the
 * output page mode.
 */
#include "browser/BatchSequence.h"

#include "browser/BatchConvert.h"
#include "browser/ConvSettings.h"
#include "graph/FftDialogRules.h"
#include "document/CheckCounters.h"
#include "document/ParamRecord.h"
#include "document/UpdateHints.h"
#include "document/ZorvelDoc.h"
#include "figure/FigureGlobals.h"
#include "image/Dib.h"
#include "imageview/FrameHooks.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Ui.h"

#include <algorithm>
#include <strings.h>

// ----- box-motion track ------------------------------------------------------------------------

namespace {

// The size check lets unequal lengths fail before strcasecmp runs; "A.bmp" and "a.BMP" match.
bool SameNameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Keeps the text after the last forward or back slash, so "dir\\f.bmp" gives "f.bmp". A path with
// neither slash comes back whole, and one ending in a slash gives an empty name.
std::string NameOfPath(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Searches forward from the current index only, so entries before it are never revisited. The
// loop's increment runs once more after a hit, which is why index becomes at - 1.
void CBoxTrack::LocateTrackEntry(const std::string& name, int frame)
{
    if (!active || names.empty())
        return;
    const std::size_t n = names.size();
    std::size_t at = index;
    bool hit = false;
    // The frame lookup is used only when the name equals the first entry's name. Entries beyond
    // the end of frames never match by frame.
    if (frame > -1 && SameNameNoCase(name, names.front())) {
        for (; at < n && !hit; ++at)
            hit = at < frames.size() && frames[at] == frame;
    } else {
        for (; at < n && !hit; ++at)
            hit = SameNameNoCase(names[at], name);
    }
    // Example: names {a, b, c}, index 0, name "b". The loop leaves at = 2 after the hit, so index
    // becomes 1.
    if (hit) {
        found = true;
        index = at - 1;
    } else if (found || pastEnd) {
        pastEnd = true;
        index = n - 1;
    } else {
        index = 0;
    }
}

// An index beyond offsets gives no move, the same as an inactive track.
std::pair<double, double> CBoxTrack::Offset() const
{
    if (!active || index >= offsets.size())
        return {0.0, 0.0};
    return offsets[index];
}

bool OneCellRowChecked(const CZorvelDoc& doc)
{
    return CheckCount(doc.m_checkCounts, 4, 0) == 1;
}

// The track is reset first, so every false return leaves it inactive and empty.
bool BuildBoxTrack(CZorvelDoc& doc, CBoxTrack& track)
{
    track = CBoxTrack{};
    if (!OneCellRowChecked(doc))
        return false;
    WorkRowRequest request{4, 0};
    // The views fill doc.m_workList for this hint, and the first row that has chain points is
    // taken.
    doc.UpdateAllViews(nullptr, HINT_COLLECT_WORK_ROWS, &request);
    const CRowRecord* cell = nullptr;
    for (const CRowRecord* row : doc.m_workList)
        if (row && !row->m_chainPoints.empty()) {
            cell = row;
            break;
        }
    // The row needs at least two points and at least m_nChainTip stored points, because the loop
    // below reads indices 0 to n - 1.
    if (!cell || cell->m_nChainTip < 2 ||
        cell->m_chainPoints.size() < static_cast<std::size_t>(cell->m_nChainTip))
        return false;
    // The row list finds the rows of the track's frames, and tells the user when it cannot.
    const std::size_t n = static_cast<std::size_t>(cell->m_nChainTip);
    TrackFrameTable& table = doc.m_trackFrames;
    // The table is sized before the views fill it. Release runs on both paths, after names and
    // frames have been moved out on success.
    table.Allocate(cell->m_nChainTip);
    const TextPair texts{cell->m_strItemText2, cell->m_strItemText1};
    doc.UpdateAllViews(nullptr, HINT_COLLECT_TRACK_FRAMES, &texts);
    if (!table.Filled()) {
        table.Release();
        return false;
    }
    // Rows store points scaled by UnitScale; the box moves in pixels.
    const Vec2 first = cell->m_chainPoints.front();
    // Offsets are taken from the first point. Point 0 gives (0, 0); a point (3, 4) after a first
    // point (1, 1) gives (2, 3) times UnitScaleInverse.
    for (std::size_t i = 0; i < n; ++i) {
        const Vec2 d = (cell->m_chainPoints[i] - first) * UnitScaleInverse;
        track.offsets.emplace_back(d.real(), d.imag());
    }
    track.names = std::move(table.names);
    track.frames = std::move(table.frames);
    table.Release();
    track.active = true;
    return true;
}

void ApplyPatternSettings(const CPatternSettings& pattern, const CDividerResult& divider,
                          int frames, CSequenceRun& run)
{
    // With createPattern 0, strips and gap width are 0, but the frame count and regrid values are
    // still copied.
    const bool make = pattern.createPattern != 0;
    const CPatternOutputs outputs = PatternOutputs(pattern, 1, frames);
    // Each pattern has as many strips as its block has frames.
    run.stripCount = make ? std::clamp(outputs.blockFrames, 1, 65536) : 0;
    run.stripIndex = 0;
    run.sideBySide = pattern.direction == 1;
    run.blockTime = outputs.blocking;
    // With blocking, the frame count is the block's frames from PatternOutputs; otherwise it is
    // the pattern's own blockFrames. Both are kept within 1 to 65536.
    run.frameCount =
        std::clamp(outputs.blocking ? outputs.blockFrames : pattern.blockFrames, 1, 65536);
    run.rowSamples = pattern.regridSpace;
    // A regridPixels value below 32 is raised to 32.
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
    // Ends a run left open; EndRun does nothing when no run began.
    EndRun();
}

// BeginSequenceRun resets the shared run before this link's fields are written into it. The field
// repair is saved here because RunFile overwrites it for each file and EndRun puts it back.
void CBatchSequenceLink::Begin(bool analysis)
{
    m_bAnalysis = analysis;
    m_bFailed = false;
    m_bBegun = true;
    m_nWritten = 0;
    CSequenceRun& run = theSequenceRun;
    BeginSequenceRun(m_doc);
    m_nSavedFieldRepair = m_doc.m_nFieldRepair;
    // The runner compared every planned output with every input before the first file.
    run.inputs.clear();
    run.messageFlag = 1;
    run.hookFlags[0] = run.hookFlags[1] = run.hookFlags[2] = 0;
    run.hookResults = nullptr;
    run.boxMoves = m_boxMoves;
    // The box moves only when the driver gave moves; while a track is active, FollowTrack replaces
    // them for each file.
    run.movingBox = m_boxMoves.empty() ? 0 : 1;
    // The track restarts at its first entry for each run but keeps the names and offsets from
    // BuildBoxTrack.
    m_track.index = 0;
    m_track.found = m_track.pastEnd = false;
    run.trimPlace = analysis ? 0 : m_nTrimPlace;
    run.placeAlignH = m_nPlaceAlignH;
    run.placeAlignV = m_nPlaceAlignV;
    // Brightness conversion, inversion and monochrome conversion are the colour table's
    // switches as the view shows them (the drivers set them).
    if (analysis) {
        run.brightTrajectory = run.darkTrajectory = 0;
        run.field1Replace = 0;
        run.drawFigures = 0;
        run.boxCutOut = 0;
        run.frameReady = 0;  // frames are measured, not written
        return;
    }
    run.brightTrajectory = theConversionOptions.BrightTrail;
    run.darkTrajectory = theConversionOptions.DarkTrail;
    run.field1Replace = theConversionOptions.ReplaceField1;
    run.drawFigures = theConversionOptions.DrawShownFigures;
    run.boxCutOut = theConversionOptions.BoxCutOut;
    // Without box cut-out, default pattern and divider settings are applied instead of the
    // driver's.
    if (run.boxCutOut)
        ApplyPatternSettings(m_pattern, m_divider, m_nFrames, run);
    else
        ApplyPatternSettings(CPatternSettings{}, CDividerResult{}, m_nFrames, run);
    run.frameReady = 1;
    theImageOutput.tiffByteOrder = theConversionOptions.TiffByteOrder;
    // Set to 2 when all outputs are pages of one stack, else 1; EndRun sets it back to 1.
    theImageOutput.pageMode = m_bStack ? 2 : 1;
    // A negative output count becomes 0.
    m_doc.m_aviOut.m_nAviOutTotal = std::max(0, m_nOutputCount);
}

void CBatchSequenceLink::BeginConversion(int division, int outputEachDivision)
{
    Begin(false);
    CSequenceRun& run = theSequenceRun;
    run.groupRestart = division ? 1 : 0;
    // groupEvery needs both arguments nonzero; (1, 0) sets groupRestart only.
    run.groupEvery = division && outputEachDivision ? 1 : 0;
}

int CBatchSequenceLink::PositionSource(int frame)
{
    // A source counts as open with an AVI or a movie that has a nonempty range, or with an open
    // stack file.
    const bool open = (m_doc.m_pAviFrame && m_doc.m_nAviFirst < m_doc.m_nAviEnd) ||
                      m_doc.m_fpStack ||
                      (m_doc.m_pMovieReader && m_doc.m_llMovieFirst < m_doc.m_llMovieEnd);
    if (!open)
        return -1;
    // Returns -1 when nothing is open, otherwise 1 or 0 by whether the seek succeeded.
    return m_doc.SeekSourceFrame(frame) ? 1 : 0;
}

int CBatchSequenceLink::BlockNumber() const
{
    const CSequenceRun& run = theSequenceRun;
    // Block numbers exist only in conversion runs that cut out boxes by block time with at least
    // one strip.
    if (m_bAnalysis || !run.boxCutOut || !run.blockTime || run.stripCount <= 0)
        return -1;
    return run.groupCounter;
}

bool CBatchSequenceLink::RunFile(const CBatchFile& file)
{
    // A conversion run begins here if the driver called neither BeginConversion nor BeginAnalysis.
    if (!m_bBegun)
        Begin(false);
    CSequenceRun& run = theSequenceRun;
    if (!m_bAnalysis) {
        // While field 1 is replaced, frameReady stays at the 1 that Begin set instead of following
        // writeNow.
        if (!run.field1Replace)
            run.frameReady = file.writeNow;
        run.lastFrame = file.trailFlush;
        if (file.newGroup)
            run.groupBoundary = 1;
    } else {
        // A file with a negative frame uses its position instead.
        g_nRunFrame = file.frame >= 0 ? file.frame : file.position;
    }
    // The track follows before the hint is sent, so the step reads this file's move.
    FollowTrack(file);
    // The part of the frame to load: the whole frame, one field (the other rebuilt from it), or
    // the two fields evened out, as the loader's field repair does it.
    m_doc.m_nFieldRepair = std::clamp(file.fieldCode, 0, 3);
    SequenceStepParams params;
    params.input = file.input;
    params.output = file.output;
    params.fileType = OutputTypeOfName(file.output).type;
    if (params.fileType == 4)
        params.fileType = kImageBmp;  // the AVI output takes the frame, not a file
    // The policy is kept within 0 to 2: overwrite, ask or stop.
    params.policy = std::clamp(theConversionOptions.ExistPolicy, 0, 2);
    params.result = -1;
    m_doc.UpdateAllViews(nullptr, HINT_RUN_IMAGE_SEQUENCE, &params);
    // A result still at -1 means no view set one, hence the message that no image window is open.
    // A result of 0 is a failure from the step. Both mark the run failed, and EndSequenceRun
    // receives that flag.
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

// The cut-out box or FFT region of this file: the region as set up, moved by the track's entry.
void CBatchSequenceLink::FollowTrack(const CBatchFile& file)
{
    // Without an active track the driver's m_boxMoves stay in force.
    if (!m_track.active)
        return;
    // Only the file name part of the input path is matched against the track's names.
    m_track.LocateTrackEntry(NameOfPath(file.input), file.frame);
    // The track's moves are (vertical, horizontal), as figures' points are.
    const std::pair<double, double> move = m_track.Offset();
    CSequenceRun& run = theSequenceRun;
    if (!m_bAnalysis) {
        // A one-element move list at index 0 makes each file use only its own move.
        run.boxMoves.assign(1, move);
        run.boxMoveIndex = 0;
        run.movingBox = 1;
        return;
    }
    CMeasureTargets& t = theMeasureTargets;
    CFFT2d* fft = t.spectrumFft.get();
    // Only a spectrum FFT with measuring figure 6 or 7 has a region to move.
    if (!fft || (m_nMeasureFigures != 6 && m_nMeasureFigures != 7))
        return;
    // The hook moves the region on by the entry; it starts from the set-up region every time,
    // so the entry is the whole move from the first position.
    if (!m_bRegionMoved) {
        // Saved once per run; ResetRegion clears m_bRegionMoved, so the next run saves the region
        // again.
        m_nRegionTop = fft->m_regionTop;
        m_nRegionLeft = fft->m_regionLeft;
        m_bRegionMoved = true;
    }
    // Restoring the saved region before each file keeps the moves from adding up.
    fft->m_regionTop = m_nRegionTop;
    fft->m_regionLeft = m_nRegionLeft;
    t.trackOffsets.assign(1, move);
    t.trackOffsetIndex = 0;
    t.trackOffsetsValid = 1;
}

void CBatchSequenceLink::ResetRegion()
{
    CMeasureTargets& t = theMeasureTargets;
    // The saved region is put back only if a file moved it and the FFT still exists. The track
    // offsets are always cleared.
    if (m_bRegionMoved && t.spectrumFft) {
        t.spectrumFft->m_regionTop = m_nRegionTop;
        t.spectrumFft->m_regionLeft = m_nRegionLeft;
    }
    m_bRegionMoved = false;
    t.trackOffsets.clear();
    t.trackOffsetIndex = 0;
    t.trackOffsetsValid = 0;
}

void CBatchSequenceLink::BeginAnalysis(CourseList& records)
{
    // Begin clears every hook flag, so hookFlags[0] is turned on after it; the hook's results then
    // go into m_samples.
    Begin(true);
    m_pRecords = &records;
    m_samples.clear();
    // The hook reads the measuring figure and item from these globals.
    g_nMeasureFigures = m_nMeasureFigures;
    g_nMeasureItem = m_nMeasureItem;
    theSequenceRun.hookFlags[0] = 1;
    theSequenceRun.hookResults = &m_samples;
}

void CBatchSequenceLink::EndAnalysis()
{
    // Null samples are skipped, and each remaining sample becomes one record of its points and
    // frame. Without BeginAnalysis the samples are only discarded.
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
    // The hook is turned off and its result pointer cleared, so no later run writes into
    // m_samples.
    theSequenceRun.hookFlags[0] = 0;
    theSequenceRun.hookResults = nullptr;
    ResetRegion();
}

void CBatchSequenceLink::EndRun()
{
    // The m_bBegun guard makes the destructor's call after an explicit EndRun do nothing.
    if (!m_bBegun)
        return;
    m_bBegun = false;
    // A run that failed keeps the pages or frames of its one AVI or multi-page output so far.
    EndSequenceRun(m_doc, m_bFailed);
    // The box moves and trimming are cleared from the shared run so they do not carry into a later
    // sequence.
    theSequenceRun.movingBox = 0;
    theSequenceRun.boxMoves.clear();
    theSequenceRun.trimPlace = 0;
    m_doc.m_nFieldRepair = m_nSavedFieldRepair;
    ResetRegion();
    theSequenceRun.hookResults = nullptr;
    m_doc.m_aviOut.m_nAviOutTotal = 0;
    theImageOutput.pageMode = 1;
}

// The image view's image files and runs: the image read and write commands, the sequence step,
// its per-frame hooks, and the step of a processing run (HINT_START_PROCESSING).

#include "calc/FrameLoader.h"
#include "document/UpdateHints.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/FigureGlobals.h"
#include "figure/ToolTable.h"
#include "image/Dib16bit.h"
#include "image/DibKymograph.h"
#include "image/RGBquad.h"
#include "image/Tiff.h"
#include "imageview/CiliaViewLogic.h"
#include "imageview/FrameHooks.h"
#include "imageview/FrameSteps.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "imageview/SequenceStep.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

// The loader's RGB-to-mono setting, forced on for one load and put back afterwards; a forced
// setting comes back as a switch, so a stored 2 or more returns as 1.
class MonoOnLoad {
public:
    explicit MonoOnLoad(bool force) : m_saved(theRGBquad.m_rgbToMonoOnLoad)
    {
        if (force) {
            theRGBquad.m_rgbToMonoOnLoad = 1;
            m_saved = std::min(m_saved, 1);
        }
    }
    ~MonoOnLoad() { theRGBquad.m_rgbToMonoOnLoad = m_saved; }
    MonoOnLoad(const MonoOnLoad&) = delete;
    MonoOnLoad& operator=(const MonoOnLoad&) = delete;

private:
    int m_saved;
};

// Rows 0, 2, 4 ... (from the top) of `from` into `into`, with their 16-bit samples.
void CopyFirstField(CDib& into, const CDib& from)
{
    const std::size_t bytes = static_cast<std::size_t>(into.GetStride());
    const bool planes = into.GetSamples16() && from.GetSamples16();
    for (int r = 0; r < into.GetHeight(); r += 2) {
        std::memcpy(into.RowPtr(r), from.RowPtr(r), bytes);
        if (planes)
            std::memcpy(into.Row16(r), from.Row16(r), bytes * sizeof(std::uint16_t));
    }
}

// The frame cut out through a box: its sample grid as an image (a row of means with
// `meanRows`). Null when the image cannot be made.
std::unique_ptr<CDib> CutOutBox(CElement& box, const CDib& frame, const CSequenceRun& run)
{
    const int n = run.rowSamples ? std::clamp(run.rowSampleCount, 32, 65536) : 0;
    if (run.rowSamples)
        box.BuildRowSamples(n);
    else
        box.BuildAreaSamples();
    const GridSize grid = box.GetGridSize(n);
    if (grid.columns <= 0 || grid.rows <= 0)
        return nullptr;
    const bool colour = frame.m_pixelKind == 3;
    const double* values = nullptr;
    if (colour) {
        values = box.SampleColor(&frame);
    } else {
        int outside = 0, limit = 0;
        values = box.SampleAreaLimited(&frame, outside, limit);
    }
    if (!values)
        return nullptr;
    auto cut = std::make_unique<CDib>(grid.columns, grid.rows, colour ? 24 : 8);
    if (cut->IsEmpty())
        return nullptr;
    const int ok =
        colour ? (run.meanRows ? cut->SetRgbMeanRows(values) : cut->SetRgbFromDoubles(values))
               : (run.meanRows ? cut->SetGreyMeanRows(values) : cut->SetGreyFromDoubles(values));
    return ok ? std::move(cut) : nullptr;
}

// What the processing of one sequence frame leaves for the writing.
struct SequenceFrameOutcome {
    bool kymographFull = false;  // the kymograph took its last strip: it is written
    bool writeNow = false;       // the frame (or the full kymograph) is written
    int stopResult = 0;          // the step's result when the processing stopped
};

// Steps 4 to 10 of the sequence step on the frame that the tone step left: field-1 replacement,
// the trajectory's marks, the 24-bit frame for shown figures or colours, the box cut-out, the
// merge and the kymograph strip, the marks laid over. False stops the step with
// `out.stopResult`.
bool ProcessSequenceFrame(CZorvelDoc& doc, const FigureList* figures, std::unique_ptr<CDib>& frame,
                          SequenceFrameOutcome& out)
{
    CSequenceRun& run = theSequenceRun;
    // 4. field-1 replacement: the held frame takes the first field of the next one
    if (run.field1Replace) {
        if (!run.heldFrame) {
            run.heldFrame = std::move(frame);
            run.frameReady = 0;
            out.stopResult = 1;
            return false;
        }
        if (run.heldFrame->GetWidth() != frame->GetWidth() ||
            run.heldFrame->GetHeight() != frame->GetHeight() ||
            run.heldFrame->GetBitCount() != frame->GetBitCount()) {
            platform::MessageBox(kSizeDiffersMessage);
            run.heldFrame.reset();
            return false;
        }
        CopyFirstField(*run.heldFrame, *frame);
        std::swap(frame, run.heldFrame);
        run.frameReady = 1;
    }

    // 5. marks due on this frame, their thresholds taken on the whole frame
    const bool trajectory = run.brightTrajectory || run.darkTrajectory;
    CProcessSettings trace = theProcessSettings;
    trace.SubtractBackground = 0;
    trace.ProcessMode = run.brightTrajectory ? PROCESS_MAX
                        : run.darkTrajectory ? PROCESS_MIN
                                             : PROCESS_NONE;
    trace.MarkEndPending = run.lastFrame;
    CProcessRunImages images = doc.ProcessRunImages();
    TraceMarksDue due;
    if (trajectory)
        due = BeginTrace(*frame, trace, images, run.trace);

    // 6. a grey frame becomes 24-bit for the shown figures, coloured marks or colour coding;
    // the figures are drawn into it
    const bool drawn = run.drawFigures && figures && !figures->empty();
    const bool colourMarks = (trace.MarkStart && trace.MarkStartColor != MARK_WHITE) ||
                             (trace.MarkEnd && trace.MarkEndColor != MARK_WHITE);
    if ((drawn || (trajectory && colourMarks) || trace.ColorCoding) && frame->GetBitCount() == 8) {
        if (auto colour = MakeColourCopy(*frame))
            frame = std::move(colour);
    }
    if (drawn && frame->GetBitCount() >= 24)
        DrawFiguresAtImageScale(*frame, *figures);

    // 7. the due mark, made from the whole frame
    if (trajectory)
        MakeTraceMarks(*frame, due, trace, images, run.trace);

    // 8. box cut-out: the frame, and a mark made from it, cut through the box
    if (run.boxCutOut) {
        CFigureList* boxes = doc.GetFigureList(ID_FIG_BOXSELECT, LAYER_REF);
        if (!boxes || boxes->empty()) {
            platform::MessageBox(kNoBoxSelectMessage, kImageErrorCaption, platform::Icon::Warning);
            return false;
        }
        CElement* box = boxes->front();
        std::unique_ptr<CElement> moved;
        if (run.movingBox && run.boxMoveIndex < run.boxMoves.size()) {
            moved = box->Clone();
            if (moved) {
                const auto [dx, dy] = run.boxMoves[run.boxMoveIndex];
                moved->MoveBy(dx, dy);
                box = moved.get();
            }
            ++run.boxMoveIndex;
        }
        std::unique_ptr<CDib> cut = CutOutBox(*box, *frame, run);
        if (!cut) {
            platform::MessageBox(kOutOfMemoryMessage);
            return false;
        }
        frame = std::move(cut);
        for (const auto& [made, mark] : {std::pair{due.start, &doc.m_pStartMarkImage},
                                         std::pair{due.end, &doc.m_pEndMarkImage}})
            if (made && *mark)
                *mark = CutOutBox(*box, **mark, run);
    }

    // 9. the trajectory takes the frame, and the kymograph its strip
    if (trajectory)
        MergeTrace(frame, trace, images, run.trace);
    out.writeNow = run.frameReady != 0;
    if (run.boxCutOut && run.stripCount > 0) {
        out.writeNow = false;
        if (!run.kymograph) {
            run.kymograph = std::make_unique<CDibKymograph>(
                frame.get(), run.stripCount, run.sideBySide,
                run.colourStrips ? frame.get() : nullptr, run.gapWidth, run.gapColour);
            run.stripIndex = 0;
            if (run.kymograph->IsEmpty()) {
                run.kymograph.reset();
                platform::MessageBox(kOutOfMemoryMessage);
                return false;
            }
        }
        if (run.stripIndex < run.stripCount) {
            if (!run.kymograph->AppendStrip(frame.get(), run.sideBySide, run.stripIndex)) {
                platform::MessageBox(kSizeDiffersMessage);
                return false;
            }
            if (run.stripIndex >= run.stripCount) {
                out.kymographFull = true;
                out.writeNow = run.frameReady != 0;
            }
        }
    }

    // 10. the marks laid over the frame (the output channel and the reference operation follow
    // in the frame steps)
    if (trajectory)
        OverlayTraceMarks(*frame, trace, images);
    return true;
}

}  // namespace

// ----- image read and write commands ----------------------------------------------------------

bool CCiliaViewLogic::ImageReadCommand(int releaseSources)
{
    const std::optional<std::string> path =
        GetImageFileDialogs().ChooseImageToRead(kReadDialogTitle);
    if (!path)
        return false;
    if (releaseSources) {
        // The receivers take the flag, not a path.
        int one = 1;
        m_doc.UpdateAllViews(this, HINT_RELEASE_IMAGE_SOURCES, &one);
    } else if (m_doc.m_nAviFirst < m_doc.m_nAviEnd) {
        m_doc.CloseAviSource();
    } else if (m_doc.m_fpStack) {
        m_doc.CloseStackFile();
    } else if (m_doc.m_llMovieFirst < m_doc.m_llMovieEnd) {
        m_doc.CloseMovieReader();
    }
    return LoadImage(&*path, 1) != 0;
}

void CCiliaViewLogic::ImageWriteCommand(CDib* image)
{
    SaveImageDialog(*this, image);
}

// ----- per-frame hooks -------------------------------------------------------------------------

void CCiliaViewLogic::ProcessFrameSpectrum(CDib* image, FrameSampleList* results)
{
    if (image && results)
        ::ProcessFrameSpectrum(m_doc, *image, *results);
}

void CCiliaViewLogic::ProcessFrameBrightness(CDib* image, FrameSampleList* results)
{
    if (image && results)
        ::ProcessFrameBrightness(m_doc, *image, *results);
}

void CCiliaViewLogic::ProcessFrameProfiles(CDib* image, FrameSampleList* results)
{
    if (image && results)
        ::ProcessFrameProfiles(m_doc, *image, *results);
}

// ----- processing run --------------------------------------------------------------------------

void CCiliaViewLogic::StepProcessRun()
{
    if (m_doc.m_bRunning != 2)
        return;
    const int row = m_doc.TakeProcessRunRow();
    if (row < 0) {
        m_doc.EndProcessRun();
        return;
    }
    // The row list loads the row (its frame is treated by the loader); the drawing that
    // follows queues the next step.
    m_bStepRepost = 1;
    m_doc.m_nCurRow = row;
    m_doc.UpdateAllViews(nullptr, HINT_SELECT_CURRENT_ROW);
    Host().Invalidate(false);
}

// ----- the sequence step -----------------------------------------------------------------------

int CCiliaViewLogic::WriteSequenceFrame(const CDib& frame, const std::string& path, int type,
                                        int policy)
{
    CAviOutput& avi = m_doc.m_aviOut;
    if (avi.m_nAviOutTotal < 1) {
        if (theImageOutput.pageMode < 2) {
            // The name is written now: it is looked up again at the next step.
            theSequenceRun.absentOutput.clear();
            return SaveImageAs(frame, path, type, policy);
        }
        if (!theTiffWriter.IsOpen() && !MayWriteOutput(path, policy))
            return 0;
        return AppendStackPage(frame, path);
    }
    if (avi.IsOpen()) {
        if (!avi.FitsFormat(frame)) {
            platform::Beep(0);
            platform::MessageBox(kAviFormatChangedMessage, platform::kAppCaption,
                                 platform::Icon::Warning);
            avi.Close();  // with the frames written so far
            return 0;
        }
        return m_doc.AppendAviFrame(frame);
    }
    if (!MayWriteOutput(path, policy))
        return 0;
    return m_doc.WriteAviFromImages(frame, path);
}

int CCiliaViewLogic::ProcessImageSequence(SequenceStepParams* params, int type, int policy)
{
    CSequenceRun& run = theSequenceRun;
    const bool hook = run.hookFlags[0] || run.hookFlags[1] || run.hookFlags[2];
    // A run that only measures its frames writes nothing and names no output.
    const bool measureOnly = hook && !run.frameReady && !run.field1Replace;
    if (!params || params->input.empty() || (params->output.empty() && !measureOnly))
        return 0;
    if (!params->output.empty() && !SequenceOutputAllowed(run, params->input, params->output))
        return 0;
    if (run.messageFlag)
        platform::SetStatusText(platform::Format("Loading <%s>", params->input.c_str()), 0);
    platform::WaitCursor wait;

    // 1. load (colour images come as grey while a hook measures them)
    std::unique_ptr<CDib> image;
    {
        MonoOnLoad mono(hook);
        image = LoadListImage(&params->input, 0);
    }
    if (!image)
        return 0;
    const bool sixteen = theDisplaySettings.useOriginalIntensity != 0;
    if (hook && image->GetSamples16() && sixteen) {
        auto copy = std::make_unique<CDib16bit>();
        if (copy->CopyFrom(image.get()))
            image = std::move(copy);
    }

    // 2. the frame steps: field repair, sampling, background subtraction, the tone copy, then
    // this step's processing (4 to 10), the output channel and the reference operation
    SequenceFrameOutcome outcome;
    CFrameImages frameImages;
    frameImages.source = std::move(image);
    const bool goOn = RunFrameSteps(
        m_doc, FramePath::Sequence, run.trace, frameImages, [&](std::unique_ptr<CDib>& frame) {
            if (run.messageFlag)
                platform::SetStatusText(platform::Format("Saving <%s>", params->output.c_str()), 0);
            return ProcessSequenceFrame(m_doc, GetVisibleFigureLists(), frame, outcome);
        });
    if (!goOn)
        return outcome.stopResult;
    std::unique_ptr<CDib> frame = std::move(frameImages.Frame());
    const bool trajectory = run.brightTrajectory || run.darkTrajectory;
    const bool strips = run.boxCutOut && run.stripCount > 0;

    // 11. trimming and placement on the run's canvas (kymograph strips stay as they were cut)
    if (run.trimPlace && !strips && !PlaceSequenceFrame(*this, frame))
        return 0;
    const CDib* output = outcome.kymographFull ? run.kymograph.get() : frame.get();

    // 12. writing
    int result = 1;
    if (outcome.writeNow)
        result = WriteSequenceFrame(*output, params->output, type, policy);
    if (output == run.kymograph.get() && run.blockTime) {
        run.kymograph.reset();
        run.stripCount = std::clamp(run.frameCount, 2, 65536);
        ++run.groupCounter;
    }

    // 13. a new group starts its own trajectory
    if (trajectory && run.frameReady && run.groupRestart) {
        bool restart = false;
        if (run.groupEvery) {
            restart = true;
            run.frameReady = 0;
        } else if (run.groupBoundary) {
            restart = true;
            run.groupBoundary = 0;
        }
        if (restart) {
            m_doc.m_pWorkImage.reset();
            if (theProcessSettings.MarkStart && theRGBquad.m_rgbToMonoOnLoad &&
                theProcessSettings.SubtractBackground)
                m_doc.m_pStartMarkImage.reset();
        }
    }

    // 14. one per-frame hook
    if (hook && frame && run.hookResults) {
        if (run.hookFlags[0])
            ProcessFrameSpectrum(frame.get(), run.hookResults);
        else if (run.hookFlags[1])
            ProcessFrameBrightness(frame.get(), run.hookResults);
        else
            ProcessFrameProfiles(frame.get(), run.hookResults);
    }
    return result;
}

namespace {

// The calculation runs' frames, measured by the per-frame hooks of the document's image view:
// the run's figures and settings are handed to the hooks for the one frame, the step runs on
// a run state of its own (a batch run's state is left as it was) and writes nothing.
class CSequenceFrameHook : public CFrameHook {
public:
    void BeginRun() override { theMeasureTargets.emptyTold = false; }
    std::optional<bool> MeasureFrame(CZorvelDoc& doc, const std::string& path, int field,
                                     const CFrameHookRequest& request, CourseList& records) override
    {
        if (request.hook != 2 && request.hook != 3)
            return std::nullopt;
        CMeasureTargets& targets = theMeasureTargets;
        std::vector<CElement*> savedFigures = std::move(targets.figures);
        std::vector<double> savedX = std::move(targets.x);
        const int savedFrame = targets.frame;
        const int savedMeasureFigures = g_nMeasureFigures;
        const int savedLineWidth = g_nBrightnessLineWidth;
        const int savedFieldRepair = doc.m_nFieldRepair;
        // The hooks read the document's scale; the run measures with its own.
        const double savedScale = doc.GetParamRecord().scale;
        doc.GetParamRecord().scale = request.scale;
        targets.figures = request.figures;
        targets.x = request.x;
        targets.frame = request.frame;
        g_nProfileItem = request.item;
        g_bRatiometry = request.ratiometry ? 1 : 0;
        g_bRealSizeX = request.realSizeX ? 1 : 0;
        g_nMeasureFigures = request.lineSampling ? 1 : 0;
        g_nBrightnessLineWidth = request.lineWidth;
        doc.m_nFieldRepair = std::clamp(field, 0, 3);

        FrameSampleList results;
        CSequenceRun step;
        step.hookFlags[request.hook - 1] = 1;
        step.hookResults = &results;
        step.frameReady = 0;
        std::swap(theSequenceRun, step);
        SequenceStepParams params;
        params.input = path;
        params.result = -1;
        doc.UpdateAllViews(nullptr, HINT_RUN_IMAGE_SEQUENCE, &params);
        std::swap(theSequenceRun, step);

        targets.figures = std::move(savedFigures);
        targets.x = std::move(savedX);
        targets.frame = savedFrame;
        g_nMeasureFigures = savedMeasureFigures;
        g_nBrightnessLineWidth = savedLineWidth;
        doc.m_nFieldRepair = savedFieldRepair;
        doc.GetParamRecord().scale = savedScale;
        if (params.result == -1)
            return std::nullopt;
        for (const std::unique_ptr<CFrameSamples>& r : results) {
            CCourseRecord record;
            record.m_nNumber = r->frame;
            record.m_points.reserve(r->points.size());
            for (const auto& [x, y] : r->points)
                record.m_points.emplace_back(x, y);
            records.push_back(std::move(record));
        }
        return params.result != 0;
    }
};

CSequenceFrameHook theSequenceFrameHook;
int g_nHookViews = 0;

}  // namespace

void InstallSequenceFrameHook()
{
    if (g_nHookViews++ == 0)
        SetFrameHook(&theSequenceFrameHook);
}

void RemoveSequenceFrameHook()
{
    if (g_nHookViews > 0 && --g_nHookViews == 0 && FrameHook() == &theSequenceFrameHook)
        SetFrameHook(nullptr);
}

// The document's side of image processing: the run's images for the per-frame treatment, and
// the step loop's taking of rows and ending of a run.

#include "document/ZorvelDoc.h"

#include "document/ParamRecord.h"
#include "image/RGBquad.h"

#include <algorithm>
#include <cmath>

void CZorvelDoc::SetToneCurve(const CParamRecord& tone) const
{
    // While sampling is active with a sampled tone, the input base is the sampled mean rounded
    // half up: 37.5 gives floor(38.0) = 38, and 37.4 gives 37.
    const int base = m_bSamplingActive && m_bSampledTone
                         ? static_cast<int>(std::floor(m_dSampledMean + 0.5))
                         : tone.tone_base_i;
    theRGBquad.SetToneCurve(base, tone.tone_base_o, tone.tone_gamma, tone.tone_noise_h,
                            tone.tone_noise_l, tone.tone_amp);
}

CProcessRunImages CZorvelDoc::ProcessRunImages()
{
    CProcessRunImages images;
    // Addresses of the document's own image holders are handed over so processing can replace
    // those images; reference is a plain non-owning pointer.
    images.trajectory = &m_pWorkImage;
    images.startMark = &m_pStartMarkImage;
    images.endMark = &m_pEndMarkImage;
    images.background = &m_pRefImage;
    images.backgroundMean = m_nRefMean;
    images.reference = m_pOutputRefImage.get();
    return images;
}

FrameTreatment CZorvelDoc::TreatLoadedFrame(std::unique_ptr<CDib>& frame)
{
    FrameTreatment done;
    // A missing or non-addressable frame returns a default result and is not counted.
    if (!frame || !frame->IsAddressable())
        return done;
    ++m_processRun.frameCount;
    CProcessRunImages images = ProcessRunImages();
    // The order is fixed: background subtraction, then the run's frame processing, then output.
    SubtractFrameBackground(*frame, theProcessSettings, images, m_processRun, done);
    const FrameTreatment run = ProcessRunFrame(frame);
    done.backgroundStarted = run.backgroundStarted;
    done.frameReplaced = run.frameReplaced;
    ApplyFrameOutput(frame, theProcessSettings, images.reference, done);
    return done;
}

FrameTreatment CZorvelDoc::ProcessRunFrame(std::unique_ptr<CDib>& frame)
{
    FrameTreatment done;
    CProcessRunImages images = ProcessRunImages();
    // The third argument is true only when m_bRunning is 2.
    ProcessFrame(frame, theProcessSettings, m_bRunning == 2, images, m_processRun, done);
    if (done.backgroundStarted)
        UpdateAllViews(nullptr, HINT_PANES_RUNNING, static_cast<const void*>(m_pRefImage.get()));
    return done;
}

int CZorvelDoc::TakeProcessRunRow()
{
    if (m_selectedRows.empty())
        return -1;
    // Rows are taken front first. Taking the last one sets MarkEndPending; an empty list gives -1.
    const int row = m_selectedRows.front();
    m_selectedRows.erase(m_selectedRows.begin());
    if (m_selectedRows.empty())
        theProcessSettings.MarkEndPending = 1;
    return row;
}

void CZorvelDoc::EndProcessRun()
{
    UpdateAllViews(nullptr, HINT_TONE_TRACE_OFF);
    UpdateAllViews(nullptr, HINT_PROCESS_PANE_ENABLE_A);
    // Also when neither pane is shown to hear the end.
    theProcessSettings.ProcessMode = PROCESS_NONE;
    m_bRunning = 0;
    m_bBoxTracing = 0;
    // The stop request is raised along with clearing the running flags.
    m_bStopRequest = 1;
    UpdateAllViews(nullptr, HINT_ENSURE_ROW_VISIBLE);
}

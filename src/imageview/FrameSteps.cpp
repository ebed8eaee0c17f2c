/*
 * Runs the frame steps shared by the view's loader and the sequence step. CorrectFrame repairs the
 * fields and records the sampling figures' mean, then background subtraction runs, and
 * MakeToneCopy may add an 8-bit display copy. The caller's processing, the display channel and the
 * reference operation then act on CFrameImages::Frame(). After each of the last two steps,
 * SettleReplaced keeps a replaced frame as the source image, so the frame that goes on is always
 * Frame().
 */
#include "imageview/FrameSteps.h"

#include "document/ParamRecord.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/ToolTable.h"
#include "image/Dib.h"
#include "image/FrameTreatment.h"
#include "image/RGBquad.h"
#include "imageview/ZoomViewLogic.h"
#include "platform/Numbers.h"

#include <cmath>

namespace {

// A frame that a step replaced becomes the source image; the display copy it came from goes.
void SettleReplaced(CFrameImages& images, const CDib* before)
{
    // A copy whose pointer differs from the one taken before the step was put there by the step,
    // so it becomes the source and the old source goes. An unchanged copy stays the display copy,
    // and with no copy a step already replaced the source itself.
    if (images.copy && images.copy.get() != before)
        images.source = std::move(images.copy);
}

}  // namespace

void CorrectFrame(CZorvelDoc& doc, CDib& image)
{
    ApplyFieldChoice(image, doc.m_nFieldRepair, theProcessParams.tone_adjust);
    if (!image.IsGrey() || !doc.m_bSamplingActive)
        return;
    double sum = 0.0;
    int count = 0;
    if (CFigureList* list = doc.GetFigureList(ID_FIG_SAMPLING, LAYER_REF))
        for (const auto& figure : *list) {
            sum += figure->GetMeanBrightness(&image);
            ++count;
        }
    // With no sampling figure on the reference layer, the sampling state is reset rather than
    // dividing by zero figures.
    if (count == 0) {
        doc.ResetSampling();
        return;
    }
    doc.m_dSampledMean = sum / count;
    doc.m_strSamplingText =
        platform::Format("--- / %d", static_cast<int>(std::floor(doc.m_dSampledMean + 0.5)));
    doc.m_bSampledTone = 1;
    doc.m_bSamplingActive = 1;
}

std::unique_ptr<CDib> MakeToneCopy(CZorvelDoc& doc, const CDib& image, FramePath path)
{
    const bool sequence = path == FramePath::Sequence;
    if ((theRGBquad.m_showOriginal && !theRGBquad.m_inverted) || image.m_pixelKind == 3 ||
        !image.Is8Bit())
        return nullptr;
    if (sequence && image.GetSamples16() && theDisplaySettings.useOriginalIntensity)
        return nullptr;
    // On the sequence path the tone curve is recentred only when this image's sampling average
    // could be updated; on the view's path a tone sampled earlier is enough.
    if (sequence ? doc.m_bSamplingActive && UpdateSamplingAverage(doc, image, nullptr)
                 : doc.m_bSampledTone != 0)
        SetSampledToneCurve(doc);
    auto copy = std::make_unique<CDib>(image.GetWidth(), image.GetHeight(), 8);
    if (copy->IsEmpty() || !copy->CopyGreyMapped(&image, sequence ? 1 : theRGBquad.m_mapPixels))
        return nullptr;
    return copy;
}

bool RunFrameSteps(CZorvelDoc& doc, FramePath path, CProcessRunState& run, CFrameImages& images,
                   const FrameProcessStep& process)
{
    if (!images.source || !images.source->IsAddressable())
        return false;
    ++run.frameCount;
    CorrectFrame(doc, *images.source);
    CProcessRunImages runImages = doc.ProcessRunImages();
    FrameTreatment done;
    SubtractFrameBackground(*images.source, theProcessSettings, runImages, run, done);
    images.copy = MakeToneCopy(doc, *images.source, path);

    const CDib* before = images.Frame().get();
    // No processing step means the frame goes on unchanged.
    const bool goOn = !process || process(images.Frame());
    SettleReplaced(images, before);
    if (!goOn || !images.Frame())
        return false;

    before = images.Frame().get();
    ApplyFrameOutput(images.Frame(), theProcessSettings, doc.ProcessRunImages().reference, done);
    SettleReplaced(images, before);
    return true;
}

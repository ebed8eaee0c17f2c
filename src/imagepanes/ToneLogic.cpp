/*
 * Keeps the tone pane's controls and the settings they stand for in step. WriteControls copies the
 * pane's parameter copy, its three display states and the shared colour-table, kernel, document
 * and processing settings into the control map. ReadControls checks every edit against its range
 * before storing any of them back. The handlers read the controls, copy changed tone values into
 * the document's record, and end in ApplyTone or in a hint that redraws the image. Start and
 * Restart hand the run to the RunStart functions, and OnUpdate answers the document's hints by
 * reloading, refreshing or enabling the run buttons.
 */
#include "imagepanes/ToneLogic.h"

#include "document/ZorvelDoc.h"
#include "figure/Filter.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "imagepanes/RunStart.h"
#include "platform/FieldCheck.h"
#include "platform/Numbers.h"

#include <optional>

// Labels for the mono-mode radios, in radio order.
const char* const kMonoModeTexts[7] = {
    "100 (赤) :    0 (緑) :    0 (青)", "   0 (赤) : 100 (緑) :    0 (青)",
    "   0 (赤) :    0 (緑) : 100 (青)", "100 (赤) : 100 (緑) : 100 (青)",
    "  30 (赤) :  59 (緑) :   11 (青)", "  30 (赤) :  70 (緑) :    0 (青)",
    " 擬似カラー　→　モノクロ",
};

namespace {

// The six tone edits with their keys.
struct ToneField {
    // The control id, which also picks the record member through IntOf or DoubleOf.
    int id;
    // The key whose ParamInfo supplies the lower and upper bound that ReadControls checks.
    int key;
    // True for gamma and amplification, which are checked and formatted as doubles; the other four
    // fields are integers.
    bool isDouble;
};
// The order matters in ReadControls: the first field out of range is the one refused and focused,
// even if later ones are also bad.
constexpr ToneField kToneFields[] = {
    {IDC_TONE_BASE_I, 98, false}, {IDC_TONE_BASE_O, 99, false},   {IDC_TONE_GAMMA, 100, true},
    {IDC_TONE_AMP, 101, true},    {IDC_TONE_NOISE_H, 102, false}, {IDC_TONE_NOISE_L, 103, false},
};

// Any id other than the first three falls to tone_noise_l, so callers pass only the integer ids of
// kToneFields; ReadControls, WriteControls and OnToneEdit all do.
int& IntOf(CParamRecord& p, int id)
{
    switch (id) {
        case IDC_TONE_BASE_I:
            return p.tone_base_i;
        case IDC_TONE_BASE_O:
            return p.tone_base_o;
        case IDC_TONE_NOISE_H:
            return p.tone_noise_h;
        default:
            return p.tone_noise_l;
    }
}

// Any id other than gamma yields tone_amp, so only the two double ids are passed here.
double& DoubleOf(CParamRecord& p, int id)
{
    return id == IDC_TONE_GAMMA ? p.tone_gamma : p.tone_amp;
}

std::string IntText(int v)
{
    return std::to_string(v);
}

// A linear search over the six fields; any other id gives null, which makes OnToneEdit ignore the
// event.
const ToneField* FieldOf(int id)
{
    for (const ToneField& f : kToneFields)
        if (f.id == id)
            return &f;
    return nullptr;
}

}  // namespace

// The text starts as a label; UpdateReferenceControls later replaces it with the sampling text or
// with "--".
CToneLogic::CToneLogic(CZorvelDoc& doc, CDocObserver* self) : m_doc(doc), m_self(self)
{
    m_controls.texts[IDC_TONE_REFERENCE_TEXT] = "Val / Average";
}

// A plain copy into the control map: nothing is checked and no hint is sent. Doubles go through
// platform::FormatField and integers through std::to_string.
void CToneLogic::WriteControls()
{
    CPaneControls& c = m_controls;
    for (const ToneField& f : kToneFields)
        c.texts[f.id] = f.isDouble ? platform::FormatField(DoubleOf(m_params, f.id))
                                   : IntText(IntOf(m_params, f.id));
    c.values[IDC_TONE_INVERT] = m_invert;
    c.values[IDC_TONE_CONVERTED] = m_display;
    c.values[IDC_TONE_PREVIEW] = m_preview;
    c.values[IDC_WIDTH_RESAMPLING] = theRGBquad.m_widthResampling;
    c.texts[IDC_FILTER_WEIGHT] = platform::FormatField(theFilter.Weight());
    c.values[IDC_FILTER_ON] = theFilter.m_enabled;
    c.values[IDC_TONE_SAMPLING] = m_doc.m_bSamplingActive;
    c.values[IDC_TONE_TRACE_MAX] = m_doc.m_bTraceMax;
    c.values[IDC_RGB_TO_MONO] = theRGBquad.m_rgbToMonoOnLoad;
    c.values[IDC_MONO_MODE] = theRGBquad.m_monoMode;
    c.texts[IDC_TONE_ADJUST] = IntText(theProcessParams.tone_adjust);
    c.values[IDC_SUBTRACT] = theProcessSettings.SubtractBackground;
    c.texts[IDC_SUBTRACT_BASE] = IntText(theProcessSettings.SubtractBase);
}

bool CToneLogic::ReadControls()
{
    // Checks run in a fixed order: the six tone edits, the filter weight, the adjust limit, then
    // the subtraction base. The tone values go into a local copy, so m_params is left unchanged
    // when any later field is refused.
    CPaneControls& c = m_controls;
    // Every edit is checked before anything is stored.
    CParamRecord params = m_params;
    for (const ToneField& f : kToneFields) {
        const ParamInfo* info = FindParamInfo(f.key);
        if (f.isDouble) {
            const std::optional<double> v =
                platform::CheckDoubleField(c.Text(f.id), info->lower, info->upper);
            if (!v)
                return c.Refuse(f.id);
            DoubleOf(params, f.id) = *v;
        } else {
            const std::optional<int> v = platform::CheckIntField(
                c.Text(f.id), static_cast<int>(info->lower), static_cast<int>(info->upper));
            if (!v)
                return c.Refuse(f.id);
            IntOf(params, f.id) = *v;
        }
    }
    // The weight's range comes from the kernel's own bounds, not from the parameter table.
    const std::optional<double> weight = platform::CheckDoubleField(
        c.Text(IDC_FILTER_WEIGHT), theFilter.m_weightMin, theFilter.m_weightMax);
    if (!weight)
        return c.Refuse(IDC_FILTER_WEIGHT);
    const ParamInfo* adjustInfo = FindParamInfo(kParamToneAdjust);
    const std::optional<int> adjust =
        platform::CheckIntField(c.Text(IDC_TONE_ADJUST), static_cast<int>(adjustInfo->lower),
                                static_cast<int>(adjustInfo->upper));
    if (!adjust)
        return c.Refuse(IDC_TONE_ADJUST);
    // The base must lie between 0 and SubtractBaseMaximum(); for example, the text "-1" is refused
    // before any setting changes.
    const std::optional<int> base =
        platform::CheckIntField(c.Text(IDC_SUBTRACT_BASE), 0, SubtractBaseMaximum());
    if (!base)
        return c.Refuse(IDC_SUBTRACT_BASE);

    // From here on nothing can fail; check boxes, radios and the combo box are stored without any
    // range test.
    m_params = params;
    m_invert = c.Value(IDC_TONE_INVERT);
    m_display = c.Value(IDC_TONE_CONVERTED);
    m_preview = c.Value(IDC_TONE_PREVIEW);
    theRGBquad.m_widthResampling = c.Value(IDC_WIDTH_RESAMPLING);
    // SetWeight is called only when the checked weight differs from the current one.
    if (*weight != theFilter.Weight())
        theFilter.SetWeight(*weight);
    theFilter.m_enabled = c.Value(IDC_FILTER_ON);
    m_doc.m_bSamplingActive = c.Value(IDC_TONE_SAMPLING);
    m_doc.m_bTraceMax = c.Value(IDC_TONE_TRACE_MAX);
    theRGBquad.m_rgbToMonoOnLoad = c.Value(IDC_RGB_TO_MONO);
    theRGBquad.m_monoMode = c.Value(IDC_MONO_MODE);
    theProcessParams.tone_adjust = *adjust;
    theProcessSettings.SubtractBackground = c.Value(IDC_SUBTRACT);
    theProcessSettings.SubtractBase = *base;
    return true;
}

// The curve is built from the pane's copy, not from the document's record, and the original-image
// flag is cleared before the views are asked to convert.
void CToneLogic::ApplyTone()
{
    m_doc.SetToneCurve(m_params);
    theRGBquad.m_showOriginal = 0;
    m_doc.UpdateAllViews(nullptr, HINT_TONE_CONVERT);
}

// The header and configuration are marked modified only when CopyToneValues returns true, but the
// tone is applied either way once the controls were accepted.
void CToneLogic::OnConverted()
{
    if (!ReadControls())
        return;
    if (m_doc.m_params.CopyToneValues(m_params)) {
        m_doc.SetHeaderModified(1);
        m_doc.SetCfgModified(1);
    }
    ApplyTone();
}

// Nothing happens while the original is already shown and tracking is off. Otherwise tracking ends
// and the original is shown, through the conversion hint when the colours are inverted and through
// the preview hint when they are not.
void CToneLogic::OnOriginal()
{
    if (theRGBquad.m_showOriginal && !m_doc.m_bTrackImage)
        return;
    m_doc.m_bTrackImage = 0;
    theRGBquad.m_showOriginal = 1;
    m_doc.UpdateAllViews(nullptr, theRGBquad.m_inverted ? HINT_TONE_CONVERT : HINT_TONE_PREVIEW);
}

// Only the tracking flag is set and the paint figures applied; the original flag stays, and
// SetDisplayFromFlags then reports 2.
void CToneLogic::OnTracking()
{
    m_doc.m_bTrackImage = 1;
    m_doc.UpdateAllViews(nullptr, HINT_APPLY_PAINT_FIGURES);
}

// Turning inversion on always redraws through conversion. Turning it off redraws as a preview
// while the original is shown; otherwise it goes through OnConverted, which reads and stores every
// control first.
void CToneLogic::OnInvert()
{
    m_invert = m_controls.Value(IDC_TONE_INVERT);
    if (m_invert) {
        theRGBquad.m_inverted = 1;
        m_doc.UpdateAllViews(nullptr, HINT_TONE_CONVERT);
        return;
    }
    theRGBquad.m_inverted = 0;
    if (theRGBquad.m_showOriginal)
        m_doc.UpdateAllViews(nullptr, HINT_TONE_PREVIEW);
    else
        OnConverted();
}

// Turning preview on clears pixel mapping and converts at once. Turning it off sets mapping again
// and re-applies the tone unless the original is shown without inversion.
void CToneLogic::OnPreview()
{
    m_preview = m_controls.Value(IDC_TONE_PREVIEW);
    if (m_preview) {
        theRGBquad.m_mapPixels = 0;
        m_doc.UpdateAllViews(nullptr, HINT_TONE_CONVERT);
        return;
    }
    theRGBquad.m_mapPixels = 1;
    if (!(theRGBquad.m_showOriginal && !theRGBquad.m_inverted))
        OnConverted();
}

// A refused entry or an unknown id ends here. The original base is copied to the document whatever
// the display, and the image view is brought forward when that base changed. The other five values
// reach the document only while the converted image is shown (display 0), and the tone is
// re-applied only if the value changed. For example, re-entering the same gamma returns without
// ApplyTone, while any edit of the original base re-applies the tone at display 0.
void CToneLogic::OnToneEdit(int id)
{
    const ToneField* field = FieldOf(id);
    if (!field || !ReadControls())
        return;
    CParamRecord& record = m_doc.m_params;
    if (id == IDC_TONE_BASE_I && record.tone_base_i != m_params.tone_base_i) {
        record.tone_base_i = m_params.tone_base_i;
        m_doc.UpdateAllViews(m_self, HINT_ACTIVATE_IMAGE_VIEW);
    }
    if (m_display != 0)
        return;
    if (id != IDC_TONE_BASE_I) {
        bool changed;
        if (field->isDouble) {
            changed = DoubleOf(record, id) != DoubleOf(m_params, id);
            DoubleOf(record, id) = DoubleOf(m_params, id);
        } else {
            changed = IntOf(record, id) != IntOf(m_params, id);
            IntOf(record, id) = IntOf(m_params, id);
        }
        if (!changed)
            return;
    }
    ApplyTone();
}

// The result is ignored; a refusal only leaves the focus on the refused field.
void CToneLogic::OnReadOnly()
{
    ReadControls();
}

void CToneLogic::OnRgbToMono()
{
    // Stored directly, without a full read, so invalid text in another edit does not block it.
    theRGBquad.m_rgbToMonoOnLoad = m_controls.Value(IDC_RGB_TO_MONO);
}

void CToneLogic::OnFilterSwitch()
{
    theFilter.m_enabled = m_controls.Value(IDC_FILTER_ON);
    // The weight edit is enabled only while the filter is on.
    m_controls.Enable(IDC_FILTER_WEIGHT, theFilter.m_enabled != 0);
}

void CToneLogic::OnFilterWeight()
{
    // Runs after ReadControls, so the weight applied is the checked one.
    if (!ReadControls())
        return;
    // Every tap takes W; a filtered sample is (centre + W x the taps) / (taps x W + 1).
    theFilter.SetWeight(theFilter.Weight());
}

void CToneLogic::OnSampling()
{
    if (!ReadControls())
        return;
    // This pane is the sender of the hint.
    m_doc.UpdateAllViews(m_self, HINT_ACTIVATE_IMAGE_VIEW);
}

void CToneLogic::OnTraceMax()
{
    if (!ReadControls())
        return;
    // Switching it on broadcasts a selection change. Switching it off disables Start and Restart
    // at once, which matches HINT_TONE_PANE_ENABLE, where both buttons require m_bTraceMax.
    if (m_doc.m_bTraceMax) {
        m_doc.UpdateAllViews(nullptr, HINT_SELECTION_CHANGED);
    } else {
        m_controls.Enable(IDC_TONE_START, false);
        m_controls.Enable(IDC_TONE_RESTART, false);
    }
}

void CToneLogic::OnSubtract()
{
    // The check box value goes straight to the document, which turns reference subtraction on or
    // off.
    m_doc.SetReferenceSubtraction(m_controls.Value(IDC_SUBTRACT));
}

void CToneLogic::OnSubtractBase()
{
    const int old = theProcessSettings.SubtractBase;
    if (!ReadControls())
        return;
    // Subtraction is redone only when the accepted base differs from the previous one; an
    // unchanged or refused base does nothing.
    if (theProcessSettings.SubtractBase != old)
        m_doc.SetReferenceSubtraction(m_controls.Value(IDC_SUBTRACT));
}

void CToneLogic::OnStart()
{
    // Refused while anything runs or when no rows are queued. Otherwise the mode becomes the MAX
    // trajectory and the work image is dropped before BeginRun clears the marks and run state and
    // steps the rows.
    if (RunGoing(m_doc) || RefuseEmptyRun(m_doc))
        return;
    theProcessSettings.ProcessMode = PROCESS_MAX;
    m_doc.m_pWorkImage.reset();
    BeginRun(m_doc);
}

void CToneLogic::OnRestart()
{
    RestartRun(m_doc);
}

void CToneLogic::UpdateReferenceControls(const std::string& text, int allowed)
{
    // While background subtraction is on, sampling is forced off in both the control and the
    // document, and the text shows "--". Otherwise sampling is offered only when allowed is
    // nonzero and m_rgbToMonoOnLoad equals 1.
    if (theProcessSettings.SubtractBackground) {
        m_controls.values[IDC_TONE_SAMPLING] = 0;
        m_doc.m_bSamplingActive = 0;
        m_controls.texts[IDC_TONE_REFERENCE_TEXT] = "--";
        m_controls.Enable(IDC_TONE_SAMPLING, false);
        return;
    }
    m_controls.Enable(IDC_TONE_SAMPLING, allowed != 0 && theRGBquad.m_rgbToMonoOnLoad == 1);
    m_controls.texts[IDC_TONE_REFERENCE_TEXT] = text;
}

void CToneLogic::SetDisplayFromFlags()
{
    // Tracking takes precedence over the original: tracking on with the original flag set still
    // gives 2.
    m_display = m_doc.m_bTrackImage ? 2 : theRGBquad.m_showOriginal ? 1 : 0;
    m_invert = theRGBquad.m_inverted;
}

void CToneLogic::Load()
{
    // The controls are written twice; the second pass carries the display state derived after the
    // reference controls were set. While tracking, the three display controls are disabled and
    // OnInvert is skipped. Start and Restart begin disabled until HINT_TONE_PANE_ENABLE arrives,
    // and subtraction can be switched only when a background image exists.
    m_params.CopyToneValues(m_doc.m_params);
    WriteControls();
    UpdateReferenceControls(m_doc.GetSamplingText(), m_doc.m_bSampledTone);
    const bool tracking = m_doc.m_bTrackImage != 0;
    for (int id : {IDC_TONE_ORIGINAL, IDC_TONE_CONVERTED, IDC_TONE_INVERT})
        m_controls.Enable(id, !tracking);
    SetDisplayFromFlags();
    WriteControls();
    if (!tracking) {
        // The display brought up to date.
        OnInvert();
    }
    m_controls.Enable(IDC_TONE_START, false);
    m_controls.Enable(IDC_TONE_RESTART, false);
    m_controls.Enable(IDC_FILTER_WEIGHT, theFilter.m_enabled != 0);
    m_controls.Enable(IDC_SUBTRACT, m_doc.m_pRefImage != nullptr);
}

void CToneLogic::OnUpdate(int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_TONE_PANE_LOAD:
            Load();
            break;
        case HINT_TONE_PANE_STATE:
        case HINT_PANES_IMAGE_CHANGED:
            SetDisplayFromFlags();
            WriteControls();
            break;
        case HINT_REFERENCE_STATE:
            WriteControls();
            break;
        case HINT_TONE_PANE_ENABLE: {
            // The controls are stored first so that m_bTraceMax is current; a null payload or a
            // zero value it points to disables both buttons.
            ReadControls();
            const int* rows = HintAs<int*>(payload);
            const bool on = m_doc.m_bTraceMax && rows && *rows != 0;
            m_controls.Enable(IDC_TONE_START, on);
            m_controls.Enable(IDC_TONE_RESTART, on);
            break;
        }
        case HINT_TONE_TRACE_OFF:
            // Ends trace-max mode and resets the processing mode to none.
            m_doc.m_bTraceMax = 0;
            m_controls.values[IDC_TONE_TRACE_MAX] = 0;
            theProcessSettings.ProcessMode = PROCESS_NONE;
            m_controls.Enable(IDC_TONE_START, false);
            m_controls.Enable(IDC_TONE_RESTART, false);
            break;
        case HINT_PANES_RUNNING:
            // Enabled exactly when the hint carries an image, as LoadBackground sends it with the
            // new background.
            m_controls.Enable(IDC_SUBTRACT, HintCarriesObject(payload));
            WriteControls();
            break;
        default:
            break;
    }
}

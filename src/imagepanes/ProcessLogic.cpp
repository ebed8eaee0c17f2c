/*
 * The window-free logic of the processing pane. It copies the global process settings, and the
 * load options in theRGBquad, into a CPaneControls and back, validating the two text entries
 * first. UpdateProcessControls enables controls from the document's images and the settings,
 * clears the settings whose controls it disables, and then rewrites the controls. Each handler
 * reads the controls first and stops if a value is refused. OnUpdate answers the document hints
 * for loading, run enabling and reference images.
 */
#include "imagepanes/ProcessLogic.h"

#include "document/ZorvelDoc.h"
#include "image/ProcessSettings.h"
#include "image/RGBquad.h"
#include "imagepanes/RunStart.h"
#include "platform/FieldCheck.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <cfloat>
#include <cstdint>
#include <optional>

// The radio ids of each group, in the order of the pane's labels.
const int kProcessRadios[4] = {1298, 1401, 1301, 1403};
const int kStartColorRadios[4] = {1565, 1566, 1568, 1570};
const int kEndColorRadios[4] = {1569, 1571, 1572, 1573};
const int kChannelRadios[8] = {1552, 1553, 1554, 1555, 1556, 1557, 1558, 1559};
const int kReferenceRadios[3] = {1560, 1561, 1562};

namespace {

// Warns about an out-of-range entry before the field is reset to its stored value.
void RangeMessage(const std::string& text)
{
    platform::MessageBox(text, platform::kAppCaption, platform::Icon::Warning);
}

}  // namespace

CProcessLogic::CProcessLogic(CZorvelDoc& doc) : m_doc(doc)
{
}

void CProcessLogic::WriteControls()
{
    const CProcessSettings& s = theProcessSettings;
    CPaneControls& c = m_controls;
    c.values[IDC_PROCESS_CHOICE] = s.ProcessChoice;
    c.values[IDC_COLOR_CODING] = s.ColorCoding;
    c.values[IDC_MARK_START] = s.MarkStart;
    c.values[IDC_MARK_END] = s.MarkEnd;
    c.values[IDC_MARK_START_COLOR] = s.MarkStartColor;
    c.values[IDC_MARK_END_COLOR] = s.MarkEndColor;
    c.texts[IDC_MARK_THRESHOLD] = MarkThresholdText(s.MarkThreshold);
    c.values[IDC_OUTPUT_CHANNEL] = s.OutputChannel;
    c.values[IDC_REFERENCE_OPERATION] = s.ReferenceOperation;
    c.values[IDC_PROCESS_SUBTRACT] = s.SubtractBackground;
    c.texts[IDC_PROCESS_SUBTRACT_BASE] = SubtractBaseText(s.SubtractBase);
    c.values[IDC_MEAN_CORRECTION] = s.SubtractMeanCorrection;
    // The load options come from theRGBquad rather than from the process settings.
    c.values[IDC_PROCESS_RGB_TO_MONO] = theRGBquad.m_rgbToMonoOnLoad;
    c.values[IDC_PROCESS_WIDTH] = theRGBquad.m_widthResampling;
}

bool CProcessLogic::ReadControls()
{
    CProcessSettings& s = theProcessSettings;
    CPaneControls& c = m_controls;
    // The output base: a number first (the library's check), then the pane's own range.
    const std::optional<int> base =
        platform::CheckIntField(c.Text(IDC_PROCESS_SUBTRACT_BASE), INT32_MIN, INT32_MAX);
    if (!base)
        return c.Refuse(IDC_PROCESS_SUBTRACT_BASE);
    if (*base < 0 || *base > SubtractBaseMaximum()) {
        RangeMessage(SubtractBaseRangeMessage());
        return c.Refuse(IDC_PROCESS_SUBTRACT_BASE, kOutOfRangeEntry,
                        SubtractBaseText(s.SubtractBase));
    }
    const std::optional<double> threshold =
        platform::CheckDoubleField(c.Text(IDC_MARK_THRESHOLD), -DBL_MAX, DBL_MAX);
    if (!threshold)
        return c.Refuse(IDC_MARK_THRESHOLD);
    // The threshold goes through the same two stages, with kMarkThresholdMin and kMarkThresholdMax
    // as its bounds.
    if (*threshold < kMarkThresholdMin || *threshold > kMarkThresholdMax) {
        RangeMessage(kMarkThresholdRangeMessage);
        return c.Refuse(IDC_MARK_THRESHOLD, kOutOfRangeEntry, MarkThresholdText(s.MarkThreshold));
    }

    s.ProcessChoice = c.Value(IDC_PROCESS_CHOICE);
    s.ColorCoding = c.Value(IDC_COLOR_CODING);
    s.MarkStart = c.Value(IDC_MARK_START);
    s.MarkEnd = c.Value(IDC_MARK_END);
    s.MarkStartColor = c.Value(IDC_MARK_START_COLOR);
    s.MarkEndColor = c.Value(IDC_MARK_END_COLOR);
    s.MarkThreshold = *threshold;
    s.OutputChannel = c.Value(IDC_OUTPUT_CHANNEL);
    s.ReferenceOperation = c.Value(IDC_REFERENCE_OPERATION);
    s.SubtractBackground = c.Value(IDC_PROCESS_SUBTRACT);
    s.SubtractBase = *base;
    s.SubtractMeanCorrection = c.Value(IDC_MEAN_CORRECTION);
    theRGBquad.m_rgbToMonoOnLoad = c.Value(IDC_PROCESS_RGB_TO_MONO);
    theRGBquad.m_widthResampling = c.Value(IDC_PROCESS_WIDTH);
    return true;
}

void CProcessLogic::UpdateProcessControls()
{
    CProcessSettings& s = theProcessSettings;
    // Subtraction needs a reference image, and the reference operation needs an output reference
    // image.
    const bool background = m_doc.m_pRefImage != nullptr;
    m_controls.Enable(IDC_PROCESS_SUBTRACT, background);
    for (int id : kReferenceRadios)
        m_controls.Enable(id, m_doc.m_pOutputRefImage != nullptr);
    const bool mono = theRGBquad.m_rgbToMonoOnLoad == 1;
    // Marks need monochrome loading, subtraction switched on and a reference image. Without these,
    // the mark settings themselves are cleared, not only their controls disabled.
    const bool marks = mono && s.SubtractBackground && background;
    m_controls.Enable(IDC_MARK_START, marks);
    m_controls.Enable(IDC_MARK_END, marks);
    for (int id : kStartColorRadios)
        m_controls.Enable(id, marks);
    for (int id : kEndColorRadios)
        m_controls.Enable(id, marks);
    if (!marks)
        s.MarkStart = s.MarkEnd = 0;
    // Colour coding is offered only for the MAX choice with monochrome loading, and it is switched
    // off otherwise.
    const bool coding = s.ProcessChoice == PROCESS_MAX && mono;
    m_controls.Enable(IDC_COLOR_CODING, coding);
    if (!coding)
        s.ColorCoding = 0;
    // Rewriting the controls makes them show the settings cleared above.
    WriteControls();
}

void CProcessLogic::SetStartEnabled(bool on)
{
    m_controls.Enable(IDC_PROCESS_START, on);
    m_controls.Enable(IDC_PROCESS_RESTART, on);
}

void CProcessLogic::OnProcessChoice()
{
    if (!ReadControls())
        return;
    // Other views are told that the choice changed before the enabling is recomputed.
    m_doc.UpdateAllViews(nullptr, HINT_SELECTION_CHANGED);
    UpdateProcessControls();
}

void CProcessLogic::OnNothing()
{
    if (!ReadControls())
        return;
    // Also a run that goes: its remaining frames are left as they are.
    theProcessSettings.ProcessMode = PROCESS_NONE;
    SetStartEnabled(false);
    UpdateProcessControls();
}

void CProcessLogic::OnSubtract()
{
    if (!ReadControls())
        return;
    // Passes the new flag to the document, which applies or drops the subtraction at once.
    m_doc.SetReferenceSubtraction(theProcessSettings.SubtractBackground);
    UpdateProcessControls();
}

void CProcessLogic::OnRgbToMono()
{
    if (!ReadControls())
        return;
    UpdateProcessControls();
}

void CProcessLogic::OnMarkStart()
{
    if (!ReadControls())
        return;
    UpdateProcessControls();
}

void CProcessLogic::OnSubtractBase()
{
    const int old = theProcessSettings.SubtractBase;
    if (!ReadControls())
        return;
    // The subtraction is reapplied only when the base actually changed and subtraction is on.
    if (theProcessSettings.SubtractBase != old && theProcessSettings.SubtractBackground)
        m_doc.SetReferenceSubtraction(1);
}

void CProcessLogic::OnMarkThreshold()
{
    ReadControls();
}

void CProcessLogic::OnChannel()
{
    const int old = theProcessSettings.OutputChannel;
    if (!ReadControls())
        return;
    // The image is reloaded only when the channel really changed.
    if (theProcessSettings.OutputChannel != old)
        m_doc.ReloadCurrentImage();
}

void CProcessLogic::OnReadOnly()
{
    ReadControls();
}

void CProcessLogic::OnStart()
{
    CProcessSettings& s = theProcessSettings;
    // Nothing is thrown away for a run that cannot start.
    if (s.ProcessChoice == PROCESS_NONE || RunGoing(m_doc) || RefuseEmptyRun(m_doc))
        return;
    s.ProcessMode = s.ProcessChoice;
    // An average run builds a new background, so the old reference image, its mean and the
    // subtraction are dropped, and the views are told a run is starting with a null payload. Other
    // runs only drop the work image.
    if (s.ProcessMode == PROCESS_AVERAGE) {
        m_doc.m_pRefImage.reset();
        m_doc.m_nRefMean = 0;
        s.SubtractBackground = 0;
        m_doc.UpdateAllViews(nullptr, HINT_PANES_RUNNING, static_cast<const void*>(nullptr));
        // Shown again without the old background, before the run flag is set: the current
        // image is no frame of the average.
        m_doc.ReloadCurrentImage();
    } else {
        m_doc.m_pWorkImage.reset();
    }
    BeginRun(m_doc);
}

void CProcessLogic::OnRestart()
{
    RestartRun(m_doc);
}

void CProcessLogic::OnUpdate(int hint, const HintPayload& payload)
{
    switch (hint) {
        case HINT_PROCESS_PANE_LOAD:
            WriteControls();
            // With no processing chosen, loading stops any running accumulation and disables the
            // run buttons. Otherwise, the views are told about the selection.
            if (theProcessSettings.ProcessChoice == PROCESS_NONE) {
                // A run that goes (the tone pane's MAX among them) accumulates no more.
                theProcessSettings.ProcessMode = PROCESS_NONE;
                SetStartEnabled(false);
            } else {
                m_doc.UpdateAllViews(nullptr, HINT_SELECTION_CHANGED);
            }
            UpdateProcessControls();
            break;
        case HINT_PROCESS_PANE_ENABLE_A:
            theProcessSettings.ProcessMode = PROCESS_NONE;
            SetStartEnabled(false);
            break;
        case HINT_PROCESS_PANE_ENABLE_B: {
            // The payload points to a row count. Start and Restart are enabled only when a process
            // is chosen and the pointer is non-null with a nonzero count.
            const int* rows = HintAs<int*>(payload);
            SetStartEnabled(theProcessSettings.ProcessChoice != PROCESS_NONE && rows && *rows != 0);
            break;
        }
        case HINT_PROCESS_PANE_ENABLE_C:
            for (int id : kReferenceRadios)
                m_controls.Enable(id, HintCarriesObject(payload));
            WriteControls();
            break;
        case HINT_PANES_RUNNING:
            m_controls.Enable(IDC_PROCESS_SUBTRACT, HintCarriesObject(payload));
            UpdateProcessControls();
            break;
        // This pane ignores all other hints.
        default:
            break;
    }
}

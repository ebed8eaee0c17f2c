/*
 * Stereo pane (work kind 5). Loading copies the document's changed parameters into the pane. The
 * calculate button reads the controls, commits them, collects the checked work rows and, when
 * there are any, runs the stereo calculation; Calculate itself delegates to CalculateStereo.
 */
#include "calc/StereoPane.h"

#include "calc/CalcPrompts.h"
#include "calc/ResultHeader.h"
#include "calc/StereoCalc.h"
#include "document/ZorvelDoc.h"

namespace {

constexpr const char* kNoStereo =
    "ゾルベル君のズームアップ項目\n（トラッキングが完了した項目）\n[*Stereo_nnnnn] がありません。";

}  // namespace

CStereoPane::CStereoPane()
{
    m_nWorkKind = 5;
}

void CStereoPane::OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload)
{
    if (hint == HINT_CALCS_PANE_LOAD)
        LoadPane();
    CCalcV::OnUpdate(sender, hint, payload);
}

void CStereoPane::LoadPane()
{
    Ui().ShowControls();
    if (m_pDoc)
        m_params.CopyChangedValues(m_pDoc->m_params);
    Ui().OnPaneLoaded();
    Ui().ShowControls();
}

void CStereoPane::OnSelectTraced()
{
    if (!Ui().ReadControls())
        return;
    m_nWorkOption = 0;
    ToggleWorkRowChecks(nullptr);
}

void CStereoPane::OnCalculate()
{
    if (!Ui().ReadControls())
        return;
    CommitParams();
    m_nWorkOption = 0;
    // Work option 0 collects traced rows. When there are none, the warning is shown instead of a
    // run.
    if (CollectWorkRows() == 0) {
        Prompts().Tell(kNoStereo, platform::Icon::Warning);
        return;
    }
    ConfirmWorkRows(platform::Buttons::Ok);
    RunCalculation(kCalcStereo, false);
}

int CStereoPane::Calculate(CalcColumnList& out)
{
    // Rows of an odd point count are left out silently; with nothing left the writer tells
    // that there is no result.
    return CalculateStereo(*this, out);
}

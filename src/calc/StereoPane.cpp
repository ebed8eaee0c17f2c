#include "calc/StereoPane.h"

#include "calc/CalcPrompts.h"
#include "calc/ResultHeader.h"
#include "calc/StereoCalc.h"
#include "document/ZorvelDoc.h"
#include "platform/Numbers.h"

using platform::Format;

namespace {

constexpr const char* kNoStereo =
    "ゾルベル君のズームアップ項目\n（トラッキングが完了した項目）\n[*Stereo_nnnnn] がありません。";
constexpr const char* kOddRows =
    "ポイント数が奇数の項目は計算から除きました。\n除いた項目数: %d\n最初の項目 Number: %d\n";
constexpr const char* kNothingLeft = "計算できるステレオ項目がありません。\n計算を中止します。\n";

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
    if (CollectWorkRows() == 0) {
        Prompts().Tell(kNoStereo, platform::Icon::Warning);
        return;
    }
    ConfirmWorkRows(platform::Buttons::Ok);
    RunCalculation(kCalcStereo, false);
}

int CStereoPane::Calculate(CalcColumnList& out)
{
    CStereoSkips skips;
    CalcColumnList columns;
    if (!CalculateStereo(*this, columns, &skips))
        return 0;
    if (skips.rows)
        Prompts().Tell(Format(kOddRows, skips.rows, skips.firstNumber), platform::Icon::Warning);
    if (columns.empty()) {
        // Every row was left out: a file without data would only mislead.
        Prompts().Tell(kNothingLeft, platform::Icon::Warning);
        return 0;
    }
    for (CCalcColumn& c : columns)
        out.push_back(std::move(c));
    return 1;
}

/*
 * Builds the two tracking panes as Qt forms over their logic objects: CTrackViewM over
 * CTrackMLogic (pane kind 7) and CTrackView over CTrackLogic (kind 1). Each constructor makes its
 * controls through CFormPane helpers keyed by control ids, lays them out, and connects clicks,
 * finished edits and combo choices to logic methods, which hold the values. StoreControls and idle
 * updates call the logic inside UserAction. Idle updates take their check and enable flags from
 * ComputePaneIdleState for the pane's kind. RegisterTrackingPanes registers both factories,
 * installs the Ctrl query and the single-shot timer as tracking services, then makes image views
 * drive the runs.
 */
#include "tracking/ui/TrackViews.h"

#include "document/ZorvelDoc.h"
#include "shell/PaneIdle.h"
#include "shell/ShellDoc.h"
#include "tracking/ChainRun.h"
#include "tracking/ViewRuns.h"
#include "widgets/ui/EntryEdit.h"
#include "widgets/ui/ViewRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* Label(QWidget* form, const char* text)
{
    // Parented to the form, so Qt deletes it with the form.
    return new QLabel(QString::fromUtf8(text), form);
}

// A combo box filled with its texts; filled each time a pane is made.
QComboBox* Combo(CControlBinder& binder, QWidget* form, int id,
                 const std::vector<std::string>& texts)
{
    auto* combo = new QComboBox(form);
    // Named from "combo" and the id, and registered with the binder under the same id, which is
    // how the logic reaches the combo's selection.
    combo->setObjectName(ControlName("combo", id));
    for (const std::string& t : texts)
        combo->addItem(QString::fromStdString(t));
    binder.AddCombo(id, combo);
    return combo;
}

void ApplyIdle(CPaneControls& c, const PaneIdleState& state)
{
    // Check flags are written as 1 or 0 into the controls' value map by id, while enable flags go
    // through Enable.
    for (const ControlFlag& f : state.checks)
        c.values[f.id] = f.on ? 1 : 0;
    for (const ControlFlag& f : state.enables)
        c.Enable(f.id, f.on);
}

}  // namespace

// =============================================================================================

CTrackViewM::CTrackViewM(CZorvelDoc& doc, QWidget* parent) : CFormPane(doc, 7, parent), m_logic(doc)
{
    setObjectName(QStringLiteral("CTrackViewM"));
    QWidget* form = Form();
    // Shorthand so each check line shows only its id and label.
    auto check = [&](int id, const char* text) { return MakeCheck(id, text); };

    auto* top = new QHBoxLayout;
    // Every button, check and edit is made by a CFormPane helper under its IDC id, which the logic
    // uses to find the control.
    QPushButton* start = MakeButton(IDC_TM_START, "Start");
    QCheckBox* select = check(IDC_TM_SELECT, "選択（ﾄﾗｯｷﾝｸﾞ）");
    top->addWidget(start);
    top->addWidget(select);
    top->addWidget(Label(form, "Pause by [ESC]"));
    top->addStretch(1);

    auto* params = new QGroupBox(QString::fromUtf8("パラメーター"), form);
    auto* grid = new QGridLayout(params);
    CEntryEdit* penalty = MakeEdit(IDC_TM_PENALTY);
    CEntryEdit* chisq = MakeEdit(IDC_TM_CHISQ);
    CEntryEdit* er = MakeEdit(IDC_TM_ER);
    QCheckBox* gridSearch = check(IDC_TM_GRID, "ｸﾞﾘｯﾄﾞｻｰﾁ（高速移動体）");
    // The combo texts come from shared tables, and the exponent table fills three combos in the
    // two panes.
    QComboBox* gridSize = Combo(m_binder, form, IDC_TM_GRID_SIZE, kGridSizeTexts);
    grid->addWidget(Label(form, "はみ出しピクセル限界"), 0, 0);
    grid->addWidget(penalty, 0, 1);
    grid->addWidget(Label(form, "Chi-sq /dof 限界"), 1, 0);
    grid->addWidget(chisq, 1, 1);
    grid->addWidget(Label(form, "ER = 0.0000001 x "), 2, 0);
    grid->addWidget(er, 2, 1);
    grid->addWidget(gridSearch, 3, 0);
    auto* gridRow = new QHBoxLayout;
    gridRow->addWidget(Label(form, "ｸﾞﾘｯﾄﾞｻｲｽﾞ"));
    gridRow->addWidget(gridSize);
    grid->addLayout(gridRow, 3, 1);

    auto* options = new QGroupBox(QString::fromUtf8("オプション"), form);
    auto* opt = new QGridLayout(options);
    QCheckBox* detail = check(IDC_TM_DETAIL, "詳細 ");
    QCheckBox* angle = check(IDC_TM_ANGLE, "Box の角度も調節");
    QCheckBox* ellipse = check(IDC_TM_ELLIPSE, "楕円形のBoxを使う");
    QCheckBox* truncate = check(IDC_TM_TRUNCATE, "Chain 展開時に Tail 削除");
    QCheckBox* filter = check(IDC_TM_FILTER, "平滑化フィルター");
    CEntryEdit* filterWeight = MakeEdit(IDC_TM_FILTER_WEIGHT);
    opt->addWidget(Label(form, "経過報告：[表示] -> [ﾒｯｾ-ｼﾞ] "), 0, 0);
    opt->addWidget(detail, 0, 1);
    opt->addWidget(angle, 1, 0);
    opt->addWidget(ellipse, 1, 1);
    // Spans both columns so the long label stays on one row.
    opt->addWidget(truncate, 2, 0, 1, 2);
    opt->addWidget(filter, 3, 0);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(Label(form, "ﾌｨﾙﾀｰ行列 -->"));
    filterRow->addWidget(filterWeight);
    opt->addLayout(filterRow, 3, 1);

    auto* weighted = new QGridLayout;
    QCheckBox* subtract = check(IDC_TM_SUBTRACT, "背景減算---->");
    CEntryEdit* base = MakeEdit(IDC_TM_BASE);
    QCheckBox* weightedFit = check(IDC_TM_WEIGHTED, "重み付き最小二乗法");
    QComboBox* threshold = Combo(m_binder, form, IDC_TM_THRESHOLD, kThresholdTexts);
    QComboBox* order = Combo(m_binder, form, IDC_TM_ORDER, kExponentTexts);
    QCheckBox* centre = check(IDC_TM_CENTRE, "中心部重視　次数");
    QComboBox* centreOrder = Combo(m_binder, form, IDC_TM_CENTRE_ORDER, kExponentTexts);
    weighted->addWidget(subtract, 0, 0);
    weighted->addWidget(base, 0, 1);
    weighted->addWidget(weightedFit, 1, 0, 1, 2);
    weighted->addWidget(Label(form, "閾値（対最大）"), 2, 0);
    weighted->addWidget(threshold, 2, 1);
    weighted->addWidget(Label(form, "次数（高次数→矩形）"), 3, 0);
    weighted->addWidget(order, 3, 1);
    weighted->addWidget(centre, 4, 0);
    weighted->addWidget(centreOrder, 4, 1);

    auto* fixed =
        new QGroupBox(QString::fromUtf8("固定サイズ追跡ボックス\nシングルクリックで生成"), form);
    auto* fix = new QGridLayout(fixed);
    QCheckBox* fixedOn = check(IDC_TM_FIXED, "有効");
    QCheckBox* fixedSet = check(IDC_TM_FIXED_SET, "[ ! ]で設定 ");
    CEntryEdit* height = MakeEdit(IDC_TM_HEIGHT);
    CEntryEdit* width = MakeEdit(IDC_TM_WIDTH);
    fix->addWidget(fixedOn, 0, 0);
    fix->addWidget(fixedSet, 0, 1);
    fix->addWidget(Label(form, "高さ："), 1, 0);
    fix->addWidget(height, 1, 1);
    fix->addWidget(Label(form, "巾："), 2, 0);
    fix->addWidget(width, 2, 1);

    auto* limitRow = new QHBoxLayout;
    QCheckBox* limit = check(IDC_TM_LIMIT, "追跡コマ数制限");
    CEntryEdit* limitValue = MakeEdit(IDC_TM_LIMIT_VALUE, 80);
    limitRow->addWidget(limit);
    limitRow->addWidget(Label(form, "最大："));
    limitRow->addWidget(limitValue);
    limitRow->addWidget(Label(form, "コマ"));
    limitRow->addStretch(1);

    // Setting the layout on the form makes the form the owner of every nested layout and widget
    // added below.
    auto* layout = new QVBoxLayout(form);
    layout->addLayout(top);
    layout->addWidget(params);
    layout->addWidget(options);
    layout->addLayout(weighted);
    layout->addWidget(fixed);
    layout->addLayout(limitRow);
    layout->addStretch(1);

    // Each control is tied to one logic handler. Related controls share a handler, so a change to
    // any of them recomputes the same state.
    OnClicked(start, [this] { m_logic.OnStart(); });
    OnClicked(select, [this] { m_logic.OnSelect(); });
    OnClicked(subtract, [this] { m_logic.OnSubtract(); });
    OnEditDone(base, [this] { m_logic.OnBase(); });
    OnClicked(filter, [this] { m_logic.OnFilter(); });
    OnEditDone(filterWeight, [this] { m_logic.OnFilterWeight(); });
    OnClicked(ellipse, [this] { m_logic.OnEllipse(); });
    OnClicked(truncate, [this] { m_logic.OnTruncate(); });
    // The fixed-box checks and its height and width edits all call OnFixedBox, so any of the four
    // recomputes the fixed box.
    for (QCheckBox* c : {fixedOn, fixedSet})
        OnClicked(c, [this] { m_logic.OnFixedBox(); });
    for (CEntryEdit* e : {height, width})
        OnEditDone(e, [this] { m_logic.OnFixedBox(); });
    OnClicked(weightedFit, [this] { m_logic.OnWeighted(); });
    for (QCheckBox* c : {gridSearch, limit})
        OnClicked(c, [this] { m_logic.OnGridOrLimit(); });
    // The remaining options only need saving, with no further rule to apply.
    for (QCheckBox* c : {detail, angle})
        OnClicked(c, [this] { m_logic.OnSave(); });
    for (CEntryEdit* e : {penalty, chisq, er, limitValue})
        OnEditDone(e, [this] { m_logic.OnSave(); });
    for (QComboBox* c : {gridSize, threshold, order})
        OnComboDone(c, [this] { m_logic.OnSave(); });
}

void CTrackViewM::StoreControls()
{
    // Copies what is on screen back into the logic's values.
    UserAction([this] { m_logic.ReadControls(); });
}

void CTrackViewM::OnIdleUpdate(const PaneIdleInputs& inputs)
{
    // Kind 7 is the same kind this pane was built with, and the empty braces pass no extra state.
    const PaneIdleState state = ComputePaneIdleState(7, inputs, {});
    UserAction([&] {
        ApplyIdle(m_logic.Controls(), state);
        // Runs after the idle flags are written, so the enable rules see them.
        m_logic.ApplyEnableRules(false);
    });
}

// =============================================================================================

CTrackView::CTrackView(CZorvelDoc& doc, QWidget* parent) : CFormPane(doc, 1, parent), m_logic(doc)
{
    setObjectName(QStringLiteral("CTrackView"));
    QWidget* form = Form();
    auto check = [&](int id, const char* text) { return MakeCheck(id, text); };

    auto* run = new QHBoxLayout;
    QPushButton* box = MakeButton(IDC_TR_BOX, "BOX");
    QPushButton* start = MakeButton(IDC_TR_START, "Start");
    QCheckBox* select = check(IDC_TR_SELECT, "選択");
    QPushButton* stop = MakeButton(IDC_TR_STOP, "Stop");
    QCheckBox* finished = check(IDC_TR_FINISHED_SELECT, "選択（トラッキング終了項目）");
    run->addWidget(box);
    run->addWidget(start);
    run->addWidget(select);
    run->addWidget(stop);
    run->addStretch(1);

    auto* values = new QGridLayout;
    CEntryEdit* step = MakeEdit(IDC_TR_STEP);
    CEntryEdit* directionStep = MakeEdit(IDC_TR_DIRECTION_STEP);
    CEntryEdit* width = MakeEdit(IDC_TR_WIDTH);
    CEntryEdit* length = MakeEdit(IDC_TR_LENGTH);
    CEntryEdit* sigma = MakeEdit(IDC_TR_SIGMA);
    CEntryEdit* drift = MakeEdit(IDC_TR_DRIFT);
    CEntryEdit* failures = MakeEdit(IDC_TR_FAILURES);
    CEntryEdit* course = MakeEdit(IDC_TR_L_COURSE);
    QComboBox* terminate = Combo(m_binder, form, IDC_TR_TERMINATE, kTerminateTexts);
    // Shared with `pair` by reference, and it advances one row per call.
    int row = 0;
    // Puts up to two label and control pairs on one row. A null `b` or `wb` leaves columns 2 or 3
    // empty, as the course row does with column 3.
    auto pair = [&](const char* a, QWidget* wa, const char* b, QWidget* wb) {
        values->addWidget(Label(form, a), row, 0);
        values->addWidget(wa, row, 1);
        if (b)
            values->addWidget(Label(form, b), row, 2);
        if (wb)
            values->addWidget(wb, row, 3);
        ++row;
    };
    pair("歩幅", step, "方向歩幅", directionStep);
    pair("w =", width, "el =", length);
    pair("Sigma 限界", sigma, "Drift 限界", drift);
    pair("失敗上限", failures, "先端判定ラベル", terminate);
    pair("方向 el:", course, "x Sigma 限界", nullptr);
    // After five pairs `row` is 5, so these two notes sit on the sixth row, each spanning two
    // columns.
    values->addWidget(Label(form, "L = 2 el + 1    W = 2 w + 1"), row, 0, 1, 2);
    values->addWidget(Label(form, "w >= 1   el >= 2"), row, 2, 1, 2);

    auto* guide = new QGroupBox(QString::fromUtf8("ウィンドウガイド"), form);
    auto* g = new QGridLayout(guide);
    QCheckBox* guideOn = check(IDC_TR_GUIDE, "有効            Sigma     次数 n");
    CEntryEdit* sigma1 = MakeEdit(IDC_TR_SIGMA1);
    QComboBox* index1 = Combo(m_binder, form, IDC_TR_INDEX1, kExponentTexts);
    CEntryEdit* sigma2 = MakeEdit(IDC_TR_SIGMA2);
    QComboBox* index2 = Combo(m_binder, form, IDC_TR_INDEX2, kExponentTexts);
    QCheckBox* coupling = check(IDC_TR_COUPLING, "Sigma を\"Sigma 限界\"に連動");
    QCheckBox* force = check(IDC_TR_FORCE_GUIDE, "強力ガイド（最後の手段）");
    QCheckBox* courseCoupling = check(IDC_TR_COURSE_COUPLING, "方向歩幅を\"Sigma 限界\"に連動");
    g->addWidget(guideOn, 0, 0, 1, 3);
    g->addWidget(Label(form, "方向　尾根歩き"), 1, 0);
    g->addWidget(sigma1, 1, 1);
    g->addWidget(index1, 1, 2);
    g->addWidget(Label(form, "位置　頂上"), 2, 0);
    g->addWidget(sigma2, 2, 1);
    g->addWidget(index2, 2, 2);
    g->addWidget(coupling, 3, 0, 1, 3);
    g->addWidget(force, 4, 0, 1, 3);
    g->addWidget(courseCoupling, 5, 0, 1, 3);

    auto* checks = new QGridLayout;
    QCheckBox* tip = check(IDC_TR_TIP_REGISTER, "ﾄﾗｯｷﾝｸﾞ正常終了時も再点登録");
    QCheckBox* restart = check(IDC_TR_RESTART_REGISTER, "ﾄﾗｯｷﾝｸﾞ異常終了時に再点登録");
    QCheckBox* truncate = check(IDC_TR_TRUNCATE, "Chain 展開時に Tail 削除");
    QCheckBox* shading = check(IDC_TR_SHADING, "シェーディング除去");
    QCheckBox* filter = check(IDC_TR_FILTER, "平滑化ﾌｨﾙﾀｰW =");
    CEntryEdit* filterWeight = MakeEdit(IDC_TR_FILTER_WEIGHT);
    QCheckBox* autoFraming = check(IDC_TR_AUTO_FRAMING, "基準/終点入力後自動齣送り");
    QCheckBox* rgbToMono = check(IDC_TR_RGB_TO_MONO, "RGB ⇒ モノクロ（読み込み時）");
    QComboBox* resampling = MakeWidthCombo(IDC_TR_WIDTH_RESAMPLING);
    QCheckBox* subtract = check(IDC_TR_SUBTRACT, "背景減算 ------>");
    CEntryEdit* base = MakeEdit(IDC_TR_BASE);
    checks->addWidget(tip, 0, 0, 1, 2);
    checks->addWidget(restart, 1, 0, 1, 2);
    checks->addWidget(truncate, 2, 0);
    checks->addWidget(shading, 2, 1);
    checks->addWidget(filter, 3, 0);
    checks->addWidget(filterWeight, 3, 1);
    checks->addWidget(autoFraming, 4, 0, 1, 2);
    checks->addWidget(rgbToMono, 5, 0);
    checks->addWidget(resampling, 5, 1);
    checks->addWidget(subtract, 6, 0);
    checks->addWidget(base, 6, 1);

    auto* buttons = new QHBoxLayout;
    QPushButton* ok = MakeButton(IDC_TR_OK, "設定");
    QPushButton* cancel = MakeButton(IDC_TR_CANCEL, "ｷｬﾝｾﾙ");
    // The finished-items check sits at the left of the button row, not with the run controls it
    // was made beside.
    buttons->addWidget(finished);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(form);
    layout->addLayout(run);
    layout->addLayout(values);
    layout->addWidget(guide);
    layout->addLayout(checks);
    layout->addLayout(buttons);
    layout->addStretch(1);

    OnClicked(box, [this] { m_logic.OnBox(); });
    OnClicked(start, [this] { m_logic.OnStart(); });
    OnClicked(stop, [this] { m_logic.OnStop(); });
    // Both select checks share OnSelect: 1 for the select check, 0 for the finished-items check.
    OnClicked(select, [this] { m_logic.OnSelect(1); });
    OnClicked(finished, [this] { m_logic.OnSelect(0); });
    OnClicked(ok, [this] { m_logic.Commit(); });
    OnClicked(cancel, [this] { m_logic.Cancel(); });
    // Plain values are stored directly. Sigma and the guide sigmas go through their own handlers
    // because other values depend on them.
    for (CEntryEdit* e : {step, directionStep, width, length, drift, failures})
        OnEditDone(e, [this] { m_logic.StoreValues(); });
    OnEditDone(sigma, [this] { m_logic.OnSigmaLeft(); });
    for (CEntryEdit* e : {sigma1, sigma2})
        OnEditDone(e, [this] { m_logic.OnCoupling(); });
    for (QComboBox* c : {index1, index2, resampling})
        OnComboDone(c, [this] { m_logic.ReadControls(); });
    OnEditDone(course, [this] { m_logic.ReadControls(); });
    OnComboDone(terminate, [this] { m_logic.OnTip(); });
    // Each check passes its own id to OnCheck. The lambda copies `id` through an init-capture
    // because a structured binding cannot be captured by name before C++20.
    for (auto [c, id] : {std::pair{tip, IDC_TR_TIP_REGISTER},
                         {restart, IDC_TR_RESTART_REGISTER},
                         {truncate, IDC_TR_TRUNCATE},
                         {shading, IDC_TR_SHADING},
                         {autoFraming, IDC_TR_AUTO_FRAMING},
                         {rgbToMono, IDC_TR_RGB_TO_MONO},
                         {guideOn, IDC_TR_GUIDE},
                         {coupling, IDC_TR_COUPLING},
                         {force, IDC_TR_FORCE_GUIDE},
                         {courseCoupling, IDC_TR_COURSE_COUPLING}})
        OnClicked(c, [this, id = id] { m_logic.OnCheck(id); });
    OnClicked(filter, [this] { m_logic.OnFilter(); });
    OnEditDone(filterWeight, [this] { m_logic.OnFilterWeight(); });
    OnClicked(subtract, [this] { m_logic.OnSubtract(); });
    OnEditDone(base, [this] { m_logic.OnBase(); });
}

CTrackView::~CTrackView()
{
    // Children are disconnected before the worker is stopped. The queue flag is cleared before the
    // stop, in the same order OnNewDocument uses.
    DisconnectChildren(this);
    CShellDocExtras& extras = DocExtras();
    if (extras.chainWorker) {
        DocExtras().queueRunFlag = 0;
        StopChainWorker(m_doc, extras, true);
    }
}

void CTrackView::StoreControls()
{
    UserAction([this] { m_logic.ReadControls(); });
}

void CTrackView::OnIdleUpdate(const PaneIdleInputs& inputs)
{
    const PaneIdleState state = ComputePaneIdleState(1, inputs, {});
    UserAction([&] {
        // Only the two select checks are taken from the idle state, and the other flags are
        // ignored by this pane.
        for (const ControlFlag& f : state.checks) {
            if (f.id == IDC_TR_SELECT)
                m_logic.SetSelectCheck(f.on);
            else if (f.id == IDC_TR_FINISHED_SELECT)
                m_logic.SetFinishedSelectCheck(f.on);
        }
    });
}

void RegisterTrackingPanes()
{
    // A factory already registered for a kind is kept, so only missing kinds are added.
    if (!FindToolPane(1))
        RegisterToolPane(1, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
            return new CTrackView(doc, parent);
        });
    if (!FindToolPane(7))
        RegisterToolPane(7, [](CZorvelDoc& doc, QWidget* parent) -> QWidget* {
            return new CTrackViewM(doc, parent);
        });
    TrackingUiServices services;
    services.ctrlHeld = [] {
        // Asks the window system for the current modifier state rather than the state of the last
        // event, so a step during pacing sees Ctrl as it is now.
        return (QApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
    };
    services.after = [](int ms, std::function<void()> call) {
        // With qApp as context the call runs on the main event loop after `ms` milliseconds.
        QTimer::singleShot(ms, qApp, std::move(call));
    };
    SetTrackingUiServices(std::move(services));
    // The services are installed first, so the views made from now on find them.
    InstallViewRuns();
}

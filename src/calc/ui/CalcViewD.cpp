/*
 * Builds and runs the drawn-figure tool pane. The constructor lays out the form, attaches the
 * CFigurePane core and has it load its values, in that order. BuildForm makes the figure-kind and
 * calculation-item radio groups, the shared scale, origin, direction, filter and output rows, and
 * the buttons, then sends clicks to core handlers. ReadControls copies the controls into the
 * core's parameter record and into the global theCalcSettings and theProcessParams, and stops at
 * the first refused entry. ShowControls does the reverse and then refreshes enabling; CalcViewM
 * also writes theCalcSettings and theProcessParams.
 */
#include "calc/ui/CalcViewD.h"

#include "calc/CalcSettings.h"
#include "calc/ParamFields.h"
#include "calc/Smoothing.h"
#include "document/ZorvelDoc.h"
#include "figure/Filter.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cfloat>

// Kind 6 is the key RegisterCalcViews uses for this class; the controls exist before the core is
// attached and loaded.
CCalcViewD::CCalcViewD(CZorvelDoc& doc, QWidget* parent) : CCalcFormView(doc, 6, parent)
{
    BuildForm();
    AttachCore(m_core);
    m_core.LoadPane();
}

// Pads the form's own hint by 4 pixels each way, so a 300×400 form asks for 304×404.
QSize CCalcViewD::sizeHint() const
{
    return {Form()->sizeHint().width() + 4, Form()->sizeHint().height() + 4};
}

void CCalcViewD::BuildForm()
{
    QWidget* form = Form();
    auto* top = new QVBoxLayout(form);
    top->setContentsMargins(6, 4, 6, 4);
    top->setSpacing(4);

    auto* kindBox = new QGroupBox(QStringLiteral("図形"), form);
    auto* kinds = new QGridLayout(kindBox);
    kinds->setContentsMargins(6, 2, 6, 2);
    kinds->setVerticalSpacing(0);
    m_kinds = new QButtonGroup(this);
    const char* const kindTexts[kFigureKindCount] = {
        "点", "線", "四角形", "楕円形", "T-shape", "H-shape", "基準線", "チェイン", "三角形"};
    // Three buttons per row: kind i goes to row i/3, column i%3, so kind 4 lands in row 1, column
    // 1. The group id is the kind index itself, and ShowControls counts on control ids running on
    // from IDC_FIG_KIND_FIRST.
    for (int i = 0; i < kFigureKindCount; ++i)
        kinds->addWidget(AddRadio(m_kinds, IDC_FIG_KIND_FIRST + i, i, kindTexts[i]), i / 3, i % 3);
    top->addWidget(kindBox);

    auto* itemBox = new QGroupBox(QStringLiteral("計算項目"), form);
    auto* items = new QGridLayout(itemBox);
    items->setContentsMargins(6, 2, 6, 2);
    items->setVerticalSpacing(0);
    m_items = new QButtonGroup(this);
    const char* const itemTexts[kFigureItemCount] = {
        "始点 ",      "ベクター",    "長さ",   "角度",
        "面積",       "高さ (H)",    "巾 (W)", "高さと巾",
        "軸比 (H/W)", "個数 (N)",    "周期",   "非対称性（細胞）",
        "輝度平均",   "輝度ﾌﾟﾛﾌｧｲﾙ", "総輝度", "％個数（全図形相対）"};
    // Same three-column grid, but control ids come from FigureItemControl rather than by adding to
    // a base id; the button whose index is FIG_PERCENT spans three columns.
    for (int i = 0; i < kFigureItemCount; ++i)
        items->addWidget(AddRadio(m_items, FigureItemControl(i), i, itemTexts[i]), i / 3, i % 3, 1,
                         i == FIG_PERCENT ? 3 : 1);
    top->addWidget(itemBox);

    auto* frame = new QGridLayout;
    frame->setVerticalSpacing(2);
    QLineEdit* scale = AddEdit(IDC_SCALE, 80);
    frame->addWidget(Label("Scale (&S)", scale), 0, 0);
    frame->addWidget(scale, 0, 1);
    frame->addWidget(Label("撮影速度"), 0, 2);
    auto* rate = new QHBoxLayout;
    rate->addWidget(AddEdit(IDC_FIG_FRAME_RATE, 64));
    rate->addWidget(Label("fps"));
    rate->addStretch(1);
    frame->addLayout(rate, 0, 3);
    frame->addWidget(Label("原点基準"), 1, 0);
    QComboBox* origin = AddCombo(IDC_REFERENCE_ORIGIN);
    for (const char* text : kFigureOriginTexts)
        origin->addItem(QString::fromUtf8(text));
    frame->addWidget(origin, 1, 1);
    frame->addWidget(Label("方向基準"), 1, 2);
    frame->addWidget(AddChoiceCombo(IDC_REFERENCE_OPTION, 50), 1, 3);
    frame->addLayout(AddDirectionRow("基準軸に関\nして反転"), 2, 0, 1, 4);
    frame->addWidget(Label("角度補正⊿"), 3, 0);
    auto* angle = new QHBoxLayout;
    angle->addWidget(AddEdit(IDC_ANGLE_CORRECTION, 56));
    angle->addWidget(AddChoiceCombo(IDC_ANGLE_UNIT, 53));
    angle->addWidget(AddCheck(IDC_MINUS_DELTA, "-⊿"));
    angle->addStretch(1);
    frame->addLayout(angle, 3, 1, 1, 3);
    frame->addWidget(Label("ﾌﾟﾛﾌｧｲﾙ平滑化"), 4, 0);
    frame->addWidget(AddSmoothingCombo(), 4, 1);
    frame->addLayout(AddFilterRow(), 4, 2, 1, 2);
    frame->addWidget(Label("輝度線巾"), 5, 0);
    auto* width = new QHBoxLayout;
    width->addWidget(AddEdit(IDC_FIG_LINE_WIDTH, 40));
    width->addWidget(Label("pxls"));
    width->addStretch(1);
    frame->addLayout(width, 5, 1);
    auto* brightness = new QHBoxLayout;
    brightness->addWidget(AddCheck(IDC_FIG_X_REAL_SIZE, "X-実寸"));
    brightness->addWidget(AddCheck(IDC_FIG_RATIOMETRY, "Ratiometry"));
    brightness->addStretch(1);
    frame->addLayout(brightness, 5, 2, 1, 2);
    frame->addWidget(Label("出力形式"), 6, 0);
    frame->addWidget(AddChoiceCombo(IDC_FIG_OUTPUT_STACK, 117), 6, 1);
    top->addLayout(frame);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_CALCULATE, "計算"));
    buttons->addWidget(AddCheck(IDC_SELECT, "Selected"));
    buttons->addWidget(AddButton(IDC_FIG_DRAW, "描画"));
    buttons->addStretch(1);
    top->addLayout(buttons);
    top->addStretch(1);

    // Turns a member-function pointer of the pane core into a slot that takes no arguments, so the
    // clicked id or checked flag from the signal is dropped before the handler runs on m_core.
    auto call = [this](void (CFigurePane::*handler)()) {
        return [this, handler] { (m_core.*handler)(); };
    };
    // Both radio groups tell the core on every click; the values are taken from the controls
    // later, in ReadControls.
    connect(m_kinds, &QButtonGroup::idClicked, this, call(&CFigurePane::OnFigureKind));
    connect(m_items, &QButtonGroup::idClicked, this, call(&CFigurePane::OnItem));
    connect(ControlAs<QCheckBox>(IDC_FILTER_ON), &QCheckBox::clicked, this,
            call(&CFigurePane::OnFilterCheck));
    connect(ControlAs<QCheckBox>(IDC_SELECT), &QCheckBox::clicked, this,
            call(&CFigurePane::OnSelectRows));
    connect(ControlAs<QPushButton>(IDC_CALCULATE), &QPushButton::clicked, this,
            call(&CFigurePane::OnCalculate));
    connect(ControlAs<QPushButton>(IDC_FIG_DRAW), &QPushButton::clicked, this,
            call(&CFigurePane::OnDrawStored));
}

// The line width is read into a local and stored only after all three reads pass, so a refused
// entry leaves theCalcSettings as it was. The frame rate must be above zero, and the line width
// must be 1 to 1000.
bool CCalcViewD::ReadControls()
{
    CParamRecord& p = m_core.m_params;
    int lineWidth = theCalcSettings.m_nProfileLineWidth;
    if (!ReadSharedControls() || !ReadDouble(IDC_FIG_FRAME_RATE, p.framing_rate, 1e-15, DBL_MAX) ||
        !ReadInt(IDC_FIG_LINE_WIDTH, lineWidth, 1, 1000))
        return false;
    // checkedId is -1 when no button is checked, so max turns that case into index 0.
    FigureKind(p) = std::max(m_kinds->checkedId(), 0);
    FigureItem(p) = std::max(m_items->checkedId(), 0);
    p.output_stack = ComboIndex(IDC_FIG_OUTPUT_STACK, p.output_stack);
    // The shared smoothing combo feeds smothing_t here, while the swimming pane stores its choice
    // in smothing_m.
    theProcessParams.smothing_t = ComboIndex(IDC_SMOOTHING, theProcessParams.smothing_t);
    theCalcSettings.m_nProfileLineWidth = lineWidth;
    theCalcSettings.m_bXRealSize = CheckValue(IDC_FIG_X_REAL_SIZE);
    theCalcSettings.m_bRatiometry = CheckValue(IDC_FIG_RATIOMETRY);
    return true;
}

void CCalcViewD::ShowControls()
{
    const CParamRecord& p = m_core.m_params;
    // Clamping makes sure a real button gets checked even if the stored index is out of range; for
    // example, a stored -3 checks the first kind.
    ShowCheck(IDC_FIG_KIND_FIRST + std::clamp(FigureKind(p), 0, kFigureKindCount - 1), 1);
    ShowCheck(FigureItemControl(std::clamp(FigureItem(p), 0, kFigureItemCount - 1)), 1);
    ShowSharedControls();
    ShowDouble(IDC_FIG_FRAME_RATE, p.framing_rate);
    ShowCombo(IDC_SMOOTHING, theProcessParams.smothing_t);
    ShowInt(IDC_FIG_LINE_WIDTH, theCalcSettings.m_nProfileLineWidth);
    ShowCheck(IDC_FIG_X_REAL_SIZE, theCalcSettings.m_bXRealSize);
    ShowCheck(IDC_FIG_RATIOMETRY, theCalcSettings.m_bRatiometry);
    ShowCombo(IDC_FIG_OUTPUT_STACK, p.output_stack);
    // Enabling runs last so that it sees every value just shown.
    ApplyEnabling();
}

/*
 * Builds and runs the swimming-path tool pane. The constructor lays out the form, attaches the
 * CSwimPane core, gives it a callback that opens the brightness-figure dialog, and then loads the
 * pane. BuildForm sets out the item radio buttons, each beside its own check boxes, followed by
 * the frame-interval radio group, the nspan spin edits, the x-axis and smoothing choices, the
 * selection boxes and the buttons. ReadControls and ShowControls copy values both ways between the
 * controls and the core, theProcessParams, theCalcSettings and g_bInvertSign. IdleMembers reports
 * three of the core's choices to the base view.
 */
#include "calc/ui/CalcViewM.h"

#include "calc/CalcSettings.h"
#include "document/ZorvelDoc.h"
#include "widgets/ui/BrightFigureDialog.h"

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

CCalcViewM::CCalcViewM(CZorvelDoc& doc, QWidget* parent) : CCalcFormView(doc, 4, parent)
{
    BuildForm();
    AttachCore(m_core);
    // The core holds only this callback, so it can ask for the dialog without knowing the widget.
    // The dialog runs modally over the top-level window, and its result is not used here.
    m_core.m_askBrightFigure = [this] {
        CDialogBrightFigure dialog(window());
        dialog.exec();
    };
    m_core.LoadPane();
}

QSize CCalcViewM::sizeHint() const
{
    return {Form()->sizeHint().width() + 4, Form()->sizeHint().height() + 4};
}

void CCalcViewM::BuildForm()
{
    QWidget* form = Form();
    auto* top = new QVBoxLayout(form);
    top->setContentsMargins(6, 4, 6, 4);
    top->setSpacing(4);

    auto* itemBox = new QGroupBox(QStringLiteral("項目"), form);
    auto* items = new QGridLayout(itemBox);
    items->setContentsMargins(6, 2, 6, 2);
    items->setVerticalSpacing(0);
    // Each radio button's group id is its SWIM_* value, so checkedId gives movie_calc_item
    // directly; the control ids come from SwimItemControl.
    m_items = new QButtonGroup(this);
    // Rows of the form: each item with the check boxes that belong to it.
    items->addWidget(
        AddRadio(m_items, SwimItemControl(SWIM_PATH), SWIM_PATH, "遊泳軌跡（そのまま）"), 0, 0);
    auto* relative = new QHBoxLayout;
    relative->addWidget(
        AddRadio(m_items, SwimItemControl(SWIM_FROM_START), SWIM_FROM_START, "始点"));
    relative->addWidget(AddRadio(m_items, SwimItemControl(SWIM_FROM_END), SWIM_FROM_END, "終点"));
    relative->addStretch(1);
    items->addLayout(relative, 0, 1);
    items->addWidget(AddRadio(m_items, SwimItemControl(SWIM_VELOCITY_XY), SWIM_VELOCITY_XY,
                              "速度ﾍﾞｸﾄﾙ（Ｘ，Ｙ）"),
                     1, 0);
    items->addWidget(AddRadio(m_items, SwimItemControl(SWIM_VELOCITY_LOCAL), SWIM_VELOCITY_LOCAL,
                              "速度ﾍﾞｸﾄﾙ（局所）"),
                     2, 0);
    items->addWidget(AddCheck(IDC_SWIM_PERIODIC, "周期データのみ"), 2, 1);
    items->addWidget(AddRadio(m_items, SwimItemControl(SWIM_VELOCITY_POLAR), SWIM_VELOCITY_POLAR,
                              "速度ﾍﾞｸﾄﾙ（極座標）"),
                     3, 0);
    items->addWidget(AddCheck(IDC_SWIM_NET_AVERAGE, "平均"), 3, 1);
    items->addWidget(
        AddRadio(m_items, SwimItemControl(SWIM_BOX_SIZE), SWIM_BOX_SIZE, "細胞サイズ (Box size)"),
        4, 0);
    items->addWidget(AddCheck(IDC_SWIM_DRAG, "流体力学的抵抗も計算"), 4, 1);
    items->addWidget(
        AddRadio(m_items, SwimItemControl(SWIM_CURVATURE), SWIM_CURVATURE, "遊泳軌跡曲率"), 5, 0);
    auto* curvature = new QHBoxLayout;
    curvature->addWidget(AddCheck(IDC_SWIM_CURV_AVERAGE, "平均"));
    curvature->addWidget(AddCheck(IDC_SWIM_INVERT, "符号反転"));
    curvature->addStretch(1);
    items->addLayout(curvature, 5, 1);
    items->addWidget(
        AddRadio(m_items, SwimItemControl(SWIM_PATH_SPEED), SWIM_PATH_SPEED, "軌跡速度"), 6, 0);
    items->addWidget(
        AddRadio(m_items, SwimItemControl(SWIM_CURVE_SPEED), SWIM_CURVE_SPEED, "曲線速度"), 6, 1);
    items->addWidget(AddRadio(m_items, SwimItemControl(SWIM_BRIGHTNESS), SWIM_BRIGHTNESS, "輝度"),
                     7, 0);
    items->addWidget(AddCheck(IDC_SWIM_ADD_FRAME, "計算結果に齣番号も付加"), 7, 1);
    top->addWidget(itemBox);

    auto* frame = new QGridLayout;
    frame->setVerticalSpacing(2);
    QLineEdit* scale = AddEdit(IDC_SCALE, 80);
    frame->addWidget(Label("Scale (&S)", scale), 0, 0);
    frame->addWidget(scale, 0, 1);
    frame->addWidget(Label("撮影速度"), 0, 2);
    auto* rate = new QHBoxLayout;
    rate->addWidget(AddEdit(IDC_SWIM_FRAME_RATE, 64));
    rate->addWidget(Label("fps"));
    rate->addStretch(1);
    frame->addLayout(rate, 0, 3);

    frame->addWidget(Label("齣間隔"), 1, 0);
    auto* steps = new QHBoxLayout;
    // Group ids 0, 1 and 2 become frame_div_index. ShowControls finds the buttons by adding that
    // index to IDC_SWIM_FRAME_STEP_1, so the three control ids must follow one another.
    m_steps = new QButtonGroup(this);
    steps->addWidget(AddRadio(m_steps, IDC_SWIM_FRAME_STEP_1, 0, "1"));
    steps->addWidget(AddRadio(m_steps, IDC_SWIM_FRAME_STEP_1 + 1, 1, "2"));
    steps->addWidget(AddRadio(m_steps, IDC_SWIM_FRAME_STEP_1 + 2, 2, "n ="));
    steps->addWidget(AddEdit(IDC_SWIM_FRAME_N, 48));
    steps->addStretch(1);
    frame->addLayout(steps, 1, 1, 1, 3);

    frame->addWidget(Label("Nspan 方向歩幅\n  速度ベクトル（局所）"), 2, 0);
    frame->addLayout(AddSpinEdit(IDC_SWIM_NSPAN_M, IDC_SWIM_NSPAN_M_SPIN, "nspanM", 64), 2, 1);
    // The spin edit is created before its label so that Control(IDC_SWIM_NSPAN) finds the edit the
    // label points to.
    QHBoxLayout* nspan = AddSpinEdit(IDC_SWIM_NSPAN, IDC_SWIM_NSPAN_SPIN, "nspan");
    frame->addWidget(Label("Nspan (&N)\n 2-100", Control(IDC_SWIM_NSPAN)), 2, 2);
    frame->addLayout(nspan, 2, 3);

    frame->addWidget(Label("X-軸"), 3, 0);
    QComboBox* axis = AddCombo(IDC_SWIM_X_AXIS);
    // Choices are added in index order, so the combo index is the value stored in movie_x_axis.
    for (int i = 0; i < kXAxisChoiceCount; ++i)
        axis->addItem(QString::fromUtf8(XAxisText(i)));
    frame->addWidget(axis, 3, 1, 1, 3);
    frame->addWidget(Label("平滑化"), 4, 0);
    frame->addWidget(AddSmoothingCombo(), 4, 1);
    top->addLayout(frame);

    auto* select = new QHBoxLayout;
    select->addWidget(AddCheck(IDC_SELECT, "選択（トレース）"));
    select->addWidget(AddCheck(IDC_SWIM_SELECT_BOXES, "選択（Ｂｏｘ）"));
    select->addStretch(1);
    top->addLayout(select);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_CALCULATE, "計算"));
    buttons->addWidget(AddButton(IDC_SETTINGS, "設定"));
    buttons->addWidget(AddButton(IDC_CANCEL_EDITS, "ｷｬﾝｾﾙ"));
    buttons->addStretch(1);
    top->addLayout(buttons);
    top->addStretch(1);

    // The generic lambda accepts pointers to members of CSwimPane and of CCalcV, which OnSettings
    // and OnCancelEdits belong to; either is called on m_core, and signal arguments are dropped.
    auto call = [this](auto handler) { return [this, handler] { (m_core.*handler)(); }; };
    connect(m_items, &QButtonGroup::idClicked, this, [this](int id) {
        // "終点" changes nothing until the next exchange.
        if (id == SWIM_FROM_END)
            return;
        // The click has already checked the button, so even the early return for SWIM_FROM_END
        // leaves that item to be picked up by the next ReadControls.
        m_core.OnItemChanged(id);
        // Shown also when the read failed (the refused text stays in its edit).
        ApplyEnabling();
    });
    connect(m_steps, &QButtonGroup::idClicked, this, call(&CSwimPane::OnFrameStepChanged));
    connect(ControlAs<QCheckBox>(IDC_SELECT), &QCheckBox::clicked, this,
            call(&CSwimPane::OnSelectTraced));
    connect(ControlAs<QCheckBox>(IDC_SWIM_SELECT_BOXES), &QCheckBox::clicked, this,
            call(&CSwimPane::OnSelectBoxes));
    connect(ControlAs<QCheckBox>(IDC_SWIM_ADD_FRAME), &QCheckBox::clicked, this,
            call(&CSwimPane::OnAddFrameNumber));
    connect(ControlAs<QPushButton>(IDC_CALCULATE), &QPushButton::clicked, this,
            call(&CSwimPane::OnCalculate));
    connect(ControlAs<QPushButton>(IDC_SETTINGS), &QPushButton::clicked, this,
            call(&CCalcV::OnSettings));
    connect(ControlAs<QPushButton>(IDC_CANCEL_EDITS), &QPushButton::clicked, this,
            call(&CCalcV::OnCancelEdits));
}

// The scale bounds come from the kParamScale entry in the parameter table. The reads run in a
// fixed order and stop at the first refusal. The frame count n, which must be 1 to 1000000, goes
// through a local and reaches theProcessParams only once every read has passed.
bool CCalcViewM::ReadControls()
{
    CParamRecord& p = m_core.m_params;
    const ParamInfo* scale = FindParamInfo(kParamScale);
    int frameN = theProcessParams.frame_div_for_velocity;
    if (!ReadDouble(IDC_SCALE, p.scale, scale->lower, scale->upper) ||
        !ReadInt(IDC_SWIM_FRAME_N, frameN, 1, 1000000) ||
        !ReadDouble(IDC_SWIM_FRAME_RATE, p.framing_rate, 1e-15, DBL_MAX) ||
        !ReadSpinEdit(IDC_SWIM_NSPAN_M, p.nspanM) || !ReadSpinEdit(IDC_SWIM_NSPAN, p.nspan))
        return false;
    theProcessParams.frame_div_for_velocity = frameN;
    // With no button checked, checkedId is -1, so both choices fall back to 0.
    p.movie_calc_item = std::max(m_items->checkedId(), 0);
    p.frame_div_index = std::max(m_steps->checkedId(), 0);
    theProcessParams.movie_x_axis = ComboIndex(IDC_SWIM_X_AXIS, theProcessParams.movie_x_axis);
    theProcessParams.smothing_m = ComboIndex(IDC_SMOOTHING, theProcessParams.smothing_m);
    m_core.m_bPeriodicOnly = CheckValue(IDC_SWIM_PERIODIC);
    m_core.m_bDragForce = CheckValue(IDC_SWIM_DRAG);
    // g_bInvertSign is a global, so the sign choice here reaches any code that reads it, not just
    // this pane.
    g_bInvertSign = CheckValue(IDC_SWIM_INVERT);
    theProcessParams.add_frame_number = CheckValue(IDC_SWIM_ADD_FRAME);
    theCalcSettings.m_bCurvatureAverage = CheckValue(IDC_SWIM_CURV_AVERAGE);
    theCalcSettings.m_bNetVelocity = CheckValue(IDC_SWIM_NET_AVERAGE);
    m_core.m_bSelectTraced = CheckValue(IDC_SELECT);
    m_core.m_bSelectBoxes = CheckValue(IDC_SWIM_SELECT_BOXES);
    return true;
}

void CCalcViewM::ShowControls()
{
    const CParamRecord& p = m_core.m_params;
    // Out-of-range stored choices still check a real button. The interval is limited to its three
    // buttons, so a stored 5 checks "n =".
    ShowCheck(SwimItemControl(std::clamp(p.movie_calc_item, 0, kSwimItemCount - 1)), 1);
    ShowCheck(IDC_SWIM_FRAME_STEP_1 + std::clamp(p.frame_div_index, 0, 2), 1);
    ShowDouble(IDC_SCALE, p.scale);
    ShowInt(IDC_SWIM_FRAME_N, theProcessParams.frame_div_for_velocity);
    ShowDouble(IDC_SWIM_FRAME_RATE, p.framing_rate);
    ShowInt(IDC_SWIM_NSPAN_M, p.nspanM);
    ShowInt(IDC_SWIM_NSPAN, p.nspan);
    ShowCombo(IDC_SWIM_X_AXIS, theProcessParams.movie_x_axis);
    ShowCombo(IDC_SMOOTHING, theProcessParams.smothing_m);
    ShowCheck(IDC_SWIM_PERIODIC, m_core.m_bPeriodicOnly);
    ShowCheck(IDC_SWIM_DRAG, m_core.m_bDragForce);
    ShowCheck(IDC_SWIM_INVERT, g_bInvertSign);
    ShowCheck(IDC_SWIM_ADD_FRAME, theProcessParams.add_frame_number);
    ShowCheck(IDC_SWIM_CURV_AVERAGE, theCalcSettings.m_bCurvatureAverage);
    ShowCheck(IDC_SWIM_NET_AVERAGE, theCalcSettings.m_bNetVelocity);
    ShowCheck(IDC_SELECT, m_core.m_bSelectTraced);
    ShowCheck(IDC_SWIM_SELECT_BOXES, m_core.m_bSelectBoxes);
    ApplyEnabling();
}

// Takes the item, the interval and the box-selection flag from the core's values, not from the
// controls.
PaneIdleMembers CCalcViewM::IdleMembers() const
{
    PaneIdleMembers members;
    members.itemChoice = m_core.m_params.movie_calc_item;
    members.intervalChoice = m_core.m_params.frame_div_index;
    members.boxSelect = m_core.m_bSelectBoxes;
    return members;
}

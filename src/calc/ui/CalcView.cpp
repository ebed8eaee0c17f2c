/*
 * Lays out the bending pane's window (pane kind 0) on the shared form and binds it to its core,
 * m_core, whose CBendingPane handlers the controls call. BuildForm creates every control under its
 * dialog id and connects each click to a core handler. ReadControls copies the controls into the
 * core's parameters and the process-wide settings and returns false at the first edit out of
 * range. ShowControls does the reverse and then applies the core's enabling.
 */
#include "calc/ui/CalcView.h"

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

CCalcView::CCalcView(CZorvelDoc& doc, QWidget* parent) : CCalcFormView(doc, 0, parent)
{
    // The controls are built before AttachCore and LoadPane, so they exist when the core is
    // attached and loaded.
    BuildForm();
    AttachCore(m_core);
    // The pane loads itself when it is made (the switcher's load hint loads it again).
    m_core.LoadPane();
}

QSize CCalcView::sizeHint() const
{
    // The hint is 4 px wider and taller than the form's own; a 300×500 form, for example, asks for
    // 304×504.
    return {Form()->sizeHint().width() + 4, Form()->sizeHint().height() + 4};
}

void CCalcView::BuildForm()
{
    QWidget* form = Form();
    auto* top = new QVBoxLayout(form);
    top->setContentsMargins(6, 4, 6, 4);
    top->setSpacing(4);

    // Items and what belongs to them.
    auto* itemBox = new QGroupBox(form);
    auto* items = new QGridLayout(itemBox);
    items->setContentsMargins(6, 4, 6, 4);
    items->setVerticalSpacing(1);
    m_items = new QButtonGroup(this);
    const char* const itemTexts[] = {"Trace (", "Curvature", "Shear Angle", "Length", "輝度"};
    // Radio i gets dialog id IDC_BEND_ITEM_TRACE + i and group value i, so a stored item equals
    // its radio's offset from the first id. ShowControls relies on this when it clamps to 0..4.
    for (int i = 0; i < 5; ++i)
        items->addWidget(AddRadio(m_items, IDC_BEND_ITEM_TRACE + i, i, itemTexts[i]), i, 0);
    auto* trace = new QHBoxLayout;
    // The check's text closes the "Trace (" of the first radio on the same row.
    trace->addWidget(AddCheck(IDC_BEND_EQUIDIVISION, "等間隔 ↓)"));
    trace->addWidget(AddCheck(IDC_BEND_CILIUM, "Cilium"));
    trace->addStretch(1);
    items->addLayout(trace, 0, 1, 1, 3);
    auto* traceRange = new QHBoxLayout;
    traceRange->setSpacing(3);
    traceRange->addWidget(Label("s_end"));
    traceRange->addWidget(AddEdit(IDC_BEND_TRACE_SEND));
    traceRange->addSpacing(6);
    traceRange->addWidget(Label("ds"));
    traceRange->addWidget(AddEdit(IDC_BEND_TRACE_DS));
    traceRange->addStretch(1);
    items->addLayout(traceRange, 1, 1, 1, 3);
    items->addWidget(AddCheck(IDC_MINUS_DELTA, "-⊿⇒"), 2, 1);
    auto* smoothing = new QHBoxLayout;
    smoothing->addWidget(Label("平滑化"));
    smoothing->addWidget(AddSmoothingCombo());
    smoothing->addStretch(1);
    items->addLayout(smoothing, 3, 1, 1, 3);
    items->addWidget(AddCheck(IDC_BEND_AVERAGE, "平均"), 4, 1);
    top->addWidget(itemBox);

    // The function forms.
    auto* formBox = new QGroupBox(form);
    auto* forms = new QGridLayout(formBox);
    forms->setContentsMargins(6, 4, 6, 4);
    forms->setVerticalSpacing(1);
    m_forms = new QButtonGroup(this);
    forms->addWidget(AddRadio(m_forms, IDC_BEND_FORM_T, 0, "f( t )"), 0, 0);
    forms->addWidget(Label("at s_0 = "), 0, 1, Qt::AlignRight);
    forms->addWidget(AddEdit(IDC_BEND_S0), 0, 2);
    forms->addWidget(AddRadio(m_forms, IDC_BEND_FORM_TS, 1, "f( t, s )  time course"), 1, 0, 1, 3);
    forms->addWidget(AddRadio(m_forms, IDC_BEND_FORM_ST, 2, "f( s, t )  s course"), 3, 0, 1, 3);
    // Row r = 0 holds the time-course range and r = 1 the s-course range. They go to grid rows 2
    // and 4, each under its radio on rows 1 and 3.
    const int rangeIds[2][3] = {{IDC_BEND_TS_BASE, IDC_BEND_TS_END, IDC_BEND_TS_DS},
                                {IDC_BEND_ST_BASE, IDC_BEND_ST_END, IDC_BEND_ST_DS}};
    for (int r = 0; r < 2; ++r) {
        auto* range = new QHBoxLayout;
        range->setSpacing(3);
        range->addSpacing(16);
        const char* const labels[3] = {"s_base", "s_end", "ds"};
        for (int k = 0; k < 3; ++k) {
            if (k > 0)
                range->addSpacing(6);
            range->addWidget(Label(labels[k]));
            range->addWidget(AddEdit(rangeIds[r][k], 48));
        }
        range->addStretch(1);
        forms->addLayout(range, 2 + 2 * r, 0, 1, 3);
    }
    top->addWidget(formBox);

    // Scale, span, angle correction and the reference frame.
    auto* frame = new QGridLayout;
    frame->setVerticalSpacing(2);
    QLineEdit* scale = AddEdit(IDC_SCALE, 80);
    frame->addWidget(Label("Scale (&S)", scale), 0, 0);
    frame->addWidget(scale, 0, 1);
    QHBoxLayout* nspan = AddSpinEdit(IDC_BEND_NSPAN, IDC_BEND_NSPAN_SPIN, "nspan");
    // AddSpinEdit returns only the layout, so the edit is fetched by its id to become the label's
    // buddy; Alt+N then moves focus into it.
    frame->addWidget(Label("Nspan (&N)", Control(IDC_BEND_NSPAN)), 0, 2);
    frame->addLayout(nspan, 0, 3);
    frame->addWidget(Label("角度\n補正⊿"), 1, 0);
    auto* angle = new QHBoxLayout;
    angle->addWidget(AddEdit(IDC_ANGLE_CORRECTION, 56));
    angle->addWidget(AddChoiceCombo(IDC_ANGLE_UNIT, 53));
    angle->addStretch(1);
    frame->addLayout(angle, 1, 1);
    frame->addWidget(Label("方向基準"), 2, 0);
    frame->addWidget(AddChoiceCombo(IDC_REFERENCE_OPTION, 50), 2, 1);
    frame->addWidget(Label("原点基準"), 2, 2);
    frame->addWidget(AddChoiceCombo(IDC_REFERENCE_ORIGIN, 51), 2, 3);
    frame->addLayout(AddDirectionRow("基準軸に関して反転"), 3, 0, 1, 4);
    frame->addWidget(Label("s_end"), 4, 0);
    frame->addWidget(AddChoiceCombo(IDC_BEND_TRIMMING, 49), 4, 1);
    frame->addWidget(Label("先端判定ラベル"), 4, 2);
    QComboBox* tip = AddChoiceCombo(IDC_BEND_TIP_LABEL, 48);
    frame->addWidget(tip, 4, 3);
    frame->addLayout(AddFilterRow(), 5, 0, 1, 4);
    top->addLayout(frame);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_CALCULATE, "計算"));
    buttons->addWidget(AddButton(IDC_SETTINGS, "設定"));
    buttons->addWidget(AddButton(IDC_CANCEL_EDITS, "ｷｬﾝｾﾙ"));
    buttons->addWidget(AddCheck(IDC_SELECT, "選択"));
    buttons->addWidget(AddCheck(IDC_BEND_MOVIE_SELECT, "選択(Movie)"));
    buttons->addStretch(1);
    top->addLayout(buttons);
    top->addStretch(1);

    // Turns a CBendingPane member into a slot that calls it on m_core. Signal arguments such as
    // the radio id of idClicked are dropped, so no handler receives one.
    auto call = [this](void (CBendingPane::*handler)()) {
        return [this, handler] { (m_core.*handler)(); };
    };
    connect(m_items, &QButtonGroup::idClicked, this, call(&CBendingPane::OnItem));
    // The average check calls the same handler as the item radios.
    connect(ControlAs<QCheckBox>(IDC_BEND_AVERAGE), &QCheckBox::clicked, this,
            call(&CBendingPane::OnItem));
    connect(ControlAs<QCheckBox>(IDC_FILTER_ON), &QCheckBox::clicked, this,
            call(&CBendingPane::OnFilterCheck));
    connect(tip, &QComboBox::activated, this, call(&CBendingPane::OnTipLabel));
    connect(ControlAs<QPushButton>(IDC_CALCULATE), &QPushButton::clicked, this,
            call(&CBendingPane::OnCalculate));
    connect(ControlAs<QPushButton>(IDC_SETTINGS), &QPushButton::clicked, this,
            call(&CBendingPane::OnSettings));
    connect(ControlAs<QPushButton>(IDC_CANCEL_EDITS), &QPushButton::clicked, this,
            call(&CBendingPane::OnCancelEdits));
    connect(ControlAs<QCheckBox>(IDC_SELECT), &QCheckBox::clicked, this,
            call(&CBendingPane::OnSelect));
    connect(ControlAs<QCheckBox>(IDC_BEND_MOVIE_SELECT), &QCheckBox::clicked, this,
            call(&CBendingPane::OnSelectMovie));
}

bool CCalcView::ReadControls()
{
    CParamRecord& p = m_core.m_params;
    // All edits are read first, in this order; a bad value returns at once, keeping the edits read
    // before it and leaving everything later unchanged. Lengths take 0 to 1000, while the steps
    // start at 0.001, so a step is never zero.
    if (!ReadDouble(IDC_BEND_TRACE_SEND, p.s_from_base_end_trace, 0, 1000) ||
        !ReadDouble(IDC_BEND_TRACE_DS, p.dstrace, 0.001, 1000) ||
        !ReadDouble(IDC_BEND_S0, p.s_from_base, 0, 1000) ||
        !ReadDouble(IDC_BEND_TS_BASE, p.s_from_base_base, 0, 1000) ||
        !ReadDouble(IDC_BEND_TS_END, p.s_from_base_end, 0, 1000) ||
        !ReadDouble(IDC_BEND_TS_DS, p.dstime, 0.001, 1000) ||
        !ReadDouble(IDC_BEND_ST_BASE, p.s_from_base_base_ts, 0, 1000) ||
        !ReadDouble(IDC_BEND_ST_END, p.s_from_base_end_ts, 0, 1000) ||
        !ReadDouble(IDC_BEND_ST_DS, p.ds, 0.001, 1000) || !ReadSpinEdit(IDC_BEND_NSPAN, p.nspan) ||
        !ReadSharedControls())
        return false;
    // checkedId is -1 when no radio is checked; that is stored as 0, the first item or form.
    BendingItem(p) = std::max(m_items->checkedId(), 0);
    BendingForm(p) = std::max(m_forms->checkedId(), 0);
    p.trace_equidivision = CheckValue(IDC_BEND_EQUIDIVISION);
    p.trace_cilium = CheckValue(IDC_BEND_CILIUM);
    p.trimming = ComboIndex(IDC_BEND_TRIMMING, p.trimming);
    p.terminate = ComboIndex(IDC_BEND_TIP_LABEL, p.terminate);
    // Smoothing and averaging go to theProcessParams rather than to the pane's parameter record,
    // and the movie-select flag goes to the core.
    theProcessParams.smothing_c_and_a =
        ComboIndex(IDC_SMOOTHING, theProcessParams.smothing_c_and_a);
    theProcessParams.average_along_flagellum = CheckValue(IDC_BEND_AVERAGE);
    m_core.m_bMovieSelect = CheckValue(IDC_BEND_MOVIE_SELECT);
    return true;
}

void CCalcView::ShowControls()
{
    const CParamRecord& p = m_core.m_params;
    // An item outside 0..4 shows at the nearest end; 7, for example, checks 輝度 and -1 checks
    // Trace.
    ShowCheck(IDC_BEND_ITEM_TRACE + std::clamp(BendingItem(p), 0, 4), 1);
    // Forms 2 and 1 pick their own radios; any other value shows f( t ).
    ShowCheck(BendingForm(p) == 2   ? IDC_BEND_FORM_ST
              : BendingForm(p) == 1 ? IDC_BEND_FORM_TS
                                    : IDC_BEND_FORM_T,
              1);
    ShowCheck(IDC_BEND_EQUIDIVISION, p.trace_equidivision);
    ShowCheck(IDC_BEND_CILIUM, p.trace_cilium);
    ShowDouble(IDC_BEND_TRACE_SEND, p.s_from_base_end_trace);
    ShowDouble(IDC_BEND_TRACE_DS, p.dstrace);
    ShowCombo(IDC_SMOOTHING, theProcessParams.smothing_c_and_a);
    ShowCheck(IDC_BEND_AVERAGE, theProcessParams.average_along_flagellum);
    ShowDouble(IDC_BEND_S0, p.s_from_base);
    ShowDouble(IDC_BEND_TS_BASE, p.s_from_base_base);
    ShowDouble(IDC_BEND_TS_END, p.s_from_base_end);
    ShowDouble(IDC_BEND_TS_DS, p.dstime);
    ShowDouble(IDC_BEND_ST_BASE, p.s_from_base_base_ts);
    ShowDouble(IDC_BEND_ST_END, p.s_from_base_end_ts);
    ShowDouble(IDC_BEND_ST_DS, p.ds);
    ShowSharedControls();
    ShowInt(IDC_BEND_NSPAN, p.nspan);
    ShowCombo(IDC_BEND_TRIMMING, p.trimming);
    ShowCombo(IDC_BEND_TIP_LABEL, p.terminate);
    ShowCheck(IDC_BEND_MOVIE_SELECT, m_core.m_bMovieSelect);
    // The core's enabling is applied after every value has been shown.
    ApplyEnabling();
}

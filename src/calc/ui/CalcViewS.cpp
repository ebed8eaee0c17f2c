/*
 * Builds and runs the stereo-pair tool pane: scale and angle edits, the "Selected" check box and
 * three buttons, with clicks passed to CStereoPane or to its CCalcV handlers. ReadControls and
 * ShowControls move the scale and angle_pair values between the edits and the core's parameter
 * record.
 */
#include "calc/ui/CalcViewS.h"

#include "document/ZorvelDoc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Kind 5 is the key RegisterCalcViews uses for this class.
CCalcViewS::CCalcViewS(CZorvelDoc& doc, QWidget* parent) : CCalcFormView(doc, 5, parent)
{
    BuildForm();
    AttachCore(m_core);
    m_core.LoadPane();
}

QSize CCalcViewS::sizeHint() const
{
    return {Form()->sizeHint().width() + 4, Form()->sizeHint().height() + 4};
}

void CCalcViewS::BuildForm()
{
    QWidget* form = Form();
    auto* top = new QVBoxLayout(form);
    top->setContentsMargins(6, 4, 6, 4);
    top->setSpacing(4);
    auto* grid = new QGridLayout;
    QLineEdit* scale = AddEdit(IDC_SCALE, 80);
    grid->addWidget(Label("Scale (&S)", scale), 0, 0);
    grid->addWidget(scale, 0, 1);
    grid->addWidget(Label("Angle （0 ° < a < 180 °）"), 1, 0);
    grid->addWidget(AddEdit(IDC_STEREO_ANGLE, 80), 1, 1);
    grid->setColumnStretch(2, 1);
    top->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(IDC_CALCULATE, "計算"));
    buttons->addWidget(AddCheck(IDC_SELECT, "Selected"));
    buttons->addWidget(AddButton(IDC_SETTINGS, "設定"));
    buttons->addWidget(AddButton(IDC_CANCEL_EDITS, "ｷｬﾝｾﾙ"));
    buttons->addStretch(1);
    top->addLayout(buttons);
    top->addStretch(1);

    auto call = [this](auto handler) { return [this, handler] { (m_core.*handler)(); }; };
    connect(ControlAs<QCheckBox>(IDC_SELECT), &QCheckBox::clicked, this,
            call(&CStereoPane::OnSelectTraced));
    connect(ControlAs<QPushButton>(IDC_CALCULATE), &QPushButton::clicked, this,
            call(&CStereoPane::OnCalculate));
    connect(ControlAs<QPushButton>(IDC_SETTINGS), &QPushButton::clicked, this,
            call(&CCalcV::OnSettings));
    connect(ControlAs<QPushButton>(IDC_CANCEL_EDITS), &QPushButton::clicked, this,
            call(&CCalcV::OnCancelEdits));
}

// The && chain stops at the first refusal, so a rejected scale leaves the angle unread. The angle
// must lie strictly between 0 and 180, as the label says: the lower bound is 1e-15 and the upper
// bound is just under 180.
bool CCalcViewS::ReadControls()
{
    CParamRecord& p = m_core.m_params;
    const ParamInfo* scale = FindParamInfo(kParamScale);
    return ReadDouble(IDC_SCALE, p.scale, scale->lower, scale->upper) &&
           ReadDouble(IDC_STEREO_ANGLE, p.angle_pair, 1e-15, 179.9999999999999);
}

void CCalcViewS::ShowControls()
{
    ShowDouble(IDC_SCALE, m_core.m_params.scale);
    ShowDouble(IDC_STEREO_ANGLE, m_core.m_params.angle_pair);
    ApplyEnabling();
}

/*
 * Builds the scrollable form that a calculation pane's window lays its controls on, keeps each
 * control in a map under its dialog id, and moves values between those controls and the attached
 * core's parameters. The derived window builds its controls through the Add helpers and then hands
 * over its core with AttachCore. Reads stop at the first edit out of range, and shows block the
 * button's signals so showing a value runs no handler. A frame run is stepped by a zero-interval
 * timer that calls the core's StepRun until it returns false; the form stays disabled and the
 * app-wide run flag stays set in between.
 */
#include "calc/ui/CalcFormView.h"

#include "calc/Smoothing.h"
#include "calc/ui/ListProgressDialog.h"
#include "document/ZorvelDoc.h"
#include "figure/Filter.h"
#include "shell/AppState.h"
#include "shell/PaneIdle.h"
#include "widgets/ui/AviDialogSupport.h"
#include "widgets/ui/ChoiceCombo.h"
#include "widgets/ui/ControlBinder.h"
#include "widgets/ui/ControlRules.h"
#include "widgets/ui/EntryEdit.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>
#include <cfloat>

CCalcFormView::CCalcFormView(CZorvelDoc& doc, int kind, QWidget* parent)
    : QScrollArea(parent), m_doc(doc), m_nKind(kind), m_prompts(&doc, this)
{
    // The object name carries the kind, so each pane kind gets its own name; kind 4, for example,
    // gives "ToolPane4".
    setObjectName(QStringLiteral("ToolPane%1").arg(kind));
    setProperty("paneKind", kind);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setWidgetResizable(true);
    m_form = new QWidget;
    m_form->setObjectName(QStringLiteral("Form"));
    setWidget(m_form);
    MakeFormView(m_form);
    m_runTimer = new QTimer(this);
    // An interval of 0 fires the timer on every pass of the event loop once BeginSteppedRun starts
    // it, so the run advances one StepRun at a time between other events.
    m_runTimer->setInterval(0);
    connect(m_runTimer, &QTimer::timeout, this, &CCalcFormView::StepRun);
}

CCalcFormView::~CCalcFormView()
{
    // A pane that goes away during its run lets the commands work again.
    if (m_runTimer->isActive())
        AppState().m_bFrameRunGoing = 0;
    m_runTimer->stop();
    // m_progress is a QPointer and reads null once the dialog is gone, so a dialog already deleted
    // is not deleted again.
    if (m_progress)
        delete m_progress.data();
}

void CCalcFormView::AttachCore(CCalcV& core)
{
    m_core = &core;
    // The UI and the prompts are set before AttachDocument, so both are in place by the time the
    // core is attached to the document.
    core.SetUi(this);
    core.SetPrompts(&m_prompts);
    core.AttachDocument(m_doc);
}

QWidget* CCalcFormView::Control(int id) const
{
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

void CCalcFormView::Register(int id, QWidget* control)
{
    // The object name becomes the id in decimal. Registering the same id twice replaces the map
    // entry, so Control returns the control registered last.
    control->setObjectName(QString::number(id));
    m_controls[id] = control;
}

QLineEdit* CCalcFormView::AddEdit(int id, int width)
{
    auto* edit = new QLineEdit(m_form);
    edit->setFixedWidth(width);
    Register(id, edit);
    return edit;
}

QHBoxLayout* CCalcFormView::AddSpinEdit(int id, int spinId, const char* key, int width)
{
    // The range comes from the parameter table entry of `key`, cut to int. The arrows are also
    // kept in m_arrows under the edit's id, so ReadSpinEdit checks typed text against the same
    // bounds.
    const ParamInfo* info = FindParamInfo(ParamKeyTable[FindParamPosition(key)].id);
    const SpinField spin =
        MakeSpinField(m_form, static_cast<int>(info->lower), static_cast<int>(info->upper), width);
    Register(id, spin.edit);
    Register(spinId, spin.arrows);
    m_arrows[id] = spin.arrows;
    return spin.cell;
}

QCheckBox* CCalcFormView::AddCheck(int id, const char* text)
{
    auto* check = new QCheckBox(QString::fromUtf8(text), m_form);
    Register(id, check);
    return check;
}

QComboBox* CCalcFormView::AddCombo(int id, int width)
{
    auto* combo = new QComboBox(m_form);
    if (width > 0)
        combo->setFixedWidth(width);
    Register(id, combo);
    return combo;
}

QPushButton* CCalcFormView::AddButton(int id, const char* text)
{
    auto* button = new QPushButton(QString::fromUtf8(text), m_form);
    button->setAutoDefault(false);
    Register(id, button);
    return button;
}

QRadioButton* CCalcFormView::AddRadio(QButtonGroup* group, int id, int value, const char* text)
{
    auto* radio = new QRadioButton(QString::fromUtf8(text), m_form);
    // The group value `value` is what checkedId returns for this radio; it is separate from the
    // dialog id `id` under which Control finds it.
    group->addButton(radio, value);
    Register(id, radio);
    return radio;
}

QLabel* CCalcFormView::Label(const char* text, QWidget* buddy)
{
    auto* label = new QLabel(QString::fromUtf8(text), m_form);
    // A mnemonic (&) gives its control the keyboard; a label without one shows its & as is.
    if (buddy)
        label->setBuddy(buddy);
    return label;
}

QComboBox* CCalcFormView::AddChoiceCombo(int id, int paramId)
{
    QComboBox* combo = AddCombo(id);
    const char* const* texts = ChoiceTexts(paramId);
    // The text list ends at a null entry, and a null list leaves the combo empty.
    for (int i = 0; texts && texts[i]; ++i)
        combo->addItem(QString::fromUtf8(texts[i]));
    return combo;
}

QComboBox* CCalcFormView::AddSmoothingCombo()
{
    QComboBox* combo = AddCombo(IDC_SMOOTHING);
    for (int i = 0; i < kSmoothingChoiceCount; ++i)
        combo->addItem(QString::fromUtf8(SmoothingText(i)));
    return combo;
}

QHBoxLayout* CCalcFormView::AddDirectionRow(const char* mirrorText)
{
    auto* row = new QHBoxLayout;
    row->addWidget(Label("方向"));
    // Only the direction row sets m_direction. A pane without the row leaves it null, and
    // ReadSharedControls then leaves reference_direction unchanged.
    m_direction = new QButtonGroup(this);
    row->addWidget(AddRadio(m_direction, IDC_DIRECTION_12, 0, "1 → 2"));
    row->addWidget(AddRadio(m_direction, IDC_DIRECTION_21, 1, "1 ← 2"));
    row->addWidget(AddCheck(IDC_REF_MIRROR, mirrorText));
    row->addStretch(1);
    return row;
}

QHBoxLayout* CCalcFormView::AddFilterRow()
{
    auto* row = new QHBoxLayout;
    row->addWidget(AddCheck(IDC_FILTER_ON, "画像平滑化ﾌｨﾙﾀｰ W ="));
    // W is taken when it is left.
    auto* weight = new CEntryEdit(m_form);
    weight->setFixedWidth(48);
    Register(IDC_FILTER_WEIGHT, weight);
    // Before AttachCore there is no core, so the check passes on any text.
    weight->SetCheck([this] { return !m_core || m_core->OnFilterWeight(); });
    row->addWidget(weight);
    row->addStretch(1);
    return row;
}

bool CCalcFormView::ReadSharedControls()
{
    CParamRecord& p = m_core->m_params;
    const ParamInfo* scale = FindParamInfo(kParamScale);
    // The edits are read in this order, and the first failure returns before any later edit,
    // combo, check or the filter flag is stored. Edits read before the failing one keep their new
    // values.
    if (!ReadDouble(IDC_SCALE, p.scale, scale->lower, scale->upper) ||
        !ReadDouble(IDC_ANGLE_CORRECTION, p.angle_correction, -DBL_MAX, DBL_MAX) ||
        !ReadDouble(IDC_FILTER_WEIGHT, m_core->m_dFilterWeight, theFilter.m_weightMin,
                    theFilter.m_weightMax))
        return false;
    p.radian_or_degree = ComboIndex(IDC_ANGLE_UNIT, p.radian_or_degree);
    p.reference_option = ComboIndex(IDC_REFERENCE_OPTION, p.reference_option);
    p.reference_origin = ComboIndex(IDC_REFERENCE_ORIGIN, p.reference_origin);
    p.angel_minusdelta = CheckValue(IDC_MINUS_DELTA);
    p.ref_mirror = CheckValue(IDC_REF_MIRROR);
    if (m_direction)
        m_doc.m_docParams.reference_direction = std::max(m_direction->checkedId(), 0);
    // theFilter is not a member of the pane, so whichever pane reads last sets its flag. Its
    // weight is bounded by the filter's own minimum and maximum.
    theFilter.m_enabled = CheckValue(IDC_FILTER_ON);
    return true;
}

void CCalcFormView::ShowSharedControls()
{
    const CParamRecord& p = m_core->m_params;
    ShowDouble(IDC_SCALE, p.scale);
    ShowDouble(IDC_ANGLE_CORRECTION, p.angle_correction);
    ShowCombo(IDC_ANGLE_UNIT, p.radian_or_degree);
    ShowCombo(IDC_REFERENCE_OPTION, p.reference_option);
    ShowCombo(IDC_REFERENCE_ORIGIN, p.reference_origin);
    // Only the radio that matches the document value is checked, and the exclusive group clears
    // the other. Any value other than 1 shows 1 → 2.
    ShowCheck(m_doc.m_docParams.reference_direction == 1 ? IDC_DIRECTION_21 : IDC_DIRECTION_12, 1);
    ShowCheck(IDC_MINUS_DELTA, p.angel_minusdelta);
    ShowCheck(IDC_REF_MIRROR, p.ref_mirror);
    ShowCheck(IDC_FILTER_ON, theFilter.m_enabled);
    ShowDouble(IDC_FILTER_WEIGHT, m_core->m_dFilterWeight);
}

bool CCalcFormView::ReadDouble(int id, double& value, double min, double max)
{
    auto* edit = ControlAs<QLineEdit>(id);
    // A missing control, or one that is not an edit, counts as success and leaves `value` alone,
    // so a pane can run a shared read over controls it lacks.
    if (!edit)
        return true;
    const std::optional<double> read = avidialogs::ReadDouble(edit, min, max);
    if (!read)
        return false;
    value = *read;
    return true;
}

bool CCalcFormView::ReadInt(int id, int& value, int min, int max)
{
    auto* edit = ControlAs<QLineEdit>(id);
    if (!edit)
        return true;
    const std::optional<int> read = avidialogs::ReadInt(edit, min, max);
    if (!read)
        return false;
    value = *read;
    return true;
}

bool CCalcFormView::ReadSpinEdit(int id, int& value)
{
    const auto it = m_arrows.find(id);
    // An id without arrows is skipped as a success. Otherwise the bounds are the arrows' current
    // range; bounds of 1..99, for example, reject 0.
    return it == m_arrows.end() || ReadInt(id, value, it->second->Lower(), it->second->Upper());
}

void CCalcFormView::ShowDouble(int id, double value)
{
    if (auto* edit = ControlAs<QLineEdit>(id))
        edit->setText(avidialogs::FormatDouble(value));
}

void CCalcFormView::ShowInt(int id, int value)
{
    if (auto* edit = ControlAs<QLineEdit>(id))
        edit->setText(QString::number(value));
}

void CCalcFormView::ShowCheck(int id, int value)
{
    if (auto* button = ControlAs<QAbstractButton>(id)) {
        // The blocker silences the button while its state changes, so showing a value does not
        // reach handlers connected to its toggle.
        const QSignalBlocker block(button);
        button->setChecked(value != 0);
    }
}

void CCalcFormView::ShowCombo(int id, int index)
{
    if (auto* combo = ControlAs<QComboBox>(id))
        ShowChoice(*combo, index);
}

int CCalcFormView::CheckValue(int id) const
{
    auto* button = ControlAs<QAbstractButton>(id);
    // A missing control reads as 0.
    return button && button->isChecked() ? 1 : 0;
}

int CCalcFormView::ComboIndex(int id, int shown) const
{
    auto* combo = ControlAs<QComboBox>(id);
    // Without the combo, the value passed in is returned unchanged.
    return combo ? ChoiceOf(*combo, shown) : shown;
}

void CCalcFormView::ApplyEnabling()
{
    if (!m_core)
        return;
    // Only ids that the core lists and the form has are touched; every other control keeps its
    // enabled state.
    for (const auto& [id, on] : m_core->Enabling())
        if (QWidget* control = Control(id))
            control->setEnabled(on);
}

void CCalcFormView::OnPaneLoaded()
{
    // The lists are filled when the window is made; the just-created flag only says so.
    if (m_nKind >= 0 && m_nKind < kPaneKindCount)
        AppState().m_bPaneJustCreated[static_cast<std::size_t>(m_nKind)] = 0;
}

void CCalcFormView::SetSelectCheck(int state)
{
    ShowCheck(1050, state);
}

void CCalcFormView::SetMovieSelectCheck(int state)
{
    ShowCheck(1197, state);
}

void CCalcFormView::OnIdleUpdate(const PaneIdleInputs& inputs)
{
    // The idle state is worked out from the pane kind, the inputs and the pane's own values.
    // Checks are shown through ShowCheck, so this pass calls no handlers.
    const PaneIdleState state = ComputePaneIdleState(m_nKind, inputs, IdleMembers());
    for (const ControlFlag& check : state.checks)
        ShowCheck(check.id, check.on ? 1 : 0);
    for (const ControlFlag& enable : state.enables)
        if (QWidget* control = Control(enable.id))
            control->setEnabled(enable.on);
}

// ---------------------------------------------------------------------------------------------
// Frame runs on the event loop

bool CCalcFormView::BeginSteppedRun()
{
    // The pane's own controls wait for the run; the timer steps it one row per tick.
    m_form->setEnabled(false);
    // The app-wide flag stays set until EndSteppedRun or the destructor clears it.
    AppState().m_bFrameRunGoing = 1;
    m_runTimer->start();
    // The close stops the run as 中止 does.
    m_runStop = RunStops().Add([this] { AbortSteppedRun(); });
    // The first step comes on a later pass of the event loop, not inside this call.
    return true;
}

void CCalcFormView::ShowRunProgress(bool shown)
{
    if (!shown) {
        if (m_progress)
            m_progress->hide();
        return;
    }
    if (!m_progress) {
        m_progress = new CDialogListProgress(m_doc, window());
        // The dialog is made once and reused. With delete-on-close off, closing only hides it, and
        // each new run resets it to 0.
        m_progress->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    m_progress->SetProgress(0.0, 0);
    m_progress->show();
    m_progress->raise();
}

void CCalcFormView::SetProgress(double percent, int item)
{
    // Progress goes only to a dialog that is showing.
    if (m_progress && m_progress->isVisible())
        m_progress->SetProgress(percent, item);
}

void CCalcFormView::SetFileLine(const std::string& name)
{
    if (m_progress)
        m_progress->SetFileLine(name);
}

void CCalcFormView::StepRun()
{
    // A false from the core, or no core at all, ends the run; apart from an abort or the pane's
    // destruction, this is how a timer run ends.
    if (!m_core || !m_core->StepRun())
        EndSteppedRun();
}

void CCalcFormView::AbortSteppedRun()
{
    // Nothing happens when no run is going.
    if (!m_runTimer->isActive())
        return;
    // As "中止": the flag cleared, and the steps that see it finish what was measured.
    m_doc.m_bFrameRunFlag = 0;
    // The remaining steps run here in a loop, outside the event loop, until the core reports done,
    // so the result is finished before the close goes on.
    while (m_core && m_core->StepRun()) {
    }
    EndSteppedRun();
}

void CCalcFormView::EndSteppedRun()
{
    // The timer stops first so no tick arrives while the core ends its run; the form and the
    // app-wide flag come back before the core's end.
    m_runTimer->stop();
    m_form->setEnabled(true);
    AppState().m_bFrameRunGoing = 0;
    if (m_core)
        m_core->EndSteppedRun();
    // Ended once its result is written.
    m_runStop.Release();
}

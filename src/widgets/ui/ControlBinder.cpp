/*
 * Implements CControlBinder's id-keyed widget maps and the exchange between them and
 * CPaneControls, the helpers ControlName and DisconnectChildren, and the CUpDown arrows with
 * MakeSpinField. Each Add call registers a widget in the map for its kind and also in m_widgets,
 * so Write can set the enabling of every control after the values. Read copies checks, radio
 * indexes, edit texts and combo choices into the controls, and Write pushes them back, skipping
 * values that already match. CUpDown watches its buddy edit through an event filter and steps the
 * edit's integer text within a range.
 */
#include "widgets/ui/ControlBinder.h"

#include "platform/Numbers.h"
#include "widgets/ui/ChoiceCombo.h"
#include "widgets/ui/ControlRules.h"
#include "widgets/ui/EntryEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

void CControlBinder::AddCheck(int id, QAbstractButton* check)
{
    // A second Add with the same id replaces the earlier widget in both maps.
    m_checks[id] = check;
    m_widgets[id] = check;
}

void CControlBinder::AddRadios(const std::vector<std::pair<int, QRadioButton*>>& radios)
{
    // An empty list registers nothing and creates no group.
    if (radios.empty())
        return;
    // The group's value lives under the first radio's id, and a radio's index is its place in this
    // vector.
    std::vector<QRadioButton*>& group = m_radioGroups[radios.front().first];
    // Each group keeps its own exclusivity, whatever parent its radios share with others.
    auto* buttons = new QButtonGroup(radios.front().second);
    for (const auto& [id, radio] : radios) {
        buttons->addButton(radio);
        group.push_back(radio);
        m_widgets[id] = radio;
    }
}

void CControlBinder::AddEdit(int id, QLineEdit* edit)
{
    m_edits[id] = edit;
    m_widgets[id] = edit;
}

void CControlBinder::AddLabel(int id, QLabel* label)
{
    m_labels[id] = label;
    m_widgets[id] = label;
}

void CControlBinder::AddCombo(int id, QComboBox* combo)
{
    m_combos[id] = combo;
    m_widgets[id] = combo;
}

void CControlBinder::AddControl(int id, QWidget* widget)
{
    m_widgets[id] = widget;
}

QWidget* CControlBinder::Widget(int id) const
{
    auto it = m_widgets.find(id);
    return it == m_widgets.end() ? nullptr : it->second;
}

void CControlBinder::Read(CPaneControls& c) const
{
    for (const auto& [id, check] : m_checks)
        c.values[id] = check->isChecked() ? 1 : 0;
    for (const auto& [id, group] : m_radioGroups) {
        // No radio checked leaves the value as it was.
        for (std::size_t i = 0; i < group.size(); ++i)
            if (group[i]->isChecked())
                c.values[id] = static_cast<int>(i);
    }
    for (const auto& [id, edit] : m_edits)
        c.texts[id] = edit->text().toStdString();
    // A blank combo reads back the current value c.Value(id), so a value past the list's end
    // survives the round trip.
    for (const auto& [id, combo] : m_combos)
        c.values[id] = ChoiceOf(*combo, c.Value(id));
}

void CControlBinder::Write(CPaneControls& c)
{
    for (const auto& [id, check] : m_checks) {
        // Any nonzero value means checked.
        const bool on = c.Value(id) != 0;
        if (check->isChecked() != on) {
            const QSignalBlocker block(check);
            check->setChecked(on);
        }
    }
    for (const auto& [id, group] : m_radioGroups) {
        const int index = c.Value(id);
        if (index >= 0 && index < static_cast<int>(group.size())) {
            // Checking one radio in an exclusive group unchecks the others.
            group[std::size_t(index)]->setChecked(true);
            continue;
        }
        // An index out of range, such as -1 or 5 for three radios, clears the group. An exclusive
        // group will not uncheck its checked radio, so exclusivity is turned off while clearing
        // and then restored.
        QButtonGroup* buttons = group.front()->group();
        buttons->setExclusive(false);
        for (QRadioButton* radio : group)
            radio->setChecked(false);
        buttons->setExclusive(true);
    }
    for (const auto& [id, edit] : m_edits) {
        const QString text = QString::fromStdString(c.Text(id));
        if (edit->text() != text) {
            const QSignalBlocker block(edit);
            edit->setText(text);
        }
    }
    for (const auto& [id, label] : m_labels) {
        // A label is written only when the controls hold a text for its id; edits always get
        // c.Text(id).
        auto it = c.texts.find(id);
        if (it != c.texts.end() && label->text() != QString::fromStdString(it->second))
            label->setText(QString::fromStdString(it->second));
    }
    for (const auto& [id, combo] : m_combos)
        ShowChoice(*combo, c.Value(id));
    // This covers every registered id, each radio by its own id.
    for (const auto& [id, widget] : m_widgets)
        widget->setEnabled(c.Enabled(id));
    if (c.focus) {
        // An edit regains the focus through ReturnToEntry; any other control just takes the focus.
        if (auto* edit = qobject_cast<QLineEdit*>(Widget(c.focus)))
            ReturnToEntry(edit);
        else if (QWidget* w = Widget(c.focus))
            w->setFocus();
        // The focus request is consumed so the next Write does not move the focus again.
        c.focus = 0;
    }
}

QString ControlName(const char* kind, int id)
{
    // For example, ("edit", 5) gives "edit5".
    return QString::fromLatin1(kind) + QString::number(id);
}

void DisconnectChildren(QObject* receiver)
{
    // findChildren searches recursively, so grandchildren are disconnected too.
    for (QObject* child : receiver->findChildren<QObject*>()) {
        QObject::disconnect(child, nullptr, receiver, nullptr);
        if (auto* entry = qobject_cast<CEntryEdit*>(child))
            entry->SetCheck({});
    }
}

// ---------------------------------------------------------------------------------------------

CUpDown::CUpDown(QLineEdit* buddy, QWidget* parent) : QWidget(parent), m_buddy(buddy)
{
    m_up = new QToolButton(this);
    m_up->setArrowType(Qt::UpArrow);
    m_down = new QToolButton(this);
    m_down->setArrowType(Qt::DownArrow);
    // NoFocus keeps the keyboard in the edit. Auto-repeat makes a held arrow emit clicked again
    // and again, one step each.
    for (QToolButton* b : {m_up, m_down}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRepeat(true);
        b->setFixedSize(16, 11);
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_up);
    layout->addWidget(m_down);
    connect(m_up, &QToolButton::clicked, this, [this] { Step(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { Step(-1); });
    // The filter on the buddy routes its enabling changes, keys and wheel turns to eventFilter.
    buddy->installEventFilter(this);
    // This sets the first state; later changes arrive as EnabledChange.
    setEnabled(buddy->isEnabled());
}

bool CUpDown::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_buddy)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::EnabledChange:
            // The arrows are usable exactly while their edit is.
            setEnabled(m_buddy->isEnabled());
            break;
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A read-only edit, or any modifier such as Shift+Up, lets the key through to the
            // edit.
            if (m_buddy->isReadOnly() || key->modifiers() != Qt::NoModifier)
                break;
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                Step(key->key() == Qt::Key_Up ? 1 : -1);
                // Returning true consumes the key, so the edit does not also handle it.
                return true;
            }
            break;
        }
        case QEvent::Wheel:
            Wheel(static_cast<QWheelEvent*>(event), m_buddy);
            // A wheel turn over the edit is always consumed: Wheel either steps or passes the turn
            // on to the parents.
            return true;
        default:
            break;
    }
    return QWidget::eventFilter(watched, event);
}

void CUpDown::wheelEvent(QWheelEvent* event)
{
    // A turn over the arrows is handled as one over the edit, but passed on from this widget.
    Wheel(event, this);
}

void CUpDown::Wheel(QWheelEvent* event, QWidget* under)
{
    // The field steps by the wheel only while it has the keyboard.
    if (!HasKeyboard(m_buddy) || m_buddy->isReadOnly()) {
        PassWheelOn(under, event);
        return;
    }
    // Partial notches accumulate. With DefaultDeltasPerStep of 120, two turns of 60 give one step
    // on the second. A turn of -200 from rest 0 gives -1 step, since division truncates, and
    // leaves -80.
    m_wheelRest += event->angleDelta().y();
    const int steps = m_wheelRest / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRest -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        Step(steps);
    event->accept();
}

void CUpDown::SetRange(int lower, int upper)
{
    // Reversed bounds are swapped: SetRange(10, 0) gives 0 .. 10.
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
}

void CUpDown::Step(int delta)
{
    const int now = platform::ToInt(m_buddy->text().toStdString());
    // The result is clamped. With range 0 .. 100, text "100" and delta 1, the value stays 100, yet
    // the text is rewritten and Stepped is still emitted.
    const int next = std::clamp(now + delta, m_lower, m_upper);
    m_buddy->setText(QString::number(next));
    emit Stepped();
}

SpinField MakeSpinField(QWidget* parent, int lower, int upper, int width)
{
    SpinField f;
    // The edit and the arrows get `parent`. The cell layout has no parent until the caller adds it
    // to a layout.
    f.edit = new CEntryEdit(parent);
    f.edit->setFixedWidth(width);
    f.arrows = new CUpDown(f.edit, parent);
    // Without this call the range would stay at its default of 0 .. 100.
    f.arrows->SetRange(lower, upper);
    f.cell = new QHBoxLayout;
    f.cell->setSpacing(1);
    f.cell->addWidget(f.edit);
    f.cell->addWidget(f.arrows);
    return f;
}

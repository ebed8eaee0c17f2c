#include "widgets/ui/ControlBinder.h"

#include "platform/Numbers.h"
#include "widgets/ui/ChoiceCombo.h"
#include "widgets/ui/EntryEdit.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

void CControlBinder::AddCheck(int id, QAbstractButton* check)
{
    m_checks[id] = check;
    m_widgets[id] = check;
}

void CControlBinder::AddRadios(const std::vector<std::pair<int, QRadioButton*>>& radios)
{
    if (radios.empty())
        return;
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
    for (const auto& [id, combo] : m_combos)
        c.values[id] = ChoiceOf(*combo, c.Value(id));
}

void CControlBinder::Write(CPaneControls& c)
{
    for (const auto& [id, check] : m_checks) {
        const bool on = c.Value(id) != 0;
        if (check->isChecked() != on) {
            const QSignalBlocker block(check);
            check->setChecked(on);
        }
    }
    for (const auto& [id, group] : m_radioGroups) {
        const int index = c.Value(id);
        if (index >= 0 && index < static_cast<int>(group.size())) {
            group[std::size_t(index)]->setChecked(true);
            continue;
        }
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
        auto it = c.texts.find(id);
        if (it != c.texts.end() && label->text() != QString::fromStdString(it->second))
            label->setText(QString::fromStdString(it->second));
    }
    for (const auto& [id, combo] : m_combos)
        ShowChoice(*combo, c.Value(id));
    for (const auto& [id, widget] : m_widgets)
        widget->setEnabled(c.Enabled(id));
    if (c.focus) {
        if (QWidget* w = Widget(c.focus)) {
            w->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(w))
                edit->selectAll();
        }
        c.focus = 0;
    }
}

QString ControlName(const char* kind, int id)
{
    return QString::fromLatin1(kind) + QString::number(id);
}

void DisconnectChildren(QObject* receiver)
{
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
}

void CUpDown::SetRange(int lower, int upper)
{
    m_lower = std::min(lower, upper);
    m_upper = std::max(lower, upper);
}

void CUpDown::Step(int delta)
{
    const int now = platform::ToInt(m_buddy->text().toStdString());
    const int next = std::clamp(now + delta, m_lower, m_upper);
    m_buddy->setText(QString::number(next));
    emit Stepped();
}

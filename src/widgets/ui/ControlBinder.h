#pragma once
// The data exchange between a pane's or dialog's widgets and its window-free CPaneControls:
// check boxes, radio groups (the index under the group's first id), edits, static texts and
// combo boxes by dialog id. Writing changes only what differs, so a refresh never moves the
// cursor of an edit the user is typing in, and it never fires the widgets' user signals.
// CUpDown is the up-down control of an edit (its "spin").

#include "imagepanes/PaneControls.h"

#include <QWidget>
#include <map>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;

class CControlBinder {
public:
    void AddCheck(int id, QAbstractButton* check);
    // The radios in index order; each also answers to its own id for enabling.
    void AddRadios(const std::vector<std::pair<int, QRadioButton*>>& radios);
    void AddEdit(int id, QLineEdit* edit);
    void AddLabel(int id, QLabel* label);
    void AddCombo(int id, QComboBox* combo);
    // A control that is only enabled and disabled (buttons).
    void AddControl(int id, QWidget* widget);

    // Widgets into the controls.
    void Read(CPaneControls& controls) const;
    // The controls into the widgets, with the enabled states and the focus (which is then
    // cleared).
    void Write(CPaneControls& controls);
    QWidget* Widget(int id) const;

private:
    std::map<int, QAbstractButton*> m_checks;
    std::map<int, std::vector<QRadioButton*>> m_radioGroups;
    std::map<int, QLineEdit*> m_edits;
    std::map<int, QLabel*> m_labels;
    std::map<int, QComboBox*> m_combos;
    std::map<int, QWidget*> m_widgets;  // every control by its id
};

// The object name of a control: its kind and dialog id, "check1118".
QString ControlName(const char* kind, int id);

// Cuts every connection from `receiver`'s children to it, and drops their entry checks: a
// window's destructor calls it, so an edit that loses the focus while the children go never
// reaches a half-destroyed window.
void DisconnectChildren(QObject* receiver);

// The up-down buttons beside an integer edit: one step up or down within the range, written
// into the edit as its text.
class CUpDown : public QWidget {
    Q_OBJECT
public:
    CUpDown(QLineEdit* buddy, QWidget* parent);
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    void Step(int delta);

signals:
    // After a step changed the edit's text.
    void Stepped();

private:
    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 0;
    int m_upper = 100;
};

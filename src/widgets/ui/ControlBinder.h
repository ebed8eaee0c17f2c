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

class CEntryEdit;
class QAbstractButton;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QToolButton;
class QWheelEvent;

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

// The up-down arrows beside an integer edit (the platform's spin of an edit): one step up or
// down within the range, written into the edit as its text, by a click on an arrow, by the Up
// and Down keys in the edit, or by the wheel while the edit has the keyboard. The edit itself
// takes any text; its window's check reads it. The arrows are enabled while the edit is.
class CUpDown : public QWidget {
    Q_OBJECT
public:
    CUpDown(QLineEdit* buddy, QWidget* parent);
    void SetRange(int lower, int upper);
    int Lower() const { return m_lower; }
    int Upper() const { return m_upper; }
    QLineEdit* Buddy() const { return m_buddy; }
    void Step(int delta);

signals:
    // After a step changed the edit's text.
    void Stepped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Wheel(QWheelEvent* event, QWidget* under);

    QLineEdit* m_buddy;
    QToolButton* m_up;
    QToolButton* m_down;
    int m_lower = 0;
    int m_upper = 100;
    int m_wheelRest = 0;  // eighths of a degree not yet stepped
};

// An edit with its up-down arrows beside it, laid out in `cell`.
struct SpinField {
    CEntryEdit* edit = nullptr;
    CUpDown* arrows = nullptr;
    QHBoxLayout* cell = nullptr;
};
// The edit takes any text (the window checks it); the arrows step within lower .. upper.
SpinField MakeSpinField(QWidget* parent, int lower, int upper, int width = 56);

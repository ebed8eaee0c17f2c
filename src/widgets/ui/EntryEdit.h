#pragma once
// An edit whose entry is checked when it is finished: left for another control, or ended with
// Return or Enter. The check (the window's own, which shows its message) says whether it took
// the entry; this edit owns what follows a refusal, the same in every dialog and pane:
//   - the message is the only word: the Return that finished the entry goes no further (the
//     dialog's default button would run the dialog with values the user never saw), and the
//     mouse press that moved the focus away is dropped with its release (it would click OK, or a
//     pane's button, behind the message);
//   - the focus stays on the field with its text selected (ReturnToEntry; or the focus goes to
//     the field the check gave it to), and an entry still refused is checked again each time
//     it is left. The checks leave the refused entry as it was typed, for the user to mend;
//     only where a dialog's own rule shows the previous value again does the field show it;
//   - OK asks EntriesTaken first: an entry still refused stops it without a second message, an
//     entry typed but never left is checked then.
// Leaving for the dialog's Cancel, and the window losing its activation (another window, a
// message box, the dialog closing), check nothing.
// Every button that ends a dialog with one of its answers (OK, Save as, Yes, an apply-to-all)
// goes through EndDialog, so that none of them ends it past a refused entry.

#include <QLineEdit>

#include <functional>

class QDialog;

// A refused entry waits in its field for the correction, the same in every dialog, pane and
// bar: the field's window takes the keyboard back (a floating bar too, which otherwise leaves
// it with the main window), and the field has it with the entry selected. `typed`: the entry
// as the user typed it, put back when the check showed another text.
void ReturnToEntry(QLineEdit* edit);
void ReturnToEntry(QLineEdit* edit, const QString& typed);

class CEntryEdit : public QLineEdit {
    Q_OBJECT
public:
    // True when the entry is taken; false after the check's message.
    using Check = std::function<bool()>;

    explicit CEntryEdit(QWidget* parent = nullptr);
    explicit CEntryEdit(const QString& text, QWidget* parent = nullptr);

    // The check; an empty one makes this a plain edit (a window's destructor drops its checks).
    void SetCheck(Check check);

    // Before a dialog's OK goes on: false, with the focus on the field, when an entry of
    // `window` is still refused (no second message) or is refused now (one typed but not yet
    // checked).
    static bool EntriesTaken(QWidget* window);
    // Ends `dialog` with `code` (an answer, never its Cancel) once EntriesTaken agrees; the
    // code Accepted goes through the dialog's own accept() and its checks.
    static void EndDialog(QDialog* dialog, int code);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class State { Taken, Edited, Refused };

    // Runs the check; false when it refused the entry. `byPress`: a mouse press moved the focus.
    bool Finish(bool byPress = false);

    Check m_check;
    // Taken: the text is one the check took or the window put there. Edited: typed since.
    // Refused: the check refused it and it still stands (m_refused).
    State m_state = State::Taken;
    QString m_refused;
    // Inside this edit's own Return or focus-out, where Qt's editingFinished is not a cause of
    // its own; set when Qt emitted it there.
    bool m_inOwnFinish = false;
    bool m_finishedByQt = false;
};

#pragma once
// The row list's small dialogs: the comment and file-name editors (151, 191), the tail dialog
// (212), figure deletion (214) and conversion (264), row selection (277) and the jump (278).
// Each binds its controls to the values of rowlist/RowListDialogs.h; the rules that keep them
// in range run when a field is left or a box is clicked.

#include "rowlist/RowListDialogs.h"
#include "widgets/ui/CodeDialog.h"

#include <QDialog>

class CRowRecord;
class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// 151 "コメント・エディター" or 191 "ファイル名・エディター".
class CRecordEditorDialog : public QDialog {
    Q_OBJECT
public:
    CRecordEditorDialog(int dialog, QWidget* parent = nullptr);
    // The display texts from a row; the edited text.
    void SetRow(const CRowRecord& row, const std::string& text);
    std::string Text() const;
    QLineEdit* Edit() const { return m_edit; }
    QLabel* Display(int control) const;

private:
    QLineEdit* m_edit = nullptr;
    QLabel* m_texts[9] = {};
};

// 212: n within the limits (the check runs on OK). Ends Accepted, or Rejected as its Cancel.
class CDialogTailDelete : public CCodeDialog {
    Q_OBJECT
public:
    explicit CDialogTailDelete(TailDialogValues& values, QWidget* parent = nullptr);
    QLineEdit* Edit() const { return m_edit; }
    void accept() override;

private:
    TailDialogValues& m_values;
    QLineEdit* m_edit = nullptr;
};

// 214 and 264: OK ends with 1, the apply-to-all button with 6, Cancel with 2.
class CDialogFigureDelete : public CCodeDialog {
    Q_OBJECT
public:
    CDialogFigureDelete(const std::string& message, QWidget* parent = nullptr);
    QPushButton* AllButton() const { return m_all; }

private:
    QPushButton* m_all = nullptr;
};

class CDialogFigureConvert : public CCodeDialog {
    Q_OBJECT
public:
    CDialogFigureConvert(FigureConvertValues& values, QWidget* parent = nullptr);
    QButtonGroup* Choices() const { return m_choices; }
    QCheckBox* EraseCheck() const { return m_erase; }
    QPushButton* AllButton() const { return m_all; }

private:
    void ReadControls();
    FigureConvertValues& m_values;
    QButtonGroup* m_choices = nullptr;
    QCheckBox* m_erase = nullptr;
    QPushButton* m_all = nullptr;
};

// 277 "行選択".
class CDialogRowSelect : public QDialog {
    Q_OBJECT
public:
    CDialogRowSelect(RowSelectValues& values, QWidget* parent = nullptr);
    QLineEdit* StartEdit() const { return m_start; }
    QLineEdit* EndEdit() const { return m_end; }
    QLineEdit* IntervalEdit() const { return m_interval; }
    QCheckBox* LoadCheck() const { return m_load; }
    QCheckBox* InverseCheck() const { return m_inverse; }
    // Reads the controls (false after the message about a field that is no number).
    bool ReadControls();
    void FillControls();
    // A field left or the load box clicked: the controls read, then the values' rule and the
    // controls shown again; false when an entry is refused.
    bool Apply(void (RowSelectValues::*rule)());
    void accept() override;

private:
    RowSelectValues& m_values;
    QLineEdit* m_start = nullptr;
    QLineEdit* m_end = nullptr;
    QLineEdit* m_interval = nullptr;
    QCheckBox* m_load = nullptr;
    QCheckBox* m_inverse = nullptr;
};

// 278 "ジャンプ".
class CDialogJump : public QDialog {
    Q_OBJECT
public:
    CDialogJump(JumpValues& values, QWidget* parent = nullptr);
    QLineEdit* LineEdit() const { return m_line; }
    QCheckBox* LoadCheck() const { return m_load; }
    bool ReadControls();
    void FillControls();
    // The line's rule when it is left (and on a click of the load box): false when refused.
    bool OnLineLeft();
    void accept() override;

private:
    JumpValues& m_values;
    QLineEdit* m_line = nullptr;
    QCheckBox* m_load = nullptr;
};

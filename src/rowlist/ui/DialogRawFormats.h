#pragma once
// Dialog 243: the user-defined raw formats in a list, where rows can be cut, pasted back
// elsewhere and the edits undone. "Close (Fix)" makes the list as the rows stand; "Cancel"
// leaves it as it was.

#include "image/Imgcb.h"
#include "widgets/ui/CodeDialog.h"

class QPushButton;
class QTreeWidget;

class CDialogRawFormats : public CCodeDialog {
    Q_OBJECT
public:
    CDialogRawFormats(ImageFormatList& list, QWidget* parent = nullptr);

    QTreeWidget* List() const { return m_list; }
    QPushButton* CutButton() const { return m_cut; }
    QPushButton* PasteButton() const { return m_paste; }
    QPushButton* UndoButton() const { return m_undo; }

    void OnCut();
    void OnPaste();
    void OnUndo();
    void OnFix();

private:
    void FillRows(int select);
    void UpdateButtons();

    CRawFormatEditor m_editor;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_cut = nullptr;
    QPushButton* m_paste = nullptr;
    QPushButton* m_undo = nullptr;
};

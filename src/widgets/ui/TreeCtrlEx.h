#pragma once
// The program's trees, drawn as the platform's tree control draws them: the one column is as
// wide as its widest shown item, so a name wider than the tree (or an item indented past its
// right edge) brings a horizontal scroll bar; and a tree that shows its selection always draws
// it, while another window has the keyboard, in the inactive colours (the button face with the
// button text) rather than in the highlight.

#include <QTreeWidget>

class CTreeCtrlEx : public QTreeWidget {
    Q_OBJECT
public:
    explicit CTreeCtrlEx(QWidget* parent = nullptr);

    // Whether the tree draws its selection in the highlight now: while it has the keyboard.
    bool DrawsActiveSelection() const;

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void SetInactiveSelectionColors();
    bool m_bSettingPalette = false;
};

#pragma once
// The owner-drawn report lists: a selected row is highlighted over its whole width (out to the
// window's right edge when the columns end earlier), texts too wide for their column are cut
// character by character and end in "...", a cut text keeps the alignment of the column drawn
// before it, and state images (check marks and the like) are drawn left of the row's icon.
// A row counts as selected only while the list has the focus, unless it shows its selection
// always or the row is drop-highlighted. The lists have no select-all key: Ctrl+A selects
// nothing (their owners offer 全選択 where they have it).
//
// The list moves from row to row: a click, a double click and the keys that move the focus
// (Up, Down, Page Up, Page Down, Home, End) scroll it up or down only, never sideways; Left and
// Right scroll it sideways, and a label's editor is scrolled into view when it opens. The
// keyboard comes back to the list when the editor closes, also after a message that refused
// the entry took it meanwhile.
//
// CListViewEx is the base of the row list and the file lists; CListCtrlEx is the list that
// sits on dialogs and bars.

#include "shell/PrintLayout.h"

#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTableView>
#include <string>
#include <vector>

// Roles the lists read from their models besides the display text and the icon.
enum ListExRole {
    StateImageRole = Qt::UserRole + 100,  // int k: state image k - 1 is drawn (0: none)
    CutRole,                              // bool: the row is cut (its icon is blended)
    DropHighlightRole,                    // bool: the row is a drop target
};

class CListViewEx : public QTableView {
    Q_OBJECT
public:
    explicit CListViewEx(QWidget* parent = nullptr);

    // Full-row selection with the list's own drawing, or (off) the plain item drawing. True
    // when the setting changed.
    bool SetFullRowSelect(bool on);
    bool GetFullRowSelect() const { return m_bFullRowSelect; }
    // The alignment of the first column's text: format & 3 (1 right, 2 centre, else left).
    void SetFirstColumnFormat(int format) { m_firstColumnFormat = format & 3; }
    int FirstColumnFormat() const { return m_firstColumnFormat; }
    // The format (alignment) of a further column.
    void SetColumnFormat(int column, int format);
    int ColumnFormat(int column) const;
    // Columns right of the first are drawn in this order (column indices).
    void SetColumnOrder(const std::vector<int>& order);
    // In-place editing of labels (the first column); refused while off. With full-row
    // selection the edit key edits the current row's label whichever cell is current.
    void SetLabelEditAllowed(bool allowed) { m_bLabelEditAllowed = allowed; }
    bool LabelEditAllowed() const { return m_bLabelEditAllowed; }
    void SetClientWidthSelection(bool on) { m_bClientWidthSelection = on; }
    void SetShowSelectionAlways(bool on) { m_bShowSelAlways = on; }
    bool ShowSelectionAlways() const { return m_bShowSelAlways; }
    void SetStateImages(const QList<QPixmap>& images) { m_stateImages = images; }
    const QList<QPixmap>& StateImages() const { return m_stateImages; }
    void SetTextBackground(const QColor& color) { m_textBackground = color; }
    QColor TextBackground() const { return m_textBackground; }

    // Drawn as selected: (focused or showing its selection always) and selected, or
    // drop-highlighted.
    bool IsRowDrawnSelected(int row) const;
    // Whether a list draws its selected rows as selected now: while it has the focus, or always
    // when it shows its selection always. Also the rule of the file lists' plain list form.
    static bool DrawsSelection(const QAbstractItemView& view, bool showSelectionAlways);
    // The texts of a row as drawn, by column index (empty for a column drawing nothing), and
    // the alignments used.
    std::vector<std::string> DrawnTexts(int row, std::vector<int>* alignments = nullptr) const;
    using QTableView::edit;
    // Typing searches the labels (the first column) whatever cell is current, as the platform's
    // report list does; a search that finds nothing leaves the current cell as it was.
    void keyboardSearch(const QString& search) override;
    // Scrolls the list up or down until `row` is in view; the columns shown stay.
    void EnsureRowVisible(int row);
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

    // Width available to the first column's text (the cell without state image and icon).
    int LabelWidth(int row) const;
    int LabelLeft(const QModelIndex& index) const;

    // ----- printing: the rows as drawn (state images, icons, cut texts) under the column
    // titles, at the list's own size or shrunk to the paper's width; no selection is drawn.
    // Lays the pages out for a printable area of `area` device pixels at `dpi`.
    int PreparePrintRows(const QSize& area, int dpi);
    // Paints page `page` of that layout; the painter's origin is the printable area's corner.
    void PaintPrintRows(QPainter& painter, int page) const;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void timerEvent(QTimerEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // The list on a dialog keeps a fixed set of features.
    bool m_bColumnOrderAllowed = true;

private:
    void RepaintFocusAndSelection(QWidget* other);
    // The right edge of the last column, in viewport pixels.
    int ColumnsRight() const;

    QStyledItemDelegate* m_plainDelegate = nullptr;
    QStyledItemDelegate* m_ownDelegate = nullptr;
    bool m_bFullRowSelect = false;
    bool m_bLabelEditAllowed = false;
    bool m_bClientWidthSelection = true;
    bool m_bShowSelAlways = false;
    int m_firstColumnFormat = 0;
    std::vector<int> m_columnFormats;
    QList<QPixmap> m_stateImages;
    QColor m_textBackground;
    bool m_bFocusInEditor = false;
    // Set while a scroll may move the list up or down only.
    bool m_bRowScrollOnly = false;
    // A repaint of the band beyond the last column is asked for.
    bool m_bBandAsked = false;

    // The last print layout: the shown columns (left to right), their widths, the row and
    // header heights in list pixels, and device pixels per list pixel.
    struct PrintRows {
        std::vector<int> columns;
        TablePrintInput input;
        TablePrintPlan plan;
        double unit = 1;
    } m_print;
};

class CListCtrlEx : public CListViewEx {
    Q_OBJECT
public:
    explicit CListCtrlEx(QWidget* parent = nullptr);
};

// Draws the items of a plain list (not a CListViewEx) as selected only as CListViewEx draws
// rows: while the list has the focus, unless it shows its selection always.
class CListSelectionDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    CListSelectionDelegate(QAbstractItemView* view, bool showSelectionAlways);

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    QAbstractItemView* m_view;
    bool m_bShowSelAlways;
};

// Draws one cell of a CListViewEx.
class CListExDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit CListExDelegate(CListViewEx* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    CListViewEx* m_view;
};

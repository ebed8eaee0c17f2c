#pragma once
// CZorvelView, the list of the document's rows in the main window's left column: a report list
// (the shell's list base) over a model that reads the rows where they live. Its logic, state and
// hint handling are CRowListLogic's; this class is the window that logic talks to, and reaches
// the main window's bars and the row list's dialogs for it.

#include "rowlist/RowListHost.h"
#include "widgets/ui/ListViewEx.h"
#include "widgets/ui/ViewPrinting.h"

#include <memory>

class CCommandMap;
class CRowListLogic;
class CRowListModel;
class CZorvelDoc;
class QMenu;

class CZorvelView : public CListViewEx, public CRowListWindow, public CPrintable {
    Q_OBJECT
public:
    explicit CZorvelView(CZorvelDoc& doc, QWidget* parent = nullptr);
    ~CZorvelView() override;

    CRowListLogic& Logic() const { return *m_logic; }
    CRowListModel& Model() const { return *m_model; }
    // The application side the logic uses; a test may put its own in.
    void SetHost(CRowListHost* host);

    // ----- CRowListWindow
    void BeginResetItems() override;
    void EndResetItems() override;
    void BeginReorderItems() override;
    void EndReorderItems(const std::vector<int>& placeOf) override;
    void BeginRemoveItems(int first, int count) override;
    void EndRemoveItems() override;
    void BeginInsertItems(int first, int count) override;
    void EndInsertItems() override;
    void ItemsChanged(int first, int last) override;
    void InvalidateList() override;
    std::vector<int> SelectedItems() const override;
    void SetItemSelected(int item, bool selected) override;
    bool EnsureVisible(int item, bool partialOk) override;
    int TopIndex() const override;
    void ApplyColumnOrder(const std::array<int, kRowColumnCount>& order) override;

    // Sends the changes of items noted since the last time (they go out once per pass of the
    // event loop, so that checking many rows sends one notice).
    void FlushItemChanges();

    // The list's commands (cut, copy, paste, undo, renumber, sort, undo sort) in a command map;
    // the frame's map of the list's own commands while the list sits in the main window.
    void RegisterCommands(CCommandMap& map);
    // ----- CPrintable: the rows as the list shows them, page after page
    int PreparePrintPages(const QSize& area, int dpi) override
    {
        return PreparePrintRows(area, dpi);
    }
    void PaintPrintPage(QPainter& painter, int page) override { PaintPrintRows(painter, page); }

    // Builds the context menu of a row (null when none opens there); the caller runs it.
    QMenu* BuildContextMenu(int item);
    // The check zone of an item: left of its icon in the first drawn column.
    bool InCheckZone(const QPoint& pos, int item) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // The status bar shows the clicked line while the list has the focus.
    void focusInEvent(QFocusEvent* event) override;

private:
    void ShowLineIndicator();

    class AppHost;
    std::unique_ptr<AppHost> m_appHost;
    std::unique_ptr<CRowListLogic> m_logic;
    CRowListModel* m_model = nullptr;
    int m_nDirtyFirst = -1;
    int m_nDirtyLast = -1;
    CCommandMap* m_commands = nullptr;
    // The left button went down on a check box: that press was the click, and the moves and
    // the release that follow it select nothing.
    bool m_bCheckPress = false;
};

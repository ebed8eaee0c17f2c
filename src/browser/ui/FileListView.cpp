/*
 * Lists one folder in timed steps on the event loop and shows the rows in two interchangeable
 * views. Each listing step appends the entries read so far, and the last step sorts every row by
 * the chosen column. The report and list views use one selection model, so a selection made in one
 * form stays when the user switches to the other. The input view turns the selected names into
 * document rows, and the output view passes the selected items to its output commands, for which
 * it also acts as host.
 */
#include "browser/ui/FileListView.h"

#include "browser/BatchCalc.h"
#include "browser/BatchConvert.h"
#include "browser/BatchRunner.h"
#include "browser/BatchSequence.h"
#include "browser/FolderTree.h"
#include "browser/ui/BrowserIcons.h"
#include "browser/ui/DialogAviRate.h"
#include "document/ZorvelDoc.h"
#include "platform/Ui.h"
#include "shell/CommandMap.h"
#include "shell/ProgramSettings.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/ProgramLauncher.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QMimeDatabase>
#include <QStackedLayout>
#include <QTimer>

#include <numeric>

namespace {

// The batch size given to the lister's Step. A step always reads at least one batch, even when the
// budget is 0.
constexpr std::size_t kEntriesPerRead = 512;

QString ToQ(const std::string& text)
{
    return QString::fromStdString(text);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CFileListModel

CFileListModel::CFileListModel(QObject* parent) : QAbstractTableModel(parent)
{
}

// Bumping the generation makes any pending Step callback from the old listing do nothing. The
// lister goes before the model reset, so Listing() is false as soon as the rows are empty.
void CFileListModel::Clear()
{
    ++m_generation;
    m_lister.reset();
    beginResetModel();
    m_items.clear();
    endResetModel();
}

void CFileListModel::ListFolder(const std::string& folder, const std::string& pattern)
{
    // Clear has already dropped any lister, so on failure Listing() stays false and listed() fires
    // with no rows.
    Clear();
    m_folder = folder;
    m_pattern = pattern;
    // Each new folder starts sorted by column 0, whatever the previous listing used.
    m_sortColumn = 0;
    auto lister = std::make_unique<CFolderLister>();
    if (!lister->Open(folder, pattern)) {
        // A missing or unreadable folder is an empty list.
        m_error = lister->Error();
        emit listed();
        return;
    }
    m_error = 0;
    m_lister = std::move(lister);
    // The first step runs now; later steps arrive through the timer that Step schedules.
    Step();
}

int CFileListModel::ListFolderNow(const std::string& folder, const std::string& pattern)
{
    ListFolder(folder, pattern);
    FinishListing();
    return rowCount();
}

void CFileListModel::FinishListing()
{
    if (!m_lister)
        return;
    // Each Step resets m_lister once it reaches the end, which is what ends this loop.
    platform::WaitCursor wait;
    const int budget = m_stepBudgetMs;
    // 1 << 30 ms is over twelve days, so each Step reads batches until the folder is done. The old
    // budget is restored afterwards for later listings.
    m_stepBudgetMs = 1 << 30;
    while (m_lister)
        Step();
    m_stepBudgetMs = budget;
}

void CFileListModel::Step()
{
    if (!m_lister)
        return;
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    // This do-while reads 512 entries at a time until the lister reports the end or the budget
    // runs out. With the default 15 ms, a step can read several batches before it yields.
    do
        done = m_lister->Step(kEntriesPerRead);
    while (!done && clock.elapsed() < m_stepBudgetMs);
    std::vector<CFileItem> fresh = m_lister->TakeItems();
    if (!fresh.empty()) {
        // The rows read so far are shown at once, the first of them in the list's order.
        if (m_items.empty())
            SortFileItems(fresh, m_sortColumn);
        const int first = rowCount();
        // New rows go at the end. For example, 3 fresh items after 10 rows are inserted as rows 10
        // to 12.
        beginInsertRows({}, first, first + static_cast<int>(fresh.size()) - 1);
        m_items.insert(m_items.end(), std::make_move_iterator(fresh.begin()),
                       std::make_move_iterator(fresh.end()));
        endInsertRows();
    }
    if (done) {
        m_error = m_lister->Error();
        m_lister.reset();
        // The whole list in the list's order: by name, or by the column clicked meanwhile.
        // Files chosen meanwhile stay chosen.
        SortRows(m_sortColumn);
        emit listed();
        return;
    }
    // Without the generation check, a timer left over from a cleared listing would also step a
    // newer lister, and two timer chains would then run at once.
    const unsigned generation = m_generation;
    // Because the model is the context object, the callback is dropped if the model is destroyed
    // first.
    QTimer::singleShot(0, this, [this, generation] {
        if (generation == m_generation)
            Step();
    });
}

void CFileListModel::Sort(int column)
{
    // Out-of-range columns are ignored. A valid column is remembered even mid-listing, so the
    // final sort uses it.
    if (column < 0 || column >= kFileColumnCount)
        return;
    m_sortColumn = column;
    SortRows(column);
}

// The items move; the views' selection and current row move with them.
void CFileListModel::SortRows(int column)
{
    const std::size_t n = m_items.size();
    // The stable sort reorders row numbers rather than items, so rows that compare equal keep
    // their relative order.
    std::vector<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this, column](int a, int b) {
        return FileItemLess(m_items[static_cast<std::size_t>(a)],
                            m_items[static_cast<std::size_t>(b)], column);
    });
    // Views must hear of the layout change before the items move, so that they can hold their
    // persistent indexes.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(n);
    std::vector<CFileItem> sorted;
    sorted.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        // newRow is the inverse of order. For names [c,a,b], order is [1,2,0], so newRow[0]=2,
        // newRow[1]=0 and newRow[2]=1, and the selection on old row 0 ("c") moves to row 2.
        newRow[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        sorted.push_back(std::move(m_items[static_cast<std::size_t>(order[i])]));
    }
    m_items = std::move(sorted);
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to.append(index.isValid() && index.row() < static_cast<int>(n)
                      ? this->index(newRow[static_cast<std::size_t>(index.row())], index.column())
                      : QModelIndex());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

int CFileListModel::rowCount(const QModelIndex& parent) const
{
    // The model is a flat table, so any valid parent has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_items.size());
}

int CFileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFileColumnCount;
}

QVariant CFileListModel::data(const QModelIndex& index, int role) const
{
    // Rows past the end give an empty value instead of indexing m_items.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const CFileItem& item = Item(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return ToQ(FileColumnText(item, index.column()));
        case Qt::DecorationRole:
            return index.column() == 0 ? QVariant(FileKindIcon(item.icon)) : QVariant();
        case Qt::TextAlignmentRole: {
            // Code 1 means right, code 2 means centred and any other code means left, always
            // combined with vertical centring. The header uses the same mapping.
            const int a = FileColumnAlignment(index.column());
            return static_cast<int>((a == 1   ? Qt::AlignRight
                                     : a == 2 ? Qt::AlignHCenter
                                              : Qt::AlignLeft) |
                                    Qt::AlignVCenter);
        }
        case Qt::ToolTipRole:
            // Only the name column has a tooltip, showing the item's display text.
            return index.column() == 0 ? ToQ(item.display) : QVariant();
        default:
            return {};
    }
}

QVariant CFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return QString::fromLatin1(FileColumnTitle(section));
    if (role == Qt::TextAlignmentRole) {
        const int a = FileColumnAlignment(section);
        return static_cast<int>((a == 1   ? Qt::AlignRight
                                 : a == 2 ? Qt::AlignHCenter
                                          : Qt::AlignLeft) |
                                Qt::AlignVCenter);
    }
    return {};
}

// ---------------------------------------------------------------------------------------------
// CFileView

CFileView::CFileView(CZorvelDoc& doc, QWidget* parent) : QWidget(parent), m_doc(doc)
{
    m_model = new CFileListModel(this);
    m_report = new CListViewEx(this);
    m_report->setModel(m_model);
    m_report->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_report->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    for (int c = 0; c < kFileColumnCount; ++c) {
        m_report->setColumnWidth(c, FileColumnWidth(c));
        if (c > 0)
            m_report->SetColumnFormat(c, FileColumnAlignment(c));
    }
    QHeaderView* header = m_report->horizontalHeader();
    header->setSectionsClickable(true);
    // The indicator stays hidden because a click always sorts ascending, so there is no direction
    // to show.
    header->setSortIndicatorShown(false);
    // A header click sorts the model, and both views follow because they share it.
    connect(header, &QHeaderView::sectionClicked, m_model, &CFileListModel::Sort);

    m_list = new QListView(this);
    m_list->setModel(m_model);
    // The list takes the report's selection model, which SelectedRows always reads, whichever form
    // is showing.
    m_list->setSelectionModel(m_report->selectionModel());
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A file is a whole row of the shared selection, whichever form chose it.
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The views are editable only through commands, never by typing in place.
    m_list->setItemDelegate(new CListSelectionDelegate(m_list, false));

    // The frame's splitter decides the height (the row starts low).
    setMinimumSize(16, 16);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The report is added first, so it is the form shown at start.
    m_stack->addWidget(m_report);
    m_stack->addWidget(m_list);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(m_report), static_cast<QAbstractItemView*>(m_list)}) {
        // Key presses reach the view itself, while mouse and context-menu events reach its
        // viewport, so both need the filter.
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { OnDoubleClick(index.row()); });
    }
}

void CFileView::SetReportStyle(bool report)
{
    m_stack->setCurrentWidget(report ? static_cast<QWidget*>(m_report) : m_list);
}

bool CFileView::IsReportStyle() const
{
    return m_stack->currentWidget() == m_report;
}

std::vector<int> CFileView::SelectedRows() const
{
    std::vector<int> rows;
    // selectedRows gives rows whose every column is selected. Sorting puts them in list order,
    // independent of the order in which they were clicked.
    for (const QModelIndex& index : m_report->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::vector<const CFileItem*> CFileView::SelectedItems() const
{
    std::vector<const CFileItem*> items;
    for (int row : SelectedRows())
        items.push_back(&m_model->Item(row));
    return items;
}

void CFileView::SelectAll()
{
    // Finishing the listing first makes select-all cover every file, not only those read so far.
    m_model->FinishListing();
    m_report->selectAll();
}

void CFileView::SelectRows(const std::vector<int>& rows)
{
    QItemSelection selection;
    for (int row : rows)
        selection.select(m_model->index(row, 0), m_model->index(row, kFileColumnCount - 1));
    m_report->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

void CFileView::ShowFolder(const TextPair& pair)
{
    m_model->ListFolder(pair.first, pair.second);
}

bool CFileView::eventFilter(QObject* watched, QEvent* event)
{
    // The views' own select-all would take only the rows listed so far.
    if ((watched == m_report || watched == m_list) && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return true;
    }
    if (watched == m_report->viewport() || watched == m_list->viewport()) {
        if (event->type() == QEvent::ContextMenu) {
            ShowMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
            return true;
        }
        // The right button opens the menu only; it leaves the selection alone.
        if ((event->type() == QEvent::MouseButtonPress ||
             event->type() == QEvent::MouseButtonRelease) &&
            static_cast<QMouseEvent*>(event)->button() == Qt::RightButton)
            return event->type() == QEvent::MouseButtonPress;
    }
    return QWidget::eventFilter(watched, event);
}

void CFileView::ShowMenu(const QPoint& global)
{
    // The menu's commands and their enabling concern every file of the folder.
    m_model->FinishListing();
    QMenu menu(this);
    FillMenu(menu);
    // The base view adds no items, so for it the empty menu never opens.
    if (!menu.isEmpty())
        menu.exec(global);
}

// ---------------------------------------------------------------------------------------------
// CFinpView

CFinpView::CFinpView(CZorvelDoc& doc, QWidget* parent) : CFileView(doc, parent)
{
    setObjectName(QStringLiteral("InputFiles"));
    // The view is registered as an observer here and removed in the destructor, after any batch
    // run has been ended.
    m_doc.AddObserver(this);
}

CFinpView::~CFinpView()
{
    EndBatchRun();
    m_doc.RemoveObserver(this);
}

void CFinpView::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    // While OnSelect is adding rows, show-folder hints are ignored, so the list is not re-listed
    // during that call.
    if (hint != HINT_FINP_SHOW_FOLDER || m_bBusy)
        return;
    if (const TextPair* pair = HintAs<const TextPair*>(payload))
        ShowFolder(*pair);
}

void CFinpView::OnInitialUpdate()
{
    // An empty output folder defaults to the current directory with a trailing slash.
    if (m_doc.m_strOutputDir.empty())
        m_doc.m_strOutputDir = WithSlash(QDir::currentPath().toStdString());
    const TextPair output{m_doc.m_strOutputDir, m_doc.m_strOutputFilter};
    // The hints carry pointers to local pairs, so they are valid only for the duration of each
    // UpdateAllViews call.
    m_doc.UpdateAllViews(nullptr, HINT_DOUT_SELECT_FOLDER, &output);
    const TextPair input{m_doc.m_strInputDir, m_doc.m_strInputFilter};
    m_doc.UpdateAllViews(nullptr, HINT_DINP_SELECT_FOLDER, &input);
}

std::vector<std::string> CFinpView::GetSelectedFileNames()
{
    Model().FinishListing();
    std::vector<std::string> names;
    for (const CFileItem* item : SelectedItems())
        names.push_back(item->name);
    if (names.empty())
        return names;
    // The document is told the input pattern and folder only when there is something to add.
    m_doc.SetImageExtension(m_doc.m_strInputFilter);
    m_doc.SetImageFolder(m_doc.m_strInputDir);
    return names;
}

void CFinpView::OnSelect()
{
    const std::vector<std::string> names = GetSelectedFileNames();
    if (names.empty())
        return;
    // This flag suppresses the show-folder hint in OnUpdate for the duration of the add.
    m_bBusy = 1;
    m_doc.AddImageFilesAsRows(names, 0);
    m_bBusy = 0;
}

void CFinpView::OnSelectFields(int order)
{
    const std::vector<std::string> names = GetSelectedFileNames();
    if (!names.empty())
        m_doc.AddImageFilesAsRows(names, order);
}

void CFinpView::RegisterCommands(CCommandMap& map)
{
    // The lambdas stay in the map after this call, and the QPointer turns them into no-ops once
    // the view is gone.
    QPointer<CFinpView> self(this);
    auto selected = [self](CmdUI& ui) { ui.enabled = self && !self->SelectedRows().empty(); };
    map.Set(
        32801,
        [self] {
            if (self)
                self->OnSelect();
        },
        selected);
    map.Set(
        32805,
        [self] {
            if (self)
                self->OnSelectFields(QApplication::keyboardModifiers() & Qt::ShiftModifier ? -1
                                                                                           : 1);
        },
        selected);
    map.Set(
        32807,
        [self] {
            if (self)
                self->OnConvert();
        },
        [self](CmdUI& ui) {
            // Conversion is disabled while a batch run is going.
            ui.enabled = self && !self->SelectedRows().empty() && !self->BatchRunning();
        });
    map.Set(
        32802,
        [self] {
            if (self)
                self->SetReportStyle(false);
        },
        [self](CmdUI& ui) {
            ui.enabled = !self.isNull();
            ui.checked = self && !self->IsReportStyle();
        });
    map.Set(
        32803,
        [self] {
            if (self)
                self->SetReportStyle(true);
        },
        [self](CmdUI& ui) {
            ui.enabled = !self.isNull();
            ui.checked = self && self->IsReportStyle();
        });
}

void CFinpView::FillMenu(QMenu& menu)
{
    // The select-all items depend on the list having any rows; the others depend on a current
    // selection.
    const bool any = Model().rowCount() > 0;
    const bool selection = !SelectedRows().empty();
    auto add = [&menu](const char* text, bool enabled, auto handler) {
        QAction* a = menu.addAction(QString::fromUtf8(text));
        a->setEnabled(enabled);
        // Using the menu as the context object ends each connection when the menu is destroyed
        // after exec.
        QObject::connect(a, &QAction::triggered, &menu, handler);
    };
    add("全選択", any, [this] { SelectAll(); });
    menu.addSeparator();
    // Each store command is followed by its indented frame and field variants.
    add("全選択 + 格納", any, [this] {
        SelectAll();
        OnSelect();
    });
    add("　　　フレーム", any, [this] {
        SelectAll();
        OnSelect();
    });
    add("　　　フィールド　（１，２）", any, [this] {
        SelectAll();
        OnSelectFields(1);
    });
    add("　　　フィールド　（２，１）", any, [this] {
        SelectAll();
        OnSelectFields(-1);
    });
    add("選択されたファイルを格納", selection, [this] { OnSelect(); });
    add("　　　フレーム", selection, [this] { OnSelect(); });
    add("　　　フィールド　（１，２）", selection, [this] { OnSelectFields(1); });
    add("　　　フィールド　（２，１）", selection, [this] { OnSelectFields(-1); });
    FillBatchMenu(menu);
}

// ---------------------------------------------------------------------------------------------
// CFoutView

CFoutView::CFoutView(CZorvelDoc& doc, QWidget* parent)
    : CFileView(doc, parent), m_commands(*this, theProgramSettings)
{
    // m_commands was built with this view as its host and the program settings.
    setObjectName(QStringLiteral("OutputFiles"));
    m_doc.AddObserver(this);
}

CFoutView::~CFoutView()
{
    m_doc.RemoveObserver(this);
}

void CFoutView::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    if (hint != HINT_FOUT_SHOW_FOLDER)
        return;
    if (const TextPair* pair = HintAs<const TextPair*>(payload)) {
        // The folder is given with a trailing slash to the commands before the list is filled.
        m_commands.SetFolder(WithSlash(pair->first));
        ShowFolder(*pair);
    }
}

void CFoutView::OnDoubleClick(int row)
{
    // Rows outside the list are ignored.
    if (row < 0 || row >= Model().rowCount())
        return;
    m_commands.SetFolder(m_doc.m_strOutputDir);
    // The item is copied by value, as in the menu handlers.
    const CFileItem item = Model().Item(row);
    m_commands.OnDoubleClick(item);
}

void CFoutView::FillMenu(QMenu& menu)
{
    struct Entry {
        int id;
        const char* text;
    };
    // Null-text entries stand for separators.
    static const Entry entries[] = {
        {ID_FOUT_OPEN, "開く"},
        {ID_FOUT_OPEN_HERE, "このゾルベルで開く"},
        {ID_FOUT_ADD_LOAD, "    追加読み込み"},
        {ID_FOUT_ADD_LOAD_CFG, "    追加読み込み；cfg も変更"},
        {0, nullptr},
        {ID_FOUT_OPEN_EXCEL, "EXCEL で開く"},
        {ID_FOUT_OPEN_GRAPH, "Plotra で開く"},
        {ID_FOUT_OPEN_EDITOR, "Mifes で開く"},
        {ID_FOUT_OPEN_SIBLING, "Zorvel_L で開く"},
        {0, nullptr},
        {ID_FOUT_AVI_RATE, "MediaPlaer上での再生速度書き換え"},
    };
    const std::vector<const CFileItem*> selected = SelectedItems();
    for (const Entry& e : entries) {
        if (!e.text) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(QString::fromUtf8(e.text));
        // Enabling is judged on the selection when the menu opens; the handler reads the selection
        // again when it is triggered.
        a->setEnabled(OutputCommandEnabled(e.id, selected));
        const int id = e.id;
        connect(a, &QAction::triggered, this, [this, id] {
            // The items are copied: a command may list the folder again.
            std::vector<CFileItem> items;
            for (const CFileItem* item : SelectedItems())
                items.push_back(*item);
            std::vector<const CFileItem*> pointers;
            for (const CFileItem& item : items)
                pointers.push_back(&item);
            // The folder is taken from the document's output folder every time a command runs.
            m_commands.SetFolder(m_doc.m_strOutputDir);
            m_commands.Execute(id, pointers);
        });
    }
}

void CFoutView::RegisterCommands(CCommandMap& map)
{
    QPointer<CFoutView> self(this);
    map.Set(
        32809,
        [self] {
            if (self)
                self->SetReportStyle(false);
        },
        [self](CmdUI& ui) {
            ui.enabled = !self.isNull();
            ui.checked = self && !self->IsReportStyle();
        });
    map.Set(
        32810,
        [self] {
            if (self)
                self->SetReportStyle(true);
        },
        [self](CmdUI& ui) {
            ui.enabled = !self.isNull();
            ui.checked = self && self->IsReportStyle();
        });
}

bool CFoutView::StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                             const std::string& workingFolder)
{
    // The global qualifier reaches the free function instead of calling this method again.
    return ::StartProgram(program, arguments, workingFolder);
}

bool CFoutView::StartOpener(const std::string& opener, const std::vector<std::string>& arguments,
                            const std::string& workingFolder, std::function<void(OpenerNews)> news)
{
    // Both callbacks share these flags, and the shared pointers keep them alive after this call
    // returns. If the opener ends within the 2000 ms grace period, only Succeeded or Failed is
    // reported. Otherwise StillRunning is reported first, and Succeeded or Failed follows when the
    // opener ends.
    auto ended = std::make_shared<bool>(false);
    auto tell = std::make_shared<std::function<void(OpenerNews)>>(std::move(news));
    if (!StartProgramWatched(opener, arguments, workingFolder, this, [ended, tell](bool ok) {
            *ended = true;
            if (*tell)
                (*tell)(ok ? OpenerNews::Succeeded : OpenerNews::Failed);
        }))
        return false;
    // Some openers run the file's program in the foreground and end only with it.
    QTimer::singleShot(m_nOpenerGraceMs, this, [ended, tell] {
        if (!*ended && *tell)
            (*tell)(OpenerNews::StillRunning);
    });
    return true;
}

std::string CFoutView::MimeType(const std::string& path)
{
    // The MIME database is built once, on first use, and the path is decoded from the local 8-bit
    // encoding.
    static const QMimeDatabase db;
    return db.mimeTypeForFile(QString::fromLocal8Bit(path.c_str())).name().toStdString();
}

bool CFoutView::BrowseForExternalProgram(std::string& path, std::string& folder,
                                         const std::string& exeName)
{
    return ::BrowseForExternalProgram(path, folder, exeName, this);
}

void CFoutView::OpenPointFile(const std::string& path, int addLoadMode)
{
    CDocumentHost& host = m_doc.Host();
    // The load report is off during the open and set back on afterwards, rather than restored to
    // its earlier state.
    host.SetLoadReport(false);
    m_doc.OpenDocumentFile(path, addLoadMode);
    host.SetLoadReport(true);
}

std::optional<double> CFoutView::AskAviRate(const std::string& path, const std::string& info)
{
    // The strings are converted to QString for the dialog, which stores the settings and returns
    // the rate only when the user confirms.
    return CDialogAviRate::Ask(this, ToQ(path), ToQ(info));
}

/*
 * Shows the folder roots as a tree that reads the disk lazily: a folder's children are listed when
 * it opens and deleted when it closes, so each opening reads again. CDriveView holds this tree
 * logic and leaves GetCurrentPath and OnPathSelected to CDinpView and CDoutView, which tie it to
 * the document's input or output folder. SelectPath walks a path from its root one level at a
 * time, reading any level not yet read, and m_bAnnounce lets it select without announcing. Both
 * views observe the document: a folder-select hint moves the tree and passes the folder on to the
 * file list in a show-folder hint, and a refresh command in one view refreshes the other too.
 */
#include "browser/ui/FolderTreeView.h"

#include "browser/ui/BrowserIcons.h"
#include "document/ZorvelDoc.h"
#include "shell/FolderHistory.h"
#include "shell/ProgramLocator.h"
#include "widgets/ui/ProgramLauncher.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>

namespace {

// Past this many subfolders an item shows its button without looking into each subfolder;
// opening it tells.
constexpr std::size_t kSubfolderCheckLimit = 2000;

QString Shown(const std::string& text)
{
    // The text is read as UTF-8 and is used only for display.
    return QString::fromStdString(text);
}

std::string ToStd(const QByteArray& bytes)
{
    // The explicit length keeps every byte, so a path stored in an item comes back exactly as it
    // went in.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QByteArray Bytes(const std::string& text)
{
    // Paths are stored as raw bytes, not as QString, so they round-trip without any conversion of
    // the text.
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CDriveView::CDriveView(QWidget* parent) : CTreeCtrlEx(parent)
{
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setIconSize(QSize(16, 16));
    // The frame's splitter decides the height (the row starts low).
    setMinimumSize(16, 16);
    // The default root source. SetRootSources may replace it before the tree is built.
    m_home = QDir::homePath().toStdString();
    connect(this, &QTreeWidget::itemExpanded, this, &CDriveView::OnItemExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CDriveView::OnItemCollapsed);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current) { OnCurrentChanged(current); });
    // The tree may show a folder that is not the document's (it could not select the
    // document's): a click on it chooses it all the same.
    connect(this, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
        // A click on the item that is already current does not change the current item, so it is
        // handled here. It is taken only when that folder is not the document's.
        if (item && item == currentItem() && GetItemPath(item) != GetCurrentPath())
            OnPathSelected(GetItemPath(item));
    });
}

void CDriveView::SetRootSources(std::string home, std::string mountsFile)
{
    // Both sources are only stored here. They take effect at the next BuildDriveTree.
    m_home = std::move(home);
    m_mountsFile = std::move(mountsFile);
}

void CDriveView::BuildDriveTree()
{
    // Signals are blocked so that clearing and refilling the tree never announces a folder.
    const QSignalBlocker block(this);
    clear();
    m_roots = FolderRoots(m_home, m_mountsFile);
    for (std::size_t i = 0; i < m_roots.size(); ++i) {
        const FolderRoot& root = m_roots[i];
        auto* item = new QTreeWidgetItem(this);
        item->setText(0, Shown(root.display));
        item->setToolTip(0, Shown(root.path));
        // The first root is kind 0, the home folder is 1 and any other root is 2. For example,
        // roots [first, home, a mount] give 0, 1 and 2.
        const int kind = i == 0 ? 0 : (root.path == WithSlash(m_home) ? 1 : 2);
        item->setIcon(0, RootIcon(kind));
        item->setData(0, PathRole, Bytes(root.path));
        // A root always offers to open; a medium without a disc refuses then.
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
}

std::string CDriveView::GetItemPath(const QTreeWidgetItem* item)
{
    // A null item gives an empty path.
    return item ? ToStd(item->data(0, PathRole).toByteArray()) : std::string();
}

std::string CDriveView::SelectedPath() const
{
    return GetItemPath(currentItem());
}

QTreeWidgetItem* CDriveView::AddFolderItem(QTreeWidgetItem* parent, const SubFolder& folder,
                                           const std::string& path, bool checkSubfolders)
{
    auto* item = new QTreeWidgetItem(parent);
    item->setText(0, Shown(folder.display));
    item->setIcon(0, FolderIcon(false));
    item->setData(0, PathRole, Bytes(path));
    item->setData(0, NameRole, Bytes(folder.name));
    // Without a check, the button is shown unconditionally, and the first opening finds out
    // whether there is anything to show.
    const bool more = !checkSubfolders || HasSubfolder(path);
    item->setChildIndicatorPolicy(more ? QTreeWidgetItem::ShowIndicator
                                       : QTreeWidgetItem::DontShowIndicator);
    return item;
}

bool CDriveView::AddSubfolders(QTreeWidgetItem* item)
{
    // Old children are deleted first, so refilling never duplicates entries.
    qDeleteAll(item->takeChildren());
    const std::string path = GetItemPath(item);
    std::vector<SubFolder> folders;
    const bool root = item->parent() == nullptr;
    if (!ListSubfolders(path, folders) || folders.empty()) {
        // Nothing to open: a root keeps its button, a folder loses it.
        item->setChildIndicatorPolicy(root ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicator);
        item->setData(0, FilledRole, false);
        return false;
    }
    // For example, 2500 subfolders are added unchecked, each with a button, while 300 are each
    // looked into.
    const bool check = folders.size() <= kSubfolderCheckLimit;
    for (const SubFolder& f : folders)
        AddFolderItem(item, f, path + f.name + "/", check);
    item->setData(0, FilledRole, true);
    return true;
}

void CDriveView::OnItemExpanded(QTreeWidgetItem* item)
{
    // An item that is already filled is left alone. It is emptied again only when it closes.
    if (item->data(0, FilledRole).toBool())
        return;
    const QSignalBlocker block(this);
    // An item with nothing to show closes again. A root keeps its icon, and only a folder gets the
    // open icon.
    if (!AddSubfolders(item))
        item->setExpanded(false);
    else if (item->parent())
        item->setIcon(0, FolderIcon(true));
}

void CDriveView::OnItemCollapsed(QTreeWidgetItem* item)
{
    // A selection inside moves up to the closed item, as its folder is shown from now on.
    for (QTreeWidgetItem* c = currentItem(); c; c = c->parent())
        if (c->parent() == item) {
            setCurrentItem(item);
            break;
        }
    // Read again from disk on the next opening.
    const QSignalBlocker block(this);
    qDeleteAll(item->takeChildren());
    item->setData(0, FilledRole, false);
    if (item->parent()) {
        item->setIcon(0, FolderIcon(false));
        // Whether a folder has subfolders is read again from disk, since the folder may have
        // changed since it was opened.
        item->setChildIndicatorPolicy(HasSubfolder(GetItemPath(item))
                                          ? QTreeWidgetItem::ShowIndicator
                                          : QTreeWidgetItem::DontShowIndicator);
    }
}

void CDriveView::OnCurrentChanged(QTreeWidgetItem* current)
{
    // m_bAnnounce is false only while SelectPath selects quietly.
    if (current && m_bAnnounce)
        OnPathSelected(GetItemPath(current));
}

bool CDriveView::SelectPath(const std::string& rawPath, bool announce)
{
    // A path that is not a folder is refused before the tree is built.
    if (!IsFolder(rawPath))
        return false;
    if (m_roots.empty())
        BuildDriveTree();
    // A path outside every root, or a root index beyond the tree's items, fails.
    const int r = RootOf(m_roots, rawPath);
    if (r < 0 || r >= topLevelItemCount())
        return false;
    QTreeWidgetItem* item = topLevelItem(r);
    const auto findLevel = [](const QTreeWidgetItem* parent, const std::string& level) {
        std::vector<std::string> names;
        names.reserve(static_cast<std::size_t>(parent->childCount()));
        for (int i = 0; i < parent->childCount(); ++i)
            names.push_back(ToStd(parent->child(i)->data(0, NameRole).toByteArray()));
        return FindLevel(names, level);
    };
    for (const std::string& level :
         PathLevels(rawPath, m_roots[static_cast<std::size_t>(r)].path)) {
        int found = item->data(0, FilledRole).toBool() ? findLevel(item, level) : -1;
        // Not read yet, or read before the folder was made: read the level from disk.
        if (found < 0) {
            const QSignalBlocker block(this);
            // If a level cannot be read, the walk stops with false. The levels already opened stay
            // open, and the selection does not change.
            if (!AddSubfolders(item))
                return false;
            item->setExpanded(true);
            if (item->parent())
                item->setIcon(0, FolderIcon(true));
            found = findLevel(item, level);
        }
        if (found < 0)
            return false;
        item = item->child(found);
    }
    // The flag is set back to true straight after, so only this one change of selection is kept
    // quiet.
    m_bAnnounce = announce;
    setCurrentItem(item);
    m_bAnnounce = true;
    scrollToItem(item);
    return true;
}

void CDriveView::mousePressEvent(QMouseEvent* event)
{
    // The right button only opens the menu; it does not select.
    if (event->button() == Qt::RightButton) {
        // The event is accepted without reaching the base class, so the current item stays as it
        // was.
        event->accept();
        return;
    }
    CTreeCtrlEx::mousePressEvent(event);
}

void CDriveView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("エクスプローラ"), this, &CDriveView::OnShellExplorer);
    menu.addAction(QStringLiteral("更新"), this, [this] { RefreshCommand(); });
    menu.exec(event->globalPos());
}

void CDriveView::OnShellExplorer()
{
    std::string folder = GetCurrentPath();
    // A trailing slash is dropped except on "/" itself, so "/data/pics/" becomes "/data/pics".
    if (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string opener, opened;
    // Only an absolute path is opened, and only when xdg-open is found on the search path.
    if (!folder.empty() && folder.front() == '/' &&
        FindProgramOnPath(opener, opened, "xdg-open", ProgramSearchPlaces::FromEnvironment()))
        StartProgram(opener, {folder});
}

// ---------------------------------------------------------------------------------------------

CDinpView::CDinpView(CZorvelDoc& doc, QWidget* parent) : CDriveView(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("InputFolders"));
    // The tree is built before the view observes the document. The destructor removes it as an
    // observer again.
    BuildDriveTree();
    m_doc.AddObserver(this);
}

CDinpView::~CDinpView()
{
    m_doc.RemoveObserver(this);
}

std::string CDinpView::GetCurrentPath() const
{
    return m_doc.m_strInputDir;
}

void CDinpView::OnPathSelected(const std::string& path)
{
    // m_pair is a member because its address travels in the hint.
    m_pair = {path, m_doc.m_strInputFilter};
    m_doc.m_strInputDir = path;
    m_doc.UpdateAllViews(this, HINT_FINP_SHOW_FOLDER, &m_pair);
}

void CDinpView::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    if (hint == HINT_DINP_SELECT_FOLDER) {
        if (const TextPair* pair = HintAs<const TextPair*>(payload))
            OnSelectFolder(*pair);
    } else if (hint == HINT_DINP_REFRESH) {
        RefreshTree();
    }
}

void CDinpView::OnSelectFolder(TextPair p)
{
    // The list is told once, below, with the pattern the hint brought.
    if (p.first.empty()) {
        // A new pattern for the document's folder, which the tree shows when it can (it may
        // show another when the document's cannot be reached).
        p.first = m_doc.m_strInputDir;
        // The tree is moved only when nothing is selected in it. Otherwise it keeps whatever it
        // shows.
        if (!currentItem())
            SelectPath(p.first, false);
    } else {
        p.first = WithSlash(p.first);
        // The document takes the folder only when the tree could select it.
        if (SelectPath(p.first, false)) {
            m_doc.m_strInputDir = p.first;
        } else {
            // Gone or out of reach: dropped from the recent folders, and the tree shows another
            // folder. The document keeps its own: rows load from the folder their file names
            // (and tell when the image is not there) until the user chooses another.
            const std::string kept = SelectedPath();
            FolderHistory& recent =
                m_doc.Host().FolderHistory(CFolderHistories::Name(CFolderHistories::Bar));
            RemoveFromHistory(recent, p.first);
            m_doc.Host().FillFolderCombo(recent);
            std::string folder = kept;
            // The fallback is the tree's current folder, then the first recent folder if it still
            // exists, and then the document's image folder.
            if (folder.empty())
                folder = !recent.empty() && IsFolder(recent.front()) ? recent.front()
                                                                     : m_doc.GetImageFolder();
            SelectPath(folder, false);
            // The quiet selection leaves the document's folder unchanged, so the list is told that
            // folder, not the one the tree now shows.
            p.first = m_doc.m_strInputDir;
        }
    }
    m_pair = p;
    m_doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &m_pair);
}

void CDinpView::RefreshTree()
{
    // The pair is taken before the rebuild, which clears the tree's selection.
    m_pair = {m_doc.m_strInputDir, m_doc.m_strInputFilter};
    BuildDriveTree();
    SelectPath(m_pair.first, false);
    m_doc.UpdateAllViews(nullptr, HINT_FINP_SHOW_FOLDER, &m_pair);
}

void CDinpView::RefreshCommand()
{
    RefreshTree();
    // Only the command tells the other view to refresh. RefreshTree itself sends no refresh hint,
    // so the two views never bounce refreshes back and forth.
    m_doc.UpdateAllViews(this, HINT_DOUT_REFRESH);
}

// ---------------------------------------------------------------------------------------------

CDoutView::CDoutView(CZorvelDoc& doc, QWidget* parent) : CDriveView(parent), m_doc(doc)
{
    setObjectName(QStringLiteral("OutputFolders"));
    BuildDriveTree();
    m_doc.AddObserver(this);
}

CDoutView::~CDoutView()
{
    m_doc.RemoveObserver(this);
}

std::string CDoutView::GetCurrentPath() const
{
    return m_doc.m_strOutputDir;
}

void CDoutView::OnPathSelected(const std::string& path)
{
    m_pair = {path, m_doc.m_strOutputFilter};
    m_doc.m_strOutputDir = path;
    m_doc.UpdateAllViews(this, HINT_FOUT_SHOW_FOLDER, &m_pair);
}

void CDoutView::OnUpdate(CDocObserver*, int hint, const HintPayload& payload)
{
    if (hint == HINT_DOUT_SELECT_FOLDER) {
        if (const TextPair* pair = HintAs<const TextPair*>(payload))
            OnSelectFolder(*pair);
    } else if (hint == HINT_DOUT_REFRESH) {
        RefreshTree();
    }
}

void CDoutView::OnSelectFolder(TextPair p)
{
    if (!p.first.empty()) {
        // Unlike the input view, the output view takes the given folder even when the tree cannot
        // select it.
        p.first = WithSlash(p.first);
        SelectPath(p.first, false);
        m_doc.m_strOutputDir = p.first;
    } else if (currentItem()) {
        // An empty path means the tree's current folder. The document's output folder is not
        // changed.
        p.first = SelectedPath();
    } else {
        p.first = m_doc.m_strOutputDir;
        SelectPath(p.first, false);
    }
    m_pair = p;
    m_doc.UpdateAllViews(nullptr, HINT_FOUT_SHOW_FOLDER, &m_pair);
}

void CDoutView::RefreshTree()
{
    m_pair = {m_doc.m_strOutputDir, m_doc.m_strOutputFilter};
    BuildDriveTree();
    // If the folder cannot be selected, the output folder falls back to the process's current
    // directory with a slash, and no hint is sent.
    if (SelectPath(m_pair.first, false))
        m_doc.UpdateAllViews(nullptr, HINT_FOUT_SHOW_FOLDER, &m_pair);
    else
        m_doc.m_strOutputDir = WithSlash(QDir::currentPath().toStdString());
}

void CDoutView::RefreshCommand()
{
    RefreshTree();
    m_doc.UpdateAllViews(this, HINT_DINP_REFRESH);
}

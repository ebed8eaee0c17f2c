#pragma once
// The folder trees of the main window. CDriveView is a tree of the roots the program offers
// (the file system root, the home folder, mounted media) whose folders are read from disk when
// an item is opened and again after it was closed. CDinpView picks the input folder (its files
// become rows), CDoutView the output folder; each announces its folder with the current pattern
// to its file list through the document's hints, and follows the hints that move it.

#include "browser/FolderTree.h"
#include "document/HintBus.h"
#include "document/UpdateHints.h"
#include "widgets/ui/TreeCtrlEx.h"

class CZorvelDoc;

class CDriveView : public CTreeCtrlEx {
    Q_OBJECT
public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, FilledRole };

    explicit CDriveView(QWidget* parent = nullptr);

    // Rebuilds the roots (closed).
    void BuildDriveTree();
    // Selects the folder's item, opening the levels above it; false when the path is no
    // existing folder or a level is not found. `announce` off: the selection does not call
    // OnPathSelected.
    bool SelectPath(const std::string& path, bool announce = true);
    // The folder of an item (ending with '/').
    static std::string GetItemPath(const QTreeWidgetItem* item);
    std::string SelectedPath() const;
    // Opens an item: lists its subfolders. False when it has none (it then shows no button).
    bool AddSubfolders(QTreeWidgetItem* item);

    // The home folder and the mounts file the roots come from (tests set their own).
    void SetRootSources(std::string home, std::string mountsFile);

    virtual void OnPathSelected(const std::string& path) {}
    virtual std::string GetCurrentPath() const { return "/"; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    virtual void RefreshCommand() {}
    void OnShellExplorer();

private:
    void OnItemExpanded(QTreeWidgetItem* item);
    void OnItemCollapsed(QTreeWidgetItem* item);
    void OnCurrentChanged(QTreeWidgetItem* current);
    QTreeWidgetItem* AddFolderItem(QTreeWidgetItem* parent, const SubFolder& folder,
                                   const std::string& path, bool checkSubfolders);

    std::vector<FolderRoot> m_roots;
    std::string m_home;
    std::string m_mountsFile = "/proc/self/mounts";
    bool m_bAnnounce = true;
};

// The input tree.
class CDinpView : public CDriveView, public CDocObserver {
    Q_OBJECT
public:
    CDinpView(CZorvelDoc& doc, QWidget* parent = nullptr);
    ~CDinpView() override;

    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    void OnPathSelected(const std::string& path) override;
    std::string GetCurrentPath() const override;
    void RefreshTree();

protected:
    void RefreshCommand() override;

private:
    void OnSelectFolder(TextPair pair);

    CZorvelDoc& m_doc;
    TextPair m_pair;
};

// The output tree.
class CDoutView : public CDriveView, public CDocObserver {
    Q_OBJECT
public:
    CDoutView(CZorvelDoc& doc, QWidget* parent = nullptr);
    ~CDoutView() override;

    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    void OnPathSelected(const std::string& path) override;
    std::string GetCurrentPath() const override;
    void RefreshTree();

protected:
    void RefreshCommand() override;

private:
    void OnSelectFolder(TextPair pair);

    CZorvelDoc& m_doc;
    TextPair m_pair;
};

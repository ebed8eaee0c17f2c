#pragma once
// The file lists of the main window. CFileListModel holds one folder's files that match one
// pattern and fills itself in steps on the event loop, so that a large folder shows its first
// rows at once and never holds up the window; a column click sorts ascending by that column.
// CFileView shows it in report form (or as a plain list of names); CFinpView is the input list
// whose selected files become rows of the document; CFoutView the output list whose files are
// opened in outside programs.

#include "browser/FileListing.h"
#include "browser/OutputCommands.h"
#include "document/HintBus.h"
#include "document/UpdateHints.h"
#include "image/ArrangeRules.h"
#include "widgets/ui/ListViewEx.h"

#include <QAbstractTableModel>
#include <QElapsedTimer>
#include <QListView>
#include <QPointer>
#include <functional>
#include <memory>

class CBatchCalcDocLink;
class CBatchSequenceLink;
class CBatchRunner;
class CCommandMap;
class CDialogBatchProgress;
class QMenu;
class CZorvelDoc;
class QStackedLayout;

class CFileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CFileListModel(QObject* parent = nullptr);

    // Starts listing the folder; the rows come in steps. A folder that cannot be read gives an
    // empty list.
    void ListFolder(const std::string& folder, const std::string& pattern);
    // Lists at once, to the end (tests, and callers that need the rows now).
    int ListFolderNow(const std::string& folder, const std::string& pattern);
    // Reads the rest of a listing under way now, under the wait cursor: the commands that act
    // on the list's files need every file of the folder.
    void FinishListing();
    void Clear();
    bool Listing() const { return m_lister != nullptr; }
    int Error() const { return m_error; }
    const std::string& Folder() const { return m_folder; }
    const std::string& Pattern() const { return m_pattern; }

    // Ascending by a column, the same for every click.
    void Sort(int column);
    int SortColumn() const { return m_sortColumn; }

    const CFileItem& Item(int row) const { return m_items[static_cast<std::size_t>(row)]; }
    const std::vector<CFileItem>& Items() const { return m_items; }

    // The time one step may take before it gives the window its turn; a step reads at least
    // one batch of entries, so 0 makes each step one batch.
    void SetStepBudget(int ms) { m_stepBudgetMs = ms; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // The listing reached the end of the folder (rows sorted).
    void listed();

private:
    void Step();
    void SortRows(int column);

    std::vector<CFileItem> m_items;
    std::unique_ptr<CFolderLister> m_lister;
    std::string m_folder;
    std::string m_pattern;
    int m_sortColumn = 0;
    int m_error = 0;
    int m_stepBudgetMs = 15;
    unsigned m_generation = 0;
};

class CFileView : public QWidget {
    Q_OBJECT
public:
    CFileView(CZorvelDoc& doc, QWidget* parent = nullptr);

    CFileListModel& Model() { return *m_model; }
    CListViewEx* Report() const { return m_report; }
    QListView* List() const { return m_list; }
    // LVS_REPORT (true) or LVS_LIST.
    void SetReportStyle(bool report);
    bool IsReportStyle() const;

    // The selected items in list order (of the rows listed so far).
    std::vector<const CFileItem*> SelectedItems() const;
    std::vector<int> SelectedRows() const;
    // Every file of the folder: a listing under way is finished first.
    void SelectAll();
    void SelectRows(const std::vector<int>& rows);

    // Lists a folder pair of the hints.
    void ShowFolder(const TextPair& pair);

protected:
    // The item a double click hit; none: nothing.
    virtual void OnDoubleClick(int row) {}
    virtual void FillMenu(QMenu& menu) {}
    bool eventFilter(QObject* watched, QEvent* event) override;

    CZorvelDoc& m_doc;

private:
    void ShowMenu(const QPoint& global);

    CFileListModel* m_model;
    CListViewEx* m_report;
    QListView* m_list;
    QStackedLayout* m_stack;
};

class CFinpView : public CFileView, public CDocObserver {
    Q_OBJECT
public:
    CFinpView(CZorvelDoc& doc, QWidget* parent = nullptr);
    ~CFinpView() override;

    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    // The first listing: the output and then the input folder are announced to the trees.
    void OnInitialUpdate();

    // The selected names (bytes on disk) after finishing the listing and telling the document
    // the input folder and pattern; empty when none is selected.
    std::vector<std::string> GetSelectedFileNames();
    // 32801: the selection becomes rows.
    void OnSelect();
    // 32805 and the field items: two rows per image, in field order 1 (1,2) or -1 (2,1).
    void OnSelectFields(int order);
    // The commands of the main menu and tool bars on a command map.
    void RegisterCommands(CCommandMap& map);

    // ----- batch runs (one at a time; while one goes the user reaches its progress dialog and
    // the main window's menu bar, whose one enabled command ends the program)
    // 32807: the selection converted, the document's open sources closed and reopened around.
    void OnConvert();
    // The conversion of `names`; `after` runs when it has ended (or did not start).
    void ConvertFiles(std::vector<std::string> names, std::function<void()> after = {});
    // 33080-33087: calculation of the point files of the selection with a pane of `kind`.
    void CalculateFiles(int kind);
    // 33098/33099 (0 measurement), 33110/33111 (1 cut-out), 33116/33117 (2 FFT).
    void RunBatchOnSelection(int mode);
    void AnalyzeFiles(std::vector<std::string> names, int mode, std::function<void()> after);
    bool BatchRunning() const;
    // A run still going ends now, without finishing its file in hand, and what it changed is
    // put back: the main window before the panes and the document the run uses go, the list
    // itself before its runner goes. (The close stops a run as its 中止 does and waits for it:
    // see CDialogBatchProgress::Run.)
    void EndBatchRun();
    // A multi-page TIFF or movie stands for its frames; false stops the run (said why).
    bool OpenBatchInput(std::vector<std::string>& names, const char* oneMovieMessage);
    CDialogBatchProgress* ProgressDialog() const { return m_dlgProgress; }
    CBatchRunner* Runner() const { return m_runner.get(); }

    int m_bBusy = 0;
    int m_nSelected = 0;
    // Kept conversion settings: trail kind (1 bright, -1 dark, 0 none), division. The first
    // conversion over more than 50 files offers divisions of 50.
    int m_nTrailKind = 0;
    int m_nFramesPerDivision = 50;
    int m_bDivision = 0;
    int m_bOutputEachDivision = 0;
    // The alignment point of trimmed and placed frames ("配置のオプション"), kept between runs.
    int m_nAlignPoint = CArrangeOptions{}.alignPoint;

protected:
    void FillMenu(QMenu& menu) override;

private:
    // Runs the runner with the progress dialog; `after` follows its end.
    void StartRun(std::function<void()> after);
    // The batch items of pop-up menu 245.
    void FillBatchMenu(QMenu& menu);

    CDialogBatchProgress* m_dlgProgress = nullptr;
    std::unique_ptr<CBatchRunner> m_runner;
    std::unique_ptr<CBatchSequenceLink> m_fileStep;
    std::unique_ptr<CBatchCalcDocLink> m_calcLink;
};

class CFoutView : public CFileView, public CDocObserver, public COutputHost {
    Q_OBJECT
public:
    CFoutView(CZorvelDoc& doc, QWidget* parent = nullptr);
    ~CFoutView() override;

    void OnUpdate(CDocObserver* sender, int hint, const HintPayload& payload) override;
    COutputCommands& Commands() { return m_commands; }
    void RegisterCommands(CCommandMap& map);

    // COutputHost
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& workingFolder) override;
    std::string MimeType(const std::string& path) override;
    bool BrowseForExternalProgram(std::string& path, std::string& folder,
                                  const std::string& exeName) override;
    void OpenPointFile(const std::string& path, int addLoadMode) override;
    std::optional<double> AskAviRate(const std::string& path, const std::string& info) override;
    bool StartOpener(const std::string& opener, const std::vector<std::string>& arguments,
                     const std::string& workingFolder,
                     std::function<void(OpenerNews)> news) override;
    // How long an opener may run before it counts as running the file's program itself.
    void SetOpenerGrace(int ms) { m_nOpenerGraceMs = ms; }

protected:
    void OnDoubleClick(int row) override;
    void FillMenu(QMenu& menu) override;

private:
    COutputCommands m_commands;
    int m_nOpenerGraceMs = 2000;
};

#pragma once
// The saved state of the point document (rows, parameter record, file names and marks) and
// the commands that read and write its files: point files (open, add, save, save as, split
// save, the close question), parameter files and placement files.
//
// CZorvelDoc derives from this class and adds figures, image sources and views. What these
// commands need of those goes through the protected hooks below, which do nothing here:
// update broadcasts, the pane commit, the figure lists, the reference drawings and the
// application's folder histories and recent-file list.
//
// Folders are kept with a trailing '/'.

#include "document/ParamRecord.h"
#include "document/PlacementFile.h"
#include "document/PointFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kNewPointFileName = "新規.zvh";
inline constexpr const char* kDefaultCfgName = "Defalt.cfg";
inline constexpr const char* kDefaultRefName = "Figures.ref";
inline constexpr const char* kPointFileFilter =
    "Point  files(*.zvh)|*.zvh|Point files(*.pnt)|*.pnt|All Files(*.*)|*.*||";
inline constexpr const char* kParameterFileFilter =
    "Parameter files(*.cfg)|*.cfg|All Files(*.*)|*.*||";
inline constexpr const char* kRefFileFilter =
    "Reference drawing files(*.ref)|*.ref|All Files(*.*)|*.*||";

// The name of part `part` (from 1) of a split into `files` point files: title, '-', the part
// number with as many digits as `files` has, '.', extension.
std::string SplitPartName(const std::string& title, const std::string& ext, int part, int files);

class CPointDocument {
public:
    CPointDocument();
    virtual ~CPointDocument() = default;
    CPointDocument(const CPointDocument&) = delete;
    CPointDocument& operator=(const CPointDocument&) = delete;

    // ----- modified state
    // True unless rows are being added (load modes 1 and 2) when a point, header or edit mark
    // is set; the parameter-file mark does not count.
    bool IsModified() const;
    void SetModifiedFlag(int value) { m_bModifiedFlag = value; }
    void SetPointModified(int value);
    void SetHeaderModified(int value);
    void SetCfgModified(int value);
    // The edit mark: whether the rows differ from those read or last saved, in their order
    // (rows cut, pasted, copied in, added, sorted) or in a value the list edits (numbers, field
    // labels, names, comments). Compared anew after every command that changes rows, whatever
    // edits and undos came before: the mark never stands for a count of edits that other edits
    // could cancel. UpdateEditMark compares every row; after a command that changes the order
    // or writes into rows without EditRowValue, it is the one to call.
    void UpdateEditMark();
    // One row's number, field label, name or comment changed by `edit`: the mark follows from
    // that row alone, without a pass over every row.
    template <class Edit>
    void EditRowValue(CRowRecord& row, Edit&& edit)
    {
        const bool was = row.DiffersFromSaved();
        edit(row);
        RowValueEdited(was, row.DiffersFromSaved());
    }

    // ----- lifecycle
    // Deletes every row; nothing keeps pointing at them (ForgetRows) and the saved order is
    // emptied.
    virtual void DeleteContents();
    // The new-document state of the rows, numbers, names and marks.
    virtual bool OnNewDocument();
    // Point file question, parameter file question, reference drawing question.
    bool CanCloseFrame();

    // ----- point files
    // Reads a point file in the current load mode; true when its rows are in the document.
    // A refused or unreadable file leaves the document as it was.
    virtual bool OnOpenDocument(const std::string& path);
    // The open path of the commands: mode 0 asks the save question first; the mode is reset
    // to 0 afterwards.
    bool OpenDocumentFile(const std::string& path, int loadMode);
    void OnOpenPointFile();
    void OnAddPointFile();
    void OnAddPointFileWithCfg();
    // The batch read: replaces the rows with the file's, parameters into `record`; the file's
    // name and folder stand as the point file's until the batch puts its own back. 1 when rows
    // were read.
    int ReadPointFileRows(const std::string& path, CParamRecord& record, const ParamKey* table);

    // Writes the rows (the document's when null) under `path`; with `report` the success is
    // reported and the document is named after the file. 1 written, 0 after a reported failure.
    // Without `report` (a split part) the rows' reference files are copied beside the written
    // file and stay where the document finds them.
    int WritePointFile(const std::string& path, const std::vector<CRowRecord*>* rows, int report);
    void OnSavePointFile();
    void OnSavePointFileAs();
    bool SaveModified();
    bool SaveModifiedReference();

    // Split save
    int PartitionRows(std::vector<CRowRecord*>& imageRows, std::vector<CRowRecord*>& itemRows);
    // 0 when the file does not exist or the user agreed to overwrite it, 1 otherwise.
    int ConfirmOverwrite(const std::string& name, const std::string& folder);
    void OnSplitSave();

    // ----- placement files
    // Reads a placement file into m_placements; the number of points, 0 after a reported
    // failure (the old placements then stay).
    int ImportXYDataFile(const std::string& path, int reference, int convert);

    // ----- parameter files
    void OnReadParameterFile();
    int ReadParameterFile(const std::string& path);
    int ReadParameterLines(const std::string& path, CParamRecord& record, const ParamKey* table);
    void OnSaveParameterFile();
    void OnSaveParameterFileAs();
    int WriteParameterFile(const std::string& path);
    int SaveParameterFileModified();

    // ----- accessors
    CParamRecord& GetParamRecord() { return m_params; }
    const std::string& GetPointFileName() const { return m_strPointName; }
    const std::string& GetImageFolder() const { return m_strPointDir; }
    const std::string& GetFileListFolder() const { return m_strInputDir; }
    std::string GetRefFolder() const { return m_strRefDir; }
    // Rows as pointers in list order.
    std::vector<CRowRecord*> RowPointers() const;

    // ----- data
    RowList m_rowList;
    // The rows read or last saved, in their order (CRowRecord::Identity); their values are the
    // rows' saved ones.
    std::vector<std::uint64_t> m_savedRows;
    CParamRecord m_params;
    // The parameter values the document holds (box and chain tracing switches ...).
    CDocParams m_docParams;

    std::string m_strPointDir;
    std::string m_strCfgDir;
    std::string m_strPointName = kNewPointFileName;
    std::string m_strCfgName = kDefaultCfgName;
    std::string m_strCfgTitle = kDefaultCfgName;
    std::string m_strPointPath;
    std::string m_strCfgPath;
    std::string m_strRefName = kDefaultRefName;
    std::string m_strRefTitle;
    std::string m_strRefPath;
    std::string m_strRefDir;
    std::string m_strInputDir;
    std::string m_strInputFilter = "*.*";
    // How the point file and the parameter file last read stored their text: a file read as
    // UTF-8 is saved as UTF-8, a CP932 one as CP932 while its text fits.
    platform::TextEncoding m_pointEncoding = platform::TextEncoding::Cp932;
    platform::TextEncoding m_cfgEncoding = platform::TextEncoding::Cp932;
    // The document stands for the point file m_strPointPath: it was read from it or saved as it.
    // A new document stands for none, though it bears a name and a path.
    bool m_bStandsForFile = false;

    int m_bPointModified = 0;
    int m_bHeaderModified = 0;
    int m_bCfgModified = 0;
    // The edit mark (UpdateEditMark).
    int m_bRowsEdited = 0;
    int m_bTitleDirty = 0;
    int m_bModifiedFlag = 0;
    // 1 or 2 while point files are added, 3 during the batch read
    int m_nLoadMode = 0;
    int m_bCloseNoSave = 0;

    // Placement points of the image-sequence run and the next one to take.
    std::vector<Vec2> m_placements;
    int m_nPlacementIndex = 0;

protected:
    // ----- hooks for the document object
    // A parameter line was read (the image view becomes the active view).
    virtual void ActivateImageView() {}
    // Rows from `first` to the end were appended (two special rows included).
    virtual void OnRowsLoaded(std::size_t first) {}
    // The rows were replaced by a read in load mode 0.
    virtual void OnRowsReplaced() {}
    // Before the parameter lines of a point file are written (the row list stores its top
    // row into the parameters).
    virtual void BeforePointFileWrite() {}
    // The shown tool pane's edits go into m_params.
    virtual void CommitPaneParams() {}
    // Before placements are converted with `scale` (the panes commit their values).
    virtual void BeforePlacementConversion() {}
    // A parameter file was read: the panes reload their parameters.
    virtual void OnParameterFileRead() {}
    // The reference figure of placements: the last figure of the first non-empty list of
    // "L-Ref", "T-Ref" (image layer) and "T-RefRef" (reference layer).
    virtual std::optional<PlacementReference> FindPlacementReference() const { return {}; }
    // Reference drawings: unsaved edits, writing them, forgetting the edits.
    virtual bool HasReferenceEdits() const { return false; }
    virtual bool WriteReferenceDrawings(const std::string& path) { return false; }
    virtual void ClearReferenceUndo() {}
    // The application's lists.
    virtual void AddToRecentFileList(const std::string& path) {}
    virtual void PromoteRefFolder(const std::string& folder) {}
    // The input file pattern changed ("*.bmp" ...): the pattern index follows it.
    virtual void SelectInputPattern(const std::string& pattern) {}
    // The application's load-report flag: a successful point-file read is reported while on.
    virtual bool LoadReportOn() const { return m_bLoadReport; }
    virtual void SetLoadReport(bool on) { m_bLoadReport = on; }
    // Every holder of row pointers and row indices lets go of the rows: all of them are about
    // to be deleted.
    virtual void ForgetRows() {}
    // The same for the row at `index` of m_rowList, which is about to be deleted (it is the
    // last row).
    virtual void ForgetRow(const CRowRecord* row, std::size_t index) {}
    // Removes the special rows "Select Image" and "No. Intval" from the end of the list.
    void RemoveTrailingSpecialRows();
    // The file-exists question, with the backup choice, of a save in place: asked about the file
    // `path` that is written (a parameter or reference file can lie outside the folder the
    // document names for it since a Save As); true when it may be written.
    bool ConfirmOverwriteOf(const std::string& path);
    // Whether the parameter or reference-drawing file the document stands for may be saved
    // over: a file deleted since it was read (or never written) is not written, and nothing is
    // offered in its place (no dialog, no word).
    static bool CanSaveOver(const std::string& path);
    // The reference-drawing file was moved to `path` (with the point file into its folder):
    // the document names it there, so that its next save writes it in place.
    void FollowMovedReference(const std::filesystem::path& path);

private:
    // The point-file open dialog with `title`, then the open in `loadMode`.
    void OpenPointFileWithDialog(const char* title, int loadMode);
    // The rows as they stand are the saved ones: the order, and each row's values.
    void TakeSavedRows();
    void RowValueEdited(bool was, bool now);
    void SetEditMark(bool edited);
    void ClearSaveMarks();
    // False, after saying so, when the image folder cannot be written into a point file; `path`
    // names the file not saved. Asked before any dialog that could rename the file.
    bool CanWriteImageFolder(const std::string& path);
    // The reader's part for the document: names by load mode and the success report.
    std::optional<PointFileContent> ReadPointFileFor(const std::string& path, CParamRecord& record,
                                                     const ParamKey* table);
    // An Image_file_path read from a file, a relative one taken from `baseDir` (with its slash).
    std::string ResolveImageFolder(const std::string& value, const std::string& baseDir) const;
    void AppendSpecialRows(int lastNumber);
    // The save-as dialog of parameter files and the write, without the question before it.
    // With `adopt` the written file becomes the parameter file. True when a file was written.
    bool SaveParameterFileUnderName(bool adopt = false);
    // The current parameter file is a point file: says so and offers to save the parameters
    // as a parameter file instead. True when they were written.
    bool SaveParametersInsteadOfPointFile();

    bool m_bLoadReport = true;
    // Found by the last UpdateEditMark: the rows stand in another order than the saved ones,
    // or other rows stand; else how many of them differ from their saved values. While the
    // order is the saved one the list holds exactly the saved rows, so this count, kept by
    // each edited row's state before and after (EditRowValue), stays exact.
    bool m_bOrderDiffers = false;
    std::size_t m_nRowsDiffering = 0;
};

/*
 * Keeps a measurement's row list and parameter record, and opens, adds to, saves and splits point
 * files, reads and writes parameter files and imports placement files. Edits are tracked against a
 * snapshot of row identities taken by TakeSavedRows: UpdateEditMark compares the whole list and
 * RowValueEdited keeps a running count of differing rows. IsModified joins that with the point and
 * header flags. m_nLoadMode, set by OpenDocumentFile and ReadPointFileRows, decides which names
 * and parameters ReadPointFileFor and OnOpenDocument take from a read file. WritePointFile plans
 * every move of reference files first, writes the point file atomically and only then moves or
 * copies them.
 */
#include "document/PointDocument.h"

#include "document/DocumentPrompts.h"
#include "document/ParamFile.h"
#include "document/WriteReported.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Text.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <set>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::Answer;
using platform::Buttons;
using platform::Icon;

namespace {

constexpr int kQuestionBeep = 2;

std::string WithSlash(std::string dir)
{
    // An empty folder becomes "/", so every folder string this file builds ends in a slash and can
    // be joined directly with a file name.
    if (dir.empty() || dir.back() != '/')
        dir.push_back('/');
    return dir;
}

fs::path Absolute(const std::string& path)
{
    std::error_code ec;
    fs::path p = fs::absolute(fs::path(path), ec);
    // When the absolute path cannot be formed, the text comes back unchanged and unnormalized;
    // otherwise "." and ".." are folded, e.g. "d/../f.zvh" in /home/x gives "/home/x/f.zvh".
    return ec ? fs::path(path) : p.lexically_normal();
}

std::string FolderOf(const std::string& path)
{
    // Example: "/data/run/a.zvh" gives "/data/run/".
    return WithSlash(Absolute(path).parent_path().string());
}

std::string NameOf(const std::string& path)
{
    return Absolute(path).filename().string();
}

bool Exists(const std::string& path)
{
    std::error_code ec;
    // An empty path counts as missing without asking the file system, and an error while checking
    // counts as missing too.
    return !path.empty() && fs::exists(fs::path(path), ec);
}

bool SameFile(const std::string& a, const std::string& b)
{
    std::error_code ec;
    // Any error, such as one of the two paths not existing, makes the paths count as different
    // files.
    return fs::equivalent(fs::path(a), fs::path(b), ec);
}

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

Answer Ask(const std::string& text, Icon icon, Buttons buttons)
{
    platform::Beep(kQuestionBeep);
    return platform::MessageBox(text, platform::kAppCaption, icon, buttons);
}

void Inform(const std::string& text)
{
    platform::MessageBox(text, platform::kAppCaption, Icon::Information);
}

// A reference file's name as a row carries it must name a file in the folder itself.
bool IsPlainFileName(const std::string& name)
{
    // Rejecting "", ".", ".." and any slash or backslash keeps m_strRefDir + name inside the
    // reference folder.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\") == std::string::npos;
}

// Moves a file without ever replacing an existing target; across file systems it copies and
// then deletes the source.
bool MoveNoReplace(const fs::path& from, const fs::path& to)
{
    // RENAME_NOREPLACE makes the rename fail instead of overwriting an existing target.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    // The link-and-unlink fallback also refuses an existing target, because link fails when the
    // target name exists.
    if (err == EINVAL || err == ENOSYS) {
        // file systems without the no-replace rename
        if (::link(from.c_str(), to.c_str()) == 0) {
            ::unlink(from.c_str());
            return true;
        }
        err = errno;
    }
    // Any other error, an existing target included, ends the move; only a move across file systems
    // goes on to copy.
    if (err != EXDEV)
        return false;
    std::error_code ec;
    // copy_options::none makes copy_file fail when the target exists, so the copy path never
    // overwrites either.
    if (!fs::copy_file(from, to, fs::copy_options::none, ec) || ec)
        return false;
    // A source that cannot be removed is left in place; the move still counts as done because the
    // target exists.
    fs::remove(from, ec);
    return true;
}

bool CopyNoReplace(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    return fs::copy_file(from, to, fs::copy_options::none, ec) && !ec;
}

bool SameContents(const fs::path& a, const fs::path& b)
{
    std::string x, y;
    // Both files are read whole into memory; a file that cannot be read counts as different.
    return platform::ReadWholeFile(a, x) && platform::ReadWholeFile(b, y) && x == y;
}

}  // namespace

std::string SplitPartName(const std::string& title, const std::string& ext, int part, int files)
{
    // `digits` is the number of decimal digits in `files`, so parts sort by name: files 12, part 3
    // gives "title-03.ext", while files 9, part 3 gives "title-3.ext".
    int digits = 1;
    for (int n = files; n >= 10; n /= 10)
        ++digits;
    return platform::Format("%s-%0*d.%s", title.c_str(), digits, part, ext.c_str());
}

// =============================================================================================
// Modified state and lifecycle

CPointDocument::CPointDocument()
{
    std::error_code ec;
    fs::path cwd = fs::current_path(ec);
    // The process's current folder is the first folder for points, parameters and input; "/" is
    // used when it cannot be read.
    m_strPointDir = ec ? std::string("/") : WithSlash(cwd.string());
    m_strCfgDir = m_strPointDir;
    m_strPointPath = m_strPointDir + m_strPointName;
    m_strCfgPath = m_strCfgDir + m_strCfgName;
    m_strInputDir = m_strPointDir;
    // The call is qualified, so this class's version runs and the new document starts with its two
    // special rows.
    CPointDocument::OnNewDocument();
}

bool CPointDocument::IsModified() const
{
    // While an adding read (mode 1 or 2) runs, the document reports no changes. m_bCfgModified is
    // not part of this result; parameter changes are asked about by SaveParameterFileModified.
    if (m_nLoadMode == 1 || m_nLoadMode == 2)
        return false;
    return m_bPointModified || m_bHeaderModified || m_bRowsEdited;
}

void CPointDocument::SetPointModified(int value)
{
    // The title is marked dirty only on a real change; clearing the flag never calls
    // SetModifiedFlag(0).
    if (value == m_bPointModified)
        return;
    m_bPointModified = value;
    m_bTitleDirty = 1;
    if (value)
        SetModifiedFlag(1);
}

void CPointDocument::SetHeaderModified(int value)
{
    if (value != m_bHeaderModified) {
        m_bHeaderModified = value;
        if (value)
            SetModifiedFlag(1);
    }
    // Unlike SetPointModified, the title is marked dirty even when the flag already had this
    // value.
    m_bTitleDirty = 1;
}

void CPointDocument::SetCfgModified(int value)
{
    if (value != m_bCfgModified) {
        m_bCfgModified = value;
        if (value)
            SetModifiedFlag(1);
    }
    m_bTitleDirty = 1;
}

void CPointDocument::TakeSavedRows()
{
    // The identities of the rows, in list order, become what later edits are compared with;
    // MarkSaved makes each row's DiffersFromSaved start from its current values.
    m_savedRows.clear();
    m_savedRows.reserve(m_rowList.size());
    for (const auto& row : m_rowList) {
        row->MarkSaved();
        m_savedRows.push_back(row->Identity());
    }
    m_bOrderDiffers = false;
    m_nRowsDiffering = 0;
    SetEditMark(false);
}

void CPointDocument::SetEditMark(bool edited)
{
    if (static_cast<int>(edited) == m_bRowsEdited)
        return;
    m_bRowsEdited = edited ? 1 : 0;
    m_bTitleDirty = 1;
}

void CPointDocument::UpdateEditMark()
{
    const std::size_t n = m_rowList.size();
    // A list of another length differs in order at once and the loop is skipped.
    bool order = n != m_savedRows.size();
    std::size_t differing = 0;
    // The rows a few places on are asked for early, so that 10^5 rows, each an allocation of
    // its own, are not read one wait at a time. What is compared lies in the first four cache
    // lines of a row.
    constexpr std::size_t kAhead = 8;
    // The loop stops at the first row whose identity differs from the saved one; the differing
    // count it gathered up to there is then dropped.
    for (std::size_t i = 0; i < n && !order; ++i) {
        if (i + kAhead < n) {
            const char* ahead = reinterpret_cast<const char*>(m_rowList[i + kAhead].get());
            for (int line = 0; line < 4; ++line)
                __builtin_prefetch(ahead + 64 * line);
        }
        const CRowRecord& row = *m_rowList[i];
        order = row.Identity() != m_savedRows[i];
        differing += row.DiffersFromSaved() ? 1 : 0;
    }
    m_bOrderDiffers = order;
    // The count is kept only when the order matches, because RowValueEdited ignores counts while
    // the order differs.
    m_nRowsDiffering = order ? 0 : differing;
    SetEditMark(order || differing > 0);
}

void CPointDocument::RowValueEdited(bool was, bool now)
{
    // Rows in another order, or other rows, differ whatever their values.
    if (m_bOrderDiffers)
        return;
    // A count that would go below zero, or a list of another length than the saved one, was
    // changed without a compare: compare every row.
    if ((was && !now && m_nRowsDiffering == 0) || m_rowList.size() != m_savedRows.size()) {
        UpdateEditMark();
        return;
    }
    if (was != now)
        m_nRowsDiffering = now ? m_nRowsDiffering + 1 : m_nRowsDiffering - 1;
    SetEditMark(m_nRowsDiffering > 0);
}

void CPointDocument::ClearSaveMarks()
{
    m_bHeaderModified = 0;
    // Only the point and header flags are cleared; the parameter file's own flag is left as it is.
    m_bPointModified = 0;
    // What was written is what the next edits are compared with: a row edited before the save
    // and again after it differs, and one put back as it was before the save differs too.
    TakeSavedRows();
    m_bTitleDirty = 1;
}

void CPointDocument::DeleteContents()
{
    // ForgetRows runs while the rows still exist, before the list and the snapshot are cleared.
    ForgetRows();
    m_savedRows.clear();
    m_rowList.clear();
    m_bOrderDiffers = false;
    m_nRowsDiffering = 0;
}

bool CPointDocument::OnNewDocument()
{
    m_strPointName = kNewPointFileName;
    m_strPointPath = m_strPointDir + m_strPointName;
    m_strRefDir.clear();
    m_pointEncoding = platform::TextEncoding::Cp932;
    m_bStandsForFile = false;
    DeleteContents();
    m_params.m_nRenumberBase = 0;
    m_params.m_nNextNumber = 0;
    m_params.m_nNumberStep = 1;
    // A new document holds only the select row, numbered with the next number 0, and the interval
    // row, holding the step 1.
    m_rowList.push_back(std::make_unique<CRowRecord>(kRowKindSelect, std::string(kSelectImageName),
                                                     m_params.m_nNextNumber, std::string()));
    m_rowList.push_back(std::make_unique<CRowRecord>(kRowKindInterval, std::string(kIntervalName),
                                                     m_params.m_nNumberStep, std::string()));
    // The two rows are taken as saved, so a fresh document reports no changes.
    TakeSavedRows();
    m_bHeaderModified = 0;
    m_bPointModified = 0;
    m_bTitleDirty = 1;
    return true;
}

bool CPointDocument::CanCloseFrame()
{
    // The questions are asked in the order point file, parameter file, reference drawings; a
    // cancel or failure at one stops the later ones.
    return SaveModified() && SaveParameterFileModified() != 0 && SaveModifiedReference();
}

std::vector<CRowRecord*> CPointDocument::RowPointers() const
{
    std::vector<CRowRecord*> rows;
    rows.reserve(m_rowList.size());
    for (const auto& row : m_rowList)
        rows.push_back(row.get());
    return rows;
}

void CPointDocument::AppendSpecialRows(int lastNumber)
{
    // The select row gets the number after the last one read. Example: last number 40, step 2
    // gives next number 42 on the select row, and the interval row holds 2.
    m_params.m_nNextNumber = m_params.m_nNumberStep + lastNumber;
    m_rowList.push_back(std::make_unique<CRowRecord>(kRowKindSelect, std::string(kSelectImageName),
                                                     m_params.m_nNextNumber, std::string()));
    m_rowList.push_back(std::make_unique<CRowRecord>(kRowKindInterval, std::string(kIntervalName),
                                                     m_params.m_nNumberStep, std::string()));
}

void CPointDocument::RemoveTrailingSpecialRows()
{
    // At most two special rows are removed, and only from the end. An adding read then appends its
    // rows before the fresh pair that AppendSpecialRows adds.
    for (int k = 0; k < 2 && !m_rowList.empty() && m_rowList.back()->IsSpecialRow(); ++k) {
        ForgetRow(m_rowList.back().get(), m_rowList.size() - 1);
        m_rowList.pop_back();
    }
}

// =============================================================================================
// Point file reading

std::optional<PointFileContent> CPointDocument::ReadPointFileFor(const std::string& path,
                                                                 CParamRecord& record,
                                                                 const ParamKey* table)
{
    // The file is read into `record` and the document's held values; a refused file returns before
    // any name or folder of the document changes.
    std::optional<PointFileContent> content = ReadPointFile(path, record, m_docParams, table);
    if (!content)
        return std::nullopt;
    const std::string name = NameOf(path);
    const std::string dir = FolderOf(path);
    // Mode 0 (open) takes the file's name and folder for the point, parameter and reference files.
    // Mode 2 takes only the parameter title and folder. Mode 3 takes only the point name, and mode
    // 1 takes nothing.
    switch (m_nLoadMode) {
        case 0:
            m_strPointName = name;
            m_strCfgTitle = name;
            m_strPointPath = Absolute(path).string();
            m_strPointDir = dir;
            m_strRefDir = dir;
            m_strCfgDir = dir;
            m_pointEncoding = content->encoding;
            m_bStandsForFile = true;
            PromoteRefFolder(dir);
            break;
        case 2:
            m_strCfgTitle = name;
            m_strCfgDir = dir;
            break;
        case 3:
            m_strPointName = name;
            break;
        default:
            break;
    }
    if (LoadReportOn())
        Inform(platform::Format(
            "データ読み込み正常終了\n%d lines in\n<%s>\n\n%d lines into ListView\n",
            content->lineCount, path.c_str(), static_cast<int>(content->rows.size())));
    // The image view is brought forward only when the file held parameter lines.
    if (content->parameterLines > 0)
        ActivateImageView();
    return content;
}

std::string CPointDocument::ResolveImageFolder(const std::string& value,
                                               const std::string& baseDir) const
{
    std::string v = value;
    // Backslashes become slashes before the cases below are chosen; an empty folder comes back as
    // the empty text.
    std::replace(v.begin(), v.end(), '\\', '/');
    if (v.empty())
        return value;
    std::string resolved;
    if (v.rfind("./", 0) == 0) {
        // Example: base "/data/run/" and "./img" give "/data/run/img/".
        resolved = baseDir + v.substr(2);
    } else if (v.rfind("../", 0) == 0) {
        // A base folder of four characters or fewer returns the folder text exactly as written,
        // backslashes included.
        if (baseDir.size() <= 4)
            return value;
        // The trailing slash is dropped and everything after the last remaining slash is cut, so
        // base "/data/run/" and "../img" give "/data/img/".
        std::string parent = baseDir.substr(0, baseDir.size() - 1);
        parent.erase(parent.rfind('/') + 1);
        resolved = parent + v.substr(3);
    } else if (v.size() >= 2 && std::isalpha(static_cast<unsigned char>(v[0])) && v[1] == ':') {
        // A drive of the other system: the images are looked for in the base folder.
        resolved = baseDir;
    } else if (v[0] == '/') {
        resolved = v;
    } else {
        // Any other relative name is joined to the base folder, e.g. "img" gives "/data/run/img/".
        resolved = baseDir + v;
    }
    return WithSlash(resolved);
}

bool CPointDocument::OnOpenDocument(const std::string& path)
{
    CParamRecord temp;
    // The file is read into a temporary record first, so a refused file leaves the document's
    // parameters and rows as they were.
    std::optional<PointFileContent> content = ReadPointFileFor(path, temp, PointFileKeyTable);
    if (!content)
        return false;

    const int mode = m_nLoadMode;
    // An open replaces all rows; an adding read keeps the current rows and removes only the
    // trailing special rows.
    if (mode == 0)
        DeleteContents();
    else
        RemoveTrailingSpecialRows();

    if (mode == 0 || mode == 2) {
        // A relative image folder is taken from the document's point folder: after an open the
        // file's own; in an adding read still the document's, where its rows' images are. It is
        // resolved once (a folder name may hold a backslash). An open compares it resolved, so
        // that reopening a file is no change; an adding read compares it as written, so that a
        // relative one always counts and sets the input folder back to the document's own (the
        // input tree may have been moved since).
        const bool folderWrittenOther = temp.Image_file_path != m_params.Image_file_path;
        temp.Image_file_path = ResolveImageFolder(temp.Image_file_path, m_strPointDir);
        int changed = mode == 2 && folderWrittenOther;
        // Each group is copied with |=, not ||, so every group is copied even after an earlier one
        // reported a change.
        changed |= m_params.CopyChangedValues(temp);
        changed |= m_params.CopyTrackingValues(temp);
        changed |= m_params.CopyLevelValues(temp);
        changed |= m_params.CopyToneValues(temp);
        // The fifteen text members are compared and copied one by one here, each change counting
        // as a parameter change.
        for (auto member : {&CParamRecord::Data_file_name, &CParamRecord::Data_file_path,
                            &CParamRecord::Data_file_ext, &CParamRecord::Output_file_name,
                            &CParamRecord::Output_file_path, &CParamRecord::Output_file_ext,
                            &CParamRecord::Processed_file_name, &CParamRecord::Processed_file_path,
                            &CParamRecord::Processed_file_ext, &CParamRecord::NEXUS_drive_1,
                            &CParamRecord::NEXUS_drive_2, &CParamRecord::NEXUS_drive_3,
                            &CParamRecord::Image_file_name, &CParamRecord::Image_file_path,
                            &CParamRecord::Image_file_ext}) {
            if (m_params.*member != temp.*member) {
                m_params.*member = temp.*member;
                changed = 1;
            }
        }
        // This also copies the renumber base and next number, but both are set again below, from
        // the first row and by AppendSpecialRows.
        changed |= m_params.CopyReaderValues(temp);
        // An open gives the file's own image folder even when the parameters did not change:
        // the input tree may have been moved to another folder since, and the row list takes
        // the image folder from the input folder when it shows the new rows.
        if (changed || mode == 0) {
            m_strInputDir = m_params.Image_file_path;
            // Example: Image_file_ext "TIF" gives the filter "*.tif".
            m_strInputFilter = "*." + Lower(m_params.Image_file_ext);
            SelectInputPattern(m_strInputFilter);
        }
        if (changed) {
            SetCfgModified(1);
            // An adding read with parameters also changes the point file's header, so the header
            // is marked modified too; an open marks only the parameter file.
            if (mode == 2)
                SetHeaderModified(1);
        }
    }

    // `first` is the index of the first added row, which OnRowsLoaded receives in an adding read.
    const std::size_t first = m_rowList.size();
    const bool anyRead = !content->rows.empty();
    for (auto& row : content->rows)
        m_rowList.push_back(std::move(row));
    // The renumber base is the number of the list's first row when the file gave rows, and 0 when
    // it gave none, even if earlier rows remain.
    m_params.m_nRenumberBase = anyRead ? m_rowList.front()->m_nNumber : 0;
    AppendSpecialRows(content->lastNumber);

    if (mode == 0) {
        // After an open, the new list is what the file holds, so it is taken as saved; an adding
        // read instead marks the point file modified and compares the whole list.
        TakeSavedRows();
        m_bPointModified = 0;
        m_bHeaderModified = 0;
        m_bTitleDirty = 1;
        OnRowsReplaced();
    } else {
        SetPointModified(1);
        UpdateEditMark();
        OnRowsLoaded(first);
    }
    return true;
}

bool CPointDocument::OpenDocumentFile(const std::string& path, int loadMode)
{
    m_nLoadMode = loadMode;
    // The mode goes back to 0 on every way out, a throw included.
    struct ModeReset {
        int& mode;
        ~ModeReset() { mode = 0; }
    } reset{m_nLoadMode};
    // The file the document stands for, open already, is only brought forward: no question,
    // no second read, its edits kept.
    if (loadMode == 0 && m_bStandsForFile && SameFile(path, m_strPointPath))
        return true;
    // Only an open asks to save the current changes; an adding read keeps the current contents.
    // The recent-file list grows only when the read succeeded.
    bool ok = (loadMode != 0 || SaveModified()) && OnOpenDocument(path);
    if (ok)
        AddToRecentFileList(Absolute(path).string());
    return ok;
}

void CPointDocument::OpenPointFileWithDialog(const char* title, int loadMode)
{
    if (auto path =
            GetDocumentPrompts().ChooseFile(OpenFileRequest(title, kPointFileFilter, "DirHistDoc")))
        OpenDocumentFile(*path, loadMode);
}

void CPointDocument::OnOpenPointFile()
{
    OpenPointFileWithDialog("ファイル読み込み(Point file)", 0);
}

void CPointDocument::OnAddPointFile()
{
    OpenPointFileWithDialog("追加読み込み(Point data only)", 1);
}

void CPointDocument::OnAddPointFileWithCfg()
{
    OpenPointFileWithDialog("追加読み込み(Point data & cfg)", 2);
}

int CPointDocument::ReadPointFileRows(const std::string& path, CParamRecord& record,
                                      const ParamKey* table)
{
    // Rows are read for a batch run: the list is cleared, and mode 3 makes ReadPointFileFor take
    // only the file's name, with the load report turned off.
    DeleteContents();
    // The file being read names the rows measured (the list progress dialog's file line) and,
    // with its folder, the result files' headers; the batch puts the document's own name and
    // folder back after the run.
    m_strPointName = NameOf(path);
    m_strPointDir = FolderOf(path);
    m_strPointPath = Absolute(path).string();
    m_nLoadMode = 3;
    SetLoadReport(false);
    std::optional<PointFileContent> content = ReadPointFileFor(path, record, table);
    m_nLoadMode = 0;
    // A refused file and a file without rows both return 0, and no special rows are appended to
    // the list.
    if (!content || content->rows.empty())
        return 0;
    // The image folder a file names is taken as the document takes it when it opens the file.
    for (const ParamKey* key = table; key && key->name; ++key)
        if (std::string_view(key->name) == "Image_file_path") {
            record.Image_file_path = ResolveImageFolder(record.Image_file_path, FolderOf(path));
            break;
        }
    for (auto& row : content->rows)
        m_rowList.push_back(std::move(row));
    return 1;
}

// =============================================================================================
// Point file writing

bool CPointDocument::CanWriteImageFolder(const std::string& path)
{
    // A folder read from a file (a relative one resolved against a folder with ']' in it) could
    // still be one the file cannot hold; written, it would be read back as another folder.
    if (PointFileHoldsImageFolder(m_params.Image_file_path))
        return true;
    platform::MessageBox(
        platform::Format("画像フォルダ\n  %s\nの名前はデータファイルに正しく保存できません"
                         "（ ] \\ や改行などを含みます）。\n%s\nは保存しませんでした。\n",
                         platform::RepairUtf8(m_params.Image_file_path).c_str(), path.c_str()),
        platform::kAppCaption, Icon::Warning);
    return false;
}

int CPointDocument::WritePointFile(const std::string& path, const std::vector<CRowRecord*>* rows,
                                   int report)
{
    if (!CanWriteImageFolder(path))
        return 0;
    // Without a row list of its own, the whole list is written, special rows included.
    const std::vector<CRowRecord*> list = rows ? *rows : RowPointers();
    // Without a reference folder (a new document) there is nothing to move.
    const bool refFolderChanged = !m_strRefDir.empty() && m_strPointDir != m_strRefDir &&
                                  !SameFile(m_strPointDir, m_strRefDir);
    // A file the document does not take the name of (a split part) gets copies of the
    // reference files: the document and every other part still name the originals.
    const bool copyRefs = report == 0;

    BeforePointFileWrite();
    platform::WaitCursor wait;

    // Plan the moves of reference files into the new folder; nothing moves before the point
    // file is safely written.
    struct Move {
        CRowRecord* row;
        fs::path from;
        fs::path to;
        std::string newName;  // empty when the row keeps its name
    };
    // The document's own reference-drawing file, when a row names it: it is looked for under
    // its new name once moved.
    const fs::path ownRef = m_strRefPath.empty() ? fs::path() : Absolute(m_strRefPath);
    std::vector<Move> moves;
    // One entry per written row: empty keeps the row's name, and "*|" followed by a file name
    // replaces it in the written text.
    std::vector<std::string> overrides(list.size());
    std::vector<std::string> missing;
    // A source named by several rows is moved or copied once; later rows reuse its target.
    // `takenTargets` holds the names already planned in this write.
    std::map<std::string, std::string> targetOfSource;
    std::set<std::string> takenTargets;
    if (refFolderChanged) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            CRowRecord* row = list[i];
            if (!row->IsReferenceFileRow())
                continue;
            // `rest` drops the first two characters of the row's name, leaving the file name
            // looked for in the reference folder.
            const std::string rest = row->m_strName.substr(2);
            if (!IsPlainFileName(rest))
                continue;
            const std::string source = m_strRefDir + rest;
            if (auto it = targetOfSource.find(source); it != targetOfSource.end()) {
                if (it->second != rest)
                    overrides[i] = "*|" + it->second;
                // A row naming a source already planned gets a move with no source, so only its
                // name may be reset after the first row's file has moved.
                moves.push_back({row, {}, {}, overrides[i]});
                continue;
            }
            if (!Exists(source)) {
                // A missing source is only reported after the write; its row is written with its
                // name unchanged.
                missing.push_back(source);
                continue;
            }
            // A copy made for an earlier part is taken again rather than copied once more.
            auto free = [&](const std::string& name) {
                if (takenTargets.count(name))
                    return false;
                // A name is free when no row has planned it yet and no file has it, or, when
                // copying for a split part, when the file there has the same contents (a copy made
                // for an earlier part).
                return !Exists(m_strPointDir + name) ||
                       (copyRefs && SameContents(source, m_strPointDir + name));
            };
            std::string target = rest;
            if (!free(target)) {
                target.clear();
                // The names fig_0000.ref to fig_9999.ref are tried in order. Example: "a.ref"
                // taken and fig_0000.ref free gives the row "*|fig_0000.ref".
                for (int k = 0; k < 10000 && target.empty(); ++k) {
                    std::string candidate = platform::Format("fig_%04d.ref", k);
                    if (free(candidate))
                        target = candidate;
                }
                // When all ten thousand names are taken, the box is shown and the row gets no
                // move; its name is written as before.
                if (target.empty()) {
                    platform::MessageBox(platform::Format(
                        "移動先ディレクトリー：\n  %s\nに同名のファイル\n  %s\nがあります。\n"
                        "ref file の関連づけを解除しますので、\n必要に応じて再設定してください。\n",
                        m_strPointDir.c_str(), rest.c_str()));
                    continue;
                }
                overrides[i] = "*|" + target;
            }
            takenTargets.insert(target);
            targetOfSource[source] = target;
            // A target that exists here can only be an identical earlier copy, since in move mode
            // a free name never exists.
            if (Exists(m_strPointDir + target))  // the same file, copied before
                moves.push_back({row, {}, {}, overrides[i]});
            else
                moves.push_back({row, source, m_strPointDir + target, overrides[i]});
        }
    }

    std::vector<const CRowRecord*> constRows(list.begin(), list.end());
    PointFileText text = BuildPointFileText(m_params, m_docParams, constRows, &overrides);
    // The point file is written atomically in the document's text encoding before any reference
    // file moves; when the write fails, nothing has been moved or copied.
    if (!platform::AtomicWrite(path, platform::EncodeText(text.text, nullptr, m_pointEncoding))) {
        platform::ReportSaveFailure(path);
        return 0;
    }

    std::string failures;
    for (const Move& m : moves) {
        // A planned move without a source always counts as done.
        const bool ok = m.from.empty() ||
                        (copyRefs ? CopyNoReplace(m.from, m.to) : MoveNoReplace(m.from, m.to));
        if (ok) {
            // Row names change only when files are moved; copies for a split part leave the
            // document's rows naming the originals.
            if (!copyRefs && !m.newName.empty())
                m.row->ResetName(m.newName);
            // When the moved file is the document's own reference-drawing file, the document
            // follows it to its new path.
            if (!copyRefs && !m.from.empty() && Absolute(m.from.string()) == ownRef)
                FollowMovedReference(m.to);
        } else {
            failures += platform::Format("  %s\n→ %s\n", m.from.c_str(), m.to.c_str());
        }
    }
    if (!missing.empty()) {
        std::string names;
        for (const auto& name : missing)
            names += "  " + name + "\n";
        platform::MessageBox(
            "参照ファイルが見つかりません。\n" + names + "これらの行はそのまま保存しました。\n",
            platform::kAppCaption, Icon::Warning);
    }
    if (!failures.empty())
        platform::MessageBox(copyRefs ? "参照ファイルをコピーできませんでした。\n" + failures +
                                            "必要に応じて手作業でコピーしてください。\n"
                                      : "参照ファイルを移動できませんでした。\n" + failures +
                                            "必要に応じて手作業で移動してください。\n",
                             platform::kAppCaption, Icon::Warning);

    // With `report` set, the document takes the written file as its own. Its reference folder
    // becomes the point folder, where the moved reference files now are.
    if (report) {
        Inform(platform::Format("データ書き込み正常終了\n%d lines in\n%s\n", text.lineCount,
                                path.c_str()));
        m_strPointName = NameOf(path);
        m_strCfgTitle = m_strPointName;
        m_strPointPath = Absolute(path).string();
        m_strPointDir = FolderOf(path);
        m_strRefDir = m_strPointDir;
        m_strCfgDir = m_strPointDir;
        m_bStandsForFile = true;
        PromoteRefFolder(m_strPointDir);
    }
    return 1;
}

void CPointDocument::OnSavePointFile()
{
    // The panes' values go into the parameters first, so both the modified check and the written
    // file see them.
    CommitPaneParams();
    if (!IsModified() &&
        Ask(platform::Format("このファイル\n%s\nはまだ更新されていませんが、\n保存しますか?",
                             m_strPointPath.c_str()),
            Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    // Saving needs an existing file; a new document is sent to save-as instead.
    if (!Exists(m_strPointPath)) {
        platform::Beep(kQuestionBeep);
        platform::MessageBox(platform::Format(
            "このファイル\n%s\nはまだ存在しません。\nメニューの [ファイル] -> [名前を付けて保存] "
            "を実行してください。",
            m_strPointPath.c_str()));
        return;
    }
    // The image folder is checked before the overwrite question, so that question is not asked for
    // a file that will not be written.
    if (!CanWriteImageFolder(m_strPointPath) || !ConfirmOverwriteOf(m_strPointPath))
        return;
    if (WritePointFile(m_strPointPath, nullptr, 1))
        ClearSaveMarks();
}

void CPointDocument::OnSavePointFileAs()
{
    CommitPaneParams();
    if (!IsModified() && Ask("このファイルはまだ更新されていません。\nそれでも、保存しますか？",
                             Icon::Information, Buttons::YesNo) != Answer::Yes)
        return;
    // Refused before the dialog, whose file-exists question would be asked in vain.
    if (!CanWriteImageFolder(m_strPointPath))
        return;
    FileDialogRequest request = SaveFileRequest(kPointFileFilter, "", m_strPointName, "DirHistDoc");
    request.replaceExtension = true;
    std::optional<std::string> path = GetDocumentPrompts().ChooseFile(request);
    if (!path)
        return;
    const std::string kept = m_strPointDir;
    // The point folder is switched to the chosen one before the write so the reference-move
    // planning sees the new folder, and it is put back when the write fails.
    m_strPointDir = FolderOf(*path);
    if (WritePointFile(*path, nullptr, 1)) {
        ClearSaveMarks();
        AddToRecentFileList(Absolute(*path).string());
    } else {
        m_strPointDir = kept;
    }
}

bool CPointDocument::SaveModified()
{
    if (!IsModified() || m_bCloseNoSave)
        return true;
    // A new, unnamed document that holds only its two special rows is closed without a question.
    if (m_strPointName == kNewPointFileName && m_rowList.size() < 3)
        return true;
    Answer answer =
        Ask(platform::Format("%s\nに加えた変更を保存しますか？\n", m_strPointPath.c_str()),
            Icon::Question, Buttons::YesNoCancel);
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No)
        return true;
    if (!Exists(m_strPointPath)) {
        // The user starts the close or open again after saving under a name.
        OnSavePointFileAs();
        return false;
    }
    // The overwrite of the document's own file is confirmed before the write; a refusal keeps the
    // close or open from going on.
    if (!CanWriteImageFolder(m_strPointPath) || !ConfirmOverwriteOf(m_strPointPath))
        return false;
    if (!WritePointFile(m_strPointPath, nullptr, 1))
        return false;
    ClearSaveMarks();
    return true;
}

bool CPointDocument::SaveModifiedReference()
{
    // Nothing is asked unless there are reference edits and a reference title is shown.
    if (!HasReferenceEdits() || m_strRefTitle.empty())
        return true;
    Answer answer =
        Ask(platform::Format("%s\nに加えた変更を保存しますか？\n", m_strRefPath.c_str()),
            Icon::Question, Buttons::YesNoCancel);
    if (answer == Answer::Cancel)
        return false;
    if (answer == Answer::No)
        return true;
    // A file gone since it was read: the close is refused, without a further box.
    if (!CanSaveOver(m_strRefPath))
        return false;
    if (!ConfirmOverwriteOf(m_strRefPath) || !WriteReferenceDrawings(m_strRefPath))
        return false;
    ClearReferenceUndo();
    return true;
}

void CPointDocument::FollowMovedReference(const fs::path& path)
{
    const fs::path moved = Absolute(path.string());
    m_strRefPath = moved.string();
    m_strRefName = moved.filename().string();
    // The title follows the new name only when one was shown.
    if (!m_strRefTitle.empty())
        m_strRefTitle = m_strRefName;
    m_bTitleDirty = 1;
}

bool CPointDocument::ConfirmOverwriteOf(const std::string& path)
{
    return GetDocumentPrompts().ConfirmOverwrite(NameOf(path), FolderOf(path));
}

bool CPointDocument::CanSaveOver(const std::string& path)
{
    // Saving over a file needs only that the file exists.
    return Exists(path);
}

// =============================================================================================
// Split save

int CPointDocument::PartitionRows(std::vector<CRowRecord*>& imageRows,
                                  std::vector<CRowRecord*>& itemRows)
{
    // Fewer than 3 rows means only the special rows, so there is nothing to split and the vectors
    // are left untouched.
    if (m_rowList.size() < 3)
        return 0;
    imageRows.clear();
    itemRows.clear();
    // The last two rows, the special ones, go into neither list.
    for (std::size_t i = 0; i + 2 < m_rowList.size(); ++i) {
        CRowRecord* row = m_rowList[i].get();
        (row->IsItemRow() ? itemRows : imageRows).push_back(row);
    }
    return static_cast<int>(imageRows.size());
}

int CPointDocument::ConfirmOverwrite(const std::string& name, const std::string& folder)
{
    // The result is 1 to stop and 0 to go on: a name that does not exist yet goes on without a
    // question.
    if (!Exists(folder + name))
        return 0;
    return GetDocumentPrompts().ConfirmOverwrite(name, folder) ? 0 : 1;
}

void CPointDocument::OnSplitSave()
{
    std::vector<CRowRecord*> imageRows, itemRows;
    const int imageCount = PartitionRows(imageRows, itemRows);
    // With fewer than two image rows, splitting would give one file, so a plain save-as is
    // offered.
    if (imageCount < 2) {
        OnSavePointFileAs();
        return;
    }
    CommitPaneParams();
    // Once, before the dialog and the parts' file-exists questions.
    if (!CanWriteImageFolder(m_strPointPath))
        return;
    FileDialogRequest request;
    request.title = "Divide image data and save as...";
    request.filter = kPointFileFilter;
    request.defaultExt = "zvh";
    request.initialName = m_strPointName;
    request.okText = "保存";
    request.history = "DirHistDoc";
    request.save = true;
    std::optional<SplitDialogResult> choice = GetDocumentPrompts().ChooseSplit(request, imageCount);
    if (!choice)
        return;

    const fs::path chosen = Absolute(choice->path);
    const std::string fileName = chosen.filename().string();
    const std::string title = chosen.stem().string();
    std::string ext = chosen.extension().string();
    if (!ext.empty())
        ext.erase(0, 1);
    const std::string kept = m_strPointDir;
    m_strPointDir = FolderOf(chosen.string());
    // A row count of 0 or less puts every image row into one part, and at least one file is always
    // planned.
    const int rowsPerFile = choice->rowsPerFile > 0 ? choice->rowsPerFile : imageCount;
    const int files = std::max(choice->fileCount, 1);

    // A single file is saved like save-as: the document takes the file's name, and its point
    // folder goes back to the old one on a refusal or failure.
    if (files < 2) {
        if (ConfirmOverwrite(fileName, m_strPointDir) ||
            !WritePointFile(chosen.string(), nullptr, 1)) {
            m_strPointDir = kept;
            return;
        }
        ClearSaveMarks();
        return;
    }

    bool failed = false;
    int written = 0;
    std::string firstPath, lastPath;
    std::size_t next = 0;
    // Example: 5 image rows, 2 per file, 3 files gives parts with rows 0-1, 2-3 and 4, each
    // followed by every item row; with 4 files the fourth part writes nothing.
    for (int part = 1; part <= files; ++part) {
        // A part that the numbers leave without image rows writes no file.
        if (next >= imageRows.size())
            break;
        const std::string name = SplitPartName(title, ext, part, files);
        const std::string path = m_strPointDir + name;
        // A refused overwrite stops the remaining parts; the parts already written stay on disk.
        if (ConfirmOverwrite(name, m_strPointDir)) {
            m_strPointDir = kept;
            return;
        }
        std::size_t end = std::min(imageRows.size(), next + static_cast<std::size_t>(rowsPerFile));
        std::vector<CRowRecord*> rows(imageRows.begin() + static_cast<long>(next),
                                      imageRows.begin() + static_cast<long>(end));
        rows.insert(rows.end(), itemRows.begin(), itemRows.end());
        next = end;
        // Written with report 0, a part copies the reference files instead of moving them and does
        // not become the document's file.
        if (WritePointFile(path, &rows, 0)) {
            ++written;
            if (firstPath.empty())
                firstPath = path;
            lastPath = path;
            AddToRecentFileList(path);
        } else {
            failed = true;
        }
    }
    // The document keeps its own file and folders; its reference files stay where they were.
    m_strPointDir = kept;
    if (failed)
        return;
    // The save marks are cleared only when every written part succeeded.
    ClearSaveMarks();
    Inform(platform::Format("データ書き込み正常終了\n%d Files\n%s\n......\n%s\n", written,
                            firstPath.c_str(), lastPath.c_str()));
}

// =============================================================================================
// Placement files

int CPointDocument::ImportXYDataFile(const std::string& path, int reference, int convert)
{
    std::optional<std::vector<Vec2>> pairs = ReadPlacementFile(path);
    if (!pairs)
        return 0;
    if (convert) {
        BeforePlacementConversion();
        const double scale = m_params.scale;
        // The negated test also refuses a scale that is NaN, as well as zero, negative and
        // infinite ones.
        if (!(std::isfinite(scale) && scale > 0)) {
            platform::MessageBox(platform::Format(
                "scale の値 %lg では長さを画素に換算できません。\n正の値を設定してください。\n",
                scale));
            return 0;
        }
    }
    PlacementReference ref;
    // When no reference is found, the pairs are placed from origin (0, 0) with angle 0.
    if (reference)
        if (std::optional<PlacementReference> found = FindPlacementReference())
            ref = *found;
    m_placements = PlacePairs(*pairs, convert != 0, m_params.scale, ref);
    // The placements replace any earlier ones and are used from the first; the result is their
    // count.
    m_nPlacementIndex = 0;
    return static_cast<int>(m_placements.size());
}

// =============================================================================================
// Parameter files

int CPointDocument::ReadParameterFile(const std::string& path)
{
    CParamRecord temp;
    CHeldParamsSnapshot held = TakeHeldParams(m_docParams);
    // These values are zeroed before the read, so after it they hold only what this file set; a
    // refused read puts the snapshot back.
    m_docParams.type_of_digitizer = 0;
    m_docParams.m_bAspectConvert = 0;
    int lines = 0, found = 0;
    platform::TextEncoding encoding = platform::TextEncoding::Cp932;
    if (!ReadParameterText(path, temp, m_docParams, CfgFileKeyTable, lines, &found, &encoding)) {
        RestoreHeldParams(held, m_docParams);
        return 0;
    }
    m_cfgEncoding = encoding;
    m_strCfgName = NameOf(path);
    m_strCfgTitle = m_strCfgName;
    m_strCfgPath = Absolute(path).string();
    m_strCfgDir = FolderOf(path);
    Inform(
        platform::Format("パラメーター読み込み正常終了\n%d lines in\n%s\n", lines, path.c_str()));

    // The texts (image folder and file names) belong to the document, not to the file.
    int changed = m_params.CopyChangedValues(temp);
    changed |= m_params.CopyTrackingValues(temp);
    changed |= m_params.CopyLevelValues(temp);
    changed |= m_params.CopyToneValues(temp);
    const int renumberBase = m_params.m_nRenumberBase;
    const int nextNumber = m_params.m_nNextNumber;
    changed |= m_params.CopyReaderValues(temp);
    // the numbering state is the document's own; a parameter file carries none of it
    m_params.m_nRenumberBase = renumberBase;
    m_params.m_nNextNumber = nextNumber;
    // Changed values change the point file's header; the parameter file is marked unmodified
    // because the values now match the file just read.
    if (changed)
        SetHeaderModified(1);
    SetCfgModified(0);
    // The image view is brought forward only when the read reported keys found.
    if (found)
        ActivateImageView();
    return 1;
}

int CPointDocument::ReadParameterLines(const std::string& path, CParamRecord& record,
                                       const ParamKey* table)
{
    // The caller's record is filled directly, with no copy groups, and the document's file names
    // stay as they were; a refused read puts the held values back.
    CHeldParamsSnapshot held = TakeHeldParams(m_docParams);
    m_docParams.type_of_digitizer = 0;
    int lines = 0;
    if (!ReadParameterText(path, record, m_docParams, table, lines)) {
        RestoreHeldParams(held, m_docParams);
        return 0;
    }
    return 1;
}

void CPointDocument::OnReadParameterFile()
{
    std::optional<std::string> path = GetDocumentPrompts().ChooseFile(
        OpenFileRequest("ファイル読み込み(Parameter file)", kParameterFileFilter, "DirHistCfg"));
    if (path && ReadParameterFile(*path))
        OnParameterFileRead();
}

int CPointDocument::WriteParameterFile(const std::string& path)
{
    platform::WaitCursor wait;
    int lines = 0;
    std::string text = BuildParameterFileText(m_params, m_docParams, lines);
    // The file is written in the encoding the last parameter file was read in.
    if (!WriteFileReported(path, platform::EncodeText(text, nullptr, m_cfgEncoding)))
        return 0;
    Inform(platform::Format("データ書き込み正常終了\n%d lines in\n%s\n", lines, path.c_str()));
    return 1;
}

void CPointDocument::OnSaveParameterFile()
{
    CommitPaneParams();
    if (!m_bCfgModified &&
        Ask(platform::Format("このファイル\n%s\nはまだ更新されていませんが、\n保存しますか?",
                             m_strCfgPath.c_str()),
            Icon::Question, Buttons::YesNo) != Answer::Yes)
        return;
    // A parameter file that no longer exists is not written; the function returns quietly.
    if (!CanSaveOver(m_strCfgPath))
        return;
    // A point file used as the parameter file is never overwritten with parameters; the user is
    // sent to a new name instead.
    if (IsPointFile(m_strCfgPath)) {
        SaveParametersInsteadOfPointFile();
        return;
    }
    if (!ConfirmOverwriteOf(m_strCfgPath))
        return;
    if (WriteParameterFile(m_strCfgPath))
        SetCfgModified(0);
}

void CPointDocument::OnSaveParameterFileAs()
{
    CommitPaneParams();
    if (!m_bCfgModified && Ask("このファイルはまだ更新されていません。\nそれでも、保存しますか？",
                               Icon::Information, Buttons::YesNo) != Answer::Yes)
        return;
    SaveParameterFileUnderName();
}

bool CPointDocument::SaveParameterFileUnderName(bool adopt)
{
    // A point file read as parameters offers its own name as a parameter file.
    std::string initialName = m_strCfgName;
    // For a point file read as parameters, the same name with ".cfg" is offered.
    if (IsPointFile(m_strCfgDir + m_strCfgName))
        initialName = fs::path(m_strCfgName).replace_extension(".cfg").string();
    std::optional<std::string> path = GetDocumentPrompts().ChooseFile(
        SaveFileRequest(kParameterFileFilter, "cfg", initialName, "DirHistCfg"));
    if (!path)
        return false;
    if (IsPointFile(*path)) {
        platform::MessageBox(
            platform::Format("%s\nはポイントファイルです。\nパラメーターを書き込むと、"
                             "このファイルの行データが失われます。\n"
                             "パラメーターファイル (*.cfg) の名前を指定してください。\n",
                             path->c_str()),
            platform::kAppCaption, Icon::Warning);
        return false;
    }
    if (!WriteParameterFile(*path))
        return false;
    // With `adopt`, the written file becomes the document's parameter file; otherwise only writing
    // the current file itself clears the modified flag.
    if (adopt) {
        m_strCfgName = NameOf(*path);
        m_strCfgTitle = m_strCfgName;
        m_strCfgPath = Absolute(*path).string();
        m_strCfgDir = FolderOf(*path);
        SetCfgModified(0);
    } else if (SameFile(*path, m_strCfgDir + m_strCfgName)) {
        // Only writing the current file itself saves its changes.
        SetCfgModified(0);
    }
    return true;
}

bool CPointDocument::SaveParametersInsteadOfPointFile()
{
    platform::MessageBox(
        platform::Format("%s\nはポイントファイルです。\nパラメーターで上書きすると、"
                         "このファイルの行データが失われます。\n"
                         "パラメーターはパラメーターファイル (*.cfg) に名前を付けて保存してく"
                         "ださい。\n",
                         m_strCfgPath.c_str()),
        platform::kAppCaption, Icon::Warning);
    return SaveParameterFileUnderName(true);
}

int CPointDocument::SaveParameterFileModified()
{
    // The default parameter file name is never asked about; it returns 1 so the close goes on.
    if (!m_bCfgModified || m_strCfgName == kDefaultCfgName)
        return 1;
    Answer answer =
        Ask(platform::Format("%s\nに加えた変更を保存しますか？\n", m_strCfgPath.c_str()),
            Icon::Question, Buttons::YesNoCancel);
    if (answer == Answer::Cancel)
        return 0;
    if (answer == Answer::No)
        return 1;
    // A file gone since it was read: the close is refused, without a further box.
    if (!CanSaveOver(m_strCfgPath))
        return 0;
    if (IsPointFile(m_strCfgPath))
        return SaveParametersInsteadOfPointFile() ? 1 : 0;
    if (!ConfirmOverwriteOf(m_strCfgPath))
        return 0;
    if (!WriteParameterFile(m_strCfgPath))
        return 0;
    SetCfgModified(0);
    return 1;
}

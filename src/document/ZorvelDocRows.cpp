// CZorvelDoc: rows made from image files and movies, the input patterns and the image folder,
// and the movie, AVI and TIFF-stack sources the rows point into.

#include "document/ZorvelDoc.h"
#include "platform/RecentFolders.h"

#include "figure/FigureGlobals.h"
#include "image/Imgcb.h"
#include "image/MovieReader.h"
#include "image/RGBquad.h"
#include "image/Tiff.h"
#include "platform/AtomicFile.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace {

// Matched against the upper-cased extension, dot included.
constexpr const char* kBuiltInMovieExtensions[] = {
    ".MPG", ".MPEG", ".M1V",  ".VOB", ".AVI", ".FLV", ".GIF", ".MKV", ".MOV",  ".MP4", ".MTS",
    ".WMV", ".M2T",  ".M2TS", ".ASF", ".WM",  ".MPE", ".OGM", ".RM",  ".RMVB", ".MXF", ".M2V"};

constexpr const char* kNoMovieStreamMessage =
    "Movie file にビデオストリームが含まれていません！!\nあるいはシステムに適切なビデオデコーダーが"
    "インストールされていません！!\nZorvel のアップデートサイトに行き\nCodecs\nをインストールすると"
    "解決する可能性があります。\n";
constexpr const char* kNoStackPagesMessage = "TIFF file にビデオストリームが含まれていません！!\n";
constexpr const char* kTooManyFramesMessage =
    "Movie file のフレーム数が多すぎます。\n%lld frames\n%s\n";
constexpr const char* kUnfitFileNameMessage =
    "次のファイルは、名前をデータファイルに正しく保存できないため（ ] | < * や改行、末尾の空白"
    "などを含む名前です）、追加しませんでした。\nファイル名を変えてから追加してください。\n\n%s";

constexpr const char* kUnfitFolderMessage =
    "次のフォルダは、名前をデータファイルに正しく保存できないため（ ] \\ や改行などを含む名前"
    "です）、そのファイルを追加しませんでした。\nフォルダ名を変えてから追加してください。\n\n  "
    "%s\n";

// Row numbers are ints: a source with more frames than this cannot be numbered (and its rows
// would not fit in memory anyway).
constexpr std::int64_t kMaxSourceRows = std::int64_t(1) << 24;

std::string Upper(std::string s)
{
    // Each byte goes through unsigned char so no negative value reaches toupper.
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

bool EqualNoCase(const std::string& a, const std::string& b)
{
    // The length check spares the upper-casing when the sizes differ.
    return a.size() == b.size() && Upper(a) == Upper(b);
}

// The upper-cased extension of a file name, with its dot; empty without one.
std::string UpperExtension(const std::string& name)
{
    // Only a dot after the last separator counts: "dir.v1/file" gives empty, "a/b.tif" gives
    // ".TIF", and "name." gives ".".
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return {};
    return Upper(name.substr(dot));
}

}  // namespace

bool IsMovieFile(const std::string& upperExt, int registerType)
{
    // The built-in list is matched after upper-casing. User formats are matched against the
    // argument as given.
    const std::string upper = Upper(upperExt);
    for (const char* ext : kBuiltInMovieExtensions)
        if (upper == ext)
            return true;
    for (const auto& format : UserImageFormats())
        if (format->IsMovieExtension() && format->m_extension == upperExt)
            return true;
    if (registerType) {
        for (const char* ext : kFurtherMovieExtensions) {
            if (upperExt == ext) {
                // Registering the extension as a user format lets later calls match it in the
                // user-format loop.
                UserImageFormats().push_back(std::make_unique<CImgcb>(0, 0, 0, 0, 0, upperExt));
                return true;
            }
        }
    }
    return false;
}

// =============================================================================================
// Rows

void CZorvelDoc::AddImageFilesAsRows(const std::vector<std::string>& names, int fieldMode)
{
    if (names.empty())
        return;
    // The rows' names are relative to the input folder, which the saved file names: from a
    // folder it cannot hold, reopening would look for them elsewhere.
    if (!PointFileHoldsImageFolder(m_strInputDir)) {
        platform::MessageBox(
            platform::Format(kUnfitFolderMessage, platform::RepairUtf8(m_strInputDir).c_str()),
            platform::kAppCaption, platform::Icon::Warning);
        return;
    }
    // A row whose name the point file cannot hold would name another file once saved and
    // opened again (or already in memory): such files are left out, and said so.
    std::string refused;
    std::vector<std::string> movies, others;
    for (const std::string& name : names) {
        // The name is checked with a flag saying whether it is a .REF file; refused names are
        // gathered for one message.
        if (!PointFileHoldsFileName(name, UpperExtension(name) == ".REF")) {
            refused += "  " + platform::RepairUtf8(name) + "\n";
            continue;
        }
        (IsMovieFile(UpperExtension(name), 1) ? movies : others).push_back(name);
    }
    if (!refused.empty())
        platform::MessageBox(platform::Format(kUnfitFileNameMessage, refused.c_str()),
                             platform::kAppCaption, platform::Icon::Warning);
    // One row per frame; the last movie's reader stays open.
    for (const std::string& movie : movies) {
        // OpenMovieReader closes the previous reader, so each movie's rows are numbered while its
        // own reader is open.
        std::vector<std::string> frames = OpenMovieSource(movie);
        if (!frames.empty())
            AddRowsFromNames(frames, fieldMode);
    }

    // Multi-page TIFF files give one row per page; single pages are plain images.
    std::vector<std::string> singles, rest;
    for (const std::string& name : others) {
        if (UpperExtension(name) != ".TIF") {
            rest.push_back(name);
            continue;
        }
        int pages = 0;
        // The stack stays open while its rows are added, so AddRowsFromNames numbers them by page
        // from 0. It is closed after each file. A one-page file becomes a single; 0 or -1 pages
        // give no rows, and the message was already shown.
        std::vector<std::string> pageNames = OpenTiffStack(name, 0, &pages);
        if (!pageNames.empty())
            AddRowsFromNames(pageNames, fieldMode);
        else if (pages == 1)
            singles.push_back(name);
        CloseStackFile();
    }
    AddRowsFromNames(singles, fieldMode);

    // .REF names leave rest with a "*|" prefix and are added last, without field mode.
    std::vector<std::string> refs = SplitReferenceFiles(rest);
    AddRowsFromNames(rest, fieldMode);
    AddRowsFromNames(refs, 0);
}

void CZorvelDoc::AddRowsFromNames(const std::vector<std::string>& names, int fieldMode)
{
    // Nothing is added to an empty row list.
    if (names.empty() || m_rowList.empty())
        return;
    const bool aviOpen = m_pAviFrame && m_nAviFirst < m_nAviEnd;
    std::int64_t start = m_params.m_nNextNumber;
    std::int64_t step = m_params.m_nNumberStep;
    std::string suffix;
    // Numbering comes from the movie reader first, then an open AVI, then a stack of two or more
    // pages: start at the source's first frame, step 1. The frame suffix is appended only to field
    // rows.
    if (m_pMovieReader) {
        start = m_llMovieFirst;
        step = 1;
        suffix = kFrameSuffix;
    } else if (aviOpen) {
        start = m_nAviFirst;
        step = 1;
        suffix = kFrameSuffix;
    } else if (m_fpStack && m_nStackFrames >= 2) {
        start = 0;
        step = 1;
        suffix = kFrameSuffix;
    }
    // Rows made right after the user gave a movie's frame rate carry that rate.
    double rate = 0.0;
    if (MovieFrameRateAsked) {
        rate = MovieFrameRate;
        // The flag is cleared so the rate goes only to this batch.
        MovieFrameRateAsked = 0;
    }

    RowList rows;
    std::int64_t number = start;
    if (fieldMode == 0) {
        // Example: start 10, step 2, names [a,b] give rows 10 and 12, and next number 14.
        for (const std::string& name : names) {
            rows.push_back(std::make_unique<CRowRecord>(kRowKindImage, name,
                                                        static_cast<int>(number), "", rate));
            number += step;
        }
    } else {
        // The second field first: mode 2, or order -1 ("2,1") as the input list gives it.
        const bool secondFirst = fieldMode == 2 || fieldMode < 0;
        const std::string first(FieldLabel(secondFirst ? 2 : 1));
        const std::string second(FieldLabel(secondFirst ? 1 : 2));
        for (const std::string& name : names) {
            // Example: field mode 1, start 10, step 1, name a gives field 1 at 10 and field 2 at
            // 11, and number becomes 12.
            rows.push_back(std::make_unique<CRowRecord>(kRowKindImage, name + " " + first + suffix,
                                                        static_cast<int>(number), ""));
            rows.push_back(std::make_unique<CRowRecord>(kRowKindImage, name + " " + second + suffix,
                                                        static_cast<int>(number + step), ""));
            number += 2 * step;
        }
    }
    // With an AVI source open, the stored next number is not advanced.
    if (!aviOpen)
        m_params.m_nNextNumber = static_cast<int>(number);
    // A select row carrying the next number and an interval row carrying the step end the batch.
    rows.push_back(std::make_unique<CRowRecord>(kRowKindSelect, std::string(kSelectImageName),
                                                m_params.m_nNextNumber, ""));
    rows.push_back(std::make_unique<CRowRecord>(kRowKindInterval, std::string(kIntervalName),
                                                m_params.m_nNumberStep, ""));

    // The old trailing special rows go first, so the new pair ends the list.
    RemoveTrailingSpecialRows();
    // The index of the first new row, passed to OnRowsLoaded.
    const std::size_t first = m_rowList.size();
    for (auto& row : rows)
        m_rowList.push_back(std::move(row));
    SetPointModified(1);
    UpdateEditMark();
    OnRowsLoaded(first);
}

std::vector<std::string> CZorvelDoc::SplitReferenceFiles(std::vector<std::string>& names)
{
    std::vector<std::string> refs;
    std::vector<std::string> kept;
    // Example: ["a.bmp","b.ref"] leaves names as ["a.bmp"] and returns ["*|b.ref"]. names changes
    // only when a reference file was found.
    for (const std::string& name : names) {
        if (UpperExtension(name) == ".REF")
            refs.push_back("*|" + name);
        else
            kept.push_back(name);
    }
    if (!refs.empty())
        names = std::move(kept);
    return refs;
}

// =============================================================================================
// Input patterns and the image folder

const char* const kImageFilesFilter =
    "All Files(*.*)|*.*|AVI(*.avi)|*.avi|BMP(*.bmp)|*.bmp|DVR-MS(*.dvr-ms)|*.dvr-ms|"
    "GIF(*.gif)|*.gif|JPEG(*.jpg)|*.jpg|QTime(*.mov)|*.mov|QTime(*.mp4)|*.mp4|"
    "MPEG(*.mpg)|*.mpg|MPEG(*.mpeg)|*.mpeg|AVCHD(*.mts)|*.mts|SMPTE(*.mxf)|*.mxf|"
    "MPEG(*.m1v)|*.m1v|HDV(*.m2t)|*.m2t|MPEG(*.m2v)|*.m2v|QTime(*.pct)|*.pct|"
    "QTime(*.pict)|*.pict|QTime(*.png)|*.png|TIFF(*.tif)|*.tif|TIFF(*.tiff)|*.tiff|"
    "DVD(*.vob)|*.vob|WinMedia(*.wmv)|*.wmv|MEGAPLUS(*.g)|*.g|DIG98 Frame(*.i1g)|*.i1g|"
    "DIG98 rectangle(*.i2g)|*i2g|Nexus6(*.r)|*.r||";

// Each pattern is the text inside a pair of parentheses, so "AVI(*.avi)" gives "*.avi" and the
// first is "*.*". An unclosed parenthesis ends the scan.
std::vector<std::string> BuildInputFilterList(std::string_view filterText,
                                              const std::vector<std::string>& userExtensions)
{
    std::vector<std::string> patterns;
    std::size_t pos = 0;
    while ((pos = filterText.find('(', pos)) != std::string_view::npos) {
        const std::size_t close = filterText.find(')', pos + 1);
        if (close == std::string_view::npos)
            break;
        patterns.emplace_back(filterText.substr(pos + 1, close - pos - 1));
        pos = close + 1;
    }
    // User extensions follow as "*" plus the extension, and "*.zvh" always comes last.
    for (const std::string& ext : userExtensions)
        patterns.push_back("*" + ext);
    patterns.emplace_back("*.zvh");
    return patterns;
}

void CZorvelDoc::BuildInputPatterns()
{
    std::vector<std::string> extensions;
    for (const auto& format : UserImageFormats())
        extensions.push_back(format->m_extension);
    // Index 0, the "*.*" pattern, is selected.
    m_filterPatterns = BuildInputFilterList(kImageFilesFilter, extensions);
    m_nFilterCount = static_cast<int>(m_filterPatterns.size());
    m_nFilterIndex = 0;
    m_strInputFilter = m_filterPatterns.front();
}

void CZorvelDoc::RefreshInputPatterns()
{
    BuildInputPatterns();
    Host().FillPatternCombo(m_filterPatterns, 0);
}

void CZorvelDoc::SelectInputPattern(int n)
{
    // An out-of-range index is ignored; a valid one also sets the image extension.
    if (n < 0 || n >= m_nFilterCount)
        return;
    m_nFilterIndex = n;
    m_strInputFilter = m_filterPatterns[static_cast<std::size_t>(n)];
    SetImageExtension(m_strInputFilter);
}

void CZorvelDoc::SelectInputPattern(const std::string& pattern)
{
    // A pattern that is not among the input patterns is reported and gives the first index
    // only: the input pattern stays the file's, so that the row list's reset, which takes the
    // image extension from it, keeps the extension the file holds.
    m_nFilterIndex = CheckInputPattern(pattern);
    Host().FillPatternCombo(m_filterPatterns, m_nFilterIndex);
}

int CZorvelDoc::FindInputPattern(const std::string& extension) const
{
    // Compared without regard to case, so ".BMP" finds "*.bmp". No match gives 0, the "*.*"
    // pattern.
    for (int i = 0; i < m_nFilterCount; ++i)
        if (EqualNoCase(m_filterPatterns[static_cast<std::size_t>(i)], "*" + extension))
            return i;
    return 0;
}

int CZorvelDoc::CheckInputPattern(const std::string& pattern) const
{
    for (int i = 0; i < m_nFilterCount; ++i)
        if (EqualNoCase(m_filterPatterns[static_cast<std::size_t>(i)], pattern))
            return i;
    // An unknown pattern is reported and gives 0.
    platform::MessageBox(platform::Format(
        "イメージファイルの拡張子：<%s>\nこのファイル形式は、未対応です。\n", pattern.c_str()));
    return 0;
}

void CZorvelDoc::SetImageExtension(const std::string& pattern)
{
    // The first two characters are dropped: "*.tif" gives "tif", "*.*" gives "*", and a pattern of
    // two characters or fewer gives empty.
    const std::string extension = pattern.size() > 2 ? pattern.substr(2) : std::string();
    // An extension equal to the current one apart from case changes nothing and sets no modified
    // flags.
    if (EqualNoCase(extension, m_params.Image_file_ext))
        return;
    m_params.Image_file_ext = extension;
    SetHeaderModified(1);
    SetCfgModified(1);
    m_bTitleDirty = 1;
}

void CZorvelDoc::SetImageFolder(const std::string& folder)
{
    std::string dir = folder;
    // A trailing separator is ensured; an empty folder becomes "/".
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\'))
        dir.push_back('/');
    // Folder names differ by case on this system. A folder the point file cannot hold is not
    // taken: no rows come from it (AddImageFilesAsRows refuses them), and the file keeps
    // naming the folder its rows are in.
    if (dir != m_params.Image_file_path && PointFileHoldsImageFolder(dir)) {
        m_params.Image_file_path = dir;
        SetHeaderModified(1);
        SetCfgModified(1);
        m_bTitleDirty = 1;
    }
    // The folder history is updated even when the folder is not taken.
    std::vector<std::string>& history = Host().FolderHistory("DirHistBar");
    PromoteFolder(history, dir);
    Host().FillFolderCombo(history);
}

// =============================================================================================
// Image sources

std::int64_t CZorvelDoc::OpenMovieReader(const std::string& path)
{
    // The previous reader is closed even when opening then fails.
    CloseMovieReader();
    auto reader = std::make_unique<CMovieReader>();
    // A last frame below 0 means the movie has no frames. The result is the frame count, or 0 on
    // failure.
    if (!reader->Open(path) || reader->m_lastFrame < 0)
        return 0;
    const std::int64_t last = reader->m_lastFrame;
    m_pMovieReader = std::move(reader);
    m_llMovieFirst = 0;
    m_llMovieEnd = last + 1;
    m_llMovieCurrent = 0;
    m_strMoviePath = path;
    return last + 1;
}

std::vector<std::string> CZorvelDoc::OpenMovieSource(const std::string& name)
{
    // The path is the input folder plus the name; the result holds one copy of the name per frame.
    const std::string path = m_strInputDir + name;
    const std::int64_t count = OpenMovieReader(path);
    if (count < 1) {
        platform::MessageBox(kNoMovieStreamMessage);
        CloseMovieReader();
        return {};
    }
    if (count > kMaxSourceRows) {
        platform::MessageBox(
            platform::Format(kTooManyFramesMessage, static_cast<long long>(count), path.c_str()));
        CloseMovieReader();
        return {};
    }
    std::vector<std::string> names(static_cast<std::size_t>(count), name);
    platform::SetStatusText("接続しました。", 0);
    // A one-frame movie's reader is closed, so its single row is numbered as a plain image.
    if (count == 1)
        CloseMovieReader();
    return names;
}

int CZorvelDoc::SeekMovieFrame(std::int64_t n)
{
    if (!m_pMovieReader || !(m_llMovieFirst < m_llMovieEnd))
        return 0;
    // In a one-frame source any n maps to the first frame.
    if (m_llMovieEnd - m_llMovieFirst == 1)
        n = m_llMovieFirst;
    if (n < m_llMovieFirst || n >= m_llMovieEnd)
        return 0;
    m_llMovieCurrent = n;
    m_pMovieReader->SeekFrame(n);
    return 1;
}

int CZorvelDoc::SeekSourceFrame(std::int64_t n)
{
    // The AVI source comes before the stack, the stack before the movie.
    if (m_pAviFrame && m_nAviFirst < m_nAviEnd) {
        if (n < m_nAviFirst || n >= m_nAviEnd)
            return 0;
        m_nAviCurrent = static_cast<int>(n);
        return 1;
    }
    // Stack pages count from 0.
    if (m_fpStack) {
        if (n < 0 || n >= m_nStackFrames)
            return 0;
        m_nStackCurrent = static_cast<int>(n);
        return 1;
    }
    return SeekMovieFrame(n);
}

int CZorvelDoc::OpenAviSource(const std::string& path)
{
    CloseAviSource();
    auto reader = std::make_unique<CMovieReader>();
    // A last frame at or beyond kMaxSourceRows is refused, so the frame numbers fit in int. The
    // reader is stored only after the checks pass.
    if (!reader->Open(path) || reader->m_lastFrame < 0 || reader->m_lastFrame >= kMaxSourceRows)
        return 0;
    m_nAviFirst = 0;
    m_nAviEnd = static_cast<int>(reader->m_lastFrame + 1);
    m_nAviCurrent = m_nAviFirst;
    m_strAviPath = path;
    m_pAviFrame = std::move(reader);
    return m_nAviEnd - m_nAviFirst;
}

int CZorvelDoc::OpenImageSource(const std::string& path)
{
    const std::string ext = UpperExtension(path);
    // AVI files go to the AVI source; other movies use the movie reader, with the count clipped to
    // kMaxSourceRows rather than refused.
    if (ext == ".AVI")
        return OpenAviSource(path);
    if (IsMovieFile(ext, 0)) {
        const std::int64_t count = OpenMovieReader(path);
        return static_cast<int>(std::min<std::int64_t>(count, kMaxSourceRows));
    }
    if (ext == ".TIF") {
        const int pages = OpenStackFile(path, 1);
        // A single-page TIFF is closed but still returns 1; other extensions give 0.
        if (pages < 2)
            CloseStackFile();
        return pages;
    }
    return 0;
}

int CZorvelDoc::OpenStack(const std::string& path, int keepTable)
{
    CloseStackFile();
    // Returns -1 when the file cannot open (with a message), 0 when it has no pages, and otherwise
    // the page count.
    std::FILE* file = platform::OpenRegularFile(path);
    if (!file) {
        platform::MessageBox(platform::Format("エラー: %s が開きません。\n", path.c_str()),
                             "error!");
        return -1;
    }
    m_fpStack.reset(file);
    m_strStackPath = path;
    int littleEndian = 1;
    // The walk stops at a directory that does not lie in the file and at one seen before.
    std::vector<std::uint32_t> pages = ListTiffPages(file, littleEndian);
    if (pages.empty()) {
        CloseStackFile();
        return 0;
    }
    m_nStackByteOrder = littleEndian ? 1 : 0;
    m_nStackFrames = static_cast<int>(pages.size());
    m_nStackCurrent = 0;
    // With fewer than two pages, or keepTable 0, no offset table is kept and ReadStackPage walks
    // the pages on each read.
    if (pages.size() >= 2 && keepTable)
        m_pStackOffsets = std::move(pages);
    return m_nStackFrames;
}

int CZorvelDoc::OpenStackFile(const std::string& path, int keepTable)
{
    // Folds the -1 of an unopenable file into 0.
    return std::max(OpenStack(path, keepTable), 0);
}

std::vector<std::string> CZorvelDoc::OpenTiffStack(const std::string& name, int keepTable,
                                                   int* pageCount)
{
    const int pages = OpenStack(m_strInputDir + name, keepTable);
    // pageCount gets the raw result, -1 included.
    if (pageCount)
        *pageCount = pages;
    if (pages >= 2)
        return std::vector<std::string>(static_cast<std::size_t>(pages), name);
    if (pages == 1)
        CloseStackFile();
    else if (pages == 0)
        platform::MessageBox(kNoStackPagesMessage);
    return {};
}

std::string CZorvelDoc::CloseMovieReader()
{
    // The path is moved out and returned so a caller can reopen it. Current -2 differs from the -1
    // bounds.
    std::string path = std::move(m_strMoviePath);
    m_pMovieReader.reset();
    m_llMovieFirst = -1;
    m_llMovieEnd = -1;
    m_llMovieCurrent = -2;
    m_strMoviePath.clear();
    return path;
}

std::string CZorvelDoc::CloseAviSource()
{
    // Without a reader the stored path is returned and nothing is reset.
    if (!m_pAviFrame)
        return m_strAviPath;
    std::string path = std::move(m_strAviPath);
    m_pAviFrame.reset();
    m_nAviFirst = -1;
    m_nAviEnd = -1;
    m_nAviCurrent = -2;
    m_strAviPath.clear();
    return path;
}

std::string CZorvelDoc::CloseStackFile()
{
    std::string path = std::move(m_strStackPath);
    m_fpStack.reset();
    m_nStackFrames = 0;
    m_nStackCurrent = -1;
    m_nStackByteOrder = -1;
    m_pStackOffsets.clear();
    m_strStackPath.clear();
    return path;
}

std::string CZorvelDoc::GetOpenSourceName() const
{
    // The same order as SeekSourceFrame: AVI, then stack, then movie.
    if (m_pAviFrame && m_nAviFirst < m_nAviEnd)
        return m_strAviPath;
    if (m_fpStack)
        return m_strStackPath;
    if (m_pMovieReader && m_llMovieFirst < m_llMovieEnd)
        return m_strMoviePath;
    return {};
}

std::string CZorvelDoc::CloseOpenSource()
{
    // Only the first open source in that order is closed.
    if (m_pAviFrame && m_nAviFirst < m_nAviEnd)
        return CloseAviSource();
    if (m_fpStack)
        return CloseStackFile();
    if (m_pMovieReader && m_llMovieFirst < m_llMovieEnd)
        return CloseMovieReader();
    return {};
}

void CZorvelDoc::CloseAllSources()
{
    CloseAviSource();
    CloseMovieReader();
    CloseStackFile();
}

CImageSourcePaths CZorvelDoc::CloseImageSources()
{
    CImageSourcePaths paths;
    // Positions are taken before closing, because each close resets them.
    paths.movieRate = MovieFrameRate;
    paths.movieFrame = m_llMovieCurrent;
    paths.aviFrame = m_nAviCurrent;
    paths.stackPage = m_nStackCurrent;
    paths.movie = CloseMovieReader();
    paths.avi = CloseAviSource();
    paths.stack = CloseStackFile();
    return paths;
}

void CZorvelDoc::ReopenImageSources(const CImageSourcePaths& paths)
{
    CloseAllSources();
    if (!paths.movie.empty()) {
        const int ask = AskMovieFrameRate;
        // With a saved rate the rate question is switched off for this open and the saved rate
        // used. Example: 25 gives a duration of 1e7 / 25 = 400000. The earlier question setting is
        // put back afterwards.
        if (paths.movieRate > 0) {
            AskMovieFrameRate = 0;
            MovieFrameRate = paths.movieRate;
            MovieFrameDuration = 1e7 / paths.movieRate;
        }
        OpenMovieReader(paths.movie);
        AskMovieFrameRate = ask;
    }
    if (!paths.avi.empty())
        OpenAviSource(paths.avi);
    // A stack that no longer opens says so.
    if (!paths.stack.empty())
        OpenStackFile(paths.stack, 1);
    // The frames they were at: what is read from them next is the loaded row's frame again.
    if (m_pMovieReader && paths.movieFrame >= m_llMovieFirst && paths.movieFrame < m_llMovieEnd)
        SeekMovieFrame(paths.movieFrame);
    if (m_pAviFrame && paths.aviFrame >= m_nAviFirst && paths.aviFrame < m_nAviEnd)
        m_nAviCurrent = paths.aviFrame;
    if (m_fpStack && paths.stackPage >= 0 && paths.stackPage < m_nStackFrames)
        m_nStackCurrent = paths.stackPage;
}

bool CZorvelDoc::ReadAviFrame(CDib& image)
{
    // Reads only when the current frame lies inside [first, end).
    return m_pAviFrame && m_nAviCurrent >= m_nAviFirst && m_nAviCurrent < m_nAviEnd &&
           m_pAviFrame->ReadFrame(m_nAviCurrent, image);
}

bool CZorvelDoc::ReadMovieFrame(CDib& image)
{
    if (!m_pMovieReader)
        return false;
    // The reader holds the frame it was last moved to until it is moved again: every read of
    // that frame copies it (a run's display of the frame it has just measured reads it a second
    // time). The seek's paused event is taken by the first read; later reads find none.
    if (m_pMovieReader->GetCurrentFrame() != m_llMovieCurrent && !SeekMovieFrame(m_llMovieCurrent))
        return false;
    WaitGraphMessage(m_pMovieReader.get(), 1000);
    return m_pMovieReader->GetCurrentFrame() == m_llMovieCurrent &&
           m_pMovieReader->CopyCurrentFrame(image);
}

bool CZorvelDoc::ReadStackPage(CDib& image)
{
    if (!m_fpStack || m_nStackCurrent < 0 || m_nStackCurrent >= m_nStackFrames)
        return false;
    std::uint32_t offset = 0;
    // The kept offset table is used when it covers the page; otherwise the file's pages are walked
    // again for this one read.
    if (static_cast<std::size_t>(m_nStackCurrent) < m_pStackOffsets.size()) {
        offset = m_pStackOffsets[static_cast<std::size_t>(m_nStackCurrent)];
    } else {
        int littleEndian = 1;
        const std::vector<std::uint32_t> pages = ListTiffPages(m_fpStack.get(), littleEndian);
        if (static_cast<std::size_t>(m_nStackCurrent) >= pages.size())
            return false;
        offset = pages[static_cast<std::size_t>(m_nStackCurrent)];
    }
    return image.ReadTiff(m_fpStack.get(), m_nStackByteOrder, offset) != 0;
}

int CZorvelDoc::LoadSingleImage(const std::string& path)
{
    // With blank mode 0 and no source open, the path must open as a regular file. It is closed at
    // once and passed to the views; otherwise the views get no path.
    if (BlankImageMode == 0 && GetOpenSourceName().empty()) {
        std::FILE* file = platform::OpenRegularFile(path);
        if (!file) {
            platform::ReportLoadFailure(path);
            return 0;
        }
        std::fclose(file);
        UpdateAllViews(nullptr, HINT_IMAGE_REPLACED, &path);
    } else {
        UpdateAllViews(nullptr, HINT_IMAGE_REPLACED);
    }
    // Returns m_bImageLoaded as it stands after the views have handled the hint.
    return m_bImageLoaded;
}

void CZorvelDoc::SelectRowBelow()
{
    // -1 means there is no row below.
    if (m_nRowBelow == -1)
        return;
    m_nCurRow = m_nRowBelow;
    UpdateAllViews(nullptr, HINT_SELECT_CURRENT_ROW);
}

void CZorvelDoc::SelectRowAbove()
{
    // -1 means there is no row above.
    if (m_nRowAbove == -1)
        return;
    m_nCurRow = m_nRowAbove;
    UpdateAllViews(nullptr, HINT_SELECT_CURRENT_ROW);
}

// =============================================================================================
// Background subtraction

int ComputeImageMean(const CDib& image)
{
    const int px = image.PixelBytes();
    // Only images of 1 or 3 bytes per pixel get a mean; any other depth gives 0.
    return px == 1 || px == 3 ? image.GetMeanLevel() : 0;
}

int CZorvelDoc::GetReferenceImageMean()
{
    // Without a reference image the stored mean is 0.
    m_nRefMean = m_pRefImage ? ComputeImageMean(*m_pRefImage) : 0;
    return m_nRefMean;
}

void CZorvelDoc::SetReferenceSubtraction(int on)
{
    theProcessSettings.SubtractBackground = on ? 1 : 0;
    // The mean is kept whenever subtraction is on, so that turning the mean correction on
    // later corrects by the background's true level.
    if (on)
        GetReferenceImageMean();
    else
        m_nRefMean = 0;
    // The current image is reloaded so the change shows at once.
    ReloadCurrentImage();
}

void CZorvelDoc::ReloadCurrentImage()
{
    // Nothing happens when no image is loaded.
    if (!m_bImageLoaded)
        return;
    // Set only for the refresh, so ClearImageFigures keeps the figures while the same image loads
    // again.
    m_bKeepFigures = 1;
    UpdateAllViews(nullptr, HINT_REFRESH_CURRENT_ROW);
    UpdateAllViews(nullptr, HINT_ACTIVATE_IMAGE_VIEW);
    m_bKeepFigures = 0;
}

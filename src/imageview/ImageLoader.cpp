// Image loading by file type: CZoomViewLogic::LoadListImage, its normalisation, and
// CZoomViewLogic::LoadImage, which takes the frame through the frame steps and shows it.

#include "document/PointFile.h"
#include "document/ZorvelDoc.h"
#include "image/MovieReader.h"
#include "imageview/CanvasBrushes.h"
#include "imageview/FrameSteps.h"
#include "imageview/ImageViewDialogs.h"
#include "imageview/ZoomViewLogic.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/Ui.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace {

// Default used while no dialogs are installed: every raw-format question counts as cancelled, so
// an unknown raw file is refused with the unsupported-format message.
class CancellingDialogs : public CImageViewDialogs {
public:
    bool AskRawFormat(const std::string&, std::uint64_t, CImgcb&) override { return false; }
};

// The installed dialogs, which are not owned; while this is null, GetImageViewDialogs hands out
// the cancelling default.
CImageViewDialogs* g_dialogs = nullptr;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Shown in place of any read when the extension is .DVR-MS; nothing of such a file is decoded.
constexpr const char* kDvrMsMessage =
    ".dvr-msファイルは，滑らかに再生できません!\n.avi または .mpg "
    "ファイルに変換してから,読み込んでみて下さい。\n\n  Wondershare スーパーメディア変換 \n  "
    "CyberLink Power Director  ... 読み込み時に MPEG に変換\n  Video Studio ...... "
    "アスペクト比に注意\n  muveeReveal ....... "
    "油断するとムービーのタイトルが付加される。\n        "
    "アスペクト比は，“画像巾刻み直し”で補正できます。\n";
constexpr const char* kUnsupportedMessage = "サポートされていないファイル形式です!\n";
// LoadImage asks this only after an image read with a raw format the user has just described has
// been shown; the answer decides whether the format is kept in UserImageFormats.
constexpr const char* kKeepRawFormatQuestion =
    "正常に読めましたね！\nこのファイル形式を登録しますか？\n";
// printf-style arguments: the frame number as long long, then the movie or AVI path.
constexpr const char* kFrameMessage = "The frame %lld of %s could not be decoded.\n";
constexpr const char* kStackPageMessage =
    "The page %d of the TIFF stack %s is not in its page table; nothing was read.\n";

// Returns the extension with its dot, upper-cased byte by byte, so "a.Tif" gives ".TIF" and a path
// without an extension gives an empty string. The cast to unsigned char keeps toupper defined for
// bytes above 127.
std::string UpperExtension(const std::string& path)
{
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

// Only a 256-entry table whose entry i has red, green and blue all equal to i passes. Any other
// count, or a missing table, fails at once.
bool TableIsGreyRamp(const CDib& image)
{
    const RGBQUAD* t = image.GetColorTable();
    if (image.GetColorCount() != 256 || !t)
        return false;
    for (int i = 0; i < 256; ++i)
        if (t[i].rgbRed != i || t[i].rgbGreen != i || t[i].rgbBlue != i)
            return false;
    return true;
}

// Reads the palette index of pixel x from a packed row, most significant bits first. With 1 bit
// and x = 10 it reads byte 1 shifted right by 7 - 2 = 5. With 4 bits an even x takes the high
// nibble and an odd x the low one. Any other depth is read as one byte per pixel.
int IndexAt(const std::uint8_t* row, int x, int bits)
{
    switch (bits) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        default:
            return row[x];
    }
}

// One frame of a movie file opened for this read only.
std::unique_ptr<CDib> ReadThroughMovieReader(const std::string& path)
{
    // The reader exists for this one read. A failed open, or a file with no frame (m_lastFrame
    // below 0), gives null.
    CMovieReader reader;
    if (!reader.Open(path) || reader.m_lastFrame < 0)
        return nullptr;
    auto image = std::make_unique<CDib>();
    // Only frame 0 is read, so a still file read this way gives its single picture.
    if (!reader.ReadFrame(0, *image))
        return nullptr;
    return image;
}

}  // namespace

// A function-local static, so the default exists on first use whatever the order of static
// initialisation.
CImageViewDialogs& GetImageViewDialogs()
{
    static CancellingDialogs cancelling;
    return g_dialogs ? *g_dialogs : cancelling;
}

// Returns the dialogs it replaces, so a caller such as a test can put them back afterwards.
CImageViewDialogs* SetImageViewDialogs(CImageViewDialogs* dialogs)
{
    CImageViewDialogs* previous = g_dialogs;
    g_dialogs = dialogs;
    return previous;
}

// Makes a directly addressable copy of a 1-, 4- or 8-bit palette image. A colour-flagged image
// becomes 24-bit BGR; otherwise the copy is 8-bit and holds each entry's red value. Other depths,
// a missing table, an image that is not addressable, or a failed allocation give null.
std::unique_ptr<CDib> ExpandIndexed(CDib& image)
{
    const int bits = image.GetBitCount();
    const RGBQUAD* table = image.GetColorTable();
    if (!image.IsAddressable() || !table || (bits != 1 && bits != 4 && bits != 8))
        return nullptr;
    const bool colour = image.m_colorFlag != 0;
    auto out = std::make_unique<CDib>(image.GetWidth(), image.GetHeight(), colour ? 24 : 8);
    if (out->IsEmpty())
        return nullptr;
    if (!colour)
        out->SetColorTable(nullptr, 0);
    out->m_pixelKind = colour ? 3 : 1;
    out->m_colorFlag = colour ? 1 : 0;
    // An uncleared section is enough, because the loops below write every pixel of every row.
    if (!out->CreateUnclearedSection())
        return nullptr;
    // Indices beyond the last table entry are clamped to it, and a count of 0 is taken as 1 so
    // that count - 1 is never negative. With 16 entries, index 20 reads entry 15.
    const int count = std::max(1, image.GetColorCount());
    for (int y = 0; y < image.GetHeight(); ++y) {
        const std::uint8_t* src = image.RowPtr(y);
        std::uint8_t* dst = out->RowPtr(y);
        for (int x = 0; x < image.GetWidth(); ++x) {
            const RGBQUAD& c = table[std::min(IndexAt(src, x, bits), count - 1)];
            if (colour) {
                // 24-bit rows are stored blue, green, red, three bytes per pixel.
                dst[3 * x] = c.rgbBlue;
                dst[3 * x + 1] = c.rgbGreen;
                dst[3 * x + 2] = c.rgbRed;
            } else {
                dst[x] = c.rgbRed;
            }
        }
    }
    return out;
}

// ----- choice of source -----------------------------------------------------------------------

std::unique_ptr<CDib> CZoomViewLogic::LoadListImage(const std::string* path, int noSizeConversion)
{
    // Cleared on each load. Only ReadRaw sets it again, and only when the user has described a new
    // raw format for this file.
    m_bLoadFlag = 0;
    std::unique_ptr<CDib> image;
    // Sources are tried in a fixed order: blank mode, an open movie range, an open AVI range, an
    // open TIFF stack, and only then the file at `path`.
    if (BlankImageMode) {
        // Blank mode shows a 600 by 600 24-bit canvas filled with the current canvas brush, and no
        // file is read.
        image = std::make_unique<CDib>(600, 600, 24);
        if (image->IsEmpty() || !image->CreateSection())
            return nullptr;
        FillCanvas(*image, CanvasBrushIndex);
    } else if (m_doc.m_llMovieFirst < m_doc.m_llMovieEnd) {
        image = std::make_unique<CDib>();
        if (!m_doc.ReadMovieFrame(*image)) {
            platform::MessageBox(
                platform::Format(kFrameMessage, static_cast<long long>(m_doc.m_llMovieCurrent),
                                 m_doc.m_strMoviePath.c_str()),
                kImageErrorCaption, platform::Icon::Warning);
            return nullptr;
        }
    } else if (m_doc.m_nAviFirst < m_doc.m_nAviEnd) {
        image = std::make_unique<CDib>();
        if (!m_doc.ReadAviFrame(*image)) {
            platform::MessageBox(
                platform::Format(kFrameMessage, static_cast<long long>(m_doc.m_nAviCurrent),
                                 m_doc.m_strAviPath.c_str()),
                kImageErrorCaption, platform::Icon::Warning);
            return nullptr;
        }
    } else if (m_doc.m_fpStack) {
        // Before anything is read, the current page is checked against the frame count and, when
        // an offset table exists, against the table's size. A page outside either range gives a
        // warning and null, and the stack stays open.
        const int page = m_doc.m_nStackCurrent;
        const bool tabled = !m_doc.m_pStackOffsets.empty();
        if (page < 0 || page >= m_doc.m_nStackFrames ||
            (tabled && static_cast<std::size_t>(page) >= m_doc.m_pStackOffsets.size())) {
            platform::MessageBox(
                platform::Format(kStackPageMessage, page, m_doc.m_strStackPath.c_str()),
                kImageErrorCaption, platform::Icon::Warning);
            return nullptr;
        }
        image = std::make_unique<CDib>();
        // A failed page read closes the stack, so later loads fall through to the other sources.
        if (!m_doc.ReadStackPage(*image)) {
            m_doc.CloseStackFile();
            return nullptr;
        }
    } else {
        // ReadImageFile already normalises, so this branch returns directly. With no path and no
        // open source, the result is null.
        return path ? ReadImageFile(*path, noSizeConversion) : nullptr;
    }
    return NormaliseImage(std::move(image), noSizeConversion);
}

std::unique_ptr<CDib> CZoomViewLogic::ReadImageFile(const std::string& path, int noSizeConversion)
{
    // Normalisation (grey handling, palette expansion, width conversion) is applied only to a
    // successful read.
    std::unique_ptr<CDib> image = ReadFileByType(path);
    return image ? NormaliseImage(std::move(image), noSizeConversion) : nullptr;
}

std::unique_ptr<CDib> CZoomViewLogic::ReadStill(const std::string& path)
{
    // The fallback for files that the dedicated readers reject or do not handle: the movie reader
    // opens the file and its first frame is taken.
    return ReadThroughMovieReader(path);
}

std::unique_ptr<CDib> CZoomViewLogic::ReadFileByType(const std::string& path)
{
    // Only regular files are read: a folder or a device named like an image is refused as a
    // file that does not open.
    std::error_code ec;
    FilePtr file;
    // The error-code overload does not throw. On error it returns false, and the file stays
    // unopened.
    if (std::filesystem::is_regular_file(path, ec))
        file.reset(std::fopen(path.c_str(), "rb"));
    // A missing path, a path that is not a regular file and a failed fopen all get the same
    // load-failure report.
    if (!file) {
        platform::ReportLoadFailure(path);
        return nullptr;
    }
    const std::string ext = UpperExtension(path);
    auto image = std::make_unique<CDib>();
    if (ext == ".BMP") {
        if (image->ReadBmpSection(file.get()))
            return image;
        // The handle is closed before the fallback opens the path again through the movie reader.
        file.reset();
        return ReadStill(path);
    }
    if (ext == ".JPG" || ext == ".JPEG") {
        if (image->ReadJpeg(file.get()))
            return image;
        file.reset();
        return ReadStill(path);
    }
    if (ext == ".TIF" || ext == ".TIFF") {
        // The TIFF reader takes the path rather than the open handle, so the handle is closed
        // first.
        file.reset();
        if (image->ReadTiff(path))
            return image;
        return ReadStill(path);
    }
    if (ext == ".PNG" || ext == ".PCT" || ext == ".PICT") {
        file.reset();
        return ReadStill(path);
    }
    // Bayer files have no fallback; a failed read gives null.
    if (ext == ".BAY")
        return image->ReadBayer(file.get()) ? std::move(image) : nullptr;
    if (ext == ".DVR-MS") {
        platform::MessageBox(kDvrMsMessage);
        return nullptr;
    }
    // Every other extension is read as raw samples, and the file's size selects the format. A
    // failed size query gives null with no message.
    const std::uint64_t length = std::filesystem::file_size(path, ec);
    if (ec)
        return nullptr;
    return ReadRaw(file.get(), ext, length);
}

std::unique_ptr<CDib> CZoomViewLogic::ReadRaw(std::FILE* file, const std::string& upperExt,
                                              std::uint64_t length)
{
    // A registered format that matches this size and extension is used as it stands; otherwise the
    // user is asked to describe one.
    const CImgcb* known = FindRawFormat(length, upperExt);
    CImgcb format;
    if (known) {
        format = *known;
    } else {
        // The proposal describes the whole file as a single row with no header: the width is the
        // size (capped at INT32_MAX) and the height is 1. A 4096-byte ".RAW" file is proposed as
        // 4096 by 1.
        const int size = static_cast<int>(std::min<std::uint64_t>(length, INT32_MAX));
        m_pRawFormat = std::make_unique<CImgcb>();
        m_pRawFormat->m_fileSize = size;
        m_pRawFormat->m_width = m_pRawFormat->m_createWidth = size;
        m_pRawFormat->m_height = m_pRawFormat->m_createHeight = 1;
        m_pRawFormat->m_direction = 0;
        m_pRawFormat->m_headerSize = 0;
        m_pRawFormat->m_extension = upperExt;
        const std::string info =
            platform::Format(" %s\n %d", upperExt.c_str(), m_pRawFormat->m_fileSize);
        // The dialog edits the proposal in place. A cancel reports the type as unsupported and
        // drops the proposal.
        if (!GetImageViewDialogs().AskRawFormat(info, length, *m_pRawFormat)) {
            platform::MessageBox(kUnsupportedMessage);
            m_pRawFormat.reset();
            return nullptr;
        }
        // The created size follows whatever width and height the dialog left.
        m_pRawFormat->m_createWidth = m_pRawFormat->m_width;
        m_pRawFormat->m_createHeight = m_pRawFormat->m_height;
        // Marks this load as using a newly described format; LoadImage offers to keep it once the
        // image is on screen.
        m_bLoadFlag = 1;
        format = *m_pRawFormat;
    }
    // The data is read as a single 8-bit plane of the format's size. A failed read also drops a
    // new format, so it is never offered for keeping.
    auto image = std::make_unique<CDib>(format.m_width, format.m_height, 8);
    if (image->IsEmpty() || !image->ReadRawPlane(file, format)) {
        m_pRawFormat.reset();
        m_bLoadFlag = 0;
        return nullptr;
    }
    return image;
}

// ----- normalisation -------------------------------------------------------------------------

std::unique_ptr<CDib> CZoomViewLogic::NormaliseImage(std::unique_ptr<CDib> image,
                                                     int noSizeConversion)
{
    // The previous palette original is dropped. It is set again only when a colour-flagged image
    // of kind 1 is expanded below.
    m_workingImage.reset();
    if (image->m_pixelKind == 1) {
        // With the load-time RGB-to-mono option on and mono mode 6, a kind-1 image without 16-bit
        // samples loses its colour table and goes through ApplyGreyTest before the check below.
        if (!image->GetSamples16() && theRGBquad.m_rgbToMonoOnLoad && theRGBquad.m_monoMode == 6) {
            image->SetColorTable(nullptr, 0);
            image->ApplyGreyTest();
        }
        // A grey image already in the grey ramp is what the copy would be.
        if (!(image->m_colorFlag == 0 && image->GetBitCount() == 8 && TableIsGreyRamp(*image))) {
            // Every other kind-1 image is replaced by its expanded copy. A colour-flagged original
            // is kept as m_workingImage, while a grey original is dropped. A failed expansion
            // makes the whole load fail.
            std::unique_ptr<CDib> shown = ExpandIndexed(*image);
            if (!shown)
                return nullptr;
            if (image->m_colorFlag)
                m_workingImage = std::move(image);
            image = std::move(shown);
        }
    } else if (theRGBquad.m_rgbToMonoOnLoad) {
        auto grey = std::make_unique<CDib>(image->GetWidth(), image->GetHeight(), 8);
        if (grey->IsEmpty() || !grey->ConvertToGrey(image.get()))
            return nullptr;
        image = std::move(grey);
    }
    // LoadImage passes 0, so the width conversion runs; OpenBackgroundImage passes 1 and keeps the
    // size as read.
    if (!noSizeConversion)
        return ConvertSize(std::move(image));
    return image;
}

std::unique_ptr<CDib> CZoomViewLogic::Convert720To640(std::unique_ptr<CDib> image)
{
    // Choice 1 stays selected after this call, so later loads are converted the same way unless
    // ConvertSize clears it.
    theRGBquad.m_widthResampling = 1;
    return image ? ConvertSize(std::move(image)) : nullptr;
}

std::unique_ptr<CDib> CZoomViewLogic::ConvertSize(std::unique_ptr<CDib> image)
{
    // Paired tables indexed by the resampling choice 1..5. An image exactly kFrom[choice] wide
    // becomes kTo[choice] wide and keeps its height; for example, choice 3 turns 1440 into 1920.
    // Entry 0 is never used.
    static constexpr int kFrom[] = {0, 720, 512, 1440, 720, 352};
    static constexpr int kTo[] = {0, 640, 640, 1920, 512, 320};
    const int choice = theRGBquad.m_widthResampling;
    // Choice 0, or any value outside 1..5, means no conversion.
    if (choice < 1 || choice > 5)
        return image;
    if (image->GetWidth() == kFrom[choice]) {
        const bool colour = image->m_pixelKind == 3;
        auto resized = std::make_unique<CDib>(kTo[choice], image->GetHeight(), colour ? 24 : 8);
        if (resized->IsEmpty() || !resized->ResizeByChoice(choice, image.get(), colour))
            return nullptr;
        return resized;
    }
    // A width that does not match beeps and asks whether to clear the choice. No gives null, so
    // nothing loads. Yes clears the choice, tells all views the panes changed, and loads the image
    // at its own width.
    platform::Beep(2);
    const std::string question = platform::Format(
        "読み込み画像のサイズが不正です！\n  <%d ⇒ %d> "
        "が選択されています。\n選択をクリアして読み込みますか？",
        kFrom[choice], kTo[choice]);
    if (platform::MessageBox(question, platform::kAppCaption, platform::Icon::Question,
                             platform::Buttons::YesNo) != platform::Answer::Yes)
        return nullptr;
    theRGBquad.m_widthResampling = 0;
    m_doc.UpdateAllViews(nullptr, HINT_PANES_IMAGE_CHANGED);
    return image;
}

// ----- LoadImage -----------------------------------------------------------------------------

int CZoomViewLogic::LoadImage(const std::string* path, int resetView)
{
    if (path)
        platform::SetStatusText(platform::Format("Loading <%s>", path->c_str()), 0);
    platform::WaitCursor wait;
    CFrameImages images;
    // The source arrives already normalised with width conversion. A null means the reason was
    // already reported or a dialog was cancelled.
    images.source = LoadListImage(path, 0);
    if (!images.source)
        return 0;
    // The frame goes through the document's view frame steps and its process run. The callback
    // hands each frame to ProcessRunFrame and always asks to go on.
    RunFrameSteps(m_doc, FramePath::View, m_doc.m_processRun, images,
                  [this](std::unique_ptr<CDib>& frame) {
                      m_doc.ProcessRunFrame(frame);
                      return true;
                  });
    // From here the view owns the processed images.
    CDib* frame = AdoptFrameImages(std::move(images));
    // resetView seeds an in-out flag that SetDisplayImage may change; ResetView gets its final
    // value.
    int changed = resetView;
    if (!SetDisplayImage(frame, &changed))
        return 0;
    ResetView(changed != 0);
    // Only once the image is shown is the user asked about keeping a newly described raw format.
    // Yes moves it into UserImageFormats and refreshes the input patterns. Either way the format
    // and the flag are cleared, so the question comes once per load.
    if (m_bLoadFlag && m_pRawFormat) {
        if (platform::MessageBox(kKeepRawFormatQuestion, platform::kAppCaption,
                                 platform::Icon::Question,
                                 platform::Buttons::YesNo) == platform::Answer::Yes) {
            UserImageFormats().push_back(std::move(m_pRawFormat));
            m_doc.RefreshInputPatterns();
        }
        m_pRawFormat.reset();
        m_bLoadFlag = 0;
    }
    return 1;
}

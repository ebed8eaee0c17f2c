// Image saving by type and the image file dialogs of the image views.

#include "imageview/ImageSaver.h"

#include "document/PointFile.h"
#include "document/ZorvelDoc.h"
#include "figure/Element.h"
#include "figure/FigureGlobals.h"
#include "figure/ImageSurface.h"
#include "image/FrameTreatment.h"
#include "image/Tiff.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ZoomViewLogic.h"
#include "platform/FileReports.h"
#include "platform/Numbers.h"
#include "platform/ReadOnlyMark.h"
#include "platform/Ui.h"

#include <cctype>
#include <chrono>
#include <filesystem>
#include <system_error>

// Output settings shared by the save paths: the filter index, the TIFF byte order and the page
// mode. SaveImageDialog reads and updates them.
CImageOutputSettings theImageOutput;

namespace {

// Default while no dialogs are installed: overwriting is refused, the read, save and TIFF dialogs
// count as cancelled, and AskPlacement keeps the base class's false.
class CancellingFileDialogs : public CImageFileDialogs {
public:
    bool AskOverwrite(const std::string&, const std::string&) override { return false; }
    std::optional<std::string> ChooseImageToRead(const std::string&) override
    {
        return std::nullopt;
    }
    bool ChooseImageToSave(ImageSaveChoice&) override { return false; }
    bool AskTiffOptions(int&, int&) override { return false; }
};

CImageFileDialogs* g_fileDialogs = nullptr;

// A single TIFF save ends the multi-page output: the page mode goes back to one page per file.
const bool g_hookSet = [] {
    // Registered once during static initialisation: every single TIFF save sets the page mode back
    // to 1.
    SetTiffSingleSaveHook([] { theImageOutput.pageMode = 1; });
    return true;
}();

// Upper-cases a copy byte by byte for extension checks, so ".jpg" and ".JPG" match.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// An 8-bit grey conversion of any image; null when the allocation or the conversion fails.
std::unique_ptr<CDib> GreyCopy(const CDib& image)
{
    auto grey = std::make_unique<CDib>(image.GetWidth(), image.GetHeight(), 8);
    if (grey->IsEmpty() || !grey->ConvertToGrey(&image))
        return nullptr;
    return grey;
}

// An 8-bit image first tries MakeColourCopy. Otherwise a 24-bit palette expansion is returned as
// it is, and an 8-bit expansion is widened with CreateRgbFromGrey. Null when none of these
// succeeds.
std::unique_ptr<CDib> RgbCopy(const CDib& image)
{
    if (image.GetBitCount() == 8)
        if (auto rgb = MakeColourCopy(image))
            return rgb;
    auto rgb = std::make_unique<CDib>();
    auto expanded = ExpandIndexed(const_cast<CDib&>(image));
    if (expanded && expanded->GetBitCount() == 24)
        return expanded;
    if (expanded && rgb->CreateRgbFromGrey(expanded.get()))
        return rgb;
    return nullptr;
}

}  // namespace

// Sets the global view origin to (0,0) so that figures draw in image coordinates at zoom 1.0. The
// surface lives in its own block, so it is gone before the origin is restored.
void DrawFiguresAtImageScale(CDib& image, const FigureList& figures)
{
    const Vec2 savedOrigin = ViewOrigin;
    ViewOrigin = Vec2(0.0, 0.0);
    {
        const std::unique_ptr<CDrawSurface> surface = MakeImageSurface(image);
        for (CElement* figure : figures)
            figure->Draw(*surface, 1.0, nullptr, 0);
    }
    ViewOrigin = savedOrigin;
}

namespace {

// The picture to write: a 24-bit copy with the visible figures drawn at zoom 1.0 when there are
// any, else the image itself.
const CDib* PictureOf(const CDib& image, const FigureList* figures, std::unique_ptr<CDib>& owned)
{
    // With no figures, the image itself is written and nothing is copied.
    if (!figures || figures->empty())
        return &image;
    // A 24-bit image is copied into a fresh CDib, and any other is widened by RgbCopy. Figures are
    // drawn only on that copy, never on the caller's image.
    owned = image.GetBitCount() == 24 ? std::make_unique<CDib>() : RgbCopy(image);
    if (!owned)
        return nullptr;
    if (image.GetBitCount() == 24 && !owned->CopyFrom(&image))
        return nullptr;
    DrawFiguresAtImageScale(*owned, *figures);
    return owned.get();
}

int SavePicture(const CDib& image, const CDib* working, const FigureList* figures,
                const std::string& path, int components, int tone, int type, int policy)
{
    if (!MayWriteOutput(path, policy))
        return 0;
    std::unique_ptr<CDib> drawn, converted;
    const CDib* picture = PictureOf(image, figures, drawn);
    if (!picture) {
        platform::MessageBox(kOutOfMemoryMessage);
        return 0;
    }
    const CDib* out = picture;
    if (components == 1) {
        // A one-component JPEG is always grey: the user is told, and tone drops to 0.
        if (type == kImageJpeg) {
            platform::MessageBox(kForcedGreyMessage);
            tone = 0;
        }
        // With tone 1, the working image, when one is given, is written instead of the picture.
        if (tone == 1) {
            out = working ? working : picture;
        } else if (picture->m_pixelKind == 3) {
            converted = GreyCopy(*picture);
            out = converted.get();
        }
    } else {
        // For three components, an 8-bit picture is widened. A colour-flagged picture saved with
        // monochrome tone goes to grey and back to 24-bit, so it is written as grey in three
        // channels.
        if (picture->m_pixelKind == 1) {
            converted = RgbCopy(*picture);
            out = converted.get();
        } else if (picture->m_colorFlag && tone == 0) {
            if (auto grey = GreyCopy(*picture))
                converted = RgbCopy(*grey);
            out = converted.get();
        }
    }
    // Any failed conversion is reported as out of memory.
    if (!out) {
        platform::MessageBox(kOutOfMemoryMessage);
        return 0;
    }
    return out->SaveByType(path, components, type, theImageOutput.tiffByteOrder);
}

}  // namespace

CImageFileDialogs& GetImageFileDialogs()
{
    static CancellingFileDialogs cancelling;
    (void)g_hookSet;
    return g_fileDialogs ? *g_fileDialogs : cancelling;
}

CImageFileDialogs* SetImageFileDialogs(CImageFileDialogs* dialogs)
{
    CImageFileDialogs* previous = g_fileDialogs;
    g_fileDialogs = dialogs;
    return previous;
}

// An empty path, or a folder that is not a directory (the current folder for a bare name), gets a
// warning and false. A file that does not exist yet always passes; an existing one follows the
// policy.
bool MayWriteOutput(const std::string& path, int policy)
{
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    if (path.empty() || !fs::is_directory(folder, ec)) {
        platform::MessageBox(platform::Format(kOutputFolderMessage, path.c_str()),
                             kImageErrorCaption, platform::Icon::Warning);
        return false;
    }
    if (!fs::exists(target, ec))
        return true;
    switch (policy) {
        case kOverwriteAll:
            // The choice removes the old file first, which a read-only file refuses: nothing is
            // written. Otherwise it is never removed here: the writer replaces it only once the
            // new file is complete.
            if (platform::HasReadOnlyMark(target)) {
                platform::ReportSaveFailure(target);
                return false;
            }
            return true;
        // The dialog gets the file name and the folder with a trailing slash.
        case kOverwriteAsk:
            return GetImageFileDialogs().AskOverwrite(target.filename().string(),
                                                      folder.string() + "/");
        // The stop policy, and any other value, refuse without a message.
        default:
            return false;
    }
}

int SaveImageAs(const CDib& image, const std::string& path, int type, int policy)
{
    if (!MayWriteOutput(path, policy))
        return 0;
    // The image alone is written, with no figures and no working image: 1 component for kind 1,
    // otherwise 3.
    return image.SaveByType(path, image.m_pixelKind == 1 ? 1 : 3, type,
                            theImageOutput.tiffByteOrder);
}

int SaveImageByType(CZoomViewLogic& view, const std::string& path, int components, int tone,
                    int type, int policy)
{
    const CDib* shown = view.GetDisplayedImage();
    if (!shown || shown->IsEmpty()) {
        platform::MessageBox(kNoBitmapMessage);
        return 0;
    }
    return SavePicture(*shown, view.GetWorkingImage(), view.GetVisibleFigureLists(), path,
                       components, tone, type, policy);
}

int SaveImage(CZoomViewLogic& view, const std::string& path, int components, int tone, int type,
              int policy)
{
    platform::SetStatusText(platform::Format("Saving <%s>", path.c_str()), 0);
    // The status line shows the elapsed seconds whether or not the save succeeded.
    const auto start = std::chrono::steady_clock::now();
    const int result = SaveImageByType(view, path, components, tone, type, policy);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    platform::SetStatusText(platform::Format("所要時間は %8.4f 秒です。", seconds), 0);
    return result;
}

int SaveImageDialog(CZoomViewLogic& view, CDib* image)
{
    const CDib* target = image ? image : view.GetDisplayedImage();
    if (!target) {
        platform::MessageBox(kNoBitmapMessage);
        return 0;
    }
    ImageSaveChoice choice;
    choice.path = "zvh.bmp";
    // The dialog is preset from the target: a kind-3 image proposes 24 bits, a colour flag
    // proposes colour tone, and Mac order is checked unless the byte order is 1.
    choice.depth8 = target->m_pixelKind == 3 ? 0 : 1;
    choice.tone = target->m_colorFlag ? 1 : 0;
    choice.hasWorkingImage = view.GetWorkingImage() ? 1 : 0;
    choice.tiffMac = theImageOutput.tiffByteOrder != 1 ? 1 : 0;
    choice.filterIndex = theImageOutput.filterIndex;
    if (!GetImageFileDialogs().ChooseImageToSave(choice))
        return 0;
    theImageOutput.filterIndex = choice.filterIndex;
    std::filesystem::path path(choice.path);
    // Only .JPG and .TIF, compared upper-cased, choose JPEG and TIFF; every other extension saves
    // as BMP with the path renamed to .bmp.
    const std::string ext = Upper(path.extension().string());
    int type = kImageBmp;
    if (ext == ".JPG") {
        type = kImageJpeg;
        path.replace_extension(".jpg");
    } else if (ext == ".TIF") {
        type = kImageTiff;
        path.replace_extension(".tif");
        theImageOutput.filterIndex = 3;
        theImageOutput.pageMode = 1;
        // The 16-bit answer is taken only when the TIFF options dialog is confirmed; cancelling
        // keeps the current setting.
        int sixteen = Tiff16BitOption, multi = 0;
        if (GetImageFileDialogs().AskTiffOptions(sixteen, multi))
            Tiff16BitOption = sixteen;
    } else {
        path.replace_extension(".bmp");
    }
    // Mac order is stored as 0, and any other order as 1.
    theImageOutput.tiffByteOrder = choice.tiffMac ? 0 : 1;
    const int components = choice.depth8 ? 1 : 3;
    // A given image that is not the one shown is written alone, with no working image or figures.
    // Otherwise SaveImage writes the shown image with its visible figures and times the save.
    if (image && image != view.GetDisplayedImage()) {
        platform::SetStatusText(platform::Format("Saving <%s>", path.string().c_str()), 0);
        return SavePicture(*image, nullptr, nullptr, path.string(), components, choice.tone, type,
                           choice.policy);
    }
    return SaveImage(view, path.string(), components, choice.tone, type, choice.policy);
}

std::unique_ptr<CDib> OpenBackgroundImage(CZoomViewLogic& view)
{
    const std::optional<std::string> path =
        GetImageFileDialogs().ChooseImageToRead(kBackgroundDialogTitle);
    if (!path)
        return nullptr;
    // LoadListImage still prefers blank mode or an open movie, AVI or stack source over the chosen
    // path; passing 1 skips the width conversion.
    return view.LoadListImage(&*path, 1);
}

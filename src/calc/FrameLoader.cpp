/*
 * Chooses which files a frame run opens as the document's image source, places that source on a
 * row's frame, and hands the frame to the per-frame hook. The hook sits in one file-scope pointer
 * that SetFrameHook writes and FrameHook reads. The pointer is not owned, and MeasureRowFrame
 * reads it afresh on each call.
 */
#include "calc/FrameLoader.h"

#include "document/ZorvelDoc.h"
#include "platform/Ui.h"

#include <cctype>
#include <filesystem>

namespace {

CFrameHook* g_pFrameHook = nullptr;

constexpr const char* kNoImageViewMessage =
    "画像ウィンドウがありません。\nNo image window is open to measure the frames.\n";

}  // namespace

std::string UpperFileExtension(const std::string& path)
{
    // The dot is kept and each byte is upper-cased, so "clip.tif" gives ".TIF"; a name without a
    // dot gives an empty string.
    std::string ext = std::filesystem::path(path).extension().string();
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

bool IsFrameSourceFile(const std::string& path)
{
    const std::string ext = UpperFileExtension(path);
    return ext == ".TIF" || ext == ".TIFF" || IsMovieFile(ext, 0);
}

std::optional<bool> PositionRowFrame(CZorvelDoc& doc, const std::string& path, int number)
{
    if (doc.GetOpenSourceName() != path) {
        // Every source the document holds (an AVI, a stack, a movie) goes.
        for (int k = 0; k < 3 && !doc.GetOpenSourceName().empty(); ++k)
            doc.CloseOpenSource();
        // A TIFF of one page does not stay open: it is a still.
        if (IsFrameSourceFile(path))
            doc.OpenImageSource(path);
    }
    // A still file, or a source that did not open, leaves a different name (or none) open, so
    // false tells the caller to read the row's file as it is.
    if (doc.GetOpenSourceName() != path)
        return false;
    if (!doc.SeekSourceFrame(number))
        return std::nullopt;
    return true;
}

bool MeasureRowFrame(CZorvelDoc& doc, const std::string& path, int field,
                     const CFrameHookRequest& request, CourseList& records)
{
    std::optional<bool> measured;
    if (CFrameHook* hook = FrameHook())
        measured = hook->MeasureFrame(doc, path, field, request, records);
    // A missing hook and a hook that reports no view both end here, with the same warning and
    // false.
    if (!measured) {
        platform::MessageBox(kNoImageViewMessage, platform::kAppCaption, platform::Icon::Warning);
        return false;
    }
    return *measured;
}

CFrameHook* FrameHook()
{
    return g_pFrameHook;
}

void SetFrameHook(CFrameHook* hook)
{
    g_pFrameHook = hook;
}

#pragma once
// Saving images as BMP, JPEG or TIFF with the overwrite policy, and the image read, save and
// background dialogs of the image views. Every file is written to a temporary file in the
// target folder and renamed over the old one only when complete: a failed or refused save
// leaves an existing file whole.

#include <memory>
#include <string>
#include <vector>

class CDib;
class CElement;
class CZoomViewLogic;
using FigureList = std::vector<CElement*>;

// File types and overwrite policies of the savers.
inline constexpr int kImageBmp = 1;
inline constexpr int kImageJpeg = 2;
inline constexpr int kImageTiff = 3;
inline constexpr int kOverwriteAll = 0;
inline constexpr int kOverwriteAsk = 1;
inline constexpr int kOverwriteStop = 2;

inline constexpr const char* kNoBitmapMessage = "No bitmap!\n";
inline constexpr const char* kForcedGreyMessage =
    "グレースケールへ強制変換\nJPEG の場合 8 bit/pixel はグレースケールのみに対応します。\n";
inline constexpr const char* kReadDialogTitle = "画像ファイル読み込み(Image file)";
inline constexpr const char* kBackgroundDialogTitle = "背景画像ファイル読み込み(Image file)";
inline constexpr const char* kImageFilter =
    "BMP files(*.bmp)|*.bmp|JPEG files(*.jpg)|*.jpg|TIFF files(*.tif)|*.tif|All Files(*.*)|*.*||";
inline constexpr const char* kOutputFolderMessage =
    "The folder of %s does not exist; nothing was written.\n";

// What the image savers keep between saves (the document's output choices).
struct CImageOutputSettings {
    int tiffByteOrder = 1;  // 1 "II", 0 "MM"
    int pageMode = 1;       // 2 or more: sequence results go into one multi-page TIFF
    int filterIndex = 1;    // of the save dialog: 1 BMP, 2 JPEG, 3 TIFF
};
extern CImageOutputSettings theImageOutput;

// Whether an output file may be written under the policy: 0 unless it is a read-only file (the
// old file is replaced only when the new one is complete), 1 after the file-exists question
// when it exists, 2 only when it does not exist. A missing folder and a read-only file under
// policy 0 are refused with a message. Every writer of the file-exists choice asks here.
bool MayWriteOutput(const std::string& path, int policy);

// Draws figures into a 24-bit image at zoom 1.0, image point (0, 0) at its top-left corner.
void DrawFiguresAtImageScale(CDib& image, const FigureList& figures);

// Writes an image as it is (components by its pixel kind); 0 when refused or failed.
int SaveImageAs(const CDib& image, const std::string& path, int type, int policy);
// Writes the view's displayed image: components 1 (8-bit) or 3 (24-bit), tone 0 grey or
// 1 colour, with the visible figures drawn into a 24-bit picture. 0 when nothing was written.
int SaveImageByType(CZoomViewLogic& view, const std::string& path, int components, int tone,
                    int type, int policy);
// SaveImageByType with "Saving <path>" and the elapsed time on status pane 0.
int SaveImage(CZoomViewLogic& view, const std::string& path, int components, int tone, int type,
              int policy);

// The image save dialog for an image (null: the displayed one); 1 when saved.
int SaveImageDialog(CZoomViewLogic& view, CDib* image);
// The background-image read dialog: the chosen file read without size conversion, or null.
std::unique_ptr<CDib> OpenBackgroundImage(CZoomViewLogic& view);

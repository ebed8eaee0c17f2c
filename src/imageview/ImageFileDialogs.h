#pragma once
// The questions and file dialogs of image saving and reading: the ui installs Qt ones (the
// program's file dialog, the image save dialog, the file-exists dialog and the placement dialog
// of sequence runs); tests install scripted ones. Without any, every dialog is cancelled.

#include "image/ArrangeRules.h"

#include <optional>
#include <string>

// The choices of the image save dialog, preset by the caller and read back after OK.
struct ImageSaveChoice {
    std::string path;         // the chosen file (extension as typed)
    int depth8 = 1;           // 1 "インデックスカラー 8 bits", 0 "フルカラー 24 bits"
    int tone = 0;             // 0 monochrome, 1 colour
    int policy = 0;           // 0 overwrite, 1 ask, 2 stop
    int tiffMac = 0;          // 1 "Mac" (MM)
    int filterIndex = 1;      // 1 BMP, 2 JPEG, 3 TIFF
    int hasWorkingImage = 0;  // the view holds a palette image as read
};

class CImageFileDialogs {
public:
    virtual ~CImageFileDialogs() = default;
    // The file-exists dialog for an existing output file; true when it may be written over.
    virtual bool AskOverwrite(const std::string& name, const std::string& folder) = 0;
    // The image read dialog with a title; the chosen existing file.
    virtual std::optional<std::string> ChooseImageToRead(const std::string& title) = 0;
    // The image save dialog; false when cancelled.
    virtual bool ChooseImageToSave(ImageSaveChoice& choice) = 0;
    // The TIFF options (16-bit grey, multi-page); false when cancelled.
    virtual bool AskTiffOptions(int& sixteenBit, int& multiPage) = 0;
    // The placement dialog of a sequence run's first frame ("Resize and Placement of Input
    // Images."), preset by the caller; false when cancelled.
    virtual bool AskPlacement(CResizePlaceValues& values) { return false; }
};

CImageFileDialogs& GetImageFileDialogs();
// Installs dialogs (not owned); null restores the cancelling default. Returns the previous ones.
CImageFileDialogs* SetImageFileDialogs(CImageFileDialogs* dialogs);

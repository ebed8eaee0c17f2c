/*
 * Implements the image file dialogs with Qt, through one static object. Each method runs a modal
 * dialog over the active window, copies the caller's values in, and writes results back only when
 * the dialog is accepted; otherwise it returns false and leaves them unchanged. The document set
 * at install time supplies the folder history for the save dialog.
 */
#include "imageview/ui/QtImageFileDialogs.h"

#include "document/DocumentPrompts.h"
#include "document/ZorvelDoc.h"
#include "image/Tiff.h"
#include "imageview/ImageFileDialogs.h"
#include "imageview/ImageSaver.h"
#include "widgets/ui/DialogArrange.h"
#include "widgets/ui/DialogTiffOptions.h"
#include "widgets/ui/OtherFileDialogs.h"
#include "widgets/ui/OverwriteDialog.h"

#include <QApplication>
#include <QButtonGroup>

namespace {

// The read and save dialogs use the same history key, so both remember the same folders.
constexpr const char* kHistory = "DirHistDib";

class QtImageFileDialogs : public CImageFileDialogs {
public:
    CZorvelDoc* doc = nullptr;

    bool AskOverwrite(const std::string& name, const std::string& folder) override
    {
        COverwriteDialog dialog(QApplication::activeWindow());
        // When SetFileStatus fails, no dialog is shown and the answer is no.
        return dialog.SetFileStatus(name, folder) && dialog.exec() == QDialog::Accepted;
    }

    std::optional<std::string> ChooseImageToRead(const std::string& title) override
    {
        FileDialogRequest request;
        request.title = title;
        request.filter = kImageFilter;
        request.okText = "読込";
        request.history = kHistory;
        request.fileMustExist = true;
        return GetDocumentPrompts().ChooseFile(request);
    }

    bool ChooseImageToSave(ImageSaveChoice& choice) override
    {
        // Without a document, the save dialog gets no folder history.
        std::vector<std::string>* history = doc ? &doc->Host().FolderHistory(kHistory) : nullptr;
        CFileDialogImage dialog(1, QString(), QString::fromStdString(choice.path), kImageFilter,
                                QApplication::activeWindow(), history);
        // depth8 maps to dialog index 1 and anything else to 0, and the dialog's value maps back
        // the same way on OK.
        dialog.m_nDepth = choice.depth8 ? 1 : 0;
        dialog.m_nTone = choice.tone;
        dialog.m_nTiffOrder = choice.tiffMac;
        dialog.m_nExistPolicy = choice.policy;
        dialog.m_bColorSource = choice.hasWorkingImage;
        dialog.SetFilterIndex(choice.filterIndex);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        choice.path = dialog.PathName().toStdString();
        choice.depth8 = dialog.m_nDepth == 1 ? 1 : 0;
        choice.tone = dialog.m_nTone;
        choice.tiffMac = dialog.m_nTiffOrder;
        choice.policy = dialog.m_nExistPolicy;
        choice.filterIndex = dialog.FilterIndex();
        return true;
    }

    bool AskTiffOptions(int& sixteenBit, int& multiPage) override
    {
        CDialogTiffOptions dialog(QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // sixteenBit takes Tiff16BitOption rather than a value from the dialog; only multiPage is
        // read from it.
        sixteenBit = Tiff16BitOption;
        multiPage = dialog.m_multiPage;
        return true;
    }

    bool AskPlacement(CResizePlaceValues& values) override
    {
        CDialogResizePlace dialog(QApplication::activeWindow());
        // The placement values go into the dialog's rules and are copied back only on OK.
        dialog.m_rules.v = values;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        values = dialog.m_rules.v;
        return true;
    }
};

}  // namespace

void InstallQtImageFileDialogs(CZorvelDoc& doc)
{
    // There is one instance for the whole program. Each call repoints doc and registers it again,
    // so the document installed last is the one whose history is used.
    static QtImageFileDialogs dialogs;
    dialogs.doc = &doc;
    SetImageFileDialogs(&dialogs);
}

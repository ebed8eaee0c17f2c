/*
 * Turns the document's FileDialogRequest into the program's own file dialogs and returns the
 * chosen path, or nothing on cancel. Folder histories are looked up by profile name through an
 * optional callback supplied at construction. The overwrite check shows its dialog only when the
 * file status can be set. The split dialog also reports rows per file and the file count.
 */
#include "document/ui/QtDocumentPrompts.h"

#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/OverwriteDialog.h"

namespace {

QString ToQ(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace

std::vector<std::string>* CQtDocumentPrompts::History(const std::string& name) const
{
    // Gives null when no lookup is installed or the request names no history, so the dialog then
    // runs without one.
    return m_histories && !name.empty() ? m_histories(name) : nullptr;
}

std::optional<std::string> CQtDocumentPrompts::ChooseFile(const FileDialogRequest& request)
{
    using Mode = CFileDialogEx::Mode;
    // Save takes precedence: a save request ignores fileMustExist.
    const Mode mode = request.save            ? Mode::Save
                      : request.fileMustExist ? Mode::OpenExisting
                                              : Mode::Open;
    // The first argument is the inverse of confirmExisting: 0 when it is set, 1 when not.
    CFileDialogEx dialog(request.confirmExisting ? 0 : 1, ToQ(request.defaultExt),
                         ToQ(request.initialName), mode, request.filter, m_parent,
                         History(request.history), ToQ(request.okText));
    dialog.setWindowTitle(ToQ(request.title));
    // The dialog takes the flag as an int.
    dialog.m_bReplaceExtension = request.replaceExtension ? 1 : 0;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.PathName().toStdString();
}

bool CQtDocumentPrompts::ConfirmOverwrite(const std::string& name, const std::string& folder)
{
    CBackupOverwriteDialog dialog(m_parent);
    // The && short-circuits, so when SetFileStatus fails the dialog is never shown and the result
    // is false.
    return dialog.SetFileStatus(name, folder) && dialog.exec() == QDialog::Accepted;
}

std::optional<SplitDialogResult> CQtDocumentPrompts::ChooseSplit(const FileDialogRequest& request,
                                                                 int imageRows)
{
    CFileDialogDsave dialog(request.confirmExisting ? 0 : 1, ToQ(request.defaultExt),
                            ToQ(request.initialName), request.filter, m_parent,
                            History(request.history));
    // The dialog is given the image's row count to divide among the files.
    dialog.m_nTotalFrames = imageRows;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    SplitDialogResult result;
    result.path = dialog.PathName().toStdString();
    // These values are read only after acceptance, when the dialog has settled them.
    result.rowsPerFile = dialog.m_nFramesPerFile;
    result.fileCount = dialog.m_nFileCount;
    return result;
}

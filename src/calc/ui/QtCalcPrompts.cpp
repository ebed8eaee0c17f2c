/*
 * Implements the calculation prompts with Qt dialogs, each run modally through exec(). Each dialog
 * is parented to the top-level window of the stored parent widget, or to nothing once the QPointer
 * has gone null because that widget was destroyed. Folder histories are looked up in the
 * application state by profile name.
 */
#include "calc/ui/QtCalcPrompts.h"

#include "calc/ui/LengthDialog.h"
#include "document/ZorvelDoc.h"
#include "shell/AppState.h"
#include "widgets/ui/FileDialogEx.h"
#include "widgets/ui/ResultFileDialog.h"

std::vector<std::string>* CalcFolderHistory(const char* name)
{
    return AppState().m_histories.Find(name);
}

bool CQtCalcPrompts::ShowLengthDialog(const std::string& text, double meanLength)
{
    CLengthDialog dialog(m_doc, m_parent ? m_parent->window() : nullptr);
    // The mean length is stored on the dialog beside the text it shows.
    dialog.m_dMeanLength = meanLength;
    dialog.SetLengthText(QString::fromStdString(text));
    return dialog.exec() == QDialog::Accepted;
}

std::optional<ResultFileChoice> CQtCalcPrompts::AskResultFile(const ResultFileRequest& request)
{
    CFileOutput dialog(0, QString(), QString::fromStdString(request.fileName), request.filter,
                       m_parent ? m_parent->window() : nullptr, CalcFolderHistory("DirHistCal"),
                       QStringLiteral("書出"), 147);
    // A reference to the dialog's ResultFileOptions base lets the request's options be assigned to
    // that part of the dialog alone.
    ResultFileOptions& options = dialog;
    options = request.options;
    dialog.SetFilterIndex(request.filterIndex);
    dialog.setWindowTitle(QString::fromStdString(request.title));
    // On cancel the caller gets no choice at all, not an empty path.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    ResultFileChoice choice;
    choice.path = dialog.PathName().toStdString();
    choice.folder = dialog.GetFolder().toStdString();
    // The options are copied back from the dialog's base part, so they hold the user's changes.
    choice.options = dialog;
    return choice;
}

std::optional<std::string> CQtCalcPrompts::ChooseImageFile(const std::string& title,
                                                           const std::string& folder)
{
    CFileDialogEx dialog(1, QString(), QString(), CFileDialogEx::Mode::OpenExisting,
                         kImageFilesFilter, m_parent ? m_parent->window() : nullptr,
                         CalcFolderHistory("DirHistBar"), QStringLiteral("選択"));
    dialog.setWindowTitle(QString::fromStdString(title));
    // An empty folder keeps the dialog's own starting directory.
    if (!folder.empty())
        dialog.setDirectory(QString::fromStdString(folder));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.PathName().toStdString();
}

#pragma once
// The dialogs that the document's file commands open: the program's file dialog, the
// file-exists dialog with its backup choice and the divide-and-save dialog. The ui installs
// its own at start-up; tests install scripted ones. Yes/no questions go through platform::Ui.

#include <optional>
#include <string>

struct FileDialogRequest {
    std::string title;
    // "text|pattern|text|pattern||" as the old file dialogs took it
    std::string filter;
    // without the dot; empty for none
    std::string defaultExt;
    std::string initialName;
    std::string okText;
    // the folder history the dialog shows and updates ("DirHistDoc", "DirHistCfg" ...)
    std::string history;
    bool save = false;
    bool fileMustExist = false;
    // the dialog itself asks with the file-exists dialog when the chosen file exists
    bool confirmExisting = false;
    // choosing a file type gives the typed name that type's extension
    bool replaceExtension = false;
};

// Opening one existing file, with the dialog's title and folder history.
FileDialogRequest OpenFileRequest(std::string title, std::string filter, std::string history);
// Saving under a name the user gives: "保存するファイル名の指定", the OK text "保存", and the
// file-exists question asked by the dialog itself.
FileDialogRequest SaveFileRequest(std::string filter, std::string defaultExt,
                                  std::string initialName, std::string history);

struct SplitDialogResult {
    std::string path;
    int rowsPerFile = 0;
    int fileCount = 1;
};

class CDocumentPrompts {
public:
    virtual ~CDocumentPrompts() = default;
    // The chosen full path, or nothing when the dialog was cancelled.
    virtual std::optional<std::string> ChooseFile(const FileDialogRequest& request) = 0;
    // The file-exists dialog with the backup choice for an existing file; true when the user
    // chose to write it (the save that follows may then move the old file to a backup name).
    virtual bool ConfirmOverwrite(const std::string& name, const std::string& folder) = 0;
    // The divide-and-save dialog, told the number of image rows.
    virtual std::optional<SplitDialogResult> ChooseSplit(const FileDialogRequest& request,
                                                         int imageRows) = 0;
};

// Without installed prompts every dialog is cancelled.
CDocumentPrompts& GetDocumentPrompts();
// Installs prompts (not owned); null restores the default. Returns the previous ones.
CDocumentPrompts* SetDocumentPrompts(CDocumentPrompts* prompts);

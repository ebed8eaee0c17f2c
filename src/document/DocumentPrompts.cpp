/*
 * Builds file-dialog requests and keeps the installed prompts behind a global pointer. When none
 * are installed, a built-in set answers every prompt as cancelled.
 */
#include "document/DocumentPrompts.h"

namespace {

class CancellingPrompts : public CDocumentPrompts {
public:
    std::optional<std::string> ChooseFile(const FileDialogRequest&) override { return {}; }
    // Declining means the existing file is not written.
    bool ConfirmOverwrite(const std::string&, const std::string&) override { return false; }
    std::optional<SplitDialogResult> ChooseSplit(const FileDialogRequest&, int) override
    {
        return {};
    }
};

CancellingPrompts g_cancelling;
CDocumentPrompts* g_prompts = nullptr;

}  // namespace

FileDialogRequest OpenFileRequest(std::string title, std::string filter, std::string history)
{
    FileDialogRequest request;
    request.title = std::move(title);
    request.filter = std::move(filter);
    request.history = std::move(history);
    // Only fileMustExist is set; the save, overwrite and extension flags keep their false
    // defaults.
    request.fileMustExist = true;
    return request;
}

FileDialogRequest SaveFileRequest(std::string filter, std::string defaultExt,
                                  std::string initialName, std::string history)
{
    FileDialogRequest request;
    request.title = "保存するファイル名の指定";
    request.filter = std::move(filter);
    request.defaultExt = std::move(defaultExt);
    request.initialName = std::move(initialName);
    request.okText = "保存";
    request.history = std::move(history);
    request.save = true;
    // A save request has the dialog itself ask about an existing file.
    request.confirmExisting = true;
    return request;
}

CDocumentPrompts& GetDocumentPrompts()
{
    // A null pointer selects the cancelling set.
    return g_prompts ? *g_prompts : g_cancelling;
}

CDocumentPrompts* SetDocumentPrompts(CDocumentPrompts* prompts)
{
    CDocumentPrompts* previous = g_prompts;
    g_prompts = prompts;
    return previous;
}

#include "document/DocumentPrompts.h"

namespace {

class CancellingPrompts : public CDocumentPrompts {
public:
    std::optional<std::string> ChooseFile(const FileDialogRequest&) override { return {}; }
    bool ConfirmOverwrite(const std::string&, const std::string&) override { return false; }
    std::optional<SplitDialogResult> ChooseSplit(const FileDialogRequest&, int) override
    {
        return {};
    }
};

CancellingPrompts g_cancelling;
CDocumentPrompts* g_prompts = nullptr;

}  // namespace

CDocumentPrompts& GetDocumentPrompts()
{
    return g_prompts ? *g_prompts : g_cancelling;
}

CDocumentPrompts* SetDocumentPrompts(CDocumentPrompts* prompts)
{
    CDocumentPrompts* previous = g_prompts;
    g_prompts = prompts;
    return previous;
}

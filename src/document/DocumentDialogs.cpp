/*
 * Keeps the installed document dialogs behind a global pointer and falls back to a built-in set
 * that cancels every dialog.
 */
#include "document/DocumentDialogs.h"

namespace {

class CancellingDialogs : public CDocumentDialogs {
public:
    // A cancel leaves `check` untouched.
    int RegisterRows(const std::string&, int&) override { return kDialogCancel; }
    int RegisterConfirm(const std::string&, int&) override { return kDialogCancel; }
    std::optional<COLORREF> ChooseColor(COLORREF, CustomColors&) override { return {}; }
    bool ChooseAviCodec(CAviGraphWriter&) override { return false; }
    bool ChooseAviCompression(AviCompressOptions&) override { return false; }
};

CancellingDialogs g_cancelling;
CDocumentDialogs* g_dialogs = nullptr;

}  // namespace

CDocumentDialogs& GetDocumentDialogs()
{
    return g_dialogs ? *g_dialogs : g_cancelling;
}

CDocumentDialogs* SetDocumentDialogs(CDocumentDialogs* dialogs)
{
    CDocumentDialogs* previous = g_dialogs;
    g_dialogs = dialogs;
    return previous;
}

COLORREF ChooseColorWithCustom(CustomColors& custom, COLORREF color)
{
    // A cancelled dialog returns the colour passed in.
    return GetDocumentDialogs().ChooseColor(color, custom).value_or(color);
}

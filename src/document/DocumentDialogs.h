#pragma once
// The document's own dialogs: the two registration confirmations, the colour dialog, and the
// codec choice or the compression options of a starting AVI. The ui installs Qt ones at
// start-up; tests install scripted ones. Without any, every dialog is cancelled.

#include "image/Dib.h"

#include <array>
#include <optional>
#include <string>

class CAviGraphWriter;
struct AviCompressOptions;

// What the registration dialogs end with.
inline constexpr int kDialogCancel = 2;
inline constexpr int kDialogYes = 6;
inline constexpr int kDialogNo = 7;

using CustomColors = std::array<COLORREF, 16>;

class CDocumentDialogs {
public:
    virtual ~CDocumentDialogs() = default;
    // "図形登録" with the check box "選択された行にも登録": kDialogYes, kDialogNo or
    // kDialogCancel; `check` is shown and, unless cancelled, takes the box's value.
    virtual int RegisterRows(const std::string& message, int& check) = 0;
    // "図形登録" with the check box "登録時確認", the same way.
    virtual int RegisterConfirm(const std::string& message, int& check) = 0;
    // The colour dialog, fully open, with `initial` chosen and the 16 custom colours, which
    // the user may change. The chosen colour, or nothing when cancelled.
    virtual std::optional<COLORREF> ChooseColor(COLORREF initial, CustomColors& custom) = 0;
    // The codec choice of an AVI about to start; the writer changes its compressor as the user
    // picks one. True on OK.
    virtual bool ChooseAviCodec(CAviGraphWriter& writer) = 0;
    // The compression options of an AVI 1.0 movie about to start, shown with `options` and
    // changed by them on OK. True on OK.
    virtual bool ChooseAviCompression(AviCompressOptions& options) = 0;
};

CDocumentDialogs& GetDocumentDialogs();
// Installs dialogs (not owned); null restores the cancelling default. Returns the previous ones.
CDocumentDialogs* SetDocumentDialogs(CDocumentDialogs* dialogs);

// The colour dialog with `custom` as its custom colours: the chosen colour on OK, `color`
// otherwise.
COLORREF ChooseColorWithCustom(CustomColors& custom, COLORREF color);

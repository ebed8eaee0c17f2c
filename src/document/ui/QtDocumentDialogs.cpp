/*
 * Implements the document's dialog hooks with Qt widgets parented to m_parent. The two
 * registration questions share Ask, which passes the message and check state in and copies the
 * state back only on Yes or No. The colour chooser lends the document's custom colours to Qt's
 * shared slots and reads them back. The two AVI choices hand their target straight to their
 * dialogs.
 */
#include "document/ui/QtDocumentDialogs.h"

#include "document/ui/DialogAviCodec.h"
#include "document/ui/DialogAviCompression.h"
#include "document/ui/DialogRegister.h"

#include <QColorDialog>

namespace {

QColor ToQColor(COLORREF c)
{
    // COLORREF holds only red, green and blue, so any alpha in a QColor is lost on the way back.
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

COLORREF ToColorRef(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}

int Ask(CDialogRegisterBase& dialog, const std::string& message, int& check)
{
    dialog.m_strMessage = QString::fromStdString(message);
    dialog.m_nCheck = check;
    // The dialog is modal, and m_strMessage and m_nCheck reach the widgets in its showEvent.
    const int answer = dialog.exec();
    if (answer == kDialogYes || answer == kDialogNo) {
        // `check` is changed only on Yes or No; a cancel leaves the caller's value as it was.
        check = dialog.m_nCheck;
        return answer;
    }
    // Any other result, such as a reject by Escape or the close box, is reported as cancel.
    return kDialogCancel;
}

}  // namespace

int CQtDocumentDialogs::RegisterRows(const std::string& message, int& check)
{
    CDialogRegisterRows dialog(m_parent);
    return Ask(dialog, message, check);
}

int CQtDocumentDialogs::RegisterConfirm(const std::string& message, int& check)
{
    CDialogRegisterConfirm dialog(m_parent);
    return Ask(dialog, message, check);
}

std::optional<COLORREF> CQtDocumentDialogs::ChooseColor(COLORREF initial, CustomColors& custom)
{
    // Qt keeps one set of custom colours for every colour dialog: it is loaded with the
    // document's set and read back, so each command keeps its own set.
    const int count = std::min<int>(QColorDialog::customCount(), static_cast<int>(custom.size()));
    for (int i = 0; i < count; ++i)
        QColorDialog::setCustomColor(i, ToQColor(custom[static_cast<std::size_t>(i)]));
    QColorDialog dialog(ToQColor(initial), m_parent);
    // The Qt-drawn dialog is used on every platform, rather than a native one.
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const bool ok = dialog.exec() == QDialog::Accepted;
    // The custom colours are copied back even when the dialog is cancelled, so edits to them are
    // kept.
    for (int i = 0; i < count; ++i)
        custom[static_cast<std::size_t>(i)] = ToColorRef(QColorDialog::customColor(i));
    if (!ok)
        return std::nullopt;
    return ToColorRef(dialog.selectedColor());
}

bool CQtDocumentDialogs::ChooseAviCodec(CAviGraphWriter& writer)
{
    CDialogAviCodec dialog(&writer, m_parent);
    return dialog.exec() == QDialog::Accepted;
}

bool CQtDocumentDialogs::ChooseAviCompression(AviCompressOptions& options)
{
    return CDialogAviCompression::Ask(options, m_parent);
}

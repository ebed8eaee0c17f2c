/*
 * Implements the image-view dialogs with Qt: one static object, registered by
 * InstallQtImageViewDialogs. AskRawFormat fills a CDialogRawImage from the CImgcb, runs it
 * modally, and copies the four values back only on OK.
 */
#include "imageview/ui/QtImageViewDialogs.h"

#include "image/Imgcb.h"
#include "imageview/ImageViewDialogs.h"
#include "imageview/ui/DialogRawImage.h"

#include <QApplication>

namespace {

class QtImageViewDialogs : public CImageViewDialogs {
public:
    bool AskRawFormat(const std::string& info, std::uint64_t fileSize, CImgcb& format) override
    {
        CDialogRawImage dialog(QApplication::activeWindow());
        dialog.m_fileSize = fileSize;
        dialog.m_info = QString::fromStdString(info);
        // Width and height below 1 start as 1 and a negative header starts as 0, so the dialog
        // opens with values inside its accepted ranges.
        dialog.m_width = static_cast<std::uint32_t>(std::max(1, format.m_width));
        dialog.m_height = static_cast<std::uint32_t>(std::max(1, format.m_height));
        dialog.m_headerSize = static_cast<std::uint32_t>(std::max(0, format.m_headerSize));
        dialog.m_direction = format.m_direction;
        if (dialog.exec() != QDialog::Accepted)
            return false;
        // These casts keep their value, because the dialog accepts nothing above 2147483647.
        format.m_width = static_cast<std::int32_t>(dialog.m_width);
        format.m_height = static_cast<std::int32_t>(dialog.m_height);
        format.m_headerSize = static_cast<std::int32_t>(dialog.m_headerSize);
        format.m_direction = dialog.m_direction;
        return true;
    }
};

}  // namespace

void InstallQtImageViewDialogs()
{
    // The object lives for the whole program, so the registered pointer stays valid.
    static QtImageViewDialogs dialogs;
    SetImageViewDialogs(&dialogs);
}

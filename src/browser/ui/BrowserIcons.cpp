/*
 * Builds the file browser's icons from the desktop icon theme, using the current style's standard
 * pixmap wherever the theme has no icon of that name. Each public function builds its icons once,
 * in function-local statics, on its first call; later calls return the cached copies, so a theme
 * change after that first call is not picked up. Before any theme lookup, a fallback theme may be
 * installed. An index outside the known range gets the first icon of its set.
 */
#include "browser/ui/BrowserIcons.h"

#include "browser/FileListing.h"

#include <QApplication>
#include <QDir>
#include <QStyle>
#include <array>

namespace {

void UseThemeFallback()
{
    // The lambda runs only on the first call, under C++ static-initialisation rules, so the
    // fallback theme is set at most once per process.
    static const bool done = [] {
        // Without a desktop session Qt names no theme; the one the system has installed serves.
        if (QIcon::fallbackThemeName().isEmpty() || QIcon::fallbackThemeName() == "hicolor")
            if (QDir("/usr/share/icons/Adwaita").exists())
                QIcon::setFallbackThemeName(QStringLiteral("Adwaita"));
        return true;
    }();
    (void)done;
}

// Needs a live QApplication, because the fallback goes through QApplication::style(); the result
// is the theme icon when the theme has one, otherwise the style's pixmap.
QIcon Themed(const char* name, QStyle::StandardPixmap fallback)
{
    UseThemeFallback();
    QIcon icon = QIcon::fromTheme(QString::fromLatin1(name));
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(fallback);
    return icon;
}

}  // namespace

QIcon FolderIcon(bool open)
{
    static const QIcon closedIcon = Themed("folder", QStyle::SP_DirClosedIcon);
    static const QIcon openIcon = Themed("folder-open", QStyle::SP_DirOpenIcon);
    return open ? openIcon : closedIcon;
}

QIcon RootIcon(int kind)
{
    static const std::array<QIcon, 3> icons = {
        Themed("drive-harddisk", QStyle::SP_DriveHDIcon),
        Themed("user-home", QStyle::SP_DirHomeIcon),
        Themed("drive-removable-media", QStyle::SP_DriveCDIcon)};
    // Any kind outside 0..2 maps to 0, so RootIcon(5) or RootIcon(-1) gives the hard-disk icon.
    return icons[static_cast<std::size_t>(kind < 0 || kind > 2 ? 0 : kind)];
}

QIcon FileKindIcon(int index)
{
    static const std::array<QIcon, kFileIconCount> icons = [] {
        struct Name {
            const char* theme;
            QStyle::StandardPixmap fallback;
        };
        // The order must match the file lists' icon index, and the table length must equal
        // kFileIconCount; the trailing comments name the kind at each slot.
        static const Name names[kFileIconCount] = {
            {"application-x-generic", QStyle::SP_FileIcon},  // other
            {"image-x-generic", QStyle::SP_FileIcon},        // .bmp
            {"video-x-generic", QStyle::SP_MediaPlay},       // .avi
            {"image-x-generic", QStyle::SP_FileIcon},        // .jpg
            {"image-x-generic", QStyle::SP_FileIcon},        // .g
            {"image-x-generic", QStyle::SP_FileIcon},        // .r
            {"image-x-generic", QStyle::SP_FileIcon},        // .tif
            {"image-x-generic", QStyle::SP_FileIcon},        // .i1g
            {"image-x-generic", QStyle::SP_FileIcon},        // .i2g
            {"x-office-document", QStyle::SP_FileIcon},      // .zvh
            {"image-x-generic", QStyle::SP_FileIcon},        // user raw format
            {"x-office-spreadsheet", QStyle::SP_FileIcon},   // .dat
            {"text-x-generic", QStyle::SP_FileIcon},         // .txt
            {"video-x-generic", QStyle::SP_MediaPlay},       // movies
            {"video-x-generic", QStyle::SP_MediaPlay},       // .mov
            {"image-x-generic", QStyle::SP_FileIcon},        // .gif
        };
        std::array<QIcon, kFileIconCount> out;
        for (int i = 0; i < kFileIconCount; ++i)
            out[static_cast<std::size_t>(i)] = Themed(names[i].theme, names[i].fallback);
        // The point files get the program's own picture.
        const QIcon own(QStringLiteral(":/zorvel/zorvel.svg"));
        // The bundled picture replaces slot 9 (.zvh) only if it renders at 16×16; otherwise that
        // slot keeps its themed document icon.
        if (!own.pixmap(16, 16).isNull())
            out[9] = own;
        return out;
    }();
    // An index out of range falls back to slot 0, the generic "other" icon.
    return icons[static_cast<std::size_t>(index < 0 || index >= kFileIconCount ? 0 : index)];
}

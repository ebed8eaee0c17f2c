#pragma once
// The point-file type on the desktop: a shared-mime-info entry for *.zvh (and the older
// *.pnt), a .desktop entry that opens them with this program, and its icon. `cmake --install`
// puts them into the system folders; at start the program writes the user's own copies, only
// those that are missing, and refreshes the user's mime database when it wrote the entry.

#include <QString>
#include <QStringList>

struct FileRegistrationResult {
    QStringList written;  // files written now
    bool mimeRefreshStarted = false;
};

// `dataHome` is the user's data folder ($XDG_DATA_HOME or ~/.local/share); `executable` the
// program's path for the .desktop entry's Exec line.
FileRegistrationResult RegisterFileTypes(const QString& dataHome, const QString& executable);

// The three files' contents.
QByteArray MimeTypeXml();
QByteArray DesktopEntry(const QString& executable);
QByteArray IconSvg();

inline constexpr const char* kPointMimeType = "application/x-zorvel-points";

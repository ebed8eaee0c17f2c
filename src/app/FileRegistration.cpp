/*
 * Builds the desktop files for the point-file type from resources compiled into the program, and
 * writes each into the user's data folder only when it is not there yet. A missing resource reads
 * as empty bytes, which the writer takes as nothing to write. The .desktop template gets its
 * placeholder replaced by the quoted executable path. Only a mime entry written on this call
 * starts update-mime-database on the user's mime folder.
 */
#include "app/FileRegistration.h"

#include "platform/AtomicFile.h"
#include "widgets/ui/ProgramLauncher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QByteArray ReadResource(const QString& name)
{
    QFile f(QStringLiteral(":/zorvel/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteIfMissing(const QString& path, const QByteArray& bytes, QStringList& written)
{
    // A file already present is left as it is, and an empty resource writes nothing; only a file
    // written now goes into `written` and returns true.
    if (QFileInfo::exists(path) || bytes.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!platform::AtomicWrite(QFile::encodeName(path).toStdString(),
                               std::string_view(bytes.constData(), bytes.size())))
        return false;
    written << path;
    return true;
}

// Quoted for the Exec key: the path stays one argument whatever it holds. The quoting's
// backslashes are then escaped once more, as every string value's are.
QString DesktopQuoted(const QString& path)
{
    QString q = path;
    for (const char* c : {"\\", "\"", "`", "$"})
        q.replace(QString::fromLatin1(c), QStringLiteral("\\") + QString::fromLatin1(c));
    q = QStringLiteral("\"") + q + QStringLiteral("\"");
    // Example: /opt/z$ becomes "/opt/z\$" and then "/opt/z\\$"; a % is doubled so it is not read
    // as a field code.
    q.replace(QStringLiteral("\\"), QStringLiteral("\\\\"));
    q.replace(QStringLiteral("%"), QStringLiteral("%%"));
    return q;
}

}  // namespace

QByteArray MimeTypeXml()
{
    return ReadResource(QStringLiteral("zorvel-mime.xml"));
}

QByteArray IconSvg()
{
    return ReadResource(QStringLiteral("zorvel.svg"));
}

QByteArray DesktopEntry(const QString& executable)
{
    QByteArray entry = ReadResource(QStringLiteral("zorvel.desktop.in"));
    entry.replace("@ZORVEL_EXEC@", DesktopQuoted(executable).toUtf8());
    return entry;
}

FileRegistrationResult RegisterFileTypes(const QString& dataHome, const QString& executable)
{
    FileRegistrationResult result;
    // With no data folder nothing is written and no refresh starts.
    if (dataHome.isEmpty())
        return result;
    const bool mime = WriteIfMissing(dataHome + QStringLiteral("/mime/packages/zorvel.xml"),
                                     MimeTypeXml(), result.written);
    WriteIfMissing(dataHome + QStringLiteral("/applications/zorvel.desktop"),
                   DesktopEntry(executable), result.written);
    WriteIfMissing(dataHome + QStringLiteral("/icons/hicolor/scalable/apps/zorvel.svg"), IconSvg(),
                   result.written);
    // If update-mime-database is not on the path, the refresh is skipped and mimeRefreshStarted
    // stays false.
    if (mime) {
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
        if (!tool.isEmpty())
            result.mimeRefreshStarted = StartProgram(
                tool.toStdString(), {(dataHome + QStringLiteral("/mime")).toStdString()});
    }
    return result;
}

/*
 * Maps the platform profile onto a QSettings INI file: each section becomes a group path, each key
 * a value inside it, and values go in and come out as UTF-8 text. Reads and listings go to the
 * same QSettings object, so they see writes before Flush; Flush syncs that object with the file.
 */
#include "app/QtProfile.h"

#include <QStandardPaths>

namespace {

QString ToQ(std::string_view s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QString Group(std::string_view section)
{
    QString g = ToQ(section);
    // Backslash becomes QSettings' group separator: section "A\\B" is group "A/B", so
    // SubSections("A") lists "B".
    g.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return g;
}

std::vector<std::string> ToStd(const QStringList& list)
{
    std::vector<std::string> out;
    out.reserve(static_cast<std::size_t>(list.size()));
    for (const QString& s : list)
        out.push_back(s.toStdString());
    return out;
}

}  // namespace

CQtProfile::CQtProfile(const QString& path) : m_settings(path, QSettings::IniFormat)
{
}

QString CQtProfile::DefaultPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/ZorvelSoft/Zorvel.conf");
}

std::optional<std::string> CQtProfile::ReadString(std::string_view section,
                                                  std::string_view key) const
{
    const QVariant v = m_settings.value(Group(section) + QLatin1Char('/') + ToQ(key));
    // A missing key gives nullopt, which callers can tell apart from an empty value.
    if (!v.isValid())
        return std::nullopt;
    // An unquoted value with commas reads as a list: the text was the whole line.
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList().join(QLatin1Char(',')).toStdString();
    return v.toString().toStdString();
}

void CQtProfile::WriteString(std::string_view section, std::string_view key, std::string_view value)
{
    m_settings.setValue(Group(section) + QLatin1Char('/') + ToQ(key), ToQ(value));
}

std::vector<std::string> CQtProfile::SubSections(std::string_view section) const
{
    // beginGroup changes the current group shared by every access on m_settings, so endGroup must
    // follow before anything else uses it; this is why m_settings is mutable.
    m_settings.beginGroup(Group(section));
    auto groups = ToStd(m_settings.childGroups());
    m_settings.endGroup();
    return groups;
}

std::vector<std::string> CQtProfile::Keys(std::string_view section) const
{
    m_settings.beginGroup(Group(section));
    auto keys = ToStd(m_settings.childKeys());
    m_settings.endGroup();
    return keys;
}

void CQtProfile::RemoveTree(std::string_view section)
{
    // Removes the group together with all its keys and subgroups.
    m_settings.remove(Group(section));
}

void CQtProfile::Flush()
{
    m_settings.sync();
}

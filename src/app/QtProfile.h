#pragma once
// The program's profile on QSettings in INI form (~/.config/ZorvelSoft/Zorvel.conf). Sections
// are groups; "UserDef\\name" nests as it reads. Values are kept as text.

#include "platform/Profile.h"

#include <QSettings>
#include <QString>

class CQtProfile : public platform::Profile {
public:
    explicit CQtProfile(const QString& path = DefaultPath());

    // $XDG_CONFIG_HOME (or ~/.config) + "/ZorvelSoft/Zorvel.conf".
    static QString DefaultPath();
    QString Path() const { return m_settings.fileName(); }

    std::optional<std::string> ReadString(std::string_view section,
                                          std::string_view key) const override;
    void WriteString(std::string_view section, std::string_view key,
                     std::string_view value) override;
    std::vector<std::string> SubSections(std::string_view section) const override;
    std::vector<std::string> Keys(std::string_view section) const override;
    void RemoveTree(std::string_view section) override;
    void Flush() override;

private:
    mutable QSettings m_settings;
};

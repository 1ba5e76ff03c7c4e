#pragma once

// A page of the settings sheet: a section by its name, a server's page by
// its entry id, or the add-server page. The page id names a page wherever a
// string is needed (menu rows, the first part of a search entry's id).

#include "store/settings/SettingsSection.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

namespace halvery {

struct SettingsPage
{
    enum class Kind { section, server, addServer };
    Kind kind = Kind::section;
    // The section's raw value or the server's entry id; empty for addServer.
    QString value;

    [[nodiscard]] static SettingsPage section(QString name) { return { Kind::section, std::move(name) }; }
    [[nodiscard]] static SettingsPage section(SettingsSection section)
    {
        return { Kind::section, settingsSectionRawValue(section) };
    }
    [[nodiscard]] static SettingsPage server(QString entryID) { return { Kind::server, std::move(entryID) }; }
    [[nodiscard]] static SettingsPage addServer() { return { Kind::addServer, {} }; }
    bool operator==(const SettingsPage &) const = default;

    // The section's raw value, "server:" and the entry id unchanged, or "add-server".
    [[nodiscard]] QString id() const
    {
        switch (kind) {
        case Kind::section:
            return value;
        case Kind::server:
            return QStringLiteral("server:") + value;
        case Kind::addServer:
            break;
        }
        return QStringLiteral("add-server");
    }
    // The section of a section page whose name is a known raw value.
    [[nodiscard]] std::optional<SettingsSection> sectionValue() const
    {
        return kind == Kind::section ? settingsSectionFromRawValue(value) : std::nullopt;
    }
};

// The case's index with the section's name or the server id; addServer hashes its index alone.
inline size_t qHash(const SettingsPage &page, size_t seed = 0)
{
    const size_t index = size_t(page.kind);
    if (page.kind == SettingsPage::Kind::addServer)
        return ::qHash(quint64(index), seed);
    return qHashMulti(seed, quint64(index), page.value);
}

} // namespace halvery

#pragma once

// A page of the settings sheet: a section by its name, a server's page by
// its entry id, or the add-server page.

#include <QtCore/QString>

namespace halvery {

struct SettingsPage
{
    enum class Kind { section, server, addServer };
    Kind kind = Kind::section;
    // The section's name or the server's entry id; empty for addServer.
    QString value;

    [[nodiscard]] static SettingsPage section(QString name) { return { Kind::section, std::move(name) }; }
    [[nodiscard]] static SettingsPage server(QString entryID) { return { Kind::server, std::move(entryID) }; }
    [[nodiscard]] static SettingsPage addServer() { return { Kind::addServer, {} }; }
    bool operator==(const SettingsPage &) const = default;
};

} // namespace halvery

#pragma once

// The groups of the settings menu, in menu order.

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

enum class SettingsGroup { servers, app, about };

[[nodiscard]] inline QString settingsGroupRawValue(SettingsGroup group)
{
    switch (group) {
    case SettingsGroup::servers:
        return QStringLiteral("servers");
    case SettingsGroup::app:
        return QStringLiteral("app");
    case SettingsGroup::about:
        return QStringLiteral("about");
    }
    return {};
}

// The group's header in the menu: "Servers", "App", "About".
[[nodiscard]] inline QString settingsGroupTitle(SettingsGroup group)
{
    switch (group) {
    case SettingsGroup::servers:
        return QStringLiteral("Servers");
    case SettingsGroup::app:
        return QStringLiteral("App");
    case SettingsGroup::about:
        return QStringLiteral("About");
    }
    return {};
}

[[nodiscard]] inline const QList<SettingsGroup> &allSettingsGroups()
{
    static const QList<SettingsGroup> all { SettingsGroup::servers, SettingsGroup::app, SettingsGroup::about };
    return all;
}

// Exactly the raw values; nothing for any other text ("Servers" included).
[[nodiscard]] inline std::optional<SettingsGroup> settingsGroupFromRawValue(const QString &raw)
{
    for (SettingsGroup group : allSettingsGroups()) {
        if (settingsGroupRawValue(group) == raw)
            return group;
    }
    return std::nullopt;
}

inline size_t qHash(SettingsGroup group, size_t seed = 0)
{
    return qHash(settingsGroupRawValue(group), seed);
}

} // namespace halvery

#pragma once

// The fixed pages of the settings sheet. Their raw values are the page ids
// of those pages and mark the section headers on the pages.

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

enum class SettingsSection {
    servers,
    notifications,
    sessions,
    chat,
    keyboard,
    appearance,
    privacy,
    setup,
    screenshots,
    updates,
    acknowledgements,
    pairing,
};

[[nodiscard]] QString settingsSectionRawValue(SettingsSection section);
// Exactly the raw values, case-sensitive; nothing for any other text.
[[nodiscard]] std::optional<SettingsSection> settingsSectionFromRawValue(const QString &raw);
// Every section in declaration order.
[[nodiscard]] const QList<SettingsSection> &allSettingsSections();

inline size_t qHash(SettingsSection section, size_t seed = 0)
{
    return qHash(settingsSectionRawValue(section), seed);
}

} // namespace halvery

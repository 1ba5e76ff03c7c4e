/*
 * Converts sections to their raw text and back. The reverse lookup walks the full list and
 * compares each section's raw value, so the texts are spelled out in one place only. A new section
 * needs both a case in the switch and a place in the list.
 */
#include "store/settings/SettingsSection.h"

namespace halvery {

QString settingsSectionRawValue(SettingsSection section)
{
    switch (section) {
    case SettingsSection::servers:
        return QStringLiteral("servers");
    case SettingsSection::notifications:
        return QStringLiteral("notifications");
    case SettingsSection::sessions:
        return QStringLiteral("sessions");
    case SettingsSection::chat:
        return QStringLiteral("chat");
    case SettingsSection::keyboard:
        return QStringLiteral("keyboard");
    case SettingsSection::appearance:
        return QStringLiteral("appearance");
    case SettingsSection::privacy:
        return QStringLiteral("privacy");
    case SettingsSection::setup:
        return QStringLiteral("setup");
    case SettingsSection::screenshots:
        return QStringLiteral("screenshots");
    case SettingsSection::updates:
        return QStringLiteral("updates");
    case SettingsSection::acknowledgements:
        return QStringLiteral("acknowledgements");
    case SettingsSection::pairing:
        return QStringLiteral("pairing");
    }
    // Reached only by a value outside the enumerators, which gets a null string.
    return {};
}

// Kept by hand in declaration order; a section left out here could not be found from its raw
// value.
const QList<SettingsSection> &allSettingsSections()
{
    static const QList<SettingsSection> all { SettingsSection::servers, SettingsSection::notifications,
        SettingsSection::sessions, SettingsSection::chat, SettingsSection::keyboard, SettingsSection::appearance,
        SettingsSection::privacy, SettingsSection::setup, SettingsSection::screenshots, SettingsSection::updates,
        SettingsSection::acknowledgements, SettingsSection::pairing };
    return all;
}

// The comparison is exact, so "chat" gives the section and "Chat" or an empty text gives nothing.
std::optional<SettingsSection> settingsSectionFromRawValue(const QString &raw)
{
    for (SettingsSection section : allSettingsSections()) {
        if (settingsSectionRawValue(section) == raw)
            return section;
    }
    return std::nullopt;
}

} // namespace halvery

#pragma once

// App-wide preferences: six display and pointer flags, the stored
// notification rules and the appearance choice. Every read asks the
// preferences file anew; nothing is cached here.

#include "wire/server/PushRules.h"
#include "store/prefs/Preferences.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace halvery {

// The kinds of notification a rule toggles (the cases of a session's attention).
using NotificationKind = PushRules::Kind;

enum class AppAppearance { system, light, dark };

[[nodiscard]] QString appearanceRawValue(AppAppearance appearance);
// Nothing for a text that is none of "system", "light", "dark".
[[nodiscard]] std::optional<AppAppearance> appearanceFromRaw(const QString &raw);

// A copy of `rules` with the toggle of `kind` set to `on`.
[[nodiscard]] PushRules pushRulesSetting(const PushRules &rules, NotificationKind kind, bool on);

class AppPreferences
{
public:
    explicit AppPreferences(std::shared_ptr<Preferences> defaults);

    // The process-wide instance, created on first use over the app's
    // preferences file; may be replaced (demo mode, tests).
    [[nodiscard]] static std::shared_ptr<AppPreferences> shared();
    static void setShared(std::shared_ptr<AppPreferences> preferences);

    [[nodiscard]] Preferences &defaults() const { return *m_defaults; }
    [[nodiscard]] const std::shared_ptr<Preferences> &defaultsPtr() const { return m_defaults; }

    [[nodiscard]] bool nerdMode() const;
    void setNerdMode(bool on);
    [[nodiscard]] bool copyOnSelect() const;
    void setCopyOnSelect(bool on);
    [[nodiscard]] bool pasteOnMiddleClick() const;
    void setPasteOnMiddleClick(bool on);
    [[nodiscard]] bool expandBoardUpdates() const;
    void setExpandBoardUpdates(bool on);
    [[nodiscard]] bool expandHiddenMessages() const;
    void setExpandHiddenMessages(bool on);
    [[nodiscard]] bool splitToolRunsByAPICall() const;
    void setSplitToolRunsByAPICall(bool on);

    // "appearance"; "system" when absent, nothing for an unknown text.
    [[nodiscard]] std::optional<AppAppearance> appearance() const;
    void setAppearance(AppAppearance appearance);

    [[nodiscard]] static qint64 notificationDelayMinutes(const Preferences &defaults);
    [[nodiscard]] static PushRules pushRules(const Preferences &defaults);
    static void store(const PushRules &rules, Preferences &defaults);

private:
    std::shared_ptr<Preferences> m_defaults;
};

} // namespace halvery

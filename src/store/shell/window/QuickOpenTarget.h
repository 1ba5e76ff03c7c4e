#pragma once

// What the quick-open palette opens once it has closed: a session, a folder
// of a server (a new session there), a settings page, one settings entry or
// an app command (by its shortcut's name).

#include "store/session/SessionKey.h"
#include "store/shell/window/SettingsPage.h"

#include <variant>

namespace halvery {

struct QuickOpenTarget
{
    struct Folder
    {
        QString server;
        QString path;
        bool operator==(const Folder &) const = default;
    };
    struct Setting
    {
        QString id;
        bool operator==(const Setting &) const = default;
    };
    struct Command
    {
        QString name;
        bool operator==(const Command &) const = default;
    };
    std::variant<SessionKey, Folder, SettingsPage, Setting, Command> value;
    bool operator==(const QuickOpenTarget &) const = default;
};

} // namespace halvery

#pragma once

// Where a link clicked in board text goes: to the desktop (web and mail), to
// the server's machine (files), into the session's draft (slash commands), to
// one of the app's own sheets, to another session, or nowhere.

#include "store/composer/AppCommand.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <variant>

namespace halvery {

class AppStore;
class SessionLinkOpener;

struct BoardLinkRoute
{
    struct System
    {
        QUrl url;
        bool operator==(const System &) const = default;
    };
    struct Mac
    {
        QString target; // a path, or the whole link
        bool operator==(const Mac &) const = default;
    };
    struct Command
    {
        QString command; // with its slash
        bool operator==(const Command &) const = default;
    };
    struct App
    {
        AppCommand command = AppCommand::mcp;
        bool operator==(const App &) const = default;
    };
    struct Session
    {
        QString id;
        bool operator==(const Session &) const = default;
    };
    struct Ignored
    {
        bool operator==(const Ignored &) const = default;
    };

    std::variant<System, Mac, Command, App, Session, Ignored> value;
    bool operator==(const BoardLinkRoute &) const = default;

    // No side effects. This app routes with isMacOS false: the server's
    // machine is the one with the system settings a link may name.
    // `written` is the link as written when its scheme is not in lower case
    // (BoardLinkTargets::writtenLink): such a file link goes to the server whole.
    [[nodiscard]] static BoardLinkRoute route(const QUrl &url, bool isMacOS = false, const QString &written = {});
};

// Every link, or only the app's own session links (the chat's text).
enum class BoardLinkScope { all, sessionLinksOnly };

// What the caller does after openBoardLink: nothing, or open the link on the
// desktop the way the chat does (web and mail at once, any other scheme
// only after asking with the full address shown).
enum class BoardLinkOpened { handled, discarded, system };

// Routes a click on a link in a session's text. `sessionLinks` opens session
// links (with Ctrl held, in a new window); without it the store reports the
// session as unknown. File targets go to the server only while the store is
// writable.
BoardLinkOpened openBoardLink(const QUrl &url, AppStore &store, const QString &sessionID, BoardLinkScope scope,
    Qt::KeyboardModifiers modifiers, SessionLinkOpener *sessionLinks, const QString &written = {});

} // namespace halvery

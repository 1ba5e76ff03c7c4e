/*
 * Sorts a link by its scheme into one route and then carries that route out. The sorting touches
 * no state and yields a variant; the opener walks its alternatives, acts on the store or the
 * session opener, and returns what is left for the caller to do. Desktop links are not opened here
 * but handed back as system.
 */
#include "ui/board/BoardLinkRoute.h"

#include "store/app/AppStore.h"
#include "store/board/BoardLog.h"
#include "store/links/SessionLinks.h"
#include "ui/board/BoardLinkTargets.h"
#include "wire/messages/AppToServer.h"

namespace halvery {

BoardLinkRoute BoardLinkRoute::route(const QUrl &url, bool isMacOS, const QString &written)
{
    const QString scheme = url.scheme().toLower();
    // A link without a scheme, such as a relative one, also goes to the desktop.
    if (scheme.isEmpty() || scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        return { System { url } };
    if (scheme == u"file")
        return { Mac { written.isEmpty() ? url.path() : written } };
    if (scheme == u"x-apple.systempreferences")
        return isMacOS ? BoardLinkRoute { System { url } } : BoardLinkRoute { Mac { url.toString() } };
    if (scheme == u"app-settings")
        return isMacOS ? BoardLinkRoute { Ignored {} } : BoardLinkRoute { System { url } };
    // The two paths with a sheet of their own are taken out first; another path, such as /compact,
    // goes on as draft text.
    if (scheme == QLatin1StringView(BoardLinkTargets::kCommandScheme)) {
        const QString path = url.path();
        if (path == u"/mcp")
            return { App { AppCommand::mcp } };
        if (path == u"/hooks")
            return { App { AppCommand::hooks } };
        return { Command { path } };
    }
    if (scheme == u"halvery") {
        if (url.host().toLower() != u"session")
            return { Ignored {} };
        QStringList components = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (components.size() != 1)
            return { Ignored {} };
        return { Session { components.first() } };
    }
    return { System { url } };
}

BoardLinkOpened openBoardLink(const QUrl &url, AppStore &store, const QString &sessionID, BoardLinkScope scope,
    Qt::KeyboardModifiers modifiers, SessionLinkOpener *sessionLinks, const QString &written)
{
    // This comes before routing, so in the narrow scope file and command links reach neither the
    // server nor the draft.
    if (scope == BoardLinkScope::sessionLinksOnly && url.scheme().toLower() != u"halvery")
        return BoardLinkOpened::system;
    const BoardLinkRoute route = BoardLinkRoute::route(url, false, written);
    if (const auto *system = std::get_if<BoardLinkRoute::System>(&route.value)) {
        // A settings page of some local app is not the board's to open.
        if (system->url.scheme().toLower() == u"app-settings") {
            logIgnoredBoardClick(QStringLiteral("link"), QStringLiteral("app settings link"), sessionID);
            return BoardLinkOpened::discarded;
        }
        return BoardLinkOpened::system;
    }
    if (std::holds_alternative<BoardLinkRoute::Ignored>(route.value))
        return BoardLinkOpened::discarded;
    if (const auto *app = std::get_if<BoardLinkRoute::App>(&route.value)) {
        if (app->command == AppCommand::hooks)
            store.openHooks(sessionID);
        else
            store.openMCPServers(sessionID);
        return BoardLinkOpened::handled;
    }
    if (const auto *session = std::get_if<BoardLinkRoute::Session>(&route.value)) {
        if (sessionLinks)
            sessionLinks->open(session->id, modifiers.testFlag(Qt::ControlModifier));
        else
            store.showError(SessionLinkOpener::unknownSessionText(session->id));
        return BoardLinkOpened::handled;
    }
    // A read-only store drops the request but still reports handled, so the caller does not try
    // the server's path on this desktop.
    if (const auto *mac = std::get_if<BoardLinkRoute::Mac>(&route.value)) {
        if (!store.isReadOnly())
            store.send(AppToServer { AppToServer::BoardOpenLink { sessionID, mac->target } });
        return BoardLinkOpened::handled;
    }
    if (const auto *command = std::get_if<BoardLinkRoute::Command>(&route.value))
        store.insertCommand(sessionID, command->command);
    return BoardLinkOpened::handled;
}

} // namespace halvery

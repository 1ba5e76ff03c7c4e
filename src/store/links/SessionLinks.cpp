/*
 * Turns session links into window routing: an id is taken from the URL, matched against the
 * sessions of the servers, and the resulting key is handed to the window registry. A link from the
 * board reports an unknown id at once, while an external one keeps its id in m_waiting and is
 * polled through the clock until it resolves or the tries run out. The server list is fetched
 * again for each lookup, so a server added during the wait is searched too.
 */
#include "store/links/SessionLinks.h"

#include "net/Clock.h"
#include "store/app/AppStore.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "net/text/HiddenMarks.h"

#include <QtCore/QPointer>

namespace halvery {

SessionLinkOpener::SessionLinkOpener(Servers servers, WindowRegistry &windows, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_servers(std::move(servers))
    , m_windows(windows)
    , m_clock(clock)
{
}

std::optional<QString> SessionLinkOpener::linkID(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("halvery"), Qt::CaseInsensitive) != 0
        || url.host().compare(QLatin1String("session"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    // Skipping empty parts lets a trailing slash pass: "/abc/" gives one part, whereas "/" gives
    // none and "/a/b" gives two.
    const QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    if (parts.size() != 1)
        return std::nullopt;
    return parts.first();
}

std::optional<SessionKey> SessionLinkOpener::resolve(const QString &id) const
{
    const QList<Server> servers = m_servers();
    // The id kind is the outer loop, so an agent session id on the last server wins over an equal
    // server id on the first. The key carries s.id whichever of the two matched.
    for (const bool agentID : { true, false }) {
        for (const Server &server : servers) {
            if (!server.store)
                continue;
            for (const SessionInfo &s : server.store->sessions()) {
                if ((agentID ? s.sessionId : s.id) == id)
                    return SessionKey { server.entryID, s.id };
            }
        }
    }
    return std::nullopt;
}

QString SessionLinkOpener::unknownSessionText(const QString &id)
{
    return kUnknownPrefix + HiddenMarks::revealedCapped(id, kMaxShownIDLength);
}

void SessionLinkOpener::open(const QString &id, bool newWindow)
{
    const std::optional<SessionKey> key = resolve(id);
    if (!key) {
        if (AppStore *store = currentStore())
            store->showError(unknownSessionText(id));
        return;
    }
    if (!newWindow) {
        route(*key);
        return;
    }
    if (ShellState *shown = m_windows.window(*key)) {
        if (shown->bringToFront)
            shown->bringToFront();
    } else if (m_windows.openWindowAction) {
        m_windows.openWindowAction(*key);
    }
}

void SessionLinkOpener::openExternally(const QString &id)
{
    if (const std::optional<SessionKey> key = resolve(id)) {
        route(*key);
        return;
    }
    if (m_waiting.contains(id))
        return;
    m_waiting.insert(id);
    poll(id, 0);
}

void SessionLinkOpener::poll(const QString &id, int checks)
{
    // The callback can run after the opener is destroyed; the guarded pointer is null then.
    QPointer<SessionLinkOpener> self(this);
    m_polls.add(m_clock.schedule(kPollIntervalMs, [self, id, checks] {
        if (!self)
            return;
        if (const std::optional<SessionKey> key = self->resolve(id)) {
            self->m_waiting.remove(id);
            self->route(*key);
            return;
        }
        // checks counts the failed checks before this one, so the last check runs with 99 and the
        // error follows about 10 seconds after the link.
        if (checks + 1 < kPollTries) {
            self->poll(id, checks + 1);
            return;
        }
        self->m_waiting.remove(id);
        if (AppStore *store = self->currentStore())
            store->showError(unknownSessionText(id));
    }));
}

void SessionLinkOpener::route(const SessionKey &key)
{
    for (const Server &server : m_servers()) {
        if (server.entryID == key.server && server.store) {
            m_windows.route(key, *server.store);
            break;
        }
    }
    // Runs even when the loop found no store for the key.
    if (openMainWindowIfClosed)
        openMainWindowIfClosed();
}

AppStore *SessionLinkOpener::currentStore() const
{
    const QList<Server> servers = m_servers();
    if (servers.isEmpty())
        return nullptr;
    // A selected server that is no longer in the list falls through to the first server. The
    // result can be null, so callers test it.
    if (ShellState *current = m_windows.current(); current && current->selectedServerID()) {
        for (const Server &server : servers) {
            if (server.entryID == *current->selectedServerID())
                return server.store;
        }
    }
    return servers.first().store;
}

} // namespace halvery

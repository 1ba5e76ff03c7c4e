#pragma once

// Session links, `halvery://session/<id>`: the id is a session's agent
// session id or its server id, looked up across every server. A link from
// the board opens at once (or says that no server knows it); a link from
// outside the app waits up to 100 × 0.1 s for a session that no server has
// listed yet, one wait per id. GUI thread only.

#include "net/Clock.h"
#include "store/session/SessionKey.h"

#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

namespace halvery {

class AppStore;
class Clock;
class WindowRegistry;

class SessionLinkOpener : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kPollIntervalMs = 100;
    static constexpr int kPollTries = 100;

    // One configured server: its entry id and its store.
    struct Server
    {
        QString entryID;
        AppStore *store = nullptr;
    };
    // The servers in hub order, read afresh at every use.
    using Servers = std::function<QList<Server>()>;

    SessionLinkOpener(Servers servers, WindowRegistry &windows, Clock &clock, QObject *parent = nullptr);

    // The id of a session link: scheme "halvery" and host "session" in any
    // letter case, and exactly one non-empty path component. Query and
    // fragment are ignored; anything else gives none.
    [[nodiscard]] static std::optional<QString> linkID(const QUrl &url);
    // The session the id names: agent session ids first, then server ids,
    // each pass over the servers in order.
    [[nodiscard]] std::optional<SessionKey> resolve(const QString &id) const;

    // A link clicked in the board: shows it here, or in a new window (or the
    // window that shows it already) when `newWindow`.
    void open(const QString &id, bool newWindow);
    // A link from outside the app.
    void openExternally(const QString &id);
    [[nodiscard]] bool isWaiting(const QString &id) const { return m_waiting.contains(id); }

    // Opens a main window when none is open.
    std::function<void()> openMainWindowIfClosed;

    static inline const QString kUnknownPrefix = QStringLiteral("No paired server knows session ");
    // The most of an unknown id the error shows.
    static constexpr qsizetype kMaxShownIDLength = 80;
    // "No paired server knows session <id>", the id from outside cut and its
    // hidden characters marked.
    [[nodiscard]] static QString unknownSessionText(const QString &id);

private:
    void route(const SessionKey &key);
    void poll(const QString &id, int checks);
    [[nodiscard]] AppStore *currentStore() const;

    Servers m_servers;
    WindowRegistry &m_windows;
    Clock &m_clock;
    QSet<QString> m_waiting;
    TimerGroup m_polls;
};

} // namespace halvery

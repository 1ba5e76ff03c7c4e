#pragma once

// A window's conversation search across servers. Each update restarts one
// task: it waits the debounce (0.3 s on the window's clock), asks every online
// server at once for up to 30 hits, and applies the answers in hub order. An
// update cancels the task before (its requests stop at once); a cancelled
// task applies nothing.

#include "net/Clock.h"
#include "net/text/MarkedText.h"
#include "store/session/SessionKey.h"
#include "wire/session/ConversationSearchResults.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace halvery {

class Cancellation;
class ServerHub;
class SessionsAPI;

// One hit of a session, with where the query matches in its snippet.
struct SessionSearchHitRow
{
    struct Mark
    {
        qsizetype start = 0; // UTF-16 units of the snippet
        qsizetype length = 0;
        bool operator==(const Mark &) const = default;
    };

    QString id; // "<server>/<session>/<position>"
    ConversationSearchHitKind kind = ConversationSearchHitKind::prompt;
    std::optional<QString> itemID;
    std::optional<QString> boardVersion;
    double at = 0; // seconds since 1970
    QString snippet;
    QList<Mark> marks;

    [[nodiscard]] bool isEarlierBoard() const
    {
        return kind == ConversationSearchHitKind::board && boardVersion != QStringLiteral("current");
    }
    bool operator==(const SessionSearchHitRow &) const = default;
};

// The hits of one session of one server.
struct SessionSearchGroup
{
    SessionKey key;
    std::optional<SessionInfo> session; // none when the store does not know it
    // As its header shows them, marked: the session's cleaned title (its
    // folder's name when it has none, the id's head when the store does not
    // know it), and its folder's name (none when not known).
    MarkedText title;
    MarkedText folder;
    qint64 hitCount = 0;
    QList<SessionSearchHitRow> hits;
    bool operator==(const SessionSearchGroup &) const = default;
};

class SessionSearchModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kLimit = 30;

    // One server to ask.
    struct Target
    {
        QString server; // the connection's entry id
        QString name; // its display name
        std::shared_ptr<SessionsAPI> api;
    };
    using SessionLookup = std::function<std::optional<SessionInfo>(const SessionKey &)>;
    using Answer = std::pair<QString, ConversationSearchResults>;

    explicit SessionSearchModel(qint64 debounceMs, Clock *clock = nullptr, QObject *parent = nullptr);
    ~SessionSearchModel() override;

    [[nodiscard]] qint64 debounceMs() const { return m_debounceMs; }
    [[nodiscard]] const QString &query() const { return m_query; }
    [[nodiscard]] const QList<SessionSearchGroup> &groups() const { return m_groups; }
    [[nodiscard]] bool isSearching() const { return m_isSearching; }
    [[nodiscard]] const QStringList &failedServers() const { return m_failedServers; }
    [[nodiscard]] const std::optional<QString> &highlighted() const { return m_highlighted; }
    // Bumped by every update: a search in flight for an older one is stale.
    [[nodiscard]] quint64 generation() const { return m_generation; }

    // Trims the query, cancels a running search, clears the highlight and
    // stores the query; an empty one clears the results, any other starts a
    // search of the hub's online servers.
    void update(const QString &query, ServerHub *hub);
    // The same over the given servers and session lookup.
    void update(const QString &query, QList<Target> targets, SessionLookup lookup);

    // Moves the highlight through every hit, clamped at both ends; the first
    // hit when nothing (or a vanished hit) is highlighted.
    void moveHighlight(qsizetype offset);
    // The highlighted hit with its group, or none.
    [[nodiscard]] std::optional<std::pair<SessionSearchGroup, SessionSearchHitRow>> highlightedHit() const;

    // Groups in answer order, then the one whose newest hit is latest first
    // (position decides ties; groups without hits last).
    [[nodiscard]] static QList<SessionSearchGroup> merge(
        const QList<Answer> &answers, const QString &query, const SessionLookup &sessions);
    // Where the query matches in the text, case- and accent-insensitively,
    // across zero-width spaces.
    [[nodiscard]] static QList<SessionSearchHitRow::Mark> marks(const QString &query, const QString &text);

Q_SIGNALS:
    void changed();

private:
    void run(quint64 generation, QString query, QList<Target> targets, SessionLookup lookup);
    void setHighlighted(const std::optional<QString> &id);
    void cancelRequests();

    qint64 m_debounceMs;
    Clock *m_clock;
    QString m_query;
    QList<SessionSearchGroup> m_groups;
    bool m_isSearching = false;
    QStringList m_failedServers;
    std::optional<QString> m_highlighted;
    quint64 m_generation = 0;
    TimerHandle m_wait;
    std::shared_ptr<Cancellation> m_requests; // of the search in flight
};

} // namespace halvery

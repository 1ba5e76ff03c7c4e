#pragma once

// The per-server cache of what "@" mentions offer besides the store's own
// sessions: the files of a folder matching a typed query, the folder's
// agents and its past agent sessions. Loaded on demand while a mention token
// is open in a composer; GUI thread only.
//
// Loads, per folder:
//   - files: one lookup per query that stood still for the file query delay
//     (0.12 s in the app); a newer query cancels the pending one, which then
//     never writes: its request, when sent, is stopped at once. Answers are cached and narrowed locally by subsequence
//     until the newer answer arrives.
//   - agents: once, then again only when a newly opened token finds them at
//     least 5 s old; after a failure not again for 10 s.
//   - past sessions: at most once per 60 s, failures included.
// Every wait and every load time goes through the Clock. Failures reach no
// one: the caches keep what they held. Without a mention API (the demo
// stack) nothing loads; only storeAgents() fills the agents.
//
// Observation: changed(field) reports the four caches. Assigning a whole map
// notifies only when it differs; the updates of single folders always notify.

#include "wire/server/AgentEntry.h"
#include "wire/server/FolderEntry.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace halvery {

class Cancellation;
class Clock;
class MentionAPI;

class MentionSource : public QObject
{
    Q_OBJECT
public:
    enum class Field { fileAnswers, knownPathsByFolder, agentsByFolder, pastSessionsByFolder };
    Q_ENUM(Field)

    // The last completed file lookup of a folder.
    struct FileAnswer
    {
        QString query;
        QList<FolderFile> files;
        bool operator==(const FileAnswer &) const = default;
    };

    static constexpr qint64 kAgentsReloadAgeMs = 5'000;
    static constexpr qint64 kAgentsRetryMs = 10'000;
    static constexpr qint64 kPastSessionsReloadMs = 60'000;

    MentionSource(std::shared_ptr<MentionAPI> api, qint64 fileQueryDelayMs, Clock &clock, QObject *parent = nullptr);
    ~MentionSource() override;

    [[nodiscard]] const std::shared_ptr<MentionAPI> &api() const { return m_api; }
    [[nodiscard]] qint64 fileQueryDelayMs() const { return m_fileQueryDelayMs; }

    // A mention token with `query`, starting at character `tokenStart`, is
    // open in the draft of `sessionID`, whose folder is `folder`: starts the
    // agent, past-session and file loads that are due. Returns at once. A
    // token counts as newly opened when the session had none open or one
    // starting elsewhere.
    void refresh(const QString &folder, const QString &query, qint64 tokenStart, const QString &sessionID);
    // The session's draft has no open mention token any more: the folder's
    // file lookup, waiting or sent, stops unless another session has a token
    // open in that folder.
    void closeToken(const QString &sessionID);

    // The file candidates for a query, from the cache only: the folder's
    // answer as it is when it answered this query, else its files whose path
    // holds the query as a subsequence (in the answer's order).
    [[nodiscard]] QList<FolderFile> files(const QString &folder, const QString &query) const;
    // Stores agents loaded elsewhere (the new-session sheet) for a folder.
    void storeAgents(QList<AgentEntry> agents, const QString &folder);

    // Whether the characters of `needle` occur in order in `haystack`,
    // ignoring case; an empty needle is a subsequence of everything.
    [[nodiscard]] static bool isSubsequence(const QString &needle, const QString &haystack);

    // The observed caches.
    [[nodiscard]] const QHash<QString, FileAnswer> &fileAnswers() const { return m_fileAnswers; }
    [[nodiscard]] const QHash<QString, QSet<QString>> &knownPathsByFolder() const { return m_knownPathsByFolder; }
    [[nodiscard]] const QHash<QString, QList<AgentEntry>> &agentsByFolder() const { return m_agentsByFolder; }
    [[nodiscard]] const QHash<QString, QList<PastSession>> &pastSessionsByFolder() const
    {
        return m_pastSessionsByFolder;
    }
    void setFileAnswers(QHash<QString, FileAnswer> value);
    void setKnownPathsByFolder(QHash<QString, QSet<QString>> value);
    void setAgentsByFolder(QHash<QString, QList<AgentEntry>> value);
    void setPastSessionsByFolder(QHash<QString, QList<PastSession>> value);

    // Bookkeeping, read by tests and the folder agents list.
    [[nodiscard]] bool isLoadingAgents(const QString &folder) const { return m_agentsLoading.contains(folder); }
    [[nodiscard]] bool isLoadingPastSessions(const QString &folder) const
    {
        return m_pastSessionsLoading.contains(folder);
    }
    // Agent loads of the folder that ended, successfully or not.
    [[nodiscard]] qint64 agentsLoadsEnded(const QString &folder) const { return m_agentsLoadsEnded.value(folder); }
    // The query of the folder's file lookup that waits or runs.
    [[nodiscard]] std::optional<QString> fileTaskQuery(const QString &folder) const;
    [[nodiscard]] std::optional<qint64> openTokenStart(const QString &sessionID) const;

Q_SIGNALS:
    void changed(halvery::MentionSource::Field field);

private:
    struct FileTask
    {
        QString query;
        quint64 generation = 0;
        std::shared_ptr<Cancellation> request;
    };

    void refreshAgents(const QString &folder, bool opened);
    void refreshPastSessions(const QString &folder);
    void refreshFiles(const QString &folder, const QString &query);
    QCoro::Task<void> loadAgents(std::shared_ptr<MentionAPI> api, QString folder);
    QCoro::Task<void> loadPastSessions(std::shared_ptr<MentionAPI> api, QString folder);
    QCoro::Task<void> lookUpFiles(std::shared_ptr<MentionAPI> api, QString folder, QString query, quint64 generation,
        std::shared_ptr<Cancellation> cancellation);
    [[nodiscard]] qint64 now() const;
    // Whether `since` (a time of now()) lies less than `windowMs` back.
    [[nodiscard]] bool within(const QHash<QString, qint64> &times, const QString &folder, qint64 windowMs) const;

    std::shared_ptr<MentionAPI> m_api;
    qint64 m_fileQueryDelayMs = 0;
    Clock &m_clock;

    QHash<QString, FileAnswer> m_fileAnswers;
    QHash<QString, QSet<QString>> m_knownPathsByFolder;
    QHash<QString, QList<AgentEntry>> m_agentsByFolder;
    QHash<QString, QList<PastSession>> m_pastSessionsByFolder;

    QHash<QString, FileTask> m_fileTasks;
    quint64 m_fileGeneration = 0;
    QSet<QString> m_agentsLoading;
    QHash<QString, qint64> m_agentsFailedAt;
    QHash<QString, qint64> m_agentsLoadedAt;
    QHash<QString, qint64> m_agentsLoadsEnded;
    QHash<QString, qint64> m_openTokenStart;
    QHash<QString, QString> m_openTokenFolder; // by session
    QSet<QString> m_pastSessionsLoading;
    QHash<QString, qint64> m_pastSessionsLoadedAt;
};

} // namespace halvery

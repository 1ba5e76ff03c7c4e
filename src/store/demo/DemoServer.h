#pragma once

// What the demo keeps as a session server would: the session list, the
// sessions deleted (so that a delete can be undone), the routines and their
// manual runs, the sample board with its earlier snapshots, and the answer
// to a prompt. The demo API and the demo message source share one; every
// change goes out through the source's outlet as the live messages a server
// sends, so the store on top cannot tell the demo from a server.

#include "net/Clock.h"
#include "store/demo/DemoBoard.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"
#include "wire/server/FolderEntry.h"
#include "wire/session/ConversationSearchResults.h"

#include <QtCore/QHash>

#include <functional>
#include <optional>

namespace halvery {

class DemoServer
{
public:
    // What a new session is started with.
    struct StartChoices
    {
        std::optional<QString> model;
        std::optional<PermissionMode> permissionMode;
        std::optional<EffortLevel> effort;
        std::optional<QString> agent;
    };

    // Reads the sample sessions and routines of `directory` (with the
    // fixtures' times moved to `clock`'s now).
    DemoServer(QString directory, Clock &clock);
    // A server over the sessions given, with no fixture folder.
    explicit DemoServer(
        QList<SessionInfo> sessions, std::optional<QString> directory = std::nullopt, Clock &clock = Clock::system());

    // Where the live messages go (the demo message source); without one they
    // are dropped.
    void setOutlet(std::function<void(ServerToApp)> outlet) { m_outlet = std::move(outlet); }
    void announce(ServerToApp message) const;

    [[nodiscard]] const std::optional<QString> &directory() const { return m_directory; }
    [[nodiscard]] Clock &clock() const { return m_clock; }
    [[nodiscard]] double timeShiftMs() const { return m_timeShiftMs; }
    [[nodiscard]] double nowMs() const;

    // ---------------------------------------------------------------- sessions
    [[nodiscard]] const QList<SessionInfo> &sessions() const { return m_sessions; }
    [[nodiscard]] std::optional<SessionInfo> session(const QString &id) const;
    // Replaces the listed session and announces it; false when it is not listed.
    bool update(const SessionInfo &info);
    // A new session in `cwd`, listed and announced. A resumed past session
    // keeps its title; `id` is the app's choice (a new one without it).
    SessionInfo start(const QString &cwd, const StartChoices &choices, const std::optional<QString> &resume,
        const std::optional<QString> &id, const std::optional<RoutineSession> &routine = std::nullopt);
    // A new session that runs `prompt` at once (a routine's start).
    SessionInfo startWithPrompt(const QString &cwd, const QString &prompt, const std::optional<QString> &id,
        const std::optional<RoutineSession> &routine = std::nullopt);
    // Each false when the session is not listed (or not archived, for unarchive).
    bool archive(const QString &id);
    bool unarchive(const QString &id);
    bool remove(const QString &id);
    // The archived sessions deleted.
    qint64 deleteArchived();
    // The deleted sessions listed again.
    qint64 restore(const QStringList &ids);
    // Lists the folder as removed in the sidebar order, which the sidebar
    // then leaves out.
    void removeFolder(const QString &cwd);
    // The sessions a user could resume in `cwd`: the folder's own sample
    // history, its times moved like the fixtures', newest first.
    [[nodiscard]] QList<PastSession> pastSessions(const QString &cwd) const;

    // ---------------------------------------------------------------- chat
    // The answer to a prompt: the prompt as the user's item, the fixture's
    // reply, then the session idle with a warm prompt cache. Prompts that
    // waited in the session's queue go into the same turn.
    void answerPrompt(const AppToServer::Prompt &prompt);
    // The session's whole chat once the demo has changed it (its fixture
    // chat, then what the demo did in it), to send on the next subscribe;
    // nothing while the fixture chat stands as written.
    [[nodiscard]] std::optional<QList<ChatItem>> changedChat(const QString &id) const;
    // The composer draft the server keeps for the session; nothing without one.
    [[nodiscard]] std::optional<ServerToApp::Draft> draft(const QString &id) const;
    // The full permission request the session waits on, as a server sends
    // it to a subscriber: the summary's request with the input of the tool
    // call it holds. Nothing when the session waits on none.
    [[nodiscard]] std::optional<PermissionRequest> permissionRequest(const QString &id);
    // Where the images of a prompt go, by id (the demo API serves them).
    std::function<void(const QString &id, const QByteArray &bytes)> keepImage;

    // ---------------------------------------------------------------- routines
    [[nodiscard]] const QList<RoutineInfo> &routines() const { return m_routines; }
    [[nodiscard]] std::optional<RoutineInfo> routine(const QString &id) const;
    // The routine's runs: the ones run from the demo and the ones made from
    // the sample sessions it started, newest first.
    [[nodiscard]] QList<RoutineRun> runsOf(const QString &routineID) const;
    // Runs the routine now: a session in its folder, started with its name.
    std::optional<RoutineRun> runRoutine(const QString &id);
    std::optional<RoutineInfo> setRoutineEnabled(const QString &id, bool enabled);

    // ---------------------------------------------------------------- search
    // The sessions whose prompts, replies or board hold the query (matched
    // without regard to case), in list order; at most `limit` hits are sent
    // in all, each session counting all of its own (DemoServerSearch.cpp).
    [[nodiscard]] ConversationSearchResults search(const QString &query, qint64 limit);

    // ---------------------------------------------------------------- board
    // The main sample session's board; nothing without the fixture.
    [[nodiscard]] DemoBoard *board();

    // ---------------------------------------------------------------- settings
    // Answers a message that changes a session or a server-wide setting;
    // false for a message it does not take.
    bool apply(const AppToServer &message);

private:
    // What the session's queue, tasks, rewinds and drafts messages do
    // (DemoServerChat.cpp); false for any other message.
    bool applyChatAction(const AppToServer &message);
    void takeBackQueued(const QString &id);
    void sendQueuedNow(const QString &id);
    void stopTask(const QString &id, const QString &taskId);
    void backgroundTask(const QString &id, const std::optional<QString> &toolUseId);
    void watchScriptOutput(const QString &id, const QString &taskId);
    void rewind(const QString &id, const QString &itemId);
    void setDraft(const AppToServer::DraftSet &set);
    // Allow runs the held call and the turn goes on to its end; deny
    // refuses the call and ends the turn (DemoServerPermissions.cpp).
    void answerPermission(const AppToServer::PermissionAnswer &answer);
    // The tool call the session's pending permission holds, in its chat.
    [[nodiscard]] ChatItem *heldCall(const QString &id);
    // The chat as the fixture wrote it, its times moved.
    [[nodiscard]] QList<ChatItem> fixtureChat(const QString &id) const;
    // The session's chat as the demo holds it, read from the fixture the first time.
    QList<ChatItem> &chatOf(const QString &id);
    // The prompts waiting in the session's queue, as they stand in its chat.
    QList<ChatItem> queuedPrompts(const QString &id);
    // Ends the session's turn with the fixture's reply after `prompts`
    // (already in the chat or new to it): announces them and the reply,
    // and leaves the session idle with a warm cache.
    void reply(const QString &id, const QList<ChatItem> &prompts);
    // A title from the first line of a prompt, as short as a sidebar row.
    [[nodiscard]] static QString titleOf(const QString &prompt);
    void announceList() const;
    [[nodiscard]] QList<SessionInfo>::iterator find(const QString &id);
    // Puts the routines' last and next runs (and the sessions of their runs)
    // on the times their schedules name around now.
    void alignRoutines();

    std::optional<QString> m_directory;
    Clock &m_clock;
    double m_timeShiftMs = 0;
    QList<SessionInfo> m_sessions;
    QHash<QString, SessionInfo> m_deleted;
    QList<RoutineInfo> m_routines;
    QHash<QString, QList<RoutineRun>> m_manualRuns;
    std::optional<DemoBoard> m_board;
    bool m_boardRead = false;
    qint64 m_promptCount = 0;
    QHash<QString, QList<ChatItem>> m_chats; // the chats the demo changed, whole
    QHash<QString, ServerToApp::Draft> m_drafts;
    qint64 m_taskCount = 0;
    QHash<QString, QString> m_taskOutputs; // by task id: what the tasks the demo sent to the background print
    halvery::SidebarOrder m_sidebarOrder;
    QStringList m_hiddenNotices;
    std::function<void(ServerToApp)> m_outlet;
};

} // namespace halvery

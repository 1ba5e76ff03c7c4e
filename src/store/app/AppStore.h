#pragma once

// The store of one configured server: its session list and index, one
// SessionState per session that was ever looked at, the connection state,
// the store error and notices, the server-wide settings the server pushes,
// and the private per-session synchronisation records. Live messages arrive
// from a MessageSource in batches and are applied on the GUI thread, one
// whole message at a time; every wait goes through the Clock.
//
// A store acting for a window only touches a session when that window shows
// this store's server (selectedServerID == entryID), so an action never
// reaches another server's session of the same id.

#include "net/Clock.h"
#include "net/Completion.h"
#include "net/ConnectionState.h"
#include "store/app/MessageBatch.h"
#include "store/app/NoticeCenter.h"
#include "store/app/RoutineLoads.h"
#include "store/app/SendEcho.h"
#include "store/board/BranchBoard.h"
#include "store/cache/DraftQuitFlush.h"
#include "store/cache/SnapshotCache.h"
#include "store/composer/FileAttachmentError.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"
#include "wire/server/FolderEntry.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace halvery {

class MentionAPI;
class MentionSource;
class MessageSource;
class Preferences;
class ScriptOutputStore;
class SessionsAPI;
class WorkspaceAPI;
class SnapshotWriter;
class WindowRegistry;

// A background script whose output this client watches.
struct WatchedScript
{
    QString sessionID;
    QString taskId;
    bool operator==(const WatchedScript &) const = default;
};
inline size_t qHash(const WatchedScript &w, size_t seed = 0)
{
    return qHashMulti(seed, w.sessionID, w.taskId);
}

// A send-to-background press: one tool call, or (no id) every foreground call.
struct BackgroundPress
{
    QString sessionID;
    std::optional<QString> toolUseId;
    bool operator==(const BackgroundPress &) const = default;
};
inline size_t qHash(const BackgroundPress &p, size_t seed = 0)
{
    return qHashMulti(seed, p.sessionID, p.toolUseId.value_or(QString()), p.toolUseId.has_value());
}

// What a push registration carried.
struct PushRegistrationPayload
{
    QString token;
    PushEnvironment environment = PushEnvironment::production;
    std::optional<QString> topic;
    std::optional<QString> installId;
    PushRules rules;
    bool operator==(const PushRegistrationPayload &) const = default;
};

// What the composer of a session holds, as a send restore changes it.
struct ComposerContent
{
    QString text;
    QList<DraftImage> images;
    QList<DraftFile> files;
    QList<Pick> picks;
    bool operator==(const ComposerContent &) const = default;
};

// The store's private synchronisation record of one session.
struct SessionSync
{
    std::optional<QString> syncedDraft;
    std::optional<QStringList> syncedPhotoIDs;
    std::optional<QStringList> syncedFileIDs;
    std::optional<double> serverDraftUpdatedAt;
    bool hasCachedDraft = false;
    std::optional<CachedDraft> writtenDraft;
    std::optional<double> sentBoardSeen;
    std::optional<double> sentWaitSeen;
    bool isLiveData = false;
    bool allEarlierAfterPage = false;
    bool cachedContentLoaded = false;
    std::optional<QString> knownSessionRef;
    std::optional<QString> folder;
    // The prompt sent and not yet echoed, as it is kept in the draft file
    // until the echo confirms it (so a quit or crash meanwhile loses nothing).
    std::optional<CachedDraft> sendCopy;
    // The draft-file operation handed in last for this session, as a number
    // of the store's sequence: a read of the file handed in before it is
    // stale by the time its result arrives.
    quint64 draftSerial = 0;

    // The last prompt or command sent and how its echo is told.
    struct SentMark
    {
        UnconfirmedSend send;
        SendEcho echo;
    };
    std::optional<SentMark> sent;
    // A send that came back into the composer for want of an echo, kept
    // until the next send so a late echo can take it out again: the
    // composer as it was before the restore and as the restore left it.
    struct RestoredSend
    {
        SendEcho echo;
        ComposerContent before;
        ComposerContent after;
        QString failure;
        double at = 0; // when it came back
    };
    std::optional<RestoredSend> restored;
    // Queued prompts asked back from the server: their ids, and what came
    // back for them while their bubbles still stood in the chat. It reaches
    // the composer when the bubbles go (kTakeBackHoldMs at the latest), so
    // a prompt is never both queued and in the composer.
    struct TakeBack
    {
        struct Returned
        {
            QString text;
            QList<ChatImage> images;
            QList<ChatFile> files;
        };
        QSet<QString> promptIDs;
        QList<Returned> returned;
    };
    std::optional<TakeBack> takeBack;

    // Board lines seen: collected and not sent yet, and already sent, each
    // for the board version (updatedAt) the line numbers refer to.
    struct SeenLines
    {
        double updatedAt = 0;
        QSet<qint64> lines;
    };
    std::optional<SeenLines> pendingSeen;
    std::optional<SeenLines> sentSeen;
};

// The store's timers of one session, kept apart from its copyable record.
struct SessionTimers
{
    TimerHandle draftTask;
    TimerHandle seenTask;
    TimerHandle errorClearTask;
    TimerHandle takeBackTask;
};

class ChatImageCache;

class AppStore : public QObject, public DraftFlushTarget
{
    Q_OBJECT
public:
    // The observed fields of the store. A setter notifies only on change,
    // except errorRetry, serverShareDiagnostics and boardConfigAnswerCount.
    enum class Field {
        sessions,
        sessionIDs,
        unopenedSessionIDs,
        connection,
        isReadOnly,
        cachedAt,
        lastError,
        errorRetry,
        hiddenNoticeKinds,
        limits,
        awake,
        toolRunSummaries,
        serverShareDiagnostics,
        sidebarOrder,
        sentSidebarOrders,
        boardConfig,
        boardConfigAnswerCount,
        pushToken,
        recentFolders,
        routines,
        hello,
        unavailableFeatures,
        backgroundPresses,
        recentSelection,
        pairingCodeUsedRevision,
        // session actions: routines
        runningRoutineIDs,
        routineRunOutcomes,
        routineFileLoads,
        routineRunLoads,
    };
    Q_ENUM(Field)

    using RecentFoldersLoader = std::function<QCoro::Task<QList<FolderEntry>>()>;

    struct Config
    {
        QString entryID;
        QUrl baseURL;
        qint64 saveDelayMs = 1000;
        std::optional<qint64> errorDisplayDurationMs;
        qint64 draftDelayMs = 500;
        qint64 boardDeleteTimeoutMs = 10'000;
        // How long an info notice stays; the live stores use 8 s.
        std::optional<qint64> noticeDisplayDurationMs;
        // The server's recent folders over HTTP (none: every load fails).
        RecentFoldersLoader recentFolders;
        // The server's HTTP session calls: actions, file uploads, draft
        // images (none: every call fails as unavailable).
        std::shared_ptr<SessionsAPI> api;
        // The folder-level calls (folders, launch options, server settings);
        // none: `api` when it offers them too. Neither live nor demo stacks
        // set it.
        std::shared_ptr<WorkspaceAPI> workspaceAPI;
        std::shared_ptr<AppPreferences> preferences = AppPreferences::shared();
        // Where mention lookups go: this API, else `api` when it also offers
        // them, else nowhere (the mention source then loads nothing).
        std::shared_ptr<MentionAPI> mentionAPI;
        // How long a typed mention query must stand still before its file
        // lookup goes out; the app uses 0.12 s.
        qint64 mentionFileQueryDelayMs = 120;
        // The connection's chat image cache (none: the store makes one over `api`).
        std::shared_ptr<ChatImageCache> imageCache;
    };

    AppStore(MessageSource &source, SnapshotCache cache, WindowRegistry &windows, Preferences &defaults, Clock &clock,
        Config config, QObject *parent = nullptr);
    ~AppStore() override;

    static constexpr qint64 kPendingSendTimeoutMs = 10'000;
    static constexpr qint64 kSheetReplyTimeoutMs = 15000;
    static constexpr const char *kSheetNoReply = "The server did not answer. Try again.";
    // How long a send that came back into the composer waits for a late echo.
    static constexpr qint64 kLateEchoWindowMs = 10 * 60'000;
    static constexpr qint64 kPassageTimeoutMs = 5'000;
    // The longest a prompt taken back from the queue waits in the store for
    // its bubble to go before it is put in the composer all the same.
    static constexpr qint64 kTakeBackHoldMs = 10'000;
    static constexpr qint64 kMinTailRows = 60;
    static constexpr qint64 kMaxTailRows = 1000;
    static constexpr qint64 kPageRows = 60;
    static constexpr qsizetype kRecentSelectionLimit = 100;
    static constexpr qint64 kRecentFoldersFreshMs = 30'000;
    static inline const QString kRecentSelectionKey = QStringLiteral("recentSelectedSessions");
    static inline const QString kWaitingNotifyMinutesKey = QStringLiteral("waitingNotifyMinutes");

    // ------------------------------------------------------------ lifecycle
    void start();
    void stop();
    [[nodiscard]] bool isStarted() const { return m_batch != nullptr; }

    // ------------------------------------------------------------ lookups
    [[nodiscard]] const QString &entryID() const { return m_config.entryID; }
    [[nodiscard]] const QUrl &baseURL() const { return m_config.baseURL; }
    [[nodiscard]] const QString &clientId() const { return m_clientId; }
    // Where every folder-level call goes, chosen at each call: the store's
    // workspace API, else its session API when that offers the calls too,
    // else a stand-in whose calls fail with 404 naming what is missing.
    [[nodiscard]] std::shared_ptr<WorkspaceAPI> workspaceAPI() const;
    // The server's HTTP session calls the store was given (the live client,
    // or the demo's); none when it has none.
    [[nodiscard]] const std::shared_ptr<SessionsAPI> &api() const { return m_config.api; }
    void setWorkspaceAPI(std::shared_ptr<WorkspaceAPI> workspace) { m_config.workspaceAPI = std::move(workspace); }
    [[nodiscard]] MessageSource &source() const { return m_source; }
    [[nodiscard]] Clock &clock() const { return m_clock; }
    [[nodiscard]] WindowRegistry &windows() const { return m_windows; }
    [[nodiscard]] const SnapshotCache &cache() const { return m_cache; }
    [[nodiscard]] SnapshotWriter &snapshotWriter() const { return *m_writer; }
    [[nodiscard]] NoticeCenter &notices() { return m_notices; }
    [[nodiscard]] ScriptOutputStore &scriptOutputs() { return *m_scriptOutputs; }
    // The server's mention caches (files, agents, past sessions per folder).
    [[nodiscard]] MentionSource &mentions() const { return *m_mentions; }
    // The server's chat images, fixed for the store's life.
    [[nodiscard]] ChatImageCache &imageCache() const { return *m_config.imageCache; }

    // The session's state, created on first use (seeded with its listed info).
    SessionState &state(const QString &id);
    [[nodiscard]] SessionState *existingState(const QString &id) const { return m_states.value(id); }
    [[nodiscard]] const QHash<QString, SessionState *> &states() const { return m_states; }
    [[nodiscard]] std::optional<SessionInfo> session(const std::optional<QString> &id) const;
    // The listed session itself, for a look that keeps nothing: valid until
    // the list next changes.
    [[nodiscard]] const SessionInfo *findSession(const QString &id) const;
    // The current window's session when that window shows this server.
    [[nodiscard]] SessionState *selectedState();
    [[nodiscard]] std::optional<SessionInfo> selectedSession();
    // Whether `window` shows a session of this store's server.
    [[nodiscard]] bool isActingFor(const ShellState &window) const;
    [[nodiscard]] SessionSync sessionSync(const QString &id) const { return m_syncs.value(id); }
    [[nodiscard]] std::optional<QString> sessionRef(const QString &id) const;
    [[nodiscard]] std::optional<QString> sessionError(const std::optional<QString> &id) const;

    // ------------------------------------------------------------ observed state
    [[nodiscard]] const QList<SessionInfo> &sessions() const { return m_sessions; }
    [[nodiscard]] const QStringList &sessionIDs() const { return m_sessionIDs; }
    [[nodiscard]] const QSet<QString> &unopenedSessionIDs() const { return m_unopenedSessionIDs; }
    void setUnopenedSessionIDs(QSet<QString> ids)
    {
        assign(m_unopenedSessionIDs, std::move(ids), Field::unopenedSessionIDs);
    }
    [[nodiscard]] const ConnectionState &connection() const { return m_connection; }
    [[nodiscard]] bool isReadOnly() const { return m_isReadOnly; }
    [[nodiscard]] std::optional<double> cachedAt() const { return m_cachedAt; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] const std::function<void()> &errorRetry() const { return m_errorRetry; }
    [[nodiscard]] const QSet<NoticeKind> &hiddenNoticeKinds() const { return m_notices.hiddenNoticeKinds(); }
    // Notifies only on a change ("Show hidden notices again" clears the set).
    void setHiddenNoticeKinds(const QSet<NoticeKind> &kinds)
    {
        if (kinds == m_notices.hiddenNoticeKinds())
            return;
        m_notices.setHiddenNoticeKinds(kinds);
        Q_EMIT changed(Field::hiddenNoticeKinds);
    }
    [[nodiscard]] const std::optional<UsageLimits> &limits() const { return m_limits; }
    [[nodiscard]] const std::optional<AwakeState> &awake() const { return m_awake; }
    [[nodiscard]] std::optional<bool> toolRunSummaries() const { return m_toolRunSummaries; }
    struct ShareDiagnostics
    {
        bool enabled = false;
        qint64 changedAt = 0;
    };
    [[nodiscard]] const std::optional<ShareDiagnostics> &serverShareDiagnostics() const
    {
        return m_serverShareDiagnostics;
    }
    [[nodiscard]] const SidebarOrder &sidebarOrder() const { return m_sidebarOrder; }
    [[nodiscard]] const QList<SidebarOrder> &sentSidebarOrders() const { return m_sentSidebarOrders; }
    void setSentSidebarOrders(QList<SidebarOrder> orders)
    {
        assign(m_sentSidebarOrders, std::move(orders), Field::sentSidebarOrders);
    }
    [[nodiscard]] const std::optional<BoardConfigView> &boardConfig() const { return m_boardConfig; }
    [[nodiscard]] qint64 boardConfigAnswerCount() const { return m_boardConfigAnswerCount; }
    [[nodiscard]] const std::optional<QString> &pushToken() const { return m_pushToken; }
    void setPushToken(std::optional<QString> token) { assign(m_pushToken, std::move(token), Field::pushToken); }
    [[nodiscard]] const QList<FolderEntry> &recentFolders() const { return m_recentFolders; }
    [[nodiscard]] const QList<RoutineInfo> &routines() const { return m_routines; }
    [[nodiscard]] const std::optional<ServerHello> &hello() const { return m_hello; }
    [[nodiscard]] const QSet<QString> &unavailableFeatures() const { return m_unavailableFeatures; }
    [[nodiscard]] const QHash<BackgroundPress, QSet<QString>> &backgroundPresses() const { return m_backgroundPresses; }
    void setBackgroundPresses(QHash<BackgroundPress, QSet<QString>> presses)
    {
        assign(m_backgroundPresses, std::move(presses), Field::backgroundPresses);
    }
    [[nodiscard]] const QStringList &recentSelection() const { return m_recentSelection; }
    [[nodiscard]] qint64 pairingCodeUsedRevision() const { return m_pairingCodeUsedRevision; }

    // Plain state read by other features and tests.
    [[nodiscard]] const QStringList &subscribedIDs() const { return m_subscribedIDs; }
    [[nodiscard]] const QSet<QString> &permissionSubscribes() const { return m_permissionSubscribes; }
    [[nodiscard]] const std::optional<QSet<QString>> &listedSessionIDs() const { return m_listedSessionIDs; }
    [[nodiscard]] qint64 offlineLoadGeneration() const { return m_offlineLoadGeneration; }
    [[nodiscard]] bool serverListApplied() const { return m_serverListApplied; }
    [[nodiscard]] bool pushSentThisConnection() const { return m_pushSentThisConnection; }
    [[nodiscard]] qint64 pushRegistersSent() const { return m_pushRegistersSent; }
    [[nodiscard]] std::optional<double> recentFoldersLoadedAt() const { return m_recentFoldersLoadedAt; }
    [[nodiscard]] bool isLoadingRecentFolders() const { return m_isLoadingRecentFolders; }
    QSet<WatchedScript> watchedScripts;
    PushEnvironment pushEnvironment = PushEnvironment::production;
    std::optional<QString> pushTopic;
    std::optional<QString> pushInstallId;
    // Cleared on every hello so the next device-viewing report goes out.
    struct DeviceViewingReport
    {
        QStringList sessionIds;
        bool active = false;
        std::optional<QString> focusedSessionId;
        bool operator==(const DeviceViewingReport &) const = default;
    };
    std::optional<DeviceViewingReport> lastDeviceViewing;

    // Hooks set by the app.
    std::function<void(const ServerHello &)> onHello;
    std::function<void(const SessionInfo &)> onNewSession;
    std::function<void(bool, qint64)> onShareDiagnostics;
    std::function<void(const WaitingDue &)> onWaitingDue;
    // Told when another device used this server's pairing code.
    std::function<void()> onPairingCodeUsed;

    // ------------------------------------------------------------ live events
    // Applies one live message completely; never waits.
    void apply(const ServerToApp &message);
    // Applies what the batch holds, in order (the drain), with the result of
    // applying them one by one. Each session's chat updates are merged in
    // place as they come; the notification and derived state of each
    // session's chat follow once, when the drain ends or before a message
    // other than a chat update or a session summary.
    void applyBatch(QList<ServerToApp> &&messages);

    // ------------------------------------------------------------ connection
    void goOnline();
    void goOffline();

    // ------------------------------------------------------------ session list
    void upsert(const SessionInfo &info);
    // The same, taking the summary over (a drain's own message).
    void upsert(SessionInfo &&info);
    // Asks the server for its session list over HTTP and applies it as if
    // it had come over the live socket; nothing while read-only. A failure
    // is logged and changes nothing.
    QCoro::Task<void> refreshSessions();
    [[nodiscard]] static QList<SessionInfo> sortedNewestFirst(QList<SessionInfo> sessions);

    // ------------------------------------------------------------ errors and notices
    void showSessionError(const QString &message, const QString &id);
    void dismissSessionError(const QString &id);
    void showError(const QString &message, std::function<void()> retry = {});
    void clearError();
    void showNotice(const QString &message, std::optional<NoticeAction> action = std::nullopt,
        NoticeLevel level = NoticeLevel::info, std::optional<NoticeKind> kind = std::nullopt);
    void dismissNotice();
    void closeNotice();
    bool undoNotice();
    [[nodiscard]] std::optional<AppNotice> lastUndoableNotice() const { return m_notices.liveUndo(); }

    // ------------------------------------------------------------ chat paging
    void loadEarlier(const QString &id);
    void loadAllEarlier(const QString &id);
    [[nodiscard]] bool isLoadingAllEarlier(const QString &id) const;
    bool jumpChatToTop(const QString &id);

    // ------------------------------------------------------------ selection and subscription
    // Shows `id` (or nothing) in `window`; returns the window that shows it.
    // A window that shows another server's session is switched to this
    // server only through this call.
    ShellState *select(const std::optional<QString> &id, ShellState &window);
    void sendSubscribe(const QString &id, qint64 tailRows);
    [[nodiscard]] qint64 reconnectTailRows(const QString &id);
    void refreshMCPServers(const QString &id);
    void refreshHooks(const QString &id);
    void refreshRecentFoldersIfStale();
    // Loads the recent folders; the error text on failure.
    QCoro::Task<std::optional<QString>> refreshRecentFolders();

    // ------------------------------------------------------------ snapshot cache
    void scheduleInfoSave(const QString &id);
    void scheduleContentSave(const QString &id);
    void applyCachedMetas(const QList<SessionMeta> &metas, qint64 generation);
    // The offline copy of the sidebar's order and routines: read, and kept.
    void loadCachedSidebar(qint64 generation);
    void saveSidebar();
    void loadCachedContent(const QString &id);
    void applyCachedContent(const std::optional<SessionContent> &content, const QString &id, qint64 generation);

    // ------------------------------------------------------------ sending
    // Sends through the live source; false when it did not go out.
    bool send(const AppToServer &message);
    void sendPushRegistration();

    // ------------------------------------------------------------ handlers of later features
    // First versions that the board, draft and panel features refine.
    void applyBoard(const BoardView &board);
    void applyBoardNone(const QString &id);
    void applyMCPServers(
        const QString &id, const QList<McpServerInfo> &servers, const std::optional<McpReconnectResult> &reconnect);
    void applyHooksListing(const QString &id, const HooksListing &listing);
    void resolvePushTest(const std::optional<PushTestResult> &result);
    void applyDraft(const QString &id, const QString &text, double updatedAt, const std::optional<QString> &senderID,
        const QList<ChatImage> &images, const QList<ChatFile> &files);
    void applyDraftAppend(const QString &id, const QString &text, double updatedAt);
    void applyPromptRestored(
        const QString &id, const QString &text, const QList<ChatImage> &images, const QList<ChatFile> &files);
    void restoreBoardDeletes(const QString &id);
    void showHidingPendingDeletes(SessionState &state);
    [[nodiscard]] const std::optional<PushTestResult> &lastPushTestResult() const { return m_lastPushTestResult; }

    // ------------------------------------------------------------ send road, drafts, attachments
    // A send that gets no echo in time, or that cannot go out, comes back
    // into the composer with this reason after "Not sent: ".
    static inline const QString kConnectionDroppedReason = QStringLiteral("the connection to the server dropped");
    static inline const QString kNoEchoReason = QStringLiteral("the server did not confirm it in time");
    // Sends a prompt or command now, or holds it for the cache confirmation.
    void deliver(const SendCall &call, const QString &id, bool isCacheConfirmed = false);
    // "/mcp" and "/hooks" open their panels; any other text goes as a command.
    void sendCommand(const QString &id, const QString &text, bool isCacheConfirmed = false);
    // Holds the send in pendingCacheSend when the session's prompt cache ran
    // out; true when held.
    bool holdForCacheConfirmation(const QString &id, const PendingSend &send);
    // Sends the held send; a prompt held from the composer goes out as the
    // composer holds it at the confirmation.
    void confirmCacheSend(const QString &id);
    // The prompt the composer's draft makes: its picks, trimmed text, images
    // and uploaded files.
    [[nodiscard]] static SendCall::Prompt composerPrompt(const SessionState &state);
    // Puts a send that did not go through back into the composer.
    void restoreSend(const SendCall &call, SessionState &state);
    [[nodiscard]] std::optional<PendingSendPreview> pendingPreview(
        const SendCall &call, const QList<ChatItem> &chat) const;
    [[nodiscard]] bool canSendQueuedNow(const QString &id) const;
    // The queued prompts of the session's chat are being asked back: what
    // the server returns for them waits for their bubbles to go.
    void noteQueuedTakeBack(const QString &id);
    // Schedules the draft's sync to the server after the draft delay.
    void draftEdited(const QString &id);
    [[nodiscard]] bool hasUploadingFiles(const QString &id) const;
    // Writes every session's draft that the server does not hold (at quit).
    void saveOpenDrafts() override;
    struct AttachedFile
    {
        QString name;
        QByteArray data;
    };
    // Accepts a batch of files (at most 8 in the draft, 32 MiB each) and
    // uploads them; the refusal, or nothing when accepted.
    std::optional<FileAttachmentError> attachFiles(const QList<AttachedFile> &files, const QString &id);
    void removeDraftFile(const QString &fileID, const QString &id);

    // ------------------------------------------------------------ push test
    // Asks the server to send a test notification and waits for its answer:
    // nothing when none came within `timeoutMs` or a newer test took over.
    // Without a push token or a connection it fails at once.
    QCoro::Task<std::optional<PushTestResult>> sendPushTest(qint64 timeoutMs);
    [[nodiscard]] bool isPushTestWaiting() const { return m_pushTestWaiter != nullptr; }

    // ------------------------------------------------------------ board actions, seen lines and passages
    // Sends the draft now with `answer` among its picks.
    void sendPick(const QString &id, const QString &answer);
    void sendExtraInput(const QString &id, const QString &key, const QString &text);
    void pressExtra(const QString &id, const QString &key);
    // Hides the element at once and sends the delete; the element comes
    // back when the server's board does not reflect it in time.
    void deleteFromBoard(const QString &id, const BoardTarget &target);
    void cancelBoardDeleteTimeouts(const QString &id);
    [[nodiscard]] qsizetype boardDeleteTimeoutCount(const QString &id) const
    {
        const auto it = m_boardDeleteTimeouts.find(id);
        return it == m_boardDeleteTimeouts.end() ? 0 : qsizetype(it->second.size());
    }
    void openMCPServers(const QString &id);
    void reconnectMCPServer(const QString &id, const QString &name);
    void openHooks(const QString &id);
    void toggleHookRow(const QString &id, const QString &row);
    void insertCommand(const QString &id, const QString &command);
    // Lines of the shown board that became visible; sent together after a pause.
    void boardLinesSeen(const QString &id, const QList<qint64> &lines);
    void sendSeen(const QString &id);
    void startPassageRequest(const QString &id, PassageRequest::Kind kind, const QString &text,
        const QString &sourceText, const std::optional<QString> &question);
    void sendPassageQuestion(const QString &id, const QString &question);
    void applyPassageRequest(const QString &id);
    void setPassageRequest(const std::optional<PassageRequest> &request, const QString &id);
    // `st` is the session's state, if it has one.
    void updatePassageWaking(const SessionInfo &info, SessionState *st);
    void quotePassage(const QString &id, const QString &text);
    static constexpr qint64 kSeenDelayMs = 500;

Q_SIGNALS:
    void changed(halvery::AppStore::Field field);

private:
    template <class T> void assign(T &slot, T value, Field field)
    {
        if (slot == value)
            return;
        slot = std::move(value);
        Q_EMIT changed(field);
    }
    SessionSync &syncRecord(const QString &id) { return m_syncs[id]; }
    SessionTimers &timersOf(const QString &id) { return m_sessionTimers[id]; }

    // lifecycle
    QCoro::Task<void> readMessages(std::shared_ptr<MessageBatch<ServerToApp>> batch, quint64 generation);
    QCoro::Task<void> followConnection(quint64 generation);
    void setConnection(ConnectionState state);
    void loadRecentSelection();
    void saveRecentSelection();
    void setRecentSelection(QStringList ids);

    // index, permissions, forgetting
    void setSessions(QList<SessionInfo> list);
    void rebuildSessionIndex();
    void reconcilePermissions();
    // Drops the local state of sessions. Sessions the server deleted lose
    // all their files; sessions only missing from a list keep their draft
    // file (with its unsent text) until they are listed again or deleted.
    enum class Forget { deleted, missing };
    void forget(const QStringList &ids, Forget why);

    // dispatcher
    void applyHello(const ServerHello &hello);
    void applySessionList(const QList<SessionInfo> &list);
    void applySessionForked(const ServerToApp::SessionForked &forked);
    void applyPermission(const PermissionRequest &request);
    void applyPermissionClosed(const QString &id, const QString &requestId);
    void applySidebarOrder(const SidebarOrder &order);
    void applyServerError(const QString &text, const std::optional<QString> &id);
    void settleBackgroundPresses();
    void finishDeferredChatWrites();
    bool failWaitingPassageRequest(const QString &id, const QString &message);
    bool failWaitingMCPServers(const QString &id, const QString &message);
    // A hooks or MCP request (or reconnect) left unanswered for
    // kSheetReplyTimeoutMs fails as a server error would; each new request
    // of the sheet starts the wait again.
    void armSheetTimeout(const QString &id, bool mcp);
    bool failWaitingHooks(const QString &id, const QString &message);
    bool failPendingSend(const QString &id, const QString &message);

    // board, seen lines and passages
    void reconcilePendingBoardDeletes(SessionState &state, const BoardView &board);
    void noteSessionRef(const BoardView &board);
    void startBoardDeleteTimeout(const BoardPendingDelete &pending, const QString &id);
    void startPassageTimeout(const QString &id);
    void carryOutPassageEffects(const QString &id, const QList<PassageRequest::Effect> &effects);
    bool holdBoardExtra(const QString &id, const QString &key, const std::optional<QString> &text);
    // A board press and its usage count, once it is not held.
    void sendBoardPress(const QString &id, const QString &key);
    void deliverPick(const SendCall &call, const QString &id);

    // connection and list handlers
    void resubscribeAfterConnect(const QSet<QString> &listedIDs);
    void forgetSessionsMissing(const QList<SessionInfo> &list);
    void noteAppearedSessions(const QList<SessionInfo> &list);
    void noteAppeared(const SessionInfo &info);
    void noteFirstBoardTimestamp(const QString &id, std::optional<double> updatedAt);
    void syncSessionInfo(const SessionInfo &info);
    // `owned`, when given, is `info` itself, to be taken over by the list.
    void upsertSummary(const SessionInfo &info, SessionInfo *owned);
    void openListedStarts();
    void applyBranched(const SessionInfo &info);
    void openInWindow(const QString &id, ShellState &window);
    void flushOfflineDrafts(const QSet<QString> &listedIDs);
    // Sends the cached drafts of withheld sessions that are listed again.
    void flushWithheldDrafts(const QSet<QString> &listedIDs);
    void sendCachedDraft(const QString &id, const CachedDraft &draft);
    // An unsent draft read from its file, with its images made ready on the
    // reading thread (ids hashed, Base64 decoded), so restoring it does
    // neither on this one.
    struct LoadedDraft
    {
        QString id;
        CachedDraft draft;
        QList<DraftImage> images;
        QList<QByteArray> imageBytes; // each image's encoded bytes; empty when its text is no Base64
    };
    // Reads the unsent drafts of the sessions (of all sessions when `ids` is
    // empty) on the cache's thread and hands them to `then`, less those of
    // sessions whose draft file was written or removed meanwhile.
    void loadCachedDrafts(const QStringList &ids, std::function<void(const QList<LoadedDraft> &)> then);
    void applyCachedDraft(const LoadedDraft &loaded);

    // send road, drafts, attachments
    void recordUnconfirmedSend(const SendCall &call, const QString &id);
    void showPendingSend(const SendCall &call, const QString &id);
    // Restores the unconfirmed send into the composer with "Not sent: " +
    // reason and keeps the draft in step; false when there was none.
    bool failUnconfirmedSend(const QString &id, const QString &reason);
    void keepSendCopy(const QString &id, const SendCall::Prompt &prompt);
    void releaseSendCopy(const QString &id);
    void sendDraft(const QString &id);
    void saveDraftCopy(const QString &id, const QString &text, const QList<DraftImage> &images,
        const QList<ChatFile> &files, bool differsFromAcked);
    void discardCachedDraft(const QString &id);
    // Hand the draft file's write or removal to the cache's thread and note
    // the file's new content in the session's record at once.
    void writeDraftFile(const QString &id, const CachedDraft &draft);
    void removeDraftFile(const QString &id);
    [[nodiscard]] ComposerContent composerContent(const SessionState &state) const;
    void takeBackRestoredSend(const QString &id, SessionState &state);
    // Puts what came back for the asked queued prompts in the composer once
    // none of them waits in the chat any more, or at once when `timedOut`.
    void releaseTakenBack(const QString &id, bool timedOut);
    void putRestoredPrompt(
        const QString &id, const QString &text, const QList<ChatImage> &images, const QList<ChatFile> &files);
    [[nodiscard]] bool draftDiffersFromAcked(const SessionState &state, const SessionSync &sync) const;
    QCoro::Task<void> upload(DraftFile file, QByteArray data, QString id);
    void finishUpload(const QString &fileID, const ChatFile &file, const QString &id);
    void failUpload(const DraftFile &file, const std::exception_ptr &error, const QString &id);
    void applyDraftFiles(const QString &id, const QList<ChatFile> &files);
    void applyDraftImages(const QString &id, const QList<ChatImage> &images, double updatedAt);
    QCoro::Task<void> fetchDraftImages(QString id, QList<ChatImage> images, double updatedAt);
    QCoro::Task<void> restoreImages(QString id, QList<ChatImage> images);

    // chat
    void applyChat(const QString &id, const QList<ChatItem> &items, bool reset);
    void resetChat(SessionState &st, const QString &id, const QList<ChatItem> &items, qint64 earlierRows,
        const QStringList &earlierPrompts, const QList<ChatItem> &earlierRuns);
    void applyChatPage(ChatPage page);
    void confirmUnconfirmedSend(const QString &id);
    void confirmUnconfirmedSend(const QString &id, SessionState &st);
    void markChatLive(SessionState &st, const QString &id);
    void clearEarlierRequest(SessionState &st, const QString &id);
    [[nodiscard]] SessionState *earlierRequestableState(const QString &id) const;

    MessageSource &m_source;
    SnapshotCache m_cache;
    WindowRegistry &m_windows;
    Preferences &m_defaults;
    Clock &m_clock;
    Config m_config;
    QString m_clientId;
    NoticeCenter m_notices;
    std::unique_ptr<ScriptOutputStore> m_scriptOutputs;
    std::unique_ptr<SnapshotWriter> m_writer;
    std::unique_ptr<MentionSource> m_mentions;

    // observed
    QList<SessionInfo> m_sessions;
    QStringList m_sessionIDs;
    QSet<QString> m_unopenedSessionIDs;
    ConnectionState m_connection = ConnectionState::connecting();
    bool m_isReadOnly = false;
    std::optional<double> m_cachedAt;
    std::optional<QString> m_lastError;
    std::function<void()> m_errorRetry;
    std::optional<UsageLimits> m_limits;
    std::optional<AwakeState> m_awake;
    std::optional<bool> m_toolRunSummaries;
    std::optional<ShareDiagnostics> m_serverShareDiagnostics;
    SidebarOrder m_sidebarOrder;
    QList<SidebarOrder> m_sentSidebarOrders;
    std::optional<BoardConfigView> m_boardConfig;
    qint64 m_boardConfigAnswerCount = 0;
    std::optional<QString> m_pushToken;
    QList<FolderEntry> m_recentFolders;
    QList<RoutineInfo> m_routines;
    std::optional<ServerHello> m_hello;
    QSet<QString> m_unavailableFeatures;
    QHash<BackgroundPress, QSet<QString>> m_backgroundPresses;
    // Open drains, and the sessions whose chat write waits for the drain's end.
    int m_drainDepth = 0;
    QSet<QString> m_deferredChatWrites;
    QStringList m_recentSelection;
    qint64 m_pairingCodeUsedRevision = 0;

    // plain
    std::optional<QSet<QString>> m_listedSessionIDs;
    std::optional<double> m_recentFoldersLoadedAt;
    bool m_isLoadingRecentFolders = false;
    QHash<QString, SessionState *> m_states;
    struct PendingStart
    {
        QPointer<ShellState> window;
    };
    QHash<QString, PendingStart> m_pendingStarts;
    QHash<QString, SessionInfo> m_sessionByID;
    QStringList m_subscribedIDs;
    QSet<QString> m_permissionSubscribes;
    // Sessions subscribed since this connection came up: their permission requests
    // arrive without asking again.
    QSet<QString> m_subscribedOnConnection;
    QHash<QString, SessionSync> m_syncs;
    std::map<QString, SessionTimers> m_sessionTimers;
    // Timeouts that check on firing whether their request still waits.
    TimerGroup m_timeoutChecks;
    qint64 m_offlineLoadGeneration = 0;
    // The saved list and sidebar read at start are what the cache holds until
    // the connection first comes online (nothing else writes them before).
    bool m_startReadCurrent = false;
    quint64 m_draftSerial = 0;
    // Sessions missing from a list whose draft files are kept for them.
    QSet<QString> m_withheldDrafts;
    TimerHandle m_errorClearTask;
    std::map<QString, TimerHandle> m_sheetTimeouts; // "hooks:" or "mcp:" and the session id
    bool m_needsResubscribe = false;
    bool m_needsDraftFlush = false;
    bool m_serverListApplied = false;
    bool m_pushSentThisConnection = false;
    std::optional<PushRegistrationPayload> m_lastPushRegistration;
    qint64 m_pushRegistersSent = 0;
    std::optional<PushTestResult> m_lastPushTestResult;
    // push test: the waiting test and its timer
    std::shared_ptr<Completion<std::optional<PushTestResult>>> m_pushTestWaiter;
    TimerHandle m_pushTestTimeout;

    // Per session, the board-delete time-outs in start order.
    std::map<QString, std::vector<TimerHandle>> m_boardDeleteTimeouts;

    // the stream tasks while started
    std::shared_ptr<MessageBatch<ServerToApp>> m_batch;
    quint64 m_streamGeneration = 0;

    friend class AppStoreTestAccess;

public:
    // Sessions started from a window, opened there once they are listed.
    void noteStartedFrom(const QString &id, ShellState *window) { m_pendingStarts.insert(id, { window }); }

    // ============================================================ session actions
    // What the session screen, the sidebar, the menus and the sheets ask of
    // one server: background, rewind, fork, names, sidebar order and pins,
    // permission answers, session settings, starting a session, routines,
    // archive/restore/delete, seen marks and the device-viewing report.
    // None of them acts while the store is read-only; server failures become
    // the store error or a notice.
public:
    static constexpr qsizetype kSentSidebarOrdersLimit = 8;

    void backgroundTask(const QString &id, const std::optional<QString> &toolUseId);
    [[nodiscard]] bool canSendToBackground(const QString &sessionID);
    [[nodiscard]] BackgroundButtonState backgroundButtonState(
        const QString &sessionID, const std::optional<QString> &toolUseId);
    [[nodiscard]] bool canOpenRewindPicker(const QString &id);
    bool openRewindPicker(const QString &id);
    void rewind(const QString &id, const QString &toItemID);
    void fork(const QString &id, const QString &fromItemID, BranchBoard board);
    void renameSession(const QString &id, const QString &name);
    void generateSessionName(const SessionInfo &info);
    void setSidebarOrder(const SidebarOrder &order);
    void setPinned(bool pinned, const QString &id);
    // Sends the answer and drops the request; true when it went out. Nothing
    // while read-only; when the connection cannot take it, the request stays
    // and the session's error says so.
    bool answer(const QString &id, const QString &requestID, bool allow);
    void setModel(const QString &id, const QString &model);
    void setEffort(const QString &id, EffortLevel effort);
    void setPermissionMode(const QString &id, PermissionMode mode);
    void setBoard(const QString &id, bool isOn);

    // Starts a session in `cwd` with its first prompt and opens it in
    // `selectingIn` once, whichever of the reply and the live list comes
    // first. Nothing (and no request) while read-only; throws the server's
    // error after showing it.
    QCoro::Task<std::optional<SessionInfo>> start(QString cwd, QString prompt, QPointer<ShellState> selectingIn);
    // The launch choices of a start; none leaves one to the folder's and
    // the server's defaults (and is not sent).
    struct StartChoices
    {
        std::optional<QString> model;
        std::optional<PermissionMode> permissionMode;
        std::optional<EffortLevel> effort;
        std::optional<QString> agent;
        bool operator==(const StartChoices &) const = default;
    };
    // The same with launch choices and no first prompt.
    QCoro::Task<std::optional<SessionInfo>> start(QString cwd, StartChoices choices, QPointer<ShellState> selectingIn);
    [[nodiscard]] bool hasPendingStart(const QString &id) const { return m_pendingStarts.contains(id); }
    [[nodiscard]] qsizetype pendingStartCount() const { return m_pendingStarts.size(); }

    // Routines.
    [[nodiscard]] const QSet<QString> &runningRoutineIDs() const { return m_runningRoutineIDs; }
    [[nodiscard]] const QHash<QString, RoutineRunOutcome> &routineRunOutcomes() const { return m_routineRunOutcomes; }
    [[nodiscard]] const QHash<QString, RoutineFilesLoad> &routineFileLoads() const { return m_routineFileLoads; }
    [[nodiscard]] const QHash<QString, RoutineRunsLoad> &routineRunLoads() const { return m_routineRunLoads; }
    QCoro::Task<void> setRoutineEnabled(QString id, bool enabled);
    QCoro::Task<RoutineRunOutcome> runRoutineNow(QString id);
    QCoro::Task<void> loadRoutineFiles(QString id);
    QCoro::Task<QList<RoutineRun>> routineRuns(QString id);
    QCoro::Task<void> loadRoutineRuns(QString id);
    // The started load, or nothing when one is known and `force` is off.
    std::optional<QCoro::Task<void>> startRoutineFilesLoad(const QString &id, bool force = false);
    std::optional<QCoro::Task<void>> startRoutineRunsLoad(const QString &id, bool force = false);
    void clearRoutineFiles(const QString &id);
    void clearRoutineRuns(const QString &id);
    // Forgets the outcome of the routine's last run-now request.
    void clearRoutineRunOutcome(const QString &id);

    // Archive, restore and delete.
    QCoro::Task<QStringList> archiveSessions(QStringList ids);
    QCoro::Task<void> unarchive(QString id);
    QCoro::Task<QStringList> deleteSessions(QStringList ids);
    QCoro::Task<qint64> restoreSessions(QStringList ids);
    QCoro::Task<void> deleteArchived();
    QCoro::Task<void> deleteArchived(QString inFolder);
    QCoro::Task<void> removeFromSidebar(QString cwd);

    // Seen marks and what this device shows.
    [[nodiscard]] bool boardHasUpdate(const QString &id);
    [[nodiscard]] bool boardHasUpdateIfLoaded(const QString &id) const;
    void markBoardSeen(const QString &id);
    [[nodiscard]] bool waitIsUnseen(const QString &id);
    [[nodiscard]] bool waitIsUnseenIfLoaded(const QString &id) const;
    void markWaitSeen(const QString &id);
    void sendDeviceViewing(QStringList sessionIds, bool active, const std::optional<QString> &focusedSessionId);

private:
    // The HTTP session calls; throws a 404 ServerError when the store has none.
    [[nodiscard]] std::shared_ptr<SessionsAPI> sessionsAPI() const;
    QCoro::Task<std::optional<SessionInfo>> startSession(
        QString cwd, std::optional<QString> prompt, StartChoices choices, QPointer<ShellState> selectingIn);
    [[nodiscard]] std::optional<double> newestBoardTimestamp(const QString &id) const;
    [[nodiscard]] bool waitUnseenIn(const QString &id, const SessionState *state) const;
    QString archivedNoticeMessage(const QStringList &ids, const QString &verb) const;
    void showArchived(const QStringList &ids, const std::optional<QString> &failure = std::nullopt);
    void showDeleted(std::shared_ptr<QStringList> deleted, const QString &message,
        const std::optional<QString> &failure = std::nullopt);
    void showDeletedArchived(const QStringList &ids, const std::optional<QString> &failure = std::nullopt);
    [[nodiscard]] NoticeAction restoreAction(std::shared_ptr<QStringList> ids);
    QCoro::Task<void> unarchiveAll(QStringList ids);

    QSet<QString> m_runningRoutineIDs;
    QHash<QString, RoutineRunOutcome> m_routineRunOutcomes;
    QHash<QString, RoutineFilesLoad> m_routineFileLoads;
    QHash<QString, RoutineRunsLoad> m_routineRunLoads;
    // ============================================================ end of session actions
};

} // namespace halvery

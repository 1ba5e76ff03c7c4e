// The live-event dispatcher: every ServerToApp case and what it changes.

#include "store/app/AppStore.h"
#include "store/app/ScriptOutputStore.h"
#include "store/boardsettings/BoardConfigAnswers.h"

#include "store/session/CommandRunTracker.h"

#include "net/socket/MessageSource.h"
#include "store/prefs/Preferences.h"
#include "store/composer/AppCommand.h"
#include "store/shell/WindowRegistry.h"
#include "net/text/HiddenMarks.h"
#include "net/ServerError.h"

namespace halvery {

namespace {

// Routes each message from the server to the one lambda that matches its type, either storing a
// value directly or handing over to a handler that edits the session list or one session's state.
// refreshSessions feeds its fetched list through the same entry, so polled and pushed lists are
// treated alike. Handlers mostly copy a value, edit the copy and write it back through a setter or
// assign. Order matters within them: a session enters the list before anything opens it. After the
// matching lambda returns, background presses are settled, whatever the message was.
template <class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
// Deduces the base types from the lambdas in the braces, since closure types have no names to
// spell out.
template <class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

} // namespace

void AppStore::apply(const ServerToApp &message)
{
    using M = ServerToApp;
    // There is no catch-all lambda, so a new ServerToApp alternative fails to compile until it
    // gets a case here; messages to be ignored have an empty one.
    std::visit(Overloaded {
                   [this](const M::Hello &m) { applyHello(m.hello); },
                   [this](const M::Sessions &m) { applySessionList(m.sessions); },
                   [this](const M::Routines &m) { assign(m_routines, m.routines, Field::routines); },
                   [this](const M::Session &m) {
                       // The upsert comes first because openListedStarts skips ids that
                       // m_sessionByID does not hold yet.
                       upsert(m.session);
                       openListedStarts();
                   },
                   [this](const M::Commands &m) { state(m.id).setCommands(app_command::withAppCommands(m.commands)); },
                   [this](const M::Board &m) { applyBoard(m.board); },
                   [this](const M::BoardNone &m) { applyBoardNone(m.id); },
                   [this](const M::Chat &m) { applyChat(m.id, m.items, m.reset); },
                   [this](const M::ChatTail &m) {
                       SessionState &st = state(m.tail.id);
                       resetChat(st, m.tail.id, m.tail.items, m.tail.earlierRows, m.tail.earlierPrompts,
                           m.tail.earlierRuns);
                       confirmUnconfirmedSend(m.tail.id);
                       markChatLive(st, m.tail.id);
                   },
                   [this](const M::ChatPage &m) { applyChatPage(m.page); },
                   [this](const M::PromptRestored &m) { applyPromptRestored(m.id, m.text, m.images, m.files); },
                   [this](const M::SessionForked &m) { applySessionForked(m); },
                   [this](const M::SessionBranched &m) { applyBranched(m.session); },
                   [this](const M::Permission &m) { applyPermission(m.request); },
                   [this](const M::PermissionClosed &m) { applyPermissionClosed(m.id, m.requestId); },
                   [](const M::TurnEnded &) {},
                   [this](const M::Run &m) { state(m.run.sessionId).commandRuns().apply(m.run); },
                   [this](const M::Runs &m) { state(m.id).commandRuns().applySnapshot(m.runs); },
                   [this](const M::Draft &m) { applyDraft(m.id, m.text, m.updatedAt, m.clientId, m.images, m.files); },
                   [this](const M::DraftAppend &m) { applyDraftAppend(m.id, m.text, m.updatedAt); },
                   [this](const M::Limits &m) { assign(m_limits, std::optional(m.limits), Field::limits); },
                   [this](const M::Awake &m) { assign(m_awake, std::optional(m.awake), Field::awake); },
                   [this](const M::ToolSummaries &m) {
                       assign(m_toolRunSummaries, std::optional(m.enabled), Field::toolRunSummaries);
                   },
                   [this](const M::Diagnostics &m) {
                       // Stored before the signal and the hook, so both see the new setting; they
                       // run even when the same values arrive again.
                       m_serverShareDiagnostics = ShareDiagnostics { m.enabled, m.changedAt };
                       Q_EMIT changed(Field::serverShareDiagnostics);
                       if (onShareDiagnostics)
                           onShareDiagnostics(m.enabled, m.changedAt);
                   },
                   [this](const M::NoticesHidden &m) {
                       // Compared as sets, so a list that only changes order or repeats a kind
                       // raises no signal.
                       const QList<NoticeKind> known = m.knownKinds();
                       const QSet<NoticeKind> kinds(known.cbegin(), known.cend());
                       if (kinds != m_notices.hiddenNoticeKinds()) {
                           m_notices.setHiddenNoticeKinds(kinds);
                           Q_EMIT changed(Field::hiddenNoticeKinds);
                       }
                   },
                   [this](const M::SidebarOrder &m) { applySidebarOrder(m.order); },
                   [this](const M::BoardConfig &m) {
                       assign(m_boardConfig, std::optional(m.config), Field::boardConfig);
                       // Counts answers, not changes: a reply with an unchanged config still
                       // raises it. It goes up before record, so the entry carries this answer's
                       // own number.
                       ++m_boardConfigAnswerCount;
                       BoardConfigAnswers::of(*this).record(m.config, m_boardConfigAnswerCount);
                       Q_EMIT changed(Field::boardConfigAnswerCount);
                   },
                   [this](const M::McpServers &m) { applyMCPServers(m.id, m.servers, m.reconnect); },
                   [this](const M::HooksListing &m) { applyHooksListing(m.id, m.listing); },
                   [](const M::PushDelay &) {},
                   [this](const M::PushTestResult &m) { resolvePushTest(m.result); },
                   [this](const M::ScriptOutput &m) {
                       // Chunks for a script nobody watches any more are dropped; session id and
                       // task id together form the key.
                       if (watchedScripts.contains(WatchedScript { m.chunk.id, m.chunk.taskId }))
                           m_scriptOutputs->apply(m.chunk);
                   },
                   [this](const M::WaitingDue &m) {
                       if (onWaitingDue)
                           onWaitingDue(m.due);
                   },
                   [this](const M::Error &m) { applyServerError(m.message, m.id); },
                   [](const M::Unknown &) {},
                   [this](const M::PairingCodeUsed &) {
                       ++m_pairingCodeUsedRevision;
                       Q_EMIT changed(Field::pairingCodeUsedRevision);
                       if (onPairingCodeUsed)
                           onPairingCodeUsed();
                   },
               },
        message.value);
    // Done after every message because any of the cases above may have ended the foreground call a
    // press is waiting on.
    settleBackgroundPresses();
}

void AppStore::applyHello(const ServerHello &hello)
{
    assign(m_hello, std::optional(hello), Field::hello);
    // A hello without this list means nothing is unavailable, which clears features an earlier
    // hello had ruled out.
    const QStringList unavailable = hello.unavailable.value_or(QStringList {});
    assign(m_unavailableFeatures, QSet<QString>(unavailable.cbegin(), unavailable.cend()), Field::unavailableFeatures);
    // Hidden kinds start empty again with each hello, until a NoticesHidden message sets them.
    if (!m_notices.hiddenNoticeKinds().isEmpty()) {
        m_notices.setHiddenNoticeKinds({});
        Q_EMIT changed(Field::hiddenNoticeKinds);
    }
    // The server's delay only fills a gap: once a value is stored, whether chosen locally or taken
    // from an earlier hello, later hellos leave it alone.
    if (hello.waitingDelayMinutes && !m_defaults.contains(kWaitingNotifyMinutesKey))
        m_defaults.setValue(kWaitingNotifyMinutesKey, QVariant::fromValue(*hello.waitingDelayMinutes));
    if (onHello)
        onHello(hello);
    // goOnline may have sent it already, in which case the flag prevents a second try.
    if (!m_pushSentThisConnection)
        sendPushRegistration();
    // The watched set outlives a connection, so each hello asks for the output of its scripts
    // again.
    for (const WatchedScript &script : std::as_const(watchedScripts))
        send(AppToServer { AppToServer::WatchScriptOutput { script.sessionID, script.taskId } });
}

void AppStore::applySessionList(const QList<SessionInfo> &list)
{
    // Must run while m_sessionIDs still holds the old list. With A and B known and B and C
    // arriving, A is forgotten; after setSessions, an A known only from the list would go
    // unnoticed.
    forgetSessionsMissing(list);
    setSessions(sortedNewestFirst(list));
    // From here on a late cached list is refused while online, and goOnline may resubscribe
    // without waiting for a list.
    m_serverListApplied = true;
    // The first list only sets the baseline; sessions count as new from the second one on.
    noteAppearedSessions(list);
    QSet<QString> listed;
    for (const SessionInfo &info : list)
        listed.insert(info.id);
    resubscribeAfterConnect(listed);
    flushOfflineDrafts(listed);
    flushWithheldDrafts(listed);
    // Iterates over a copy, so a call in the loop that changes m_sessions cannot disturb it.
    const QList<SessionInfo> sessions = m_sessions;
    for (const SessionInfo &info : sessions) {
        noteFirstBoardTimestamp(info.id, info.boardUpdatedAt);
        scheduleInfoSave(info.id);
    }
    openListedStarts();
}

void AppStore::applySessionForked(const ServerToApp::SessionForked &forked)
{
    upsert(forked.session);
    if (ShellState *window = m_windows.current()) {
        // Follows the same path as openInWindow: with the new-session sheet up, the open is parked
        // on the window together with this server's entry id.
        window->requestComposerFocusOnOpen(forked.session.id);
        if (window->isNewSessionSheetUp()) {
            window->setPendingOpen(forked.session.id);
            window->setPendingOpenServer(m_config.entryID);
        } else {
            select(forked.session.id, *window);
        }
    }
    // Runs even without a current window, so the prompt is restored whether or not the fork is
    // opened.
    applyPromptRestored(forked.session.id, forked.text, forked.images, forked.files);
}

void AppStore::applyPermission(const PermissionRequest &request)
{
    SessionState &st = state(request.id);
    // The real request takes over from a placeholder with the same requestId; request.id names the
    // session.
    QSet<QString> placeholders = st.placeholderPermissionIDs();
    placeholders.remove(request.requestId);
    st.setPlaceholderPermissionIDs(placeholders);
    QList<PermissionRequest> cards = st.permissions();
    const auto it = std::find_if(cards.begin(), cards.end(),
        [&request](const PermissionRequest &r) { return r.requestId == request.requestId; });
    // A repeated request keeps its place: with cards r1 and r2, a new r1 replaces the first, while
    // r3 goes to the end.
    if (it != cards.end())
        *it = request;
    else
        cards.append(request);
    st.setPermissions(cards);
}

void AppStore::applyPermissionClosed(const QString &id, const QString &requestId)
{
    SessionState &st = state(id);
    QList<PermissionRequest> cards = st.permissions();
    // An unknown requestId removes nothing, so a repeated close does no harm.
    cards.removeIf([&requestId](const PermissionRequest &r) { return r.requestId == requestId; });
    st.setPermissions(cards);
    QSet<QString> placeholders = st.placeholderPermissionIDs();
    placeholders.remove(requestId);
    st.setPlaceholderPermissionIDs(placeholders);
}

void AppStore::applySidebarOrder(const SidebarOrder &order)
{
    // With A then B sent, the echo of A is ignored and the echo of B clears the whole list. An
    // order C that was not sent from here is applied at once and leaves the sent ones waiting.
    const bool sent = m_sentSidebarOrders.contains(order);
    const bool isLast = !m_sentSidebarOrders.isEmpty() && m_sentSidebarOrders.last() == order;
    if (sent && !isLast)
        return; // the echo of an older local order while a newer one is unconfirmed
    if (isLast)
        setSentSidebarOrders({});
    assign(m_sidebarOrder, order, Field::sidebarOrder);
}

void AppStore::applyServerError(const QString &text, const std::optional<QString> &id)
{
    // The server's text is shown as it reads: cut short, hidden characters marked.
    const QString message = HiddenMarks::revealedCapped(text, ServerError::kMaxMessageLength);
    if (!id) {
        showError(message);
        return;
    }
    // Looks the session up without state(), as an error alone is no reason to work on a session
    // not held.
    if (SessionState *st = m_states.value(*id))
        st->setPendingSend(std::nullopt);
    QHash<BackgroundPress, QSet<QString>> presses = m_backgroundPresses;
    presses.removeIf([&id](const auto &entry) { return entry.key().sessionID == *id; });
    setBackgroundPresses(std::move(presses));
    restoreBoardDeletes(*id);
    // The first waiting request to claim the message takes it and the rest are not asked; only an
    // unclaimed error is shown on the session.
    if (failWaitingPassageRequest(*id, message) || failWaitingMCPServers(*id, message)
        || failWaitingHooks(*id, message) || failPendingSend(*id, message))
        return;
    showSessionError(message, *id);
}

void AppStore::settleBackgroundPresses()
{
    if (m_backgroundPresses.isEmpty())
        return;
    QHash<BackgroundPress, QSet<QString>> kept;
    for (auto it = m_backgroundPresses.cbegin(); it != m_backgroundPresses.cend(); ++it) {
        SessionState *st = m_states.value(it.key().sessionID);
        // A press stays only while its session exists and still has a foreground call among the
        // recorded ids.
        if (st && st->hasForegroundCall(it.value()))
            kept.insert(it.key(), it.value());
    }
    setBackgroundPresses(std::move(kept));
}

void AppStore::sendPushRegistration()
{
    // Returns without setting the sent flag, so the next goOnline or hello tries again.
    if (!m_pushToken || !m_connection.isOnline())
        return;
    PushRegistrationPayload payload { *m_pushToken, pushEnvironment, pushTopic, pushInstallId,
        AppPreferences::pushRules(m_defaults) };
    // Changed push rules make a different payload and go out on the same connection; an identical
    // one is skipped until goOffline resets the record.
    if (m_lastPushRegistration == payload)
        return;
    m_lastPushRegistration = payload;
    m_pushSentThisConnection = true;
    ++m_pushRegistersSent;
    send(AppToServer { AppToServer::PushRegister {
        payload.token, payload.environment, payload.topic, payload.installId, payload.rules } });
}

} // namespace halvery

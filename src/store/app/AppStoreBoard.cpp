// The board actions of one session: picks sent at once, extras pressed and
// answered, elements deleted (hidden at once, restored when the server's
// board does not follow in time), the MCP and hooks panels, commands put
// into the draft, and the board lines the user has seen.

#include "store/app/AppStore.h"

#include "store/app/StoreHelpers.h"
#include "store/board/BoardHider.h"
#include "store/board/BoardLog.h"
#include "wire/coding/WireCoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace halvery {

namespace {

// Makes no read-only check of its own; the callers in this file do that before calling.
void sendFeatureUsed(AppStore &store, FeatureKey key)
{
    store.send(AppToServer { AppToServer::FeatureUsed { wire::rawString(key) } });
}

} // namespace

// ---------------------------------------------------------------- picks and extras

void AppStore::sendPick(const QString &id, const QString &answer)
{
    if (m_isReadOnly)
        return;
    // Only a session known to have ended is refused; an id not in m_sessionByID goes on.
    if (const auto it = m_sessionByID.constFind(id); it != m_sessionByID.cend() && it->status == SessionStatus::ended)
        return;
    SessionState &st = state(id);
    // Checked before the pick is stored, so a press during an upload leaves the draft unchanged.
    if (hasUploadingFiles(id))
        return;
    QList<Pick> picks = st.draftPicks();
    // The same answer is stored only once, but pressing it again still sends the prompt.
    if (std::none_of(picks.cbegin(), picks.cend(), [&](const Pick &p) { return p.answer == answer; })) {
        picks.append(Pick { answer, QString() });
        st.setDraftPicks(picks);
    }
    // Built after the pick was stored, because the prompt is composed from the session state.
    SendCall::Prompt prompt = composerPrompt(st);
    // With a pick on board the text is never read as one of the app's own
    // commands: a pick always goes out as a prompt.
    deliverPick(SendCall { std::move(prompt) }, id);
}

void AppStore::sendExtraInput(const QString &id, const QString &key, const QString &text)
{
    // The input goes to send before the read-only check, which here only guards the feature
    // report.
    send(AppToServer { AppToServer::BoardInput { id, key, text } });
    if ((key == QLatin1String("btw-input") || key == QLatin1String("super-btw-input")) && !m_isReadOnly)
        sendFeatureUsed(*this, FeatureKey::boardBtw);
}

void AppStore::pressExtra(const QString &id, const QString &key)
{
    if (m_isReadOnly)
        return;
    // True means the press is now parked for confirmation, so sending it here as well would
    // deliver it twice.
    if (holdBoardExtra(id, key, std::nullopt))
        return;
    sendBoardPress(id, key);
}

// Sends without the hold check that pressExtra makes. Keys that map to no feature send just the
// press.
void AppStore::sendBoardPress(const QString &id, const QString &key)
{
    send(AppToServer { AppToServer::BoardPress { id, key } });
    if (const std::optional<FeatureKey> feature = featureForExtraPress(key); feature && !m_isReadOnly)
        sendFeatureUsed(*this, *feature);
}

// ---------------------------------------------------------------- deletes

void AppStore::deleteFromBoard(const QString &id, const BoardTarget &target)
{
    if (m_isReadOnly) {
        logIgnoredBoardClick(QStringLiteral("delete"),
            QStringLiteral("the session is read-only target ") + QString::fromUtf8(wire::encodeJson(target)), id);
        return;
    }
    SessionState &st = state(id);
    if (st.board()) {
        // The server's board is preferred because the shown one already lacks the elements of
        // earlier pending deletes. Using the shown board as the base would lose them if those
        // deletes time out.
        const BoardView base = st.serverBoard() ? *st.serverBoard() : *st.board();
        QList<BoardPendingDelete> deletes = st.pendingBoardDeletes();
        // The time identifies the delete for its time-out: two deletes in the
        // same millisecond must not share it.
        double startedAt = m_clock.nowMs();
        // Each new time ends up above all earlier ones. With the clock at 1000 and an earlier
        // delete at 1000, the new one gets the next double above 1000; the same holds if the clock
        // went back.
        for (const BoardPendingDelete &earlier : deletes)
            startedAt = std::max(startedAt, std::nextafter(earlier.startedAt, std::numeric_limits<double>::infinity()));
        const BoardPendingDelete pending { target, base, startedAt };
        deletes.append(pending);
        st.setPendingBoardDeletes(std::move(deletes));
        // The first delete saves the full board, from which the hidden elements can be brought
        // back.
        if (!st.serverBoard())
            st.setServerBoard(base);
        // Needs both the pending list and the server board set above.
        showHidingPendingDeletes(st);
        startBoardDeleteTimeout(pending, id);
    }
    // Sent even when no board is held here; then there is nothing to hide and no time-out to run.
    send(AppToServer { AppToServer::BoardDelete { id, target } });
}

void AppStore::startBoardDeleteTimeout(const BoardPendingDelete &pending, const QString &id)
{
    QPointer<AppStore> self(this);
    // The time alone identifies the delete in the callback, which is why deleteFromBoard makes it
    // unique within the session.
    const double startedAt = pending.startedAt;
    TimerHandle task = m_clock.schedule(m_config.boardDeleteTimeoutMs, [self, id, startedAt] {
        if (!self)
            return;
        // Looked up again when the timer fires, without creating a state for a session that has
        // gone.
        SessionState *st = self->existingState(id);
        if (!st)
            return;
        QList<BoardPendingDelete> deletes = st->pendingBoardDeletes();
        // Gone already: the server's board reflected the delete.
        if (deletes.removeIf([startedAt](const BoardPendingDelete &d) { return d.startedAt == startedAt; }) == 0)
            return;
        st->setPendingBoardDeletes(std::move(deletes));
        // With the entry removed, the board is worked out anew and the element shows again, unless
        // another pending delete hides it.
        self->showHidingPendingDeletes(*st);
        self->showSessionError(QStringLiteral("The board did not change after the delete"), id);
    });
    m_boardDeleteTimeouts[id].push_back(std::move(task));
}

// Drops the timer handles of all deletes of one session. The entries in pendingBoardDeletes are
// not touched.
void AppStore::cancelBoardDeleteTimeouts(const QString &id)
{
    auto it = m_boardDeleteTimeouts.find(id);
    if (it == m_boardDeleteTimeouts.end())
        return;
    m_boardDeleteTimeouts.erase(it);
}

// ---------------------------------------------------------------- panels

void AppStore::openMCPServers(const QString &id)
{
    SessionState &st = state(id);
    // A panel already open keeps its contents while it refreshes; one opened anew starts empty. An
    // old failure is cleared in both cases.
    MCPServersState mcp = st.mcp().isShown ? st.mcp() : MCPServersState {};
    mcp.isShown = true;
    mcp.failure.reset();
    st.setMcp(mcp);
    refreshMCPServers(id);
}

void AppStore::reconnectMCPServer(const QString &id, const QString &name)
{
    if (m_isReadOnly)
        return;
    SessionState &st = state(id);
    MCPServersState mcp = st.mcp();
    // One reconnect per server name at a time: a second press while the first is waiting sends
    // nothing.
    if (mcp.reconnecting.contains(name))
        return;
    mcp.reconnecting.insert(name);
    // The error of the last attempt goes away as the new one starts.
    mcp.reconnectErrors.remove(name);
    st.setMcp(mcp);
    send(AppToServer { AppToServer::McpReconnect { id, name } });
    armSheetTimeout(id, true);
}

// The key joins panel and session, so "mcp:s1" and "hooks:s1" run separately. Arming the same key
// again replaces the earlier handle, so the wait starts over.
void AppStore::armSheetTimeout(const QString &id, bool mcp)
{
    const QString key = (mcp ? QStringLiteral("mcp:") : QStringLiteral("hooks:")) + id;
    QPointer<AppStore> self(this);
    m_sheetTimeouts[key] = m_clock.schedule(kSheetReplyTimeoutMs, [self, id, mcp, key] {
        if (!self)
            return;
        self->m_sheetTimeouts.erase(key);
        const QString message = QString::fromLatin1(kSheetNoReply);
        if (mcp)
            self->failWaitingMCPServers(id, message);
        else
            self->failWaitingHooks(id, message);
    });
}

void AppStore::openHooks(const QString &id)
{
    SessionState &st = state(id);
    // Same rule as in openMCPServers: an open panel keeps its listing and its expanded row, a
    // closed one starts fresh.
    HooksListingState hooks = st.hooks().isShown ? st.hooks() : HooksListingState {};
    hooks.isShown = true;
    hooks.failure.reset();
    st.setHooks(hooks);
    refreshHooks(id);
}

// At most one row is expanded: pressing it again closes it, and pressing another moves the
// expansion there.
void AppStore::toggleHookRow(const QString &id, const QString &row)
{
    SessionState &st = state(id);
    HooksListingState hooks = st.hooks();
    if (hooks.expandedRow == row)
        hooks.expandedRow.reset();
    else
        hooks.expandedRow = row;
    st.setHooks(hooks);
}

// ---------------------------------------------------------------- composer

void AppStore::insertCommand(const QString &id, const QString &command)
{
    SessionState &st = state(id);
    const QString draft = st.draftText();
    // Puts the command in front of the draft: "/x" with the draft "fix it" gives "/x fix it". A
    // draft of blanks only is dropped.
    QString next = command + QLatin1Char(' ');
    if (!draft.trimmed().isEmpty())
        next += draft;
    st.setDraftText(next);
    // The caret lands right after the command, before the space. It is set before the request
    // counter goes up, and the counter changes even when the position is the same as last time.
    st.setDraftCaret(command.size());
    st.incrementDraftCaretRequest();
    st.incrementEditorFocusRequest();
}

// ---------------------------------------------------------------- seen lines

void AppStore::boardLinesSeen(const QString &id, const QList<qint64> &lines)
{
    SessionState &st = state(id);
    if (!st.board())
        return;
    const double version = st.board()->updatedAt;
    SessionSync &sync = syncRecord(id);
    // Line numbers count only for the board version they were seen on, so a record from another
    // version is treated as empty.
    const QSet<qint64> sent
        = sync.sentSeen && sync.sentSeen->updatedAt == version ? sync.sentSeen->lines : QSet<qint64> {};
    const QSet<qint64> pending
        = sync.pendingSeen && sync.pendingSeen->updatedAt == version ? sync.pendingSeen->lines : QSet<qint64> {};
    // With 1 and 2 sent and 3 pending, seeing 2, 3 and 4 gives 3 and 4: sent lines are not
    // reported again.
    QSet<qint64> next = pending;
    for (qint64 line : lines) {
        if (!sent.contains(line))
            next.insert(line);
    }
    // Nothing new: a send already scheduled keeps its time.
    if (next == pending)
        return;
    sync.pendingSeen = SessionSync::SeenLines { version, std::move(next) };
    // Each new line restarts the delay, so lines seen in quick succession go out in one message.
    timersOf(id).seenTask.cancel();
    QPointer<AppStore> self(this);
    timersOf(id).seenTask = m_clock.schedule(kSeenDelayMs, [self, id] {
        if (self)
            self->sendSeen(id);
    });
}

void AppStore::sendSeen(const QString &id)
{
    SessionSync &sync = syncRecord(id);
    timersOf(id).seenTask.cancel();
    // Offline: the lines stay and go with the next report that adds one.
    if (m_isReadOnly || !sync.pendingSeen)
        return;
    // A copy, because pendingSeen is reset below while the lines are still needed.
    const SessionSync::SeenLines pending = *sync.pendingSeen;
    const SessionState *st = m_states.value(id);
    // Lines of a board that has since been replaced or is gone are dropped, not sent.
    if (!st || !st->board() || st->board()->updatedAt != pending.updatedAt || pending.lines.isEmpty()) {
        sync.pendingSeen.reset();
        return;
    }
    QSet<qint64> sent
        = sync.sentSeen && sync.sentSeen->updatedAt == pending.updatedAt ? sync.sentSeen->lines : QSet<qint64> {};
    // Joined with the lines sent earlier for this version, so that boardLinesSeen can leave them
    // all out next time.
    sent.unite(pending.lines);
    sync.sentSeen = SessionSync::SeenLines { pending.updatedAt, std::move(sent) };
    sync.pendingSeen.reset();
    QList<qint64> lines(pending.lines.cbegin(), pending.lines.cend());
    // A QSet has no fixed order; sorting sends the lines in ascending order.
    std::sort(lines.begin(), lines.end());
    send(AppToServer { AppToServer::BoardSeen { id, lines, pending.updatedAt } });
}

} // namespace halvery

// ---------------------------------------------------------------- hand-over to the send road
namespace halvery {

// A pick goes out through the same road as a typed prompt: held for the
// prompt-cache confirmation, kept until the echo, restored when it fails.
void AppStore::deliverPick(const SendCall &call, const QString &id)
{
    deliver(call, id, false);
}

// Whether a board extra is parked for the prompt-cache confirmation.
bool AppStore::holdBoardExtra(const QString &id, const QString &key, const std::optional<QString> &text)
{
    // A press comes in without a text. On true the caller must not send the extra itself.
    return holdForCacheConfirmation(id, PendingSend { PendingSend::BoardExtra { key, text } });
}

} // namespace halvery

// The session actions that change one session on the server by a live
// message (background, rewind, fork, names, sidebar order and pins,
// permission answers, session settings), and starting a session over HTTP.

#include "store/app/AppStore.h"

#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "net/api/WorkspaceAPI.h"
#include "store/app/SessionRename.h"
#include "store/app/SidebarOrderRules.h"
#include "store/app/StoreLog.h"

#include <QtCore/QUuid>

namespace halvery {

// The result is non-null on each path: a configured workspace API wins, then the session API
// object if it also implements WorkspaceAPI, and last a shared MissingWorkspaceAPI.
std::shared_ptr<WorkspaceAPI> AppStore::workspaceAPI() const
{
    if (m_config.workspaceAPI)
        return m_config.workspaceAPI;
    if (auto workspace = std::dynamic_pointer_cast<WorkspaceAPI>(m_config.api))
        return workspace;
    static const auto missing = std::make_shared<MissingWorkspaceAPI>();
    return missing;
}

std::shared_ptr<SessionsAPI> AppStore::sessionsAPI() const
{
    // Throws rather than returning null. startSession calls this inside its try block, so a
    // missing API takes the same path as a failed request.
    if (!m_config.api)
        throw ServerError::http(404, QStringLiteral("Session calls are not available"));
    return m_config.api;
}

// ---------------------------------------------------------------- send to background

bool AppStore::canSendToBackground(const QString &sessionID)
{
    if (m_isReadOnly)
        return false;
    // Two things must hold here: the session info does not switch background tasks off (an absent
    // flag counts as not off), and at least one call runs in the foreground.
    SessionState &st = state(sessionID);
    if (st.info() && st.info()->backgroundTasksOff.value_or(false))
        return false;
    return !st.foregroundCallIDs().isEmpty();
}

void AppStore::backgroundTask(const QString &id, const std::optional<QString> &toolUseId)
{
    const QStringList foreground = state(id).foregroundCallIDs();
    if (!canSendToBackground(id))
        return;
    QSet<QString> pressed;
    // With a tool id, only that call is pressed, and a call that is no longer in the foreground
    // ends the method before anything is recorded or sent. Without one, the press covers the whole
    // foreground list.
    if (toolUseId) {
        if (!foreground.contains(*toolUseId))
            return;
        pressed.insert(*toolUseId);
    } else {
        pressed = QSet<QString>(foreground.cbegin(), foreground.cend());
    }
    QHash<BackgroundPress, QSet<QString>> presses = m_backgroundPresses;
    // The key pairs the session with the optional tool id, and backgroundButtonState looks up the
    // same pair. With calls a and b in the foreground, a press on a makes only that button
    // "working"; b and the session-wide button stay idle.
    presses.insert(BackgroundPress { id, toolUseId }, pressed);
    setBackgroundPresses(std::move(presses));
    send(AppToServer { AppToServer::BackgroundTask { id, toolUseId } });
}

BackgroundButtonState AppStore::backgroundButtonState(const QString &sessionID, const std::optional<QString> &toolUseId)
{
    if (m_isReadOnly)
        return BackgroundButtonState::hidden;
    SessionState &st = state(sessionID);
    if (st.info() && st.info()->backgroundTasksOff.value_or(false))
        return BackgroundButtonState::hidden;
    // The foreground check comes before the press lookup, so a button whose call has left the
    // foreground is hidden even while its press is still recorded.
    const QStringList foreground = st.foregroundCallIDs();
    if (toolUseId ? !foreground.contains(*toolUseId) : foreground.isEmpty())
        return BackgroundButtonState::hidden;
    if (m_backgroundPresses.contains(BackgroundPress { sessionID, toolUseId }))
        return BackgroundButtonState::working;
    return BackgroundButtonState::idle;
}

// ---------------------------------------------------------------- rewind and fork

bool AppStore::canOpenRewindPicker(const QString &id)
{
    if (m_isReadOnly)
        return false;
    const auto it = m_sessionByID.constFind(id);
    if (it == m_sessionByID.cend() || it->status == SessionStatus::working)
        return false;
    // A draft of nothing but whitespace counts as empty, but a single image or pick is enough to
    // keep the picker closed.
    SessionState &st = state(id);
    if (!st.draftText().trimmed().isEmpty() || !st.draftImages().isEmpty() || !st.draftPicks().isEmpty())
        return false;
    return RewindPicker::fromChat(st.chat()).has_value();
}

bool AppStore::openRewindPicker(const QString &id)
{
    if (!canOpenRewindPicker(id))
        return false;
    SessionState &st = state(id);
    // The picker is built afresh from the chat, and the return value reports whether one is really
    // set.
    st.setRewindPicker(RewindPicker::fromChat(st.chat()));
    return st.rewindPicker().has_value();
}

void AppStore::rewind(const QString &id, const QString &toItemID)
{
    // Closing the picker comes before the guards, so it also closes when the store is read-only or
    // the session is working and no rewind is sent.
    state(id).setRewindPicker(std::nullopt);
    if (m_isReadOnly)
        return;
    const auto it = m_sessionByID.constFind(id);
    if (it != m_sessionByID.cend() && it->status == SessionStatus::working)
        return;
    clearError();
    send(AppToServer { AppToServer::SessionRewind { id, toItemID } });
}

void AppStore::fork(const QString &id, const QString &fromItemID, BranchBoard board)
{
    if (m_isReadOnly)
        return;
    clearError();
    send(AppToServer { AppToServer::SessionFork { id, fromItemID, forkBoard(board) } });
}

// ---------------------------------------------------------------- names

void AppStore::renameSession(const QString &id, const QString &name)
{
    const auto it = m_sessionByID.constFind(id);
    if (it == m_sessionByID.cend() || it->status == SessionStatus::ended || m_isReadOnly)
        return;
    const std::optional<QString> cleaned = SessionRename::cleanedName(name);
    // No usable name after cleaning, or one equal to the current title, sends nothing. The title
    // itself is not changed here; only the message goes out.
    if (!cleaned || *cleaned == it->title)
        return;
    clearError();
    send(AppToServer { AppToServer::SessionRename { id, *cleaned } });
}

void AppStore::generateSessionName(const SessionInfo &info)
{
    // The status is judged from the info passed in, not looked up in m_sessionByID as
    // renameSession does.
    if (info.status == SessionStatus::ended || m_isReadOnly)
        return;
    clearError();
    send(AppToServer { AppToServer::SessionGenerateName { info.id } });
}

// ---------------------------------------------------------------- sidebar order and pins

void AppStore::setSidebarOrder(const SidebarOrder &order)
{
    // An order equal to the current one returns early, so it is neither sent nor added to the sent
    // list again.
    if (m_isReadOnly || order == m_sidebarOrder)
        return;
    // An order that did not go out is not the order: the sidebar keeps the
    // server's.
    if (!send(AppToServer { AppToServer::SidebarOrderSet { order } }))
        return;
    assign(m_sidebarOrder, order, Field::sidebarOrder);
    QList<SidebarOrder> sent = m_sentSidebarOrders;
    sent.append(order);
    // Newest orders sit at the end, so trimming from the front drops the oldest: one entry over
    // the limit removes exactly one.
    if (sent.size() > kSentSidebarOrdersLimit)
        sent.remove(0, sent.size() - kSentSidebarOrdersLimit);
    setSentSidebarOrders(std::move(sent));
}

void AppStore::setPinned(bool pinned, const QString &id)
{
    if (m_isReadOnly)
        return;
    const auto it = m_sessionByID.constFind(id);
    if (it == m_sessionByID.cend() || it->archivedAt)
        return;
    // A pin travels as a complete sidebar order, so it inherits the rules of setSidebarOrder: no
    // change sends nothing, and a failed send leaves the local order alone.
    setSidebarOrder(SidebarOrderRules::settingPin(m_sidebarOrder, pinned, id, it->cwd));
}

// ---------------------------------------------------------------- permission answers

bool AppStore::answer(const QString &id, const QString &requestID, bool allow)
{
    if (m_isReadOnly)
        return false;
    const PermissionBehavior behavior = allow ? PermissionBehavior::allow : PermissionBehavior::deny;
    // The card stays until the answer left, so it can be given again.
    if (!send(AppToServer { AppToServer::PermissionAnswer { id, requestID, behavior, std::nullopt } })) {
        showSessionError(QStringLiteral("The answer to the permission request could not be sent. Try again."), id);
        return false;
    }
    SessionState &st = state(id);
    QList<PermissionRequest> cards = st.permissions();
    // Filters a copy, so the comparison below can tell whether a card with this request id was
    // there.
    cards.removeIf([&requestID](const PermissionRequest &r) { return r.requestId == requestID; });
    if (cards == st.permissions())
        Q_EMIT st.changed(SessionState::Field::permissions); // the card list is re-read even when none matched
    else
        st.setPermissions(std::move(cards));
    // The id also leaves the placeholder set; removing one that is not in it does nothing.
    QSet<QString> placeholders = st.placeholderPermissionIDs();
    placeholders.remove(requestID);
    st.setPlaceholderPermissionIDs(std::move(placeholders));
    return true;
}

// ---------------------------------------------------------------- session settings

void AppStore::setModel(const QString &id, const QString &model)
{
    if (m_isReadOnly)
        return;
    clearError();
    // Each settings method fills in just its own field of SessionSet beside the id, so one call
    // asks for one change.
    AppToServer::SessionSet set { id };
    set.model = model;
    send(AppToServer { set });
}

void AppStore::setEffort(const QString &id, EffortLevel effort)
{
    // An unknown effort is refused before the error is cleared, so this method never sends it.
    if (m_isReadOnly || effort == EffortLevel::unknown)
        return;
    clearError();
    AppToServer::SessionSet set { id };
    set.effort = effort;
    send(AppToServer { set });
}

void AppStore::setPermissionMode(const QString &id, PermissionMode mode)
{
    if (m_isReadOnly)
        return;
    clearError();
    AppToServer::SessionSet set { id };
    set.permissionMode = mode;
    send(AppToServer { set });
}

void AppStore::setBoard(const QString &id, bool isOn)
{
    if (m_isReadOnly)
        return;
    clearError();
    AppToServer::SessionSet set { id };
    set.board = isOn;
    send(AppToServer { set });
}

// ---------------------------------------------------------------- starting a session

QCoro::Task<std::optional<SessionInfo>> AppStore::start(QString cwd, QString prompt, QPointer<ShellState> selectingIn)
{
    // The empty choices are not used: startSession reads them only when there is no prompt.
    return startSession(std::move(cwd), std::move(prompt), {}, std::move(selectingIn));
}

QCoro::Task<std::optional<SessionInfo>> AppStore::start(
    QString cwd, StartChoices choices, QPointer<ShellState> selectingIn)
{
    return startSession(std::move(cwd), std::nullopt, std::move(choices), std::move(selectingIn));
}

QCoro::Task<std::optional<SessionInfo>> AppStore::startSession(
    QString cwd, std::optional<QString> prompt, StartChoices choices, QPointer<ShellState> selectingIn)
{
    // A read-only store gives an empty result without throwing, while a failed request reaches the
    // caller as an exception.
    if (m_isReadOnly)
        co_return std::nullopt;
    clearError();
    // The server takes the id this client chooses, so the live list can be
    // matched to the window that waits for it.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // Registered before the request goes out, because the live list may bring the session before
    // the HTTP reply does.
    m_pendingStarts.insert(id, PendingStart { selectingIn });

    // The store can be destroyed while the call is awaited, so no member may be touched after the
    // co_await until this pointer has been checked.
    QPointer<AppStore> self(this);
    std::optional<SessionInfo> info;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SessionsAPI> api = sessionsAPI();
        QCoro::Task<SessionInfo> call = prompt
            ? api->start(cwd, *prompt, id)
            : api->start(cwd, std::nullopt, choices.model, choices.permissionMode, choices.effort, choices.agent, id);
        info = co_await call;
    } catch (...) {
        // The exception is kept rather than handled here, so the check that the store still exists
        // comes first.
        failure = std::current_exception();
    }
    // With the store gone, the caller still gets the session or the exception, but no banner, list
    // update or window follows.
    if (!self) {
        if (failure)
            std::rethrow_exception(failure);
        co_return info;
    }
    if (failure) {
        // A failed start must not leave its entry waiting for a session.
        m_pendingStarts.remove(id);
        qCWarning(lcStore).noquote() << "start failed:" << userFacingMessage(failure);
        showError(failureBanner(QStringLiteral("start the session"), failure));
        std::rethrow_exception(failure);
    }
    upsert(*info);
    // Whichever of the reply and the live list comes first opens the session.
    if (m_pendingStarts.remove(id) > 0 && selectingIn)
        openInWindow(info->id, *selectingIn);
    co_return info;
}

} // namespace halvery

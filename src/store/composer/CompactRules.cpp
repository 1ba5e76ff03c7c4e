/*
 * Decides from a session's info and chat whether compacting is offered and allowed, and sends the
 * command when it is. The action reads the current state and applies the enabling rule itself, so
 * a stale button cannot send.
 */
#include "store/composer/CompactRules.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"

namespace halvery {

namespace CompactRules {

bool isShown(const std::optional<SessionInfo> &session, const SessionState &state)
{
    if (!session)
        return false;
    if (session->lastReplyAt)
        return true;
    // Without a recorded reply time, one chat item with a cost is enough.
    const QList<ChatItem> &chat = state.chat();
    return std::any_of(chat.cbegin(), chat.cend(), [](const ChatItem &item) { return item.cost.has_value(); });
}

bool isQueued(const SessionState &state)
{
    const QList<ChatItem> &chat = state.chat();
    return std::any_of(chat.cbegin(), chat.cend(), [](const ChatItem &item) {
        // The text must match exactly: "/compact" with further words after it does not count.
        return item.kind == ChatItemKind::person && item.queued.value_or(false) && !item.removed.value_or(false)
            && item.text == QLatin1String("/compact");
    });
}

bool isEnabled(const std::optional<SessionInfo> &session, const SessionState &state, bool isReadOnly)
{
    if (isReadOnly || !session)
        return false;
    switch (session->status) {
    case SessionStatus::starting:
    case SessionStatus::ended:
    case SessionStatus::unknown:
        return false;
    // Other statuses pass, so one added to the enum is allowed unless listed above.
    default:
        break;
    }
    return !state.pendingCacheSend() && !isQueued(state);
}

} // namespace CompactRules

namespace CompactButtonAction {

void compact(const QString &id, AppStore &store)
{
    SessionState &state = store.state(id);
    if (CompactRules::isEnabled(state.info(), state, store.isReadOnly()))
        store.sendCommand(id, QStringLiteral("/compact"), false);
}

} // namespace CompactButtonAction

} // namespace halvery

/*
 * Decides from the session's state, draft and chat whether queued prompts can be recalled, then
 * notes the request in the store and sends it.
 */
#include "store/composer/QueuedTakeBack.h"

#include "store/app/AppStore.h"

namespace halvery::QueuedTakeBack {

bool takeBack(AppStore &store, const QString &sessionID, bool isPopupShown)
{
    const SessionState *state = store.existingState(sessionID);
    if (!state || isPopupShown || store.isReadOnly())
        return false;
    // The state's own info wins; the store's entry stands in while the state has none.
    const std::optional<SessionInfo> info = state->info() ? state->info() : store.session(sessionID);
    if (!info || info->status == SessionStatus::ended)
        return false;
    if (!state->draftText().isEmpty() && state->draftCaret() != 0)
        return false;
    const QList<ChatItem> &chat = state->chat();
    const bool hasQueued = std::any_of(chat.cbegin(), chat.cend(), [](const ChatItem &item) {
        return item.kind == ChatItemKind::person && item.queued.value_or(false) && !item.removed.value_or(false);
    });
    if (!hasQueued)
        return false;
    // What the server returns waits for the bubbles to go.
    store.noteQueuedTakeBack(sessionID);
    // Sent after the note, so the store already expects the returned prompts when an answer
    // arrives.
    store.send(AppToServer { AppToServer::TakeBackQueued { sessionID } });
    return true;
}

} // namespace halvery::QueuedTakeBack

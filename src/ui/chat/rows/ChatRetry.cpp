/*
 * Finds the prompt behind an error notice by walking the chat backwards from it, and sends that
 * prompt's text again through the store. prompt() and isOffered() apply the same test,
 * isRetryPrompt(), to the items before and after the notice. retry() runs these checks again when
 * called, then either opens a sheet for a command or delivers the text, with the draft's files
 * only if nothing else in the draft would be lost.
 */
#include "ui/chat/rows/ChatRetry.h"

#include "store/app/AppStore.h"
#include "store/composer/AppCommand.h"
#include "store/session/SessionState.h"

namespace halvery::ChatRetry {

namespace {

// An absent queued or removed flag counts as false, so an item that carries neither still
// qualifies.
bool isRetryPrompt(const ChatItem &item)
{
    return item.kind == ChatItemKind::person && !item.parentToolUseId && !item.queued.value_or(false)
        && !item.removed.value_or(false);
}

qsizetype indexOf(const QString &id, const QList<ChatItem> &chat)
{
    for (qsizetype i = 0; i < chat.size(); ++i) {
        if (chat[i].id == id)
            return i;
    }
    return -1;
}

} // namespace

std::optional<ChatItem> prompt(const QString &noticeID, const QList<ChatItem> &chat)
{
    const qsizetype notice = indexOf(noticeID, chat);
    // One test covers two cases: -1 for an id that isn't in the chat, and 0 for a notice with
    // nothing before it to search.
    if (notice <= 0 || !chat[notice].isErrorNotice())
        return std::nullopt;
    for (qsizetype i = notice - 1; i >= 0; --i) {
        if (isRetryPrompt(chat[i]))
            return chat[i];
    }
    return std::nullopt;
}

bool isOffered(const QString &noticeID, const QList<ChatItem> &chat)
{
    const qsizetype notice = indexOf(noticeID, chat);
    if (notice < 0 || !prompt(noticeID, chat))
        return false;
    // The scan starts after the notice: in [prompt A, notice, prompt B] it starts at index 2,
    // finds B and gives false. If B is still queued it doesn't count, and the retry stays offered.
    return std::none_of(chat.cbegin() + notice + 1, chat.cend(), isRetryPrompt);
}

bool sessionAcceptsRetry(std::optional<SessionStatus> status)
{
    // An empty optional differs from both values, so a missing status gives true.
    return status != SessionStatus::working && status != SessionStatus::ended;
}

bool retry(const QString &noticeID, const QString &sessionID, AppStore &store)
{
    SessionState &state = store.state(sessionID);
    const QList<ChatItem> chat = state.chat();
    if (store.isReadOnly())
        return false;
    if (state.info() && !sessionAcceptsRetry(state.info()->status))
        return false;
    if (!isOffered(noticeID, chat))
        return false;
    const std::optional<ChatItem> failed = prompt(noticeID, chat);
    if (!failed)
        return false;
    // Stands before the command check, so a failed "/hooks" opens no sheet either while files
    // upload.
    if (store.hasUploadingFiles(sessionID))
        return true;

    const bool textIsFree = state.draftText().isEmpty() || state.draftText() == failed->text;
    const bool hasFiles = !state.draftFiles().isEmpty();
    if (const std::optional<AppCommand> command = app_command::parse(failed->text, hasFiles)) {
        // Every command other than hooks ends up at the MCP sheet, so a new AppCommand value needs
        // its own branch here.
        if (*command == AppCommand::hooks)
            store.openHooks(sessionID);
        else
            store.openMCPServers(sessionID);
        if (textIsFree) {
            state.setDraftText(QString());
            state.setHistoryIndex(std::nullopt);
            store.draftEdited(sessionID);
        }
        return true;
    }

    // Draft files don't count here: a draft holding only files is still free, and its files go
    // with the prompt.
    const bool draftIsFree = textIsFree && state.draftImages().isEmpty() && state.draftPicks().isEmpty();
    SendCall::Prompt call;
    call.text = failed->text;
    if (draftIsFree) {
        for (const DraftFile &file : state.draftFiles()) {
            if (file.file)
                call.files.append(*file.file);
        }
        store.deliver(SendCall { call }, sessionID, false);
        return true;
    }
    // The prompt goes alone and what the user typed stays, also when the send
    // waits for the cache confirmation.
    call.keepsDraft = true;
    store.deliver(SendCall { call }, sessionID, false);
    return true;
}

} // namespace halvery::ChatRetry

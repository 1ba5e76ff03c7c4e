#pragma once

// The retry of a failed turn: an error notice offers "retry" while the user has not
// prompted since; retrying sends the failed prompt again (or opens the hooks or MCP sheet
// for a failed "/hooks" or "/mcp").

#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class AppStore;
struct ChatItem;

namespace ChatRetry {

// The prompt a failed turn answered: the nearest earlier prompt of the user's own (not
// queued, removed or from a subagent) before the error notice; none for another notice,
// an unknown id or a notice at the very start.
[[nodiscard]] std::optional<ChatItem> prompt(const QString &noticeID, const QList<ChatItem> &chat);

// Whether the notice offers a retry: it has a prompt and no prompt follows it.
[[nodiscard]] bool isOffered(const QString &noticeID, const QList<ChatItem> &chat);

// False while the session works or has ended; true otherwise and without a status.
[[nodiscard]] bool sessionAcceptsRetry(std::optional<SessionStatus> status);

// Sends the failed prompt again. Refused (false) for a read-only store, a working or ended
// session, or a notice that offers no retry. While draft files upload it sends nothing
// and reports the retry as handled (true).
//
// What the user typed since is kept (a failed "/hooks" or "/mcp" clears only a draft text
// that is empty or the command itself): when the draft's text is empty or equals the failed
// prompt's text (and the draft holds no images or picks), the draft's uploaded files go
// with the prompt and the send clears the draft; otherwise the prompt's text goes alone
// and the draft, files included, stays as it was.
bool retry(const QString &noticeID, const QString &sessionID, AppStore &store);

} // namespace ChatRetry

} // namespace halvery

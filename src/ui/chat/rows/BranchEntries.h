#pragma once

// Branching a new session from a point in the chat and rewinding the session to a prompt:
// the copy-menu entries of replies and prompts, and the call the reply's branch button makes.

#include "store/board/BranchBoard.h"
#include "ui/chat/rows/CopyMenu.h"

namespace halvery {

class AppStore;

namespace BranchEntries {

// Asks the server for a fork from `itemID`; nothing in a read-only store.
void forkChat(AppStore &store, const QString &sessionID, const QString &itemID, BranchBoard board);

// "Branch from Here", "Branch, Keep Board", "Branch, Keep Board and Summarize".
[[nodiscard]] CopyMenuExtra forkEntry(const QString &targetID, const QString &sessionID, AppStore *store,
    BranchBoard board, std::function<bool()> isEnabled);
// The three, in board order snapshot, keep, keep and summarize, sharing `isEnabled`.
[[nodiscard]] QList<CopyMenuExtra> branchEntries(
    const QString &targetID, const QString &sessionID, AppStore *store, const std::function<bool()> &isEnabled);

// "Rewind to Here": enabled unless the store is read-only, the session works, or the target
// is no prompt the rewind picker lists (a session without info does not disable it).
[[nodiscard]] CopyMenuExtra rewindEntry(const QString &targetID, const QString &sessionID, AppStore *store);

} // namespace BranchEntries

} // namespace halvery

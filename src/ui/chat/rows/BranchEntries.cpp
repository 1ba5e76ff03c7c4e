/*
 * Builds copy-menu entries whose closures act on the store when the menu is used, not when it is
 * built. The closures made here hold the store through a QPointer, so an entry that outlives it
 * does nothing. Branch entries end in forkChat(), which tests for a read-only store itself; the
 * rewind entry keeps its conditions in `isEnabled` and its action goes straight to the store.
 */
#include "ui/chat/rows/BranchEntries.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/kit/ButtonHelp.h"

#include <QtCore/QPointer>

namespace halvery::BranchEntries {

void forkChat(AppStore &store, const QString &sessionID, const QString &itemID, BranchBoard board)
{
    if (store.isReadOnly())
        return;
    store.fork(sessionID, itemID, board);
}

CopyMenuExtra forkEntry(const QString &targetID, const QString &sessionID, AppStore *store, BranchBoard board,
    std::function<bool()> isEnabled)
{
    // The starting value covers BranchBoard::snapshot, the one case without a branch below.
    ButtonHelp help = ButtonHelp::forkFromHere;
    if (board == BranchBoard::keep)
        help = ButtonHelp::branchKeepBoard;
    else if (board == BranchBoard::keepAndSummarize)
        help = ButtonHelp::branchKeepBoardAndSummarize;
    CopyMenuExtra extra;
    extra.title = ButtonHelpText::text(help);
    extra.systemImage = QStringLiteral("arrow.triangle.branch");
    extra.isEnabled = std::move(isEnabled);
    QPointer<AppStore> guard(store);
    extra.action = [guard, sessionID, targetID, board] {
        if (guard)
            forkChat(*guard, sessionID, targetID, board);
    };
    return extra;
}

QList<CopyMenuExtra> branchEntries(
    const QString &targetID, const QString &sessionID, AppStore *store, const std::function<bool()> &isEnabled)
{
    QList<CopyMenuExtra> out;
    // forkEntry() takes `isEnabled` by value, so every entry runs its own copy; state the function
    // holds by value is not shared between entries.
    for (BranchBoard board : { BranchBoard::snapshot, BranchBoard::keep, BranchBoard::keepAndSummarize })
        out << forkEntry(targetID, sessionID, store, board, isEnabled);
    return out;
}

CopyMenuExtra rewindEntry(const QString &targetID, const QString &sessionID, AppStore *store)
{
    CopyMenuExtra extra;
    extra.title = QStringLiteral("Rewind to Here");
    extra.systemImage = QStringLiteral("arrow.uturn.backward");
    QPointer<AppStore> guard(store);
    extra.isEnabled = [guard, targetID, sessionID] {
        if (!guard || guard->isReadOnly())
            return false;
        // Read anew on each call, so the answer follows the session while the entry exists.
        SessionState &state = guard->state(sessionID);
        if (state.info() && state.info()->status == SessionStatus::working)
            return false;
        return RewindPicker::canRewind(targetID, state.chat());
    };
    extra.action = [guard, sessionID, targetID] {
        if (guard)
            guard->rewind(sessionID, targetID);
    };
    return extra;
}

} // namespace halvery::BranchEntries

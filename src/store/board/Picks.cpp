/*
 * Edits pick lists as values: the list functions return a changed copy and find a pick by its
 * exact answer text. The board click goes through toggleBoardPick() first and touches caret and
 * focus only when that returns true.
 */
#include "store/board/Picks.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/shell/window/BoardKeyboardFocus.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>

namespace halvery {

bool hasPick(const QList<Pick> &picks, const QString &answer)
{
    return std::any_of(picks.cbegin(), picks.cend(), [&](const Pick &p) { return p.answer == answer; });
}

QList<Pick> togglePick(const QList<Pick> &picks, const QString &answer)
{
    if (!hasPick(picks, answer)) {
        QList<Pick> out = picks;
        // Picking an answer again after removing it starts with an empty comment and a place at
        // the end.
        out.append(Pick { answer, QString() });
        return out;
    }
    QList<Pick> out;
    out.reserve(picks.size());
    for (const Pick &pick : picks) {
        if (pick.answer != answer)
            out.append(pick);
    }
    return out;
}

QList<Pick> setComment(const QList<Pick> &picks, const QString &answer, const QString &comment)
{
    QList<Pick> out = picks;
    for (Pick &pick : out) {
        if (pick.answer == answer)
            pick.comment = comment;
    }
    return out;
}

bool togglePickFromBoard(const QString &answer, SessionState &state, const QString &sessionID, AppStore &store)
{
    if (!toggleBoardPick(answer, state, sessionID, store))
        return false;
    state.incrementDraftCaretRequest();
    // After the click's own update: the composer of the session takes the focus.
    const QPointer<AppStore> guard(&store);
    // The store as context object cancels the call if it is destroyed first. The session is looked
    // up again by id, so the `state` reference is not kept beyond this call.
    QTimer::singleShot(0, &store, [guard, sessionID] {
        if (guard)
            guard->state(sessionID).incrementEditorFocusRequest();
    });
    return true;
}

} // namespace halvery

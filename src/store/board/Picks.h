#pragma once

// The session's draft picks: answers picked on the board, each with a comment,
// in the order of picking. The board, the picks tray and its keyboard focus
// change them only through these operations, so one answer is picked at most
// once.

#include "wire/board/Pick.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace halvery {

class AppStore;
class SessionState;

// Without the answer: the picks plus a new one with an empty comment at the
// end. With it: the picks without every pick of the answer, in their order.
[[nodiscard]] QList<Pick> togglePick(const QList<Pick> &picks, const QString &answer);
// Every pick of the answer carries `comment`; nothing is added when none has it.
[[nodiscard]] QList<Pick> setComment(const QList<Pick> &picks, const QString &answer, const QString &comment);
[[nodiscard]] bool hasPick(const QList<Pick> &picks, const QString &answer);

// A click on an option: toggles the answer (refused and logged while the store
// is read-only). When the answer ends up picked it asks for the draft caret at
// once and, a turn later, for the session's composer to take the focus; true
// exactly then.
bool togglePickFromBoard(const QString &answer, SessionState &state, const QString &sessionID, AppStore &store);

} // namespace halvery

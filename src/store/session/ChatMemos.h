#pragma once

// What a session keeps only for the panes that show its chat: the run chat,
// the grouped rows and the detail and panel memos beside them. A pane adds
// itself when it is made; when the last pane of a session is destroyed these
// memos are let go, to be made again on the next read. Which rows the open
// ids named is kept, so open rows still carry across the next grouping.
// Main thread only.

#include <QtCore/QtGlobal>

class QObject;

namespace halvery {

class SessionState;

namespace ChatMemos {

// Holds the memos while `view` lives; a view added twice counts once.
void addView(SessionState &state, const QObject *view);
[[nodiscard]] qsizetype viewCount(const SessionState &state);
// Lets go of the memos now.
void drop(SessionState &state);

} // namespace ChatMemos

} // namespace halvery

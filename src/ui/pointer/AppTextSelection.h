#pragma once

// The app's one text selection: of the chat lists, the board lists and the
// Markdown text views, at most one shows a selection. Each keeps its own
// selection and joins with what drops it; one that starts a selection (a
// press in its text, a double or triple click, the keyboard coming to a text
// view) claims it, and every other drops its own. What a dropped selection
// put on the clipboards (copy on select, X11's primary selection) stays
// there. GUI thread only.

#include <functional>

class QObject;

namespace halvery::AppTextSelection {

// `holder` keeps a selection of its own; `drop` clears it (and claims nothing).
// The holder leaves when it is destroyed.
void join(QObject *holder, std::function<void()> drop);
// `holder` starts a selection: every other holder drops its own.
void claim(const QObject *holder);

} // namespace halvery::AppTextSelection

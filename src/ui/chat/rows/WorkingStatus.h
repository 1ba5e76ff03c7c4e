#pragma once

// What a working session is doing right now, and for how long: compacting, running a
// tool call (named by its one-line summary) or thinking since the last prompt. The session
// state recomputes the activity on every chat change (installHook() puts recentActivity()
// into its hooks, the state counting the running subagent calls itself); the chat list's
// working row shows line() and re-evaluates it once a second.

#include "store/session/SessionStateTypes.h"

namespace halvery::WorkingStatus {

// One pass over the chat (in chat order).
[[nodiscard]] WorkingActivity activity(const QList<ChatItem> &chat);
// The same but the running subagent calls (none counted): read from the chat's end only.
[[nodiscard]] WorkingActivity recentActivity(const QList<ChatItem> &chat);

// Time since `sinceMs` (ms since 1970) at `nowMs`: "m:ss" below an hour, else "h:mm:ss";
// a time in the future reads 0:00.
[[nodiscard]] QString clock(double sinceMs, double nowMs);

// "Compacting the conversation · 0:42", "Running <summary> · 1:05", "Thinking · 0:03", or
// "Thinking" alone when no start is known; the clock counts from the activity's
// workingSince(), as every working counter of the session does.
[[nodiscard]] QString line(const WorkingActivity &activity, double nowMs);

// A tool item's one-line summary: its first non-empty line with home folders as "~",
// over 80 characters cut to 79 and "…".
[[nodiscard]] QString toolSummary(const QString &text);

// Installs activity() as the session state's activity hook (once, at start-up).
void installHook();

} // namespace halvery::WorkingStatus

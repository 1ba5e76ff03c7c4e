#pragma once

// The texts of one subagent run, from the chat item that started it: its
// duration and state, start and end times, status and statistics lines,
// accessibility label, summary, final report, prompt and the steps shown above
// the report. Every function is pure: the current time (`nowMs`, ms since
// 1970) comes in, never read inside.

#include "net/text/MarkedText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

#include <optional>

namespace halvery {

// Running and waiting runs are still going; done, failed and stopped are not.
[[nodiscard]] constexpr bool isActive(SubagentState state)
{
    return state == SubagentState::running || state == SubagentState::waiting;
}

namespace SubagentRunText {

// Whole seconds rounded down: "0s" … "59s", "1m 05s", "2h 07m", "1d 4h".
// Below 1, not a number or past the 64-bit range reads "0s".
[[nodiscard]] QString durationText(double seconds);

// (end − start) / 1000 seconds, the end being `endedAt`, else `nowMs` for an
// active run; none for a finished run without an end.
[[nodiscard]] std::optional<double> elapsedSeconds(const SubagentRun &run, double nowMs);

// "running 1m 05s", "waiting on background work 12s", "2m 05s" (done),
// "failed", "stopped", or "" for a done run without an end.
[[nodiscard]] QString stateText(const SubagentRun &run, double nowMs);

// "10:31:07 – …" while active, "10:31:07 – 10:33:12" once ended (compact: the
// end alone); none for a run without a start.
[[nodiscard]] std::optional<QString> timesText(
    const SubagentRun &run, double nowMs, bool isCompact, const QTimeZone &zone);
[[nodiscard]] std::optional<QString> timesText(const SubagentRun &run, double nowMs, bool isCompact);

// "10:31:07 – … · running 1m 05s · background · sonnet-4-5 · 12k context · $0.42".
// The server's model name in it shows its hidden characters as marks, as
// do the run's type, description and summary in the texts below.
[[nodiscard]] MarkedText statusLine(const SubagentRun &run, double nowMs, bool showsTimes, const QTimeZone &zone);
[[nodiscard]] MarkedText statusLine(const SubagentRun &run, double nowMs, bool showsTimes);

// "14 tool calls · 48k context · $0.31 · haiku-4-5".
[[nodiscard]] MarkedText statsText(const SubagentRun &run);

// "Explore subagent: Find the parser, running. <summary>"; the item's text
// for an item without a run.
[[nodiscard]] MarkedText accessibilityLabel(const ChatItem &item);

// The run's summary text, trimmed; none when absent or empty.
[[nodiscard]] std::optional<QString> summary(const ChatItem &item);

// The run's final report: its tool call's result, trimmed; none without a
// tool call or result, or when the trimmed result is empty.
[[nodiscard]] std::optional<QString> report(const ChatItem &item);

// The steps a run lists above its report: without the last one when it is a
// reply whose trimmed, non-empty text the report already contains.
[[nodiscard]] QList<ChatItem> shownChildren(const QList<ChatItem> &children, const std::optional<QString> &report);

// The string "prompt" of the call's JSON input (trimmed before parsing; the
// string itself is untouched); none for anything else.
[[nodiscard]] std::optional<QString> prompt(const QString &input);

// The prompt of the item's call; for arguments without a prompt, their
// description unless the run's own description titles it, else none; a
// trimmed input that is no JSON as it stands. None without a tool call or
// with a blank input.
[[nodiscard]] std::optional<QString> prompt(const ChatItem &item);

// The trimmed sender of a notice that came from another sender; none
// otherwise.
[[nodiscard]] std::optional<MarkedText> receivedSender(const ChatItem &item);

} // namespace SubagentRunText

} // namespace halvery

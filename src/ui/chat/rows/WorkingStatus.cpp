/*
 * Works out from a chat's items what the session is busy with and words it as a status line with a
 * clock. recentActivity() finds the last prompt, a compaction in progress and an open tool call;
 * activity() adds the number of running subagents, and line() picks the one state to show.
 */
#include "ui/chat/rows/WorkingStatus.h"

#include "store/session/SessionState.h"
#include "ui/tools/ToolText.h"

#include <cmath>

namespace halvery::WorkingStatus {

namespace {

constexpr int kSummaryLimit = 80;
const QString kDot = QStringLiteral(" \u00b7 ");

bool isPrompt(const ChatItem &item)
{
    return item.kind == ChatItemKind::person && !item.parentToolUseId && !item.queued.value_or(false);
}

} // namespace

QString toolSummary(const QString &text)
{
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    QString line = lines.isEmpty() ? QString() : lines.first();
    if (line.contains(QLatin1String("/Users/")) || line.contains(QLatin1String("/home/")))
        line = ToolText::abbreviatingHome(line);
    if (ToolText::characterCount(line) > kSummaryLimit) {
        // left() counts UTF-16 units, so the cut is taken from the character bounds; a plain index
        // could split a surrogate pair.
        const QList<int> bounds = ToolText::characterBounds(line);
        line = line.left(bounds[kSummaryLimit - 1]) + u'\u2026';
    }
    return line;
}

WorkingActivity activity(const QList<ChatItem> &chat)
{
    WorkingActivity result = recentActivity(chat);
    for (const ChatItem &item : chat)
        result.runningSubagents += SessionState::isRunningSubagentCall(item) ? 1 : 0;
    return result;
}

WorkingActivity recentActivity(const QList<ChatItem> &chat)
{
    WorkingActivity result;
    const ChatItem *lastTool = nullptr;
    // The last prompt and the last tool call, from the end (a long chat is read
    // once per change while a session works).
    for (auto it = chat.crbegin(); it != chat.crend() && !(result.lastPromptAt && lastTool); ++it) {
        if (!result.lastPromptAt && isPrompt(*it))
            result.lastPromptAt = it->at;
        if (!lastTool && it->kind == ChatItemKind::tool)
            lastTool = &*it;
    }
    // Only the last item that is not hidden is examined: once anything visible follows the
    // compacting notice, compaction no longer counts.
    for (auto it = chat.crbegin(); it != chat.crend(); ++it) {
        if (it->hidden)
            continue;
        if (it->kind == ChatItemKind::notice && it->id.contains(QLatin1String(":compacting:"))
            && it->text.startsWith(QLatin1String("Compacting"))) {
            result.isCompacting = true;
            result.compactingAt = it->at;
        }
        break;
    }
    // A call is open while it has no result and is not older than the last prompt. One left
    // without a result at 1000 is dropped after a prompt at 2000.
    if (lastTool && !(lastTool->tool && lastTool->tool->result) && lastTool->at >= result.lastPromptAt.value_or(0)) {
        result.openToolName = toolSummary(lastTool->text);
        result.openToolAt = lastTool->at;
    }
    return result;
}

QString clock(double sinceMs, double nowMs)
{
    // Whole seconds, cut off: 65,900 ms gives 65, shown as 1:05, and 3,725 s gives 1:02:05. A
    // start later than now shows 0:00.
    const double elapsed = std::trunc(nowMs / 1000.0 - sinceMs / 1000.0);
    // Beyond what a 64-bit count of seconds holds (or not a number): show 0:00.
    const qint64 seconds = std::isfinite(elapsed) && elapsed > 0 && elapsed < 9.0e18 ? qint64(elapsed) : 0;
    if (seconds < 3600)
        return QString::asprintf("%lld:%02lld", seconds / 60, seconds % 60);
    return QString::asprintf("%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

QString line(const WorkingActivity &activity, double nowMs)
{
    const std::optional<double> since = activity.workingSince();
    QString what = QStringLiteral("Thinking");
    // Compaction wins over an open tool call when both are set.
    if (activity.isCompacting)
        what = QStringLiteral("Compacting the conversation");
    else if (activity.openToolName)
        what = QStringLiteral("Running ") + *activity.openToolName;
    if (!since)
        return what;
    return what + kDot + clock(*since, nowMs);
}

void installHook()
{
    // The state counts the running subagent calls itself.
    SessionState::extensionHooks().activity = &recentActivity;
}

} // namespace halvery::WorkingStatus

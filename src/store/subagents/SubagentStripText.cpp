/*
 * Turns strip rows, workflow groups, phases and scripts into the short texts shown beside them or
 * read out for them. Each function reads one value plus, where a time is needed, the caller's
 * nowMs, and keeps no state between calls. SubagentRunText, SessionStats and RunTexts format
 * durations, token counts and costs, so what is decided here is which parts appear and in what
 * order. An absent part becomes an empty column or no value, depending on the return type.
 */
#include "store/subagents/SubagentStripText.h"

#include "store/session/SessionStats.h"
#include "store/subagents/RunTexts.h"
#include "store/subagents/SubagentRunText.h"
#include "store/subagents/WorkflowRows.h"

#include <QtCore/QStringList>

namespace halvery::SubagentStripText {

namespace {

QString stateWord(const SubagentStripRow &row)
{
    // The queued flag outranks the state, so a row flagged queued whose state is running reads
    // "queued".
    if (row.isQueued)
        return QStringLiteral("queued");
    switch (row.state) {
    case SubagentState::running:
        return QStringLiteral("running");
    case SubagentState::waiting:
        return QStringLiteral("waiting on background work");
    case SubagentState::done:
        return QStringLiteral("done");
    case SubagentState::failed:
        return QStringLiteral("failed");
    case SubagentState::stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

QStringList scriptParts(const ScriptStripRow &script, double nowMs, const QString &exitLabel)
{
    // An exit code counts only once the script has ended; a running script yields at most its
    // time.
    QStringList parts;
    if (script.state != ScriptState::running && script.exitCode)
        parts << exitLabel + u' ' + QString::number(*script.exitCode);
    if (const auto time = scriptTime(script, nowMs))
        parts << *time;
    return parts;
}

} // namespace

std::optional<QString> stateNote(const SubagentStripRow &row)
{
    if (row.isQueued)
        return QStringLiteral("queued");
    if (row.state == SubagentState::waiting)
        return QStringLiteral("waiting on background work");
    if (row.showsBackground)
        return QStringLiteral("background");
    return std::nullopt;
}

StripColumns columns(const SubagentStripRow &row, double nowMs)
{
    StripColumns out;
    if (row.hasTime)
        out.time = SubagentRunText::durationText(double(row.elapsedSeconds(nowMs)));
    // A count of zero leaves the column empty, just as an absent one does.
    if (row.contextTokens && *row.contextTokens > 0)
        out.context = SessionStats::tokenText(*row.contextTokens);
    out.cost = RunTexts::costText(row.costUsd);
    return out;
}

MarkedText accessibilityLabel(const SubagentStripRow &row, double nowMs)
{
    QString state = stateWord(row);
    if (row.hasTime)
        state += u' ' + SubagentRunText::durationText(double(row.elapsedSeconds(nowMs)));
    return row.agentType + u" subagent: " + row.title + u", " + MarkedText::name(state);
}

StripColumns columns(const WorkflowGroup &group, double nowMs)
{
    StripColumns out;
    out.time = WorkflowRows::headingTime(group, nowMs).value_or(QString());
    out.cost = RunTexts::costText(group.totalUsd);
    return out;
}

StripColumns columns(const WorkflowPhaseRow &phase, double nowMs)
{
    StripColumns out;
    // Without agents the cost column stays empty too, not only the time.
    if (phase.agents.isEmpty())
        return out;
    if (const auto seconds = WorkflowRows::phaseSeconds(phase, nowMs))
        out.time = SubagentRunText::durationText(*seconds);
    out.cost = RunTexts::costText(phase.totalUsd());
    return out;
}

std::optional<QString> scriptTime(const ScriptStripRow &script, double nowMs)
{
    const bool running = script.state == ScriptState::running;
    // A running script needs only its start, an ended one both times; this check also makes the
    // two dereferences below valid.
    if (!script.startedAt || (!running && !script.endedAt))
        return std::nullopt;
    const double end = running ? nowMs : *script.endedAt;
    // Milliseconds to seconds, held at zero when the end lies before the start: a start of 5000
    // with nowMs at 4000 gives -1, shown as 0.
    const double seconds = (end - *script.startedAt) / 1000;
    return SubagentRunText::durationText(seconds > 0 ? seconds : 0);
}

QString scriptStatusLine(const ScriptStripRow &script, double nowMs)
{
    return RunTexts::joined(
        QStringList { rawValue(script.state) } + scriptParts(script, nowMs, QStringLiteral("exit code")));
}

std::optional<QString> scriptNote(const ScriptStripRow &script)
{
    if (script.state == ScriptState::running || !script.exitCode)
        return std::nullopt;
    return QStringLiteral("exit ") + QString::number(*script.exitCode);
}

MarkedText scriptAccessibilityLabel(const ScriptStripRow &script)
{
    QString state = rawValue(script.state);
    if (script.state != ScriptState::running && script.exitCode)
        state += QStringLiteral(", exit code ") + QString::number(*script.exitCode);
    MarkedText label = u"Background script: " + script.description + u", " + MarkedText::name(state);
    if (script.summary)
        label += u". " + *script.summary;
    return label;
}

} // namespace halvery::SubagentStripText

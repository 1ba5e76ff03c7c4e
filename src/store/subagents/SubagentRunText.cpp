/*
 * Builds the texts shown for one subagent run: its status line, times, statistics, accessibility
 * label, summary, report and prompt. The public timesText and statusLine overloads differ only in
 * the time zone and share times and status, which take it as a pointer that may be null. Run times
 * and the current time are in milliseconds, while durations and the time formatter use seconds.
 * Absent values drop out of a line instead of leaving an empty part between separators.
 */
#include "store/subagents/SubagentRunText.h"

#include "store/session/ChatTimeText.h"
#include "store/session/SessionStats.h"
#include "store/subagents/RunTexts.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

namespace halvery::SubagentRunText {

namespace {

// A done run has no word here, so stateText gives only its duration; status adds the word itself.
QString stateWord(SubagentState state)
{
    switch (state) {
    case SubagentState::running:
        return QStringLiteral("running");
    case SubagentState::waiting:
        return QStringLiteral("waiting on background work");
    case SubagentState::done:
        return {};
    case SubagentState::failed:
        return QStringLiteral("failed");
    case SubagentState::stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

// Unlike stateWord, this names done as well, because the accessibility label shows no duration
// that could stand in for it.
QString accessibleStateWord(SubagentState state)
{
    switch (state) {
    case SubagentState::running:
        return QStringLiteral("running");
    case SubagentState::waiting:
        return QStringLiteral("waiting");
    case SubagentState::done:
        return QStringLiteral("done");
    case SubagentState::failed:
        return QStringLiteral("failed");
    case SubagentState::stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

std::optional<QString> contextText(const SubagentRun &run)
{
    // A count of 0 or less is treated like an absent one, so no line shows an empty context.
    if (!run.contextTokens || *run.contextTokens <= 0)
        return std::nullopt;
    return SessionStats::tokenText(*run.contextTokens) + QStringLiteral(" context");
}

std::optional<QString> costPart(const SubagentRun &run)
{
    QString cost = RunTexts::costText(run.totalUsd);
    if (cost.isEmpty())
        return std::nullopt;
    return cost;
}

// The full form is start and end, start and an ellipsis while the run is active, or the start
// alone when no end is known. The compact form gives only the end time of a run that is over, and
// none otherwise.
std::optional<QString> times(const SubagentRun &run, double nowMs, bool isCompact, const QTimeZone *zone)
{
    // Every form needs a start above 0, even the compact one that shows only the end; the negation
    // also rejects NaN.
    if (!(run.startedAt > 0))
        return std::nullopt;
    const auto format = [zone](double ms, double referenceMs) {
        return zone ? ChatTimeText::timeText(ms / 1000, referenceMs / 1000, true, *zone)
                    : ChatTimeText::timeText(ms / 1000, referenceMs / 1000, true);
    };
    const QString start = format(run.startedAt, nowMs);
    if (isActive(run.state)) {
        if (isCompact)
            return std::nullopt;
        return start + QStringLiteral(" \u2013 \u2026");
    }
    if (run.endedAt && *run.endedAt > 0) {
        if (isCompact)
            return format(*run.endedAt, nowMs);
        // The end is formatted with the run's start as its reference, not the current time,
        // because it stands right beside that start.
        return start + QStringLiteral(" \u2013 ") + format(*run.endedAt, run.startedAt);
    }
    if (isCompact)
        return std::nullopt;
    return start;
}

MarkedText status(const SubagentRun &run, double nowMs, bool showsTimes, const QTimeZone *zone)
{
    QStringList parts;
    if (showsTimes) {
        if (const auto text = times(run, nowMs, false, zone))
            parts << *text;
    }
    const QString state = stateText(run, nowMs);
    // For a done run of 65 seconds stateText gives "1m 05s" and this makes "done 1m 05s". Trimming
    // removes the blank left over when the run has no known duration.
    const QString statePart
        = (run.state == SubagentState::done ? QString(QStringLiteral("done ") + state) : state).trimmed();
    if (!statePart.isEmpty())
        parts << statePart;
    // The background mark belongs to the running state only; a waiting run's state word already
    // speaks of background work.
    if (run.state == SubagentState::running && run.isBackground)
        parts << QStringLiteral("background");
    QList<MarkedText> marked;
    for (const QString &part : std::as_const(parts))
        marked << MarkedText::name(part);
    if (const auto model = RunTexts::shortModelName(run.model))
        marked << MarkedText::name(*model);
    if (const auto context = contextText(run))
        marked << MarkedText::name(*context);
    if (const auto cost = costPart(run))
        marked << MarkedText::name(*cost);
    return RunTexts::joined(marked);
}

} // namespace

QString durationText(double seconds)
{
    // An end before the start, as with clocks that disagree, would give a negative duration; it
    // shows as 0s.
    const qint64 s = std::max<qint64>(RunTexts::wholeSeconds(seconds), 0);
    if (s < 60)
        return QString::number(s) + u's';
    // Each range keeps its two largest units and cuts off the rest: 125 seconds give "2m 05s",
    // 3725 give "1h 02m" and 90000 give "1d 1h".
    if (s < 3600)
        return QString::asprintf("%lldm %02llds", s / 60, s % 60);
    if (s < 86400)
        return QString::asprintf("%lldh %02lldm", s / 3600, (s % 3600) / 60);
    return QString::asprintf("%lldd %lldh", s / 86400, (s % 86400) / 3600);
}

// A recorded end wins over the state, and only an active run without one is measured up to now.
// The result can be negative; durationText clamps it.
std::optional<double> elapsedSeconds(const SubagentRun &run, double nowMs)
{
    double end = 0;
    if (run.endedAt)
        end = *run.endedAt;
    else if (isActive(run.state))
        end = nowMs;
    else
        return std::nullopt;
    return (end - run.startedAt) / 1000;
}

QString stateText(const SubagentRun &run, double nowMs)
{
    QStringList parts;
    const QString word = stateWord(run.state);
    if (!word.isEmpty())
        parts << word;
    if (const auto elapsed = elapsedSeconds(run, nowMs))
        parts << durationText(*elapsed);
    return parts.join(u' ');
}

std::optional<QString> timesText(const SubagentRun &run, double nowMs, bool isCompact, const QTimeZone &zone)
{
    return times(run, nowMs, isCompact, &zone);
}

std::optional<QString> timesText(const SubagentRun &run, double nowMs, bool isCompact)
{
    return times(run, nowMs, isCompact, nullptr);
}

MarkedText statusLine(const SubagentRun &run, double nowMs, bool showsTimes, const QTimeZone &zone)
{
    return status(run, nowMs, showsTimes, &zone);
}

MarkedText statusLine(const SubagentRun &run, double nowMs, bool showsTimes)
{
    return status(run, nowMs, showsTimes, nullptr);
}

// The tool call count is always present, even as "0 tool calls", so the line is never empty. The
// model comes last here, while status puts it before context and cost.
MarkedText statsText(const SubagentRun &run)
{
    QList<MarkedText> parts { MarkedText::name(QString::number(run.toolCount)
        + (run.toolCount == 1 ? QStringLiteral(" tool call") : QStringLiteral(" tool calls"))) };
    if (const auto context = contextText(run))
        parts << MarkedText::name(*context);
    if (const auto cost = costPart(run))
        parts << MarkedText::name(*cost);
    if (const auto model = RunTexts::shortModelName(run.model))
        parts << MarkedText::name(*model);
    return RunTexts::joined(parts);
}

MarkedText accessibilityLabel(const ChatItem &item)
{
    if (!item.subagent)
        return MarkedText::prose(item.text);
    const SubagentRun &run = *item.subagent;
    MarkedText label = MarkedText::name(run.agentType) + u" subagent: " + MarkedText::name(run.description) + u", "
        + MarkedText::name(accessibleStateWord(run.state));
    // The summary is already none when blank, so the label never ends in a full stop with nothing
    // after it.
    if (const auto text = summary(item))
        label += u". " + MarkedText::prose(*text);
    return label;
}

std::optional<QString> summary(const ChatItem &item)
{
    if (!item.runSummary)
        return std::nullopt;
    return RunTexts::trimmedOrNone(item.runSummary->text);
}

std::optional<QString> report(const ChatItem &item)
{
    if (!item.tool || !item.tool->result)
        return std::nullopt;
    return RunTexts::trimmedOrNone(*item.tool->result);
}

// Leaves out the last child when it is a claude message whose text the report already contains, so
// the same words are not shown twice. Containment is enough: a last message "All tests pass." is
// dropped when the report has that sentence among others.
QList<ChatItem> shownChildren(const QList<ChatItem> &children, const std::optional<QString> &report)
{
    if (!report || children.isEmpty() || children.last().kind != ChatItemKind::claude)
        return children;
    const QString last = children.last().text.trimmed();
    // Every text contains the empty one, so without this check a blank last message would always
    // be dropped.
    if (last.isEmpty() || !report->contains(last))
        return children;
    return children.first(children.size() - 1);
}

// Strict form for raw input: anything but a JSON object with a string prompt gives none. The
// prompt is returned as it stands, even when it is empty.
std::optional<QString> prompt(const QString &input)
{
    const QString trimmed = input.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue value = document.object().value(QLatin1String("prompt"));
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<QString> prompt(const ChatItem &item)
{
    if (!item.tool)
        return std::nullopt;
    const QString trimmed = item.tool->input.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    // Only a parse error marks the input as plain words. Valid JSON that is not an object, such as
    // an array, yields an empty object below and ends as none.
    if (error.error != QJsonParseError::NoError)
        return trimmed; // words, not the call's arguments
    // The call's arguments are never shown as they stand: their prompt, else their
    // description when the run's title does not already show it.
    const QJsonObject arguments = document.object();
    const QJsonValue prompt = arguments.value(QLatin1String("prompt"));
    // Trimming serves only the blank test; the prompt keeps its own white space, whereas the
    // description below is returned trimmed. A blank prompt falls through to the description.
    if (prompt.isString() && !prompt.toString().trimmed().isEmpty())
        return prompt.toString();
    const QJsonValue description = arguments.value(QLatin1String("description"));
    const bool titled = item.subagent && !item.subagent->description.trimmed().isEmpty();
    // With the description "Fix tests" and no usable prompt, a run that has its own description
    // gives none, and an item without a run gives "Fix tests".
    if (!titled && description.isString() && !description.toString().trimmed().isEmpty())
        return description.toString().trimmed();
    return std::nullopt;
}

std::optional<MarkedText> receivedSender(const ChatItem &item)
{
    if (item.kind != ChatItemKind::notice || !item.sender)
        return std::nullopt;
    // Only spaces and tabs are trimmed, so a line break inside or around the sender stays in the
    // marked name.
    QString sender = RunTexts::trimmedBlanks(*item.sender);
    if (sender.isEmpty())
        return std::nullopt;
    return MarkedText::name(sender);
}

} // namespace halvery::SubagentRunText

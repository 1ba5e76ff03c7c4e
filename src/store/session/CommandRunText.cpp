/*
 * Turns a command run into the short texts its row shows. The output is cut to its tail with a
 * count of what was left out, and the status picks a wording plus a duration, measured up to nowMs
 * while the run goes on and up to its recorded end afterwards.
 */
#include "store/session/CommandRunText.h"

#include "store/subagents/SubagentRunText.h"

#include <QtCore/QStringList>

#include <cmath>

namespace halvery {

namespace {

// An empty line counts as blank; a lone carriage return does not, being neither a tab nor a space
// separator.
bool isBlank(const QString &line)
{
    for (const QChar c : line) {
        if (c != u'\t' && c.category() != QChar::Separator_Space)
            return false;
    }
    return true;
}

QString durationOf(const CommandRunState &run)
{
    // Without an end time the run reads as 0 seconds long.
    const double end = run.endedAt.value_or(run.startedAt);
    return CommandRunText::durationText((end - run.startedAt) / 1000);
}

} // namespace

CommandRunText::LastLines CommandRunText::lastLines(const QString &text, qsizetype limit)
{
    QStringList lines = text.split(u'\n');
    // The last piece has no line feed after it, so the loop stops short of it and a carriage
    // return there stays.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i].endsWith(u'\r'))
            lines[i].chop(1);
    }
    while (!lines.isEmpty() && isBlank(lines.last()))
        lines.removeLast();
    limit = std::max<qsizetype>(limit, 0);
    // With limit 1, "a\nb\n\n" splits into four pieces, loses the two blank ones and gives "b"
    // with hidden 1.
    if (lines.size() > limit) {
        const qsizetype hidden = lines.size() - limit;
        return { lines.mid(hidden).join(u'\n'), hidden };
    }
    return { lines.join(u'\n'), 0 };
}

QString CommandRunText::durationText(double seconds)
{
    return SubagentRunText::durationText(seconds);
}

QString CommandRunText::statusText(const CommandRunState &run, double nowMs)
{
    static const QString separator = QStringLiteral(" \u00B7 ");
    switch (run.status) {
    case CommandRunStatus::running: {
        // A start later than nowMs would give a negative time; it is shown as 0.
        const double elapsed = nowMs - run.startedAt;
        return QStringLiteral("running ") + durationText(elapsed > 0 ? elapsed / 1000 : 0);
    }
    case CommandRunStatus::exited:
        return QStringLiteral("exit ") + QString::number(run.exitCode.value_or(0)) + separator + durationOf(run);
    case CommandRunStatus::stopped:
        return QStringLiteral("stopped") + separator + durationOf(run);
    case CommandRunStatus::timeout:
        return QStringLiteral("timed out") + separator + durationOf(run);
    case CommandRunStatus::failed:
        return QStringLiteral("could not run");
    }
    return {};
}

} // namespace halvery

#include "ui/tools/ToolCallCopy.h"

#include "ui/tools/BashToolText.h"
#include "ui/tools/ToolResultText.h"
#include "ui/tools/ToolRow.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>

#include <cmath>

namespace halvery::ToolCallCopy {

namespace {

bool isBash(const ToolCall &call)
{
    return call.name == QLatin1String("Bash");
}

// The command (Bash) or the raw input, with the input's cut note.
QString callText(const ToolCall &call, const QString &summary)
{
    QString out = isBash(call) ? BashToolText::command(call.input, summary) : call.input;
    if (call.inputCutAt)
        out += QStringLiteral("\n\n") + cutLine(*call.inputCutAt, QStringLiteral("input"), call.inputPath);
    return out;
}

QString outputText(const ToolCall &call)
{
    if (!call.result)
        return QString();
    QString out = stripANSI(*call.result);
    if (call.resultCutAt)
        out += QStringLiteral("\n\n") + cutLine(*call.resultCutAt, QStringLiteral("output"), call.resultPath);
    return out;
}

const QRegularExpression &expression(int which)
{
    static const QRegularExpression expressions[] = {
        // Operating-system commands, ended by BEL or by ESC and a backslash.
        QRegularExpression(QStringLiteral("\x1B\\][^\x07\x1B]*(?:\x07|\x1B\\\\)")),
        // Control sequences.
        QRegularExpression(QStringLiteral("\x1B\\[[0-9;?]*[ -/]*[@-~]")),
        // Colour codes whose escape character was lost.
        QRegularExpression(QStringLiteral("\\[[0-9;]*m")),
        // Whatever escape is left: a string terminator without its start, a
        // two-character or character-set escape, a lone escape character.
        QRegularExpression(QStringLiteral("\x1B[ -/]*[0-~]?")),
    };
    return expressions[which];
}

} // namespace

const QList<Kind> &allKinds()
{
    static const QList<Kind> kinds { Kind::command, Kind::output, Kind::commandAndOutput, Kind::fullDetails };
    return kinds;
}

QString rawValue(Kind kind)
{
    switch (kind) {
    case Kind::command:
        return QStringLiteral("command");
    case Kind::output:
        return QStringLiteral("output");
    case Kind::commandAndOutput:
        return QStringLiteral("command-and-output");
    case Kind::fullDetails:
        return QStringLiteral("full-details");
    }
    return QString();
}

std::optional<Kind> kindFromRawValue(const QString &raw)
{
    for (Kind kind : allKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString text(Kind kind, const ChatItem &item, const QList<ChatItem> &chat, const QString &sessionTitle,
    const QString &sessionID, const QTimeZone &timeZone)
{
    if (!item.tool)
        return QString();
    const ToolCall &call = *item.tool;
    switch (kind) {
    case Kind::command:
        return callText(call, item.text);
    case Kind::output:
        return outputText(call);
    case Kind::commandAndOutput:
        return commandAndOutputText(call, item.text);
    case Kind::fullDetails:
        return fullDetailsText(call, item, chat, sessionTitle, sessionID, timeZone);
    }
    return QString();
}

QString commandAndOutputText(const ToolCall &call, const QString &summary)
{
    const QString input = callText(call, summary);
    QString out = isBash(call) ? QString(QStringLiteral("$ ") + input) : QString(call.name + u'\n' + input);
    if (call.result)
        out += QStringLiteral("\n\n") + outputText(call);
    return out;
}

QString fullDetailsText(const ToolCall &call, const ChatItem &item, const QList<ChatItem> &chat,
    const QString &sessionTitle, const QString &sessionID, const QTimeZone &timeZone)
{
    QString duration;
    if (!call.result)
        duration = QStringLiteral("running");
    else if (!call.resultAt)
        duration = QStringLiteral("unknown");
    else
        duration = durationText(*call.resultAt - item.at);

    QStringList lines {
        QStringLiteral("## ") + call.name + QStringLiteral(" tool call"),
        QStringLiteral("- Session: ") + sessionTitle + QStringLiteral(" (") + sessionID + u')',
        QStringLiteral("- Ran by: ") + runner(item, chat),
        QStringLiteral("- Tool use id: ") + call.useId,
        QStringLiteral("- Started: ") + startedText(item.at, timeZone),
        QStringLiteral("- Duration: ") + duration,
        QStringLiteral("- Cost: ") + ToolRow::costText(item).value_or(QStringLiteral("unknown")),
    };
    if (const std::optional<QString> result = resultText(call))
        lines << QStringLiteral("- Result: ") + *result;
    if (call.inputPath)
        lines << QStringLiteral("- Full input: ") + *call.inputPath;
    if (call.resultPath)
        lines << QStringLiteral("- Full output: ") + *call.resultPath;
    lines << QString() << QStringLiteral("### Input")
          << fence(callText(call, item.text), isBash(call) ? QStringLiteral("sh") : QStringLiteral("json")) << QString()
          << QStringLiteral("### Output") << fence(outputText(call), QString());
    return lines.join(u'\n');
}

QString cutLine(qint64 cutAt, const QString &label, const std::optional<QString> &path)
{
    QString out = QStringLiteral("[Cut at ") + ToolResultText::groupedDigits(cutAt) + QStringLiteral(" characters");
    if (path)
        out += QStringLiteral(". Full ") + label + QStringLiteral(": ") + *path;
    return out + u']';
}

QString stripANSI(const QString &text)
{
    if (!text.contains(QChar(0x1B)) && !text.contains(u'['))
        return text;
    QString out = text;
    for (int which = 0; which < 4; ++which)
        out.remove(expression(which));
    return out;
}

QString runner(const ChatItem &item, const QList<ChatItem> &chat)
{
    if (!item.parentToolUseId)
        return QStringLiteral("main session");
    const auto parent = std::find_if(chat.cbegin(), chat.cend(),
        [&](const ChatItem &candidate) { return candidate.tool && candidate.tool->useId == *item.parentToolUseId; });
    const SubagentRun *run = parent != chat.cend() && parent->subagent ? &*parent->subagent : nullptr;
    const QString unknown = QStringLiteral("unknown");
    return QStringLiteral("subagent ") + (run ? run->agentType : unknown) + QStringLiteral(" (agent ")
        + (run && run->agentId ? *run->agentId : unknown) + u')';
}

QString startedText(double atMs, const QTimeZone &timeZone)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(atMs)), timeZone);
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString durationText(double milliseconds)
{
    const double seconds = std::max(milliseconds, 0.0) / 1000.0;
    if (seconds < 60)
        return QString::asprintf("%.1f s", seconds);
    const qint64 whole = std::llround(seconds);
    if (whole >= 3600) {
        const qint64 hours = whole / 3600;
        const qint64 minutes = whole % 3600 / 60;
        return minutes > 0 ? QStringLiteral("%1 h %2 min").arg(hours).arg(minutes) : QStringLiteral("%1 h").arg(hours);
    }
    const qint64 minutes = whole / 60;
    const qint64 rest = whole % 60;
    return rest > 0 ? QStringLiteral("%1 min %2 s").arg(minutes).arg(rest) : QStringLiteral("%1 min").arg(minutes);
}

std::optional<QString> resultText(const ToolCall &call)
{
    if (!call.result)
        return std::nullopt;
    if (call.isError == true)
        return QStringLiteral("error");
    if (const std::optional<qint64> code = BashToolText::exitCode(*call.result).code)
        return QStringLiteral("exit code ") + QString::number(*code);
    return QStringLiteral("ok");
}

int longestBacktickRun(const QString &text)
{
    int longest = 0;
    int run = 0;
    for (QChar c : text) {
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

QString fence(const QString &text, const QString &language)
{
    const QString marks(std::max(3, longestBacktickRun(text) + 1), u'`');
    return marks + language + u'\n' + text + u'\n' + marks;
}

} // namespace halvery::ToolCallCopy

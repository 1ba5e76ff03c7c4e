/*
 * Turns a tool call into plain text for copying. text() picks the builder for a kind, and the
 * larger texts are composed from the same callText() and outputText() pieces, so a command or
 * output reads alike in each. Output passes through stripANSI(), a small scanner that skips one
 * escape sequence at a time, and the report wraps input and output in fences long enough to hold
 * them.
 */
#include "ui/tools/ToolCallCopy.h"

#include "ui/tools/BashToolText.h"
#include "ui/tools/ToolResultText.h"
#include "ui/tools/ToolRow.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>

namespace halvery::ToolCallCopy {

namespace {

bool isBash(const ToolCall &call)
{
    // The comparison is exact and case-sensitive; other names are copied with their raw input.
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
    // Stripping comes before the cut note is added, so the note and its path are left as they are.
    QString out = stripANSI(*call.result);
    if (call.resultCutAt)
        out += QStringLiteral("\n\n") + cutLine(*call.resultCutAt, QStringLiteral("output"), call.resultPath);
    return out;
}

constexpr char16_t kEscape = 0x1B;
constexpr char16_t kBell = 0x07;
constexpr char16_t kCsi = 0x9B; // C1 control sequence introducer
constexpr char16_t kOsc = 0x9D; // C1 operating system command
constexpr char16_t kDcs = 0x90; // C1 device control string
constexpr char16_t kSos = 0x98; // C1 start of string
constexpr char16_t kPm = 0x9E; // C1 privacy message
constexpr char16_t kApc = 0x9F; // C1 application program command
constexpr char16_t kStringTerminator = 0x9C;

bool inRange(char16_t c, char16_t low, char16_t high)
{
    return c >= low && c <= high;
}

// The end of a control sequence whose parameters start at `at`: parameter
// bytes, intermediate bytes, then the final byte when there is one.
qsizetype controlSequenceEnd(const QString &text, qsizetype at)
{
    // For ESC [ 1 ; 3 1 m, `at` starts on the first 1, passes "1;31" as parameters, finds no
    // intermediates and takes m as the final byte. A character outside the expected ranges ends
    // the sequence without being consumed, so it stays in the text.
    while (at < text.size() && inRange(text[at].unicode(), 0x30, 0x3F))
        ++at;
    while (at < text.size() && inRange(text[at].unicode(), 0x20, 0x2F))
        ++at;
    if (at < text.size() && inRange(text[at].unicode(), 0x40, 0x7E))
        ++at;
    return at;
}

// The end of a command string whose payload starts at `at` (operating system
// commands, device control strings and the like), ended by the string
// terminator (ESC \ or U+009C) or, as terminals accept, by BEL; -1 when it
// never ends.
qsizetype commandStringEnd(const QString &text, qsizetype at)
{
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c == kBell || c == kStringTerminator)
            return at + 1;
        // The bounds test must come before the look at the next character; an escape at the very
        // end cannot be a terminator.
        if (c == kEscape && at + 1 < text.size() && text[at + 1] == u'\\')
            return at + 2;
    }
    return -1;
}

// The C1 introducers of command strings, each the one-character form of an
// escape that opensCommandString takes.
bool isCommandStringIntroducer(char16_t c)
{
    return c == kOsc || c == kDcs || c == kSos || c == kPm || c == kApc;
}

bool opensCommandString(char16_t c)
{
    // OSC, DCS, SOS, PM, APC after ESC.
    return c == u']' || c == u'P' || c == u'X' || c == u'^' || c == u'_';
}

// The end of the escape sequence starting at `at` (ESC or a C1 introducer).
qsizetype escapeEnd(const QString &text, qsizetype at)
{
    // The result is greater than `at` on each path, which is what lets the loop in stripANSI()
    // move forward.
    const char16_t first = text[at].unicode();
    if (first == kCsi)
        return controlSequenceEnd(text, at + 1);
    if (isCommandStringIntroducer(first)) {
        const qsizetype end = commandStringEnd(text, at + 1);
        // Without a terminator only the introducer is removed; otherwise one stray character would
        // swallow the rest of the output.
        return end < 0 ? at + 1 : end;
    }
    if (at + 1 >= text.size())
        return at + 1;
    const char16_t second = text[at + 1].unicode();
    if (second == u'[')
        return controlSequenceEnd(text, at + 2);
    if (opensCommandString(second)) {
        // An unended string loses its introducer only.
        const qsizetype end = commandStringEnd(text, at + 2);
        return end < 0 ? at + 2 : end;
    }
    // Two-character escapes and character-set choices: intermediates, then
    // one final byte; a lone escape character goes alone.
    qsizetype end = at + 1;
    // ESC ( B goes as three characters: "(" is an intermediate and B the final byte. With ESC
    // before a line break neither range matches, so the break survives.
    while (end < text.size() && inRange(text[end].unicode(), 0x20, 0x2F))
        ++end;
    if (end < text.size() && inRange(text[end].unicode(), 0x30, 0x7E))
        ++end;
    return end;
}

bool opensEscape(QChar c)
{
    return c.unicode() == kEscape || c.unicode() == kCsi || isCommandStringIntroducer(c.unicode());
}

} // namespace

const QList<Kind> &allKinds()
{
    // kindFromRawValue() searches this list, so a new kind must be added here as well as in
    // rawValue() to be readable from its string.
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
    // Reached only by a value outside the enumerators; the switch has no default.
    return QString();
}

std::optional<Kind> kindFromRawValue(const QString &raw)
{
    // Searching through rawValue() keeps the two directions in step with a single table of names.
    // Unknown strings give no kind.
    for (Kind kind : allKinds()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString text(Kind kind, const ChatItem &item, const QList<ChatItem> &chat, const QString &sessionTitle,
    const QString &sessionID, const QTimeZone &timeZone)
{
    // The builders below take the call by reference, so an item without one has to be turned away
    // first.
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
    // Each branch is made a QString explicitly, so both have one type even where + yields a string
    // builder expression.
    QString out = isBash(call) ? QString(QStringLiteral("$ ") + input) : QString(call.name + u'\n' + input);
    // A present but empty result still adds the blank line; a call without a result ends after its
    // input.
    if (call.result)
        out += QStringLiteral("\n\n") + outputText(call);
    return out;
}

QString fullDetailsText(const ToolCall &call, const ChatItem &item, const QList<ChatItem> &chat,
    const QString &sessionTitle, const QString &sessionID, const QTimeZone &timeZone)
{
    QString duration;
    // The absence of a result decides "running", before the end time is looked at. A result
    // without a time is "unknown", not zero.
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
    // resultText() gives nothing for a call without a result, so a running call has no such line.
    if (const std::optional<QString> result = resultText(call))
        lines << QStringLiteral("- Result: ") + *result;
    if (call.inputPath)
        lines << QStringLiteral("- Full input: ") + *call.inputPath;
    if (call.resultPath)
        lines << QStringLiteral("- Full output: ") + *call.resultPath;
    // Each fence is sized for its own text. A call without a result still gets the output section,
    // with an empty block.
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
    // Text without an introducer is returned unchanged, skipping the rebuild below.
    if (std::none_of(text.cbegin(), text.cend(), opensEscape))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        // Each pass copies the plain stretch up to the next introducer, then jumps past the
        // sequence. For "a", ESC, "[31mb" it appends "a" (0 to 1), jumps to 6, and the last pass
        // finds no escape, appends "b" and stops.
        const auto next = std::find_if(text.cbegin() + at, text.cend(), opensEscape);
        const qsizetype escape = next - text.cbegin();
        out.append(text.constData() + at, escape - at);
        if (escape == text.size())
            break;
        at = escapeEnd(text, escape);
    }
    return out;
}

QString runner(const ChatItem &item, const QList<ChatItem> &chat)
{
    if (!item.parentToolUseId)
        return QStringLiteral("main session");
    const auto parent = std::find_if(chat.cbegin(), chat.cend(),
        [&](const ChatItem &candidate) { return candidate.tool && candidate.tool->useId == *item.parentToolUseId; });
    // The pointer refers into `chat`, so it must not outlive that list. A missing parent, or one
    // without a subagent, leaves it null and both names read "unknown".
    const SubagentRun *run = parent != chat.cend() && parent->subagent ? &*parent->subagent : nullptr;
    const QString unknown = QStringLiteral("unknown");
    return QStringLiteral("subagent ") + (run ? run->agentType : unknown) + QStringLiteral(" (agent ")
        + (run && run->agentId ? *run->agentId : unknown) + u')';
}

QString startedText(double atMs, const QTimeZone &timeZone)
{
    // Fractions of a millisecond are rounded down, and the C locale keeps the format independent
    // of the user's settings.
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(std::floor(atMs)), timeZone);
    return QLocale::c().toString(time, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QString durationText(double milliseconds)
{
    // A result time earlier than the start counts as 0, giving "0.0 s".
    const double seconds = std::max(milliseconds, 0.0) / 1000.0;
    if (seconds < 60)
        return QString::asprintf("%.1f s", seconds);
    // From one minute up, seconds are rounded to whole ones first: 90,500 ms is 90.5 s, rounds to
    // 91 and reads "1 min 31 s". From an hour up the seconds are dropped: 3725 s reads "1 h 2
    // min".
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
    // Only an explicit true counts as an error, and it is tested before the exit code, so a failed
    // call reads "error" even when its output carries a code.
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
        // Any other character resets the run, so "a``b`" gives 2, not 3.
        run = c == u'`' ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

QString fence(const QString &text, const QString &language)
{
    // The fence is one mark longer than the longest run inside, so the text cannot close it early:
    // a run of three gives four marks, text without backticks the minimum of three.
    const QString marks(std::max(3, longestBacktickRun(text) + 1), u'`');
    return marks + language + u'\n' + text + u'\n' + marks;
}

} // namespace halvery::ToolCallCopy

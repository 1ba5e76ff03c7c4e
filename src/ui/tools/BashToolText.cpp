/*
 * Reads shell commands and their output for display, with hand-written scanners and one regular
 * expression. A command goes through home shortening and the leading-cd match to a header, or
 * through a quote-aware scan to a list of parts. Output goes from the sequence scan to styled
 * runs, then to marks for hidden characters, and last to fonts and colours. The uncached workers
 * sit in the unnamed namespace; splitCommands, ansiRuns and exitCode put a static cache in front
 * of them, and exitCode also keeps a short list per thread.
 */
#include "ui/tools/BashToolText.h"

#include "net/text/HiddenMarks.h"
#include "store/session/BashCommandLine.h"

#include "ui/markdown/AttributedText.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ContentCache.h"
#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

#include <algorithm>
#include <vector>

namespace halvery::BashToolText {

namespace {

std::optional<QJsonObject> jsonObject(const QString &input)
{
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8());
    // Text that fails to parse gives a null document, so this one test turns away both malformed
    // input and a top-level array.
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// An optional sign and ASCII digits within the 64-bit range.
std::optional<qint64> wholeNumber(QStringView text)
{
    if (text.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (text.at(0) == u'+' || text.at(0) == u'-')
        ++i;
    if (i == text.size())
        return std::nullopt;
    for (qsizetype k = i; k < text.size(); ++k) {
        if (text.at(k) < u'0' || text.at(k) > u'9')
            return std::nullopt;
    }
    // Only digits and one sign get this far, so the conversion can fail just for a number out of
    // range, such as 9223372036854775808.
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QStringView trimmedSpacesAndTabs(QStringView text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.mid(1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

// "Exit code 2\r\nfailed" gives 2 and "failed"; "Exit code 1" alone gives 1 and an empty text;
// "Exit code x" comes back whole with no code.
ExitCode exitCodeValue(const QString &text)
{
    static const QString prefix = QStringLiteral("Exit code ");
    if (!text.startsWith(prefix))
        return ExitCode { std::nullopt, text };
    const qsizetype feed = text.indexOf(u'\n');
    QStringView first = QStringView(text).left(feed < 0 ? text.size() : feed);
    // The CR goes only as part of a CR LF pair. In "Exit code 1\r" without a feed it stays, and
    // wholeNumber then refuses the line.
    if (feed >= 0 && first.endsWith(u'\r'))
        first.chop(1);
    const std::optional<qint64> code = wholeNumber(trimmedSpacesAndTabs(first.mid(prefix.size())));
    if (!code)
        return ExitCode { std::nullopt, text };
    return ExitCode { code, feed < 0 ? QString() : text.mid(feed + 1) };
}

const QRegularExpression &leadingCd()
{
    // The bare folder is a run of escaped characters (a backslash and the character after
    // it, a line break excepted) and plain ones; the backslash is not plain, so each run
    // has exactly one reading and a long run of backslashes never backtracks.
    static const QRegularExpression pattern = [] {
        // Groups 1 to 3 are the folder in single quotes, in double quotes or bare; group 4 is the
        // rest. `cd "my app" && make` sets group 2 to `my app` and group 4 to `make`. The
        // separator needs white space and more text after it, so `cd app &&make` does not match.
        QRegularExpression re(
            QStringLiteral(
                R"re(\Acd\s+(?:'([^']*)'|"([^"]*)"|((?:\\[^\n\r]|[^\s'";&\\])++))\s*(?:&&|;)\s+(\S[\s\S]*)\z)re"),
            QRegularExpression::UseUnicodePropertiesOption);
        if (!re.isValid())
            qFatal("leading cd pattern: %s", qPrintable(re.errorString()));
        re.optimize();
        return re;
    }();
    return pattern;
}

QString withoutTrailingSlash(const QString &path)
{
    // The size test keeps the root folder "/" from becoming empty.
    return path.size() > 1 && path.endsWith(u'/') ? path.chopped(1) : path;
}

bool isSpace(QChar c)
{
    return c.isSpace();
}

// One pass that copies characters into `current` and cuts only where no quote is open and `depth`
// is 0. `cd app && make; ls` gives "cd app &&", "make ;" and "ls", while `(a; b) && c` gives "(a;
// b) &&" and "c".
QStringList splitCommandsUncached(const QString &command)
{
    QStringList parts;
    QString current;
    bool single = false;
    bool dbl = false;
    bool tick = false;
    int depth = 0;
    const qsizetype n = command.size();
    const auto flush = [&](QLatin1StringView separator) {
        // Trimming before and after the separator is added gives "make ;" one space, and leaves a
        // bare "&&" when nothing stood before it.
        QString part = current.trimmed();
        part += separator;
        parts.append(part.trimmed());
        current.clear();
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = command.at(i);
        const bool hasNext = i + 1 < n;
        const QChar next = hasNext ? command.at(i + 1) : QChar();
        // Each kind of quote toggles only while the other two are closed, so the apostrophe in
        // "it's" within double quotes is plain text.
        if (c == u'\'' && !dbl && !tick) {
            single = !single;
        } else if (c == u'"' && !single && !tick) {
            dbl = !dbl;
        } else if (c == u'`' && !single && !dbl) {
            tick = !tick;
        } else if (c == u'\\' && !single && hasNext) {
            // A line continuation (LF or CR LF) becomes one space.
            qsizetype feed = -1;
            if (next == u'\n')
                feed = i + 1;
            else if (next == u'\r' && i + 2 < n && command.at(i + 2) == u'\n')
                feed = i + 2;
            if (feed >= 0) {
                // Blanks on both sides of the break fold into the one space: `make \`, a line feed
                // and `   all` become `make all`.
                while (!current.isEmpty() && (current.back() == u' ' || current.back() == u'\t'))
                    current.chop(1);
                current += u' ';
                i = feed + 1;
                while (i < n && (command.at(i) == u' ' || command.at(i) == u'\t'))
                    ++i;
                continue;
            }
            // An escaped character is copied along with its backslash and stepped over, so `\"`
            // opens no quote and the `\;` of `find . -exec rm {} \; -print` does not split.
            current += c;
            current += next;
            i += 2;
            continue;
        } else if (!single && !dbl && !tick) {
            const QChar previous = i > 0 ? command.at(i - 1) : QChar();
            const bool hasPrevious = i > 0;
            if (c == u'(') {
                ++depth;
            } else if (c == u'{') {
                // A brace opens a group only at the start of a word and before white space, which
                // leaves `${x}` and `{a,b}` out of the depth.
                const bool before = !hasPrevious || isSpace(previous) || previous == u';' || previous == u'&'
                    || previous == u'|' || previous == u'(';
                if (before && hasNext && isSpace(next))
                    ++depth;
            } else if (c == u')') {
                // Held at 0, because a stray ")" taking the depth below it would stop every later
                // split until a bracket made up for it.
                depth = std::max(0, depth - 1);
            } else if (c == u'}') {
                if (hasPrevious && (isSpace(previous) || previous == u';' || previous == u'}'))
                    depth = std::max(0, depth - 1);
            } else if (depth == 0 && ((c == u'&' && next == u'&') || (c == u';' && next == u' '))) {
                // A semicolon counts only with a space after it: `a;b` stays one part, and a
                // semicolon that ends the command stays in the last part as typed.
                flush(c == u'&' ? QLatin1StringView(" &&") : QLatin1StringView(" ;"));
                i += 2;
                while (i < n && command.at(i) == u' ')
                    ++i;
                continue;
            }
        }
        current += c;
        ++i;
    }
    // What is left after the last separator. A quote that never closes keeps the whole remainder
    // here, and a blank command gives an empty list.
    const QString last = current.trimmed();
    if (!last.isEmpty())
        parts.append(last);
    return parts;
}

// The SGR sequence starting at or after `from`: an optional ESC, "[", numbers separated
// by ";", "m". Gives its start, its end and its numbers' text.
struct Sequence
{
    qsizetype start = -1;
    qsizetype end = -1;
    qsizetype numbersStart = 0;
};

// Tries each "[" in turn. Every number needs a digit and must be followed by ";" or "m", so
// "[1;31m" is taken while "[m", "[31;m" and "[1,2m" stay text. A start of -1 means none is left.
Sequence nextSequence(const QString &text, qsizetype from)
{
    const qsizetype n = text.size();
    for (qsizetype p = text.indexOf(u'[', from); p >= 0; p = text.indexOf(u'[', p + 1)) {
        qsizetype k = p + 1;
        bool ok = false;
        while (true) {
            const qsizetype digits = k;
            while (k < n && text.at(k) >= u'0' && text.at(k) <= u'9')
                ++k;
            if (k == digits)
                break;
            if (k < n && text.at(k) == u';') {
                ++k;
                continue;
            }
            ok = k < n && text.at(k) == u'm';
            break;
        }
        if (!ok)
            continue;
        // The ESC is taken in only when it lies at or after `from`, so a sequence never starts
        // before the caller's cursor.
        const qsizetype start = p > from && text.at(p - 1) == QChar(0x1B) ? p - 1 : p;
        return Sequence { start, k + 1, p + 1 };
    }
    return {};
}

// Text between sequences takes the style in force, and each sequence changes the style for what
// follows. "ok [31mbad[0m" gives "ok bad" with a plain run at 0 of length 3, a run of colour 31 at
// 3 of length 3, and a plain end style.
AnsiText ansiRunsUncached(const QString &output, const AnsiStyle &start)
{
    AnsiText out;
    int color = start.colorCode;
    bool bold = start.bold;
    bool dim = start.dim;
    const auto emit = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        const int start = int(out.text.size());
        out.text += QStringView(output).mid(from, to - from);
        AnsiRun run { start, int(to - from), color, bold, dim };
        if (!out.runs.isEmpty()) {
            AnsiRun &last = out.runs.last();
            // Neighbouring runs of the same style merge, so a code that changes nothing does not
            // split the text.
            if (last.colorCode == run.colorCode && last.bold == run.bold && last.dim == run.dim) {
                last.length += run.length;
                return;
            }
        }
        out.runs.append(run);
    };
    qsizetype cursor = 0;
    while (true) {
        const Sequence sequence = nextSequence(output, cursor);
        if (sequence.start < 0)
            break;
        emit(cursor, sequence.start);
        const QStringView numbers
            = QStringView(output).mid(sequence.numbersStart, sequence.end - 1 - sequence.numbersStart);
        for (QStringView piece : numbers.split(u';')) {
            bool ok = false;
            const int code = piece.toInt(&ok);
            // The pieces hold digits only, so this skips just the numbers too large for an int.
            if (!ok)
                continue;
            switch (code) {
            case 0:
                color = 0;
                bold = false;
                dim = false;
                break;
            case 1:
                bold = true;
                break;
            case 2:
                dim = true;
                break;
            // SGR has one code to end both bold and dim.
            case 22:
                bold = false;
                dim = false;
                break;
            case 39:
                color = 0;
                break;
            default:
                // A code the palette has no colour for leaves the style as it was.
                if (AppPalette::ansiColor(code))
                    color = code;
                break;
            }
        }
        cursor = sequence.end;
    }
    emit(cursor, output.size());
    out.end = AnsiStyle { color, bold, dim };
    return out;
}

} // namespace

QString headerCommand(const QString &command)
{
    // Stays the whole command when no line is left after the empty ones are dropped.
    QString line = command;
    for (const QString &candidate : ToolText::lines(command, ToolText::EmptyLines::drop)) {
        line = candidate;
        break;
    }
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && (line.at(from) == u' ' || line.at(from) == u'\t'))
        ++from;
    while (to > from && (line.at(to - 1) == u' ' || line.at(to - 1) == u'\t'))
        --to;
    line = line.mid(from, to - from);
    // A character takes at least one UTF-16 unit, so a line this short needs no character count.
    if (line.size() <= 60)
        return line;
    const QList<int> bounds = ToolText::characterBounds(line);
    // The bounds hold one entry more than there are characters. A line of 61 is cut at bound 57,
    // and the three dots bring it to 60 without splitting a character.
    if (bounds.size() - 1 <= 60)
        return line;
    return line.left(bounds.at(57)) + QStringLiteral("...");
}

BashHeaderLine headerLine(const QString &command, const std::optional<QString> &sessionFolder)
{
    // Home is shortened before the match, and the session folder likewise below, so the two paths
    // compare in the same form.
    const QString display = ToolText::abbreviatingHome(command);
    const BashHeaderLine fallback { headerCommand(display), std::nullopt };
    const QRegularExpressionMatch match = leadingCd().match(display.trimmed());
    if (!match.hasMatch())
        return fallback;
    QString folder;
    // The start position tells a group that matched nothing from one that took no part: `cd ""`
    // sets group 2 to an empty folder and falls back.
    if (match.capturedStart(1) >= 0)
        folder = match.captured(1);
    else if (match.capturedStart(2) >= 0)
        folder = match.captured(2);
    else
        folder = match.captured(3);
    if (folder.isEmpty() || folder == u"-")
        return fallback;
    folder = withoutTrailingSlash(folder);
    std::optional<QString> shown = folder;
    if (sessionFolder) {
        // With a session folder shown as ~/app, `cd ~/app/src/ && make` shows "src" and `cd ~/app
        // && make` shows no folder. The added slash keeps ~/apple from passing as inside it.
        const QString base = withoutTrailingSlash(ToolText::abbreviatingHome(*sessionFolder));
        if (folder == base)
            shown.reset();
        else if (folder.startsWith(base + u'/'))
            shown = folder.mid(base.size() + 1);
    }
    return BashHeaderLine { headerCommand(match.captured(4)), shown };
}

QStringList splitCommands(const QString &command)
{
    static ContentCache<QString, QStringList> cache;
    return cache.value(command, [&] { return splitCommandsUncached(command); });
}

AnsiText ansiRuns(const QString &output, const AnsiStyle &start)
{
    // The cache key is the output alone, so a result that also depends on a starting style must
    // not go in.
    if (start != AnsiStyle {})
        return ansiRunsUncached(output, start);
    static ContentCache<QString, AnsiText> cache;
    return cache.value(output, [&] { return ansiRunsUncached(output, start); });
}

AnsiText ansiRunsOnce(const QString &output, const AnsiStyle &start)
{
    return ansiRunsUncached(output, start);
}

AttributedText ansiAttributed(const QString &output, const AnsiPaint &paint)
{
    // A command's output shows each character that would make it read
    // otherwise as a mark.
    return ansiAttributed(revealed(ansiRuns(output)), paint);
}

AnsiText revealed(const AnsiText &styled)
{
    const HiddenMarks::Shown shown = HiddenMarks::revealedProseMapped(styled.text);
    if (shown.text == styled.text)
        return styled;
    AnsiText out { shown.text, {}, styled.end };
    int covered = 0;
    for (const AnsiRun &run : styled.runs) {
        const auto [from, length] = shown.range(run.start, run.length);
        // A mark two runs share (a run of one character across a colour
        // change) takes the colour of the first.
        const int start = std::max(covered, int(from));
        const int end = int(from + length);
        // A run mapped to 4 to 9 after one that ended at 6 keeps 6 to 9; a run already covered in
        // full is dropped. The runs stay in order without overlap.
        if (end <= start)
            continue;
        out.runs.append(AnsiRun { start, end - start, run.colorCode, run.bold, run.dim });
        covered = end;
    }
    return out;
}

AttributedText ansiAttributed(const AnsiText &styled, const AnsiPaint &paint)
{
    AttributedText out;
    QFont bold = paint.font;
    bold.setBold(true);
    for (const AnsiRun &run : styled.runs) {
        if (run.length <= 0)
            continue;
        TextAttributes attributes;
        attributes.font = run.bold ? bold : paint.font;
        QColor color
            = run.colorCode ? AppPalette::ansiColor(run.colorCode).value_or(paint.defaultColor) : paint.defaultColor;
        if (run.dim) {
            // The alpha is multiplied rather than set, so a colour already at 0.5 ends at 0.3.
            color = run.colorCode ? color : paint.primary;
            color.setAlphaF(float(color.alphaF() * 0.6));
        }
        attributes.foreground = color;
        out.append(styled.text.mid(run.start, run.length), attributes);
    }
    return out;
}

QString command(const QString &input, const QString &summary)
{
    return BashCommandLine::command(input, summary);
}

bool asksForBackground(const QString &input)
{
    const auto object = jsonObject(input);
    if (!object)
        return false;
    // A missing key gives an undefined value, which is neither kind tested below and so counts as
    // not asking; so does the string "true".
    const QJsonValue value = object->value(QLatin1String("run_in_background"));
    if (value.isBool())
        return value.toBool();
    return value.isDouble() && value.toDouble() == 1.0;
}

bool isMovedToBackground(const ChatItem &item)
{
    // A call still without a result is not reported as moved, even when it has a script.
    return item.tool && item.tool->result && item.script && !asksForBackground(item.tool->input);
}

VisibleLines visibleLines(const QString &text, qsizetype limit)
{
    // Only the lines shown are cut out; the others are only counted (a long output
    // shows its first few lines on every layout).
    const qsizetype keep = std::max<qsizetype>(limit, 0);
    qsizetype cut = 0; // the line feed after the last line shown
    // For "a\nb\nc\nd" and a limit of 2 the cut moves to 1, then 3: "a\nb" shows and 2 of the 4
    // lines are hidden.
    for (qsizetype i = 0; i < keep && cut >= 0; ++i)
        cut = text.indexOf(u'\n', i == 0 ? 0 : cut + 1);
    // Running out of feeds means the text has no more than `keep` lines. With `keep` at 0 the cut
    // stays 0 and the shown text is empty.
    if (keep > 0 && cut < 0)
        return VisibleLines { ToolText::withoutCarriageReturns(text), 0 };
    const qsizetype lines = text.count(u'\n') + 1;
    QString shown = text.left(cut);
    // The feed of this CR LF pair was cut off, so its CR goes here.
    if (shown.endsWith(u'\r'))
        shown.chop(1);
    return VisibleLines { ToolText::withoutCarriageReturns(shown), lines - limit };
}

ExitCode exitCode(const QString &output)
{
    // The outputs last read on this thread, found by their buffer (held here, so an
    // unchanged buffer is the same text): a cell made again for a run reads every
    // call's output again, and the shared cache hashes and compares the whole text.
    struct Read
    {
        QString output;
        ExitCode exit;
    };
    thread_local std::vector<Read> recent;
    if (output.size() >= 256) {
        for (const Read &read : recent) {
            // Writing to a string that shares this buffer detaches it first, so the same address
            // and size mean the same characters.
            if (read.output.constData() == output.constData() && read.output.size() == output.size())
                return read.exit;
        }
    }
    static ContentCache<QString, ExitCode> cache;
    ExitCode exit = cache.value(output, [&] { return exitCodeValue(output); });
    // Texts over raw data own no buffer: another text may take their place.
    if (output.size() >= 256 && output.data_ptr().isMutable()) {
        // Each entry keeps its output alive, so the cap also bounds the text held per thread. The
        // entry added first goes first; a hit does not renew it.
        if (recent.size() >= 64)
            recent.erase(recent.begin());
        recent.push_back(Read { output, exit });
    }
    return exit;
}

} // namespace halvery::BashToolText

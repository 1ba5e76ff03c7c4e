/*
 * Decides how a tool result is shown and prepares the text for it. On a cache miss layout() runs
 * computeLayout(), which picks a form from the tool name and input and may parse the result with
 * grepGroups() or pathList(); a result that does not parse ends as plain text. inputLines() and
 * listing() go through caches of their own. Callers with equal keys share a value, so a compute
 * function may depend on nothing that can change outside its key.
 */
#include "ui/tools/ToolResultText.h"

#include "store/diagnostics/PerfSignpost.h"
#include "ui/markdown/SyntaxHighlighter.h"
#include "ui/tools/ContentCache.h"
#include "ui/tools/MarkdownListing.h"
#include "ui/tools/ToolDetailText.h"
#include "ui/tools/ToolText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QLocale>

namespace halvery::ToolResultText {

namespace {

using SyntaxHighlighter::Language;

// A field that computeLayout() starts to read must be added here, or calls that differ only in it
// would get each other's layout.
struct LayoutKey
{
    QString name;
    QString input;
    std::optional<QString> result;
    bool isError = false;
    bool operator==(const LayoutKey &) const = default;
};

size_t qHash(const LayoutKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.name, key.input, key.result.value_or(QString()), key.result.has_value(), key.isError);
}

// The language stands in for the file path, so equal text from two files of one language shares an
// entry.
struct ListingKey
{
    QString text;
    std::optional<Language> language;
    bool operator==(const ListingKey &) const = default;
};

size_t qHash(const ListingKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.text, key.language ? int(*key.language) : -1);
}

ContentCache<LayoutKey, Layout> &layoutCache()
{
    static ContentCache<LayoutKey, Layout> cache;
    return cache;
}

ContentCache<QString, std::optional<QList<InputLine>>> &inputLinesCache()
{
    static ContentCache<QString, std::optional<QList<InputLine>>> cache;
    return cache;
}

// Listings are kept compact: as attributed texts, a cache of long listings would hold
// hundreds of megabytes.
ContentCache<ListingKey, ToolText::CompactHighlight> &listingCache()
{
    static ContentCache<ListingKey, ToolText::CompactHighlight> cache;
    return cache;
}

bool isDigit(QChar c)
{
    // Only ASCII digits count; QChar::isDigit() would also accept those of other scripts.
    return c >= u'0' && c <= u'9';
}

// The length of the run of ASCII digits at `from`.
qsizetype digitsAt(QStringView line, qsizetype from)
{
    qsizetype end = from;
    while (end < line.size() && isDigit(line.at(end)))
        ++end;
    return end - from;
}

// None for an empty view and for a value beyond qint64, such as a run of 20 nines.
std::optional<qint64> number(QStringView digits)
{
    bool ok = false;
    const qint64 value = digits.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// "^(.+?)<sep>(\d+)<sep>(.*)$": the first separator after at least one character that is
// followed by digits and a second separator ends the path.
std::optional<ParsedGrepRow> withPath(QStringView line, QChar separator, bool isContext)
{
    // The search starts at 1 so that the path has at least one character. For "a.cpp:12:x" k is 5
    // and two digits follow, the character at 8 is the second separator, and the text starts at 5
    // + 2 + 2 = 9. In "my-file-3-x" the dash at 2 has no digits after it, so the loop goes on to
    // the one at 7 and the path is "my-file".
    for (qsizetype k = line.indexOf(separator, 1); k >= 0; k = line.indexOf(separator, k + 1)) {
        const qsizetype digits = digitsAt(line, k + 1);
        if (digits == 0 || k + 1 + digits >= line.size() || line.at(k + 1 + digits) != separator)
            continue;
        const std::optional<qint64> value = number(line.mid(k + 1, digits));
        if (!value)
            return std::nullopt;
        return ParsedGrepRow { line.left(k).toString(),
            GrepRow { value, line.mid(k + 2 + digits).toString(), isContext } };
    }
    return std::nullopt;
}

// "^(\d+)<sep>(.*)$".
std::optional<ParsedGrepRow> withoutPath(QStringView line, QChar separator, bool isContext)
{
    const qsizetype digits = digitsAt(line, 0);
    if (digits == 0 || digits >= line.size() || line.at(digits) != separator)
        return std::nullopt;
    const std::optional<qint64> value = number(line.left(digits));
    if (!value)
        return std::nullopt;
    return ParsedGrepRow { std::nullopt, GrepRow { value, line.mid(digits + 1).toString(), isContext } };
}

bool isBlankText(const QString &text)
{
    for (QChar c : text) {
        if (!c.isSpace())
            return false;
    }
    return true;
}

// Appends text[from, to) with its attributes; `run` is the index of a run at or before
// `from` and moves forward, so slicing a text front to back walks its runs once.
void appendSlice(AttributedText &out, const AttributedText &text, int from, int to, qsizetype &run)
{
    const QList<AttributedText::Run> &runs = text.runs();
    // Skips runs that end at or before `from`; later slices cannot need them as long as `from`
    // never goes back. A second index walks on from there, because the last run of this slice may
    // also reach into the next one.
    while (run < runs.size() && runs.at(run).start + runs.at(run).length <= from)
        ++run;
    for (qsizetype k = run; k < runs.size() && runs.at(k).start < to; ++k) {
        const int lo = std::max(runs.at(k).start, from);
        const int hi = std::min(runs.at(k).start + runs.at(k).length, to);
        if (lo < hi)
            out.append(text.text().mid(lo, hi - lo), runs.at(k).attributes);
    }
}

} // namespace

const QSet<QString> &codeInputTools()
{
    static const QSet<QString> tools { QStringLiteral("Write"), QStringLiteral("Edit"), QStringLiteral("MultiEdit") };
    return tools;
}

Layout layout(const ToolCall &call)
{
    const LayoutKey key { call.name, call.input, call.result, call.isError == true };
    return layoutCache().value(key, [&] { return computeLayout(call); });
}

Layout computeLayout(const ToolCall &call)
{
    // Error, missing and blank results are settled first, so the parsers below see only text with
    // something in it.
    if (call.isError == true || !call.result || isBlankText(*call.result))
        return Layout { Layout::Plain {} };
    const QString &result = *call.result;
    const auto pathsOrPlain = [&] {
        if (std::optional<QStringList> paths = pathList(result))
            return Layout { Layout::Paths { std::move(*paths) } };
        return Layout { Layout::Plain {} };
    };
    if (call.name == QLatin1String("Read")) {
        // The language comes from the path in the input, not from the result. Only Markdown is
        // rendered; every other file, also one of unknown language, becomes a listing.
        const auto language = SyntaxHighlighter::languageForPath(ToolDetailText::filePath(call.input));
        if (language == Language::markdown)
            return Layout { Layout::Markdown { MarkdownListing::strip(result) } };
        return Layout { Layout::Listing {} };
    }
    if (call.name == QLatin1String("Glob"))
        return pathsOrPlain();
    if (call.name == QLatin1String("Grep")) {
        const QString mode = grepMode(call.input);
        if (mode == QLatin1String("content")) {
            if (std::optional<QList<GrepGroup>> groups = grepGroups(result))
                return Layout { Layout::Grouped { std::move(*groups) } };
            return Layout { Layout::Plain {} };
        }
        if (mode == QLatin1String("files_with_matches"))
            return pathsOrPlain();
    }
    return Layout { Layout::Plain {} };
}

QString grepMode(const QString &input)
{
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8());
    const QJsonValue mode = document.isObject() ? document.object().value(QLatin1String("output_mode")) : QJsonValue();
    return mode.isString() ? mode.toString() : QStringLiteral("files_with_matches");
}

std::optional<ParsedGrepRow> grepRow(const QString &line)
{
    if (auto row = withPath(line, u':', false))
        return row;
    if (auto row = withoutPath(line, u':', false))
        return row;
    if (auto row = withPath(line, u'-', true))
        return row;
    return withoutPath(line, u'-', true);
}

std::optional<QList<GrepGroup>> grepGroups(const QString &result)
{
    QList<GrepGroup> groups;
    qsizetype considered = 0;
    qsizetype parsed = 0;
    for (const QString &line : ToolText::lines(result, ToolText::EmptyLines::drop)) {
        if (line == QLatin1String("--"))
            continue;
        ++considered;
        std::optional<ParsedGrepRow> row = grepRow(line);
        if (!row)
            continue;
        ++parsed;
        // Only consecutive rows share a group, so a path that comes back later opens a second one
        // and the output order is kept. The comparison must run before the path is moved out of
        // the row. Rows without a path compare equal and so stay together.
        if (groups.isEmpty() || groups.last().path != row->path)
            groups.append(GrepGroup { std::move(row->path), {} });
        groups.last().rows.append(std::move(row->row));
    }
    // Half is enough: 2 of 4 lines pass, as 4 is not below 4, and 2 of 5 fail, as 4 is below 5.
    // Lines that did not parse are left out of the groups.
    if (considered == 0 || 2 * parsed < considered || groups.isEmpty())
        return std::nullopt;
    return groups;
}

QList<GroupedLine> groupedLines(const QList<GrepGroup> &groups)
{
    QList<GroupedLine> out;
    for (const GrepGroup &group : groups) {
        // A heading is a line of its own, so two files with three rows each give eight lines.
        if (group.path)
            out.append(GroupedLine { GroupedLine::Path { ToolText::abbreviatingHome(*group.path) } });
        for (const GrepRow &row : group.rows)
            out.append(GroupedLine { row });
    }
    return out;
}

std::optional<QStringList> pathList(const QString &result)
{
    QStringList paths;
    for (const QString &line : ToolText::lines(result, ToolText::EmptyLines::drop)) {
        QStringView trimmed(line);
        while (!trimmed.isEmpty() && (trimmed.front() == u' ' || trimmed.front() == u'\t'))
            trimmed = trimmed.mid(1);
        while (!trimmed.isEmpty() && (trimmed.back() == u' ' || trimmed.back() == u'\t'))
            trimmed.chop(1);
        if (trimmed.isEmpty())
            continue;
        // One such line rejects the whole result: "No files found" has spaces and no slash, while
        // "my dir/a.txt" and "Makefile" pass.
        if (!trimmed.contains(u'/') && trimmed.contains(u' '))
            return std::nullopt;
        paths << trimmed.toString();
    }
    if (paths.isEmpty())
        return std::nullopt;
    return paths;
}

std::optional<QList<InputLine>> inputLines(const QString &input)
{
    // None is stored like any other value, so input that is not a JSON object need not be parsed
    // again while it is cached.
    return inputLinesCache().value(input, [&] { return computeInputLines(input); });
}

std::optional<QList<InputLine>> computeInputLines(const QString &input)
{
    const QJsonDocument document = QJsonDocument::fromJson(input.toUtf8());
    if (!document.isObject())
        return std::nullopt;
    static const QStringList precedence { QStringLiteral("file_path"), QStringLiteral("path"),
        QStringLiteral("pattern"), QStringLiteral("command"), QStringLiteral("url"), QStringLiteral("query"),
        QStringLiteral("description") };
    const QJsonObject object = document.object();
    // The known keys in their order, then the others in ascending order.
    QStringList keys = object.keys();
    const auto rank = [](const QString &key) {
        const qsizetype at = precedence.indexOf(key);
        // Unknown keys all rank 7, behind the last known key at 6.
        return at < 0 ? precedence.size() : at;
    };
    std::sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        const qsizetype ra = rank(a);
        const qsizetype rb = rank(b);
        // With "limit", "pattern" and "path" the ranks are 7, 2 and 1, so the order becomes path,
        // pattern, limit. Equal ranks can only be unknown keys, which then sort by name.
        return ra != rb ? ra < rb : a < b;
    });

    QList<InputLine> lines;
    for (const QString &key : std::as_const(keys)) {
        std::optional<QString> value = displayValue(object.value(key));
        if (!value || value->isEmpty())
            continue;
        lines.append(InputLine { key, ToolText::abbreviatingHome(*value) });
    }
    return lines;
}

std::optional<QString> displayValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return std::nullopt;
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        // Whole numbers print exactly, also beyond a double's 53 bits.
        const double number = value.toDouble();
        // toInteger() gives the default 0 for a number with a fraction, so 1.5 fails the
        // comparison and prints in the shortest form that reads back the same. 9007199254740993 is
        // held as an integer: the comparison rounds both sides to the same double and passes, and
        // the exact integer prints.
        const qint64 integer = value.toInteger();
        if (double(integer) == number)
            return QString::number(integer);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Array:
        if (value.toArray().isEmpty())
            return std::nullopt;
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        if (value.toObject().isEmpty())
            return std::nullopt;
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    return std::nullopt;
}

AttributedText listing(const QString &text, const std::optional<QString> &filePath)
{
    const ListingKey key { text, SyntaxHighlighter::languageForPath(filePath) };
    return listingCache()
        .value(key,
            [&] {
                return PerfSignpost::measure("syntax highlight listing", [&] {
                    const QString shown = ToolText::withoutCarriageReturns(text);
                    ToolText::CompactHighlight listing(SyntaxHighlighter::numberedListing(shown, key.language));
                    listing.shareText(shown);
                    return listing;
                });
            })
        .attributed();
}

QString groupedDigits(qint64 value)
{
    const QString text = QLocale(QLocale::English, QLocale::UnitedStates).toString(value);
    return text.isEmpty() ? QString::number(value) : text;
}

QList<AttributedText> lineChunks(const AttributedText &text, int linesPerChunk)
{
    QList<AttributedText> chunks;
    const QString &chars = text.text();
    AttributedText current;
    // Carried through all slices of this call, which go front to back as appendSlice() needs.
    qsizetype run = 0;
    int from = 0; // start of the part of the current chunk not yet copied
    int count = 0;
    for (qsizetype feed = chars.indexOf(u'\n'); feed >= 0; feed = chars.indexOf(u'\n', feed + 1)) {
        const int at = int(feed);
        const int lineEnd = at > from && chars.at(at - 1) == u'\r' ? at - 1 : at;
        // With two lines per chunk, "a\nb\nc" is cut at the feed at 3: the slice 0 to 3 gives
        // "a\nb", the next part starts at 4, and "c" is added after the loop.
        if (++count >= linesPerChunk) {
            appendSlice(current, text, from, lineEnd, run);
            chunks.append(std::exchange(current, AttributedText()));
            from = at + 1;
            count = 0;
        } else if (lineEnd != at) {
            appendSlice(current, text, from, lineEnd, run); // leaves the CR out
            // The line feed itself is kept here and goes out with the next slice.
            from = at;
        }
    }
    appendSlice(current, text, from, text.length(), run);
    // A text that ends right at a cut leaves no empty chunk behind; only a text that gave no chunk
    // at all gets one.
    if (!current.isEmpty() || chunks.isEmpty())
        chunks.append(current);
    return chunks;
}

qint64 lineCount(const QString &text)
{
    // An empty text has one line, and "a\n" has two.
    return 1 + text.count(u'\n');
}

} // namespace halvery::ToolResultText

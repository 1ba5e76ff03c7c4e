#pragma once

// The text side of a tool call's result and input in the chat: how a result is laid out
// (Markdown, grep matches grouped by file, a path list, a numbered listing or plain
// text), grep output parsed into rows, a JSON input as sorted key/value lines, highlighted
// listings, digit grouping and 40-line chunks of long text.
//
// Pure functions, callable from any thread. Layouts, input lines and listings sit behind
// process-wide caches, so the tool rows and the chat list's off-screen row preparation
// share one computation per distinct input.

#include "ui/markdown/AttributedText.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

class QJsonValue;

namespace halvery {

struct ToolCall;

namespace ToolResultText {

struct GrepRow
{
    std::optional<qint64> lineNumber;
    QString text;
    bool isContext = false; // a context line (grep -A/-B/-C), not a match
    bool operator==(const GrepRow &) const = default;
};

struct GrepGroup
{
    std::optional<QString> path; // absent when grep printed no file names
    QList<GrepRow> rows;
    bool operator==(const GrepGroup &) const = default;
};

// One line of a grouped grep result as shown: a file heading (home folder already
// shortened) or a row.
struct GroupedLine
{
    struct Path
    {
        QString path;
        bool operator==(const Path &) const = default;
    };
    std::variant<Path, GrepRow> value;
    bool operator==(const GroupedLine &) const = default;
};

struct Layout
{
    // The Markdown of a Read of a Markdown file, stripped by MarkdownListing::strip.
    struct Markdown
    {
        QString text;
        bool operator==(const Markdown &) const = default;
    };
    struct Grouped
    {
        QList<GrepGroup> groups;
        bool operator==(const Grouped &) const = default;
    };
    struct Paths
    {
        QStringList paths;
        bool operator==(const Paths &) const = default;
    };
    // The raw result as text.
    struct Plain
    {
        bool operator==(const Plain &) const = default;
    };
    // The raw result as a numbered, highlighted source listing.
    struct Listing
    {
        bool operator==(const Listing &) const = default;
    };
    std::variant<Markdown, Grouped, Paths, Plain, Listing> value = Plain {};
    bool operator==(const Layout &) const = default;
};

struct InputLine
{
    QString key;
    QString value;
    bool operator==(const InputLine &) const = default;
};

// Tools whose input shows as detail blocks (or a diff), never as key/value lines.
[[nodiscard]] const QSet<QString> &codeInputTools();

// The call's layout, cached by name, input, result and error flag.
[[nodiscard]] Layout layout(const ToolCall &call);
[[nodiscard]] Layout computeLayout(const ToolCall &call);

// The Grep tool's "output_mode"; "files_with_matches" when the input does not say.
[[nodiscard]] QString grepMode(const QString &input);

struct ParsedGrepRow
{
    std::optional<QString> path;
    GrepRow row;
    bool operator==(const ParsedGrepRow &) const = default;
};
// One line of grep output: "path:12:text" or "12:text" (a match), "path-12-text" or
// "12-text" (a context line); none for anything else.
[[nodiscard]] std::optional<ParsedGrepRow> grepRow(const QString &line);
// Rows grouped by file in output order; none unless at least half of the lines other
// than "--" parse.
[[nodiscard]] std::optional<QList<GrepGroup>> grepGroups(const QString &result);
[[nodiscard]] QList<GroupedLine> groupedLines(const QList<GrepGroup> &groups);

// One path per non-blank line; none when a line without "/" holds a space (prose such as
// "No files found").
[[nodiscard]] std::optional<QStringList> pathList(const QString &result);

// Key/value lines of a JSON object input: "file_path", "path", "pattern", "command",
// "url", "query", "description" first, then the other keys in order; null and empty
// values skipped, home paths shortened. None when the input is not a JSON object; an
// object with nothing to show gives an empty list. Cached per input.
[[nodiscard]] std::optional<QList<InputLine>> inputLines(const QString &input);
[[nodiscard]] std::optional<QList<InputLine>> computeInputLines(const QString &input);
// The text of one JSON value: strings as they are, numbers exactly, nested arrays and
// objects as compact JSON with sorted keys; none for null and empty containers.
[[nodiscard]] std::optional<QString> displayValue(const QJsonValue &value);

// The text as a listing highlighted for the language of `filePath`: line-number prefixes
// ("  12→") in the line-number colour and the code after them coloured. Colours only, no
// font. Cached per text and language.
[[nodiscard]] AttributedText listing(const QString &text, const std::optional<QString> &filePath);

// Decimal digits with comma thousands separators (12,345).
[[nodiscard]] QString groupedDigits(qint64 value);

// The text cut into chunks of `linesPerChunk` lines, each shown as its own text stacked
// under the previous one: the line break between chunks is dropped, and so is the CR of a
// CR LF line break. An empty text gives one empty chunk.
[[nodiscard]] QList<AttributedText> lineChunks(const AttributedText &text, int linesPerChunk);

// 1 plus the number of line feeds.
[[nodiscard]] qint64 lineCount(const QString &text);

} // namespace ToolResultText

} // namespace halvery

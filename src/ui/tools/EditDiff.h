#pragma once

// The diff engine behind file edits in the chat and the board's changed files:
// - the changes of a "Write", "Edit" or "MultiEdit" call, each a line diff (common
//   leading and trailing lines as context, a longest-common-subsequence diff of the
//   middle, word highlights on paired removed and added lines, long unchanged stretches
//   folded);
// - the process-wide caches of diff results and of styled diff lines;
// - the diff parts the server saved for a changed file, shown per part or laid over one
//   another.
//
// Lines and word tokens compare under Unicode canonical equivalence (a precomposed and a
// decomposed accent are equal) while their text is shown as sent. Character counts are
// user-perceived characters (grapheme clusters). A CR LF pair is one line break.
//
// Everything here is callable from any thread at the same time.

#include "ui/markdown/AttributedText.h"
#include "ui/markdown/SyntaxHighlighter.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <variant>

namespace halvery {

struct ToolCall;

namespace EditDiff {

enum class LineKind { context, removed, added };

// A run of a line's text; changed runs are the words that differ from the paired line.
struct Segment
{
    QString text;
    bool isChanged = false;
    bool operator==(const Segment &) const = default;
};

struct Line
{
    LineKind kind = LineKind::context;
    QString text; // without its line break
    // Only on paired removed and added lines: concatenated they give `text` exactly, and
    // changed and unchanged segments alternate.
    std::optional<QList<Segment>> segments;
    bool operator==(const Line &) const = default;
};

struct Row
{
    // A run of that many unchanged lines left out.
    struct Folded
    {
        int count = 0;
        bool operator==(const Folded &) const = default;
    };
    // A break between separate hunks of saved diff parts.
    struct Gap
    {
        bool operator==(const Gap &) const = default;
    };
    std::variant<Line, Folded, Gap> value;
    bool operator==(const Row &) const = default;
};

struct Result
{
    QList<Row> rows;
    int added = 0; // added and removed lines of the whole diff, folded ones included
    int removed = 0;
    bool operator==(const Result &) const = default;
};

// One replacement of a tool call. `replacesAll` is the tool's flag for replacing every
// occurrence; the diff ignores it and the view notes it.
struct Change
{
    QString oldText;
    QString newText;
    bool replacesAll = false;
    bool operator==(const Change &) const = default;
};

// Lines beyond this many cells of the middle part are not diffed.
inline constexpr qint64 kMaxCells = 1'000'000;
// Paired lines longer than this many characters get no word highlight.
inline constexpr int kMaxWordLineLength = 500;
// Unchanged lines kept around each change when folding.
inline constexpr int kContextLines = 3;

// ---- the diff

// The changes of a "Write", "Edit" or "MultiEdit" call; none for other tools, for an
// input the server cut, and for malformed input (never a partial list).
[[nodiscard]] std::optional<QList<Change>> changes(const ToolCall &call);
// The diff of two texts; none when the middle part is too large.
[[nodiscard]] std::optional<Result> result(const QString &oldText, const QString &newText);
// Lines of a text; a final line break ends the last line and makes no empty line after it.
[[nodiscard]] QStringList splitLines(const QString &text);
// Context, removed and added lines, removed before added within each block of changes;
// none when the middle part exceeds kMaxCells.
[[nodiscard]] std::optional<QList<Line>> lineOperations(const QStringList &oldLines, const QStringList &newLines);
// Fills the segments of removed and added lines that pair one to one.
[[nodiscard]] QList<Line> pairedWords(QList<Line> lines);
struct WordSegments
{
    QList<Segment> oldSegments;
    QList<Segment> newSegments;
    bool operator==(const WordSegments &) const = default;
};
// Word highlights of a pair of lines; none when they share no token.
[[nodiscard]] std::optional<WordSegments> wordSegments(const QString &oldText, const QString &newText);
// Runs of word characters, runs of white space, and single other characters.
[[nodiscard]] QStringList tokens(const QString &text);
// Lines within kContextLines of a change stay; every other run becomes one fold.
[[nodiscard]] QList<Row> folded(const QList<Line> &lines);

// ---- caches and styled lines

namespace Cache {
// The diff of the change's texts, computed at most once while cached ("too large" is
// cached too). Keeps the last 4000 changes stored, dropping the oldest stored first;
// `replacesAll` plays no part.
[[nodiscard]] std::optional<Result> result(const Change &change);
[[nodiscard]] bool contains(const Change &change);
} // namespace Cache

// A diff line as drawn: syntax colours for the language, and the strong fill of its kind
// behind exactly the changed characters. An empty line is one space, so it keeps the
// height of a text line. Each hidden character of the line shows as its mark, so a line
// holding an override reads as written. The fill resolves for the appearance (`isDark`).
// Cached.
[[nodiscard]] AttributedText styledText(
    const Line &line, std::optional<SyntaxHighlighter::Language> language, bool isDark);
[[nodiscard]] AttributedText uncachedStyledText(
    const Line &line, std::optional<SyntaxHighlighter::Language> language, bool isDark);

// ---- saved diff parts: lines prefixed "+", "-" or " ", and "…" gap lines between hunks

struct SavedItem
{
    struct Gap
    {
        bool operator==(const Gap &) const = default;
    };
    std::variant<Line, Gap> value;
    bool operator==(const SavedItem &) const = default;
};

[[nodiscard]] QList<SavedItem> savedItems(const QStringList &part);
// One result per part, in order.
[[nodiscard]] QList<Result> resultsFromSavedParts(const QList<QStringList> &parts);
// Rows of saved items: paired words per hunk, one gap row between hunks, no folds.
[[nodiscard]] Result resultFromItems(const QList<SavedItem> &items);
// The parts of one file laid over one another: each hunk of a later part placed where its
// old side matches the file so far exactly once. None when any hunk cannot be placed, or
// when a part holds a shortened gap line ("… "); the caller then shows the parts one by one.
[[nodiscard]] std::optional<QList<SavedItem>> mergedItems(const QList<QStringList> &parts);
// The new side of the results as text: folds and gaps as "⋯" between empty lines, results
// separated by "\n\n⋯\n\n".
[[nodiscard]] QString newSideText(const QList<Result> &results);

} // namespace EditDiff

} // namespace halvery

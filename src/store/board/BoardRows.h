#pragma once

// The rows of a board block: the run tree of a block (or of a section, or of
// an option's body) flattened into an ordered list of rows with an indent
// depth, the gap before each and a change mark, plus the line arithmetic that
// ties rows, items and runs back to lines of the board text.
//
// Every line is a 0-based index into the board text split at "\n"; the line
// count of a text is its number of "\n" characters plus one.

#include "wire/board/BoardView.h"

#include <QtCore/QSet>

#include <optional>
#include <variant>

namespace halvery {

// A half-open range of board lines (or of row indexes).
struct BoardLineRange
{
    qint64 lower = 0;
    qint64 upper = 0;

    [[nodiscard]] bool contains(qint64 value) const { return value >= lower && value < upper; }
    [[nodiscard]] bool isEmpty() const { return upper <= lower; }
    bool operator==(const BoardLineRange &) const = default;
};

enum class BoardRowGap { none, item, subOption, paragraph };

[[nodiscard]] inline size_t qHash(BoardRowGap gap, size_t seed = 0)
{
    return ::qHash(static_cast<int>(gap), seed);
}

// One paragraph of a text run: its lines joined with "\n", and the board
// line of its first line.
struct TextParagraph
{
    QString text;
    qint64 line = 0;

    bool operator==(const TextParagraph &) const = default;
};

[[nodiscard]] inline size_t qHash(const TextParagraph &value, size_t seed = 0)
{
    return qHashMulti(seed, value.text, value.line);
}

struct BoardRowNestedSection
{
    QString title;
    qint64 line = 0;
    QList<ListRun> runs;
    bool operator==(const BoardRowNestedSection &) const = default;
};
struct BoardRowCopy
{
    QString text;
    qint64 line = 0;
    bool operator==(const BoardRowCopy &) const = default;
};
struct BoardRowRun
{
    qint64 line = 0;
    QString command;
    bool operator==(const BoardRowRun &) const = default;
};
struct BoardRowMedia
{
    qint64 line = 0;
    QString path;
    QString caption;
    bool operator==(const BoardRowMedia &) const = default;
};

// One displayed row of a board block.
struct BoardRow
{
    using Paragraph = TextParagraph;
    using Item = ListItem;
    using PickTitle = ListHeading;
    using NestedSection = BoardRowNestedSection;
    using Copy = BoardRowCopy;
    using Run = BoardRowRun;
    using Media = BoardRowMedia;
    using Content = std::variant<Paragraph, Item, PickTitle, NestedSection, Copy, Run, Media>;

    Content content;
    qint64 depth = 0;
    BoardRowGap gap = BoardRowGap::none;
    bool isChanged = false;

    bool operator==(const BoardRow &) const = default;

    // The board lines the row covers.
    [[nodiscard]] BoardLineRange lines() const;

    template <class T> [[nodiscard]] const T *as() const { return std::get_if<T>(&content); }
};

// A stretch of equal flags in the array given to changedRuns().
struct ChangedRun
{
    BoardLineRange range;
    bool isChanged = false;
    bool operator==(const ChangedRun &) const = default;
};

// Consecutive rows standing under one pick title (for views that group rows).
// Nothing makes one yet: the row building above hands out rows, not groups, and
// no block view groups its rows; it stays for the view that will.
struct BoardRowGroup
{
    BoardLineRange range;
    std::optional<ListHeading> heading;
    bool operator==(const BoardRowGroup &) const = default;
};

// The option body of an item: the runs that belong to the option itself, and
// the rest (sub-option lists and what follows them).
struct OptionBody
{
    QList<ListRun> body;
    QList<ListRun> rest;
};

// Board text helpers shared by the row rules and the edits of the shown board.
namespace BoardText {
// The number of "\n" characters plus one.
[[nodiscard]] qint64 lineCount(const QString &text);
// Leading spaces and tabs dropped, the rest begins with ``` or ~~~.
[[nodiscard]] bool isFenceLine(QStringView line);
// Every character is white space (an empty line is blank).
[[nodiscard]] bool isBlank(QStringView line);
// Trimmed of spaces, tabs and other horizontal white space (not line breaks).
[[nodiscard]] QString trimmedHorizontally(const QString &text);
} // namespace BoardText

[[nodiscard]] QList<BoardRow> boardRows(const QList<ListRun> &runs, const QSet<qint64> &changedLines, qint64 depth);
[[nodiscard]] QList<TextParagraph> paragraphs(const QString &text, qint64 firstLine);
[[nodiscard]] bool isPickable(const ListItem &item);
[[nodiscard]] OptionBody optionBody(const ListItem &item);
[[nodiscard]] BoardLineRange optionLines(const ListItem &item);
// The last line an item covers, its inner runs included.
[[nodiscard]] qint64 itemEndLine(const ListItem &item);
// The last line a run covers.
[[nodiscard]] qint64 runEndLine(const ListRun &run);
[[nodiscard]] std::optional<ListItem> listItem(const QString &answer, const BoardView &board);
[[nodiscard]] bool isChanged(qint64 line, qint64 count, const QSet<qint64> &changedLines);
[[nodiscard]] QList<qint64> changedLineIndexes(qint64 line, qint64 count, const QSet<qint64> &changedLines);
[[nodiscard]] QList<ChangedRun> changedRuns(const QList<bool> &flags);
// The title line above a section's body line (blank lines skipped), or -1.
[[nodiscard]] qint64 sectionTitleLine(qint64 bodyLine, const QStringList &lines);
// The line(s) of the board's progress or status element outside code fences.
[[nodiscard]] std::optional<BoardLineRange> statusLineRange(const QStringList &lines);

} // namespace halvery

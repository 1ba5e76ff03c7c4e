#pragma once

// The pieces a board flow view draws for the runs of a block: consecutive rows
// whose Markdown renders as plain attributed text join into one flowed text
// (one layout, one selection), and every other row stays a piece of its own
// between them. A flowed text keeps the range of each row and of each pickable
// option it holds, so its view can tint changed rows, frame and pick options,
// find text and map a point back to a row. The last eight piece lists built
// are kept, so a render with unchanged input builds nothing.

#include "store/board/BoardRows.h"
#include "store/board/ThreadPlacement.h"
#include "ui/board/BoardTypography.h"
#include "ui/markdown/AttributedText.h"
#include "ui/markdown/MarkdownColors.h"
#include "ui/markdown/MarkdownTextLayout.h"

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>
#include <variant>

namespace halvery {

// A range of UTF-16 code units of a flowed text.
using BoardFlowRange = MarkdownTextLayout::Range;

struct BoardFlowRow
{
    BoardRow row;
    BoardFlowRange range; // the row's rendered text, separators left out
    QString findKey;

    bool operator==(const BoardFlowRow &) const = default;
};

struct BoardFlowOption
{
    BoardRow row; // the option's own item row
    BoardFlowRange range; // from its item row to the end of its last body row

    bool operator==(const BoardFlowOption &) const = default;
};

// Rows joined into one text, with the range of each row and each option.
struct BoardFlowText
{
    AttributedTextPtr text;
    QList<BoardFlowRow> rows;
    QList<BoardFlowOption> options; // by ascending option index

    bool operator==(const BoardFlowText &) const = default;

    // The full-width band of some line rectangles: x 0 to `width`, from the
    // least top to the greatest bottom; none for no rectangles or no height.
    [[nodiscard]] static std::optional<QRectF> band(const QList<QRectF> &lineRects, double width);
    // The row whose band (from `rowRects`, one list of line rectangles per row
    // in the order of `rows`) holds the point; the first such row.
    [[nodiscard]] std::optional<BoardFlowRow> row(
        QPointF point, const QList<QList<QRectF>> &rowRects, double width) const;
};

// A flowed text, or a row drawn by a view of its own.
struct BoardFlowPiece
{
    std::variant<BoardFlowText, BoardRow> value;

    [[nodiscard]] const BoardFlowText *flow() const { return std::get_if<BoardFlowText>(&value); }
    [[nodiscard]] const BoardRow *row() const { return std::get_if<BoardRow>(&value); }
    bool operator==(const BoardFlowPiece &) const = default;
};

// The fonts and settings of one board flow view.
struct BoardFlowStyle
{
    QFont baseFont;
    QFont titleFont;
    std::optional<QFont> strongBaseFont;
    QColor linkColor;
    QString codeFamily;
    BoardTypography typography;
    bool isEditing = false;
    // The light or dark Markdown colours the texts render in.
    MarkdownColors colors = MarkdownColors::light();
};

namespace BoardFlow {

// The pieces of `runs` (rows from boardRows with `changedLines` and `depth`).
// Rows carrying side-question threads of `threads`, and rows or options
// whose text is the pending passage (when not empty), stand alone.
[[nodiscard]] QList<BoardFlowPiece> pieces(const QList<ListRun> &runs, const QSet<qint64> &changedLines, qint64 depth,
    const BlockThreads &threads, const BoardFlowStyle &style, const std::optional<QString> &pendingPassage);

// The left indent of a row's text in a flowed text.
[[nodiscard]] double textColumn(const BoardRow &row, const BoardFlowStyle &style);

// Where a plain list item's text starts, right of its delete glyph, at depth 0 and
// body size `s`: the same for an item in the flowed text and one drawn on its own.
[[nodiscard]] double plainItemColumn(double s);

// The body size S of a style.
[[nodiscard]] double bodySize(const BoardFlowStyle &style);

// Entries in the memo of built piece lists (most recent first, at most 8).
[[nodiscard]] qsizetype memoCount();
// Where the memo holds the pieces of these arguments (0 = most recent), -1 when
// it does not; looking does not move the entry (for tests of the memo's order).
[[nodiscard]] qsizetype memoPosition(const QList<ListRun> &runs, const QSet<qint64> &changedLines, qint64 depth,
    const BlockThreads &threads, const BoardFlowStyle &style, const std::optional<QString> &pendingPassage);
// Piece lists built (memo misses) so far in this process.
[[nodiscard]] quint64 buildCount();

inline constexpr qsizetype kMemoLimit = 8;

} // namespace BoardFlow

} // namespace halvery

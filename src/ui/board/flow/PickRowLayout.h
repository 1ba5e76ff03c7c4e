#pragma once

// Where the chrome of board options goes inside flowed board text, from the
// line rectangles of the text's own layout: the bands behind options and their
// fills, the hit areas, the quick-send control at the right edge, the leading
// marker (a check box beside check items), and the delete glyph and focus
// ring of plain items. All rectangles are in the flowed text's coordinates.

#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QRectF>

#include <optional>

namespace halvery {

// Where one option has a place on screen.
struct BoardFlowOptionFrame
{
    qint64 line = 0; // the item's board line
    QRectF fill; // behind the option, full width
    QRectF hit; // answers to the pointer and plain clicks
    QRectF quickSend; // the quick-send control
    bool operator==(const BoardFlowOptionFrame &) const = default;

    // The line of the first frame whose fill holds the point (the pointer's line).
    [[nodiscard]] static std::optional<qint64> lineAt(QPointF at, const QList<BoardFlowOptionFrame> &frames);
    // The line a plain click at the point toggles: the last frame whose hit holds
    // it, unless the point is on the shown quick send of that line.
    [[nodiscard]] static std::optional<qint64> plainClickLine(
        QPointF at, const QList<BoardFlowOptionFrame> &frames, std::optional<qint64> shownQuickSendLine);
};

namespace PickRowLayout {

// Space between a pick row's parts.
inline constexpr double kRowSpacing = 8;

struct CheckLeading
{
    double markerWidth = 0;
    double markerBoxGap = 0;
    double boxWidth = 0;
    double textGap = 0;
    bool operator==(const CheckLeading &) const = default;
};

// One fill per band: x 0 to `width` (0 when not positive), reaching
// max(0, min((gap − 2) × 0.5, 4)) toward each neighbour and 4 where there is none.
[[nodiscard]] QList<QRectF> fillFrames(const QList<QRectF> &bands, double width);
// Each fill, grown about its centre to `minHeight` when shorter.
[[nodiscard]] QList<QRectF> hitFrames(const QList<QRectF> &fills, double minHeight);

} // namespace PickRowLayout

namespace BoardFlowGeometry {

// The band of a range's line rectangles: x 0 to `width`, from the least top to
// the greatest bottom; none for no rectangles or no height.
[[nodiscard]] std::optional<QRectF> band(const QList<QRectF> &rects, double width);
// The indent of a list depth: 22 points a level at a 15-point body.
[[nodiscard]] double depthIndent(qint64 depth, double bodySize);
// A plain item's delete glyph: 1.5 × body wide at the depth's indent, on the first line.
[[nodiscard]] QRectF deleteGlyphFrame(const QRectF &firstLine, qint64 depth, double bodySize);
// A plain item's focus ring: from the depth's indent to the right edge, on the first line.
[[nodiscard]] QRectF focusRingFrame(const QRectF &firstLine, qint64 depth, double bodySize, double width);
// 28 points, or with inline commands the spacing, 26 and 28 more (62).
[[nodiscard]] double quickSendWidth(bool hasCommands);
// At the right edge less 8, on the option's first line.
[[nodiscard]] QRectF quickSendRect(const QRectF &firstLine, double width, bool hasCommands);
// A check item's marker: max(ceil(body × characters × 0.62), 32); any other 32.
[[nodiscard]] double markerWidth(bool isCheck, double bodySize, qsizetype glyphCharacters);
// The marker, box and gaps of a check item; none for other items.
[[nodiscard]] std::optional<PickRowLayout::CheckLeading> checkLeading(
    bool isCheck, double bodySize, qsizetype glyphCharacters);
// Where an option's leading marker starts: 8 points right of a plain item's glyph.
[[nodiscard]] double markerX(qint64 depth, double bodySize);

// The frames of options from their line rectangles at a width, one slot per
// option (none where it has no place): the fills and hits from the bands of
// every option, the quick send for those that are list items with a first line.
struct OptionLines
{
    QList<QRectF> rects; // the option's line rectangles, in text order
    bool isListItem = false;
    qint64 line = 0;
    bool hasCommands = false;
};
[[nodiscard]] QList<std::optional<BoardFlowOptionFrame>> optionFrames(const QList<OptionLines> &options, double width);

// The option under the pointer's board line: the first whose frame has that line.
[[nodiscard]] std::optional<qsizetype> hoveredOption(
    const std::optional<qint64> &line, const QList<std::optional<BoardFlowOptionFrame>> &frames);

// Which option's quick send shows: the hovered one when it shows, else the
// first picked or hovered option with an answer; its frame's line.
struct OptionState
{
    bool hasAnswer = false; // a list item with an answer
    bool isPicked = false;
};
[[nodiscard]] std::optional<qint64> shownQuickSendLine(const QList<OptionState> &options,
    const std::optional<qsizetype> &hovered, const QList<std::optional<BoardFlowOptionFrame>> &frames);

} // namespace BoardFlowGeometry

} // namespace halvery

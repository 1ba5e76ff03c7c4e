#pragma once

// What the pieces of a board block share while they lay out: the row's
// environment, the fonts and inks of the board body size, the layout they
// add to, and the notice that something they show changed.

#include "store/shell/window/BoardFocusStop.h"
#include "ui/board/blocks/BoardPaintedLayout.h"
#include "ui/board/list/BoardCellEnvironment.h"
#include "ui/kit/CopyCornerRules.h"
#include "wire/board/BoardTarget.h"

#include <functional>
#include <optional>

namespace halvery {

struct BoardBlockPaint
{
    BoardBlockPaint(const BoardCellEnvironment &environment, BoardPaintedLayout &layout);

    const BoardCellEnvironment &env;
    BoardPaintedLayout &layout;
    double body = 15; // B, the board body size
    QFont bodyFont;
    QFont titleFont;
    QFont codeFont; // 0.9 B monospaced
    QFont smallFont; // caption-2 size
    QColor ink;
    QColor secondary;
    QColor tertiary;
    QColor tint;
    QColor green;
    QColor red;
    QColor codeFill;
    bool hasRunningRun = false;
    // What the element shows changed outside a layout (a copy was made).
    std::function<void()> changed;
    // The copies its copy buttons made, by button; they outlive a layout.
    QHash<QString, CopyConfirmation> *copies = nullptr;
    // When the earliest "copied" state shown ends (the element lays out again then).
    std::optional<double> copiedUntil;
    // A glyph's advance in a font, as kept across layouts (at most this many).
    struct GlyphAdvance
    {
        QFont font;
        QString glyph;
        double advance = 0;
    };
    static constexpr std::size_t kGlyphAdvancesKept = 64;

    [[nodiscard]] BoardInlineText text(
        const QString &markdown, const QFont &font, double width, bool isMarkdown = true) const
    {
        return layout.inlineText(markdown, font, width, tint, isMarkdown);
    }
    // The find matches of a shown text under its find key, to draw over it.
    [[nodiscard]] QList<QTextLayout::FormatRange> findMatches(const QString &plain, const QString &key) const;
    // Draws the "#" (or another) glyph of an element at the left of `origin` as
    // its delete control for `target` (none: drawn only); its width.
    double gutter(QPointF origin, const QString &glyph = QStringLiteral("#"),
        const std::optional<BoardTarget> &target = std::nullopt, bool isChanged = false, double glyphScale = 1);
    [[nodiscard]] double gutterWidth() const;
    // The advance of a short glyph (an item's marker, "#") in a font: measured once,
    // not shaped again for every row and block.
    [[nodiscard]] double glyphAdvance(const QFont &font, const QString &glyph) const;
    // Highlights [top, bottom) of the row from `left` to `right` under what was drawn since `mark`.
    void changedRegion(std::size_t mark, double left, double top, double right, double bottom);
    // The keyboard focus ring over `frame` while `target` holds the board's focus.
    void focusRing(const QRectF &frame, const BoardFocusTarget &target);
};

// One command line: play, command, status and "Stop", last output lines.
double layOutRunRow(BoardBlockPaint &paint, QPointF origin, double width, qint64 line, const QString &command);
// One media line: thumbnail, placeholder or failure with "Retry", caption.
double layOutMediaRow(
    BoardBlockPaint &paint, QPointF origin, double width, qint64 line, const QString &path, const QString &caption);
// A copy box: the text in a code box with a copy button in its corner.
double layOutCopyBox(BoardBlockPaint &paint, QPointF origin, double width, qint64 line, const QString &text);

} // namespace halvery

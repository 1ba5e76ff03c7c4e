#pragma once

// The parts every board side card is drawn from, painted into an element's
// layout: the card frame with its foldable title row and accent bar, the
// 24-point header icon buttons, the answer buttons, the chips and the two
// status lines. Buttons become click targets named by their accessible
// labels, with their hover help; disabled ones take no clicks.

#include "store/board/BoardActionCommand.h"
#include "ui/board/blocks/BoardBlockPaint.h"

#include <QtGui/QColor>

#include <functional>
#include <optional>

namespace halvery {

namespace SideCard {

inline constexpr double kButtonSide = 24;
inline constexpr double kBodyInset = 45; // chevron 16 + 8 + icon 13 + 8
inline constexpr double kLeadingPadding = 10;
inline constexpr double kVerticalPadding = 2;
inline constexpr double kAccentBarWidth = 2;
inline constexpr double kChevronWidth = 16;
inline constexpr double kIconWidth = 13;
inline constexpr double kBodySpacing = 8;

// The painted form of the kit's header icon button: a 13-point symbol in a 24 × 24 frame.
struct HeaderButton
{
    QString systemImage;
    QString help;
    QString accessibilityLabel;
    std::optional<QColor> tint; // secondary when none
    Qt::Alignment glyphAlignment = Qt::AlignCenter;
    bool isEnabled = true;
    bool isDisabledWhenReadOnly = true;
    std::function<void()> action;
    // A small spinner in the button's place (a result being refreshed).
    bool isSpinner = false;
};

// The accessible labels and stop help of an answer's buttons.
struct SideAnswerButtonLabels
{
    QString stopHelp;
    QString stopLabel;
    QString againText;
    QString closeText;

    [[nodiscard]] static SideAnswerButtonLabels answer();
    [[nodiscard]] static SideAnswerButtonLabels summary();
};

// Stop while running, else Ask again and Close.
[[nodiscard]] QList<HeaderButton> answerButtons(bool isRunning, const SideAnswerButtonLabels &labels,
    std::function<void()> onCancel, std::function<void()> onAgain, std::function<void()> onDrop);

struct Chip
{
    QString label;
    bool isAccent = false;
    bool isPending = false;
    QString systemImage;
    QString help;
    std::function<void()> action;
    bool isEnabled = true;
};

struct DetailText
{
    QString text;
    QFont font;
    QColor color;
};

struct Frame
{
    QString title;
    std::optional<bool> isExpanded; // none: the card does not fold
    QString frameName;
    QString toggleAccessibilityLabel; // the title when empty
    std::optional<BoardActionCommand> command;
    std::function<void()> onToggle;
    QList<DetailText> titleDetail;
    QList<HeaderButton> trailing;
};

// The symbol of a board action: "text.quote", "bubble.left.and.text.bubble.right", "wand.and.sparkles".
[[nodiscard]] QString commandSymbol(BoardActionCommand command);

// Whether the store refuses changes now.
[[nodiscard]] bool isStoreReadOnly(const BoardBlockPaint &paint);

void headerButton(BoardBlockPaint &paint, const QRectF &rect, const HeaderButton &button);
// A row of header buttons ending at `right`, 4 apart, centred on `centreY`; their left edge.
double headerButtons(BoardBlockPaint &paint, double right, double centreY, const QList<HeaderButton> &buttons);

[[nodiscard]] QSizeF chipSize(const BoardBlockPaint &paint, const Chip &chip);
void chip(BoardBlockPaint &paint, const QRectF &rect, const Chip &chip);
// Chips left to right, wrapped, `spacing` apart; their height.
double chipFlow(BoardBlockPaint &paint, QPointF origin, double width, const QList<Chip> &chips, double spacing = 4);

// A small spinner, then `label` (callout, board font, secondary); its height.
double runningLine(BoardBlockPaint &paint, QPointF origin, double width, const QString &label);
// `text` as Markdown in red (callout, board font); its height.
double failureLine(BoardBlockPaint &paint, QPointF origin, double width, const QString &text);
// Answer Markdown with its blocks (lists, headings, code) in the board body font; its height.
double answerText(BoardBlockPaint &paint, QPointF origin, double width, const QString &markdown);
// Plain text in a font and colour; its height.
double plainText(BoardBlockPaint &paint, QPointF origin, double width, const QString &text, const QFont &font,
    const QColor &color);

// The accent bar at a card's leading edge: accent at 0.6, radius 1.
void accentBar(BoardBlockPaint &paint, const QRectF &rect);

using Content = std::function<double(QPointF origin, double width)>;
// Lays out a side card at `origin`, `width` wide: the title row, then (4
// below) the body that `content` lays out at the body's origin and width and
// whose height it returns (0: no body). Returns the card's height.
double frame(BoardBlockPaint &paint, QPointF origin, double width, const Frame &frame, const Content &content);

} // namespace SideCard

} // namespace halvery

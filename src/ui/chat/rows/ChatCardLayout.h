#pragma once

// The geometry and chrome of the chat's cards: a header line with a disclosure chevron,
// content under it, optional children and an optional cost-and-time footer, in the tool
// card chrome. Inside an opened tool run the same rows are fold lines: header and content
// only, inset 2 points above and below, no chrome, the chevron shifted 1.5 points left.
//
// A row cell measures its parts, asks for the layout at its width and paints its header,
// content, children and footer into the rectangles given here; paint() draws the chrome
// and the chevron. Everything is in the cell's coordinates, starting at (0, 0).

#include "ui/chat/rows/ChatRowCost.h"

#include <QtCore/QRectF>
#include <QtCore/QStringList>

#include <optional>

class QPainter;

namespace halvery {

namespace ChatCard {
inline constexpr qreal kHeaderMinHeight = 32;
inline constexpr qreal kIndent = 24;
inline constexpr qreal kSpacing = 6;
inline constexpr qreal kHeaderSpacing = 8; // between the chevron and the header
inline constexpr qreal kFoldInset = 2;
inline constexpr qreal foldChevronOffset = -1.5;
inline constexpr qreal kIconWidth = 13; // a header symbol's frame (chatCardIcon)
inline constexpr qreal kFooterLineSpacing = 2;
} // namespace ChatCard

struct ChatCardLayout
{
    enum class Style { card, foldLine };

    // What the card holds. Heights are those of the parts at the widths the layout gives
    // them (headerWidth(), contentWidth()); children and footer are absent when the card
    // has none (a fold line has neither).
    struct Input
    {
        Style style = Style::card;
        qreal width = 0;
        bool isExpanded = false;
        bool isSingleLine = false;
        bool showsChevron = true;
        bool hasTap = true; // a card without an action shows no chevron and takes no taps
        qreal headerHeight = 0;
        qreal contentHeight = 0; // 0: no content
        std::optional<qreal> childrenHeight;
        std::optional<qreal> footerHeight;
    };

    Input input;
    QRectF chrome; // the card's rounded rectangle (empty for a fold line)
    QRectF headerRow; // the whole tappable header row
    QRectF chevronFrame; // DisclosureChevron::kFrameWidth wide, as tall as the header row
    QRectF header; // the caller's header, centred in the row
    QRectF content;
    QRectF children;
    QRectF footer;
    qreal height = 0;

    [[nodiscard]] bool showsChevron() const { return input.showsChevron && input.hasTap; }

    // The width the header and the indented parts get inside a card (or fold line) of the
    // given width.
    [[nodiscard]] static qreal headerWidth(Style style, qreal width);
    [[nodiscard]] static qreal contentWidth(Style style, qreal width);

    [[nodiscard]] static ChatCardLayout make(const Input &input);

    // The chrome (cards only) and the chevron.
    void paint(QPainter &painter, bool isDark) const;
    // Whether a point starts the card's tap (the header row of a card that has an action).
    [[nodiscard]] bool isTapTarget(const QPointF &point) const;
};

// The boxed caption of a card footer: the cost (with token counts when shown), the turn
// total, and the time; under a 1-point hairline, at caption size.
namespace ChatCardFooterText {
// The lines, top to bottom. `nowSeconds` decides whether the time needs its date.
[[nodiscard]] QStringList lines(const ChatCardFooter &footer, bool showsTokens, double nowSeconds);
// "$0.12", then with tokens "in: 1k", "cache read: 20k", "cache write: 3k", "out: 512"
// for the counts above 0, joined by " · ".
[[nodiscard]] QString boxedParts(const TurnCost &cost, bool showsTokens);
// "HH:mm" (or "HH:mm:ss"), preceded by "MMM d, " on another day than now; local time.
[[nodiscard]] QString timeText(double seconds, double nowSeconds, bool includesSeconds = false);
[[nodiscard]] qreal height(const QStringList &lines);
void paint(QPainter &painter, const QRectF &footer, const QStringList &lines, bool isDark);
} // namespace ChatCardFooterText

} // namespace halvery

#pragma once

// The small caption that tells what a reply, a group of tool calls or a whole turn cost,
// how long the turn worked and at what time. One record drives three painted forms: the
// turn line under the reply that closes a turn, the plain caption under a row with a
// cost of its own, and the boxed caption in a card's footer. The static texts are
// shared with the cards that draw the boxed caption themselves.

#include "ui/chat/rows/ChatRowCost.h"

#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>

#include <optional>

class QPainter;

namespace halvery {

class TurnCostCaption
{
public:
    std::optional<TurnCost> cost;
    bool isBoxed = false;
    std::optional<double> date; // seconds since 1970
    bool isTurnTotal = false;
    std::optional<TurnCost> turnTotal;
    std::optional<ChatTurnFooter> turn;
    QString sessionID;
    bool showsTokens = true; // the "showTurnTokens" preference

    // "<$0.01" above 0 and below 0.005, else "$%.2f" with zero and negatives as 0.
    [[nodiscard]] static QString dollarText(double usd);
    // The dollar text, then with `showsTokens` "in: ", "cache read: ", "cache write: ",
    // "out: " and the compact count of each count present and at least 1.
    [[nodiscard]] static QStringList boxedParts(const TurnCost &cost, bool showsTokens);
    [[nodiscard]] static QString boxedHelp(const TurnCost &cost, bool isTurnTotal);
    // "HH:mm" (or "HH:mm:ss"), with "MMM d, " in front on another day than `nowSecs`;
    // always 24-hour with English month names, whatever the user's locale.
    [[nodiscard]] static QString timeText(double dateSecs, double nowSecs, bool includesSeconds);
    // "Worked for", "Interrupted after" or "Failed after", then the duration or "<1s".
    [[nodiscard]] static QString workedText(qint64 workedMs, std::optional<ChatItemTurnOutcome> outcome);
    // Whole seconds: "42s", "1m 05s", "2h 03m", "3d 4h".
    [[nodiscard]] static QString durationText(double seconds);
    // One-line turn cost: "in 1k · out 200 · c_read 3k · c_write 12 · $0.05".
    [[nodiscard]] static QString turnCostText(const TurnCost &cost);
    [[nodiscard]] static QString turnCostHelp(const TurnCost &cost);
    // The date in the user's locale, long date and time (the hover help of a time).
    [[nodiscard]] static QString fullDateText(double dateSecs);

    // A painted caption: pieces of text placed in the caption's own coordinates.
    struct Piece
    {
        QString text;
        QRectF rect;
        bool isSecondary = false; // else tertiary
        QString help;
        // A time's help, the full date, is formatted when asked for (helpAt), not at
        // every layout.
        std::optional<double> helpDate;
    };
    struct Layout
    {
        QList<Piece> pieces;
        std::optional<double> ruleY; // the boxed form's hairline
        double width = 0;
        double height = 0;
        [[nodiscard]] bool isEmpty() const { return height <= 0; }
    };
    [[nodiscard]] Layout layout(double width, const QFont &font, double nowSecs) const;
    static void paint(QPainter &painter, QPointF origin, const Layout &layout, bool isDark);
    // The hover help of the piece under a point in caption coordinates (a time's: its
    // full date).
    [[nodiscard]] static QString helpAt(const Layout &layout, QPointF point);

    bool operator==(const TurnCostCaption &) const = default;
};

// "Saved copy from " and the time of day in the user's locale.
namespace SavedCopyCaption {
[[nodiscard]] QString text(double savedAtSecs);
}

} // namespace halvery

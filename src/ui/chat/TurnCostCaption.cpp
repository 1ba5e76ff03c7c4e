/*
 * Turns a cost record into placed pieces of text, paints them and finds the help under a point.
 * layout() picks the form in a fixed order: a set `turn` wins, then `isBoxed`, then a bare `cost`.
 * The Layout it returns is all that paint() and helpAt() read, so both need the one that is on
 * screen. paint() sets no font of its own: the painter must already carry the font layout()
 * measured with, or texts and rects drift apart.
 */
#include "ui/chat/TurnCostCaption.h"

#include "store/session/ChatTimeText.h"
#include "store/subagents/SubagentRunText.h"

#include "ui/stats/SessionStats.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {

constexpr double kTurnSpacing = 8;
constexpr double kBoxedSpacing = 12;
constexpr double kBoxedTop = 2;
constexpr double kRuleGap = 6;
// Part of the piece it leads, so the dot counts in that piece's measured width and its hover area.
const QString kDot = QStringLiteral("\u00B7 ");

QDateTime localDate(double secs)
{
    // Rounds to the nearest millisecond instead of cutting off: 1.0006 s becomes 1001 ms. The
    // result is in local time.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(secs * 1000.0)));
}

} // namespace

QString TurnCostCaption::dollarText(double usd)
{
    return SessionStats::costText(usd);
}

QStringList TurnCostCaption::boxedParts(const TurnCost &cost, bool showsTokens)
{
    // The dollar text stays first, whatever follows: layout() drops it with mid(1) to get the
    // token counts alone.
    QStringList parts { dollarText(cost.totalUsd) };
    if (!showsTokens)
        return parts;
    const auto add = [&parts](const char *label, const std::optional<qint64> &count) {
        if (count && *count >= 1)
            parts << QString::fromLatin1(label) + QStringLiteral(": ") + SessionStats::tokenText(*count);
    };
    add("in", cost.inputTokens);
    add("cache read", cost.cacheReadTokens);
    add("cache write", cost.cacheWriteTokens);
    add("out", cost.outputTokens);
    return parts;
}

QString TurnCostCaption::boxedHelp(const TurnCost &cost, bool isTurnTotal)
{
    return QStringList { isTurnTotal ? QStringLiteral("Cost of this turn") : QStringLiteral("Cost of these calls"),
        QStringLiteral("in + cache read: ") + dollarText(cost.contextUsd),
        QStringLiteral("cache write: ") + dollarText(cost.cacheWriteUsd),
        QStringLiteral("out: ") + dollarText(cost.outputUsd) }
        .join(u'\n');
}

QString TurnCostCaption::timeText(double dateSecs, double nowSecs, bool includesSeconds)
{
    return ChatTimeText::timeText(dateSecs, nowSecs, includesSeconds);
}

QString TurnCostCaption::durationText(double seconds)
{
    return SubagentRunText::durationText(seconds);
}

QString TurnCostCaption::workedText(qint64 workedMs, std::optional<ChatItemTurnOutcome> outcome)
{
    // A missing outcome equals neither case below and so reads "Worked for".
    QString prefix = QStringLiteral("Worked for");
    if (outcome == ChatItemTurnOutcome::interrupted)
        prefix = QStringLiteral("Interrupted after");
    else if (outcome == ChatItemTurnOutcome::failed)
        prefix = QStringLiteral("Failed after");
    // The comparison uses the fraction: 999 ms gives 0.999 and reads "<1s", while 1000 ms gives 1
    // and goes to durationText().
    const double seconds = double(workedMs) / 1000.0;
    return prefix + u' ' + (seconds >= 1 ? durationText(seconds) : QStringLiteral("<1s"));
}

QString TurnCostCaption::turnCostText(const TurnCost &cost)
{
    QStringList pieces;
    const auto add = [&pieces](const char *label, const std::optional<qint64> &count) {
        if (count && *count >= 1)
            pieces << QString::fromLatin1(label) + u' ' + SessionStats::tokenText(*count);
    };
    add("in", cost.inputTokens);
    add("out", cost.outputTokens);
    add("c_read", cost.cacheReadTokens);
    add("c_write", cost.cacheWriteTokens);
    // The total closes the line, so where layout() elides on the right it is the first part to go;
    // the help still gives the cost split.
    pieces << dollarText(cost.totalUsd);
    return pieces.join(QStringLiteral(" \u00B7 "));
}

QString TurnCostCaption::turnCostHelp(const TurnCost &cost)
{
    return QStringList { QStringLiteral("Cost of this turn"), QStringLiteral("in: uncached input tokens"),
        QStringLiteral("c_read: tokens read from the prompt cache"),
        QStringLiteral("in + c_read cost ") + dollarText(cost.contextUsd),
        QStringLiteral("c_write: tokens written to the prompt cache, ") + dollarText(cost.cacheWriteUsd),
        QStringLiteral("out: output tokens, ") + dollarText(cost.outputUsd) }
        .join(u'\n');
}

QString TurnCostCaption::fullDateText(double dateSecs)
{
    const QDateTime date = localDate(dateSecs);
    // Only the date follows the locale's long format; the time keeps a fixed 24-hour pattern with
    // seconds.
    return QLocale().toString(date.date(), QLocale::LongFormat) + u' '
        + QLocale().toString(date.time(), QStringLiteral("HH:mm:ss"));
}

TurnCostCaption::Layout TurnCostCaption::layout(double width, const QFont &font, double nowSecs) const
{
    Layout result;
    result.width = width;
    const QFontMetricsF metrics(font);
    // Rounded up so that a line fills whole units and its height never falls below the font's.
    const double lineHeight = std::ceil(metrics.height());
    // Each rect is exactly as wide as its text, so callers elide the text before they make the
    // piece.
    const auto fixedPiece = [&](const QString &text, double x, double y, bool secondary, const QString &help) {
        return Piece { text, QRectF(x, y, metrics.horizontalAdvance(text), lineHeight), secondary, help, {} };
    };
    const auto timePiece = [&](const QString &text, double x, double y, double dateSecs) {
        Piece piece = fixedPiece(text, x, y, false, {});
        piece.helpDate = dateSecs;
        return piece;
    };

    if (turn) {
        double x = 0;
        Piece worked = fixedPiece(workedText(turn->workedMs, turn->outcome), x, 0, false, {});
        x = worked.rect.right() + kTurnSpacing;
        result.pieces << worked;
        // Measured at x 0 before the cost is placed, because the cost gets only the room that the
        // time leaves; it is moved into place further down.
        const Piece time = timePiece(kDot + timeText(turn->date, nowSecs, false), 0, 0, turn->date);
        if (turn->cost) {
            const QString full = kDot + (showsTokens ? turnCostText(*turn->cost) : dollarText(turn->cost->totalUsd));
            // With a width of 300, a worked text 100 wide and a time 40 wide, x is 108 and the
            // cost gets 300 - 108 - 8 - 40 = 144. The clamp covers a line that those two already
            // fill.
            const double room = std::max(0.0, width - x - kTurnSpacing - time.rect.width());
            const QString shown = metrics.elidedText(full, Qt::ElideRight, room);
            Piece costPiece = fixedPiece(shown, x, 0, false, turnCostHelp(*turn->cost));
            x = costPiece.rect.right() + kTurnSpacing;
            result.pieces << costPiece;
        }
        Piece placed = time;
        placed.rect.moveLeft(x);
        result.pieces << placed;
        result.height = lineHeight;
        return result;
    }

    if (isBoxed) {
        result.ruleY = kBoxedTop;
        // The text starts below the 1-high rule and its gap: 2 + 1 + 6 = 9.
        const double y = kBoxedTop + 1 + kRuleGap;
        std::optional<Piece> time;
        if (date)
            time = timePiece(timeText(*date, nowSecs, false), 0, y, *date);
        // The spacing is reserved only along with a time; without one the cost may use the full
        // width.
        const double timeWidth = time ? time->rect.width() + kBoxedSpacing : 0;
        if (cost) {
            QStringList help { boxedHelp(*cost, isTurnTotal) };
            if (showsTokens) {
                // The counts go into the help even when they are painted too, so they stay
                // reachable when the text below falls back to dollars.
                const QStringList tokens = boxedParts(*cost, true).mid(1);
                if (!tokens.isEmpty())
                    help << tokens.join(QStringLiteral(", "));
            }
            if (turnTotal)
                help << QStringLiteral("Turn total: ") + dollarText(turnTotal->totalUsd);
            // The counts are shown in full or not at all. At width 200 with a time 40 wide, 52 is
            // reserved, so a text wider than 148 shrinks to the dollar amount.
            QString text = boxedParts(*cost, showsTokens).join(QStringLiteral("   "));
            if (metrics.horizontalAdvance(text) + timeWidth > width)
                text = dollarText(cost->totalUsd);
            result.pieces << fixedPiece(text, 0, y, true, help.join(u'\n'));
        }
        if (time) {
            // Aligned to the right edge, but never pushed left of 0 when the time is wider than
            // the caption.
            time->rect.moveLeft(std::max(0.0, width - time->rect.width()));
            result.pieces << *time;
        }
        result.height = result.pieces.isEmpty() ? y - kRuleGap : y + lineHeight;
        return result;
    }

    if (cost) {
        const QString full = showsTokens ? turnCostText(*cost) : dollarText(cost->totalUsd);
        result.pieces << fixedPiece(metrics.elidedText(full, Qt::ElideRight, width), 0, 0, false, turnCostHelp(*cost));
        result.height = lineHeight;
    }
    // With nothing to show the height is still 0, which isEmpty() reports and paint() takes as a
    // reason to draw nothing.
    return result;
}

void TurnCostCaption::paint(QPainter &painter, QPointF origin, const Layout &layout, bool isDark)
{
    if (layout.isEmpty())
        return;
    painter.save();
    painter.translate(origin);
    if (layout.ruleY)
        painter.fillRect(QRectF(0, *layout.ruleY, layout.width, 1), AppPalette::color(PaletteColor::hairline, isDark));
    const QFontMetricsF metrics(painter.font());
    for (const Piece &piece : layout.pieces) {
        painter.setPen(
            AppPalette::system(piece.isSecondary ? SystemColor::secondaryLabel : SystemColor::tertiaryLabel, isDark));
        // drawText() takes the baseline, not the top edge, hence the added ascent.
        painter.drawText(QPointF(piece.rect.left(), piece.rect.top() + metrics.ascent()), piece.text);
    }
    painter.restore();
}

QString TurnCostCaption::helpAt(const Layout &layout, QPointF point)
{
    for (const Piece &piece : layout.pieces) {
        if (piece.rect.contains(point))
            return piece.helpDate ? fullDateText(*piece.helpDate) : piece.help;
    }
    // Points in the gaps between pieces, or outside them, have no help.
    return {};
}

QString SavedCopyCaption::text(double savedAtSecs)
{
    return QStringLiteral("Saved copy from %1")
        .arg(QLocale().toString(localDate(savedAtSecs).time(), QLocale::ShortFormat));
}

} // namespace halvery

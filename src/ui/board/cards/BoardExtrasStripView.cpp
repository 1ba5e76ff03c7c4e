/*
 * Lays out one header row per extra and, under the open row, that extra's card. A press works out
 * the new open slot, keeps it in the view, writes it through the setter and asks for a new layout,
 * which reads it back. The setter installed here writes to a process-wide table keyed by the
 * drawing context's id, and the factory seeds each new view from that table, so an open row
 * outlives the view object.
 */
#include "ui/board/cards/BoardExtrasStripView.h"

#include "ui/board/cards/ExtraResultRow.h"
#include "ui/board/cards/SideCardPaint.h"
#include "ui/board/cards/ThreadCard.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/Symbols.h"

#include <QtCore/QHash>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

namespace {

// The open row of each session's strip, kept by the list across rebuilt rows.
QHash<QString, BoardExtraSlot> &openSlots()
{
    // Holds only sessions with an open row: closing removes the key. No lock guards it, so callers
    // must stay on one thread.
    static QHash<QString, BoardExtraSlot> slots;
    return slots;
}

} // namespace

BoardExtrasStripView::BoardExtrasStripView(
    BoardListExtrasStrip strip, const BoardCellEnvironment &environment, BoardElementChanged changed, OpenSetter setOpen)
    : SideCardElement(environment, std::move(changed))
    , m_strip(std::move(strip))
    , m_open(environment.openExtra)
    , m_setOpen(std::move(setOpen))
{
}

QString BoardExtrasStripView::accessibilityLabel(const BoardExtraStripRow &row, bool isOpen)
{
    return (isOpen ? QStringLiteral("Hide ") : QStringLiteral("Show ")) + row.title;
}

std::optional<BoardExtraSlot> BoardExtrasStripView::pressed(std::optional<BoardExtraSlot> open, BoardExtraSlot slot)
{
    // Keeps at most one row open: with threads open, pressing threads gives none, while pressing
    // tidy gives tidy.
    if (open == slot)
        return std::nullopt;
    return slot;
}

std::optional<BoardExtraSlot> BoardExtrasStripView::openSlot(const QString &sessionID)
{
    const auto found = openSlots().constFind(sessionID);
    // The slot is copied out, because a later insert or remove can invalidate the iterator.
    return found == openSlots().cend() ? std::nullopt : std::optional<BoardExtraSlot>(*found);
}

void BoardExtrasStripView::install()
{
    BoardElements::install(BoardElements::kindOf<BoardListExtrasStrip>,
        [](const BoardListEntry &entry, const BoardCellEnvironment &environment, BoardElementChanged changed) {
            BoardCellEnvironment withOpen = environment;
            const QString id = environment.draw.id;
            // A slot already set in the environment wins; the table is asked only when there is
            // none.
            if (!withOpen.openExtra)
                withOpen.openExtra = openSlot(id);
            return std::make_unique<BoardExtrasStripView>(*entry.as<BoardListExtrasStrip>(), withOpen, changed,
                [id](std::optional<BoardExtraSlot> slot) {
                    if (slot)
                        openSlots().insert(id, *slot);
                    else
                        openSlots().remove(id);
                });
        });
}

double BoardExtrasStripView::build(BoardBlockPaint &paint, double width)
{
    const QList<BoardExtraStripRow> rows = BoardExtrasStrip::rows(m_strip.extras, m_strip.topThreads);
    const QFont titleFont = paint.env.typography.font(TextStyle::callout, FontWeight::semibold);
    const QFont detailFont = paint.env.typography.font(TextStyle::callout);
    const QFontMetricsF tm(titleFont);
    const QFontMetricsF dm(detailFont);
    const std::function<void()> changed = relayoutLater();
    double y = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const BoardExtraStripRow &row = rows.at(i);
        if (i > 0)
            y += kSpacing;
        const bool isOpen = m_open == row.slot;
        // With a 32-high first row the centre is 16, so its chevron spans 10 to 22; if that row is
        // closed, the next one starts at 32 + 6 = 38.
        const double rowHeight = std::max(kRowMinimumHeight, tm.height());
        const double centre = y + rowHeight / 2;
        double x = 0;
        const QRectF chevron(x, centre - 6, 12, 12);
        paint.layout.paintStep([chevron, isOpen, tint = paint.tertiary](QPainter &painter) {
            DisclosureChevron::paint(painter, chevron, isOpen, true, tint);
        });
        x += 12 + 6;
        const QRectF icon(x, centre - 6.5, 13, 13);
        paint.layout.paintStep([icon, symbol = SideCard::commandSymbol(row.command), ink = paint.secondary](QPainter &painter) {
            Symbols::paint(painter, icon, symbol, ink);
        });
        x += 13 + 6;
        const double titleWidth = tm.horizontalAdvance(row.title);
        // drawText takes a baseline, hence the top of the centred text plus the ascent.
        paint.layout.paintStep([at = QPointF(x, centre - tm.height() / 2 + tm.ascent()), title = row.title, titleFont,
                                   ink = paint.ink](QPainter &painter) {
            painter.setFont(titleFont);
            painter.setPen(ink);
            painter.drawText(at, title);
        });
        paint.layout.shows(row.title);
        x += titleWidth + 6;
        // The gist gets what the title leaves: at width 300 and a title 80 wide, x is 37 + 80 + 6
        // = 123, leaving 177. The floor of 0 covers a title wider than the row.
        const QString detail = dm.elidedText(row.detail, Qt::ElideRight, std::max(0.0, width - x));
        paint.layout.paintStep([at = QPointF(x, centre - dm.height() / 2 + dm.ascent()), detail, detailFont,
                                   ink = paint.secondary](QPainter &painter) {
            painter.setFont(detailFont);
            painter.setPen(ink);
            painter.drawText(at, detail);
        });
        // Reports the full gist, not the elided text that is painted.
        paint.layout.shows(row.detail);
        const BoardExtraSlot slot = row.slot;
        const std::optional<BoardExtraSlot> open = m_open;
        // Turns null when the context object is destroyed, which the handler takes as the sign
        // that `this` is gone too.
        QPointer<QObject> alive(&m_context);
        paint.layout.target(
            QRectF(0, y, width, rowHeight),
            [alive, this, open, slot] {
                if (!alive)
                    return;
                // The new slot is stored before relayout, since build picks the open row from it.
                m_open = pressed(open, slot);
                if (m_setOpen)
                    m_setOpen(m_open);
                relayout();
            },
            QString(), accessibilityLabel(row, isOpen));
        y += rowHeight;
        if (!isOpen)
            continue;
        // Separates the row from its card only; the gap before the next row is added at the loop's
        // top, so nothing trails the last card.
        y += kSpacing;
        if (row.slot == BoardExtraSlot::threads)
            y += ThreadStack::layOut(paint, QPointF(0, y), width, m_strip.topThreads, changed);
        else if (m_strip.extras && m_strip.extras->tidy)
            y += ExtraResultRow::layOut(paint, QPointF(0, y), width, ExtraKind::tidy(), *m_strip.extras->tidy);
    }
    return y;
}

} // namespace halvery

/*
 * Turns one routine value into the texts, identifiers and pixels of a sidebar row. The texts build
 * on title() and caption(), so what is painted and what a screen reader hears come from the same
 * source. paint() works from both ends: the chevron takes the left edge, the badge the right, and
 * the caption and title share what remains. The routine is a borrowed pointer, and a null one
 * gives empty texts and paints nothing.
 */
#include "ui/routines/RoutineRow.h"

#include "store/routines/RoutineText.h"
#include "store/sidebar/SessionRowText.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/status/StatusBadge.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

namespace halvery {

namespace {

constexpr double kBadgeBox = 16;

// Text wider than `r` ends in an ellipsis, and a rectangle with no width draws nothing. The
// painter keeps the font and pen set here.
void drawText(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &color)
{
    if (r.width() <= 0)
        return;
    p.setFont(font);
    p.setPen(color);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, r.width()));
}

} // namespace

QString RoutineRow::title() const
{
    return routine ? RoutineText::shownName(*routine) : QString();
}

// An error hides the caption by state, so a broken routine does not also show its next run.
std::optional<RoutineCaption> RoutineRow::caption() const
{
    if (!routine)
        return std::nullopt;
    if (routine->error)
        return RoutineCaption { RoutineText::shownError(*routine->error), false };
    return RoutineText::caption(*routine, nowMs);
}

QString RoutineRow::accessibilityLabel() const
{
    if (const auto c = caption())
        return title() + QStringLiteral(", ") + c->text;
    return title();
}

QString RoutineRow::foldLabel() const
{
    return (isOpen ? QStringLiteral("Hide sessions of ") : QStringLiteral("Show sessions of ")) + title();
}

QString RoutineRow::foldIdentifier() const
{
    return QStringLiteral("sidebar.routineFold.") + (routine ? routine->id : QString());
}

QString RoutineRow::rowIdentifier() const
{
    return QStringLiteral("sidebar.routine.") + (routine ? routine->id : QString());
}

// The taller of the fold line and the padded text wins: a body line of 17 needs 5 + 17 + 5 = 27
// points unless the fold line is higher.
double RoutineRow::height(const SidebarRowPainter::Metrics &metrics)
{
    return std::max(metrics.foldLineHeight(), kPaddingY + metrics.bodyLine + kPaddingY);
}

// As tall as the row, so the fold can be hit above and below the glyph. In a card whose left edge
// is 0 it spans 10 to 26.
QRectF RoutineRow::chevronRect(const QRectF &rect) const
{
    return { rect.left() + leadingInset(isInCard), rect.top(), kChevronWidth, rect.height() };
}

void RoutineRow::paint(QPainter &p, const QRectF &rect, const SidebarRowPainter::RowState &state,
    const SidebarRowPainter::Metrics &metrics) const
{
    if (!routine)
        return;
    const bool dark = state.isDark;
    const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, dark);
    const QRectF chevron = chevronRect(rect);
    DisclosureChevron::paint(p, chevron, isOpen, true, secondary);

    double x = chevron.right() + kSpacing;
    double end = rect.right() - trailingInset(isInCard);
    // showsBadge() has checked both pointers' worth of state, so the two dereferences below hold.
    if (showsBadge()) {
        // The badge sits centred in a 16-point frame with 8 points after it.
        const StatusBadge badge(*attention, *attentionLight, StatusBadge::Style::compact);
        const QSizeF size = badge.indicatorSize();
        const double frameRight = end - 8;
        // With `end` at 290 the frame spans 266 to 282. An indicator 8 points wide starts at 270,
        // and the text must then stop at 258.
        const QRectF box(frameRight - kBadgeBox + (kBadgeBox - size.width()) / 2, rect.center().y() - size.height() / 2,
            size.width(), size.height());
        StatusBadge::Motion motion;
        motion.elapsedMs = state.pulseMs;
        motion.animate = state.animate;
        badge.paint(p, box, metrics.caption, dark, motion);
        end = frameRight - kBadgeBox - kSpacing;
    }

    // The caption keeps its width; the title gives way first.
    const QString name = title();
    const std::optional<RoutineCaption> c = caption();
    const double room = std::max(0.0, end - x);
    double captionW = 0;
    // The spare point keeps rounding from eliding a text that just fits.
    if (c)
        captionW = std::min(room, QFontMetricsF(metrics.caption).horizontalAdvance(c->text) + 1);
    // With 200 points of room and a caption of 80, the title gets at most 200 - 80 - 8 = 112. A
    // caption that fills the room leaves the title 0.
    const double titleW
        = std::min(QFontMetricsF(metrics.body).horizontalAdvance(name) + 1, std::max(0.0, room - (c ? captionW + kSpacing : 0)));
    const QRectF line(x, rect.top(), titleW, rect.height());
    drawText(p, line, name, metrics.body, AppPalette::system(SystemColor::label, dark));
    if (c) {
        const QColor ink = c->isError ? AppPalette::color(PaletteColor::errorText, dark) : secondary;
        // Without a visible title the gap goes too, so the caption starts where the title would
        // have.
        drawText(p, QRectF(x + titleW + (titleW > 0 ? kSpacing : 0), rect.top(), captionW, rect.height()), c->text,
            metrics.caption, ink);
    }
}

} // namespace halvery

/*
 * Gives the sidebar's fold animation its curve and length, and paints the card behind an open
 * routine row by row. Each row paints its own slice, chosen by its segment, so rect() and the
 * corner radii must agree for the slices to join into one shape.
 */
#include "ui/sidebar/SidebarFolderChrome.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace SidebarFolderChrome {

QEasingCurve foldEasing()
{
    // Response 0.5 s with damping 0.85 settles like an ease-out with a soft tail.
    return QEasingCurve(QEasingCurve::OutCubic);
}

// An unanimated fold takes 0 without asking the look; otherwise the look has the last word on the
// 500 ms.
int foldDuration(bool animated)
{
    return animated ? AppLook::current().animationDuration(kFoldDurationMs) : 0;
}

} // namespace SidebarFolderChrome

QRectF SidebarCardBackground::rect(const QRectF &row) const
{
    switch (segment) {
    case SidebarCardSegment::none:
        return {};
    case SidebarCardSegment::top:
    case SidebarCardSegment::middle:
        // With a gap of 2, a row 30 high paints 32, so the fill runs on to the next slice.
        return row.adjusted(0, 0, 0, gapBelow);
    case SidebarCardSegment::bottom:
    case SidebarCardSegment::single:
        return row;
    }
    return {};
}

void SidebarCardBackground::paint(QPainter &painter, const QRectF &row, bool isDark) const
{
    const QRectF r = rect(row);
    // A `none` segment yields an empty rectangle and stops here, before the painter is touched.
    if (r.isEmpty())
        return;
    const bool roundTop = segment == SidebarCardSegment::top || segment == SidebarCardSegment::single;
    const bool roundBottom = segment == SidebarCardSegment::bottom || segment == SidebarCardSegment::single;
    // Half the height caps the radius: a single row 12 high gets corners of 6, not 10, so its
    // upper and lower arcs meet instead of crossing.
    const double top = roundTop ? std::min(kRadius, r.height() / 2) : 0;
    const double bottom = roundBottom ? std::min(kRadius, r.height() / 2) : 0;

    QPainterPath path;
    path.moveTo(r.left() + top, r.top());
    path.lineTo(r.right() - top, r.top());
    // Qt measures arc angles counter-clockwise from three o'clock, so the sweep of -90 follows the
    // outline clockwise from the top edge to the right one.
    if (top > 0)
        path.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    path.lineTo(r.right(), r.bottom() - bottom);
    if (bottom > 0)
        path.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0, -90);
    path.lineTo(r.left() + bottom, r.bottom());
    if (bottom > 0)
        path.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    path.lineTo(r.left(), r.top() + top);
    if (top > 0)
        path.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    path.closeSubpath();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, AppPalette::color(PaletteColor::cardFill, isDark));
    painter.restore();
}

} // namespace halvery

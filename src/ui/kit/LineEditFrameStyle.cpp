#include "ui/kit/LineEditFrameStyle.h"

#include "ui/kit/WholePixelShift.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace halvery {

namespace {

// Columns at each end left to the base style: the rounded corners, the ends
// of the focus ring and of the shadow line, and a column to spare.
constexpr int kEndColumns = 5;
// Rows the frame's strokes take at the top and bottom.
constexpr int kMinimumRows = 6;

// What Fusion strokes a line edit's frame with, outermost first.
QColor outlineColor(const QPalette &palette)
{
    return palette.window().color().darker(140);
}

QColor focusOutlineColor(const QPalette &palette)
{
    QColor color = palette.highlight().color().darker(125);
    if (color.value() > 160)
        color.setHsl(color.hue(), color.saturation(), 160);
    return color;
}

} // namespace

LineEditFrameStyle::LineEditFrameStyle(QStyle *base)
    : QProxyStyle(base)
{
}

void installLineEditFrameStyle()
{
    if (!qobject_cast<LineEditFrameStyle *>(QApplication::style()))
        QApplication::setStyle(new LineEditFrameStyle(QStyleFactory::create(QApplication::style()->name())));
}

void LineEditFrameStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    static const QString fusion = QStringLiteral("fusion");
    const QRect r = option ? option->rect : QRect();
    const bool fast = element == PE_FrameLineEdit && painter && painter->paintEngine()
        && painter->paintEngine()->type() == QPaintEngine::Raster
        && painter->compositionMode() == QPainter::CompositionMode_SourceOver && painter->opacity() == 1.0
        && isWholePixelShift(painter->deviceTransform()) && r.width() > 2 * kEndColumns && r.height() >= kMinimumRows
        && option->palette.window().style() == Qt::SolidPattern
        && baseStyle()->name().compare(fusion, Qt::CaseInsensitive) == 0;
    if (!fast) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The ends as the base style draws them.
    for (const QRect ends : { QRect(r.left(), r.top(), kEndColumns, r.height()),
             QRect(r.right() - kEndColumns + 1, r.top(), kEndColumns, r.height()) }) {
        painter->save();
        painter->setClipRect(ends, Qt::IntersectClip);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        painter->restore();
    }
    // The middle: each stroke covers whole pixels of its row; blended in the
    // order the base style strokes them.
    const int left = r.left() + kEndColumns;
    const int width = r.width() - 2 * kEndColumns;
    const auto row = [&](int y, const QColor &color) { painter->fillRect(QRect(left, y, width, 1), color); };
    const bool focused = option->state & State_HasFocus;
    const QColor outline = focused ? focusOutlineColor(option->palette) : outlineColor(option->palette);
    row(r.top(), outline);
    row(r.bottom(), outline);
    if (focused) {
        QColor ring = outline;
        ring.setAlpha(40);
        row(r.top() + 1, ring);
        row(r.bottom() - 1, ring);
    }
    row(r.top() + 1, QColor(0, 0, 0, 18)); // the shadow under the top edge
}

} // namespace halvery

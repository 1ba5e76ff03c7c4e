/*
 * Draws a small disc with a symbol inside a larger square widget that takes the clicks. Both sizes
 * come from the shared metrics, and placeFace and faceRect convert between the square and the disc
 * centred in it. Colours are looked up on each paint, so a change of look or fill needs only a
 * repaint.
 */
#include "ui/composer/RoundButton.h"

#include "ui/composer/ComposerMetrics.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace {

const ComposerMetrics &metrics()
{
    return ComposerMetrics::desktop();
}

} // namespace

RoundButton::RoundButton(QString symbol, QWidget *parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    const int side = int(metrics().roundButtonHitSide);
    // The size is fixed because faceRect and placeFace both assume a square of the hit side.
    setFixedSize(side, side);
}

void RoundButton::setFill(std::function<std::optional<QColor>()> fill)
{
    m_fill = std::move(fill);
    update();
}

void RoundButton::placeFace(const QRectF &face)
{
    const double side = metrics().roundButtonHitSide;
    // With a 44 px square and a 28 px disc, a face at (100, 50) has its centre at (114, 64), so
    // the widget moves to (92, 42); faceRect then starts at (8, 8), which puts the disc back at
    // (100, 50).
    move(int(std::round(face.center().x() - side / 2)), int(std::round(face.center().y() - side / 2)));
}

QRectF RoundButton::faceRect() const
{
    const double size = metrics().roundButtonSize;
    return QRectF((width() - size) / 2, (height() - size) / 2, size, size);
}

double RoundButton::faceOpacity() const
{
    if (!isEnabled())
        return 0.4;
    return isDown() ? 0.7 : 1.0;
}

QSize RoundButton::sizeHint() const
{
    const int side = int(metrics().roundButtonHitSide);
    return { side, side };
}

bool RoundButton::hitButton(const QPoint &pos) const
{
    // The whole 44-px square: the disc grown evenly to the hit side.
    return rect().contains(pos);
}

void RoundButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(faceOpacity());
    const bool isDark = AppLook::current().isDark();
    // Both a missing function and one that returns no colour lead to the grey disc.
    const std::optional<QColor> fill = m_fill ? m_fill() : std::nullopt;
    QColor disc;
    QColor mark;
    if (fill) {
        disc = *fill;
        mark = AppPalette::color(PaletteColor::onColor, isDark);
    } else {
        disc = AppPalette::system(SystemColor::secondaryLabel, isDark);
        disc.setAlphaF(0.18);
        mark = AppPalette::system(SystemColor::label, isDark);
    }
    const QRectF face = faceRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc);
    painter.drawEllipse(face);
    // The symbol at the 13-pt semibold size: about 13 px high.
    const double glyph = metrics().roundButtonFontSize;
    const QRectF symbolRect(face.center().x() - glyph / 2, face.center().y() - glyph / 2, glyph, glyph);
    if (m_symbol == QLatin1String("stop.fill")) {
        painter.setBrush(mark);
        // With 13 px symbols the inset of 1.5 px a side leaves a 10 px square.
        painter.drawRoundedRect(symbolRect.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    } else {
        Symbols::paint(painter, symbolRect, m_symbol, mark);
    }
}

} // namespace halvery

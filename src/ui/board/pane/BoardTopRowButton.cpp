/*
 * Draws a flat button of a glyph with an optional title, which can be tinted as active or show a
 * spinner in place of the glyph. The setters store a state and ask for a repaint, and paintEvent()
 * draws from those fields and the current look. While running, a timer advances the spinner's
 * step; sizeHint() and paintEvent() share the same paddings, so they must change together.
 */
#include "ui/board/pane/BoardTopRowButton.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/Symbols.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QTimerEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace halvery {

namespace {
// With the 12 steps in timerEvent(), one turn takes 12 * 50 = 600 ms.
constexpr int kTopRowSpinIntervalMs = 50;
constexpr double kSpinner = 10;
} // namespace

BoardTopRowButton::BoardTopRowButton(
    QString systemImage, std::optional<QString> title, QString help, QString accessibilityLabel, QWidget *parent)
    : QAbstractButton(parent)
    , m_systemImage(std::move(systemImage))
    , m_title(std::move(title))
{
    // A click leaves the keyboard focus where it was, for example in a text field.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    if (m_title)
        setText(*m_title);
    setAccessibleName(accessibilityLabel);
    setHelp(help);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

void BoardTopRowButton::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    update();
}

void BoardTopRowButton::setRunning(bool running)
{
    // The top row sets this at each refresh; without the early return, a running spinner's timer
    // would be started anew every time and its next step delayed.
    if (m_running == running)
        return;
    m_running = running;
    if (running)
        m_spin.start(kTopRowSpinIntervalMs, this);
    else if (!running)
        m_spin.stop();
    update();
}

void BoardTopRowButton::setHelp(const QString &help, const QString &helpID)
{
    m_help = help;
    setToolTip(help);
    hoverHelp(this, help, helpID);
}

QFont BoardTopRowButton::labelFont() const
{
    return appFont(TextStyle::callout);
}

QSize BoardTopRowButton::sizeHint() const
{
    if (!m_title)
        return QSize(kGlyphFrame, kHeight);
    const QFontMetricsF fm(labelFont());
    // Rounded up to whole pixels below, so the text rectangle in paintEvent() is never narrower
    // than the measured title.
    const double width = kSidePadding + kGlyphSize + kGap + fm.horizontalAdvance(*m_title) + kSidePadding;
    return QSize(int(std::ceil(width)), kHeight);
}

void BoardTopRowButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    // A look without a valid accent falls back to the palette's blue.
    const QColor tint = AppLook::current().accent().isValid() ? AppLook::current().accent()
                                                               : AppPalette::color(PaletteColor::accentBlue, dark);
    if (m_active) {
        QColor ground = tint;
        ground.setAlphaF(0.12);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, ground);
    }
    QColor ink = m_active ? tint : AppPalette::system(SystemColor::secondaryLabel, dark);
    // Set after the active ground is filled, so a disabled or pressed state fades the glyph and
    // title but not the ground.
    p.setOpacity(KitButton::labelOpacity(KitButton::Look::glyph, isEnabled(), isDown()));
    const double glyphX = m_title ? kSidePadding : (width() - kGlyphSize) / 2.0;
    const QRectF glyph(glyphX, (height() - kGlyphSize) / 2.0, kGlyphSize, kGlyphSize);
    if (m_running) {
        // The glyph keeps its place, hidden; the spinner turns over it.
        const QRectF ring(glyph.center().x() - kSpinner / 2, glyph.center().y() - kSpinner / 2, kSpinner, kSpinner);
        p.setPen(QPen(ink, 1.4, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, counterclockwise from three o'clock, so the
        // minus sign turns the spinner clockwise. Step 3 starts at -3 * 30 * 16 = -1440, which is
        // -90 degrees or six o'clock; the arc covers 270 degrees and leaves a quarter open.
        p.drawArc(ring, -m_spinStep * 30 * 16, 270 * 16);
    } else {
        Symbols::paint(p, glyph, m_systemImage, ink);
    }
    if (m_title) {
        p.setFont(labelFont());
        p.setPen(ink);
        const QRectF textRect(glyph.right() + kGap, 0, width() - glyph.right() - kGap - kSidePadding, height());
        p.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, *m_title);
    }
}

void BoardTopRowButton::timerEvent(QTimerEvent *event)
{
    // QAbstractButton runs timers of its own, so events with another id must reach the base class.
    if (event->timerId() != m_spin.timerId())
        return QAbstractButton::timerEvent(event);
    // Step 12 would be a full 360 degrees, so wrapping to 0 shows no jump. Stopping keeps the
    // step, and the next run goes on from there.
    m_spinStep = (m_spinStep + 1) % 12;
    update();
}

void BoardTopRowButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The opacity of glyph and title depends on isEnabled(), so they are drawn again when it
    // changes.
    if (event->type() == QEvent::EnabledChange)
        update();
}

} // namespace halvery

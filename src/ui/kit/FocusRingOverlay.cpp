#include "ui/kit/FocusRingOverlay.h"

#include "ui/kit/FocusRing.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFocusEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractSpinBox>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <algorithm>

namespace halvery {

namespace {

// How far the ring stands outside the widget, and its corners.
constexpr int kOutset = 3;
constexpr double kRingRadius = 6;

// Text editors show their focus with the caret; a framed line edit also has
// the style's focus frame. A frameless field (drawn inside a look of its
// own) gets the ring.
bool showsOwnFocus(const QWidget *widget)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(widget))
        return line->hasFrame();
    if (const auto *text = qobject_cast<const QTextEdit *>(widget))
        return !text->isReadOnly();
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    return qobject_cast<const QAbstractSpinBox *>(widget) != nullptr;
}

} // namespace

FocusRingOverlay::FocusRingOverlay(QWidget &window, Hooks hooks)
    : QWidget(&window)
    , m_window(&window)
    , m_hooks(std::move(hooks))
    , m_radius(kRingRadius)
{
    setObjectName(QStringLiteral("focusRingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    qApp->installEventFilter(this);
}

FocusRingOverlay::~FocusRingOverlay()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool FocusRingOverlay::drawsOwnRing(const QWidget *widget)
{
    return !widget || widget->property(kDrawsOwnRing).toBool() || showsOwnFocus(widget);
}

bool FocusRingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn: {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget || !m_window || widget->window() != m_window || widget == this)
            break;
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
        if (tabbed && m_hooks.keyboardMoved)
            m_hooks.keyboardMoved();
        const bool keyboard = tabbed
            || (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason && m_hooks.ringsShown
                && m_hooks.ringsShown());
        setTarget(keyboard && !drawsOwnRing(widget) ? widget : nullptr);
        break;
    }
    case QEvent::FocusOut: {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // A menu or another window for a moment: the ring comes back with the window.
        if (watched == m_target && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            setTarget(nullptr);
        break;
    }
    case QEvent::MouseButtonPress:
        if (m_target && watched->isWidgetType() && static_cast<QWidget *>(watched)->window() == m_window)
            setTarget(nullptr);
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (m_target && watched->isWidgetType()
            && std::any_of(
                m_chain.cbegin(), m_chain.cend(), [watched](const QPointer<QWidget> &w) { return w == watched; }))
            follow();
        break;
    default:
        break;
    }
    return false;
}

void FocusRingOverlay::setTarget(QWidget *widget)
{
    if (m_target == widget) {
        follow();
        return;
    }
    m_target = widget;
    // A widget inside a rounded frame of its own is ringed around that
    // frame, along its corners (a rectangle over a rounded field read as a
    // square frame laid on it).
    auto *frame = widget ? qobject_cast<QWidget *>(widget->property(kRingsFrame).value<QObject *>()) : nullptr;
    const bool framed = frame && frame->isAncestorOf(widget);
    m_ringed = framed ? frame : widget;
    m_radius = framed ? widget->property(kRingsFrameRadius).toDouble() + kOutset : kRingRadius;
    m_chain.clear();
    for (QWidget *w = m_ringed; w && w != m_window; w = w->parentWidget())
        m_chain.append(w);
    follow();
}

void FocusRingOverlay::follow()
{
    if (!m_target || !m_ringed || !m_window || !m_target->isVisible()) {
        hide();
        return;
    }
    // Only the part of the widget that shows: a widget half scrolled away
    // is ringed where it is seen.
    const QRect seen = m_ringed->visibleRegion().boundingRect();
    if (seen.isEmpty()) {
        hide();
        return;
    }
    const QRect inWindow(m_ringed->mapTo(m_window, seen.topLeft()), seen.size());
    const QRect ring = inWindow.adjusted(-kOutset, -kOutset, kOutset, kOutset).intersected(m_window->rect());
    setGeometry(ring);
    show();
    raise();
    update();
}

void FocusRingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor accent = AppLook::current().accent();
    paintKeyboardFocusRing(
        painter, QRectF(rect()), accent.isValid() ? accent : AppPalette::color(PaletteColor::accentBlue), m_radius);
}

} // namespace halvery

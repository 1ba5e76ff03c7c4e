/*
 * Draws running-line text buttons and adds one whose state decides whether it shows, can be
 * pressed or spins. The base button takes its size and look from its text, its style and the
 * virtual isWorking(), so the derived button changes its state and asks for a repaint. While that
 * state is working, a timer keeps the repaints coming.
 */
#include "ui/session/CaptionButtons.h"

#include "ui/kit/ButtonHelp.h"
#include "ui/kit/RunningLineLook.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDateTime>
#include <QtGui/QPainter>

namespace halvery {

RunningLineButton::RunningLineButton(const QString &title, const QString &help, TextStyle font, QWidget *parent)
    : KitButton(Look::line, parent)
    , m_style(font)
{
    setText(title);
    setToolTip(help);
    setTextStyle(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

QFont RunningLineButton::font() const
{
    return AppLook::current().typography().font(m_style);
}

QSize RunningLineButton::sizeHint() const
{
    return RunningLineLook::size(text(), font(), isWorking()).toSize();
}

void RunningLineButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    RunningLineLook::State state;
    // A working button is painted as not enabled, whatever the widget's own flag says.
    state.isEnabled = isEnabled() && !isWorking();
    state.isPressed = isDown();
    state.isHovered = underMouse();
    state.isFocused = hasFocus();
    state.isWorking = isWorking();
    state.isDark = AppLook::current().isDark();
    state.nowMs = double(QDateTime::currentMSecsSinceEpoch());
    RunningLineLook::paint(painter, QRectF(rect()), text(), font(), palette().color(foregroundRole()), state);
}

BackgroundCallsButton::BackgroundCallsButton(
    const QString &title, BackgroundButtonState state, TextStyle font, QWidget *parent)
    : RunningLineButton(title, ButtonHelpText::help(ButtonHelp::sendToBackground), font, parent)
    , m_state(state)
{
    setState(state);
}

void BackgroundCallsButton::setState(BackgroundButtonState state)
{
    m_state = state;
    setVisible(state != BackgroundButtonState::hidden);
    // While calls are being moved the button shows a spinner and takes no second press.
    setEnabled(state == BackgroundButtonState::idle);
    setAccessibleDescription(state == BackgroundButtonState::working ? QStringLiteral("Working") : QString());
    // At 50 ms the spinner gets about 20 repaints a second; in the other states the timer stops,
    // so an idle button costs nothing.
    if (state == BackgroundButtonState::working)
        m_spin.start(50, this);
    else
        m_spin.stop();
    updateGeometry();
    update();
}

void BackgroundCallsButton::timerEvent(QTimerEvent *event)
{
    // The base button runs timers of its own, so foreign ids have to reach it.
    if (event->timerId() == m_spin.timerId())
        update();
    else
        RunningLineButton::timerEvent(event);
}

} // namespace halvery

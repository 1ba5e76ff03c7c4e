#include "ui/session/CaptionButtons.h"

namespace halvery {

RunningLineButton::RunningLineButton(const QString &title, const QString &help, TextStyle font, QWidget *parent)
    : KitButton(Look::line, parent)
{
    setText(title);
    setToolTip(help);
    setTextStyle(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

BackgroundCallsButton::BackgroundCallsButton(
    const QString &title, BackgroundButtonState state, TextStyle font, QWidget *parent)
    : KitButton(Look::line, parent)
    , m_state(state)
{
    setText(title);
    setTextStyle(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setState(state);
}

void BackgroundCallsButton::setState(BackgroundButtonState state)
{
    m_state = state;
    setVisible(state != BackgroundButtonState::hidden);
    // While calls are being moved the button shows it and takes no second press.
    setEnabled(state == BackgroundButtonState::idle);
    setAccessibleDescription(state == BackgroundButtonState::working ? QStringLiteral("Working") : QString());
}

} // namespace halvery

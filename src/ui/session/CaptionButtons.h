#pragma once

// The two small text buttons of a session's caption line: the running
// line's button (send the queued message now) and the button that moves
// running calls to the background, which shows whether that is under way.

#include "ui/kit/KitButton.h"

#include "store/session/SessionStateTypes.h"

namespace halvery {

class RunningLineButton final : public KitButton
{
    Q_OBJECT
public:
    RunningLineButton(const QString &title, const QString &help, TextStyle font, QWidget *parent = nullptr);
};

class BackgroundCallsButton final : public KitButton
{
    Q_OBJECT
public:
    BackgroundCallsButton(const QString &title, BackgroundButtonState state, TextStyle font, QWidget *parent = nullptr);
    void setState(BackgroundButtonState state);
    [[nodiscard]] BackgroundButtonState state() const { return m_state; }

private:
    BackgroundButtonState m_state;
};

} // namespace halvery

#pragma once

// The two small text buttons of running lines (the composer's last-sent line, the
// session's caption line): the running line's button (send the queued message now, stop
// a turn) and the button that moves running calls to the background, which shows a
// spinner in its place while that is under way and takes no room when hidden. Both paint
// with RunningLineLook, the routine the chat's painted running lines use too.

#include "ui/kit/KitButton.h"

#include "store/session/SessionStateTypes.h"

#include <QtCore/QBasicTimer>

namespace halvery {

class RunningLineButton : public KitButton
{
    Q_OBJECT
public:
    RunningLineButton(const QString &title, const QString &help, TextStyle font, QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    [[nodiscard]] virtual bool isWorking() const { return false; }
    [[nodiscard]] QFont font() const;

private:
    TextStyle m_style;
};

class BackgroundCallsButton final : public RunningLineButton
{
    Q_OBJECT
public:
    BackgroundCallsButton(const QString &title, BackgroundButtonState state, TextStyle font, QWidget *parent = nullptr);
    void setState(BackgroundButtonState state);
    [[nodiscard]] BackgroundButtonState state() const { return m_state; }

protected:
    [[nodiscard]] bool isWorking() const override { return m_state == BackgroundButtonState::working; }
    void timerEvent(QTimerEvent *event) override;

private:
    BackgroundButtonState m_state;
    QBasicTimer m_spin;
};

} // namespace halvery

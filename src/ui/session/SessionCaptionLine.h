#pragma once

// The caption line under a session's composer: a working or queued glyph,
// the caption (an activity that shortens first, then a tail kept whole) and
// up to two controls, send-now with its key hint and background. Holds no
// state of its own: the caller sets its content on every change, and each
// control runs the action it was given. The controls take clicks within
// 44 points around them.

#include "store/session/SessionFooterCaption.h"
#include "store/session/SessionStateTypes.h"

#include <QtWidgets/QWidget>

class QAbstractButton;

#include <functional>
#include <optional>

namespace halvery {

class BackgroundCallsButton;
class Clock;
class KeyHintText;
class RunningLineButton;

struct SendNowControl
{
    QString title;
    std::function<void()> action;
};

struct BackgroundControl
{
    QString title;
    BackgroundButtonState state = BackgroundButtonState::idle;
    std::function<void()> action;
};

class SessionCaptionLine final : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHitSide = 44;

    explicit SessionCaptionLine(QWidget *parent = nullptr);

    void setContent(const SessionFooterCaption::Parts &parts, bool isWorking, bool isQueued,
        const std::optional<QString> &identifier = std::nullopt,
        const std::optional<BackgroundControl> &background = std::nullopt,
        const std::optional<SendNowControl> &sendNow = std::nullopt);

    // The working indicator pulses on the frames of this clock.
    void setPulseClock(Clock &clock);
    // The caption as drawn at the current width ("…" where the activity was cut).
    [[nodiscard]] QString shownText() const;
    [[nodiscard]] bool showsWorkingGlyph() const;
    [[nodiscard]] bool showsQueuedGlyph() const;
    [[nodiscard]] RunningLineButton *sendNowButton() const { return m_sendNow; }
    [[nodiscard]] BackgroundCallsButton *backgroundButton() const { return m_background; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    [[nodiscard]] QAbstractButton *controlNear(const QPoint &pos) const;

    class Glyph;
    class CaptionText;
    Glyph *m_glyph;
    CaptionText *m_text;
    RunningLineButton *m_sendNow;
    KeyHintText *m_sendNowHint;
    BackgroundCallsButton *m_background;
    std::function<void()> m_sendNowAction;
    std::function<void()> m_backgroundAction;
    QAbstractButton *m_pressed = nullptr;
};

} // namespace halvery

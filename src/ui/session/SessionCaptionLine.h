#pragma once

// The caption line under a session's composer: a working or queued glyph,
// the caption (an activity that shortens first, then a tail kept whole) and
// up to two controls, send-now and background, each with its key hint. Holds
// no state of its own: the caller sets its content on every change, and each
// control runs the action it was given. The controls take clicks within
// 44 points around them. Where the row is short its owner drops the key hints
// (`setShowsKeyHints`) before the caption is cut; the controls themselves
// always keep their width.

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

    // Whether the controls' key hints show (they do by default). A row too
    // short for them hides them before anything else gives way.
    void setShowsKeyHints(bool shows);
    [[nodiscard]] bool showsKeyHints() const { return m_showsKeyHints; }
    // The width the glyph and the shown controls take, the items' spacing
    // included, with or without the key hints; the caption gets the rest.
    [[nodiscard]] int controlsWidth(bool withKeyHints) const;
    // The width the whole caption text takes, uncut.
    [[nodiscard]] int captionWidth() const;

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
    void showHints();

    class Glyph;
    class CaptionText;
    Glyph *m_glyph;
    CaptionText *m_text;
    RunningLineButton *m_sendNow;
    KeyHintText *m_sendNowHint;
    BackgroundCallsButton *m_background;
    KeyHintText *m_backgroundHint;
    bool m_showsKeyHints = true;
    std::function<void()> m_sendNowAction;
    std::function<void()> m_backgroundAction;
    QAbstractButton *m_pressed = nullptr;
};

} // namespace halvery

#pragma once

// A session's prompt-cache clock: the pie and the compact minutes left
// ("4m") in the clock's colour, with the help text as hover help and the
// spoken text for accessibility. Empty (and zero wide) unless the session
// shows a clock (idle or waiting for a permission, not finished).
//
// The composer style speaks for the options row: the minutes in full
// ("4 min") in the callout font, after the last reply's time when the row
// has room for it ("14:02 · 4 min"), with "Prompt cache: " before the help
// and "Prompt " before the spoken text.
//
// Without a fixed `now` it keeps its own time: one single-shot of the clock
// to the next redraw date (each whole minute before expiry and one second
// after it), never a periodic timer. The list style is also a painter, for
// rows that draw themselves.

#include "net/Clock.h"
#include "store/session/CacheClock.h"

#include <QtWidgets/QWidget>

#include <optional>

namespace halvery {

class CacheClockView final : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool showsReplyTime READ showsReplyTime WRITE setShowsReplyTime)
public:
    enum class Style { composer, sidebar, list };

    CacheClockView(Clock &clock, Style style, QWidget *parent = nullptr);
    ~CacheClockView() override;

    void setSession(const SessionInfo &session);
    // A moment the owner refreshes; none lets the view keep its own time.
    void setNow(std::optional<double> nowMs);
    // Composer style: the last reply's time before the minutes.
    void setShowsReplyTime(bool shows);
    [[nodiscard]] bool showsReplyTime() const { return m_showsReplyTime; }

    [[nodiscard]] const std::optional<CacheClock> &clock() const { return m_clock; }
    [[nodiscard]] double drawnAtMs() const { return m_drawnAt; }
    [[nodiscard]] std::optional<QString> text() const;
    // How many times the view re-read its time (tests count redraws).
    [[nodiscard]] int redrawCount() const { return m_redraws; }
    [[nodiscard]] bool hasPendingRedraw() const { return m_timer.isActive(); }

    // The pie's side: 10 at the default text size, scaled with it.
    [[nodiscard]] static double pieSize(Style style);
    // Paints the list style's clock at the left of `rect`, vertically
    // centred; gives the width used (0 when the session shows no clock).
    static double paintList(QPainter &painter, const QRectF &rect, const SessionInfo &session, double nowMs);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void redraw();
    void schedule();

    Clock &m_clockSource;
    Style m_style;
    SessionInfo m_session;
    std::optional<CacheClock> m_clock;
    std::optional<double> m_fixedNow;
    bool m_showsReplyTime = false;
    double m_drawnAt = 0;
    int m_redraws = 0;
    TimerHandle m_timer;
};

} // namespace halvery

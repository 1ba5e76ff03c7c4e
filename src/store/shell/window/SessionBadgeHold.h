#pragma once

// Whether a window's session list shows its number badges: Ctrl held alone
// for the delay (0.25 s) shows them, so a quick shortcut does not flash
// them. Three states: idle, pending (a delay runs under the current
// generation) and shown. A delay that was reset or superseded finds its
// generation stale and ends without effect. GUI thread only.

#include "net/Clock.h"

#include <QtCore/QObject>

#include <optional>

namespace halvery {

class SessionBadgeHold : public QObject
{
    Q_OBJECT
public:
    // `clock` none: the system clock.
    explicit SessionBadgeHold(qint64 delayMs, Clock *clock = nullptr, QObject *parent = nullptr);
    ~SessionBadgeHold() override;

    [[nodiscard]] qint64 delayMs() const { return m_delayMs; }
    [[nodiscard]] bool isShown() const { return m_isShown; }
    [[nodiscard]] std::optional<qint64> pendingGeneration() const { return m_pendingGeneration; }
    [[nodiscard]] qint64 generation() const { return m_generation; }

    // Ctrl went down alone: from idle, starts a fresh delay; otherwise nothing.
    // `timestampMs` is the key event's time, kept for latency logs only.
    void commandDown(qint64 timestampMs = 0);
    // The delay of generation `generation` ended: shows the badges when it
    // is still the pending one.
    void delayElapsed(qint64 generation);
    // Back to idle; a delay still in flight becomes stale.
    void reset();

Q_SIGNALS:
    // isShown or pendingGeneration changed.
    void changed();

private:
    void setPending(std::optional<qint64> generation);

    qint64 m_delayMs;
    Clock *m_clock;
    bool m_isShown = false;
    std::optional<qint64> m_pendingGeneration;
    qint64 m_generation = 0;
    TimerHandle m_delayTask;
};

} // namespace halvery

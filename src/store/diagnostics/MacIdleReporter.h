#pragma once

// Tells every online server how long this machine's user has been idle,
// every 10 s, throttled per server: the first tick online reports; after
// that a server hears again only when a minute has passed since its last
// report and the user's last-input moment has moved by 30 s or more. A
// server seen offline starts over; a read-only server is never sent to, but
// its throttle advances as if it had been. The idle time comes from the
// desktop (IdleTimeSource); without one nothing is sent. GUI thread only.

#include "net/Clock.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <optional>

namespace halvery {

class AppStore;
class IdleTimeSource;
class ServerHub;

struct MacIdleThrottle
{
    std::optional<double> lastSentAt; // ms since 1970
    std::optional<double> lastSentInputAt; // the last-input moment that report described
    bool operator==(const MacIdleThrottle &) const = default;
};

class MacIdleReporter : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kTickMs = 10'000;
    static constexpr double kMinimumGapMs = 60'000;
    static constexpr double kInputMoveMs = 30'000;

    MacIdleReporter(IdleTimeSource &source, Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~MacIdleReporter() override;

    // Reports to `hub`'s servers from now on; the first call ticks at once
    // and starts the ticking, a later one only replaces the hub.
    void attach(ServerHub *hub);
    // One pass over the hub's servers (reads the idle time first).
    void tick();
    // The pass itself, for a known idle time.
    void report(double idleSeconds);

    [[nodiscard]] MacIdleThrottle throttle(const AppStore *store) const { return m_throttles.value(store); }
    [[nodiscard]] qsizetype throttleCount() const { return m_throttles.size(); }

private:
    void scheduleTick();

    IdleTimeSource &m_source;
    Clock &m_clock;
    QPointer<ServerHub> m_hub;
    QHash<const AppStore *, MacIdleThrottle> m_throttles;
    TimerHandle m_ticker;
    bool m_attached = false;
};

} // namespace halvery

#pragma once

// Whether the desktop's session bus can be reached. A desktop without one is a
// state the app lives in: the bus is tried once, and again only when something
// asks for it after a long pause. Libraries that look for the bus on their own
// (the keyring's, through GLib) start a helper process to launch one on every
// call when an X display is set; asking here first keeps them from it.

#include "net/Clock.h"

#include <functional>
#include <optional>

namespace halvery {

class SessionBusReach
{
public:
    // How long a failed try stands before the bus is tried again.
    static constexpr qint64 kRetryAfterMs = 10 * 60'000;

    // `probe` tries the bus and says whether it answered; `first` is the
    // first try, `later` the tries after a pause.
    using Probe = std::function<bool(bool first)>;
    SessionBusReach(Clock &clock, Probe probe);

    // Whether the bus answers: the last try's answer while it stands, a new
    // try once a failed one is kRetryAfterMs old. The first failure is said
    // once in the log.
    [[nodiscard]] bool reachable();
    // How many times the bus was tried (for tests).
    [[nodiscard]] int tries() const { return m_tries; }

    // The process's own, on the system clock.
    [[nodiscard]] static SessionBusReach &shared();
    // The session bus's connection: Qt's own the first time, a connection of
    // its own later (Qt keeps the first one's failure).
    [[nodiscard]] static bool probeSessionBus(bool first);

private:
    Clock &m_clock;
    Probe m_probe;
    std::optional<bool> m_reachable;
    qint64 m_triedAt = 0;
    int m_tries = 0;
    bool m_said = false;
};

} // namespace halvery

#pragma once

// The prompt-cache clock of a session: when its cache was last touched, how
// long it lives, and what a view shows of it at a given moment (fraction and
// minutes left, the moments at which to redraw, the spoken text). Times are
// milliseconds since 1970; nothing here reads the clock.

#include "wire/session/SessionInfo.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <limits>
#include <optional>

namespace halvery {

struct CacheClock
{
    double touchedAtMs = 0;
    double lifetimeSeconds = 0; // above 0 when built from a session

    bool operator==(const CacheClock &) const = default;

    // The moment standing for "no further redraw".
    static constexpr double kDistantFuture = std::numeric_limits<double>::infinity();

    // From cacheTouchedAt (else lastReplyAt) and cacheTtlSeconds; none
    // without a start or with a lifetime below 1 s.
    [[nodiscard]] static std::optional<CacheClock> from(const SessionInfo &session);
    // The clock a view shows: only for an unfinished idle or permission session.
    [[nodiscard]] static std::optional<CacheClock> shown(const SessionInfo &session);

    [[nodiscard]] double expiryMs() const { return touchedAtMs + lifetimeSeconds * 1000.0; }
    // Expired once more than the lifetime has passed (not at exactly the lifetime).
    [[nodiscard]] bool isExpired(double nowMs) const;
    [[nodiscard]] double fractionLeft(double nowMs) const;
    [[nodiscard]] qint64 minutesLeft(double nowMs) const;
    // "4m" / "4 min", "<1m" / "<1 min"; none once expired.
    [[nodiscard]] std::optional<QString> minutesText(double nowMs, bool compact) const;
    // `fromMs`, each whole minute before expiry still ahead, expiry + 1 s
    // when ahead, then kDistantFuture.
    [[nodiscard]] QList<double> redrawDates(double fromMs) const;
    // The first redraw date strictly after `nowMs` (kDistantFuture when none).
    [[nodiscard]] double nextRedraw(double nowMs) const;
    // "5-minute cache", "1-hour cache", "90-minute cache".
    [[nodiscard]] QString lifetimeName() const;

    // "45k tokens (~$0.17)"; none without a context token count.
    [[nodiscard]] static std::optional<QString> rewriteText(const SessionInfo &session);
    // "cache expired", "cache less than a minute left", "cache 4 minutes left".
    [[nodiscard]] static QString spokenText(const CacheClock &clock, double nowMs);
    [[nodiscard]] static std::optional<QString> listSpokenText(const SessionInfo &session, double nowMs);
};

} // namespace halvery

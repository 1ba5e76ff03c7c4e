#pragma once

// Whether an idle session's prompt cache has run out, so that the next
// prompt would be billed as a full rewrite, and how a send is confirmed then.

#include "wire/session/SessionInfo.h"

#include <algorithm>

namespace halvery::CacheWarning {

// Whether the cache has run out at `nowMs`, whatever the session's status:
// it needs a touch time (cacheTouchedAt, else lastReplyAt, ms since 1970)
// and a lifetime of at least one second, and more than that lifetime must
// have passed since the touch (at exactly the lifetime it still holds).
[[nodiscard]] inline bool cacheHasExpired(const SessionInfo &info, double nowMs)
{
    const std::optional<double> touched = info.cacheTouchedAt ? info.cacheTouchedAt : info.lastReplyAt;
    if (!touched || !info.cacheTtlSeconds || *info.cacheTtlSeconds < 1)
        return false;
    return nowMs - *touched > double(*info.cacheTtlSeconds) * 1000.0;
}

// How long before the expiry a waiting session warns with a margin of
// `marginMinutes`: the margin for a cache living longer than five minutes,
// one minute for a five-minute cache (none with a margin of 0).
[[nodiscard]] inline double warningLeadMs(qint64 ttlSeconds, qint64 marginMinutes)
{
    const qint64 margin = std::max<qint64>(0, marginMinutes);
    if (ttlSeconds > 300)
        return double(margin) * 60'000.0;
    return margin > 0 ? 60'000.0 : 0.0;
}

// Whether the cache runs out within the warning margin at `nowMs` (with a
// margin of 0, exactly cacheHasExpired).
[[nodiscard]] inline bool cacheWarns(const SessionInfo &info, double nowMs, qint64 marginMinutes)
{
    const std::optional<double> touched = info.cacheTouchedAt ? info.cacheTouchedAt : info.lastReplyAt;
    if (!touched || !info.cacheTtlSeconds || *info.cacheTtlSeconds < 1)
        return false;
    const double lifetime = double(*info.cacheTtlSeconds) * 1000.0;
    return nowMs - *touched > lifetime - warningLeadMs(*info.cacheTtlSeconds, marginMinutes);
}

// Whether a send must be confirmed: only an idle session asks, so one
// waiting for a permission answer never does, even with an expired cache.
[[nodiscard]] inline bool hasExpired(const SessionInfo &info, double nowMs)
{
    return info.status == SessionStatus::idle && cacheHasExpired(info, nowMs);
}

// A cost estimate: "<$0.01" above 0 and below 0.005, else "~$0.17" (a
// negative amount reads "~$0.00").
[[nodiscard]] QString approximateCost(double usd);

// The confirmation sentence of a held send: "This message re-writes 45k
// tokens to the prompt cache (~$0.17)." (the cost only when the server gave
// one), or "... the whole conversation ..." without a context token count.
[[nodiscard]] QString sendConfirmationMessage(const SessionInfo &session);

// The composer's note line: "Cache expired", with ", next message ~$0.17"
// when the server priced the rewrite.
[[nodiscard]] QString noteText(const SessionInfo &session);
// The note's hover help: "Cache expired, next message re-writes 45k tokens
// (~$0.17)", or "Cache expired" alone without a context token count.
[[nodiscard]] QString tooltip(const SessionInfo &session);
// Whether the note shows at `nowMs`: an idle session whose cache expired (or
// runs out within the warning margin), unless the draft is a command the
// client handles itself.
[[nodiscard]] bool showsNote(
    const SessionInfo &session, bool isLocalCommandDraft, double nowMs, qint64 marginMinutes = 0);

} // namespace halvery::CacheWarning

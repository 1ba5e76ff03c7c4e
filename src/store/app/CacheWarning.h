#pragma once

// Whether an idle session's prompt cache has run out, so that the next
// prompt would be billed as a full rewrite, and how a send is confirmed then.

#include "wire/session/SessionInfo.h"

namespace halvery::CacheWarning {

// True only for an idle session with a cache touch time (cacheTouchedAt,
// else lastReplyAt, ms since 1970) and a lifetime of at least one second,
// when more than that lifetime has passed from the touch to `nowMs`.
[[nodiscard]] inline bool hasExpired(const SessionInfo &info, double nowMs)
{
    if (info.status != SessionStatus::idle)
        return false;
    const std::optional<double> touched = info.cacheTouchedAt ? info.cacheTouchedAt : info.lastReplyAt;
    if (!touched || !info.cacheTtlSeconds || *info.cacheTtlSeconds < 1)
        return false;
    return nowMs - *touched > double(*info.cacheTtlSeconds) * 1000.0;
}

// A cost estimate: "<$0.01" above 0 and below 0.005, else "~$0.17" (a
// negative amount reads "~$0.00").
[[nodiscard]] QString approximateCost(double usd);

// The confirmation sentence of a held send: "This message re-writes 45k
// tokens to the prompt cache (~$0.17)." (the cost only when the server gave
// one), or "... the whole conversation ..." without a context token count.
[[nodiscard]] QString sendConfirmationMessage(const SessionInfo &session);

} // namespace halvery::CacheWarning

#pragma once

// The sessions that wait for the user, over every server: those waiting for
// a permission answer (the badge counts them) and those waiting for a
// permission answer or for input (the "next session needing approval"
// command steps through them), oldest wait first.

#include "store/session/SessionKey.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QList>

#include <optional>

namespace halvery {

class ServerHub;

struct NeedsYouEntry
{
    SessionKey key;
    SessionInfo session;
    bool operator==(const NeedsYouEntry &) const = default;
};

namespace ApprovalQueue {

// Not archived and waiting for a permission answer; oldest wait first
// (no wait time last), then by id.
[[nodiscard]] QList<SessionInfo> waiting(const QList<SessionInfo> &sessions);
// The same for a permission answer or input.
[[nodiscard]] QList<SessionInfo> needsYou(const QList<SessionInfo> &sessions);
// One queue of per-server lists given in hub order: oldest wait first, then
// the earlier server, then the session id.
[[nodiscard]] QList<NeedsYouEntry> merged(const QList<QList<NeedsYouEntry>> &perServer);
// The entry after `current` (wrapping); the first when `current` is none or
// not queued; none for an empty queue or when `current` is the only entry.
[[nodiscard]] std::optional<SessionKey> next(
    const std::optional<SessionKey> &current, const QList<NeedsYouEntry> &queue);
// The queue over every connection of the hub, in hub order.
[[nodiscard]] QList<NeedsYouEntry> needsYou(const ServerHub &hub);

} // namespace ApprovalQueue

} // namespace halvery

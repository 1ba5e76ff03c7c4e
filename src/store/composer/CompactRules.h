#pragma once

// When the compact button shows and when it may send "/compact", shared
// with the window menu's "Compact conversation"; and the action itself,
// which checks the rules again, so callers need not.

#include "wire/session/SessionInfo.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

class AppStore;
class SessionState;

namespace CompactRules {

// Once a reply arrived or a turn's cost was reported.
[[nodiscard]] bool isShown(const std::optional<SessionInfo> &session, const SessionState &state);
// Not read-only, a known session that is idle, queued, working or waiting
// for permission, no parked send and no "/compact" waiting in the queue.
[[nodiscard]] bool isEnabled(const std::optional<SessionInfo> &session, const SessionState &state, bool isReadOnly);
// A queued, not removed prompt of the user's that reads exactly "/compact".
[[nodiscard]] bool isQueued(const SessionState &state);

} // namespace CompactRules

namespace CompactButtonAction {
// Sends "/compact" as a command when the rules allow it now; else nothing.
void compact(const QString &id, AppStore &store);
} // namespace CompactButtonAction

} // namespace halvery

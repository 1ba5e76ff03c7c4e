#pragma once

// The prompt-cache confirmation of a board extra that runs on the session's
// model.

#include "wire/session/SessionInfo.h"

namespace halvery::SessionModelExtras {

// The send confirmation of the session's cache warning, preceded by "Tidy
// board runs on the session's model. " for "cleanup" and "cleanup-again",
// by "btw runs on the session's model. " for "btw-input" and
// "super-btw-input"; any other key gives the warning alone.
[[nodiscard]] QString confirmationMessage(const QString &key, const SessionInfo &session);

} // namespace halvery::SessionModelExtras

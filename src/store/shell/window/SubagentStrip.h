#pragma once

// The one way to a session's subagent strip content: what the strip above the
// composer shows, and what the strip shortcut, the find bar and the run panel
// act on.

#include "store/subagents/SubagentStripContent.h"

#include <QtCore/QString>

namespace halvery {

class AppStore;

namespace SubagentStrip {
// The session's runs, workflows and scripts from its chat (earlier runs
// included) and its summary record; `nowMs` (ms since 1970) is the time the
// content is built at.
[[nodiscard]] SubagentStripContent content(AppStore &store, const QString &sessionID, double nowMs);
} // namespace SubagentStrip

} // namespace halvery

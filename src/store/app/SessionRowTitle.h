#pragma once

// The title a session row shows, as plain text on one line. The store uses
// it for the texts of its notices; the session list shows the same title.

#include "wire/session/SessionInfo.h"

#include <QtCore/QString>

namespace halvery::SessionRowTitle {

// Tag-like mark-up removed, Markdown reduced to its plain text and the words
// joined with single blanks.
[[nodiscard]] QString cleanTitle(const QString &title);
// The cleaned title, or "New session" when that is empty or equals the name
// of the session's folder.
[[nodiscard]] QString displayTitle(const SessionInfo &info);

} // namespace halvery::SessionRowTitle

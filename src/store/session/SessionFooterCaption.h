#pragma once

// The caption under a session's composer: its text parts, and when a
// session counts as working for the caption and the board.

#include <QtCore/QString>

#include <optional>

namespace halvery {

class SessionState;

namespace SessionFooterCaption {

struct Parts
{
    std::optional<QString> activity; // shown first, shortened first
    QString tail; // always shown whole when there is an activity
    std::optional<QString> sendNow; // for the caller; the line does not draw it

    bool operator==(const Parts &) const = default;
};

// Only a session whose status is `working` and whose turn is open works;
// one without info, or in any other status, does not.
[[nodiscard]] bool isWorking(const SessionState &state);

} // namespace SessionFooterCaption

} // namespace halvery

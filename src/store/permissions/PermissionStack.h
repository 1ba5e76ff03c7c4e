#pragma once

// Which of a session's pending permission requests the composer shows: the
// oldest by request time; on equal times the one earlier in the list. The
// list keeps its arrival order and is never re-sorted.

#include "wire/session/PermissionRequest.h"

#include <QtCore/QList>

namespace halvery::PermissionStack {

// The shown request, or null for an empty list. Points into `requests`.
[[nodiscard]] const PermissionRequest *shown(const QList<PermissionRequest> &requests);

} // namespace halvery::PermissionStack

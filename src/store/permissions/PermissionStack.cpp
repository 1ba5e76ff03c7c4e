#include "store/permissions/PermissionStack.h"

namespace halvery {

const PermissionRequest *PermissionStack::shown(const QList<PermissionRequest> &requests)
{
    const PermissionRequest *best = nullptr;
    for (const PermissionRequest &request : requests) {
        // Strictly smaller only: on a tie the earlier entry stays.
        if (!best || request.at < best->at)
            best = &request;
    }
    return best;
}

} // namespace halvery

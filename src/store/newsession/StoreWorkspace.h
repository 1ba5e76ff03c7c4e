#pragma once

// Where a store's folder-level calls go (folders, launch options, the
// server-wide settings): the store's workspace API, else its session API when
// that offers the calls too, else a stand-in whose calls fail with 404 naming
// what is not available. Asked anew at every call.

#include "net/api/WorkspaceAPI.h"
#include "store/app/AppStore.h"

#include <memory>

namespace halvery {

[[nodiscard]] inline std::shared_ptr<WorkspaceAPI> workspaceOf(AppStore &store)
{
    return store.workspaceAPI();
}

} // namespace halvery

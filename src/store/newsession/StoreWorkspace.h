#pragma once

// Where a store's folder-level calls go (folders, launch options, the
// server-wide settings): the workspace calls its connection installed (the
// live server client and the demo stack both install theirs), else a
// stand-in whose calls fail with 404 naming what is not available. Asked
// anew at every call.

#include "net/api/WorkspaceAPI.h"
#include "store/composer/CompactRuns.h"

#include <memory>

namespace halvery {

class AppStore;

[[nodiscard]] inline std::shared_ptr<WorkspaceAPI> workspaceOf(AppStore &store)
{
    return CompactRuns::of(store).workspace();
}

} // namespace halvery

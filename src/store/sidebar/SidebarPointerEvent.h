#pragma once

// What the pointer did over the sidebar: entered or left a folder's rows (a
// folder of a server, or none for rows outside every folder), or left the
// whole list. Equal by kind and folder (two absent folders are equal).

#include "store/shell/ShellTypes.h"

#include <optional>

namespace halvery {

struct SidebarPointerEvent
{
    enum class Kind { entered, exited, leftList };

    Kind kind = Kind::leftList;
    std::optional<SidebarFolderKey> folder;

    [[nodiscard]] static SidebarPointerEvent entered(std::optional<SidebarFolderKey> folder)
    {
        return { Kind::entered, std::move(folder) };
    }
    [[nodiscard]] static SidebarPointerEvent exited(std::optional<SidebarFolderKey> folder)
    {
        return { Kind::exited, std::move(folder) };
    }
    [[nodiscard]] static SidebarPointerEvent leftList() { return { Kind::leftList, std::nullopt }; }

    // The folder under the pointer after this event, from the one before: entering
    // gives its folder, leaving a folder's rows keeps the current one, leaving the
    // list gives none.
    [[nodiscard]] std::optional<SidebarFolderKey> folderAfter(const std::optional<SidebarFolderKey> &current) const
    {
        switch (kind) {
        case Kind::entered:
            return folder;
        case Kind::exited:
            return current;
        case Kind::leftList:
            break;
        }
        return std::nullopt;
    }

    bool operator==(const SidebarPointerEvent &) const = default;
};

} // namespace halvery

#pragma once

// Request and reply bodies of the HTTP API: the body that starts a session
// (only encoded) and the list of a routine's files (only decoded).

#include "wire/session/SessionInfo.h"
#include "wire/server/FolderEntry.h"

namespace halvery {

struct StartBody
{
    QString cwd;
    std::optional<QString> resume;
    std::optional<QString> model;
    std::optional<PermissionMode> permissionMode;
    std::optional<EffortLevel> effort;
    std::optional<QString> agent;
    std::optional<QString> prompt;
    std::optional<QString> id;

    bool operator==(const StartBody &) const = default;

    static auto wireFields();
};

struct RoutineFilesBody
{
    QList<RoutineFile> files;

    bool operator==(const RoutineFilesBody &) const = default;

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::StartBody)
HALVERY_WIRE_EXTERN(halvery::RoutineFilesBody)

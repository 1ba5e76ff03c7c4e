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

    static auto wireFields()
    {
        using namespace wire;
        using T = StartBody;
        return std::make_tuple(req("cwd", &T::cwd), opt("resume", &T::resume), opt("model", &T::model),
            opt("permissionMode", &T::permissionMode), opt("effort", &T::effort), opt("agent", &T::agent),
            opt("prompt", &T::prompt), opt("id", &T::id));
    }
};

struct RoutineFilesBody
{
    QList<RoutineFile> files;

    bool operator==(const RoutineFilesBody &) const = default;

    static auto wireFields() { return std::make_tuple(wire::req("files", &RoutineFilesBody::files)); }
};

} // namespace halvery

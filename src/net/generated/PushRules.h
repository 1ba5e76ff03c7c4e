#pragma once

#include "net/protocol/WireCoding.h"

namespace halvery {

// Which notifications a device wants; sent whole with a push registration.
// All seven keys are always written and all are required when read.
struct PushRules
{
    bool permission = true;
    bool input = true;
    bool done = true;
    qint64 delayMinutes = 10;
    bool sound = true;
    bool quietWhileViewing = true;
    QList<QString> mutedFolders;

    bool operator==(const PushRules &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        using T = PushRules;
        return std::make_tuple(req("permission", &T::permission), req("input", &T::input), req("done", &T::done),
            req("delayMinutes", &T::delayMinutes), req("sound", &T::sound),
            req("quietWhileViewing", &T::quietWhileViewing), req("mutedFolders", &T::mutedFolders));
    }
};

} // namespace halvery

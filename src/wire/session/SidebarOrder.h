#pragma once

// The manual order of the sidebar, shared with the server.

#include "wire/coding/WireCoding.h"

namespace halvery {

struct SidebarOrder
{
    QStringList folders; // folder paths in manual order
    QHash<QString, QStringList> sessions; // per folder path, its session ids in manual order
    QStringList pinned; // pinned session ids in order
    QHash<QString, double> removed; // folder paths removed from the sidebar, with the time of removal

    bool operator==(const SidebarOrder &) const = default;

    static auto wireFields()
    {
        using namespace wire;
        using T = SidebarOrder;
        return std::make_tuple(req("folders", &T::folders), req("sessions", &T::sessions),
            def("pinned", &T::pinned, QStringList {}), def("removed", &T::removed, QHash<QString, double> {}));
    }
};

} // namespace halvery

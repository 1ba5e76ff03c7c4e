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

    static auto wireFields();
};

} // namespace halvery

HALVERY_WIRE_EXTERN(halvery::SidebarOrder)

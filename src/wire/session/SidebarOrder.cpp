#include "wire/session/SidebarOrder.h"

#include "wire/coding/WireRecordCodec.h"

// The JSON forms of the records of this header.

auto halvery::SidebarOrder::wireFields()
{
    using namespace wire;
    using T = SidebarOrder;
    return std::make_tuple(req("folders", &T::folders), req("sessions", &T::sessions),
        def("pinned", &T::pinned, QStringList {}), def("removed", &T::removed, QHash<QString, double> {}));
}

HALVERY_WIRE_CODEC(halvery::SidebarOrder)

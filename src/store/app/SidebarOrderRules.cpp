#include "store/app/SidebarOrderRules.h"

namespace halvery::SidebarOrderRules {

SidebarOrder settingPin(SidebarOrder order, bool pinned, const QString &id, const QString &cwd)
{
    if (pinned) {
        if (!order.pinned.contains(id))
            order.pinned.append(id);
        return order;
    }
    if (!order.pinned.contains(id))
        return order;
    order.pinned.removeAll(id);
    QStringList folder = order.sessions.value(cwd);
    folder.removeAll(id);
    folder.prepend(id);
    order.sessions.insert(cwd, folder);
    return order;
}

} // namespace halvery::SidebarOrderRules

#include "store/shell/ShellTypes.h"

namespace halvery {

QString sidebarSearchScopeRaw(SidebarSearchScope scope)
{
    return scope == SidebarSearchScope::conversations ? QStringLiteral("conversations") : QStringLiteral("titles");
}

QString sidebarSearchScopeTitle(SidebarSearchScope scope)
{
    return scope == SidebarSearchScope::conversations ? QStringLiteral("Conversations") : QStringLiteral("Titles");
}

namespace FocusZones {

std::optional<FocusZone> step(std::optional<FocusZone> from, int step, const QList<FocusZone> &available)
{
    if (available.isEmpty())
        return std::nullopt;
    if (!from)
        return step >= 0 ? available.first() : available.last();
    const qsizetype n = available.size();
    if (const qsizetype i = available.indexOf(*from); i >= 0)
        return available.at(((i + step) % n + n) % n);
    constexpr int kZones = 4;
    const int direction = step < 0 ? -1 : 1;
    int zone = int(*from);
    for (int walked = 0; walked < kZones; ++walked) {
        zone = ((zone + direction) % kZones + kZones) % kZones;
        if (available.contains(FocusZone(zone)))
            return FocusZone(zone);
    }
    return std::nullopt;
}

} // namespace FocusZones

} // namespace halvery

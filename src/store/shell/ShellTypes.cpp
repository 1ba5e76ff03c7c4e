/*
 * Gives the sidebar search scopes their raw and label strings, and finds the focus zone a number
 * of steps away from another.
 */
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
    // In C++ the remainder of a negative number is not positive, so n is added before the second
    // %: with n = 3, -1 becomes 2.
    const auto wrap = [n](qsizetype i) { return ((i % n) + n) % n; };
    if (const qsizetype i = available.indexOf(*from); i >= 0)
        return available.at(wrap(i + step));
    // Must equal the number of FocusZone values. With the board unavailable and the other three
    // present, a step of 1 from the board gives the composer, and a step of 2 goes on from there
    // and wraps to the sidebar.
    constexpr int kZones = 4;
    const int direction = step < 0 ? -1 : 1;
    for (int distance = 1; distance < kZones; ++distance) {
        const int zone = ((int(*from) + distance * direction) % kZones + kZones) % kZones;
        const qsizetype p = available.indexOf(FocusZone(zone));
        if (p < 0)
            continue;
        // Landing on the nearest available zone uses up one unit of the step.
        const int rest = step == 0 ? 0 : step - direction;
        return available.at(wrap(p + rest));
    }
    return step < 0 ? available.last() : available.first();
}

} // namespace FocusZones

} // namespace halvery

#pragma once

// The stepping rule of keyboard-driven lists (session stepping, search
// highlights, settings menus): the stop `offset` places from the current one,
// wrapped around or clamped. Without a current stop, or with one that is not
// in the list, the first stop (the last when wrapping backwards). Nothing
// for an empty list.

#include <QtCore/QList>

#include <algorithm>
#include <optional>

namespace halvery::KeyboardStops {

template <class T>
[[nodiscard]] std::optional<T> neighbour(
    const std::optional<T> &current, const QList<T> &stops, qsizetype offset, bool wrapping)
{
    if (stops.isEmpty())
        return std::nullopt;
    const qsizetype index = current ? stops.indexOf(*current) : -1;
    if (index < 0)
        return wrapping && offset < 0 ? stops.last() : stops.first();
    const qsizetype n = stops.size();
    const qsizetype target = index + offset;
    if (wrapping)
        return stops.at(((target % n) + n) % n);
    return stops.at(std::clamp<qsizetype>(target, 0, n - 1));
}

} // namespace halvery::KeyboardStops

#pragma once

// The numbers the session list shows while Ctrl is held: the first eight
// live sessions get 1 to 8 and the last one 9, matching the Ctrl+1 … Ctrl+9
// commands.

#include <QtCore/QList>
#include <QtCore/QStringList>

namespace halvery {

struct SessionNumberBadge
{
    QString id;
    int number = 0; // 1 to 9
    bool operator==(const SessionNumberBadge &) const = default;
};

// Slots 1 to 8 take the ids at those places, slot 9 the last id; an id that
// already has a number is skipped (its slot number is not reused).
[[nodiscard]] QList<SessionNumberBadge> sessionNumberBadges(const QStringList &ids);

} // namespace halvery

/*
 * Numbers ids by their place in the list, giving none of them two numbers.
 */
#include "store/sidebar/SessionNumberBadges.h"

#include <QtCore/QSet>

namespace halvery {

QList<SessionNumberBadge> sessionNumberBadges(const QStringList &ids)
{
    QList<SessionNumberBadge> badges;
    if (ids.isEmpty())
        return badges;
    QSet<QString> numbered;
    auto give = [&](const QString &id, int number) {
        if (numbered.contains(id))
            return;
        numbered.insert(id);
        badges.append({ id, number });
    };
    for (int slot = 1; slot <= 8 && slot <= ids.size(); ++slot)
        give(ids[slot - 1], slot);
    // With three ids the last already holds 3, so there is no 9; with twelve, the twelfth gets it.
    give(ids.last(), 9);
    return badges;
}

} // namespace halvery

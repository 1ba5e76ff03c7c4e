/*
 * Scans the titles in order, lower-casing the typed text once and each title as it is reached; no
 * match gives none.
 */
#include "store/keys/KeyboardListCursor.h"

namespace halvery::KeyboardListCursor {

std::optional<qsizetype> firstMatch(const QString &typed, const QStringList &titles)
{
    const QString lower = typed.toLower();
    for (qsizetype i = 0; i < titles.size(); ++i) {
        if (titles.at(i).toLower().startsWith(lower))
            return i;
    }
    return std::nullopt;
}

} // namespace halvery::KeyboardListCursor

/*
 * Splits a typed name at whitespace and rejoins it, so "  a   b " becomes "a b" and blank input
 * yields none.
 */
#include "store/app/SessionRename.h"

#include <QtCore/QStringList>

namespace halvery::SessionRename {

std::optional<QString> cleanedName(const QString &typed)
{
    const QStringList words = typed.simplified().split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return std::nullopt;
    return words.join(u' ');
}

} // namespace halvery::SessionRename

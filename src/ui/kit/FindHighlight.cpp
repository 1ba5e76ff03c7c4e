#include "ui/kit/FindHighlight.h"

#include "store/find/FindMatcher.h"

namespace halvery {

QList<FindTextMatch> FindHighlight::textMatches(const QString &text, const std::optional<QString> &key) const
{
    QList<FindTextMatch> out;
    if (!key || query.isEmpty())
        return out;
    const QList<FindMatcher::Range> ranges = FindMatcher::ranges(query, text);
    out.reserve(ranges.size());
    for (qsizetype k = 0; k < ranges.size(); ++k) {
        const bool isCurrent = current && current->key == *key && current->occurrence == k;
        out << FindTextMatch { int(ranges.at(k).start), int(ranges.at(k).end - ranges.at(k).start), isCurrent };
    }
    return out;
}

} // namespace halvery

#include "ui/kit/FindHighlight.h"

namespace halvery {

QList<FindTextMatch> FindHighlight::textMatches(const QString &text, const std::optional<QString> &key) const
{
    QList<FindTextMatch> out;
    if (!key || query.isEmpty())
        return out;
    qsizetype from = 0;
    int k = 0;
    while (true) {
        const qsizetype at = text.indexOf(query, from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        const bool isCurrent = current && current->key == *key && current->occurrence == k;
        out << FindTextMatch { int(at), int(query.size()), isCurrent };
        from = at + query.size();
        ++k;
    }
    return out;
}

} // namespace halvery

/*
 * Turns the matcher's start and end ranges into location and length, and folds each non-empty
 * result into the sum of the innermost Recording on this thread. Recordings form a stack through
 * the thread-local pointer, so they must end in the reverse order of their start, on the thread
 * that made them.
 */
#include "ui/kit/FindHighlight.h"

#include "store/find/FindMatcher.h"

#include <QtCore/QHashFunctions>

namespace halvery {

namespace {
thread_local FindHighlight::Recording *t_recording = nullptr;
}

FindHighlight::Recording::Recording()
    : m_outer(t_recording)
{
    t_recording = this;
}

FindHighlight::Recording::~Recording()
{
    t_recording = m_outer;
}

QList<FindTextMatch> FindHighlight::textMatches(const QString &text, const std::optional<QString> &key) const
{
    QList<FindTextMatch> out;
    if (!key || query.isEmpty())
        return out;
    const QList<FindMatcher::Range> ranges = FindMatcher::ranges(query, text);
    out.reserve(ranges.size());
    for (qsizetype k = 0; k < ranges.size(); ++k) {
        const bool isCurrent = current && current->key == *key && current->occurrence == k;
        // A range from 4 to 7 becomes location 4, length 3.
        out << FindTextMatch { int(ranges.at(k).start), int(ranges.at(k).end - ranges.at(k).start), isCurrent };
    }
    if (t_recording && !out.isEmpty()) {
        // The old sum is the seed, so the order of calls counts too.
        size_t sum = qHashMulti(t_recording->m_sum, *key, out.size());
        for (const FindTextMatch &m : std::as_const(out))
            sum = qHashMulti(sum, m.location, m.length, m.isCurrent);
        t_recording->m_sum = sum;
    }
    return out;
}

} // namespace halvery

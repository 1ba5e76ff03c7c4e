#include "store/routines/RoutineRunGroups.h"

#include "store/routines/RoutineRunTime.h"
#include "store/session/ChatTimeText.h"

namespace halvery {

size_t qHash(const RoutineRunGroup &group, size_t seed) noexcept
{
    return qHashMulti(seed, int(group.result), group.begin, group.end, group.newestAt, group.oldestAt);
}

namespace RoutineRunGroups {

QList<RoutineRunGroup> make(const QList<RoutineRun> &runs)
{
    QList<RoutineRunGroup> groups;
    qsizetype j = 0;
    while (j < runs.size()) {
        const RoutineRunResult result = runs.at(j).result;
        if (result != RoutineRunResult::skipped && result != RoutineRunResult::busy) {
            ++j;
            continue;
        }
        qsizetype end = j + 1;
        while (end < runs.size() && runs.at(end).result == result)
            ++end;
        if (end - j >= 2)
            groups.append({ result, j, end, runs.at(j).at, runs.at(end - 1).at });
        j = end;
    }
    return groups;
}

QString label(const RoutineRunGroup &group, double nowMs, const QTimeZone &zone)
{
    const bool sameDay
        = ChatTimeText::dateTime(group.oldestAt, zone).date() == ChatTimeText::dateTime(group.newestAt, zone).date();
    const QString oldest = RoutineRunTime::rowText(group.oldestAt, nowMs, zone);
    const QString span = sameDay
        ? QString(oldest + u'-' + RoutineRunTime::clockText(group.newestAt, zone))
        : QString(oldest + QStringLiteral(" - ") + RoutineRunTime::rowText(group.newestAt, nowMs, zone));
    const QString word = group.result == RoutineRunResult::busy ? QStringLiteral("busy") : QStringLiteral("skipped");
    return QString::number(group.count()) + u' ' + word + u' ' + span;
}

} // namespace RoutineRunGroups

} // namespace halvery

/*
 * Finds the scheduled times on both sides of now by trying whole days outward from today. The
 * schedule is first checked and split into minute, hour and an optional weekday, and a field that
 * does not fit ends the search with no result.
 */
#include "store/demo/DemoSchedule.h"

#include <QtCore/QDateTime>
#include <QtCore/QStringList>

#include <cmath>

namespace halvery::DemoSchedule {

namespace {

// A field of digits within `lowest` ..= `highest`.
std::optional<int> scheduleField(const QString &field, int lowest, int highest)
{
    bool ok = false;
    const int value = field.toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

} // namespace

std::optional<Around> around(const QString &schedule, double nowMs)
{
    const QStringList fields = schedule.simplified().split(QLatin1Char(' '));
    if (fields.size() != 5 || fields.at(2) != QLatin1String("*") || fields.at(3) != QLatin1String("*")
        || !std::isfinite(nowMs))
        return std::nullopt;
    const std::optional<int> minute = scheduleField(fields.at(0), 0, 59);
    const std::optional<int> hour = scheduleField(fields.at(1), 0, 23);
    std::optional<int> weekday; // Qt's: 1 Monday .. 7 Sunday
    if (fields.at(4) != QLatin1String("*")) {
        weekday = scheduleField(fields.at(4), 0, 7);
        if (!weekday)
            return std::nullopt;
        // Both 0 and 7 stand for Sunday in a schedule, while Qt knows only 7.
        if (*weekday == 0)
            weekday = 7;
    }
    if (!minute || !hour)
        return std::nullopt;
    const QDate today = QDateTime::fromMSecsSinceEpoch(qint64(nowMs)).date();
    const auto at = [&](int days) -> std::optional<double> {
        const QDate date = today.addDays(days);
        if (weekday && date.dayOfWeek() != *weekday)
            return std::nullopt;
        // Built from a date and a local time, so the hour stays the same across a daylight saving
        // change.
        return double(QDateTime(date, QTime(*hour, *minute)).toMSecsSinceEpoch());
    };
    std::optional<double> last;
    // A weekly time can lie a full 7 days back: for "30 9 * * 1" on a Monday at 08:00, today's
    // 09:30 is still ahead, so the last one is at day -7.
    for (int days = 0; days >= -8 && !last; --days) {
        if (const std::optional<double> t = at(days); t && *t <= nowMs)
            last = t;
    }
    std::optional<double> next;
    for (int days = 0; days <= 8 && !next; ++days) {
        if (const std::optional<double> t = at(days); t && *t > nowMs)
            next = t;
    }
    if (!last || !next)
        return std::nullopt;
    return Around { *last, *next };
}

} // namespace halvery::DemoSchedule

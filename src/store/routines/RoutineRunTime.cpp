#include "store/routines/RoutineRunTime.h"

#include "store/session/ChatTimeText.h"

#include <QtCore/QLocale>

namespace halvery::RoutineRunTime {

namespace {

const QLocale &english()
{
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

} // namespace

QString clockText(double atMs, const QTimeZone &zone)
{
    return english().toString(ChatTimeText::dateTime(atMs, zone), QStringLiteral("HH:mm"));
}

QString rowText(double atMs, double nowMs, const QTimeZone &zone)
{
    const QDateTime date = ChatTimeText::dateTime(atMs, zone);
    const QDate today = ChatTimeText::dateTime(nowMs, zone).date();
    if (date.date() == today)
        return english().toString(date, QStringLiteral("HH:mm"));
    if (date.date() == today.addDays(-1))
        return QStringLiteral("Yesterday ") + english().toString(date, QStringLiteral("HH:mm"));
    if (date.date().year() == today.year())
        return english().toString(date, QStringLiteral("MMM d HH:mm"));
    return english().toString(date, QStringLiteral("MMM d, yyyy HH:mm"));
}

} // namespace halvery::RoutineRunTime

#include "store/session/SessionStats.h"

#include <algorithm>

namespace halvery::SessionStats {

QString tokenText(qint64 count)
{
    const qint64 m = std::max<qint64>(0, count);
    if (m < 1000)
        return QString::number(m);
    if (m < 1'000'000)
        return QString::number(m / 1000) + QLatin1Char('k');
    const qint64 whole = m / 1'000'000;
    const qint64 tenths = (m / 100'000) % 10;
    QString text = QString::number(whole);
    if (tenths != 0)
        text += QLatin1Char('.') + QString::number(tenths);
    return text + QLatin1Char('M');
}

} // namespace halvery::SessionStats

/*
 * Turns token counts and dollar costs into short display texts, treating negative input as zero.
 */
#include "ui/stats/SessionStats.h"

namespace halvery::SessionStats {

QString tokenText(qint64 count)
{
    const qint64 n = std::max<qint64>(count, 0);
    if (n < 1000)
        return QString::number(n);
    if (n < 1'000'000)
        return QString::number(n / 1000) + u'k';
    // Digits are cut, not rounded: 1,960,000 gives 1 and tenths 9, so "1.9M", and 2,000,000 gives
    // "2M".
    const qint64 millions = n / 1'000'000;
    const qint64 tenths = (n / 100'000) % 10;
    QString text = QString::number(millions);
    if (tenths != 0)
        text += u'.' + QString::number(tenths);
    return text + u'M';
}

QString costText(double usd)
{
    const double amount = usd > 0 ? usd : 0;
    // Such amounts would otherwise print as $0.00 and look free.
    if (amount > 0 && amount < 0.005)
        return QStringLiteral("<$0.01");
    return QString::asprintf("$%.2f", amount);
}

} // namespace halvery::SessionStats

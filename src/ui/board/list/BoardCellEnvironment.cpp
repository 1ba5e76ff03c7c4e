#include "ui/board/list/BoardCellEnvironment.h"

namespace halvery {

namespace {

QString number(double value)
{
    QString text = QString::number(value, 'g', 17);
    // The shortest form that reads back, with at least one decimal.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString shorter = QString::number(value, 'g', precision);
        if (shorter.toDouble() == value) {
            text = shorter;
            break;
        }
    }
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

} // namespace

QString BoardCellEnvironment::typographyKey() const
{
    const double body = bodySize();
    const double measure = boardTypography.measureOverride ? *boardTypography.measureOverride : body * (128.0 / 3.0);
    // Linux has no dynamic type: the size part is always "large".
    return boardTypography.typography.family + QLatin1Char('|') + number(body) + QLatin1Char('|') + number(measure)
        + QStringLiteral("|large");
}

QString BoardCellEnvironment::layoutKey(bool isEditing) const
{
    return QString::fromLatin1(isEditing ? "true" : "false") + QLatin1Char('|')
        + QString::fromLatin1(draw.isReadOnly ? "true" : "false");
}

} // namespace halvery

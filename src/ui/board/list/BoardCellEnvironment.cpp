#include "ui/board/list/BoardCellEnvironment.h"

#include <QtCore/QLocale>

namespace halvery {

namespace {

QString number(double value)
{
    // The shortest form that reads back, in plain notation, with at least one decimal.
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(QLatin1Char('.')))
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

#pragma once

#include <QtCore/QList>

namespace halvery::BoardTypography {

// Heading size factors of the board look: level 1, level 2; other levels use 1.0.
inline const QList<double> &headingScales()
{
    static const QList<double> scales { 1.2, 1.05 };
    return scales;
}

inline double headingScale(int level)
{
    const QList<double> &scales = headingScales();
    return level >= 1 && level <= scales.size() ? scales.at(level - 1) : 1.0;
}

} // namespace halvery::BoardTypography

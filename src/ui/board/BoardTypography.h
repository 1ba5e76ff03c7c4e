#pragma once

// The board's text settings: the app's typography and an optional length that
// measuring uses in place of the layout's own.

#include "store/board/BoardRows.h"
#include "ui/theme/AppTypography.h"

#include <QtCore/QList>

#include <optional>

namespace halvery {

struct BoardTypography
{
    AppTypography typography;
    std::optional<double> measureOverride;

    // The body size board text assumes when the typography has no base size.
    static constexpr double defaultBodySize = 15;

    bool operator==(const BoardTypography &) const = default;

    // The body size S: the dynamic scale times the base size (else 15).
    [[nodiscard]] double bodySize() const
    {
        return typography.dynamicScale * (typography.baseSize > 0 ? typography.baseSize : defaultBodySize);
    }

    // The space before a row with gap `gap`.
    [[nodiscard]] double spacing(BoardRowGap gap) const
    {
        const double s = bodySize();
        switch (gap) {
        case BoardRowGap::none:
            return 0;
        case BoardRowGap::item:
            return s * 7.0 / 15.0;
        case BoardRowGap::subOption:
            return s * 2.0 / 15.0;
        case BoardRowGap::paragraph:
            return s * 0.8;
        }
        return 0;
    }

    // Heading size factors of the board look: level 1, level 2; other levels use 1.0.
    static const QList<double> &headingScales()
    {
        static const QList<double> scales { 1.2, 1.05 };
        return scales;
    }

    static double headingScale(int level)
    {
        const QList<double> &scales = headingScales();
        return level >= 1 && level <= scales.size() ? scales.at(level - 1) : 1.0;
    }
};

} // namespace halvery

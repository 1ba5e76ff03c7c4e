#pragma once

// The board's text settings: the app's typography and an optional length that
// measuring uses in place of the layout's own.

#include "store/board/BoardRows.h"
#include "ui/theme/AppTypography.h"

#include <QtCore/QList>

#include <algorithm>

#include <optional>

namespace halvery {

struct BoardTypography
{
    AppTypography typography;
    std::optional<double> measureOverride;

    // The body size board text assumes when the typography has no base size.
    static constexpr double defaultBodySize = 15;

    bool operator==(const BoardTypography &) const = default;

    // The text measure of a board pane: alone, the app's alone column (its
    // 20 points of padding left out) less the gutter; beside the chat, none.
    [[nodiscard]] static BoardTypography inPane(const AppTypography &typography, bool isAlone);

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

    // The app body size the alone column is measured in: the base size (else
    // 13) times the dynamic scale, 13 when that is not positive.
    [[nodiscard]] static double aloneBodySize(const AppTypography &typography)
    {
        const double s = (typography.baseSize > 0 ? typography.baseSize : AppTypography::defaultBodySize)
            * typography.dynamicScale;
        return s > 0 ? s : AppTypography::defaultBodySize;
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

inline BoardTypography BoardTypography::inPane(const AppTypography &typography, bool isAlone)
{
    BoardTypography board { typography, std::nullopt };
    if (isAlone)
        board.measureOverride = std::max(0.0, aloneBodySize(typography) * 390.0 / 7.0 - 1.5 * board.bodySize() - 8);
    return board;
}

} // namespace halvery

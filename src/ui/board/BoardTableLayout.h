#pragma once

// The grid of a table: natural column widths when they fit, otherwise columns
// narrowed towards an equal share (never below their narrowest width or the
// minimum) with the rest shared in proportion to what each still lacks; rows
// as tall as their tallest cell; rules centred in the gaps.

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>

#include <functional>
#include <optional>

namespace halvery {

struct TableRule
{
    enum class Kind { row, column, header };
    Kind kind = Kind::header;
    int index = 0;
    bool operator==(const TableRule &) const = default;
};

inline size_t qHash(const TableRule &r, size_t seed = 0)
{
    return qHashMulti(seed, int(r.kind), r.index);
}

struct BoardTableLayout
{
    int columns = 0;
    double columnSpacing = 0;
    double rowSpacing = 0;
    double minimumColumnWidth = 0;

    // Size of cell `index` when offered a width (absent: no width, unwrapped).
    using Measure = std::function<QSizeF(int index, std::optional<double> width)>;

    struct Placement
    {
        QList<double> widths;
        QList<double> heights;
        QList<QRectF> cells; // one per cell, in cell order
        QSizeF size;
        // Rectangles of the rules for the given thicknesses (rules without a rectangle are absent).
        [[nodiscard]] QHash<TableRule, QRectF> rules(const QList<TableRule> &rules,
            const std::function<double(const TableRule &)> &thickness, double rowSpacing, double columnSpacing) const;
    };

    [[nodiscard]] QList<double> columnWidths(double offeredWidth, int cellCount, const Measure &measure) const;
    [[nodiscard]] Placement place(double offeredWidth, int cellCount, const Measure &measure) const;
};

} // namespace halvery

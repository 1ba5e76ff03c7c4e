/*
 * Works out a table's grid from a callback that measures cells, which are numbered row by row.
 * Column widths are settled first, row heights are measured at those widths, and the rectangles
 * follow from both. Rules are placed afterwards from the finished placement, so they need the same
 * spacings that were used to build it.
 */
#include "ui/board/BoardTableLayout.h"

#include <algorithm>
#include <numeric>

namespace halvery {

QList<double> BoardTableLayout::columnWidths(double offeredWidth, int cellCount, const Measure &measure) const
{
    if (columns <= 0 || cellCount <= 0)
        return {};
    QList<double> natural(columns, 0.0), narrowest(columns, 0.0);
    for (int k = 0; k < cellCount; ++k)
        natural[k % columns] = std::max(natural[k % columns], measure(k, std::nullopt).width());
    // Only the gaps between columns count, one fewer than the columns.
    const double available = offeredWidth - columnSpacing * (columns - 1);
    const double naturalSum = std::accumulate(natural.cbegin(), natural.cend(), 0.0);
    if (naturalSum <= available)
        return natural;
    // Narrowest widths only for a table that does not fit: measuring them may take a layout.
    for (int k = 0; k < cellCount; ++k)
        narrowest[k % columns] = std::max(narrowest[k % columns], measure(k, 0.0).width());
    const double share = available / columns;
    QList<double> base(columns);
    // No column starts wider than its natural width. With 200 available, natural widths 60 and
    // 300, and smaller narrowest and minimum widths, the share is 100 and the columns start at 60
    // and 100.
    for (int c = 0; c < columns; ++c)
        base[c] = std::min(natural[c], std::max({ narrowest[c], share, minimumColumnWidth }));
    const double left = available - std::accumulate(base.cbegin(), base.cend(), 0.0);
    double lacking = 0;
    for (int c = 0; c < columns; ++c)
        lacking += natural[c] - base[c];
    // In that example 40 is left and only the second column lacks width, so the result is 60 and
    // 140. The columns together lack more than is left, so none grows past its natural width. When
    // the lower limits already use up the space, nothing is shared out and the table may be wider
    // than offered.
    if (left > 0 && lacking > 0) {
        for (int c = 0; c < columns; ++c)
            base[c] += left * (natural[c] - base[c]) / lacking;
    }
    return base;
}

BoardTableLayout::Placement BoardTableLayout::place(double offeredWidth, int cellCount, const Measure &measure) const
{
    Placement p;
    if (columns <= 0 || cellCount <= 0)
        return p;
    p.widths = columnWidths(offeredWidth, cellCount, measure);
    // Rounds up, so 7 cells in 3 columns make 3 rows.
    const int rows = (cellCount + columns - 1) / columns;
    p.heights = QList<double>(rows, 0.0);
    // Heights need the final widths, because a narrowed cell may wrap and grow taller.
    for (int k = 0; k < cellCount; ++k)
        p.heights[k / columns] = std::max(p.heights[k / columns], measure(k, p.widths[k % columns]).height());
    double y = 0;
    for (int r = 0; r < rows; ++r) {
        double x = 0;
        for (int c = 0; c < columns; ++c) {
            const int k = r * columns + c;
            // A last row that is not full gets no rectangles for its absent cells, so cell k stays
            // at index k.
            if (k < cellCount)
                p.cells << QRectF(x, y, p.widths[c], p.heights[r]);
            x += p.widths[c] + columnSpacing;
        }
        y += p.heights[r] + rowSpacing;
    }
    const double width = std::accumulate(p.widths.cbegin(), p.widths.cend(), 0.0) + columnSpacing * (columns - 1);
    const double height = std::accumulate(p.heights.cbegin(), p.heights.cend(), 0.0) + rowSpacing * (rows - 1);
    p.size = QSizeF(width, height);
    return p;
}

QHash<TableRule, QRectF> BoardTableLayout::Placement::rules(const QList<TableRule> &wanted,
    const std::function<double(const TableRule &)> &thickness, double rowSpacing, double columnSpacing) const
{
    QHash<TableRule, QRectF> out;
    const int rows = int(heights.size());
    for (const TableRule &rule : wanted) {
        const double t = thickness(rule);
        switch (rule.kind) {
        case TableRule::Kind::header:
            // The header rule lies in the gap below row 0, which exists only if a second row
            // follows.
            if (rows >= 2)
                out.insert(rule, QRectF(0, heights[0] + rowSpacing / 2 - t / 2, size.width(), t));
            break;
        case TableRule::Kind::row:
            // The index counts body rows, so index 0 means the gap below grid row 1. With 4 rows,
            // indexes 0 and 1 have a gap; the last row has none below it.
            if (rule.index >= 0 && rule.index <= rows - 3) {
                double y = 0;
                // The sum ends at the top of the row after the gap, hence the half spacing taken
                // back. With rows of 20, spacing 8 and thickness 2, index 0 sums to 56 and the
                // rule starts at 51.
                for (int r = 0; r <= rule.index + 1; ++r)
                    y += heights[r] + rowSpacing;
                out.insert(rule, QRectF(0, y - rowSpacing / 2 - t / 2, size.width(), t));
            }
            break;
        case TableRule::Kind::column:
            // The rule stands to the right of the column it names, so the last column has none.
            if (rule.index >= 0 && rule.index <= widths.size() - 2) {
                double x = 0;
                for (int c = 0; c <= rule.index; ++c)
                    x += widths[c] + columnSpacing;
                out.insert(rule, QRectF(x - columnSpacing / 2 - t / 2, 0, t, size.height()));
            }
            break;
        }
    }
    return out;
}

} // namespace halvery

#pragma once

// A wrapping row of items (thumbnails, file chips): items keep their ideal sizes, lines
// break when the next item would pass the width, lines are aligned leading, centred or
// trailing, and items of a line are top-aligned. An item wider than the width gets a line
// of its own and is not shrunk.

#include <QtCore/QList>
#include <QtCore/QRectF>

#include <optional>

namespace halvery {

struct ThumbnailFlow
{
    enum class Alignment { leading, centre, trailing };

    double spacing = 6;
    Alignment alignment = Alignment::leading;

    struct Line
    {
        QList<int> indices;
        double width = 0;
        double height = 0;
        bool operator==(const Line &) const = default;
    };

    // The lines for a largest width (none: unlimited).
    [[nodiscard]] QList<Line> lines(const QList<QSizeF> &sizes, std::optional<double> maxWidth) const;
    // The widest line by the sum of the line heights and the spacing between them.
    [[nodiscard]] QSizeF size(const QList<QSizeF> &sizes, std::optional<double> maxWidth) const;
    // Each item's frame inside `bounds`, in item order.
    [[nodiscard]] QList<QRectF> place(const QRectF &bounds, const QList<QSizeF> &sizes) const;
};

} // namespace halvery

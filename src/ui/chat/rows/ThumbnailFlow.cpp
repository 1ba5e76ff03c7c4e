/*
 * Breaks items of given sizes into lines and turns those lines into frames. Both size() and
 * place() go through lines(), so the measured size fits the placed frames only when both get the
 * same width.
 */
#include "ui/chat/rows/ThumbnailFlow.h"

namespace halvery {

QList<ThumbnailFlow::Line> ThumbnailFlow::lines(const QList<QSizeF> &sizes, std::optional<double> maxWidth) const
{
    QList<Line> out;
    Line line;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF size = sizes[i];
        // The test for an empty line lets an item wider than the limit open its line without
        // leaving an empty one before it. With spacing 6 and a limit of 90, widths 40, 40, 40
        // break after the second: 86 fits, 132 does not.
        if (!line.indices.isEmpty() && maxWidth && line.width + spacing + size.width() > *maxWidth) {
            out << line;
            line = Line {};
        }
        line.width = line.indices.isEmpty() ? size.width() : line.width + spacing + size.width();
        line.indices << i;
        line.height = std::max(line.height, size.height());
    }
    if (!line.indices.isEmpty())
        out << line;
    return out;
}

QSizeF ThumbnailFlow::size(const QList<QSizeF> &sizes, std::optional<double> maxWidth) const
{
    const QList<Line> all = lines(sizes, maxWidth);
    if (all.isEmpty())
        return { 0, 0 };
    double width = 0;
    // Three lines have two gaps; the early return above keeps this count from going negative.
    double height = spacing * double(all.size() - 1);
    for (const Line &line : all) {
        width = std::max(width, line.width);
        height += line.height;
    }
    return { width, height };
}

QList<QRectF> ThumbnailFlow::place(const QRectF &bounds, const QList<QSizeF> &sizes) const
{
    QList<QRectF> frames(sizes.size());
    double y = bounds.top();
    for (const Line &line : lines(sizes, bounds.width())) {
        double x = bounds.left();
        if (alignment == Alignment::centre)
            x = bounds.center().x() - line.width / 2;
        else if (alignment == Alignment::trailing)
            x = bounds.right() - line.width;
        for (int index : line.indices) {
            frames[index] = QRectF(QPointF(x, y), sizes[index]);
            x += sizes[index].width() + spacing;
        }
        y += line.height + spacing;
    }
    return frames;
}

} // namespace halvery

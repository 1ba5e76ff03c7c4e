#pragma once

// Measuring of attributed texts without a view: natural and fitted sizes,
// baselines and range rectangles. Each text object is shaped once and laid
// out again (lines only) at every width asked about, widths rounded to half
// points; one layout at a width answers every question at that width. Shaped
// texts are kept by their estimated bytes, up to kCacheBytes and kCacheLimit
// texts (each counts as at least kCacheBytes / kCacheLimit), the least
// recently used leaving first, one at a time. Fitted sizes at a width not
// laid out at are answered, where they can be, by where the text's lines
// break (a LineBreaker worked out at its first layout, kept far longer than
// its glyphs). GUI thread only.

#include "ui/markdown/AttributedText.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QRectF>
#include <QtCore/QSizeF>

#include <optional>

namespace halvery {

class TextLayoutStack;

namespace MarkdownTextLayout {

inline constexpr int kCacheLimit = 2000;
inline constexpr qint64 kCacheBytes = qint64(32) << 20;

[[nodiscard]] qint64 halfPoints(double width);
[[nodiscard]] QSizeF naturalSize(const AttributedTextPtr &text);
[[nodiscard]] QSizeF fittedSize(const AttributedTextPtr &text, double width, bool trimsTrailingSpace);

// What a fitted size is made from, unrounded: the layout's usage size (maxX
// of the lines, maxY with the last paragraph's spacing after) and the bottom
// of its last line.
struct Measures
{
    QSizeF usage;
    double lastLineBottom = 0;
};
[[nodiscard]] Measures fittedMeasures(const AttributedTextPtr &text, double width);
// Fitted sizes answered by where a text's lines break (LineBreaker), without
// a layout, so far in this process; and the bytes those breakers hold.
[[nodiscard]] quint64 answersFromBreakers();
[[nodiscard]] qint64 breakerBytes();
[[nodiscard]] double firstBaseline(const AttributedTextPtr &text);
[[nodiscard]] double lastBaseline(const AttributedTextPtr &text, std::optional<double> width);

struct Range
{
    int location = 0;
    int length = 0;
    bool operator==(const Range &) const = default;
};
inline size_t qHash(const Range &r, size_t seed = 0)
{
    return qHashMulti(seed, r.location, r.length);
}
[[nodiscard]] QList<QList<QRectF>> rangeRects(const QList<Range> &ranges, const AttributedTextPtr &text, double width);

// Bars beside block quotes (one per depth level, 12 points apart, 3 wide), in layout coordinates.
[[nodiscard]] QList<QRectF> quoteBarRects(const TextLayoutStack &layout);

[[nodiscard]] int cacheCount();
// The bytes the kept texts are charged (estimated, at least the least cost each).
[[nodiscard]] qint64 cacheBytes();
// What a text's shaped layout is estimated to take.
[[nodiscard]] qint64 estimatedBytes(const AttributedText &text);
void clearCache();

} // namespace MarkdownTextLayout

} // namespace halvery

#include "ui/markdown/MarkdownTextLayout.h"

#include "ui/markdown/TextLayoutStack.h"

#include <QtCore/QCache>

#include <cmath>
#include <memory>

namespace halvery::MarkdownTextLayout {

namespace {

// What one layout at one width gives; every operation at that width reads it.
struct AtWidth
{
    qint64 halfPoints = 0; // -1: no width
    QSizeF usage; // maxX of the lines, maxY with the last paragraph's spacing after
    double lastLineBottom = 0;
    double lastBaseline = 0;
    QHash<QList<Range>, QList<QList<QRectF>>> rangeRects;
};

// One text: its shaped layout, laid out at one width at a time, and the
// results of the last few widths asked about. Held by the text object's
// identity; the entry keeps the object alive so the identity is not reused.
struct Entry
{
    AttributedTextPtr text;
    std::unique_ptr<TextLayoutStack> stack;
    std::optional<double> firstBaseline;
    QList<AtWidth> widths; // most recently used first

    static constexpr qsizetype kWidths = 4;

    // The results at a width, laying the text out when they are not known.
    AtWidth &at(qint64 halfPoints)
    {
        for (qsizetype i = 0; i < widths.size(); ++i) {
            if (widths[i].halfPoints == halfPoints) {
                if (i > 0)
                    widths.move(i, 0);
                return widths.first();
            }
        }
        const TextLayoutStack &laid = layout(halfPoints);
        AtWidth result;
        result.halfPoints = halfPoints;
        result.usage = laid.usageSize();
        result.lastLineBottom = laid.lastLineBottom();
        result.lastBaseline = laid.lastBaseline();
        if (halfPoints == -1)
            firstBaseline = laid.firstBaseline();
        widths.prepend(std::move(result));
        if (widths.size() > kWidths)
            widths.removeLast();
        return widths.first();
    }

    const TextLayoutStack &layout(qint64 halfPoints)
    {
        const std::optional<double> width
            = halfPoints < 0 ? std::nullopt : std::optional<double>(double(halfPoints) * 0.5);
        if (!stack)
            stack = std::make_unique<TextLayoutStack>(text, width);
        else
            stack->setWidth(width);
        return *stack;
    }
};

QCache<const AttributedText *, Entry> &cache()
{
    // Least recently used entries leave one at a time.
    static QCache<const AttributedText *, Entry> entries(kCacheLimit);
    return entries;
}

// The entry of a non-empty text, made when missing.
Entry &entryFor(const AttributedTextPtr &text)
{
    if (Entry *entry = cache().object(text.get()); entry && entry->text == text)
        return *entry;
    auto *entry = new Entry { text, nullptr, std::nullopt, {} };
    cache().insert(text.get(), entry);
    return *entry;
}

} // namespace

qint64 halfPoints(double width)
{
    return qint64(std::round(std::max(width, 0.0) * 2.0));
}

QSizeF naturalSize(const AttributedTextPtr &text)
{
    if (!text)
        return {};
    if (text->isEmpty()) {
        entryFor(text);
        return {};
    }
    const QSizeF size = entryFor(text).at(-1).usage;
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

QSizeF fittedSize(const AttributedTextPtr &text, double width, bool trimsTrailingSpace)
{
    if (!text)
        return {};
    const qint64 hp = halfPoints(width);
    const double c = double(hp) * 0.5;
    if (text->isEmpty()) {
        entryFor(text);
        return {};
    }
    const AtWidth &laid = entryFor(text).at(hp);
    double height = laid.usage.height();
    if (trimsTrailingSpace && laid.lastLineBottom > 0)
        height = std::min(height, laid.lastLineBottom);
    return QSizeF(std::min(std::ceil(laid.usage.width()), c), std::ceil(height));
}

double firstBaseline(const AttributedTextPtr &text)
{
    if (!text || text->isEmpty())
        return 0;
    Entry &entry = entryFor(text);
    if (!entry.firstBaseline)
        entry.firstBaseline = entry.layout(-1).firstBaseline();
    return *entry.firstBaseline;
}

double lastBaseline(const AttributedTextPtr &text, std::optional<double> width)
{
    if (!text || text->isEmpty())
        return 0;
    return entryFor(text).at(width ? halfPoints(*width) : -1).lastBaseline;
}

QList<QList<QRectF>> rangeRects(const QList<Range> &ranges, const AttributedTextPtr &text, double width)
{
    if (!text || text->isEmpty())
        return QList<QList<QRectF>>(ranges.size());
    const qint64 hp = halfPoints(width);
    Entry &entry = entryFor(text);
    AtWidth &laid = entry.at(hp);
    const auto it = laid.rangeRects.constFind(ranges);
    if (it != laid.rangeRects.cend())
        return *it;
    const TextLayoutStack &stack = entry.layout(hp);
    QList<QList<QRectF>> result;
    result.reserve(ranges.size());
    for (const Range &r : ranges)
        result << stack.rangeRects(r.location, r.length);
    laid.rangeRects.insert(ranges, result);
    return result;
}

QList<QRectF> quoteBarRects(const TextLayoutStack &layout)
{
    QList<QRectF> out;
    const AttributedTextPtr &text = layout.text();
    if (!text || text->isEmpty())
        return out;
    int deepest = 0;
    for (const AttributedText::Run &run : text->runs())
        deepest = std::max(deepest, run.attributes.quoteDepth);
    for (int d = 1; d <= deepest; ++d) {
        QList<std::pair<int, int>> ranges; // start, end
        for (const AttributedText::Run &run : text->runs()) {
            if (run.attributes.quoteDepth < d)
                continue;
            if (!ranges.isEmpty() && ranges.last().second == run.start)
                ranges.last().second = run.start + run.length;
            else
                ranges << std::pair { run.start, run.start + run.length };
        }
        for (const auto &[start, end] : std::as_const(ranges)) {
            double top = 0, bottom = 0;
            bool any = false;
            for (const QRectF &r : layout.rangeRects(start, end - start)) {
                if (r.height() <= 0)
                    continue;
                top = any ? std::min(top, r.top()) : r.top();
                bottom = any ? std::max(bottom, r.bottom()) : r.bottom();
                any = true;
            }
            if (any && bottom > top)
                out << QRectF((d - 1) * 12.0, top, 3.0, bottom - top);
        }
    }
    return out;
}

int cacheCount()
{
    return int(cache().count());
}

void clearCache()
{
    cache().clear();
}

} // namespace halvery::MarkdownTextLayout

#include "ui/markdown/MarkdownTextLayout.h"

#include "ui/markdown/TextLayoutStack.h"

#include <cmath>

namespace halvery::MarkdownTextLayout {

namespace {

struct Key
{
    const AttributedText *identity;
    qint64 halfPoints;
    bool trimsTrailingSpace;
    bool isLastBaseline;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &k, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(k.identity), k.halfPoints, k.trimsTrailingSpace, k.isLastBaseline);
}

struct Entry
{
    AttributedTextPtr text; // holds the object so its identity cannot be reused
    QSizeF size;
    QHash<QList<Range>, QList<QList<QRectF>>> rangeRects;
};

QHash<Key, Entry> &cache()
{
    static QHash<Key, Entry> entries;
    return entries;
}

const Entry *lookup(const Key &key, const AttributedTextPtr &text)
{
    const auto it = cache().constFind(key);
    if (it == cache().cend() || it->text.get() != text.get())
        return nullptr;
    return &*it;
}

void store(const Key &key, Entry entry)
{
    if (cache().size() >= kCacheLimit)
        cache().clear();
    cache().insert(key, std::move(entry));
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
    const Key key { text.get(), -1, false, false };
    if (const Entry *e = lookup(key, text))
        return e->size;
    QSizeF size;
    if (!text->isEmpty()) {
        const TextLayoutStack stack(text, std::nullopt);
        size = stack.usageSize();
    }
    size = QSizeF(std::ceil(size.width()), std::ceil(size.height()));
    store(key, Entry { text, size, {} });
    return size;
}

QSizeF fittedSize(const AttributedTextPtr &text, double width, bool trimsTrailingSpace)
{
    if (!text)
        return {};
    const qint64 hp = halfPoints(width);
    const double c = double(hp) * 0.5;
    const Key key { text.get(), hp, trimsTrailingSpace, false };
    if (const Entry *e = lookup(key, text))
        return QSizeF(std::min(std::ceil(e->size.width()), c), e->size.height());
    QSizeF size;
    if (!text->isEmpty()) {
        const TextLayoutStack stack(text, c);
        double height = stack.usageSize().height();
        if (trimsTrailingSpace) {
            const double bottom = stack.lastLineBottom();
            if (bottom > 0)
                height = std::min(height, bottom);
        }
        size = QSizeF(stack.usageSize().width(), std::ceil(height));
    }
    store(key, Entry { text, size, {} });
    return QSizeF(std::min(std::ceil(size.width()), c), size.height());
}

double firstBaseline(const AttributedTextPtr &text)
{
    if (!text || text->isEmpty())
        return 0;
    const Key key { text.get(), -2, false, false };
    if (const Entry *e = lookup(key, text))
        return e->size.height();
    const TextLayoutStack stack(text, std::nullopt);
    const double baseline = stack.firstBaseline();
    store(key, Entry { text, QSizeF(0, baseline), {} });
    return baseline;
}

double lastBaseline(const AttributedTextPtr &text, std::optional<double> width)
{
    if (!text || text->isEmpty())
        return 0;
    const qint64 hp = width ? halfPoints(*width) : -1;
    const Key key { text.get(), hp, false, true };
    if (const Entry *e = lookup(key, text))
        return e->size.height();
    const TextLayoutStack stack(text, width ? std::optional<double>(double(hp) * 0.5) : std::nullopt);
    const double baseline = stack.lastBaseline();
    store(key, Entry { text, QSizeF(0, baseline), {} });
    return baseline;
}

QList<QList<QRectF>> rangeRects(const QList<Range> &ranges, const AttributedTextPtr &text, double width)
{
    if (!text || text->isEmpty())
        return QList<QList<QRectF>>(ranges.size());
    const qint64 hp = halfPoints(width);
    const Key key { text.get(), hp, false, false };
    if (const Entry *e = lookup(key, text)) {
        const auto it = e->rangeRects.constFind(ranges);
        if (it != e->rangeRects.cend())
            return *it;
    }
    const TextLayoutStack stack(text, double(hp) * 0.5);
    QList<QList<QRectF>> result;
    result.reserve(ranges.size());
    for (const Range &r : ranges)
        result << stack.rangeRects(r.location, r.length);
    Entry entry;
    if (const Entry *e = lookup(key, text)) {
        entry = *e;
    } else {
        entry.text = text;
        entry.size = QSizeF(stack.usageSize().width(), std::ceil(stack.usageSize().height()));
    }
    entry.rangeRects.insert(ranges, result);
    store(key, std::move(entry));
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
    return int(cache().size());
}

void clearCache()
{
    cache().clear();
}

} // namespace halvery::MarkdownTextLayout

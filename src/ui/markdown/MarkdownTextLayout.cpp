#include "ui/markdown/MarkdownTextLayout.h"

#include "ui/markdown/LineBreaker.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtCore/QCache>

#include <cmath>
#include <limits>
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

// Costs are estimated bytes; each text costs at least an even share of the
// bytes, which keeps the count within kCacheLimit.
constexpr qint64 kLeastCost = kCacheBytes / kCacheLimit;

QCache<const AttributedText *, Entry> &cache()
{
    // Least recently used entries leave one at a time.
    static QCache<const AttributedText *, Entry> entries(kCacheBytes);
    return entries;
}

// The entry of a non-empty text, made when missing.
Entry &entryFor(const AttributedTextPtr &text)
{
    if (Entry *entry = cache().object(text.get()); entry && entry->text == text)
        return *entry;
    auto *entry = new Entry { text, nullptr, std::nullopt, {} };
    // A text costing more than the whole cache is kept alone.
    cache().insert(text.get(), entry, std::min(kCacheBytes, std::max(kLeastCost, estimatedBytes(*text))));
    return *entry;
}

// What a fitted size needs, kept for many more texts than their layouts:
// the sizes at the last few widths, the size unwrapped with the width from
// which the text needs no wrapping, and where its lines break at other
// widths (a LineBreaker). A chat's replies hold thousands of paragraphs and
// table cells; measured again at the same width, at any width they fit
// unwrapped, or at a width their breaker follows, they need no layout.
struct Sizes
{
    qint64 halfPoints = 0;
    QSizeF usage;
    double lastLineBottom = 0;
};

// The breakers kept, in bytes: bounded, as the light entries are by count.
qint64 g_breakerBytes = 0;
quint64 g_answersFromBreakers = 0;

struct KeptBreaker
{
    explicit KeptBreaker(std::shared_ptr<const LineBreaker> b)
        : breaker(std::move(b))
        , bytes(breaker->bytes())
    {
        g_breakerBytes += bytes;
    }
    ~KeptBreaker() { g_breakerBytes -= bytes; }
    KeptBreaker(const KeptBreaker &) = delete;
    KeptBreaker &operator=(const KeptBreaker &) = delete;

    std::shared_ptr<const LineBreaker> breaker;
    qint64 bytes = 0;
};

struct Light
{
    std::weak_ptr<const AttributedText> text; // the identity, without keeping the text
    std::optional<Sizes> unwrapped;
    double fitsFrom = 0; // layout widths from here on break no line
    QList<Sizes> widths; // most recent first
    std::shared_ptr<const KeptBreaker> breaker;
};

constexpr qsizetype kLightLimit = 65'536;
constexpr qsizetype kLightWidths = 4;
constexpr qint64 kBreakerBytes = qint64(32) << 20;

QHash<const AttributedText *, Light> &lights()
{
    static QHash<const AttributedText *, Light> entries;
    return entries;
}

Light &lightFor(const AttributedTextPtr &text)
{
    QHash<const AttributedText *, Light> &all = lights();
    auto it = all.find(text.get());
    if (it != all.end() && it->text.lock() == text)
        return *it;
    if (it == all.end() && all.size() >= kLightLimit) {
        all.clear();
        it = all.end();
    }
    if (it == all.end())
        it = all.insert(text.get(), Light {});
    *it = Light { text, std::nullopt, 0, {}, nullptr };
    return *it;
}

// Keeps the breaker of a laid out text while the breakers kept stay within
// their bytes: when they are full, those of texts gone are let go first
// (their entries stay until the light entries are cleared, as before).
void keepBreaker(Light &light, const TextLayoutStack &stack)
{
    // Texts turned away while full, since the last look for texts gone.
    static int turnedAway = 0;
    if (g_breakerBytes >= kBreakerBytes) {
        if (turnedAway++ % 1024 == 0) {
            for (Light &other : lights()) {
                if (other.breaker && other.text.expired())
                    other.breaker.reset();
            }
        }
        if (g_breakerBytes >= kBreakerBytes)
            return;
    }
    turnedAway = 0;
    if (std::shared_ptr<const LineBreaker> breaker = stack.lineBreaker())
        light.breaker = std::make_shared<const KeptBreaker>(std::move(breaker));
}

Sizes sizesOf(qint64 halfPoints, const AtWidth &laid)
{
    return Sizes { halfPoints, laid.usage, laid.lastLineBottom };
}

// The width from which no line of the unwrapped text breaks: its widest line
// and the room every paragraph's tail indent takes, with a point to spare
// for rounding; never for lines ending at a fixed place.
double fitsFrom(const AttributedText &text, const QSizeF &unwrapped)
{
    double inset = 0;
    for (const AttributedText::Run &run : text.runs()) {
        if (!run.attributes.paragraph)
            continue;
        const double tail = run.attributes.paragraph->tailIndent;
        if (tail > 0)
            return std::numeric_limits<double>::infinity();
        inset = std::max(inset, -tail);
    }
    return unwrapped.width() + inset + 1.0;
}

QSizeF fitted(const Sizes &sizes, double c, bool trimsTrailingSpace)
{
    double height = sizes.usage.height();
    if (trimsTrailingSpace && sizes.lastLineBottom > 0)
        height = std::min(height, sizes.lastLineBottom);
    return QSizeF(std::min(std::ceil(sizes.usage.width()), c), std::ceil(height));
}

} // namespace

qint64 estimatedBytes(const AttributedText &text)
{
    // Measured on the realistic replies of the benchmarks: a shaped text
    // keeps glyphs, advances, offsets and clusters per character and a
    // layout with its formats per paragraph.
    constexpr qint64 kPerCharacter = 96;
    constexpr qint64 kPerParagraph = 512;
    return kPerParagraph * (text.text().count(u'\n') + 1) + kPerCharacter * text.length();
}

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

namespace {

// The sizes of a non-empty text at a width in half points: kept ones, else
// the unwrapped ones from the width on which it needs no wrapping, else
// its breaker's, else those of a layout at the width.
const Sizes &sizesAt(const AttributedTextPtr &text, qint64 hp)
{
    const double c = double(hp) * 0.5;
    Light &light = lightFor(text);
    for (qsizetype i = 0; i < light.widths.size(); ++i) {
        if (light.widths[i].halfPoints == hp) {
            if (i > 0)
                light.widths.move(i, 0);
            return light.widths.first();
        }
    }
    if (light.unwrapped && c >= light.fitsFrom)
        return *light.unwrapped;
    const auto keep = [&light](Sizes sizes) -> const Sizes & {
        light.widths.prepend(sizes);
        if (light.widths.size() > kLightWidths)
            light.widths.removeLast();
        return light.widths.first();
    };
    // The sizes the text's line breaker gives at the width, kept; none when
    // it has none or cannot follow the width.
    const auto broken = [&]() -> const Sizes * {
        if (!light.breaker)
            return nullptr;
        const std::optional<LineBreaker::Measures> m = light.breaker->breaker->measure(hp);
        if (!m)
            return nullptr;
        ++g_answersFromBreakers;
        return &keep(Sizes { hp, m->usage, m->lastLineBottom });
    };
    if (const Sizes *sizes = broken())
        return *sizes;
    Entry &entry = entryFor(text);
    if (!light.unwrapped) {
        const AtWidth &unwrapped = entry.at(-1);
        light.unwrapped = sizesOf(-1, unwrapped);
        light.fitsFrom = fitsFrom(*text, unwrapped.usage);
        // The text is shaped now: where its lines break at other widths is
        // worked out while its glyphs are at hand; for a text with lines
        // ending at a fixed place (which always wraps), from its first
        // wrapped lines, as unwrapped they end elsewhere.
        if (std::isinf(light.fitsFrom)) {
            const Sizes &sizes = keep(sizesOf(hp, entry.at(hp)));
            keepBreaker(light, *entry.stack);
            return sizes;
        }
        keepBreaker(light, *entry.stack);
        if (c >= light.fitsFrom)
            return *light.unwrapped;
        if (const Sizes *sizes = broken())
            return *sizes;
    }
    return keep(sizesOf(hp, entry.at(hp)));
}

} // namespace

QSizeF fittedSize(const AttributedTextPtr &text, double width, bool trimsTrailingSpace)
{
    if (!text)
        return {};
    if (text->isEmpty()) {
        entryFor(text);
        return {};
    }
    const qint64 hp = halfPoints(width);
    return fitted(sizesAt(text, hp), double(hp) * 0.5, trimsTrailingSpace);
}

Measures fittedMeasures(const AttributedTextPtr &text, double width)
{
    if (!text)
        return {};
    if (text->isEmpty()) {
        entryFor(text);
        return {};
    }
    const Sizes &sizes = sizesAt(text, halfPoints(width));
    return Measures { sizes.usage, sizes.lastLineBottom };
}

quint64 answersFromBreakers()
{
    return g_answersFromBreakers;
}

qint64 breakerBytes()
{
    return g_breakerBytes;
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

qint64 cacheBytes()
{
    return cache().totalCost();
}

void clearCache()
{
    cache().clear();
    lights().clear();
}

} // namespace halvery::MarkdownTextLayout

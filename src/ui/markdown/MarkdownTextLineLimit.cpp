/*
 * Counts the lines a text takes at a width and, past a limit, searches for a long prefix that
 * still fits with an ellipsis. limited() spends one line budget across the segments through fit(),
 * which asks a shared cache first and calls truncated() for a text that is too long. Each
 * candidate tried costs a fresh layout, which is why results are kept.
 */
#include "ui/markdown/MarkdownTextLineLimit.h"

#include "net/text/GraphemeCut.h"

#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtCore/QHash>

namespace halvery::MarkdownTextLineLimit {

namespace {

struct Key
{
    const AttributedText *identity;
    qint64 halfPoints;
    qint64 maxLines;
    bool operator==(const Key &) const = default;
};

size_t qHash(const Key &k, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(k.identity), k.halfPoints, k.maxLines);
}

struct Entry
{
    // Holding the whole text keeps its address from being reused by another text, so the pointer
    // in the key stays a valid identity.
    AttributedTextPtr whole;
    int lineCount = 0;
    AttributedTextPtr clipped;
};

QHash<Key, Entry> &cache()
{
    static QHash<Key, Entry> entries;
    return entries;
}

void store(const Key &key, Entry entry)
{
    // A full cache is emptied at once; texts already handed out live on through their shared
    // pointers.
    if (cache().size() >= kCacheLimit)
        cache().clear();
    cache().insert(key, std::move(entry));
}

bool isTrimmed(QChar c)
{
    const ushort u = c.unicode();
    return u == 0x09 || u == 0x0A || u == 0x0D || u == 0x20 || u == 0x200B;
}

} // namespace

int cacheCount()
{
    return int(cache().size());
}

int lineCount(const AttributedTextPtr &text, double width)
{
    if (!text || text->isEmpty())
        return 0;
    return TextLayoutStack(text, width).lineCount();
}

AttributedTextPtr candidate(const AttributedText &text, int prefix)
{
    // The cut falls between two user-perceived characters.
    int b = int(GraphemeCut::headEnd(text.text(), std::min(prefix, text.length())));
    // Trailing blanks, line breaks and zero width spaces go, so the ellipsis directly follows a
    // visible character.
    while (b >= 1 && isTrimmed(text.text().at(b - 1)))
        --b;
    // The ellipsis takes the look of the character before it or, when nothing is left, of the
    // text's first character.
    TextAttributes attributes = text.attributesAt(b >= 1 ? b - 1 : 0);
    AttributedText out = b >= 1 ? text.mid(0, b) : AttributedText();
    out.append(QString(QChar(0x2026)), attributes);
    return makeShared(std::move(out));
}

AttributedTextPtr truncated(const AttributedTextPtr &text, int lines, double width)
{
    if (lines <= 0 || width <= 0 || !text || text->isEmpty())
        return text;
    int lo = 0, hi = text->length(), best = 0;
    // For 10 characters the first try is 5; the next is 2 when that is too tall, else 8.
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        if (lineCount(candidate(*text, mid), width) > lines) {
            hi = mid - 1;
        } else {
            best = mid;
            lo = mid + 1;
        }
    }
    // A best of 0 skips this loop, and the ellipsis stands alone.
    for (int n = best; n >= 1; --n) {
        AttributedTextPtr c = candidate(*text, n);
        if (lineCount(c, width) <= lines)
            return c;
    }
    return candidate(*text, 0);
}

Fit fit(const AttributedTextPtr &text, int maxLines, double width)
{
    const qint64 hp = MarkdownTextLayout::halfPoints(width);
    // Layout uses the rounded width of the key, so 200.1 and 200.2 share one result, laid out at
    // 200.
    const double w = double(hp) * 0.5;
    const Key key { text.get(), hp, maxLines };
    const auto it = cache().constFind(key);
    if (it != cache().cend() && it->whole.get() == text.get()) {
        if (it->clipped)
            return Fit { maxLines, it->clipped, true };
        return Fit { it->lineCount, text, false };
    }
    int count = 0;
    if (text && !text->isEmpty() && w > 0)
        count = lineCount(text, w);
    AttributedTextPtr clipped = count > maxLines ? truncated(text, maxLines, w) : nullptr;
    store(key, Entry { text, count, clipped });
    if (clipped)
        return Fit { maxLines, clipped, true };
    return Fit { count, text, false };
}

ChatMarkdownRendering limited(const ChatMarkdownRendering &rendering, int lines, double width)
{
    if (lines < 1 || !(width > 0))
        return rendering;
    int remaining = lines;
    QList<AttributedTextPtr> kept;
    for (const ChatMarkdownSegment &segment : rendering.segments) {
        if (remaining < 1)
            break;
        const auto *t = segment.text();
        if (!t)
            continue;
        // With 5 lines allowed and 3 taken by the first text, the next may take 2.
        const Fit f = fit(t->text, remaining, width);
        kept << f.text;
        remaining -= f.lines;
        if (f.isCut)
            break;
    }
    ChatMarkdownRendering out;
    QStringList pieces;
    int offset = 0;
    for (const AttributedTextPtr &text : std::as_const(kept)) {
        // Offsets count the newline that joins the pieces: texts of 4 and 6 characters start at 0
        // and 5.
        out.segments << ChatMarkdownSegment { ChatMarkdownSegment::Text { text }, offset };
        pieces << text->text();
        offset += text->length() + 1;
    }
    out.plainText = pieces.join(u'\n');
    out.codeBlockCount = rendering.codeBlockCount;
    out.linkCount = rendering.linkCount;
    return out;
}

} // namespace halvery::MarkdownTextLineLimit

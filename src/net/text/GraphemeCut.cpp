/*
 * Finds cut positions in UTF-16 text with ICU's character break iterator and caps strings at them.
 * Each query settles the simple ends first, then has clustersOf point the thread's one iterator at
 * the text. That iterator is shared by every call on the thread, so a pointer from clustersOf is
 * good only until the next call of it. The capping functions get their cut from headEnd or
 * clustersEnd and append the ellipsis.
 */
#include "net/text/GraphemeCut.h"

#include <unicode/ubrk.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace halvery::GraphemeCut {

namespace {

struct BreakIteratorClose
{
    void operator()(UBreakIterator *iterator) const { ubrk_close(iterator); }
};

// This thread's character break iterator over `text` (ICU's extended
// grapheme clusters), or null when ICU cannot make one. Setting the text
// copies nothing; the iterator only reads around where it is asked.
UBreakIterator *clustersOf(QStringView text)
{
    // Made once per thread and closed when the thread ends. A failed open is kept too: the thread
    // then stays on the fallbacks.
    thread_local std::unique_ptr<UBreakIterator, BreakIteratorClose> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UBreakIterator *made = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) {
            ubrk_close(made);
            made = nullptr;
        }
        return std::unique_ptr<UBreakIterator, BreakIteratorClose>(made);
    }();
    if (!iterator)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // Setting the text also puts the iterator back at 0, which the ubrk_next loops below rely on.
    ubrk_setText(iterator.get(), text.utf16(), int32_t(std::min<qsizetype>(text.size(), INT32_MAX)), &status);
    return U_SUCCESS(status) ? iterator.get() : nullptr;
}

// Without ICU's iterator: between two code points.
qsizetype pointHeadEnd(QStringView text, qsizetype limit)
{
    qsizetype at = std::clamp<qsizetype>(limit, 0, text.size());
    // For "a" and an emoji of two units, limit 2 falls inside the pair and becomes 1.
    if (at > 0 && at < text.size() && text.at(at - 1).isHighSurrogate() && text.at(at).isLowSurrogate())
        --at;
    return at;
}

} // namespace

qsizetype headEnd(QStringView text, qsizetype limit)
{
    if (limit >= text.size())
        return text.size();
    if (limit <= 0)
        return 0;
    // ICU moves an offset inside a surrogate pair to the pair's start first.
    const qsizetype point = pointHeadEnd(text, limit);
    UBreakIterator *clusters = clustersOf(text);
    if (!clusters)
        return point;
    if (ubrk_isBoundary(clusters, int32_t(point)))
        return point;
    // For "e" with a combining accent (two units), limit 1 is no boundary, so this steps back to
    // 0.
    const int32_t at = ubrk_preceding(clusters, int32_t(point));
    return at == UBRK_DONE ? 0 : qsizetype(at);
}

bool isBoundary(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return at == 0 || at == text.size();
    UBreakIterator *clusters = clustersOf(text);
    if (!clusters)
        return pointHeadEnd(text, at) == at;
    return ubrk_isBoundary(clusters, int32_t(at));
}

QList<qsizetype> boundaries(QStringView text)
{
    QList<qsizetype> out { 0 };
    if (text.isEmpty())
        return out;
    UBreakIterator *clusters = clustersOf(text);
    if (!clusters) {
        for (qsizetype at = 1; at <= text.size(); ++at) {
            if (pointHeadEnd(text, at) == at)
                out.append(at);
        }
        return out;
    }
    for (int32_t at = ubrk_next(clusters); at != UBRK_DONE; at = ubrk_next(clusters))
        out.append(at);
    return out;
}

qsizetype clustersEnd(QStringView text, qsizetype count)
{
    if (count <= 0)
        return 0;
    UBreakIterator *clusters = clustersOf(text);
    if (!clusters)
        return std::min(text.size(), count);
    qsizetype end = 0;
    // When the text runs out first, `end` stays at the last boundary, the text's end.
    for (qsizetype k = 0; k < count; ++k) {
        const int32_t at = ubrk_next(clusters);
        if (at == UBRK_DONE)
            break;
        end = at;
    }
    return end;
}

QString capped(const QString &text, qsizetype limit, QStringView ellipsis)
{
    if (text.size() <= limit)
        return text;
    // The ellipsis is paid for out of the limit: with limit 5 and a one-unit ellipsis the head
    // gets at most 4 units.
    return text.left(headEnd(text, limit - ellipsis.size())) + ellipsis;
}

QString cappedClusters(const QString &text, qsizetype count, QStringView ellipsis)
{
    const qsizetype end = clustersEnd(text, count);
    // A text of exactly `count` clusters ends here and gets no ellipsis.
    if (end >= text.size())
        return text;
    return text.left(end) + ellipsis;
}

} // namespace halvery::GraphemeCut

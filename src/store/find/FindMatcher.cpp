#include "store/find/FindMatcher.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtCore/QVarLengthArray>

#include <unicode/uchar.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace halvery::FindMatcher {

namespace {

constexpr char16_t kBreak = u'\u200B';

// Folded units, written into a string of a given length that grows when characters
// fold to more units than they had.
class FoldedUnits
{
public:
    explicit FoldedUnits(qsizetype capacity)
        : m_out(std::max<qsizetype>(capacity, 4), Qt::Uninitialized)
        , m_data(reinterpret_cast<char16_t *>(m_out.data()))
    {
    }
    void append(char16_t unit)
    {
        if (m_size == m_out.size()) {
            m_out.resize(m_out.size() * 2);
            m_data = reinterpret_cast<char16_t *>(m_out.data());
        }
        m_data[m_size++] = unit;
    }
    [[nodiscard]] qsizetype size() const { return m_size; }
    [[nodiscard]] QString take()
    {
        m_out.truncate(m_size);
        return std::move(m_out);
    }

private:
    QString m_out;
    char16_t *m_data;
    qsizetype m_size = 0;
};

// Appends the base characters of one code point's canonical decomposition, lower-cased,
// with its non-spacing marks left out.
void foldCodePoint(char32_t cp, FoldedUnits &out)
{
    if (QChar::category(cp) == QChar::Mark_NonSpacing)
        return;
    if (QChar::decompositionTag(cp) == QChar::Canonical) {
        const QString parts = QChar::decomposition(cp);
        for (qsizetype i = 0; i < parts.size();) {
            char32_t part = parts.at(i).unicode();
            qsizetype width = 1;
            if (QChar::isHighSurrogate(part) && i + 1 < parts.size()) {
                part = QChar::surrogateToUcs4(parts.at(i), parts.at(i + 1));
                width = 2;
            }
            foldCodePoint(part, out);
            i += width;
        }
        return;
    }
    const char32_t folded = QChar::toCaseFolded(cp);
    if (QChar::requiresSurrogates(folded)) {
        out.append(QChar::highSurrogate(folded));
        out.append(QChar::lowSurrogate(folded));
    } else {
        out.append(char16_t(folded));
    }
}

char16_t foldAscii(char32_t cp)
{
    return char16_t(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
}

QString foldQuery(const QString &query, bool dropBreaks)
{
    FoldedUnits out(query.size());
    for (qsizetype i = 0; i < query.size();) {
        char32_t cp = query.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < query.size()) {
            cp = QChar::surrogateToUcs4(query.at(i), query.at(i + 1));
            width = 2;
        }
        i += width;
        if (dropBreaks && cp == kBreak)
            continue;
        if (cp < 0x80)
            out.append(foldAscii(cp));
        else
            foldCodePoint(cp, out);
    }
    return out.take();
}

qsizetype graphemeCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() > 0)
        ++count;
    return count;
}

// A zero-width space stands alone between characters; leaving them out must not let
// the characters on either side join.
bool joinsWithoutBreaks(const QString &text)
{
    QString stripped = text;
    stripped.remove(QChar(kBreak));
    return graphemeCount(stripped) != graphemeCount(text) - text.count(QChar(kBreak));
}

bool isAscii(const QString &text)
{
    return QtPrivate::isAscii(QStringView(text));
}

bool hasCrLf(QStringView text)
{
    for (qsizetype at = text.indexOf(u'\r'); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'\r', at + 1)) {
        if (text[at + 1] == u'\n')
            return true;
    }
    return false;
}

} // namespace

namespace {

// The text one byte a unit, when every unit is below 0x100.
QByteArray narrowed(QStringView folded)
{
    for (const QChar c : folded) {
        if (c.unicode() >= 0x100)
            return {};
    }
    return folded.toLatin1();
}

// Whether a character other than those below the combining marks always stands alone:
// nothing joins it to the character before or after it.
bool standsAlone(char32_t cp)
{
    switch (u_getIntPropertyValue(UChar32(cp), UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
    case U_GCB_CONTROL:
    case U_GCB_LF:
        return true;
    default:
        return false;
    }
}

} // namespace

PreparedText prepare(const QString &text)
{
    PreparedText out;
    const bool crlf = hasCrLf(text);
    if (isAscii(text)) {
        out.narrow.resize(text.size());
        char *to = out.narrow.data();
        const auto *from = text.utf16();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = from[i];
            to[i] = char(u + (char16_t(u - u'A') < 26 ? 32 : 0));
        }
        out.singleUnits = !crlf;
        return out;
    }
    out.hasBreaks = text.contains(QChar(kBreak));
    FoldedUnits folded(text.size());
    // While every character folds to one unit in its place, the origins are the
    // offsets themselves and are not written.
    bool inPlace = !out.hasBreaks;
    bool alone = true;
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (!(out.hasBreaks && cp == kBreak)) {
            const qsizetype before = folded.size();
            if (cp < 0x80)
                folded.append(foldAscii(cp));
            else
                foldCodePoint(cp, folded);
            if (inPlace && (width != 1 || QChar::isSurrogate(cp) || folded.size() != before + 1)) {
                inPlace = false;
                out.origins.reserve(text.size());
                for (qsizetype k = 0; k < before; ++k)
                    out.origins.append(k);
            }
            if (!inPlace) {
                for (qsizetype k = before; k < folded.size(); ++k)
                    out.origins.append(i);
            }
        }
        alone = alone && (cp < 0x300 || standsAlone(cp));
        i += width;
    }
    out.folded = folded.take();
    out.joinsAcrossBreaks = out.hasBreaks && joinsWithoutBreaks(text);
    out.singleUnits = inPlace && alone && !crlf;
    out.narrow = narrowed(out.folded);
    if (!out.narrow.isNull())
        out.folded.clear();
    return out;
}

PreparedQuery prepareQuery(const QString &query)
{
    PreparedQuery out { foldQuery(query, false), foldQuery(query, true), {}, {} };
    out.narrow = narrowed(out.folded);
    out.narrowWithoutBreaks = narrowed(out.foldedWithoutBreaks);
    return out;
}

namespace {

// Calls `place(at)` for each place `needle` stands in `hay`, ascending; `place` gives
// the first place the search may look at next (past a match it took, or the next
// unit). Places where the needle's first and last units both stand are found a
// vector at a time, and only those are compared in full.
template <class Unit, class F> void eachPlace(const Unit *h, qsizetype n, const Unit *w, qsizetype m, F &&place)
{
    if (m == 0 || m > n)
        return;
    const std::size_t middle = m > 2 ? std::size_t(m - 2) * sizeof(Unit) : 0;
    const qsizetype lastStart = n - m;
    qsizetype next = 0;
    const auto candidate = [&](qsizetype at) {
        if (at >= next && (middle == 0 || std::memcmp(h + at + 1, w + 1, middle) == 0))
            next = place(at);
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    constexpr qsizetype kLanes = 16 / sizeof(Unit);
    const auto splat = [](Unit u) {
        if constexpr (sizeof(Unit) == 1)
            return _mm_set1_epi8(char(u));
        else
            return _mm_set1_epi16(short(u));
    };
    const auto equal = [](__m128i a, __m128i b) {
        if constexpr (sizeof(Unit) == 1)
            return _mm_cmpeq_epi8(a, b);
        else
            return _mm_cmpeq_epi16(a, b);
    };
    const __m128i first = splat(w[0]);
    const __m128i last = splat(w[m - 1]);
    for (; i + kLanes <= lastStart + 1; i += kLanes) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i));
        __m128i hit = equal(a, first);
        if (m > 1)
            hit = _mm_and_si128(hit, equal(_mm_loadu_si128(reinterpret_cast<const __m128i *>(h + i + m - 1)), last));
        auto mask = unsigned(_mm_movemask_epi8(hit));
        while (mask) {
            const int bit = std::countr_zero(mask);
            candidate(i + bit / qsizetype(sizeof(Unit)));
            mask &= ~((sizeof(Unit) == 1 ? 1U : 3U) << bit);
        }
    }
#endif
    for (; i <= lastStart; ++i) {
        if (h[i] == w[0] && h[i + m - 1] == w[m - 1])
            candidate(i);
    }
}

// Calls `onMatch` with each place of the query in the folded text; the search goes on
// after a match it takes and one unit further after one it refuses.
template <class F> void scan(const PreparedQuery &query, const PreparedText &prepared, F &&onMatch, bool *occurs)
{
    if (occurs)
        *occurs = false;
    if (prepared.joinsAcrossBreaks)
        return;
    const auto place = [&](qsizetype at, qsizetype size) {
        if (occurs)
            *occurs = true;
        return onMatch(at, at + size) ? at + size : at + 1;
    };
    if (!prepared.narrow.isEmpty()) {
        const QByteArray &needle = prepared.hasBreaks ? query.narrowWithoutBreaks : query.narrow;
        const auto m = needle.size();
        eachPlace(reinterpret_cast<const uchar *>(prepared.narrow.constData()), prepared.narrow.size(),
            reinterpret_cast<const uchar *>(needle.constData()), m, [&](qsizetype at) { return place(at, m); });
        return;
    }
    const QString &needle = prepared.hasBreaks ? query.foldedWithoutBreaks : query.folded;
    const auto m = needle.size();
    eachPlace(
        prepared.folded.utf16(), prepared.folded.size(), needle.utf16(), m, [&](qsizetype at) { return place(at, m); });
}

// Whether offsets of a text fall between its grapheme clusters; the table of the text's
// boundaries is made on the first question.
class GraphemeEdges
{
public:
    explicit GraphemeEdges(const QString &text)
        : m_text(text)
    {
    }

    [[nodiscard]] bool at(qsizetype offset)
    {
        if (offset <= 0 || offset >= m_text.size())
            return true;
        // Below the combining marks every character stands alone, but for CR LF.
        const char16_t before = m_text.at(offset - 1).unicode();
        const char16_t after = m_text.at(offset).unicode();
        if (before < 0x300 && after < 0x300)
            return !(before == u'\r' && after == u'\n');
        if (!m_finder)
            m_finder.emplace(QTextBoundaryFinder::Grapheme, m_text);
        m_finder->setPosition(offset);
        return m_finder->isAtBoundary();
    }

private:
    const QString &m_text;
    std::optional<QTextBoundaryFinder> m_finder;
};

} // namespace

QList<Range> ranges(const PreparedQuery &query, const PreparedText &prepared, const QString &text, bool *occurs)
{
    // Gathered on the stack, then handed over in a list of their number.
    QVarLengthArray<Range, 256> out;
    if (prepared.singleUnits) {
        scan(
            query, prepared,
            [&](qsizetype at, qsizetype end) {
                out.append({ at, end });
                return true;
            },
            occurs);
        return QList<Range>(out.cbegin(), out.cend());
    }
    GraphemeEdges edges(text);
    scan(
        query, prepared,
        [&](qsizetype at, qsizetype end) {
            if (prepared.origins.isEmpty()) {
                if (!edges.at(at) || !edges.at(end))
                    return false;
                out.append({ at, end });
                return true;
            }
            const qsizetype start = prepared.origins.at(at);
            // The match ends after the whole character its last folded unit came from,
            // with the marks that were folded away after it.
            qsizetype stop = prepared.origins.at(end - 1);
            stop += (text.at(stop).isHighSurrogate() && stop + 1 < text.size()) ? 2 : 1;
            const qsizetype next = end < prepared.origins.size() ? prepared.origins.at(end) : text.size();
            while (stop < next && stop < text.size() && text.at(stop) != QChar(kBreak))
                ++stop;
            // A later match never starts inside the character this one ended in.
            if (!out.isEmpty() && start < out.last().end)
                return false;
            // Nor does a match split what shows as one character.
            if (!edges.at(start) || !edges.at(stop))
                return false;
            out.append({ start, stop });
            return true;
        },
        occurs);
    return QList<Range>(out.cbegin(), out.cend());
}

bool narrows(const PreparedQuery &query, const PreparedQuery &shorter)
{
    return !shorter.folded.isEmpty() && !shorter.foldedWithoutBreaks.isEmpty() && query.folded.contains(shorter.folded)
        && query.foldedWithoutBreaks.contains(shorter.foldedWithoutBreaks);
}

QList<Range> ranges(const QString &query, const QString &text)
{
    if (query.isEmpty() || text.isEmpty())
        return {};
    return ranges(prepareQuery(query), prepare(text), text);
}

} // namespace halvery::FindMatcher

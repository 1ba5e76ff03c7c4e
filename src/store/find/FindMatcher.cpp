#include "store/find/FindMatcher.h"

#include <QtCore/QTextBoundaryFinder>

#include <optional>

namespace halvery::FindMatcher {

namespace {

constexpr char16_t kBreak = u'\u200B';

// Appends the base characters of one code point's canonical decomposition, lower-cased,
// with its non-spacing marks left out.
void foldCodePoint(char32_t cp, QString &out)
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
        out.append(QChar(QChar::highSurrogate(folded)));
        out.append(QChar(QChar::lowSurrogate(folded)));
    } else {
        out.append(QChar(char16_t(folded)));
    }
}

QString foldQuery(const QString &query, bool dropBreaks)
{
    QString out;
    out.reserve(query.size());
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
            out.append(QChar(char16_t(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp)));
        else
            foldCodePoint(cp, out);
    }
    return out;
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
    for (const QChar c : text) {
        if (c.unicode() >= 0x80)
            return false;
    }
    return true;
}

} // namespace

PreparedText prepare(const QString &text)
{
    PreparedText out;
    if (isAscii(text)) {
        out.folded = text.toLower();
        return out;
    }
    out.hasBreaks = text.contains(QChar(kBreak));
    out.folded.reserve(text.size());
    out.origins.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        char32_t cp = text.at(i).unicode();
        qsizetype width = 1;
        if (QChar::isHighSurrogate(cp) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            cp = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            width = 2;
        }
        if (!(out.hasBreaks && cp == kBreak)) {
            const qsizetype before = out.folded.size();
            if (cp < 0x80)
                out.folded.append(QChar(char16_t(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp)));
            else
                foldCodePoint(cp, out.folded);
            for (qsizetype k = before; k < out.folded.size(); ++k)
                out.origins.append(i);
        }
        i += width;
    }
    out.joinsAcrossBreaks = out.hasBreaks && joinsWithoutBreaks(text);
    return out;
}

PreparedQuery prepareQuery(const QString &query)
{
    return { foldQuery(query, false), foldQuery(query, true) };
}

namespace {

// Calls `onMatch` with each place of the query in the folded text; the search goes on
// after a match it takes and one unit further after one it refuses.
template <class F> void scan(const PreparedQuery &query, const PreparedText &prepared, F &&onMatch, bool *occurs)
{
    if (occurs)
        *occurs = false;
    const QString &needle = prepared.hasBreaks ? query.foldedWithoutBreaks : query.folded;
    if (needle.isEmpty() || prepared.folded.isEmpty() || prepared.joinsAcrossBreaks)
        return;
    qsizetype from = 0;
    while (from < prepared.folded.size()) {
        const qsizetype at = prepared.folded.indexOf(needle, from, Qt::CaseSensitive);
        if (at < 0)
            return;
        if (occurs)
            *occurs = true;
        const qsizetype end = at + needle.size();
        from = onMatch(at, end) ? end : at + 1;
    }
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
    QList<Range> out;
    GraphemeEdges edges(text);
    scan(query, prepared, [&](qsizetype at, qsizetype end) {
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
    }, occurs);
    return out;
}

bool narrows(const PreparedQuery &query, const PreparedQuery &shorter)
{
    return !shorter.folded.isEmpty() && !shorter.foldedWithoutBreaks.isEmpty()
        && query.folded.contains(shorter.folded) && query.foldedWithoutBreaks.contains(shorter.foldedWithoutBreaks);
}

QList<Range> ranges(const QString &query, const QString &text)
{
    if (query.isEmpty() || text.isEmpty())
        return {};
    return ranges(prepareQuery(query), prepare(text), text);
}

} // namespace halvery::FindMatcher

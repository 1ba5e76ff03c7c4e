/*
 * Translates between positions counted in user-visible characters and offsets in UTF-16 units. The
 * constructor walks the text once and records in m_wide, in ascending order, just the characters
 * longer than one unit; whatever lies between them is one unit each. utf16 and position
 * binary-search that list, and the reading and editing methods go through utf16, so they do not
 * cut a character in two. isPlain tells without building the map whether a text needs one.
 */
#include "store/composer/DraftCharacters.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace halvery {

namespace {

// A code unit below U+0300 never joins the character before or after it
// (a CR followed by an LF aside); a boundary between two such units is certain.
constexpr bool isSimple(char16_t u)
{
    return u < 0x300;
}

} // namespace

DraftCharacters::DraftCharacters(const QString &text)
    : m_text(text)
{
    const QChar *data = m_text.constData();
    const qsizetype n = m_text.size();
    const auto unit = [data](qsizetype i) { return data[i].unicode(); };
    const auto isCRLF = [&](qsizetype i) { return unit(i) == u'\r' && i + 1 < n && unit(i + 1) == u'\n'; };
    qsizetype i = 0;
    qsizetype pos = 0;
    // Simple units up to `end`, one character each, CR LF pairs as one.
    const auto takeSimple = [&](qsizetype end) {
        while (i < end) {
            // Both halves must lie within the stretch for the pair to count as one character.
            if (isCRLF(i) && i + 1 < end) {
                m_wide.append({ pos, i, 2 });
                i += 2;
            } else {
                ++i;
            }
            ++pos;
        }
    };
    unsigned char buffer[512];
    while (i < n) {
        qsizetype complex = i;
        while (complex < n && isSimple(unit(complex)))
            ++complex;
        if (complex == n) {
            takeSimple(n);
            break;
        }
        // The stretch around it, from the last certain boundary to the next.
        const char16_t before = complex > i ? unit(complex - 1) : 0;
        // The unit before may be the base of a combining mark, so it goes to the finder too. A
        // line break joins nothing after it but CR with LF, and stays outside, which also keeps a
        // CR LF pair whole.
        const qsizetype start = complex > i && before != u'\n' && before != u'\r' ? complex - 1 : complex;
        qsizetype end = complex + 1;
        // Grows until two simple units stand side by side. For "a", "e", U+0301, "b", "c" the
        // stretch is units 1 to 3; the finder then yields one wide character at position 1 with 2
        // units, and the text counts 4 characters.
        while (end < n && !(isSimple(unit(end - 1)) && isSimple(unit(end)) && !isCRLF(end - 1)))
            ++end;
        takeSimple(start);
        const qsizetype length = end - start;
        // The finder needs a byte per unit and one more; a stretch of up to 511 units uses the
        // stack buffer, a longer one lets the finder allocate.
        const bool fits = qsizetype(sizeof buffer) >= length + 1;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, data + start, length, fits ? buffer : nullptr,
            fits ? qsizetype(sizeof buffer) : 0);
        qsizetype previous = 0;
        qsizetype boundary = 0;
        while ((boundary = finder.toNextBoundary()) > 0) {
            if (boundary - previous > 1)
                m_wide.append({ pos, start + previous, boundary - previous });
            ++pos;
            previous = boundary;
        }
        i = end;
    }
    m_count = pos;
}

qsizetype DraftCharacters::utf16(qsizetype position) const
{
    // Clamped, so the position after the last character gives the text's length.
    position = std::clamp<qsizetype>(position, 0, m_count);
    // The last wide character at or before the position.
    const auto it = std::upper_bound(
        m_wide.cbegin(), m_wide.cend(), position, [](qsizetype p, const Wide &w) { return p < w.position; });
    if (it == m_wide.cbegin())
        return position;
    const Wide &w = *(it - 1);
    if (w.position == position)
        return w.utf16;
    // In the example of the constructor, position 2 gives 1 + 2 + (2 - 1 - 1) = 3, the unit of
    // "b".
    return w.utf16 + w.units + (position - w.position - 1);
}

qsizetype DraftCharacters::position(qsizetype utf16Offset) const
{
    utf16Offset = std::clamp<qsizetype>(utf16Offset, 0, m_text.size());
    const auto it = std::upper_bound(
        m_wide.cbegin(), m_wide.cend(), utf16Offset, [](qsizetype u, const Wide &w) { return u < w.utf16; });
    if (it == m_wide.cbegin())
        return utf16Offset;
    const Wide &w = *(it - 1);
    // An offset inside a wide character falls back to that character's start: offset 2, the mark
    // in the example, gives position 1.
    if (utf16Offset < w.utf16 + w.units)
        return w.position;
    return std::min(m_count, w.position + 1 + (utf16Offset - w.utf16 - w.units));
}

qsizetype DraftCharacters::caret(std::optional<qint64> caret) const
{
    // A missing caret or one past the end stands at the end; a negative one goes to the start.
    if (!caret || *caret > m_count)
        return m_count;
    return std::max<qsizetype>(0, *caret);
}

QStringView DraftCharacters::at(qsizetype position) const
{
    const qsizetype from = utf16(position);
    return QStringView(m_text).mid(from, utf16(position + 1) - from);
}

bool DraftCharacters::is(qsizetype position, QChar c) const
{
    // Positions outside the text are allowed here, so callers can probe a neighbour without a
    // check.
    if (position < 0 || position >= m_count)
        return false;
    // The whole character must be that one unit: an "e" with a combining accent is not "e".
    const QStringView ch = at(position);
    return ch.size() == 1 && ch.front() == c;
}

char32_t DraftCharacters::firstScalar(qsizetype position) const
{
    const qsizetype from = utf16(position);
    // Needs a position before the end, as there is no unit to read at the end; the white space and
    // line break tests inherit this. An unpaired surrogate is returned as it is.
    const QChar first = m_text.at(from);
    if (first.isHighSurrogate() && from + 1 < m_text.size() && m_text.at(from + 1).isLowSurrogate())
        return QChar::surrogateToUcs4(first, m_text.at(from + 1));
    return first.unicode();
}

bool DraftCharacters::isWhitespaceScalar(char32_t scalar)
{
    return QChar::isSpace(scalar);
}

bool DraftCharacters::isLineBreakScalar(char32_t scalar)
{
    return (scalar >= 0x0A && scalar <= 0x0D) || scalar == 0x85 || scalar == 0x2028 || scalar == 0x2029;
}

bool DraftCharacters::isWhitespace(qsizetype position) const
{
    return isWhitespaceScalar(firstScalar(position));
}

bool DraftCharacters::isLineBreak(qsizetype position) const
{
    return isLineBreakScalar(firstScalar(position));
}

bool DraftCharacters::isBlank(qsizetype position) const
{
    const char32_t scalar = firstScalar(position);
    return isWhitespaceScalar(scalar) && !isLineBreakScalar(scalar);
}

QString DraftCharacters::mid(qsizetype from, qsizetype to) const
{
    const qsizetype start = utf16(from);
    return m_text.mid(start, std::max<qsizetype>(0, utf16(to) - start));
}

QString DraftCharacters::replacing(CharacterRange range, const QString &with) const
{
    const qsizetype start = utf16(range.start);
    // A range whose end lies before its start removes nothing, and the text is inserted at the
    // start.
    const qsizetype end = std::max(start, utf16(range.end));
    QString out;
    out.reserve(m_text.size() - (end - start) + with.size());
    out.append(QStringView(m_text).left(start));
    out.append(with);
    out.append(QStringView(m_text).mid(end));
    return out;
}

qsizetype DraftCharacters::wordEnd(qsizetype from) const
{
    qsizetype p = std::max<qsizetype>(0, from);
    // The bound is tested first because isWhitespace may not be asked at the end.
    while (p < m_count && !isWhitespace(p))
        ++p;
    return p;
}

bool DraftCharacters::isPlain(QStringView text)
{
    // Fixed-size blocks of branch-free work, so that the compiler can
    // vectorise: whether a unit from U+0300 on, U+000B to U+000D or U+0085
    // occurs.
    constexpr qsizetype kBlock = 64;
    const char16_t *data = text.utf16();
    const qsizetype size = text.size();
    // 16-bit lanes throughout: a flag per unit, or-ed together.
    const auto flag = [](char16_t c) {
        // The middle test relies on 16-bit wrap-around: U+000A minus 0x0B becomes 0xFFFF, which is
        // not below 3, so a line feed passes while U+000B to U+000D are flagged.
        return char16_t(char16_t(c >= 0x300) | char16_t(char16_t(c - 0x0B) < 3) | char16_t(c == 0x85));
    };
    qsizetype i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        char16_t found = 0;
        for (qsizetype j = 0; j < kBlock; ++j)
            found |= flag(data[i + j]);
        if (found)
            return false;
    }
    // The units left after the last full block; an empty text reaches this with nothing found and
    // is plain.
    char16_t found = 0;
    for (; i < size; ++i)
        found |= flag(data[i]);
    return found == 0;
}

qsizetype DraftCharacters::countOf(const QString &text)
{
    return DraftCharacters(text).count();
}

} // namespace halvery

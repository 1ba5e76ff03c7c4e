#include "store/composer/DraftCharacters.h"

#include <QtCore/QTextBoundaryFinder>

#include <algorithm>

namespace halvery {

namespace {

// Below U+0300 every code unit is a character of its own, except CR LF.
bool needsBoundaries(const QString &text)
{
    const QChar *data = text.constData();
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t u = data[i].unicode();
        if (u >= 0x300)
            return true;
        if (u == u'\r' && i + 1 < size && data[i + 1] == u'\n')
            return true;
    }
    return false;
}

} // namespace

DraftCharacters::DraftCharacters(const QString &text)
    : m_text(text)
{
    if (!needsBoundaries(m_text)) {
        m_count = m_text.size();
        return;
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, m_text);
    m_starts.reserve(m_text.size() + 1);
    m_starts.append(0);
    while (finder.toNextBoundary() > 0) {
        const qsizetype at = finder.position();
        if (at > m_starts.last())
            m_starts.append(at);
    }
    if (m_starts.last() != m_text.size())
        m_starts.append(m_text.size());
    m_count = m_starts.size() - 1;
}

qsizetype DraftCharacters::utf16(qsizetype position) const
{
    position = std::clamp<qsizetype>(position, 0, m_count);
    return m_starts.isEmpty() ? position : m_starts[position];
}

qsizetype DraftCharacters::position(qsizetype utf16Offset) const
{
    utf16Offset = std::clamp<qsizetype>(utf16Offset, 0, m_text.size());
    if (m_starts.isEmpty())
        return utf16Offset;
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), utf16Offset);
    return std::min<qsizetype>(m_count, qsizetype(it - m_starts.cbegin()) - 1);
}

qsizetype DraftCharacters::caret(std::optional<qint64> caret) const
{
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
    if (position < 0 || position >= m_count)
        return false;
    if (m_starts.isEmpty())
        return m_text.at(position) == c;
    const QStringView ch = at(position);
    return ch.size() == 1 && ch.front() == c;
}

char32_t DraftCharacters::firstScalar(qsizetype position) const
{
    const qsizetype from = utf16(position);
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
    while (p < m_count && !isWhitespace(p))
        ++p;
    return p;
}

qsizetype DraftCharacters::countOf(const QString &text)
{
    return DraftCharacters(text).count();
}

} // namespace halvery

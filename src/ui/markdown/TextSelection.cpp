/*
 * Places and reads selections, either as UTF-16 positions in one text or as carets ordered by row,
 * text and index across several. Both setters store an anchor and a cursor and answer whether
 * either one moved. The word, paragraph and copy helpers keep no state: they turn a text and a
 * position into a range or a string.
 */
#include "ui/markdown/TextSelection.h"

#include "ui/board/BoardPathBreaks.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>

#include <algorithm>

namespace halvery {

bool TextSelection::set(int start, int length, int total)
{
    // The start is clamped first because the room left for the length depends on it: start 8 and
    // length 5 in a text of 10 give 8 and 2.
    start = std::clamp(start, 0, std::max(0, total));
    length = std::clamp(length, 0, std::max(0, total - start));
    if (m_anchor == start && m_cursor == start + length)
        return false;
    m_anchor = start;
    m_cursor = start + length;
    return true;
}

bool TextSelection::clear()
{
    if (isEmpty())
        return false;
    m_anchor = m_cursor = std::min(m_anchor, m_cursor);
    return true;
}

std::pair<int, int> TextSelection::wordRange(const QString &text, int index)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Word, text);
    // Searching for the end from index + 1 keeps the character at the index inside the word. In
    // "ab cd", index 1 finds end 2 and start 0. When no boundary is left the finder answers -1,
    // which the max turns into index + 1.
    finder.setPosition(index + 1);
    const int end = std::max(index + 1, int(finder.isAtBoundary() ? finder.position() : finder.toNextBoundary()));
    finder.setPosition(index);
    const int start = std::max(0, finder.isAtBoundary() ? index : int(finder.toPreviousBoundary()));
    return { start, std::min<int>(end, int(text.size())) - start };
}

std::pair<int, int> TextSelection::paragraphRange(const QString &text, int index)
{
    const auto isBreak = [](QChar c) {
        return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
    };
    const int size = int(text.size());
    index = std::clamp(index, 0, size);
    int start = index;
    while (start > 0 && !isBreak(text.at(start - 1)))
        --start;
    int end = index;
    while (end < size && !isBreak(text.at(end)))
        ++end;
    return { start, end - start };
}

bool TextSelection::continuesDoubleClick(
    const std::optional<std::pair<quint64, QPointF>> &doubleClick, quint64 timestamp, QPointF point)
{
    // The timestamps are unsigned, so an earlier one has to be refused before the subtraction
    // wraps round.
    if (!doubleClick || timestamp < doubleClick->first)
        return false;
    const quint64 interval = quint64(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval()));
    return timestamp - doubleClick->first <= interval
        && (point - doubleClick->second).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance();
}

QString TextSelection::copyText(const AttributedText &text, int start, int length)
{
    if (length <= 0 || start < 0 || start + length > text.length())
        return QString();
    QString copy = text.text().mid(start, length);
    QList<int> breaks;
    for (const AttributedText::Run &run : text.runs()) {
        if (run.attributes.copyParagraphBreak && run.start + run.length > start && run.start < start + length)
            breaks << std::max(run.start, start);
    }
    // Going from the last break to the first keeps the offsets still to be used valid.
    for (auto it = breaks.crbegin(); it != breaks.crend(); ++it) {
        const int d = *it - start;
        if (d >= 0 && d < copy.size())
            copy.insert(d, u'\n');
    }
    return BoardPathBreaks::removingBreaks(copy);
}

std::pair<int, int> TextSpanSelection::rangeIn(int row, int text, int length) const
{
    const auto [from, to] = ordered();
    const TextSpanCaret first { row, text, 0 };
    const TextSpanCaret last { row, text, length };
    if (from == to || to < first || last < from)
        return { 0, 0 };
    // A selection from (row 1, text 0, index 4) to (row 3, text 0, index 2) gives texts of length
    // 10 the ranges (4, 6), (0, 10) and (0, 2).
    const int start = from < first ? 0 : std::clamp(from.index, 0, length);
    const int end = last < to ? length : std::clamp(to.index, 0, length);
    return { start, std::max(0, end - start) };
}

bool TextSpanSelection::spans(int row) const
{
    const auto [from, to] = ordered();
    return from != to && from.row <= row && row <= to.row;
}

bool TextSpanSelection::set(TextSpanCaret anchor, TextSpanCaret cursor)
{
    if (m_anchor == anchor && m_cursor == cursor)
        return false;
    m_anchor = anchor;
    m_cursor = cursor;
    return true;
}

} // namespace halvery

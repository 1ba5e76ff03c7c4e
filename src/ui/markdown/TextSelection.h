#pragma once

// The selection rules of a selectable text, shared by the Markdown text view, the
// chat list's painted texts and the painted lists that select across several texts:
// an anchor and a cursor, a press that places both (Shift keeps the anchor), a drag
// that moves the cursor once the pointer has travelled 3 points, a click that leaves
// no selection. TextSelection places its carets in one text (UTF-16 positions) and
// adds the double click that selects the word, the triple click that selects the
// paragraph, and the copy text with widened
// paragraph breaks; TextSpanSelection places them in a sequence of texts.

#include "ui/markdown/AttributedText.h"

#include <QtCore/QPointF>

#include <algorithm>
#include <compare>
#include <cstdlib>
#include <optional>
#include <utility>

namespace halvery {

template <typename Caret>
class CaretSelection
{
public:
    static constexpr double kDragThreshold = 3;

    [[nodiscard]] const Caret &anchor() const { return m_anchor; }
    [[nodiscard]] const Caret &cursor() const { return m_cursor; }
    [[nodiscard]] bool isEmpty() const { return m_anchor == m_cursor; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    [[nodiscard]] bool wasDragged() const { return m_dragged; }
    // The carets in reading order.
    [[nodiscard]] std::pair<Caret, Caret> ordered() const
    {
        return m_cursor < m_anchor ? std::pair { m_cursor, m_anchor } : std::pair { m_anchor, m_cursor };
    }

    // A left press at `position`; `extends` keeps the anchor (Shift).
    void press(QPointF point, Caret position, bool extends)
    {
        m_pressPoint = point;
        m_dragging = true;
        m_dragged = false;
        m_cursor = position;
        if (!extends)
            m_anchor = position;
    }
    // A move with the button held; answers whether the selection changed.
    bool drag(QPointF point, Caret position)
    {
        if (!m_dragging)
            return false;
        if ((point - m_pressPoint).manhattanLength() >= kDragThreshold)
            m_dragged = true;
        if (!m_dragged || m_cursor == position)
            return false;
        m_cursor = position;
        return true;
    }
    // The button went up; answers whether the press became a drag (the selection stays).
    // A plain click collapses the selection.
    bool release()
    {
        const bool wasDragging = m_dragging;
        m_dragging = false;
        if (m_dragged)
            return true;
        if (wasDragging)
            m_anchor = m_cursor;
        return false;
    }

protected:
    Caret m_anchor {};
    Caret m_cursor {};

private:
    bool m_dragging = false;
    bool m_dragged = false;
    QPointF m_pressPoint;
};

class TextSelection : public CaretSelection<int>
{
public:
    [[nodiscard]] std::pair<int, int> range() const
    {
        return { std::min(m_anchor, m_cursor), std::abs(m_cursor - m_anchor) };
    }

    // Clamped to [0, total]; answers whether the range changed.
    bool set(int start, int length, int total);
    bool clear();

    // The range of the word around `index`.
    [[nodiscard]] static std::pair<int, int> wordRange(const QString &text, int index);
    // The range of the paragraph around `index`: up to the line breaks before and after
    // it, which it leaves out.
    [[nodiscard]] static std::pair<int, int> paragraphRange(const QString &text, int index);
    // Whether a press continues a double click at `at` (the third click of a triple
    // click): close enough in time (the platform's interval) and place.
    [[nodiscard]] static bool continuesDoubleClick(
        const std::optional<std::pair<quint64, QPointF>> &doubleClick, quint64 timestamp, QPointF point);
    // The text a copy of [start, start + length) puts on the clipboard: paragraph breaks
    // marked for copying widen to an empty line, board path breaks are removed.
    [[nodiscard]] static QString copyText(const AttributedText &text, int start, int length);
};

// A place in a sequence of texts: a row of a list, a text of that row, a UTF-16
// position in that text.
struct TextSpanCaret
{
    int row = 0;
    int text = 0;
    int index = 0;
    auto operator<=>(const TextSpanCaret &) const = default;
};

class TextSpanSelection : public CaretSelection<TextSpanCaret>
{
public:
    // The part (start, length) of text `text` of `row`, `length` characters long,
    // that the selection covers; (0, 0) when none.
    [[nodiscard]] std::pair<int, int> rangeIn(int row, int text, int length) const;
    // Whether any text of `row` may be covered.
    [[nodiscard]] bool spans(int row) const;
    // Places both carets; answers whether anything changed.
    bool set(TextSpanCaret anchor, TextSpanCaret cursor);
    bool clear() { return set(m_anchor, m_anchor); }
};

} // namespace halvery

#pragma once

// The selection rules of a selectable text, shared by the Markdown text view and the
// chat list's painted texts: an anchor and a cursor in UTF-16 positions, a press that
// places both (Shift keeps the anchor), a drag that moves the cursor once the pointer has
// travelled 3 points, a click that leaves no selection, a double click that selects the
// word, and the copy text with widened paragraph breaks.

#include "ui/markdown/AttributedText.h"

#include <QtCore/QPointF>

#include <utility>

namespace halvery {

class TextSelection
{
public:
    static constexpr double kDragThreshold = 3;

    [[nodiscard]] std::pair<int, int> range() const
    {
        return { std::min(m_anchor, m_cursor), std::abs(m_cursor - m_anchor) };
    }
    [[nodiscard]] bool isEmpty() const { return m_anchor == m_cursor; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    [[nodiscard]] bool wasDragged() const { return m_dragged; }

    // Clamped to [0, total]; answers whether the range changed.
    bool set(int start, int length, int total);
    bool clear();

    // A left press at caret `position`; `extends` keeps the anchor (Shift).
    void press(QPointF point, int position, bool extends);
    // A move with the button held; answers whether the selection changed.
    bool drag(QPointF point, int position);
    // The button went up; answers whether the press became a drag (the selection stays).
    // A plain click collapses the selection.
    bool release();

    // The range of the word around `index`.
    [[nodiscard]] static std::pair<int, int> wordRange(const QString &text, int index);
    // The text a copy of [start, start + length) puts on the clipboard: paragraph breaks
    // marked for copying widen to an empty line, board path breaks are removed.
    [[nodiscard]] static QString copyText(const AttributedText &text, int start, int length);

private:
    int m_anchor = 0;
    int m_cursor = 0;
    bool m_dragging = false;
    bool m_dragged = false;
    QPointF m_pressPoint;
};

} // namespace halvery

#pragma once

// The frame of a long Markdown, grep or path result shown in full: over 40 lines the
// content scrolls inside a box 40 lines high of its font, with a thin thumb; the cell puts
// the box in the list's wheel chain (a gesture scrolls the box until it reaches an end,
// then the chat). Up to 40 lines the content shows at its natural height.

#include <QtCore/QRectF>

class QColor;
class QFont;
class QPainter;

namespace halvery {

class CappedResultScroller
{
public:
    static constexpr int kMaxLines = 40;

    // The frame's height for content `contentHeight` high with `lineCount` lines in `font`.
    void setContent(qint64 lineCount, double contentHeight, const QFont &font);
    [[nodiscard]] bool scrolls() const { return m_scrolls; }
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] double contentHeight() const { return m_contentHeight; }

    QRectF frame; // placed by the owner, height() high
    [[nodiscard]] double offset() const { return m_offset; }
    [[nodiscard]] double largestOffset() const;
    // Sets the offset, clamped to the content; answers the offset now.
    double setOffset(double offset);
    // Where the content's top sits now.
    [[nodiscard]] double contentTop() const { return frame.top() - m_offset; }

    // The thumb that tells the box scrolls (nothing when it does not).
    void paintThumb(QPainter &painter, const QColor &color) const;

    // 40 lines of a font, as the frame of a scrolling box.
    [[nodiscard]] static double frameHeight(const QFont &font);

private:
    bool m_scrolls = false;
    double m_height = 0;
    double m_contentHeight = 0;
    double m_offset = 0;
};

} // namespace halvery

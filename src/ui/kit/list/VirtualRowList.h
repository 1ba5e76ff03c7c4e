#pragma once

// The core of a long painted list: one scroll area, row heights in a Fenwick
// tree (a row's top is a prefix sum, the first visible row a binary descent),
// a double offset that the scroll bar mirrors, top and bottom insets, the
// visible range plus overscan, geometry reports merged across one change,
// measured heights flushed once per event-loop turn (queued, never
// re-entrant), and the user's scrolling: slider press to release, wheel
// events without a phase until 0.2 s after the last (on the injected clock),
// phased gestures from their begin to their end. Subclasses own the rows'
// content and cells.

#include "net/Clock.h"
#include "ui/kit/list/RowHeightTree.h"

#include <QtWidgets/QAbstractScrollArea>

namespace halvery {

class VirtualRowList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr qint64 kWheelEndMs = 200;

    explicit VirtualRowList(Clock &clock, QWidget *parent = nullptr);
    ~VirtualRowList() override;

    [[nodiscard]] double offset() const { return m_offset; }
    // Clamps to [0, max(0, content height - container height)].
    void setOffset(double offset);
    [[nodiscard]] double maxOffset() const;
    [[nodiscard]] double contentHeight() const { return m_heights.total(); }
    // The viewport's height less the insets, at least 0.
    [[nodiscard]] double containerHeight() const;
    [[nodiscard]] double containerWidth() const;
    [[nodiscard]] double topInset() const { return m_topInset; }
    [[nodiscard]] double bottomInset() const { return m_bottomInset; }
    [[nodiscard]] int rowCount() const { return m_heights.count(); }
    [[nodiscard]] double rowTop(int row) const { return m_heights.top(row); }
    [[nodiscard]] double rowHeight(int row) const { return m_heights.height(row); }
    // First and last row (inclusive) within `overscan` points of the visible
    // band; (-1, -1) without rows.
    [[nodiscard]] std::pair<int, int> visibleRange(double overscan) const;
    // The row under a viewport point, or -1.
    [[nodiscard]] int rowAtViewport(QPointF point) const;
    [[nodiscard]] bool isUserScrolling() const { return m_isUserScrolling; }

protected:
    // Heights.
    void resetHeights(QList<double> heights);
    void setRowHeight(int row, double height) { m_heights.set(row, height); }
    void setInsets(double top, double bottom);

    // One change: geometry reports asked for inside it are merged into one at
    // its end (or dropped with `dropsReport`); an offset left past the content
    // is pulled back.
    void beginMutation() { ++m_mutationDepth; }
    void endMutation(bool dropsReport = false);
    [[nodiscard]] bool isMutating() const { return m_mutationDepth > 0; }
    void requestGeometryReport();

    // Queues flushMeasured() for the next turn of the event loop, once while
    // m_isFlushScheduled is set (the flush clears it).
    void scheduleFlush();

    // After the offset moved from `from`, before the layout pass: repaints the viewport
    // (a list that can move its painted pixels does that instead).
    virtual void offsetMoved(double from);
    // After the offset or the size changed.
    virtual void layoutPass() { }
    virtual void geometryReported() = 0;
    virtual void userScrollingChanged(bool scrolling) = 0;
    virtual void flushMeasured() { }
    // Paints one row in its own coordinates (0, 0, width, height).
    virtual void paintRow(QPainter &painter, int row, const QRectF &rect)
    {
        Q_UNUSED(painter);
        Q_UNUSED(row);
        Q_UNUSED(rect);
    }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent *event) override;
    void setUserScrolling(bool scrolling);
    // A wheel event without a phase: scrolling until kWheelEndMs after the last.
    void markWheelScroll();
    void syncScrollBar();

    Clock &m_clock;
    RowHeightTree m_heights;
    double m_offset = 0;
    int m_mutationDepth = 0;
    bool m_geometryReportPending = false;
    bool m_isFlushScheduled = false;
    bool m_syncingBar = false;
    bool m_isUserScrolling = false;
    bool m_sliderDown = false;
    TimerHandle m_wheelEnd;

private:
    double m_topInset = 0;
    double m_bottomInset = 0;
    bool m_inGesture = false;
};

} // namespace halvery

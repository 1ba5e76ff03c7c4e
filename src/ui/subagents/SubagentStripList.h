#pragma once

// The scrolling part of the subagent strip: its lines painted from layouts
// kept per row id until the line or the width change, at most five lines
// tall. New lines repaint only the lines on screen that changed. It holds no state of the strip: what a click or a menu
// request on a line does, and how each line is highlighted, come from the strip through the callbacks. Rows are read by
// assistive technology as the list's children. It never takes the keyboard focus (the strip does).

#include "ui/kit/list/AccessibleRows.h"
#include "ui/subagents/StripLinePainter.h"

#include <QtCore/QHash>
#include <QtWidgets/QAbstractScrollArea>

#include <functional>
#include <memory>
#include <utility>

namespace halvery {

class SubagentStripList final : public QAbstractScrollArea, public AccessibleRows
{
    Q_OBJECT
public:
    static constexpr int kVisibleLines = 5;

    explicit SubagentStripList(QWidget *parent = nullptr);

    // New lines: layouts of lines that did not change are kept (by row id, wherever
    // the line moved), and only the shown lines that changed or moved are repainted.
    void setLines(QList<StripLine> lines);
    [[nodiscard]] const QList<StripLine> &lines() const { return m_lines; }
    [[nodiscard]] int indexOf(const QString &rowID) const;
    // The least scroll that shows the line.
    void scrollToLine(int index);
    // min(lines, 5) × 24 points.
    [[nodiscard]] int listHeight() const;
    [[nodiscard]] double contentHeight() const;
    [[nodiscard]] double lineTop(int index) const { return m_tops.value(index); }
    [[nodiscard]] int scrollOffset() const;
    // A line's rectangle in the viewport.
    [[nodiscard]] QRectF lineRect(int index) const;
    // The layout of a line at the current width (laid out when missing).
    [[nodiscard]] const StripLineLayout &layoutOf(int index) const;
    // Repaints the running times (all visible lines) or just the working glyphs.
    void repaintFigures();
    void repaintPulses();
    [[nodiscard]] bool hasVisiblePulse() const;
    // The frames of the shown lines' parts in the list's coordinates: the figure
    // columns ("stripTime:" and the row id; a workflow run's carrying item id),
    // the click target that opens a subagent run or folds a workflow run
    // ("stripOpenTap:"), a subagent's "Background" slot ("stripBackground:")
    // and a workflow run's stop slot ("stripStop:"), each with the row id.
    [[nodiscard]] QList<std::pair<QString, QRectF>> frames() const;
    // Lines laid out so far (for tests and benchmarks).
    [[nodiscard]] quint64 layoutCount() const { return m_layoutCount; }

    std::function<StripPaintState(const StripLine &)> stateOf;
    std::function<void(int index, StripHit part)> onClick;
    std::function<void(int index, QPoint globalPos)> onContextMenu;
    std::function<double()> nowMs;

    QSize sizeHint() const override;

Q_SIGNALS:
    // The lines moved: new lines, a new width, a scroll.
    void placed();

public:
    // AccessibleRows
    QStringList accessibleRowIDs() const override;
    bool hasAccessibleRow(const QString &rowID) const override;
    QString accessibleRowName(const QString &rowID) const override;
    // Nothing: the fold of a workflow run, a phase with agents and the earlier
    // line is read as their expanded or collapsed state.
    QString accessibleRowValue(const QString &rowID) const override;
    QRect accessibleRowRect(const QString &rowID) const override;
    std::optional<bool> accessibleRowExpanded(const QString &rowID) const override;
    // A line's controls read on their own: the line itself where a click on it
    // does something ("open"), the agent's fold ("Fold this agent"), its
    // "Background" and the stop slot.
    QList<AccessibleRowPart> accessibleRowParts(const QString &rowID) const override;
    void accessibleRowPartAction(const QString &rowID, const QString &identifier) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    [[nodiscard]] int lineAt(double viewportY) const;
    [[nodiscard]] std::pair<int, StripHit> partAt(QPointF viewportPoint) const;
    [[nodiscard]] std::pair<int, int> visibleRange() const;
    void updateScrollBar();

    // A line's layout with the line it was made for.
    struct LaidOut
    {
        StripLine line;
        StripLineLayout layout;
    };

    QList<StripLine> m_lines;
    QList<double> m_tops;
    // Per line, its layout once looked up (null until then); the layouts made so far by
    // row id, kept while the row stays listed.
    mutable QList<std::shared_ptr<const LaidOut>> m_layouts;
    mutable QHash<QString, std::shared_ptr<const LaidOut>> m_laidOut;
    mutable quint64 m_layoutCount = 0;
    quint64 m_lookGeneration = 0;
    std::pair<int, StripHit> m_pressed { -1, StripHit::none };
    std::pair<int, StripHit> m_hovered { -1, StripHit::none };
};

} // namespace halvery

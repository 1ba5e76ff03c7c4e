#pragma once

// The base of the board's side cards in their list rows: lays out once per
// width into a painted layout and paints, hit-tests and hovers from it.

#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/board/blocks/BoardPaintedLayout.h"
#include "ui/board/list/BoardElement.h"

#include <QtCore/QObject>

namespace halvery {

class SideCardElement : public BoardElement
{
public:
    explicit SideCardElement(const BoardCellEnvironment &environment, BoardElementChanged changed = {})
        : m_environment(environment)
        , m_changed(std::move(changed))
    {
    }

    double layOut(double width) override;
    void paint(QPainter &painter) const override { m_layout.paint(painter); }
    [[nodiscard]] BoardElementHit hitTest(QPointF point) const override { return m_layout.hitTest(point); }
    [[nodiscard]] QHash<QString, double> findAnchors() const override { return m_layout.anchors(); }
    [[nodiscard]] QStringList shownTexts() const override { return m_layout.texts(); }
    bool hover(std::optional<QPointF> point) override { return m_layout.hoverAt(point); }
    [[nodiscard]] QList<BoardAccessiblePart> accessibleParts() const override { return m_layout.accessibleParts(); }
    [[nodiscard]] QList<BoardNamedFrame> namedFrames() const override { return m_layout.namedFrames(); }
    [[nodiscard]] const BoardPaintedLayout &paintedLayout() const { return m_layout; }

protected:
    // Fills the layout for `width`; the height.
    virtual double build(BoardBlockPaint &paint, double width) = 0;
    // Something the card shows changed outside its entry: lays out again.
    void relayout();
    // A call of relayout() that does nothing once the element is gone (live
    // editors and deferred clicks hold it).
    [[nodiscard]] std::function<void()> relayoutLater();

    BoardCellEnvironment m_environment;
    BoardElementChanged m_changed;
    BoardPaintedLayout m_layout;

    QObject m_context; // dies with the element

private:
    double m_width = -1;
    double m_height = 0;
};

} // namespace halvery

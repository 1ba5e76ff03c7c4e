#pragma once

// The board's todo list in its list row: per todo a "•" delete glyph, the
// state icon and the text, 3 points apart, tinted where its line changed, and
// the keyboard focus ring round the todo it rests on.

#include "ui/board/blocks/BoardPaintedLayout.h"
#include "ui/board/list/BoardElement.h"

namespace halvery {

class BoardTodosElement final : public BoardElement
{
public:
    static constexpr double kRowSpacing = 3;
    static constexpr double kIconWidth = 18;

    BoardTodosElement(BoardListTodos todos, const BoardCellEnvironment &environment);

    double layOut(double width) override;
    void paint(QPainter &painter) const override { m_layout.paint(painter); }
    [[nodiscard]] BoardElementHit hitTest(QPointF point) const override { return m_layout.hitTest(point); }
    [[nodiscard]] QHash<QString, double> findAnchors() const override { return m_layout.anchors(); }
    [[nodiscard]] QStringList shownTexts() const override { return m_layout.texts(); }
    bool hover(std::optional<QPointF> point) override { return m_layout.hoverAt(point); }
    [[nodiscard]] QList<BoardAccessiblePart> accessibleParts() const override { return m_layout.accessibleParts(); }
    // Each todo's ring, so the list shows the one the keyboard is on (the list may be taller than the view).
    [[nodiscard]] std::optional<QRectF> focusFrame(const BoardFocusTarget &target) const override
    {
        return m_layout.focusFrame(target);
    }
    [[nodiscard]] const BoardPaintedLayout &paintedLayout() const { return m_layout; }

    // The state icon of a todo: its symbol name.
    [[nodiscard]] static QString iconName(TodoState state);

    static void install();

private:
    BoardListTodos m_todos;
    BoardCellEnvironment m_environment;
    BoardPaintedLayout m_layout;
    double m_width = -1;
    double m_height = 0;
};

} // namespace halvery

#include "ui/board/blocks/BoardTodosElement.h"

#include "store/board/BoardRows.h"
#include "ui/board/BoardDrawContext.h"
#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/board/cards/DeleteGlyph.h"
#include "ui/kit/Symbols.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtGui/QPainterPath>

namespace halvery {

BoardTodosElement::BoardTodosElement(BoardListTodos todos, const BoardCellEnvironment &environment)
    : m_todos(std::move(todos))
    , m_environment(environment)
{
}

QString BoardTodosElement::iconName(TodoState state)
{
    switch (state) {
    case TodoState::pending:
        return QStringLiteral("circle");
    case TodoState::progress:
        return QStringLiteral("circle.lefthalf.filled");
    case TodoState::done:
        return QStringLiteral("checkmark.circle.fill");
    // A state outside the three above gets a question mark instead of passing for pending.
    default:
        return QStringLiteral("questionmark.circle");
    }
}

void BoardTodosElement::install()
{
    BoardElements::install(BoardElements::kindOf<BoardListTodos>,
        [](const BoardListEntry &entry, const BoardCellEnvironment &environment, BoardElementChanged) {
            return std::make_unique<BoardTodosElement>(*entry.as<BoardListTodos>(), environment);
        });
}

double BoardTodosElement::layOut(double width)
{
    // The width starts at -1, so the first real width always lays out; asking again at the same
    // width returns the kept height.
    if (m_width == width)
        return m_height;
    m_width = width;
    m_layout.clear();
    BoardBlockPaint paint(m_environment, m_layout);
    double y = 0;
    bool first = true;
    for (const TodoItem &todo : m_todos.todos) {
        if (!first)
            y += kRowSpacing;
        first = false;
        // Taken before the gutter is laid out, so the changed tint goes under the bullet as well
        // as the icon and text.
        const std::size_t mark = m_layout.mark();
        const double gutter = paint.gutter(QPointF(0, y), QStringLiteral("•"), BoardTarget { BoardTarget::Todo { todo.line } },
            false, DeleteGlyph::kBulletScale);
        // If the gutter ends at 14, the icon column runs from 22 to 40 and the text starts at 48.
        const double iconX = gutter + 8;
        const double textX = iconX + kIconWidth + 8;
        const BoardInlineText text = paint.text(todo.text, paint.bodyFont, std::max(1.0, width - textX));
        // The icon follows the text size but stays within its column: a first line of 16 gives
        // 13.6, one of 20 would give 17 and is held to 16.
        const double icon = std::min(kIconWidth - 2, text.firstLineHeight * 0.85);
        QColor iconInk = paint.secondary;
        if (todo.state == TodoState::progress)
            iconInk = paint.tint;
        else if (todo.state == TodoState::done)
            iconInk = paint.green;
        const QRectF iconRect(iconX + (kIconWidth - icon) / 2, y + (text.firstLineHeight - icon) / 2, icon, icon);
        m_layout.paintStep([iconRect, name = iconName(todo.state), iconInk](QPainter &painter) {
            Symbols::paint(painter, iconRect, name, iconInk);
        });
        m_layout.anchor(QStringLiteral("find-b:todo:%1").arg(todo.line), y);
        m_layout.text(text, QPointF(textX, y), todo.state == TodoState::done ? paint.secondary : paint.ink,
            paint.findMatches(text.plain, QStringLiteral("b:todo:") + QString::number(todo.line)));
        const QRectF row(0, y, width, text.height);
        if (isChanged(todo.line, 1, m_environment.draw.changedLines)) {
            m_layout.insertStep(mark, [row, tint = BoardDrawContext::changedTint(m_environment.isDark)](QPainter &painter) {
                QPainterPath path;
                path.addRoundedRect(row, 3, 3);
                painter.fillPath(path, tint);
            });
        }
        paint.focusRing(row.adjusted(-4, -2, 4, 2), BoardFocusTarget::todo(todo.line));
        y += text.height;
    }
    // Rounded up so that the last row is not cut: 40.2 becomes 41. An empty list has height 0.
    m_height = std::ceil(y);
    return m_height;
}

} // namespace halvery

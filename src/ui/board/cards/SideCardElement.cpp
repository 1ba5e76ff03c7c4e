#include "ui/board/cards/SideCardElement.h"

#include <QtCore/QPointer>

#include <cmath>

namespace halvery {

double SideCardElement::layOut(double width)
{
    if (m_width == width)
        return m_height;
    m_width = width;
    m_layout.clear();
    BoardBlockPaint paint(m_environment, m_layout);
    m_height = std::ceil(build(paint, width));
    return m_height;
}

std::function<void()> SideCardElement::relayoutLater()
{
    QPointer<QObject> alive(&m_context);
    return [alive, this] {
        if (alive)
            relayout();
    };
}

void SideCardElement::relayout()
{
    m_width = -1;
    if (m_changed)
        m_changed();
}

} // namespace halvery

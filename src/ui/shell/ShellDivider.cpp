/*
 * Draws a line one pixel thick by fixing the widget's height or width to 1 and filling it with the
 * separator colour.
 */
#include "ui/shell/ShellDivider.h"

#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>

namespace halvery {

ShellDivider::ShellDivider(Qt::Orientation orientation, QWidget *parent)
    : QWidget(parent)
    , m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    // The colour is looked up on each paint, so a repaint is enough to follow a new look.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
}

QSize ShellDivider::sizeHint() const
{
    return m_orientation == Qt::Horizontal ? QSize(1, 1) : QSize(1, 1);
}

void ShellDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), AppPalette::system(SystemColor::separator, AppLook::current().isDark()));
}

} // namespace halvery

/*
 * Reports a height that follows its content up to a limit, so a parent layout gives it just that
 * much and the scroll area handles the rest. The height depends on the width, so both a resize and
 * a layout request from the content make it call updateGeometry.
 */
#include "ui/composer/HeightCap.h"

#include "ui/kit/QuietScrollBar.h"

#include <QtCore/QEvent>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace halvery {

HeightCap::HeightCap(double maximum, QWidget *parent)
    : QScrollArea(parent)
    , m_maximum(maximum)
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    viewport()->setAutoFillBackground(false);
    viewport()->installEventFilter(this);
    QuietScrollBar::quiet(this);
}

int HeightCap::contentHeight(int width) const
{
    const QWidget *content = widget();
    if (!content)
        return 0;
    return content->hasHeightForWidth() ? content->heightForWidth(width) : content->sizeHint().height();
}

int HeightCap::heightForWidth(int width) const
{
    if (!widget())
        return 0;
    // A fractional maximum is rounded up: with 180.5, content of 300 px gives 181 and content of
    // 90 px gives 90.
    return std::min(int(std::ceil(m_maximum)), contentHeight(width));
}

QSize HeightCap::sizeHint() const
{
    const int width = widget() ? std::max(widget()->sizeHint().width(), 1) : 0;
    // The current width counts once it is more than 1 px; before that the content's preferred
    // width stands in.
    return { width, heightForWidth(this->width() > 1 ? this->width() : width) };
}

QSize HeightCap::minimumSizeHint() const
{
    return { 0, heightForWidth(width() > 1 ? width() : sizeHint().width()) };
}

bool HeightCap::eventFilter(QObject *watched, QEvent *event)
{
    // The content grew or shrank: the cap's own height follows.
    if (watched == widget() && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void HeightCap::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    // The content is set after construction, so its filter is installed here. Installing the same
    // filter again only moves it to the front; events do not arrive twice.
    if (widget())
        widget()->installEventFilter(this);
    updateGeometry();
}

} // namespace halvery

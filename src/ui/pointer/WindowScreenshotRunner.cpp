/*
 * Asks a callback for a window, grabs it into an image and answers 0 on success or -1 on failure.
 */
#include "ui/pointer/WindowScreenshotRunner.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace halvery {

WindowScreenshotRunner::WindowScreenshotRunner(std::function<QWidget *()> frontWindow)
    : m_frontWindow(std::move(frontWindow))
{
}

int WindowScreenshotRunner::run(QImage &picture)
{
    QWidget *window = m_frontWindow ? m_frontWindow() : nullptr;
    if (!window || !window->isVisible())
        return -1;
    // window() climbs to the top-level widget, so an inner widget also gives the whole window.
    picture = window->window()->grab().toImage();
    return picture.isNull() ? -1 : 0;
}

} // namespace halvery

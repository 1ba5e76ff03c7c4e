#include "ui/pointer/WindowScreenshotRunner.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QWidget>

namespace halvery {

WindowScreenshotRunner::WindowScreenshotRunner(std::function<QWidget *()> frontWindow)
    : m_frontWindow(std::move(frontWindow))
{
}

int WindowScreenshotRunner::run(const QString &path)
{
    QWidget *window = m_frontWindow ? m_frontWindow() : nullptr;
    if (!window || !window->isVisible())
        return -1;
    const QPixmap picture = window->window()->grab();
    if (picture.isNull() || !picture.save(path, "PNG"))
        return -1;
    return 0;
}

} // namespace halvery

#pragma once

// The screenshot taken on this desktop: the front Halvery window drawn into a
// picture (at the screen's pixel ratio). No window to take: -1.

#include "store/screenshots/ScreenshotHotkey.h"

#include <functional>

class QWidget;

namespace halvery {

class WindowScreenshotRunner final : public ScreenshotRunning
{
public:
    // `frontWindow` answers the window to take, or none.
    explicit WindowScreenshotRunner(std::function<QWidget *()> frontWindow);
    int run(QImage &picture) override;

private:
    std::function<QWidget *()> m_frontWindow;
};

} // namespace halvery

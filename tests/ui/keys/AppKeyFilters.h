#pragma once

// The event filters the assembled app puts round a main window (src/app's
// AppWindows and MainWindow, and the session screen's key monitor), for a
// view tested in a window of its own: the key router with the window's Vim
// and navigation key monitor, the double-Escape monitor, copy on select and
// paste on middle click, the dialogs' keys, the pointer press monitor and the
// focus ring overlay. Keys the test sends to the window's widgets meet them
// as a user's keys do.

#include "store/shell/ShellState.h"
#include "ui/keys/EscapePairMonitor.h"
#include "ui/keys/VimKeyEventRouter.h"
#include "ui/keys/VimKeyMonitor.h"
#include "ui/kit/FocusRingOverlay.h"
#include "ui/pointer/DialogKeys.h"
#include "ui/pointer/MouseTextActions.h"
#include "ui/pointer/PointerPressMonitor.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

namespace halvery::test {

class AppKeyFilters
{
public:
    // `host` is the widget of `window` that holds the session's panes (the app's session screen).
    AppKeyFilters(QWidget &window, ShellState &shell, AppStore &store, QWidget *host = nullptr)
        : m_window(&window)
    {
        EscapePairMonitor::shared().install();
        VimKeyEventRouter::shared().ensureInstalled();
        m_textActions = std::make_unique<MouseTextActions>();
        m_dialogKeys = std::make_unique<DialogKeys>();
        new PointerPressMonitor(window, shell);
        QPointer<ShellState> rings(&shell);
        new FocusRingOverlay(window,
            { [rings] { return rings && rings->focusRingsFromKeyboard(); },
                [rings] {
                    if (rings)
                        rings->setFocusRingsFromKeyboard(true);
                } });
        QPointer<AppStore> stores(&store);
        EscapePairMonitor::shared().registerWindow(&window, shell, [stores] { return stores.data(); });
        new VimKeyMonitor(shell, store, host ? host : &window);
    }
    ~AppKeyFilters()
    {
        if (m_window)
            EscapePairMonitor::shared().unregisterWindow(m_window);
    }
    AppKeyFilters(const AppKeyFilters &) = delete;
    AppKeyFilters &operator=(const AppKeyFilters &) = delete;

private:
    QPointer<QWidget> m_window;
    std::unique_ptr<MouseTextActions> m_textActions;
    std::unique_ptr<DialogKeys> m_dialogKeys;
};

} // namespace halvery::test

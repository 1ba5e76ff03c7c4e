#pragma once

// The app-level features installed around the controller and the windows:
// the menu bar of every main window, session links (from the command line
// and the single-instance hand-over), pairing links with their confirmation
// sheet, the add-server form shown while no server is configured, and the
// app's instrumentation (performance log, reports, idle time).

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <memory>

class QUrl;

namespace halvery {

class AppController;
class AppInstrumentation;
class AppMenus;
class AppWindows;
class HotkeyRegistering;
class ScreenshotHotkey;
class SystemScreenshotSaver;
class WindowScreenshotRunner;
class PairingConfirmSheet;
class SessionLinkOpener;
class StoredAppearancePreferences;

class AppFeatures : public QObject
{
    Q_OBJECT
public:
    AppFeatures(AppController &controller, AppWindows &windows, StoredAppearancePreferences &appearance,
        QObject *parent = nullptr);
    ~AppFeatures() override;

    // A link handed to the app from outside: sessions and pairing links only.
    bool openExternalLink(const QUrl &url);

    [[nodiscard]] AppMenus &menus() const { return *m_menus; }
    [[nodiscard]] SessionLinkOpener &links() const { return *m_links; }
    [[nodiscard]] AppInstrumentation &instrumentation() const { return *m_instrumentation; }
    [[nodiscard]] ScreenshotHotkey &screenshots() const { return *m_screenshots; }

private:
    void showPendingPairing();
    void installScreenshots();

    AppController &m_controller;
    AppWindows &m_windows;
    std::unique_ptr<AppMenus> m_menus;
    std::unique_ptr<SessionLinkOpener> m_links;
    std::unique_ptr<AppInstrumentation> m_instrumentation;
    QPointer<PairingConfirmSheet> m_sheet;
    std::unique_ptr<HotkeyRegistering> m_hotkeys;
    std::unique_ptr<WindowScreenshotRunner> m_screenshotRunner;
    std::unique_ptr<SystemScreenshotSaver> m_screenshotSaver;
    std::unique_ptr<ScreenshotHotkey> m_screenshots;
};

} // namespace halvery

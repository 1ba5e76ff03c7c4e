#pragma once

// The shell's periphery in the running app: the launcher-attention rule,
// the "Set Up Halvery" window (shown once at the first start-up with a
// server, over the first server), and self-update of AppImage builds with
// its menu item.

#include <QtCore/QObject>

#include <QtCore/QString>

#include <functional>
#include <memory>

namespace halvery {

class AppController;
class AppMenus;
class AppStore;
class AppUpdater;
class DefaultsStore;
class EmbeddedServerLoginItem;
class FirstRunWindowController;
class ProcessRunner;
class SecretStore;

class AppPeriphery : public QObject
{
    Q_OBJECT
public:
    // What it runs on; the pointers must outlive it.
    struct Services
    {
        DefaultsStore *defaults = nullptr;
        SecretStore *secrets = nullptr; // device tokens of the checklist's clients
        ProcessRunner *runner = nullptr; // relaunches an updated AppImage
        EmbeddedServerLoginItem *loginItem = nullptr; // none: this build ships no server
        QString appImage; // $APPIMAGE
        QString updatePublicKey; // base64; empty: no self-update
        std::function<bool()> isAppActive; // none: the application's state
    };

    AppPeriphery(AppController &controller, AppMenus &menus, Services services, QObject *parent = nullptr);
    ~AppPeriphery() override;

    // The start-up steps the controller runs: shows the checklist of
    // `store`'s server (activating it only while the app is active), and
    // starts the updater.
    void showFirstRun(AppStore &store);
    void startUpdater();

    [[nodiscard]] FirstRunWindowController &firstRun() const { return *m_firstRun; }
    [[nodiscard]] AppUpdater &updater() const { return *m_updater; }

private:
    AppController &m_controller;
    AppMenus &m_menus;
    std::unique_ptr<FirstRunWindowController> m_firstRun;
    std::unique_ptr<AppUpdater> m_updater;
};

} // namespace halvery

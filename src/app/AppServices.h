#pragma once

// The live services the app's controller runs on: the app's settings, the
// desktop's secret store and notifications, the application's active state,
// and the login item that runs the session server shipped with the app
// (with its restart after an update). Without a shipped server program the
// login item is neither registered nor restarted. The start-up steps of the
// updater and the first-run checklist call what is set on showFirstRun and
// startUpdater when the controller runs them.

#include "store/app/AppController.h"

#include <functional>
#include <memory>

namespace halvery {

class EmbeddedServerLoginItem;
class ProcessRunner;
class ServerRestarter;
class SystemSecretStore;

class AppServices
{
public:
    AppServices();
    ~AppServices();

    // The controller's services; `demo` builds the hub in demo mode.
    [[nodiscard]] AppController::Services services(bool demo);
    [[nodiscard]] DefaultsStore &defaults() const { return *m_defaults; }
    [[nodiscard]] SecretStore &secrets() const { return *m_secrets; }
    [[nodiscard]] ProcessRunner &runner() const { return *m_runner; }
    // Keyring calls wait while held (SystemSecretStore::hold).
    void holdKeyring();
    void releaseKeyring();
    // None when this build ships no session server.
    [[nodiscard]] EmbeddedServerLoginItem *loginItem() const { return m_loginItem.get(); }

    std::function<void(AppStore &firstStore)> showFirstRun;
    std::function<void()> startUpdater;

private:
    std::unique_ptr<DefaultsStore> m_defaults;
    std::unique_ptr<SecretStore> m_secrets;
    SystemSecretStore *m_keyring = nullptr;
    std::unique_ptr<ProcessRunner> m_runner;
    std::unique_ptr<EmbeddedServerLoginItem> m_loginItem;
    std::unique_ptr<ServerRestarter> m_restarter;
};

} // namespace halvery

/*
 * Creates the long-lived services and packs them into the struct the controller takes. The struct
 * holds plain pointers and functions that capture this object, so it must outlive the controller.
 * Parts concerning the shipped server exist only if its program is found at construction.
 */
#include "app/AppServices.h"

#include "net/local/EmbeddedServerIdentity.h"
#include "net/local/ProcessRunner.h"
#include "platform/EmbeddedServerLoginItem.h"
#include "platform/SecretStore.h"
#include "store/hub/ServerRestarter.h"
#include "store/prefs/DefaultsStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>

namespace halvery {

AppServices::AppServices()
    : m_defaults(std::make_unique<SettingsDefaultsStore>())
    , m_runner(std::make_unique<SystemProcessRunner>())
{
    auto keyring = std::make_unique<SystemSecretStore>();
    // The secret store is kept through its base type, so this second, non-owning pointer gives
    // access to hold and release.
    m_keyring = keyring.get();
    m_secrets = std::move(keyring);
    const EmbeddedServerLoginItem::Paths paths = EmbeddedServerLoginItem::defaultPaths();
    // The login item and the restarter are made together or not at all, so testing the first is
    // enough for both.
    if (QFileInfo(paths.serverProgram).isExecutable()) {
        m_loginItem = std::make_unique<EmbeddedServerLoginItem>(*m_runner, paths);
        const QString version = QCoreApplication::applicationVersion();
        m_restarter = std::make_unique<ServerRestarter>(
            *m_loginItem, EmbeddedServerIdentity::shared(), *m_defaults, version, version);
    }
}

AppServices::~AppServices() = default;

void AppServices::holdKeyring()
{
    m_keyring->hold();
}

void AppServices::releaseKeyring()
{
    m_keyring->release();
}

AppController::Services AppServices::services(bool demo)
{
    AppController::Services services;
    services.defaults = m_defaults.get();
    services.secrets = m_secrets.get();
    services.isAppActive = [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; };
    services.startsInDemo = demo;
    // The member is read when the step runs, not now, so it may be set after this call; if unset,
    // the step does nothing.
    services.showFirstRun = [this](AppStore &store) {
        if (showFirstRun)
            showFirstRun(store);
    };
    services.startUpdater = [this] {
        if (startUpdater)
            startUpdater();
    };
    if (m_loginItem) {
        EmbeddedServerLoginItem *item = m_loginItem.get();
        // The task's result is ignored; registration runs on without holding up the caller.
        services.registerLoginItem = [item] { QCoro::connect(item->registerIfNeeded(), qApp, [] {}); };
        ServerRestarter *restarter = m_restarter.get();
        services.checkServerRestart = [restarter] {
            if (!restarter->isWaiting())
                restarter->checkAfterLaunch();
        };
    }
    return services;
}

} // namespace halvery

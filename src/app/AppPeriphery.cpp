/*
 * Builds the first-run window and the updater from the given services, then publishes both to the
 * menus and the settings pages through stored functions. Those functions live in objects that
 * outlast this one, so the destructor must take them back. The updater is built idle in the
 * constructor and starts only when startUpdater runs. The checklist can be opened by the start-up
 * step or from the about pages, and both go through showFirstRun.
 */
#include "app/AppPeriphery.h"

#include "app/AppAttention.h"
#include "app/AppConstants.h"
#include "app/updates/AppImageInstaller.h"
#include "app/updates/AppUpdater.h"
#include "app/updates/AppUpdaterControls.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "platform/EmbeddedServerLoginItem.h"
#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/firstrun/LiveFirstRunStatusSource.h"
#include "store/hub/ServerAddress.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "ui/firstrun/FirstRunWindowController.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/menus/AppMenus.h"
#include "ui/settings/SettingsPageSections.h"

#include <QtCore/QPointer>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <memory>
#include <utility>

#include <unistd.h>

namespace halvery {

namespace {

bool isAppActive()
{
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

// The question before an update ends running sessions: a sheet over the
// active window (alone without one). It answers once: by its buttons, or
// "Later" when it goes unanswered (its window closed).
void confirmInstall(const UpdateInstallPrompt &prompt, std::function<void(bool)> answer)
{
    auto *box = new QMessageBox(QMessageBox::Warning, prompt.title, prompt.title, QMessageBox::NoButton,
        QApplication::activeWindow());
    box->setObjectName(QStringLiteral("update.confirm"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setInformativeText(prompt.message);
    QPushButton *install = box->addButton(QStringLiteral("Install and Relaunch"), QMessageBox::DestructiveRole);
    install->setObjectName(QStringLiteral("update.install"));
    QPushButton *later = box->addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    later->setObjectName(QStringLiteral("update.later"));
    // "Later" is both the default and the escape button, so a stray Return or Escape never ends
    // running sessions.
    box->setDefaultButton(later);
    box->setEscapeButton(later);
    // Both handlers below share this one function, and reply empties it before calling it, so
    // whichever comes first wins. Pressing install makes finished reply true; when the box is then
    // deleted, destroyed finds an empty function and does nothing.
    auto pending = std::make_shared<std::function<void(bool)>>(std::move(answer));
    const auto reply = [pending](bool value) {
        if (std::function<void(bool)> once = std::exchange(*pending, {}))
            once(value);
    };
    QObject::connect(box, &QMessageBox::finished, box, [box, install, reply] { reply(box->clickedButton() == install); });
    // This covers a box destroyed along with its parent window, where finished may never fire. The
    // handler holds only the shared answer and does not touch the box, which is already being torn
    // down.
    QObject::connect(box, &QObject::destroyed, [reply] { reply(false); });
    SheetPresentation::open(box);
}

} // namespace

AppPeriphery::AppPeriphery(AppController &controller, AppMenus &menus, Services services, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_menus(menus)
{
    AppAttention::install();

    FirstRunWindowController::Services firstRun;
    firstRun.clock = &controller.clock();
    EmbeddedServerLoginItem *loginItem = services.loginItem;
    SecretStore *secrets = services.secrets;
    Clock *clock = &controller.clock();
    // The pointers are captured by value because services ends with the constructor, while sources
    // are made later. Without a login item, its state hook stays empty.
    firstRun.makeSource = [secrets, clock, loginItem](const QUrl &url) {
        LiveFirstRunStatusSource::Services s { secrets, clock, {} };
        if (loginItem)
            s.loginItem = [loginItem] { return loginItem->state(); };
        return std::make_shared<LiveFirstRunStatusSource>(url, std::move(s));
    };
    if (loginItem)
        firstRun.registerLoginItem = [loginItem] { return loginItem->registerIfNeeded(); };
    // Only web addresses reach the desktop; a link with another scheme, such as file, is dropped
    // silently.
    firstRun.openURL = [](const QUrl &url) {
        const QString scheme = url.scheme().toLower();
        if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
            QDesktopServices::openUrl(url);
    };
    firstRun.downloadPage = AppConstants::downloadPageURL();
    firstRun.privacyPolicy = AppConstants::privacyPolicyURL();
    firstRun.isAppActive = services.isAppActive ? services.isAppActive : std::function<bool()>(isAppActive);
    // Over the main window the user is in.
    firstRun.owner = [&controller]() -> QWidget * {
        // Looked up at each call, as the current window changes. No current window, or a host that
        // is gone or is not a widget, gives a null owner.
        ShellState *current = controller.windows().current();
        return current ? qobject_cast<QWidget *>(current->hostWindow.data()) : nullptr;
    };
    m_firstRun = std::make_unique<FirstRunWindowController>(std::move(firstRun));

    AppUpdater::Config update;
    update.appImagePath = AppImageInstaller::runningAppImage(services.appImage);
    update.publicKey = services.updatePublicKey;
    update.defaultFeedURL = AppConstants::updateFeedURL();
    update.shortVersion = AppConstants::shortVersion();
    update.build = AppConstants::buildVersion();
    update.defaults = services.defaults;
    update.clock = clock;
    update.health = [clock] {
        return EmbeddedServerHealthProbe::fetch(AppUpdater::kHealthTimeoutMs, EmbeddedServerIdentity::shared(), *clock);
    };
    update.confirm = confirmInstall;
    ProcessRunner *runner = services.runner;
    // The first entry of the command is the program and the rest are its arguments, so the list
    // must not be empty. It is given this process's id, and without a runner the relaunch reports
    // failure.
    update.relaunch = [runner](const QString &path) {
        if (!runner)
            return false;
        const QStringList command = AppImageInstaller::relaunchCommand(path, qint64(::getpid()));
        QString error;
        return runner->startDetached(command.first(), command.mid(1), &error);
    };
    // Closing comes before quitting so that open windows get their close events, on which
    // AppWindows stores their places.
    update.quit = [] { QApplication::closeAllWindows(); QCoreApplication::quit(); };
    m_updater = std::make_unique<AppUpdater>(std::move(update));
    AppUpdater *updater = m_updater.get();
    // Returning no title while the updater is not running tells the menu there is no item to name.
    // These functions hold a plain pointer to the updater, which is valid only until the
    // destructor clears them.
    menus.setUpdateItem(
        [updater]() -> std::optional<QString> {
            if (!updater->isRunning())
                return std::nullopt;
            return updater->menuTitle();
        },
        [updater] { return updater->canCheckForUpdates(); }, [updater] { updater->runMenuItem(); });
    // The settings list the updates page only while the updater runs.
    QPointer<AppUpdater> guarded(updater);
    // The settings sections are shared state that can be asked at any time, so a guarded pointer
    // is used: once the updater is gone the answer is simply no.
    SettingsPageSections::setUpdaterRuns([guarded] { return guarded && guarded->isRunning(); });
    const QPointer<UpdaterControls> controls(new AppUpdaterControls(*updater));
    SettingsPageSections::appServices().updater = [guarded, controls]() -> UpdaterControls * {
        return guarded && guarded->isRunning() ? controls.data() : nullptr;
    };
    // The about pages: the policy's address and the setup checklist for the
    // store of the current window's server.
    SettingsPageSections::AppServices &about = SettingsPageSections::appServices();
    about.privacyPolicyURL = [] { return AppConstants::privacyPolicyURL(); };
    // Captures this object directly, so it must be withdrawn before the object dies. It returns
    // false when the hub is not built or the current window has no store, and true once the
    // request has been passed on, even if showFirstRun then finds no connection.
    about.openSetupChecklist = [this] {
        if (!m_controller.isBuilt())
            return false;
        AppStore *store = m_controller.selectedStore(m_controller.windows().current());
        if (!store)
            return false;
        showFirstRun(*store);
        return true;
    };
}

AppPeriphery::~AppPeriphery()
{
    // The body of a destructor runs before the members are destroyed, so the menu and settings let
    // go of the updater while it still exists. The last line resets the whole set of app services,
    // including entries set elsewhere.
    m_menus.setUpdateItem({}, {}, {});
    SettingsPageSections::setUpdaterRuns({});
    SettingsPageSections::appServices() = {};
}

void AppPeriphery::startUpdater()
{
    m_updater->start();
}

void AppPeriphery::showFirstRun(AppStore &store)
{
    if (!m_controller.isBuilt())
        return;
    // The store only carries its entry's id; the address and pairing come from the connection. An
    // entry without one shows nothing.
    ServerConnection *connection = m_controller.connection(store.entryID());
    if (!connection)
        return;
    m_firstRun->show(connection->address().url(), connection->pairing(), &m_controller.hub(), true);
}

} // namespace halvery

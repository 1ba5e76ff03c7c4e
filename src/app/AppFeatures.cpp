/*
 * Connects the app's controller and windows to the hooks through which menus, quick-open, links,
 * pairing and screenshots reach them. The constructor builds the long-lived helpers and stores
 * callbacks in process-wide slots; the destructor empties those that would otherwise reach into
 * this object or its menus. At run time an outside link enters through one function, which either
 * opens a session or stores a pairing offer in shared state, whose change signal then brings up
 * the confirmation sheet.
 */
#include "app/AppFeatures.h"

#include "app/AppInstrumentation.h"
#include "app/AppViews.h"
#include "app/AppWindows.h"
#include "app/LaunchArguments.h"
#include "app/MainWindow.h"
#include "net/relay/PairingLinks.h"
#include "store/app/AppController.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "ui/board/list/BoardRegistry.h"
#include "store/links/SessionLinks.h"
#include "store/pairing/PairingLinkState.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/prefs/Preferences.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "ui/menus/AppMenus.h"
#include "ui/pairing/PairingConfirmSheet.h"
#include "ui/servers/AddServerView.h"
#include "ui/servers/ServerDialogs.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/kit/SheetPresentation.h"
#include "platform/HotkeyRegistering.h"
#include "store/screenshots/ScreenshotHotkey.h"
#include "store/screenshots/ScreenshotSaver.h"
#include "ui/keys/GlobalChords.h"
#include "ui/pointer/WindowScreenshotRunner.h"
#include "ui/settings/SettingsPageSections.h"

#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenuBar>

namespace halvery {

// The callbacks set here hold references to the controller, windows and appearance, so all three
// must outlive them. Each helper is made before the hooks that capture its raw pointer: the menus
// before the menu installer and the quick-open command, the link opener before the boards and the
// controller receive it.
AppFeatures::AppFeatures(
    AppController &controller, AppWindows &windows, StoredAppearancePreferences &appearance, QObject *parent)
    : QObject(parent)
    , m_controller(controller)
    , m_windows(windows)
{
    AppMenus::Services services;
    // Returns 0 when no font size has been stored.
    services.fontSize = [] {
        const QVariant value = AppPreferences::shared()->defaultsPtr()->value(QStringLiteral("fontSize"));
        return value.isValid() ? value.toDouble() : 0.0;
    };
    // The value is stored first, because the reload that follows is what makes the appearance
    // preferences take it up.
    services.setFontSize = [&appearance](double size) {
        AppPreferences::shared()->defaultsPtr()->setValue(QStringLiteral("fontSize"), size);
        appearance.reload();
    };
    services.newWindow = [&windows] { windows.openWindow(std::nullopt); };
    // Quitting goes through closing the windows, so each one gets its close event and may refuse.
    services.quit = [] { QApplication::closeAllWindows(); };
    services.addServer = [&controller](QWidget *window) { ServerDialogs::openAddServer(controller, window); };
    services.serverPage = [&controller](QWidget *window, const QString &entryID) {
        ServerDialogs::openServerPage(controller, window, entryID);
    };
    services.copyText = [](const QString &text) { QGuiApplication::clipboard()->setText(text); };
    // Finds the main window whose shell is the registry's current one, compared by address. When
    // none matches it falls back to Qt's active window, which may be a dialog or null.
    services.currentWindowWidget = [&windows, &controller]() -> QWidget * {
        for (MainWindow *w : windows.windows()) {
            if (&w->shell() == controller.windows().current())
                return w;
        }
        return QApplication::activeWindow();
    };
    m_menus = std::make_unique<AppMenus>(controller, std::move(services));
    MainWindow::menuInstaller()
        = [menus = m_menus.get()](MainWindow &window) { window.setMenuBar(menus->makeMenuBar(&window)); };
    // A quick-open command row does what its menu item does; the palette's
    // window is the current one when it runs.
    ShellViewFactories::shared().runCommand = [menus = m_menus.get()](const QString &name, AppStore *, ShellState &) {
        // A name without an action does nothing, and triggering a disabled action has no effect
        // either, so quick-open can't run what the menu has greyed out.
        if (QAction *action = menus->shortcutAction(name))
            action->trigger();
    };
    ShellViewFactories::shared().serverPage = [&controller](QWidget *window, const QString &entryID) {
        ServerDialogs::openServerPage(controller, window, entryID);
    };

    // The server list is gathered anew on each call, so servers added or removed later are seen.
    // Before the controller is built the list is empty and the hub isn't touched.
    m_links = std::make_unique<SessionLinkOpener>(
        [&controller] {
            QList<SessionLinkOpener::Server> servers;
            if (controller.isBuilt()) {
                for (ServerConnection *c : controller.hub().connections())
                    servers.append({ c->entry().id, &c->store() });
            }
            return servers;
        },
        controller.windows(), controller.clock());
    m_links->openMainWindowIfClosed = [&windows] { windows.openMainWindowIfClosed(); };
    appBoards().setSessionLinks(m_links.get());
    controller.sessionLinkOpener = [links = m_links.get()](const QString &id) { links->openExternally(id); };

    ShellViewFactories::shared().addServer = [](AppController &c, ShellState &, QWidget *parent) -> QWidget * {
        auto *view = new AddServerView(
            c.hub(), c.clock(), QStringLiteral("Add a server to start. Enter its address."), parent);
        view->setMaximumWidth(520);
        return view;
    };

    LaunchArguments::linkOpener() = [this](const QUrl &url) { return openExternalLink(url); };
    // Listening to the shared state rather than being called directly means an offer set from
    // elsewhere brings up the sheet too.
    connect(&PairingLinkState::shared(), &PairingLinkState::pendingChanged, this, &AppFeatures::showPendingPairing);

    m_instrumentation = std::make_unique<AppInstrumentation>(controller);
    installScreenshots();
}

// The screenshot hot key: the chord registered the way this desktop allows,
// the front window as the picture, the settings page bound to it.
void AppFeatures::installScreenshots()
{
    m_hotkeys = HotkeyRegistrars::forDesktop();
    AppController &controller = m_controller;
    AppWindows &windows = m_windows;
    m_screenshotRunner = std::make_unique<WindowScreenshotRunner>([&windows, &controller]() -> QWidget * {
        for (MainWindow *w : windows.windows()) {
            if (&w->shell() == controller.windows().current())
                return w;
        }
        return QApplication::activeWindow();
    });
    m_screenshotSaver = std::make_unique<SystemScreenshotSaver>();
    const ShortcutCatalog::GlobalChord chord = ShortcutCatalog::screenshotHotkey();
    ScreenshotHotkey::Services services;
    services.preferences = &AppPreferences::shared()->defaults();
    // The registrar, runner and saver are passed as raw pointers and stay owned by this object, so
    // they have to exist before the hot key is made and remain while it is in use.
    services.registrar = m_hotkeys.get();
    services.runner = m_screenshotRunner.get();
    services.saver = m_screenshotSaver.get();
    services.clock = &controller.clock();
    services.chord = HotkeyChord { chord.key,
        ShortcutCatalog::combination(chord.key, chord.modifiers).keyboardModifiers(),
        ShortcutCatalog::display(chord.key, chord.modifiers) };
    m_screenshots = std::make_unique<ScreenshotHotkey>(std::move(services));
    // The guarded pointer makes the settings page get null, not a dangling pointer, once the hot
    // key object is gone.
    SettingsPageSections::appServices().screenshots = [hotkey = QPointer<ScreenshotControls>(m_screenshots.get())] {
        return hotkey.data();
    };
    m_screenshots->start(controller);
}

// These slots outlive this object, so callbacks capturing it or its menus must be emptied before
// the members go.
AppFeatures::~AppFeatures()
{
    SettingsPageSections::appServices().screenshots = {};
    MainWindow::menuInstaller() = {};
    ShellViewFactories::shared().runCommand = {};
    ShellViewFactories::shared().serverPage = {};
    LaunchArguments::linkOpener() = {};
}

bool AppFeatures::openExternalLink(const QUrl &url)
{
    // Only two routes are open to links from outside: a session and a
    // pairing offer (which the user confirms). Board command links and any
    // other internal route are never reached from here.
    const QString text = url.toString(QUrl::FullyEncoded).trimmed();
    // Anything with this prefix, in upper or lower case, is settled in this branch: text that
    // doesn't classify as a pairing returns false and is not tried as a session link.
    if (text.startsWith(QLatin1String("halvery://pair"), Qt::CaseInsensitive)) {
        const PairingLinks::Input input = PairingLinks::classify(text, m_controller.clock().nowMs());
        if (const auto *pairing = std::get_if<PairingLinks::Pairing>(&input.value)) {
            // The window is opened before the offer is set, so the sheet shown on the change can
            // find a main window as its parent.
            m_windows.openMainWindowIfClosed();
            PairingLinkState::shared().setPending(pairing->offer);
            return true;
        }
        return false;
    }
    if (const std::optional<QString> id = SessionLinkOpener::linkID(url)) {
        m_links->openExternally(*id);
        return true;
    }
    return false;
}

void AppFeatures::showPendingPairing()
{
    const std::optional<PairingOffer> &pending = PairingLinkState::shared().pending();
    // Also runs when the offer is cleared, and then does nothing. Before the controller is built
    // the offer is left as it is in the shared state.
    if (!pending || !m_controller.isBuilt())
        return;
    QWidget *parent = nullptr;
    for (MainWindow *w : m_windows.windows()) {
        if (&w->shell() == m_controller.windows().current())
            parent = w;
    }
    // One sheet per offer: a new offer replaces the sheet of an older one.
    if (m_sheet) {
        // The secret identifies an offer: the same one arriving again keeps the open sheet and
        // whatever the user has done in it.
        if (m_sheet->offer().secret == pending->secret)
            return;
        m_sheet->deleteLater();
    }
    AppController &controller = m_controller;
    auto *sheet = new PairingConfirmSheet(
        *pending,
        [&controller](PairingOffer offer) -> QCoro::Task<ServerConnection *> {
            // Asked for only when pairing is run, not when the sheet opens. With no context the
            // exception travels through the task to whoever awaits it.
            auto context = controller.hub().ownRelayPairingContext();
            if (!context)
                throw std::runtime_error("Pairing through the relay is not available.");
            co_return co_await PairingModel::pairRelay(std::move(offer), std::move(*context));
        },
        parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    SheetPresentation::open(sheet);
}

} // namespace halvery

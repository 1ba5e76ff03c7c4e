// The program's entry: one Halvery per user session, the look, the
// controller with its servers hub, and the first main window.

#include "app/AppConstants.h"
#include "app/AppFeatures.h"
#include "app/AppPeriphery.h"
#include "app/AppServices.h"
#include "app/AppViews.h"
#include "app/AppWindows.h"
#include "app/LaunchArguments.h"
#include "app/MainWindow.h"
#include "app/MainWindowPlaces.h"
#include "app/PdfHelperDecoder.h"
#include "app/QuitSignals.h"
#include "app/SingleInstance.h"
#include "app/StartReport.h"
#include "platform/AppIdentity.h"
#include "platform/DesktopColorScheme.h"
#include "platform/WindowActivation.h"
#include "store/app/AppController.h"
#include "store/app/RelativeDate.h"
#include "store/board/BoardMediaCache.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/prefs/SettingsFile.h"
#include "ui/kit/LineEditFrameStyle.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/ColourEmojiFace.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QIcon>
#include <QtGui/QImageReader>
#include <QtWidgets/QApplication>

#include <cstdio>
#include <future>

#include <fontconfig/fontconfig.h>

using namespace halvery;

namespace {
// The keyring work no window waits for: a second after the first window's
// paint (its rows come in just after it), or after a few seconds when no
// window paints.
constexpr int kStartWorkAfterPaintMs = 1'000;
constexpr int kStartWorkFallbackMs = 3'000;
} // namespace

int main(int argc, char **argv)
{
    QElapsedTimer started;
    started.start();
    {
        // --help, --version and unknown options are answered here, before
        // anything starts or is handed over to a running Halvery.
        QStringList given;
        for (int i = 1; i < argc; ++i)
            given.append(QString::fromLocal8Bit(argv[i]));
        if (const auto answer = LaunchArguments::answerAlone(given)) {
            std::fputs(answer->out.toLocal8Bit().constData(), stdout);
            std::fputs(answer->err.toLocal8Bit().constData(), stderr);
            return answer->status;
        }
    }
    // What the launcher gave this start, read before the platform takes it.
    const StartupToken startup = StartupToken::fromEnvironment();
    // The window's first text waits for the font database, and the longest
    // part of filling it is fontconfig's own set-up (parsing its
    // configuration files, loading the font caches: ~10 ms). It needs no
    // application object: begin it now, beside the application's set-up.
    // The same thread then finds the faces the look's fonts name, asked of
    // fontconfig alone: the colour emoji face, the installed families the
    // look's faces stand for ("Sans Serif" is a generic name), and has
    // fontconfig give the emoji face first among those families' stand-ins,
    // so no font asks for its stand-ins before a text lacks a character.
    // That must come before any other thread asks fontconfig for a match:
    // the look waits for it, and the font database only lists faces.
    std::promise<void> fontconfigSetUp;
    const std::shared_future<void> fontconfigReady = fontconfigSetUp.get_future().share();
    std::promise<QList<QFont>> lookFaces;
    auto lookFacesPrepared
        = std::async(std::launch::async, [&fontconfigSetUp, named = lookFaces.get_future()]() mutable {
              FcInit();
              fontconfigSetUp.set_value();
              (void)ColourEmojiFace::family();
              try {
                  ColourEmojiFace::preferInFontconfig(named.get());
              } catch (const std::future_error &) {
                  // The start ended before the look was made.
              }
          });
    // Given to the thread once the look knows its faces; destroyed before the
    // thread is joined, so a start that ends early does not wait for it.
    std::promise<QList<QFont>> lookFacesNamed = std::move(lookFaces);
    QApplication app(argc, argv);
    installLineEditFrameStyle();
    // The sidebar's relative dates need ICU's data: load it while the
    // window is built (joined at the latest when main returns). Started once
    // the application object stands: a second thread makes the mappings the
    // application's set-up changes cost more.
    auto datesPrepared = std::async(std::launch::async, [] { RelativeDate::prepare(); });
    // The font database fills on first use: fill it on a thread of its own
    // once fontconfig is set up, while the stores and services are made (its
    // functions may be called from any thread; a text measured before it is
    // full waits for it). Joined before the application object goes.
    auto fontsPrepared = std::async(std::launch::async, [fontconfigReady] {
        fontconfigReady.wait();
        (void)QFontDatabase::families();
    });
    // The menu bar's overflow button takes its icon from an image file, and
    // reading one asks every image-format plugin whether it reads the format:
    // each is loaded then (several libraries, a few milliseconds). Load them
    // here, off the thread that builds the window (the plugin loader may be
    // used from any thread; a reader that needs them meanwhile waits for it).
    auto imageFormatsPrepared = std::async(std::launch::async, [] {
        QBuffer nothing;
        nothing.open(QIODevice::ReadOnly);
        (void)QImageReader(&nothing, "png").canRead();
    });
    QApplication::setApplicationName(QStringLiteral("halvery"));
    QApplication::setApplicationDisplayName(QStringLiteral("Halvery"));
    QApplication::setOrganizationName(QStringLiteral("halvery"));
    QApplication::setApplicationVersion(QStringLiteral(HALVERY_VERSION));
    QGuiApplication::setDesktopFileName(appId());

    const LaunchArguments arguments = LaunchArguments::parse(app.arguments().mid(1));
    SingleInstance instance;
    if (!instance.listen()) {
        // The running one brings its window forward for this start and ends
        // the launcher's start feedback.
        if (instance.handOver(app.arguments().mid(1), startup))
            return 0;
        // Nobody took them: run on without the hand-over socket.
    }

    StoredAppearancePreferences appearance(AppPreferences::shared()->defaultsPtr());
    PortalColorScheme scheme;
    AppLook look(&appearance, &scheme);
    AppLook::setCurrent(&look);
    lookFacesNamed.set_value(look.typography().faces());
    lookFacesPrepared.wait();
    look.applyToApplication();

    QuitSignals quitSignals;
    AppServices live;
    // The first keyring call (a server's token, as the stores start while
    // the hub is built) loads the secret service's libraries and opens the
    // session bus: it waits until the first window has painted.
    live.holdKeyring();
    AppController controller(live.services(arguments.demo));
    registerAppViews(ShellViewFactories::shared());
    BoardMediaCache::installDecoder(std::make_shared<PdfHelperDecoder>(PdfHelperDecoder::defaultPaths()));
    SettingsFile splitSettings;
    SplitFractionStore splits(splitSettings);
    MainWindowPlaces places(splitSettings); // outlives the windows it keeps
    const std::unique_ptr<WindowActivation> activation = WindowActivation::forPlatform(QGuiApplication::platformName());
    AppWindows windows(controller, splits);
    windows.setPlaces(&places);
    windows.setActivation(activation.get());
    AppFeatures features(controller, windows, appearance);
    AppPeriphery::Services peripheral;
    peripheral.defaults = &live.defaults();
    peripheral.secrets = &live.secrets();
    peripheral.runner = &live.runner();
    peripheral.loginItem = live.loginItem();
    peripheral.appImage = qEnvironmentVariable("APPIMAGE");
    peripheral.updatePublicKey = AppConstants::updatePublicKey();
    AppPeriphery periphery(controller, features.menus(), peripheral);
    live.showFirstRun = [&periphery](AppStore &store) { periphery.showFirstRun(store); };
    live.startUpdater = [&periphery] { periphery.startUpdater(); };
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &controller,
        [&controller, &windows](const QStringList &handed, const StartupToken &handedStartup) {
            LaunchArguments::applyHandedOver(handed, handedStartup, controller, windows);
        });

    const bool measuresStart = qEnvironmentVariableIntValue("HALVERY_EXIT_AFTER_FIRST_PAINT") == 1;
    // The first keyring call loads the secret service's libraries: the push
    // keys' pass waits until the first window is on screen with its rows.
    controller.holdStartWork();
    QTimer::singleShot(kStartWorkFallbackMs, &controller, [&controller, &live] {
        live.releaseKeyring();
        controller.releaseStartWork();
    });
    QCoro::connect(controller.build(), &controller, [&] {
        MainWindow *window = windows.openWindow(std::nullopt);
        QObject::connect(window, &MainWindow::firstPainted, &controller, [&controller, &live] {
            // Once the paint is done.
            QTimer::singleShot(0, &controller, [&live] {
                live.releaseKeyring();
                // The icon of every window (the desktop shows the installed
                // theme's icon by the app's id; this one stands in where the
                // app is not installed). Rendered only once the first window
                // is on screen.
                QApplication::setWindowIcon(QIcon::fromTheme(appId(), QIcon(QStringLiteral(":/app-icon.svg"))));
            });
            QTimer::singleShot(kStartWorkAfterPaintMs, &controller, [&controller] { controller.releaseStartWork(); });
        });
        if (measuresStart)
            new StartReport(window, started); // owned by the window
        LaunchArguments links = arguments;
        links.demo = false; // already built in demo mode
        if (!links.links.isEmpty())
            links.apply(controller, windows);
    });
    const int status = QApplication::exec();
    AppLook::setCurrent(nullptr);
    return status;
}

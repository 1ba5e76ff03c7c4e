// The shell's periphery in the assembled app: the first main window shows
// the "Set Up Halvery" window once, over the first server; the update item
// is absent outside an AppImage and appears, as "Check for Updates…", when
// the app runs from one with an update key.

#include "app/AppFeatures.h"
#include "app/AppPeriphery.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/updates/AppUpdater.h"
#include "net/local/ProcessRunner.h"
#include "store/firstrun/FirstRunChecklist.h"
#include "store/hub/ServerList.h"
#include "support/TestMain.h"
#include "ui/firstrun/FirstRunWindowController.h"
#include "ui/menus/AppMenus.h"
#include "ui/shell/ShellFixture.h"

#include <QtGui/QAction>
#include <QtGui/QWindow>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

ServerEntry peripheryEntry(const QString &id, const QString &url)
{
    ServerEntry e;
    e.id = id;
    e.url = QUrl(url);
    return e;
}

} // namespace

class AppPeripheryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstWindowShowsTheChecklistAndTheUpdateItemFollowsTheBuild_data()
    {
        QTest::addColumn<bool>("appImage");
        QTest::addColumn<bool>("demo");
        QTest::newRow("package build") << false << false;
        QTest::newRow("AppImage") << true << false;
        // The demo's sample server has nothing to set up: no checklist, and
        // its one showing is kept for a server of the user's own.
        QTest::newRow("demo") << false << true;
    }

    void firstWindowShowsTheChecklistAndTheUpdateItemFollowsTheBuild()
    {
        QFETCH(bool, appImage);
        QFETCH(bool, demo);
        ShellFixture f;
        // A server nobody answers: the checklist reads it as offline.
        ServerList::save({ peripheryEntry(QStringLiteral("first"), QStringLiteral("http://127.0.0.1:9")) }, f.defaults);
        AppPeriphery *periphery = nullptr;
        AppController::Services services = f.services(demo);
        services.showFirstRun = [&periphery](AppStore &store) {
            if (periphery)
                periphery->showFirstRun(store);
        };
        services.startUpdater = [&periphery] {
            if (periphery)
                periphery->startUpdater();
        };
        f.controller = std::make_unique<AppController>(services);
        AppController &controller = *f.controller;
        QCoro::waitFor(controller.build());
        StoredAppearancePreferences appearance(std::make_shared<Preferences>(f.dir.filePath("look.json")));
        AppWindows windows(controller, f.splits);
        AppFeatures features(controller, windows, appearance);

        MemoryProcessRunner runner;
        AppPeriphery::Services peripheral;
        peripheral.defaults = &f.defaults;
        peripheral.secrets = &f.secrets;
        peripheral.runner = &runner;
        peripheral.isAppActive = [] { return true; };
        const QString image = f.dir.filePath(QStringLiteral("Halvery.AppImage"));
        if (appImage) {
            QFile file(image);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("#!/bin/sh\n");
            peripheral.appImage = image;
            peripheral.updatePublicKey = QString::fromLatin1(QByteArray(32, 'k').toBase64());
        }
        f.defaults.setValue(AppUpdater::kAutomaticChecksKey, false);
        AppPeriphery shell(controller, features.menus(), peripheral);
        periphery = &shell;

        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        FirstRunWindowController &firstRun = shell.firstRun();
        if (demo) {
            QVERIFY(!firstRun.window() || !firstRun.window()->isVisible());
            QVERIFY(!f.defaults.boolean(AppController::kFirstRunChecklistShownKey));
            return;
        }
        QVERIFY(firstRun.window() && firstRun.window()->isVisible());
        // It stands over the main window: a dialog of it, which the desktop keeps above it.
        QCOMPARE(firstRun.window()->parentWidget(), window);
        QVERIFY(firstRun.window()->windowHandle());
        QCOMPARE(firstRun.window()->windowHandle()->type(), Qt::Dialog);
        QCOMPARE(firstRun.window()->windowHandle()->transientParent(), window->windowHandle());
        QCOMPARE(firstRun.serverURL(), QUrl(QStringLiteral("http://127.0.0.1:9")));
        QVERIFY(firstRun.checklist() && firstRun.checklist()->isMonitoring());
        QVERIFY(f.defaults.boolean(AppController::kFirstRunChecklistShownKey));
        // It reads the unanswered server as offline.
        QTRY_COMPARE(firstRun.checklist()->rows()[0].label, QStringLiteral("Server offline"));

        // A second window shows it no second time.
        firstRun.close();
        MainWindow *second = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QVERIFY(!firstRun.checklist());

        QAction *update = features.menus().action(QStringLiteral("app.update"));
        QVERIFY(update);
        features.menus().refresh();
        QCOMPARE(shell.updater().isRunning(), appImage);
        QCOMPARE(update->isVisible(), appImage);
        if (appImage) {
            QCOMPARE(update->text(), QStringLiteral("Check for Updates…"));
            QVERIFY(update->isEnabled());
        }
        features.menus().releaseStates();
    }
};

HALVERY_TEST(AppPeripheryTest);
#include "tst_appperiphery.moc"

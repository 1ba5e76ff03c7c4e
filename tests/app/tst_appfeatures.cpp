// The app's features around the windows: every main window gets the menu
// bar, and links from outside reach only sessions (by either id) and
// pairing offers, never another internal route.

#include "app/AppFeatures.h"
#include "app/AppWindows.h"
#include "app/LaunchArguments.h"
#include "app/MainWindow.h"
#include "store/app/AppStore.h"
#include "store/pairing/PairingLinkState.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/shell/ShellFixture.h"

#include <QtTest/QTest>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

using namespace halvery;
using namespace halvery::test;

class AppFeaturesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { DemoMode::setActive(false); }

    void menusAndOutsideLinks()
    {
        ShellFixture f;
        AppController &controller = f.build();
        StoredAppearancePreferences appearance(std::make_shared<Preferences>(f.dir.filePath("look.json")));
        AppWindows windows(controller, f.splits);
        AppFeatures features(controller, windows, appearance);
        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->menuBar()->findChild<QMenu *>(QStringLiteral("menu.session")));

        const SessionInfo target = f.store().sessions().last();
        LaunchArguments::parse(
            { QStringLiteral("halvery://board/") + target.id, QStringLiteral("HALVERY://SESSION/") + target.sessionId })
            .apply(controller, windows);
        QCOMPARE(window->shell().selectedID(), target.id);

        // Other routes and refused pairing links are ignored.
        QVERIFY(!features.openExternalLink(QUrl(QStringLiteral("halvery://board/") + target.id)));
        QVERIFY(!features.openExternalLink(QUrl(QStringLiteral("halvery://command/run?x=1"))));
        QVERIFY(!features.openExternalLink(QUrl(QStringLiteral("halvery://pair?v=1"))));
        QVERIFY(!PairingLinkState::shared().pending());
    }
};

HALVERY_TEST(AppFeaturesTest);
#include "tst_appfeatures.moc"

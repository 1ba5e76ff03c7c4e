// The app's features around the windows: every main window gets the menu
// bar, and links from outside reach only sessions (by either id) and
// pairing offers, never another internal route.

#include "app/AppFeatures.h"
#include "app/AppWindows.h"
#include "app/LaunchArguments.h"
#include "app/MainWindow.h"
#include "net/relay/Base64URL.h"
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

        // A pairing link in any letter case pairs; an expired one is dropped.
        const auto pairLink = [&](qint64 expires) {
            return QStringLiteral("HALVERY://PAIR?v=1&relay=relay.example&room=%1&key=%2&secret=%3&exp=%4&name=Studio")
                .arg(Base64URL::encode(QByteArray(16, '\x01')), Base64URL::encode(QByteArray(32, '\x02')),
                    Base64URL::encode(QByteArray(16, '\x5a')))
                .arg(expires);
        };
        const qint64 now = qint64(f.clock.nowMs() / 1000);
        QVERIFY(!features.openExternalLink(QUrl(pairLink(now - 10))));
        QVERIFY(!PairingLinkState::shared().pending());
        QVERIFY(features.openExternalLink(QUrl(pairLink(now + 600))));
        QVERIFY(PairingLinkState::shared().pending());
        QCOMPARE(PairingLinkState::shared().pending()->macName, std::optional<QString>("Studio"));
        PairingLinkState::shared().setPending(std::nullopt);
        // A session link reaches the session opener.
        QVERIFY(features.openExternalLink(QUrl(QStringLiteral("halvery://session/") + target.id)));
    }
};

HALVERY_TEST(AppFeaturesTest);
#include "tst_appfeatures.moc"

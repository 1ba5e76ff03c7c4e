// The app's features around the windows: every main window gets the menu
// bar, and links from outside reach only sessions (by either id) and
// pairing offers, never another internal route; the confirmation a pairing
// link opens has the keyboard, at the first start and when a second start
// hands the link over, under openbox with the app's own window activation.

#include "app/AppFeatures.h"
#include "app/AppWindows.h"
#include "app/LaunchArguments.h"
#include "app/MainWindow.h"
#include "app/SingleInstance.h"
#include "net/relay/Base64URL.h"
#include "platform/WindowActivation.h"
#include "store/app/AppStore.h"
#include "store/pairing/PairingLinkState.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/shell/ShellState.h"
#include "support/TestChild.h"
#include "support/TestMain.h"
#include "ui/pairing/PairingConfirmSheet.h"
#include "ui/shell/ShellFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

#include <cstdlib>

using namespace halvery;
using namespace halvery::test;

namespace {

// A valid pairing link, as a computer's pairing page shows it.
QString relayPairingLink(qint64 expiresAtSeconds)
{
    return QStringLiteral("halvery://pair?v=1&relay=relay.example&room=%1&key=%2&secret=%3&exp=%4&name=Studio")
        .arg(Base64URL::encode(QByteArray(16, '\x01')), Base64URL::encode(QByteArray(32, '\x02')),
            Base64URL::encode(QByteArray(16, '\x5a')))
        .arg(expiresAtSeconds);
}

// Presses and releases a key on the X display through XTEST, as a keyboard
// does: it reaches whichever window the window manager gave the keyboard.
void pressKeyOnDisplay(quint32 keysym)
{
    xcb_connection_t *c = xcb_connect(qgetenv("DISPLAY").constData(), nullptr);
    QVERIFY(!xcb_connection_has_error(c));
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(c);
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    const xcb_keycode_t code = codes ? codes[0] : 0;
    std::free(codes);
    xcb_key_symbols_free(symbols);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_test_fake_input(c, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, root, 0, 0, 0);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    xcb_disconnect(c);
    QVERIFY(code != 0);
}

PairingConfirmSheet *shownPairingSheet()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<PairingConfirmSheet *>(top); sheet && sheet->isVisible())
            return sheet;
    }
    return nullptr;
}

} // namespace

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

    // A pairing link opens its confirmation with the keyboard in it, at the
    // first start (the link on the command line) and when a second start
    // hands the link to the running app while another window is in front:
    // the window comes forward and the sheet over it is activated, so Escape
    // (a real key, through the X server) closes it and drops the offer.
    // Before, the window was activated over its sheet and kept the keyboard.
    void aPairingLinksSheetHasTheKeyboard_data()
    {
        QTest::addColumn<bool>("handedOver");
        QTest::addColumn<QString>("startupId"); // what the second start's launcher gave it
        QTest::newRow("first start") << false << QString();
        QTest::newRow("second start") << true << QString();
        QTest::newRow("second start from a launcher") << true << QStringLiteral("launcher-3-host-halvery-0_TIME1");
    }
    void aPairingLinksSheetHasTheKeyboard()
    {
        QFETCH(bool, handedOver);
        QFETCH(QString, startupId);
        HALVERY_RUN_UNDER_OPENBOX();
        ShellFixture f;
        AppController &controller = f.build();
        StoredAppearancePreferences appearance(std::make_shared<Preferences>(f.dir.filePath("look.json")));
        const std::unique_ptr<WindowActivation> activation
            = WindowActivation::forPlatform(QGuiApplication::platformName());
        AppWindows windows(controller, f.splits);
        windows.setActivation(activation.get());
        AppFeatures features(controller, windows, appearance);
        const QString link = relayPairingLink(qint64(f.clock.nowMs() / 1000) + 600);

        QWidget browser;
        SingleInstance running(f.dir.filePath(QStringLiteral("halvery.socket")));
        if (!handedOver) {
            // As the app starts: its window, then the links it was given.
            windows.openWindow(std::nullopt);
            LaunchArguments::parse({ link }).apply(controller, windows);
        } else {
            MainWindow *window = windows.openWindow(std::nullopt);
            QVERIFY(QTest::qWaitForWindowActive(window));
            // The link is opened from another window (a browser's).
            browser.setWindowTitle(QStringLiteral("Browser"));
            browser.resize(200, 120);
            browser.show();
            QVERIFY(QTest::qWaitForWindowActive(&browser));
            QVERIFY(running.listen());
            connect(&running, &SingleInstance::argumentsReceived, this,
                [&](const QStringList &arguments, const StartupToken &startup) {
                    LaunchArguments::applyHandedOver(arguments, startup, controller, windows);
                });
            QSignalSpy received(&running, &SingleInstance::argumentsReceived);
            SingleInstance second(f.dir.filePath(QStringLiteral("halvery.socket")));
            QVERIFY(second.handOver({ link }, StartupToken { startupId, {} }));
            QVERIFY(received.wait(kEventuallyMs));
        }
        QTRY_VERIFY(shownPairingSheet());
        QPointer<PairingConfirmSheet> sheet = shownPairingSheet();
        QVERIFY(PairingLinkState::shared().pending());
        QVERIFY2(QTest::qWaitFor([&] { return sheet && sheet->isActiveWindow(); }, kEventuallyMs / 3),
            qPrintable(QStringLiteral("active: ")
                + (QApplication::activeWindow() ? QApplication::activeWindow()->objectName()
                                                : QStringLiteral("none"))));
        QVERIFY(QApplication::focusWidget() && sheet->isAncestorOf(QApplication::focusWidget()));
        pressKeyOnDisplay(0xff1b); // Escape
        QVERIFY(QTest::qWaitFor([&] { return !PairingLinkState::shared().pending(); }, kEventuallyMs / 3));
        QVERIFY(QTest::qWaitFor([&] { return !sheet || !sheet->isVisible(); }, kEventuallyMs / 3));
    }
};

HALVERY_TEST(AppFeaturesTest);
#include "tst_appfeatures.moc"

// Owners destroyed with their timers and deferred calls still pending: the
// store, the window, its sidebar column, the status badges' motion and the
// notice centre each go while something they scheduled is due later, and the
// event loop and the clock then run past it. Nothing may be called into what
// is gone (the sanitizer build turns any such call into a failure). Sessions
// are archived with the keyboard against a live server and the app ended with
// that work pending. Then the demo window switches sessions a hundred times
// with animations on.

#include "app/AppFeatures.h"
#include "app/AppViews.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "net/DeviceToken.h"
#include "store/StoreSamples.h"
#include "store/app/NoticeCenter.h"
#include "store/hub/ServerList.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/prefs/Preferences.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/ShellFixture.h"
#include "ui/sidebar/SidebarColumn.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/status/StatusBadge.h"
#include "ui/status/StatusBadgeMotion.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <algorithm>

using namespace halvery;
using namespace halvery::test;

namespace {

QByteArray sessionsMessage(const QList<SessionInfo> &list)
{
    return wire::encodeJson(ServerToApp { ServerToApp::Sessions { list } });
}

// Runs deferred deletes and posted calls, then the clock past every timer
// the test's owners could have set.
void runPast(VirtualClock &clock)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    clock.advance(120'000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

class PendingWorkTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { registerAppViews(ShellViewFactories::shared()); }
    void cleanup() { DemoMode::setActive(false); }

    // The badge's frame timer and the notice's clear go with their owners.
    void smallOwnersTakeTheirTimers()
    {
        VirtualClock clock;
        auto motion = std::make_unique<StatusBadgeMotion>(nullptr, &clock);
        motion->setAnimationsEnabled(true);
        (void)motion->motion(
            QStringLiteral("s"), StatusBadge(StatusLight::working, StatusBadge::Style::compact, u"Working"));
        QVERIFY(motion->isRunning());
        auto notices = std::make_unique<NoticeCenter>(clock, 8'000);
        notices->showNotice(QStringLiteral("Archived"));
        QCOMPARE(clock.pendingCount(), 2);
        motion.reset();
        notices.reset();
        QCOMPARE(clock.pendingCount(), 0);
        runPast(clock);
    }

    // A window closed with a query typed, notices and errors on screen: its
    // sidebar column goes after the window's state and touches none of it.
    void windowClosedWithWorkPending()
    {
        ShellFixture f;
        AppController &controller = f.build(true);
        AppWindows windows(controller, f.splits);
        QPointer<MainWindow> window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(window->rootView());
        // The root view's column holds the sidebar slot's view.
        auto *column = window->rootView()->sidebarColumn()->findChild<SidebarColumn *>();
        QVERIFY(column);
        const int before = f.clock.pendingCount();
        column->searchField()->lineEdit()->setText(QStringLiteral("release"));
        QCOMPARE(window->shell().sidebarQuery(), QStringLiteral("release"));
        f.store().select(f.store().sessions().first().id, window->shell());
        f.store().showNotice(QStringLiteral("Copied"));
        QVERIFY(f.clock.pendingCount() > before);

        QPointer<SidebarColumn> columnAlive(column);
        window->close();
        runPast(f.clock);
        QVERIFY(!window);
        QVERIFY(!columnAlive);
    }

    // A store destroyed within the notice's and the session error's time.
    void storeDestroyedWithWorkPending()
    {
        ShellFixture f;
        AppController &controller = f.build(true);
        // The windows go before the controller, as in the app.
        auto windows = std::make_unique<AppWindows>(controller, f.splits);
        QPointer<MainWindow> window = windows->openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QString id = f.store().sessions().first().id;
        f.store().select(id, window->shell());
        f.store().showNotice(QStringLiteral("Archived"));
        f.store().showSessionError(QStringLiteral("The server did not answer"), id);
        f.store().draftEdited(id);
        QPointer<AppStore> store(&f.store());
        // Leaving demo mode replaces the demo server and its store.
        controller.setDemo(false);
        runPast(f.clock);
        window->close();
        runPast(f.clock);
        QVERIFY(!window);
        windows.reset();
        f.controller.reset();
        runPast(f.clock);
        QVERIFY(!store);
    }

    // With the keyboard against a live server: archive the selected session,
    // show the archived ones, select the archived row and press the archive
    // keys again, twice over; then the window closes and the app ends with
    // the notices, the folds' motion and the requests still pending.
    void keyboardArchiveAgainstALiveServer()
    {
        TestSessionServer server;
        QVERIFY(server.listen());
        server.setToken(QByteArrayLiteral("device-token"));
        for (const char *path : { "/api/sessions/s1/archive", "/api/sessions/s2/archive" })
            server.setReply("POST", path, TestSessionServer::Reply::empty());
        auto f = std::make_unique<ShellFixture>();
        f->appearance.setAnimationsEnabled(true);
        ServerEntry live;
        live.id = QStringLiteral("live");
        live.url = server.baseUrl();
        ServerList::save({ live }, f->defaults);
        QCoro::waitFor(KeychainTokenStore(f->secrets)
                           .write(QStringLiteral("device-token"), DeviceToken::account(server.baseUrl())));
        AppController &controller = f->build(false);
        StoredAppearancePreferences appearance(std::make_shared<Preferences>(f->dir.filePath("look.json")));
        auto windows = std::make_unique<AppWindows>(controller, f->splits);
        auto features = std::make_unique<AppFeatures>(controller, *windows, appearance);
        QPointer<MainWindow> window = windows->openWindow(std::nullopt);
        window->resize(1180, 760);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QApplication::setActiveWindow(window);
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        QList<SessionInfo> sessions { sampleInfo("s1", 300), sampleInfo("s2", 200), sampleInfo("s3", 100) };
        server.sendText(sessionsMessage(sessions));
        AppStore &store = f->store();
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs().size() == 3; }));

        const auto press = [&](Qt::Key key) {
            QTest::keyClick(window, key, Qt::ControlModifier | Qt::ShiftModifier);
            QCoreApplication::processEvents();
            f->clock.advance(40);
        };
        for (int round = 0; round < 2; ++round) {
            const QString id = sessions.at(round).id;
            const QByteArray path = "/api/sessions/" + id.toUtf8() + "/archive";
            const auto archiveAsked = [&] {
                return std::any_of(server.requests().cbegin(), server.requests().cend(),
                    [&](const TestSessionServer::Request &r) { return r.method == "POST" && r.path == path; });
            };
            store.select(id, window->shell());
            press(Qt::Key_Period);
            QVERIFY(TestSessionServer::waitFor(archiveAsked));
            sessions[round].archivedAt = 400 + round;
            server.sendText(sessionsMessage(sessions));
            QVERIFY(TestSessionServer::waitFor([&] { return store.session(id)->archivedAt.has_value(); }));
            press(Qt::Key_E);
            store.select(id, window->shell());
            press(Qt::Key_Period);
            // An archived session is not archived again.
            QCOMPARE(std::count_if(server.requests().cbegin(), server.requests().cend(),
                         [&](const TestSessionServer::Request &r) { return r.path == path; }),
                1);
            QVERIFY(store.session(id)->archivedAt);
            press(Qt::Key_E);
        }
        store.showNotice(QStringLiteral("Archived"));
        window->close();
        runPast(f->clock);
        QVERIFY(!window);
        features.reset();
        windows.reset();
        f.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    // Clicking between sessions with the badges animating, a hundred times.
    void demoSwitchesSessionsAHundredTimes()
    {
        ShellFixture f;
        f.appearance.setAnimationsEnabled(true);
        AppController &controller = f.build(true);
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        window->resize(1180, 760);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QList<SessionInfo> sessions = f.store().sessions();
        QVERIFY(sessions.size() >= 3);
        const QStringList order { sessions.at(0).id, sessions.at(1).id, sessions.at(2).id, sessions.at(0).id };
        for (int i = 0; i < 100; ++i) {
            f.store().select(order.at(i % order.size()), window->shell());
            QCoreApplication::processEvents();
            window->repaint();
            f.clock.advance(StatusBadgeMotion::kFrameMs + 7 * (i % 5));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QVERIFY(window->rootView()->detail()->sessionScreen());
        window->close();
        runPast(f.clock);
    }
};

HALVERY_TEST(PendingWorkTest);

#include "tst_pendingwork.moc"

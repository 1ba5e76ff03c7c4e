// Owners destroyed with their timers and deferred calls still pending: the
// store, the window, its sidebar column, the status badges' motion and the
// notice centre each go while something they scheduled is due later, and the
// event loop and the clock then run past it. Nothing may be called into what
// is gone (the sanitizer build turns any such call into a failure). Then the
// demo window switches sessions a hundred times with animations on.

#include "app/AppViews.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "store/app/NoticeCenter.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/ShellFixture.h"
#include "ui/sidebar/SidebarColumn.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/status/StatusBadge.h"
#include "ui/status/StatusBadgeMotion.h"

#include <QtCore/QPointer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace halvery;
using namespace halvery::test;

namespace {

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
        (void)motion->motion(QStringLiteral("s"),
            StatusBadge(StatusLight::working, StatusBadge::Style::compact, QStringLiteral("Working")));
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

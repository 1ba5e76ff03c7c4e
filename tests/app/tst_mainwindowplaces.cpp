// The main windows' places across runs: each window opens where the window
// of its slot stood when the app last ran, fitted to the screens there are
// now, and a window without a kept place keeps its size within the screen.

#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "app/MainWindowPlaces.h"
#include "support/TestMain.h"
#include "ui/shell/ShellFixture.h"

#include <QtGui/QScreen>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace halvery;
using namespace halvery::test;

Q_DECLARE_METATYPE(QList<QRect>)

class MainWindowPlacesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fitted_data()
    {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<QRect>("expected");
        // Title bar 30 high, borders 2; two screens side by side, the right
        // one with a 40 px panel at its top.
        const QList<QRect> two { QRect(0, 0, 1920, 1000), QRect(1920, 40, 1280, 984) };
        QTest::newRow("inside: kept") << QRect(151, 110, 1200, 800) << two << QRect(151, 110, 1200, 800);
        QTest::newRow("past the bottom: moved up") << QRect(100, 300, 1200, 800) << two << QRect(100, 198, 1200, 800);
        QTest::newRow("title bar above the screen: moved down")
            << QRect(100, 5, 800, 600) << two << QRect(100, 30, 800, 600);
        QTest::newRow("on the second screen, under its panel")
            << QRect(2000, 20, 800, 600) << two << QRect(2000, 70, 800, 600);
        QTest::newRow("larger than its screen: shrunk")
            << QRect(1950, 100, 1600, 1200) << two << QRect(1922, 70, 1276, 952);
        QTest::newRow("its screen gone: on the fallback")
            << QRect(4000, 100, 800, 600) << two << QRect(1118, 100, 800, 600);
        QTest::newRow("no screens: the fallback")
            << QRect(-500, -500, 800, 600) << QList<QRect> {} << QRect(2, 30, 800, 600);
    }
    void fitted()
    {
        QFETCH(QRect, area);
        QFETCH(QList<QRect>, screens);
        const QMargins frame(2, 30, 2, 2);
        QTEST(MainWindowPlaces::fitted(area, frame, screens, QRect(0, 0, 1920, 1000)), "expected");
    }

    // Moved and sized, then the app quits: the next run opens the window
    // there; a second window keeps a place of its own.
    void aRestartOpensEachWindowWhereItStood()
    {
        ShellFixture f;
        AppController &controller = f.build(true);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect firstPlace(screen.left() + 51, screen.top() + 40, 600, 480);
        const QRect secondPlace(screen.left() + 80, screen.top() + 60, 620, 500);
        {
            MainWindowPlaces places(f.splitSettings);
            AppWindows windows(controller, f.splits);
            windows.setPlaces(&places);
            MainWindow *first = windows.openWindow(std::nullopt);
            MainWindow *second = windows.openWindow(std::nullopt);
            QVERIFY(QTest::qWaitForWindowExposed(first) && QTest::qWaitForWindowExposed(second));
            first->setGeometry(firstPlace);
            second->setGeometry(secondPlace);
            QTRY_COMPARE(first->geometry(), firstPlace);
            QTRY_COMPARE(second->geometry(), secondPlace);
            QApplication::closeAllWindows();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MainWindowPlaces places(f.splitSettings);
        AppWindows windows(controller, f.splits);
        windows.setPlaces(&places);
        MainWindow *first = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(first));
        QCOMPARE(first->geometry(), firstPlace);
        MainWindow *second = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QCOMPARE(second->geometry(), secondPlace);
        // A third window has no place kept: its size fits the screen.
        MainWindow *third = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(third));
        QVERIFY(third->width() <= screen.width() && third->height() <= screen.height());
    }
};

HALVERY_TEST(MainWindowPlacesTest);
#include "tst_mainwindowplaces.moc"

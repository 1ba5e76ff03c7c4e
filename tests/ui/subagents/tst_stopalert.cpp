// The window's stop alert: it shows while a stop waits, with the stop's
// title and message, as a sheet over its window; Cancel, closing and a click
// on the window forget it and send nothing; Stop sends one "task.stop", and
// nothing while the store is read-only.

#include "store/ScriptedSource.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/subagents/StopConfirmationAlert.h"

#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace halvery;
using namespace halvery::test;

class StopAlertTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void asksBeforeStopping()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        QWidget window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        SubagentPanelModel model;
        model.setSessionID(QStringLiteral("S"));
        StopConfirmationAlert alert(model, &window, [&f] { return f.store.get(); });
        QVERIFY(!alert.box());

        const StopConfirmation stop { QStringLiteral("S"), QStringLiteral("t1"), u"Stop workflow Review?",
            QStringLiteral("Its 1 running agent stops too.") };
        model.setPendingStop(stop);
        QVERIFY(alert.box() && alert.box()->isVisible());
        QCOMPARE(alert.box()->text(), stop.title.shown());
        QCOMPARE(alert.box()->informativeText(), stop.message);
        QVERIFY(SheetPresentation::isSheet(alert.box()));
        QVERIFY(SheetPresentation::hasSheet(&window));
        QCOMPARE(alert.box()->defaultButton()->objectName(), QStringLiteral("subagents.stopAlert.cancel"));

        // Escape cancels: the stop is forgotten, nothing goes out.
        QTest::keyClick(alert.box(), Qt::Key_Escape);
        QTRY_VERIFY(!model.pendingStop());
        QVERIFY(f.source.sentOf<AppToServer::StopTask>().isEmpty());

        // A click on the window underneath cancels it too.
        model.setPendingStop(stop);
        QTRY_VERIFY(alert.box() && alert.box()->isVisible());
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(!model.pendingStop());
        QVERIFY(f.source.sentOf<AppToServer::StopTask>().isEmpty());

        model.setPendingStop(stop);
        QTRY_VERIFY(alert.box() && alert.box()->isVisible());
        alert.box()->findChild<QPushButton *>(QStringLiteral("subagents.stopAlert.stop"))->click();
        QTRY_VERIFY(!model.pendingStop());
        QCOMPARE(f.source.sentOf<AppToServer::StopTask>(),
            (QList<AppToServer::StopTask> { { QStringLiteral("S"), QStringLiteral("t1") } }));

        // Read-only: Stop closes the alert and sends nothing.
        f.goOffline();
        model.setPendingStop(stop);
        QTRY_VERIFY(alert.box() && alert.box()->isVisible());
        alert.box()->findChild<QPushButton *>(QStringLiteral("subagents.stopAlert.stop"))->click();
        QTRY_VERIFY(!model.pendingStop());
        QCOMPARE(f.source.sentOf<AppToServer::StopTask>().size(), 1);

        // Another session drops the waiting stop and its box.
        model.setPendingStop(stop);
        QTRY_VERIFY(alert.box());
        model.sessionChanged(QStringLiteral("T"));
        QVERIFY(!alert.box());
    }
};

HALVERY_TEST(StopAlertTest);
#include "tst_stopalert.moc"

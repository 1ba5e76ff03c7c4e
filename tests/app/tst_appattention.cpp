// Launcher attention: the rule (active app, or no sheet being presented),
// the one installation, and sheets presented with the depth raised.

#include "app/AppAttention.h"
#include "support/TestMain.h"
#include "ui/kit/SheetPresentation.h"

#include <QtTest/QTest>
#include <QtWidgets/QDialog>

using namespace halvery;

class AppAttentionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rule_data()
    {
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("depth");
        QTest::addColumn<bool>("passes");
        QTest::newRow("background, no sheet") << false << 0 << true;
        QTest::newRow("background, sheet") << false << 1 << false;
        QTest::newRow("background, nested sheets") << false << 2 << false;
        QTest::newRow("background, below zero") << false << -1 << true;
        QTest::newRow("active, no sheet") << true << 0 << true;
        QTest::newRow("active, sheet") << true << 1 << true;
    }

    void rule()
    {
        QFETCH(bool, active);
        QFETCH(int, depth);
        QTEST(AppAttention::passes(active, depth), "passes");
    }

    void installsOnceAndCoversTheSheetsShow()
    {
        const bool first = AppAttention::install();
        QVERIFY(AppAttention::isInstalled());
        QVERIFY(SheetPresentation::hasAttentionHandler());
        QVERIFY(!AppAttention::install()); // a second call installs nothing
        Q_UNUSED(first)

        // The depth covers only the synchronous show, nested ones included.
        QCOMPARE(SheetPresentation::depth(), 0);
        int seen = -1;
        {
            const SheetPresentation::Scope outer;
            const SheetPresentation::Scope inner;
            seen = SheetPresentation::depth();
        }
        QCOMPARE(seen, 2);
        QCOMPARE(SheetPresentation::depth(), 0);

        // Requests: held back only while a background app presents a sheet.
        QWidget target;
        QVERIFY(AppAttention::request(&target, false));
        {
            const SheetPresentation::Scope presenting;
            QVERIFY(!AppAttention::request(&target, false));
            QVERIFY(AppAttention::request(&target, true));
        }

        // A sheet of an app in the background is shown without activating it, and its
        // request for attention is held back; a dialog of its own asks and is heard.
        const bool background = QGuiApplication::applicationState() != Qt::ApplicationActive;
        const int passed = AppAttention::passedCount();
        const int heldBack = AppAttention::heldBackCount();
        QWidget window;
        window.show();
        auto *sheet = new QDialog(&window);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        SheetPresentation::open(sheet);
        QCOMPARE(SheetPresentation::depth(), 0);
        QCOMPARE(sheet->testAttribute(Qt::WA_ShowWithoutActivating), background);
        QVERIFY(sheet->isVisible());
        QCOMPARE(AppAttention::heldBackCount(), heldBack + (background ? 1 : 0));
        QCOMPARE(AppAttention::passedCount(), passed);
        sheet->close();
        auto *alone = new QDialog;
        alone->setAttribute(Qt::WA_DeleteOnClose);
        SheetPresentation::open(alone);
        QCOMPARE(AppAttention::passedCount(), passed + (background ? 1 : 0));
        QCOMPARE(AppAttention::heldBackCount(), heldBack + (background ? 1 : 0));
        alone->close();
    }
};

HALVERY_TEST(AppAttentionTest);
#include "tst_appattention.moc"

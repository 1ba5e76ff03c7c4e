/*
 * Checks the countdown text made from whole seconds, and the expiry text made from two times in
 * milliseconds. Each data function fills a table, and the test of the same name runs once for
 * every row.
 */
#include "support/TestMain.h"

#include "store/pairing/PairingCountdown.h"

#include <QtTest/QTest>

using namespace halvery;

class PairingCountdownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countdown_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        // Negative values are held at zero, so no minus sign can appear.
        QTest::newRow("negative") << qint64(-5) << "0:00";
        QTest::newRow("zero") << qint64(0) << "0:00";
        QTest::newRow("9") << qint64(9) << "0:09";
        QTest::newRow("59") << qint64(59) << "0:59";
        // 65 seconds are 1 minute and 5 seconds. The seconds are padded to two digits, the minutes
        // are not.
        QTest::newRow("65") << qint64(65) << "1:05";
        QTest::newRow("125") << qint64(125) << "2:05";
        QTest::newRow("600") << qint64(600) << "10:00";
        QTest::newRow("no hours") << qint64(3600) << "60:00";
    }

    void countdown()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(PairingCountdown::countdown(seconds), text);
    }

    void expiryText_data()
    {
        QTest::addColumn<double>("leftMs"); // expiry minus now
        QTest::addColumn<QString>("text");
        QTest::newRow("125 s") << 125000.0 << "Expires in 2:05";
        // Part of a second counts as a whole one, so 0:00 is not shown while time is left.
        QTest::newRow("0.2 s rounds up") << 200.0 << "Expires in 0:01";
        QTest::newRow("1 s") << 1000.0 << "Expires in 0:01";
        QTest::newRow("1.001 s") << 1001.0 << "Expires in 0:02";
        QTest::newRow("at expiry") << 0.0 << "Expired";
        QTest::newRow("after expiry") << -0.5 << "Expired";
        QTest::newRow("long after") << -90000.0 << "Expired";
        // Far too large for a 64-bit integer, so the seconds are capped before conversion: the
        // text stands for 9e18 seconds, just below the limit.
        QTest::newRow("absurdly far") << 1e300 << "Expires in 150000000000000000:00";
    }

    void expiryText()
    {
        QFETCH(double, leftMs);
        QFETCH(QString, text);
        const double now = 1700000000000.0;
        QCOMPARE(PairingCountdown::expiryText(now + leftMs, now), text);
    }
};

HALVERY_TEST(PairingCountdownTest);
#include "tst_pairingcountdown.moc"

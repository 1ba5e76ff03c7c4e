// The desktop idle time source where the desktop offers neither GNOME's idle
// monitor nor a screen saver service (a private bus without either): on X11
// the X server's screen-saver extension answers (a virtual display), else
// nothing does.

#include "support/TestMain.h"
#include "support/TestNotificationService.h"
#include "support/TestXDisplay.h"

#include "platform/IdleTimeSource.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

class IdleTimeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void withoutDesktopServices_data()
    {
        QTest::addColumn<QString>("display"); // "virtual": Xvfb's, "none": not on X11
        QTest::addColumn<bool>("answers");
        QTest::newRow("X11 display") << "virtual" << true;
        QTest::newRow("X11 without a server") << ":987654" << false;
        QTest::newRow("not on X11") << "none" << false;
    }
    void withoutDesktopServices()
    {
        QFETCH(QString, display);
        QFETCH(bool, answers);
        TestDBusDaemon bus;
        QString why;
        if (!bus.start(&why))
            QSKIP(qPrintable(why));
        TestXDisplay x;
        std::optional<QString> x11;
        if (display == u"virtual") {
            if (!x.start(&why))
                QSKIP(qPrintable(why));
            x11 = x.name;
        } else if (display != u"none") {
            x11 = display;
        }
        DesktopIdleTimeSource source(bus.connect(QStringLiteral("idle")), x11);
        QObject context;
        for (int read = 0; read < 2; ++read) {
            std::optional<std::optional<double>> answer;
            source.read(&context, [&answer](std::optional<double> seconds) { answer = seconds; });
            QVERIFY(!answer); // never before read() returns
            QTRY_VERIFY(answer.has_value());
            QCOMPARE(answer->has_value(), answers);
            if (answers)
                QVERIFY(**answer >= 0 && **answer < 600);
            QCOMPARE(
                source.known(), answers ? DesktopIdleTimeSource::Service::x11 : DesktopIdleTimeSource::Service::none);
        }
    }
};

HALVERY_TEST(IdleTimeTest);
#include "tst_idletime.moc"

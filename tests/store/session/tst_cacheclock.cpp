// The prompt-cache clock and the expiry warning: building the clock, its
// texts at moments before and after expiry, its redraw dates, and when a
// send is confirmed and the note shows.

#include "store/StoreSamples.h"
#include "store/app/CacheWarning.h"
#include "store/session/CacheClock.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// The moment of the cache touch in milliseconds; the other times in these tests are offsets from
// it.
constexpr double kT = 1'700'000'000'000.0;

// Gives a session touched at kT, with the lifetime in seconds while the clock's moments are in
// milliseconds. It is idle unless told otherwise, because a working session shows no clock.
SessionInfo cached(qint64 ttl, SessionStatus status = SessionStatus::idle)
{
    SessionInfo info = sampleInfo("c");
    info.status = status;
    info.cacheTouchedAt = kT;
    info.cacheTtlSeconds = ttl;
    return info;
}

} // namespace

class TestCacheClock : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The steps build on one info object, so their order matters: a clock needs both a moment and
    // a lifetime above zero, and they are added one at a time.
    void building()
    {
        SessionInfo info = sampleInfo("c");
        QCOMPARE(CacheClock::from(info), std::nullopt);
        info.lastReplyAt = kT + 5000;
        QCOMPARE(CacheClock::from(info), std::nullopt); // no lifetime
        info.cacheTtlSeconds = 0;
        QCOMPARE(CacheClock::from(info), std::nullopt);
        info.cacheTtlSeconds = 300;
        // With no touch recorded, the last reply serves as the start of the lifetime.
        QCOMPARE(CacheClock::from(info), (CacheClock { kT + 5000, 300 }));
        info.cacheTouchedAt = kT; // the touch wins over a later reply
        QCOMPARE(CacheClock::from(info), (CacheClock { kT, 300 }));

        QVERIFY(CacheClock::shown(info));
        // Waiting for a permission keeps the clock visible, while working hides it, from the
        // spoken list text too.
        info.status = SessionStatus::permission;
        QVERIFY(CacheClock::shown(info));
        info.status = SessionStatus::working;
        QCOMPARE(CacheClock::shown(info), std::nullopt);
        QCOMPARE(CacheClock::listSpokenText(info, kT), std::nullopt);
        info.status = SessionStatus::idle;
        // A finished session shows no clock although it is idle and its cache data is still there.
        info.finishedAt = kT;
        QCOMPARE(CacheClock::shown(info), std::nullopt);
    }

    void moments_data()
    {
        QTest::addColumn<double>("elapsed"); // seconds after the touch
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("compact");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("fresh") << 0.0 << false << "5m" << "cache 5 minutes left";
        // 300 minus 181 leaves 119 seconds, and minutes are rounded down, so this reads as 1 and
        // not 2.
        QTest::newRow("119 s left") << 181.0 << false << "1m" << "cache 1 minute left";
        QTest::newRow("59 s left") << 241.0 << false << "<1m" << "cache less than a minute left";
        // With zero seconds left the cache still counts as alive; it expires once the lifetime has
        // been exceeded.
        QTest::newRow("exactly the lifetime") << 300.0 << false << "<1m" << "cache less than a minute left";
        QTest::newRow("past") << 300.5 << true << QString() << "cache expired";
    }
    void moments()
    {
        QFETCH(double, elapsed);
        QFETCH(bool, expired);
        QFETCH(QString, compact);
        QFETCH(QString, spoken);
        const CacheClock clock { kT, 300 };
        const double at = kT + elapsed * 1000;
        QCOMPARE(clock.isExpired(at), expired);
        // An expired clock has no minutes text, which the table writes as an empty string.
        QCOMPARE(clock.minutesText(at, true).value_or(QString()), compact);
        if (!expired)
            QCOMPARE(*clock.minutesText(at, false), QString(compact).replace(u'm', QStringLiteral(" min")));
        QCOMPARE(CacheClock::spokenText(clock, at), spoken);
    }

    void fractions()
    {
        const CacheClock clock { kT, 300 };
        // The share is kept between 0 and 1. Unclamped, 400 seconds after the touch would give
        // -0.33, and 100 seconds before it 1.33.
        QCOMPARE(clock.fractionLeft(kT), 1.0);
        QCOMPARE(clock.fractionLeft(kT + 150'000), 0.5);
        QCOMPARE(clock.fractionLeft(kT + 400'000), 0.0);
        QCOMPARE(clock.fractionLeft(kT - 100'000), 1.0);
    }

    void redrawDates()
    {
        const CacheClock clock { kT, 300 };
        const double inf = CacheClock::kDistantFuture;
        // The dates are the given moment, the minute steps still ahead, one second past the end,
        // and a far future that closes the list. At 300 seconds exactly the cache has not expired,
        // so a redraw there would miss the change.
        QCOMPARE(clock.redrawDates(kT),
            QList<double>({ kT, kT + 60'000, kT + 120'000, kT + 180'000, kT + 240'000, kT + 301'000, inf }));
        // The minute steps are counted from the touch, not from the given moment: 200 seconds lead
        // to 240, not to 260.
        QCOMPARE(clock.redrawDates(kT + 200'000), QList<double>({ kT + 200'000, kT + 240'000, kT + 301'000, inf }));
        QCOMPARE(clock.redrawDates(kT + 301'000), QList<double>({ kT + 301'000, inf }));
        // The next redraw lies strictly after the given moment, or a timer set from it would fire
        // again at once.
        QCOMPARE(clock.nextRedraw(kT + 240'000), kT + 301'000);
        QCOMPARE(clock.nextRedraw(kT + 301'000), inf);
    }

    void lifetimeName_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("name");
        QTest::newRow("300") << 300.0 << "5-minute cache";
        QTest::newRow("3600") << 3600.0 << "1-hour cache";
        // Hours are used when they divide evenly: 5400 seconds are one and a half hours and stay
        // in minutes.
        QTest::newRow("5400") << 5400.0 << "90-minute cache";
        // Half a minute is named as one minute, so the name does not say zero.
        QTest::newRow("30") << 30.0 << "1-minute cache";
        QTest::newRow("7200") << 7200.0 << "2-hour cache";
    }
    void lifetimeName()
    {
        QFETCH(double, seconds);
        QFETCH(QString, name);
        QCOMPARE((CacheClock { kT, seconds }).lifetimeName(), name);
    }

    void rewriteText()
    {
        SessionInfo info = cached(300);
        QCOMPARE(CacheClock::rewriteText(info), std::nullopt);
        // The first number, the tokens in use, is what the text reports, not the 200,000 after it.
        info.context = ContextUsage { 45'000, 200'000, 22 };
        QCOMPARE(CacheClock::rewriteText(info), QStringLiteral("45k tokens"));
        info.cacheRewriteUsd = 0.17;
        QCOMPARE(CacheClock::rewriteText(info), QStringLiteral("45k tokens (~$0.17)"));
        info.context->usedTokens = 800;
        info.cacheRewriteUsd = 0.004;
        // Below a thousand the tokens are written out, and a cost above zero but under a cent
        // reads as less than one cent, without the tilde.
        QCOMPARE(CacheClock::rewriteText(info), QStringLiteral("800 tokens (<$0.01)"));
        // A negative cost is shown as zero.
        info.cacheRewriteUsd = -1;
        QCOMPARE(CacheClock::rewriteText(info), QStringLiteral("800 tokens (~$0.00)"));
    }

    void warning()
    {
        SessionInfo info = cached(300);
        QVERIFY(!CacheWarning::hasExpired(info, kT + 300'000)); // exactly the lifetime
        QVERIFY(CacheWarning::hasExpired(info, kT + 300'001));
        info.lastReplyAt = kT + 290'000; // a recent reply does not renew the touched cache
        QVERIFY(CacheWarning::hasExpired(info, kT + 300'001));
        info.status = SessionStatus::permission;
        // While a permission is pending, hasExpired() holds back and so does the note, but
        // cacheHasExpired() still reports the state of the cache itself.
        QVERIFY(!CacheWarning::hasExpired(info, kT + 900'000));
        QVERIFY(CacheWarning::cacheHasExpired(info, kT + 900'000));
        QVERIFY(!CacheWarning::showsNote(info, false, kT + 900'000));
        info.status = SessionStatus::idle;
        QVERIFY(CacheWarning::showsNote(info, false, kT + 900'000));
        // Passing true as the second argument suppresses the note even though the cache has
        // expired.
        QVERIFY(!CacheWarning::showsNote(info, true, kT + 900'000));
        info.cacheTtlSeconds = 0;
        QVERIFY(!CacheWarning::hasExpired(info, kT + 900'000));
    }

    void warningMargin_data()
    {
        QTest::addColumn<qint64>("ttl");
        QTest::addColumn<qint64>("margin");
        QTest::addColumn<qint64>("warnsAfterMs"); // since the touch
        // The margin is in minutes: 3600 seconds minus 5 times 60 leaves 3300, so the note comes
        // five minutes before the end.
        QTest::newRow("hour, margin 5") << qint64(3600) << qint64(5) << qint64(3'300'000);
        QTest::newRow("hour, margin 0") << qint64(3600) << qint64(0) << qint64(3'600'000);
        // The full margin would use up this whole lifetime and show the note from the touch on. It
        // is cut to one minute, which leaves 240 seconds.
        QTest::newRow("five minutes, margin 5") << qint64(300) << qint64(5) << qint64(240'000);
        QTest::newRow("five minutes, margin 0") << qint64(300) << qint64(0) << qint64(300'000);
        QTest::newRow("negative margin counts as 0") << qint64(3600) << qint64(-3) << qint64(3'600'000);
    }
    void warningMargin()
    {
        QFETCH(qint64, ttl);
        QFETCH(qint64, margin);
        QFETCH(qint64, warnsAfterMs);
        const SessionInfo info = cached(ttl);
        // At the boundary itself the note is still hidden; one millisecond later it shows.
        QVERIFY(!CacheWarning::showsNote(info, false, kT + double(warnsAfterMs), margin));
        QVERIFY(CacheWarning::showsNote(info, false, kT + double(warnsAfterMs) + 1, margin));
        // The send confirmation keeps to the expiry itself.
        QCOMPARE(CacheWarning::hasExpired(info, kT + double(warnsAfterMs) + 1), margin <= 0);
    }

    void warningTexts()
    {
        SessionInfo info = cached(300);
        // With no token count known, the message speaks of the whole conversation and the shorter
        // texts stop after the expiry.
        QCOMPARE(CacheWarning::sendConfirmationMessage(info),
            QStringLiteral("This message re-writes the whole conversation to the prompt cache."));
        QCOMPARE(CacheWarning::tooltip(info), QStringLiteral("Cache expired"));
        QCOMPARE(CacheWarning::noteText(info), QStringLiteral("Cache expired"));
        info.context = ContextUsage { 45'000, 200'000, 22 };
        QCOMPARE(CacheWarning::tooltip(info), QStringLiteral("Cache expired, next message re-writes 45k tokens"));
        info.cacheRewriteUsd = 0.17;
        QCOMPARE(CacheWarning::sendConfirmationMessage(info),
            QStringLiteral("This message re-writes 45k tokens to the prompt cache (~$0.17)."));
        QCOMPARE(CacheWarning::tooltip(info),
            QStringLiteral("Cache expired, next message re-writes 45k tokens (~$0.17)"));
        // When the cost is known the note gives it in place of the tokens, while the tooltip has
        // both.
        QCOMPARE(CacheWarning::noteText(info), QStringLiteral("Cache expired, next message ~$0.17"));
        info.cacheRewriteUsd = 0.004;
        QCOMPARE(CacheWarning::noteText(info), QStringLiteral("Cache expired, next message <$0.01"));
        QVERIFY(CacheWarning::sendConfirmationMessage(info).endsWith(QStringLiteral("(<$0.01).")));
        // Zero is written as an amount and does not fall under the wording for less than a cent.
        QCOMPARE(CacheWarning::approximateCost(0), QStringLiteral("~$0.00"));
    }
};

HALVERY_TEST(TestCacheClock);
#include "tst_cacheclock.moc"

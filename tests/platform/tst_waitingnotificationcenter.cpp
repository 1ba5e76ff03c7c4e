// The notification centres. The live one against a notification service of
// the test's own on a private bus: authorization, the Notify call and its
// hints, replacing a repeat, body escaping, the delivered record through
// removals, close reasons and a new service owner, and a click reaching the
// router's session opener. The in-memory one: posts, listing and removal.

#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestNotificationService.h"

#include "net/Clock.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/notify/NotificationRouter.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// A bus, the service on it and the centre on a connection of its own.
struct Bus
{
    // Tells its two failures apart by `reason`: a daemon that does not start leaves its message
    // there, a service that cannot register leaves it empty. START_BUS skips the test on the first
    // and fails it on the second.
    bool start()
    {
        QString why;
        if (!daemon.start(&why)) {
            reason = why;
            return false;
        }
        // Service and centre get separate connections, so calls and signals between them really
        // cross the bus.
        service = std::make_unique<TestNotificationService>(daemon.connect(QStringLiteral("service")));
        if (!service->registerOnBus())
            return false;
        center = std::make_unique<SystemWaitingNotificationCenter>(daemon.connect(QStringLiteral("client")), clock);
        return true;
    }
    // The title, session, time and entry are fixed here, and the tests compare against these
    // literals. The tag in the title is there for the checks that a summary goes out unchanged.
    bool post(const QString &identifier, const QString &body = QStringLiteral("Needs you"), bool sound = true,
        std::optional<QString> serverId = QStringLiteral("srv"))
    {
        return await(center->post(identifier, QStringLiteral("Waiting <b>"), body, QStringLiteral("S1"), 1500.5,
            QStringLiteral("E1"), serverId, sound));
    }
    // Reads the centre's own record, not the service's calls, and keeps the identifiers in the
    // order listed.
    QStringList delivered()
    {
        QStringList out;
        for (const DeliveredWaitNotification &d : await(center->deliveredWaits()))
            out.append(d.identifier);
        return out;
    }
    // Lets signals between the two connections arrive.
    void settle()
    {
        // One round trip through the bus orders everything sent before it.
        await(center->ensureAuthorization());
        // Runs what is still queued in this thread's event loop, so handlers have run before the
        // caller checks their effect.
        QCoreApplication::processEvents();
    }

    QString reason;
    // Members are destroyed in reverse order: the centre and the service go first, then the
    // daemon, then the clock. Moving the daemon or the clock below them would take these away
    // while the other two still exist.
    VirtualClock clock;
    TestDBusDaemon daemon;
    std::unique_ptr<TestNotificationService> service;
    std::unique_ptr<SystemWaitingNotificationCenter> center;
};

} // namespace

// A macro because QSKIP and QFAIL return from the function they are written in, which has to be
// the test itself. It also declares the variable in the test's scope, so it cannot be wrapped in a
// block of its own.
#define START_BUS(bus)                                                                                                 \
    Bus bus;                                                                                                           \
    if (!bus.start()) {                                                                                                \
        if (!bus.reason.isEmpty())                                                                                     \
            QSKIP(qPrintable(QStringLiteral("no test bus: ") + bus.reason));                                           \
        QFAIL("the test service could not take its name");                                                           \
    }

// Qt Test runs the private slots one by one; a slot ending in `_data` fills the table whose rows
// the slot of the same name then runs on. Bus tests each build a fresh Bus, so ids and records do
// not carry over. The last two tests need none.
class WaitingNotificationCenterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void authorizationIsTheServicesPresence()
    {
        START_BUS(bus);
        QCOMPARE(await(bus.center->ensureAuthorization()), NotificationAuthorization::granted);
        // The count shows that the grant came from asking the service.
        QCOMPARE(bus.service->serverInformationCalls, 1);
        // Only the service leaves; the bus and the centre's connection stay up. The same centre
        // must now answer differently, so an earlier grant may not be held on to.
        bus.service->unregisterFromBus();
        QCOMPARE(await(bus.center->ensureAuthorization()), NotificationAuthorization::denied);
        // Nothing to post to: reported as not posted.
        QVERIFY(!bus.post(QStringLiteral("n1")));
        QVERIFY(bus.delivered().isEmpty());
    }

    void notifyCarriesTheAppsArgumentsAndHints()
    {
        START_BUS(bus);
        QVERIFY(bus.post(QStringLiteral("n1")));
        QVERIFY(bus.post(QStringLiteral("n2"), QStringLiteral("quiet"), false, std::nullopt));
        // Checked before indexing: a failed QCOMPARE returns, so the second element is never read
        // from a shorter list.
        QCOMPARE(bus.service->notifies.size(), 2);
        // A reference into the list: do not post again while it is in use, as growing the list
        // could invalidate it.
        const TestNotificationService::NotifyCall &first = bus.service->notifies[0];
        QCOMPARE(first.appName, QStringLiteral("Halvery"));
        // Zero asks for a new notification, not the replacement of one already shown.
        QCOMPARE(first.replacesId, 0u);
        QCOMPARE(first.summary, QStringLiteral("Waiting <b>"));
        QCOMPARE(first.body, QStringLiteral("Needs you"));
        QCOMPARE(first.actions, (QStringList { "default", "Open" }));
        // Minus one leaves the display time to the service.
        QCOMPARE(first.expireTimeout, -1);
        // The desktop matches the notification to the app's entry and icon.
        QCOMPARE(first.appIcon, QStringLiteral("app.halvery.Halvery"));
        QCOMPARE(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("app.halvery.Halvery"));
        QCOMPARE(first.hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
        QVERIFY(!first.hints.contains(QStringLiteral("suppress-sound")));
        const TestNotificationService::NotifyCall &second = bus.service->notifies[1];
        QVERIFY(second.hints.value(QStringLiteral("suppress-sound")).toBool());
        QVERIFY(!second.hints.contains(QStringLiteral("sound-name")));

        // The record stands in for the list the service does not keep.
        bus.clock.advance(5000);
        const QList<DeliveredWaitNotification> delivered = await(bus.center->deliveredWaits());
        QCOMPARE(delivered.size(), 2);
        DeliveredWaitNotification expected;
        expected.identifier = QStringLiteral("n1");
        expected.sessionId = QStringLiteral("S1");
        expected.waitingSince = 1500.5;
        // A fresh clock still shows the starting time, while the bus's clock moved on 5000 ms
        // after the posts. Equality therefore proves that the time is taken when posting, not when
        // the record is read.
        expected.deliveredAt = VirtualClock().nowMs();
        expected.entryId = QStringLiteral("E1");
        expected.serverId = QStringLiteral("srv");
        QCOMPARE(delivered[0], expected);
        QCOMPARE(delivered[1].serverId, std::nullopt);
    }

    // The test notification reaches the service as the app's own, with nothing to
    // click, and never counts among the waits; without a service it is not shown.
    void aTestNotificationIsShownAndNotRecorded()
    {
        START_BUS(bus);
        QVERIFY(await(bus.center->postTest(QStringLiteral("Halvery"), QStringLiteral("A test"), false)));
        QCOMPARE(bus.service->notifies.size(), 1);
        const TestNotificationService::NotifyCall &test = bus.service->notifies[0];
        QCOMPARE(test.appName, QStringLiteral("Halvery"));
        QCOMPARE(test.summary, QStringLiteral("Halvery"));
        QCOMPARE(test.body, QStringLiteral("A test"));
        QVERIFY(test.actions.isEmpty());
        QCOMPARE(test.appIcon, QStringLiteral("app.halvery.Halvery"));
        QCOMPARE(test.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("app.halvery.Halvery"));
        QVERIFY(test.hints.value(QStringLiteral("suppress-sound")).toBool());
        QVERIFY(bus.delivered().isEmpty());
        bus.service->unregisterFromBus();
        QVERIFY(!await(bus.center->postTest(QStringLiteral("Halvery"), QStringLiteral("A test"), true)));
    }

    void aRepeatReplacesTheDeliveredOne()
    {
        START_BUS(bus);
        QVERIFY(bus.post(QStringLiteral("n1")));
        // Copied, not referenced, because the second post adds to the list.
        const uint id = bus.service->notifies[0].id;
        QVERIFY(bus.post(QStringLiteral("n1"), QStringLiteral("again")));
        QCOMPARE(bus.service->notifies[1].replacesId, id);
        QCOMPARE(bus.delivered(), QStringList { "n1" });
        // The identifier still maps to the first id, so a later repeat or removal reaches the one
        // notification on show.
        QCOMPARE(bus.center->serviceID(QStringLiteral("n1")), std::optional<quint32>(id));
    }

    void bodyMarkupIsEscaped_data()
    {
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::newRow("plain service") << false << "a < b && c > d";
        // Each ampersand of the input is escaped once, and those that escaping the angle brackets
        // brings in are not escaped again.
        QTest::newRow("markup service") << true << "a &lt; b &amp;&amp; c &gt; d";
    }
    void bodyMarkupIsEscaped()
    {
        QFETCH(bool, markup);
        QFETCH(QString, body);
        START_BUS(bus);
        if (markup)
            bus.service->capabilities.append(QStringLiteral("body-markup"));
        QVERIFY(bus.post(QStringLiteral("n1"), QStringLiteral("a < b && c > d")));
        QCOMPARE(bus.service->notifies[0].body, body);
        // The summary is plain text in the protocol: never escaped.
        QCOMPARE(bus.service->notifies[0].summary, QStringLiteral("Waiting <b>"));
    }

    void removalClosesAndForgets()
    {
        START_BUS(bus);
        QVERIFY(bus.post(QStringLiteral("n1")));
        QVERIFY(bus.post(QStringLiteral("n2")));
        const uint first = bus.service->notifies[0].id;
        // The unknown identifier must be passed over: the check at the end finds one close call,
        // for the first post's id.
        bus.center->removeDelivered({ QStringLiteral("n1"), QStringLiteral("unknown") });
        QCOMPARE(bus.delivered(), QStringList { "n2" });
        // The removal is not awaited, so its close call may still be under way; the round trip
        // makes sure it has arrived.
        bus.settle();
        QCOMPARE(bus.service->closeCalls, QList<uint> { first });
    }

    void closeReasons_data()
    {
        QTest::addColumn<uint>("reason");
        QTest::addColumn<bool>("kept");
        // Expiry alone keeps the entry: the popup timed out, but nobody dealt with the wait. The
        // other three reasons drop it.
        QTest::newRow("expired") << 1u << true;
        QTest::newRow("dismissed") << 2u << false;
        QTest::newRow("closed by a call") << 3u << false;
        QTest::newRow("undefined") << 4u << false;
    }
    void closeReasons()
    {
        QFETCH(uint, reason);
        QFETCH(bool, kept);
        START_BUS(bus);
        QVERIFY(bus.post(QStringLiteral("n1")));
        bus.service->close(bus.service->notifies[0].id, reason);
        bus.settle();
        QCOMPARE(bus.delivered(), kept ? QStringList { "n1" } : QStringList {});
    }

    void aNewServiceOwnerEmptiesTheRecord()
    {
        START_BUS(bus);
        QVERIFY(bus.post(QStringLiteral("n1")));
        bus.service->unregisterFromBus();
        TestNotificationService other(bus.daemon.connect(QStringLiteral("other")));
        QVERIFY(other.registerOnBus());
        // The change of owner is announced by the bus in its own time, so the record is polled for
        // up to five seconds.
        QVERIFY(QTest::qWaitFor([&] { return bus.delivered().isEmpty(); }, 5000));
        // A post to the new service starts afresh.
        QVERIFY(bus.post(QStringLiteral("n1")));
        QCOMPARE(other.notifies.size(), 1);
        // The identifier is the same as before, so an id left over from the old service would show
        // up here as a non-zero value.
        QCOMPARE(other.notifies[0].replacesId, 0u);
    }

    void aClickOpensTheSession()
    {
        START_BUS(bus);
        NotificationRouter router;
        QList<SessionKey> opened;
        // Differs from the posted E1 on purpose: the key opened at the end must hold the
        // notification's entry, not this one.
        router.firstEntryID = [] { return std::optional<QString>("E0"); };
        router.serverEntryID = [](const QString &) { return std::optional<QString>(); };
        router.setOpenSession([&opened](const SessionKey &key) { opened.append(key); });
        bus.center->setDelegate(&router);
        QVERIFY(bus.post(QStringLiteral("n1")));
        // Any action key is a click; an id the centre did not post is not.
        bus.service->invoke(bus.service->notifies[0].id, QStringLiteral("whatever"));
        bus.service->invoke(999, QStringLiteral("default"));
        bus.settle();
        QCOMPARE(opened, QList<SessionKey> { (SessionKey { "E1", "S1" }) });
        // The router is declared after the bus and so destroyed before it; the centre must let go
        // of the pointer first.
        bus.center->setDelegate(nullptr);
    }

    void theRouterCanRefuseAPost()
    {
        START_BUS(bus);
        NotificationRouter router;
        router.firstEntryID = [] { return std::optional<QString>("E1"); };
        // Matches the session that `post` uses, so the router sees the wait as already in view.
        // The post then reports false and nothing reaches the service.
        router.isSessionOnScreen = [](const SessionKey &key) { return key.session == u"S1"; };
        bus.center->setDelegate(&router);
        QVERIFY(!bus.post(QStringLiteral("n1")));
        QVERIFY(bus.service->notifies.isEmpty());
        bus.center->setDelegate(nullptr);
    }

    void theMemoryCentreListsAndRemovesPosts()
    {
        VirtualClock clock;
        MemoryWaitingNotificationCenter center(&clock);
        QCOMPARE(await(center.ensureAuthorization()), NotificationAuthorization::granted);
        const auto post = [&](const QString &id) {
            return await(center.post(id, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("S"), 1,
                QStringLiteral("E"), std::nullopt, true));
        };
        QVERIFY(post(QStringLiteral("A")));
        clock.advance(10);
        QVERIFY(post(QStringLiteral("B")));
        QVERIFY(post(QStringLiteral("A")));
        // A was posted at the start and again 10 ms later, B once in between. Removing A must
        // leave no trace of either post, so B alone remains.
        center.removeDelivered({ QStringLiteral("A") });
        const QList<DeliveredWaitNotification> delivered = await(center.deliveredWaits());
        QCOMPARE(delivered.size(), 1);
        QCOMPARE(delivered[0].identifier, QStringLiteral("B"));
        QCOMPARE(delivered[0].batchId, std::nullopt);
        // The clock has not moved since B was posted, so its delivery time equals the present one.
        QCOMPARE(delivered[0].deliveredAt, clock.nowMs());
    }

    void userInfoReading()
    {
        QVariantMap info { { QStringLiteral("batchId"), QStringLiteral("b1") },
            { QStringLiteral("waitingSince"), QStringLiteral("1500") } };
        // A batch id is enough for a record; the missing session id and the unusable time just
        // stay unset.
        std::optional<DeliveredWaitNotification> d = WaitUserInfo::delivered(QStringLiteral("x"), info, 5);
        QVERIFY(d);
        QCOMPARE(d->sessionId, std::nullopt);
        QCOMPARE(d->waitingSince, std::nullopt); // text is no number
        info.remove(QStringLiteral("batchId"));
        info.insert(QStringLiteral("sessionId"), 7);
        // With the batch id gone and a number where the session id should be text, nothing
        // identifies the wait, so no record comes back.
        QVERIFY(!WaitUserInfo::delivered(QStringLiteral("x"), info, 5));
        // An absent server leaves its key out altogether instead of storing an empty value.
        QVERIFY(!WaitUserInfo::make(QStringLiteral("S"), 1, QStringLiteral("E"), std::nullopt)
                     .contains(QStringLiteral("serverId")));
    }
};

HALVERY_TEST(WaitingNotificationCenterTest);

#include "tst_waitingnotificationcenter.moc"

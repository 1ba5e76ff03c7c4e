// Notification routing: entry resolution, clicks held until the handlers
// exist, the show-or-not decision and repeated pushes.

#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include "store/notify/NotificationRouter.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Builds the user info of a notification from literal pairs. The values keep their QVariant type,
// which the rows with a number in place of a string depend on. If a key is given twice, the later
// pair wins.
QVariantMap info(std::initializer_list<std::pair<const char *, QVariant>> pairs)
{
    QVariantMap out;
    for (const auto &[key, value] : pairs)
        out.insert(QString::fromLatin1(key), value);
    return out;
}

// Two servers: E1 (first) and E2, whose server id is "srv-2".
void install(NotificationRouter &router)
{
    // The fallback entry, used when a notification names no server or one that cannot be found.
    router.firstEntryID = [] { return std::optional<QString>("E1"); };
    // Only "srv-2" is known. Every other id gives nullopt, which makes the router fall back to E1.
    router.serverEntryID = [](const QString &id) {
        return id == u"srv-2" ? std::optional<QString>("E2") : std::nullopt;
    };
}

} // namespace

class NotificationRouterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clicksResolveTheirEntry_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<QString>("entry");
        // The entry id comes first: the server id would lead to E2, yet the result is E9. E9 is
        // not one of the installed entries, so the id is taken as it stands.
        QTest::newRow("entry id") << info({ { "sessionId", "S" }, { "entryId", "E9" }, { "serverId", "srv-2" } })
                                  << "E9";
        QTest::newRow("server id") << info({ { "sessionId", "S" }, { "serverId", "srv-2" } }) << "E2";
        // An id that no server has is not an error: the click still opens, on the first entry.
        QTest::newRow("unknown server id") << info({ { "sessionId", "S" }, { "serverId", "gone" } }) << "E1";
        QTest::newRow("neither") << info({ { "sessionId", "S" } }) << "E1";
        // The number 5 is not turned into the text "5". A value of the wrong type counts as
        // absent, and the first entry is used.
        QTest::newRow("entry id of another type") << info({ { "sessionId", "S" }, { "entryId", 5 } }) << "E1";
    }
    void clicksResolveTheirEntry()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(QString, entry);
        NotificationRouter router;
        install(router);
        QList<SessionKey> opened;
        // The handler is set before the click arrives, so the click is passed on at once instead
        // of being held.
        router.setOpenSession([&opened](const SessionKey &key) { opened.append(key); });
        router.didReceive(userInfo);
        // The inner parentheses keep the comma between the braces from splitting the macro's
        // arguments.
        QCOMPARE(opened, QList<SessionKey> { (SessionKey { entry, "S" }) });
    }

    // Clicks that come before the handlers are held in one place for sessions and another for
    // routines. A newer click replaces a held one of its own kind only.
    void earlyClicksWaitAndTheLastWins()
    {
        NotificationRouter router;
        router.didReceive(info({ { "sessionId", "first" }, { "entryId", "E1" } }));
        // This click names no entry, and the functions that find one are not installed yet. It can
        // be resolved only when it is delivered, which is how it ends up on E1.
        router.didReceive(info({ { "sessionId", "second" } }));
        router.didReceive(info({ { "routineId", "R" }, { "entryId", "E2" } }));
        QVERIFY(router.hasPendingSession());
        QVERIFY(router.hasPendingRoutine());
        // This has to come before the handlers are set, because setting a handler delivers the
        // held click at once and needs the entry functions for it.
        install(router);
        QList<SessionKey> opened;
        router.setOpenSession([&opened](const SessionKey &key) { opened.append(key); });
        QCOMPARE(opened, QList<SessionKey> { (SessionKey { "E1", "second" }) });
        // Delivery empties the held click, so setting a handler again would not open the same
        // session twice.
        QVERIFY(!router.hasPendingSession());
        QList<RoutineKey> routines;
        router.setOpenRoutine([&routines](const RoutineKey &key) { routines.append(key); });
        QCOMPARE(routines, QList<RoutineKey> { (RoutineKey { "E2", "R" }) });
    }

    void aClickWithBothOpensTheSessionAndOneWithNeitherNothing()
    {
        NotificationRouter router;
        install(router);
        QList<SessionKey> opened;
        QList<RoutineKey> routines;
        router.setOpenSession([&opened](const SessionKey &key) { opened.append(key); });
        router.setOpenRoutine([&routines](const RoutineKey &key) { routines.append(key); });
        // With both ids present the session wins and the routine is ignored, not held for later.
        router.didReceive(info({ { "sessionId", "S" }, { "routineId", "R" } }));
        router.didReceive(info({ { "entryId", "E2" } }));
        QCOMPARE(opened.size(), 1);
        QVERIFY(routines.isEmpty());
        // A click that names neither a session nor a routine must not stay behind as a held one
        // either.
        QVERIFY(!router.hasPendingSession() && !router.hasPendingRoutine());
    }

    void presentation_data()
    {
        QTest::addColumn<QVariantMap>("userInfo");
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("shown");
        // "S-on" is on screen on E2 only; "taken" is delivered.
        QTest::newRow("no session id") << info({ { "routineId", "R" } }) << false << true;
        QTest::newRow("not on screen") << info({ { "sessionId", "S" }, { "entryId", "E2" } }) << false << true;
        QTest::newRow("on screen") << info({ { "sessionId", "S-on" }, { "entryId", "E2" } }) << false << false;
        // The server id is resolved as it is for clicks: "srv-2" becomes E2, so the key equals the
        // one on screen and the notification is kept back.
        QTest::newRow("on screen through the server id")
            << info({ { "sessionId", "S-on" }, { "serverId", "srv-2" } }) << false << false;
        // The unknown id "gone" falls back to E1. The session id is the same, but E1 with "S-on"
        // is not the key on screen, so the notification is shown.
        QTest::newRow("on screen on another server")
            << info({ { "sessionId", "S-on" }, { "serverId", "gone" } }) << false << true;
        QTest::newRow("a local repeat still shows") << info({ { "sessionId", "S" } }) << false << true;
        // The user info is the same as in the row before. Only the remote flag differs: a repeat
        // is dropped when it was pushed and shown when it is local.
        QTest::newRow("a pushed repeat") << info({ { "sessionId", "S" } }) << true << false;
        QTest::newRow("a push naming a delivered one")
            << info({ { "sessionId", "S" }, { "notificationId", "taken" } }) << true << false;
    }
    void presentation()
    {
        QFETCH(QVariantMap, userInfo);
        QFETCH(bool, remote);
        QFETCH(bool, shown);
        NotificationRouter router;
        install(router);
        router.isSessionOnScreen = [](const SessionKey &key) { return key == SessionKey { "E2", "S-on" }; };
        // The delivered list contains the notification's own id in every row, so local rows also
        // show that this alone does not hide them.
        QCOMPARE(await(router.willPresent(QStringLiteral("this-one"), userInfo, remote,
                     { QStringLiteral("this-one"), QStringLiteral("taken") })),
            shown);
    }

    void anOpenedPayloadTakesThePlaceOfTheUserInfo()
    {
        NotificationRouter router;
        install(router);
        router.isSessionOnScreen = [](const SessionKey &key) { return key.session == u"S-on"; };
        // Returning a map replaces the user info for the whole decision, while nullopt leaves the
        // original in use.
        router.openPayload = [](QVariantMap userInfo) -> QCoro::Task<std::optional<QVariantMap>> {
            if (!userInfo.contains(QStringLiteral("enc")))
                co_return std::nullopt;
            co_return info({ { "sessionId", "S-on" }, { "entryId", "E1" } });
        };
        // The outer map has no session id, and such a notification would be shown. It is kept back
        // only because the opened map names "S-on", which is on screen.
        QVERIFY(!await(router.willPresent(QStringLiteral("p"), info({ { "enc", "sealed" } }), true, {})));
        // Without "enc" the hook returns nullopt, so the original map decides: "S" is not on
        // screen and the notification is shown.
        QVERIFY(await(router.willPresent(QStringLiteral("p"), info({ { "sessionId", "S" } }), true, {})));
    }

    // A notification counts as delivered when either its own id or the "notificationId" in its
    // user info is in the list.
    void alreadyDelivered()
    {
        QVERIFY(RelayPushUserInfo::isAlreadyDelivered(QStringLiteral("a"), {}, { QStringLiteral("a") }));
        QVERIFY(RelayPushUserInfo::isAlreadyDelivered(
            QStringLiteral("b"), info({ { "notificationId", "a" } }), { QStringLiteral("a") }));
        // The number 1 does not match the delivered id "1", because only a string is accepted as
        // the id.
        QVERIFY(!RelayPushUserInfo::isAlreadyDelivered(
            QStringLiteral("b"), info({ { "notificationId", 1 } }), { QStringLiteral("1") }));
    }
};

HALVERY_TEST(NotificationRouterTest);

#include "tst_notificationrouter.moc"

/*
 * Drives a real store through a scripted source and a hand-moved clock to check its push messages
 * to the server. One half covers the registration: going online sends it, and a later call sends
 * it again only if its content or the connection changed. The other half covers the push test, a
 * task that ends with the server's answer, with an error at once, or empty. The checks read the
 * messages the source recorded, so their counts run on across the steps of a test.
 */
#include "store/ScriptedSource.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

#include "store/prefs/AppPreferences.h"

using namespace halvery;
using namespace halvery::test;

namespace {
using M = ServerToApp;
}

class AppStorePushTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registrationIsSentOncePerConnectionAndOnChange()
    {
        StoreFixture f;
        f.store->start();
        f.store->setPushToken(QStringLiteral("tok"));
        f.store->pushInstallId = QStringLiteral("install");
        f.store->sendPushRegistration(); // offline: skipped
        QVERIFY(f.source.sentOf<AppToServer::PushRegister>().isEmpty());
        f.goOnline(); // going online sends it
        f.store->sendPushRegistration();
        // Still one message: the call after going online finds the same registration already sent
        // on this connection.
        QCOMPARE(f.source.sentOf<AppToServer::PushRegister>().size(), 1);
        const auto first = f.source.sentOf<AppToServer::PushRegister>()[0];
        QCOMPARE(first.token, QStringLiteral("tok"));
        QCOMPARE(first.installId, std::optional<QString>("install"));
        QVERIFY(!first.topic);

        // A new connection sends the same registration again.
        f.goOffline();
        f.goOnline();
        QCOMPARE(f.source.sentOf<AppToServer::PushRegister>().size(), 2);

        // One rule changes: a new registration.
        PushRules rules = AppPreferences::pushRules(f.preferences);
        // Flipping the stored value makes a real change whatever the default is.
        rules.sound = !rules.sound;
        AppPreferences::store(rules, f.preferences);
        f.store->sendPushRegistration();
        // The second call shows that the changed registration is remembered too: two messages
        // before, one for the change, none for the repeat.
        f.store->sendPushRegistration();
        const auto sent = f.source.sentOf<AppToServer::PushRegister>();
        QCOMPARE(sent.size(), 3);
        QVERIFY(sent[2].rules);
        QCOMPARE(sent[2].rules->sound, rules.sound);
    }

    void pushTestFailsAtOnceWithoutTokenOrConnection()
    {
        StoreFixture f;
        f.store->start();
        // Token and connection are both absent here, and the error names the token, so that check
        // comes first.
        auto noToken = await(f.store->sendPushTest(10'000));
        QVERIFY(noToken && !noToken->ok);
        QCOMPARE(*noToken->error, QStringLiteral("No push token yet: allow notifications for Halvery in Settings."));
        f.store->setPushToken(QStringLiteral("tok"));
        auto offline = await(f.store->sendPushTest(10'000));
        QVERIFY(offline && !offline->ok);
        QCOMPARE(*offline->error, QStringLiteral("The server is offline. Reconnect and try again."));
        QVERIFY(f.source.sentOf<AppToServer::PushTest>().isEmpty());
    }

    void pushTestReturnsTheFirstOfAnswerTimeoutOrNewerTest()
    {
        StoreFixture f;
        f.store->start();
        f.store->setPushToken(QStringLiteral("tok"));
        f.goOnline();

        // Answered before the timeout; the timer then does nothing.
        auto answered = start(f.store->sendPushTest(10'000));
        QCOMPARE(f.source.sentOf<AppToServer::PushTest>().size(), 1);
        QCOMPARE(f.source.sentOf<AppToServer::PushTest>()[0].token, QStringLiteral("tok"));
        f.store->apply(M { M::PushTestResult { PushTestResult { true, std::nullopt } } });
        auto result1 = result(answered);
        QVERIFY(result1 && result1->ok);
        f.clock.advance(10'000);

        // No answer: absent after ten seconds, not before.
        auto silent = start(f.store->sendPushTest(10'000));
        f.clock.advance(9'999);
        QVERIFY(!silent->done);
        f.clock.advance(1);
        QVERIFY(!result(silent));

        // A newer test ends the waiting one without an answer.
        auto older = start(f.store->sendPushTest(10'000));
        auto newer = start(f.store->sendPushTest(10'000));
        // The older task has ended before any answer came, and its result is empty rather than a
        // failed one. The next answer therefore belongs to the newer test alone.
        QVERIFY(!result(older));
        QVERIFY(!newer->done);
        f.store->apply(M { M::PushTestResult { PushTestResult { false, QStringLiteral("no") } } });
        auto result3 = result(newer);
        QVERIFY(result3 && !result3->ok);

        // A late or unsolicited answer changes nothing.
        f.store->apply(M { M::PushTestResult { PushTestResult { true, std::nullopt } } });
        QVERIFY(!f.store->isPushTestWaiting());
    }

    void aWaitingTestEndsWhenTheStoreGoes()
    {
        auto f = std::make_unique<StoreFixture>();
        f->store->start();
        f->store->setPushToken(QStringLiteral("tok"));
        f->goOnline();
        auto waiting = start(f->store->sendPushTest(10'000));
        // Only the store goes; the fixture's clock and source live on. The waiting task must still
        // finish, or its caller would hang.
        f->store.reset();
        QVERIFY(!result(waiting));
    }
};

HALVERY_TEST(AppStorePushTest);

#include "tst_appstorepush.moc"

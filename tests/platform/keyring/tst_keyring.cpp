// The secret store against gnome-keyring-daemon: pairing secrets written by
// one start of the app are read by the next, survive the keyring daemon's
// restart, and never reach a disk or a log in the clear; a locked or absent
// keyring refuses with the app's own error instead of hanging or storing
// elsewhere.

#include "net/DeviceToken.h"
#include "net/push/PushKeyStore.h"
#include "net/relay/RelayKeyStore.h"
#include "support/Eventually.h"
#include "support/TestKeyring.h"
#include "support/TestMain.h"

#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>

using namespace halvery;
using namespace halvery::test;

namespace {

struct Probe
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// One use of the store in a process of its own.
Probe probe(const TestKeyring &keyring, const QString &op, const QString &service, const QString &account,
    const QByteArray &input = {})
{
    QProcess process;
    process.setProcessEnvironment(keyring.environment());
    process.start(QStringLiteral(HALVERY_SECRET_PROBE), { op, service, account });
    Probe result;
    if (!process.waitForStarted(kEventuallyMs))
        return result;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(kEventuallyMs)) {
        process.kill();
        process.waitForFinished(kEventuallyMs);
        result.err = "the probe did not finish";
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    bytes[0] = '\0'; // binary keys hold zero bytes
    return bytes;
}

} // namespace

#define START_KEYRING(keyring, withDaemon)                                                                             \
    TestKeyring keyring;                                                                                               \
    {                                                                                                                  \
        QString why;                                                                                                   \
        if (!keyring.start(withDaemon, &why))                                                                          \
            QSKIP(qPrintable(QStringLiteral("no test keyring: ") + why));                                              \
    }

class KeyringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secretsOutliveTheProcessAndTheDaemon_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        const QString token = QString::fromLatin1(DeviceToken::kService);
        QTest::newRow("device token") << token << DeviceToken::account(QUrl(QStringLiteral("wss://Example.org:8443/s")))
                                      << QByteArray("tok-first-ÿ-") + randomBytes(8).toHex()
                                      << QByteArray("tok-second-") + randomBytes(8).toHex();
        QTest::newRow("local token") << token << DeviceToken::account(QUrl(QStringLiteral("http://127.0.0.1:7420")))
                                     << randomBytes(16).toHex() << randomBytes(16).toHex();
        QTest::newRow("relay key") << QString::fromLatin1(KeychainRelayKeyStorage::kService)
                                   << QStringLiteral("room-4f2a") << randomBytes(32) << randomBytes(32);
        QTest::newRow("push key") << KeychainPushKeyStore::defaultService() << QStringLiteral("push")
                                  << randomBytes(65) << randomBytes(65);
    }
    void secretsOutliveTheProcessAndTheDaemon()
    {
        QFETCH(QString, service);
        QFETCH(QString, account);
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        START_KEYRING(keyring, true);
        QByteArray logs;
        const auto use = [&](const QString &op, const QByteArray &input = {}) {
            Probe p = probe(keyring, op, service, account, input);
            logs += p.err;
            if (op != QLatin1String("read"))
                logs += p.out;
            return p;
        };

        QCOMPARE(use(QStringLiteral("read")).exitCode, 3);
        QCOMPARE(use(QStringLiteral("write"), first).exitCode, 0);
        Probe read = use(QStringLiteral("read"));
        QCOMPARE(read.exitCode, 0);
        QCOMPARE(QByteArray::fromHex(read.out), first);

        // A new start of the app after the keyring daemon restarted (a new
        // login) still finds the pairing; an overwrite replaces it.
        QString why;
        QVERIFY2(keyring.restart(&why), qPrintable(why));
        read = use(QStringLiteral("read"));
        QCOMPARE(read.exitCode, 0);
        QCOMPARE(QByteArray::fromHex(read.out), first);
        QCOMPARE(use(QStringLiteral("write"), second).exitCode, 0);
        read = use(QStringLiteral("read"));
        QCOMPARE(QByteArray::fromHex(read.out), second);

        QVERIFY(!keyring.homeHolds(first));
        QVERIFY(!keyring.homeHolds(second));
        QVERIFY(!keyring.homeHolds(first.toHex()));
        QVERIFY(!keyring.homeHolds(second.toBase64()));

        QCOMPARE(use(QStringLiteral("remove")).exitCode, 0);
        QCOMPARE(use(QStringLiteral("read")).exitCode, 3);
        QCOMPARE(use(QStringLiteral("remove")).exitCode, 0); // nothing to delete is no failure

        logs += keyring.daemonOutput();
        for (const QByteArray &secret : { first, second }) {
            QVERIFY(!logs.contains(secret));
            QVERIFY(!logs.contains(secret.toHex()));
            QVERIFY(!logs.contains(secret.toBase64()));
        }
    }

    // A keyring the user locked, or none at all: the write fails at once with
    // the app's own wording, and nothing is kept anywhere instead.
    void aLockedOrAbsentKeyringRefuses_data()
    {
        QTest::addColumn<bool>("daemon");
        QTest::addColumn<QString>("detail");
        QTest::newRow("locked") << true << QString();
        QTest::newRow("absent") << false << QString::fromLatin1(SystemSecretStore::kNoServiceMessage);
    }
    void aLockedOrAbsentKeyringRefuses()
    {
        QFETCH(bool, daemon);
        QFETCH(QString, detail);
        START_KEYRING(keyring, daemon);
        if (daemon) {
            QString why;
            QVERIFY2(keyring.lockDefaultCollection(&why), qPrintable(why));
        }
        const QString service = QString::fromLatin1(DeviceToken::kService);
        const QString account = QStringLiteral("https://example.org");
        const QByteArray secret = "tok-" + randomBytes(12).toHex();

        const Probe write = probe(keyring, QStringLiteral("write"), service, account, secret);
        QCOMPARE(write.exitCode, 2);
        const QString message = QString::fromUtf8(write.err).trimmed();
        QVERIFY2(message.startsWith(QStringLiteral("Could not save the pairing in the keyring (")), qPrintable(message));
        QVERIFY2(!message.contains(QStringLiteral("Unknown error")), qPrintable(message));
        if (!detail.isEmpty())
            QVERIFY2(message.contains(detail), qPrintable(message));

        QVERIFY(probe(keyring, QStringLiteral("read"), service, account).exitCode != 0);
        QVERIFY(!keyring.homeHolds(secret));
        QVERIFY(!write.err.contains(secret) && !write.out.contains(secret));
    }
};

HALVERY_TEST(KeyringTest);
HALVERY_TEST_MAIN()
#include "tst_keyring.moc"

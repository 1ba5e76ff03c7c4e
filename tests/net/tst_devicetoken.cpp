#include "net/DeviceToken.h"
#include "net/api/ServerClient.h"
#include "support/TestMain.h"

#include "NetTestUtil.h"

using namespace halvery;
using namespace halvery::test;

class DeviceTokenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accounts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("account");
        QTest::newRow("wss with path") << "wss://LOCALHOST:8443/ws"
                                       << "https://localhost:8443";
        QTest::newRow("https with path") << "https://localhost:8443/api/sessions"
                                         << "https://localhost:8443";
        QTest::newRow("ws") << "ws://127.0.0.1:13220"
                            << "http://127.0.0.1:13220";
        QTest::newRow("no port kept apart") << "https://10.0.0.5"
                                            << "https://10.0.0.5";
        QTest::newRow("explicit 443") << "https://10.0.0.5:443"
                                      << "https://10.0.0.5:443";
        QTest::newRow("other scheme") << "FTP://Host/x"
                                      << "ftp://host";
    }
    void accounts()
    {
        QFETCH(QString, url);
        QFETCH(QString, account);
        QCOMPARE(DeviceToken::account(QUrl(url)), account);
    }

    void storeAndHooks()
    {
        MemorySecretStore secrets;
        KeychainTokenStore store(secrets);
        const QString account = DeviceToken::account(QUrl("http://host:1"));
        QCOMPARE(awaitTask(store.read(account)), std::nullopt);

        awaitTask(store.write("secret-1", account));
        awaitTask(store.write("secret-2", account)); // replaces, one item
        QCOMPARE(secrets.count(), 1);
        QCOMPARE(secrets.item(DeviceToken::kService, account)->label, QString(DeviceToken::kLabel));
        QCOMPARE(awaitTask(store.read(account)), std::optional<QString>("secret-2"));

        // The client's token hook reads by the URL's account; empty counts as none.
        auto hooks = ServerClient::defaultHooks(secrets);
        QCOMPARE(awaitTask(hooks.token(QUrl("http://host:1/api"))), std::optional<QString>("secret-2"));
        awaitTask(store.write("", account));
        QCOMPARE(awaitTask(hooks.token(QUrl("http://host:1/api"))), std::nullopt);

        // Not UTF-8: none, silently. A failing store: none, status logged.
        awaitTask(secrets.write(SecretItem { DeviceToken::kService, account, QByteArray("\xff\xfe", 2), {} }));
        QCOMPARE(awaitTask(store.read(account)), std::nullopt);
        secrets.failReads = -25293;
        QTest::ignoreMessage(QtWarningMsg, "Keyring read failed: -25293");
        QCOMPARE(awaitTask(store.read(account)), std::nullopt);

        awaitTask(store.remove(account));
    }
};

HALVERY_TEST(DeviceTokenTest);
#include "tst_devicetoken.moc"

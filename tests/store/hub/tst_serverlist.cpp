/*
 * Checks how a saved server list is created, read, kept and written back, and how two small key
 * types turn into text. The list tests put raw values into a defaults store, run them through
 * ServerList, then compare both the returned entries and what the store holds afterwards. Each
 * test builds its own store, so no stored state passes from one case to the next. In-memory stores
 * serve the launch cases, and a settings file in a temporary directory serves the round trip.
 */
#include "store/prefs/ServerSettings.h"
#include "store/prefs/DefaultsStore.h"
#include "store/app/RoutineKey.h"
#include "store/hub/ServerList.h"
#include "store/session/SessionKey.h"
#include "support/TestMain.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>

using namespace halvery;

namespace {
const QString kKey = QString::fromLatin1(ServerList::kServersKey);

// Dereferences the result of data() without a check, so call it only once something is stored
// under the key.
QJsonArray storedArray(const DefaultsStore &defaults)
{
    return QJsonDocument::fromJson(*defaults.data(kKey)).array();
}
} // namespace

// Qt Test runs a slot once per row of the slot with the same name plus "_data". Q_OBJECT in a
// source file also needs the .moc include at the end.
class ServerListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void firstLaunch_data()
    {
        QTest::addColumn<QVariant>("legacy");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing stored") << QVariant() << "http://localhost:13220";
        QTest::newRow("legacy address, trimmed")
            << QVariant(QStringLiteral("  https://mac.example.com:8443 \n")) << "https://mac.example.com:8443";
        QTest::newRow("legacy ftp falls back")
            << QVariant(QStringLiteral("ftp://mac.example.com")) << "http://localhost:13220";
        // The scheme is acceptable here, so this row isolates the missing host.
        QTest::newRow("legacy without host falls back")
            << QVariant(QStringLiteral("http://")) << "http://localhost:13220";
    }
    void firstLaunch()
    {
        QFETCH(QVariant, legacy);
        QFETCH(QString, expected);
        MemoryDefaultsStore defaults;
        // An invalid QVariant stands for "no legacy value": the key is left absent, not set to an
        // empty value.
        if (legacy.isValid())
            defaults.setValue(QString::fromLatin1(ServerSettings::kLegacyURLKey), legacy);

        const QList<ServerEntry> entries = ServerList::load(defaults);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(absoluteString(entries[0].url), expected);
        QCOMPARE(entries[0].name, QString());
        QVERIFY(!entries[0].id.isEmpty());
        QVERIFY(!entries[0].serverID && !entries[0].relay);
        // Saved at once, and read back unchanged by the next launch.
        QCOMPARE(ServerList::saved(defaults), entries);
        QCOMPARE(ServerList::load(defaults), entries);
        // An entry without server id and relay is exactly id, name and url.
        QCOMPARE(storedArray(defaults)[0].toObject().keys(), (QStringList { "id", "name", "url" }));
    }

    // Data under the key, empty or unreadable, means the user had a list:
    // nothing is created and the data stays until the next save.
    void storedListCreatesNothing_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("empty array") << QByteArray("[]");
        QTest::newRow("element without url") << QByteArray("[{\"id\":\"a\",\"name\":\"\"}]");
        QTest::newRow("url that is no URL") << QByteArray("[{\"id\":\"a\",\"name\":\"\",\"url\":\"http://bad host\"}]");
        QTest::newRow("relay without serverKey") << QByteArray(
            "[{\"id\":\"a\",\"name\":\"\",\"url\":\"https://x\",\"relay\":{\"host\":\"r\",\"roomId\":\"q\"}}]");
        QTest::newRow("not JSON") << QByteArray("{{");
    }
    void storedListCreatesNothing()
    {
        QFETCH(QByteArray, stored);
        MemoryDefaultsStore defaults;
        defaults.setValue(kKey, stored);
        QVERIFY(ServerList::saved(defaults).isEmpty());
        QVERIFY(ServerList::load(defaults).isEmpty());
        // Comparing raw bytes catches a load that rewrites the data, such as replacing "{{" with a
        // default list.
        QCOMPARE(defaults.value(kKey).toByteArray(), stored);
    }

    void roundTripThroughSettingsFile()
    {
        // Declared before the stores, so the directory is removed only after they are destroyed.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        ServerEntry direct { QStringLiteral("A"), QStringLiteral("Studio"),
            QUrl(QStringLiteral("http://localhost:13220")), QStringLiteral("srv-1"), std::nullopt };
        ServerEntry relayed { QStringLiteral("B"), QString(), QUrl(QStringLiteral("https://abcd.relay.invalid")),
            std::nullopt,
            RelayRoute { QStringLiteral("relay.example:443"), QStringLiteral("AAECAwQFBgcICQoLDA0ODw"),
                QStringLiteral("key") } };
        {
            // The inner scope destroys the writing store before the file is opened again.
            SettingsDefaultsStore defaults(file);
            // Saving B before A shows that list order is kept, not sorted by id; index 0 below is
            // therefore the relayed entry.
            ServerList::save({ relayed, direct }, defaults);
        }
        SettingsDefaultsStore reopened(file);
        const QList<ServerEntry> back = ServerList::load(reopened);
        QCOMPARE(back, (QList<ServerEntry> { relayed, direct }));
        QCOMPARE(qHash(back[0]), qHash(relayed));
        // Different values may share a hash in general; this checks only these two entries.
        QVERIFY(qHash(direct) != qHash(relayed));
        const QJsonObject relayObject = storedArray(reopened)[0].toObject();
        QCOMPARE(relayObject.value("relay").toObject().value("serverKey").toString(), QStringLiteral("key"));
        // An unset server id is left out of the object, not written as null or an empty string.
        QVERIFY(!relayObject.contains("serverID"));
    }

    void keys()
    {
        // The slash inside "a/b" is kept as it is, without escaping.
        QCOMPARE((RoutineKey { QStringLiteral("srv"), QStringLiteral("a/b") }.id()), QStringLiteral("srv/a/b"));
        const SessionKey key { QStringLiteral("srv"), QStringLiteral("s1") };
        QCOMPARE(wire::encodeJson(key), QByteArray("{\"server\":\"srv\",\"session\":\"s1\"}"));
        // A missing "session" member must throw, not yield a key with an empty session.
        QVERIFY_THROWS_EXCEPTION(wire::DecodeError, wire::decodeJson<SessionKey>("{\"server\":\"srv\"}"));
    }
};

HALVERY_TEST(ServerListTest);

#include "tst_serverlist.moc"

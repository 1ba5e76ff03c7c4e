/*
 * Tests a ServerHub from start-up through adding, renaming, rebuilding and removing servers to the
 * hooks, consent, push and notifiers it wires to each connection. A test stores a server list, or
 * leaves it out for a first launch, before f.build() creates the hub from it. It then calls the
 * hub, or applies server messages to a connection's store as if they had arrived. Results are read
 * from the hub, from the saved defaults and from the probes in f.made, which record starts, stops
 * and sent messages. f.made grows in building order, so a rebuilt connection is its last item,
 * whatever its place in the list.
 */
#include "store/hub/HubFixture.h"
#include "support/TestMain.h"

#include "store/StoreSamples.h"
#include "store/hub/WaitingNotifier.h"
#include "store/prefs/AppPreferences.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

using M = ServerToApp;

// Two different rooms: pairing the first one again must find the existing server, while the second
// must become a server of its own.
const QString kRoomA = QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA");
const QString kRoomB = QStringLiteral("AQAAAAAAAAAAAAAAAAAAAA");

// Keeps the order of the connections, so comparing the result checks the order as well as the
// members.
QStringList ids(const QList<ServerConnection *> &connections)
{
    QStringList out;
    for (const ServerConnection *c : connections)
        out.append(c->entry().id);
    return out;
}

// Reads the list back the way a later start would, to check what was saved rather than what the
// hub holds in memory.
QStringList savedIDs(const DefaultsStore &defaults)
{
    QStringList out;
    for (const ServerEntry &e : ServerList::saved(defaults))
        out.append(e.id);
    return out;
}

// std::nullopt leaves the field out of the hello, which the hub treats differently from a value:
// without a server id nothing is saved.
ServerHello helloWith(std::optional<QString> serverId, std::optional<QString> hostName = std::nullopt)
{
    ServerHello hello;
    hello.serverVersion = QStringLiteral("1");
    hello.serverId = std::move(serverId);
    hello.hostName = std::move(hostName);
    return hello;
}

} // namespace

class ServerHubTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startUpBuildsEveryEntryInListOrderAndStartsIt()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2"),
            f.entry("c", "http://c.example:3") });
        ServerHub &hub = f.build();
        QCOMPARE(ids(hub.connections()), (QStringList { "a", "b", "c" }));
        QCOMPARE(f.made.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(f.made[i].entry.id, ids(hub.connections())[i]);
            // The factory is told which connection is first in the list; only index 0 is.
            QCOMPARE(f.made[i].isFirst, i == 0);
            QCOMPARE(f.made[i].probe->starts, 1);
            ServerConnection *c = hub.connections()[i];
            QVERIFY(c->store().isStarted());
            QVERIFY(c->notifier());
            QVERIFY(c->notifier()->isStarted());
            // Every notifier names the first server as the default.
            QCOMPARE(c->notifier()->defaultEntryID(), QStringLiteral("a"));
        }
        // A hub is listed here for as long as it exists; the empty list after reset() shows that
        // its destructor takes it out.
        QVERIFY(ServerHub::liveHubs().contains(&hub));
        // A repeated start changes nothing.
        hub.startAll();
        QCOMPARE(f.made[0].probe->starts, 1);
        f.hub.reset();
        QVERIFY(ServerHub::liveHubs().isEmpty());
    }

    // Nothing is stored here, which is not the same as a stored empty list: this start makes a
    // local entry and saves it, while the empty list in the next test yields no connections.
    void firstLaunchBuildsThePlaceholderAndSavesTheList()
    {
        HubFixture f;
        ServerHub &hub = f.build();
        QCOMPARE(hub.connections().size(), 1);
        QVERIFY(f.made[0].isFirst);
        QCOMPARE(hub.connections()[0]->entry().url, EmbeddedServer::url());
        QCOMPARE(savedIDs(f.defaults), ids(hub.connections()));
        // The entry has neither a server id nor a stored token yet; either one would end its time
        // as a placeholder, as the relay tests below show.
        const bool placeholder = await(hub.isPlaceholder(hub.connections()[0]->entry()));
        QVERIFY(placeholder);
    }

    void addAppendsAndBringsUp()
    {
        HubFixture f;
        f.storeList({});
        ServerHub &hub = f.build();
        QVERIFY(hub.connections().isEmpty());
        ServerConnection *first = hub.add(QStringLiteral("One"), QUrl("http://one.example:1"));
        // Added to an empty list, so this connection is the first; the one added next is not.
        QVERIFY(f.made.last().isFirst);
        ServerConnection *second = hub.add(QStringLiteral("Two"), QUrl("http://two.example:2"));
        QVERIFY(!f.made.last().isFirst);
        QCOMPARE(hub.connections(), (QList<ServerConnection *> { first, second }));
        QCOMPARE(savedIDs(f.defaults), ids(hub.connections()));
        QVERIFY(second->store().isStarted());
        QVERIFY(second->notifier() && second->notifier()->isStarted());
        // The new notifier names the first server as the default, not the server it belongs to.
        QCOMPARE(second->notifier()->defaultEntryID(), first->entry().id);
        // One peer sync for each add.
        QCOMPARE(hub.peerSyncStarts(), 2);
    }

    void renameAlwaysNotifiesSavesAndSyncs()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1", "Alpha") });
        ServerHub &hub = f.build();
        ServerConnection *c = hub.connections()[0];
        QSignalSpy changed(c, &ServerConnection::entryChanged);
        // The name is the one it already has, yet the signal and the peer sync still come.
        hub.rename("a", "Alpha");
        QCOMPARE(changed.count(), 1);
        QCOMPARE(hub.peerSyncStarts(), 1);
        hub.rename("a", "Beta");
        QCOMPARE(c->displayName(), QStringLiteral("Beta"));
        QCOMPARE(ServerList::saved(f.defaults)[0].name, QStringLiteral("Beta"));
        // Unknown ids are ignored: no save, no sync.
        f.defaults.remove(ServerList::kServersKey);
        hub.rename("nobody", "X");
        hub.setURL("nobody", QUrl("http://x.example"));
        hub.remove("nobody");
        QVERIFY(!f.defaults.contains(ServerList::kServersKey));
        // Both syncs come from the two renames of "a"; the three calls with an unknown id added
        // none.
        QCOMPARE(hub.peerSyncStarts(), 2);
        QCOMPARE(hub.connections().size(), 1);
    }

    void setURLRebuildsTheConnectionInPlace()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        // A QPointer turns null when its object is destroyed, which lets the test tell a
        // connection that is only stopped from one that is gone.
        QPointer<ServerConnection> old = hub.connections()[1];
        // Taken out of f.made before the rebuild, so the old stack can still be checked after a
        // new one has been appended.
        const auto oldProbe = f.made[1].probe;
        // Set by hand to show below that the rebuilt connection takes over the server id along
        // with the entry id.
        hub.connections()[1]->setServerID(QStringLiteral("srv-b"));
        // The same URL reconnects all the same.
        hub.setURL("b", QUrl("http://b.example:2"));
        // The old connection is stopped at once but deleted later, so code still running inside it
        // does not lose its object.
        QVERIFY(old); // destroyed on a later turn
        QVERIFY(!old->store().isStarted());
        QVERIFY(oldProbe->stops > 0);
        ServerConnection *now = hub.connections()[1];
        QVERIFY(now != old);
        QCOMPARE(now->entry().id, QStringLiteral("b"));
        QCOMPARE(now->entry().serverID, std::optional<QString>("srv-b"));
        // Rebuilt at index 1, so it is not the first; rebuilding "a" below passes true again.
        QVERIFY(!f.made.last().isFirst);
        QVERIFY(now->store().isStarted());
        QCOMPARE(hub.peerSyncStarts(), 1);

        hub.setURL("a", QUrl("http://new.example:9"));
        QVERIFY(f.made.last().isFirst);
        QCOMPARE(ServerList::saved(f.defaults)[0].url, QUrl("http://new.example:9"));
        // Delivers the pending deferred deletes now, instead of waiting for the event loop to do
        // so.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!old);
    }

    // A server reached directly keeps its token when removed, so adding the same URL again finds
    // it; a relay server, tested next, loses its token.
    void removeKeepsADirectServersToken()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        await(f.tokens.write("tok", DeviceToken::account(QUrl("http://b.example:2"))));
        // Created after the write above, so the count holds only changes that remove() causes.
        QSignalSpy tokenChanges(&DeviceTokenEvents::instance(), &DeviceTokenEvents::didChange);
        const auto probe = f.made[1].probe;
        hub.remove("b");
        QCOMPARE(ids(hub.connections()), QStringList { "a" });
        QCOMPARE(savedIDs(f.defaults), QStringList { "a" });
        QVERIFY(probe->stops > 0);
        QCOMPARE(hub.peerSyncStarts(), 1);
        // Lets queued work finish first; a token deleted late would otherwise slip past the check
        // for 0 changes.
        f.drain();
        QCOMPARE(tokenChanges.count(), 0);
        const auto token = await(f.tokens.tokenFor(QUrl("http://b.example:2")));
        QCOMPARE(token, std::optional<QString>("tok"));
    }

    // Two secrets have to go: the device token, stored under the URL, and the relay key, stored
    // under the room.
    void removeOfARelayServerDeletesItsTokenAndRelayKey()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1") });
        f.defaults.setValue("unrelated", 1);
        ServerHub &hub = f.build();
        hub.connections()[0]->setServerID(QStringLiteral("srv-a")); // not a placeholder
        ServerConnection *relay = await(hub.addRelay(QStringLiteral("Far"), HubFixture::route(kRoomA)));
        QVERIFY(relay);
        QCOMPARE(hub.connections().size(), 2);
        const QUrl url = relay->entry().url;
        await(f.tokens.write("tok", DeviceToken::account(url)));
        await(f.relayKeys.write(QByteArray(32, 'k'), kRoomA));
        QSignalSpy tokenChanges(&DeviceTokenEvents::instance(), &DeviceTokenEvents::didChange);

        hub.remove(relay->entry().id);
        // remove() returns before the secrets are deleted. The signal marks the end of the token's
        // deletion, and the drain below leaves time for the relay key's.
        spinUntil([&] { return tokenChanges.count() == 1; });
        const auto token = await(f.tokens.tokenFor(url));
        QVERIFY(!token);
        f.drain();
        QVERIFY(!await(f.relayKeys.read(kRoomA)));
        QCOMPARE(savedIDs(f.defaults), QStringList { "a" });
    }

    // The lone placeholder is replaced, not kept beside the relay server: the list still has one
    // entry, but with a new id, and the new connection is built as the first.
    void addRelayReplacesALonePlaceholder()
    {
        HubFixture f;
        ServerHub &hub = f.build(); // the default placeholder
        const QString placeholderID = hub.connections()[0]->entry().id;
        ServerConnection *relay = await(hub.addRelay(QStringLiteral("Far"), HubFixture::route(kRoomA)));
        QCOMPARE(hub.connections(), QList<ServerConnection *> { relay });
        QVERIFY(relay->entry().id != placeholderID);
        QVERIFY(f.made.last().isFirst);
        QCOMPARE(ServerList::saved(f.defaults).size(), 1);
        QCOMPARE(relay->entry().relay, std::optional<RelayRoute>(HubFixture::route(kRoomA)));
        // Adding a relay server starts no peer sync here, whereas each add() starts one.
        QCOMPARE(hub.peerSyncStarts(), 0);
    }

    // Either sign of use is enough to keep the default entry: a server id learned from a hello, or
    // a stored device token even if no hello ever came.
    void addRelayAppendsWhenTheDefaultEntryIsNoPlaceholder_data()
    {
        QTest::addColumn<bool>("withServerID");
        QTest::newRow("server id from a hello") << true;
        QTest::newRow("device token stored") << false;
    }
    void addRelayAppendsWhenTheDefaultEntryIsNoPlaceholder()
    {
        QFETCH(bool, withServerID);
        HubFixture f;
        ServerHub &hub = f.build();
        ServerConnection *local = hub.connections()[0];
        if (withServerID)
            local->store().apply(M { M::Hello { helloWith(QStringLiteral("srv-local")) } });
        else
            await(f.tokens.write("tok", DeviceToken::account(local->entry().url)));
        await(hub.addRelay(QStringLiteral("Far"), HubFixture::route(kRoomA)));
        QCOMPARE(hub.connections().size(), 2);
        // The same object, so the local connection was neither rebuilt nor moved when the relay
        // server was added behind it.
        QCOMPARE(hub.connections()[0], local);
        QVERIFY(!f.made.last().isFirst);
    }

    // The room identifies a relay server. Pairing it again keeps the entry id and the place in the
    // list, but takes the new name and builds a new connection.
    void pairingTheSameRoomAgainRebuildsOnlyThatServer()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1") });
        ServerHub &hub = f.build();
        hub.connections()[0]->setServerID(QStringLiteral("srv-a"));
        ServerConnection *first = await(hub.addRelay(QStringLiteral("Far"), HubFixture::route(kRoomA)));
        first->setServerID(QStringLiteral("srv-far"));
        const QString id = first->entry().id;
        ServerConnection *again = await(hub.addRelay(QStringLiteral("Far again"), HubFixture::route(kRoomA)));
        QVERIFY(again != first);
        QCOMPARE(again->entry().id, id);
        QCOMPARE(again->entry().name, QStringLiteral("Far again"));
        // The server id is dropped, unlike in setURL(), so the next hello has to supply it again.
        QVERIFY(!again->entry().serverID);
        QCOMPARE(hub.connections().indexOf(again), 1);
        QCOMPARE(hub.connections().size(), 2);
        QCOMPARE(hub.peerSyncStarts(), 0);
        // Another room is another server.
        await(hub.addRelay(QStringLiteral("Other"), HubFixture::route(kRoomB)));
        QCOMPARE(hub.connections().size(), 3);
    }

    // removeAllAndRebuild() stops the old connections and builds new ones from the list but starts
    // none of them; the caller must follow with startAll().
    void rebuildLeavesEverythingUnstarted()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        const auto oldProbes = QList { f.made[0].probe, f.made[1].probe };
        QSignalSpy changed(&hub, &ServerHub::connectionsChanged);
        hub.removeAllAndRebuild();
        // One signal covers the whole exchange, not one for each server.
        QCOMPARE(changed.count(), 1);
        for (const auto &probe : oldProbes)
            QVERIFY(probe->stops > 0);
        // The two connections from start-up plus two new ones, which therefore sit at 2 and 3.
        QCOMPARE(f.made.size(), 4);
        QCOMPARE(ids(hub.connections()), (QStringList { "a", "b" }));
        QVERIFY(f.made[2].isFirst);
        QVERIFY(!f.made[3].isFirst);
        for (ServerConnection *c : hub.connections()) {
            QVERIFY(!c->store().isStarted());
            QVERIFY(c->notifier());
            QVERIFY(!c->notifier()->isStarted());
        }
        hub.startAll();
        for (ServerConnection *c : hub.connections())
            QVERIFY(c->store().isStarted() && c->notifier()->isStarted());
    }

    // A demo connection gets no notifier and neither the hello nor the consent hook, so code that
    // walks the connections must expect a null notifier(). The server after it is wired as usual.
    void demoConnectionGetsOnlyTheNewSessionHook()
    {
        HubFixture f;
        f.demoFirst = true;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        ServerConnection *demo = hub.connections()[0];
        QVERIFY(demo->isDemo());
        QVERIFY(!demo->notifier());
        QVERIFY(!demo->store().onHello);
        QVERIFY(!demo->store().onShareDiagnostics);
        QVERIFY(demo->store().onNewSession);
        QVERIFY(hub.connections()[1]->notifier());
        QVERIFY(hub.connections()[1]->store().onHello);
    }

    void lastUsedEntryAndPushAvailability()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        // Nothing is stored yet, so the first entry stands in; a stored id that is no longer in
        // the list falls back the same way below.
        QCOMPARE(hub.lastUsedEntryID(), std::optional<QString>("a"));
        f.defaults.setValue(ServerList::kLastUsedKey, QStringLiteral("b"));
        QCOMPARE(hub.lastUsedEntryID(), std::optional<QString>("b"));
        f.defaults.setValue(ServerList::kLastUsedKey, QStringLiteral("gone"));
        QCOMPARE(hub.lastUsedEntryID(), std::optional<QString>("a"));

        ServerHello noPush = helloWith(std::nullopt);
        noPush.unavailable = QStringList { QStringLiteral("push") };
        // No hello has arrived yet, and a server counts as able to push until its hello lists
        // "push" as unavailable.
        QVERIFY(hub.anyServerCanPush());
        hub.connections()[0]->store().apply(M { M::Hello { noPush } });
        // One server that can push is enough; only when the second also rules it out does the
        // answer change.
        QVERIFY(hub.anyServerCanPush());
        hub.connections()[1]->store().apply(M { M::Hello { noPush } });
        QVERIFY(!hub.anyServerCanPush());

        hub.remove("a");
        hub.remove("b");
        // With no servers left there is no first entry to fall back on, so the result is empty
        // rather than a stale id.
        QVERIFY(!hub.lastUsedEntryID());
        QVERIFY(!hub.anyServerCanPush());
    }

    // Each row takes away the better source: the user's name comes first, then the host name from
    // the hello, then the fixed relay text, then the URL's host and last the URL itself.
    void displayName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("relay");
        QTest::addColumn<QString>("hostName");
        QTest::addColumn<QString>("expected");
        QTest::newRow("name first") << "Desk"
                                    << "http://h.example:1" << false << "mini"
                                    << "Desk";
        QTest::newRow("hello host name") << ""
                                         << "http://h.example:1" << false << "mini"
                                         << "mini";
        QTest::newRow("relay route") << ""
                                     << "http://h.example:1" << true << ""
                                     << "Computer (relay)";
        // No route is set here; the host name alone marks the server as a relay.
        QTest::newRow("relay host") << ""
                                    << "https://ab.relay.halvery.invalid" << false << ""
                                    << "Computer (relay)";
        // QUrl keeps host names in lower case, hence the small h in the expected text.
        QTest::newRow("url host") << ""
                                  << "http://H.example:1" << false << ""
                                  << "h.example";
        QTest::newRow("no host") << ""
                                 << "file:relative" << false << ""
                                 << "file:relative";
    }
    void displayName()
    {
        QFETCH(QString, name);
        QFETCH(QString, url);
        QFETCH(bool, relay);
        QFETCH(QString, hostName);
        QFETCH(QString, expected);
        HubFixture f;
        ServerEntry e = f.entry("a", url, name);
        if (relay)
            e.relay = HubFixture::route(kRoomA);
        f.storeList({ e });
        ServerHub &hub = f.build();
        ServerConnection *c = hub.connections()[0];
        // An empty column means that no hello arrives at all, not a hello with an empty host name.
        if (!hostName.isEmpty())
            c->store().apply(M { M::Hello { helloWith(std::nullopt, hostName) } });
        QCOMPARE(c->displayName(), expected);
    }

    // ------------------------------------------------------------ hooks

    void helloRecordsTheServerIDAndSyncsPeers()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1") });
        ServerHub &hub = f.build();
        ServerConnection *c = hub.connections()[0];
        // Without a server id: revision and sync, no save.
        f.defaults.remove(ServerList::kServersKey);
        c->store().apply(M { M::Hello { helloWith(std::nullopt) } });
        // Each hello raises the rules revision and starts a peer sync, even one that has nothing
        // to save.
        QCOMPARE(hub.notificationRulesRevision(), 1);
        QCOMPARE(hub.peerSyncStarts(), 1);
        QVERIFY(!f.defaults.contains(ServerList::kServersKey));
        // A new server id is stored.
        c->store().apply(M { M::Hello { helloWith(QStringLiteral("srv-1")) } });
        QCOMPARE(c->entry().serverID, std::optional<QString>("srv-1"));
        QCOMPARE(ServerList::saved(f.defaults)[0].serverID, std::optional<QString>("srv-1"));
        // The same id again: no save.
        f.defaults.remove(ServerList::kServersKey);
        c->store().apply(M { M::Hello { helloWith(QStringLiteral("srv-1")) } });
        QVERIFY(!f.defaults.contains(ServerList::kServersKey));
        // Three hellos so far, so both counters stand at 3, although only one of them led to a
        // save.
        QCOMPARE(hub.notificationRulesRevision(), 3);
        QCOMPARE(hub.peerSyncStarts(), 3);

        // A hello for a connection already replaced changes nothing.
        QPointer<ServerConnection> old = c;
        hub.setURL("a", QUrl("http://a.example:1"));
        // Read after setURL(), which starts a sync of its own; the late hello is measured against
        // this value.
        const qint64 syncs = hub.peerSyncStarts();
        // The replaced connection still exists because its deletion waits for a later turn.
        // Without a check for that in the hub, "srv-2" would end up on the entry that took its
        // place.
        old->store().apply(M { M::Hello { helloWith(QStringLiteral("srv-2")) } });
        QCOMPARE(hub.notificationRulesRevision(), 3);
        QCOMPARE(hub.peerSyncStarts(), syncs);
        QCOMPARE(hub.connections()[0]->entry().serverID, std::optional<QString>("srv-1"));
    }

    // Opening a session removes its folder and its server from the stored set of collapsed
    // sections. The first server's folder key has no prefix, while the second uses "b/folder:/p",
    // so in the second row the plain "folder:/p" belongs to the other server and stays.
    void newSessionExpandsItsSections_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first server") << 0 << R"(["folder:/p","server:a","zeta"])"
                                      << R"(["zeta"])";
        QTest::newRow("second server") << 1 << R"(["b/folder:/p","folder:/p","server:b"])"
                                       << R"(["folder:\/p"])";
        // Unreadable or absent text counts as an empty set, and the result is written as an empty
        // array.
        QTest::newRow("unreadable") << 0 << "not json"
                                    << "[]";
        QTest::newRow("absent") << 0 << ""
                                << "[]";
    }
    void newSessionExpandsItsSections()
    {
        QFETCH(int, index);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        if (!stored.isEmpty())
            f.defaults.setValue(ServerHub::kSidebarCollapsedKey, stored);
        SessionInfo info;
        info.id = QStringLiteral("s1");
        info.cwd = QStringLiteral("/p");
        hub.connections()[index]->store().onNewSession(info);
        QCOMPARE(f.defaults.string(ServerHub::kSidebarCollapsedKey), expected);
    }

    // Neither the folder "/p" nor server "a" is among the collapsed sections, so there is nothing
    // to take out.
    void newSessionWritesNothingWhenNothingChanges()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1") });
        ServerHub &hub = f.build();
        f.defaults.setValue(ServerHub::kSidebarCollapsedKey, QStringLiteral(R"(["other"])"));
        SessionInfo info;
        info.cwd = QStringLiteral("/p");
        hub.connections()[0]->store().onNewSession(info);
        // The stored text was the set's own encoding: still the same object.
        QCOMPARE(f.defaults.value(ServerHub::kSidebarCollapsedKey).toString(), QStringLiteral(R"(["other"])"));
    }

    // The entry id is tried first and wins even when the server id belongs to another entry. The
    // server id helps only when the entry id is unknown, and with neither known the result is
    // empty.
    void entryResolver()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        hub.connections()[1]->setServerID(QStringLiteral("srv-b"));
        QCOMPARE(hub.resolveEntry(QStringLiteral("a"), QStringLiteral("srv-b")), std::optional<QString>("a"));
        QCOMPARE(hub.resolveEntry(QStringLiteral("gone"), QStringLiteral("srv-b")), std::optional<QString>("b"));
        QCOMPARE(hub.resolveEntry(QStringLiteral("gone"), QStringLiteral("srv-x")), std::nullopt);
        QCOMPARE(hub.resolveEntry(QStringLiteral("gone"), std::nullopt), std::nullopt);
    }

    // ------------------------------------------------------------ consent

    void answeringTheConsentTellsEveryWritableServer()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        QList<bool> told;
        hub.onShareDiagnosticsChange = [&](bool on) { told.append(on); };
        f.setOnline(hub.connections()[0], true);
        f.setOnline(hub.connections()[1], true);
        // This store has been online and has dropped again, so it must be passed over because of
        // its present state, not because it never connected.
        f.setOnline(hub.connections()[1], false); // read-only now

        hub.answerShareDiagnostics(true);
        // The answer's time is kept in whole milliseconds, so the expected value is rounded as
        // well. The virtual clock has not moved since the answer, which makes an exact comparison
        // possible.
        const qint64 now = std::llround(f.clock.nowMs());
        QVERIFY(hub.shareDiagnostics());
        QVERIFY(hub.hasAnsweredShareDiagnostics());
        QCOMPARE(hub.shareDiagnosticsChangedAt(), double(now));
        QCOMPARE(f.defaults.value(ServerHub::kShareDiagnosticsKey), QVariant(true));
        QCOMPARE(f.defaults.value(ServerHub::kShareDiagnosticsChangedAtKey).toDouble(), double(now));
        QCOMPARE(f.defaults.value(ServerHub::kShareDiagnosticsAnsweredKey), QVariant(true));
        QCOMPARE(told, QList<bool> { true });
        const auto sentA = f.made[0].probe->sentOf<AppToServer::DiagnosticsSet>();
        QCOMPARE(sentA.size(), 1);
        QCOMPARE(sentA[0].enabled, true);
        QCOMPARE(sentA[0].changedAt, now);
        // The read-only server gets nothing now; it can be brought up to date later by the
        // exchange that the next test covers.
        QVERIFY(f.made[1].probe->sentOf<AppToServer::DiagnosticsSet>().isEmpty());

        // A second answer changes the flag and the time, nothing else.
        f.clock.advance(5);
        // Created after the first answer, so it would catch a second change of the answered flag,
        // which is already true and must not be announced again.
        QSignalSpy answered(&hub, &ServerHub::hasAnsweredShareDiagnosticsChanged);
        hub.answerShareDiagnostics(false);
        QVERIFY(!hub.shareDiagnostics());
        QCOMPARE(hub.shareDiagnosticsChangedAt(), double(now + 5));
        QCOMPARE(answered.count(), 0);

        // The hub reads all three back at start-up.
        f.hub.reset();
        // The fixture's defaults outlive the hub, so this second hub starts from what the first
        // one saved.
        ServerHub &again = f.build();
        QVERIFY(!again.shareDiagnostics());
        QVERIFY(again.hasAnsweredShareDiagnostics());
        QCOMPARE(again.shareDiagnosticsChangedAt(), double(now + 5));
    }

    // The later answer wins, judged by its time. A newer one from the server replaces the app's,
    // an older one is met with the app's own, and equal times change nothing in either direction.
    void reconcilingAServersConsent()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1") });
        f.defaults.setValue(ServerHub::kShareDiagnosticsKey, true);
        // The app's answer dates from 1000, so the server's at 2000 is newer and its answer at
        // 1500, sent afterwards, is older than what the hub then holds.
        f.defaults.setValue(ServerHub::kShareDiagnosticsChangedAtKey, 1000.0);
        ServerHub &hub = f.build();
        QList<bool> told;
        hub.onShareDiagnosticsChange = [&](bool on) { told.append(on); };
        ServerConnection *c = hub.connections()[0];
        f.setOnline(c, true);

        // The server's answer is newer: it wins.
        c->store().apply(M { M::Diagnostics { false, 2000 } });
        QVERIFY(!hub.shareDiagnostics());
        QCOMPARE(hub.shareDiagnosticsChangedAt(), 2000.0);
        QCOMPARE(f.defaults.value(ServerHub::kShareDiagnosticsKey), QVariant(false));
        QCOMPARE(told, QList<bool> { false });
        // The same again: nothing.
        c->store().apply(M { M::Diagnostics { false, 2000 } });
        QCOMPARE(told.size(), 1);
        // Taking over the server's answer sends nothing back to it, so the two sides do not keep
        // answering each other.
        QVERIFY(f.made[0].probe->sentOf<AppToServer::DiagnosticsSet>().isEmpty());

        // The server's answer is older: it is told the app's.
        c->store().apply(M { M::Diagnostics { true, 1500 } });
        auto sent = f.made[0].probe->sentOf<AppToServer::DiagnosticsSet>();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].enabled, false);
        // The reply carries the time of the stored answer, 2000, not the present time; a fresh
        // time would make an old answer look new.
        QCOMPARE(sent[0].changedAt, 2000);
        // ... unless its store is read-only.
        f.setOnline(c, false);
        c->store().apply(M { M::Diagnostics { true, 1500 } });
        // Still the one message from before: a read-only store is not written to.
        QCOMPARE(f.made[0].probe->sentOf<AppToServer::DiagnosticsSet>().size(), 1);
        QVERIFY(!hub.shareDiagnostics());
    }

    // ------------------------------------------------------------ push

    void registrationGoesOncePerConnectionAndAgainWhenRulesChange()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        ServerConnection *a = hub.connections()[0];
        ServerConnection *b = hub.connections()[1];
        // Token and topic are set before the store goes online, so the registration can leave as
        // soon as it does.
        a->store().setPushToken(QStringLiteral("token"));
        a->store().pushTopic = QStringLiteral("io.example.halvery");
        f.setOnline(a, true);
        f.setOnline(b, true); // no token: nothing is sent
        a->store().apply(M { M::Hello { helloWith(std::nullopt) } });
        a->store().sendPushRegistration();
        // Going online, the hello and the explicit call each give a reason to register, but an
        // unchanged registration is sent once per connection.
        QCOMPARE(f.made[0].probe->sentOf<AppToServer::PushRegister>().size(), 1);
        QVERIFY(f.made[1].probe->sentOf<AppToServer::PushRegister>().isEmpty());

        // One rule changes: every store with a token sends again.
        const qint64 revision = hub.notificationRulesRevision();
        PushRules rules = AppPreferences::pushRules(f.preferences);
        // Flipping the stored value guarantees a change, whatever the default is; equal rules
        // would be ignored, as checked below.
        rules.sound = !rules.sound;
        hub.setNotificationRules(rules);
        // Compared with the value read before, since the hello above has already raised the
        // revision.
        QCOMPARE(hub.notificationRulesRevision(), revision + 1);
        const auto sent = f.made[0].probe->sentOf<AppToServer::PushRegister>();
        QCOMPARE(sent.size(), 2);
        QVERIFY(sent[1].rules == rules);
        QCOMPARE(sent[1].topic, std::optional<QString>("io.example.halvery"));
        QVERIFY(f.made[1].probe->sentOf<AppToServer::PushRegister>().isEmpty());
        // Unchanged rules: nothing new.
        hub.setNotificationRules(rules);
        QCOMPARE(f.made[0].probe->sentOf<AppToServer::PushRegister>().size(), 2);

        // A new connection sends the same registration again.
        f.setOnline(a, false);
        // Going offline makes the store forget what it has sent, because a new connection has to
        // be told again even when nothing changed.
        f.setOnline(a, true);
        QCOMPARE(f.made[0].probe->sentOf<AppToServer::PushRegister>().size(), 3);
    }

    // Two things decide the path. If no server has a push token, the computer shows the test
    // itself; if one has, an online server is asked and its answer, or its silence, becomes the
    // outcome.
    void pushTestOutcomes_data()
    {
        QTest::addColumn<int>("servers");
        QTest::addColumn<int>("online"); // index of the online server, -1 for none
        QTest::addColumn<bool>("token");
        QTest::addColumn<int>("answer"); // 0 none, 1 ok, 2 failed with text, 3 failed without
        QTest::addColumn<bool>("serviceAnswers"); // the desktop's notification service
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shownHere"); // test notifications this computer showed
        const QString local = QStringLiteral("the desktop's notification service");
        const QString noService = QStringLiteral("No notification service answers on this computer.");
        // Without a server that pushes to this computer, the computer shows the test itself.
        QTest::newRow("no servers") << 0 << -1 << false << 0 << true << true << local << 1;
        QTest::newRow("no token") << 1 << 0 << false << 0 << true << true << local << 1;
        QTest::newRow("all offline, no token") << 2 << -1 << false << 0 << true << true << local << 1;
        QTest::newRow("no token, no service") << 1 << 0 << false << 0 << false << false << noService << 0;
        // The first server is offline, so the second is asked, and its name is the text of the
        // outcome.
        QTest::newRow("second online, sent") << 2 << 1 << true << 1 << true << true << "Second" << 0;
        // With a token the test does not fall back to the computer's own notification, even when
        // no server is online; it reports the missing connection instead.
        QTest::newRow("all offline, token")
            << 2 << -1 << true << 0 << true << false << "The server is offline. Reconnect and try again." << 0;
        QTest::newRow("no answer") << 1 << 0 << true << 0 << true << false
                                   << "The server did not answer. It may be an older version." << 0;
        QTest::newRow("failed with text") << 1 << 0 << true << 2 << true << false << "APNs said no" << 0;
        QTest::newRow("failed without text")
            << 1 << 0 << true << 3 << true << false << "The server could not send a test notification." << 0;
    }
    void pushTestOutcomes()
    {
        QFETCH(int, servers);
        QFETCH(int, online);
        QFETCH(bool, token);
        QFETCH(int, answer);
        QFETCH(bool, serviceAnswers);
        QFETCH(bool, sent);
        QFETCH(QString, text);
        QFETCH(int, shownHere);
        HubFixture f;
        // Denied authorization plays the part of a desktop where no notification service answers.
        if (!serviceAnswers)
            f.center.authorization = NotificationAuthorization::denied;
        QList<ServerEntry> list;
        if (servers > 0)
            list.append(f.entry("a", "http://a.example:1", "First"));
        if (servers > 1)
            list.append(f.entry("b", "http://b.example:2", "Second"));
        f.storeList(list);
        ServerHub &hub = f.build();
        for (ServerConnection *c : hub.connections()) {
            if (token)
                c->store().setPushToken(QStringLiteral("token"));
        }
        if (online >= 0)
            f.setOnline(hub.connections()[online], true);

        // Started without waiting for the result, since the test itself has to supply the answer
        // or move the clock; the drain lets it get as far as sending the request.
        auto started = start(hub.sendPushTest(10'000));
        f.drain();
        if (online >= 0 && token) {
            ServerConnection *asked = hub.connections()[online];
            QCOMPARE(f.stackOf(asked).probe->sentOf<AppToServer::PushTest>().size(), 1);
            // Moves the clock by exactly the limit given to sendPushTest(), so silence ends in the
            // "did not answer" outcome without any real waiting.
            if (answer == 0)
                f.clock.advance(10'000);
            else
                asked->store().apply(M { M::PushTestResult { PushTestResult {
                    answer == 1, answer == 2 ? std::optional<QString>("APNs said no") : std::nullopt } } });
        }
        const PushTestOutcome outcome = result(started);
        QCOMPARE(outcome.isSent(), sent);
        QCOMPARE(outcome.text(), text);
        QVERIFY(hub.lastPushTest());
        QCOMPARE(hub.lastPushTest()->outcome, outcome);
        // The clock has not moved since the outcome came in, so the recorded time must equal the
        // present one.
        QCOMPARE(hub.lastPushTest()->atMs, f.clock.nowMs());
        QCOMPARE(f.center.tests.size(), shownHere);
        QVERIFY(f.center.posts.isEmpty()); // never among the waits
    }

    // ------------------------------------------------------------ notifiers and identity

    void notifierPostsAllowedDuesAndKeepsTheBadge()
    {
        HubFixture f;
        f.storeList({ f.entry("a", "http://a.example:1"), f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        ServerConnection *b = hub.connections()[1];
        SessionInfo waiting = sampleInfo(QStringLiteral("s1"));
        waiting.attention = SessionAttention::permission;
        // The fraction is there on purpose: the identifier below must cut it off, not round it.
        waiting.waitingSince = 1500.7;
        b->store().apply(M { M::Sessions { { waiting } } });
        f.drain();
        // The badge counts sessions waiting for a permission answer.
        QCOMPARE(f.badge->count, 1);
        WaitingDue due;
        due.id = QStringLiteral("s1");
        due.title = QStringLiteral("Waiting");
        due.body = QStringLiteral("Needs you");
        due.waitingSince = 1500.7;
        b->store().apply(M { M::WaitingDue { due } });
        QCOMPARE(f.center.posts.size(), 1);
        QCOMPARE(f.center.posts[0].entryId, QStringLiteral("b"));
        // Made of entry id, session id and the start of the wait in whole milliseconds, so 1500.7
        // gives 1500, not 1501.
        QCOMPARE(f.center.posts[0].identifier, QStringLiteral("b/s1/1500"));
        // A later wait of the same session is a notification of its own; a
        // named one keeps its name.
        due.waitingSince = 1'760'000'000'123.0;
        b->store().apply(M { M::WaitingDue { due } });
        due.notificationId = QStringLiteral("server-named");
        b->store().apply(M { M::WaitingDue { due } });
        QCOMPARE(f.center.posts.size(), 3);
        QCOMPARE(f.center.posts[1].identifier, QStringLiteral("b/s1/1760000000123"));
        QCOMPARE(f.center.posts[2].identifier, QStringLiteral("server-named"));
        // Three posts later the badge is still 1, because it counts waiting sessions, not
        // notifications.
        QCOMPARE(f.badge->count, 1);
        due.notificationId.reset();
        // No delay set to 0: nothing is posted.
        PushRules rules = AppPreferences::pushRules(f.preferences);
        rules.delayMinutes = 0;
        hub.setNotificationRules(rules);
        hub.connections()[0]->store().apply(M { M::WaitingDue { due } });
        QCOMPARE(f.center.posts.size(), 3);
        // A torn-down server's share of the badge goes.
        hub.remove("b");
        // The only waiting session belonged to "b", so removing that server brings the count from
        // 1 to 0.
        QCOMPARE(f.badge->count, 0);
    }

    // A proof holds only while the local server's connection lasts, since another process could be
    // listening at that address after a drop. The test walks through the drops and shows which of
    // them clears it.
    void theLocalServersProofIsForgottenWhenItsConnectionDrops()
    {
        HubFixture f;
        ServerEntry local = f.entry("local", EmbeddedServer::url().toString());
        f.storeList({ local, f.entry("b", "http://b.example:2") });
        ServerHub &hub = f.build();
        // Asking whether the token may be sent is what obtains the proof; matched() then reports
        // the remembered result.
        QVERIFY(await(f.identity.allowsToken(EmbeddedServer::url(), false)));
        QVERIFY(f.identity.matched());
        // Another server's drop changes nothing.
        f.setOnline(hub.connections()[1], true);
        f.setOnline(hub.connections()[1], false);
        QVERIFY(f.identity.matched());
        f.setOnline(hub.connections()[0], true);
        // Coming online does not clear the proof, only the drop that follows does.
        QVERIFY(f.identity.matched());
        f.setOnline(hub.connections()[0], false);
        QVERIFY(!f.identity.matched());
        // The next token needs a new proof.
        const int proofs = f.proofRequests;
        QVERIFY(await(f.identity.allowsToken(EmbeddedServer::url(), false)));
        // Exactly one more request, so the remembered proof was not used again after the drop.
        QCOMPARE(f.proofRequests, proofs + 1);
    }
};

HALVERY_TEST(ServerHubTest);

#include "tst_serverhub.moc"

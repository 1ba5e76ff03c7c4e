// Going offline and online, the cached list and content, resubscription
// with tail rows, selection and subscription limits, recent selection and
// folders.

#include "store/FakeSessionsAPI.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/TestCacheDisk.h"
#include "store/cache/SnapshotWriter.h"
#include "support/TestMain.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QSignalSpy>

using namespace halvery;
using namespace halvery::test;

using M = ServerToApp;

namespace {

QList<ChatItem> items(int count)
{
    QList<ChatItem> out;
    for (int i = 0; i < count; ++i)
        out.append(item(QString::number(i)));
    return out;
}

struct ConnectionAPIHolder
{
    std::shared_ptr<FakeSessionsAPI> api = std::make_shared<FakeSessionsAPI>();
    static AppStore::Config config(std::shared_ptr<SessionsAPI> api)
    {
        AppStore::Config config;
        config.api = std::move(api);
        return config;
    }
};

// A store over a fake API and a cache disk that counts who touches it.
struct CountedStore : ConnectionAPIHolder, StoreFixture
{
    std::shared_ptr<TestCacheDisk> disk;
    explicit CountedStore(std::shared_ptr<TestCacheDisk> counted = std::make_shared<TestCacheDisk>())
        : StoreFixture(config(api), QStringLiteral("srv"), counted)
        , disk(std::move(counted))
    {
        api->clock = &clock;
        store->start();
        goOnline();
    }
};

} // namespace

class AppStoreConnectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The refresh action: the list from the API applied as if it came over
    // the socket; a failure is logged and changes nothing; nothing is asked
    // while read-only.
    void refreshSessions()
    {
        CountedStore f;
        f.feed(wire::encodeJson(M { M::Sessions { { sampleInfo("old") } } }));
        f.api->sessionList = QList<SessionInfo> { sampleInfo("a", 20), sampleInfo("b", 10) };
        auto refreshed = f.store->refreshSessions();
        f.clock.advance(f.api->delayMs);
        f.drain();
        QVERIFY(refreshed.isReady());
        QCOMPARE(f.store->sessions().size(), 2);
        QCOMPARE(f.store->sessions().first().id, QStringLiteral("a"));

        f.api->sessionList.reset();
        QTest::ignoreMessage(QtCriticalMsg, "Refreshing sessions failed: The server had a problem (500). Try again.");
        auto failed = f.store->refreshSessions();
        f.clock.advance(f.api->delayMs);
        f.drain();
        QVERIFY(failed.isReady());
        QCOMPARE(f.store->sessions().size(), 2);
        QVERIFY(!f.store->lastError());

        f.goOffline();
        const int calls = f.api->sessionCalls;
        auto readOnly = f.store->refreshSessions();
        QVERIFY(readOnly.isReady());
        QCOMPARE(f.api->sessionCalls, calls);
    }

    // Everything the cache reads and writes, drafts included, goes to the
    // disk on the cache's own thread, never on the GUI thread.
    void noCacheDiskWorkOnTheGUIThread()
    {
        CountedStore f;
        f.feed(wire::encodeJson(M { M::Sessions { { sampleInfo("s"), sampleInfo("t") } } }));
        ShellState window;
        f.windows.add(&window);
        f.store->select(QStringLiteral("s"), window);
        f.feed(wire::encodeJson(M { M::Chat { "s", { item("a"), person("p1") }, false } }));
        SessionState &st = f.store->state("s");
        st.setDraftText("typed");
        f.store->draftEdited("s");
        f.clock.advance(SnapshotWriter::kSaveDelayMs);
        f.store->deliver(SendCall { SendCall::Prompt { {}, "sent", {}, {} } }, "s");
        f.drain();
        f.goOffline(); // the cached list, drafts and the shown content are read
        st.setDraftText("offline words");
        f.store->draftEdited("s");
        f.clock.advance(SnapshotWriter::kSaveDelayMs);
        f.goOnline();
        f.feed(wire::encodeJson(M { M::Sessions { { sampleInfo("t") } } })); // "s" is missing
        f.feed(wire::encodeJson(M { M::Sessions { { sampleInfo("s"), sampleInfo("t") } } }));
        f.store->saveOpenDrafts();
        f.drain();
        QVERIFY2(f.disk->touches > 10, qPrintable(QString::number(f.disk->touches)));
        QCOMPARE(f.disk->guiThreadTouches.load(), 0);
    }

    // The cache writes wait the store's configured delay after the last change.
    void cacheWritesWaitTheConfiguredDelay()
    {
        AppStore::Config config;
        config.saveDelayMs = 200;
        StoreFixture f(config);
        f.store->start();
        f.goOnline();
        f.feed(wire::encodeJson(M { M::Sessions { { sampleInfo("s") } } }));
        ShellState window;
        f.windows.add(&window);
        f.store->select(QStringLiteral("s"), window);
        f.feed(wire::encodeJson(M { M::Chat { "s", { item("a") }, false } }));
        f.clock.advance(199);
        f.drain();
        QVERIFY(!f.store->cache().loadContent("s"));
        f.clock.advance(1);
        f.drain();
        QVERIFY(f.store->cache().loadContent("s"));

        // A change inside the delay moves the save on: it waits the delay after the last one.
        f.feed(wire::encodeJson(M { M::Chat { "s", { item("b") }, false } }));
        f.clock.advance(150);
        f.feed(wire::encodeJson(M { M::Chat { "s", { item("c") }, false } }));
        f.clock.advance(100);
        f.drain();
        QCOMPARE(f.store->cache().loadContent("s")->chat.size(), 1);
        f.clock.advance(99);
        f.drain();
        QCOMPARE(f.store->cache().loadContent("s")->chat.size(), 1);
        f.clock.advance(1);
        f.drain();
        QCOMPARE(f.store->cache().loadContent("s")->chat.size(), 3);
    }

    void offlineShowsTheCacheReadOnly()
    {
        StoreFixture f;
        // A snapshot of a session the server does not list, and of a listed one.
        f.store->cache().saveMeta(SessionMeta { sampleInfo("cached", 50), 1000 });
        f.store->cache().saveMeta(SessionMeta { sampleInfo("live", 10), 2000 });
        f.store->cache().saveContent("cached", SessionContent { std::nullopt, { item("old") }, 1000 });
        ShellState window;
        f.windows.add(&window);
        f.store->start();
        f.goOnline();
        SessionInfo live = sampleInfo("live", 100);
        f.feed(wire::encodeJson(M { M::Sessions { { live } } }));
        f.store->select(QStringLiteral("cached"), window);
        UnconfirmedSend sent { SendCall { SendCall::Prompt { {}, "hello there", {}, {} } }, 1, std::nullopt };
        f.store->state("live").setUnconfirmedSend(sent);
        f.store->state("live").setPermissions({ PermissionRequest {} });

        f.goOffline();
        QVERIFY(f.store->isReadOnly());
        SessionState &st = f.store->state("live");
        QVERIFY(st.permissions().isEmpty());
        QCOMPARE(st.draftText(), QStringLiteral("hello there"));
        QCOMPARE(st.sendFailure(), std::optional<QString>("Not sent: the connection to the server dropped"));
        QVERIFY(!st.unconfirmedSend());
        QVERIFY(f.waitFor([&] { return f.store->cachedAt().has_value(); }));
        QCOMPARE(f.store->sessionIDs(), (QStringList { "live", "cached" }));
        QCOMPARE(f.store->session("live")->updatedAt, 100.0); // listed sessions keep their live info
        QCOMPARE(*f.store->cachedAt(), 2000.0);
        QVERIFY(f.waitFor([&] { return f.store->state("cached").isLoaded(); }));
        QCOMPARE(f.store->state("cached").chat().first().id, QStringLiteral("old"));
        QCOMPARE(f.store->state("cached").cachedAt(), std::optional<double>(1000));

        // Read-only: nothing goes out, a repeated offline report reloads nothing.
        f.source.sent.clear();
        const qint64 generation = f.store->offlineLoadGeneration();
        f.goOffline();
        QCOMPARE(f.store->offlineLoadGeneration(), generation);
        f.store->refreshMCPServers("live");
        QVERIFY(f.source.sent.isEmpty());

        // A session only ever shown from the cache is never written back.
        f.goOnline();
        QVERIFY(!f.store->isReadOnly());
        QVERIFY(!f.store->cachedAt());
        f.clock.advance(5000);
        f.store->snapshotWriter().waitForWrites();
        QVERIFY(!QFile::exists(QDir(f.store->cache().directory()).filePath("cached.json"))
            || f.store->cache().loadContent("cached")->savedAt == 1000);
    }

    // A session with a saved copy keeps that copy current through every later
    // list and summary, its chat opened in that run or not: archived in one
    // run, unarchived with another preview in the next, it shows unarchived
    // with the new preview after a restart with the server down. A session
    // with no copy still gets none. So whether the next run reads its copies
    // offline first, reaches the server at once, or reaches it before the
    // offline read ends (that read is then dropped as stale).
    void laterListsReachTheSavedCopy_data()
    {
        QTest::addColumn<QString>("connecting");
        QTest::newRow("copies read offline first") << QStringLiteral("offline first");
        QTest::newRow("online at once") << QStringLiteral("online");
        QTest::newRow("online before the offline read ends") << QStringLiteral("offline, online");
    }
    void laterListsReachTheSavedCopy()
    {
        QFETCH(QString, connecting);
        StoreFixture first;
        const QString folder = first.dir.filePath(QStringLiteral("snapshots"));
        first.store->start();
        first.goOnline();
        SessionInfo s = sampleInfo("s", 100);
        s.preview = QStringLiteral("before");
        first.feed(wire::encodeJson(M { M::Sessions { { s } } }));
        ShellState window;
        first.windows.add(&window);
        first.store->select(QStringLiteral("s"), window);
        first.feed(wire::encodeJson(M { M::Chat { "s", { item("a") }, false } }));
        s.archivedAt = 150;
        s.updatedAt = 150;
        first.feed(wire::encodeJson(M { M::Sessions { { s } } }));
        first.clock.advance(SnapshotWriter::kSaveDelayMs);
        first.drain();
        QVERIFY(first.store->cache().loadMetas().value(0).info.archivedAt);

        // The next run: the server lists the session unarchived and sends a
        // summary; "t" is new.
        StoreFixture second;
        AppStore::Config secondConfig;
        secondConfig.entryID = QStringLiteral("srv");
        second.store = std::make_unique<AppStore>(
            second.source, SnapshotCache(folder), second.windows, second.preferences, second.clock, secondConfig);
        second.store->start();
        if (connecting == QLatin1String("offline first")) {
            second.goOffline();
            QVERIFY(second.waitFor([&] { return second.store->cachedAt().has_value(); }));
            second.goOnline();
        } else if (connecting == QLatin1String("online")) {
            second.goOnline();
        } else {
            // Both states land before the read's result can (it needs the
            // event loop), so the result finds a newer connection.
            second.source.setState(ConnectionState::offline());
            second.source.setState(ConnectionState::online());
            second.drain();
            QVERIFY(!second.store->isReadOnly());
            QVERIFY(!second.store->cachedAt());
        }
        s.archivedAt.reset();
        s.updatedAt = 200;
        s.preview = QStringLiteral("after the list");
        second.feed(wire::encodeJson(M { M::Sessions { { s, sampleInfo("t", 190) } } }));
        second.clock.advance(SnapshotWriter::kSaveDelayMs);
        second.drain();
        s.preview = QStringLiteral("after the summary");
        second.feed(wire::encodeJson(M { M::Session { s } }));
        second.clock.advance(SnapshotWriter::kSaveDelayMs);
        second.drain();
        const double summaryTime = second.clock.nowMs();

        const QList<SessionMeta> metas = second.store->cache().loadMetas();
        QCOMPARE(metas.size(), 1);
        QCOMPARE(metas[0].info, s);
        QCOMPARE(metas[0].savedAt, summaryTime);
    }

    // At start the saved list shows while the connection is still being
    // made; the server's list replaces it. A connection change before the
    // read ends makes it stale: the server's list (or the offline read) is
    // what shows then.
    void savedListShowsWhileConnecting_data()
    {
        QTest::addColumn<bool>("changesFirst");
        QTest::newRow("still connecting") << false;
        QTest::newRow("online before the read ends") << true;
    }
    void savedListShowsWhileConnecting()
    {
        QFETCH(bool, changesFirst);
        StoreFixture f;
        const QString folder = f.dir.filePath(QStringLiteral("saved"));
        {
            const SnapshotCache cache(folder);
            cache.saveMeta({ sampleInfo("a", 100), 1000 });
            cache.saveMeta({ sampleInfo("b", 200), 1000 });
        }
        AppStore::Config config;
        config.entryID = QStringLiteral("srv");
        f.store = std::make_unique<AppStore>(f.source, SnapshotCache(folder), f.windows, f.preferences, f.clock, config);
        f.store->start();
        if (changesFirst) {
            f.source.setState(ConnectionState::online());
            f.drain();
            f.store->snapshotWriter().waitForWrites();
            f.drain();
            QVERIFY(f.store->sessionIDs().isEmpty());
        } else {
            QVERIFY(f.waitFor([&] { return f.store->sessionIDs().size() == 2; }));
            QCOMPARE(f.store->sessionIDs(), (QStringList { "b", "a" }));
            QVERIFY(!f.store->isReadOnly());
            QCOMPARE(f.store->cachedAt(), std::optional<double>(1000));
            f.goOnline();
        }
        f.feed(wire::encodeJson(M { M::Sessions { { sampleInfo("c", 300) } } }));
        f.drain();
        QCOMPARE(f.store->sessionIDs(), QStringList { "c" });
        QVERIFY(!f.store->cachedAt());
    }

    // A start that goes offline before it ever reached its server shows the
    // saved list it read at start: the cache is not read (and applied) again.
    // Once the server was reached, going offline reads it afresh.
    void offlineBeforeReachingTheServerKeepsTheStartRead()
    {
        StoreFixture f;
        f.store->cache().saveMeta(SessionMeta { sampleInfo("a", 100), 1000 });
        f.store->cache().saveMeta(SessionMeta { sampleInfo("b", 200), 1000 });
        f.store->start();
        const qint64 generation = f.store->offlineLoadGeneration();
        f.goOffline();
        QVERIFY(f.store->isReadOnly());
        QCOMPARE(f.store->offlineLoadGeneration(), generation);
        QVERIFY(f.waitFor([&] { return f.store->sessionIDs().size() == 2; }));
        QCOMPARE(f.store->sessionIDs(), (QStringList { "b", "a" }));
        QCOMPARE(f.store->cachedAt(), std::optional<double>(1000));
        f.goOnline();
        f.goOffline();
        QCOMPARE(f.store->offlineLoadGeneration(), generation + 2);
        QVERIFY(f.waitFor([&] { return f.store->cachedAt().has_value(); }));
        QCOMPARE(f.store->sessionIDs().size(), 2);
    }

    // The offline copy shows the sidebar as the live list did: the folders and
    // sessions in the server's manual order, and the routines.
    void offlineCopyKeepsTheSidebarOrderAndRoutines_data()
    {
        QTest::addColumn<bool>("offlineFirst");
        QTest::newRow("server down") << true;
        QTest::newRow("still connecting") << false;
    }
    void offlineCopyKeepsTheSidebarOrderAndRoutines()
    {
        QFETCH(bool, offlineFirst);
        StoreFixture first;
        const QString folder = first.dir.filePath(QStringLiteral("snapshots"));
        first.store->start();
        first.goOnline();
        SessionInfo a = sampleInfo("a", 200);
        a.cwd = QStringLiteral("/srv/alpha");
        SessionInfo b = sampleInfo("b", 100);
        b.cwd = QStringLiteral("/srv/beta");
        first.feed(wire::encodeJson(M { M::Sessions { { a, b } } }));
        const SidebarOrder order { { QStringLiteral("/srv/beta"), QStringLiteral("/srv/alpha") }, {}, { "b" }, {} };
        RoutineInfo routine;
        routine.id = QStringLiteral("r1");
        routine.name = QStringLiteral("Nightly tidy");
        routine.folder = QStringLiteral("/srv/alpha");
        routine.path = QStringLiteral("/srv/alpha/.routines/nightly.md");
        routine.schedule = QStringLiteral("0 3 * * *");
        routine.scheduleText = QStringLiteral("Every day at 03:00");
        first.feed(wire::encodeJson(M { M::SidebarOrder { order } }));
        first.feed(wire::encodeJson(M { M::Routines { { routine } } }));
        first.clock.advance(SnapshotWriter::kSaveDelayMs);
        first.drain();

        StoreFixture second;
        AppStore::Config config;
        config.entryID = QStringLiteral("srv");
        second.store = std::make_unique<AppStore>(
            second.source, SnapshotCache(folder), second.windows, second.preferences, second.clock, config);
        second.store->start();
        if (offlineFirst)
            second.goOffline();
        QVERIFY(second.waitFor([&] { return second.store->sidebarOrder() == order; }));
        QCOMPARE(second.store->routines(), QList<RoutineInfo> { routine });
        // The server's own word replaces the copy.
        second.goOnline();
        const SidebarOrder live { { QStringLiteral("/srv/alpha"), QStringLiteral("/srv/beta") }, {}, {}, {} };
        second.feed(wire::encodeJson(M { M::SidebarOrder { live } }));
        second.feed(wire::encodeJson(M { M::Routines { {} } }));
        QCOMPARE(second.store->sidebarOrder(), live);
        QVERIFY(second.store->routines().isEmpty());
    }

    void staleCacheResultIsDropped()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        f.goOffline();
        const qint64 stale = f.store->offlineLoadGeneration();
        f.goOnline();
        f.store->applyCachedMetas({ SessionMeta { sampleInfo("x"), 5 } }, stale);
        QVERIFY(f.store->sessionIDs().isEmpty());
        f.store->applyCachedContent(SessionContent { {}, { item("a") }, 5 }, "x", stale);
        QVERIFY(!f.store->existingState("x"));
    }

    void reconnectResubscribesWithTailRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<qint64>("tail");
        QTest::newRow("300 rows") << 300 << qint64(300);
        QTest::newRow("20 rows") << 20 << qint64(60);
        QTest::newRow("5000 rows") << 5000 << qint64(1000);
    }

    void reconnectResubscribesWithTailRows()
    {
        QFETCH(int, rows);
        QFETCH(qint64, tail);
        StoreFixture f;
        ShellState window;
        f.windows.add(&window);
        f.store->start();
        f.goOnline();
        f.source.yield(M { M::Sessions { { sampleInfo("s") } } });
        f.source.yield(M { M::Chat { "s", items(rows), true } });
        f.drain();
        f.store->select(QStringLiteral("s"), window);
        f.goOffline();
        f.source.sent.clear();
        f.goOnline();
        QVERIFY(f.source.sentOf<AppToServer::Subscribe>().isEmpty()); // waits for the list
        f.source.yield(M { M::Sessions { { sampleInfo("s") } } });
        f.drain();
        const auto subscribes = f.source.sentOf<AppToServer::Subscribe>();
        QCOMPARE(subscribes.size(), 1);
        QCOMPARE(subscribes.first().tailRows, std::optional<qint64>(tail));
        // Once per connection.
        f.source.yield(M { M::Sessions { { sampleInfo("s") } } });
        f.drain();
        QCOMPARE(f.source.sentOf<AppToServer::Subscribe>().size(), 1);
    }

    void listForgetsMissingAndMarksNewSessions()
    {
        StoreFixture f;
        QStringList revealed;
        f.store->onNewSession = [&revealed](const SessionInfo &info) { revealed.append(info.id); };
        f.store->start();
        f.goOnline();
        f.source.yield(M { M::Sessions { { sampleInfo("a"), sampleInfo("b") } } });
        f.drain();
        QVERIFY(f.store->unopenedSessionIDs().isEmpty()); // the first list marks nothing
        f.store->state("b");
        SessionInfo archived = sampleInfo("arch");
        archived.archivedAt = 5;
        SessionInfo moved = sampleInfo("a");
        moved.cwd = QStringLiteral("/elsewhere");
        f.source.yield(M { M::Sessions { { moved, sampleInfo("new"), archived } } });
        f.drain();
        QCOMPARE(f.store->unopenedSessionIDs(), QSet<QString> { "new" });
        QCOMPARE(revealed, (QStringList { "a", "new" })); // a moved folder, a new session
        QVERIFY(!f.store->existingState("b"));
    }

    void upsertKeepsOrMovesThePlace()
    {
        StoreFixture f;
        f.store->start();
        f.source.yield(M { M::Sessions { { sampleInfo("a", 30), sampleInfo("b", 20), sampleInfo("c", 10) } } });
        f.drain();
        SessionInfo renamed = sampleInfo("c", 10);
        renamed.title = QStringLiteral("renamed");
        f.store->upsert(renamed);
        QCOMPARE(f.store->sessionIDs(), (QStringList { "a", "b", "c" }));
        QCOMPARE(f.store->session("c")->title, QStringLiteral("renamed"));
        f.store->upsert(sampleInfo("c", 40));
        QCOMPARE(f.store->sessionIDs(), (QStringList { "c", "a", "b" }));
    }

    void selectionTrimsSubscriptions()
    {
        StoreFixture f;
        ShellState window;
        f.windows.add(&window);
        f.store->start();
        f.goOnline();
        for (const char *id : { "A", "B", "C", "D" })
            f.store->select(QString::fromLatin1(id), window);
        QCOMPARE(f.store->subscribedIDs(), (QStringList { "B", "C", "D" }));
        QCOMPARE(f.source.sentOf<AppToServer::Unsubscribe>().size(), 1);
        QCOMPARE(f.source.sentOf<AppToServer::Unsubscribe>().first().id, QStringLiteral("A"));
        f.store->select(QStringLiteral("D"), window); // again: no second subscribe
        QCOMPARE(f.source.sentOf<AppToServer::Subscribe>().size(), 4);
        QCOMPARE(f.store->recentSelection().first(), QStringLiteral("D"));
        // Offline: the list changes, nothing is sent.
        f.goOffline();
        f.source.sent.clear();
        f.store->select(QStringLiteral("E"), window);
        QVERIFY(f.source.sent.isEmpty());
        QCOMPARE(f.store->subscribedIDs().last(), QStringLiteral("E"));
    }

    void selectingAShownSessionRaisesItsWindow()
    {
        StoreFixture f;
        ShellState first, second;
        int raised = 0;
        first.bringToFront = [&raised] { ++raised; };
        f.windows.add(&first);
        f.windows.add(&second);
        f.store->start();
        f.goOnline();
        f.store->select(QStringLiteral("s"), first);
        const qsizetype sent = f.source.sent.size();
        QCOMPARE(f.store->select(QStringLiteral("s"), second), &first);
        QCOMPARE(raised, 1);
        QVERIFY(!second.selectedID());
        QCOMPARE(f.source.sent.size(), sent);
    }

    // Two servers may hold sessions of the same id: a store acts only for the
    // windows that show its own server.
    void storesActOnlyForTheirServersWindows()
    {
        StoreFixture f;
        ShellState window;
        f.windows.add(&window);
        f.windows.setCurrent(&window);
        window.select(QStringLiteral("s"), QStringLiteral("other-server"));
        f.store->state("s").setOptionsHighlight(3);
        QVERIFY(!f.store->selectedState());
        f.store->select(QStringLiteral("t"), window); // leaving another server's "s"
        QCOMPARE(f.store->state("s").optionsHighlight(), std::optional<qint64>(3));
        QVERIFY(f.store->selectedState());
        // forget clears only this server's selection.
        ShellState otherWindow;
        otherWindow.select(QStringLiteral("t"), QStringLiteral("other-server"));
        f.windows.add(&otherWindow);
        f.store->start();
        f.source.yield(M { M::Sessions { { sampleInfo("u") } } });
        f.drain();
        QVERIFY(!window.selectedID());
        QCOMPARE(otherWindow.selectedID(), std::optional<QString>("t"));
    }

    void recentSelectionPersists()
    {
        StoreFixture f;
        QStringList ids;
        for (int i = 0; i < 150; ++i)
            ids.append(QString::number(i));
        f.preferences.setValue(
            AppStore::kRecentSelectionKey, QVariantMap { { "srv", ids }, { "x", QStringList { "k" } } });
        AppStore::Config config;
        config.entryID = QStringLiteral("srv");
        AppStore store(f.source, f.store->cache(), f.windows, f.preferences, f.clock, config);
        QCOMPARE(store.recentSelection().size(), 100);
        ShellState window;
        store.select(QStringLiteral("new"), window);
        const QVariantMap saved = f.preferences.value(AppStore::kRecentSelectionKey).toMap();
        QCOMPARE(saved.value("srv").toStringList().first(), QStringLiteral("new"));
        QCOMPARE(saved.value("x").toStringList(), QStringList { "k" });
        // A value of the wrong type loads as empty.
        f.preferences.setValue(AppStore::kRecentSelectionKey, QStringLiteral("junk"));
        AppStore fresh(f.source, f.store->cache(), f.windows, f.preferences, f.clock, config);
        QVERIFY(fresh.recentSelection().isEmpty());
    }

    void recentFoldersReloadAfterThirtySeconds()
    {
        int loads = 0;
        AppStore::Config config;
        config.recentFolders = [&loads]() -> QCoro::Task<QList<FolderEntry>> {
            ++loads;
            co_return QList<FolderEntry> { FolderEntry { "/p", "p", true } };
        };
        StoreFixture f(config);
        f.store->refreshRecentFoldersIfStale();
        QCOMPARE(loads, 1);
        QCOMPARE(f.store->recentFolders().size(), 1);
        f.clock.advance(29'000);
        f.store->refreshRecentFoldersIfStale();
        QCOMPARE(loads, 1);
        f.clock.advance(1'000);
        f.store->refreshRecentFoldersIfStale();
        QCOMPARE(loads, 2);
    }

    void contentWritesAreDebounced()
    {
        StoreFixture f;
        f.store->start();
        f.goOnline();
        f.source.yield(M { M::Sessions { { sampleInfo("s") } } });
        f.drain();
        QSignalSpy written(&f.store->snapshotWriter(), &SnapshotWriter::written);
        for (int i = 0; i < 10; ++i) {
            f.source.yield(M { M::Chat { "s", { item(QString::number(i)) }, false } });
            f.drain();
            f.clock.advance(100);
        }
        f.clock.advance(899);
        f.store->snapshotWriter().waitForWrites();
        QCoreApplication::processEvents();
        QCOMPARE(written.count(), 0);
        f.clock.advance(1);
        f.store->snapshotWriter().waitForWrites();
        QVERIFY(f.waitFor([&] { return written.count() >= 1; }));
        QCOMPARE(f.store->cache().loadContent("s")->chat.size(), 10);
    }
};

HALVERY_TEST(AppStoreConnectionTest);
#include "tst_appstoreconnection.moc"

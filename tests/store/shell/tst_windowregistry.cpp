// The window registry: registration and the current window, where a request
// to show a session goes, and the session kept for the next window; the
// notification router's held taps.

#include "store/ScriptedSource.h"
#include "store/notify/NotificationRouter.h"
#include "store/shell/WindowRegistry.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

// The route_data() table and QFETCH pass this enum through Qt's metatype system. The macro
// specialises a Qt template, so it has to stay outside any namespace and spell the type in full.
Q_DECLARE_METATYPE(halvery::WindowRegistry::ShowRoute)

class WindowRegistryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registration()
    {
        WindowRegistry registry;
        ShellState first, second;
        // Set before any window is added, so each add() below shows whether that window takes it.
        registry.pendingSession = SessionKey { "srv", "S" };
        first.select(QStringLiteral("own"), QStringLiteral("srv"));
        registry.add(&first);
        // A window with its own selection leaves the pending session.
        QCOMPARE(registry.pendingSession, std::optional<SessionKey>(SessionKey { "srv", "S" }));
        QCOMPARE(registry.current(), &first);
        // Adding a window a second time leaves a single entry and does not disturb the current
        // one.
        registry.add(&first);
        QCOMPARE(registry.windows().size(), 1);
        // A window opened for a session of its own does not take it either.
        ShellState presenting;
        // The window has no selection, so only the false argument keeps it from taking the pending
        // session.
        registry.add(&presenting, false);
        QVERIFY(registry.pendingSession);
        QVERIFY(!presenting.selectedID());
        // An empty window added with the default argument takes the pending session, which is then
        // cleared so that no later window opens it too. Adding it does not move the current window
        // away from the first.
        registry.add(&second);
        QVERIFY(!registry.pendingSession);
        QCOMPARE(second.selectedKey(), std::optional<SessionKey>(SessionKey { "srv", "S" }));
        QCOMPARE(registry.current(), &first);
    }

    void route_data()
    {
        QTest::addColumn<int>("windows");
        QTest::addColumn<QString>("session");
        QTest::addColumn<WindowRegistry::ShowRoute>("route");
        QTest::newRow("no window") << 0 << "S" << WindowRegistry::ShowRoute::nextWindow;
        QTest::newRow("shown in a background window") << 2 << "shown" << WindowRegistry::ShowRoute::existingWindow;
        QTest::newRow("not shown") << 2 << "S" << WindowRegistry::ShowRoute::currentWindow;
    }
    void route()
    {
        // The session is both the id to look for and part of the expected key: "shown" is on
        // screen in the background window, while "S" is in neither window.
        QFETCH(int, windows);
        QFETCH(QString, session);
        QFETCH(WindowRegistry::ShowRoute, route);
        StoreFixture f;
        ShellState current, background;
        int raised = 0;
        // Counts raises, so the cases can tell a window brought forward from one that only had its
        // selection changed.
        background.bringToFront = [&raised] { ++raised; };
        if (windows > 0) {
            // The first window added becomes the current one, so this order decides which of the
            // two a session shown nowhere goes to.
            f.windows.add(&current);
            f.windows.add(&background);
            f.store->select(QStringLiteral("shown"), background);
            f.store->select(QStringLiteral("mine"), current);
        }
        const SessionKey key { "srv", session };
        QCOMPARE(f.windows.route(key, *f.store), route);
        switch (route) {
        case WindowRegistry::ShowRoute::nextWindow: {
            QCOMPARE(f.windows.pendingSession, std::optional<SessionKey>(key));
            // Only the latest request waits.
            const SessionKey later { "srv", "T" };
            // The second request replaces the first instead of queueing behind it: S waits, then T
            // overwrites it, and the next window opens T.
            f.windows.route(later, *f.store);
            ShellState next;
            f.windows.add(&next);
            QCOMPARE(next.selectedKey(), std::optional<SessionKey>(later));
            break;
        }
        // The window already showing the session is raised once, and the current window keeps
        // "mine".
        case WindowRegistry::ShowRoute::existingWindow:
            QCOMPARE(raised, 1);
            QCOMPARE(current.selectedID(), std::optional<QString>("mine"));
            break;
        // The current window changes its selection from "mine" to S without anything being raised.
        case WindowRegistry::ShowRoute::currentWindow:
            QCOMPARE(current.selectedKey(), std::optional<SessionKey>(key));
            QCOMPARE(raised, 0);
            break;
        }
    }

    void closingTheCurrentOfThree()
    {
        // Declared before the windows, so it outlives them: locals are destroyed in reverse order,
        // and a window leaves the registry when it is destroyed.
        WindowRegistry registry;
        ShellState a, b, c;
        registry.add(&a);
        registry.add(&b);
        registry.add(&c);
        // Without this call the first window added would be current, and removing the middle one
        // would not test the handover.
        registry.setCurrent(&b);
        registry.remove(&b);
        QCOMPARE(registry.current(), &c);
        ShellState stranger;
        // Removing a window that was never added changes neither the current window nor the list.
        registry.remove(&stranger);
        QCOMPARE(registry.current(), &c);
        QCOMPARE(registry.windows().size(), 2);
        // With the last entry gone the handover goes back to the one window left, and after that
        // to null.
        registry.remove(&c);
        QCOMPARE(registry.current(), &a);
        registry.remove(&a);
        QCOMPARE(registry.current(), nullptr);
        // A destroyed window leaves by itself.
        {
            ShellState brief;
            registry.add(&brief);
            QCOMPARE(registry.current(), &brief);
        }
        QVERIFY(registry.windows().isEmpty());
        QCOMPARE(registry.current(), nullptr);
    }

    void lookups()
    {
        WindowRegistry registry;
        ShellState first, second, byDefault;
        // Two windows show the same session, which gives window() a duplicate to choose from and
        // shownSessionIDs() one to exclude.
        first.select(QStringLiteral("S"), QStringLiteral("A"));
        second.select(QStringLiteral("S"), QStringLiteral("A"));
        byDefault.setDefaultServerID(QStringLiteral("B"));
        // Selected without a server, so B is known only through the window's default server.
        byDefault.select(QStringLiteral("T"), std::nullopt);
        for (ShellState *w : { &first, &second, &byDefault })
            registry.add(w);
        // The first window is both the earliest added and the current one here, and it wins over
        // its duplicate.
        QCOMPARE(registry.window(SessionKey { "A", "S" }), &first);
        // The default server finds the window, but it shows nothing of B.
        QCOMPARE(registry.window(SessionKey { "B", "T" }), &byDefault);
        QVERIFY(registry.shownSessionIDs(QStringLiteral("B")).isEmpty());
        // Leaving out the first window still yields S, because the second shows it as well.
        QCOMPARE(registry.shownSessionIDs(QStringLiteral("A"), &first), QSet<QString> { "S" });
        // The current window has T selected, yet no id is reported for B, since the selection
        // itself names no server. The window below names A and so does report its session.
        registry.setCurrent(&byDefault);
        QCOMPARE(registry.currentSessionID(QStringLiteral("B")), std::nullopt);
        registry.setCurrent(&second);
        QCOMPARE(registry.currentSessionID(QStringLiteral("A")), std::optional<QString>("S"));
    }

    void heldNotificationTaps()
    {
        NotificationRouter router;
        QList<SessionKey> opened;
        // The tap comes before any open callback is set, so the router has to hold it or it would
        // be lost.
        router.didReceive({ { QStringLiteral("serverId"), QStringLiteral("server-2") },
            { QStringLiteral("sessionId"), QStringLiteral("S") } });
        QVERIFY(router.hasPendingSession());
        const auto open = [&opened](const SessionKey &key) { opened.append(key); };
        router.setOpenSession(open);
        // No entry can be resolved yet: still held.
        QVERIFY(router.hasPendingSession());
        // Turns the server id carried by the notification into the entry id used in session keys;
        // an id it does not know gives nullopt.
        router.serverEntryID = [](const QString &serverID) -> std::optional<QString> {
            return serverID == QLatin1String("server-2") ? std::optional<QString>("entry-2") : std::nullopt;
        };
        router.firstEntryID = [] { return std::optional<QString>("entry-1"); };
        // Setting the callback again retries the held tap. Now server-2 resolves to entry-2, and S
        // is opened exactly once.
        router.setOpenSession(open);
        QCOMPARE(opened, (QList<SessionKey> { SessionKey { "entry-2", "S" } }));
        // With the callback in place the tap is opened during the call. "unknown" has no entry, so
        // the key falls back to the first one, entry-1.
        router.didReceive({ { QStringLiteral("serverId"), QStringLiteral("unknown") },
            { QStringLiteral("sessionId"), QStringLiteral("T") } });
        QCOMPARE(opened.last(), (SessionKey { "entry-1", "T" }));
    }
};

HALVERY_TEST(WindowRegistryTest);

#include "tst_windowregistry.moc"

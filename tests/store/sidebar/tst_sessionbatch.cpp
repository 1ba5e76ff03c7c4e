// The window's multi-selection and the sessions a command acts on: toggle
// and range picks, row clicks, batch targets, the selection moving away
// before a batch archive, stepping through every server's rows, and ending
// an inline rename.

#include "SidebarSamples.h"
#include "store/ScriptedSource.h"
#include "store/hub/ServerConnection.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/sidebar/SessionBatchActions.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarStepping.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;
using namespace halvery::test::sidebar;

namespace {

using MenuKind = SessionMenuEntry::Kind;
// Base time for the sample sessions. The tests subtract 1 or 1000 per session from it, steps a
// double still holds exactly at this size, so no two sessions of one list tie.
constexpr double kT = 1'700'000'000'000.0;

// The default server matches the one in sel(), so a clicked key and an expected selection agree
// unless a test names another server.
SessionKey key(const QString &id, const QString &server = QStringLiteral("srv"))
{
    return { server, id };
}

// Takes the server last so that it can be left out, while the aggregate wants it first.
// Comparisons cover the order of the ids too, not just which ones are picked.
SessionSelection sel(const QStringList &ids, const QString &anchor, const QString &server = QStringLiteral("srv"))
{
    return { server, ids, anchor };
}

// Sessions a1 a2 a3 in /a and b1 b2 in /b, listed newest first in that order.
QList<SessionInfo> fiveSessions()
{
    QList<SessionInfo> out;
    const QStringList ids { "a1", "a2", "a3", "b1", "b2" };
    // The folder follows from the first letter of the id and the time falls by 1000 per step: a1
    // gets kT, b1 (index 3) gets kT - 3000 and b2 gets kT - 4000.
    for (qsizetype i = 0; i < ids.size(); ++i)
        out.append(live(ids[i], ids[i].startsWith(u'a') ? QStringLiteral("/a") : QStringLiteral("/b"), kT - i * 1000));
    return out;
}

// One online store with two windows on it. The second window is there so that tests can have a
// session shown elsewhere while the first window acts.
struct BatchFixture
{
    // Both windows are registered before the store starts, and the session list is sent only once
    // the store is online. The drain at the end matters because tests select and look up sessions
    // straight after construction.
    explicit BatchFixture(const QList<SessionInfo> &sessions = fiveSessions())
    {
        f.windows.add(&window);
        f.windows.add(&other);
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { sessions } });
        f.drain();
    }
    // Selects through the store, not through a row click, so a test can set up what a window shows
    // without going through the click rules under test.
    void show(const QString &id, ShellState &w) { f.store->select(id, w); }
    // Gives an empty optional for an id the store does not hold. Callers that dereference the
    // result must stick to ids from the fixture's list.
    std::optional<SessionInfo> info(const QString &id) const { return f.store->session(id); }

    StoreFixture f;
    // Must stay declared above the two windows, whose initialisers take its address; members are
    // built in declaration order.
    PaneModeMemory memory;
    ShellState window { &memory, 300 };
    ShellState other { &memory, 300 };
};

// Keeps the order of the sessions, so comparisons against it also check the order of batch targets
// and partitions.
QStringList idsOf(const QList<SessionInfo> &sessions)
{
    QStringList out;
    for (const SessionInfo &s : sessions)
        out.append(s.id);
    return out;
}

} // namespace

// Each test builds its own selections, fixture or stores, so no picked or shown session carries
// over from one test to the next.
class SessionBatchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Works on a bare selection value with no store or window, following one value through a chain
    // of toggles. Each step relies on the result of the one before.
    void toggle()
    {
        SessionSelection s;
        s.toggle(key("a"));
        QCOMPARE(s, sel({ "a" }, "a"));
        s.toggle(key("b"));
        QCOMPARE(s, sel({ "a", "b" }, "b"));
        s.toggle(key("b")); // the anchor leaves: the last id left anchors
        QCOMPARE(s, sel({ "a" }, "a"));
        // Dropping the last id has to leave a value equal to a default one, not an empty list that
        // still remembers its server or anchor.
        s.toggle(key("a"));
        QCOMPARE(s, SessionSelection {});
        // Starts from two picked ids, so the result shows that both are dropped: a selection holds
        // ids of one server only.
        s = sel({ "a", "b" }, "b");
        s.toggle(key("c", "other")); // another server starts over
        QCOMPARE(s, sel({ "c" }, "c", "other"));
    }

    // The range always runs between the anchor and the clicked row in visible order, and the
    // anchor itself does not move.
    void extend()
    {
        const QStringList order { "a", "b", "c", "d", "e" };
        // The earlier pick e lies outside b to d and is dropped, so extending replaces the old
        // picks and does not add to them.
        SessionSelection down = sel({ "b", "e" }, "b");
        down.extend(key("d"), order);
        QCOMPARE(down, sel({ "b", "c", "d" }, "b"));
        // Here the click is above the anchor. The ids still come out in row order, b c d, with d
        // kept as the anchor.
        SessionSelection up = sel({ "d" }, "d");
        up.extend(key("b"), order);
        QCOMPARE(up, sel({ "b", "c", "d" }, "d"));
        SessionSelection hidden = sel({ "x" }, "x"); // anchor not visible: start over
        hidden.extend(key("c"), order);
        QCOMPARE(hidden, sel({ "c" }, "c"));
    }

    // One window goes through a series of clicks, each starting from the selection the previous
    // one left. The last argument is the visible row order; only the extend click needs it, so the
    // others pass an empty list.
    void clicks()
    {
        BatchFixture x;
        clickSidebarRow(key("a1"), SidebarClickKind::select, *x.f.store, x.window, {});
        QCOMPARE(x.window.selectedID(), std::optional<QString>("a1"));
        // The first Ctrl-click picks the shown session and the clicked one.
        clickSidebarRow(key("a3"), SidebarClickKind::toggle, *x.f.store, x.window, {});
        // The row between them, a2, is not picked: a toggle adds single rows and never a range.
        // The clicked row becomes both the anchor and the shown session.
        QCOMPARE(x.window.sessionSelection(), sel({ "a1", "a3" }, "a3"));
        QCOMPARE(x.window.selectedID(), std::optional<QString>("a3"));
        // Toggling the shown one off shows the last one left.
        clickSidebarRow(key("a3"), SidebarClickKind::toggle, *x.f.store, x.window, {});
        QCOMPARE(x.window.sessionSelection(), sel({ "a1" }, "a1"));
        QCOMPARE(x.window.selectedID(), std::optional<QString>("a1"));
        // The anchor is a1, left over from the toggle above. The range crosses from folder /a into
        // /b and ends at b1, so b2 stays out.
        clickSidebarRow(key("b1"), SidebarClickKind::extend, *x.f.store, x.window, { "a1", "a2", "a3", "b1", "b2" });
        QCOMPARE(x.window.sessionSelection(), sel({ "a1", "a2", "a3", "b1" }, "a1"));
        // The only picked id toggled off: nothing shown.
        clickSidebarRow(key("b2"), SidebarClickKind::select, *x.f.store, x.window, {});
        clickSidebarRow(key("b2"), SidebarClickKind::toggle, *x.f.store, x.window, {});
        QCOMPARE(x.window.sessionSelection(), SessionSelection {});
        QCOMPARE(x.window.selectedID(), std::nullopt);

        // With several modifiers held, Alt wins over Control and Control wins over Shift. Checking
        // them in another order would turn Ctrl+Shift into a range pick.
        QCOMPARE(sidebarClickKind(Qt::AltModifier | Qt::ControlModifier), SidebarClickKind::openWindow);
        QCOMPARE(sidebarClickKind(Qt::ControlModifier | Qt::ShiftModifier), SidebarClickKind::toggle);
        QCOMPARE(sidebarClickKind(Qt::ShiftModifier), SidebarClickKind::extend);
        QCOMPARE(sidebarClickKind(Qt::NoModifier), SidebarClickKind::select);
    }

    void targets()
    {
        BatchFixture x;
        // Showing a1 first is what makes it part of the batch: the first toggle picks the shown
        // session along with a2, and the second adds a3.
        x.show("a1", x.window);
        clickSidebarRow(key("a2"), SidebarClickKind::toggle, *x.f.store, x.window, {});
        clickSidebarRow(key("a3"), SidebarClickKind::toggle, *x.f.store, x.window, {});
        const SessionMenuEntry remove = SessionMenuEntry::of(MenuKind::remove);
        // A menu on a picked row acts on all three; on another row, on it alone.
        QCOMPARE(idsOf(batchTargets(remove, *x.f.store, x.window, x.info("a2"))), QStringList({ "a1", "a2", "a3" }));
        QCOMPARE(idsOf(batchTargets(remove, *x.f.store, x.window, x.info("b1"))), QStringList { "b1" });
        // A command that comes with no row falls back to the window's picked sessions.
        QCOMPARE(idsOf(batchTargets(remove, *x.f.store, x.window, std::nullopt)), QStringList({ "a1", "a2", "a3" }));
        // Going offline makes the store read-only. Removing then gets no targets at all, while
        // copying, which stays allowed when read-only, still gets the three picked sessions.
        x.f.goOffline();
        QVERIFY(x.f.store->isReadOnly());
        QVERIFY(batchTargets(remove, *x.f.store, x.window, x.info("a2")).isEmpty());
        QCOMPARE(batchTargets(SessionMenuEntry::copy({}), *x.f.store, x.window, x.info("a2")).size(), 3);
    }

    // The rows follow the order in which a replacement is looked for: a session shown earlier in
    // the same folder, one shown earlier in any folder, the next row, the previous row, then none.
    void archiveMovesSelection_data()
    {
        QTest::addColumn<QStringList>("shownBefore"); // in this window, oldest first; the last stays shown
        QTest::addColumn<QString>("elsewhere"); // shown by the other window, or empty
        QTest::addColumn<QStringList>("archiving");
        QTest::addColumn<QString>("target"); // empty: none
        // b1 was shown more recently than a3, yet a3 wins because it shares folder /a with the
        // archived a1.
        QTest::newRow("same folder first")
            << QStringList { "a3", "b1", "a1" } << "" << QStringList { "a1", "a2" } << "a3";
        // With the whole of /a leaving, the search falls back to b1, which this window showed
        // before.
        QTest::newRow("any folder") << QStringList { "b1", "a1" } << "" << QStringList { "a1", "a2", "a3" } << "b1";
        // There is no earlier session to return to, and the row right after a1 is being archived
        // too, so the search goes on to a3.
        QTest::newRow("next row") << QStringList { "a1" } << "" << QStringList { "a1", "a2" } << "a3";
        // The sidebar shows /b first (its live sessions are older), /a last.
        QTest::newRow("previous row") << QStringList { "a3" } << "" << QStringList { "a2", "a3" } << "a1";
        QTest::newRow("none") << QStringList { "a1" } << "" << QStringList { "a1", "a2", "a3", "b1", "b2" } << "";
        // a3 is the only session left in /a, but the other window shows it, so this window goes
        // back to b1.
        QTest::newRow("other window skipped")
            << QStringList { "b1", "a1" } << "a3" << QStringList { "a1", "a2" } << "b1";
    }
    void archiveMovesSelection()
    {
        QFETCH(QStringList, shownBefore);
        QFETCH(QString, elsewhere);
        QFETCH(QStringList, archiving);
        QFETCH(QString, target);
        BatchFixture x;
        if (!elsewhere.isEmpty())
            x.show(elsewhere, x.other);
        // Selecting the ids one after another builds up the window's history; the last one is what
        // it shows when the archive starts.
        for (const QString &id : shownBefore)
            x.show(id, x.window);
        QList<SessionInfo> sessions;
        for (const QString &id : archiving)
            sessions.append(*x.info(id));
        // The selection moves at once, before the first request is answered.
        archiveSessions(sessions, x.f.store.get(), &x.window);
        // Checked before any drain, so a selection that waited for the server's answer would fail
        // here.
        QCOMPARE(x.window.selectedID(), target.isEmpty() ? std::nullopt : std::optional<QString>(target));
        // Lets the work still pending run while the fixture's store and windows are alive.
        x.f.drain();
    }

    // The shown session is not in the archived batch, so the window must stay on it and lose only
    // the archived ids from its selection.
    void archiveKeepsAnUnpickedShownSession()
    {
        BatchFixture x;
        x.show("b1", x.window);
        clickSidebarRow(key("a1"), SidebarClickKind::toggle, *x.f.store, x.window, {});
        clickSidebarRow(key("b1"), SidebarClickKind::select, *x.f.store, x.window, {});
        // Set directly because a toggle click would also change the shown session, and b1 has to
        // stay shown while a1 and a2 are picked.
        x.window.setSessionSelection(sel({ "b1", "a1", "a2" }, "b1"));
        archiveSessions({ *x.info("a1"), *x.info("a2") }, x.f.store.get(), &x.window);
        QCOMPARE(x.window.selectedID(), std::optional<QString>("b1"));
        QCOMPARE(x.window.sessionSelection(), sel({ "b1" }, "b1"));
        x.f.drain();
    }

    void stepping()
    {
        // Two servers: the first with a1 a2, the second with c1 c2 in /c.
        QTemporaryDir dir;
        VirtualClock clock;
        WindowRegistry windows;
        Preferences prefs(dir.filePath(QStringLiteral("prefs.json")));
        // Holds the connections through pointers, so the raw pointers in the list below stay valid
        // when this vector grows. Declared after the clock, registry and preferences its stores
        // are given, so it is destroyed before them.
        std::vector<std::unique_ptr<ServerConnection>> owned;
        QList<ServerConnection *> connections;
        auto add = [&](const QString &id, const QList<SessionInfo> &sessions) {
            auto source = std::make_unique<ScriptedSource>();
            // Taken before the source is moved into the connection. The object itself stays put,
            // so both the store and this pointer can go on using it.
            ScriptedSource *raw = source.get();
            // The entry id becomes the server part of the session keys, as in { "two", "c2" }. It
            // also names the snapshot file, which keeps the two stores apart.
            AppStore::Config config;
            config.entryID = id;
            auto store = std::make_unique<AppStore>(
                *raw, SnapshotCache(dir.filePath(QStringLiteral("snap-") + id)), windows, prefs, clock, config);
            store->start();
            raw->setState(ConnectionState::online());
            raw->yield(ServerToApp { ServerToApp::Sessions { sessions } });
            owned.push_back(std::make_unique<ServerConnection>(
                ServerEntry { id, id, QUrl() }, std::move(source), std::move(store)));
            connections.append(owned.back().get());
        };
        // Both servers use the same times, so the order a1 a2 c1 c2 comes from the order of the
        // connections and not from a sort across servers.
        add(QStringLiteral("one"), { live("a1", "/a", kT), live("a2", "/a", kT - 1) });
        add(QStringLiteral("two"), { live("c1", "/c", kT), live("c2", "/c", kT - 1) });
        // These stores are built without the fixture and its drain, so the event loop is run by
        // hand to let both session lists arrive.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        PaneModeMemory memory;
        ShellState window(&memory, 300);
        ShellState other(&memory, 300);
        windows.add(&window);
        windows.add(&other);
        using namespace SidebarStepping;

        QCOMPARE(sidebarVisibleKeys(connections, QString(), {}).size(), 4);
        // Nothing shown: forward takes the first, backward (wrapping) the last.
        QCOMPARE(stepSidebarSelection(connections, window, -1, {}, true), std::optional(SessionKey { "two", "c2" }));
        // The step not only returns the key but also selects the session in the window; the next
        // step starts from there.
        QCOMPARE(window.selectedID(), std::optional<QString>("c2"));
        // Wraps from the last to the first.
        QCOMPARE(stepSidebarSelection(connections, window, 1, {}, true), std::optional(SessionKey { "one", "a1" }));
        // A session the other window shows on the same server is skipped.
        connections[0]->store().select(QStringLiteral("a2"), other);
        // Forward from a1 would reach a2, but the other window has it, so the step crosses to the
        // next server and lands on c1.
        QCOMPARE(stepSidebarSelection(connections, window, 1, {}, true), std::optional(SessionKey { "two", "c1" }));
        // A folded server is not reachable; a folded folder of a later server neither.
        const QSet<QString> folded { SidebarCollapse::kServer + "two" };
        // The window still shows c1, whose server is now folded. The only rows left are a1 and a2,
        // and the other window has a2.
        QCOMPARE(stepSidebarSelection(connections, window, 1, folded, true), std::optional(SessionKey { "one", "a1" }));
        // The folded key carries the server id in front of the folder part, so it hides /c on this
        // server only.
        const QSet<QString> folder { QStringLiteral("two/") + SidebarCollapse::kFolder + "/c" };
        QCOMPARE(sidebarVisibleKeys(connections, QString(), folder),
            (QList<SessionKey> { { "one", "a1" }, { "one", "a2" } }));
        QVERIFY(!stepSidebarSelection({}, window, 1, {}, true));

        // The live and ended sessions are interleaved on purpose: each group has to keep its own
        // input order.
        const Partition parts = partition({ live("l", "/a"), ended("e", "/a"), live("m", "/a") });
        QCOMPARE(idsOf(parts.live), QStringList({ "l", "m" }));
        QCOMPARE(idsOf(parts.ended), QStringList { "e" });
        QVERIFY(partition({}).live.isEmpty());
    }

    void renaming()
    {
        BatchFixture x;
        x.show("a1", x.window);
        // Committing while renaming nothing leaves the text; cancelling empties it.
        x.window.setRenameText(QStringLiteral("typed"));
        x.window.commitRenaming(*x.f.store);
        QCOMPARE(x.window.renameText(), QStringLiteral("typed"));
        x.window.cancelRenaming(x.f.store.get());
        QCOMPARE(x.window.renameText(), QString());

        // The tests below compare against this starting count, since selecting the session may
        // already have asked for focus.
        const qint64 focus = x.f.store->state("a1").editorFocusRequest();
        // Cleaning trims the ends and joins inner runs of spaces, which gives "Title a1", the
        // title the session already has.
        x.window.setRenameText(QStringLiteral("  Title   a1 "));
        x.window.setRenamingSessionID(QStringLiteral("a1"));
        auto renames = [&] { return x.f.source.sentOf<AppToServer::SessionRename>().size(); };
        const qsizetype sent = renames();
        x.window.commitRenaming(*x.f.store); // cleans to the current title: nothing sent
        QCOMPARE(renames(), sent);
        // Renaming ends even when no request goes out, or the row would stay in its edit state.
        QCOMPARE(x.window.renamingSessionID(), std::nullopt);
        // The focus request shows up only after the event loop has run, so the count is read after
        // the drain.
        x.f.drain();
        QCOMPARE(x.f.store->state("a1").editorFocusRequest(), focus + 1);

        x.window.setRenameText(QStringLiteral("New  name"));
        x.window.setRenamingSessionID(QStringLiteral("a1"));
        x.window.commitRenaming(*x.f.store);
        QCOMPARE(renames(), sent + 1);

        x.window.setRenamingSessionID(QStringLiteral("a1"));
        x.window.cancelRenaming(nullptr); // no store: the focus stays
        x.f.drain();
        // The two extra requests come from the two commits; cancelling without a store added none.
        QCOMPARE(x.f.store->state("a1").editorFocusRequest(), focus + 2);
    }
};

// The class has Q_OBJECT inside a .cpp file, so the generated .moc has to be included below, after
// the full class definition.
HALVERY_TEST(SessionBatchTest);

#include "tst_sessionbatch.moc"

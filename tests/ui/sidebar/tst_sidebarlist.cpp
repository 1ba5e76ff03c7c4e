// The sidebar column over two in-memory servers: rendered ids, folds,
// paging, clicks with modifiers, drag reordering, the key table, focus,
// empty texts, search hits, accessible rows, redraw dates, sliding rows and
// renders in both looks.

#include "SidebarListFixture.h"
#include "net/api/ServerClient.h"
#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/session/CacheClock.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SessionBadgeHold.h"
#include "store/shell/window/SessionSearchModel.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/sidebar/SidebarLayout.h"
#include "support/RenderChecks.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"
#include "ui/sidebar/SearchResultsList.h"
#include "ui/sidebar/SidebarColumn.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/status/StatusBadge.h"
#include "ui/status/WorkingIndicator.h"
#include "ui/theme/AppPalette.h"

#include "ui/sidebar/SidebarListView.h"
#include <QtWidgets/QLineEdit>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtGui/QAccessible>
#include <QtGui/QHelpEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QPaintEvent>
#include <QtGui/QTextLayout>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolTip>

#include <algorithm>

using namespace halvery;
using namespace halvery::test;

namespace {

// Row ids and fold keys are built from the folder's path: "header:" plus the path is a folder's
// row, "folder:" plus the path its fold key, and the "archived:" and "routines:" keys end in it
// too. Sessions and expected strings therefore have to use the same constant.
const QString kProj = QStringLiteral("/home/u/proj");
const QString kOther = QStringLiteral("/home/u/other");

// Two servers: "one" with a, b, c in proj and d in other; "two" with x, y in proj.
struct ColumnFixture : SidebarListFixture
{
    // Both servers are fed before the column is built, and the closing rebuildNow lays the rows
    // out, so a test can read ids and rectangles without draining first. The third argument falls
    // from 3000 to 1000 for a, b and c, which gives them that order within proj.
    ColumnFixture()
    {
        feed(0,
            { session("a", kProj, 3000), session("b", kProj, 2000), session("c", kProj, 1000),
                session("d", kOther, 500) });
        feed(1, { session("x", kProj), session("y", kProj) });
        // The column runs on the fixture's clock, so what it times (the pulse, the number badges,
        // the redraw dates) moves only when a test advances that clock.
        column = std::make_unique<SidebarColumn>(*hub, shell, nullptr, &f.clock);
        column->resize(300, 700);
        column->show();
        list()->rebuildNow();
    }
    SidebarListView *list() const { return column->list(); }
    // Reads the laid-out rows, not what is painted. A change to folds or sessions shows here once
    // the list has rebuilt, so callers drain or call rebuildNow between the change and the
    // question.
    QStringList ids() const
    {
        QStringList out;
        for (const SidebarListRow &r : list()->rows().rows)
            out.append(r.id);
        return out;
    }
    void click(const QString &rowID, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton)
    {
        // An id without a laid-out row gives an empty rectangle, which fails here with the id as
        // the message instead of sending a click to some unrelated point.
        const QRect r = list()->rowRect(rowID);
        QVERIFY2(!r.isEmpty(), qPrintable(rowID));
        // The point is counted from the row's left edge, so it doesn't depend on the column's
        // width. Where a click lands matters, since some rows hold more than one target: a session
        // row has an archive button, a routine row a fold button and a paging row up to two
        // buttons.
        QTest::mouseClick(list()->viewport(), button, mods, QPoint(r.left() + 40, r.center().y()));
        // The drain runs whatever the click queued, and the rebuild then lays the result out at
        // once. In the other order the rows could still be those from before the click.
        f.drain();
        list()->rebuildNow();
    }
    // Sends the key straight to the list, so no window needs to be active. The result is the
    // event's accepted flag: Qt hands an ignored key on to the parent widgets, so false means that
    // neither the list nor a widget around it took the key.
    bool key(int k, Qt::KeyboardModifiers mods = {})
    {
        QKeyEvent press(QEvent::KeyPress, k, mods);
        QApplication::sendEvent(list(), &press);
        f.drain();
        return press.isAccepted();
    }
    // Returns what has been sent of one message type since the fixture was made. The count grows
    // over a test, so the checks compare running totals: 1 after the first reorder, still 1 after
    // refused drops, 2 after the next one that is accepted.
    template <class T> QList<T> sent(int i) const { return f.made[i].probe->sentOf<T>(); }

    // Belongs to the derived struct, so it is destroyed before the base's hub, shell and clock,
    // which it was built on.
    std::unique_ptr<SidebarColumn> column;
};

// The list's accessible child whose identifier (or, without one, name) is `key`.
QAccessibleInterface *element(QAccessibleInterface *list, const QString &key, const QString &name = QString())
{
    // An empty key or name matches anything, the name is looked for as a part of the label, and
    // the first match in child order wins. For a folder both servers have, that is the first
    // server's element. Null means that no child fits.
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface *c = list->child(i);
        if ((key.isEmpty() || c->text(QAccessible::UserText) == key)
            && (name.isEmpty() || c->text(QAccessible::Name).contains(name)))
            return c;
    }
    return nullptr;
}

// Searches the conversations of the fixture's first server ("Studio") for
// "sync" through `answering` and waits until the search has ended. The client
// returned lives as long as the test needs the results.
std::shared_ptr<ServerClient> searchConversations(SidebarListFixture &c, const TestSessionServer &answering)
{
    // Two clocks are at work here: the client talks real HTTP to the loopback server on the system
    // clock, while the wait before the search starts runs on the fixture's clock.
    auto client = ServerClient::createDirect(answering.baseUrl(), 15'000, 300'000, {}, Clock::system());
    c.shell.setSidebarSearchScope(SidebarSearchScope::conversations);
    c.shell.setSidebarQuery(QStringLiteral("sync"));
    AppStore *store = &c.store(0);
    // The target's id "one" ties each answer to the fixture's first server. The lookup then turns
    // a "sessionId" from the answer into the stored session, which is where a result's title and
    // folder come from, as the answer has neither. The lookup can run after this function has
    // returned, so it holds a copy of the store's address, not a reference to the local pointer.
    c.shell.sessionSearch().update(QStringLiteral("sync"),
        { { QStringLiteral("one"), QStringLiteral("Studio"), client } },
        [store](const SessionKey &key) { return store->session(key.session); });
    // The model counts as searching from the moment of update, but sends nothing until its
    // debounce time has passed on the fixture's clock. Without this step the wait below would run
    // into its time limit.
    c.f.clock.advance(1000);
    // A null result tells of a search that never ended. QVERIFY can't be used here, since it
    // returns without a value, so each caller verifies the returned client instead.
    if (!TestSessionServer::waitFor([&] { return !c.shell.sessionSearch().isSearching(); }))
        return nullptr;
    c.f.drain();
    return client;
}

} // namespace

// A slot ending in "_data" supplies the rows for the slot of the same name. Each test makes its
// own fixtures, so no fold, selection or clock position carries over into the next. LookFixture is
// declared first in each of them and is therefore destroyed last, after the widgets that were
// drawn with it.
class TestSidebarList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsOfLaterServersArePrefixed()
    {
        LookFixture look;
        ColumnFixture c;
        const QStringList ids = c.ids();
        // The first server's rows have bare ids and a later server's rows get its entry id and a
        // slash in front. Both servers have a folder /home/u/proj, so without the prefix two rows
        // would share the id "header:/home/u/proj". Server headers already contain the entry id
        // and need no prefix.
        QCOMPARE(ids.first(), QStringLiteral("server:one"));
        QVERIFY(ids.contains(QStringLiteral("header:") + kProj));
        QVERIFY(ids.contains(QStringLiteral("a")));
        QVERIFY(ids.contains(QStringLiteral("server:two")));
        QVERIFY(ids.contains(QStringLiteral("two/header:") + kProj));
        QVERIFY(ids.contains(QStringLiteral("two/x")));
        // This goes the other way, from a session's key to its row id: "two" and "y" give "two/y".
        // A key whose server isn't in the list gives no id, even though a session y exists
        // elsewhere, and neither does an id that no session of that server has.
        QCOMPARE(c.list()->renderedRowID(SessionKey { QStringLiteral("two"), QStringLiteral("y") }),
            std::optional<QString>(QStringLiteral("two/y")));
        QCOMPARE(c.list()->renderedRowID(SessionKey { QStringLiteral("gone"), QStringLiteral("y") }), std::nullopt);
        QCOMPARE(
            c.list()->renderedRowID(SessionKey { QStringLiteral("one"), QStringLiteral("routine:r") }), std::nullopt);
    }

    // Two servers of one name read apart: the relayed one says so, the direct
    // one names its host, and its port as well where another of that name
    // runs on the same computer; a name of its own gets nothing added.
    void sameNamedServersAreToldApart()
    {
        LookFixture look;
        HubFixture f;
        // "Studio" and "studio" count as one name, as do "Twin" and "twin" below: the comparison
        // ignores case, while each title keeps its own spelling.
        ServerEntry direct = HubFixture::entry(
            QStringLiteral("one"), QStringLiteral("http://studio.lan:13220"), QStringLiteral("Studio"));
        ServerEntry relayed = HubFixture::entry(
            QStringLiteral("two"), QStringLiteral("http://two.example:13220"), QStringLiteral("studio"));
        relayed.relay = HubFixture::route(QStringLiteral("room"));
        ServerEntry other = HubFixture::entry(
            QStringLiteral("three"), QStringLiteral("http://three.example:13220"), QStringLiteral("Laptop"));
        ServerEntry twin = HubFixture::entry(
            QStringLiteral("four"), QStringLiteral("http://127.0.0.1:13220"), QStringLiteral("Twin"));
        // This entry has the host of the one before and another port, so the host alone would
        // leave the two alike and both titles need the port. The next entry has the port 13220
        // again but the host [::1], so its host is enough.
        ServerEntry twinToo = HubFixture::entry(
            QStringLiteral("five"), QStringLiteral("http://127.0.0.1:13020"), QStringLiteral("Twin"));
        ServerEntry twinElsewhere
            = HubFixture::entry(QStringLiteral("six"), QStringLiteral("http://[::1]:13220"), QStringLiteral("twin"));
        f.storeList({ direct, relayed, other, twin, twinToo, twinElsewhere });
        ServerHub &hub = f.build();
        PaneModeMemory memory;
        ShellState shell { &memory, 300, &f.clock };
        QStringList titles;
        // The rows are built directly, without a widget, as the titles are decided in the row
        // model. Only the server headers are collected, in the order of the stored list.
        for (const SidebarListRow &row : SidebarListRows::build(hub.connections(), shell, hub.sidebarFolds(), 0).rows) {
            if (row.kind == SidebarListRow::Kind::serverHeader)
                titles.append(row.title);
        }
        QCOMPARE(titles,
            (QStringList { "Studio · studio.lan", "studio · relay", "Laptop", "Twin · 127.0.0.1:13220",
                "Twin · 127.0.0.1:13020", "twin · [::1]" }));
    }

    void foldsToggleScopedKeys()
    {
        LookFixture look;
        ColumnFixture c;
        SidebarFoldStore &folds = c.hub->sidebarFolds();
        // Clicking "two/header:/home/u/proj" stores "two/folder:/home/u/proj", and the folder of
        // the same path on the first server stays open until its own header is clicked. A
        // "folder:" or "server:" key in the store means folded away; the keys that start with
        // "open:" work the other way round and mean unfolded.
        c.click(QStringLiteral("two/header:") + kProj);
        QVERIFY(folds.contains(QStringLiteral("two/folder:") + kProj));
        QVERIFY(!c.ids().contains(QStringLiteral("two/x")));
        c.click(QStringLiteral("header:") + kProj);
        QVERIFY(folds.contains(QStringLiteral("folder:") + kProj));
        QVERIFY(!c.ids().contains(QStringLiteral("a")));
        // The server fold key is never prefixed, and hides the whole section.
        c.click(QStringLiteral("server:two"));
        QVERIFY(folds.contains(QStringLiteral("server:two")));
        // The filter looks for "two/" anywhere in an id. "server:two" has no slash after the name,
        // so the header isn't counted and can stay while the rows under it are gone.
        QCOMPARE(c.ids().filter(QStringLiteral("two/")).size(), 0);
        QVERIFY(c.ids().contains(QStringLiteral("server:two")));
    }

    void pagingShowsMoreAndHides()
    {
        LookFixture look;
        ColumnFixture c;
        QList<SessionInfo> sessions { ColumnFixture::session("live", kProj) };
        // Seven archived sessions are more than the five listed at first, so there is something to
        // show, and few enough that one "Show more" reaches the end.
        for (int i = 0; i < 7; ++i) {
            SessionInfo s = ColumnFixture::session(QStringLiteral("ar%1").arg(i), kProj, 1'700'000'000'000.0 - i);
            s.archivedAt = 1'700'000'000'000.0 - i * 1000;
            sessions.append(s);
        }
        c.feed(0, sessions);
        // The archived line starts closed. Toggling puts its "open:" key into the store, which
        // unfolds it; the click on "Hide" later takes the key out again.
        c.hub->sidebarFolds().toggle(QStringLiteral("open:archived:") + kProj);
        c.f.drain();
        // The pattern is anchored at both ends, so it counts ar0 to ar6 and neither the paging
        // row, whose id contains "archived", nor the live session.
        auto archivedRows = [&c] { return c.ids().filter(QRegularExpression(QStringLiteral("^ar\\d$"))).size(); };
        QCOMPARE(archivedRows(), 5);
        const QString paging = QStringLiteral("paging:archived:") + kProj;
        QVERIFY(c.ids().contains(paging));
        // "Show more" lies at the row's start.
        QRect r = c.list()->rowRect(paging);
        QTest::mouseClick(c.list()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
        c.f.drain();
        QCOMPARE(archivedRows(), 7);
        // Only "Hide" is left; it closes the line and drops the page count.
        r = c.list()->rowRect(paging);
        // The rectangle was read again because the list has two more rows than before, so the
        // paging row needn't lie where it did. The same spot in the row, 30 px from its start, now
        // belongs to "Hide", since "Show more" has gone.
        QTest::mouseClick(c.list()->viewport(), Qt::LeftButton, {}, QPoint(r.left() + 30, r.center().y()));
        c.f.drain();
        QCOMPARE(archivedRows(), 0);
        QVERIFY(!c.hub->sidebarFolds().contains(QStringLiteral("open:archived:") + kProj));
        // The page count is kept per server under its entry id and, inside that, per paged line.
        // With 0 left there, the line does not remember that it had been extended.
        QCOMPARE(c.shell.sidebarPaging().shown(c.server(0)->entry().id).value(QStringLiteral("archived:") + kProj), 0);
    }

    void clicksFollowModifiers_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("expect");
        QTest::newRow("plain") << 0 << int(Qt::LeftButton) << "select";
        QTest::newRow("ctrl") << int(Qt::ControlModifier) << int(Qt::LeftButton) << "toggle";
        QTest::newRow("shift") << int(Qt::ShiftModifier) << int(Qt::LeftButton) << "extend";
        QTest::newRow("alt") << int(Qt::AltModifier) << int(Qt::LeftButton) << "window";
        // This row and the next fix which modifier wins when two are held: Alt goes before Ctrl,
        // and Ctrl goes before Shift.
        QTest::newRow("ctrl+alt as alt") << int(Qt::ControlModifier | Qt::AltModifier) << int(Qt::LeftButton)
                                         << "window";
        QTest::newRow("ctrl+shift as ctrl")
            << int(Qt::ControlModifier | Qt::ShiftModifier) << int(Qt::LeftButton) << "toggle";
        QTest::newRow("middle") << 0 << int(Qt::MiddleButton) << "window";
    }
    // Each case starts with a plain click on a, which gives the selection something to keep or
    // extend, and then clicks c in the case's way. With a, b and c in a column, toggling gives a
    // and c, extending gives all three, and opening a window leaves the selection on a.
    void clicksFollowModifiers()
    {
        QFETCH(int, modifiers);
        QFETCH(int, button);
        QFETCH(QString, expect);
        LookFixture look;
        ColumnFixture c;
        std::optional<SessionKey> opened;
        // The action stands in for opening a real window and only records the key it was asked
        // for.
        c.f.windows.openWindowAction = [&](const std::optional<SessionKey> &key) { opened = key; };
        c.click(QStringLiteral("a"));
        QCOMPARE(c.shell.selectedID(), std::optional<QString>(QStringLiteral("a")));
        c.click(QStringLiteral("c"), Qt::KeyboardModifiers(modifiers), Qt::MouseButton(button));
        const SessionSelection &picked = c.shell.sessionSelection();
        if (expect == QLatin1String("select")) {
            QCOMPARE(c.shell.selectedID(), std::optional<QString>(QStringLiteral("c")));
        } else if (expect == QLatin1String("toggle")) {
            QCOMPARE(picked.ids, QStringList({ "a", "c" }));
        } else if (expect == QLatin1String("extend")) {
            QCOMPARE(picked.ids.size(), 3);
        } else {
            // The key names the server as well as the session, so the new window can find c
            // without relying on what this window has selected.
            QCOMPARE(opened, std::optional<SessionKey>(SessionKey { QStringLiteral("one"), QStringLiteral("c") }));
            QCOMPARE(c.shell.selectedID(), std::optional<QString>(QStringLiteral("a")));
        }
        // A click on another server's row selects there.
        if (expect == QLatin1String("select")) {
            // The selection is a pair of server and session: the row id "two/x" has to come out as
            // the server "two" and the bare session id "x".
            c.click(QStringLiteral("two/x"));
            QCOMPARE(c.shell.selectedKey(),
                std::optional<SessionKey>(SessionKey { QStringLiteral("two"), QStringLiteral("x") }));
        }
    }

    // Numbers, range selection and the archive's neighbour take the session
    // rows as the list lays them out (folders, folds, search), never the
    // store's newest-first list: d, newer than b and c, sits in its own
    // folder after the three of proj.
    void sessionOrderFollowsTheRows_data()
    {
        // The columns are a fold key to toggle, a title query, and the first server's session ids
        // expected afterwards from top to bottom. An empty fold or query leaves that step out.
        QTest::addColumn<QString>("fold");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expect");
        QTest::newRow("folders") << QString() << QString() << QStringList { "a", "b", "c", "d" };
        QTest::newRow("folder folded") << QString(QStringLiteral("folder:") + kProj) << QString()
                                       << QStringList { "d" };
        // Folding the folder of the same path on the second server must leave the first server's
        // order untouched, which would fail if the fold key were looked up without its prefix.
        QTest::newRow("the other server's folder folded")
            << QString(QStringLiteral("two/folder:") + kProj) << QString() << QStringList { "a", "b", "c", "d" };
        QTest::newRow("server folded") << QStringLiteral("server:one") << QString() << QStringList {};
        QTest::newRow("title search") << QString() << QStringLiteral("Session c") << QStringList { "c" };
    }
    // Compares three sources that have to agree: the list's own rows and the two id lists that
    // SessionActions derives from the store and the shell. If one of them took another order, an
    // action would reach a different session from the one the user sees in that place.
    void sessionOrderFollowsTheRows()
    {
        QFETCH(QString, fold);
        QFETCH(QString, query);
        QFETCH(QStringList, expect);
        LookFixture look;
        ColumnFixture c;
        // A call through a function pointer can't use default arguments, so each session below
        // spells out its third one.
        const auto s = &SidebarListFixture::session;
        // d has 2500, between a with 3000 and b with 2000. Sorted newest first across folders the
        // order would be a, d, b, c; laid out by folder it is a, b, c, d, so the two can't be
        // mistaken for each other.
        c.feed(0, { s("a", kProj, 3000), s("b", kProj, 2000), s("c", kProj, 1000), s("d", kOther, 2500) });
        c.f.drain();
        if (!fold.isEmpty())
            c.hub->sidebarFolds().toggle(fold);
        if (!query.isEmpty()) {
            c.shell.setSidebarQuery(query);
            // The fold and the committed query are both in place before the single rebuild below,
            // so the rows read afterwards reflect both.
            c.shell.commitSidebarTitleQuery();
        }
        c.list()->rebuildNow();
        QStringList rows;
        for (const SidebarListRow &r : c.list()->rows().rows) {
            // The list holds the rows of both servers. Filtering by entry id and taking the
            // session's own id gives values that can be compared with the ids from the first
            // server's store.
            if (r.kind == SidebarListRow::Kind::session && r.entryID == QLatin1String("one"))
                rows.append(r.session()->id);
        }
        QCOMPARE(rows, expect);
        QCOMPARE(SessionActions::sidebarVisibleSessionIDs(c.store(0), c.shell), expect);
        QCOMPARE(SessionActions::liveSidebarSessionIDs(c.store(0), c.shell), expect);
        // A range needs two ends, so the cases that leave one session or none stop here.
        if (expect.size() < 2)
            return;
        // A shift-click on the next row takes just the two.
        c.click(expect[0]);
        // In the unfiltered case this takes a and then b. A range cut from a newest-first list
        // would run a, d, b and pick up d as well, although it lies in another folder further
        // down.
        c.click(expect[1], Qt::ShiftModifier);
        QCOMPARE(c.shell.sessionSelection().ids, expect.first(2));
    }

    void dragSendsOrderWithinAFolderOnly()
    {
        LookFixture look;
        ColumnFixture c;
        // Plays a whole drag over the middle of a row and returns whether the drop was accepted.
        // The enter event has to come first, because Qt passes the later drag events to the widget
        // that accepted it; without one the drop reaches nobody and stays refused.
        auto drop = [&c](QMimeData *mime, const QString &onto) {
            const QPoint at = c.list()->rowRect(onto).center();
            QDragEnterEvent enter(at, Qt::MoveAction, mime, Qt::LeftButton, {});
            QApplication::sendEvent(c.list()->viewport(), &enter);
            QDragMoveEvent move(at, Qt::MoveAction, mime, Qt::LeftButton, {});
            QApplication::sendEvent(c.list()->viewport(), &move);
            QDropEvent dropped(QPointF(at), Qt::MoveAction, mime, Qt::LeftButton, {});
            QApplication::sendEvent(c.list()->viewport(), &dropped);
            c.f.drain();
            return dropped.isAccepted();
        };
        // dragMimeData gives what a drag of that row would carry, owned by the caller, or null for
        // a row that can't be dragged. The last checks of this test rely on that null.
        std::unique_ptr<QMimeData> mime(c.list()->dragMimeData(QStringLiteral("c")));
        QVERIFY(mime);
        QVERIFY(drop(mime.get(), QStringLiteral("a")));
        const auto sent = c.sent<AppToServer::SidebarOrderSet>(0);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().order.sessions.value(kProj).mid(0, 3), QStringList({ "c", "a", "b" }));
        // The store has the new order although no answer from the server was fed in: dropping c on
        // a puts c in front, so the order reads c, a, b in the message and in the store alike.
        QCOMPARE(c.store(0).sidebarOrder().sessions.value(kProj).first(), QStringLiteral("c"));

        // Across folders, onto another server, or from outside the view: refused.
        std::unique_ptr<QMimeData> again(c.list()->dragMimeData(QStringLiteral("b")));
        // d lies in another folder of the same server. The row "two/x" lies in a folder of the
        // same path but on the other server, so comparing paths alone would let that drop through.
        QVERIFY(!drop(again.get(), QStringLiteral("d")));
        QVERIFY(!drop(again.get(), QStringLiteral("two/x")));
        QMimeData outside;
        QByteArray foreign = again->data(SidebarListView::kMimeType);
        // The first line of the data says where the drag came from. Only that line is replaced by
        // "0" and the rest stays as for b, which could be dropped on a, so the origin alone must
        // lead to the refusal.
        foreign = "0" + foreign.mid(foreign.indexOf('\n'));
        outside.setData(SidebarListView::kMimeType, foreign);
        QVERIFY(!drop(&outside, QStringLiteral("a")));
        QCOMPARE(c.sent<AppToServer::SidebarOrderSet>(0).size(), 1);
        QCOMPARE(c.sent<AppToServer::SidebarOrderSet>(1).size(), 0);

        // Folder headers drop onto folder headers.
        std::unique_ptr<QMimeData> folder(c.list()->dragMimeData(QStringLiteral("header:") + kOther));
        // Dropping one folder header on another sends the same kind of message as moving a
        // session, hence the total of 2 below.
        QVERIFY(drop(folder.get(), QStringLiteral("header:") + kProj));
        QCOMPARE(c.sent<AppToServer::SidebarOrderSet>(0).size(), 2);
        // Ended sessions and read-only servers cannot be dragged.
        SessionInfo ended = ColumnFixture::session("e", kProj);
        ended.status = SessionStatus::ended;
        // The second server is still online here, so e is refused for having ended and nothing
        // else. x has not ended and is refused only once its server has been taken offline.
        c.feed(1, { ended, ColumnFixture::session("x", kProj) });
        QVERIFY(!c.list()->dragMimeData(QStringLiteral("two/e")));
        c.f.setOnline(c.server(1), false);
        QVERIFY(!c.list()->dragMimeData(QStringLiteral("two/x")));
    }

    // The steps form one run and build on each other: each key acts on the selection, order and
    // folds that the keys before it have left.
    void keyTable()
    {
        LookFixture look;
        ColumnFixture c;
        c.click(QStringLiteral("a"));
        c.list()->setFocus();
        // Delete alone and F2 with a modifier are ignored.
        QVERIFY(!c.key(Qt::Key_Delete));
        QVERIFY(!c.key(Qt::Key_F2, Qt::ShiftModifier));
        // Ctrl+Delete archives, as the end of this test has it, but the same key with Shift added
        // is ignored: the extra modifier makes it another key.
        QVERIFY(!c.key(Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier));
        // The F2 pressed with Shift must not have started a rename, so the next check shows that
        // the plain F2 did it.
        QCOMPARE(c.shell.renamingSessionID(), std::nullopt);
        QVERIFY(c.key(Qt::Key_F2));
        QCOMPARE(c.shell.renamingSessionID(), std::optional<QString>(QStringLiteral("a")));
        // Alt+Down moves the selected session in the manual order.
        QVERIFY(c.key(Qt::Key_Down, Qt::AltModifier));
        // Only the first two are compared: a has changed places with b, so the manual order starts
        // b, a. The move is sent to the server as one message.
        QCOMPARE(c.store(0).sidebarOrder().sessions.value(kProj).mid(0, 2), QStringList({ "b", "a" }));
        QCOMPARE(c.sent<AppToServer::SidebarOrderSet>(0).size(), 1);
        // Down shows the next session; a shown session is the current stop itself.
        c.list()->rebuildNow();
        // The order is b, a, c after the move, so Down from a goes to c. Before the move it would
        // have gone to b, which makes this also a check that the keys follow the rebuilt rows.
        QVERIFY(c.key(Qt::Key_Down));
        QCOMPARE(c.shell.sidebarPaging().focusedStop(), std::nullopt);
        QCOMPARE(c.shell.selectedID(), std::optional<QString>(QStringLiteral("c")));
        // Moving by key also tells the shell that focus rings may be drawn, which
        // folderChromeRingAndHelps sets by hand.
        QVERIFY(c.shell.focusRingsFromKeyboard());
        // Home goes to the first stop, the server's header. A header can't be the selected
        // session, so the position is kept as the focused stop instead.
        QVERIFY(c.key(Qt::Key_Home));
        QCOMPARE(c.shell.sidebarPaging().focusedStop(),
            std::optional<SidebarStop>(SidebarStop::serverHeader(c.server(0)->entry().id)));
        // Return on a header folds it.
        QVERIFY(c.key(Qt::Key_Return));
        QVERIFY(c.hub->sidebarFolds().contains(QStringLiteral("server:one")));
        // Right unfolds what Return has folded. The header stays the current stop throughout,
        // which is why the following keys can go on working on it.
        QVERIFY(c.key(Qt::Key_Right));
        QVERIFY(!c.hub->sidebarFolds().contains(QStringLiteral("server:one")));
        // Alt with other modifiers held still folds and unfolds (on a header as the plain arrows do).
        QVERIFY(c.key(Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier));
        QVERIFY(c.hub->sidebarFolds().contains(QStringLiteral("server:one")));
        QVERIFY(c.key(Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier));
        QVERIFY(!c.hub->sidebarFolds().contains(QStringLiteral("server:one")));
        // Ctrl+Delete archives the shown session.
        QVERIFY(c.key(Qt::Key_Delete, Qt::ControlModifier));
    }

    // From the search field, Down goes on into the filtered list and selects
    // its first session; Return with one session left opens that session.
    void searchFieldKeysReachTheList()
    {
        LookFixture look;
        ColumnFixture c;
        auto *field = c.column->findChild<SidebarSearchField *>(QStringLiteral("sidebar.search"));
        QVERIFY(field);
        field->lineEdit()->setFocus();
        // Each fixture title starts with "Session ", so this filter keeps several rows and Return
        // has no single one to open.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("Session "));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return); // several left: nothing opens
        c.f.drain();
        QCOMPARE(c.shell.selectedID(), std::nullopt);
        // Down does two things, both checked below: it selects the first session of the filtered
        // list and moves the focus from the field into that list.
        QTest::keyClick(field->lineEdit(), Qt::Key_Down);
        c.f.drain();
        QVERIFY(c.shell.selectedID().has_value());
        QVERIFY(c.list()->hasFocus());
        // Opened through the store: it subscribes, so the session loads.
        AppStore &shown = c.shell.selectedServerID() == c.store(0).entryID() ? c.store(0) : c.store(1);
        // The selected id alone doesn't say which server it belongs to, so the store is picked by
        // the selected server first. A subscription exists only if the session was opened through
        // its store; a selection set in the shell alone would leave it missing.
        QVERIFY(shown.subscribedIDs().contains(*c.shell.selectedID()));

        // The selection is cleared first, so the check after the second search can't pass on the
        // session opened by the first.
        c.shell.select(std::nullopt, std::nullopt);
        field->lineEdit()->setFocus();
        field->lineEdit()->clear();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("Session d"));
        // Return follows the typing with no drain and no clock step between, so it has to act on
        // the text as it stands. "Session d" leaves one session, which opens.
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        c.f.drain();
        QCOMPARE(c.shell.selectedID(), std::optional<QString>(QStringLiteral("d")));
        QVERIFY(c.store(0).subscribedIDs().contains(QStringLiteral("d")));
    }

    void focusFollowsRequests()
    {
        LookFixture look;
        ColumnFixture c;
        // Qt gives keyboard focus only to a widget in the active window, so the window is made
        // active before focus is asked for.
        QApplication::setActiveWindow(c.column.get());
        c.shell.requestSessionListFocus();
        // The two requests follow each other with no drain between, and the later one has to win:
        // the list must not end up focused.
        c.shell.requestSessionListBlur();
        c.f.drain();
        QVERIFY(!c.shell.isSessionListFocused());
        c.shell.requestSessionListFocus();
        c.f.drain();
        // Focus can arrive a few event rounds later, so this check waits for it. The shell's own
        // flag follows the real focus and is read once that is there.
        QTRY_VERIFY(c.list()->hasFocus());
        QVERIFY(c.shell.isSessionListFocused());
        c.shell.requestSessionListBlur();
        c.f.drain();
        QVERIFY(!c.shell.isSessionListFocused());
    }

    // A working session's pulse repaints its status icon, not the list; the
    // icons of several working sessions repaint alone, not the rows between them.
    void pulseRepaintsTheIconAlone_data()
    {
        QTest::addColumn<QStringList>("working");
        // The number of ids in a row is also the number of painted rectangles expected. In the
        // second row, a and d lie at opposite ends with b, c and a folder header between them.
        QTest::newRow("one") << QStringList { QStringLiteral("b") };
        QTest::newRow("two apart") << QStringList { QStringLiteral("a"), QStringLiteral("d") };
    }
    void pulseRepaintsTheIconAlone()
    {
        QFETCH(QStringList, working);
        LookFixture look;
        ColumnFixture c;
        QList<SessionInfo> sessions { SidebarListFixture::session("a", kProj, 3000),
            SidebarListFixture::session("b", kProj, 2000), SidebarListFixture::session("c", kProj, 1000),
            SidebarListFixture::session("d", kOther, 500) };
        for (SessionInfo &s : sessions) {
            if (working.contains(s.id))
                s.status = SessionStatus::working;
        }
        c.feed(0, sessions);
        c.f.drain();
        c.list()->rebuildNow();
        // A pulse frame is scheduled by painting a working row, so the list is painted once now.
        // Doing it before the filter is installed keeps this full paint out of the recorded
        // regions.
        c.list()->viewport()->repaint();
        struct Paints : QObject
        {
            QList<QRegion> regions;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    regions.append(static_cast<QPaintEvent *>(event)->region());
                // Returning false lets the event go on to the viewport, so the filter only watches
                // and the painting still takes place.
                return false;
            }
        } paints;
        c.list()->viewport()->installEventFilter(&paints);
        QVERIFY(c.list()->isPulseFramePending());
        // Moves the clock exactly to the next step of the dot, so one frame falls due.
        c.f.clock.advance(WorkingIndicator::msToNextStep(c.f.clock.monotonicMs(), StatusBadge::kWorkingHalfPeriod));
        QTRY_VERIFY(!paints.regions.isEmpty());
        // The region must keep one rectangle per icon. A single rectangle around the icons of a
        // and d would also cover the rows of b and c.
        QCOMPARE(paints.regions.first().rectCount(), working.size());
        for (const QRect &painted : paints.regions.first()) {
            const auto inRow = [&](const QString &id) {
                // A painted rectangle has to lie inside the row of a working session and be
                // narrower than a quarter of it: in a row 300 px wide, at most 74 px. That rules
                // out a repaint of the whole row.
                const QRect row = c.list()->rowRect(id);
                return !row.isEmpty() && row.contains(painted) && painted.width() < row.width() / 4;
            };
            QVERIFY2(std::any_of(working.cbegin(), working.cend(), inRow),
                qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                               .arg(painted.x())
                               .arg(painted.y())
                               .arg(painted.width())
                               .arg(painted.height())));
        }
        // Rows outside the painted region must not be drawn at all, so the count equals the number
        // of working sessions.
        QCOMPARE(c.list()->paintedRowCount(), working.size());
    }

    // The pulse repaints when its drawn dot takes a step, not between steps
    // (a frame there would draw the same pixels): 2 x kPulseSteps paints a
    // cycle; a hidden list runs no frames and starts again when shown; a
    // minimized one runs none.
    void pulseFramesAtItsStepsWhileShown()
    {
        LookFixture look;
        ColumnFixture c;
        SessionInfo working = SidebarListFixture::session("b", kProj, 2000);
        working.status = SessionStatus::working;
        c.feed(0,
            { SidebarListFixture::session("a", kProj, 3000), working, SidebarListFixture::session("c", kProj, 1000),
                SidebarListFixture::session("d", kOther, 500) });
        c.f.drain();
        c.list()->rebuildNow();
        c.list()->viewport()->repaint();
        QVERIFY(c.list()->isPulseFramePending());
        struct Paints : QObject
        {
            int count = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    ++count;
                return false;
            }
        } paints;
        c.list()->viewport()->installEventFilter(&paints);
        const double half = StatusBadge::kWorkingHalfPeriod;
        // A clock step can lead to a repaint request in one round of events and to the paint
        // itself in a later one, hence several rounds.
        const auto flushPaints = [] {
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
        };
        // The half period is in seconds, so 2000 times it is a full cycle, both halves, in
        // milliseconds.
        const qint64 cycle = qint64(2000 * half);
        for (int i = 0; i < 2 * WorkingIndicator::kPulseSteps; ++i) {
            // The distance is asked for anew each time, since it depends on where the clock
            // stands. For a distance of s the clock goes s - 1 and then 1 further, so each round
            // ends exactly on a step and the next one starts from there.
            const qint64 step = WorkingIndicator::msToNextStep(c.f.clock.monotonicMs(), half);
            const int before = paints.count;
            // Short of the step: the dot looks the same, nothing is painted.
            c.f.clock.advance(step - 1);
            flushPaints();
            QCOMPARE(paints.count, before);
            c.f.clock.advance(1);
            flushPaints();
            QCOMPARE(paints.count, before + 1);
        }
        // One step after another, a full cycle costs this many paints and no more, which is what
        // keeps an idle window with a working session cheap.
        QCOMPARE(paints.count, 2 * WorkingIndicator::kPulseSteps);
        // Hidden: no frame waits, and time passes without a paint.
        c.column->hide();
        QVERIFY(!c.list()->isPulseFramePending());
        // A whole cycle passes while the column is hidden, time enough for each step to have
        // painted if a frame were still running.
        c.f.clock.advance(cycle);
        flushPaints();
        QCOMPARE(paints.count, 2 * WorkingIndicator::kPulseSteps);
        // Shown again: its paint starts the frames again.
        c.column->show();
        // Showing the widget leads to a paint through the event loop, and that paint schedules the
        // next frame, so this waits instead of checking at once.
        QTRY_VERIFY(c.list()->isPulseFramePending());
        // Minimized: none either.
        c.column->showMinimized();
        QVERIFY(c.column->isMinimized());
        c.f.clock.advance(cycle);
        flushPaints();
        QVERIFY(!c.list()->isPulseFramePending());
        // A frame that was already waiting may still run out during the first cycle after
        // minimizing. The count is therefore taken only here, and a second full cycle must leave
        // it as it is.
        const int minimized = paints.count;
        c.f.clock.advance(cycle);
        flushPaints();
        QCOMPARE(paints.count, minimized);
    }

    void badgesOnlyInTheSelectedSection()
    {
        LookFixture look;
        ColumnFixture c;
        // The selection goes to the second server, so the badges belong to that section and not to
        // the first one in the list.
        c.click(QStringLiteral("two/x"));
        c.shell.sessionBadges().commandDown();
        // The badges appear only once the key has been held for a while, measured on the fixture's
        // clock; 300 ms is long enough, as the check below shows. The drain then lets the change
        // reach the list.
        c.f.clock.advance(300);
        c.f.drain();
        QVERIFY(c.shell.sessionBadges().isShown());
        c.list()->rebuildNow();
        c.column->grab();
        QVERIFY(c.list()->paintedRowCount() > 0);
    }

    void emptyTexts()
    {
        LookFixture look;
        SidebarListFixture one(false);
        SidebarColumn column(*one.hub, one.shell, nullptr, &one.f.clock);
        column.resize(260, 500);
        column.show();
        one.f.drain();
        // Nothing has been fed, so the store is empty. The list supplies the short text, and the
        // column shows it as a title with a symbol and a description.
        QCOMPARE(column.list()->emptyText(), QStringLiteral("No sessions"));
        QVERIFY(column.emptyLabel()->isVisibleTo(&column));
        QVERIFY(column.emptySymbol()->isVisibleTo(&column));
        QVERIFY(!column.emptySymbol()->pixmap().isNull());
        QVERIFY(!column.connectingIndicator()->isVisibleTo(&column));
        // A title over its description, as a content-unavailable view draws them.
        QLabel *title = column.emptyTitle();
        QVERIFY(title->isVisibleTo(&column));
        QCOMPARE(title->text(), QStringLiteral("No sessions"));
        QVERIFY(title->font().bold() && !column.emptyLabel()->font().bold());
        // The title has to stand out by its size as well as by its weight, so the heights of the
        // two fonts are compared and not just the bold flag.
        QVERIFY(QFontMetrics(title->font()).height() > QFontMetrics(column.emptyLabel()->font()).height());
        QVERIFY(column.emptyLabel()->text().startsWith(QStringLiteral("Each session works in a folder")));
        const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, AppLook::current().isDark());
        QCOMPARE(title->palette().color(QPalette::WindowText), secondary);
        QCOMPARE(column.emptyLabel()->palette().color(QPalette::WindowText), secondary);
        QVERIFY(title->geometry().bottom() < column.emptyLabel()->geometry().top());
        // While the server connects: the progress indicator over "Connecting...".
        one.f.stackOf(one.server(0)).source->setState(ConnectionState::connecting());
        // The connecting state goes before "No sessions": as long as the server hasn't answered,
        // an empty store says nothing about what it holds. The title and symbol give way to the
        // indicator.
        one.f.drain();
        QCOMPARE(column.list()->emptyText(), QStringLiteral("Connecting..."));
        QVERIFY(column.connectingIndicator()->isVisibleTo(&column));
        QVERIFY(!column.emptyTitle()->isVisibleTo(&column));
        QVERIFY(!column.emptySymbol()->isVisibleTo(&column));
        one.f.setOnline(one.server(0), true);
        one.feed(0, { SidebarListFixture::session("a", kProj) });
        // With a session to show, the empty text is an empty string.
        QCOMPARE(column.list()->emptyText(), QString());
        one.shell.setSidebarQuery(QStringLiteral("nothing like it"));
        // The session is still there but its title doesn't match, so the text speaks of matches
        // and not of a lack of sessions.
        one.shell.commitSidebarTitleQuery();
        one.f.drain();
        QCOMPARE(column.list()->emptyText(), QStringLiteral("No matching sessions"));
        // The server folded away: no rows either.
        one.shell.setSidebarQuery(QString());
        one.hub->sidebarFolds().toggle(QStringLiteral("server:one"));
        one.f.drain();
        QCOMPARE(column.list()->emptyText(), QStringLiteral("No matching sessions"));
    }

    void aHitOpensTheFindBarOnItsPane()
    {
        LookFixture look;
        ColumnFixture c;
        SessionSearchGroup group;
        group.key = SessionKey { QStringLiteral("two"), QStringLiteral("y") };
        // The two hits differ in kind, and only the reply names a chat item. The kind decides
        // which pane the find bar searches: the board for the first, the chat for the second.
        SessionSearchHitRow board;
        board.id = QStringLiteral("two/y/0");
        board.kind = ConversationSearchHitKind::board;
        SessionSearchHitRow reply;
        reply.id = QStringLiteral("two/y/1");
        reply.kind = ConversationSearchHitKind::reply;
        reply.itemID = QStringLiteral("item-7");
        group.hits = { board, reply };
        // openResult is static and works on the group and hit it is given, so no search has to
        // run. It selects the group's session, here on the second server, and then opens the find
        // bar with the query.
        SearchResultsList::openResult(group, board, *c.hub, c.shell, QStringLiteral("needle"));
        QCOMPARE(c.shell.selectedKey(), std::optional<SessionKey>(group.key));
        QVERIFY(c.shell.find().isShown());
        QCOMPARE(c.shell.find().query(), QStringLiteral("needle"));
        QCOMPARE(c.shell.find().lastUsedPane(), FindPane::board);
        // The session is already selected this time, so what changes is the pane.
        SearchResultsList::openResult(group, reply, *c.hub, c.shell, QStringLiteral("needle"));
        QCOMPARE(c.shell.find().lastUsedPane(), FindPane::chat);
        // The reply's landing waits for its chat item's hit.
        QCOMPARE(c.shell.find().landRequest(), 2);
        // No open without a conversation query.
        QVERIFY(!SearchResultsList::openHighlighted(*c.hub, c.shell));
    }

    void rowsAreAccessibleElements()
    {
        LookFixture look;
        ColumnFixture c;
        QList<SessionInfo> one { SidebarListFixture::session("a", kProj, 3000) };
        // Seven archived sessions are more than the first page lists, so the paging row has both
        // its buttons; once all are listed only "Hide" would be left.
        for (int i = 0; i < 7; ++i) {
            SessionInfo s = SidebarListFixture::session(QStringLiteral("ar%1").arg(i), kProj, 100 - i);
            s.archivedAt = 1'700'000'000'000.0 - i * 1000;
            one.append(s);
        }
        c.feed(0, one);
        c.hub->sidebarFolds().toggle(QStringLiteral("open:archived:") + kProj);
        c.f.drain();
        c.store(0).select(QStringLiteral("a"), c.shell);
        c.f.drain();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(c.list());
        QCOMPARE(list->role(), QAccessible::List);

        // A session row reads as one element with its composed label.
        QAccessibleInterface *a = element(list, QStringLiteral("sidebar.session"), QStringLiteral("Session a"));
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::ListItem);
        QVERIFY(a->state().selected);
        // Hit testing at the middle of the row's rectangle must give the very same interface
        // object as the child list did, not an equal one made anew. It also shows that the
        // rectangle is in screen coordinates, which is what childAt takes.
        QVERIFY(list->childAt(a->rect().center().x(), a->rect().center().y()) == a);
        // Its archive button is there, hidden until the row is hovered.
        QAccessibleInterface *archive = element(list, QStringLiteral("sidebar.rowArchive"));
        QVERIFY(archive);
        QVERIFY(archive->state().invisible);
        // The override takes the place of a real pointer over the row. The state is read straight
        // afterwards without a drain, so the element works it out when asked instead of keeping a
        // copy.
        c.shell.setSidebarHoverOverride(SessionKey { QStringLiteral("one"), QStringLiteral("a") });
        QVERIFY(!archive->state().invisible);
        QCOMPARE(archive->text(QAccessible::Name), QStringLiteral("Archive session"));

        // Headers carry their fold state or light; paging rows are two buttons.
        // The fixture's servers hold no device token: "Not paired", as the server page and the
        // Servers menu read the same connection, however live its socket.
        QAccessibleInterface *server = element(list, QString(), QStringLiteral("Laptop"));
        QCOMPARE(server->text(QAccessible::Value), QStringLiteral("Not paired"));
        QAccessibleInterface *showMore = element(list, QStringLiteral("sidebar.showMore"));
        QVERIFY(showMore && element(list, QStringLiteral("sidebar.hide")));
        QCOMPARE(showMore->text(QAccessible::Help), QStringLiteral("Lists more archived sessions"));

        // Pressing an element does what a click does: the second server's folder folds.
        QAccessibleInterface *folder = nullptr;
        // element() won't do here: it takes the first match, which is server one's folder, and it
        // also accepts "New Session in proj". This loop wants the name to be exactly "proj" on
        // something expandable, and lets a later match replace an earlier one.
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *e = list->child(i);
            if (e->text(QAccessible::Name) == QLatin1String("proj") && e->state().expandable)
                folder = e; // the last one: server two's
        }
        QVERIFY(folder);
        QCOMPARE(folder->text(QAccessible::Value), QStringLiteral("expanded"));
        folder->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        c.f.drain();
        QVERIFY(c.hub->sidebarFolds().keys().contains(QStringLiteral("two/folder:") + kProj));
        // The same element is asked again after the press and reports the new state, so assistive
        // technology can hold on to it while its row remains.
        QCOMPARE(folder->text(QAccessible::Value), QStringLiteral("collapsed"));
        // Elements of rows that went away turn invalid.
        QVERIFY(showMore->isValid());
        c.hub->sidebarFolds().toggle(QStringLiteral("open:archived:") + kProj);
        c.f.drain();
        QVERIFY(!element(list, QStringLiteral("sidebar.showMore")));
    }

    // Folder names and titles from a server show each character that would
    // make them read otherwise as a mark, light and dark: a folder with an
    // override reads as itself beside the folder it imitates.
    void hiddenCharactersShowAsMarks_data()
    {
        // Each row gives a folder and a title as the server sends them, each followed by its shown
        // form, in which a hidden character becomes its code point in angle brackets. After U+202E
        // text runs right to left, so "light", the override and "esuoh" would read as
        // "lighthouse", and "exe.tnemyap" as "payment.exe".
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shownFolder");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::newRow("right-to-left override")
            << QStringLiteral("light\u202Eesuoh") << QStringLiteral("light\u27E8U+202E\u27E9esuoh")
            << QStringLiteral("slow \u202Eexe.tnemyap") << QStringLiteral("slow \u27E8U+202E\u27E9exe.tnemyap");
        // An isolate has an opening and a closing character, and both get a mark.
        QTest::newRow("isolates") << QStringLiteral("light\u2067house\u2069")
                                  << QStringLiteral("light\u27E8U+2067\u27E9house\u27E8U+2069\u27E9")
                                  << QStringLiteral("a \u2068b\u2069")
                                  << QStringLiteral("a \u27E8U+2068\u27E9b\u27E8U+2069\u27E9");
        QTest::newRow("word joiner") << QStringLiteral("light\u2060house")
                                     << QStringLiteral("light\u27E8U+2060\u27E9house")
                                     << QStringLiteral("push ma\u2060in")
                                     << QStringLiteral("push ma\u27E8U+2060\u27E9in");
        QTest::newRow("zero-width space")
            << QStringLiteral("light\u200Bhouse") << QStringLiteral("light\u27E8U+200B\u27E9house")
            << QStringLiteral("Ba\u200Bsh") << QStringLiteral("Ba\u27E8U+200B\u27E9sh");
    }
    void hiddenCharactersShowAsMarks()
    {
        QFETCH(QString, folder);
        QFETCH(QString, shownFolder);
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        // The folder it imitates: the same letters without the hidden ones.
        QString twinFolder = folder;
        // The hidden characters in the data all have Unicode's format category, so removing that
        // category leaves the visible letters as they are.
        twinFolder.removeIf([](QChar c) { return c.category() == QChar::Other_Format; });
        for (const bool dark : { false, true }) {
            LookFixture look(dark);
            SidebarListFixture c(false);
            SessionInfo twin = SidebarListFixture::session("twin", QStringLiteral("/home/u/") + twinFolder, 2000);
            twin.title = QStringLiteral("Twin");
            SessionInfo odd = SidebarListFixture::session("odd", QStringLiteral("/home/u/") + folder, 1000);
            odd.title = title;
            c.feed(0, { twin, odd });
            SidebarColumn column(*c.hub, c.shell, nullptr, &c.f.clock);
            column.resize(400, 500);
            column.show();
            c.f.drain();
            column.list()->rebuildNow();

            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(column.list());
            // The labels are checked before the pixels: the folder's header and the session's own
            // label must both carry the marked form, since the session's label names its folder
            // too.
            QVERIFY(element(list, QString(), shownFolder));
            QAccessibleInterface *session = element(list, QStringLiteral("sidebar.session"), shownTitle);
            QVERIFY2(session, qPrintable(shownTitle));
            QVERIFY(session->text(QAccessible::Name).contains(shownFolder));

            // Each folder's header draws its name; the marks take room of their own.
            std::optional<QRect> oddHeader;
            std::optional<QRect> twinHeader;
            for (const SidebarListRow &r : column.list()->rows().rows) {
                // The stored path keeps the raw characters and only the shown text has marks, so
                // the raw folder name tells the two headers apart. The twin's path lacks the
                // hidden character and can't end with it.
                if (const auto *h = r.item.as<SidebarItem::Header>()) {
                    (h->group->cwd.endsWith(folder) ? oddHeader : twinHeader) = column.list()->rowRect(r.id);
                }
            }
            // Both headers must have been found before their rectangles are read below.
            QVERIFY(oddHeader && twinHeader);
            const QImage image = column.list()->viewport()->grab().toImage();
            QVERIFY(image.save(renderPath(
                QStringLiteral("folder-marks-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'),
                dark)));
            // The background is sampled 2 px from the left edge at the header's own height, so the
            // ink box is measured against the colour that lies behind this row.
            const QColor background = image.pixelColor(2, oddHeader->center().y());
            const double oddInk = inkBox(image, background, *oddHeader).width();
            const double twinInk = inkBox(image, background, *twinHeader).width();
            // Both names have the same visible letters, so any extra width comes from the marks.
            // The 20 px margin keeps small differences in drawing from passing as a mark.
            QVERIFY2(oddInk > twinInk + 20, qPrintable(QStringLiteral("%1 against %2").arg(oddInk).arg(twinInk)));
        }
    }

    // A session's preview and progress lines are the server's text beside
    // its title: each character that would make them read otherwise shows as
    // a mark, in the row and in what a screen reader hears; emoji stay whole.
    void previewAndStatusLinesShowMarks_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shownLine");
        QTest::newRow("right-to-left override")
            << QStringLiteral("rm -rf ~/\u202Epmt/ done") << QStringLiteral("rm -rf ~/\u27E8U+202E\u27E9pmt/ done");
        QTest::newRow("isolate") << QStringLiteral("push \u2068main\u2069 now")
                                 << QStringLiteral("push \u27E8U+2068\u27E9main\u27E8U+2069\u27E9 now");
        QTest::newRow("word joiner") << QStringLiteral("push ma\u2060in")
                                     << QStringLiteral("push ma\u27E8U+2060\u27E9in");
        QTest::newRow("zero-width space")
            << QStringLiteral("Ba\u200Bsh ran") << QStringLiteral("Ba\u27E8U+200B\u27E9sh ran");
        // The joiner U+200D is a format character as well, yet here it holds two emoji together as
        // one picture. Marking it would break the picture apart, so the line must come out
        // unchanged.
        QTest::newRow("emoji sequence") << QStringLiteral("built \U0001F469\u200D\U0001F4BB")
                                        << QStringLiteral("built \U0001F469\u200D\U0001F4BB");
    }
    void previewAndStatusLinesShowMarks()
    {
        QFETCH(QString, line);
        QFETCH(QString, shownLine);
        LookFixture look;
        SidebarListFixture c(false);
        SessionInfo previewed = SidebarListFixture::session("previewed", QStringLiteral("/srv/app"), 2000);
        previewed.title = QStringLiteral("Previewed");
        previewed.preview = line;
        SessionInfo working = SidebarListFixture::session("working", QStringLiteral("/srv/app"), 1000);
        working.title = QStringLiteral("Working");
        // The progress has two lines with the hidden character in each, to show that the second is
        // treated like the first. In the label they are joined by a comma.
        working.progress = line + QStringLiteral("\nsecond ") + line;
        c.feed(0, { previewed, working });
        SidebarColumn column(*c.hub, c.shell, nullptr, &c.f.clock);
        column.resize(400, 500);
        column.show();
        c.f.drain();
        column.list()->rebuildNow();

        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(column.list());
        QAccessibleInterface *preview = element(list, QStringLiteral("sidebar.session"), QStringLiteral("Previewed"));
        QVERIFY(preview);
        // The comma after the expected line matters: it shows that the preview ends there and that
        // nothing more of the raw text follows before the next part of the label.
        QVERIFY2(preview->text(QAccessible::Name).startsWith(QStringLiteral("Previewed, ") + shownLine + u','),
            qPrintable(preview->text(QAccessible::Name)));
        QAccessibleInterface *status = element(list, QStringLiteral("sidebar.session"), QStringLiteral("Working"));
        QVERIFY(status);
        QVERIFY2(status->text(QAccessible::Name)
                     .startsWith(QStringLiteral("Working, ") + shownLine + QStringLiteral(", second ") + shownLine),
            qPrintable(status->text(QAccessible::Name)));
        const QImage image = column.list()->viewport()->grab().toImage();
        QVERIFY(image.save(renderPath(
            QStringLiteral("line-marks-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'), false)));
    }

    // Conversation results show a session's title and folder and each
    // snippet with the characters that would make them read otherwise as
    // marks; the query's matches lie over the shown text where the query
    // matched, a mark inside a match covered with it.
    void searchResultsShowMarks_data()
    {
        QTest::addColumn<QString>("hidden");
        QTest::addColumn<QString>("mark");
        // True where the search finds "sync" even with the character in its middle, as with the
        // word joiner and the zero-width space. An override or an isolate splits the word, and
        // that place is not a match.
        QTest::addColumn<bool>("matchesAcross"); // the search reads past the character
        QTest::newRow("right-to-left override")
            << QStringLiteral("\u202E") << QStringLiteral("\u27E8U+202E\u27E9") << false;
        QTest::newRow("isolate") << QStringLiteral("\u2068") << QStringLiteral("\u27E8U+2068\u27E9") << false;
        QTest::newRow("word joiner") << QStringLiteral("\u2060") << QStringLiteral("\u27E8U+2060\u27E9") << true;
        QTest::newRow("zero-width space") << QStringLiteral("\u200B") << QStringLiteral("\u27E8U+200B\u27E9") << true;
    }
    void searchResultsShowMarks()
    {
        QFETCH(QString, hidden);
        QFETCH(QString, mark);
        QFETCH(bool, matchesAcross);
        for (const bool dark : { false, true }) {
            LookFixture look(dark);
            SidebarListFixture c(false);
            // The hidden character sits in the folder, the title and the snippet. The first two
            // reach the results from the store and the third from the search answer, so both ways
            // are covered.
            SessionInfo odd
                = SidebarListFixture::session("w", QStringLiteral("/srv/light") + hidden + QStringLiteral("house"));
            odd.title = QStringLiteral("slow ") + hidden + QStringLiteral("payment");
            c.feed(0, { odd });
            SidebarColumn column(*c.hub, c.shell, nullptr, &c.f.clock);
            column.resize(400, 500);
            column.show();
            c.f.drain();

            // The snippet has three places to match: "SYNC" in capitals, "sync" with the character
            // inside, and a plain "sync" right after one. A mark is 8 characters long and replaces
            // 1, so each mark moves what follows by 7: "SYNC" starts at 8 in the raw text and at
            // 15 in the shown one.
            const QString snippet = QStringLiteral("rm ") + hidden + QStringLiteral("-rf SYNC, then sy") + hidden
                + QStringLiteral("nc ") + hidden + QStringLiteral("sync");
            TestSessionServer answering;
            QVERIFY(answering.listen());
            answering.setHandler([snippet](
                                     const TestSessionServer::Request &) -> std::optional<TestSessionServer::Reply> {
                const QJsonObject hit { { "kind", "reply" }, { "at", 1'700'000'000'000.0 }, { "snippet", snippet },
                    { "itemId", "i1" }, { "boardVersion", "" } };
                const QJsonArray sessions { QJsonObject {
                    { "sessionId", "w" }, { "hitCount", 1 }, { "hits", QJsonArray { hit } } } };
                return TestSessionServer::Reply::json(QJsonObject { { "query", "sync" }, { "sessions", sessions } });
            });
            const auto client = searchConversations(c, answering);
            QVERIFY(client);
            QVERIFY(column.showsConversationResults());

            SearchResultsList *results = column.results();
            // One row is the session's header and one its single hit, so index 0 and index 1 below
            // are fixed.
            QCOMPARE(results->rows().size(), size_t(2));
            const SearchResultsList::Shown header = results->shown(0);
            QCOMPARE(header.text, QStringLiteral("slow ") + mark + QStringLiteral("payment"));
            QCOMPARE(header.detail, QStringLiteral("light") + mark + QStringLiteral("house"));
            const SearchResultsList::Shown hit = results->shown(1);
            QCOMPARE(hit.text,
                QStringLiteral("rm ") + mark + QStringLiteral("-rf SYNC, then sy") + mark + QStringLiteral("nc ") + mark
                    + QStringLiteral("sync"));
            QStringList highlighted;
            qsizetype after = 0;
            // The ranges count in the shown text with the marks in it. They have to come in order
            // and must not overlap, because each one is drawn as a highlight of its own.
            for (const auto &[start, length] : hit.matches) {
                QVERIFY(start >= after);
                highlighted.append(hit.text.mid(start, length));
                after = start + length;
            }
            QStringList expected { QStringLiteral("SYNC") };
            // A match that runs across the character covers the whole mark, so the highlighted
            // piece is "sy", the mark and "nc". Where the search doesn't read past the character,
            // only the two unbroken words are lit.
            if (matchesAcross)
                expected.append(QStringLiteral("sy") + mark + QStringLiteral("nc"));
            expected.append(QStringLiteral("sync"));
            QCOMPARE(highlighted, expected);
            QVERIFY(column.grab().toImage().save(renderPath(
                QStringLiteral("search-marks-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'),
                dark)));
        }
    }

    // A hit's one line shows its first match: a snippet whose match lies
    // past the row's end starts a little before it, after an ellipsis, so the
    // highlighted word is in sight; a match that fits leaves the line as it is.
    void aSnippetShowsItsMatch_data()
    {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<bool>("cut");
        // The only match is the last word, far beyond what a 300 px column can show, so the line
        // has to start later in the text. In the second row the match comes first and nothing
        // needs to be cut.
        QTest::newRow("match at the end") << QStringLiteral("Before any of this the build ran its scripts from the old "
                                                            "folder, one after another, and only then the sync")
                                          << true;
        QTest::newRow("match at the start")
            << QStringLiteral("sync ran first, then the rest of a long line of words") << false;
    }
    void aSnippetShowsItsMatch()
    {
        QFETCH(QString, snippet);
        QFETCH(bool, cut);
        for (const bool dark : { false, true }) {
            LookFixture look(dark);
            SidebarListFixture c(false);
            c.feed(0, { SidebarListFixture::session("w", QStringLiteral("/srv/lighthouse")) });
            SidebarColumn column(*c.hub, c.shell, nullptr, &c.f.clock);
            column.resize(300, 400);
            column.show();
            QVERIFY(QTest::qWaitForWindowExposed(&column));
            c.f.drain();
            TestSessionServer answering;
            QVERIFY(answering.listen());
            answering.setHandler([snippet](
                                     const TestSessionServer::Request &) -> std::optional<TestSessionServer::Reply> {
                const QJsonObject hit { { "kind", "reply" }, { "at", 1'700'000'000'000.0 }, { "snippet", snippet },
                    { "itemId", "i1" } };
                const QJsonArray sessions { QJsonObject {
                    { "sessionId", "w" }, { "hitCount", 1 }, { "hits", QJsonArray { hit } } } };
                return TestSessionServer::Reply::json(QJsonObject { { "query", "sync" }, { "sessions", sessions } });
            });
            const auto client = searchConversations(c, answering);
            QVERIFY(client);
            SearchResultsList *results = column.results();
            QCOMPARE(results->rows().size(), size_t(2));
            const QImage shot = results->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
            QVERIFY(shot.save(renderPath(
                QStringLiteral("search-snippet-") + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'),
                dark)));
            // The match's yellow over the row.
            const QRect row = results->rowRect(1) & shot.rect();
            int lit = 0;
            for (int y = row.top(); y <= row.bottom(); ++y) {
                for (int x = row.left(); x <= row.right(); ++x) {
                    const QColor c = shot.pixelColor(x, y);
                    // Counts yellow pixels: red and green both lie well above blue. Greys have
                    // nearly equal channels and stay out in both looks, while a full yellow of
                    // 255, 255, 0 is far over both limits. Inside this loop c is the pixel's
                    // colour and hides the fixture.
                    lit += c.red() - c.blue() > 60 && c.green() - c.blue() > 40 ? 1 : 0;
                }
            }
            // If the line still began at its start, the match would lie beyond the row's end and
            // there would be next to no yellow in the row.
            QVERIFY2(lit > 20, qPrintable(QString::number(lit)));
            const SearchResultsList::Shown shown = results->shown(1);
            // Lays the shown text out as one line, far wider than any text here, so it can't wrap
            // and the match has a position on it. An offset above 0 means that the line is drawn
            // from a later point, which must be so exactly in the case marked as cut.
            QTextLayout layout(shown.text, results->font());
            layout.beginLayout();
            QTextLine line = layout.createLine();
            line.setLineWidth(1e6);
            layout.endLayout();
            QCOMPARE(SearchResultsList::snippetOffset(line, shown, 150, 8) > 0, cut);
        }
    }

    // The spinner beside the scope runs while conversations are searched and
    // stops as the answers arrive, with nothing else happening in the window.
    void theSpinnerStopsWithTheResults()
    {
        LookFixture look;
        SidebarListFixture c(false);
        SessionInfo found = SidebarListFixture::session("w", QStringLiteral("/srv/lighthouse"));
        found.title = QStringLiteral("slow payment");
        c.feed(0, { found });
        SidebarColumn column(*c.hub, c.shell, nullptr, &c.f.clock);
        column.resize(400, 500);
        column.show();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        c.f.drain();
        auto *field = column.findChild<SidebarSearchField *>(QStringLiteral("sidebar.search"));
        QVERIFY(field);
        // The text is typed into the real field and the scope chosen with its button, so the field
        // is in the state a user would bring it to.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("sync"));
        QTest::mouseClick(field->findChild<QPushButton *>(QStringLiteral("sidebarScopeConversations")), Qt::LeftButton);
        QCOMPARE(c.shell.sidebarSearchScope(), SidebarSearchScope::conversations);

        TestSessionServer answering;
        QVERIFY(answering.listen());
        answering.setHandler([](const TestSessionServer::Request &) -> std::optional<TestSessionServer::Reply> {
            const QJsonArray hits { QJsonObject { { "kind", "reply" }, { "at", 1'700'000'000'000.0 },
                { "snippet", "the first sync" }, { "itemId", "i1" }, { "boardVersion", "" } } };
            const QJsonArray sessions { QJsonObject { { "sessionId", "w" }, { "hitCount", 1 }, { "hits", hits } } };
            return TestSessionServer::Reply::json(QJsonObject { { "query", "sync" }, { "sessions", sessions } });
        });
        // Does by hand what searchConversations does in one go, because the field has to be looked
        // at between the steps.
        auto client = ServerClient::createDirect(answering.baseUrl(), 15'000, 300'000, {}, Clock::system());
        AppStore *store = &c.store(0);
        SessionSearchModel &search = c.shell.sessionSearch();
        search.update(QStringLiteral("sync"), { { QStringLiteral("one"), QStringLiteral("Studio"), client } },
            [store](const SessionKey &key) { return store->session(key.session); });
        // The field counts as searching already during the debounce time, before any request has
        // gone out.
        QVERIFY(field->isSearching());
        // Advances by exactly the debounce time, which sends the request. No events have run
        // since, so the answer can't have arrived and the spinner must still turn.
        c.f.clock.advance(search.debounceMs());
        QVERIFY(field->isSearching());
        // The field is read the moment the model has its answers.
        bool stoppedWithTheAnswers = false;
        // Qt calls slots in the order they were connected, and the column with its field was built
        // earlier, so a field that listens to this signal has already been told when this runs.
        // The flag is set only once the search is over and stays false if that never happens.
        QObject::connect(&search, &SessionSearchModel::changed, field, [&] {
            if (!search.isSearching())
                stoppedWithTheAnswers = !field->isSearching();
        });
        // Only the event loop runs here; no drain and no clock step follows before the field is
        // read. The spinner has to stop because of the model's signal alone.
        QVERIFY(TestSessionServer::waitFor([&] { return !search.isSearching(); }));
        QVERIFY(!search.groups().isEmpty());
        QVERIFY(!field->isSearching());
        QVERIFY(stoppedWithTheAnswers);
    }

    // A screen reader reads the conversation search results as list items
    // named by what they show, the hit highlighted from the search field
    // selected as the arrows move it, and opens a hit through its press action.
    void searchResultsReadByAssistiveTechnology()
    {
        LookFixture look;
        SidebarListFixture c(false);
        SessionInfo found = SidebarListFixture::session("w", QStringLiteral("/srv/lighthouse"));
        found.title = QStringLiteral("slow payment");
        c.feed(0, { found });
        SidebarColumn column(*c.hub, c.shell, nullptr, &c.f.clock);
        column.resize(400, 500);
        column.show();
        column.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&column));
        c.f.drain();

        TestSessionServer answering;
        QVERIFY(answering.listen());
        answering.setHandler([](const TestSessionServer::Request &) -> std::optional<TestSessionServer::Reply> {
            QJsonArray hits;
            // Three snippets are returned while the count says 5, so two hits are known but not
            // listed. The header's name has to say "2 more".
            for (const char *snippet : { "the first sync", "a second sync", "sync at last" }) {
                hits.append(QJsonObject { { "kind", "reply" }, { "at", 1'700'000'000'000.0 },
                    { "snippet", QString::fromLatin1(snippet) }, { "itemId", "i1" }, { "boardVersion", "" } });
            }
            const QJsonArray sessions { QJsonObject { { "sessionId", "w" }, { "hitCount", 5 }, { "hits", hits } } };
            return TestSessionServer::Reply::json(QJsonObject { { "query", "sync" }, { "sessions", sessions } });
        });
        const auto client = searchConversations(c, answering);
        QVERIFY(client);
        QVERIFY(column.showsConversationResults());

        SearchResultsList *results = column.results();
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(results);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::List);
        // One header and three hits make four children. The hits that are only counted get no
        // child of their own.
        QCOMPARE(read->childCount(), 4);
        const QStringList names { QStringLiteral("slow payment, lighthouse  2 more"), QStringLiteral("the first sync"),
            QStringLiteral("a second sync"), QStringLiteral("sync at last") };
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface *row = read->child(i);
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(row->text(QAccessible::Name), names[i]);
            // A child's index and the child at that index have to agree, since a screen reader
            // uses both to tell where it is in the list.
            QCOMPARE(read->indexOfChild(row), i);
            QCOMPARE(row->state().selectable, i > 0); // the header only opens
            QVERIFY(row->actionInterface());
            QCOMPARE(row->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
        }
        // rowRect is in the viewport's coordinates and an accessible rectangle is in screen
        // coordinates, so the expected one is moved by the viewport's place on the screen.
        QCOMPARE(read->child(1)->rect(),
            QRect(results->viewport()->mapToGlobal(results->rowRect(1).topLeft()), results->rowRect(1).size()));
        auto selectedRows = [read] {
            QList<int> out;
            for (int i = 0; i < read->childCount(); ++i) {
                if (read->child(i)->state().selected)
                    out.append(i);
            }
            return out;
        };
        QCOMPARE(selectedRows(), QList<int> {});

        auto *field = column.findChild<SidebarSearchField *>(QStringLiteral("sidebar.search"));
        QVERIFY(field);
        QLineEdit *edit = field->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTRY_VERIFY(edit->hasFocus());
        // The focus stays in the text field while the arrows move the highlight. The first Down
        // lands on row 1, as the header at 0 can't be highlighted; two more go to 3, the last hit,
        // and Up returns to 2.
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(selectedRows(), QList<int> { 1 });
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(selectedRows(), QList<int> { 3 });
        // The highlighted row also reports the focus, but only in an active window. Comparing with
        // the window's real state keeps the check valid where the platform doesn't activate test
        // windows.
        QCOMPARE(read->child(3)->state().focused, results->isActiveWindow());
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(selectedRows(), QList<int> { 2 });

        // The press action opens the hit: its session, with the find bar on the chat.
        read->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        c.f.drain();
        // The hit belongs to session w. The find bar takes over the query that was searched for,
        // so the same word can be followed inside the session.
        QCOMPARE(c.shell.selectedID(), std::optional<QString>(QStringLiteral("w")));
        QVERIFY(c.shell.find().isShown());
        QCOMPARE(c.shell.find().query(), QStringLiteral("sync"));
    }

    void routineRowFoldButtonAndRow()
    {
        LookFixture look;
        ColumnFixture c;
        RoutineInfo routine;
        routine.id = QStringLiteral("nightly");
        // The name contains markup, and the labels expected below read "Nightly triage" without
        // the asterisks.
        routine.name = QStringLiteral("Nightly **triage**");
        routine.folder = kProj;
        routine.enabled = false;
        SessionInfo run = SidebarListFixture::session(QStringLiteral("run1"), kProj, 4000);
        // The routine's id on the session is what makes it a run of that routine and not an
        // ordinary row beside a.
        run.routine = RoutineSession { routine.id, routine.name };
        c.feed(0, { SidebarListFixture::session("a", kProj, 3000), run });
        // Routines arrive as a message of their own, so one is encoded and fed in the way a server
        // would send it. The toggle below then opens the folder's routines line, without which the
        // routine has no row to find.
        c.f.feed(c.server(0), wire::encodeJson(ServerToApp { ServerToApp::Routines { { routine } } }));
        c.hub->sidebarFolds().toggle(QStringLiteral("open:routines:") + kProj);
        c.f.drain();
        c.list()->rebuildNow();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(c.list());

        // Two elements: the fold button and the row, each with its identifier.
        QAccessibleInterface *fold = element(list, QStringLiteral("sidebar.routineFold.nightly"));
        QAccessibleInterface *row = element(list, QStringLiteral("sidebar.routine.nightly"));
        QVERIFY(fold && row);
        QCOMPARE(fold->text(QAccessible::Name), QStringLiteral("Show sessions of Nightly triage"));
        QCOMPARE(fold->text(QAccessible::Value), QStringLiteral("collapsed"));
        QCOMPARE(row->text(QAccessible::Name), QStringLiteral("Nightly triage, Disabled"));

        // The fold button folds; the row shows the routine.
        fold->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        c.f.drain();
        // The key has "routine" in the singular and the routine's id: it opens the runs of this
        // one routine, while "open:routines:" and the path opened the line that lists it.
        QVERIFY(c.hub->sidebarFolds().keys().contains(QStringLiteral("open:routine:nightly")));
        QCOMPARE(fold->text(QAccessible::Value), QStringLiteral("expanded"));
        // Pressing the fold button must not show the routine as well, as the two elements lie in
        // the same row.
        QVERIFY(!c.shell.shownRoutine());
        // One row reads as selected: the session shown before, then the routine alone.
        const auto selectedRows = [list] {
            // Collects the identifiers of all selected elements, so a selection left behind on the
            // session would appear as a second entry next to the routine's.
            QStringList out;
            for (int i = 0; i < list->childCount(); ++i)
                if (list->child(i)->state().selected)
                    out << list->child(i)->text(QAccessible::UserText);
            return out;
        };
        c.store(0).select(QStringLiteral("a"), c.shell);
        c.f.drain();
        QCOMPARE(selectedRows(), QStringList { QStringLiteral("sidebar.session") });
        row->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        c.f.drain();
        QCOMPARE(c.shell.shownRoutine(),
            (std::optional<RoutineKey>(RoutineKey { QStringLiteral("one"), QStringLiteral("nightly") })));
        QVERIFY(row->state().selected);
        QCOMPARE(selectedRows(), QStringList { QStringLiteral("sidebar.routine.nightly") });
    }

    void folderChromeRingAndHelps()
    {
        LookFixture look;
        ColumnFixture c;
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(c.list());
        // Server one's new-session buttons (the first of each folder name).
        auto chromeShown = [&](const QString &folder) {
            // Both servers have a folder "proj", and element() returns the first button that fits,
            // the first server's. A button that exists but is invisible counts as not shown.
            QAccessibleInterface *button = element(list, QString(), QStringLiteral("New Session in ") + folder);
            return button && !button->state().invisible;
        };
        QVERIFY(!chromeShown(QStringLiteral("proj")) && !chromeShown(QStringLiteral("other")));
        // The pointed folder and the selected session's folder show chrome...
        c.shell.setSidebarPointerFolder(SidebarFolderKey { QStringLiteral("one"), kProj });
        c.store(0).select(QStringLiteral("d"), c.shell);
        c.f.drain();
        // The pointer accounts for proj and the selected session d for other, so each of the two
        // reasons is seen to work without the other.
        QVERIFY(chromeShown(QStringLiteral("proj")) && chromeShown(QStringLiteral("other")));
        // ...but a keyboard stop without a folder hides the selection's.
        c.shell.sidebarPaging().setFocusedStop(SidebarStop::serverHeader(QStringLiteral("one")));
        c.f.drain();
        // The stop on the server header takes the place of the selection, so other loses its
        // button. proj keeps its own, because the pointer's folder counts whatever the keyboard
        // does.
        QVERIFY(chromeShown(QStringLiteral("proj")) && !chromeShown(QStringLiteral("other")));
        // The stop is cleared so that the selected session is the current stop again; the ring
        // checks below need that.
        c.shell.sidebarPaging().setFocusedStop(std::nullopt);

        // The shown row's ring needs list focus driven by the keyboard.
        QAccessibleInterface *d = element(list, QStringLiteral("sidebar.session"), QStringLiteral("Session d"));
        // List focus by itself gives no ring, and the second flag completes the pair. After a
        // click with the mouse the list has focus too, but no ring is wanted then.
        c.shell.setIsSessionListFocused(true);
        c.f.drain();
        QVERIFY(!d->state().focused);
        c.shell.setFocusRingsFromKeyboard(true);
        c.f.drain();
        QVERIFY(d->state().focused);

        // Helps from hit tests: the archive button, writable and read-only.
        auto helpAt = [&](QAccessibleInterface *e) {
            // The button's middle is turned from screen into viewport coordinates, and a real
            // tooltip event is sent there. The help text therefore comes from the list's own hit
            // test at that point and not from the element.
            const QPoint at = c.list()->viewport()->mapFromGlobal(e->rect().center());
            QHelpEvent help(QEvent::ToolTip, at, c.list()->viewport()->mapToGlobal(at));
            QApplication::sendEvent(c.list()->viewport(), &help);
            return QToolTip::text();
        };
        // The archive button is invisible until its row is hovered, so the override comes before
        // the hit test.
        c.shell.setSidebarHoverOverride(SessionKey { QStringLiteral("one"), QStringLiteral("d") });
        QAccessibleInterface *archive = element(list, QStringLiteral("sidebar.rowArchive"));
        QCOMPARE(helpAt(archive), QStringLiteral("Archive this session"));
        c.f.setOnline(c.server(0), false);
        c.list()->rebuildNow();
        // Going offline disables the button but keeps it in place, so its help can still say why
        // it doesn't work.
        QVERIFY(archive->state().disabled);
        QCOMPARE(helpAt(archive), QStringLiteral("Offline: reconnect to the server to archive"));
    }

    void visibleRowsRedrawAtTheirNextDate()
    {
        LookFixture look;
        SidebarListFixture c(false);
        const double now = c.f.clock.nowMs();
        SessionInfo idle = SidebarListFixture::session("i", kProj, now - 1000);
        // The reply is 30 seconds old and the lifetime is 300, so the cache clock is still
        // running. CacheClock::shown must give a value for this session, because it is
        // dereferenced below.
        idle.lastReplyAt = now - 30'000;
        idle.cacheTtlSeconds = 300;
        c.feed(0, { idle });
        SidebarListView list(*c.hub, c.shell, &c.f.clock);
        list.resize(300, 400);
        list.show();
        c.f.drain();
        // The next redraw date is worked out while painting, from the rows that are drawn, so the
        // list has to be painted before the date is read.
        list.viewport()->repaint();
        // The earlier of the cache clock's next step and the next minute.
        const double minute = (std::floor(now / 60'000) + 1) * 60'000;
        // The minute is the next full one: at 90'000 the sum is (1 + 1) * 60'000 = 120'000.
        // Exactly on a minute it gives the following one, so the date is always later than now.
        const double first = std::min(CacheClock::shown(idle)->nextRedraw(now), minute);
        QCOMPARE(list.nextRedrawDate(), first);
        // The clock takes whole milliseconds, so the distance is rounded up: 1200.4 becomes 1201.
        // Rounded down, the clock would stop just short of the date and nothing would be due.
        c.f.clock.advance(qint64(std::ceil(first - now)));
        QCoreApplication::processEvents();
        QVERIFY(list.nextRedrawDate() > first);
        // Without a visible session nothing is due.
        c.feed(0, {});
        c.f.drain();
        list.viewport()->repaint();
        // 0 stands for no date at all. It is set by the paint that finds no session, hence the
        // repaint before it.
        QCOMPARE(list.nextRedrawDate(), 0.0);
    }

    void rowsSlideWhenSessionsMove()
    {
        LookFixture look;
        ColumnFixture c;
        const QRect before = c.list()->rowRect(QStringLiteral("c"));
        // c moves to the other folder: it starts from where it was.
        c.feed(0,
            { SidebarListFixture::session("a", kProj, 3000), SidebarListFixture::session("b", kProj, 2000),
                SidebarListFixture::session("c", kOther, 1000), SidebarListFixture::session("d", kOther, 500) });
        c.f.drain();
        c.list()->rebuildNow();
        QVERIFY(c.list()->isSliding());
        // rowRect gives the row's final place straight away; the slide only shifts the drawing.
        // This is therefore the whole distance the row has to cover, positive when it went down.
        const int moved = c.list()->rowRect(QStringLiteral("c")).top() - before.top();
        QVERIFY(moved != 0);
        // Drawn on the way back from its new place towards the old one.
        const double offset = c.list()->slideOffset(QStringLiteral("c"));
        // The offset points from the new place back to the old one, so its sign is the opposite of
        // the move. A row that went down 60 px is drawn somewhere from 60 px above its new place
        // to right on it.
        QVERIFY(offset * moved < 0 && std::abs(offset) <= std::abs(moved));
        QTRY_VERIFY(!c.list()->isSliding());
        // No slide while animations are off.
        look.prefs.setAnimationsEnabled(false);
        // The look has to be refreshed before it follows the changed preference. The feed below
        // moves a to another folder, which would start a slide if animations were still on.
        look.look.refresh();
        c.feed(0, { SidebarListFixture::session("a", kOther, 3000) });
        c.f.drain();
        c.list()->rebuildNow();
        QVERIFY(!c.list()->isSliding());
    }

    void renders_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("240-light") << 240 << false;
        QTest::newRow("240-dark") << 240 << true;
        QTest::newRow("400-light") << 400 << false;
        QTest::newRow("400-dark") << 400 << true;
    }
    void renders()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        LookFixture look(dark);
        SidebarListFixture c;
        // Every time below is counted back from the fixture's clock, so the ages shown in the rows
        // don't depend on when the test is run.
        const double now = c.f.clock.nowMs();
        QList<SessionInfo> one;
        SessionInfo working = SidebarListFixture::session("w", kProj, now - 20'000);
        working.title = QStringLiteral("Refactor the **sync** engine");
        working.status = SessionStatus::working;
        working.progress = QStringLiteral("Reading `SyncEngine.cpp`\nRunning the tests");
        one.append(working);
        SessionInfo waiting = SidebarListFixture::session("p", kProj, now - 60'000);
        waiting.title = QStringLiteral("Fix the login flow");
        waiting.status = SessionStatus::idle;
        // The status is idle and the waiting reason is set beside it, so this row asks for an
        // answer instead of looking finished.
        waiting.waitingReason = QStringLiteral("Which branch should I use?");
        waiting.preview
            = QStringLiteral("Which **branch**: `main` or `release/2.0`? See [the notes](https://example.com)");
        one.append(waiting);
        SessionInfo pinned = SidebarListFixture::session("pin", kProj, now - 3'600'000);
        pinned.title = QStringLiteral("Pinned release notes");
        one.append(pinned);
        SessionInfo finished = SidebarListFixture::session("f", kProj, now - 7'200'000);
        finished.title = QStringLiteral("Finished migration");
        finished.finishedAt = now - 7'000'000;
        one.append(finished);
        SessionInfo ended = SidebarListFixture::session("e", kOther, now - 86'400'000);
        ended.title = QStringLiteral("Old spike");
        ended.status = SessionStatus::ended;
        one.append(ended);
        // Seven again, more than the first page of an archived line, so the unfolded line below is
        // drawn with its paging row.
        for (int i = 0; i < 7; ++i) {
            SessionInfo a = SidebarListFixture::session(QStringLiteral("ar%1").arg(i), kOther, now - 1e8 - i);
            a.title = QStringLiteral("Archived %1").arg(i);
            a.archivedAt = now - 1e8 + i;
            one.append(a);
        }
        c.feed(0, one);
        // The order is read, changed and written back, so that only the pinned list differs from
        // what the store had.
        SidebarOrder order = c.store(0).sidebarOrder();
        order.pinned = { QStringLiteral("pin") };
        c.store(0).setSidebarOrder(order);
        QList<SessionInfo> two;
        for (int i = 0; i < 3; ++i) {
            SessionInfo s = SidebarListFixture::session(
                QStringLiteral("t%1").arg(i), QStringLiteral("/srv/api"), now - (i + 1) * 300'000.0);
            s.title = QStringLiteral("Laptop task %1").arg(i);
            two.append(s);
        }
        // A routine of the second server with two runs: a card.
        RoutineInfo routine;
        routine.id = QStringLiteral("nightly");
        routine.name = QStringLiteral("Nightly triage");
        routine.folder = QStringLiteral("/srv/api");
        routine.enabled = true;
        for (int i = 0; i < 2; ++i) {
            SessionInfo run = SidebarListFixture::session(
                QStringLiteral("run%1").arg(i), QStringLiteral("/srv/api"), now - (i + 1) * 3'600'000.0);
            run.title = QStringLiteral("Triage run %1").arg(i + 1);
            run.routine = RoutineSession { routine.id, routine.name };
            two.append(run);
        }
        c.feed(1, two);
        c.f.feed(c.server(1), wire::encodeJson(ServerToApp { ServerToApp::Routines { { routine } } }));
        c.hub->sidebarFolds().toggle(QStringLiteral("open:archived:") + kOther);
        // These keys are for the second server and carry its prefix; the one above belongs to the
        // first and has none. All three lines start closed, so each toggle opens one.
        c.hub->sidebarFolds().toggle(QStringLiteral("two/open:routines:/srv/api"));
        c.hub->sidebarFolds().toggle(QStringLiteral("two/open:routine:nightly"));
        SidebarColumn column(*c.hub, c.shell, nullptr, &c.f.clock);
        column.resize(width, 900);
        column.show();
        c.f.drain();
        c.store(0).select(QStringLiteral("w"), c.shell);
        c.shell.setSidebarHoverOverride(SessionKey { QStringLiteral("one"), QStringLiteral("p") });
        // The keyboard ring on the second server's first task, number badges
        // on the first server's live rows.
        column.list()->setFocus();
        c.shell.setIsSessionListFocused(true);
        c.shell.setFocusRingsFromKeyboard(true);
        c.shell.sidebarPaging().setFocusedStop(
            SidebarStop::session(SessionKey { QStringLiteral("two"), QStringLiteral("t0") }));
        c.shell.sessionBadges().commandDown();
        c.f.clock.advance(300);
        c.f.drain();
        const QImage image = column.grab().toImage();
        QCOMPARE(image.width(), width);
        // A low bar that only catches an empty or nearly empty picture. The image itself is saved
        // for looking at.
        QVERIFY(inkedPixels(image) > 2000);
        image.save(renderPath(QStringLiteral("column-%1").arg(width), dark));
        // The hold is ended here so that no number badges are left over for the pictures that
        // follow.
        c.shell.sessionBadges().reset();

        // Conversation results from a server on loopback, and a server that
        // did not answer.
        TestSessionServer answering;
        QVERIFY(answering.listen());
        answering.setHandler([now](const TestSessionServer::Request &) -> std::optional<TestSessionServer::Reply> {
            auto hit = [](double at, const QString &kind, const QString &snippet, const QString &version) {
                return QJsonObject { { "kind", kind }, { "at", at }, { "snippet", snippet }, { "itemId", "i1" },
                    { "boardVersion", version } };
            };
            const QJsonArray sessions { QJsonObject { { "sessionId", "w" }, { "hitCount", 5 },
                                            { "hits",
                                                QJsonArray { hit(now - 120'000, "reply", "the **sync** engine", ""),
                                                    hit(now - 3'600'000, "prompt", "why is sync slow", ""),
                                                    hit(now - 86'400'000, "board", "sync plan", "v1") } } },
                QJsonObject { { "sessionId", "p" }, { "hitCount", 1 },
                    { "hits", QJsonArray { hit(now - 7 * 86'400'000.0, "reply", "sync the login tokens", "") } } } };
            return TestSessionServer::Reply::json(QJsonObject { { "query", "sync" }, { "sessions", sessions } });
        });
        const auto clientA = ServerClient::createDirect(answering.baseUrl(), 15'000, 300'000, {}, Clock::system());
        const auto clientB = ServerClient::createDirect(
            QUrl(QStringLiteral("http://127.0.0.1:1")), 15'000, 300'000, {}, Clock::system());
        c.shell.setSidebarSearchScope(SidebarSearchScope::conversations);
        c.shell.setSidebarQuery(QStringLiteral("sync"));
        AppStore *store = &c.store(0);
        c.shell.sessionSearch().update(QStringLiteral("sync"),
            { { QStringLiteral("one"), QStringLiteral("Studio"), clientA },
                { QStringLiteral("two"), QStringLiteral("Laptop"), clientB } },
            [store](const SessionKey &key) { return store->session(key.session); });
        c.f.clock.advance(1000);
        QVERIFY(TestSessionServer::waitFor([&] { return !c.shell.sessionSearch().isSearching(); }));
        c.shell.sessionSearch().moveHighlight(1);
        c.f.drain();
        QVERIFY(column.showsConversationResults());
        const QImage results = column.grab().toImage();
        QVERIFY(inkedPixels(results) > 1000);
        results.save(renderPath(QStringLiteral("column-search-%1").arg(width), dark));

        // The empty state of a server without sessions.
        SidebarListFixture empty(false);
        SidebarColumn emptyColumn(*empty.hub, empty.shell, nullptr, &empty.f.clock);
        emptyColumn.resize(width, 400);
        emptyColumn.show();
        empty.f.drain();
        const QImage emptyImage = emptyColumn.grab().toImage();
        QVERIFY(inkedPixels(emptyImage) > 200);
        emptyImage.save(renderPath(QStringLiteral("column-empty-%1").arg(width), dark));
        empty.f.stackOf(empty.server(0)).source->setState(ConnectionState::connecting());
        empty.f.drain();
        QVERIFY(emptyColumn.connectingIndicator()->isVisible());
        const QImage connecting = emptyColumn.grab().toImage();
        QVERIFY(inkedPixels(connecting) > 100);
        connecting.save(renderPath(QStringLiteral("column-connecting-%1").arg(width), dark));
    }
};

HALVERY_TEST(TestSidebarList);

#include "tst_sidebarlist.moc"

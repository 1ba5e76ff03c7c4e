// Manual order helpers and the reordering rules over a layout: siblings,
// refused moves, pins rewritten in place, pruned and covered lists.

#include "store/app/SidebarOrderRules.h"
#include "store/sidebar/SidebarDragItem.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarSamples.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test::sidebar;
namespace R = halvery::SidebarOrderRules;

class SidebarOrderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void helpers()
    {
        QCOMPARE(R::arranged({ "a", "b", "c" }, { "c", "x", "a" }, false), QStringList({ "c", "a", "b" }));
        QCOMPARE(R::arranged({ "a", "b", "c" }, { "c", "x", "a" }, true), QStringList({ "b", "c", "a" }));
        QCOMPARE(R::arranged({ "a", "n", "n" }, { "a", "a" }, false), QStringList({ "a", "n", "n" }));
        QCOMPARE(R::covered({ "q", "r", "q" }, { "p", "q" }), QStringList({ "q", "p" }));
        const QStringList abc { "a", "b", "c" };
        QCOMPARE(R::moved("a", "c", abc), QStringList({ "b", "c", "a" }));
        QCOMPARE(R::moved("c", "a", abc), QStringList({ "c", "a", "b" }));
        QCOMPARE(R::moved("a", "a", abc), abc);
        QCOMPARE(R::moved("a", "zz", abc), abc);
        QCOMPARE(R::movedToIndex("a", 3, abc), QStringList({ "b", "c", "a" }));
        QCOMPARE(R::movedToIndex("c", 0, abc), QStringList({ "c", "a", "b" }));
        QCOMPARE(R::movedToIndex("b", -4, abc), QStringList({ "b", "a", "c" }));
        QCOMPARE(R::movedToIndex("a", 40, abc), QStringList({ "b", "c", "a" }));
        QCOMPARE(R::movedToIndex("zz", 0, abc), abc);
        QVERIFY(R::movesDown("a", "c", abc));
        QVERIFY(!R::movesDown("c", "a", abc));
        QVERIFY(!R::movesDown("a", "zz", abc));
        const QHash<QString, QStringList> stored { { "/a", { "x", "gone", "y" } }, { "/dead", { "z" } },
            { "/b", { "q" } } };
        const QHash<QString, QStringList> live { { "/a", { "y", "x", "new" } }, { "/b", { "other" } } };
        QCOMPARE(R::pruned(stored, live), (QHash<QString, QStringList> { { "/a", { "x", "y" } } }));
    }

    void siblingsAndRefusals()
    {
        SidebarOrder order;
        order.pinned = { "pf", "p1" };
        const QList<SessionInfo> sessions { live("s1", "/a", 1), live("s2", "/a", 2), live("p1", "/a", 3),
            finished("pf", "/a", 4), live("b1", "/b", 0), finished("f", "/done", 9) };
        const SidebarLayout layout(sessions, {}, order, {}, 0);
        using D = SidebarDragItem;
        QCOMPARE(layout.siblingIDs(D::folder("/a")), QStringList({ "/b", "/a" }));
        QCOMPARE(layout.siblingIDs(D::session("s1", "/a")), QStringList({ "s2", "s1" }));
        QCOMPARE(layout.siblingIDs(D::session("p1", "/a")), QStringList({ "pf", "p1" }));
        QVERIFY(layout.siblingIDs(D::session("pf", "/a")).isEmpty());
        QVERIFY(layout.siblingIDs(D::session("s1", "/nope")).isEmpty());

        QVERIFY(!layout.reordered(D::folder("/a"), D::folder("/done"))); // not a live folder
        QVERIFY(!layout.reordered(D::session("s1", "/a"), D::session("b1", "/a"))); // not in that folder
        QVERIFY(!layout.reordered(D::session("s1", "/a"), D::session("b1", "/b"))); // different scope
        QVERIFY(!layout.reordered(D::session("pf", "/a"), D::session("p1", "/a"))); // finished pin
        QVERIFY(!layout.reordered(D::session("p1", "/a"), D::session("pf", "/a")));
        QVERIFY(!layout.reordered(D::session("s1", "/a"), D::folder("/a")));
        QVERIFY(!layout.reordered(D::session("s1", "/a"), D::session("s1", "/a")));
        const SidebarLayout searching(sessions, "title", order, {}, 0);
        QVERIFY(!searching.reordered(D::session("s1", "/a"), D::session("s2", "/a")));

        const auto folders = layout.reordered(D::folder("/b"), D::folder("/a"));
        QVERIFY(folders);
        QCOMPARE(folders->folders, QStringList({ "/a", "/b", "/done" }));
        QCOMPARE(folders->pinned, order.pinned);
    }

    void sessionMoves()
    {
        SidebarOrder order;
        order.pinned = { "A1", "B1", "A2", "B2" };
        order.sessions.insert("/gone", { "x" });
        const QList<SessionInfo> sessions { live("A1", "/a", 1), live("A2", "/a", 2), live("a3", "/a", 3),
            live("a4", "/a", 4), live("B1", "/b", 0), live("B2", "/b", 0) };
        const SidebarLayout layout(sessions, {}, order, {}, 0);
        using D = SidebarDragItem;

        // Pins: A2 above A1 in folder A; B's places stay.
        const auto pins = layout.reordered(D::session("A2", "/a"), D::session("A1", "/a"));
        QCOMPARE(pins->pinned, QStringList({ "A2", "B1", "A1", "B2" }));
        QVERIFY(!pins->sessions.contains("/gone"));

        // An unpinned live session onto a pin: first among the unpinned, pins untouched.
        const auto toTop = layout.reordered(D::session("a3", "/a"), D::session("A1", "/a"));
        QCOMPARE(toTop->pinned, order.pinned);
        QCOMPARE(toTop->sessions.value("/a"), QStringList({ "A1", "A2", "a3", "a4" }));

        // Among unpinned ones: live pins first, then the new order.
        const auto down = layout.reordered(D::session("a4", "/a"), D::session("a3", "/a"));
        QCOMPARE(down->sessions.value("/a"), QStringList({ "A1", "A2", "a3", "a4" }));

        // A pin onto an unpinned session: the last pin of its folder.
        const auto last = layout.reordered(D::session("A1", "/a"), D::session("a4", "/a"));
        QCOMPARE(last->pinned, QStringList({ "A2", "B1", "A1", "B2" }));
        QCOMPARE(last->folders, QStringList({ "/b", "/a" }));

        const QStringList rewritten = SidebarLayout::rewritingPinnedOrder({ "A1", "A2" }, { "A2", "A1" }, order.pinned);
        QCOMPARE(rewritten, QStringList({ "A2", "B1", "A1", "B2" }));
    }
};

HALVERY_TEST(SidebarOrderTest);

#include "tst_sidebarorder.moc"

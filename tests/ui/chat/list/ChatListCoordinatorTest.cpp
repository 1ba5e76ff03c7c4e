/*
 * Drives a ChatListCoordinator against a fake list and a virtual clock, and checks where the list
 * ends up scrolled. A test hands entries over through Fixture::show, then moves the list with
 * drag, resize or measure, and reads back the offset, the pin and the anchor. The counters in the
 * fixture go in with the next show, so a test changes them before that call. Scroll places are
 * remembered by session name and outlive a coordinator, which is why each fixture takes a fresh
 * name.
 */
#include "ChatListSamples.h"
#include "FakeChatList.h"
#include "net/Clock.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatListEntries.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/list/ChatScrollMemory.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Entries of a chat of replies "c0".."c<n-1>" (50 points each), the working
// row, and an optional divider before `dividerAt`.
QList<ChatListEntry> replies(int n, std::optional<int> dividerAt = std::nullopt, int first = 0)
{
    // The number in a name counts from `first`: replies(40, std::nullopt, 80) gives c80 to c119.
    // With `first` at 0 and no divider it is also the index, so c5 starts 5 * 50 = 250 points
    // down.
    QStringList tokens;
    for (int i = first; i < first + n; ++i)
        tokens.append(QStringLiteral("c%1").arg(i));
    const QList<ChatItem> chat = parseChat(tokens.join(QLatin1Char(' ')));
    const QList<ChatRowModel> rows = ChatRows::group(chat, false, false);
    const auto divider = dividerAt ? std::optional(QStringLiteral("c%1").arg(*dividerAt)) : std::nullopt;
    return ChatListEntries::build(rows, {}, divider, {}, {}, false, false, false, false, std::nullopt);
}

// Numbers the sessions 1, 2, 3 and so on within the process. Under a reused name a first update
// could open at a remembered row instead of the end.
QString uniqueSession()
{
    static int n = 0;
    return QStringLiteral("coordinator-%1").arg(++n);
}

// The order of the first three members matters. The coordinator is built with the clock's address
// and the list with the coordinator; destruction runs in reverse, so the list goes while the other
// two still exist.
struct Fixture
{
    VirtualClock clock;
    ChatListCoordinator coordinator { uniqueSession(), &clock };
    FakeChatList list { coordinator };
    qint64 chatCount = 0;
    qint64 sent = 0;
    qint64 earlier = 0;
    bool topPending = false;
    qint64 fold = 0;

    void show(const QList<ChatListEntry> &entries)
    {
        // Leaves out the working row; a divider is still counted. replies(20) has 21 entries and
        // gives 20.
        chatCount = entries.size() - 1;
        coordinator.update(entries, chatCount, fold, sent, earlier, topPending);
    }
};

} // namespace

class ChatListCoordinatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The fresh session has no remembered place, so the list opens pinned.
    // restoresARememberedPlace() covers the other start.
    void firstUpdateReloadsAndOpensAtTheEnd()
    {
        Fixture f;
        f.show(replies(20));
        QVERIFY(f.list.diffs.first().reloadsAll);
        QCOMPARE(f.list.distanceToEnd(), 0.0);
        QVERIFY(f.coordinator.isPinned());
        QVERIFY(!f.coordinator.showsJumpToBottom());
    }

    // Growth comes in two ways: new rows through an update, then a taller last row, 50 to 300
    // points, through a measurement. A pinned list has to follow both.
    void growthWhilePinnedFollowsTheEnd()
    {
        Fixture f;
        f.show(replies(20));
        f.show(replies(25));
        QCOMPARE(f.list.distanceToEnd(), 0.0);
        f.list.measure({ { QStringLiteral("c24"), 300 } });
        QCOMPARE(f.list.distanceToEnd(), 0.0);
        // An equal array changes nothing.
        const qsizetype scrolls = f.list.scrolls.size();
        f.show(replies(25));
        QCOMPARE(f.list.scrolls.size(), scrolls);
        // The two diffs belong to the 20 and the 25 replies; the repeated update added none.
        QCOMPARE(f.list.diffs.size(), 2);
    }

    // resize() takes the height first. The scroll after the first call waits until events are
    // processed, while the second call, which changes just the width from 600 to 500, is followed
    // at once.
    void containerChangeScrollsLater()
    {
        Fixture f;
        f.show(replies(20));
        f.list.resize(300, 600);
        QVERIFY(f.list.distanceToEnd() > 0); // not yet
        QCoreApplication::processEvents();
        QCOMPARE(f.list.distanceToEnd(), 0.0);
        f.list.resize(300, 500); // a width change scrolls at once
        QCOMPARE(f.list.distanceToEnd(), 0.0);
    }

    void scrollingAwayAndBack()
    {
        Fixture f;
        f.show(replies(20));
        f.list.drag(-300);
        QVERIFY(!f.coordinator.isPinned());
        QVERIFY(f.coordinator.showsJumpToBottom());
        QVERIFY(!f.coordinator.showsNewMessages());
        const double top = f.list.offset;
        f.show(replies(22));
        QCOMPARE(f.list.offset, top); // new rows do not move an unpinned list
        QVERIFY(f.coordinator.showsNewMessages());
        // The end is 400 points away by now, the 300 dragged plus two new rows of 50, so a drag of
        // 1000 reaches it, pins the list and clears both flags.
        f.list.drag(+1000);
        QVERIFY(f.coordinator.isPinned());
        QVERIFY(!f.coordinator.showsNewMessages());
        QVERIFY(!f.coordinator.showsJumpToBottom());
    }

    // An earlier page put in front while away is no news; a reply at the end is.
    void earlierPagesAreNotNewMessages()
    {
        Fixture f;
        f.earlier = 100;
        f.show(replies(20, std::nullopt, 100));
        f.list.drag(-300);
        QVERIFY(!f.coordinator.isPinned());
        // The earlier count drops by the 20 rows that came in front, so both together stay the
        // same: 100 + 20 and 80 + 40 are 120. The reply added next makes it 121, and that one is
        // news.
        f.earlier = 80;
        f.show(replies(40, std::nullopt, 80));
        QVERIFY(!f.coordinator.showsNewMessages());
        f.show(replies(41, std::nullopt, 80));
        QVERIFY(f.coordinator.showsNewMessages());
    }

    void sentPromptPinsEvenWhileAway()
    {
        Fixture f;
        f.show(replies(20));
        f.list.drag(-300);
        // The entries are equal in both updates, so the raised count of sent prompts alone brings
        // the list back to the end.
        ++f.sent;
        f.show(replies(20));
        QVERIFY(f.coordinator.isPinned());
        QCOMPARE(f.list.distanceToEnd(), 0.0);
    }

    void heldRowStaysWhileRowsAboveGrowOrVanish()
    {
        Fixture f;
        f.show(replies(20));
        f.list.drag(-400);
        const QString held = f.coordinator.anchor()->rowID;
        const double screenTop = f.list.topOf(held);
        // c1 grows by 150 points above the held row, so the offset has to grow by 150 too for the
        // row to keep its place on the screen.
        f.list.measure({ { QStringLiteral("c1"), 200 } });
        QCOMPARE(f.list.topOf(held), screenTop);
        // Rows above vanish (c0, c1 regrouped away).
        f.show(replies(18, std::nullopt, 2));
        // The vanished rows took 50 + 200 = 250 points with them, and the offset must have dropped
        // by as much.
        QCOMPARE(f.list.topOf(held), screenTop);
        // A 0.3-point change causes no scroll.
        const qsizetype scrolls = f.list.scrolls.size();
        f.list.measure({ { QStringLiteral("c2"), 50.3 } });
        QCOMPARE(f.list.scrolls.size(), scrolls);
    }

    // A row put in before the last tool run moves the run's index with it: a
    // call inside the run still anchors the view afterwards.
    void runCallAnchorFollowsARowInsertedBeforeIt()
    {
        const auto entries = [](bool inserted) {
            const QString chat = QStringLiteral("ta1 ta2 c0 tb1 tb2 c1 tc1 tc2 c2 c3")
                + (inserted ? QStringLiteral(" cx c4 tz1 tz2") : QStringLiteral(" c4 tz1 tz2"));
            const QList<ChatRowModel> rows = ChatRows::group(parseChat(chat), false, false);
            return ChatListEntries::build(rows, {}, std::nullopt, {}, {}, false, false, false, false, std::nullopt);
        };
        Fixture f;
        // The run is made far taller than a plain row, so that the drag of 100 points ends inside
        // it and a call within the run can serve as the inner anchor.
        f.list.setHeight(QStringLiteral("run-tz1"), 1000);
        f.list.anchors.insert(QStringLiteral("run-tz1"), { { QStringLiteral("find-c:tz2"), 100 } });
        f.show(entries(false));
        f.list.drag(-100);
        QCOMPARE(f.coordinator.anchor()->rowID, QStringLiteral("run-tz1"));
        QCOMPARE(f.coordinator.anchor()->innerAnchor.value_or(QString()), QStringLiteral("find-c:tz2"));
        // With cx in front of c4 the run moves from index 8 to 9. An index kept from before would
        // now name c4. The small drag that follows makes the coordinator take its anchor again
        // from the changed list.
        f.show(entries(true));
        f.list.drag(-10);
        QCOMPARE(f.coordinator.anchor()->rowID, QStringLiteral("run-tz1"));
        QCOMPARE(f.coordinator.anchor()->innerAnchor.value_or(QString()), QStringLiteral("find-c:tz2"));
    }

    void vanishedHeldRowMovesToTheNextBelow()
    {
        Fixture f;
        f.show(replies(20));
        f.list.drag(-400);
        QCOMPARE(f.coordinator.anchor()->rowID, QStringLiteral("c5"));
        QList<ChatListEntry> without = replies(20);
        // Index 5 is c5 itself, as these entries have no earlier row or divider in front.
        without.removeAt(5);
        f.show(without);
        QCOMPARE(f.coordinator.anchor()->rowID, QStringLiteral("c6"));
        QCOMPARE(f.list.topOf(QStringLiteral("c6")), 0.0);
    }

    void foldHoldKeepsTheBottomRowForThreeSeconds()
    {
        Fixture f;
        f.show(replies(20));
        f.list.drag(-400);
        f.coordinator.foldAllStarted();
        QVERIFY(f.coordinator.foldAnchor());
        const QString row = f.coordinator.foldAnchor()->rowID;
        // The fold hold is measured at the bottom edge: the gap between the row's end and the end
        // of the visible part. The heights changed next add 350 and take away 40 points, and this
        // gap must come out the same.
        const double bottomGap = f.list.geometry().visibleMaxY - f.list.frame(row)->maxY;
        f.list.measure({ { QStringLiteral("c3"), 400 }, { QStringLiteral("c5"), 10 } });
        QCOMPARE(f.list.geometry().visibleMaxY - f.list.frame(row)->maxY, bottomGap);
        // The hold is looked at after one more measurement past the three seconds, so the test
        // does not settle whether the clock alone would end it.
        f.clock.advance(3000);
        f.list.measure({ { QStringLiteral("c4"), 10 } });
        QVERIFY(!f.coordinator.foldAnchor());
    }

    void foldAllWhilePinnedFollowsTheEnd()
    {
        Fixture f;
        f.show(replies(20));
        f.coordinator.foldAllStarted();
        // A pinned list needs no row to hold, since it follows the end through the fold; an anchor
        // here would pull against that.
        QVERIFY(!f.coordinator.foldAnchor());
        ++f.fold;
        // Changes the fake's height without reporting it, so the update runs with the new height
        // before measure() announces it.
        f.list.heights.insert(QStringLiteral("c19"), 500);
        f.show(replies(20));
        f.list.measure({ { QStringLiteral("c19"), 500 } });
        QCOMPARE(f.list.distanceToEnd(), 0.0);
    }

    void dividerOpensAndSettlesAtTheTop()
    {
        Fixture f;
        f.show(replies(20, 8));
        QVERIFY(f.coordinator.awaitsDividerTop());
        QCOMPARE(f.list.topOf(QStringLiteral("new-divider")), 0.0);
        // c2 lies above the divider and grows by 150 points while the list is still settling, so
        // the divider must be brought back to the top.
        f.list.measure({ { QStringLiteral("c2"), 200 } });
        QCOMPARE(f.list.topOf(QStringLiteral("new-divider")), 0.0);
        // Too short to reach: settles at the lowest offset.
        Fixture g;
        // Just c8 and the working row follow the divider here, too little to fill the view below
        // it. The lowest offset is then the best place to reach.
        g.show(replies(9, 8));
        QCOMPARE(g.list.offset, g.list.maxOffset());
        g.list.measure({ { QStringLiteral("c0"), 60 } });
        QCOMPARE(g.list.offset, g.list.maxOffset());
        g.list.measure({ { QStringLiteral("c0"), 60 } }); // in place: settling ends
        QVERIFY(!g.coordinator.awaitsDividerTop());
    }

    void restoresARememberedPlace()
    {
        const QString session = uniqueSession();
        ChatScrollMemory::remember(
            ChatScrollMemory::Place::row({ QStringLiteral("c5"), 10, std::nullopt, 0 }), session);
        {
            // Laid out at once.
            VirtualClock clock;
            ChatListCoordinator coordinator(session, &clock);
            FakeChatList list(coordinator);
            // c5 starts at 250 and the remembered place lies 10 points into it, which gives the
            // offset 260.
            coordinator.update(replies(20), 20, 0, 0, 0, false);
            QCOMPARE(list.offset, 5 * 50.0 + 10);
            QVERIFY(!coordinator.isPinned());
        }
        // The coordinator above ran on this same session and can have written a place of its own,
        // so the starting place is set again before the next block.
        ChatScrollMemory::remember(
            ChatScrollMemory::Place::row({ QStringLiteral("c5"), 10, std::nullopt, 0 }), session);
        {
            // Not laid out yet: waits for a geometry with a height.
            VirtualClock clock;
            ChatListCoordinator coordinator(session, &clock);
            FakeChatList list(coordinator, 0);
            coordinator.update(replies(20), 20, 0, 0, 0, false);
            QVERIFY(coordinator.pendingRestore());
            list.resize(400, 600);
            QVERIFY(!coordinator.pendingRestore());
            QCOMPARE(list.offset, 5 * 50.0 + 10);
        }
        ChatScrollMemory::remember(
            ChatScrollMemory::Place::row({ QStringLiteral("gone"), 10, std::nullopt, 0 }), session);
        {
            VirtualClock clock;
            ChatListCoordinator coordinator(session, &clock);
            FakeChatList list(coordinator);
            // The remembered row is not among the entries, so there is nothing to restore and the
            // list opens pinned at the end.
            coordinator.update(replies(20), 20, 0, 0, 0, false);
            QVERIFY(coordinator.isPinned());
            QCOMPARE(list.distanceToEnd(), 0.0);
        }
    }

    void remembersThePlace()
    {
        Fixture f;
        f.show(replies(20));
        // A pinned list is remembered as the end, not as the row that happens to be there, so it
        // can open at the end again after more rows have come.
        QCOMPARE(ChatScrollMemory::place(f.coordinator.sessionID()), ChatScrollMemory::Place::atEnd());
        f.list.drag(-300);
        const auto place = ChatScrollMemory::place(f.coordinator.sessionID());
        QVERIFY(place && place->anchor());
        QCOMPARE(place->anchor()->rowID, f.coordinator.anchor()->rowID);

        // A list without a height never writes.
        VirtualClock clock;
        ChatListCoordinator empty(uniqueSession(), &clock);
        FakeChatList list(empty, 0);
        empty.update(replies(5), 5, 0, 0, 0, false);
        QVERIFY(!ChatScrollMemory::place(empty.sessionID()));
    }

    void asksForOneEarlierPagePerGesture()
    {
        Fixture f;
        f.earlier = 100;
        int asked = 0;
        f.coordinator.onReachedTop = [&] { ++asked; };
        f.show(replies(20));
        // The offsets are set by hand while one gesture is on, so both reports belong to it and
        // together ask once. drag() would count as a new gesture.
        f.coordinator.userScrolling(true);
        f.list.offset = 300;
        f.coordinator.geometryChanged(f.list.geometry());
        f.list.offset = 200;
        f.coordinator.geometryChanged(f.list.geometry());
        QCOMPARE(asked, 1);
        f.coordinator.userScrolling(false);
        f.list.drag(-10); // a new gesture
        QCOMPARE(asked, 2);
        f.coordinator.userScrolling(true);
        f.earlier = 40; // the page arrived
        f.show(replies(20));
        f.coordinator.geometryChanged(f.list.geometry());
        QCOMPARE(asked, 3);
    }

    void topJumpWaitsForAllEarlierRows()
    {
        Fixture f;
        f.earlier = 100;
        f.topPending = true;
        f.show(replies(20));
        // Returns false because the jump cannot run yet: 100 earlier rows are still to come.
        // topPending stays true through both updates, so it is the earlier count reaching 0 that
        // lets the waiting jump go ahead.
        QVERIFY(!f.coordinator.perform(ChatListScrollTarget::top()));
        QVERIFY(f.list.offset > 0);
        f.earlier = 0;
        f.show(replies(30, std::nullopt, 0));
        QCOMPARE(f.list.offset, 0.0);
        QVERIFY(!f.coordinator.waitsToScrollTop());
    }

    void performPinsWithin24Points_data()
    {
        QTest::addColumn<double>("fromEnd");
        QTest::addColumn<bool>("pinned");
        // The limit itself still pins: 24 points from the end count as being at the end, 24.5 do
        // not.
        QTest::newRow("24") << 24.0 << true;
        QTest::newRow("24.5") << 24.5 << false;
    }
    void performPinsWithin24Points()
    {
        QFETCH(double, fromEnd);
        QFETCH(bool, pinned);
        Fixture f;
        f.show(replies(20));
        QVERIFY(f.coordinator.perform(ChatListScrollTarget::offset(f.list.maxOffset() - fromEnd)));
        QCOMPARE(f.coordinator.isPinned(), pinned);
    }

    void geometryIgnoredDuringAnUnpinnedApply()
    {
        Fixture f;
        f.show(replies(20));
        f.list.drag(-300);
        const ChatScroll before = f.coordinator.scroll();
        // The apply reports a geometry with more content; it only updates the readings.
        f.show(replies(26));
        // The readings follow the new content height although the pin does not change. The hold on
        // readings must be over once the update returns, or later scrolls would go unnoticed.
        QCOMPARE(f.coordinator.lastGeometry().contentHeight, f.list.contentHeight());
        QCOMPARE(f.coordinator.scroll().isPinned, before.isPinned);
        QVERIFY(!f.coordinator.holdsReadings());
    }

    void findWaitsUntilItsItemIsListed()
    {
        Fixture f;
        f.show(replies(20));
        f.coordinator.pendingFind
            = ChatListCoordinator::PendingFind { QStringLiteral("find-c:c22"), QStringLiteral("c22") };
        // 21 replies end at c20, so the find for c22 stays pending. With 25 it is listed, and the
        // scroll to it must come last, or following the end would override it in this pinned list.
        f.show(replies(21));
        QVERIFY(f.coordinator.pendingFind);
        f.show(replies(25));
        QVERIFY(!f.coordinator.pendingFind);
        QCOMPARE(f.list.scrolls.last(), ChatListScrollTarget::findAnchor(QStringLiteral("find-c:c22")));
    }
};

// The moc output included below defines members of the class above, so it has to come after it.
HALVERY_TEST(ChatListCoordinatorTest);
#include "ChatListCoordinatorTest.moc"

/*
 * Checks how the chat list decides where to scroll: following the end while pinned, holding a
 * place by row and inner anchor, turning a target into an offset, and sharing wheel gestures with
 * a scrollable box. Many tests feed in plain numbers through at(), whose default view is 400 high
 * over content 1000 high, so the end is at offset 600. ChatScroll and ChatScrollChain keep state
 * from call to call, so the order of the calls within a test matters.
 */
#include "ui/chat/list/ChatScroll.h"
#include "ChatListSamples.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatListScrollMath.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/list/ChatScrollChain.h"
#include "ui/chat/list/ChatScrollMemory.h"

#include <QtTest/QTest>

#include <limits>

using namespace halvery;
using namespace halvery::test;

namespace {

// Content 1000 high in a 400 container, scrolled to `top`.
ChatScroll::Geometry at(double top, double content = 1000, double container = 400, double width = 600)
{
    // The second value is the visible bottom edge. What is left below it is the content height
    // less that edge: at(576) leaves 1000 - 976 = 24.
    return ChatScroll::Geometry { top, top + container, content, container, width };
}

ChatInnerOffsets offsets(std::initializer_list<std::pair<QString, double>> list)
{
    ChatInnerOffsets out;
    for (const auto &[id, y] : list)
        out.insert(id, y);
    return out;
}

} // namespace

class ChatScrollTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pinnedGrowthScrollsOnlyBeyondHalfAPoint()
    {
        ChatScroll scroll;
        QCOMPARE(scroll.geometryChanged(at(600), at(600), 1, 0), ChatScroll::Scroll::none); // records the fold revision
        // Growth of 0.4 is within the half point and is ignored. The growth to 1100 asks for a
        // scroll, and the view stays pinned although the end is then 100 away, because the user
        // did not scroll.
        QCOMPARE(scroll.geometryChanged(at(600), at(600, 1000.4), 1, 0), ChatScroll::Scroll::none);
        QVERIFY(!scroll.isAwaitingBottom);
        QCOMPARE(scroll.geometryChanged(at(600, 1000.4), at(600, 1100), 1, 0), ChatScroll::Scroll::toBottom);
        QVERIFY(scroll.isAwaitingBottom);
        QVERIFY(scroll.isPinned);
        // The bottom reached: awaiting ends.
        QCOMPARE(scroll.geometryChanged(at(600, 1100), at(700, 1100), 1, 0), ChatScroll::Scroll::none);
        QVERIFY(!scroll.isAwaitingBottom);
    }

    void nearEndIs24Points_data()
    {
        QTest::addColumn<double>("top");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("24 away") << 576.0 << true;
        QTest::newRow("24.5 away") << 575.5 << false;
    }
    void nearEndIs24Points()
    {
        QFETCH(double, top);
        QFETCH(bool, pinned);
        ChatScroll scroll;
        // Marks the move as the user's, which is what lets it unpin the view. The count passed in,
        // 5, is kept at that moment; exactly 24 away still counts as the end.
        scroll.isUserScrolling = true;
        (void)scroll.geometryChanged(at(600), at(top), 5, 0);
        QCOMPARE(scroll.isPinned, pinned);
        QCOMPARE(scroll.countWhenUnpinned.has_value(), !pinned);
        if (!pinned)
            QCOMPARE(*scroll.countWhenUnpinned, 5);
    }

    void containerAndWidthChanges()
    {
        ChatScroll scroll;
        // A lower container puts the scroll off until later, while a narrower width asks for it at
        // once. An unpinned view gets no scroll for either.
        QCOMPARE(scroll.geometryChanged(at(600), at(600, 1000, 300), 1, 0), ChatScroll::Scroll::toBottomLater);
        QCOMPARE(scroll.geometryChanged(at(600), at(600, 1000, 400, 500), 1, 0), ChatScroll::Scroll::toBottom);
        ChatScroll unpinned;
        unpinned.isPinned = false;
        const ChatScroll before = unpinned;
        QCOMPARE(unpinned.geometryChanged(at(100), at(100, 1000, 300), 1, 0), ChatScroll::Scroll::none);
        QCOMPARE(unpinned.geometryChanged(at(100), at(100, 1000, 400, 500), 1, 0), ChatScroll::Scroll::none);
        // The calls record the fold revision even when unpinned. It is cleared so that the
        // comparison can show that nothing else changed.
        unpinned.lastFoldRevision.reset();
        QCOMPARE(unpinned, before);
    }

    // With no revision recorded yet, 7 becomes the starting value and is not taken as a change, so
    // the flag stays set for a later fold.
    void firstCallIsNoFoldChange()
    {
        ChatScroll scroll;
        scroll.followsEndThroughFoldAll = true;
        (void)scroll.geometryChanged(at(600), at(600, 1200), 1, 7);
        QVERIFY(scroll.followsEndThroughFoldAll);
        QCOMPARE(scroll.lastFoldRevision, 7);
    }

    // at(600) is the very end, where a scroll by the user would otherwise pin the view again.
    void foldHoldKeepsUnpinned()
    {
        ChatScroll scroll;
        scroll.isPinned = false;
        scroll.holdsRowThroughFoldAll = true;
        scroll.isUserScrolling = true;
        (void)scroll.geometryChanged(at(100), at(600), 1, 0);
        QVERIFY(!scroll.isPinned);
    }

    // The revision goes from 1 to 2 with the flag set, so the view is pinned again and the flag is
    // used up. The end is 15 away, and the 5 of growth asks for no scroll in this call.
    void followedFoldAllRepins()
    {
        ChatScroll scroll;
        scroll.isPinned = false;
        scroll.lastFoldRevision = 1;
        scroll.followsEndThroughFoldAll = true;
        QCOMPARE(scroll.geometryChanged(at(590, 1000), at(590, 1005), 3, 2), ChatScroll::Scroll::none);
        QVERIFY(scroll.isPinned);
        QVERIFY(!scroll.followsEndThroughFoldAll);
    }

    void captures()
    {
        const QList<ChatVisibleRow> rows { { QStringLiteral("a"), 0, 100 }, { QStringLiteral("b"), 100, 300 } };
        const auto inner = [](const QString &id) {
            return id == QLatin1String("b") ? offsets({ { QStringLiteral("x"), 10 }, { QStringLiteral("y"), 40 } })
                                            : ChatInnerOffsets {};
        };
        QVERIFY(!ChatListAnchor::capture({}, 0, inner));
        QVERIFY(!ChatListAnchor::capture(rows, 300, inner));
        // Offsets count from the top of the row. At 130 the view is 30 into b, and the last anchor
        // at or above that point is x at 10. At 140 it is y, since 40 counts as reached. At 105
        // none is reached, so the first one below is used.
        QCOMPARE(*ChatListAnchor::capture(rows, 130, inner),
            (ChatListAnchor { QStringLiteral("b"), 30, QStringLiteral("x"), 10 }));
        QCOMPARE(*ChatListAnchor::capture(rows, 140, inner),
            (ChatListAnchor { QStringLiteral("b"), 40, QStringLiteral("y"), 40 }));
        QCOMPARE(*ChatListAnchor::capture(rows, 105, inner),
            (ChatListAnchor { QStringLiteral("b"), 5, QStringLiteral("x"), 10 }));
        // A row ending exactly at the top is skipped.
        QCOMPARE(ChatListAnchor::capture(rows, 100, inner)->rowID, QStringLiteral("b"));
        QCOMPARE(
            *ChatListAnchor::capture(rows, 50, inner), (ChatListAnchor { QStringLiteral("a"), 50, std::nullopt, 0 }));

        const auto tied = [](const QString &) {
            return offsets({ { QStringLiteral("m"), 20 }, { QStringLiteral("k"), 20 } });
        };
        // Both anchors lie at 20, so the id breaks the tie and the result is the same every time:
        // the greatest id, m, when they are above the top, the smallest, k, when they are below.
        QCOMPARE(ChatListAnchor::capture(rows, 130, tied)->innerAnchor, QStringLiteral("m"));
        QCOMPARE(ChatListAnchor::capture(rows, 110, tied)->innerAnchor, QStringLiteral("k"));
    }

    void bottomRows()
    {
        QHash<QString, ChatRowFrame> frames;
        frames.insert(QStringLiteral("tool"), { 100, 200 });
        frames.insert(QStringLiteral("text"), { 200, 380 });
        frames.insert(QStringLiteral("below"), { 400, 500 });
        // The value kept is the distance from the row's end to the view's bottom: 400 - 200 = 200
        // for tool, 400 - 380 = 20 for text. The id set names preferred rows, so tool wins
        // although text is nearer. `below` starts right at 400 and is no candidate, just as tool
        // is none at 100.
        QCOMPARE(*ChatRowAnchor::bottomRow(frames, 400, { QStringLiteral("tool") }),
            (ChatRowAnchor { QStringLiteral("tool"), 200 }));
        QCOMPARE(*ChatRowAnchor::bottomRow(frames, 400, {}), (ChatRowAnchor { QStringLiteral("text"), 20 }));
        QVERIFY(!ChatRowAnchor::bottomRow(frames, 100, {}));
    }

    void resolves()
    {
        const QList<ChatRowModel> rows = ChatRows::group(parseChat(QStringLiteral("c1 t1 t2 c2")), false, false);
        QList<ChatListEntry> entries;
        for (const ChatRowModel &row : rows)
            entries.append(ChatListEntry::row(row, {}, {}));
        ChatItem colon = parseItem(QStringLiteral("c9"));
        colon.id = QStringLiteral("abc:line3");
        entries.append(plainRow(colon));
        const auto frame = [](const QString &id) -> std::optional<ChatVisibleRow> {
            if (id == QLatin1String("run-t1"))
                return ChatVisibleRow { id, 500, 700 };
            if (id == QLatin1String("abc:line3"))
                return ChatVisibleRow { id, 800, 900 };
            return std::nullopt;
        };
        QHash<QString, ChatInnerOffsets> known;
        known.insert(QStringLiteral("run-t1"), offsets({ { QStringLiteral("find-c:t2"), 120 } }));
        const auto resolve = [&](const ChatListScrollTarget &target, ChatScroll::Geometry g = at(0)) {
            return ChatListScrollMath::resolve(target, g, entries, frame, known);
        };
        QCOMPARE(resolve(ChatListScrollTarget::offset(-50))->offset, 0.0);
        QCOMPARE(resolve(ChatListScrollTarget::offset(5000))->offset, 600.0);
        // Comparisons with NaN are false, so clamping alone would let it through; it has to end at
        // 0. Other offsets are kept between 0 and 1000 - 400 = 600.
        QCOMPARE(resolve(ChatListScrollTarget::offset(std::numeric_limits<double>::quiet_NaN()))->offset, 0.0);
        QCOMPARE(resolve(ChatListScrollTarget::bottom(), at(0, 300))->offset, 0.0);
        QCOMPARE(resolve(ChatListScrollTarget::row(QStringLiteral("run-t1")))->offset, 500.0);
        QCOMPARE(resolve(ChatListScrollTarget::row(QStringLiteral("run-t1"), ChatListScrollTarget::Position::center))
                     ->offset,
            400.0);
        QVERIFY(!resolve(ChatListScrollTarget::row(QStringLiteral("c1"))));
        // A reported find anchor is centred; an unreported one centres the row's top and waits.
        QCOMPARE(*resolve(ChatListScrollTarget::findAnchor(QStringLiteral("find-c:t2"))),
            (ChatListScrollMath::Resolution { 420, std::nullopt }));
        QCOMPARE(*resolve(ChatListScrollTarget::findAnchor(QStringLiteral("find-c:t1:line4"))),
            (ChatListScrollMath::Resolution { 300, QStringLiteral("find-c:t1:line4") }));
        // An item id may itself end in a part like a line suffix, so abc:line3 is matched whole,
        // while t2:3:4 loses its tail before t2 is found inside its run.
        QCOMPARE(ChatListScrollMath::rowID(QStringLiteral("find-c:abc:line3"), entries), QStringLiteral("abc:line3"));
        QCOMPARE(ChatListScrollMath::rowID(QStringLiteral("find-c:t2:3:4"), entries), QStringLiteral("run-t1"));
        QVERIFY(!ChatListScrollMath::rowID(QStringLiteral("find-b:t2"), entries));
        QVERIFY(!ChatListScrollMath::rowID(QStringLiteral("find-c:zz"), entries));
        // A held place follows its inner anchor.
        const ChatListAnchor held { QStringLiteral("run-t1"), 30, QStringLiteral("find-c:t2"), 100 };
        // The anchor was at 100 when the place was taken and is at 120 now, so the place moves by
        // 20: 500 + 30 + 20 = 550.
        QCOMPARE(resolve(ChatListScrollTarget::anchor(held))->offset, 550.0);
    }

    void memoryWritesOnlyChanges()
    {
        const QString session = QStringLiteral("memory-test");
        const auto place = ChatScrollMemory::Place::row({ QStringLiteral("a"), 3, std::nullopt, 0 });
        // The count is static, so writes are measured from here. Clearing a place that is not set
        // and storing an equal one add nothing, which leaves one write.
        const qint64 writes = ChatScrollMemory::writeCount();
        ChatScrollMemory::remember(std::nullopt, session);
        ChatScrollMemory::remember(place, session);
        ChatScrollMemory::remember(place, session);
        QCOMPARE(ChatScrollMemory::writeCount(), writes + 1);
        QCOMPARE(ChatScrollMemory::place(session), place);
        ChatScrollMemory::remember(std::nullopt, session);
        QVERIFY(!ChatScrollMemory::place(session));
    }

    void chainLatchesPerGesture()
    {
        using Phase = ChatScrollChain::Phase;
        using Route = ChatScrollChain::Route;
        ChatScrollChain chain;
        // Over a box already at its bottom: the chat takes the gesture, also when it turns.
        QCOMPARE(chain.route(Phase::began, -5, false), Route::chat);
        QCOMPARE(chain.route(Phase::changed, 5, true), Route::chat);
        QCOMPARE(chain.route(Phase::momentum, -5, true), Route::chat);
        QCOMPARE(chain.route(Phase::changed, 0, true), Route::consume);
        // The end of a gesture leaves the latch as it is, so momentum that follows would go to the
        // same side. The next `began` sets it anew.
        QCOMPARE(chain.route(Phase::ended, 0, true), Route::box);
        QCOMPARE(chain.latch, ChatScrollChain::Latch::chat);
        // A new gesture in a box that can move: the box, until it cannot, then the chat for good.
        QCOMPARE(chain.route(Phase::began, -5, true), Route::box);
        QCOMPARE(chain.route(Phase::changed, -5, true), Route::box);
        QCOMPARE(chain.route(Phase::changed, -5, false), Route::chat);
        QCOMPARE(chain.route(Phase::momentum, 5, true), Route::chat);
        // A plain wheel never touches the latch.
        QCOMPARE(chain.route(Phase::plain, -5, true), Route::box);
        QCOMPARE(chain.route(Phase::plain, -5, false), Route::chat);
        QCOMPARE(chain.latch, ChatScrollChain::Latch::chat);
        // More than half a point must be left in the direction of the scroll: 0.6 is enough and
        // 0.5 is not, and at 99.5 of 100 just 0.5 is left the other way.
        QVERIFY(ChatScrollChain::boxCanMove(5, 0.6, 100));
        QVERIFY(!ChatScrollChain::boxCanMove(5, 0.5, 100));
        QVERIFY(!ChatScrollChain::boxCanMove(-5, 99.5, 100));
    }
};

HALVERY_TEST(ChatScrollTest);
#include "ChatScrollTest.moc"

/*
 * Drives the coordinator that turns a session's board entries into list updates, with a fake list
 * standing in for the widget. Each update gives the new entries their row ids by matching them
 * with the rows shown, then reaches the attached list as a diff, at once or when the user's scroll
 * ends. The fake records the diffs and scrolls it receives and reports its geometry back, from
 * which the coordinator keeps the reader's place. The scroll memory, find landing and held board
 * live in the registry, shared by session id. The diff and the block matching are also tested
 * alone.
 */
#include "BoardListSamples.h"
#include "FakeBoardList.h"
#include "support/TestMain.h"
#include "ui/board/list/BoardRegistry.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// An element of the diff tables: an id and a version.
struct Element
{
    // The key says which element it is, the version whether it changed: the same key with another
    // version is a reload, not a removal and an insertion.
    QString key;
    int version = 0;
    [[nodiscard]] QString id() const { return key; }
    bool operator==(const Element &) const = default;
};

QList<Element> elements(const QString &spec)
{
    // "a b' c": ids a, b, c; a prime marks a changed version.
    QList<Element> out;
    // Skipping empty parts makes an empty text an empty list, not one element without a key. "b'"
    // gives key b with version 1.
    for (const QString &token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out.append({ QString(token).remove(QLatin1Char('\'')), int(token.count(QLatin1Char('\''))) });
    return out;
}

struct CoordinatorFixture
{
    // The order of the members matters: the coordinator is built on the registry and the list on
    // the coordinator, and they are destroyed in reverse, so neither outlives what it was built
    // on.
    BoardRegistry registry;
    BoardListCoordinator coordinator { QStringLiteral("s"), registry };
    // Its rows are 100 high unless a test sets or measures another height, and its viewport is 400
    // high until resized. The offsets expected below are worked out from these two numbers.
    FakeBoardList list { coordinator };
};

} // namespace

class BoardListCoordinatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void diff_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("now");
        // Removed indexes count in the old list, inserted and reloaded ones in the new list.
        QTest::addColumn<QList<qsizetype>>("removed");
        QTest::addColumn<QList<qsizetype>>("inserted");
        QTest::addColumn<QList<qsizetype>>("reloaded");
        QTest::addColumn<bool>("reloadsAll");
        using L = QList<qsizetype>;
        QTest::newRow("one removed") << "a b c"
                                     << "a c" << L { 1 } << L {} << L {} << false;
        // The three lists cannot express a change of order among kept elements, so they stay empty
        // and everything reloads.
        QTest::newRow("a swap") << "a b c"
                                << "a c b" << L {} << L {} << L {} << true;
        // Four inserted and one changed make 5 of 10, exactly half, which is still applied row by
        // row.
        QTest::newRow("5 of 10 new or changed")
            << "a b c d e f"
            << "a b' c d e f g h i j" << L {} << L { 6, 7, 8, 9 } << L { 1 } << false;
        // One more changed element makes 6 of 10, over half, and the whole list reloads. The index
        // lists are filled in all the same.
        QTest::newRow("6 of 10 new or changed")
            << "a b c d e f"
            << "a b' c' d e f g h i j" << L {} << L { 6, 7, 8, 9 } << L { 1, 2 } << true;
        // Removed elements do not count towards that half: even losing all three is no full
        // reload.
        QTest::newRow("to nothing") << "a b c"
                                    << "" << L { 0, 1, 2 } << L {} << L {} << false;
    }
    void diff()
    {
        QFETCH(QString, old);
        QFETCH(QString, now);
        const ChatListDiff d = ChatListDiff::between(elements(old), elements(now));
        QTEST(d.removed, "removed");
        QTEST(d.inserted, "inserted");
        QTEST(d.reloaded, "reloaded");
        QTEST(d.reloadsAll, "reloadsAll");
    }

    // Block rows keep their ids across edits; an id once given never goes to an unrelated block.
    void rowIDs_data()
    {
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("ids");
        // A new block first tries the id of its own index. Here block-0 is already b's, so a gets
        // the first of the numbered ids, block-n1.
        QTest::newRow("insert above") << QStringList { "b", "c" } << QStringList { "a", "b", "c" }
                                      << QStringList { "block-n1", "block-0", "block-1" };
        // B matches nothing by content, but it stands alone between the matched a and c, where b
        // stood, and so takes over b's id.
        QTest::newRow("edit in place") << QStringList { "a", "b", "c" } << QStringList { "a", "B", "c" }
                                       << QStringList { "block-0", "block-1", "block-2" };
        // Matching keeps the order, so only one of the two can pair. It is b; a then counts as
        // new, although the same text was there before.
        QTest::newRow("a swap") << QStringList { "a", "b" } << QStringList { "b", "a" }
                                << QStringList { "block-1", "block-n1" };
        QTest::newRow("removed, then another block")
            << QStringList { "a", "b" } << QStringList { "a" } << QStringList { "block-0" };
    }
    void rowIDs()
    {
        QFETCH(QStringList, first);
        QFETCH(QStringList, second);
        CoordinatorFixture f;
        f.coordinator.update(blocks(first));
        f.coordinator.update(blocks(second));
        // The namespace is needed because this slot has the same name as the helper and hides it.
        QTEST(test::rowIDs(f.coordinator.entries()), "ids");
    }

    void aRemovedBlocksIDGoesToNoOtherBlock()
    {
        CoordinatorFixture f;
        f.coordinator.update(blocks({ "a", "b" }));
        // This step in between is what makes c a new block. Going straight from "a b" to "a c"
        // would be an edit in place, and c would keep block-1.
        f.coordinator.update(blocks({ "a" }));
        f.coordinator.update(blocks({ "a", "c" }));
        QCOMPARE(test::rowIDs(f.coordinator.entries()), (QStringList { "block-0", "block-n1" }));
        f.coordinator.update(blocks({ "a" }));
        f.coordinator.update(blocks({ "a", "d" }));
        // The numbered ids are not reused either: n1 went with c, so d gets n2.
        QCOMPARE(test::rowIDs(f.coordinator.entries()), (QStringList { "block-0", "block-n2" }));
    }

    void insertingAboveReloadsOnlyTheShiftedRows()
    {
        CoordinatorFixture f;
        f.list.attach();
        f.coordinator.update(blocks({ "b", "c", "d", "e" }));
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e" }));
        const ChatListDiff diff = f.list.diffs.last();
        QCOMPARE(diff.inserted, QList<qsizetype> { 0 });
        QVERIFY(diff.removed.isEmpty());
        // The kept blocks' index changed (not compared) but their lines did.
        QCOMPARE(diff.reloaded, (QList<qsizetype> { 1, 2, 3, 4 }));
        // One inserted and four reloaded rows are 5 of 5, more than half.
        QVERIFY(diff.reloadsAll);
    }

    // While the user scrolls, updates wait; both are matched against the rows shown.
    void updatesWaitForTheScrollToEnd()
    {
        CoordinatorFixture f;
        f.list.attach();
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f" }));
        // Counted before the scroll starts, so the checks below do not depend on how many diffs
        // the setup took.
        const qsizetype applied = f.list.diffs.size();
        QSignalSpy scrolling(&f.coordinator, &BoardListCoordinator::userScrollingChanged);
        f.list.userScroll(50);
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f", "g" }));
        // The coordinator's own entries change at once; only the list waits. Index 6 has not been
        // used yet, so g gets block-6.
        QCOMPARE(test::rowIDs(f.coordinator.entries()).last(), QStringLiteral("block-6"));
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f", "g2" }));
        // g was never shown, so g2 is not an edit of it but another new row at index 6. With
        // block-6 already given to g, it gets block-n1.
        QCOMPARE(test::rowIDs(f.coordinator.entries()).last(), QStringLiteral("block-n1"));
        QCOMPARE(f.list.diffs.size(), applied);
        QCOMPARE(f.list.entries.size(), 6);
        f.coordinator.userScrolling(false);
        // Two updates came in during the scroll, but a single diff is applied, from the six rows
        // shown straight to the latest entries.
        QCOMPARE(f.list.diffs.size(), applied + 1);
        QCOMPARE(f.list.ids().last(), QStringLiteral("block-n1"));
        QCOMPARE(f.list.diffs.last().inserted, QList<qsizetype> { 6 });
        // Once for the start of the scroll and once for its end; the updates in between do not
        // signal.
        QCOMPARE(scrolling.count(), 2);
    }

    // Attached before any entries: the first entries reload everything and restore the place.
    void attachBeforeEntries()
    {
        CoordinatorFixture f;
        // The place is a row and how far the top of the viewport lies below that row's top, so it
        // survives changes in the heights above it.
        f.registry.scrollMemory().setListAnchor(
            QStringLiteral("s"), { QStringLiteral("block-2"), 20, std::nullopt, 0 });
        f.list.attach();
        QVERIFY(f.list.diffs.isEmpty());
        QList<ChatScroll::Geometry> seen;
        f.coordinator.onViewportChanged = [&](const ChatScroll::Geometry &g) { seen.append(g); };
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f", "g" }));
        QCOMPARE(f.list.diffs.size(), 1);
        QVERIFY(f.list.diffs.first().reloadsAll);
        // Block-2 starts at 200, and the saved gap of 20 comes on top.
        QCOMPARE(f.list.offset, 220.0);
        // Geometry during the restore reached the viewport callback, and the saved place stayed.
        QVERIFY(!seen.isEmpty());
        // Scrolling to the place reports geometry, which in normal scrolling would be saved as the
        // new place. During the restore it must not replace the one being restored.
        QCOMPARE(f.registry.scrollMemory().listAnchor(QStringLiteral("s"))->rowID, QStringLiteral("block-2"));
        QCOMPARE(f.registry.scrollMemory().listAnchor(QStringLiteral("s"))->gapFromVisibleTop, 20.0);
    }

    void attachWithEntriesReloadsAndGoesToTheTop()
    {
        CoordinatorFixture f;
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f", "g" }));
        // An offset left over from before, so that ending at 0 shows a real scroll to the top; no
        // place is saved for this session.
        f.list.offset = 250;
        f.list.attach();
        QCOMPARE(f.list.diffs.size(), 1);
        QVERIFY(f.list.diffs.first().reloadsAll);
        QCOMPARE(f.list.scrolls.first(), BoardListScrollTarget::top());
        QCOMPARE(f.list.offset, 0.0);
    }

    // Rows above the viewport growing do not move what the reader sees.
    void anchorKeptAsRowsAboveGrow()
    {
        CoordinatorFixture f;
        f.list.attach();
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f", "g", "h" }));
        f.list.scroll(BoardListScrollTarget::offset(330));
        // At 330, block-3 (300 to 400) is the first visible row, with its top 30 above the
        // viewport.
        QCOMPARE(f.list.visibleRows().first().id, QStringLiteral("block-3"));
        f.list.measure({ { QStringLiteral("block-0"), 160 }, { QStringLiteral("block-1"), 130 } });
        // The rows above grew by 60 and 30, so the offset moves by the same 90, from 330 to 420,
        // and block-3 stays 30 above the top.
        QCOMPARE(f.list.offset, 420.0);
        QCOMPARE(f.list.frame(QStringLiteral("block-3"))->minY - f.list.offset, -30.0);
        // A change within half a point is not corrected.
        const qsizetype scrolls = f.list.scrolls.size();
        // Only 0.4 more than the 160 measured before. Correcting such small differences would
        // scroll again with each rounding of a height.
        f.list.measure({ { QStringLiteral("block-0"), 160.4 } });
        QCOMPARE(f.list.scrolls.size(), scrolls);
    }

    void widthChangeScrollsToTheCapturedPlace()
    {
        CoordinatorFixture f;
        f.list.attach();
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f", "g", "h" }));
        f.list.scroll(BoardListScrollTarget::offset(250));
        const qsizetype scrolls = f.list.scrolls.size();
        // The height comes first, then the width; here just the width differs.
        f.list.resize(400, 500);
        QCOMPARE(f.list.scrolls.size(), scrolls + 1);
        // The place is taken before the new width can change the row heights: 250 lies 50 into
        // block-2, which starts at 200.
        QCOMPARE(
            f.list.scrolls.last(), BoardListScrollTarget::anchor({ QStringLiteral("block-2"), 50, std::nullopt, 0 }));
        // The height alone changing is no width change.
        f.list.resize(300, 500);
        QCOMPARE(f.list.scrolls.size(), scrolls + 1);
    }

    void firstRealLayoutRestoresTheSavedPlace()
    {
        CoordinatorFixture f;
        // Without a size there is nothing to place rows in, so neither attaching nor the first
        // entries may use up the restore.
        f.list.resize(0, 0);
        f.list.attach();
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f", "g" }));
        f.registry.scrollMemory().setListAnchor(
            QStringLiteral("s"), { QStringLiteral("block-3"), 10, std::nullopt, 0 });
        f.list.resize(300, 600);
        // The place was saved after the entries had arrived, yet the first layout with a size
        // still finds it: 300 for block-3 and 10 more.
        QCOMPARE(f.list.offset, 310.0);
    }

    void removedAnchorRowMovesThePlace()
    {
        CoordinatorFixture f;
        f.coordinator.update(blocks({ "a", "b", "c", "d" }));
        f.registry.scrollMemory().setListAnchor(
            QStringLiteral("s"), { QStringLiteral("block-3"), 15, std::nullopt, 0 });
        f.coordinator.update(blocks({ "a", "b" }));
        const auto moved = f.registry.scrollMemory().listAnchor(QStringLiteral("s"));
        QVERIFY(moved);
        // Block-3 is gone, so the place moves to block-1, the last row left, and keeps its gap.
        // The list is not even attached: the update alone repairs the saved place.
        QCOMPARE(moved->rowID, QStringLiteral("block-1"));
        QCOMPARE(moved->gapFromVisibleTop, 15.0);
        f.coordinator.update({});
        // With no row left to hold on to, the saved place is dropped.
        QVERIFY(!f.registry.scrollMemory().listAnchor(QStringLiteral("s")));
    }

    // A hit inside a block: the row is brought in, then the hit is centred once its cell reports it.
    void blockFindLandsCentredAfterItsOffset()
    {
        CoordinatorFixture f;
        f.list.attach();
        QList<BoardListEntry> entries = blocks({ "a", "b", "c", "d", "e", "f", "g", "h", "i", "j" });
        f.coordinator.update(entries);
        QList<qint64> lines;
        for (qint64 i = 0; i < 10; ++i)
            lines.append(i * 10);
        f.coordinator.landFind(QStringLiteral("find-b:l:71"), lines);
        QCOMPARE(f.list.scrolls.last(),
            BoardListScrollTarget::row(QStringLiteral("block-7"), BoardListScrollTarget::Position::center));
        QCOMPARE(f.coordinator.pendingFindRow(), std::optional(QStringLiteral("block-7")));
        // An offset past the row's height waits for the row to be measured.
        f.list.live.insert(QStringLiteral("block-7"));
        // The row is 100 high, so an offset of 140 cannot be right yet. Landing on it would centre
        // a point in a later row.
        f.list.reportAnchors(QStringLiteral("block-7"), { { QStringLiteral("find-b:l:71"), 140 } });
        QVERIFY(f.coordinator.pendingFindRow());
        f.list.reportAnchors(QStringLiteral("block-7"), { { QStringLiteral("find-b:l:71"), 40 } });
        QVERIFY(!f.coordinator.pendingFindRow());
        // Block-7 starts at 700 and the hit lies 40 into it; taking off half the viewport of 400
        // puts it in the middle, at 540.
        QCOMPARE(f.list.offset, 700 + 40 - 200.0);
        const auto landing = f.registry.findLanding().last();
        QVERIFY(landing);
        QCOMPARE(landing->rowID, QStringLiteral("block-7"));
        // The sequence counts the finds, so a second find of the same row can still be told from
        // the first.
        QCOMPARE(landing->sequence, 1);
        QVERIFY(landing->isOnScreen);
    }

    void findAnchorsOutsideBlocks_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("landed");
        QTest::newRow("a todo") << "find-b:todo:12"
                                << "todos" << true;
        // The prefix alone names no row; the number has to be there.
        QTest::newRow("todo without a number") << "find-b:todo:"
                                               << "" << false;
        QTest::newRow("the progress line") << "find-b:progress"
                                           << "progress" << true;
        QTest::newRow("unknown") << "find-x:1"
                                 << "" << false;
    }
    void findAnchorsOutsideBlocks()
    {
        QFETCH(QString, anchor);
        QFETCH(QString, row);
        QFETCH(bool, landed);
        CoordinatorFixture f;
        f.list.attach();
        QList<BoardListEntry> entries = blocks({ "a", "b", "c", "d", "e" });
        entries.append(todosEntry(3));
        f.coordinator.update(entries);
        // A find that waits for a block's cell is replaced (or cleared) by the next one.
        f.coordinator.landFind(QStringLiteral("find-b:l:30"), { 0, 10, 20, 30, 40 });
        QVERIFY(f.coordinator.pendingFindRow());
        f.coordinator.landFind(anchor, { 0, 10, 20, 30, 40 });
        // The lookup and the landing must agree: an anchor without a row gives no id here and no
        // landing below.
        QCOMPARE(f.coordinator.rowID(anchor, { 0, 10, 20, 30, 40 }).value_or(QString()), row);
        QVERIFY(!f.coordinator.pendingFindRow());
        const auto last = f.registry.findLanding().last();
        // A find that lands nowhere also clears the landing before it, so no old hit stays marked.
        QCOMPARE(last.has_value(), landed);
        if (landed) {
            QCOMPARE(last->rowID, row);
            // The block find above took number 1, although its cell never reported the hit.
            QCOMPARE(last->sequence, 2);
            QVERIFY(last->isOnScreen);
        }
    }

    void scrollToEntry()
    {
        CoordinatorFixture f;
        // Without a list there is nothing to scroll, and the caller is told so.
        QVERIFY(!f.coordinator.scrollToEntry(QStringLiteral("block-0")));
        f.list.attach();
        // Higher than the viewport of 400, so this row can never be shown whole.
        f.list.heights.insert(QStringLiteral("block-5"), 600);
        f.coordinator.update(blocks({ "a", "b", "c", "d", "e", "f", "g" }));
        const qsizetype scrolls = f.list.scrolls.size();
        QVERIFY(f.coordinator.scrollToEntry(QStringLiteral("block-1")));
        // Block-1 (100 to 200) is already in full view: the call succeeds without scrolling.
        QCOMPARE(f.list.scrolls.size(), scrolls);
        QVERIFY(f.coordinator.scrollToEntry(QStringLiteral("block-4")));
        // Scrolled just far enough: block-4 ends at 500, which the viewport's lower edge reaches
        // at offset 100.
        QCOMPARE(f.list.offset, 100.0);
        QVERIFY(f.coordinator.scrollToEntry(QStringLiteral("block-5")));
        // Showing the end of the 600 high row would hide its beginning, so its top is aligned
        // instead, at 500.
        QCOMPARE(f.list.offset, 500.0);
        QVERIFY(f.coordinator.scrollToEntry(QStringLiteral("block-0")));
        QCOMPARE(f.list.offset, 0.0);
        QVERIFY(!f.coordinator.scrollToEntry(QStringLiteral("nothing")));
    }

    // The hook holds the board while the user scrolls; a coordinator that goes ends its hold.
    void swipeHold()
    {
        // Declared outside the inner scope, so that it can still be asked once the coordinator is
        // gone.
        BoardRegistry registry;
        BoardView board;
        board.text = QStringLiteral("held");
        {
            BoardListCoordinator coordinator(QStringLiteral("s"), registry);
            QCOMPARE(registry.coordinator(QStringLiteral("s")), &coordinator);
            coordinator.userScrolling(true);
            coordinator.userScrolling(false);
            // No board source is set yet, so this scroll had nothing to hold.
            QVERIFY(!registry.swipeHold().heldBoard(QStringLiteral("s")));
            coordinator.liveBoard = [&] { return std::optional(board); };
            coordinator.userScrolling(true);
            QCOMPARE(registry.swipeHold().heldBoard(QStringLiteral("s"))->text, QStringLiteral("held"));
            coordinator.userScrolling(false);
            QVERIFY(!registry.swipeHold().heldBoard(QStringLiteral("s")));
            // Left scrolling on purpose: no end of the scroll follows, so the destructor has to
            // release the hold and take the coordinator out of the registry.
            coordinator.userScrolling(true);
        }
        QVERIFY(!registry.swipeHold().heldBoard(QStringLiteral("s")));
        QVERIFY(!registry.coordinator(QStringLiteral("s")));
    }

    // The blocks both lists start or end with pair without the table, and the
    // pairs are those of the full table's walk, repeated contents and ties
    // included: every pair of lists of up to five blocks of two contents.
    void commonEndsPairAsTheFullTableWould()
    {
        const auto lists = [] {
            QList<QStringList> out { {} };
            // The empty list and 2 + 4 + 8 + 16 + 32 others make 63 lists, so 3969 pairs are
            // compared below.
            for (int length = 1; length <= 5; ++length) {
                for (int bits = 0; bits < (1 << length); ++bits) {
                    QStringList texts;
                    // Each bit picks one block's content: length 3 with bits 5 gives b, a, b.
                    for (int i = 0; i < length; ++i)
                        texts.append((bits >> i) & 1 ? QStringLiteral("b") : QStringLiteral("a"));
                    out.append(texts);
                }
            }
            return out;
        }();
        // The walk over the whole table, from the front, a tie skipping the old block.
        const auto fullTable = [](const QStringList &old, const QStringList &now) {
            const qsizetype a = old.size();
            const qsizetype b = now.size();
            // cell[i][j] is the length of the longest common run, gaps allowed, of old from i on
            // and now from j on. The extra row and column of zeros stand for an ended list, so the
            // fill from the back needs no bounds checks.
            QList<QList<int>> cell(a + 1, QList<int>(b + 1, 0));
            for (qsizetype i = a - 1; i >= 0; --i) {
                for (qsizetype j = b - 1; j >= 0; --j)
                    cell[i][j]
                        = old.at(i) == now.at(j) ? cell[i + 1][j + 1] + 1 : std::max(cell[i + 1][j], cell[i][j + 1]);
            }
            // The new index comes first, then the old one, as in the pairs under test.
            QList<std::pair<qsizetype, qsizetype>> pairs;
            for (qsizetype k = 0, u = 0; u < b && k < a;) {
                if (old.at(k) == now.at(u))
                    pairs.append({ u++, k++ });
                else if (cell[k + 1][u] < cell[k][u + 1])
                    ++u;
                else
                    ++k;
            }
            return pairs;
        };
        // The pointers lead into the list passed in, so that list has to stay alive while they are
        // used; the loops below keep both in named variables.
        const auto pointers = [](const QList<BoardListEntry> &entries) {
            QList<const BoardListEntry *> out;
            for (const BoardListEntry &entry : entries)
                out.append(&entry);
            return out;
        };
        for (const QStringList &old : lists) {
            const QList<BoardListEntry> oldEntries = blocks(old);
            for (const QStringList &now : lists) {
                const QList<BoardListEntry> nowEntries = blocks(now);
                auto pairs = BoardBlockMatch::longestCommon(pointers(oldEntries), pointers(nowEntries));
                // Pairs from the common ends need not come in order, so they are sorted before
                // comparing; the walk above already yields them ascending.
                std::sort(pairs.begin(), pairs.end());
                QVERIFY2(pairs == fullTable(old, now),
                    qPrintable(old.join(QString()) + QStringLiteral(" → ") + now.join(QString())));
            }
        }
    }

    // Very large boards pair blocks by content in order instead of the full table.
    void largeBoardsPairInOrder()
    {
        QStringList texts;
        for (int i = 0; i < 1001; ++i)
            texts.append(QStringLiteral("block text %1").arg(i));
        CoordinatorFixture f;
        f.coordinator.update(blocks(texts));
        texts.prepend(QStringLiteral("new first"));
        // After the prepend, index 501 holds what was text 500, so this edits the block with id
        // block-500.
        texts[501] = QStringLiteral("edited");
        f.coordinator.update(blocks(texts));
        const QStringList ids = test::rowIDs(f.coordinator.entries());
        QCOMPARE(ids.first(), QStringLiteral("block-n1"));
        QCOMPARE(ids.at(1), QStringLiteral("block-0"));
        // The edited block stands alone between matched neighbours and keeps its id here too, as
        // on a small board.
        QCOMPARE(ids.at(501), QStringLiteral("block-500"));
        QCOMPARE(ids.last(), QStringLiteral("block-1000"));
        // No id may appear twice, because rows are found by their id.
        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()).size(), ids.size());
    }
};

HALVERY_TEST(BoardListCoordinatorTest);
#include "BoardListCoordinatorTest.moc"

// The board as a list of entries: order, identity, equality and content.

#include "store/board/BoardExtrasStrip.h"
#include "store/board/BoardListEntry.h"
#include "store/board/ThreadPlacement.h"
#include "support/TestMain.h"

using namespace halvery;

using OptionalIndex = std::optional<qint64>;

namespace {

// The same line number goes into the block, its Markdown segment and the text run, so block(0,
// "x") and block(12, "x") differ in position alone.
BoardBlock block(qint64 line, const QString &text)
{
    return BoardBlock { line,
        { SegmentView { SegmentView::Markdown { line, { ListRun { ListRun::Text { text, line, false } } } } } } };
}

// Without anchorBlock the thread has no anchor and counts as a top thread. With it, the anchor's
// line is 0 until a test sets another.
BoardThread makeThread(const QString &id, std::optional<qint64> anchorBlock = std::nullopt)
{
    BoardThread t;
    t.id = id;
    t.title = QStringLiteral("Thread ") + id;
    if (anchorBlock)
        t.anchor = ThreadAnchor { *anchorBlock, 0 };
    return t;
}

QStringList ids(const QList<BoardListEntry> &entries)
{
    QStringList out;
    for (const BoardListEntry &e : entries)
        out << e.id();
    return out;
}

// Builds the entry by hand instead of through BoardListEntries::build, so a test can vary index,
// divider and lines separately. The id follows the index, and the block's threads stay empty.
BoardListEntry blockEntry(const BoardBlock &b, qint64 index, bool divider = false)
{
    return BoardListEntry { BoardListBlock {
        QStringLiteral("block-") + QString::number(index), index, divider, b, {} } };
}

} // namespace

class BoardListEntriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void entriesInOrder()
    {
        BoardView empty;
        QVERIFY(BoardListEntries::build(empty).isEmpty());
        empty.blocks = { BoardBlock { 0, {} } };
        QVERIFY(BoardListEntries::build(empty).isEmpty());

        BoardView b;
        b.blocks = { block(0, "a"), BoardBlock { 2, {} }, block(4, "c"), BoardBlock { 6, {} } };
        const QList<BoardListEntry> plain = BoardListEntries::build(b);
        QCOMPARE(ids(plain), (QStringList { "block-0", "block-2" }));
        QVERIFY(!plain.at(0).as<BoardListBlock>()->hasDivider);
        QVERIFY(plain.at(1).as<BoardListBlock>()->hasDivider);
        QCOMPARE(plain.at(1).as<BoardListBlock>()->index, 2);

        ExtraResult result;
        result.title = QStringLiteral("r");
        b.extras = BoardExtras {};
        b.extras->tldr = result;
        b.extras->tidy = result;
        // A top thread, one anchored past the last block, one on the empty block 3.
        b.extras->threads = { makeThread("top"), makeThread("far", 9), makeThread("on3", 3) };
        b.todos = { TodoItem { "t", TodoState::pending, 0 } };
        b.earlierFiles = { ChangedFileView { "f", 1, 0, {} } };
        const QList<BoardListEntry> full = BoardListEntries::build(b);
        // The empty block 3 now has an entry because on3 is anchored to it. "far" points at 9
        // while the blocks run from 0 to 3, so it joins "top" in the threads entry, which makes
        // two there.
        QCOMPARE(
            ids(full), (QStringList { "tldr", "todos", "threads", "tidy", "block-0", "block-2", "block-3", "files" }));
        QCOMPARE(full.at(2).as<BoardListThreads>()->threads.size(), 2);
        QCOMPARE(full.at(6).as<BoardListBlock>()->threads.first().id, QStringLiteral("on3"));

        const QList<BoardListEntry> strip = BoardListEntries::build(b, { true });
        QCOMPARE(ids(strip), (QStringList { "tldr", "extras", "todos", "block-0", "block-2", "block-3", "files" }));
        // on0 belongs to block 0 and tidy is gone, so nothing is left for the strip; the tldr that
        // is still set does not bring it back.
        b.extras->tidy.reset();
        b.extras->threads = { makeThread("on0", 0) };
        QVERIFY(!ids(BoardListEntries::build(b, { true })).contains("extras"));
    }

    void equalityAndContent()
    {
        const BoardListEntry a = blockEntry(block(0, "x"), 0);
        BoardListEntry otherIndex = a;
        // The index changes while the id stays block-0. Equality ignores the index, so the hash
        // must ignore it too, or equal entries could be missed in a hash lookup.
        std::get<BoardListBlock>(otherIndex.value).index = 5;
        QCOMPARE(a, otherIndex);
        QCOMPARE(qHash(a, 7), qHash(otherIndex, 7));

        // Lines shifted: not equal, same content, same content hash.
        const BoardListEntry shifted = blockEntry(block(12, "x"), 0);
        QVERIFY(a != shifted);
        QVERIFY(a.sameContent(shifted));
        QCOMPARE(a.contentHash(), shifted.contentHash());
        // Moved to another index: same content still.
        QVERIFY(a.sameContent(blockEntry(block(40, "x"), 3)));

        // The divider, the text and the kind of entry count as content, unlike id, index and
        // lines.
        QVERIFY(!a.sameContent(blockEntry(block(0, "x"), 0, true)));
        QVERIFY(!a.sameContent(blockEntry(block(0, "y"), 0)));
        QVERIFY(!a.sameContent(BoardListEntry { BoardListTodos {} }));
        QCOMPARE(
            BoardListEntry { BoardListTodos {} }.contentHash(), BoardListEntry { BoardListTodos {} }.contentHash());
    }

    void blockSignature()
    {
        ListItem absent;
        absent.marker = QStringLiteral("1.");
        absent.isOrdered = true;
        absent.text = QStringLiteral("one");
        ListItem empty = absent;
        empty.answer = QString();
        empty.line = 9;
        const auto sig = [](const ListItem &i) {
            return BoardBlockContent::signature(BoardBlock {
                0, { SegmentView { SegmentView::Markdown { 0, { ListRun { ListRun::List { { i }, false } } } } } } });
        };
        QCOMPARE(sig(absent), sig(empty));
        const QChar us(0x1F);
        QCOMPARE(sig(absent), QStringLiteral("ml1.") + us + "o" + us + "l" + us + us + "-" + us + us + us + "one" + us);

        const BoardBlock two { 0,
            { SegmentView { SegmentView::Run { 1, "make" } },
                SegmentView { SegmentView::Media { 2, "a.png", "cap" } } } };
        QCOMPARE(BoardBlockContent::signature(two), QStringLiteral("rmake") + us + us + "da.png" + us + "cap");
    }

    void findAnchors_data()
    {
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<QList<qint64>>("lines");
        QTest::addColumn<OptionalIndex>("block");
        // Start lines of the blocks, in ascending order. A line anchor resolves to the last block
        // starting at or before it: 11 gives index 0, 13 gives index 1, and a line before the
        // first block gives nothing.
        const QList<qint64> three { 0, 12, 40 };
        QTest::newRow("l:40") << "find-b:l:40" << three << OptionalIndex(2);
        QTest::newRow("l:11") << "find-b:l:11" << three << OptionalIndex(0);
        // The leading digits are enough: 12 is read and the rest ignored.
        QTest::newRow("l:12abc") << "find-b:l:12abc" << three << OptionalIndex(1);
        QTest::newRow("l: alone") << "find-b:l:" << three << OptionalIndex();
        QTest::newRow("copy before the first block") << "find-b:copy:5" << QList<qint64> { 8 } << OptionalIndex();
        QTest::newRow("copy") << "find-b:copy:13" << three << OptionalIndex(1);
        QTest::newRow("ns:13") << "find-b:ns:13" << three << OptionalIndex(1);
        QTest::newRow("ns: alone") << "find-b:ns:" << three << OptionalIndex();
        // Here the number is a block index, not a line: 1 is taken as it stands, and 3 is past the
        // last index, 2, so there is no result.
        QTest::newRow("s:1") << "find-b:s:1" << three << OptionalIndex(1);
        QTest::newRow("s:3") << "find-b:s:3" << three << OptionalIndex();
        QTest::newRow("other") << "find-b:todo:3" << three << OptionalIndex();
    }

    void findAnchors()
    {
        QFETCH(QString, anchor);
        QFETCH(QList<qint64>, lines);
        QFETCH(OptionalIndex, block);
        QCOMPARE(BoardListEntries::block(anchor, lines), block);
    }

    void threadPlacementAndStrip()
    {
        const QList<BoardThread> threads { makeThread("a"), makeThread("b", 1), makeThread("c", -1),
            makeThread("d", 1) };
        // The second argument is the number of blocks. "a" has no anchor and "c" has -1, outside 0
        // to 1, so both are top; "b" and "d" sit on block 1.
        QCOMPARE(ThreadPlacement::top(threads, 2).size(), 2);
        QCOMPARE(ThreadPlacement::byBlock(threads).value(1).size(), 2);
        BoardThread lined = makeThread("e", 1);
        lined.anchor->line = 7;
        QCOMPARE(ThreadPlacement::under(1, { 5, 8 }, { lined }).size(), 1);
        QVERIFY(ThreadPlacement::under(1, { 5, 7 }, { lined }).isEmpty());

        // Without extras there are no rows, even when threads are passed.
        QVERIFY(BoardExtrasStrip::rows(std::nullopt, threads).isEmpty());
        BoardExtras extras;
        ExtraResult tidy;
        tidy.state = ExtraRunState::done;
        tidy.text
            = QStringLiteral("Removed 2:\n- section \"A\"\n- section \"B\"\nShortened 1:\n- x\n\n3 picks skipped: a");
        extras.tidy = tidy;
        const QList<BoardExtraStripRow> rows = BoardExtrasStrip::rows(extras, { makeThread("a"), makeThread("b") });
        QCOMPARE(rows.size(), 2);
        // The report is condensed to its counts: the listed items and the names after "skipped:"
        // are dropped, and the noun follows the number, "2 sections" but "1 block".
        QCOMPARE(rows.at(0).detail, QStringLiteral("Removed 2 sections, shortened 1 block, 3 picks skipped"));
        // The first thread's title stands for the group, and the number in brackets counts the
        // others.
        QCOMPARE(rows.at(1).detail, QStringLiteral("Thread a (+1)"));
    }
};

HALVERY_TEST(BoardListEntriesTest);
#include "tst_boardlistentries.moc"

/*
 * Pins how a board row's height is first estimated from its content and then replaced by a
 * measured one. The estimator tests count wrapped lines, multiply them by a line height of 15 ×
 * 1.35 = 20.25 and add a fixed part that depends on the kind of row. The cache tests follow a key
 * from noted estimate to stored measurement, then check hits, misses and the size limits. Each
 * cache test builds its own cache, so the tests share no state and may run in any order.
 */
#include "BoardListSamples.h"
#include "support/TestMain.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/board/list/BoardRowHeightEstimator.h"
#include "ui/chat/list/ChatRowHeightEstimator.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Of the entry, only its content hash enters the key, so entries with equal hashes share one key
// whatever their place in the board. The two strings stay constant, which leaves content and width
// as the parts a test can vary.
BoardRowHeightKey key(const BoardListEntry &entry, qint64 width = 600)
{
    return { entry.contentHash(), width, QStringLiteral("family|15.0|640.0|large"), QStringLiteral("0|0") };
}

ChangedFileView changed(const QString &path)
{
    return ChangedFileView { path, 1, 0, {} };
}

} // namespace

// QtTest keeps column values through Qt's meta-type system, which the BoardListEntry column below
// relies on. The macro specialises a global template, so it has to stay outside any namespace.
Q_DECLARE_METATYPE(BoardListEntry)

class BoardRowHeightTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest pairs this with textLines() by the _data suffix and runs that test once per row. A
    // text has at least one line, and each newline opens another even with nothing after it.
    void textLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("perLine");
        QTest::addColumn<qint64>("lines");
        QTest::newRow("empty") << "" << qint64(40) << qint64(1);
        QTest::newRow("two letters on two lines") << "a\nb" << qint64(40) << qint64(2);
        QTest::newRow("a trailing newline") << "a\n" << qint64(40) << qint64(2);
        // Wrapping rounds up: 100 / 40 = 2.5 gives 3 lines, while an exact fit of 100 at 100 adds
        // none.
        QTest::newRow("100 at 40") << QString(100, u'x') << qint64(40) << qint64(3);
        QTest::newRow("100 at 100") << QString(100, u'x') << qint64(100) << qint64(1);
        // The flag is four UTF-16 units but one visible symbol, so a result of 2 shows that
        // neither units nor symbols are counted.
        QTest::newRow("a flag is two scalars") << QStringLiteral("🇺🇸") << qint64(1) << qint64(2);
    }
    void textLines()
    {
        QFETCH(QString, text);
        QFETCH(qint64, perLine);
        QTEST(ChatRowHeightEstimator::textLines(text, perLine), "lines");
    }

    void estimates_data()
    {
        QTest::addColumn<BoardListEntry>("entry");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("lines"); // in line heights, besides the fixed part
        QTest::addColumn<double>("fixed");
        BoardListBlock threadsOnly { QStringLiteral("block-0"), 0, false, BoardBlock {}, { BoardThread {}, BoardThread {} } };
        BoardListFiles files;
        for (int i = 0; i < 3; ++i)
            files.changed.append(changed(QStringLiteral("/a/%1").arg(i)));
        for (int i = 0; i < 25; ++i)
            files.earlier.append(changed(QStringLiteral("/b/%1").arg(i)));
        // 600 / (15 × 0.55) = 72.7: 72 characters a line.
        QTest::newRow("a block of 100 characters") << blockEntry(0, QString(100, u'x')) << 600.0 << 2.0 << 16.0;
        // The empty text still takes one line and each of the two threads adds one: 1 + 2 = 3.
        QTest::newRow("a block with no segments and two threads") << BoardListEntry { threadsOnly } << 600.0 << 3.0 << 16.0;
        QTest::newRow("3 changed and 25 earlier files") << BoardListEntry { files } << 600.0 << 13.0 << 12.0;
        QTest::newRow("no files") << BoardListEntry { BoardListFiles {} } << 600.0 << 0.0 << 12.0;
        QTest::newRow("no todos") << todosEntry(0) << 600.0 << 1.0 << 12.0;
        QTest::newRow("three todos") << todosEntry(3) << 600.0 << 3.0 << 12.0;
        // 0.5 / 8.25 rounds down to 0 characters a line, so the estimator has to raise it to 1;
        // "abc" then takes 3 lines.
        QTest::newRow("a width under a point: a character a line") << blockEntry(0, QStringLiteral("abc")) << 0.5 << 3.0
                                                                   << 16.0;
    }
    void estimates()
    {
        QFETCH(BoardListEntry, entry);
        QFETCH(double, width);
        QFETCH(double, lines);
        QFETCH(double, fixed);
        // For the 100-character block this is 20.25 × 2 + 16 = 56.5. QCOMPARE compares doubles
        // with a small relative tolerance, so rounding in the last digits does not fail the row.
        QCOMPARE(BoardRowHeightEstimator::estimate(entry, width, 15), 15 * 1.35 * lines + fixed);
    }

    void blockTextCountsSectionRunsButNotItsTitle()
    {
        BoardBlock block;
        block.segments.append(SegmentView { SegmentSection { 0, QStringLiteral("Title"),
            { ListRun { ListRunText { QStringLiteral("body"), 1, false } },
                ListRun { ListRunSection { 2, QStringLiteral("Inner"), { ListRun { ListRunRun { 3, QStringLiteral("make"), false } } }, false } } } } });
        block.segments.append(SegmentView { SegmentMedia { 4, QStringLiteral("/p.png"), QString() } });
        // Runs nested in an inner section are reached too, and that section's title counts, while
        // the outer "Title" is left out. The media segment contributes its path.
        QCOMPARE(BoardRowHeightEstimator::blockText(block), QStringLiteral("body\nInner\nmake\n/p.png"));
        // The estimate counts the lines of that text, whatever their lengths.
        block.segments.append(SegmentView { SegmentCopy { 5, QString(150, u'y') + QStringLiteral("\n\n") } });
        const BoardListEntry entry { BoardListBlock { QStringLiteral("block-0"), 0, false, block, {} } };
        const qint64 lines = ChatRowHeightEstimator::textLines(BoardRowHeightEstimator::blockText(block), 72);
        // The four short lines come first; 150 characters at 72 a line take 3, and the two
        // trailing newlines open 2 empty ones.
        QCOMPARE(lines, 4 + 3 + 2);
        QCOMPARE(BoardRowHeightEstimator::estimate(entry, 600, 15), 15 * 1.35 * double(lines) + 16);
    }

    void cacheLookups()
    {
        BoardRowHeightCache cache;
        const BoardListEntry a = blockEntry(0, QStringLiteral("a"));
        const BoardListEntry moved = blockEntry(3, QStringLiteral("a"), 70);
        const BoardListEntry other = blockEntry(0, QStringLiteral("other"));
        QVERIFY(!cache.height(key(a), a));
        cache.noteEstimate(key(a), 40);
        // Storing a measurement uses up the estimate noted under the same key. 44 against 40 is 4
        // points off, so it counts as a correction.
        cache.store(44, key(a), a);
        QVERIFY(cache.estimates().isEmpty());
        QCOMPARE(cache.corrections(), 1);
        // The same content elsewhere in the board hits; other content under the key misses and stays.
        QCOMPARE(cache.height(key(a), moved), std::optional(44.0));
        // The entry is compared as well as the key, so two contents whose hashes collide can't
        // receive each other's height.
        QVERIFY(!cache.height(key(a), other));
        QVERIFY(cache.contains(key(a)));
        // Widths must match exactly: one point more is already a different key.
        QVERIFY(!cache.height(key(a, 601), a));
        // A measurement within half a point of its estimate is no correction.
        cache.noteEstimate(key(other), 40.3);
        cache.store(40, key(other), other);
        QCOMPARE(cache.corrections(), 1);
    }

    void the2001stStoreKeepsThe1800MostRecent()
    {
        BoardRowHeightCache cache;
        QList<BoardListEntry> entries;
        for (int i = 0; i < 2001; ++i)
            entries.append(blockEntry(i, QStringLiteral("row %1").arg(i)));
        // Filling to exactly 2000 trims nothing; only the store that goes past it does.
        for (int i = 0; i < 2000; ++i)
            cache.store(10 + i, key(entries.at(i)), entries.at(i));
        QCOMPARE(cache.count(), 2000);
        // Read just before the trim, the oldest record counts as recent.
        QVERIFY(cache.height(key(entries.at(0)), entries.at(0)));
        // This makes 2001 records, and the trim drops the 201 least recently used. Entry 0 was
        // just read, so entries 1 to 201 go and 202 is the oldest left.
        cache.store(1, key(entries.at(2000)), entries.at(2000));
        QCOMPARE(cache.count(), 1800);
        QVERIFY(cache.contains(key(entries.at(0))));
        QVERIFY(cache.contains(key(entries.at(2000))));
        QVERIFY(!cache.contains(key(entries.at(1))));
        QVERIFY(!cache.contains(key(entries.at(201))));
        QVERIFY(cache.contains(key(entries.at(202))));
    }

    void estimatesAreBounded()
    {
        BoardRowHeightCache cache;
        // Distinct numbers stand in for content hashes, so no entries are needed to get 2000
        // different keys.
        for (int i = 0; i < 2000; ++i)
            cache.noteEstimate(BoardRowHeightKey { size_t(i), 600, {}, {} }, 10);
        QCOMPARE(cache.estimates().size(), 2000);
        // Key 5 is already present, so its estimate is overwritten and the full table stays as it
        // is.
        cache.noteEstimate(BoardRowHeightKey { size_t(5), 600, {}, {} }, 11);
        QCOMPARE(cache.estimates().size(), 2000);
        // A new key on a full table clears it first, leaving only that key. Estimates are not
        // trimmed by age as the measured heights are.
        cache.noteEstimate(BoardRowHeightKey { size_t(2000), 600, {}, {} }, 10);
        QCOMPARE(cache.estimates().size(), 1);
    }
};

// Q_OBJECT is used in a .cpp, so moc's output is included below, after the class definition it
// needs.
HALVERY_TEST(BoardRowHeightTest);
#include "BoardRowHeightTest.moc"

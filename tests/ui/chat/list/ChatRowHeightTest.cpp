/*
 * Pins down the estimated heights of chat rows, the key a height is stored under and the cache
 * that stores it. Small helpers build sample items and wrap them as list entries, and most
 * estimates are taken at width 700 and body size 13. Expected heights are whole text lines plus
 * fixed space, so a change of line height moves many of them at once. The cache tests use invented
 * heights and do not call the estimator.
 */
#include "ChatListSamples.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/chat/list/ChatRowHeightEstimator.h"
#include "ui/chat/list/ChatRowHeightKey.h"
#include "ui/theme/AppTypography.h"

#include <QtTest/QTest>

#include <limits>

Q_DECLARE_METATYPE(halvery::ChatListEntry)

using namespace halvery;
using namespace halvery::test;

namespace {

// Copies the sample's tool call, changes its result and puts it back, so the sample must carry a
// tool.
ChatListEntry toolEntry(qsizetype resultLines, bool expanded, bool full)
{
    ChatItem item = parseItem(QStringLiteral("t1"));
    ToolCall call = *item.tool;
    QStringList lines;
    for (qsizetype i = 0; i < resultLines; ++i)
        lines.append(QStringLiteral("line"));
    // Joining leaves no line feed at the end: 100 lines hold 99 feeds. A trailing feed would count
    // as one more line in textLines().
    call.result = lines.join(QLatin1Char('\n'));
    item.tool = call;
    ChatRowContext context;
    if (expanded)
        context.expandedIDs.insert(item.id);
    if (full)
        context.fullResultIDs.insert(item.id);
    return ChatListEntry::row(rowOf(item), context, {});
}

ChatListEntry textEntry(const QString &token, const QString &text, bool expanded = false)
{
    ChatItem item = parseItem(token);
    item.text = text;
    ChatRowContext context;
    if (expanded)
        context.expandedIDs.insert(item.id);
    return ChatListEntry::row(rowOf(item), context, {});
}

ChatItem longPrompt()
{
    ChatItem item = parseItem(QStringLiteral("p1"));
    item.text = QString(1000, QLatin1Char('x'));
    return item;
}

ChatRowHeightKey key(int n)
{
    return ChatRowHeightKey { QStringLiteral("s"), QString::number(n), 700, QStringLiteral("t") };
}

} // namespace

class ChatRowHeightTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void estimates_data()
    {
        QTest::addColumn<ChatListEntry>("entry");
        QTest::addColumn<double>("height");
        // At body size 13 a line is 17.55 high. These rows are one line plus fixed space: 17.55 +
        // 24, 17.55 + 16 and, for the one-line reply, 17.55 + 12. The divider stays at 22.
        QTest::newRow("earlier") << ChatListEntry::earlier({}) << 41.55;
        QTest::newRow("working") << ChatListEntry::working(false) << 33.55;
        QTest::newRow("divider") << ChatListEntry::newDivider() << 22.0;
        QTest::newRow("one-line reply") << textEntry(QStringLiteral("c1"), QStringLiteral("Hello")) << 29.55;
        // 300 characters take 5 lines: 5 * 17.55 + 24 = 111.75. As 1000 characters take 14 lines
        // below, a bubble line at width 700 holds 72 to 74 characters.
        QTest::newRow("bubble of 300") << textEntry(QStringLiteral("p1"), QString(300, QLatin1Char('x'))) << 111.75;
        // Its 14 lines would be 269.7 high, so the cap of 226 applies. Opening the item lifts the
        // cap, and a queued prompt has none even though nothing marks it as expanded.
        QTest::newRow("long bubble capped")
            << textEntry(QStringLiteral("p1"), QString(1000, QLatin1Char('x'))) << 226.0;
        QTest::newRow("long bubble open")
            << textEntry(QStringLiteral("p1"), QString(1000, QLatin1Char('x')), true) << 17.55 * 14 + 24;
        QTest::newRow("queued never capped") << ChatListEntry::queued(longPrompt()) << 17.55 * 14 + 24;
        QTest::newRow("collapsed call") << toolEntry(100, false, false) << 29.55;
        // An open call counts 40 of its 100 result lines: 29.55 + 40 * 17.55 + 16 = 747.55. With
        // the full result asked for, all 100 count: 29.55 + 1755 + 16 = 1800.55.
        QTest::newRow("open call, 100 lines") << toolEntry(100, true, false) << 747.55;
        QTest::newRow("open call, full result") << toolEntry(100, true, true) << 1800.55;
        QTest::newRow("open call without result") << [] {
            ChatItem item = parseItem(QStringLiteral("t1"));
            ChatRowContext context;
            context.expandedIDs.insert(item.id);
            return ChatListEntry::row(rowOf(item), context, {});
        }() << 17.55 * 2 + 12;
        // The item is in the expanded set, yet a notice of one line has nothing to open and keeps
        // the one-line height.
        QTest::newRow("closed empty notice")
            << textEntry(QStringLiteral("n1"), QStringLiteral("One line"), true) << 29.55;
    }
    void estimates()
    {
        QFETCH(ChatListEntry, entry);
        QFETCH(double, height);
        QCOMPARE(ChatRowHeightEstimator::estimate(entry, 700, 13), height);
    }

    // The steps share one `cost`, so caption and footer stay set to the end. Alone they add 44;
    // once `reply` is present they no longer count, and its slot decides whether 22 is added.
    void footersAdd()
    {
        ChatRowCost cost;
        cost.caption = turnCost(1);
        cost.footer = ChatCardFooter {};
        ChatListEntry entry = ChatListEntry::row(rowOf(parseItem(QStringLiteral("c1"))), {}, cost);
        QCOMPARE(ChatRowHeightEstimator::estimate(entry, 700, 13), 29.55 + 44);
        cost.reply = ReplyActions {}; // slot absent, no turn: nothing
        entry = ChatListEntry::row(rowOf(parseItem(QStringLiteral("c1"))), {}, cost);
        QCOMPARE(ChatRowHeightEstimator::estimate(entry, 700, 13), 29.55);
        cost.reply->slot = ReplyActionSlot::onHover;
        entry = ChatListEntry::row(rowOf(parseItem(QStringLiteral("c1"))), {}, cost);
        QCOMPARE(ChatRowHeightEstimator::estimate(entry, 700, 13), 29.55 + 22);
    }

    // A body size that is zero, negative or not finite falls back to 13. The text of 500
    // characters wraps, so a wrong size would show in the line count as well as in the line
    // height.
    void badBodySizeEstimatesAt13_data()
    {
        QTest::addColumn<double>("bodySize");
        QTest::newRow("zero") << 0.0;
        QTest::newRow("negative") << -4.0;
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity();
    }
    void badBodySizeEstimatesAt13()
    {
        QFETCH(double, bodySize);
        const ChatListEntry entry = textEntry(QStringLiteral("c1"), QString(500, QLatin1Char('x')));
        QCOMPARE(
            ChatRowHeightEstimator::estimate(entry, 700, bodySize), ChatRowHeightEstimator::estimate(entry, 700, 13));
    }

    // Each piece between line feeds takes its length divided by `perLine`, rounded up, and at
    // least one line. So "a\n" has two pieces and takes two lines, and empty text takes one.
    void textLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("perLine");
        QTest::addColumn<qint64>("lines");
        QTest::newRow("empty") << QString() << qint64(10) << qint64(1);
        QTest::newRow("char and line feed") << QStringLiteral("a\n") << qint64(10) << qint64(2);
        QTest::newRow("exactly n") << QStringLiteral("abcde") << qint64(5) << qint64(1);
        QTest::newRow("n + 1") << QStringLiteral("abcdef") << qint64(5) << qint64(2);
        QTest::newRow("scalars, not units") << QString::fromUtf8("😀😀😀😀😀") << qint64(5) << qint64(1);
        QTest::newRow("accented") << QString::fromUtf8("ééééé") << qint64(5) << qint64(1);
        // Eight characters in nine UTF-16 units: 8 / 4 = 2 lines, while counting units would give
        // 3. The surrogate pair fills units 3 and 4, across the edge of a block of four.
        QTest::newRow("pair across a block edge") << QString::fromUtf8("abc😀defg") << qint64(4) << qint64(2);
        QTest::newRow("feeds and a pair in wide blocks")
            << QString::fromUtf8("abcdefg😀\nhijklmnopq\n\nrstuvwx\nyz") << qint64(4) << qint64(2 + 3 + 1 + 2 + 1);
        QTest::newRow("long pieces") << (QString(13, u'x') + u'\n' + QString(9, u'y') + u"\n\n" + QString(4, u'z'))
                                     << qint64(4) << qint64(4 + 3 + 1 + 1);
        QTest::newRow("at least one per line") << QStringLiteral("abc") << qint64(0) << qint64(3);
    }
    void textLines()
    {
        QFETCH(QString, text);
        QFETCH(qint64, perLine);
        QFETCH(qint64, lines);
        QCOMPARE(ChatRowHeightEstimator::textLines(text, perLine), lines);
    }

    void narrowWidthsKeepOneCharacterPerLine()
    {
        const ChatListEntry entry = textEntry(QStringLiteral("p1"), QStringLiteral("abc"));
        QCOMPARE(ChatRowHeightEstimator::estimate(entry, 10, 13), 17.55 * 3 + 24);
    }

    void typographyKeys()
    {
        AppTypography typography;
        typography.family = QStringLiteral("Inter");
        typography.baseSize = 14;
        typography.dynamicScale = 1.5;
        typography.codeFamily = QStringLiteral("Iosevka");
        QCOMPARE(ChatRowHeightKey::typographyKeyOf(typography), QStringLiteral("Inter|14|1.5|Iosevka"));
        QCOMPARE(ChatRowHeightKey::keyWidth(700.2), ChatRowHeightKey::keyWidth(700.9));
        QVERIFY(ChatRowHeightKey::keyWidth(700) != ChatRowHeightKey::keyWidth(701));
    }

    // The cache compares the entry as well as the key. Another entry under the same key is a miss
    // that leaves the record alone; the next store() replaces it, so the count stays 1.
    void cacheHitsOnlyTheSameEntry()
    {
        ChatRowHeightCache cache;
        const ChatListEntry entry = textEntry(QStringLiteral("c1"), QStringLiteral("a"));
        const ChatListEntry changed = textEntry(QStringLiteral("c1"), QStringLiteral("b"));
        cache.store(50, key(1), entry);
        QCOMPARE(cache.height(key(1), entry), 50.0);
        QVERIFY(!cache.height(key(1), changed));
        QVERIFY(cache.contains(key(1))); // the stale record stays
        cache.store(60, key(1), changed);
        QCOMPARE(cache.height(key(1), changed), 60.0);
        QCOMPARE(cache.count(), 1);
    }

    void cacheTrimsLeastRecentlyUsed()
    {
        ChatRowHeightCache cache;
        const ChatListEntry entry = ChatListEntry::working(false);
        for (int i = 0; i < 6000; ++i)
            cache.store(10, key(i), entry);
        QCOMPARE(cache.count(), 6000);
        // The oldest record is used again; record 1 is not.
        QCOMPARE(cache.height(key(0), entry), 10.0);
        cache.store(10, key(6000), entry);
        // The 6001st record passes the limit, and the 601 least recently used go at once. Reading
        // key 0 made it recent, so keys 1 to 601 are dropped and 602 is the oldest of the plain
        // ones left.
        QCOMPARE(cache.count(), 5400);
        QVERIFY(cache.contains(key(0)));
        QVERIFY(!cache.contains(key(1)));
        QVERIFY(!cache.contains(key(601)));
        QVERIFY(cache.contains(key(602)));
        QVERIFY(cache.contains(key(6000)));
        // The next trim comes only after 601 further new keys.
        for (int i = 6001; i < 6601; ++i)
            cache.store(10, key(i), entry);
        QCOMPARE(cache.count(), 6000);
        cache.store(10, key(6601), entry);
        QCOMPARE(cache.count(), 5400);
    }
};

HALVERY_TEST(ChatRowHeightTest);
#include "ChatRowHeightTest.moc"

/*
 * Checks how a flat list of chat items becomes the rows of the chat list, and that regrouping
 * after a change agrees with grouping from scratch. Chats are written as short tokens for
 * parseChat(), and describe() turns rows back into text for comparison. One test runs a
 * SessionState with the grouping installed, to see which leading rows it reports as unchanged. The
 * others cover cost shares, merged tool lines and small helpers.
 */
#include "ui/chat/list/ChatRows.h"
#include "ChatListSamples.h"
#include "store/prefs/Preferences.h"
#include "store/session/ChatRowRegrouping.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "ui/chat/rows/ChatRowCost.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>

using namespace halvery;
using namespace halvery::test;

class ChatRowsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A suffix changes an item: `^s1` puts it in the transcript of s1, `?` queues it, `!` removes
    // it, `$` gives it a turn cost, `%` a call cost share and `@a` a message id. In the expected
    // text `run-t1[...]` is a run named after its first call, and `s1{...}` a subagent run with
    // its transcript.
    void groups_data()
    {
        QTest::addColumn<QString>("chat");
        QTest::addColumn<bool>("showsHidden");
        QTest::addColumn<bool>("split");
        QTest::addColumn<QString>("rows");
        QTest::newRow("empty") << "" << false << false << "";
        QTest::newRow("only transcript, queued, removed") << "cx^s1 p1? t1!" << false << false << "";
        QTest::newRow("single call is an item") << "c1 t1 c2" << false << false << "c1 t1 c2";
        QTest::newRow("two calls make a run") << "c1 t1 t2 c2" << false << false << "c1 run-t1[t1,t2] c2";
        QTest::newRow("turn cost ends a run") << "t1 t2$ t3 t4" << false << false << "run-t1[t1,t2] run-t3[t3,t4]";
        QTest::newRow("split by API call") << "t1@a t2@a t3@b" << false << true << "run-t1[t1,t2] t3";
        QTest::newRow("split off keeps calls") << "t1@a t2@b" << false << false << "run-t1[t1,t2]";
        // t3@b is compared with t2, the call just before it, and not with t1@a. As t2 has no
        // message id, there is no difference to split on.
        QTest::newRow("missing message id joins") << "t1@a t2 t3@b" << false << true << "run-t1[t1,t2,t3]";
        QTest::newRow("hidden off inside run") << "t1 h1 t2" << false << false << "run-t1[t1,t2]";
        QTest::newRow("hidden off alone dropped") << "c1 h1 c2" << false << false << "c1 c2";
        QTest::newRow("hidden on joins run") << "t1 h1 c1" << true << false << "run-t1[t1,h1] c1";
        // A hidden item can join an open run but does not open one: h1 comes first, so it and t1
        // stay two rows.
        QTest::newRow("hidden on alone is a row") << "h1 t1 c1" << true << false << "h1 t1 c1";
        // h1 still joins although t1 carries the turn cost. The cost ends the run at t2, because
        // the hidden item between them is not taken as the call before.
        QTest::newRow("hidden passed over by split rule") << "t1$ h1 t2" << true << false << "run-t1[t1,h1] t2";
        QTest::newRow("subagent run") << "c1 s1 cx1^s1 cx2^s1 c2" << false << false << "c1 s1{cx1,cx2} c2";
        QTest::newRow("subagent without items") << "s1 c1" << false << false << "s1{} c1";
        QTest::newRow("subagent closes a run") << "t1 t2 s1 t3" << false << false << "run-t1[t1,t2] s1{} t3";
        QTest::newRow("orphan transcript") << "c1 cx1^zz" << false << false << "c1";
        // s2 lies inside the transcript of s1, so its own transcript is flattened into the same
        // run and s2 gets no row.
        QTest::newRow("nested subagents") << "s1 ca1^s1 s2^s1 cb1^s2 ca2^s1" << false << false << "s1{ca1,s2,cb1,ca2}";
    }
    void groups()
    {
        QFETCH(QString, chat);
        QFETCH(bool, showsHidden);
        QFETCH(bool, split);
        QFETCH(QString, rows);
        QCOMPARE(describe(ChatRows::group(parseChat(chat), showsHidden, split)), rows);
    }

    // Streaming the chat in, or changing it from any item on, and regrouping
    // only the changed tail gives the rows of grouping it whole.
    void regroupMatchesGroup_data()
    {
        // Reuses the table above with its columns. The added rows fill the `rows` column just to
        // complete the table, as the expected rows come from ChatRows::group(). In the first of
        // them the share of h1 belongs to t1, so regrouping from h1 on has to change an item
        // before the changed tail.
        groups_data();
        QTest::newRow("cost shares") << "t1% h1% t2 c1 h2% t3 h3%" << false << false << "";
        QTest::newRow("transcript after the run")
            << "c1 s1 t1 cx1^s1 t2 cx2^s1 s2 cy1^s2 cx3^s1" << false << false << "";
    }
    void regroupMatchesGroup()
    {
        QFETCH(QString, chat);
        QFETCH(bool, showsHidden);
        QFETCH(bool, split);
        const QList<ChatItem> full = parseChat(chat);
        const QList<ChatRowModel> expected = ChatRows::group(full, showsHidden, split);
        QList<qsizetype> subagentRows;
        for (qsizetype r = 0; r < expected.size(); ++r) {
            if (expected.at(r).isSubagentRun())
                subagentRows.append(r);
        }
        // k runs up to and including the size, so an empty prefix and an empty tail are both
        // tried. The first call builds `rows` and `starts`, the second updates them in place,
        // which relies on the first k items being the same in both chats.
        for (qsizetype k = 0; k <= full.size(); ++k) {
            QList<ChatRowModel> rows;
            QList<qsizetype> starts;
            ChatRows::regroup(full.mid(0, k), 0, showsHidden, split, rows, starts);
            ChatRows::regroup(full, k, showsHidden, split, rows, starts);
            QCOMPARE(describe(rows), describe(expected));
            QVERIFY(rows == expected);
            // The tail was different before (reversed, one item dropped).
            QList<ChatItem> before = full.mid(0, k);
            // For "c1 t1 c2" and k = 1 the tail t1 c2 is reversed and loses its last item, t1, so
            // the earlier chat is c1 c2. At k = full.size() the tail is empty, and removeLast()
            // must be skipped.
            QList<ChatItem> tail = full.mid(k);
            std::reverse(tail.begin(), tail.end());
            if (!tail.isEmpty())
                tail.removeLast();
            before += tail;
            QList<ChatRowModel> dropped;
            ChatRows::regroup(before, 0, showsHidden, split, rows, starts);
            const qsizetype kept = ChatRows::regroup(full, k, showsHidden, split, rows, starts, &dropped);
            QVERIFY(rows == expected);
            QCOMPARE(starts.size(), rows.size());
            QVERIFY(kept <= rows.size());
            // The same with the subagent runs' indices kept in step: only those
            // rows are looked at for transcripts that arrived later.
            QList<qsizetype> transcripts;
            ChatRows::regroup(full.mid(0, k), 0, showsHidden, split, rows, starts, nullptr, &transcripts);
            ChatRows::regroup(full, k, showsHidden, split, rows, starts, nullptr, &transcripts);
            QVERIFY(rows == expected);
            QCOMPARE(transcripts, subagentRows);
            ChatRows::regroup(before, 0, showsHidden, split, rows, starts, nullptr, &transcripts);
            ChatRows::regroup(full, k, showsHidden, split, rows, starts, nullptr, &transcripts);
            QVERIFY(rows == expected);
            QCOMPARE(transcripts, subagentRows);
        }
    }

    // The session's rows say how many leading rows each change left as they
    // were: those are the same lists as before (a reader skips comparing them),
    // and a subagent run whose transcript grew is not among them.
    void rowsUnchangedSinceAGeneration()
    {
        QTemporaryDir dir;
        const auto prefs = std::make_shared<AppPreferences>(
            std::make_shared<Preferences>(dir.filePath(QStringLiteral("prefs.json"))));
        // These hooks are static and outlive this SessionState, so both are copied before
        // ChatRows::install() and put back at the end for the tests that follow.
        const SessionStateHooks savedHooks = SessionState::extensionHooks();
        const ChatRowRegrouping::Regroup savedRegroup = ChatRowRegrouping::hook();
        ChatRows::install();
        SessionState state(prefs);
        // Compares data pointers, not contents: a row rebuilt with equal but fresh lists would
        // fail, which is how the old lists are shown to be kept. constData() does not detach
        // shared data, so the check itself leaves the pointers alone.
        const auto same = [](const ChatRowModel &a, const ChatRowModel &b) {
            return a.kind == b.kind && a.id.constData() == b.id.constData() && a.id.size() == b.id.size()
                && a.items.constData() == b.items.constData() && a.items.size() == b.items.size()
                && a.children.constData() == b.children.constData() && a.children.size() == b.children.size();
        };
        const auto sharesLeading = [&](const QList<ChatRowModel> &before, qsizetype count) {
            const QList<ChatRowModel> &rows = state.chatRows();
            return count <= before.size() && count <= rows.size()
                && std::equal(rows.cbegin(), rows.cbegin() + count, before.cbegin(), same);
        };
        QCOMPARE(state.chatRowsGeneration(), quint64(0));
        state.setChat(parseChat(QStringLiteral("c1 s1 t1 t2 c2 c3")));
        const QList<ChatRowModel> first = state.chatRows();
        const quint64 g1 = state.chatRowsGeneration();
        QVERIFY(g1 != 0);
        QCOMPARE(state.chatRowsUnchangedSince(g1), first.size());
        // Generation 0, and one not given out yet, both answer 0, so a reader then has no row it
        // may skip.
        QCOMPARE(state.chatRowsUnchangedSince(0), 0);
        QCOMPARE(state.chatRowsUnchangedSince(g1 + 1000), 0);

        // An item appended leaves the rows before the last one.
        state.setChat(parseChat(QStringLiteral("c1 s1 t1 t2 c2 c3 c4")));
        const QList<ChatRowModel> second = state.chatRows();
        const quint64 g2 = state.chatRowsGeneration();
        QVERIFY(g2 > g1);
        const qsizetype sinceFirst = state.chatRowsUnchangedSince(g1);
        // Four of the five old rows count. The last one does not, even though c3 is the same item,
        // since an appended item can join the row before it, as a call after a call does.
        QCOMPARE(sinceFirst, first.size() - 1);
        QVERIFY(sharesLeading(first, sinceFirst));

        // A transcript item for the subagent run (row 1) reaches back to it, over
        // both changes.
        state.setChat(parseChat(QStringLiteral("c1 s1 t1 t2 c2 c3 c4 cx1^s1")));
        QCOMPARE(describe(state.chatRows()), QStringLiteral("c1 s1{cx1} run-t1[t1,t2] c2 c3 c4"));
        QCOMPARE(state.chatRowsUnchangedSince(g2), 1);
        // Over several changes the smallest count holds: 4 for the first change and 1 for the
        // second give 1 since g1.
        QCOMPARE(state.chatRowsUnchangedSince(g1), 1);
        QVERIFY(sharesLeading(second, 1));
        QVERIFY(!same(state.chatRows().at(1), second.at(1)));

        // A change of grouping keeps none.
        const quint64 g3 = state.chatRowsGeneration();
        prefs->setNerdMode(true);
        (void)state.chatRows();
        QCOMPARE(state.chatRowsUnchangedSince(g3), 0);

        SessionState::extensionHooks() = savedHooks;
        ChatRowRegrouping::hook() = savedRegroup;
    }

    // With hidden items off h1 gets no row, so its share moves to t1, the call before it. The 1.0
    // is the sum of the two shares.
    void hiddenCostShareGoesToTheCallBefore()
    {
        const QList<ChatRowModel> rows = ChatRows::group(parseChat(QStringLiteral("t1% h1% t2 c1 h2%")), false, false);
        QCOMPARE(describe(rows), QStringLiteral("run-t1[t1,t2] c1"));
        const ChatItem &first = rows.at(0).items.at(0);
        QVERIFY(first.callCost);
        QCOMPARE(first.callCost->totalUsd, 1.0);
        // The share of h2, arriving with no run open, is lost.
        QCOMPARE(ChatRowCosts::cardCost(rows.at(0))->totalUsd, 1.0);
    }

    void cyclicSubagentsEnd()
    {
        // s1 starts a transcript holding s2, whose transcript holds s1 again.
        QList<ChatItem> chat = parseChat(QStringLiteral("s1 s2^s1 ca1^s2"));
        // Parsed from the s1 token, so it keeps the use id us1, while the new item id tells it
        // apart from the first s1. The walk from us1 through s2 meets us1 again and has to stop
        // there, with each item listed once.
        ChatItem loop = parseItem(QStringLiteral("s1^s2"));
        loop.id = QStringLiteral("s1b");
        chat.append(loop);
        const auto items = ChatRows::subagentItems(chat);
        QCOMPARE(ids(items.value(QStringLiteral("us1"))), QStringLiteral("s2,ca1,s1b"));
        QCOMPARE(describe(ChatRows::group(chat, false, false)), QStringLiteral("s1{s2,ca1,s1b}"));
    }

    void mergesIdenticalLines()
    {
        QList<ChatItem> items = parseChat(QStringLiteral("t1 t2 h1 t3 t4"));
        for (ChatItem &item : items)
            item.text = QStringLiteral("Read a.txt");
        // The two texts differ, but both files lie in the board folder, so the calls share one
        // summary and become one line.
        items[3].text = QStringLiteral("Edit /x/.claude/state/board/a.md");
        items[4].text = QStringLiteral("Edit /x/.claude/state/board/b.md");
        const QList<ToolLine> lines = ChatRows::mergeIdentical(items);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(ids(lines.at(0).items), QStringLiteral("t1,t2"));
        QCOMPARE(ids(lines.at(1).items), QStringLiteral("h1"));
        QCOMPARE(ids(lines.at(2).items), QStringLiteral("t3,t4"));
        QCOMPARE(lines.at(2).summary(), QStringLiteral("Updated the board"));

        // Calls sent without a summary merge only when their tool and input agree.
        QList<ChatItem> bare = parseChat(QStringLiteral("t1 t2 t3"));
        const char *inputs[] = { R"({"file_path":"a.ts"})", R"({"file_path":"a.ts"})", R"({"command":"ls"})" };
        const char *names[] = { "Edit", "Edit", "Bash" };
        for (int i = 0; i < 3; ++i) {
            bare[i].text.clear();
            ToolCall call;
            // Each call has its own use id, and t1 and t2 merge all the same: the id plays no part
            // in the comparison.
            call.useId = bare[i].id;
            call.name = QLatin1String(names[i]);
            call.input = QLatin1String(inputs[i]);
            bare[i].tool = call;
        }
        const QList<ToolLine> bareLines = ChatRows::mergeIdentical(bare);
        QCOMPARE(bareLines.size(), 2);
        QCOMPARE(ids(bareLines.at(0).items), QStringLiteral("t1,t2"));
        QCOMPARE(bareLines.at(1).summary(), QStringLiteral("Bash: ls"));
    }

    void smallHelpers()
    {
        QCOMPARE(ChatRows::countedText(QStringLiteral("Read"), 0), QStringLiteral("Read"));
        QCOMPARE(ChatRows::countedText(QStringLiteral("Read"), 1), QStringLiteral("Read"));
        QCOMPARE(ChatRows::countedText(QStringLiteral("Read"), 3), QStringLiteral("Read 3x"));
        QCOMPARE(ids(ChatRows::queuedItems(parseChat(QStringLiteral("p1 p2? p3?! p4?")))), QStringLiteral("p2,p4"));

        const ChatItem plain = parseItem(QStringLiteral("t1"));
        ChatItem dollars = parseItem(QStringLiteral("h1"));
        dollars.costUsd = 0.5;
        QVERIFY(!ChatRows::addingCallShare(plain, plain).callCost);
        QVERIFY(!ChatRows::addingCallShare(plain, plain).costUsd);
        QCOMPARE(*ChatRows::addingCallShare(plain, dollars).costUsd, 0.5);
        const ChatItem shared
            = ChatRows::addingCallShare(parseItem(QStringLiteral("t1%")), parseItem(QStringLiteral("h1%")));
        QCOMPARE(shared.callCost->totalUsd, 1.0);
        QCOMPARE(shared.id, QStringLiteral("t1"));
    }

    void rowCosts()
    {
        // The rows are run-t1[t1,t2], t3 and c1. The turn cost sits on t2, not on the run's first
        // item, so looking at the first item alone would miss it.
        const QList<ChatRowModel> rows = ChatRows::group(parseChat(QStringLiteral("t1 t2$ t3 c1%")), false, false);
        QCOMPARE(ChatRowCosts::turnCost(rows.at(0))->totalUsd, 1.0); // a middle item's cost
        QVERIFY(!ChatRowCosts::turnCost(rows.at(1)));
        QVERIFY(!ChatRowCosts::cardCost(rows.at(2))); // a reply's call cost is not a card cost
    }
};

HALVERY_TEST(ChatRowsTest);
#include "ChatRowsTest.moc"

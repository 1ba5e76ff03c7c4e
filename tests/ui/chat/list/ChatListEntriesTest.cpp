/*
 * Checks how chat rows become list entries and how two lists of entries are compared. Chats are
 * written as short tokens, parsed by parseChat and grouped into rows by ChatRows::group;
 * ChatListEntries::build turns the rows into entries, and ChatListDiff::between tells what
 * changed. The whole build is also the yardstick for ChatListEntryBuilder, which carries its list
 * from one call to the next and must match a fresh build of the same input at every step. Beyond
 * equality, the builder tests check sharing: whether entries and list storage stayed the same
 * objects.
 */
#include "ui/chat/list/ChatListEntries.h"
#include "ChatListSamples.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatListDiff.h"
#include "ui/chat/list/ChatListEntryBuilder.h"
#include "ui/chat/list/ChatRows.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// A small stand-alone element for the diff: id() tells which entry it is, while equality also
// covers the payload. Two values with one key and different payloads are the same entry with
// changed content.
struct Plain
{
    QString key;
    int payload = 0;
    [[nodiscard]] QString id() const { return key; }
    bool operator==(const Plain &) const = default;
};

// Reads "w=1" as key w with payload 1 and a bare "w" as payload 0. Empty parts are skipped, so an
// empty text gives an empty list and not one entry with an empty key.
QList<Plain> plains(const QString &text)
{
    QList<Plain> out;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char('='));
        out.append(Plain { parts.at(0), parts.size() > 1 ? parts.at(1).toInt() : 0 });
    }
    return out;
}

// Turns the indexes 4, 5 and 6 into "4,5,6", so that a failed comparison prints them. No indexes
// give an empty text, which is how the table below writes "none".
QString joined(const QList<qsizetype> &indexes)
{
    QStringList out;
    for (qsizetype i : indexes)
        out.append(QString::number(i));
    return out.join(QLatin1Char(','));
}

// Leaves out queued prompts, the divider and the row for earlier history, so the result is the
// rows followed by the working entry.
QList<ChatListEntry> buildEntries(const QString &chat, bool showsTurnCost = false, bool turnOpen = false,
    bool isReadOnly = false, const QSet<QString> &expanded = {})
{
    const QList<ChatRowModel> rows = ChatRows::group(parseChat(chat), false, false);
    return ChatListEntries::build(
        rows, {}, std::nullopt, expanded, {}, false, showsTurnCost, turnOpen, isReadOnly, std::nullopt);
}

// The result refers into the given list, so that list has to outlive it. An unknown id ends the
// whole test program: qFatal does not return, which is why no value is needed after it.
const ChatListEntry &entryWithID(const QList<ChatListEntry> &entries, const QString &id)
{
    for (const ChatListEntry &entry : entries) {
        if (entry.id() == id)
            return entry;
    }
    qFatal("no entry");
}

} // namespace

class ChatListEntriesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Removed indexes count in the old list, inserted ones in the new. The cases fit one limit:
    // everything reloads once removals and insertions together outnumber the old entries. "4 to 8"
    // has 4 changes for 4 entries and stays partial, "3 to 8" has 5 for 3 and reloads, and "page
    // in front" has 1 + 3 for 3 and reloads too.
    void diffs_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("reloaded");
        QTest::addColumn<bool>("reloadsAll");
        QTest::newRow("equal") << "a b c"
                               << "a b c"
                               << ""
                               << ""
                               << "" << false;
        QTest::newRow("empty") << ""
                               << ""
                               << ""
                               << ""
                               << "" << false;
        // A changed order reloads everything, although both ids are still there and no index is
        // removed or inserted.
        QTest::newRow("swap") << "a b"
                              << "b a"
                              << ""
                              << ""
                              << "" << true;
        QTest::newRow("4 to 7") << "a b c d"
                                << "a b c d e f g"
                                << ""
                                << "4,5,6"
                                << "" << false;
        QTest::newRow("4 to 8") << "a b c d"
                                << "a b c d e f g h"
                                << ""
                                << "4,5,6,7"
                                << "" << false;
        QTest::newRow("3 to 8") << "a b c"
                                << "a b c d e f g h"
                                << ""
                                << "3,4,5,6,7"
                                << "" << true;
        // The entries b to e each move up by one, which does not count as a change; just the
        // removal does, 1 against 5.
        QTest::newRow("first of 5 removed") << "a b c d e"
                                            << "b c d e"
                                            << "0"
                                            << ""
                                            << "" << false;
        // The key w stays and its payload goes from 0 to 1, so index 2 is reloaded where it is.
        QTest::newRow("payload changes reload") << "a b w=0"
                                                << "a b w=1"
                                                << ""
                                                << ""
                                                << "2" << false;
        // With no old entries a single insertion is already over the limit.
        QTest::newRow("against empty") << ""
                                       << "a"
                                       << ""
                                       << "0"
                                       << "" << true;
        // A page in front of the earlier row and a few rows: the old middle is scanned.
        QTest::newRow("page in front") << "x e f"
                                       << "a b c e f"
                                       << "0"
                                       << "0,1,2"
                                       << "" << true;
        // Old middles of more than a few are matched by a hash.
        QTest::newRow("many, one gone, one new") << "a b c d e f g h i j k"
                                                 << "a c d e f g h i j k z"
                                                 << "1"
                                                 << "10"
                                                 << "" << false;
        // As in "swap", but in a list long enough for the hash. Finding a and j again is not
        // enough; their order has to be compared as well.
        QTest::newRow("many, ends swapped") << "a b c d e f g h i j"
                                            << "j b c d e f g h i a"
                                            << ""
                                            << ""
                                            << "" << true;
    }
    void diffs()
    {
        QFETCH(QString, old);
        QFETCH(QString, now);
        QFETCH(QString, removed);
        QFETCH(QString, inserted);
        QFETCH(QString, reloaded);
        QFETCH(bool, reloadsAll);
        const ChatListDiff diff = ChatListDiff::between(plains(old), plains(now));
        QCOMPARE(joined(diff.removed), removed);
        QCOMPARE(joined(diff.inserted), inserted);
        QCOMPARE(joined(diff.reloaded), reloaded);
        // A full reload does not empty the index lists: "3 to 8" expects 3 to 7 as inserted beside
        // it.
        QCOMPARE(diff.reloadsAll, reloadsAll);
    }

    void idsAndShape()
    {
        // Even an empty chat has one entry, the working row, so a built list is never empty here.
        QCOMPARE(buildEntries(QString()).size(), 1);
        QCOMPARE(buildEntries(QString()).first(), ChatListEntry::working(false));

        const QList<ChatItem> chat = parseChat(QStringLiteral("p1 c1 t1 t2 t3 c2"));
        const QList<ChatRowModel> rows = ChatRows::group(chat, false, false);
        const QList<ChatItem> queued = parseChat(QStringLiteral("p9?"));
        const auto divider = ChatListEntries::dividerRowID(QStringLiteral("t2"), chat, rows);
        // t2 sits inside the run of t1 to t3, which is named after its first call. A divider
        // cannot split a run, so it goes before the whole of it.
        QCOMPARE(divider, QStringLiteral("run-t1"));
        const QList<ChatListEntry> entries = ChatListEntries::build(rows, queued, divider, {}, {}, true, false, false,
            false, ShowEarlierModel { 40, ShowEarlierModel::Action::load });
        QStringList ids;
        for (const ChatListEntry &entry : entries)
            ids.append(entry.id());
        // The earlier row comes first, the divider directly before its row, and queued prompts
        // after the working row. That puts the working entry at index 6, which the next check
        // relies on.
        QCOMPARE(ids.join(QLatin1Char(' ')), QStringLiteral("earlier p1 c1 new-divider run-t1 c2 working queued-p9"));
        QCOMPARE(entries.at(6), ChatListEntry::working(true));
        // A queued prompt and its row can stand together.
        QVERIFY(ChatListEntry::queued(chat.first()).id() != ChatListEntry::row(rowOf(chat.first()), {}, {}).id());
    }

    void dividerPlacement_data()
    {
        QTest::addColumn<QString>("itemID");
        QTest::addColumn<QString>("row");
        // An empty row means no divider: the test turns a missing result into an empty text before
        // comparing.
        QTest::newRow("absent item") << "zz"
                                     << "";
        QTest::newRow("a reply") << "c2"
                                 << "c2";
        QTest::newRow("inside a run") << "t3"
                                      << "run-t1";
        // cx1 belongs to the subagent s1 and has no row of its own in the list, so the divider
        // falls back to the row of s1.
        QTest::newRow("inside a subagent transcript") << "cx1"
                                                      << "s1";
    }
    void dividerPlacement()
    {
        QFETCH(QString, itemID);
        QFETCH(QString, row);
        const QList<ChatItem> chat = parseChat(QStringLiteral("p1 t1 t2 t3 c2 s1 cx1^s1 cx2^s1"));
        const auto rows = ChatRows::group(chat, false, false);
        QCOMPARE(ChatListEntries::dividerRowID(itemID, chat, rows).value_or(QString()), row);
    }

    void reuseKinds_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("kind");
        // The native kind needs everything at once: the exact name "Bash", an expanded row, a
        // result, no run in the background and no script. Each case below breaks one of these and
        // falls back to the plain "tool".
        QTest::newRow("native") << "Bash" << true << true << "{}" << false << "tool.bash.native";
        QTest::newRow("collapsed") << "Bash" << false << true << "{}" << false << "tool";
        QTest::newRow("unfinished") << "Bash" << true << false << "{}" << false << "tool";
        QTest::newRow("lower case") << "bash" << true << true << "{}" << false << "tool";
        QTest::newRow("background") << "Bash" << true << true << "{\"run_in_background\":true}" << false << "tool";
        QTest::newRow("script") << "Bash" << true << true << "{}" << true << "tool";
    }
    void reuseKinds()
    {
        QFETCH(QString, name);
        QFETCH(bool, expanded);
        QFETCH(bool, finished);
        QFETCH(QString, input);
        QFETCH(bool, script);
        QFETCH(QString, kind);
        ChatItem item = parseItem(QStringLiteral("t1"));
        ToolCall call = *item.tool;
        call.name = name;
        call.input = input;
        if (finished)
            call.result = QStringLiteral("ok");
        item.tool = call;
        if (script)
            item.script = ScriptRun {};
        ChatRowContext context;
        // Expansion is looked up in the context by item id, so one and the same item can change
        // its reuse kind when it is unfolded.
        if (expanded)
            context.expandedIDs.insert(item.id);
        QCOMPARE(ChatListEntry::row(rowOf(item), context, {}).reuseKind(), kind);
    }

    void otherReuseKinds()
    {
        const QList<ChatListEntry> entries = buildEntries(QStringLiteral("p1 c1 n1 t1 t2 s1"));
        QStringList kinds;
        for (const ChatListEntry &entry : entries)
            kinds.append(entry.reuseKind());
        // t1 and t2 form one run, so six items give five rows and the working entry.
        QCOMPARE(kinds.join(QLatin1Char(' ')), QStringLiteral("person reply notice toolRun subagentRun working"));
        QCOMPARE(ChatListEntry::newDivider().reuseKind(), QStringLiteral("divider"));
        QCOMPARE(ChatListEntry::earlier({}).reuseKind(), QStringLiteral("earlier"));
        // A queued prompt shares its kind with a sent one, although the two have different ids.
        QCOMPARE(ChatListEntry::queued(parseItem(QStringLiteral("p1"))).reuseKind(), QStringLiteral("person"));
    }

    void replySlots_data()
    {
        QTest::addColumn<QString>("chat");
        QTest::addColumn<bool>("turnOpen");
        QTest::addColumn<QString>("slots");
        // The last reply shows its actions at all times and earlier ones on hover. While a turn is
        // open, a reply that already belongs to it just keeps the room reserved. If the open turn
        // has no reply yet, c2 from before the prompt is still the last one and keeps "always".
        QTest::newRow("turn closed") << "c1 c2 p1 c3" << false << "onHover onHover always";
        QTest::newRow("turn open, reply in the turn") << "c1 c2 p1 c3" << true << "onHover onHover reserved";
        QTest::newRow("turn open, no reply yet") << "c1 c2 p1" << true << "onHover always";
    }
    void replySlots()
    {
        QFETCH(QString, chat);
        QFETCH(bool, turnOpen);
        // With Qt's keyword macros switched on, `slots` would expand to nothing and this line
        // would not compile.
        QFETCH(QString, slots);
        const QList<ChatListEntry> entries = buildEntries(chat, false, turnOpen);
        QStringList found;
        for (const ChatListEntry &entry : entries) {
            // Skips entries that are no rows, such as the working one, and rows without reply
            // actions, such as prompts.
            if (const auto *row = entry.asRow(); row && row->cost.reply)
                found.append(ReplyActionSlots::rawValue(row->cost.reply->slot));
        }
        QCOMPARE(found.join(QLatin1Char(' ')), slots);
    }

    void forkAndRewind()
    {
        QList<ChatItem> chat = parseChat(QStringLiteral("p1 c1 p2 c2"));
        // Set before the grouping, because the rows are made from the items as they are at that
        // moment. c2 is left without a worked time.
        chat[1].workedMs = 1000;
        const auto rows = ChatRows::group(chat, false, false);
        const auto entries
            = ChatListEntries::build(rows, {}, std::nullopt, {}, {}, false, false, false, false, std::nullopt);
        const ReplyActions &forked = *entryWithID(entries, QStringLiteral("c1")).asRow()->cost.reply;
        QVERIFY(forked.canFork);
        // The target for c1 is the prompt that follows it, p2.
        QCOMPARE(forked.rewindTargetID, QStringLiteral("p2"));
        QVERIFY(!entryWithID(entries, QStringLiteral("c2")).asRow()->cost.reply->canFork);
        const auto readOnly
            = ChatListEntries::build(rows, {}, std::nullopt, {}, {}, false, false, false, true, std::nullopt);
        // A read-only chat takes away both actions from the very reply that had them above.
        QVERIFY(!entryWithID(readOnly, QStringLiteral("c1")).asRow()->cost.reply->canFork);
        QVERIFY(!entryWithID(readOnly, QStringLiteral("c1")).asRow()->cost.reply->rewindTargetID);
    }

    void costPlacements()
    {
        QList<ChatItem> chat = parseChat(QStringLiteral("p1 c1 t1 t2$ c2 p2 t3$"));
        // Index 1 is c1 and index 4 is c2, so both replies have a worked time and differ just in
        // what follows them.
        chat[1].workedMs = 500;
        chat[4].workedMs = 500;
        const auto rows = ChatRows::group(chat, false, false);
        const auto placements = ChatListEntries::costPlacements(rows, true);
        // c1 takes the run's cost; c2 meets a prompt first.
        QCOMPARE(placements.at(1).mergedCost->totalUsd, 1.0);
        // The run hides its own cost because c1 now shows it; otherwise the same amount would
        // stand in the list twice. t3 in row 5 keeps its cost, as p2 stands between it and c2.
        QVERIFY(placements.at(2).suppressCost);
        QVERIFY(!placements.at(3).mergedCost);
        QVERIFY(!placements.at(5).suppressCost);
        for (const auto &placement : ChatListEntries::costPlacements(rows, false))
            QCOMPARE(placement, ChatListEntries::CostPlacement {});
    }

    void entriesShareItems()
    {
        // QList shares its storage until someone changes it, so an equal constData() pointer
        // proves that no list was copied on the way into the entry.
        const QList<ChatRowModel> rows = ChatRows::group(parseChat(QStringLiteral("t1 t2 t3")), false, false);
        const auto entries
            = ChatListEntries::build(rows, {}, std::nullopt, {}, {}, false, false, false, false, std::nullopt);
        // The run's item list is the rows' own list, not a copy.
        QVERIFY(entries.first().asRow()->model.items.constData() == rows.first().items.constData());
    }
    // A session streaming in, with earlier items, fold state and flags
    // changing on the way: the builder's entries always equal a whole build,
    // and an append after a prompt builds only the rows it reaches. A copy of
    // the list taken now and then still shares the entries the builds since
    // left as they were.
    void builderMatchesWholeBuild()
    {
        // One item arrives per step, and the conditions below use different divisors so that the
        // flags change in ever new combinations. It all depends on the step number alone, so a
        // failure repeats and the step in its message is enough to find it.
        const QStringList tokens = QStringLiteral(
            "p1 c1 t1 t2 h1% c2 p2 t3$ c3 s1 cx1^s1 t4 c4 p3 c5 t5 t6 t7$ c6 n1 p4 c7 t8 cx2^s1 t9 c8 p5? "
            "c9 t10$ p6 t11 t12 c10 h2% c11 p7 c12")
                                       .split(QLatin1Char(' '));
        QList<ChatItem> chat;
        ChatListEntryBuilder builder;
        QSet<QString> expanded;
        QSet<QString> fullResults;
        bool working = false;
        bool turnOpen = false;
        std::optional<QString> divider;
        std::optional<ShowEarlierModel> earlier;
        QList<ChatListEntry> taken;
        for (qsizetype step = 0; step < tokens.size(); ++step) {
            ChatItem item = parseItem(tokens.at(step));
            if (item.kind == ChatItemKind::claude && step % 4 != 0)
                item.workedMs = 1000 + step;
            // Calls that arrive at a step divisible by 3 stay without a result, so finished and
            // open calls are mixed.
            if (item.tool && step % 3 != 0)
                item.tool->result = QStringLiteral("done");
            chat.append(item);
            // Changes the item two places before the one just added, which may lie in a row built
            // earlier. The size check matters at step 1, where two items would give the index -1.
            if (step % 5 == 1 && chat.size() > 3) // an earlier call's result arrives or changes
                chat[chat.size() - 3].text += QStringLiteral(" more");
            // step / 2 is never past the item just added, so the index is valid. At step 2 this
            // unfolds c1, and at step 5 the removal with step / 3 folds it again.
            if (step % 4 == 2)
                expanded.insert(chat.at(step / 2).id);
            if (step % 6 == 3)
                expanded.insert(QStringLiteral("run-t1"));
            if (step % 7 == 5)
                expanded.remove(chat.at(step / 3).id);
            if (step % 8 == 6)
                fullResults.insert(chat.at(step / 2).id);
            if (step % 5 == 3)
                working = !working;
            if (step % 3 == 2)
                turnOpen = !turnOpen;
            // The divider moves forward through the chat, to t1 at step 4 and to p2 at step 13,
            // and is not taken away again.
            if (step % 9 == 4)
                divider = chat.at(step / 2).id;
            if (step % 11 == 7)
                earlier = ShowEarlierModel { step, ShowEarlierModel::Action::load };
            const QList<ChatRowModel> rows = ChatRows::group(chat, false, false);
            const QList<ChatItem> queued = ChatRows::queuedItems(chat);
            // The comparison list is built from nothing with the very same arguments; any
            // difference is then due to what the builder carried over.
            const auto expected = ChatListEntries::build(
                rows, queued, divider, expanded, fullResults, working, true, turnOpen, false, earlier);
            const auto built
                = builder.build(rows, queued, divider, expanded, fullResults, working, true, turnOpen, false, earlier);
            // Sizes are compared first, because the loop reads both lists at the same index.
            QCOMPARE(built.size(), expected.size());
            for (qsizetype i = 0; i < built.size(); ++i)
                QVERIFY2(built.at(i) == expected.at(i),
                    qPrintable(QStringLiteral("step %1, entry %2 (%3)").arg(step).arg(i).arg(expected.at(i).id())));
            if (step % 3 == 0) {
                // The number of leading entries left alone since the last take, so it spans three
                // builds and is held against the copy made back then. At step 0 that copy is empty
                // and the count has to be 0.
                const qsizetype kept = builder.takeKeptEntries();
                QVERIFY(kept <= taken.size() && kept <= built.size());
                for (qsizetype i = 0; i < kept; ++i)
                    QVERIFY2(taken.at(i).isSharedWith(built.at(i)), qPrintable(QStringLiteral("step %1").arg(step)));
                taken = built;
            }
        }
        // A long settled chat, then one more call after the last prompt.
        const QList<ChatRowModel> rows = ChatRows::group(chat, false, false);
        (void)builder.build(rows, {}, divider, expanded, fullResults, working, true, turnOpen, false, earlier);
        // The last prompt p7 is followed by c12 and now t99. Those three rows are the ones the new
        // call can reach, hence the limit of 3 below.
        chat.append(parseItem(QStringLiteral("t99")));
        const QList<ChatRowModel> more = ChatRows::group(chat, false, false);
        // Building the same rows again gives a list to compare with, taken right before the new
        // call comes in.
        const auto before
            = builder.build(rows, {}, divider, expanded, fullResults, working, true, turnOpen, false, earlier);
        const auto after
            = builder.build(more, {}, divider, expanded, fullResults, working, true, turnOpen, false, earlier);
        QVERIFY(builder.lastBuiltRows() <= 3);
        QVERIFY(after.first().isSharedWith(before.first()));
    }
    // The builder's list, and a list of another holder brought to it with assign(),
    // change in place from the first entry a change reaches, and always equal a whole
    // build; an appended item leaves a long list where it was.
    void listsChangeInPlace()
    {
        // 400 turns make 1200 items. Each call is followed by a prompt, so no runs form and each
        // item has a row of its own. arg() fills all three places with the same number.
        QString base;
        for (int i = 0; i < 400; ++i)
            base += QStringLiteral("p%1 c%1 t%1 ").arg(i);
        // One state of the chat, given whole and not as a change; the builder has to find out by
        // itself what differs from the step before.
        struct Step
        {
            const char *name;
            QString chat;
            std::optional<QString> divider;
            bool earlier = false;
            bool stays = false; // both lists keep their place
        };
        const QList<Step> steps {
            { "whole", base + QStringLiteral("p400 c400"), std::nullopt },
            { "appended call", base + QStringLiteral("p400 c400 ta"), std::nullopt, false, true },
            { "the call joins a run", base + QStringLiteral("p400 c400 ta tb"), std::nullopt, false, true },
            { "a divider", base + QStringLiteral("p400 c400 ta tb c401"), QStringLiteral("c399") },
            { "the divider moves, a queued prompt", base + QStringLiteral("p400 c400 ta tb c401 p9?"),
                QStringLiteral("c400") },
            { "an item after the divider", base + QStringLiteral("p400 c400 ta tb c401 c402 p9?"),
                QStringLiteral("c400"), false, true },
            { "the earlier-history row", base + QStringLiteral("p400 c400 ta tb c401 c402 p9?"),
                QStringLiteral("c400"), true },
            { "an item leaves in the middle", QString(base).remove(QStringLiteral("t7 ")) + QStringLiteral("c403"),
                std::nullopt, true },
        };
        // Both live through all the steps, so each step starts from the list the last one left.
        ChatListEntryBuilder builder;
        QList<ChatListEntry> held;
        for (const Step &step : steps) {
            const QList<ChatItem> chat = parseChat(step.chat);
            const QList<ChatRowModel> rows = ChatRows::group(chat, false, false);
            const QList<ChatItem> queued = ChatRows::queuedItems(chat);
            const std::optional<ShowEarlierModel> earlier
                = step.earlier ? std::optional(ShowEarlierModel { 5, ShowEarlierModel::Action::load }) : std::nullopt;
            const QList<ChatListEntry> expected
                = ChatListEntries::build(rows, queued, step.divider, {}, {}, true, true, true, false, earlier);
            // Bare pointers, taken before the change and later compared but not read, since the
            // storage may be gone by then. A copy of the list would not do: sharing the storage,
            // it would force the next change to move to a new one.
            const ChatListEntry *builderData = builder.entries().constData();
            const ChatListEntry *heldData = held.constData();
            const QList<ChatListEntry> &built
                = builder.update(rows, queued, step.divider, {}, {}, true, true, true, false, earlier);
            // A plain assignment would let `held` share the builder's storage, and the builder's
            // next change would then have to copy all the entries. assign() brings over just the
            // entries, so each list keeps its own storage.
            ChatListEntry::assign(held, built);
            QVERIFY2(built == expected, step.name);
            QCOMPARE(held.size(), built.size());
            // Separate storage, but the same entries: each one in `held` is shared with the
            // builder's and not rebuilt.
            for (qsizetype i = 0; i < held.size(); ++i)
                QVERIFY2(held.at(i).isSharedWith(built.at(i)), step.name);
            if (step.stays) {
                // An unchanged address shows that the list was neither copied nor moved to larger
                // storage, which is what keeps an append to a long chat cheap.
                QVERIFY2(built.constData() == builderData, step.name);
                QVERIFY2(held.constData() == heldData, step.name);
            }
        }
    }
};

HALVERY_TEST(ChatListEntriesTest);
#include "ChatListEntriesTest.moc"

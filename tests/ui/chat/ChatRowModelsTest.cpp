// The pure rules of chat rows: row contexts, where costs show, card costs, tool symbols and
// cost texts, tool run texts, board-write headers and reply rewind targets.

#include "ChatRowSamples.h"
#include "store/ScriptedSource.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/rows/ChatRowContext.h"
#include "ui/chat/rows/ChatRowCost.h"
#include "ui/chat/rows/ReplyActions.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/ToolRunRow.h"

using namespace halvery;
using namespace halvery::test;

// Qt Test stores table cells by meta-type, so the project types used as columns below are declared
// for it. The macro has to stand outside any namespace, which is why the names are spelled in
// full.
Q_DECLARE_METATYPE(halvery::ChatRowModel)
Q_DECLARE_METATYPE(halvery::ChatRowCost)
Q_DECLARE_METATYPE(halvery::ChatItem)
Q_DECLARE_METATYPE(std::optional<halvery::TurnCost>)

namespace {

// The error level is what matters here: the context table expects such a notice to follow the
// session's working flag. The time is a constant, so results do not depend on the clock.
ChatItem errorNotice(const QString &id)
{
    ChatItem item = chatItem(id, ChatItemKind::notice, 1'700'000'000'000.0, QStringLiteral("boom"));
    item.level = ChatNoticeLevel::error;
    return item;
}

// Builds a finished call with a subagent run attached. Both amounts go on the run; the item's own
// callCost and costUsd stay untouched, so a test can set them afterwards to check which source
// wins.
ChatItem subagentItem(std::optional<TurnCost> runCost, std::optional<double> totalUsd)
{
    ChatItem item = toolItem(QStringLiteral("agent"), QStringLiteral("done"), 1'700'000'000'000.0, "Task");
    SubagentRun run;
    run.runCost = runCost;
    run.totalUsd = totalUsd;
    item.subagent = run;
    return item;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, so the two names must be changed together.
class ChatRowModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The id columns are lists for easy writing; context() turns them into sets, so their order
    // here carries no meaning. The working column is the session's flag, isWorking the answer
    // expected for the row.
    void context_data()
    {
        QTest::addColumn<ChatRowModel>("row");
        QTest::addColumn<bool>("working");
        QTest::addColumn<QStringList>("expanded");
        QTest::addColumn<QStringList>("fullResults");
        QTest::addColumn<bool>("isWorking");

        // The kind is tool but there is no call record, so nothing can be running: isWorking is
        // false although the session works. Its id still counts as expanded and shown in full.
        ChatItem noCall = chatItem("t1", ChatItemKind::tool);
        QTest::newRow("tool without call")
            << itemRow(noCall) << true << QStringList { "t1" } << QStringList { "t1" } << false;
        // A missing result marks the call as still running. Together with a working session that
        // gives true; the next row adds a result and the answer becomes false.
        QTest::newRow("running tool") << itemRow(toolItem("t1", std::nullopt)) << true << QStringList { "t1" }
                                      << QStringList { "t1" } << true;
        QTest::newRow("finished tool") << itemRow(toolItem("t1", QString("ok"))) << true << QStringList { "t1" }
                                       << QStringList { "t1" } << false;
        QTest::newRow("error notice, working")
            << itemRow(errorNotice("n1")) << true << QStringList { "n1" } << QStringList { "n1" } << true;
        QTest::newRow("error notice, idle")
            << itemRow(errorNotice("n1")) << false << QStringList { "n1" } << QStringList { "n1" } << false;
        // An unfinished call alone is not enough. Once the session is idle the row must not look
        // busy, even though the result never came.
        QTest::newRow("running tool, idle")
            << itemRow(toolItem("t1", std::nullopt)) << false << QStringList { "t1" } << QStringList { "t1" } << false;
        // The run's own id is never among the full results; an item without a call is skipped.
        QTest::newRow("run") << runRow(
            "run", { toolItem("a1", QString("ok")), chatItem("x", ChatItemKind::notice), toolItem("a2", std::nullopt) })
                             << true << QStringList { "run", "a1", "x", "a2" } << QStringList { "a1", "x", "a2" }
                             << true;
        // a1 has its result and x has no call, so no member is unfinished and the run is not
        // working while the session is. In the row above, a2 without a result is what makes it
        // true.
        QTest::newRow("run, all done") << runRow(
            "run", { toolItem("a1", QString("ok")), chatItem("x", ChatItemKind::tool) })
                                       << true << QStringList { "run", "a1", "x" } << QStringList { "a1", "x" }
                                       << false;
        // A subagent row keeps no ids and is not working, although s1 is in the set passed in and
        // its call has no result.
        QTest::newRow("subagent") << subagentRow(toolItem("s1", std::nullopt)) << true << QStringList {}
                                  << QStringList {} << false;
    }

    void context()
    {
        QFETCH(ChatRowModel, row);
        QFETCH(bool, working);
        QFETCH(QStringList, expanded);
        QFETCH(QStringList, fullResults);
        QFETCH(bool, isWorking);
        // Every id of the session is open and shown in full; the context keeps the row's own.
        const QSet<QString> all { "t1", "run", "n1", "a1", "a2", "x", "s1", "elsewhere" };
        // The same set serves as expanded and as full results, so a difference between the two
        // outcomes comes from the rules in make, not from the input.
        const ChatRowContext context = ChatRowContext::make(row, all, all, working);
        QCOMPARE(context.expandedIDs, QSet<QString>(expanded.cbegin(), expanded.cend()));
        QCOMPARE(context.fullResultIDs, QSet<QString>(fullResults.cbegin(), fullResults.cend()));
        QCOMPARE(context.isWorking, isWorking);
    }

    // A context must compare equal when something changes elsewhere in the session. Otherwise a
    // row would appear changed by state it does not show.
    void contextOfOtherRowsStaysEqual()
    {
        const ChatRowModel row = runRow("run", { toolItem("a1", QString("ok")), toolItem("a2", QString("ok")) });
        const ChatRowContext before = ChatRowContext::make(row, { "a1" }, {}, false);
        // "elsewhere" and "zzz" are not in this row and drop out. The working flag flips to true,
        // but both calls have results, so isWorking stays false and the contexts match.
        QCOMPARE(ChatRowContext::make(row, { "a1", "elsewhere" }, { "zzz" }, true), before);
        // narrowed keeps the expanded ids that are also in the given set: {a1} cut down to {a2} is
        // empty, cut down to {a1} is unchanged.
        const ChatRowContext child = before.narrowed({ "a2" });
        QVERIFY(child.expandedIDs.isEmpty());
        QCOMPARE(before.narrowed({ "a1" }).expandedIDs, QSet<QString> { "a1" });
    }

    // An empty session id with no store leaves nowhere shared to keep the fold, so toggle flips
    // the caller's flag by reference and isExpanded reads that flag, even with an empty context at
    // hand.
    void expansionWithoutSessionIsLocal()
    {
        bool local = false;
        ChatRowExpansion::toggle("a1", QString(), std::nullopt, nullptr, local);
        QVERIFY(local);
        QVERIFY(ChatRowExpansion::isExpanded("a1", QString(), ChatRowContext {}, nullptr, local));
        // With a session, the context decides (the local flag is not read).
        QVERIFY(!ChatRowExpansion::isExpanded("a1", "s", ChatRowContext {}, nullptr, local));
    }

    void expansionWithSessionGoesToTheState()
    {
        StoreFixture f;
        SessionState &state = f.store->state("s");
        bool local = false;
        // Taken before the first toggle, so the later checks count changes relative to it and do
        // not depend on the revision a new state starts with.
        const qint64 folds = state.foldRevision();
        // Without a context, the current value comes from the session state: a1 is not there, so
        // toggle opens it. The local flag must stay false, since the state now owns the fold.
        ChatRowExpansion::toggle("a1", "s", std::nullopt, f.store.get(), local);
        QVERIFY(!local);
        QVERIFY(state.expandedChatItemIDs().contains("a1"));
        // The local flag is passed as a literal false, so a true answer can come only from the
        // state.
        QVERIFY(ChatRowExpansion::isExpanded("a1", "s", std::nullopt, f.store.get(), false));
        QCOMPARE(state.foldRevision(), folds + 1);
        // Opening an open item changes nothing; a stale context still writes to the state.
        ChatRowExpansion::setExpanded("a1", "s", f.store.get(), local, true);
        QCOMPARE(state.foldRevision(), folds + 1);
        // The context lists a1 as open, so toggle closes it, and the change must reach the state's
        // set, not just the context.
        ChatRowExpansion::toggle("a1", "s", ChatRowContext { { "a1" }, {}, false }, f.store.get(), local);
        QVERIFY(!state.expandedChatItemIDs().contains("a1"));
    }

    // Expected values are positional: card footer, caption, turn footer, then a fourth member left
    // empty wherever a value is spelled out. The suppress column stands for a cost that is shown
    // elsewhere.
    void make_data()
    {
        QTest::addColumn<ChatRowModel>("row");
        QTest::addColumn<bool>("shows");
        QTest::addColumn<std::optional<TurnCost>>("merged");
        QTest::addColumn<bool>("suppress");
        QTest::addColumn<ChatRowCost>("expected");

        // Items carry milliseconds and footers carry seconds, so 1,700,000,000,000 becomes
        // 1,700,000,000. Mixing the two up makes every footer row fail.
        const double at = 1'700'000'000'000.0;
        const double date = at / 1000;
        // The three amounts differ so that a wrong pick shows up in the comparison: 0.02 for the
        // call, 0.5 for the turn, 0.7 for the merged cost.
        const TurnCost call = dollars(0.02, 100);
        const TurnCost turn = dollars(0.5, 1000);
        const TurnCost merged = dollars(0.7);

        ChatItem tool = toolItem("t", QString("ok"));
        tool.callCost = call;
        tool.cost = turn;
        // With both costs present, the call cost leads and the turn cost travels beside it in the
        // last field. The flag is false because the leading amount is not the turn's.
        QTest::newRow("tool with call cost") << itemRow(tool) << true << std::optional<TurnCost>() << false
                                             << ChatRowCost { ChatCardFooter { call, false, date, turn }, {}, {}, {} };
        // Hiding the costs clears both amounts but keeps the footer and its date. The moved case
        // below gives the same result.
        QTest::newRow("tool, costs hidden") << itemRow(tool) << false << std::optional<TurnCost>() << false
                                            << ChatRowCost { ChatCardFooter { {}, false, date, {} }, {}, {}, {} };
        QTest::newRow("tool, cost moved") << itemRow(tool) << true << std::optional<TurnCost>() << true
                                          << ChatRowCost { ChatCardFooter { {}, false, date, {} }, {}, {}, {} };

        ChatItem turnOnly = toolItem("t", QString("ok"));
        turnOnly.cost = turn;
        // Without a call cost the turn cost takes the leading place. The flag becomes true to mark
        // that, and the last field stays empty so the amount is not given twice.
        QTest::newRow("tool with turn cost only")
            << itemRow(turnOnly) << true << std::optional<TurnCost>() << false
            << ChatRowCost { ChatCardFooter { turn, true, date, {} }, {}, {}, {} };
        // The flag describes where the amount came from, so it stays true even when the amount
        // itself is taken out.
        QTest::newRow("turn cost only, moved") << itemRow(turnOnly) << true << std::optional<TurnCost>() << true
                                               << ChatRowCost { ChatCardFooter { {}, true, date, {} }, {}, {}, {} };
        // With no cost on the item there is no footer at all, not even a date. Compare the
        // hidden-cost rows above, where the item has a cost and the footer remains.
        QTest::newRow("tool without cost") << itemRow(toolItem("t", QString("ok"))) << true << std::optional<TurnCost>()
                                           << false << ChatRowCost::none();

        // A reply carries its turn cost as a caption, not in a card footer. A caption has nothing
        // else to show, so hiding or moving the cost leaves none().
        ChatItem reply = chatItem("r", ChatItemKind::claude, at, "hi");
        reply.cost = turn;
        QTest::newRow("reply caption") << itemRow(reply) << true << std::optional<TurnCost>() << false
                                       << ChatRowCost { {}, turn, {}, {} };
        QTest::newRow("reply, costs hidden")
            << itemRow(reply) << false << std::optional<TurnCost>() << false << ChatRowCost::none();
        QTest::newRow("reply, cost moved")
            << itemRow(reply) << true << std::optional<TurnCost>() << true << ChatRowCost::none();
        ChatItem prompt = chatItem("p", ChatItemKind::person, at, "do");
        prompt.cost = turn;
        QTest::newRow("prompt caption") << itemRow(prompt) << true << std::optional<TurnCost>() << false
                                        << ChatRowCost { {}, turn, {}, {} };

        // Worked time and an outcome turn the same reply into the end of a turn: it gets a turn
        // footer with its id, text, time and outcome, and no caption.
        ChatItem closing = reply;
        closing.workedMs = 4200;
        closing.turnOutcome = ChatItemTurnOutcome::interrupted;
        // Suppress is true here, yet the turn footer keeps the 0.5. Suppression removes the amount
        // from cards and captions, not from the footer that closes the turn.
        QTest::newRow("closing reply") << itemRow(closing) << true << std::optional<TurnCost>() << true
                                       << ChatRowCost { {}, {},
                                              ChatTurnFooter {
                                                  "r", "hi", 4200, ChatItemTurnOutcome::interrupted, date, true, turn },
                                              {} };
        // A merged cost replaces the reply's own: 0.7 is expected, not 0.5 and not their sum.
        QTest::newRow("closing reply, merged")
            << itemRow(closing) << true << std::optional<TurnCost>(merged) << false
            << ChatRowCost { {}, {},
                   ChatTurnFooter { "r", "hi", 4200, ChatItemTurnOutcome::interrupted, date, true, merged }, {} };
        // Hidden costs win over a merged one. The amount is cleared while the text, worked time
        // and outcome stay.
        QTest::newRow("closing reply, costs hidden")
            << itemRow(closing) << false << std::optional<TurnCost>(merged) << false
            << ChatRowCost { {}, {},
                   ChatTurnFooter { "r", "hi", 4200, ChatItemTurnOutcome::interrupted, date, true, {} }, {} };

        // Neither call has a call cost, so the run uses the turn cost found on b, with the flag
        // set. Its date is b's: 5000 ms later, hence date + 5.
        ChatItem first = toolItem("a", QString("ok"), at);
        ChatItem last = toolItem("b", QString("ok"), at + 5000);
        last.cost = turn;
        QTest::newRow("run falls back to the turn cost")
            << runRow("run", { first, last }) << true << std::optional<TurnCost>() << false
            << ChatRowCost { ChatCardFooter { turn, true, date + 5, {} }, {}, {}, {} };
        // A run without items has neither a cost nor a time to take, so make must return none()
        // without reaching for a last item.
        QTest::newRow("empty run") << runRow("run", {}) << true << std::optional<TurnCost>() << false
                                   << ChatRowCost::none();

        // A hidden notice is treated like a card: its plain dollars become a footer amount with
        // the flag false, where a visible reply would get a caption.
        ChatItem hidden = chatItem("h", ChatItemKind::notice, at, "note");
        hidden.hidden = ChatHiddenKind::reminder;
        hidden.costUsd = 0.004;
        QTest::newRow("hidden item with dollars")
            << itemRow(hidden) << true << std::optional<TurnCost>() << false
            << ChatRowCost { ChatCardFooter { dollars(0.004), false, date, {} }, {}, {}, {} };
    }

    void make()
    {
        QFETCH(ChatRowModel, row);
        QFETCH(bool, shows);
        QFETCH(std::optional<TurnCost>, merged);
        QFETCH(bool, suppress);
        QFETCH(ChatRowCost, expected);
        const ChatRowCost cost = ChatRowCost::make(row, shows, merged, suppress, true);
        // The three presence checks come first because they name the part that differs. The full
        // comparison at the end can only report false.
        QCOMPARE(cost.footer.has_value(), expected.footer.has_value());
        QCOMPARE(cost.caption.has_value(), expected.caption.has_value());
        QCOMPARE(cost.turn.has_value(), expected.turn.has_value());
        QVERIFY(cost == expected);
    }

    // The order of sources for one item: call cost, then costUsd. With a subagent run it is run
    // cost, run total, then call cost. The rows add or remove one source at a time.
    void cardCost_data()
    {
        QTest::addColumn<ChatItem>("item");
        QTest::addColumn<std::optional<TurnCost>>("expected");

        ChatItem plain = toolItem("t", QString("ok"));
        plain.costUsd = 0.004;
        QTest::newRow("dollars without tokens") << plain << std::optional(dollars(0.004));
        // Zero dollars count as no cost, so the answer is empty and not a cost of 0.
        plain.costUsd = 0;
        QTest::newRow("zero dollars") << plain << std::optional<TurnCost>();
        ChatItem withCall = plain;
        // costUsd is set to 3 so that it would be noticed if it won or were added; the call cost
        // of 0.01 is expected alone.
        withCall.costUsd = 3;
        withCall.callCost = dollars(0.01, 5);
        QTest::newRow("call cost first") << withCall << std::optional(dollars(0.01, 5));

        QTest::newRow("run cost") << subagentItem(dollars(1.5, 9), 2.0) << std::optional(dollars(1.5, 9));
        QTest::newRow("run total") << subagentItem(std::nullopt, 2.0) << std::optional(dollars(2.0));
        // A run total of 0 counts as missing, so the search goes on to the call cost. costUsd is 4
        // but must be passed over.
        ChatItem fallback = subagentItem(std::nullopt, 0);
        fallback.costUsd = 4;
        fallback.callCost = dollars(0.03);
        QTest::newRow("subagent falls back to call cost") << fallback << std::optional(dollars(0.03));
        // With the call cost gone, only costUsd is left, and a subagent item still has no card
        // cost.
        fallback.callCost.reset();
        QTest::newRow("subagent never uses costUsd") << fallback << std::optional<TurnCost>();
    }

    void cardCost()
    {
        QFETCH(ChatItem, item);
        QFETCH(std::optional<TurnCost>, expected);
        QCOMPARE(ChatCardCost::of(item), expected);
    }

    void cardCostOfList()
    {
        ChatItem a = toolItem("a", QString("ok"));
        a.callCost = dollars(0.25, 10);
        ChatItem b = toolItem("b", QString("ok"));
        b.costUsd = 0.5;
        // The sum mixes sources: 0.25 from a's call cost and 0.5 from b's costUsd give 0.75, and c
        // adds nothing. b has no tokens, so the 10 input tokens of a stand unchanged.
        const std::optional<TurnCost> sum = ChatCardCost::of(QList<ChatItem> { a, b, toolItem("c", QString("ok")) });
        QVERIFY(sum);
        QCOMPARE(sum->totalUsd, 0.75);
        QCOMPARE(sum->inputTokens, std::optional<qint64>(10));
        QCOMPARE(sum->outputTokens, std::optional<qint64>(0));
        // A list in which nothing has a cost gives no value, so callers can tell it from a sum of
        // zero.
        QVERIFY(!ChatCardCost::of(QList<ChatItem> { toolItem("c", QString("ok")) }));
    }

    // An error overrides the tool's own symbol. Names match by exact case, so "bash" misses the
    // entry for "Bash" and gets the fallback symbol, as unknown tools and a missing name do.
    void symbolNames_data()
    {
        QTest::addColumn<std::optional<QString>>("tool");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("failed read") << std::optional<QString>("Read") << true << "exclamationmark.triangle.fill";
        QTest::newRow("bash") << std::optional<QString>("Bash") << false << "terminal";
        QTest::newRow("bash lower case") << std::optional<QString>("bash") << false << "wrench.and.screwdriver";
        QTest::newRow("notebook") << std::optional<QString>("NotebookEdit") << false << "doc.text";
        QTest::newRow("glob") << std::optional<QString>("Glob") << false << "magnifyingglass";
        QTest::newRow("agent") << std::optional<QString>("Agent") << false << "person.2";
        QTest::newRow("mcp") << std::optional<QString>("mcp__x__y") << false << "wrench.and.screwdriver";
        QTest::newRow("no tool") << std::optional<QString>() << false << "wrench.and.screwdriver";
    }

    void symbolNames()
    {
        QFETCH(std::optional<QString>, tool);
        QFETCH(bool, isError);
        QFETCH(QString, symbol);
        QCOMPARE(ToolRow::symbolName(tool, isError), symbol);
    }

    void costTexts_data()
    {
        QTest::addColumn<ChatItem>("item");
        QTest::addColumn<std::optional<QString>>("text");
        ChatItem item = toolItem("t", QString("ok"));
        // Half a cent is the border: 0.004 would round to $0.00 and is written as below a cent,
        // while 0.005 rounds up to $0.01. Negative amounts give no text.
        item.costUsd = 0.004;
        QTest::newRow("below a cent") << item << std::optional<QString>("<$0.01");
        item.costUsd = 0.005;
        QTest::newRow("half a cent") << item << std::optional<QString>("$0.01");
        item.costUsd = -1;
        QTest::newRow("negative") << item << std::optional<QString>();
        QTest::newRow("subagent total") << subagentItem(std::nullopt, 1.234) << std::optional<QString>("$1.23");
        // Here costUsd is read before the run's total, so a zero in it hides the 1.234. This
        // differs from ChatCardCost, which ignores costUsd for subagents.
        ChatItem zero = subagentItem(std::nullopt, 1.234);
        zero.costUsd = 0;
        QTest::newRow("zero costUsd wins") << zero << std::optional<QString>();
    }

    void costTexts()
    {
        QFETCH(ChatItem, item);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(ToolRow::costText(item), text);
    }

    void runTexts()
    {
        // Six calls but five different names, since Bash appears twice. With a limit of 2 the
        // summary shows Bash and Read, and the other three names become "+3".
        QList<ChatItem> calls { toolItem("1", QString("ok"), 0, "Bash"), toolItem("2", QString("ok"), 0, "Read"),
            toolItem("3", QString("ok"), 0, "Bash"), toolItem("4", QString("ok"), 0, "mcp__srv__list_items"),
            toolItem("5", QString("ok"), 0, "Grep"), toolItem("6", QString("ok"), 0, "Glob") };
        QCOMPARE(ToolRunRow::namesSummary(calls, 2).shown(), QStringLiteral("Bash, Read +3"));
        // Two Bash calls make one name, which fits the limit, so no "+" is added.
        QCOMPARE(ToolRunRow::namesSummary(calls.mid(0, 1) + calls.mid(2, 1), 2).shown(), QStringLiteral("Bash"));
        QVERIFY(ToolRunRow::toolName(calls[3]).at(0).isUpper());
        // With no call record, no subagent and no text to read a name from, the word "tool" is the
        // last resort.
        QCOMPARE(ToolRunRow::toolName(chatItem("x", ChatItemKind::tool)), QStringLiteral("tool"));
        // A subagent call without a tool record is named by its agent, never "tool".
        ChatItem subagent = chatItem("s", ChatItemKind::tool);
        SubagentRun run;
        run.agentType = QStringLiteral("Explore");
        run.description = QStringLiteral("Find the tests");
        subagent.subagent = run;
        QCOMPARE(ToolRunRow::toolName(subagent), QStringLiteral("Explore"));
        QCOMPARE(ToolRow::headerTitle(subagent), QStringLiteral("Explore: Find the tests"));
        // The name can also come from the item's text: the leading colons are dropped and it ends
        // at the next colon, leaving "Write".
        QCOMPARE(ToolRunRow::toolName(chatItem("x", ChatItemKind::tool, 0, "::Write: a.txt")), QStringLiteral("Write"));

        ChatItem reminder = chatItem("r", ChatItemKind::notice);
        reminder.hidden = ChatHiddenKind::reminder;
        // The hidden reminder sits in the run but is not a call, so two items count as one. The
        // singular is used for exactly 1; zero takes the plural.
        QCOMPARE(ToolRunRow::countText({ calls[0], reminder }), QStringLiteral("1 tool call"));
        QCOMPARE(ToolRunRow::countText({}), QStringLiteral("0 tool calls"));

        QList<ChatItem> summarised = calls.mid(0, 4);
        // The summary says it covers 3 calls, but the run holds four, so it no longer describes
        // the run and is withheld.
        summarised[0].runSummary = RunSummary { QStringLiteral("Looked around"), 3 };
        QCOMPARE(ToolRunRow::summary(summarised), std::optional<MarkedText>());
        // Dropping one call brings the run to the 3 covered. The reminder added next does not
        // count as a call, so the summary still applies.
        summarised.removeLast();
        QCOMPARE(ToolRunRow::summary(summarised + QList<ChatItem> { reminder }),
            std::optional<MarkedText>(u"Looked around"));

        QCOMPARE(ChatRows::countedText("Updated the board", 1), QStringLiteral("Updated the board"));
        QCOMPARE(ChatRows::countedText("Updated the board", 2), QStringLiteral("Updated the board 2x"));
    }

    // A call the server sent without a summary is titled from its tool and
    // input; a summary, when there is one, stands as sent.
    void headerTitles_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("title");
        QTest::newRow("read") << "Read"
                              << R"({"file_path":"/home/u/a.ts"})"
                              << "Read /home/u/a.ts";
        QTest::newRow("edit") << "Edit"
                              << R"({"file_path":"src/config.ts","old_string":"a"})"
                              << "Edit src/config.ts";
        // A folder in the input is added after the pattern with "in"; the Glob row below has none
        // and ends with the pattern.
        QTest::newRow("grep in a folder") << "Grep"
                                          << R"({"pattern":"TODO","path":"src"})"
                                          << "Grep TODO in src";
        QTest::newRow("glob") << "Glob"
                              << R"({"pattern":"**/*.cpp"})"
                              << "Glob **/*.cpp";
        // The input has both a command and a description; the title takes the command.
        QTest::newRow("bash") << "Bash"
                              << R"({"command":"npm test","description":"Run"})"
                              << "Bash: npm test";
        QTest::newRow("subagent") << "Task"
                                  << R"({"subagent_type":"Explore","description":"Find the tests"})"
                                  << "Explore: Find the tests";
        // No type is given, so the tool's name leads and the prompt follows. The raw string keeps
        // \n as a JSON escape, which parsing turns into a line break; that and the double space
        // each shrink to one space.
        QTest::newRow("agent without a type") << "Agent"
                                              << R"({"prompt":"Look  around\nnow"})"
                                              << "Agent: Look around now";
        QTest::newRow("web") << "WebFetch"
                             << R"({"url":"https://example.com"})"
                             << "WebFetch https://example.com";
        // Input that does not parse must not fail; the title falls back to the tool's name.
        QTest::newRow("read without input") << "Read"
                                            << "not json"
                                            << "Read";
        // The title uses the last part of the name, with the underscore as a space and a capital
        // first letter: list_issues becomes "List issues".
        QTest::newRow("unknown tool") << "mcp__github__list_issues"
                                      << "{}"
                                      << "List issues";
    }
    void headerTitles()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        ChatItem item = toolItem("t", QString("ok"), 0, tool);
        // The text has to be empty first, since a title sent with the item would win and the tool
        // and input would never be read.
        item.text.clear();
        item.tool->input = input;
        // QTEST compares with the table's title column directly, so that column needs no QFETCH.
        QTEST(ToolRow::headerTitle(item), "title");
        item.text = QStringLiteral("Read the config");
        QCOMPARE(ToolRow::headerTitle(item), QStringLiteral("Read the config"));
    }

    void boardHeaders()
    {
        ChatItem write = toolItem("w", QString("ok"), 0, "Write");
        // The text names a file in the board folder, which is what the failed edit below lacks.
        write.text = QStringLiteral("Write: /p/.claude/state/board/notes.md");
        ChatItem failed = toolItem("e", QString("no"), 0, "Edit");
        failed.tool->isError = true;
        // The order matters. Led by the board write, both calls get a header, the failed one with
        // the error symbol in place of its tool's; led by the failed edit, the same two calls give
        // no headers.
        const QList<ToolRow::BoardCallHeader> headers = ToolRow::boardCallHeaders({ write, failed });
        QCOMPARE(headers.size(), 2);
        QCOMPARE(headers[0], (ToolRow::BoardCallHeader { "w", "Write", "doc.text" }));
        QCOMPARE(headers[1].symbolName, QStringLiteral("exclamationmark.triangle.fill"));
        QVERIFY(ToolRow::boardCallHeaders({ failed, write }).isEmpty());
    }

    // The target of a reply is the next prompt after it. A queued prompt and one with a parent
    // tool use are skipped, so r1 leads past q and sub to p2.
    void rewindTargets()
    {
        ChatItem queued = chatItem("q", ChatItemKind::person);
        queued.queued = true;
        ChatItem sub = chatItem("sub", ChatItemKind::person);
        sub.parentToolUseId = QStringLiteral("u");
        const QList<ChatItem> chat { chatItem("p1", ChatItemKind::person), chatItem("r1", ChatItemKind::claude), queued,
            sub, chatItem("p2", ChatItemKind::person), chatItem("r2", ChatItemKind::claude) };
        QCOMPARE(ReplyActions::rewindTarget("r1", chat), std::optional<QString>("p2"));
        // No prompt follows r2, so there is nothing to rewind to; an id that is not in the chat
        // gives the same empty answer.
        QCOMPARE(ReplyActions::rewindTarget("r2", chat), std::optional<QString>());
        QCOMPARE(ReplyActions::rewindTarget("missing", chat), std::optional<QString>());
        // Raw values must match in full: "onHover" is accepted, while the shortened "hover" gives
        // no slot and no default.
        QCOMPARE(ReplyActionSlots::fromRawValue("onHover"), std::optional(ReplyActionSlot::onHover));
        QCOMPARE(ReplyActionSlots::fromRawValue("hover"), std::optional<ReplyActionSlot>());
    }
};

// The .moc include below has to stay after the class: a Q_OBJECT class defined in a .cpp file
// needs its generated code compiled in the same file.
HALVERY_TEST(ChatRowModelsTest);
#include "ChatRowModelsTest.moc"

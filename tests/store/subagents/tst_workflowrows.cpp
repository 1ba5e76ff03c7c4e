// Workflow runs as groups: agent ids, the current phase, agents by phase,
// the split at the latest prompt, and the heading and phase texts.

#include "store/subagents/WorkflowRows.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

namespace {

// Checks how WorkflowRows turns workflow runs into groups of phases and agents, divides the groups
// at the latest prompt, finds one agent by its ids and words the headings. The helpers build runs
// and chat items with only the fields a test needs, and groupRows, split and findAgent pass them
// through the code under test. The texts test skips that step and fills group and phase rows
// directly. Times are milliseconds counted back from this fixed value, so durations come out the
// same on every run.
constexpr double kNow = 1'750'000'000'000.0;

// An agent without an id is given a placeholder made of "#" and its index when it is grouped, so
// the index matters to the tests as well as the sort order.
WorkflowAgent agent(
    qint64 index, std::optional<qint64> phase, WorkflowAgentState state, std::optional<QString> id = std::nullopt)
{
    WorkflowAgent a;
    a.index = index;
    a.label = QStringLiteral("agent %1").arg(index);
    a.phaseIndex = phase;
    a.state = state;
    a.agentId = id;
    return a;
}

// Unless told otherwise, the run started a minute before kNow and has no end time, even when its
// state is a finished one.
WorkflowRun rowsWorkflow(const QString &taskId, WorkflowRunState state, double startedAt = kNow - 60'000,
    std::optional<double> endedAt = std::nullopt)
{
    WorkflowRun run;
    run.taskId = taskId;
    run.name = QStringLiteral("review");
    run.state = state;
    run.startedAt = startedAt;
    run.endedAt = endedAt;
    return run;
}

// No tool call is set, so a group made from this item takes the item's id. A test that wants a use
// id as the group's id adds the call itself.
ChatItem carrying(const QString &id, double at, const WorkflowRun &run)
{
    ChatItem item;
    item.id = id;
    item.at = at;
    item.kind = ChatItemKind::tool;
    item.workflow = run;
    return item;
}

// Has no parent tool use, which makes it a top-level prompt and so a possible dividing point for
// split.
ChatItem prompt(const QString &id, double at)
{
    ChatItem item;
    item.id = id;
    item.at = at;
    item.kind = ChatItemKind::person;
    return item;
}

QStringList ids(const QList<WorkflowGroup> &groups)
{
    QStringList out;
    for (const WorkflowGroup &group : groups)
        out << group.id;
    return out;
}

} // namespace

class TestWorkflowRows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseAgentUseID_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("agent");
        // Only the first colon after the prefix separates task from agent; later ones belong to
        // the agent id.
        QTest::newRow("colons in the agent id") << "workflow:t1:a:b"
                                                << "t1"
                                                << "a:b";
        QTest::newRow("plain") << "workflow:t1:a"
                               << "t1"
                               << "a";
        // An empty task in the expected columns means that nothing may be parsed at all, as the
        // test below reads it. A missing half makes the whole id invalid.
        QTest::newRow("no task") << "workflow::a"
                                 << ""
                                 << "";
        QTest::newRow("no agent") << "workflow:t1:"
                                  << ""
                                  << "";
        QTest::newRow("one part") << "workflow:t1"
                                  << ""
                                  << "";
        QTest::newRow("no prefix colon") << "workflowt1:a"
                                         << ""
                                         << "";
        // "#4" is the form given to an agent without an id, so it names no agent that could be
        // looked up.
        QTest::newRow("placeholder") << "workflow:t1:#4"
                                     << ""
                                     << "";
    }
    void parseAgentUseID()
    {
        QFETCH(QString, id);
        QFETCH(QString, task);
        QFETCH(QString, agent);
        const auto parsed = WorkflowRows::parseAgentUseID(id);
        if (task.isEmpty())
            QCOMPARE(parsed, std::nullopt);
        else
            QCOMPARE(parsed, std::optional(WorkflowRows::AgentUseID { task, agent }));
    }

    void groupRows()
    {
        WorkflowRun run = rowsWorkflow(QStringLiteral("t1"), WorkflowRunState::running);
        // The phases arrive out of order, with index 2 twice and index 7 without agents, so
        // sorting, duplicates and empty phases are all covered in one run.
        run.phases = { { 5, QStringLiteral("five"), WorkflowPhaseState::running },
            { 2, QStringLiteral("two"), WorkflowPhaseState::running },
            { 2, QStringLiteral("two again"), WorkflowPhaseState::pending },
            { 7, QStringLiteral("empty"), WorkflowPhaseState::pending } };
        // Belongs to phase 2 and has index 3, so it must come after agent "a" with index 1
        // although it arrives before it. Its type is set but empty, unlike the other agents, whose
        // type is unset.
        WorkflowAgent summarised = agent(3, 2, WorkflowAgentState::done, QStringLiteral("b"));
        summarised.runSummary = RunSummary { QStringLiteral(" found \n"), 1 };
        summarised.agentType = QString();
        // Of these five agents one has no phase and one names phase 9, which doesn't exist; those
        // two must end up unphased.
        run.agents = { agent(4, std::nullopt, WorkflowAgentState::running), summarised,
            agent(1, 2, WorkflowAgentState::running, QStringLiteral("a")), agent(1, 9, WorkflowAgentState::running),
            agent(0, 5, WorkflowAgentState::queued, QStringLiteral("q")) };
        // Two agents share index 1 and would both be labelled "agent 1"; the new label tells them
        // apart in the checks below.
        run.agents[3].label = QStringLiteral("second of index 1");

        const WorkflowGroup group = WorkflowRows::group(QStringLiteral("use-1"), run, {});
        QCOMPARE(group.id, QStringLiteral("use-1"));
        QCOMPARE(group.phases.size(), 4);
        // Sorted by index, stable: the two index-2 phases keep their order and both are current.
        QCOMPARE(group.phases[0].title.shown(), QStringLiteral("two"));
        QCOMPARE(group.phases[1].title.shown(), QStringLiteral("two again"));
        QVERIFY(group.phases[0].isCurrent && group.phases[1].isCurrent);
        QVERIFY(!group.phases[2].isCurrent); // 5 runs too, but 2 is the smaller index
        // Agents are matched by phase index, so both phases with index 2 list the same two agents.
        QCOMPARE(group.phases[0].agents, group.phases[1].agents);
        QCOMPARE(group.phases[0].agents.size(), 2);
        QCOMPARE(group.phases[0].agents[0].id, QStringLiteral("workflow:t1:a"));
        QCOMPARE(group.phases[0].agents[1].agentType.shown(), QString()); // an empty type stays empty
        QCOMPARE(group.phases[0].agents[1].runSummary->shown(), QStringLiteral("found"));
        QCOMPARE(group.phases[3].agents.size(), 0);
        // Unphased: no phase index, or one that names no phase; equal indexes in wire order.
        QCOMPARE(group.unphasedAgents.size(), 2);
        QCOMPARE(group.unphasedAgents[0].label.shown(), QStringLiteral("second of index 1"));
        // An unset type reads as "general-purpose", while the empty type above stays empty.
        QCOMPARE(group.unphasedAgents[0].agentType.shown(), QStringLiteral("general-purpose"));
        QCOMPARE(group.unphasedAgents[1].id, QStringLiteral("workflow:t1:#4"));
        QCOMPARE(WorkflowRows::parseAgentUseID(group.unphasedAgents[1].id), std::nullopt);
        // Three of the five agents run: "a", the one with phase 9 and the one with no phase. Agent
        // "a" counts once although two phases list it.
        QCOMPARE(group.runningCount, 3);
        // No agent has a cost, and the sum is then zero.
        QCOMPARE(group.totalUsd, 0.0);
        QCOMPARE(group.stopTaskID, std::nullopt); // the session lists no such task
        // Gives seven rows for five agents, since the two agents of phase 2 appear under both of
        // its entries. Code that needs each agent once can't simply count this list.
        QCOMPARE(group.allAgents().size(), 2 + 2 + 1 + 0 + 2);

        BackgroundTask task;
        task.taskId = QStringLiteral("t1");
        // A stop id needs two things: the session lists the task, and the workflow still runs. The
        // second check below keeps the task but ends the run, and the id goes away.
        QCOMPARE(WorkflowRows::group(QStringLiteral("x"), run, { task }).stopTaskID, QStringLiteral("t1"));
        run.state = WorkflowRunState::done;
        QCOMPARE(WorkflowRows::group(QStringLiteral("x"), run, { task }).stopTaskID, std::nullopt);

        // No running phase: none is current, pending ones included.
        for (WorkflowPhase &phase : run.phases)
            phase.state = WorkflowPhaseState::pending;
        const WorkflowGroup idle = WorkflowRows::group(QStringLiteral("x"), run, {});
        QVERIFY(std::none_of(
            idle.phases.begin(), idle.phases.end(), [](const WorkflowPhaseRow &p) { return p.isCurrent; }));
    }

    void split()
    {
        const double promptAt = kNow - 10'000;
        // Ended at the very millisecond of the prompt, which still counts as current; the next
        // item ended 1 ms sooner and is earlier.
        ChatItem atPrompt = carrying(
            QStringLiteral("w-at"), 0, rowsWorkflow(QStringLiteral("a"), WorkflowRunState::done, 0, promptAt));
        ChatItem before = carrying(QStringLiteral("w-before"), 0,
            rowsWorkflow(QStringLiteral("b"), WorkflowRunState::failed, 0, promptAt - 1));
        // Has no end time. Its own item time, 5 ms before the prompt, and its start both lie
        // before the prompt, and it must sort behind the runs that ended 1 ms before it.
        ChatItem undated = carrying(
            QStringLiteral("w-undated"), promptAt - 5, rowsWorkflow(QStringLiteral("c"), WorkflowRunState::stopped));
        // Stands after the prompt in the chat but ended before it. The end time decides, not the
        // place in the chat, so it belongs to the earlier ones.
        ChatItem tied = carrying(
            QStringLiteral("w-tied"), 0, rowsWorkflow(QStringLiteral("d"), WorkflowRunState::done, 0, promptAt - 1));
        // Started 50 s before the prompt, but a running workflow is current however old it is. The
        // tool call added below makes its group id "use-run" in place of "w-run".
        ChatItem running
            = carrying(QStringLiteral("w-run"), 0, rowsWorkflow(QStringLiteral("e"), WorkflowRunState::running));
        ToolCall call;
        call.useId = QStringLiteral("use-run");
        running.tool = call;
        // A later prompt inside a subagent. If it counted, the dividing time would move to kNow
        // and "w-at" would fall among the earlier groups.
        ChatItem nested = prompt(QStringLiteral("p-nested"), kNow);
        nested.parentToolUseId = QStringLiteral("u9");

        const QList<ChatItem> chat { atPrompt, before, undated, prompt(QStringLiteral("p"), promptAt), tied, running,
            nested };
        const WorkflowRows::Split split = WorkflowRows::split(chat, {});
        // The running group comes first although its item stands after "w-at" in the chat.
        QCOMPARE(ids(split.current), (QStringList { QStringLiteral("use-run"), QStringLiteral("w-at") }));
        // Latest end first; equal ends put the later chat item first.
        QCOMPARE(ids(split.earlier),
            (QStringList { QStringLiteral("w-tied"), QStringLiteral("w-before"), QStringLiteral("w-undated") }));

        // Without a top-level prompt everything is current, running ones first.
        const WorkflowRows::Split noPrompt = WorkflowRows::split({ atPrompt, running, before, nested }, {});
        QCOMPARE(ids(noPrompt.current),
            (QStringList { QStringLiteral("use-run"), QStringLiteral("w-at"), QStringLiteral("w-before") }));
        QVERIFY(noPrompt.earlier.isEmpty());
    }

    void findAgent()
    {
        WorkflowRun first = rowsWorkflow(QStringLiteral("t1"), WorkflowRunState::done);
        first.agents = { agent(0, std::nullopt, WorkflowAgentState::done, QStringLiteral("a")) };
        // Copied from the first run, so both have task "t1" and agent "a"; only the agent's state
        // tells which item the answer came from.
        WorkflowRun second = first;
        second.agents = { agent(0, std::nullopt, WorkflowAgentState::running, QStringLiteral("a")),
            agent(1, std::nullopt, WorkflowAgentState::running) };
        const QList<ChatItem> chat { carrying(QStringLiteral("1"), 0, first),
            carrying(QStringLiteral("2"), 0, second) };
        const auto found = WorkflowRows::agent(QStringLiteral("t1"), QStringLiteral("a"), chat, {});
        QVERIFY(found);
        QCOMPARE(found->state, WorkflowAgentState::running); // from the latest item of the task
        // An agent with index 1 and no id does exist in the second run, but it can't be found by
        // its placeholder.
        QCOMPARE(WorkflowRows::agent(QStringLiteral("t1"), QStringLiteral("#1"), chat, {}), std::nullopt);
        QCOMPARE(WorkflowRows::agent(QStringLiteral("t2"), QStringLiteral("a"), chat, {}), std::nullopt);
    }

    void texts()
    {
        WorkflowGroup group;
        group.state = WorkflowRunState::running;
        group.startedAt = kNow - 125'000;
        group.runningCount = 3;
        // From the start to now is 125 s, as the group still runs.
        QCOMPARE(WorkflowRows::headingTime(group, kNow), QStringLiteral("2m 05s"));
        QCOMPARE(WorkflowRows::headingNote(group), QStringLiteral("3 running"));
        group.state = WorkflowRunState::done;
        // Finished without an end time, so no duration is known. The note goes too, although
        // runningCount is still 3: it depends on the state of the group.
        QCOMPARE(WorkflowRows::headingTime(group, kNow), std::nullopt);
        QCOMPARE(WorkflowRows::headingNote(group), std::nullopt);
        // The time now runs from start to end, 125 s less 5 s, and no longer depends on kNow.
        group.endedAt = kNow - 5'000;
        QCOMPARE(WorkflowRows::headingTime(group, kNow), QStringLiteral("2m 00s"));

        // With no agents there is nothing to count, so progress and detail are both just the word
        // for the state.
        WorkflowPhaseRow phase;
        for (WorkflowPhaseState state :
            { WorkflowPhaseState::pending, WorkflowPhaseState::running, WorkflowPhaseState::done }) {
            phase.state = state;
            QCOMPARE(WorkflowRows::phaseProgress(phase), WorkflowRows::phaseStateWord(state));
            QCOMPARE(WorkflowRows::phaseDetail(phase, kNow), WorkflowRows::phaseStateWord(state));
        }

        // Each of the times and the cost may be missing; the phase sums below depend on which are
        // present together.
        const auto row = [](WorkflowAgentState state, std::optional<double> start, std::optional<double> duration,
                             std::optional<double> cost) {
            WorkflowAgentRow a;
            a.state = state;
            a.startedAt = start;
            a.durationMs = duration;
            a.totalUsd = cost;
            return a;
        };
        phase.state = WorkflowPhaseState::running;
        phase.agents = { row(WorkflowAgentState::done, kNow - 30'000, 10'000, 0.002),
            row(WorkflowAgentState::running, kNow - 20'000, std::nullopt, 0.002),
            row(WorkflowAgentState::failed, std::nullopt, 50'000, std::nullopt),
            row(WorkflowAgentState::queued, std::nullopt, std::nullopt, std::nullopt),
            row(WorkflowAgentState::done, kNow - 40'000, 5'000, std::nullopt) };
        // Failed and queued agents count in the total of five but in neither of the other numbers.
        QCOMPARE(WorkflowRows::phaseProgress(phase), QStringLiteral("2/5 done \u00b7 1 running"));
        // A running phase is timed from its earliest start, 40 s ago, up to now. The 50 s of the
        // failed agent have no start to go with them and are ignored.
        QCOMPARE(WorkflowRows::phaseSeconds(phase, kNow), 40.0);
        // The two costs of 0.002 add up to 0.004, which is under a cent.
        QCOMPARE(WorkflowRows::phaseDetail(phase, kNow),
            QStringLiteral("2/5 done \u00b7 1 running \u00b7 40s \u00b7 <$0.01"));
        phase.state = WorkflowPhaseState::done;
        // Latest end (now − 20 s) less the earliest start (now − 40 s).
        QCOMPARE(WorkflowRows::phaseSeconds(phase, kNow), 20.0);
        // With its last running agent done, the phase drops the "running" part and shows three of
        // five. The costs are now 0.418 + 0.002, or $0.42.
        phase.agents[1].state = WorkflowAgentState::done;
        phase.agents[0].totalUsd = 0.418;
        QCOMPARE(WorkflowRows::phaseDetail(phase, kNow), QStringLiteral("3/5 done \u00b7 20s \u00b7 $0.42"));
        // Without start-and-duration pairs: the longest duration.
        phase.agents = { row(WorkflowAgentState::done, kNow, std::nullopt, std::nullopt),
            row(WorkflowAgentState::done, std::nullopt, 7'000, std::nullopt),
            row(WorkflowAgentState::done, std::nullopt, 9'000, std::nullopt) };
        QCOMPARE(WorkflowRows::phaseSeconds(phase, kNow), 9.0);
        QCOMPARE(WorkflowRows::phaseDetail(phase, kNow), QStringLiteral("3/3 done \u00b7 9s"));
        // Neither a start nor a duration is known, so the phase has no time at all rather than
        // zero seconds.
        phase.agents = { row(WorkflowAgentState::done, std::nullopt, std::nullopt, std::nullopt) };
        QCOMPARE(WorkflowRows::phaseSeconds(phase, kNow), std::nullopt);
        phase.state = WorkflowPhaseState::pending;
        QCOMPARE(WorkflowRows::phaseSeconds(phase, kNow), std::nullopt);
    }
};

HALVERY_TEST(TestWorkflowRows);

#include "tst_workflowrows.moc"

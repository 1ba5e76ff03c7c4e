// The window's strip and panel model: folds kept in one app-wide set (stored
// sorted, pruned), the default focus, moving focus with the panel following,
// the horizontal keys, Return, stepping the open run and its position, the
// back stack, stop confirmations (texts, one "task.stop", nothing while
// read-only) and a session change.

#include "store/ScriptedSource.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/subagents/StopConfirmation.h"
#include "store/subagents/SubagentFoldedSessions.h"
#include "support/TestMain.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// The id is repeated in the title, so panelAgent("a1") is shown as "Task a1". The state defaults
// to running; rows meant to be finished have to pass done.
SubagentStripRow panelAgent(const QString &id, SubagentState state = SubagentState::running)
{
    SubagentStripRow row;
    row.id = id;
    row.title = MarkedText::name(QStringLiteral("Task ") + id);
    row.agentType = u"Explore";
    row.state = state;
    return row;
}

// The argument is the bare task id, while the strip addresses the row with a prefix: script("s1",
// ...) is focused and opened as "script:s1".
ScriptStripRow script(const QString &task, ScriptState state, bool hasOutput = false)
{
    ScriptStripRow row;
    row.taskId = task;
    row.description = u"npm test";
    row.state = state;
    row.hasOutput = hasOutput;
    return row;
}

// The ids have to agree with each other. Task id "t1" is part of each row id the tests use:
// "workflowrun:t1" for the run, "workflowphase:t1:0" for phase 0 and "workflow:t1:ag1" for the
// agent. The group's own id, "call-w", appears in none of them.
WorkflowGroup workflow()
{
    WorkflowAgentRow agentRow;
    agentRow.id = QStringLiteral("workflow:t1:ag1");
    agentRow.hasTranscript = true;
    agentRow.state = WorkflowAgentState::running;
    WorkflowPhaseRow phase;
    phase.id = 0;
    phase.state = WorkflowPhaseState::running;
    phase.agents = { agentRow };
    WorkflowGroup group;
    group.id = QStringLiteral("call-w");
    group.taskId = QStringLiteral("t1");
    group.name = u"Review";
    group.state = WorkflowRunState::running;
    group.phases = { phase };
    // Set by hand, so it must be kept in step with the agents listed in the phases: one running
    // agent, count 1.
    group.runningCount = 1;
    // This makes the group stoppable. stopConfirmations resets it and then gets no confirmation at
    // all.
    group.stopTaskID = QStringLiteral("t1");
    return group;
}

// Current: a workflow, two runs, a running script; earlier: a run and a
// finished script without output.
SubagentStripContent content()
{
    // Tests call content() anew for each step and hand the result to the model, so the row ids are
    // what ties one step to the next. They have to stay the same from call to call.
    SubagentStripContent::Parts parts;
    parts.shown = { panelAgent(QStringLiteral("a1")), panelAgent(QStringLiteral("a2"), SubagentState::done) };
    parts.scripts = { script(QStringLiteral("s1"), ScriptState::running) };
    parts.workflows = { workflow() };
    parts.earlier = { panelAgent(QStringLiteral("e1"), SubagentState::done) };
    parts.earlierScripts = { script(QStringLiteral("es1"), ScriptState::done) };
    return SubagentStripContent(parts);
}

// The session most tests work in; sessionChangeKeepsFolds adds "T" and "U" to tell sessions apart.
const QString S = QStringLiteral("S");

} // namespace

// Each slot builds its own models, so no focus, fold or open run carries over from one test to the
// next. A model made without a SubagentFoldedSessions can still fold, as sessionChangeKeepsFolds
// shows.
class TestPanelModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two models over one SubagentFoldedSessions play two windows. Each folds a different session,
    // then a second Preferences reads the file to show what was really stored.
    void foldsAreOneStoredSet()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("prefs.json"));
        {
            // The block ends the first Preferences before the file is opened again, so the second
            // one gets its values from disk. Destruction runs backwards, models, then folds, then
            // prefs, so no object goes before those that were given a pointer to it.
            Preferences prefs(file);
            SubagentFoldedSessions folds(&prefs);
            SubagentPanelModel one(&folds);
            SubagentPanelModel two(&folds);
            // foldList() takes no session, so applyDefault has to come first to say which one is
            // folded. "b" is folded before "a", yet the stored list reads a, b: the order comes
            // from sorting, not from insertion.
            one.applyDefault(QStringLiteral("b"), content());
            one.foldList();
            two.applyDefault(QStringLiteral("a"), content());
            two.foldList();
            // Both windows' folds are in the one set: neither overwrote the other.
            QCOMPARE(prefs.stringListValue(SubagentFoldedSessions::kKey), (QStringList { "a", "b" }));
            two.applyDefault(QStringLiteral("b"), content());
            QVERIFY(!two.isListOpen()); // folded in the other window
            two.applyDefault(QStringLiteral("c"), content());
            QVERIFY(two.isListOpen());
            // An empty set of known sessions prunes nothing, so both folds survive. With { b, c }
            // known, "a" is dropped, and "c" is not added because it was never folded, which
            // leaves just "b".
            folds.prune({});
            QCOMPARE(folds.ids().size(), 2);
            folds.prune({ QStringLiteral("b"), QStringLiteral("c") });
            QCOMPARE(prefs.stringListValue(SubagentFoldedSessions::kKey), (QStringList { "b" }));
        }
        Preferences again(file);
        SubagentFoldedSessions read(&again);
        QCOMPARE(read.ids(), (QSet<QString> { QStringLiteral("b") }));
        // No session has been applied to this model. It starts with the list closed, no focused
        // row and no open run.
        SubagentPanelModel fresh(&read);
        QVERIFY(!fresh.isListOpen());
        QVERIFY(!fresh.focusedRowID());
        QVERIFY(!fresh.openRunID());
    }

    // Walks down the fallbacks for the first focus: the first listed row, then an earlier run,
    // then an earlier script, and the heading when there are only earlier workflows. With nothing
    // to show, focusStrip returns false.
    void defaultFocus()
    {
        SubagentPanelModel model;
        QVERIFY(model.focusStrip(S, content()));
        QVERIFY(model.isStripFocused() && model.isListOpen());
        QCOMPARE(model.focusedRowID(), content().listed().first().id());

        SubagentStripContent::Parts onlyEarlier;
        onlyEarlier.earlier = { panelAgent(QStringLiteral("e1"), SubagentState::done) };
        onlyEarlier.earlierScripts = { script(QStringLiteral("es1"), ScriptState::done) };
        // A new model for each case, because an existing focus or open run could decide the result
        // instead of the content.
        SubagentPanelModel earlier;
        QVERIFY(earlier.focusStrip(S, SubagentStripContent(onlyEarlier)));
        QVERIFY(earlier.isEarlierOpen());
        QCOMPARE(earlier.focusedRowID(), std::optional<QString>(QStringLiteral("e1")));
        onlyEarlier.earlier.clear();
        SubagentPanelModel scripts;
        scripts.focusStrip(S, SubagentStripContent(onlyEarlier));
        QCOMPARE(scripts.focusedRowID(), std::optional<QString>(QStringLiteral("script:es1")));
        SubagentStripContent::Parts onlyWorkflows;
        WorkflowGroup done = workflow();
        done.state = WorkflowRunState::done;
        onlyWorkflows.earlierWorkflows = { done };
        SubagentPanelModel workflows;
        workflows.focusStrip(S, SubagentStripContent(onlyWorkflows));
        QCOMPARE(workflows.focusedRowID(), std::optional<QString>(QStringLiteral("heading")));

        // An open run keeps the focus on its row.
        SubagentPanelModel open;
        open.open(QStringLiteral("a2"), S);
        open.focusStrip(S, content());
        QCOMPARE(open.focusedRowID(), std::optional<QString>(QStringLiteral("a2")));
        SubagentPanelModel empty;
        QVERIFY(!empty.focusStrip(S, SubagentStripContent()));
    }

    // Focus moves along keyboardIDs and stops at both ends. From no focus, the direction picks the
    // end to start at: -1 gives the last row, +1 the first.
    void movingFocus()
    {
        SubagentPanelModel model;
        model.applyDefault(S, content());
        const QStringList ids = model.keyboardIDs(content());
        model.moveFocus(-1, content());
        QCOMPARE(model.focusedRowID(), ids.last());
        model.moveFocus(+1, content());
        QCOMPARE(model.focusedRowID(), ids.last()); // no wrap-around
        model.setFocusedRowID(std::nullopt);
        model.moveFocus(+1, content());
        QCOMPARE(model.focusedRowID(), ids.first());
        model.moveFocus(-1, content());
        QCOMPARE(model.focusedRowID(), ids.first());

        // With the panel open, moving onto a run shows it; onto a line only moves.
        model.open(QStringLiteral("a1"), S);
        // openNested puts "a1" on the back stack, giving it one entry. Reaching another run by
        // moving focus starts afresh, so the stack must be empty after the move below.
        model.openNested(QStringLiteral("a2"));
        QCOMPARE(model.backRunIDs().size(), 1);
        // Starting on the row just before the script makes a single +1 step land on it, whatever
        // rows the content puts ahead of it.
        model.setFocusedRowID(ids[ids.indexOf(QStringLiteral("script:s1")) - 1]);
        model.moveFocus(+1, content());
        QCOMPARE(model.openRunID(), std::optional<QString>(QStringLiteral("script:s1")));
        QVERIFY(model.backRunIDs().isEmpty());
        // One step up from the phase is the workflow's own line, which is not a run. The focus
        // moves there while the panel keeps showing the script.
        model.setFocusedRowID(QStringLiteral("workflowphase:t1:0"));
        model.moveFocus(-1, content());
        QCOMPARE(model.focusedRowID(), std::optional<QString>(QStringLiteral("workflowrun:t1")));
        QCOMPARE(model.openRunID(), std::optional<QString>(QStringLiteral("script:s1")));
    }

    // The first three columns set the state before the key, direction is 1 for right and -1 for
    // left, and result tells whether the key was used. In the two rows with result false, focus
    // and folds must come out unchanged.
    void horizontalKeys_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("listOpen");
        QTest::addColumn<bool>("earlierOpen");
        QTest::addColumn<int>("direction");
        QTest::addColumn<bool>("result");
        QTest::addColumn<QString>("focusAfter");
        QTest::addColumn<bool>("listOpenAfter");
        QTest::addColumn<bool>("earlierOpenAfter");
        QTest::newRow("right unfolds a folded heading")
            << "heading" << false << false << 1 << true << "heading" << true << false;
        QTest::newRow("right moves on from an open heading")
            << "heading" << true << false << 1 << true << "<next>" << true << false;
        QTest::newRow("left folds an open heading")
            << "heading" << true << false << -1 << true << "heading" << false << false;
        QTest::newRow("left on a folded heading")
            << "heading" << false << false << -1 << false << "heading" << false << false;
        QTest::newRow("right opens earlier") << "earlier" << true << false << 1 << true << "earlier" << true << true;
        QTest::newRow("left closes earlier") << "earlier" << true << true << -1 << true << "earlier" << true << false;
        // Left goes to the row's parent: from an agent to its phase, from a current run to the
        // heading. From an earlier run it goes to the "earlier" line and closes that section as
        // well.
        QTest::newRow("left on a phase's agent")
            << "workflow:t1:ag1" << true << false << -1 << true << "workflowphase:t1:0" << true << false;
        QTest::newRow("left on an earlier run") << "e1" << true << true << -1 << true << "earlier" << true << false;
        QTest::newRow("left on a run") << "a2" << true << false << -1 << true << "heading" << true << false;
        QTest::newRow("right on a run") << "a2" << true << false << 1 << false << "a2" << true << false;
    }
    void horizontalKeys()
    {
        QFETCH(QString, focus);
        QFETCH(bool, listOpen);
        QFETCH(bool, earlierOpen);
        QFETCH(int, direction);
        QFETCH(bool, result);
        QFETCH(QString, focusAfter);
        QFETCH(bool, listOpenAfter);
        QFETCH(bool, earlierOpenAfter);
        SubagentPanelModel model;
        // focusStrip comes first because it opens the list and picks a focus itself. Called after
        // the setters it could overwrite the starting state of the data row.
        model.focusStrip(S, content());
        model.setStripOpen(listOpen);
        model.setEarlierOpen(earlierOpen);
        model.setFocusedRowID(focus);
        // The id after the heading depends on the content, so the data row holds a placeholder. It
        // is resolved once the folds are set and before the key is sent.
        if (focusAfter == u"<next>") // the row after the heading
            focusAfter = model.keyboardIDs(content()).at(1);
        QCOMPARE(model.stepHorizontally(direction, content()), result);
        QCOMPARE(model.focusedRowID(), std::optional<QString>(focusAfter));
        QCOMPARE(model.isListOpen(), listOpenAfter);
        QCOMPARE(model.isEarlierOpen(), earlierOpenAfter);
        QVERIFY(model.isStripFocused());
    }

    void returnAndPanelSteps()
    {
        SubagentPanelModel model;
        model.focusStrip(S, content());
        // "script:es1" sits in the earlier section, which is therefore opened before the focus is
        // put there.
        model.setEarlierOpen(true);
        // A finished script without output opens nothing, but the key is used.
        model.setFocusedRowID(QStringLiteral("script:es1"));
        QVERIFY(model.enter(content()));
        QVERIFY(!model.openRunID());
        model.setFocusedRowID(QStringLiteral("a1"));
        QVERIFY(model.enter(content()));
        QCOMPARE(model.openRunID(), std::optional<QString>(QStringLiteral("a1")));

        // "script:s1" has no output either; it is openable because it is still running.
        const QStringList runs = model.openableRunIDs(content());
        QVERIFY(!runs.contains(QStringLiteral("script:es1")) && runs.contains(QStringLiteral("script:s1")));
        // The position counts from one and comes with the total, so the run at index 0 of n gives
        // { 1, n }.
        QCOMPARE(model.openRunPosition(content()),
            (std::optional<std::pair<qsizetype, qsizetype>>({ runs.indexOf("a1") + 1, runs.size() })));
        model.open(runs.first(), S);
        // Stepping does not wrap: it returns false at the first run going back and at the last
        // going forward. A step of 0 returns false too.
        QVERIFY(!model.stepOpenRun(-1, content()));
        QCOMPARE(model.openRunPosition(content())->first, 1);
        QVERIFY(model.stepOpenRun(+1, content()));
        QCOMPARE(model.openRunID(), runs[1]);
        model.open(runs.last(), S);
        QVERIFY(!model.stepOpenRun(+1, content()));
        QVERIFY(!model.stepOpenRun(0, content()));

        // Nested runs and the back stack.
        model.open(QStringLiteral("a1"), S);
        model.openNested(QStringLiteral("a2"));
        model.openNested(QStringLiteral("workflow:t1:ag1"));
        // Two nested opens leave a1 and a2 on the stack, with the workflow agent showing. back()
        // returns to a2, then to a1, and then has nothing left and returns false.
        QVERIFY(model.back());
        QCOMPARE(model.openRunID(), std::optional<QString>(QStringLiteral("a2")));
        QVERIFY(model.back());
        QCOMPARE(model.openRunID(), std::optional<QString>(QStringLiteral("a1")));
        QVERIFY(!model.back());
    }

    // A confirmation exists only for something that can be stopped: a script that is running, a
    // workflow with a stop task, an agent with a task id. Otherwise the result is empty, and there
    // is nothing to ask.
    void stopConfirmations()
    {
        QVERIFY(!StopConfirmation::script(script(QStringLiteral("x"), ScriptState::done), S));
        const auto running = StopConfirmation::script(script(QStringLiteral("x"), ScriptState::running), S);
        QCOMPARE(running->title.shown(), QStringLiteral("Stop script \"npm test\"?"));
        QCOMPARE(running->message, QStringLiteral("The script stops now; its output so far stays in the chat."));
        QCOMPARE(StopConfirmation::workflowMessage(0), QStringLiteral("No agent is running in it."));
        QCOMPARE(StopConfirmation::workflowMessage(1), QStringLiteral("Its 1 running agent stops too."));
        QCOMPARE(StopConfirmation::workflowMessage(3), QStringLiteral("Its 3 running agents stop too."));
        QCOMPARE(StopConfirmation::workflow(workflow(), S)->title.shown(), QStringLiteral("Stop workflow Review?"));
        WorkflowGroup noTask = workflow();
        noTask.stopTaskID.reset();
        QVERIFY(!StopConfirmation::workflow(noTask, S));
        QCOMPARE(StopConfirmation::agent(u"Explore", u"Find it", QStringLiteral("t9"), S)->title.shown(),
            QStringLiteral("Stop agent Explore \"Find it\"?"));
        QVERIFY(!StopConfirmation::agent(u"Explore", u"x", std::nullopt, S));
        // Text made only of whitespace becomes no value, not an empty string. Otherwise only the
        // ends are trimmed and the space inside stays.
        QCOMPARE(trimmedOrNil(QStringLiteral(" \n\t ")), std::nullopt);
        QCOMPARE(trimmedOrNil(QStringLiteral(" \nword two\n ")), std::optional<QString>(QStringLiteral("word two")));

        // The store has to be started and online for a stop to go out; the offline half below
        // relies on this half having sent exactly one.
        StoreFixture f;
        f.store->start();
        f.goOnline();
        SubagentPanelModel model;
        model.focusStrip(S, content());
        model.setPendingStop(StopConfirmation::agent(u"Explore", u"x", QStringLiteral("first"), S));
        model.setPendingStop(running); // a second request replaces the first
        model.confirmStop(*f.store);
        const QList<AppToServer::StopTask> sent = f.source.sentOf<AppToServer::StopTask>();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first(), (AppToServer::StopTask { S, QStringLiteral("x") }));
        QVERIFY(!model.pendingStop());
        f.goOffline();
        model.setPendingStop(running);
        model.confirmStop(*f.store);
        // sentOf counts everything sent so far, so a size still at 1 means the offline
        // confirmation sent nothing. The pending stop is cleared all the same.
        QCOMPARE(f.source.sentOf<AppToServer::StopTask>().size(), 1);
        QVERIFY(!model.pendingStop());
    }

    void sessionChangeKeepsFolds()
    {
        SubagentPanelModel model;
        model.applyDefault(S, content());
        model.foldList();
        // The fold belongs to S, while the open run and pending stop belong to T. Changing to U
        // must drop the open run, the focus and the question, but keep the fold of S.
        model.open(QStringLiteral("a1"), QStringLiteral("T"));
        model.toggleAgent(QStringLiteral("a1"), false);
        model.setPendingStop(StopConfirmation::workflow(workflow(), QStringLiteral("T")));
        model.sessionChanged(QStringLiteral("U"));
        QVERIFY(!model.openRunID() && !model.focusedRowID() && !model.pendingStop() && !model.isListOpen());
        // After the change "a1" may be open only if the content opens it by default, so the toggle
        // above must not carry over.
        QVERIFY(
            !model.isAgentOpen(QStringLiteral("a1"), content()) || content().agentOpensByDefault(QStringLiteral("a1")));
        QVERIFY(model.foldedSessions().contains(S));
    }
};

// A Q_OBJECT class defined in a .cpp file needs moc's output included after it, which is why the
// .moc include follows.
HALVERY_TEST(TestPanelModel);
#include "tst_panelmodel.moc"

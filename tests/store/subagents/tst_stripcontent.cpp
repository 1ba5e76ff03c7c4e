// The subagent strip's content over chat fixtures (a folder of JSON cases,
// HALVERY_STRIP_CASES points elsewhere), then the pieces beside it: workflow
// agents as rows, the lookups, the texts, the run panel's stop and the cost of
// building a large session's content.

#include "store/subagents/RunPanelStop.h"
#include "store/subagents/SubagentStripRows.h"
#include "store/subagents/SubagentStripText.h"
#include "store/subagents/WorkflowRows.h"
#include "support/TestMain.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace halvery;

namespace {

QString casesDir()
{
    if (qEnvironmentVariableIsSet("HALVERY_STRIP_CASES"))
        return qEnvironmentVariable("HALVERY_STRIP_CASES");
    // The macro has to expand to a plain string literal at build time, since QStringLiteral
    // accepts nothing else.
    return QStringLiteral(HALVERY_STRIP_CASES_DIR);
}

// A fixture item with its shorthands spelled out: "use" (the call's id),
// "run" (a subagent run with defaults), "parent", "bash" (a Bash call's
// command), "noTool" (a run without a call).
ChatItem expandItem(QJsonObject o)
{
    // Decided before any key is added, from what the case itself wrote. An item with a call, run,
    // workflow, script or command becomes a "tool" item, any other a "claude" item, unless the
    // case names its kind.
    const bool carries = o.contains(QLatin1String("run")) || o.contains(QLatin1String("use"))
        || o.contains(QLatin1String("workflow")) || o.contains(QLatin1String("script"))
        || o.contains(QLatin1String("bash"));
    if (!o.contains(QLatin1String("kind")))
        o.insert(QLatin1String("kind"), carries ? QStringLiteral("tool") : QStringLiteral("claude"));
    if (!o.contains(QLatin1String("text")))
        o.insert(QLatin1String("text"), QString());
    // Without "use" the item's own id stands in. For { "id": "i1", "run": {} } this gives "i1", so
    // the run is described as "run i1", yet no tool call is added because that needs "use" itself.
    const QString use = o.value(QLatin1String("use")).toString(o.value(QLatin1String("id")).toString());
    if (o.contains(QLatin1String("bash"))) {
        // The call's input is JSON held in a string, not a nested object, so the command is
        // wrapped and serialized first. An item with both "bash" and "use" gets the Bash call,
        // under the id from "use".
        const QJsonObject input { { QStringLiteral("command"), o.value(QLatin1String("bash")) } };
        o.insert(QLatin1String("tool"),
            QJsonObject { { QStringLiteral("useId"), use }, { QStringLiteral("name"), QStringLiteral("Bash") },
                { QStringLiteral("input"), QString::fromUtf8(QJsonDocument(input).toJson(QJsonDocument::Compact)) } });
    } else if (o.contains(QLatin1String("use")) && !o.value(QLatin1String("noTool")).toBool()) {
        // With "noTool" this is skipped and "use" only feeds the run's default description. That
        // is how a case gets a run without a call.
        o.insert(QLatin1String("tool"),
            QJsonObject { { QStringLiteral("useId"), use }, { QStringLiteral("name"), QStringLiteral("Agent") },
                { QStringLiteral("input"), QStringLiteral("{}") } });
    }
    if (o.contains(QLatin1String("run"))) {
        // The defaults go in first and the case's own keys replace them. { "run": { "state":
        // "running" } } thus keeps agent type, description and start 0, and changes only the
        // state.
        QJsonObject run { { QStringLiteral("agentType"), QStringLiteral("Explore") },
            { QStringLiteral("description"), QString(QStringLiteral("run ") + use) },
            { QStringLiteral("state"), QStringLiteral("done") }, { QStringLiteral("startedAt"), 0 } };
        const QJsonObject given = o.value(QLatin1String("run")).toObject();
        for (auto it = given.begin(); it != given.end(); ++it)
            run.insert(it.key(), it.value());
        o.insert(QLatin1String("subagent"), run);
    }
    if (o.contains(QLatin1String("workflow"))) {
        QJsonObject run { { QStringLiteral("name"), QStringLiteral("wf") },
            { QStringLiteral("state"), QStringLiteral("done") }, { QStringLiteral("startedAt"), 0 } };
        // Here the case's key is also the decoded field's name. The given values are copied out
        // before the merged object overwrites them, and "workflow" is not among the shorthands
        // removed below.
        const QJsonObject given = o.value(QLatin1String("workflow")).toObject();
        for (auto it = given.begin(); it != given.end(); ++it)
            run.insert(it.key(), it.value());
        o.insert(QLatin1String("workflow"), run);
    }
    if (o.contains(QLatin1String("parent")))
        o.insert(QLatin1String("parentToolUseId"), o.value(QLatin1String("parent")));
    // Removal comes last because the steps above test for these keys. What is left to decode are
    // the item's real fields.
    for (const char *shorthand : { "use", "run", "parent", "bash", "noTool" })
        o.remove(QLatin1String(shorthand));
    return wire::decodeValue<ChatItem>(o);
}

BackgroundTask expandTask(QJsonObject o)
{
    // Lets a case leave the description out; other fields are passed on as written.
    if (!o.contains(QLatin1String("description")))
        o.insert(QLatin1String("description"), QString());
    return wire::decodeValue<BackgroundTask>(o);
}

QString indent(qint64 depth)
{
    // Two spaces per level, so nesting can be read in the expected lines: a run "r" at depth 2 is
    // written as "r" after four spaces.
    return QString(int(depth) * 2, u' ');
}

QString describe(const ScriptStripRow &s)
{
    // Fixtures have to match this format exactly, for example: s1 running "npm test" $ npm test
    // output. The command and the word "output" are left out when the script has none.
    QString text = s.taskId + u' ' + rawValue(s.state) + QStringLiteral(" \"") + s.description.shown() + u'"';
    if (s.command)
        text += QStringLiteral(" $ ") + *s.command;
    if (s.hasOutput)
        text += QStringLiteral(" output");
    return text;
}

QStringList rowLines(const QList<SubagentStripRow> &rows)
{
    QStringList out;
    // Order and depth are both part of the comparison, so a run in the right list but under the
    // wrong parent level still fails.
    for (const SubagentStripRow &row : rows)
        out << indent(row.depth) + row.id;
    return out;
}

QStringList strings(const QJsonValue &value)
{
    // A value that is not an array gives an empty list, and an element that is not a string gives
    // an empty string.
    QStringList out;
    for (const QJsonValue &v : value.toArray())
        out << v.toString();
    return out;
}

QString stateName(SubagentState state)
{
    // The name is the one used on the wire, so a case writes the same word for a state in its
    // input and in what it expects.
    return wire::rawString(state);
}

} // namespace

// cases() runs once for each JSON file and checks the whole path from chat items to strip content.
// The other tests build rows by hand to reach single functions and edge cases that need no chat.
class TestStripContent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<QString>("path");
        const QDir dir(casesDir());
        // Sorted by name, so the cases run in a fixed order.
        const QStringList names = dir.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Name);
        // A wrong or empty folder has to fail here; without this check there would be no case to
        // run and nothing to point at the cause. The message gives the absolute path that was
        // searched.
        QVERIFY2(!names.isEmpty(), qPrintable(dir.absolutePath()));
        for (const QString &name : names)
            QTest::newRow(qPrintable(name)) << dir.filePath(name);
    }
    void cases()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QJsonParseError error {};
        const QJsonObject root = QJsonDocument::fromJson(file.readAll(), &error).object();
        // fromJson returns an empty document on a syntax error. Checking the error keeps a broken
        // file from running on as a case with no expectations.
        QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));

        SubagentStripRows::Input input;
        for (const QJsonValue &v : root.value(QLatin1String("chat")).toArray())
            input.chat << expandItem(v.toObject());
        for (const QJsonValue &v : root.value(QLatin1String("background")).toArray())
            input.background << expandTask(v.toObject());
        // A case that says nothing has a live session that is not working. The folder is the same
        // for all cases and must come back unchanged in the content.
        input.sessionIsWorking = root.value(QLatin1String("working")).toBool(false);
        input.sessionIsLive = root.value(QLatin1String("live")).toBool(true);
        input.sessionFolder = QStringLiteral("/work/project");
        const SubagentStripContent content = SubagentStripRows::rows(input);
        QCOMPARE(content.sessionFolder(), input.sessionFolder);

        const QJsonObject expect = root.value(QLatin1String("expect")).toObject();
        // A check runs only if the case has its key, so each case states just what it is about.
        // Leaving "scripts" out checks nothing, while "scripts": [] demands that there are none.
        const auto has = [&expect](const char *key) { return expect.contains(QLatin1String(key)); };
        if (has("shown"))
            QCOMPARE(rowLines(content.shown()), strings(expect.value(QLatin1String("shown"))));
        if (has("earlier"))
            QCOMPARE(rowLines(content.earlier()), strings(expect.value(QLatin1String("earlier"))));
        const auto scriptLines = [](const QList<ScriptStripRow> &scripts) {
            QStringList out;
            for (const ScriptStripRow &s : scripts)
                out << describe(s);
            return out;
        };
        if (has("scripts"))
            QCOMPARE(scriptLines(content.scripts()), strings(expect.value(QLatin1String("scripts"))));
        if (has("earlierScripts"))
            QCOMPARE(scriptLines(content.earlierScripts()), strings(expect.value(QLatin1String("earlierScripts"))));
        const auto groupIDs = [](const QList<WorkflowGroup> &groups) {
            QStringList out;
            for (const WorkflowGroup &g : groups)
                out << (g.id.isEmpty() ? g.taskId : g.id);
            return out;
        };
        if (has("workflows"))
            QCOMPARE(groupIDs(content.workflows()), strings(expect.value(QLatin1String("workflows"))));
        if (has("earlierWorkflows"))
            QCOMPARE(groupIDs(content.earlierWorkflows()), strings(expect.value(QLatin1String("earlierWorkflows"))));
        if (has("listed")) {
            QStringList listed;
            // Entries are of different kinds, and agent() and script() return null for the others.
            // A workflow falls through to its plain entry id. A script at depth 1 that belongs to
            // run "a1" reads "script:s1 under a1" after two spaces.
            for (const StripListEntry &entry : content.listed()) {
                if (const SubagentStripRow *row = entry.agent())
                    listed << indent(row->depth) + row->id;
                else if (const ScriptStripRow *s = entry.script())
                    listed << indent(s->depth) + s->id()
                            + (s->parentRowID ? QStringLiteral(" under ") + *s->parentRowID : QString());
                else
                    listed << entry.id();
            }
            QCOMPARE(listed, strings(expect.value(QLatin1String("listed"))));
        }
        // Phases and workflows count as open here and agents follow the content's default, so only
        // the earlier section's state changes what is reachable.
        const auto navigable = [&content](bool earlierOpen) {
            return content.navigableIDs(
                earlierOpen, [](const WorkflowGroup &, const WorkflowPhaseRow &) { return true; },
                [](const WorkflowGroup &) { return true; },
                [&content](const QString &id) { return content.agentOpensByDefault(id); });
        };
        const bool earlierOpen = root.value(QLatin1String("earlierOpen")).toBool(false);
        if (has("navigable"))
            QCOMPARE(navigable(earlierOpen), strings(expect.value(QLatin1String("navigable"))));
        // Ignores the case's own "earlierOpen", so one file can expect both the closed and the
        // open order.
        if (has("navigableEarlierOpen"))
            QCOMPARE(navigable(true), strings(expect.value(QLatin1String("navigableEarlierOpen"))));
        if (has("summary"))
            QCOMPARE(
                SubagentStripRows::foldedSummary(content).shown(), expect.value(QLatin1String("summary")).toString());
        if (has("hasRunning"))
            QCOMPARE(content.hasRunning(), expect.value(QLatin1String("hasRunning")).toBool());
        // Current runs first, then earlier ones; "backgroundNotes" has to list its ids in that
        // order.
        const QList<SubagentStripRow> rows = content.shown() + content.earlier();
        if (has("backgroundNotes")) {
            QStringList noted;
            for (const SubagentStripRow &row : rows) {
                if (row.showsBackground)
                    noted << row.id;
            }
            QCOMPARE(noted, strings(expect.value(QLatin1String("backgroundNotes"))));
        }
        if (has("stops")) {
            // The whole object is compared, so a stop on a row the case does not mention fails as
            // well as a missing one.
            QJsonObject stops;
            for (const SubagentStripRow &row : rows) {
                if (row.stopTaskID)
                    stops.insert(row.id, *row.stopTaskID);
            }
            QCOMPARE(stops, expect.value(QLatin1String("stops")).toObject());
        }
        const auto byID = [&rows](const QString &id) {
            return *std::find_if(rows.begin(), rows.end(), [&id](const SubagentStripRow &r) { return r.id == id; });
        };
        // Unlike "stops", these two check only the rows they name. When the key is missing the
        // object is empty and the loop does nothing.
        const QJsonObject states = expect.value(QLatin1String("states")).toObject();
        for (auto it = states.begin(); it != states.end(); ++it)
            QCOMPARE(stateName(byID(it.key()).state), it.value().toString());
        const QJsonObject titles = expect.value(QLatin1String("titles")).toObject();
        for (auto it = titles.begin(); it != titles.end(); ++it)
            QCOMPARE(byID(it.key()).title.shown(), it.value().toString());
    }

    // The table holds the rules for turning a start and a duration into a row's times. A finished
    // agent ends at start plus duration, with a missing start counted as 0. A running one with a
    // start has no end yet. hasTime tells whether there is a time to show.
    void workflowAgentRows_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<std::optional<double>>("start");
        QTest::addColumn<std::optional<double>>("duration");
        QTest::addColumn<int>("rowState");
        QTest::addColumn<double>("rowStart");
        QTest::addColumn<std::optional<double>>("rowEnd");
        QTest::addColumn<bool>("hasTime");
        using D = std::optional<double>;
        const int running = int(SubagentState::running);
        // The start of 100 is carried over, but a queued agent has no time to show.
        QTest::newRow("queued") << int(WorkflowAgentState::queued) << D(100) << D() << running << 100.0 << D() << false;
        // With a start known, the duration of 50 is ignored while the agent runs, and the end
        // stays open.
        QTest::newRow("running, start") << int(WorkflowAgentState::running) << D(100) << D(50) << running << 100.0
                                        << D() << true;
        // Without a start the duration is all there is, so the row spans 0 to 50 even though the
        // agent still runs.
        QTest::newRow("running, duration")
            << int(WorkflowAgentState::running) << D() << D(50) << running << 0.0 << D(50) << true;
        QTest::newRow("running, nothing")
            << int(WorkflowAgentState::running) << D() << D() << running << 0.0 << D() << false;
        // 100 + 50 gives the end, 150.
        QTest::newRow("done, duration") << int(WorkflowAgentState::done) << D(100) << D(50) << int(SubagentState::done)
                                        << 100.0 << D(150) << true;
        QTest::newRow("failed, no start")
            << int(WorkflowAgentState::failed) << D() << D(50) << int(SubagentState::failed) << 0.0 << D(50) << true;
        // No end can be worked out without a duration, so the known start alone gives no time.
        QTest::newRow("stopped, no duration") << int(WorkflowAgentState::stopped) << D(100) << D()
                                              << int(SubagentState::stopped) << 100.0 << D() << false;
    }
    void workflowAgentRows()
    {
        QFETCH(int, state);
        QFETCH(std::optional<double>, start);
        QFETCH(std::optional<double>, duration);
        QFETCH(int, rowState);
        QFETCH(double, rowStart);
        QFETCH(std::optional<double>, rowEnd);
        QFETCH(bool, hasTime);
        WorkflowAgentRow agent;
        agent.id = QStringLiteral("workflow:t:a");
        agent.label = u"Check links";
        agent.agentType = u"general-purpose";
        // The enums travel through the table as ints and are cast back here.
        agent.state = WorkflowAgentState(state);
        agent.startedAt = start;
        agent.durationMs = duration;
        agent.totalUsd = 0.2;
        const SubagentStripRow row = SubagentStripRow::fromWorkflowAgent(agent);
        QCOMPARE(int(row.state), rowState);
        QCOMPARE(row.startedAt, rowStart);
        QCOMPARE(row.endedAt, rowEnd);
        QCOMPARE(row.hasTime, hasTime);
        QCOMPARE(row.isQueued, agent.state == WorkflowAgentState::queued);
        QCOMPARE(row.title, agent.label);
        QCOMPARE(row.costUsd, agent.totalUsd);
        // A workflow agent's row carries no background mark, no stop task of its own and no
        // nesting.
        QVERIFY(!row.showsBackground && !row.isBackground && !row.stopTaskID && row.depth == 0);
        // The time column is empty although startedAt is 100 and the clock passed in is 1000. The
        // label ends in "queued", with no elapsed time after it.
        if (row.isQueued) {
            QCOMPARE(SubagentStripText::columns(row, 1000).time, QString());
            QCOMPARE(SubagentStripText::stateNote(row), QStringLiteral("queued"));
            QCOMPARE(SubagentStripText::accessibilityLabel(row, 1000).shown(),
                QStringLiteral("general-purpose subagent: Check links, queued"));
        }
    }

    // Looks up rows by id in content whose only workflow is an earlier one, so the searches must
    // cover the earlier lists too. The same script id is placed in both the current and the
    // earlier list to show which one wins.
    void lookups()
    {
        WorkflowGroup group;
        group.id = QStringLiteral("w");
        group.taskId = QStringLiteral("t");
        WorkflowPhaseRow empty;
        empty.id = 1;
        WorkflowPhaseRow full;
        full.id = 2;
        WorkflowAgentRow agent;
        agent.id = QStringLiteral("workflow:t:a");
        full.agents = { agent };
        group.phases = { empty, full };
        WorkflowAgentRow loose;
        loose.id = QStringLiteral("workflow:t:b");
        group.unphasedAgents = { loose };
        ScriptStripRow running;
        running.taskId = QStringLiteral("s");
        ScriptStripRow ended = running;
        ended.state = ScriptState::done;
        SubagentStripContent::Parts parts;
        parts.earlierWorkflows = { group };
        parts.scripts = { running };
        parts.earlierScripts = { ended };
        const SubagentStripContent content(parts);
        QCOMPARE(content.script(QStringLiteral("script:s")), running); // the running one first
        // Lookups take the full row id. The bare task id "s" finds nothing, and neither does the
        // prefix "workflowrun:" with no task after it.
        QCOMPARE(content.script(QStringLiteral("s")), std::nullopt);
        QCOMPARE(content.workflow(QStringLiteral("workflowrun:t")), group);
        QCOMPARE(content.workflow(QStringLiteral("workflowrun:")), std::nullopt);
        QCOMPARE(content.phase(QStringLiteral("workflowphase:t:1"))->phase, empty); // phases without agents too
        QCOMPARE(content.phase(QStringLiteral("workflowphase:t:3")), std::nullopt);
        QCOMPARE(content.phaseContaining(QStringLiteral("workflow:t:a"))->phase, full);
        // Agent "b" belongs to the group but to no phase, so there is none to return.
        QCOMPARE(content.phaseContaining(QStringLiteral("workflow:t:b")), std::nullopt);
        // "script:s" appears twice, once as the current row and once after "earlier". The empty
        // phase 1 is skipped here even though phase() finds it, so only phase 2 can take the
        // focus.
        QCOMPARE(
            content.navigableIDs(
                true, [](auto &, auto &) { return true; }, [](auto &) { return true; }, [](auto &) { return true; }),
            (QStringList { QStringLiteral("heading"), QStringLiteral("script:s"), QStringLiteral("earlier"),
                QStringLiteral("script:s"), QStringLiteral("workflowrun:t"), QStringLiteral("workflowphase:t:2") }));
        // Empty content has no row to ask the three predicates about, so they can be left empty.
        // The heading is still there.
        QVERIFY(SubagentStripContent().navigableIDs(false, {}, {}, {}) == QStringList { QStringLiteral("heading") });

        // Names are matched with their case: "ended" is a state, "Ended" is none.
        QCOMPARE(scriptState(QStringLiteral("ended")), ScriptState::ended);
        QCOMPARE(scriptState(QStringLiteral("Ended")), std::nullopt);
        // A state hashes like its wire name.
        QCOMPARE(qHash(ScriptState::done), qHash(QStringLiteral("done")));
    }

    void rowTexts()
    {
        // A fixed clock in milliseconds makes the texts exact: a start 65,000 before it is 65
        // seconds, shown as "1m 05s".
        constexpr double now = 1'000'000;
        SubagentStripRow row;
        row.agentType = u"Explore";
        row.title = u"Find callers";
        row.startedAt = now - 65'000;
        // Zero tokens leave the column empty. A cost of 0.004 is above zero but under a cent and
        // shows as "<$0.01"; a cost of exactly 0, further down, shows nothing.
        row.contextTokens = 0;
        row.costUsd = 0.004;
        QCOMPARE(SubagentStripText::accessibilityLabel(row, now).shown(),
            QStringLiteral("Explore subagent: Find callers, running 1m 05s"));
        QCOMPARE(SubagentStripText::columns(row, now),
            (StripColumns { QStringLiteral("1m 05s"), QString(), QStringLiteral("<$0.01") }));
        QCOMPARE(SubagentStripText::stateNote(row), std::nullopt);
        row.showsBackground = true;
        QCOMPARE(SubagentStripText::stateNote(row), QStringLiteral("background"));
        // showsBackground is still set, so this also shows that the waiting note takes the place
        // of "background".
        row.state = SubagentState::waiting;
        QCOMPARE(SubagentStripText::stateNote(row), QStringLiteral("waiting on background work"));
        row.state = SubagentState::done; // finished without an end: zero seconds
        row.contextTokens = 12'000;
        row.costUsd = 0.42;
        QCOMPARE(SubagentStripText::columns(row, now),
            (StripColumns { QStringLiteral("0s"), QStringLiteral("12k"), QStringLiteral("$0.42") }));
        // Far outside what an integer can hold; the elapsed time must read 0, not some huge
        // number.
        row.endedAt = 1e300; // a server's absurd end
        QCOMPARE(row.elapsedSeconds(now), 0);
        row.costUsd = 0;
        QCOMPARE(SubagentStripText::columns(row, now).cost, QString());

        ScriptStripRow script;
        script.taskId = QStringLiteral("t");
        script.description = u"npm test";
        script.state = ScriptState::running;
        // An exit code is present while the script still runs. Neither the status line nor the
        // note may mention it until the script has ended.
        script.exitCode = 2;
        QCOMPARE(SubagentStripText::scriptStatusLine(script, now), QStringLiteral("running"));
        QCOMPARE(SubagentStripText::scriptNote(script), std::nullopt);
        // A running script counts from its start to now: 12 seconds. Before this line there was no
        // start, and the status was the state alone.
        script.startedAt = now - 12'000;
        QCOMPARE(SubagentStripText::scriptStatusLine(script, now), QStringLiteral("running \u00b7 12s"));
        script.state = ScriptState::failed;
        // Once there is an end, it replaces now: 12,000 - 2,000 is 10 seconds. The exit code
        // appears too, as "exit code 2" in the line and the shorter "exit 2" in the note.
        script.endedAt = now - 2'000;
        QCOMPARE(
            SubagentStripText::scriptStatusLine(script, now), QStringLiteral("failed \u00b7 exit code 2 \u00b7 10s"));
        QCOMPARE(SubagentStripText::scriptNote(script), QStringLiteral("exit 2"));
        script.exitCode = 1;
        // The summary follows the label as a sentence of its own, and the label gives no time.
        script.summary = u"3 tests failed";
        QCOMPARE(SubagentStripText::scriptAccessibilityLabel(script).shown(),
            QStringLiteral("Background script: npm test, failed, exit code 1. 3 tests failed"));
        // The end is now 8 seconds before the start, and the difference is held at zero, not shown
        // as negative.
        script.endedAt = now - 20'000; // before its start
        QCOMPARE(SubagentStripText::scriptTime(script, now), QStringLiteral("0s"));
        // Without a start there is no time at all, which differs from "0s", so the status line is
        // just the state.
        ScriptStripRow unknown;
        unknown.state = ScriptState::ended;
        QCOMPARE(SubagentStripText::scriptTime(unknown, now), std::nullopt);
        QCOMPARE(SubagentStripText::scriptStatusLine(unknown, now), QStringLiteral("ended"));

        WorkflowGroup group;
        group.state = WorkflowRunState::running;
        group.startedAt = now - 5'000;
        group.totalUsd = 1.5;
        // A workflow has no token figure of its own, so the middle column stays empty.
        QCOMPARE(SubagentStripText::columns(group, now),
            (StripColumns { QStringLiteral("5s"), QString(), QStringLiteral("$1.50") }));
        // A phase takes its time and cost from its agents. With none, all three columns are empty
        // even while it runs; one agent started 3 seconds ago at 0.1 gives "3s" and "$0.10".
        WorkflowPhaseRow phase;
        phase.state = WorkflowPhaseState::running;
        QCOMPARE(SubagentStripText::columns(phase, now), StripColumns {});
        WorkflowAgentRow agent;
        agent.startedAt = now - 3'000;
        agent.totalUsd = 0.1;
        phase.agents = { agent };
        QCOMPARE(SubagentStripText::columns(phase, now),
            (StripColumns { QStringLiteral("3s"), QString(), QStringLiteral("$0.10") }));
    }

    // A run can be stopped from its panel when it is running or waiting and an agent task in the
    // background list carries the same call id as the run's tool call. Each check below takes away
    // one of these conditions.
    void runPanelStop()
    {
        ChatItem item;
        item.id = QStringLiteral("i");
        SubagentRun run;
        run.state = SubagentState::running;
        item.subagent = run;
        ToolCall call;
        call.useId = QStringLiteral("u");
        item.tool = call;
        // Both tasks carry call id "u", and the script is put first in the list. Taking the first
        // match would return "s", so the kind has to decide.
        BackgroundTask script { QStringLiteral("s"), BackgroundTaskKind::script, {}, QStringLiteral("u"), {}, {} };
        BackgroundTask agent { QStringLiteral("k"), BackgroundTaskKind::agent, {}, QStringLiteral("u"), {}, {} };
        // Listed twice, as a script and as an agent: the agent task.
        QCOMPARE(RunPanelStop::taskID(item, { script, agent }), QStringLiteral("k"));
        item.subagent->state = SubagentState::waiting;
        QCOMPARE(RunPanelStop::taskID(item, { agent }), QStringLiteral("k"));
        // The task is still in the list, but a finished run offers no stop.
        item.subagent->state = SubagentState::done;
        QCOMPARE(RunPanelStop::taskID(item, { agent }), std::nullopt);
        item.subagent->state = SubagentState::running;
        QCOMPARE(RunPanelStop::taskID(item, {}), std::nullopt); // in the foreground
        // Copied while the run is running, so the missing call alone explains the empty result.
        // The task refers to the item's id "i", which shows that the id does not stand in for the
        // call.
        ChatItem noCall = item;
        noCall.tool.reset();
        BackgroundTask byItem { QStringLiteral("k"), BackgroundTaskKind::agent, {}, QStringLiteral("i"), {}, {} };
        QCOMPARE(RunPanelStop::taskID(noCall, { byItem }), std::nullopt);
        // An item without a run has nothing to stop, whatever tasks are listed.
        ChatItem plain;
        QCOMPARE(RunPanelStop::taskID(plain, { agent }), std::nullopt);
    }
};

// As the class with Q_OBJECT is defined in this .cpp, moc's output has to be included below it.
HALVERY_TEST(TestStripContent);

#include "tst_stripcontent.moc"

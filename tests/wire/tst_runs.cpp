/*
 * Checks the run records: how a routine run's failure is derived from its JSON, how command,
 * subagent and workflow runs measure elapsed time, and how a summary is prepared for display. The
 * table pairs record names with round-trip functions, the kind the case runner looks up by name
 * for its JSON files. The failure test is table-driven and starts from decoded JSON. The others
 * build records in memory and change a field at a time, so later checks depend on the assignments
 * above them.
 */
#include "wire/session/CommandInfo.h"
#include "wire/board/CommandRunState.h"
#include "wire/server/RoutineInfo.h"
#include "wire/server/RoutineRun.h"
#include "wire/chat/RunSummary.h"
#include "wire/chat/ScriptRun.h"
#include "wire/chat/SubagentRun.h"
#include "wire/chat/WorkflowRun.h"
#include "support/TestMain.h"
#include "wire/WireCases.h"

using namespace halvery;
using namespace halvery::test;

static const WireCaseTypes runsTypes {
    { "RoutineInfo", &roundTrip<RoutineInfo> },
    { "RoutineRun", &roundTrip<RoutineRun> },
    { "RoutineRunTrigger", &roundTrip<RoutineRunTrigger> },
    { "RoutineRunResult", &roundTrip<RoutineRunResult> },
    { "CommandRunState", &roundTrip<CommandRunState> },
    { "CommandRunStatus", &roundTrip<CommandRunStatus> },
    { "CommandInfo", &roundTrip<CommandInfo> },
    { "RunSummary", &roundTrip<RunSummary> },
    { "SubagentRun", &roundTrip<SubagentRun> },
    { "SubagentState", &roundTrip<SubagentState> },
    { "WorkflowRun", &roundTrip<WorkflowRun> },
    { "WorkflowRunState", &roundTrip<WorkflowRunState> },
    { "WorkflowPhase", &roundTrip<WorkflowPhase> },
    { "WorkflowPhaseState", &roundTrip<WorkflowPhaseState> },
    { "WorkflowAgent", &roundTrip<WorkflowAgent> },
    { "WorkflowAgentState", &roundTrip<WorkflowAgentState> },
    { "ScriptRun", &roundTrip<ScriptRun> },
    { "ScriptOutputChunk", &roundTrip<ScriptOutputChunk> },
};

using Cause = RoutineRunFailure::Cause;
// QTest stores and fetches column values by metatype, and the "cause" column holds this enum.
Q_DECLARE_METATYPE(Cause)

class RunRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void routineRunFailure_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<Cause>("cause");
        QTest::addColumn<qint64>("exitCode");
        QTest::addColumn<QString>("reason");

        // The shared prefix ends in a comma, so extra must hold at least one key. stderrHead is
        // left to the rows; the test body adds an empty one where a row has none.
        const auto run = [](const char *extra) -> QByteArray {
            return QByteArray(R"({"at":1,"trigger":"manual","stdoutHead":"",)") + extra + '}';
        };
        QTest::newRow("ran") << run(R"("result":"ran")") << false << Cause::failed << qint64(0) << QString();
        // The error text alone does not make a failure: a result that is not a known value reports
        // none.
        QTest::newRow("unknown result") << run(R"("result":"later","error":"x")") << false << Cause::failed << qint64(0)
                                        << QString();
        // The exact text "timed out" decides the cause first, so exit code 2 and "bad" are both
        // dropped and the failure carries 0 and an empty reason.
        QTest::newRow("time-out wins over exit code")
            << run(R"("result":"error","error":"timed out","exitCode":2,"stderrHead":"bad")") << true
            << Cause::gateTimedOut << qint64(0) << QString();
        QTest::newRow("time-out text is case-sensitive")
            << run(R"("result":"error","error":"Timed out","stderrHead":"")") << true << Cause::failed << qint64(0)
            << QStringLiteral("Timed out");
        // The escapes sit in a raw string, so the JSON parser decodes them. The blank lines are
        // skipped, U+2028 and the no-break space are trimmed off, and "later" is ignored. A
        // negative exit code counts as a gate failure too.
        QTest::newRow("gate failed: first non-blank line")
            << run(R"("result":"error","exitCode":-3,"stderrHead":"\n \t\r\n\u2028  no such file \u00a0\nlater")")
            << true << Cause::gateFailed << qint64(-3) << QStringLiteral("no such file");
        QTest::newRow("gate failed: blank output") << run(R"("result":"error","exitCode":2,"stderrHead":"  \n\t\n")")
                                                   << true << Cause::gateFailed << qint64(2) << QString();
        // Exit code 0 is no gate failure, so "oops" is not used as the reason and the missing
        // error text gets a fallback.
        QTest::newRow("exit code 0 without error")
            << run(R"("result":"error","exitCode":0,"stderrHead":"oops")") << true << Cause::failed << qint64(0)
            << QStringLiteral("unknown error");
        QTest::newRow("error text") << run(R"("result":"error","error":"disk full","stderrHead":"")") << true
                                    << Cause::failed << qint64(0) << QStringLiteral("disk full");
    }

    void routineRunFailure()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, failed);
        QByteArray body = json;
        // Inserts before the closing brace: {..."result":"ran"} becomes
        // {..."result":"ran","stderrHead":""}.
        if (!body.contains("stderrHead"))
            body.insert(body.size() - 1, R"(,"stderrHead":"")");
        const auto failure = wire::decodeJson<RoutineRun>(body).failure();
        QCOMPARE(failure.has_value(), failed);
        // Rows without a failure hold filler in the remaining columns, and reading through the
        // empty optional below would be undefined.
        if (!failed)
            return;
        QFETCH(Cause, cause);
        QFETCH(qint64, exitCode);
        QFETCH(QString, reason);
        QCOMPARE(failure->cause, cause);
        QCOMPARE(failure->exitCode, exitCode);
        QCOMPARE(failure->reason, reason);
    }

    void commandRunDurationAndReplacement()
    {
        CommandRunState run { QStringLiteral("a"), QStringLiteral("s"), QStringLiteral("make"),
            CommandRunStatus::running, 1000, std::nullopt, std::nullopt, QString(), false };
        QCOMPARE(run.durationMs(4000), 3000.0);
        QCOMPARE(run.durationMs(500), 0.0); // never below 0
        // A run that has exited but has no end time reports 0 instead of counting on to now.
        run.status = CommandRunStatus::exited;
        QCOMPARE(run.durationMs(9000), 0.0);
        // With an end time the argument no longer matters: 2500 - 1000 = 1500, not 9000 - 1000.
        run.endedAt = 2500;
        QCOMPARE(run.durationMs(9000), 1500.0);

        CommandRunState earlier = run;
        earlier.id = QStringLiteral("b");
        earlier.startedAt = 500;
        QVERIFY(!run.isReplacedBy(earlier)); // the held run started later
        QVERIFY(earlier.isReplacedBy(run));
        CommandRunState same = run;
        same.startedAt = 0;
        QVERIFY(run.isReplacedBy(same)); // same id always replaces
    }

    void elapsedTimes()
    {
        SubagentRun sub;
        sub.startedAt = 1000;
        QCOMPARE(sub.elapsedMs(3000), 2000.0);
        // A finished subagent without an end time has no elapsed time at all, unlike a command
        // run, which gives 0.
        sub.state = SubagentState::done;
        QCOMPARE(sub.elapsedMs(3000), std::nullopt);
        sub.endedAt = 1500.5;
        QCOMPARE(sub.elapsedMs(3000), 500.5);

        WorkflowRun flow;
        flow.startedAt = 1000;
        // The end time is set while the state is still the default, so the next check proves that
        // the state decides: 5000 - 1000 = 4000. Once stopped, 1200 - 1000 = 200.
        flow.endedAt = 1200;
        QCOMPARE(flow.elapsedMs(5000), 4000.0); // running counts to now
        flow.state = WorkflowRunState::stopped;
        QCOMPARE(flow.elapsedMs(5000), 200.0);
    }

    void runSummaryShownText()
    {
        // Text that is blank after trimming gives no value, not an empty string.
        QCOMPARE((RunSummary { QStringLiteral("  \n "), 3 }).shownText(), std::nullopt);
        QCOMPARE((RunSummary { QStringLiteral(" Ran tests\n"), 3 }).shownText(), QStringLiteral("Ran tests"));
    }
};

HALVERY_TEST(RunRecordsTest);

#include "tst_runs.moc"

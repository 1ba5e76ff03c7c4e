// The command-run tracker against a stand-in for the server's calls that
// answers on the virtual clock: one start at a time, a `run` message before
// the start's answer, runs lost from the server's list, failed starts and
// stops, refused commands, and the row's texts.

#include "net/text/HiddenMarks.h"
#include "store/FakeSessionsAPI.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/session/CommandRunText.h"
#include "store/session/CommandRunTracker.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

Q_DECLARE_METATYPE(halvery::CommandRunState)

namespace {

CommandRunState run(const QString &id, const QString &command, CommandRunStatus status, double startedAt,
    std::optional<double> endedAt = std::nullopt, std::optional<qint64> exitCode = std::nullopt)
{
    return CommandRunState { id, "s", command, status, startedAt, endedAt, exitCode, QString(), false };
}

struct Fixture
{
    Fixture()
    {
        api->clock = &clock;
        tracker.setClock(clock);
        clock.advance(1'000'000);
    }
    VirtualClock clock;
    std::shared_ptr<FakeSessionsAPI> api = std::make_shared<FakeSessionsAPI>();
    CommandRunTracker tracker;
};

} // namespace

class CommandRunsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void oneStartAtATime()
    {
        Fixture x;
        x.api->runReplies.insert("make", run("a", "make", CommandRunStatus::running, 10));
        x.tracker.setCollapsed({ "make" });
        x.tracker.start("s", "make", x.api);
        QVERIFY(x.tracker.starting().contains("make"));
        QVERIFY(x.tracker.collapsed().isEmpty()); // starting unfolds the output
        x.tracker.start("s", "make", x.api);
        QCOMPARE(x.api->runStarts.size(), 1);
        x.clock.advance(x.api->delayMs);
        QVERIFY(x.tracker.starting().isEmpty());
        QCOMPARE(x.tracker.run("make")->id, QStringLiteral("a"));
        // Running: still no second start.
        x.tracker.start("s", "make", x.api);
        QCOMPARE(x.api->runStarts.size(), 1);
    }

    void runMessageBeforeTheStartAnswer()
    {
        Fixture x;
        x.api->runReplies.insert("make", run("a", "make", CommandRunStatus::running, 10));
        x.tracker.start("s", "make", x.api);
        // The socket reports the run, already ended, before the HTTP answer.
        x.tracker.apply(run("a", "make", CommandRunStatus::exited, 10, 20, 0));
        x.clock.advance(x.api->delayMs);
        QCOMPARE(x.tracker.run("make")->status, CommandRunStatus::exited);
    }

    void mergeKeepsTheLaterRun()
    {
        Fixture x;
        x.tracker.apply(run("new", "t", CommandRunStatus::running, 20));
        x.tracker.apply(run("old", "t", CommandRunStatus::exited, 10, 12));
        QCOMPARE(x.tracker.run("t")->id, QStringLiteral("new"));
        x.tracker.apply(run("same-time", "t", CommandRunStatus::running, 20));
        QCOMPARE(x.tracker.run("t")->id, QStringLiteral("same-time"));
        // An update of the stored run wins whatever its time.
        x.tracker.apply(run("same-time", "t", CommandRunStatus::stopped, 5, 6));
        QCOMPARE(x.tracker.run("t")->status, CommandRunStatus::stopped);
    }

    void lostRunsFailButStartingIsSpared()
    {
        Fixture x;
        x.tracker.apply(run("a", "gone", CommandRunStatus::running, 10));
        x.tracker.apply(run("b", "ended", CommandRunStatus::exited, 10, 11, 0));
        x.tracker.apply(run("c", "kept", CommandRunStatus::running, 10));
        x.tracker.apply(run("d", "restarting", CommandRunStatus::running, 10));
        x.api->runReplies.insert("restarting", run("e", "restarting", CommandRunStatus::running, 30));
        x.tracker.start("s", "restarting", x.api); // still running: no start...
        QCOMPARE(x.api->runStarts.size(), 0);
        x.tracker.apply(run("d", "restarting", CommandRunStatus::exited, 10, 20, 0));
        x.tracker.start("s", "restarting", x.api); // ...ended: starts
        x.tracker.applySnapshot({ run("c", "kept", CommandRunStatus::running, 10) });
        const CommandRunState lost = *x.tracker.run("gone");
        QCOMPARE(lost.status, CommandRunStatus::failed);
        QCOMPARE(lost.output, CommandRunTracker::kLostOutput);
        QVERIFY(lost.id != QStringLiteral("a"));
        QCOMPARE(lost.startedAt, x.clock.nowMs());
        QCOMPARE(x.tracker.run("ended")->status, CommandRunStatus::exited);
        QCOMPARE(x.tracker.run("kept")->status, CommandRunStatus::running);
        QCOMPARE(x.tracker.run("restarting")->id, QStringLiteral("d"));
        // The failure was made here: a later report of the run is the server's
        // word on it and wins, whatever the times say.
        x.tracker.apply(run("a", "gone", CommandRunStatus::exited, 10, 11));
        QCOMPARE(x.tracker.run("gone")->status, CommandRunStatus::exited);
    }

    // A start that fails late (the server started the run all the same) gives
    // way to the server's run, reported one by one or in its whole list, even
    // though the failure carries this computer's later time; the run stored
    // before the start stays older news. A start answered after the socket
    // reported its run keeps the reported run.
    void aFailedStartGivesWayToTheServersRun_data()
    {
        QTest::addColumn<bool>("inTheList");
        QTest::newRow("run message") << false;
        QTest::newRow("run list") << true;
    }
    void aFailedStartGivesWayToTheServersRun()
    {
        QFETCH(bool, inTheList);
        Fixture x;
        const CommandRunState earlier = run("earlier", "make", CommandRunStatus::exited, 10, 12, 0);
        x.tracker.apply(earlier);
        x.api->runFailure = std::make_exception_ptr(ServerError::http(503, QStringLiteral("busy")));
        x.tracker.start("s", "make", x.api);
        x.clock.advance(x.api->delayMs);
        QCOMPARE(x.tracker.run("make")->status, CommandRunStatus::failed);
        const auto report = [&](const CommandRunState &r) {
            if (inTheList)
                x.tracker.applySnapshot({ r });
            else
                x.tracker.apply(r);
        };
        report(earlier);
        QCOMPARE(x.tracker.run("make")->status, CommandRunStatus::failed);
        report(run("real", "make", CommandRunStatus::running, 20));
        QCOMPARE(x.tracker.run("make")->id, QStringLiteral("real"));
        QVERIFY(x.tracker.isRunning("make"));
        report(run("real", "make", CommandRunStatus::exited, 20, 30, 0));
        QCOMPARE(x.tracker.run("make")->status, CommandRunStatus::exited);
        // From then on the ordinary rule holds: an older run is ignored.
        report(earlier);
        QCOMPARE(x.tracker.run("make")->id, QStringLiteral("real"));

        // Reported while its start is still waiting, then the start fails.
        x.tracker.start("s", "make", x.api);
        x.tracker.apply(run("next", "make", CommandRunStatus::running, 40));
        x.clock.advance(x.api->delayMs);
        QCOMPARE(x.tracker.run("make")->id, QStringLiteral("next"));
        QCOMPARE(x.tracker.run("make")->status, CommandRunStatus::running);
    }

    void failedStartAndStop()
    {
        Fixture x;
        x.api->runFailure = std::make_exception_ptr(ServerError::http(503, QStringLiteral("busy")));
        x.tracker.start("s", "make", x.api);
        x.clock.advance(x.api->delayMs);
        const CommandRunState failed = *x.tracker.run("make");
        QCOMPARE(failed.status, CommandRunStatus::failed);
        QCOMPARE(failed.output, QStringLiteral("The server had a problem (503). Try again."));
        QCOMPARE(CommandRunText::statusText(failed, x.clock.nowMs()), QStringLiteral("could not run"));

        // A failed stop leaves the run running and tells the session.
        StoreFixture f;
        f.store->start();
        f.goOnline();
        f.source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo("s") } } });
        f.drain();
        CommandRunTracker &tracker = f.store->state("s").commandRuns();
        tracker.apply(run("a", "serve", CommandRunStatus::running, 10));
        x.api->stopFailure = std::make_exception_ptr(ServerError::http(404, QStringLiteral("No such run")));
        tracker.stop("s", "serve", x.api);
        QCOMPARE(x.api->runStops, QStringList { "a" });
        x.clock.advance(x.api->delayMs);
        QCOMPARE(tracker.run("serve")->status, CommandRunStatus::running);
        QCOMPARE(f.store->state("s").errorMessage(), QStringLiteral("No such run"));
    }

    void controlCharactersAreNotRun()
    {
        Fixture x;
        x.tracker.start("s", QStringLiteral("rm -rf /tmp/x\u202E"), x.api);
        x.tracker.start("s", QStringLiteral("echo \x1b[2J"), x.api);
        QVERIFY(x.api->runStarts.isEmpty());
        const CommandRunState refused = *x.tracker.run(QStringLiteral("rm -rf /tmp/x\u202E"));
        QCOMPARE(refused.status, CommandRunStatus::failed);
        QVERIFY2(refused.output.contains(QStringLiteral("U+202E")), qPrintable(refused.output));
        QVERIFY(x.tracker.run(QStringLiteral("echo \x1b[2J"))->output.contains(QStringLiteral("U+001B")));
        // Tab and line feed are ordinary.
        x.tracker.start("s", QStringLiteral("printf 'a\tb'\necho c"), x.api);
        QCOMPARE(x.api->runStarts.size(), 1);
        // An emoji sequence is no hidden character: the command runs, exactly as written.
        const QString commit = QStringLiteral("git commit -m \"fix \u2764\uFE0F\"");
        x.tracker.start("s", commit, x.api);
        QCOMPARE(x.api->runStarts.size(), 2);
        QCOMPARE(x.api->runStarts.last(), commit);
    }

    // A command is refused for each character its row shows as a mark, and
    // for no other, code point by code point (those past the first plane too).
    void refusedForWhatItsRowMarks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("code"); // of the character named, or empty when it runs
        const auto row = [](const char *name, char32_t c, const char *code) {
            QString command = QStringLiteral("echo ");
            if (QChar::requiresSurrogates(c))
                command += QChar(QChar::highSurrogate(c)) + QChar(QChar::lowSurrogate(c));
            else
                command += QChar(char16_t(c));
            QTest::newRow(name) << command + QStringLiteral(" done") << QString::fromLatin1(code);
        };
        row("tag letter", 0xE0041, "U+E0041");
        row("tag begin", 0xE0001, "U+E0001");
        row("musical beam", 0x1D173, "U+1D173");
        row("shorthand format", 0x1BCA0, "U+1BCA0");
        row("Hangul filler", 0x3164, "U+3164");
        row("Hangul choseong filler", 0x115F, "U+115F");
        row("combining grapheme joiner", 0x034F, "U+034F");
        row("variation selector", 0xFE00, "U+FE00");
        row("variation selector 16", 0xFE0F, "U+FE0F");
        row("next line", 0x85, "U+0085");
        row("emoji", 0x1F600, "");
        row("Hebrew letter", 0x05D0, "");
        // An RGI emoji sequence runs as it is shown, whole; a joiner or
        // selector outside one is refused.
        QTest::newRow("family") << QStringLiteral("echo \U0001F469\u200D\U0001F467") << QString();
        QTest::newRow("red heart in a commit message")
            << QStringLiteral("git commit -m \"fix \u2764\uFE0F\"") << QString();
        QTest::newRow("flag of Wales") << QStringLiteral(
            "echo \U0001F3F4\U000E0067\U000E0062\U000E0077\U000E006C\U000E0073\U000E007F")
                                       << QString();
        QTest::newRow("joiner between pictographs of no sequence")
            << QStringLiteral("echo \U0001F355\u200D\U0001F355") << QStringLiteral("U+200D");
        QTest::newRow("sequence without its selector")
            << QStringLiteral("echo \U0001F3F3\u200D\U0001F308") << QStringLiteral("U+200D");
        QTest::newRow("Persian non-joiner")
            << QStringLiteral("ls \u0641\u0627\u06CC\u0644\u200C\u0647\u0627") << QStringLiteral("U+200C");
    }
    void refusedForWhatItsRowMarks()
    {
        QFETCH(QString, command);
        QFETCH(QString, code);
        const std::optional<QString> why = CommandRunTracker::refusal(command);
        QCOMPARE(why.has_value(), !code.isEmpty());
        QCOMPARE(why.has_value(), HiddenMarks::revealedCommand(command) != command);
        if (why)
            QVERIFY2(why->contains(QStringLiteral("(") + code + QStringLiteral(")")), qPrintable(*why));
    }

    void lastLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("hidden");
        QTest::newRow("blank end dropped") << "a\nb\n\n  \n" << 5 << "a\nb" << 0;
        QTest::newRow("limit 1") << "a\nb\n\n  \n" << 1 << "b" << 1;
        QTest::newRow("CR LF ends a line") << "a\r\nb\r\n" << 1 << "b" << 1;
        QTest::newRow("lone CR stays") << "a\rb" << 5 << "a\rb" << 0;
        QTest::newRow("empty") << "" << 5 << "" << 0;
        QTest::newRow("non-breaking space is blank") << "a\n\u00A0\t" << 5 << "a" << 0;
    }
    void lastLines()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QFETCH(int, hidden);
        QCOMPARE(CommandRunText::lastLines(text, limit), (CommandRunText::LastLines { shown, hidden }));
    }

    void statusTexts_data()
    {
        QTest::addColumn<CommandRunState>("run");
        QTest::addColumn<QString>("text");
        using S = CommandRunStatus;
        const double now = 1'000'000;
        QTest::newRow("running") << run("a", "c", S::running, now - 42'500) << "running 42s";
        QTest::newRow("running, clock behind") << run("a", "c", S::running, now + 5000) << "running 0s";
        QTest::newRow("exit without code") << run("a", "c", S::exited, 0, 187'000) << "exit 0 \u00B7 3m 07s";
        QTest::newRow("exit 2") << run("a", "c", S::exited, 0, 1000, 2) << "exit 2 \u00B7 1s";
        QTest::newRow("end before start") << run("a", "c", S::stopped, 5000, 1000) << "stopped \u00B7 0s";
        QTest::newRow("timeout hours") << run("a", "c", S::timeout, 0, 7'500'000) << "timed out \u00B7 2h 05m";
        QTest::newRow("days") << run("a", "c", S::stopped, 0, 97'200'000) << "stopped \u00B7 1d 3h";
    }
    void statusTexts()
    {
        QFETCH(CommandRunState, run);
        QFETCH(QString, text);
        QCOMPARE(CommandRunText::statusText(run, 1'000'000), text);
    }
};

HALVERY_TEST(CommandRunsTest);
#include "tst_commandruns.moc"

// The routine texts: run sentences, captions and schedule lines, and routine
// files as Markdown.

#include "store/routines/RoutineFileText.h"
#include "store/routines/RoutineRunText.h"
#include "store/routines/RoutineText.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

namespace {

// Serves both as the time of the runs and as the clock for the captions, so the distances written
// in the rows are exact.
constexpr double kTextsNow = 1'750'000'000'000.0;

// A missing exit code is an input of its own, so it defaults to unset and not to 0.
RoutineRun runWith(RoutineRunResult result, std::optional<qint64> exitCode = std::nullopt,
    const QString &stderrHead = {}, std::optional<QString> error = std::nullopt)
{
    RoutineRun run;
    run.at = kTextsNow;
    run.result = result;
    run.exitCode = exitCode;
    run.stderrHead = stderrHead;
    run.error = error;
    return run;
}

} // namespace

class TestRoutineTexts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sentence_data()
    {
        QTest::addColumn<RoutineRun>("run");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("isError");
        using R = RoutineRunResult;
        QTest::newRow("ran") << runWith(R::ran) << "A session started." << false;
        QTest::newRow("skipped") << runWith(R::skipped) << "The gate printed nothing, so no session started." << false;
        QTest::newRow("busy") << runWith(R::busy)
                              << "The routine's last session is still working, so no session started." << false;
        // A result the app does not know counts as an error here, whereas the caption does not
        // report it as a failed run.
        QTest::newRow("unknown") << runWith(R::unknown) << "The server answered a run result this app does not know."
                                 << true;
        // The timeout outranks the rest: exit code 1 and the output boom are both present and
        // neither reaches the sentence.
        QTest::newRow("timed out first") << runWith(R::error, 1, QStringLiteral("boom"), QStringLiteral("timed out"))
                                         << "The gate timed out, so no session started." << true;
        // The match on the timeout text is exact, capitals included. Any other spelling is shown
        // as an ordinary error text.
        QTest::newRow("timed out, other case")
            << runWith(R::error, std::nullopt, {}, QStringLiteral("Timed Out")) << "The run failed: Timed Out" << true;
        // Exit code 0 is not reported as a failing gate, and with no error text either, the
        // sentence falls back to unknown error.
        QTest::newRow("exit 0, no error") << runWith(R::error, 0) << "The run failed: unknown error" << true;
        // Output made of nothing but white space, the em space U+2003 included, counts as no
        // output, so no colon follows the code.
        QTest::newRow("blank output") << runWith(R::error, 2, QStringLiteral(" \n\t\r\n \u2003"))
                                      << "The gate failed with exit code 2." << true;
        // The first line that is not blank is quoted, without the white space around it; later
        // lines are dropped.
        QTest::newRow("second line") << runWith(R::error, 2, QStringLiteral("\n  no token \t\nlater"))
                                     << "The gate failed with exit code 2: no token" << true;
        // The line separator U+2028 at the start is not carried into the sentence, and a negative
        // code keeps its sign.
        QTest::newRow("negative code") << runWith(R::error, -9, QStringLiteral("\u2028killed"))
                                       << "The gate failed with exit code -9: killed" << true;
        QTest::newRow("error text") << runWith(R::error, std::nullopt, {}, QStringLiteral("no folder"))
                                    << "The run failed: no folder" << true;
        // U+202E would reverse the direction of the text after it on screen, so it is spelled out
        // as a visible code between angle brackets.
        QTest::newRow("error text with an override")
            << runWith(R::error, std::nullopt, {}, QStringLiteral("no fdp\u202Eexe"))
            << QStringLiteral("The run failed: no fdp\u27E8U+202E\u27E9exe") << true;
    }
    void sentence()
    {
        QFETCH(RoutineRun, run);
        QFETCH(QString, sentence);
        QFETCH(bool, isError);
        // The comparison uses shown(), the form in which such control characters have been
        // replaced.
        QCOMPARE(RoutineRunText::sentence(run).shown(), sentence);
        QCOMPARE(RoutineRunText::isError(run), isError);
    }

    void caption_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<std::optional<double>>("next");
        QTest::addColumn<int>("lastResult"); // -1: no last run
        QTest::addColumn<QString>("caption"); // empty: none
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("schedule");
        using N = std::optional<double>;
        // The column is an int so that -1 can stand for no last run; caption() casts the other
        // values back to the enum.
        const int failed = int(RoutineRunResult::error);
        // Being disabled hides both the failure and the coming run, in the caption as well as in
        // the schedule line.
        QTest::newRow("disabled beats failed")
            << false << N(kTextsNow + 60'000) << failed << "Disabled" << false << "Daily";
        // The failure takes the place of the next run in the caption, but the schedule line goes
        // on telling it.
        QTest::newRow("failed") << true << N(kTextsNow + 60'000) << failed << "Last run failed" << true
                                << "Daily, next in 1 min";
        QTest::newRow("unknown is no failure")
            << true << N() << int(RoutineRunResult::unknown) << "" << false << "Daily";
        QTest::newRow("passed") << true << N(kTextsNow - 1) << -1 << "due now" << false << "Daily, due now";
        // The boundary belongs to due now: a distance of zero reads the same as a time that has
        // passed.
        QTest::newRow("exactly now") << true << N(kTextsNow) << -1 << "due now" << false << "Daily, due now";
        // Minutes are rounded down, so 90 seconds read as 1 min, and below 60 seconds there is no
        // number at all.
        QTest::newRow("90 s") << true << N(kTextsNow + 90'000) << -1 << "next in 1 min" << false
                              << "Daily, next in 1 min";
        QTest::newRow("59 s") << true << N(kTextsNow + 59'000) << -1 << "next in under a minute" << false
                              << "Daily, next in under a minute";
        // 125 minutes are two full hours and 5 minutes over.
        QTest::newRow("2 h 5 min") << true << N(kTextsNow + 125 * 60'000.0) << -1 << "next in 2 h 5 min" << false
                                   << "Daily, next in 2 h 5 min";
        // 1470 minutes are 1440 for the day and 30 over. Once a day is reached the odd minutes are
        // left out.
        QTest::newRow("a day and a half hour")
            << true << N(kTextsNow + 1470 * 60'000.0) << -1 << "next in 1 d" << false << "Daily, next in 1 d";
        QTest::newRow("no next run") << true << N() << int(RoutineRunResult::ran) << "" << false << "Daily";
    }
    void caption()
    {
        QFETCH(bool, enabled);
        QFETCH(std::optional<double>, next);
        QFETCH(int, lastResult);
        QFETCH(QString, caption);
        QFETCH(bool, isError);
        QFETCH(QString, schedule);
        RoutineInfo routine;
        routine.enabled = enabled;
        routine.nextRunAt = next;
        routine.scheduleText = QStringLiteral("Daily");
        if (lastResult >= 0)
            routine.lastRun = runWith(RoutineRunResult(lastResult));
        const auto shown = RoutineText::caption(routine, kTextsNow);
        // An empty text in the row means that no caption exists, which differs from a caption with
        // an empty text.
        if (caption.isEmpty())
            QCOMPARE(shown, std::nullopt);
        else
            QCOMPARE(shown, std::optional(RoutineCaption { caption, isError }));
        QCOMPARE(RoutineText::sheetSchedule(routine, kTextsNow).shown(), schedule);
    }

    void markdown_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("markdown");
        // The block between the fences turns into YAML code, and the blank lines after it shrink
        // to one. The newline at the end of the body stays.
        QTest::newRow("front matter") << "routine.md"
                                      << "---\nschedule: daily\n---\n\n\nDo the thing.\n"
                                      << "```yaml\nschedule: daily\n```\n\nDo the thing.\n";
        // Blanks and tabs around the three dashes do not stop a line from being a fence.
        QTest::newRow("fences with blanks") << "routine.md"
                                            << " \t---\na: 1\n---  \nbody"
                                            << "```yaml\na: 1\n```\n\nbody";
        // Front matter without lines still gives a code block, with one empty line in it.
        QTest::newRow("empty front matter") << "routine.md"
                                            << "---\n---\nline"
                                            << "```yaml\n\n```\n\nline";
        // A body of nothing but line breaks counts as none, so the result ends right at the
        // closing fence.
        QTest::newRow("no body") << "routine.md"
                                 << "---\na: 1\n---\n\n"
                                 << "```yaml\na: 1\n```";
        // Without a closing fence the whole file is shown as YAML, its opening dashes included,
        // and the line breaks at its end are dropped.
        QTest::newRow("never closed") << "routine.md"
                                      << "---\na: 1\n\n"
                                      << "```yaml\n---\na: 1\n```";
        QTest::newRow("only the opener") << "routine.md"
                                         << "---"
                                         << "```yaml\n---\n```";
        // Dashes further down are plain Markdown, since front matter has to start on the first
        // line.
        QTest::newRow("no front matter") << "routine.md"
                                         << "# Title\n---\n"
                                         << "# Title\n---\n";
        // Lines are split at the line feed alone, so the first one is three dashes and a carriage
        // return. That is no fence, and the text passes through unchanged.
        QTest::newRow("CR stays on its line") << "routine.md"
                                              << "---\r\na\r\n---\r\n"
                                              << "---\r\na\r\n---\r\n";
        // Front matter is looked for under the exact name routine.md. The extension is compared
        // without regard to case, so this file still passes as Markdown.
        QTest::newRow("capitals are Markdown") << "Routine.md"
                                               << "---\na\n---\n"
                                               << "---\na\n---\n";
        QTest::newRow("MDX") << "notes.MDX"
                             << "<X/>\n"
                             << "<X/>\n";
        // The text holds a run of three backticks, which would end a fence of three early, so the
        // fence grows to four.
        QTest::newRow("backticks") << "run.sh"
                                   << "echo\n```\nend\n\n"
                                   << "````sh\necho\n```\nend\n````";
        QTest::newRow("capital extension") << "Run.SH"
                                           << "x"
                                           << "```sh\nx\n```";
        // A leading dot starts no extension, so the fence names no language.
        QTest::newRow("dot file") << ".env"
                                  << "A=1\n"
                                  << "```\nA=1\n```";
        QTest::newRow("no extension") << "Makefile"
                                      << "all:\n"
                                      << "```\nall:\n```";
        QTest::newRow("trailing dot") << "gate."
                                      << "x"
                                      << "```\nx\n```";
        // A backtick may not stand in the language of a backtick fence, so such an extension is
        // left out whole, as is one with a blank.
        QTest::newRow("backtick in extension") << "a.s`h"
                                               << "x"
                                               << "```\nx\n```";
        QTest::newRow("blank in extension") << "a.s h"
                                            << "x"
                                            << "```\nx\n```";
        // A CR LF pair at the end is kept, and the fence still needs a line feed of its own before
        // it.
        QTest::newRow("final CR LF stays") << "gate.py"
                                           << "print()\r\n"
                                           << "```py\nprint()\r\n\n```";
        // Single breaks are taken off the end until a CR LF pair is met: the last CR goes, the
        // pair stays, and so does the line feed before it.
        QTest::newRow("lone breaks go") << "gate.py"
                                        << "print()\n\r\n\r"
                                        << "```py\nprint()\n\r\n\n```";
    }
    void markdown()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, markdown);
        QCOMPARE(RoutineFileText::markdown(name, text), markdown);
    }
};

HALVERY_TEST(TestRoutineTexts);

#include "tst_routinetexts.moc"

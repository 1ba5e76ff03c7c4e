// The routine screen's model: run groups and their labels, the visible rows,
// key presses, new runs, the first selection, a finished run-now request and
// the time of a run's row.

#include "store/routines/RoutineRunGroups.h"
#include "store/routines/RoutineRunTime.h"
#include "store/routines/RoutineSheetModel.h"
#include "support/TestMain.h"

#include <QtCore/QDateTime>
#include <QtTest/QTest>

using namespace halvery;

namespace {

// The zone is fixed because words such as Yesterday depend on where midnight falls, and the
// machine's own zone would move it. It has to stand above kNow, whose initializer calls at() and
// so reads it.
const QTimeZone kZone(QByteArrayLiteral("America/New_York"));

// Turns a wall-clock time in kZone into milliseconds since the epoch, the unit that the row times
// and group labels take.
double at(int y, int mo, int d, int h, int mi)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), kZone).toMSecsSinceEpoch());
}

const double kNow = at(2025, 6, 10, 12, 0);

using R = RoutineRunResult;
using S = RoutineSheetSelection;

// Leaving out the session gives a run with no session id at all, which the tests keep apart from a
// run whose id is present but empty.
RoutineRun run(double atMs, R result, std::optional<QString> session = std::nullopt)
{
    RoutineRun r;
    r.at = atMs;
    r.result = result;
    r.sessionId = session;
    return r;
}

// Runs one minute apart, newest first.
QList<RoutineRun> runs(std::initializer_list<R> results, double newest = 1'000'000)
{
    QList<RoutineRun> out;
    for (R result : results) {
        out << run(newest, result);
        // With the default start the times are 1,000,000, then 940,000, then 880,000 and so on.
        // They have to differ, since selections and open groups name a run by its time.
        newest -= 60'000;
    }
    return out;
}

RoutineFile file(const QString &name)
{
    RoutineFile f;
    f.name = name;
    return f;
}

// Flattens the rows to short strings, so that their order, kind and content are checked in one
// comparison.
QStringList describe(const QList<RoutineSheetRow> &rows)
{
    QStringList out;
    for (const RoutineSheetRow &row : rows) {
        switch (row.kind) {
        case RoutineSheetRow::Kind::file:
            out << QStringLiteral("file ") + row.file.name;
            break;
        case RoutineSheetRow::Kind::running:
            out << QStringLiteral("running");
            break;
        case RoutineSheetRow::Kind::run:
            // The index counts in the model's whole run list, not among the visible rows, so the
            // run after two closed groups still reads as run 5.
            out << QStringLiteral("run %1").arg(row.index);
            break;
        case RoutineSheetRow::Kind::group:
            // A group covers begin up to but not including end, so one is taken off to print its
            // last run: begin 2 and end 5 read as 2-4.
            out << QStringLiteral("group %1-%2%3").arg(row.group.begin).arg(row.group.end - 1).arg(row.isOpen ? " open" : "");
            break;
        }
    }
    return out;
}

// Holds two stretches that fold, a ran run and a lone skipped run. Its times go from 1,000,000
// down to 640,000, so the skipped stretch has the key 1,000,000 and the busy one 880,000.
const QList<RoutineRun> kMixed = runs({ R::skipped, R::skipped, R::busy, R::busy, R::busy, R::ran, R::skipped });

} // namespace

// Qt Test calls the private slots in the order of their declaration and feeds the rows of a _data
// slot to the slot of the same name. A test that needs a model builds its own, so the order does
// not matter to the results. As Q_OBJECT stands in a source file, the moc include at the end has
// to stay.
class TestRoutineSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void groups()
    {
        const QList<RoutineRunGroup> groups = RoutineRunGroups::make(kMixed);
        // Index 6 is skipped too but makes no group, since one run is not enough for a stretch;
        // two neighbours with the same result are.
        QCOMPARE(groups.size(), 2);
        // The fields are the result, the half-open index range, then the time of the newest run
        // and that of the oldest, here 1,000,000 and 940,000.
        QCOMPARE(groups[0], (RoutineRunGroup { R::skipped, 0, 2, kMixed[0].at, kMixed[1].at }));
        QCOMPARE(groups[1], (RoutineRunGroup { R::busy, 2, 5, kMixed[2].at, kMixed[4].at }));
        // Errors, ran runs and unknown results keep their own rows even when two of a kind stand
        // together.
        QVERIFY(RoutineRunGroups::make(runs({ R::error, R::error, R::ran, R::ran, R::unknown, R::unknown })).isEmpty());
        QVERIFY(RoutineRunGroups::make({}).isEmpty());

        RoutineSheetModel model;
        model.runs = kMixed;
        QCOMPARE(describe(model.rows()), (QStringList { "group 0-1", "group 2-4", "run 5", "run 6" }));
        model.files = { file(QStringLiteral("routine.md")), file(QStringLiteral("gate.sh")) };
        model.isRunning = true;
        // A group is opened by the time of its newest run, 880,000 here, and not by its index, so
        // the key outlives a reload that shifts the list.
        model.openGroups = { kMixed[2].at };
        QCOMPARE(describe(model.rows()), (QStringList { "file routine.md", "file gate.sh", "running", "group 0-1",
                                             "group 2-4 open", "run 2", "run 3", "run 4", "run 5", "run 6" }));
        // The stops follow the order of the rows: two files, the running row, group 0-1, group
        // 2-4, then run 2 at position 5. That run and its group share the time 880,000, so the
        // kind of the selection has to tell them apart.
        QCOMPARE(model.stops().first(), S::file(QStringLiteral("routine.md")));
        QCOMPARE(model.stops().at(3), S::group(kMixed[0].at));
        QCOMPARE(model.stops().at(5), S::run(kMixed[2].at));
    }

    // A row gives the open groups and the selection before the key, then the result and both
    // states after it. The result is checked apart from the state because a key can be handled and
    // still change nothing.
    void keys_data()
    {
        QTest::addColumn<QList<double>>("open");
        QTest::addColumn<std::optional<S>>("selection");
        QTest::addColumn<RoutineSheetKey>("key");
        QTest::addColumn<RoutineSheetKeyResult>("result");
        QTest::addColumn<std::optional<S>>("after");
        QTest::addColumn<QList<double>>("openAfter");
        const double g0 = kMixed[0].at, g2 = kMixed[2].at;
        using O = std::optional<S>;
        const auto handled = RoutineSheetKeyResult::handled();
        const auto ignored = RoutineSheetKeyResult::ignored();
        // Without a selection that names a row, both arrows go to the first stop. The time 5
        // belongs to no run in kMixed, so the next row stands for a run that has gone.
        QTest::newRow("down from nothing") << QList<double>() << O() << RoutineSheetKey::down << handled << O(S::group(g0)) << QList<double>();
        QTest::newRow("up from a gone run") << QList<double>() << O(S::run(5)) << RoutineSheetKey::up << handled << O(S::group(g0)) << QList<double>();
        QTest::newRow("down") << QList<double>() << O(S::group(g0)) << RoutineSheetKey::down << handled << O(S::group(g2)) << QList<double>();
        // At either end the arrow is handled although the selection stays, so the list does not
        // wrap around.
        QTest::newRow("down at the end") << QList<double>() << O(S::run(kMixed[6].at)) << RoutineSheetKey::down << handled << O(S::run(kMixed[6].at)) << QList<double>();
        QTest::newRow("up at the start") << QList<double>() << O(S::group(g0)) << RoutineSheetKey::up << handled << O(S::group(g0)) << QList<double>();
        QTest::newRow("down into an open group") << QList<double> { g2 } << O(S::group(g2)) << RoutineSheetKey::down << handled << O(S::run(g2)) << QList<double> { g2 };
        // Closing the group takes the selected run off the screen, so the selection has to move to
        // the group row in the same step.
        QTest::newRow("left on a run of an open group") << QList<double> { g2 } << O(S::run(kMixed[3].at)) << RoutineSheetKey::left << handled << O(S::group(g2)) << QList<double>();
        QTest::newRow("left on a plain run") << QList<double>() << O(S::run(kMixed[5].at)) << RoutineSheetKey::left << ignored << O(S::run(kMixed[5].at)) << QList<double>();
        // The run at 820,000 is in the list but hidden by its closed group. Left finds nothing to
        // close and leaves the selection alone.
        QTest::newRow("left on a run of a closed group") << QList<double>() << O(S::run(kMixed[3].at)) << RoutineSheetKey::left << ignored << O(S::run(kMixed[3].at)) << QList<double>();
        QTest::newRow("left on an open group") << QList<double> { g0 } << O(S::group(g0)) << RoutineSheetKey::left << handled << O(S::group(g0)) << QList<double>();
        QTest::newRow("left on a closed group") << QList<double>() << O(S::group(g0)) << RoutineSheetKey::left << ignored << O(S::group(g0)) << QList<double>();
        QTest::newRow("left on nothing") << QList<double>() << O() << RoutineSheetKey::left << ignored << O() << QList<double>();
        QTest::newRow("right opens") << QList<double>() << O(S::group(g0)) << RoutineSheetKey::right << handled << O(S::group(g0)) << QList<double> { g0 };
        // Right opens a group but does not step into one that is open; that is left to down.
        QTest::newRow("right on an open group") << QList<double> { g0 } << O(S::group(g0)) << RoutineSheetKey::right << ignored << O(S::group(g0)) << QList<double> { g0 };
        QTest::newRow("right on a run") << QList<double>() << O(S::run(kMixed[5].at)) << RoutineSheetKey::right << ignored << O(S::run(kMixed[5].at)) << QList<double>();
        QTest::newRow("return opens") << QList<double>() << O(S::group(g2)) << RoutineSheetKey::returnKey << handled << O(S::group(g2)) << QList<double> { g2 };
        QTest::newRow("return closes") << QList<double> { g2 } << O(S::group(g2)) << RoutineSheetKey::returnKey << handled << O(S::group(g2)) << QList<double>();
        // Return toggles a group but opens the session of a run. The id comes from keys(), which
        // sets it on index 5.
        QTest::newRow("return on a ran run") << QList<double>() << O(S::run(kMixed[5].at)) << RoutineSheetKey::returnKey
                                             << RoutineSheetKeyResult::openSession(QStringLiteral("sess")) << O(S::run(kMixed[5].at)) << QList<double>();
        QTest::newRow("return on a skipped run") << QList<double>() << O(S::run(kMixed[6].at)) << RoutineSheetKey::returnKey << ignored << O(S::run(kMixed[6].at)) << QList<double>();
        QTest::newRow("return on a gone run") << QList<double>() << O(S::run(1)) << RoutineSheetKey::returnKey << ignored << O(S::run(1)) << QList<double>();
        QTest::newRow("return on nothing") << QList<double>() << O() << RoutineSheetKey::returnKey << ignored << O() << QList<double>();
    }
    void keys()
    {
        QFETCH(QList<double>, open);
        QFETCH(std::optional<S>, selection);
        QFETCH(RoutineSheetKey, key);
        QFETCH(RoutineSheetKeyResult, result);
        QFETCH(std::optional<S>, after);
        QFETCH(QList<double>, openAfter);
        RoutineSheetModel model;
        model.runs = kMixed;
        // The runs in kMixed have no session, so the model's copy gets one here and the shared
        // list stays as it is for the other tests.
        model.runs[5].sessionId = QStringLiteral("sess");
        model.openGroups = QSet<double>(open.begin(), open.end());
        model.selection = selection;
        // press() returns its outcome and also changes the model, so it has to come before the two
        // checks of the state.
        QCOMPARE(model.press(key), result);
        QCOMPARE(model.selection, after);
        QCOMPARE(model.openGroups, QSet<double>(openAfter.begin(), openAfter.end()));
    }

    void keyNamesAndEmptyLists()
    {
        // Names go out through rawValue() and come back through routineSheetKey(), so the two have
        // to stay inverse to each other.
        for (RoutineSheetKey key :
            { RoutineSheetKey::up, RoutineSheetKey::down, RoutineSheetKey::left, RoutineSheetKey::right, RoutineSheetKey::returnKey })
            QCOMPARE(routineSheetKey(rawValue(key)), key);
        QCOMPARE(rawValue(RoutineSheetKey::returnKey), QStringLiteral("return"));
        QCOMPARE(routineSheetKey(QStringLiteral("enter")), std::nullopt);

        RoutineSheetModel model;
        // With no rows to move through, the arrow still counts as handled and the selection stays
        // empty.
        QCOMPARE(model.press(RoutineSheetKey::up), RoutineSheetKeyResult::handled());
        QCOMPARE(model.selection, std::nullopt);
        // A ran run without a session, or with an empty one, opens nothing.
        model.runs = { run(5, R::ran), run(4, R::ran, QString()) };
        model.selection = S::run(5);
        QCOMPARE(model.press(RoutineSheetKey::returnKey), RoutineSheetKeyResult::ignored());
        model.selection = S::run(4);
        QCOMPARE(model.press(RoutineSheetKey::returnKey), RoutineSheetKeyResult::ignored());
    }

    void selectFirst()
    {
        RoutineSheetModel model;
        model.files = { file(QStringLiteral("notes.md")), file(QStringLiteral("routine.md")) };
        // The name routine.md wins over a file listed before it; without that name the first file
        // is taken.
        model.selectFirst();
        QCOMPARE(model.selection, S::file(QStringLiteral("routine.md")));
        model.files = { file(QStringLiteral("notes.md")) };
        model.selectFirst();
        QCOMPARE(model.selection, S::file(QStringLiteral("notes.md")));
        model.files.clear();
        model.selectFirst();
        QCOMPARE(model.selection, std::nullopt);
        model.runs = kMixed;
        model.selectFirst();
        QCOMPARE(model.selection, S::group(kMixed[0].at));
        model.openGroups = { kMixed[0].at };
        // With the first stretch open, its newest run is chosen and not the group row above it,
        // though both carry the time 1,000,000.
        model.selectFirst();
        QCOMPARE(model.selection, S::run(kMixed[0].at));
        // These runs start at 1,000,000 again, so the open key left from before now names a plain
        // ran run, while the skipped stretch has the key 940,000. The choice is that first run.
        model.runs = runs({ R::ran, R::skipped, R::skipped });
        model.selectFirst();
        QCOMPARE(model.selection, S::run(model.runs[0].at));
    }

    void setRuns()
    {
        RoutineSheetModel model;
        model.files = { file(QStringLiteral("gate.sh")) };
        model.runs = kMixed;
        model.openGroups = { kMixed[0].at, kMixed[2].at };
        model.selection = S::run(kMixed[3].at);
        // The busy stretch keeps its newest run and stays open; a newer skipped
        // run joins the skipped stretch, changes its key and closes it.
        QList<RoutineRun> reloaded = kMixed;
        // The added run is at 1,060,000, so the old key 1,000,000 names no group any more. The
        // busy stretch moves down one index, which leaves its key 880,000 untouched.
        reloaded.prepend(run(kMixed[0].at + 60'000, R::skipped));
        model.setRuns(reloaded);
        QCOMPARE(model.openGroups, QSet<double> { kMixed[2].at });
        QCOMPARE(model.selection, S::run(kMixed[3].at));

        model.selection = S::file(QStringLiteral("gate.sh"));
        model.setRuns(kMixed);
        QCOMPARE(model.selection, S::file(QStringLiteral("gate.sh")));
        model.selection = S::group(kMixed[2].at);
        model.setRuns(kMixed);
        QCOMPARE(model.selection, S::group(kMixed[2].at));
        // A dropped run, a gone group and a running row no longer running give way to the first row.
        model.selection = S::run(42);
        model.setRuns(kMixed);
        // The replacement is the newest stretch of runs, although gate.sh stands above the runs on
        // the screen.
        QCOMPARE(model.selection, S::group(kMixed[0].at));
        model.selection = S::running();
        model.isRunning = true;
        // The reload is what checks the selection against the rows, so isRunning has to be set
        // before the call for the running row to count.
        model.setRuns(kMixed);
        QCOMPARE(model.selection, S::running());
        model.isRunning = false;
        model.setRuns(kMixed);
        QCOMPARE(model.selection, S::group(kMixed[0].at));
        // Index 5 is a ran run, so its time would do for a run selection but names no group.
        model.selection = S::group(kMixed[5].at);
        model.setRuns(kMixed);
        QCOMPARE(model.selection, S::group(kMixed[0].at));
        model.selection.reset();
        // With no runs left, an empty selection falls to the file.
        model.setRuns({});
        QCOMPARE(model.selection, S::file(QStringLiteral("gate.sh")));
    }

    void finishRunNow()
    {
        RoutineSheetModel model;
        model.runs = runs({ R::skipped, R::skipped, R::ran });
        model.isRunning = true;
        // The running row vanishes when the request finishes, so a selection on it has to move to
        // the finished run.
        model.selection = S::running();
        // A new skipped run continues the skipped stretch: its group opens so the run shows.
        const RoutineRun fresh = run(model.runs[0].at + 60'000, R::skipped);
        model.finishRunNow(fresh);
        QVERIFY(!model.isRunning);
        QCOMPARE(model.runs.size(), 4);
        QCOMPARE(model.runs.first(), fresh);
        // The stretch now has three runs and the key 1,060,000. Were that key not among the open
        // groups, the new run would be folded away and the selection would name no visible row.
        QCOMPARE(model.openGroups, QSet<double> { fresh.at });
        QCOMPARE(model.selection, S::run(fresh.at));
        QVERIFY(model.stops().contains(*model.selection));
        // A run already listed stays as it was.
        RoutineRun again = fresh;
        // The copy differs in its result but not in its time, and it still counts as listed: the
        // time decides, and the result in the list is kept.
        again.result = R::ran;
        model.finishRunNow(again);
        QCOMPARE(model.runs.size(), 4);
        QCOMPARE(model.runs.first().result, R::skipped);
    }

    void rowTimes_data()
    {
        QTest::addColumn<double>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("today") << at(2025, 6, 10, 9, 5) << "09:05";
        // The calendar day decides, not the hours passed: this is twelve hours and ten minutes
        // before kNow and already reads as Yesterday.
        QTest::newRow("yesterday late") << at(2025, 6, 9, 23, 50) << "Yesterday 23:50";
        QTest::newRow("this year") << at(2025, 3, 3, 14, 0) << "Mar 3 14:00";
        QTest::newRow("last year") << at(2024, 3, 3, 14, 0) << "Mar 3, 2024 14:00";
        // A later day gets no word of its own and falls back to month and day; the year appears
        // when it differs from that of kNow.
        QTest::newRow("tomorrow") << at(2025, 6, 11, 8, 0) << "Jun 11 08:00";
    }
    void rowTimes()
    {
        QFETCH(double, when);
        QFETCH(QString, text);
        QCOMPARE(RoutineRunTime::rowText(when, kNow, kZone), text);
    }

    void labels()
    {
        // The count is end minus begin, 3 here. The span is printed oldest first, although the
        // group stores its newest time first.
        const RoutineRunGroup busy { R::busy, 0, 3, at(2025, 6, 10, 10, 30), at(2025, 6, 10, 8, 0) };
        QCOMPARE(RoutineRunGroups::label(busy, kNow, kZone), QStringLiteral("3 busy 08:00-10:30"));
        // This stretch crosses midnight, so both ends get their own day text and the dash gets
        // spaces. The later end is today at 01:00 and needs no day.
        const RoutineRunGroup night { R::skipped, 4, 6, at(2025, 6, 10, 1, 0), at(2025, 6, 9, 23, 0) };
        QCOMPARE(RoutineRunGroups::label(night, kNow, kZone), QStringLiteral("2 skipped Yesterday 23:00 - 01:00"));
    }
};

HALVERY_TEST(TestRoutineSheet);

#include "tst_routinesheet.moc"

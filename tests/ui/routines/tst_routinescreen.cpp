// The routine screen on the loopback session server: narrow and wide
// layouts (width 0, 539, 540), a narrow click switching to the detail while
// arrows do not, the stored split share, Run Now (a run, the same failure
// twice, read-only), the enable failure over Run Now's, reloads on a new
// last run, leaving versus rebuilding, a removed routine; renders wide and
// narrow, light and dark.

#include "../shell/ShellFixture.h"
#include "RoutineFixture.h"
#include "store/prefs/SettingsFile.h"
#include "store/routines/RoutineText.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/routines/EnabledSwitch.h"
#include "ui/routines/RoutineScreen.h"
#include "ui/routines/RoutineScreenDetail.h"
#include "ui/routines/RoutineScreenList.h"
#include "ui/sheets/SheetParts.h"
#include "ui/shell/SessionDetail.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>

using namespace halvery;
using namespace halvery::test;

namespace {

using ScreenRoutine = RoutineRunResult;
using Layout = RoutineScreen::Layout;
// Noon in Berlin, the same instant at which the fixture's clock starts. Tests move time with
// clock.advance(), so offsets from this constant give exact ages and countdowns.
const double kScreenNow = berlin(2025, 6, 10, 12, 0);

// Newest first, at 10, 70, 130 and 190 minutes ago. serve() relies on that order to take the first
// as the last run, and renders() selects the failed one by its exact time, so change these offsets
// together. The two skipped runs are neighbours so that the list has something to group.
QList<RoutineRun> screenSampleRuns()
{
    RoutineRun failed = sampleRun(kScreenNow - 190 * 60'000, ScreenRoutine::error, RoutineRunTrigger::catchUp);
    failed.exitCode = 2;
    failed.stderrHead = QStringLiteral("gate.sh: line 3: jq: command not found\n");
    failed.stdoutHead = QStringLiteral("checking the queue\n");
    return { sampleRun(kScreenNow - 10 * 60'000, ScreenRoutine::ran, RoutineRunTrigger::manual, QStringLiteral("s1")),
        sampleRun(kScreenNow - 70 * 60'000, ScreenRoutine::skipped),
        sampleRun(kScreenNow - 130 * 60'000, ScreenRoutine::skipped), failed };
}

// The routine's files as the server lists them.
QByteArray filesJson()
{
    // Three different cases: a file with text, a gate whose stated size of 1,500,000 is far beyond
    // the text sent with it, and an empty file that has no text field at all.
    QJsonArray files;
    files.append(QJsonObject { { "name", "routine.md" }, { "size", 412 }, { "isGate", false },
        { "text", "---\nschedule: 0 3 * * *\n---\nTidy the repository and open a pull request." } });
    files.append(QJsonObject { { "name", "gate.sh" }, { "size", 1500000 }, { "isGate", true },
        { "text", "#!/bin/sh\ntest -n \"$(git status --short)\"" } });
    files.append(QJsonObject { { "name", "config.yml" }, { "size", 0 }, { "isGate", false } });
    return QJsonDocument(QJsonObject { { "files", files } }).toJson(QJsonDocument::Compact);
}

// A screen over a served routine, in a window-sized parent.
struct Screen
{
    // Writes the stored share and selects the routine before make(), so that the screen finds both
    // when it is built. Without a stored share the key is not written at all. The server is held
    // by reference and must outlive this object.
    explicit Screen(RoutineServer &s, std::optional<QVariant> storedFraction = std::nullopt)
        : settings(dir.filePath(QStringLiteral("prefs.ini")), SettingsFile::Format::ini)
        , splits(settings)
        , server(s)
    {
        if (storedFraction)
            settings.setValue(RoutineScreen::kSplitFractionKey, *storedFraction);
        s.shell.selectRoutine(RoutineKey { QStringLiteral("srv"), QStringLiteral("r1") });
        make();
    }
    // Separate from the constructor so that a test can drop the screen and build another over the
    // same server and settings. No parent is passed, so the screen is a window of its own, owned
    // by the pointer.
    void make()
    {
        screen = std::make_unique<RoutineScreen>(
            *server.f->store, server.shell, QStringLiteral("r1"), splits, server.clock);
        // Times are shown in the fixture's zone, so the texts do not change with the zone of the
        // machine.
        screen->setTimeZone(kRoutineZone);
    }
    // Processes events after the window is exposed, so that pending resizes and layouts have run
    // before a test asks for the layout. A failed check in here leaves this helper and not the
    // test that called it.
    void show(int width, int height = 420)
    {
        screen->resize(width, height);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        QCoreApplication::processEvents();
    }

    // The order of these members matters: the settings file lies in the directory, the split store
    // uses the settings, and the screen uses the split store. They are destroyed in reverse, the
    // screen first.
    QTemporaryDir dir;
    SettingsFile settings;
    SplitFractionStore splits;
    RoutineServer &server;
    std::unique_ptr<RoutineScreen> screen;
};

// The last run given here equals the first of the served runs, so nothing looks new to the screen
// and the runs are loaded once. The next run, 15 hours after noon, falls at 03:00, which agrees
// with the schedule in routine.md. The session s1 is the one the newest run points to.
void serve(RoutineServer &s)
{
    s.files(QStringLiteral("r1"), filesJson());
    s.runs(QStringLiteral("r1"), screenSampleRuns());
    RoutineInfo r = sampleRoutine();
    r.lastRun = screenSampleRuns().first();
    r.nextRunAt = kScreenNow + 15 * 3'600'000;
    s.routines({ r });
    s.sessions({ sampleInfo(QStringLiteral("s1")) });
}

} // namespace

// Each test makes its own RoutineServer and checks that it listens before anything else, so no
// state carries over. Results that need an answer from the server are awaited with the QTRY macros
// or settle(); a plain QCOMPARE right after a call means the effect must be immediate.
class RoutineScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layouts_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("layout");
        // The border lies at 540: one pixel less shows the list alone, and 540 itself already
        // shows the split.
        QTest::newRow("539") << 539 << int(Layout::list);
        QTest::newRow("540") << 540 << int(Layout::split);
        QTest::newRow("wide") << 900 << int(Layout::split);
    }
    void layouts()
    {
        QFETCH(int, width);
        QFETCH(int, layout);
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        // Before the first measurement the screen counts as narrow.
        QCOMPARE(sc.screen->layoutShown(), Layout::list);
        sc.show(width);
        QCOMPARE(int(sc.screen->layoutShown()), layout);
        // The split widget exists in the split layout alone, so split() has to be checked for null
        // wherever the screen may be narrow.
        QCOMPARE(sc.screen->split() != nullptr, layout == int(Layout::split));
    }

    void narrowClicksSwitchArrowsDoNot()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        sc.show(420);
        s.settle(QStringLiteral("r1"));
        RoutineScreenList *list = sc.screen->list();
        // Waits until the list ends in a real row; before its contents arrive there would be no
        // run to click.
        QTRY_VERIFY(!list->items().isEmpty() && list->items().last().kind == RoutineScreenList::Item::Kind::row);
        // In a narrow screen an arrow key may move the selection but must leave the list in view,
        // or the user could not walk past the first item.
        QTest::keyClick(list, Qt::Key_Down);
        QCOMPARE(sc.screen->layoutShown(), Layout::list);
        // A click on a run switches to its detail; Back to List returns.
        qsizetype run = -1;
        // Finds the first run. The test for a negative index keeps the first match, and the index
        // is needed rather than the row because itemRect() takes it.
        for (qsizetype i = 0; i < list->items().size(); ++i)
            if (list->items()[i].row.kind == RoutineSheetRow::Kind::run && run < 0)
                run = i;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->itemRect(run).center().toPoint());
        QCOMPARE(sc.screen->layoutShown(), Layout::detail);
        QVERIFY(sc.screen->backButton()->isVisible());
        s.f->goOffline(); // navigation never depends on read-only
        QVERIFY(sc.screen->backButton()->isEnabled());
        sc.screen->backButton()->click();
        QCOMPARE(sc.screen->layoutShown(), Layout::list);
        // Widening shows the split and leaves the detail-only choice alone.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->itemRect(run).center().toPoint());
        // At 700 the split hides the choice between list and detail without resetting it, so going
        // back to 420 shows the detail again.
        sc.screen->resize(700, 420);
        QCOMPARE(sc.screen->layoutShown(), Layout::split);
        sc.screen->resize(420, 420);
        QCOMPARE(sc.screen->layoutShown(), Layout::detail);
    }

    void storedSplitShare_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("fraction");
        // 0.34 is the default share. It applies when nothing is stored and also when the stored
        // value is not a number, so a damaged preference cannot break the layout.
        QTest::newRow("none") << QVariant() << 0.34;
        QTest::newRow("a number") << QVariant(0.5) << 0.5;
        QTest::newRow("not a number") << QVariant(QStringLiteral("wide")) << 0.34;
    }
    void storedSplitShare()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, fraction);
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        // An invalid QVariant becomes nullopt, so this row tests a missing key and not a key
        // holding an empty value.
        Screen sc(s, stored.isValid() ? std::optional<QVariant>(stored) : std::nullopt);
        sc.show(900);
        QCOMPARE(sc.screen->split()->trailingFraction(), fraction);
        QCOMPARE(sc.screen->split()->bounds().minimumLeadingWidth, 220.0);
    }

    void runNow()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        sc.show(900);
        s.settle(QStringLiteral("r1"));
        const RoutineRun made = sampleRun(kScreenNow, ScreenRoutine::ran, RoutineRunTrigger::manual);
        s.server.setReply("POST", "/api/routines/r1/run",
            TestSessionServer::Reply::raw("{\"run\":" + runJson(made) + "}", "application/json"));
        sc.screen->runNowButton()->click();
        // The running state and its selection are set within the click itself, before the server
        // can answer. When the run comes back, the selection moves on to that run, found by its
        // time.
        QVERIFY(s.shell.routineSheetModel().isRunning);
        QCOMPARE(s.shell.routineSheetModel().selection, RoutineSheetSelection::running());
        QTRY_VERIFY(!s.shell.routineSheetModel().isRunning);
        QCOMPARE(s.shell.routineSheetModel().selection, RoutineSheetSelection::run(made.at));
        QVERIFY(!sc.screen->summaryError());

        // The same failure twice still ends the running state each time.
        s.server.setReply(
            "POST", "/api/routines/r1/run", TestSessionServer::Reply::error(409, QStringLiteral("Gate is busy")));
        // The second failure equals the first in code and message. If the end of a run were
        // noticed just by a changed outcome, the second round would stay running for good.
        for (int i = 0; i < 2; ++i) {
            sc.screen->runNowButton()->click();
            QVERIFY(s.shell.routineSheetModel().isRunning);
            QTRY_VERIFY(!s.shell.routineSheetModel().isRunning);
            // The server's message follows a fixed prefix that says which action failed.
            QCOMPARE(sc.screen->summaryError(), std::optional<QString>(QStringLiteral("Run Now failed: Gate is busy")));
            QVERIFY(sc.screen->errorLabel()->isVisible());
        }

        // Read-only: no Run Now, no edit, no switch.
        s.f->goOffline();
        // Checked without processing events, so the controls must follow the loss of the
        // connection at once.
        QVERIFY(!sc.screen->runNowButton()->isEnabled());
        QVERIFY(!sc.screen->editButton()->isEnabled());
        QVERIFY(!sc.screen->enabledSwitch()->isEnabled());
    }

    // A run started between two whole minutes reads as just past, never as to come, and
    // its age counts on before the next minute.
    void justStartedRunReadsItsAge()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        sc.show(900);
        s.settle(QStringLiteral("r1"));
        // Puts the clock at 12:00:30, between two whole minutes. Were the screen to keep the time
        // of the last full minute, a run started now would seem to lie 30 seconds ahead.
        s.clock.advance(30'000);
        const RoutineRun made = sampleRun(s.clock.nowMs(), ScreenRoutine::ran, RoutineRunTrigger::manual);
        s.server.setReply("POST", "/api/routines/r1/run",
            TestSessionServer::Reply::raw("{\"run\":" + runJson(made) + "}", "application/json"));
        sc.screen->runNowButton()->click();
        QTRY_VERIFY(!s.shell.routineSheetModel().isRunning);
        // Looks the label up on each call rather than keeping a pointer, so it still works if the
        // detail is rebuilt. A missing label gives empty text, which fails the comparison.
        const auto shown = [&] {
            auto *label = sc.screen->detail()->findChild<QLabel *>(QStringLiteral("routineSheet.statusLine"));
            return label ? label->text() : QString();
        };
        QCOMPARE(shown(), RoutineScreenDetail::statusLine(made, s.clock.nowMs(), kRoutineZone));
        // "(in " is how a time still to come would be worded, which a run that has begun must not
        // show.
        QVERIFY2(!shown().contains(QStringLiteral("(in ")), qPrintable(shown()));
        // Six seconds on, still before 12:01, the line has to hold "5 sec.", so it is refreshed
        // more often than once a minute.
        s.clock.advance(6'000);
        QCOMPARE(shown(), RoutineScreenDetail::statusLine(made, s.clock.nowMs(), kRoutineZone));
        QVERIFY2(shown().contains(QStringLiteral("5 sec.")), qPrintable(shown()));
    }

    // The schedule line counts down with the sidebar's caption, both read
    // at the same time: its minute steps with the next run's own seconds,
    // not the clock's minute (a run due at 30 seconds past the minute reads
    // a minute less 30 seconds after the clock's minute began).
    void theCountdownStepsWithTheSidebarsCaption()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        RoutineInfo r = sampleRoutine();
        r.lastRun = screenSampleRuns().first();
        // Due 15 hours and 30 seconds from the start, so its whole minutes change half a minute
        // away from those of the clock.
        r.nextRunAt = kScreenNow + 15 * 3'600'000 + 30'000;
        s.routines({ r });
        Screen sc(s);
        sc.show(900);
        s.settle(QStringLiteral("r1"));
        auto *schedule = sc.screen->findChild<QLabel *>(QStringLiteral("routineSheet.schedule"));
        QVERIFY(schedule);
        const auto caption = [&] { return RoutineText::caption(r, s.clock.nowMs())->text; };
        // The countdown is what follows the last comma and space of the schedule line.
        const auto countdown = [&] { return schedule->text().section(QStringLiteral(", "), -1); };
        QCOMPARE(countdown(), caption());
        // The steps land around the changes. After 30.001 seconds 14 h 59 min 59.999 s are left,
        // just past a change; after 60 seconds the clock begins a new minute with 14 h 59 min 30 s
        // left and no change is due. The sum is 120.001 seconds, which leaves 14 h 58 min 29.999 s
        // and so "14 h 58 min".
        for (const qint64 step : { 20'000, 10'001, 29'999, 1, 15'000, 45'000 }) {
            s.clock.advance(step);
            QCOMPARE(countdown(), caption());
        }
        QCOMPARE(countdown(), QStringLiteral("next in 14 h 58 min"));
    }

    // The two failures are held apart: the switch's in actionError(), Run Now's in the store's
    // outcome. The summary shows the first while there is one, and the second returns once the
    // switch succeeds.
    void enableFailureOverRunNowFailure()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        sc.show(900);
        s.server.setReply(
            "POST", "/api/routines/r1/run", TestSessionServer::Reply::error(409, QStringLiteral("Gate is busy")));
        sc.screen->runNowButton()->click();
        QTRY_COMPARE(sc.screen->summaryError(), std::optional<QString>(QStringLiteral("Run Now failed: Gate is busy")));
        s.server.setReply("PUT", "/api/routines/r1", TestSessionServer::Reply::error(500, QStringLiteral("Disk full")));
        sc.screen->enabledSwitch()->click();
        QVERIFY(sc.screen->enabledSwitch()->isChecked()); // the store's flag until the server answers
        QTRY_VERIFY(sc.screen->actionError().has_value());
        QCOMPARE(sc.screen->summaryError(), sc.screen->actionError());
        QVERIFY(sc.screen->enabledSwitch()->isChecked());
        // The server's answer carries the routine as it now is, and the switch takes its new
        // position from that.
        RoutineInfo off = sampleRoutine();
        off.enabled = false;
        s.server.setReply("PUT", "/api/routines/r1",
            TestSessionServer::Reply::raw("{\"routine\":" + wire::encodeJson(off) + "}", "application/json"));
        sc.screen->enabledSwitch()->click();
        QTRY_VERIFY(!sc.screen->actionError());
        QVERIFY(!sc.screen->enabledSwitch()->isChecked());
        // The older failure was covered and not dropped, so it shows again once the switch's own
        // error has gone.
        QCOMPARE(sc.screen->summaryError(), std::optional<QString>(QStringLiteral("Run Now failed: Gate is busy")));
    }

    // The Enabled switch answers a click, Space and a screen reader's toggle
    // alike: one request with the other value; the server's answer moves the
    // switch and sends nothing more.
    void enabledSwitchAnswersEveryWay_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("click") << "click";
        QTest::newRow("space") << "space";
        QTest::newRow("accessible toggle") << "accessible toggle";
    }
    void enabledSwitchAnswersEveryWay()
    {
        QFETCH(QString, way);
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        sc.show(900);
        RoutineInfo off = sampleRoutine();
        off.enabled = false;
        s.server.setReply("PUT", "/api/routines/r1",
            TestSessionServer::Reply::raw("{\"routine\":" + wire::encodeJson(off) + "}", "application/json"));
        // Drops the requests made while the screen loaded, so that the ones recorded from here on
        // come after the switch is used.
        s.server.clearRequests();
        QAbstractButton *enabled = sc.screen->enabledSwitch();
        QVERIFY(enabled->isChecked() && enabled->isEnabled());
        if (way == u"click") {
            QTest::mouseClick(enabled, Qt::LeftButton);
        } else if (way == u"space") {
            enabled->setFocus();
            QTest::keyClick(enabled, Qt::Key_Space);
        } else {
            // Read as a check box named by its label, checked while on.
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(enabled);
            QVERIFY(read && read->actionInterface());
            QCOMPARE(read->role(), QAccessible::CheckBox);
            QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Enabled"));
            QVERIFY(read->state().checkable && read->state().checked);
            QVERIFY(read->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
            // Works through the accessibility interface as a screen reader does, without a mouse
            // or key event reaching the button.
            read->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        }
        QVERIFY(enabled->isChecked()); // the store's flag until the server answers
        QTRY_VERIFY(!enabled->isChecked());
        // Gives a second request the chance to go out before counting. The answer moves the switch
        // in code, and if that counted as a click, the new value would be sent back to the server.
        QCoreApplication::processEvents();
        QCOMPARE(s.count("PUT", "/api/routines/r1"), 1);
    }

    // Calls the store directly, past the disabled switch, to show that the store itself sends
    // nothing while read-only. The call must still finish, or await() would not return.
    void readOnlySwitchSendsNothing()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        s.f->goOffline();
        s.server.clearRequests();
        await(s.f->store->setRoutineEnabled(QStringLiteral("r1"), false));
        QCOMPARE(s.count("PUT", "/api/routines/r1"), 0);
    }

    void newLastRunReloadsRuns()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        sc.show(900);
        s.settle(QStringLiteral("r1"));
        // One load from opening the screen is the base that the later counts build on.
        QCOMPARE(s.count("GET", "/api/routines/r1/runs"), 1);
        RoutineInfo r = sampleRoutine();
        // A last run that differs from the one served before tells the screen that its list of
        // runs is out of date.
        r.lastRun = sampleRun(kScreenNow + 60'000, ScreenRoutine::skipped);
        s.routines({ r });
        QTRY_COMPARE(s.count("GET", "/api/routines/r1/runs"), 2);
        s.routines({ r }); // the same last run: no reload
        // Leaves time for a wrong reload to reach the server; without it the count could be read
        // too early and pass.
        s.settle(QStringLiteral("r1"));
        QCOMPARE(s.count("GET", "/api/routines/r1/runs"), 2);
    }

    // Hiding the screen asks what the window shows at that moment. With the routine still shown,
    // its lists stay in the store for the next screen; with something else shown, both lists are
    // cleared. The run-now outcome goes in the first case already.
    void leavingClearsRebuildingKeeps()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        {
            // An inner block, so that the screen is gone before the server it refers to.
            Screen sc(s);
            sc.show(900);
            s.settle(QStringLiteral("r1"));
            // Rebuilt while the window still shows the routine: the lists stay,
            // the run-now outcome goes.
            s.server.setReply(
                "POST", "/api/routines/r1/run", TestSessionServer::Reply::error(409, QStringLiteral("busy")));
            sc.screen->runNowButton()->click();
            QTRY_VERIFY(s.f->store->routineRunOutcomes().contains(QStringLiteral("r1")));
            sc.screen->hide();
            sc.screen.reset();
            QVERIFY(!s.f->store->routineRunOutcomes().contains(QStringLiteral("r1")));
            QVERIFY(s.f->store->routineRunLoads().contains(QStringLiteral("r1")));
            sc.make();
            sc.show(900);
            QCOMPARE(s.count("GET", "/api/routines/r1/runs"), 1); // held lists send nothing
            // The four runs of screenSampleRuns(), taken from what the store kept, since the count
            // above shows no new request.
            QCOMPARE(s.shell.routineSheetModel().runs.size(), 4);
            // Leaving for a session clears both lists.
            s.shell.select(QStringLiteral("s1"), QStringLiteral("srv"));
            // The selection has to change before this. Hidden while the routine was still shown,
            // the screen would keep the lists, as it did above.
            sc.screen->hide();
            QVERIFY(!s.f->store->routineRunLoads().contains(QStringLiteral("r1")));
            QVERIFY(!s.f->store->routineFileLoads().contains(QStringLiteral("r1")));
        }
    }

    void removedRoutineClosesTheScreen()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        sc.show(900);
        QVERIFY(s.shell.shownRoutine());
        // Publishes a list that no longer holds r1. The window must let go of the routine at once,
        // as the next check does not wait.
        s.routines({ sampleRoutine(QStringLiteral("other")) });
        QVERIFY(!s.shell.shownRoutine());
    }

    // A routine whose requests are refused before they are sent answers
    // while its screen is being built; the window still shows one screen,
    // then one for the next routine, with that routine's header and files.
    void refusedRoutineThenAnotherShowOneScreen()
    {
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        // The id ".." would stand for the parent folder in a request path, so the store refuses it
        // without asking the server. The failure therefore arrives during the selection itself,
        // while the screen is still being set up.
        RoutineInfo refused = sampleRoutine(QStringLiteral(".."));
        refused.name = QStringLiteral("Refused");
        RoutineInfo nightly = sampleRoutine();
        nightly.name = QStringLiteral("Nightly");
        s.routines({ refused, nightly });

        ShellFixture app;
        AppController &controller = app.build();
        ShellViewFactories &factories = ShellViewFactories::shared();
        // The factories are shared by the whole process, and the replacement below captures locals
        // of this test. The scope guard puts the old one back even when a check returns early, and
        // it runs before those locals are destroyed.
        const auto restore
            = qScopeGuard([&factories, before = factories.routineScreen] { factories.routineScreen = before; });
        // Builds the real screen with the test server's clock. The parent from the context owns
        // it, so the raw pointer is not deleted here.
        factories.routineScreen = [&s, &app](const ShellSlotContext &context, const RoutineKey &key, AppStore &store) {
            return new RoutineScreen(store, context.shell, key.routine, app.splits, s.clock, context.parent);
        };
        SessionDetail detail(controller, *s.f->store, s.shell, app.splits);
        detail.resize(900, 600);
        detail.show();
        QVERIFY(QTest::qWaitForWindowExposed(&detail));
        // Counts screens that would be visible inside the detail, at any depth. A screen that
        // still exists but is hidden does not count.
        const auto shown = [&detail] {
            QList<RoutineScreen *> screens;
            for (RoutineScreen *screen : detail.findChildren<RoutineScreen *>())
                if (screen->isVisibleTo(&detail))
                    screens.append(screen);
            return screens;
        };
        const auto title = [](RoutineScreen *screen) {
            return screen->findChild<QLabel *>(QStringLiteral("routineSheet.title"))->toolTip();
        };

        s.shell.selectRoutine(RoutineKey { QStringLiteral("srv"), QStringLiteral("..") });
        QCoreApplication::processEvents();
        QCOMPARE(shown().size(), 1);
        QCOMPARE(shown().first()->routineID(), QStringLiteral(".."));
        QCOMPARE(title(shown().first()), QStringLiteral("Refused"));
        // The same refusal is reported twice: the store's last error says what could not be
        // loaded, while the entry for the files holds the bare reason.
        QCOMPARE(s.f->store->lastError(),
            std::optional<QString>(
                QStringLiteral("Could not load the routine's runs: The id \u201c..\u201d is not valid.")));
        QCOMPARE(s.f->store->routineFileLoads().value(QStringLiteral("..")).message,
            QStringLiteral("The id \u201c..\u201d is not valid."));
        // Nothing at all reached the server, which shows that the id was turned down beforehand
        // and not by a reply.
        QVERIFY(s.server.requests().isEmpty());

        s.shell.selectRoutine(RoutineKey { QStringLiteral("srv"), QStringLiteral("r1") });
        s.settle(QStringLiteral("r1"));
        QCOMPARE(shown().size(), 1);
        RoutineScreen *screen = shown().first();
        QCOMPARE(detail.routineScreen(), screen);
        QCOMPARE(screen->routineID(), QStringLiteral("r1"));
        QCOMPARE(title(screen), QStringLiteral("Nightly"));
        QStringList files;
        for (const RoutineFile &file : s.shell.routineSheetModel().files)
            files << file.name;
        // In the order served by filesJson(). Names left from the refused routine, or none at all,
        // would show that the model did not move on to r1.
        QCOMPARE(files, (QStringList { "routine.md", "gate.sh", "config.yml" }));
    }

    // The screen shows a routine's name and its error from the server with
    // each hidden character as a mark, the error cut to a sane length: a
    // 60,000-character error does not fill the screen.
    void nameAndErrorAreMarkedAndCapped()
    {
        LookFixture look;
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        RoutineInfo r = sampleRoutine();
        r.name = QStringLiteral("tidy \u202Eexe.tnemyap");
        // The hidden character comes early, so its mark must survive the cut.
        r.error = QStringLiteral("bad \u200Bschedule ") + QString(60'000, u'x');
        s.routines({ r });
        Screen sc(s);
        sc.show(900, 520);
        s.settle(QStringLiteral("r1"));
        const auto *title = sc.screen->findChild<QLabel *>(QStringLiteral("routineSheet.title"));
        QVERIFY(title);
        QCOMPARE(title->toolTip(), QStringLiteral("tidy \u27E8U+202E\u27E9exe.tnemyap"));
        const std::optional<QString> error = sc.screen->summaryError();
        QVERIFY(error);
        QVERIFY(error->startsWith(QStringLiteral("bad \u27E8U+200B\u27E9schedule x")));
        QVERIFY(error->size() < 400);
        const auto *shown = sc.screen->findChild<QLabel *>(QStringLiteral("routineSheet.error"));
        QVERIFY(shown && shown->isVisible());
        // The label holds the same shortened text as summaryError(), and its height is limited
        // too, because even a short text could push the rest of the screen away if it wrapped
        // badly.
        QCOMPARE(shown->text(), *error);
        QVERIFY(shown->height() < 200);
    }

    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void renders()
    {
        QFETCH(bool, dark);
        LookFixture look(dark);
        RoutineServer s;
        QVERIFY(s.listening);
        serve(s);
        Screen sc(s);
        sc.show(900, 520);
        s.settle(QStringLiteral("r1"));
        // Files, grouped runs and the failed gate's output.
        sc.screen->select(RoutineSheetSelection::run(kScreenNow - 190 * 60'000));
        renderRoutineView(sc.screen.get(), QStringLiteral("screen-wide-failed-gate"), QSize(900, 520));
        sc.screen->select(RoutineSheetSelection::file(QStringLiteral("routine.md")));
        renderRoutineView(sc.screen.get(), QStringLiteral("screen-wide-file"), QSize(900, 520));
        // The held reply keeps the run going, so the spinner is still there when the picture is
        // taken. The pictures after it show a running routine as well.
        s.server.setReply("POST", "/api/routines/r1/run", TestSessionServer::Reply::hold());
        sc.screen->runNowButton()->click();
        QVERIFY(sc.screen->runSpinner()->isVisible());
        renderRoutineView(sc.screen.get(), QStringLiteral("screen-wide-running"), QSize(900, 520));
        // 460 lies under the border of 540. The selections made while wide did not choose the
        // detail, so the list is pictured first; the selection after it is made while narrow and
        // brings up the detail.
        sc.screen->resize(460, 520);
        renderRoutineView(sc.screen.get(), QStringLiteral("screen-narrow-list"), QSize(460, 520));
        sc.screen->select(RoutineSheetSelection::run(kScreenNow - 10 * 60'000));
        renderRoutineView(sc.screen.get(), QStringLiteral("screen-narrow-detail"), QSize(460, 520));
    }
};

HALVERY_TEST(RoutineScreenTest);
#include "tst_routinescreen.moc"

// The performance context (the action ring, captures relative to an
// event's start) and its tracker, which follows the current window and its
// selected session and records selection and pane changes as actions.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/PerfContextTracker.h"
#include "store/diagnostics/PerfSignpost.h"
#include "store/session/SessionState.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

namespace {

QStringList names(const PerfContext &context)
{
    QStringList out;
    for (const PerfContext::Action &a : context.recent())
        out.append(a.name);
    return out;
}

// A global, because the observer is a plain function with no state of its own. The test that
// counts sets it to zero first.
int g_selectEvents = 0;
void countSelectEvents(const char *name, qint64 nanoseconds)
{
    // Counts the calls that carry a negative duration. The QByteArray makes this a comparison of
    // text; two `const char *` would compare addresses.
    if (nanoseconds < 0 && QByteArray(name) == "select session")
        ++g_selectEvents;
}

// Order of members matters: `shell` takes pointers to `memory` and `f.clock`, and the tracker
// holds a reference to `context` and lambdas over `this`, so each is declared after what it uses
// and destroyed before it.
struct TrackerRig
{
    TrackerRig()
    {
        f.windows.add(&shell);
        PerfContextTracker::Sources sources;
        // Asked anew at each read; clearing `hasWindow` takes the window away while the shell
        // stays registered.
        sources.window = [this] { return hasWindow ? f.windows.current() : nullptr; };
        sources.store = [this] { return f.store.get(); };
        sources.registry = &f.windows;
        // Counts the tracker's activity callbacks, which the tests compare with the number of
        // recorded actions.
        tracker = std::make_unique<PerfContextTracker>(
            std::move(sources), context, [this] { ++activity; }, f.clock);
    }
    // Lets the tracker's deferred read run.
    void settle() { f.clock.advance(0); }

    StoreFixture f;
    PaneModeMemory memory;
    ShellState shell { &memory, ShellState::kTitleSearchDebounceMs, &f.clock };
    PerfContext context { PerfContext::kSharedCapacity };
    std::unique_ptr<PerfContextTracker> tracker;
    bool hasWindow = true;
    int activity = 0;
};

} // namespace

class PerfContextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ringKeepsTheNewestTwenty()
    {
        PerfContext context(PerfContext::kSharedCapacity);
        // One more than the ring holds: a21 pushes out a1, which leaves a2 to a21, oldest first.
        for (int i = 1; i <= 21; ++i)
            context.record(QStringLiteral("a%1").arg(i), quint64(i));
        const QStringList kept = names(context);
        QCOMPARE(kept.size(), 20);
        QCOMPARE(kept.first(), QStringLiteral("a2"));
        QCOMPARE(kept.last(), QStringLiteral("a21"));
    }

    void captureMeasuresBeforeTheEvent_data()
    {
        QTest::addColumn<quint64>("actionAt");
        QTest::addColumn<quint64>("eventAt");
        QTest::addColumn<qint64>("msAgo");
        // Whole milliseconds rounded down: 1,999,999 ns is 1 ms, and one nanosecond more makes 2.
        QTest::newRow("1,999,999 ns before") << quint64(1'000'000'000) << quint64(1'001'999'999) << qint64(1);
        QTest::newRow("exactly 2 ms before") << quint64(1'000'000'000) << quint64(1'002'000'000) << qint64(2);
        QTest::newRow("at the event") << quint64(5'000) << quint64(5'000) << qint64(0);
        // The action is 8 ms later than the event. The times are unsigned, so a bare subtraction
        // would wrap to a huge number; the age has to stop at 0.
        QTest::newRow("after the event") << quint64(9'000'000) << quint64(1'000'000) << qint64(0);
    }
    void captureMeasuresBeforeTheEvent()
    {
        QFETCH(quint64, actionAt);
        QFETCH(quint64, eventAt);
        QFETCH(qint64, msAgo);
        PerfContext context;
        const PerfContextSnapshot shown { QStringLiteral("s1"), QStringLiteral("board"), true, 7, 2 };
        context.setSnapshot(shown);
        context.record(QStringLiteral("in chat"), actionAt);
        const PerfContext::Capture captured = context.capture(eventAt);
        QCOMPARE(captured.snapshot, shown);
        QCOMPARE(captured.actions, (QList<PerfAction> { { QStringLiteral("in chat"), msAgo } }));
        // A capture clears nothing.
        QCOMPARE(context.capture(eventAt).actions.size(), 1);
    }

    void withoutWindowNothingIsSelected()
    {
        TrackerRig rig;
        rig.hasWindow = false;
        // read() works without start(). With no window the pane mode falls back to "both" rather
        // than staying unset.
        const PerfContextSnapshot snapshot = rig.tracker->read();
        QCOMPARE(snapshot.paneMode, std::optional<QString>(QStringLiteral("both")));
        QCOMPARE(snapshot.selectedSession, std::nullopt);
        QCOMPARE(snapshot.chatItems, 0);
    }

    void startingRecordsNoAction()
    {
        TrackerRig rig;
        // Selected before start(), so it belongs to the state the tracker begins from: it shows in
        // the snapshot but is neither an action nor activity.
        rig.shell.select(QStringLiteral("s1"), std::nullopt);
        rig.tracker->start();
        rig.settle();
        QVERIFY(rig.context.recent().isEmpty());
        QCOMPARE(rig.activity, 0);
        QCOMPARE(rig.context.snapshot().selectedSession, std::optional<QString>(QStringLiteral("s1")));
    }

    void selectionAndPaneChangesAreActions()
    {
        TrackerRig rig;
        PerfSignpost::setObserver(&countSelectEvents);
        g_selectEvents = 0;
        rig.shell.select(QStringLiteral("s1"), std::nullopt);
        rig.shell.setPaneChoice(PaneChoice { PaneMode::chat, false });
        // The starting state, s1 in chat, has to be read within this call. Were that read deferred
        // as later ones are, it would see s2 below as the start and record no "select".
        rig.tracker->start();

        rig.shell.select(QStringLiteral("s2"), std::nullopt);
        rig.settle();
        // One change of selection gives one action, one activity callback and one signpost event.
        QCOMPARE(names(rig.context), QStringList { QStringLiteral("select") });
        QCOMPARE(rig.activity, 1);
        QCOMPARE(g_selectEvents, 1);

        rig.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        rig.settle();
        // The pane action carries the new mode in its name.
        QCOMPARE(names(rig.context), (QStringList { QStringLiteral("select"), QStringLiteral("pane board") }));
        QCOMPARE(rig.activity, 2);

        // Both in one turn: one read, the selection first.
        rig.shell.select(QStringLiteral("s3"), std::nullopt);
        // Set before settle(), so the deferred read finds both changes at once.
        rig.shell.setPaneChoice(PaneChoice { PaneMode::chat, false });
        rig.settle();
        // mid(2) skips the two actions from the steps above.
        QCOMPARE(names(rig.context).mid(2), (QStringList { QStringLiteral("select"), QStringLiteral("pane chat") }));
        // Activity is noted per action, not per read: two before, two more from this single read.
        QCOMPARE(rig.activity, 4);
        // The observer is not tied to the rig, so it is taken off before the next test.
        PerfSignpost::setObserver(nullptr);
    }

    void sessionChangesUpdateTheSnapshotOnly()
    {
        TrackerRig rig;
        rig.shell.select(QStringLiteral("s1"), std::nullopt);
        rig.tracker->start();
        // Changes made inside the selected session, not in the shell. The tracker has to follow
        // them too, or the snapshot would keep its chat count and working flag from start().
        SessionState &state = rig.f.store->state(QStringLiteral("s1"));
        state.setChat({ item(QStringLiteral("c1")), item(QStringLiteral("c2")) });
        SessionInfo info = sampleInfo(QStringLiteral("s1"));
        info.status = SessionStatus::working;
        state.setInfo(info);
        rig.settle();
        const PerfContextSnapshot snapshot = rig.context.snapshot();
        QCOMPARE(snapshot.chatItems, 2);
        QVERIFY(snapshot.isWorking);
        // Chat and status updates are not user actions, so the ring and the activity count stay
        // empty.
        QVERIFY(rig.context.recent().isEmpty());
        QCOMPARE(rig.activity, 0);
    }
};

HALVERY_TEST(PerfContextTest);
#include "tst_perfcontext.moc"

// The session actions of the menus and shortcuts: which items apply to a
// session, numbering, the permission cycle, the selection after an archive
// and the font size steps.

#include "store/FakeSessionsAPI.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/app/SessionActions.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;
namespace Actions = SessionActions;

using M = ServerToApp;

namespace {

// Takes the session by value, so the caller's own copy stays as it was. A flag left false does not
// clear a date the session already has; it just adds none.
SessionInfo with(SessionInfo s, SessionStatus status, bool archived = false, bool finished = false)
{
    s.status = status;
    if (archived)
        s.archivedAt = 1'700'000'100'000.0;
    if (finished)
        s.finishedAt = 1'700'000'050'000.0;
    return s;
}

// An online store that already lists the given sessions, with one window made current. The list is
// drained in before a test starts, so sessions can be looked up by ID at once.
struct ListedStore : StoreFixture
{
    explicit ListedStore(const QList<SessionInfo> &sessions, AppStore::Config config = {})
        : StoreFixture(std::move(config))
    {
        // The store is started and put online before the list is yielded, so the sessions arrive
        // the way a connected server would deliver them.
        store->start();
        goOnline();
        source.yield(M { M::Sessions { sessions } });
        drain();
        // Drops whatever start-up sent. Without this, `permissionCycle` could not expect exactly
        // one message after its call.
        source.sent.clear();
        windows.add(&window);
        windows.setCurrent(&window);
    }
    ShellState window;
};

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus `_data`, so a rule is
// extended by adding a row there.
class SessionActionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuState_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("enabled"); // d(elete) a(rchive) u(narchive) i(nterrupt) p(ermission)
        // The enum travels through the table as an int, which needs no metatype registration;
        // `menuState` casts it back.
        const int idle = int(SessionStatus::idle), working = int(SessionStatus::working),
                  ended = int(SessionStatus::ended), queued = int(SessionStatus::queued),
                  permission = int(SessionStatus::permission);
        QTest::newRow("live") << idle << false << true << "ap";
        // The one row with an `i`: of the statuses listed here, working is the one that can be
        // interrupted.
        QTest::newRow("working") << working << false << true << "aip";
        QTest::newRow("queued") << queued << false << true << "ap";
        QTest::newRow("permission") << permission << false << true << "ap";
        // Archiving swaps archive for delete and unarchive, while the permission cycle stays
        // available.
        QTest::newRow("archived") << idle << true << true << "dup";
        QTest::newRow("ended") << ended << false << true << "d";
        // Ended wins over archived: the session could otherwise be unarchived and cycled as in the
        // row "archived", but here delete alone is left.
        QTest::newRow("ended and archived") << ended << true << true << "d";
        // The same session gives "aip" when writable, so the empty string shows that a read-only
        // store switches off the whole menu.
        QTest::newRow("read-only working") << working << false << false << "";
    }
    void menuState()
    {
        QFETCH(int, status);
        QFETCH(bool, archived);
        QFETCH(bool, writable);
        QFETCH(QString, enabled);
        const Actions::MenuState s = Actions::menuState(writable, with(sampleInfo("s"), SessionStatus(status), archived));
        // Each flag is compared with the presence of its letter, so a row also checks what it
        // leaves out: "ap" demands that delete, unarchive and interrupt are off.
        QCOMPARE(s.canDelete, enabled.contains(u'd'));
        QCOMPARE(s.canArchive, enabled.contains(u'a'));
        QCOMPARE(s.canUnarchive, enabled.contains(u'u'));
        QCOMPARE(s.canInterrupt, enabled.contains(u'i'));
        QCOMPARE(s.canCyclePermission, enabled.contains(u'p'));
        // Without a session the state equals a default one, even though the store counts as
        // writable.
        QCOMPARE(Actions::menuState(true, std::nullopt), Actions::MenuState {});
    }

    // Three live sessions among a finished and an archived one: Ctrl+1…3 and
    // Ctrl+9 (the third) select, Ctrl+4 does nothing; the numbered one gets
    // the composer focus even when it is selected already.
    void numbering()
    {
        // The finished and the archived session sit between the live ones, so a number cannot be a
        // plain index: "b" is third in this list but number 2, and "c" is fifth but number 3.
        ListedStore f({ sampleInfo("a"), with(sampleInfo("done"), SessionStatus::idle, false, true), sampleInfo("b"),
            with(sampleInfo("old"), SessionStatus::idle, true), sampleInfo("c") });
        const QStringList live = Actions::liveSidebarSessionIDs(*f.store, f.window);
        QCOMPARE(live, (QStringList { "a", "b", "c" }));
        QCOMPARE(Actions::numberedSessionID(2, live), QStringLiteral("b"));
        // Nine stands for the last session, not the ninth. With three live ones 9 gives "c", while
        // 4 is past the end and gives nothing.
        QCOMPARE(Actions::numberedSessionID(9, live), QStringLiteral("c"));
        QCOMPARE(Actions::numberedSessionID(4, live), std::nullopt);
        // Numbers start at 1, so 0 names no session. On an empty list even 9 has no last one to
        // give.
        QCOMPARE(Actions::numberedSessionID(0, live), std::nullopt);
        QCOMPARE(Actions::numberedSessionID(9, {}), std::nullopt);

        // A number without a session returns false and leaves the selection untouched.
        QVERIFY(!Actions::selectNumbered(4, *f.store, f.window));
        QCOMPARE(f.window.selectedID(), std::nullopt);
        QVERIFY(Actions::selectNumbered(9, *f.store, f.window));
        // The selection is visible right away; the focus request is read after a drain.
        QCOMPARE(f.window.selectedID(), QStringLiteral("c"));
        f.drain();
        QCOMPARE(f.store->state("c").editorFocusRequest(), 1);
        // "c" is selected already, so the selection cannot change, yet the call succeeds and the
        // count goes from 1 to 2. A count makes such a repeated request noticeable where a flag
        // would not.
        QVERIFY(Actions::selectNumbered(9, *f.store, f.window));
        f.drain();
        QCOMPARE(f.store->state("c").editorFocusRequest(), 2);
    }

    void permissionCycle_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("next"); // -1: asks to confirm bypassing
        using P = PermissionMode;
        QTest::newRow("default") << int(P::default_) << int(P::acceptEdits);
        QTest::newRow("acceptEdits") << int(P::acceptEdits) << int(P::plan);
        // The next step would be bypassing permissions, which is not sent straight away. With the
        // row below, the cycle is default, acceptEdits, plan, confirm bypassing, default.
        QTest::newRow("plan") << int(P::plan) << -1;
        QTest::newRow("bypass") << int(P::bypassPermissions) << int(P::default_);
        // Modes outside the cycle have no successor of their own and start over at default.
        QTest::newRow("dontAsk") << int(P::dontAsk) << int(P::default_);
        QTest::newRow("auto") << int(P::auto_) << int(P::default_);
        QTest::newRow("unknown") << int(P::unknown) << int(P::default_);
    }
    void permissionCycle()
    {
        QFETCH(int, mode);
        QFETCH(int, next);
        SessionInfo s = sampleInfo("s");
        s.permissionMode = PermissionMode(mode);
        ListedStore f({ s });
        Actions::cyclePermissionMode(s, *f.store, f.window);
        const auto sent = f.source.sentOf<AppToServer::SessionSet>();
        if (next < 0) {
            // Nothing goes to the server yet; the window just remembers which session is waiting
            // for the confirmation.
            QVERIFY(sent.isEmpty());
            QCOMPARE(f.window.bypassCandidate()->id, QStringLiteral("s"));
        } else {
            QCOMPARE(sent.size(), 1);
            QCOMPARE(sent.first().permissionMode, PermissionMode(next));
            QCOMPARE(f.window.bypassCandidate(), std::nullopt);
        }
        // Ended sessions and no session change nothing.
        f.source.sent.clear();
        // The store still lists the session with its old status. Only the argument says ended, so
        // the refusal comes from the session passed in.
        Actions::cyclePermissionMode(with(s, SessionStatus::ended), *f.store, f.window);
        Actions::cyclePermissionMode(std::nullopt, *f.store, f.window);
        QVERIFY(f.source.sent.isEmpty());
    }

    void archiveTarget_data()
    {
        QTest::addColumn<QStringList>("recent");
        QTest::addColumn<QStringList>("skipping");
        QTest::addColumn<QString>("neighbour");
        QTest::addColumn<QString>("target");
        // "x" is archived (folder /p); "same" and "same2" share its folder,
        // "other" is elsewhere, "gone" is archived, "end" ended.
        QTest::newRow("same folder first") << QStringList { "other", "same" } << QStringList {} << "n"
                                           << "same";
        // In the session list "same" comes before "same2". The order of `recent`, latest first,
        // decides between them.
        QTest::newRow("most recent same folder") << QStringList { "same2", "other", "same" } << QStringList {} << "n"
                                                 << "same2";
        // "x" heads the list and is in its own folder, but the session being archived is never its
        // own successor.
        QTest::newRow("any folder next") << QStringList { "x", "other" } << QStringList {} << "n"
                                         << "other";
        // "same" would win by folder if another window did not show it. The choice then goes to
        // "other", still ahead of the neighbour "n".
        QTest::newRow("shown elsewhere skipped") << QStringList { "same", "other" } << QStringList { "same" } << "n"
                                                 << "other";
        QTest::newRow("not live, unknown: neighbour")
            << QStringList { "gone", "end", "nobody" } << QStringList {} << "n"
            << "n";
        QTest::newRow("nothing at all") << QStringList {} << QStringList {} << ""
                                        << "";
    }
    void archiveTarget()
    {
        QFETCH(QStringList, recent);
        QFETCH(QStringList, skipping);
        QFETCH(QString, neighbour);
        QFETCH(QString, target);
        auto at = [](const QString &id, const QString &cwd) {
            SessionInfo s = sampleInfo(id);
            s.cwd = cwd;
            return s;
        };
        // The first entry is the session being archived; the call below passes it as
        // `sessions.first()`.
        const QList<SessionInfo> sessions { at("x", "/p"), at("same", "/p"), at("same2", "/p"), at("other", "/q"),
            with(at("gone", "/p"), SessionStatus::idle, true), with(at("end", "/p"), SessionStatus::ended),
            at("n", "/p") };
        const std::optional<QString> got = Actions::archiveSelectionTarget(sessions.first(), recent, sessions,
            QSet<QString>(skipping.begin(), skipping.end()),
            neighbour.isEmpty() ? std::nullopt : std::optional<QString>(neighbour));
        // A missing target is compared as an empty string, the way the table writes it.
        QCOMPARE(got.value_or(QString()), target);
    }

    // The archive fails (the server refuses): the selection moved to the
    // neighbour comes back to the session and its composer.
    void failedArchiveRestoresSelection()
    {
        AppStore::Config config;
        // The API has to be in the config before the fixture is built, because the config is moved
        // into it.
        config.api = std::make_shared<FakeSessionsAPI>();
        ListedStore f({ sampleInfo("a"), sampleInfo("b") }, std::move(config));
        // "a" is selected first, so there is a selection to lose and to get back, with "b" as the
        // neighbour to move to.
        f.store->select(QStringLiteral("a"), f.window);
        auto archiving
            = Actions::archiveSessionFromApp(*f.store->session(QStringLiteral("a")), f.store.get(), &f.window, true);
        // The archive is a task. It has to finish, refusal included, before the selection is
        // looked at.
        await(std::move(archiving));
        f.drain();
        QCOMPARE(f.window.selectedID(), QStringLiteral("a"));
        // One focus request in total for the whole round trip, the plain selection above included.
        QCOMPARE(f.store->state("a").editorFocusRequest(), 1);
    }

    void copiedSessionRef_data()
    {
        QTest::addColumn<QString>("sessionRef"); // empty: none
        QTest::addColumn<QString>("boardRef"); // empty: no board reference
        QTest::addColumn<QString>("copied"); // empty: nothing copied
        QTest::newRow("named") << "Fix login"
                               << ""
                               << "@\"Fix login\"";
        // A name without a mention form copies nothing at all, rather than the bare name.
        QTest::newRow("no mention form") << "agent-7"
                                         << ""
                                         << "";
        QTest::newRow("tagged already") << "Fix login [a1b2c3]"
                                        << ""
                                        << "";
        QTest::newRow("none") << ""
                              << ""
                              << "";
        // The session has no reference of its own here, so the one on its board is used and gets
        // the same quoting.
        QTest::newRow("the board's") << ""
                                     << "Board name"
                                     << "@\"Board name\"";
        QTest::newRow("the board's without a mention form") << ""
                                                            << "agent-9"
                                                            << "";
    }
    void copiedSessionRef()
    {
        QFETCH(QString, sessionRef);
        QFETCH(QString, boardRef);
        QFETCH(QString, copied);
        SessionInfo info = sampleInfo("a");
        // An empty cell leaves the field as the sample has it, instead of storing an empty string
        // as a reference.
        if (!sessionRef.isEmpty())
            info.sessionRef = sessionRef;
        ListedStore f({ info });
        if (!boardRef.isEmpty()) {
            BoardView board;
            // The board carries the ID of the session, which is how it is matched with the one
            // selected below.
            board.id = QStringLiteral("a");
            board.updatedAt = 10;
            board.text = QStringLiteral("# Plan");
            board.sessionRef = boardRef;
            f.source.yield(M { M::Board { board } });
            f.drain();
        }
        f.store->select(QStringLiteral("a"), f.window);
        const std::optional<QString> ref = Actions::selectedSessionRef(*f.store, f.window);
        QCOMPARE(ref.value_or(QString()), copied);
        // `value_or` makes a missing reference and an empty one look alike, so this line checks
        // that "nothing copied" really is no value.
        QCOMPARE(ref.has_value(), !copied.isEmpty());
    }

    void fontSizeSteps_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("up");
        QTest::addColumn<double>("down");
        QTest::addColumn<QString>("enabled"); // i(ncrease) d(ecrease) r(eset)
        // A stored 0 means that no size was chosen. The steps then start from 13, giving 14 and
        // 12, and there is nothing to reset.
        QTest::newRow("default") << 0.0 << 14.0 << 12.0 << "id";
        QTest::newRow("negative is default") << -3.0 << 14.0 << 12.0 << "id";
        // The sizes run from 9 to 32. At either end the step beyond returns the same size and is
        // disabled.
        QTest::newRow("minimum") << 9.0 << 10.0 << 9.0 << "ir";
        QTest::newRow("maximum") << 32.0 << 32.0 << 31.0 << "dr";
        // 31.5 + 1 would be 32.5 and is cut to 32, while the step down keeps the fraction: 30.5.
        QTest::newRow("fraction") << 31.5 << 32.0 << 30.5 << "idr";
        // The step comes first and the limit second: 5 + 1 = 6 is raised to 9. Limiting first
        // would give 10. Increasing counts as possible because it still changes the size.
        QTest::newRow("below minimum") << 5.0 << 9.0 << 9.0 << "ir";
    }
    void fontSizeSteps()
    {
        QFETCH(double, stored);
        QFETCH(double, up);
        QFETCH(double, down);
        QFETCH(QString, enabled);
        QCOMPARE(Actions::FontSize::increased(stored), up);
        QCOMPARE(Actions::FontSize::decreased(stored), down);
        QCOMPARE(Actions::FontSize::canIncrease(stored), enabled.contains(u'i'));
        QCOMPARE(Actions::FontSize::canDecrease(stored), enabled.contains(u'd'));
        QCOMPARE(Actions::FontSize::canReset(stored), enabled.contains(u'r'));
    }
};

// The class is declared in a .cpp file, so the .moc include below has to follow it; without it the
// meta-object code for `Q_OBJECT` would be missing at link time.
HALVERY_TEST(SessionActionsTest);
#include "tst_sessionactions.moc"

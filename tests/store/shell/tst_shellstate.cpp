// A window's shell state: selection, panes and their fitting rule, focus
// zones, the debounced title search and the sheet requests; the keyboard
// stepping rule and the back/forward history it keeps.

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/keys/FocusZoneNames.h"
#include "store/shell/KeyboardStops.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/CompactSheetModel.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

using Stop = std::optional<QString>;
// The data tables carry these types through QVariant, and the signal spies do the same with signal
// arguments.
Q_DECLARE_METATYPE(std::optional<halvery::FocusZone>)
Q_DECLARE_METATYPE(QList<halvery::FocusZone>)
Q_DECLARE_METATYPE(halvery::PaneMode)
Q_DECLARE_METATYPE(halvery::PaneChoice)

namespace {

// A shell state with its own memory and clock. The state keeps using both through pointers, so
// they are declared before it and destroyed after it. Time passes only when a test advances the
// clock.
struct Shell
{
    VirtualClock clock;
    PaneModeMemory memory;
    ShellState state { &memory, ShellState::kTitleSearchDebounceMs, &clock };
};

} // namespace

class ShellStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyboardStops_data()
    {
        QTest::addColumn<QStringList>("stops");
        QTest::addColumn<Stop>("current");
        QTest::addColumn<int>("offset");
        QTest::addColumn<bool>("wrapping");
        QTest::addColumn<Stop>("expected");
        const QStringList abc { "a", "b", "c" };
        QTest::newRow("b +1") << abc << Stop("b") << 1 << false << Stop("c");
        QTest::newRow("c +1 clamped") << abc << Stop("c") << 1 << false << Stop("c");
        QTest::newRow("c +1 wrapped") << abc << Stop("c") << 1 << true << Stop("a");
        // 0 - 4 = -4, which wraps to position 2 of 3. The remainder operator of C++ gives -1 here,
        // so the rule has to bring it back into range.
        QTest::newRow("a -4 wrapped") << abc << Stop("a") << -4 << true << Stop("c");
        QTest::newRow("a -4 clamped") << abc << Stop("a") << -4 << false << Stop("a");
        // Without a current stop there is no position to count from: going back starts at the end
        // when wrapping and at the first stop when clamped.
        QTest::newRow("none -1 wrapped") << abc << Stop() << -1 << true << Stop("c");
        QTest::newRow("none -1 clamped") << abc << Stop() << -1 << false << Stop("a");
        // An id that is not in the list counts as no current stop.
        QTest::newRow("unknown +1") << abc << Stop("x") << 1 << false << Stop("a");
        // An empty list has no neighbour to give, even when wrapping and with a current id.
        QTest::newRow("empty") << QStringList() << Stop("a") << 1 << true << Stop();
    }
    void keyboardStops()
    {
        QFETCH(QStringList, stops);
        QFETCH(Stop, current);
        QFETCH(int, offset);
        QFETCH(bool, wrapping);
        QFETCH(Stop, expected);
        QCOMPARE(KeyboardStops::neighbour(current, QList<QString>(stops), offset, wrapping), expected);
    }

    void focusZoneStep_data()
    {
        QTest::addColumn<std::optional<FocusZone>>("from");
        QTest::addColumn<int>("step");
        QTest::addColumn<QList<FocusZone>>("available");
        QTest::addColumn<std::optional<FocusZone>>("expected");
        using Z = std::optional<FocusZone>;
        const QList<FocusZone> three { FocusZone::sidebar, FocusZone::chat, FocusZone::composer };
        QTest::newRow("next") << Z(FocusZone::chat) << 1 << three << Z(FocusZone::composer);
        QTest::newRow("wraps") << Z(FocusZone::composer) << 1 << three << Z(FocusZone::sidebar);
        QTest::newRow("back wraps") << Z(FocusZone::sidebar) << -1 << three << Z(FocusZone::composer);
        // The board is not in the list, but it still has its place between chat and composer.
        // Forward therefore gives the composer, and back gives the chat.
        QTest::newRow("unavailable forward") << Z(FocusZone::board) << 1 << three << Z(FocusZone::composer);
        QTest::newRow("unavailable back") << Z(FocusZone::board) << -1 << three << Z(FocusZone::chat);
        // Without a starting zone, forward enters at the first zone and back at the last.
        QTest::newRow("none forward") << Z() << 1 << three << Z(FocusZone::sidebar);
        QTest::newRow("none back") << Z() << -1 << three << Z(FocusZone::composer);
        QTest::newRow("empty") << Z(FocusZone::chat) << 1 << QList<FocusZone>() << Z();
        const QList<FocusZone> four { FocusZone::sidebar, FocusZone::chat, FocusZone::board, FocusZone::composer };
        QTest::newRow("four: chat +1") << Z(FocusZone::chat) << 1 << four << Z(FocusZone::board);
        QTest::newRow("four: composer +1") << Z(FocusZone::composer) << 1 << four << Z(FocusZone::sidebar);
        QTest::newRow("four: sidebar -1") << Z(FocusZone::sidebar) << -1 << four << Z(FocusZone::composer);
        // 0 + 5 = 5, and 5 modulo 4 is position 1, the chat.
        QTest::newRow("four: sidebar +5") << Z(FocusZone::sidebar) << 5 << four << Z(FocusZone::chat);
        // The first step goes from the missing board to the composer, the second wraps to the
        // sidebar.
        QTest::newRow("unavailable +2") << Z(FocusZone::board) << 2 << three << Z(FocusZone::sidebar);
        // A step of 0 cannot stay on a zone that is not there, so it counts as forward.
        QTest::newRow("unavailable step 0") << Z(FocusZone::board) << 0 << three << Z(FocusZone::composer);
        QTest::newRow("one zone") << Z(FocusZone::chat) << 3 << QList<FocusZone> { FocusZone::chat }
                                  << Z(FocusZone::chat);
        // Nothing available comes after the board, so the search wraps to the front. Going back,
        // in the next row, meets the sidebar without wrapping.
        QTest::newRow("only sidebar, forward")
            << Z(FocusZone::board) << 1 << QList<FocusZone> { FocusZone::sidebar } << Z(FocusZone::sidebar);
        QTest::newRow("only sidebar, back")
            << Z(FocusZone::board) << -1 << QList<FocusZone> { FocusZone::sidebar } << Z(FocusZone::sidebar);
    }
    void focusZoneStep()
    {
        QFETCH(std::optional<FocusZone>, from);
        QFETCH(int, step);
        QFETCH(QList<FocusZone>, available);
        QFETCH(std::optional<FocusZone>, expected);
        QCOMPARE(FocusZones::step(from, step, available), expected);
    }

    void focusZoneRawValues()
    {
        QCOMPARE(FocusZones::fromRaw(QStringLiteral("chat")), std::optional(FocusZone::chat));
        // Names match by exact case; another spelling gives no zone instead of a default.
        QCOMPARE(FocusZones::fromRaw(QStringLiteral("Chat")), std::optional<FocusZone>());
        QCOMPARE(FocusZones::raw(FocusZone::composer), QStringLiteral("composer"));
    }

    void selectionRules()
    {
        Shell s;
        ShellState &shell = s.state;
        // Set before the spy is created and before the first selection, which passes no server and
        // depends on this one.
        shell.setDefaultServerID(QStringLiteral("A"));
        QSignalSpy changes(&shell, &ShellState::changed);

        // A nil server falls back to the default server.
        shell.select(QStringLiteral("S"), std::nullopt);
        QCOMPARE(shell.selectedKey(), std::optional<SessionKey>(SessionKey { "A", "S" }));
        // Opening a session also makes it the one session picked in the list.
        QCOMPARE(shell.sessionSelection().ids, QStringList { "S" });
        QCOMPARE(shell.history().entries().size(), 1);

        // Selecting it again: no change of the id, the server is taken and
        // no second history entry is recorded.
        changes.clear();
        shell.select(QStringLiteral("S"), QStringLiteral("A"));
        // The first signal argument names the field that changed. Other fields may be reported
        // here, but not the id. The const view keeps the loop from detaching the spy's list.
        for (const QList<QVariant> &change : std::as_const(changes))
            QVERIFY(change.first().value<ShellState::Field>() != ShellState::Field::selectedID);
        QCOMPARE(shell.selectedServerID(), std::optional<QString>("A"));
        QCOMPARE(shell.history().entries().size(), 1);

        // A routine replaces the session; a nil routine keeps it.
        shell.selectRoutine(RoutineKey { "A", "nightly" });
        // Session and routine exclude each other, so showing the routine has to drop the id;
        // selecting the session next drops the routine.
        QVERIFY(!shell.selectedID());
        shell.select(QStringLiteral("S"), QStringLiteral("A"));
        QVERIFY(!shell.shownRoutine());
        shell.selectRoutine(std::nullopt);
        QCOMPARE(shell.selectedID(), std::optional<QString>("S"));

        // A nil id clears both fields and keeps a shown routine.
        shell.selectRoutine(RoutineKey { "A", "nightly" });
        // The server given along with the empty id is not kept, since a server without a session
        // would be half a key.
        shell.select(std::nullopt, QStringLiteral("A"));
        QVERIFY(!shell.selectedID() && !shell.selectedServerID());
        QVERIFY(shell.shownRoutine());

        // Without any server there is no key, and nothing is recorded.
        Shell bare;
        bare.state.select(QStringLiteral("S"), std::nullopt);
        QVERIFY(!bare.state.selectedKey());
        QVERIFY(bare.state.sessionSelection().ids.isEmpty());
        QVERIFY(bare.state.history().entries().isEmpty());
    }

    void pickedKeys()
    {
        Shell s;
        ShellState &shell = s.state;
        SessionSelection selection;
        selection.server = QStringLiteral("A");
        selection.ids = { "S1", "S2" };
        const QList<SessionKey> both { { "A", "S1" }, { "A", "S2" } };

        // Select first, then set the picks: opening a session replaces the picks with that
        // session, so the other order would lose them.
        shell.select(QStringLiteral("S2"), QStringLiteral("A"));
        shell.setSessionSelection(selection);
        // The open session S2 is among the picks, so all of them count, in the order of the list.
        QCOMPARE(shell.pickedKeys(), both);
        shell.select(QStringLiteral("S3"), QStringLiteral("A"));
        shell.setSessionSelection(selection);
        // S3 is open but not among the picks, so they are disregarded and the open session stands
        // alone.
        QCOMPARE(shell.pickedKeys(), (QList<SessionKey> { SessionKey { "A", "S3" } }));
        shell.select(std::nullopt, std::nullopt);
        shell.setSessionSelection(selection);
        QVERIFY(shell.pickedKeys().isEmpty());
        // In selection mode the picks count by themselves, with no session open.
        shell.setIsSelectingSessions(true);
        QCOMPARE(shell.pickedKeys(), both);
    }

    void composerFocusOnOpen()
    {
        Shell s;
        ShellState &shell = s.state;
        // The request is made before the session is opened and has to survive the selection of
        // that same session.
        shell.requestComposerFocusOnOpen(QStringLiteral("B"));
        shell.select(QStringLiteral("B"), QStringLiteral("A"));
        // Asking for a different session is answered with false and leaves the request for B in
        // place.
        QVERIFY(!shell.takeComposerFocusOnOpen(QStringLiteral("C")));
        QCOMPARE(shell.pendingComposerFocus(), std::optional<QString>("B"));
        // The sheet only postpones the focus: the request is refused while it is up and can still
        // be taken once it closes.
        shell.setIsNewSessionSheetUp(true);
        QVERIFY(!shell.takeComposerFocusOnOpen(QStringLiteral("B")));
        shell.setIsNewSessionSheetUp(false);
        // Taking the request also uses it up, so the composer is focused once per request.
        QVERIFY(shell.takeComposerFocusOnOpen(QStringLiteral("B")));
        QVERIFY(!shell.pendingComposerFocus());
        // Selecting another session drops a request for a third one.
        shell.requestComposerFocusOnOpen(QStringLiteral("C"));
        shell.select(QStringLiteral("D"), QStringLiteral("A"));
        QVERIFY(!shell.pendingComposerFocus());
    }

    // Where the run panel goes and which panes show beside it. With chat and
    // board chosen side by side the session column keeps room for both: the
    // panel narrows, then floats over the panes (its column 0) rather than
    // drop the chat; with one pane chosen it keeps 341 points, and choosing
    // both panes stays on offer wherever they fit without the panel.
    void paneGeometry_data()
    {
        // The first five columns are the input and the last three the expected result. A panel
        // column of 0 means either that no run is open or that the panel floats over the panes.
        QTest::addColumn<double>("detailWidth");
        QTest::addColumn<bool>("runOpen");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("narrow");
        QTest::addColumn<bool>("boardOff");
        QTest::addColumn<double>("column");
        QTest::addColumn<PaneMode>("shown");
        QTest::addColumn<bool>("fits"); // both panes, whatever is chosen
        // 600 points are enough for both panes, so a width of 1000 shows the split easily.
        QTest::newRow("1000") << 1000.0 << false << true << false << false << 0.0 << PaneMode::both << true;
        QTest::newRow("unmeasured with a run")
            << 0.0 << true << true << false << false << 471.0 << PaneMode::both << true;
        // Both panes keep 600, and 1071 - 600 = 471 is the widest the panel gets.
        QTest::newRow("1071 with a run") << 1071.0 << true << true << false << false << 471.0 << PaneMode::both << true;
        QTest::newRow("1000 with a run") << 1000.0 << true << true << false << false << 400.0 << PaneMode::both << true;
        // 921 - 600 = 321 is the narrowest column. One point less, at 920, and the panel floats
        // instead.
        QTest::newRow("921 with a run") << 921.0 << true << true << false << false << 321.0 << PaneMode::both << true;
        QTest::newRow("939 with a run (1180 of window)")
            << 939.0 << true << true << false << false << 339.0 << PaneMode::both << true;
        QTest::newRow("920 with a run") << 920.0 << true << true << false << false << 0.0 << PaneMode::both << true;
        // The panel floats although 360 points would remain beside a single pane: a chosen split
        // is not given up for the panel.
        QTest::newRow("700 with a run") << 700.0 << true << true << false << false << 0.0 << PaneMode::both << true;
        QTest::newRow("600 with a run") << 600.0 << true << true << false << false << 0.0 << PaneMode::both << true;
        // With one pane the panel could take 900 - 340 = 560, which is cut to 471.
        QTest::newRow("one pane, 900 with a run")
            << 900.0 << true << false << false << false << 471.0 << PaneMode::board << true;
        // 700 - 340 = 360 lies between the limits and is used as it is.
        QTest::newRow("one pane, 700 with a run")
            << 700.0 << true << false << false << false << 360.0 << PaneMode::board << true;
        // 661 - 340 = 321 just reaches the narrowest column; 660 in the next row does not.
        QTest::newRow("one pane, 661 with a run")
            << 661.0 << true << false << false << false << 321.0 << PaneMode::board << true;
        QTest::newRow("one pane, 660 with a run")
            << 660.0 << true << false << false << false << 0.0 << PaneMode::board << true;
        // One point short of 600, so the split falls back to the board alone. Beside it 599 - 340
        // = 259 is too little for a column, and the panel floats.
        QTest::newRow("599 with a run") << 599.0 << true << true << false << false << 0.0 << PaneMode::board << false;
        // A narrow window rules out the split at any width, which leaves one pane and room for the
        // full panel column.
        QTest::newRow("narrow with a run")
            << 1000.0 << true << true << true << false << 471.0 << PaneMode::board << false;
        // Without a board the split shows the chat alone, and the panel is measured against one
        // pane. The last column stays true because it depends on the width and the narrow flag,
        // not on the board.
        QTest::newRow("board off with a run")
            << 1000.0 << true << true << false << true << 471.0 << PaneMode::chat << true;
        QTest::newRow("narrow") << 1000.0 << false << true << true << false << 0.0 << PaneMode::board << false;
        QTest::newRow("599") << 599.0 << false << true << false << false << 0.0 << PaneMode::board << false;
        QTest::newRow("board off") << 1000.0 << false << true << false << true << 0.0 << PaneMode::chat << true;
    }
    void paneGeometry()
    {
        QFETCH(double, detailWidth);
        QFETCH(bool, runOpen);
        QFETCH(bool, split);
        QFETCH(bool, narrow);
        QFETCH(bool, boardOff);
        QFETCH(double, column);
        QFETCH(PaneMode, shown);
        QFETCH(bool, fits);
        Shell s;
        ShellState &shell = s.state;
        // A session is opened first, because the pane choice read and written below belongs to the
        // selected session.
        shell.select(QStringLiteral("S"), QStringLiteral("A"));
        shell.setDetailWidth(detailWidth);
        shell.setIsWindowNarrow(narrow);
        shell.setIsBoardOff(boardOff);
        // An open run is known by its id alone here; the geometry needs no data about the run
        // itself.
        if (runOpen)
            shell.subagents().setOpenRunID(QStringLiteral("run"));
        // Guards the table: its split rows rely on the standard choice showing both panes, so a
        // changed standard fails here and not in the numbers.
        QCOMPARE(shell.paneChoice(), PaneChoice::standard());
        // Only rows with one pane write a choice, since the standard one already has the split.
        if (!split)
            shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        QCOMPARE(shell.runPanelColumnWidth(), column);
        QCOMPARE(shell.shownPaneMode(), shown);
        // Split View stays on offer with a run open: beside both panes the panel yields.
        QCOMPARE(shell.fitsBothPanes(), fits);
    }

    void paneChoiceAndHistory()
    {
        Shell s;
        ShellState &shell = s.state;
        shell.select(QStringLiteral("S"), QStringLiteral("A"));
        // The standard choice is the board with a split. The toggle turns it into the chat alone,
        // so it ends the split as well as changing the pane.
        shell.togglePane();
        QCOMPARE(shell.paneChoice(), (PaneChoice { PaneMode::chat, false }));
        shell.togglePane();
        QCOMPARE(shell.paneChoice(), (PaneChoice { PaneMode::board, false }));
        // Each write records the pane; the same entry twice adds nothing.
        shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        // One entry comes from opening the session and one from each toggle. The repeated write of
        // the board matches the last entry and adds none.
        QCOMPARE(shell.history().entries().size(), 3);
        QCOMPARE(shell.history().entries().last().pane, PaneMode::board);

        // Back over a deleted middle entry.
        NavigationHistory history;
        // Three entries, with the current one at C, the last recorded.
        for (const char *id : { "A", "B", "C" })
            history.record({ { "srv", id }, PaneMode::chat });
        // The history does not know which sessions still exist, so each step asks this callback.
        const auto exists = [](const SessionKey &key) { return key.session != QLatin1String("B"); };
        // B is gone, but A behind it still counts as a place to go back to.
        QVERIFY(history.canStep(NavigationDirection::back, exists));
        QCOMPARE(history.step(NavigationDirection::back, exists)->key.session, QStringLiteral("A"));
        // Stepping over B took it out of the list: A and C remain, and the index points at A.
        QCOMPARE(history.entries().size(), 2);
        QCOMPARE(history.currentIndex(), std::optional<qsizetype>(0));
        QVERIFY(!history.canStep(NavigationDirection::back, exists));
        // A new entry after stepping back drops the forward ones.
        history.record({ { "srv", "D" }, PaneMode::both });
        QCOMPARE(history.entries().size(), 2);
        QVERIFY(!history.canStep(NavigationDirection::forward, exists));
    }

    void historyLimitsAndEnds()
    {
        NavigationHistory history;
        const auto all = [](const SessionKey &) { return true; };
        // One entry more than the limit, which pushes out the oldest, "1".
        for (int i = 1; i <= 101; ++i)
            history.record({ { "srv", QString::number(i) }, PaneMode::chat });
        QCOMPARE(history.entries().size(), NavigationHistory::kLimit);
        QCOMPARE(history.entries().first().key.session, QStringLiteral("2"));
        // Forward at the last entry and back at the first return nothing and stay put.
        QVERIFY(!history.step(NavigationDirection::forward, all));
        QCOMPARE(history.currentIndex(), std::optional<qsizetype>(99));
        std::optional<NavigationEntry> last;
        // Walks back until step() returns nothing. The loop would not end if the first entry were
        // returned again and again.
        while (const auto entry = history.step(NavigationDirection::back, all))
            last = entry;
        QCOMPARE(last->key.session, QStringLiteral("2"));
        QCOMPARE(history.currentIndex(), std::optional<qsizetype>(0));
        QVERIFY(!history.step(NavigationDirection::back, all));
        QCOMPARE(history.entries().size(), NavigationHistory::kLimit); // stepping adds nothing

        // Forward over deleted entries removes them; the way back does not meet them.
        NavigationHistory small;
        for (const char *id : { "A", "B", "C", "D" })
            small.record({ { "srv", id }, PaneMode::chat });
        // Three steps back from D put the index at A, with B, C and D ahead.
        small.step(NavigationDirection::back, all);
        small.step(NavigationDirection::back, all);
        small.step(NavigationDirection::back, all);
        const auto notBC
            = [](const SessionKey &k) { return k.session != QLatin1String("B") && k.session != QLatin1String("C"); };
        // B and C are removed on the way, so D moves from index 3 to 1.
        QCOMPARE(small.step(NavigationDirection::forward, notBC)->key.session, QStringLiteral("D"));
        QCOMPARE(small.entries().size(), 2);
        QCOMPARE(small.currentIndex(), std::optional<qsizetype>(1));
        // The callback now claims that every session exists. Getting A, and not C, shows that the
        // entries were removed and not merely skipped.
        QCOMPARE(small.step(NavigationDirection::back, all)->key.session, QStringLiteral("A"));
        // Nothing that exists ahead: the removals stay, the index does not move.
        small.record({ { "srv", "E" }, PaneMode::chat });
        small.record({ { "srv", "F" }, PaneMode::chat });
        small.step(NavigationDirection::back, all);
        small.step(NavigationDirection::back, all);
        const auto onlyA = [](const SessionKey &k) { return k.session == QLatin1String("A"); };
        // The step fails, yet E and F are gone afterwards and only A is left.
        QVERIFY(!small.step(NavigationDirection::forward, onlyA));
        QCOMPARE(small.entries().size(), 1);
        QCOMPARE(small.currentIndex(), std::optional<qsizetype>(0));
    }

    void focusZones()
    {
        StoreFixture f;
        Shell s;
        ShellState &shell = s.state;
        AppStore &store = *f.store;
        // With no session selected there is nothing to focus beyond the list of sessions.
        QCOMPARE(shell.availableZones(store), QList<FocusZone> { FocusZone::sidebar });
        shell.focusZone(FocusZone::chat, store);
        // A zone that is not available is ignored: the request counter stays at 0 and no focus is
        // asked for.
        QCOMPARE(shell.chatFocusRequest(), 0);

        // A session the store does not know keeps its board zone.
        shell.select(QStringLiteral("S"), QStringLiteral("srv"));
        QCOMPARE(shell.availableZones(store),
            (QList<FocusZone> { FocusZone::sidebar, FocusZone::chat, FocusZone::board, FocusZone::composer }));
        SessionInfo info = sampleInfo(QStringLiteral("S"));
        info.boardOff = true;
        // Whether the board is off is read from the store's session info, so updating that info is
        // enough to change the zones.
        store.upsert(info);
        QCOMPARE(shell.availableZones(store),
            (QList<FocusZone> { FocusZone::sidebar, FocusZone::chat, FocusZone::composer }));

        // The chat while only the board shows: chat alone, recorded.
        info.boardOff = false;
        store.upsert(info);
        // Written before the history is counted, because this choice adds an entry of its own.
        shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        const qsizetype recorded = shell.history().entries().size();
        shell.focusZone(FocusZone::chat, store);
        // The chat has to be shown before it can take focus, so the pane changes along with the
        // request.
        QCOMPARE(shell.paneChoice(), (PaneChoice { PaneMode::chat, false }));
        QCOMPARE(shell.history().entries().size(), recorded + 1);
        QCOMPARE(shell.chatFocusRequest(), 1);
        QVERIFY(shell.focusRingsFromKeyboard());

        // Twice to the sidebar: both counters move by two.
        shell.focusZone(FocusZone::sidebar, store);
        shell.focusZone(FocusZone::sidebar, store);
        QCOMPARE(shell.sidebarShowRequest(), 2);
        QCOMPARE(shell.sessionListFocusRequest(), 2);

        // The composer takes the focus after the current event.
        SessionState &state = store.state(QStringLiteral("S"));
        // Counted before the request, to tell the delayed call from one made at once.
        const qint64 before = state.editorFocusRequest();
        shell.focusZone(FocusZone::composer, store);
        QCOMPARE(state.editorFocusRequest(), before);
        // Advancing by 0 runs what is already due without letting any time pass. Until then the
        // composer has not been asked.
        s.clock.advance(0);
        QCOMPARE(state.editorFocusRequest(), before + 1);
    }

    void focusedZonePriority()
    {
        StoreFixture f;
        Shell s;
        ShellState &shell = s.state;
        AppStore &store = *f.store;
        shell.select(QStringLiteral("S"), QStringLiteral("srv"));
        // An open session alone gives no zone; something in it has to hold the focus.
        QCOMPARE(shell.focusedZone(store), std::nullopt);
        // The flags are set one after another and not cleared, so each new zone has to win over
        // those before it: composer, then chat, then board, then sidebar.
        shell.setIsComposerFocused(true);
        QCOMPARE(shell.focusedZone(store), std::optional(FocusZone::composer));
        shell.setIsChatFocused(true);
        QCOMPARE(shell.focusedZone(store), std::optional(FocusZone::chat));
        // Board focus is not a flag of the shell. It is held by the board keys together with the
        // session state it belongs to.
        shell.boardKeys().focus(store.state(QStringLiteral("S")), BoardFocusTarget::block(1));
        QCOMPARE(shell.focusedZone(store), std::optional(FocusZone::board));
        shell.setIsSessionListFocused(true);
        QCOMPARE(shell.focusedZone(store), std::optional(FocusZone::sidebar));
        // Board focus on another session's state does not count.
        shell.setIsSessionListFocused(false);
        shell.boardKeys().focus(store.state(QStringLiteral("other")), BoardFocusTarget::block(1));
        // The board drops out because its focus now lies in "other", and the chat, whose flag is
        // still set, is next in rank.
        QCOMPARE(shell.focusedZone(store), std::optional(FocusZone::chat));
    }

    void titleSearchDebounce()
    {
        Shell s;
        ShellState &shell = s.state;
        // Setting the text does not start the delay; updateSessionSearch() does. No store is
        // passed, as a title search does not need one here.
        shell.setSidebarQuery(QStringLiteral("ab"));
        shell.updateSessionSearch(nullptr);
        s.clock.advance(200);
        shell.setSidebarQuery(QStringLiteral("abc"));
        shell.updateSessionSearch(nullptr);
        s.clock.advance(200);
        // 400 ms have gone by since "ab" but only 200 since "abc". The second update restarted the
        // delay, so neither text has been applied.
        QCOMPARE(shell.sidebarTitleQuery(), QString());
        s.clock.advance(100);
        QCOMPARE(shell.sidebarTitleQuery(), QStringLiteral("abc"));

        // Back to the applied text before the delay ends keeps it.
        shell.setSidebarQuery(QStringLiteral("abcd"));
        shell.updateSessionSearch(nullptr);
        shell.setSidebarQuery(QStringLiteral("abc"));
        shell.updateSessionSearch(nullptr);
        s.clock.advance(1000);
        QCOMPARE(shell.appliedSidebarQuery(), QStringLiteral("abc"));

        // Clearing removes the filter at once.
        shell.setSidebarQuery(QString());
        // Neither an update nor the clock is needed here, so an emptied field shows the whole list
        // without a pause.
        QCOMPARE(shell.sidebarTitleQuery(), QString());

        // Conversations: no title filter; back to titles, a commit applies at once.
        shell.setSidebarQuery(QStringLiteral("xyz"));
        shell.setSidebarSearchScope(SidebarSearchScope::conversations);
        shell.updateSessionSearch(nullptr);
        s.clock.advance(1000);
        // The full delay has passed, and the text still does not filter titles, because the scope
        // is conversations.
        QCOMPARE(shell.sidebarTitleQuery(), QString());
        shell.setSidebarSearchScope(SidebarSearchScope::titles);
        // The clock is not advanced after the scope changes back, so the text can only have been
        // applied by the commit.
        shell.commitSidebarTitleQuery();
        QCOMPARE(shell.sidebarTitleQuery(), QStringLiteral("xyz"));
    }

    void sheetRequests()
    {
        Shell s;
        ShellState &shell = s.state;
        shell.setShowsSettings(true);
        // Quick open does not come up over the settings sheet; the toggle is dropped, not kept for
        // later.
        shell.toggleQuickOpen();
        QVERIFY(!shell.showsQuickOpen());
        shell.setShowsSettings(false);
        // Left over from an earlier use. Opening has to start at the first row again, or the old
        // position could point past a shorter list.
        shell.setQuickOpenSelection(4);
        shell.toggleQuickOpen();
        QVERIFY(shell.showsQuickOpen());
        QCOMPARE(shell.quickOpenSelection(), 0);
        // The palette hides even while another sheet is asked for.
        shell.setShowsShortcuts(true);
        // A sheet that is up blocks opening but not closing, otherwise the palette could get stuck
        // on the screen.
        shell.toggleQuickOpen();
        QVERIFY(!shell.showsQuickOpen());

        // Asking for the new-session sheet clears its choices once.
        shell.setShowsNewSession(true);
        // Asking for the sheet already marks it as up, the same mark that holds back the composer
        // focus.
        QVERIFY(shell.isNewSessionSheetUp());
        const FolderEntry folder { QStringLiteral("/p"), QStringLiteral("p"), true };
        shell.setNewSessionFolder(folder);
        // The model is set after the folder, because a change of folder clears it.
        shell.setNewSessionModel(QStringLiteral("opus"));
        // The sheet is already up, so this repeated request has to leave the folder and the model
        // alone. The same folder set again keeps the model too.
        shell.setShowsNewSession(true);
        shell.setNewSessionFolder(folder);
        QCOMPARE(shell.newSessionModel(), std::optional<QString>("opus"));
        shell.setNewSessionFolder(FolderEntry { QStringLiteral("/q"), QStringLiteral("q"), false });
        // Another folder drops the model that was chosen for the previous one.
        QVERIFY(!shell.newSessionModel());

        QSignalSpy spy(&shell, &ShellState::changed);
        // Nothing was loading under this key before, and the call still notifies once.
        shell.setNewSessionLoading(QStringLiteral("k"), false);
        QCOMPARE(spy.count(), 1);

        shell.openCompactSheet(QStringLiteral("S"), CompactAction::copy, QString());
        // The id is copied out, since the next call puts another sheet in the place of this one.
        const QUuid first = shell.compactSheet()->id();
        shell.openCompactSheet(QStringLiteral("S"), CompactAction::continueInNewSession, QStringLiteral("focus"));
        // A new id marks a new sheet even for the same session, so the action and text of the
        // first request are not carried over.
        QVERIFY(shell.compactSheet()->id() != first);
        QCOMPARE(shell.compactSheet()->action(), CompactAction::continueInNewSession);
        // Neither call names a model, so this is the one a new sheet starts with.
        QCOMPARE(shell.compactSheet()->model(), QStringLiteral("sonnet"));
    }
};

HALVERY_TEST(ShellStateTest);

#include "tst_shellstate.moc"

/*
 * Drives the board pane and its parts from session state and checks what they show, which frames
 * they report, where the keyboard focus goes and what is sent to the server. Each test that needs
 * a session builds a fixture with an online store and one session, sets sample boards on that
 * session's state and reads the widgets back; messages are read from the scripted source. Tests of
 * painted rows install the element kinds first and uninstall them on leaving, since that
 * registration outlives a single test. List rows and frames settle over turns of the event loop,
 * so events are processed before geometry is read. The last tests render whole panes to image
 * files and check them for clipped text.
 */
#include "ui/board/pane/BoardPane.h"
#include "BoardListSamples.h"
#include "platform/DesktopColorScheme.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/ColumnFrames.h"
#include "support/RenderChecks.h"
#include "support/ScopedLook.h"
#include "support/TestMain.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/cards/ThreadCard.h"
#include "ui/board/cards/ThreadFollowUpEditor.h"
#include "ui/board/cards/ThreadViewStates.h"
#include "ui/board/cards/TldrStrip.h"
#include "ui/board/list/BoardListPane.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/board/pane/BoardElidedText.h"
#include "ui/board/pane/BoardSnapshotStrip.h"
#include "ui/board/pane/BoardSnapshotText.h"
#include "ui/board/pane/BoardTopRow.h"
#include "ui/board/pane/BoardTopRowButton.h"
#include "ui/board/pane/BtwInputSlot.h"
#include "ui/board/pane/EmptyBoard.h"
#include "ui/board/pane/MalformedBoard.h"
#include "ui/board/pane/ProgressFold.h"
#include "ui/board/pane/ProgressTodos.h"
#include "ui/board/picks/PassageQuestionHost.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/SideChip.h"
#include "ui/markdown/ChatMarkdownBody.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/markdown/MarkdownTextView.h"
#include "ui/markdown/TextLayoutStack.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QImage>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

// The macro has to stand in the global namespace, hence the qualified name. It lets the rows of
// `btwSubmits_data` carry an optional, with nullopt for "nothing to submit".
Q_DECLARE_METATYPE(std::optional<halvery::BtwSubmit>)

namespace {

// The id also appears inside literals further down, such as the preference key "boardTodosOpen.s",
// so a change here has to be made there too.
const QString kID = QStringLiteral("s");

// `shell` keeps the addresses of `memory` and `paneClock`, so both are declared before it and
// outlive it. `paneClock` serves the shell and the panes; the inherited `clock` is another one,
// and it is the one advanced when a test waits for the store's seen delay.
struct BoardPaneFixture : StoreFixture
{
    VirtualClock paneClock;
    PaneModeMemory memory;
    ShellState shell { &memory, ShellState::kTitleSearchDebounceMs, &paneClock };
    BoardRegistry registry;

    // The order matters: the store runs and is online before the session list arrives, and the
    // drain lets the store take that list in. After this the store knows session "s", so state set
    // on it belongs to a listed session.
    BoardPaneFixture()
    {
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo(kID) } } });
        drain();
    }
    SessionState &state() { return store->state(kID); }
};

BoardView contentBoard(int blockCount = 4)
{
    QStringList lines { QStringLiteral("Status: reading the pane") };
    BoardView b;
    b.progress = QStringLiteral("Reading the board pane and its top row");
    for (int i = 0; i < blockCount; ++i) {
        const qint64 line = lines.size();
        const QString text = QStringLiteral("Step %1: the pane shows its top row, a divider and the content; the "
                                            "list below keeps its rows while the session writes.")
                                 .arg(i);
        lines << text << QString();
        b.blocks.append(paragraphBlock(text, line));
    }
    b.text = lines.join(QLatin1Char('\n'));
    b.changedLines = { 1 };
    BoardExtras extras;
    extras.canBtw = true;
    extras.canTldr = true;
    b.extras = extras;
    // Going back is possible, going forward is not, and there is a notice to show;
    // `topRowEnablement` relies on all three.
    b.undo = BoardUndo { true, false, QStringLiteral("Removed the second block") };
    return b;
}

// A past state of the board, 2 of 5, that cannot be applied. The time is in milliseconds:
// 3,723,000 is 1 h 2 min 3 s after the epoch and reads 01:02 in UTC. The undo notice is empty,
// unlike that of `contentBoard`.
BoardView snapshotBoard()
{
    BoardView b = contentBoard();
    b.snapshot = BoardSnapshotState { 2, 5, QStringLiteral("Claude's turn"), 3'723'000, false };
    b.undo = BoardUndo { true, true, QString() };
    return b;
}

// The board keeps its two blocks and its extras next to the problems. That is on purpose for the
// checks below: the problems have to win over content that is there.
BoardView malformedBoard()
{
    BoardView b = contentBoard(2);
    b.problems = { QStringLiteral("Line 3: a pick without an answer"), QStringLiteral("Line 9: an unclosed fence") };
    return b;
}

// Compares every third pixel of every third row with the top left one and stops at the first that
// differs. A plain image gives false. It tells only that something was drawn, and a mark one pixel
// wide can fall between the samples. The image must not be empty, as pixel (0, 0) is read first.
bool paneHasContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

// The slots share one process, so whatever a test changes outside its own objects (installed
// element kinds, thread view states, the shared preferences) it has to reset or restore itself.
class BoardPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void bodyChoice_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("body");
        using B = BoardPane::Body;
        // kind: 0 none, 1 problems with blocks, 2 progress only, 3 tidy only, 4 btw only, 5 tl;dr only,
        // 6 empty progress, 7 earlier files only
        QTest::newRow("problems win over blocks") << 1 << true << int(B::malformed);
        // From here on each row sets a single thing on an otherwise default board, so the expected
        // body is owed to that thing alone.
        QTest::newRow("progress alone is content") << 2 << true << int(B::content);
        QTest::newRow("tidying alone is nothing") << 3 << true << int(B::empty);
        QTest::newRow("btw is content") << 4 << true << int(B::content);
        QTest::newRow("tl;dr is content") << 5 << true << int(B::content);
        QTest::newRow("an empty progress is nothing") << 6 << true << int(B::empty);
        QTest::newRow("earlier files are content") << 7 << true << int(B::content);
        // The loaded flag matters in the two rows without a board: the same missing board means
        // loading before the session has answered and empty afterwards.
        QTest::newRow("no board, not loaded") << 0 << false << int(B::loading);
        QTest::newRow("no board, loaded") << 0 << true << int(B::empty);
    }
    // `bodyFor` is asked directly, without a pane. Kind 0 leaves the optional empty, kind 1 takes
    // the malformed sample and higher kinds start from a default board, so the switch may
    // dereference `board` in cases 2 to 7 and does nothing for the others. The enum is compared as
    // int because the column holds an int.
    void bodyChoice()
    {
        QFETCH(int, kind);
        QFETCH(bool, loaded);
        QFETCH(int, body);
        std::optional<BoardView> board;
        if (kind == 1)
            board = malformedBoard();
        else if (kind > 1)
            board = BoardView {};
        BoardExtras extras;
        switch (kind) {
        case 2:
            board->progress = QStringLiteral("building");
            break;
        case 3:
            extras.canTidy = true;
            board->extras = extras;
            break;
        case 4:
            extras.canBtw = true;
            board->extras = extras;
            break;
        case 5:
            extras.canTldr = true;
            board->extras = extras;
            break;
        case 6:
            board->progress = QString();
            break;
        case 7:
            board->earlierFiles = { ChangedFileView { QStringLiteral("/a.cpp"), 1, 0, {} } };
            break;
        default:
            break;
        }
        QCOMPARE(int(BoardPane::bodyFor(board, loaded)), body);
    }

    // The pane follows the session: spinner, then the board; the caption exactly while cached.
    void paneFollowsTheSession()
    {
        BoardPaneFixture f;
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 500);
        pane.show();
        QCOMPARE(pane.body(), BoardPane::Body::loading);
        // `isVisibleTo` asks whether the widget would show with the pane, whatever the state of
        // the window, so these checks need no wait for the window to be exposed.
        QVERIFY(!pane.savedCopy()->isVisibleTo(&pane));
        // Set while the body is still loading: the caption depends on the cached time alone and
        // not on which body is shown. It is checked again under the content body and goes when the
        // time is cleared.
        f.state().setCachedAt(1'700'000'000'000.0);
        QVERIFY(pane.savedCopy()->isVisibleTo(&pane));
        QVERIFY(pane.savedCopy()->geometry().top() > pane.topRow()->geometry().bottom());
        // Loaded but with no board set, which turns the spinner into the empty body.
        f.state().setIsBoardLoaded(true);
        QCOMPARE(pane.body(), BoardPane::Body::empty);
        QVERIFY(pane.empty()->isVisibleTo(&pane));
        f.state().setBoard(malformedBoard());
        QCOMPARE(pane.body(), BoardPane::Body::malformed);
        QCOMPARE(pane.malformed()->problemTexts(), malformedBoard().problems);
        // The raw text starts folded away; the toggle shows it, and it is the board's text
        // unaltered.
        QVERIFY(!pane.malformed()->rawText()->isVisibleTo(&pane));
        pane.malformed()->rawToggle()->click();
        QVERIFY(pane.malformed()->rawText()->isVisibleTo(&pane));
        QCOMPARE(pane.malformed()->rawText()->text(), malformedBoard().text);
        f.state().setBoard(contentBoard());
        QCOMPARE(pane.body(), BoardPane::Body::content);
        QVERIFY(pane.savedCopy()->isVisibleTo(&pane));
        QCOMPARE(pane.progressLines(), QStringList { QStringLiteral("Reading the board pane and its top row") });
        // The body changes as soon as the board is set, but the list's entries are read after a
        // turn of the event loop.
        QApplication::processEvents();
        QVERIFY(!pane.listPane()->list()->entries().isEmpty());
        f.state().setCachedAt(std::nullopt);
        QVERIFY(!pane.savedCopy()->isVisibleTo(&pane));
    }

    // A swipe's held board is what the top row and the list show until the hold ends.
    void heldBoardIsShown()
    {
        BoardPaneFixture f;
        f.state().setBoard(contentBoard(2));
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 500);
        pane.show();
        QApplication::processEvents();
        // The hold starts while both boards are still equal. Then the session's board becomes
        // malformed underneath it: the pane must keep the held content, with as many entries as
        // the held board builds. Ending the hold makes the pane take up the session's current
        // board without a further change of state.
        f.registry.swipeHold().begin(kID, contentBoard(2));
        f.state().setBoard(malformedBoard());
        QCOMPARE(pane.body(), BoardPane::Body::content);
        QCOMPARE(pane.listPane()->list()->entries().size(), BoardListEntries::build(contentBoard(2)).size());
        f.registry.swipeHold().end(kID);
        QCOMPARE(pane.body(), BoardPane::Body::malformed);
    }

    // The content follows the session's scroll requests once per serial, and a snapshot board draws read-only.
    void contentFollowsRequests()
    {
        BoardPaneFixture f;
        // Thirty blocks in a pane 400 high, so there is enough to scroll for the comparison with a
        // whole container height below.
        f.state().setBoard(contentBoard(30));
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(500, 400);
        pane.show();
        QApplication::processEvents();
        BoardTableList *list = pane.listPane()->list();
        QVERIFY(list->environment());
        QVERIFY(!list->environment()->draw.isReadOnly);
        f.state().setBoardScrollRequest(BoardScrollRequest { BoardScrollRequest::Target::bottom, 1 });
        // Measured heights replace the estimates over a few turns; the scroll settles with them.
        for (int turn = 0; turn < 8; ++turn)
            QApplication::processEvents();
        const ChatScroll::Geometry bottom = list->geometry();
        // More than one container height down: the request has really moved the list and not just
        // nudged it.
        QVERIFY(bottom.visibleMinY > bottom.containerHeight);
        // Scrolled away on the list itself, past the session's state. The state still names the
        // bottom as the last request, so the next one differs from it by its serial alone.
        list->scroll(BoardListScrollTarget::top());
        QApplication::processEvents();
        QCOMPARE(list->geometry().visibleMinY, 0.0);
        // The same edge asked again, with a new serial, scrolls again.
        f.state().setBoardScrollRequest(BoardScrollRequest { BoardScrollRequest::Target::bottom, 2 });
        QApplication::processEvents();
        QVERIFY(list->geometry().visibleMinY > 0);
        f.state().setBoard(snapshotBoard());
        QApplication::processEvents();
        QVERIFY(list->environment()->draw.isReadOnly);
        // The snapshot makes the list read-only while the store stays writable; the reason lies in
        // the board and not in the connection.
        QVERIFY(!f.store->isReadOnly());
    }

    // The row is made without a board first, where everything but the settings is off. The board
    // is then given to both the session's state and the row, as no pane is there to pass it on.
    // Going back is enabled and going forward is not, after the sample's undo values, and a click
    // sends one "board.undo" for this session.
    void topRowEnablement()
    {
        BoardPaneFixture f;
        BoardTopRow row(*f.store, kID);
        row.resize(600, row.sizeHint().height());
        row.show();
        QVERIFY(!row.earlierButton()->isEnabled());
        QVERIFY(!row.laterButton()->isEnabled());
        QVERIFY(row.settingsButton()->isEnabled());
        for (BoardActionCommand command : BoardActionCommands::all)
            QVERIFY(!row.commandButton(command)->isEnabled());
        const BoardView board = contentBoard();
        f.state().setBoard(board);
        row.setBoard(board);
        QVERIFY(row.earlierButton()->isEnabled());
        QVERIFY(!row.laterButton()->isEnabled());
        QVERIFY(row.commandButton(BoardActionCommand::btw)->isEnabled());
        QVERIFY(row.notice()->isVisibleTo(&row));
        QCOMPARE(row.notice()->text(), QStringLiteral("Removed the second block"));
        row.earlierButton()->click();
        QCOMPARE(f.source.sentTypes(), QStringList { "board.undo" });
        QCOMPARE(f.source.sentOf<AppToServer::BoardUndo>().first().id, kID);
        // The buttons follow the loss of the connection on their own, with no new board set.
        f.goOffline();
        QVERIFY(!row.earlierButton()->isEnabled());
        for (BoardActionCommand command : BoardActionCommands::all)
            QVERIFY(!row.commandButton(command)->isEnabled());
        // A click that still reaches it sends nothing.
        Q_EMIT row.earlierButton()->clicked();
        QCOMPARE(f.source.sent.size(), 1);
    }

    void topRowSizes()
    {
        BoardPaneFixture f;
        BoardTopRow row(*f.store, kID);
        QCOMPARE(row.earlierButton()->sizeHint(), QSize(24, 24));
        QCOMPARE(row.settingsButton()->sizeHint(), QSize(24, 24));
        BoardTopRowButton *tidy = row.commandButton(BoardActionCommand::tidy);
        const QFontMetricsF fm(appFont(TextStyle::callout));
        QCOMPARE(tidy->sizeHint().height(), 24);
        // The fixed parts add up to 4 + 14 + 4 + 4 = 26, and the sum with the label is rounded up:
        // a label 60.3 wide asks for 87. Rounding down would leave the label a fraction short and
        // cut it.
        QCOMPARE(tidy->sizeHint().width(), int(std::ceil(4 + 14 + 4 + fm.horizontalAdvance(QStringLiteral("Tidy board")) + 4)));
        // An empty notice takes no room; a long one is cut before any button moves.
        BoardView board = contentBoard();
        board.undo->notice = QString();
        row.setBoard(board);
        row.resize(420, row.sizeHint().height());
        row.show();
        QVERIFY(!row.notice()->isVisibleTo(&row));
        board.undo->notice = QStringLiteral("A notice far longer than the row could ever hold on one line of caption text");
        row.setBoard(board);
        QVERIFY(row.notice()->isVisibleTo(&row));
        // The text shown differs from the full notice, so it was shortened; the two checks below
        // make sure the settings button stays inside the row and the notice ends before it.
        QVERIFY(row.notice()->shownText() != board.undo->notice);
        QCOMPARE(row.settingsButton()->geometry().right() < 420, true);
        QVERIFY(row.notice()->geometry().right() <= row.settingsButton()->geometry().left());
    }

    // The side-question input closes when the board stops offering side questions, never on the first board.
    void btwInputClosesWhenSideQuestionsGo()
    {
        BoardPaneFixture f;
        BoardView noBtw = contentBoard();
        noBtw.extras->canBtw = false;
        // Opened before the row exists, so the first `setBoard` meets an open input and a board
        // without side questions. Nothing was offered before, so nothing has stopped, and the
        // input stays open. It closes on the step from a board that offers them to one that does
        // not.
        f.state().setIsBtwInputOpen(true);
        BoardTopRow row(*f.store, kID);
        row.setBoard(noBtw);
        QVERIFY(f.state().isBtwInputOpen());
        row.setBoard(contentBoard());
        QVERIFY(f.state().isBtwInputOpen());
        // The malformed sample still has `canBtw` set in its extras, yet the input closes: a board
        // with problems offers no side questions.
        row.setBoard(malformedBoard());
        QVERIFY(!f.state().isBtwInputOpen());
        row.setBoard(contentBoard());
        f.state().setIsBtwInputOpen(true);
        // No board at all counts as not offering them either.
        row.setBoard(std::nullopt);
        QVERIFY(!f.state().isBtwInputOpen());
    }

    // The side-question input shows while it is open and the board allows side
    // questions; Return sends the trimmed question and closes it, white space
    // only just closes it, Escape closes it, and a read-only store keeps the text.
    void btwInputSendsAndCloses()
    {
        BoardPaneFixture f;
        f.state().setBoard(contentBoard());
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 480);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        BtwInputSlot *slot = pane.btwSlot();
        QVERIFY(!slot->isVisibleTo(&pane));
        f.state().setIsBtwInputOpen(true);
        QVERIFY(slot->isVisibleTo(&pane));
        QLineEdit *field = slot->field();
        QCOMPARE(field->placeholderText(), QStringLiteral("side question to a fork of the session"));

        // White space alone counts as nothing to ask: Return closes the row, and no message goes
        // out.
        QTest::keyClicks(field, QStringLiteral("   "));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(!f.state().isBtwInputOpen());
        QVERIFY(!slot->isVisibleTo(&pane));
        QVERIFY(f.source.sentOf<AppToServer::BoardInput>().isEmpty());

        f.state().setIsBtwInputOpen(true);
        QTest::keyClicks(field, QStringLiteral("  why is the list slow?  "));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(f.source.sentOf<AppToServer::BoardInput>().size(), 1);
        // The same key is expected from `BtwSubmit::of` in `btwSubmits`. The text arrives without
        // the spaces typed around it.
        QCOMPARE(f.source.sentOf<AppToServer::BoardInput>().first().key, QStringLiteral("btw-input"));
        QCOMPARE(f.source.sentOf<AppToServer::BoardInput>().first().text, QStringLiteral("why is the list slow?"));
        QVERIFY(!f.state().isBtwInputOpen());
        QVERIFY(field->text().isEmpty());

        f.state().setIsBtwInputOpen(true);
        QTest::keyClicks(field, QStringLiteral("never sent"));
        QTest::keyClick(field, Qt::Key_Escape);
        QVERIFY(!f.state().isBtwInputOpen());
        // The field is emptied on Escape as well as after sending, so the next question does not
        // start with an old one.
        QVERIFY(field->text().isEmpty());

        // A board without side questions hides an open input.
        BoardView noBtw = contentBoard();
        noBtw.extras->canBtw = false;
        f.state().setBoard(noBtw);
        // The flag is set after the board, since the change to a board without side questions
        // would close an input that was open. The flag now says open while the row stays hidden:
        // both the flag and the board decide.
        f.state().setIsBtwInputOpen(true);
        QVERIFY(!slot->isVisibleTo(&pane));

        f.state().setBoard(contentBoard());
        // With the content board back, the input still marked open can be typed in. Offline,
        // Return neither sends, clears nor closes, so the question is not lost; the count is still
        // the one message sent earlier.
        f.goOffline();
        QVERIFY(!slot->closeButton()->isEnabled());
        QTest::keyClicks(field, QStringLiteral("kept"));
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(field->text(), QStringLiteral("kept"));
        QVERIFY(f.state().isBtwInputOpen());
        QCOMPARE(f.source.sentOf<AppToServer::BoardInput>().size(), 1);
    }

    // Typing in a field, the person opens the side-question row ("btw"), types and
    // closes it from the keyboard: the focus goes back to that field and what is
    // typed next lands there (it fell on to the next control of the window); with
    // no such field the composer is asked to take it.
    void btwInputGivesTheFocusBack_data()
    {
        QTest::addColumn<QString>("question");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("sent");
        QTest::newRow("sent") << "why is the list slow?" << int(Qt::Key_Return) << 1;
        QTest::newRow("blank") << "   " << int(Qt::Key_Return) << 0;
        QTest::newRow("escape") << "never sent" << int(Qt::Key_Escape) << 0;
    }
    // Runs the same round twice. First a text field had the focus, and it must get it back; then
    // that field is gone and a mere button had the focus, so the composer is asked instead. Which
    // key ends the question, and whether it is sent, must make no difference to where the focus
    // goes.
    void btwInputGivesTheFocusBack()
    {
        QFETCH(QString, question);
        QFETCH(int, key);
        QFETCH(int, sent);
        BoardPaneFixture f;
        f.state().setBoard(contentBoard());
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // The field typed in comes before the board in the focus chain, the
        // control after the board in the chain follows it, as the subagent strip does.
        auto *typed = new QPlainTextEdit(&window);
        auto *pane = new BoardPane(*f.store, f.shell, kID, f.registry, f.paneClock, &window);
        column->addWidget(pane, 1);
        column->addWidget(typed);
        auto *after = new QToolButton(&window);
        after->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(after);
        window.resize(600, 640);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        const auto askAndClose = [&] {
            // Opened with the pointer, as a person would. The row must take the focus by itself,
            // since the keys that follow go to whatever widget holds it.
            QTest::mouseClick(pane->topRow()->commandButton(BoardActionCommand::btw), Qt::LeftButton);
            QVERIFY(f.state().isBtwInputOpen());
            QCOMPARE(QApplication::focusWidget(), pane->btwSlot()->field());
            QTest::keyClicks(QApplication::focusWidget(), question);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
            QVERIFY(!f.state().isBtwInputOpen());
            QVERIFY(!pane->btwSlot()->isVisible());
        };
        typed->setFocus();
        QTest::keyClicks(typed, QStringLiteral("typing"));
        askAndClose();
        // Counted before the second round, which sends the question once more in the "sent" row.
        QCOMPARE(f.source.sentOf<AppToServer::BoardInput>().size(), sent);
        QCOMPARE(QApplication::focusWidget(), typed);
        // Typed into the focused widget and not into `typed` directly, so that "typing on" proves
        // where the keys really land.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" on"));
        QCOMPARE(typed->toPlainText(), QStringLiteral("typing on"));

        // Deleting the field also checks that nothing holds on to it after its end. The tool
        // button takes the focus but is no place to type, so closing the row raises the composer's
        // request counter by exactly one.
        delete typed;
        after->setFocus();
        const qint64 asked = f.state().editorFocusRequest();
        askAndClose();
        QCOMPARE(f.state().editorFocusRequest(), asked + 1);
    }

    // Escape in a thread's follow-up field or in the question field of a
    // passage gives the keyboard back to the field typed in before (the
    // passage field took it as it appeared), else to the composer.
    void sideFieldsGiveTheFocusBackOnEscape_data()
    {
        QTest::addColumn<bool>("passage");
        QTest::newRow("follow-up") << false;
        QTest::newRow("passage") << true;
    }
    // One body for two fields that appear in different ways: the follow-up field is already there
    // and is clicked, the passage field is created by a request and takes the focus itself. Both
    // are then left with Escape, once with a text field to go back to and once without.
    void sideFieldsGiveTheFocusBackOnEscape()
    {
        QFETCH(bool, passage);
        BoardBlockElement::install();
        ThreadListElement::install();
        // Made before the fixture and the window, so it runs after both are destroyed; no list is
        // left to draw with a kind that is gone.
        const auto uninstall = qScopeGuard([] {
            BoardElements::uninstall(BoardElements::kindOf<BoardListBlock>);
            BoardElements::uninstall(BoardElements::kindOf<BoardListThreads>);
        });
        // The states are kept by session id outside the fixture. A draft left by another test with
        // the same id would otherwise turn up in this follow-up field.
        ThreadViewStates::clearAll();
        BoardPaneFixture f;
        BoardView board = contentBoard(2);
        BoardThread thread;
        thread.id = QStringLiteral("t1");
        thread.title = QStringLiteral("Why does the list jump?");
        thread.canFollowUp = true;
        board.extras->threads.append(thread);
        // The first block's paragraph, as the passage menu takes it.
        const QString paragraph = board.text.split(QLatin1Char('\n')).at(1);
        f.state().setBoard(board);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        auto *pane = new BoardPane(*f.store, f.shell, kID, f.registry, f.paneClock, &window);
        column->addWidget(pane, 1);
        auto *typed = new QPlainTextEdit(&window);
        column->addWidget(typed);
        auto *after = new QToolButton(&window);
        after->setFocusPolicy(Qt::StrongFocus);
        column->addWidget(after);
        window.resize(600, 640);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // The live follow-up field is placed with the rows, so the list gets a few turns before
        // the field is looked up.
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        BoardTableList *list = pane->listPane()->list();

        const auto askAndEscape = [&] {
            QLineEdit *edit = nullptr;
            if (passage) {
                f.store->startPassageRequest(kID, PassageRequest::Kind::ask, paragraph, paragraph, std::nullopt);
                // The field appears some time after the request, so this waits for it, and then
                // for the focus, before typing. A fixed number of turns could be too few.
                QTRY_VERIFY(list->passageQuestion()->field());
                edit = list->passageQuestion()->field()->lineEdit();
                QTRY_COMPARE(QApplication::focusWidget(), edit);
            } else {
                SideQuestionField *field = ThreadFollowUpEditor::of(list->viewport(), QStringLiteral("t1"));
                QVERIFY(field);
                edit = field->lineEdit();
                QTest::mouseClick(edit, Qt::LeftButton);
                QCOMPARE(QApplication::focusWidget(), edit);
            }
            QTest::keyClicks(edit, QStringLiteral("and the menu?"));
            QTest::keyClick(edit, Qt::Key_Escape);
            // The passage card closes; the follow-up field stays, emptied.
            if (passage) {
                // The request in the session's state is cleared at once, while the field itself
                // may go a little later, hence the waiting check after it.
                QVERIFY(!f.state().passageRequest());
                QTRY_VERIFY(!list->passageQuestion()->field());
            } else
                QVERIFY(edit->text().isEmpty() && edit->isVisible());
        };
        typed->setFocus();
        QTest::keyClicks(typed, QStringLiteral("typing"));
        askAndEscape();
        QCOMPARE(QApplication::focusWidget(), typed);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" on"));
        QCOMPARE(typed->toPlainText(), QStringLiteral("typing on"));

        // Nothing typed in before: the composer is asked for the keyboard.
        delete typed;
        // As with the side-question row, a button is no place to type, so the composer's request
        // counter has to go up by one.
        after->setFocus();
        const qint64 asked = f.state().editorFocusRequest();
        askAndEscape();
        QCOMPARE(f.state().editorFocusRequest(), asked + 1);
    }

    // Alone, the side-question row stands in the board's column (its "btw" and
    // close button 10 points inside it); beside the chat it spans the pane.
    void btwInputStandsInTheBoardColumn_data()
    {
        QTest::addColumn<bool>("alone");
        QTest::addColumn<int>("width");
        for (bool alone : { false, true }) {
            for (int width : { 480, 1600 })
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(alone ? "alone" : "beside").arg(width)))
                    << alone << width;
        }
    }
    // Compares the outer edges of the row, from its label to its close button, with the column it
    // belongs to. Beside the chat that is the whole pane: at width 480 the label starts at 16 and
    // the button ends at 464. Alone it is the frame the list reports for its text, with 10 on
    // either side.
    void btwInputStandsInTheBoardColumn()
    {
        QFETCH(bool, alone);
        QFETCH(int, width);
        BoardPaneFixture f;
        if (alone)
            f.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        f.state().setBoard(contentBoard());
        f.state().setIsBtwInputOpen(true);
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(width, 480);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QApplication::processEvents();
        BtwInputSlot *slot = pane.btwSlot();
        QVERIFY(slot->isVisibleTo(&pane));
        auto *label = slot->findChild<QLabel *>(QStringLiteral("board.btwInput.label"));
        QVERIFY(label);
        // A QRectF made from position and size has its right edge at x + width, so left and right
        // can be compared with the column with no correction by one.
        const auto inPane = [&](QWidget *w) { return QRectF(w->mapTo(&pane, QPoint()), w->size()); };
        const QRectF start = inPane(label);
        const QRectF end = inPane(slot->closeButton());
        QRectF column(0, 0, width, 0);
        if (alone) {
            // Frames are reported in window coordinates. The pane is the window here, so they can
            // be used as pane coordinates.
            const std::optional<QRectF> content = ColumnFrames::of(f.shell).frame(QStringLiteral("boardContent"));
            QVERIFY(content);
            column = *content;
        }
        const double side = alone ? 10 : 16;
        // One point of tolerance, because widgets stand on whole points while the column's frame
        // may have fractions.
        QVERIFY2(std::abs(start.left() - (column.left() + side)) <= 1
                && std::abs(end.right() - (column.right() - side)) <= 1,
            qPrintable(QStringLiteral("row %1..%2 in column %3..%4")
                           .arg(start.left())
                           .arg(end.right())
                           .arg(column.left())
                           .arg(column.right())));
    }

    // The pinned status shows its lines without the empty ones.
    void statusLines_data()
    {
        QTest::addColumn<QString>("progress");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one") << QStringLiteral("2/4") << QStringList { QStringLiteral("2/4") }
                             << QStringLiteral("2/4");
        QTest::newRow("middle empty") << QStringLiteral("Reading\n\nWriting")
                                      << QStringList { QStringLiteral("Reading"), QStringLiteral("Writing") }
                                      << QStringLiteral("Reading\nWriting");
        // Empty means no characters at all. "a", two spaces and a closing line break split into
        // three lines; the last is empty and dropped, while the one of spaces is kept.
        QTest::newRow("spaces stay") << QStringLiteral("a\n  \n") << QStringList { QStringLiteral("a"), QStringLiteral("  ") }
                                     << QStringLiteral("a\n  ");
        QTest::newRow("all empty") << QStringLiteral("\n\n") << QStringList {} << QString();
    }
    void statusLines()
    {
        QFETCH(QString, progress);
        QFETCH(QStringList, lines);
        QFETCH(QString, shown);
        QCOMPARE(ProgressTodos::statusLines(progress), lines);
        QCOMPARE(ProgressTodos::shownText(progress), shown);
    }

    // The keyboard focus on the status draws its ring around the status line, and only then.
    void statusLineShowsTheFocusRing()
    {
        BoardPaneFixture f;
        f.state().setBoard(contentBoard());
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QWidget *statusRow = pane.progressLine()->parentWidget();
        QVERIFY(statusRow->isVisibleTo(&pane));
        // The row is compared with itself as an image: before, with the focus, and after it is
        // dropped. The last comparison is exact, so any trace of the ring left behind fails the
        // test.
        const QImage plain = statusRow->grab().toImage();
        // The status is focused through the shell's board keys and not through `setFocus`, so the
        // ring has to follow that state.
        f.shell.boardKeys().focus(f.state(), BoardFocusTarget::status());
        QCOMPARE(f.shell.boardKeys().focusedTarget(), std::optional<BoardFocusTarget>(BoardFocusTarget::status()));
        QApplication::processEvents();
        const QImage focused = statusRow->grab().toImage();
        QVERIFY(focused != plain);
        f.shell.boardKeys().drop();
        QApplication::processEvents();
        QCOMPARE(statusRow->grab().toImage(), plain);
    }

    // The status text is board Markdown, one text per status line (empty
    // lines left out): marks show as styling, not as characters.
    void statusTextIsMarkdownPerLine()
    {
        BoardPaneFixture f;
        BoardView board = contentBoard();
        board.progress = QStringLiteral("**Reading** the pane\n\nthen `make` runs");
        f.state().setBoard(board);
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // The lines keep their Markdown source; the rendered words are read from the text widgets
        // below. Checking both shows that the marks are styled at display and not stripped from
        // the data.
        QCOMPARE(pane.progressLines(),
            (QStringList { QStringLiteral("**Reading** the pane"), QStringLiteral("then `make` runs") }));
        QStringList shown;
        for (MarkdownText *text : pane.progressTexts()) {
            // Hidden texts are passed over, so only what a person sees is compared.
            if (text->isVisibleTo(&pane))
                shown << text->shownRendering().plainText.trimmed();
        }
        QCOMPARE(shown, (QStringList { QStringLiteral("Reading the pane"), QStringLiteral("then make runs") }));
        QVERIFY(pane.progressTexts().at(1)->geometry().top() > pane.progressTexts().at(0)->geometry().top());
    }

    // A link in the status text goes where the board's links go: a file link
    // whose scheme has capitals goes to the server as written, and its "Copy
    // Link" copies it whole.
    void statusLinksGoAsWritten_data()
    {
        QTest::addColumn<QString>("destination");
        QTest::addColumn<QString>("target");
        // The lower case scheme is taken off and leaves a plain path. With capitals the address is
        // passed on whole, so the two rows expect different forms of the same place.
        QTest::newRow("lower case") << "file:///tmp/x/y.txt"
                                    << "/tmp/x/y.txt";
        QTest::newRow("capitals") << "FILE:///tmp/x/y.txt"
                                  << "FILE:///tmp/x/y.txt";
    }
    void statusLinksGoAsWritten()
    {
        QFETCH(QString, destination);
        QFETCH(QString, target);
        BoardPaneFixture f;
        BoardView board = contentBoard();
        // Joined by hand so that the destination reaches the parser exactly as the row has it,
        // capitals included.
        board.progress = QStringLiteral("see [y](") + destination + u')';
        f.state().setBoard(board);
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QApplication::processEvents();
        QVERIFY(!pane.progressTexts().isEmpty());
        QList<QWidget *> segments = pane.progressTexts().first()->body()->segmentWidgets();
        auto *view = qobject_cast<MarkdownTextView *>(segments.value(0));
        QVERIFY(view);
        // Looked up in the rendered text, where "see [y](...)" reads "see y", so the link's one
        // character is at 4.
        const int at = int(view->appliedText()->text().indexOf(u'y'));
        QVERIFY(at >= 0);
        // Lays the same text out at the view's width to find the box of that character, and takes
        // its centre. The link is thus hit whatever the font, where a fixed point could miss it.
        const QPointF point = TextLayoutStack(view->appliedText(), double(view->width())).rangeRects(at, 1).first().center();
        QCOMPARE(view->linkTarget(point), std::optional<QString>(target));
        QTest::mouseClick(view, Qt::LeftButton, {}, point.toPoint());
        // The click must send the target once, and in the form `linkTarget` gave for the same
        // point.
        const QList<AppToServer::BoardOpenLink> opened = f.source.sentOf<AppToServer::BoardOpenLink>();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened.first().target, target);
    }

    // The status line reports as seen only those of its lines that changed in
    // the latest update (line 0 holds the status element).
    void statusLineReportsItsChangedLinesSeen_data()
    {
        QTest::addColumn<QList<qint64>>("changed");
        QTest::addColumn<bool>("statusSeen");
        QTest::newRow("status unchanged") << QList<qint64> { 1 } << false;
        QTest::newRow("status changed") << QList<qint64> { 0, 1 } << true;
    }
    void statusLineReportsItsChangedLinesSeen()
    {
        QFETCH(QList<qint64>, changed);
        QFETCH(bool, statusSeen);
        BoardPaneFixture f;
        BoardView board = contentBoard();
        board.text = QStringLiteral("<status>Reading the pane</status>") + board.text.mid(board.text.indexOf(u'\n'));
        board.changedLines = changed;
        f.state().setBoard(board);
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 500);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // Lines are reported once they have been in view for the delay. The store's own clock is
        // moved, so the test does not really wait.
        f.clock.advance(AppStore::kSeenDelayMs);
        // Lines are gathered over all messages, as it does not matter here whether they come in
        // one report or several.
        QSet<qint64> seen;
        for (const AppToServer::BoardSeen &sent : f.source.sentOf<AppToServer::BoardSeen>())
            seen.unite(QSet<qint64>(sent.lines.cbegin(), sent.lines.cend()));
        QVERIFY(seen.contains(1));
        QCOMPARE(seen.contains(0), statusSeen);
    }

    // The status row stands in the board column, centred with the board's text
    // column, and its "#" keeps its place whatever the status text of an update.
    void statusRowKeepsItsPlace_data()
    {
        QTest::addColumn<bool>("alone");
        QTest::addColumn<int>("width");
        for (bool alone : { false, true }) {
            for (int width : { 480, 760, 1600 })
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(alone ? "alone" : "beside").arg(width)))
                    << alone << width;
        }
    }
    void statusRowKeepsItsPlace()
    {
        QFETCH(bool, alone);
        QFETCH(int, width);
        BoardPaneFixture f;
        if (alone)
            f.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        // Confirms the premise of the rows: the shell shows both panes by default, and the choice
        // above really leaves the board alone.
        QCOMPARE(f.shell.shownPaneMode() != PaneMode::both, alone);
        BoardView board = contentBoard();
        board.progress = QStringLiteral("2/4");
        board.text = QStringLiteral("<status>2/4</status>") + board.text.mid(board.text.indexOf(u'\n'));
        f.state().setBoard(board);
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(width, 480);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QApplication::processEvents();
        auto *glyph = pane.findChild<QWidget *>(QStringLiteral("board.progress.glyph"));
        QVERIFY(glyph && glyph->isVisibleTo(&pane));
        const auto inPane = [&](QWidget *w) { return QRect(w->mapTo(&pane, QPoint()), w->size()); };
        // Where the "#" stands with the short status "2/4". Every later update is held against
        // this place, and the last but one brings the same text back.
        const QRect first = inPane(glyph);
        const std::optional<QRectF> content = ColumnFrames::of(f.shell).frame(QStringLiteral("boardContent"));
        QVERIFY(content);
        // Chosen to pull at the layout in different ways: a text that wraps, a short styled one,
        // three lines, the first one again, and a long path in code with no spaces to break at.
        const QStringList updates { QStringLiteral("Reading the board pane, its top row, the snapshot strip and "
                                                   "then the list, which keeps its rows while the session writes"),
            QStringLiteral("**Done**"), QStringLiteral("one\ntwo\nthree"), QStringLiteral("2/4"),
            QStringLiteral("`/home/user/projects/halvery/src/ui/board/pane/BoardPane.cpp:123:/home/user/projects/"
                           "halvery/src/ui/board/pane/BoardPaneTest.cpp`") };
        for (const QString &progress : updates) {
            board.progress = progress;
            board.updatedAt += 1;
            // Updates that change the status line tint it, others do not.
            board.changedLines = board.changedLines == QList<qint64> { 0 } ? QList<qint64> { 1 } : QList<qint64> { 0 };
            f.state().setBoard(board);
            QApplication::processEvents();
            QCOMPARE(inPane(glyph).topLeft(), first.topLeft());
            // The row's content, from the "#" to the text's end, is centred as the board's text column is.
            const QRect text = inPane(pane.progressLine());
            // QRect's right edge is the last point inside, so 1 is added to get the true end. With
            // the "#" at 100 and the text ending at 379, the centre is (100 + 379 + 1) / 2 = 240,
            // the middle of a pane 480 wide.
            QVERIFY2(std::abs((first.left() + text.right() + 1) / 2.0 - content->center().x()) <= 1,
                qPrintable(QStringLiteral("%1..%2 against %3")
                               .arg(first.left())
                               .arg(text.right())
                               .arg(content->center().x())));
            QVERIFY(first.left() >= 16);
        }
    }

    // With the fold option (the app leaves it off) a long status text folds to its
    // first line behind a chevron; a click unfolds it, and that is remembered.
    void statusTextFolds()
    {
        QTemporaryDir dir;
        const std::shared_ptr<AppPreferences> previous = AppPreferences::shared();
        // The fold is stored in the preferences, so they are put into a temporary folder for this
        // test, and the former ones are set back on leaving. This comes before the fixture, so
        // that the session's state reads these.
        AppPreferences::setShared(
            std::make_shared<AppPreferences>(std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json")))));
        const auto restore = qScopeGuard([&] { AppPreferences::setShared(previous); });
        BoardPaneFixture f;
        BoardView board = contentBoard();
        board.progress = QStringLiteral("Reading the pane\n\nthen the list");
        f.state().setBoard(board);
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 400);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        // The empty line between the two is dropped, as in every status text.
        const QString whole = QStringLiteral("Reading the pane\nthen the list");
        QCOMPARE(pane.progressLines().join(u'\n'), whole);
        // Without the option the whole text shows and there is nothing to unfold, so no chevron
        // either.
        QVERIFY(!pane.progressChevron()->isVisibleTo(&pane));
        pane.setFoldsProgress(true);
        QVERIFY(pane.isProgressCut());
        QCOMPARE(pane.progressLines().join(u'\n'), QStringLiteral("Reading the pane"));
        QVERIFY(pane.progressChevron()->isVisibleTo(&pane));
        QCOMPARE(pane.progressChevron()->accessibleDescription(), QStringLiteral("folded"));
        // A plain click on the text unfolds it, for every pane of the session, and it is stored.
        BoardPane other(*f.store, f.shell, kID, f.registry, f.paneClock);
        other.resize(600, 400);
        other.setFoldsProgress(true);
        other.show();
        QTest::mouseClick(pane.progressLine(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(pane.progressLines().join(u'\n'), whole);
        QCOMPARE(pane.progressChevron()->accessibleDescription(), QStringLiteral("open"));
        QCOMPARE(other.progressLines().join(u'\n'), whole);
        // Read with false as the default, so the check passes only if true was really stored under
        // the session's key.
        QVERIFY(f.state().preferences()->defaults().boolValue(QStringLiteral("boardTodosOpen.s"), false));
        // A click on the row folds it again.
        QTest::mouseClick(pane.progressLine()->parentWidget(), Qt::LeftButton, {}, QPoint(300, 2));
        QCOMPARE(pane.progressLines().join(u'\n'), QStringLiteral("Reading the pane"));
        // A text that fits on its line shows no chevron and does not fold.
        board.progress = QStringLiteral("Short");
        f.state().setBoard(board);
        // The state is still folded from the click before, yet nothing is cut: whether text is
        // hidden is worked out anew for each status.
        QVERIFY(!pane.isProgressCut());
        QVERIFY(!pane.progressChevron()->isVisibleTo(&pane));
        QCOMPARE(pane.progressLines().join(u'\n'), QStringLiteral("Short"));
    }

    void foldedLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("folded");
        QTest::addColumn<QStringList>("shown");
        // Folded lines keep the first and drop the rest; with no lines at all the result is empty,
        // so taking the first must not assume there is one.
        QTest::newRow("folded, two lines") << QStringList { "a", "b" } << true << QStringList { "a" };
        QTest::newRow("folded, one line") << QStringList { "a" } << true << QStringList { "a" };
        QTest::newRow("open") << QStringList { "a", "b" } << false << QStringList { "a", "b" };
        QTest::newRow("folded, none") << QStringList {} << true << QStringList {};
    }
    void foldedLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, folded);
        QFETCH(QStringList, shown);
        QCOMPARE(ProgressFold::visibleLines(lines, folded), shown);
        // These checks do not depend on the row. One point of difference is still a fit, 20
        // against 21, while 21.5 is cut; so rounding in the measured heights does not bring up a
        // chevron.
        QVERIFY(!ProgressFold::isCut(0, 0));
        QVERIFY(!ProgressFold::isCut(20, 21));
        QVERIFY(ProgressFold::isCut(20, 21.5));
        QVERIFY(!ProgressFold::isFolded(false, false));
        QVERIFY(ProgressFold::isFolded(true, false));
    }

    // `BtwSubmit::of` gives nullopt for text that is blank after trimming, line breaks and tabs
    // included. Otherwise it gives the trimmed text under one of two keys, chosen by `isSuper`.
    void btwSubmits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isSuper");
        QTest::addColumn<std::optional<BtwSubmit>>("submit");
        QTest::newRow("empty") << QString() << false << std::optional<BtwSubmit>();
        QTest::newRow("white space and lines") << QStringLiteral(" \n\t ") << true << std::optional<BtwSubmit>();
        QTest::newRow("trimmed") << QStringLiteral("\n why? ") << false
                                 << std::optional<BtwSubmit>(BtwSubmit { QStringLiteral("btw-input"), QStringLiteral("why?") });
        QTest::newRow("super") << QStringLiteral("how") << true
                               << std::optional<BtwSubmit>(BtwSubmit { QStringLiteral("super-btw-input"), QStringLiteral("how") });
    }
    void btwSubmits()
    {
        QFETCH(QString, typed);
        QFETCH(bool, isSuper);
        QFETCH(std::optional<BtwSubmit>, submit);
        QCOMPARE(BtwSubmit::of(typed, isSuper), submit);
    }

    // The pane's named parts report their frames in window coordinates while
    // shown: they follow a move or a resize, and go when hidden or destroyed.
    void paneReportsItsFrames()
    {
        BoardPaneFixture f;
        f.state().setBoard(snapshotBoard());
        f.state().setCachedAt(1'700'000'000'000.0);
        ColumnFrames &frames = ColumnFrames::of(f.shell);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // The margins keep the pane off the window's corner. Without them, frames reported in the
        // pane's own coordinates would pass as window coordinates.
        column->setContentsMargins(30, 20, 0, 0);
        auto *pane = new BoardPane(*f.store, f.shell, kID, f.registry, f.paneClock, &window);
        column->addWidget(pane);
        // The pane exists but is not shown yet, and so it reports nothing.
        QVERIFY(frames.names().isEmpty());
        window.resize(700, 500);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::processEvents();
        // The strip and the caption are in the list because the fixture was given a snapshot board
        // and a cached time; both leave it again further down.
        const QStringList shown { "boardBtwButton", "boardContent", "boardList", "boardSnapshotStrip", "boardTidyButton",
            "boardTldrButton", "boardToolRow", "savedCopy" };
        QCOMPARE(frames.names(), shown);
        const auto inWindow = [&](QWidget *w) { return QRectF(w->mapTo(&window, QPointF(0, 0)), QSizeF(w->size())); };
        QWidget *tldr = pane->topRow()->commandButton(BoardActionCommand::tldr);
        QCOMPARE(*frames.frame("boardTldrButton"), inWindow(tldr));
        QCOMPARE(*frames.frame("savedCopy"), inWindow(pane->savedCopy()));
        const QRectF list = inWindow(pane->listPane()->list());
        QCOMPARE(*frames.frame("boardList"), list);
        QVERIFY(list.contains(*frames.frame("boardContent")));
        QVERIFY(inWindow(pane->topRow()).contains(*frames.frame("boardToolRow")));
        QVERIFY(frames.frame("boardToolRow")->contains(frames.frame("boardTldrButton")->center()));
        // A move of the pane inside the window, and a resize, follow.
        column->setContentsMargins(60, 40, 0, 0);
        // Runs the layout at once, so the move is checked with no turn of the event loop: the
        // frames have to follow the move itself.
        column->activate();
        QCOMPARE(*frames.frame("boardTldrButton"), inWindow(tldr));
        QCOMPARE(frames.frame("boardTldrButton")->topLeft(), QPointF(tldr->mapTo(&window, QPoint(0, 0))));
        window.resize(1400, 500);
        QApplication::processEvents();
        QCOMPARE(*frames.frame("boardList"), inWindow(pane->listPane()->list()));
        // The window is 1400 wide and the left margin is now 60, which leaves 1340 for the list.
        QCOMPARE(frames.frame("boardList")->width(), 1340.0);
        // The text column is narrower than the list, centred in it.
        QVERIFY(frames.frame("boardContent")->width() < 1000);
        QCOMPARE(frames.frame("boardContent")->center().x(), frames.frame("boardList")->center().x());
        // Gone with what showed them.
        f.state().setCachedAt(std::nullopt);
        // Clearing the cached time takes the caption away, and the board without a snapshot takes
        // the strip away; each must withdraw its own frame while the pane stays in view.
        f.state().setBoard(contentBoard());
        QVERIFY(!frames.frame("savedCopy"));
        QVERIFY(!frames.frame("boardSnapshotStrip"));
        pane->hide();
        // Hiding the pane withdraws the frames of all its parts, showing it reports them again,
        // and deleting it must leave no frame behind for a widget that is gone.
        QVERIFY(frames.names().isEmpty());
        pane->show();
        QVERIFY(frames.frame("boardList"));
        delete pane;
        QVERIFY(frames.names().isEmpty());
    }

    // A thread's follow-up field is reached from the keyboard and by a screen
    // reader, not by a click alone: Tab from the control before the board goes
    // into the first thread's field and on to the next one's; the list reads
    // each drawn field as a button "Ask a follow-up" whose press puts the cursor
    // in that thread's field; what is typed there is sent with Return.
    void followUpFieldIsReachedWithoutThePointer()
    {
        // Without this kind installed, the thread rows would not be drawn and no follow-up field
        // would exist. The guard is made before the fixture and so runs after the window is
        // destroyed.
        ThreadListElement::install();
        const auto uninstall = qScopeGuard([] { BoardElements::uninstall(BoardElements::kindOf<BoardListThreads>); });
        ThreadViewStates::clearAll();
        BoardPaneFixture f;
        BoardView board = contentBoard(2);
        for (const char *id : { "t1", "t2" }) {
            BoardThread thread;
            thread.id = QString::fromLatin1(id);
            thread.title = QStringLiteral("Why does the list jump?");
            thread.canFollowUp = true;
            board.extras->threads.append(thread);
        }
        f.state().setBoard(board);
        QWidget window;
        auto *column = new QVBoxLayout(&window);
        // Created before the pane, so it comes before the board in the focus chain and Tab leads
        // from it into the list.
        auto *before = new QLineEdit(&window);
        column->addWidget(before);
        auto *pane = new BoardPane(*f.store, f.shell, kID, f.registry, f.paneClock, &window);
        column->addWidget(pane, 1);
        window.resize(600, 640);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        BoardTableList *list = pane->listPane()->list();
        QWidget *viewport = list->viewport();
        SideQuestionField *first = ThreadFollowUpEditor::of(viewport, QStringLiteral("t1"));
        SideQuestionField *second = ThreadFollowUpEditor::of(viewport, QStringLiteral("t2"));
        QVERIFY(first && second);
        // Thread order on screen: the Tab order checked below has to agree with it.
        QVERIFY(first->geometry().bottom() < second->geometry().top());
        QCOMPARE(first->lineEdit()->accessibleName(), QStringLiteral("Ask a follow-up"));

        // The keyboard.
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), second->lineEdit());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), first->lineEdit());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("  and the menu? "));
        // The draft is kept per session and thread exactly as typed, spaces included. It is
        // trimmed on sending, and the key is built from the thread's id, "t1" giving
        // "t-t1-follow-up".
        QCOMPARE(ThreadViewStates::forSession(kID).thread(QStringLiteral("t1")).followUp,
            QStringLiteral("  and the menu? "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        const QList<AppToServer::BoardInput> sent = f.source.sentOf<AppToServer::BoardInput>();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().key, QStringLiteral("t-t1-follow-up"));
        QCOMPARE(sent.first().text, QStringLiteral("and the menu?"));
        QVERIFY(first->text().isEmpty());

        // A screen reader: the second thread's field, found by its name in words, pressed.
        before->setFocus();
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(list);
        QVERIFY(read);
        QList<QAccessibleInterface *> fields;
        // The list's children are rows and their children the parts. Each thread must give exactly
        // one part with this name, so a live field is not read out a second time beside the drawn
        // one.
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface *row = read->child(i);
            for (int j = 0; row && j < row->childCount(); ++j) {
                QAccessibleInterface *part = row->child(j);
                if (part && part->text(QAccessible::Name) == QLatin1String("Ask a follow-up"))
                    fields << part;
            }
        }
        QCOMPARE(fields.size(), 2);
        QAccessibleInterface *field = fields.at(1);
        QCOMPARE(field->role(), QAccessible::Button);
        QVERIFY(!field->state().disabled);
        // Accessible rectangles are in screen coordinates, so the live field is mapped to the
        // screen before the two are compared.
        QVERIFY(field->rect().intersects(QRect(second->mapToGlobal(QPoint(0, 0)), second->size())));
        QAccessibleActionInterface *action = field->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
        action->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(QApplication::focusWidget(), second->lineEdit());

        // Read-only: no live field, and the drawn one is read as off.
        f.goOffline();
        f.state().setBoard(board);
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        QVERIFY(!ThreadFollowUpEditor::of(viewport, QStringLiteral("t2")));
        // The field went holding the keyboard: it is back where the person typed before.
        QCOMPARE(QApplication::focusWidget(), before);
    }

    // Painted cards in the list report while their rows are in view: a thread
    // card and its follow-up field, withdrawn once scrolled out of view; a
    // thread anchored on a row stands under that row.
    void listReportsTheCardsInView()
    {
        BoardBlockElement::install();
        const auto uninstall = qScopeGuard([] { BoardElements::uninstall(BoardElements::kindOf<BoardListBlock>); });
        BoardPaneFixture f;
        BoardView board = contentBoard(30);
        BoardThread thread;
        thread.id = QStringLiteral("t1");
        thread.title = QStringLiteral("Why does the list jump?");
        thread.canFollowUp = true;
        thread.anchor = ThreadAnchor { 0, 999 };
        // A second thread anchored on the block's paragraph stands under it, before the block's end.
        BoardThread under = thread;
        under.id = QStringLiteral("t2");
        under.title = QStringLiteral("Which rows move?");
        under.anchor = ThreadAnchor { 0, 1 };
        board.extras->threads = { thread, under };
        f.state().setBoard(board);
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 500);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        ColumnFrames &frames = ColumnFrames::of(f.shell);
        const std::optional<QRectF> card = frames.frame("boardThreadCard-t1");
        const std::optional<QRectF> field = frames.frame("boardThreadField-t1");
        QVERIFY(card && field);
        QVERIFY(frames.frame("boardList")->intersects(*card));
        QVERIFY(card->contains(*field));
        QVERIFY(frames.frame("boardThreadCard-t2"));
        QVERIFY(frames.frame("boardThreadCard-t2")->bottom() <= card->top());
        BoardTableList *list = pane.listPane()->list();
        // Row rectangles are in viewport coordinates and frames in those of the window, here the
        // pane, so the row is moved by the viewport's place first. The card lies inside the
        // block's row: an anchored thread has no row of its own.
        const QRectF row = list->rowRect(QStringLiteral("block-0"));
        const QPointF viewportAt = list->viewport()->mapTo(&pane, QPointF(0, 0));
        QVERIFY(row.translated(viewportAt).contains(*card));
        // Scrolled by 20 points, the card moves up by 20.
        list->scroll(BoardListScrollTarget::offset(20));
        QApplication::processEvents();
        QCOMPARE(frames.frame("boardThreadCard-t1")->top(), card->top() - 20);
        // A click on the drawn follow-up field opens the live one right over it.
        const QRectF drawn = *frames.frame("boardThreadField-t1");
        QWidget *viewport = list->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, viewport->mapFrom(&pane, drawn.center().toPoint()));
        SideQuestionField *live = ThreadFollowUpEditor::current(viewport);
        QVERIFY(live);
        // The drawn frame may have fractions while a widget's geometry is in whole points, so it
        // is compared with the smallest whole rectangle around the drawn one.
        QCOMPARE(live->geometry().translated(viewport->mapTo(&pane, QPoint(0, 0))), drawn.toAlignedRect());
        list->scroll(BoardListScrollTarget::bottom());
        for (int turn = 0; turn < 6; ++turn)
            QApplication::processEvents();
        QVERIFY(!frames.frame("boardThreadCard-t1"));
        QVERIFY(!frames.frame("boardThreadField-t1"));
        // The list's own frame stays: only the cards scrolled out of view are withdrawn.
        QVERIFY(frames.frame("boardList"));
    }

    // A tl;dr answer lands in the board's top row: read further down, the board brings
    // it into view; a change that brings no new answer leaves the place alone.
    void tldrAnswerComesIntoView_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<bool>("comesIntoView");
        QTest::newRow("first answer") << ""
                                      << "The pane reads the board from its top row." << true;
        QTest::newRow("new answer") << "An older summary."
                                    << "The pane reads the board from its top row." << true;
        QTest::newRow("same answer") << "An older summary."
                                     << "An older summary." << false;
    }
    void tldrAnswerComesIntoView()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(bool, comesIntoView);
        BoardBlockElement::install();
        TldrStripElement::install();
        const auto uninstall = qScopeGuard([] {
            BoardElements::uninstall(BoardElements::kindOf<BoardListBlock>);
            BoardElements::uninstall(BoardElements::kindOf<BoardListTldr>);
        });
        // Takes the board by value and returns the changed copy. An empty text leaves the board
        // with no answer at all, which is what "first answer" starts from, and not with an empty
        // one.
        const auto withTldr = [](BoardView board, const QString &text) {
            if (text.isEmpty())
                return board;
            ExtraResult tldr;
            tldr.state = ExtraRunState::done;
            tldr.title = QStringLiteral("tl;dr");
            tldr.text = text;
            tldr.isOpen = true;
            board.extras->tldr = tldr;
            return board;
        };
        BoardPaneFixture f;
        f.state().setBoard(withTldr(contentBoard(30), before));
        BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
        pane.resize(600, 500);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        BoardTableList *list = pane.listPane()->list();
        list->scroll(BoardListScrollTarget::bottom());
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        // More than the pane's height down, so the top row is certainly out of view before the new
        // board comes.
        QVERIFY(list->geometry().visibleMinY > 500);

        // One block more than before, so the board changes in each row of the table, "same answer"
        // included. Only the answer's text then decides whether the list moves.
        BoardView next = withTldr(contentBoard(31), after);
        f.state().setBoard(next);
        for (int turn = 0; turn < 4; ++turn)
            QApplication::processEvents();
        const QRectF row = list->rowRect(QStringLiteral("tldr"));
        // The whole row has to be inside the viewport. A row without a rectangle counts as not in
        // view.
        const bool inView = !row.isEmpty() && QRectF(list->viewport()->rect()).contains(row);
        QCOMPARE(inView, comesIntoView);
        if (!comesIntoView)
            QVERIFY(list->geometry().visibleMinY > 500); // still where it was read
    }

    void snapshotStrip()
    {
        BoardPaneFixture f;
        BoardTopRow row(*f.store, kID);
        row.setBoard(contentBoard());
        const int plain = row.sizeHint().height();
        QVERIFY(!row.snapshotStrip()->isVisibleTo(&row));
        row.setBoard(snapshotBoard());
        QVERIFY(row.snapshotStrip()->isVisibleTo(&row));
        // With a snapshot the row grows by the strip's height and 1 more; without one it must take
        // no extra height.
        QCOMPARE(row.sizeHint().height(), plain + 1 + row.snapshotStrip()->sizeHint().height());
        BoardSnapshotStrip *strip = row.snapshotStrip();
        // Fixed to UTC so that the sample's 3,723,000 ms read 01:02 on any machine.
        strip->setTimeZone(QTimeZone::utc());
        QCOMPARE(strip->description(), QStringLiteral("Snapshot 2 of 5 \u00B7 Session's turn \u00B7 01:02"));
        // The sample cannot be applied, and the chip's help gives the reason. Going back to the
        // current board stays possible.
        QVERIFY(!strip->applyChip()->isEnabled());
        QCOMPARE(strip->applyChip()->help(), QStringLiteral("The session is working"));
        QVERIFY(strip->backChip()->isEnabled());
        strip->backChip()->click();
        QCOMPARE(f.source.sentTypes(), QStringList { "board.press" });
        QCOMPARE(f.source.sentOf<AppToServer::BoardPress>().first().key, QStringLiteral("snapshot-current"));
        BoardView applicable = snapshotBoard();
        applicable.snapshot->canApply = true;
        // The row keeps its strip and updates it, so the pointer taken above is used again after
        // the new board.
        row.setBoard(applicable);
        QVERIFY(strip->applyChip()->isEnabled());
        QVERIFY(strip->applyChip()->help().startsWith(QStringLiteral("Write this board back as the current one")));
        strip->applyChip()->click();
        QCOMPARE(f.source.sentOf<AppToServer::BoardPress>().last().key, QStringLiteral("snapshot-apply"));
        f.goOffline();
        QVERIFY(!strip->applyChip()->isEnabled());
        QVERIFY(!strip->backChip()->isEnabled());
        // Emitted directly, as the disabled chip would swallow a click. The handler has to refuse
        // by itself: the two presses counted are the earlier "snapshot-current" and
        // "snapshot-apply".
        Q_EMIT strip->backChip()->clicked();
        QCOMPARE(f.source.sentOf<AppToServer::BoardPress>().size(), 2);
    }

    void snapshotLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("shown");
        // One label is reworded, and only on an exact match: another case or one letter more
        // leaves it as it came.
        QTest::newRow("the session's turn") << "Claude's turn" << "Session's turn";
        QTest::newRow("other case") << "claude's turn" << "claude's turn";
        QTest::newRow("a letter more") << "Claude's turns" << "Claude's turns";
        QTest::newRow("other label") << "Before tidy" << "Before tidy";
    }
    void snapshotLabels()
    {
        QFETCH(QString, label);
        QFETCH(QString, shown);
        const BoardSnapshotState snapshot { 1, 3, label, 0, true };
        QCOMPARE(BoardSnapshotText::description(snapshot, QTimeZone::utc()),
            QStringLiteral("Snapshot 1 of 3 \u00B7 ") + shown + QStringLiteral(" \u00B7 00:00"));
    }

    void clockTime_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("time");
        QTest::newRow("epoch") << 0.0 << QByteArray("UTC") << "00:00";
        // Times are cut down to the minute, not rounded: 59,999 ms is still 00:00. Before the
        // epoch the cut goes back in time, so -60,000 ms is 23:59 of the day before.
        QTest::newRow("seconds dropped") << 59'999.0 << QByteArray("UTC") << "00:00";
        QTest::newRow("last minute") << 86'340'000.0 << QByteArray("UTC") << "23:59";
        QTest::newRow("before the epoch") << -60'000.0 << QByteArray("UTC") << "23:59";
        // 01:02 in UTC is 10:02 nine hours ahead. A time that is not a number falls back to 00:00.
        QTest::newRow("another zone") << 3'723'000.0 << QByteArray("Asia/Tokyo") << "10:02";
        QTest::newRow("not a number") << std::nan("") << QByteArray("UTC") << "00:00";
    }
    void clockTime()
    {
        QFETCH(double, at);
        QFETCH(QByteArray, zone);
        QFETCH(QString, time);
        // UTC is built in, while a named zone needs the system's time zone data. Where that is
        // missing the row is skipped, as it would fail for a reason outside this code.
        const QTimeZone tz = zone == "UTC" ? QTimeZone::utc() : QTimeZone(zone);
        if (!tz.isValid())
            QSKIP("time zone data missing");
        QCOMPARE(BoardSnapshotText::clockTime(at, tz), time);
    }

    // Seven names in two schemes and two widths give 28 images. The "-alone" names show the same
    // boards with the board as the only pane.
    void renders_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        for (const char *name : { "snapshot", "malformed", "empty", "btw", "status", "btw-alone", "status-alone" }) {
            for (bool dark : { false, true }) {
                for (int width : { 480, 1000 })
                    QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(name).arg(dark ? "dark" : "light").arg(width)))
                        << QString::fromLatin1(name) << dark << width;
            }
        }
    }
    void renders()
    {
        QFETCH(QString, name);
        QFETCH(bool, dark);
        QFETCH(int, width);
        MemoryAppearancePreferences appearance;
        // Off, so that the pane is not grabbed halfway through an animation.
        appearance.setAnimationsEnabled(false);
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        // As the app does: its palette follows the look.
        const ScopedLook current(look, ScopedLook::toApplication);
        {
            // The inner block ends the fixture and the pane before `current`, `look` and what the
            // look points to, so no widget outlives the look it is drawn with.
            BoardPaneFixture f;
            // With no board set, this makes the "empty" row show the empty body instead of the
            // spinner; that name has no branch of its own below.
            f.state().setIsBoardLoaded(true);
            // Keeps the full name for the image file. `name` then loses its last six characters,
            // "-alone", so that "btw-alone" takes the branch for "btw" without overwriting its
            // image.
            const QString file = name;
            if (name.endsWith(QStringLiteral("-alone"))) {
                f.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
                name.chop(6);
            }
            if (name == QStringLiteral("snapshot")) {
                f.state().setBoard(snapshotBoard());
                f.state().setCachedAt(1'700'000'000'000.0);
            } else if (name == QStringLiteral("malformed")) {
                f.state().setBoard(malformedBoard());
            } else if (name == QStringLiteral("btw")) {
                f.state().setBoard(contentBoard());
                f.state().setIsBtwInputOpen(true);
            } else if (name == QStringLiteral("status")) {
                BoardView board = contentBoard();
                board.progress = QStringLiteral(
                    "**Reading** the pane, then `make check`\nnext: the *list* and [the docs](https://example.com)");
                board.text = QStringLiteral("<status>Reading</status>") + board.text.mid(board.text.indexOf(u'\n'));
                board.changedLines = { 0 };
                f.state().setBoard(board);
            }
            BoardPane pane(*f.store, f.shell, kID, f.registry, f.paneClock);
            pane.resize(width, 480);
            pane.show();
            QVERIFY(QTest::qWaitForWindowExposed(&pane));
            if (name == QStringLiteral("malformed"))
                pane.malformed()->rawToggle()->click();
            if (name == QStringLiteral("btw"))
                QTest::keyClicks(pane.btwSlot()->field(), QStringLiteral("why does the list jump?"));
            QApplication::processEvents();
            const QImage image = pane.grab().toImage();
            // A grab is in device pixels; divided by the ratio it must be the size asked for, so
            // the content has not forced the pane wider at 480.
            QCOMPARE(image.size() / image.devicePixelRatio(), QSize(width, 480));
            QVERIFY(paneHasContent(image));
            const QImage row = pane.topRow()->grab().toImage();
            QVERIFY(paneHasContent(row));
            // The environment variable moves the images elsewhere; by default they go to the
            // temporary folder. A file is named like "board-pane-btw-alone-dark-480.png".
            const QString folder
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output") + "/board";
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(image.save(
                folder + QStringLiteral("/board-pane-%1-%2-%3.png").arg(file, dark ? "dark" : "light").arg(width)));
            // Every text shown has the room it needs.
            const QStringList clipped = clippedTexts(pane);
            QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(QStringLiteral(" | "))));
            if (name == QStringLiteral("empty")) {
                // All of the explanation is drawn, centred under the title: its ink spans
                // every line the text takes at the label's width.
                const auto *title = pane.findChild<QLabel *>(QStringLiteral("board.empty.title"));
                const auto *text = pane.findChild<QLabel *>(QStringLiteral("board.empty.description"));
                QVERIFY(title && text && text->isVisible());
                QCOMPARE(text->text(), EmptyBoard::description());
                const QRect frame(text->mapTo(&pane, QPoint()), text->size());
                // The corner of the label's frame serves as the background: the text is centred,
                // so no ink is expected there.
                const QColor background
                    = image.pixelColor(devicePixels(image, QRectF(frame.topLeft(), QSizeF(1, 1))).topLeft());
                const QRectF ink = inkBox(image, background, frame);
                const QFontMetrics fm(text->font());
                // The height the text takes when wrapped at the label's real width, divided by the
                // line spacing, gives the number of lines. At least two are required, or the next
                // check would say nothing about cut lines.
                const int lines = fm.boundingRect(QRect(0, 0, text->contentsRect().width(), 10000),
                                        Qt::TextWordWrap | Qt::AlignCenter, text->text())
                                      .height()
                    / fm.lineSpacing();
                QVERIFY(lines >= 2);
                // The ink must reach from the first line into the last. With three lines spaced 16
                // apart and an ascent of 12, at least 2 * 16 + 6 = 38 is needed; two lines alone
                // would stay below that, so a missing last line fails.
                QVERIFY2(ink.height() >= (lines - 1) * fm.lineSpacing() + fm.ascent() / 2,
                    qPrintable(QStringLiteral("%1 lines, ink %2 high").arg(lines).arg(ink.height())));
                const QRect titleFrame(title->mapTo(&pane, QPoint()), title->size());
                // Some room is left here because the ink of centred lines is seldom as even as the
                // title's frame.
                QVERIFY(std::abs(QRectF(titleFrame).center().x() - ink.center().x()) < 6);
            }
        }
    }
};

HALVERY_TEST(BoardPaneTest);
#include "BoardPaneTest.moc"

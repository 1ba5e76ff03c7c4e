// A session screen: its measures (run panel, composer, picks tray), the panes
// it shows for the pane choice and for find and Vim requests, the slots the
// other features fill, and seen marks that wait for an attended window.

#include "store/find/FindSearch.h"
#include "store/session/SessionState.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/shell/window/VimKeysState.h"
#include "support/TestMain.h"
#include "ui/board/FindBoardSample.h"
#include "ui/board/blocks/BoardBlockViews.h"
#include "ui/board/cards/BoardCardViews.h"
#include "ui/board/list/BoardListPane.h"
#include "ui/board/list/BoardListScrollTarget.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/board/pane/BoardPane.h"
#include "ui/board/pane/BoardRowColumn.h"
#include "ui/board/pane/BoardTopRow.h"
#include "ui/board/pane/BoardTopRowButton.h"
#include "ui/board/pane/BtwInputSlot.h"
#include "ui/chat/ChatPane.h"
#include "ui/chat/list/ChatRenderCheck.h"
#include "ui/composer/picks/PicksTray.h"
#include "ui/find/FindBar.h"
#include "ui/find/FindUnits.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/DetailAlerts.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/ResizableSplit.h"
#include "ui/shell/BoardPaneWithTray.h"
#include "ui/shell/PaneLayout.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/ShellFixture.h"

#include <QtCore/QDir>
#include <QtGui/QAccessible>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

using namespace halvery;
using namespace halvery::test;

using Placement = std::optional<PaneLayout::RunPanelPlacement>;
Q_DECLARE_METATYPE(Placement)
Q_DECLARE_METATYPE(QList<halvery::PaneChoice>)

namespace {

// A screen for the first sample session in a window of its own. Its pane
// choices start from the standard one: the app's memory of them outlives a test.
struct Screen
{
    explicit Screen(ShellFixture &f, int width = 1100)
        : fixture(f)
        , shell(&paneModes, ShellState::kTitleSearchDebounceMs, &f.clock)
    {
        id = f.store().sessions().first().id;
        f.controller->windows().add(&shell);
        f.store().select(id, shell);
        screen = std::make_unique<SessionScreen>(*f.controller, f.store(), shell, f.splits, id);
        screen->resize(width, 700);
    }
    void show()
    {
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
    }

    ShellFixture &fixture;
    PaneModeMemory paneModes;
    ShellState shell;
    QString id;
    std::unique_ptr<SessionScreen> screen;
};

} // namespace

class SessionScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { ShellViewFactories::shared() = {}; }

    void runPanelPlacement_data()
    {
        QTest::addColumn<QString>("panelSession");
        QTest::addColumn<bool>("runOpen");
        QTest::addColumn<double>("columnWidth"); // the shell state's, the divider's point included
        QTest::addColumn<Placement>("placement");
        using P = PaneLayout::RunPanelPlacement;
        const P::Kind column = P::Kind::column;
        QTest::newRow("whole") << "s" << true << 471.0 << Placement(P { column, 470 });
        QTest::newRow("narrowed") << "s" << true << 360.0 << Placement(P { column, 359 });
        QTest::newRow("narrowest") << "s" << true << 321.0 << Placement(P { column, 320 });
        QTest::newRow("no column") << "s" << true << 0.0 << Placement(P { P::Kind::overlay, 0 });
        QTest::newRow("another session") << "t" << true << 471.0 << Placement();
        QTest::newRow("no run") << "s" << false << 471.0 << Placement();
    }
    void runPanelPlacement()
    {
        QFETCH(QString, panelSession);
        QFETCH(bool, runOpen);
        QFETCH(double, columnWidth);
        QFETCH(Placement, placement);
        QCOMPARE(PaneLayout::runPanelPlacement(panelSession, runOpen ? std::optional<QString>("run") : std::nullopt,
                     QStringLiteral("s"), columnWidth),
            placement);
    }

    void measures()
    {
        QCOMPARE(PaneLayout::picksTrayMaxWidth(true, 13, 1), 744.2857142857143);
        QCOMPARE(PaneLayout::picksTrayMaxWidth(true, 0, 1), 744.2857142857143);
        QCOMPARE(PaneLayout::picksTrayMaxWidth(false, 15, 1), 670.5);
        const PaneLayout::ComposerFrame single = PaneLayout::composerFrame(std::nullopt, 0, 1);
        QCOMPARE(single.maxWidth, 744.2857142857143);
        QCOMPARE(single.horizontalPadding, 6.0);
        QVERIFY(!single.leadingAligned);
        // 1000 wide: centred with 6 on both sides.
        const auto [x, w] = single.place(1000);
        QCOMPARE(w, 744.2857142857143);
        QCOMPARE(x, 6 + (988 - w) / 2);
        const PaneLayout::ComposerFrame aligned = PaneLayout::composerFrame(ChatColumnSpan { 100, 500 }, 13, 1);
        QCOMPARE(aligned, (PaneLayout::ComposerFrame { 520, 90, 0, true }));
        QCOMPARE(PaneLayout::composerFrame(ChatColumnSpan { 4, 500 }, 13, 1).leadingPadding, 0.0);
        // The tray's column in a pane 1000 wide.
        QCOMPARE(BoardPaneWithTray::trayColumn(false, 1000, 670.5), std::make_pair(16 + (968 - 670.5) / 2, 670.5));
    }

    void panesFollowTheChoice()
    {
        ShellFixture f;
        f.build();
        Screen s(f);
        s.show();
        ShellState &shell = s.shell;
        SessionScreen &screen = *s.screen;
        QCOMPARE(screen.chatPane()->objectName(), QStringLiteral("chat.pane"));
        QCOMPARE(screen.boardPane()->boardPane()->objectName(), QStringLiteral("board.pane"));
        // A screen reader hears the panes by words, not by their identifiers.
        for (const auto &[pane, name] : { std::pair<QWidget *, QString> { screen.chatPane(), QStringLiteral("Chat") },
                 std::pair<QWidget *, QString> { screen.boardPane()->boardPane(), QStringLiteral("Board") } }) {
            QAccessibleInterface *spoken = QAccessible::queryAccessibleInterface(pane);
            QVERIFY(spoken);
            QCOMPARE(spoken->text(QAccessible::Name), name);
        }
        QCOMPARE(screen.composer()->objectName(), QStringLiteral("composer"));
        QCOMPARE(screen.topBar()->objectName(), QStringLiteral("session.topBar"));
        QCOMPARE(shell.detailWidth(), 1100.0);

        // The standard choice fits both panes side by side.
        QCOMPARE(screen.shownMode(), PaneMode::both);
        QVERIFY(screen.split());
        QCOMPARE(screen.split()->trailingFraction(), PaneLayout::kSplitDefault);
        QCOMPARE(shell.picksTrayPlace(), PicksTrayPlace::board);
        QCOMPARE(shell.find().shownPanes(), (QList<FindPane> { FindPane::chat, FindPane::board }));

        shell.setPaneChoice(PaneChoice { PaneMode::chat, false });
        QCOMPARE(screen.shownMode(), PaneMode::chat);
        QVERIFY(!screen.split());
        QVERIFY(screen.chatPane()->isVisible());
        QVERIFY(!screen.boardPane()->isVisible());
        QCOMPARE(shell.picksTrayPlace(), PicksTrayPlace::composer);

        // Find on this session's board shows the board alone; for another
        // session nothing changes.
        shell.find().setScrollRequest(FindScrollRequest { 1, QStringLiteral("other"), FindPane::board, {}, {} });
        QCOMPARE(screen.shownMode(), PaneMode::chat);
        shell.find().setScrollRequest(FindScrollRequest { 2, s.id, FindPane::board, {}, {} });
        QCOMPARE(shell.paneChoice(), (PaneChoice { PaneMode::board, false }));
        QVERIFY(screen.boardPane()->isVisible());
        shell.vim().requestPane(FindPane::chat);
        QCOMPARE(screen.shownMode(), PaneMode::chat);

        // A narrow window shows one pane.
        shell.setPaneChoice(PaneChoice { PaneMode::board, true });
        QCOMPARE(screen.shownMode(), PaneMode::both);
        shell.setIsWindowNarrow(true);
        QCOMPARE(screen.shownMode(), PaneMode::board);
    }

    // With both panes shown, find searches the pane last clicked (either button) or
    // scrolled in; key presses and clicks elsewhere change nothing.
    void findFollowsThePaneInUse()
    {
        ShellFixture f;
        f.build();
        Screen s(f);
        s.show();
        ShellState &shell = s.shell;
        SessionScreen &screen = *s.screen;
        QCOMPARE(screen.shownMode(), PaneMode::both);
        QCOMPARE(shell.find().paneInUse(), FindPane::chat);
        QWidget *board = screen.boardPane()->boardPane();
        QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(shell.find().paneInUse(), FindPane::board);
        QTest::keyClick(screen.chatPane(), Qt::Key_A);
        QCOMPARE(shell.find().paneInUse(), FindPane::board);
        QTest::mouseClick(screen.chatPane(), Qt::RightButton, {}, QPoint(20, 20));
        QCOMPARE(shell.find().paneInUse(), FindPane::chat);
        QWheelEvent wheel(QPointF(20, 20), board->mapToGlobal(QPointF(20, 20)), QPoint(0, 4), QPoint(0, 30),
            Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(board, &wheel);
        QCOMPARE(shell.find().paneInUse(), FindPane::board);
        QTest::mouseClick(screen.topBar(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(shell.find().paneInUse(), FindPane::board);
    }

    // The find bar sits in its slot over the panes while find is shown; its field takes
    // focus on every opening and Escape closes it.
    void findBarInItsSlot()
    {
        ShellFixture f;
        f.build();
        ShellViewFactories::shared().findBar = [](const SessionSlotContext &context) -> QWidget * {
            return new FindBar(context.store, context.shell, context.sessionID, context.parent);
        };
        Screen s(f);
        s.show();
        QVERIFY(!s.screen->findChild<FindBar *>());
        s.shell.find().open();
        auto *bar = s.screen->findChild<FindBar *>();
        QVERIFY(bar);
        QVERIFY(bar->isVisible());
        QTRY_VERIFY(bar->field()->hasFocus());
        QTest::keyClicks(bar->field(), QStringLiteral("zz"));
        QCOMPARE(s.shell.find().query(), QStringLiteral("zz"));
        QTest::keyClick(bar->field(), Qt::Key_Escape);
        QVERIFY(!s.shell.find().isShown());
        QVERIFY(!bar->isVisible());
        s.shell.find().open();
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->field()->text(), QStringLiteral("zz"));
        QTRY_VERIFY(bar->field()->hasFocus());
        QCOMPARE(bar->field()->selectedText(), QStringLiteral("zz"));
    }

    // Find on the board of a mounted screen: stepping to a match in a folded section
    // unfolds it and lands on the match's line in the list; a landing made while only
    // the chat shows waits for the board pane and scrolls it once.
    void findLandsOnTheBoard_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void findLandsOnTheBoard()
    {
        QFETCH(bool, dark);
        ShellFixture f(dark);
        f.build();
        BoardRegistry registry;
        BoardBlockViews::install();
        BoardCardViews::install();
        FindUnits::install();
        FindSearch::reset();
        ShellViewFactories::shared().boardPane = [&](const SessionSlotContext &context) -> QWidget * {
            return new BoardPane(context.store, context.shell, context.sessionID, registry, f.clock, context.parent);
        };
        Screen s(f, 1300);
        s.show();
        // The sample board in place of the demo's, once that has arrived.
        SessionState &state = f.store().state(s.id);
        QTRY_VERIFY(state.board());
        // With an open tl;dr at the top, shown in full.
        BoardView board = findSampleBoard(40);
        ExtraResult tldr;
        tldr.state = ExtraRunState::done;
        tldr.isOpen = true;
        tldr.text = QStringLiteral("**Now:** Writing the zebra tests\n\n## Done\n- Fed the zebra\n\n## Next\n- Feed the okapi");
        board.extras = BoardExtras {};
        board.extras->tldr = tldr;
        state.setBoard(board);
        state.setCollapsedSectionTitles({ QStringLiteral("Zebra plan") });
        ShellState &shell = s.shell;
        shell.setPaneChoice(PaneChoice::standard());
        QCOMPARE(s.screen->shownMode(), PaneMode::both);
        auto *pane = qobject_cast<BoardPane *>(s.screen->boardPane()->boardPane());
        QVERIFY(pane);
        QTRY_VERIFY(pane->listPane());
        BoardTableList *list = pane->listPane()->list();

        // A click in the board makes find search it.
        FindBarState &find = shell.find();
        find.open();
        // (Beside the rows' text: the gutter glyphs on the left delete their elements.)
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(list->viewport()->width() - 30, 30));
        QCOMPARE(find.paneInUse(), FindPane::board);
        find.setQuery(QStringLiteral("zebra details"));
        QVERIFY(find.step(1, &f.store()));
        QCOMPARE(find.current(), std::optional(FindMatchID { QStringLiteral("b:ns:14"), 0 }));
        QVERIFY(!state.collapsedSectionTitles().contains(QStringLiteral("Zebra plan")));
        BoardFindLanding &landing = registry.findLanding();
        QTRY_VERIFY(landing.last() && landing.last()->anchor == QStringLiteral("find-b:ns:14"));
        QVERIFY(landing.last()->isOnScreen);
        QVERIFY(list->geometry().visibleMinY > 0);
        QCOMPARE(find.handledScrollSequence(), find.scrollRequest()->sequence);

        // Every match of "zebra" coloured, the landed one as the current match.
        find.setQuery(QStringLiteral("zebra"));
        QCoreApplication::processEvents();
        const QImage shot = pane->grab().toImage();
        QVERIFY(shot.width() >= 500 && shot.height() >= 600);
        QVERIFY(hasContent(shot));
        shot.save(renderOutputDir(QStringLiteral("find")) + QStringLiteral("/board-landing-%1.png")
                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));

        // A match in the tl;dr's grid lands on the strip at the top of the board.
        find.setQuery(QStringLiteral("okapi"));
        QVERIFY(find.step(1, &f.store()));
        QCOMPARE(find.current(), std::optional(FindMatchID { QStringLiteral("b:tldr:2"), 0 }));
        QTRY_VERIFY(landing.last() && landing.last()->anchor == QStringLiteral("find-b:tldr:2"));
        QVERIFY(landing.last()->isOnScreen);
        QCoreApplication::processEvents();
        const QImage top = pane->grab().toImage();
        QVERIFY(hasContent(top));
        top.save(renderOutputDir(QStringLiteral("find")) + QStringLiteral("/board-tldr-landing-%1.png")
                .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));

        // Only the chat shows: a landing on the board waits for the board pane. (Without
        // a query, showing the board alone searches nothing anew.)
        find.setQuery(QString());
        shell.setPaneChoice(PaneChoice { PaneMode::chat, false });
        QVERIFY(!pane->isVisible());
        list->scroll(BoardListScrollTarget::top());
        QSignalSpy landings(&landing, &BoardFindLanding::changed);
        const qint64 sequence = find.scrollRequest()->sequence + 1;
        find.setScrollRequest(FindScrollRequest {
            sequence, s.id, FindPane::board, QStringLiteral("find-b:copy:19"), std::nullopt });
        // The screen brings the board in, and its list scrolls once.
        QTRY_COMPARE(landings.count(), 1);
        QVERIFY(pane->isVisible());
        QCOMPARE(landing.last()->anchor, QStringLiteral("find-b:copy:19"));
        QVERIFY(landing.last()->isOnScreen);
        QCOMPARE(find.handledScrollSequence(), sequence);
        // Later showings and changes of the find state do not scroll again.
        list->scroll(BoardListScrollTarget::top());
        shell.setPaneChoice(PaneChoice { PaneMode::chat, false });
        shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        find.open();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(landings.count(), 1);
        QCOMPARE(list->geometry().visibleMinY, 0.0);
        // A request for another session's board is left alone.
        find.setScrollRequest(FindScrollRequest {
            sequence + 1, QStringLiteral("other"), FindPane::board, QStringLiteral("find-b:copy:19"), std::nullopt });
        QCoreApplication::processEvents();
        QCOMPARE(find.handledScrollSequence(), sequence);
    }

    void runPanelColumnOrOverlay()
    {
        ShellFixture f;
        f.build();
        Screen s(f, 1000);
        s.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        s.show();
        SubagentPanelModel &panel = s.shell.subagents();
        panel.setSessionID(s.id);
        panel.setOpenRunID(QStringLiteral("run-1"));
        QVERIFY(s.screen->runPanel());
        QCOMPARE(s.screen->runPanel()->objectName(), QStringLiteral("run.panel"));
        QVERIFY(s.screen->runPanel()->isVisible());
        QCOMPARE(s.screen->runPanel()->parentWidget()->width(), 471);
        // The panel fills its column beside the divider.
        QWidget *column = s.screen->runPanel()->parentWidget();
        QTRY_COMPARE(s.screen->runPanel()->geometry(), QRect(1, 0, 470, column->height()));
        s.screen->resize(650, 700);
        QCOMPARE(s.screen->runPanelPlacement()->kind, PaneLayout::RunPanelPlacement::Kind::overlay);
        QCOMPARE(s.screen->runPanel()->parentWidget()->objectName(), QStringLiteral("session.panes"));
        s.screen->resize(1000, 700);
        QTRY_COMPARE(s.screen->runPanel()->geometry(), QRect(1, 0, 470, column->height()));
        panel.setOpenRunID(std::nullopt);
        QVERIFY(!s.screen->runPanel()->isVisible());
    }

    // With chat and board chosen side by side, opening a run keeps both: the
    // panel's column narrows to what the panes leave, and where they leave
    // less than its narrowest it floats over them (the detail of a window
    // 1180 wide, and narrower); before, its column took the chat's room and
    // the board showed alone.
    void aRunPanelKeepsBothPanes_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("column"); // 0: over the panes
        QTest::newRow("1180 of window") << 939 << false << 339;
        QTest::newRow("1180 of window, dark") << 939 << true << 339;
        QTest::newRow("narrower") << 800 << false << 0;
        QTest::newRow("narrower, dark") << 800 << true << 0;
    }
    void aRunPanelKeepsBothPanes()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        QFETCH(int, column);
        ShellFixture f(dark);
        f.look->applyToApplication();
        f.build();
        Screen s(f, width);
        QCOMPARE(s.shell.paneChoice(), PaneChoice::standard());
        s.show();
        QTRY_COMPARE(s.shell.shownPaneMode(), PaneMode::both);
        SubagentPanelModel &panel = s.shell.subagents();
        panel.setSessionID(s.id);
        panel.setOpenRunID(QStringLiteral("run-1"));
        QCoreApplication::processEvents();
        QCOMPARE(s.shell.shownPaneMode(), PaneMode::both);
        QVERIFY(s.screen->chatPane()->isVisible());
        QVERIFY(s.screen->boardPane()->isVisible());
        QVERIFY(s.screen->runPanel() && s.screen->runPanel()->isVisible());
        QVERIFY(s.screen->chatPane()->width() >= 200);
        if (column) {
            QCOMPARE(s.screen->runPanelPlacement()->kind, PaneLayout::RunPanelPlacement::Kind::column);
            QTRY_COMPARE(s.screen->runPanel()->parentWidget()->width(), column);
        } else {
            QCOMPARE(s.screen->runPanelPlacement()->kind, PaneLayout::RunPanelPlacement::Kind::overlay);
            QCOMPARE(s.screen->runPanel()->parentWidget()->objectName(), QStringLiteral("session.panes"));
        }
        const QImage shot = s.screen->grab().toImage();
        QVERIFY(hasContent(shot));
        shot.save(renderOutputDir(QStringLiteral("shell"))
            + QStringLiteral("/run-panel-%1-%2.png")
                  .arg(width)
                  .arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
    }

    void slotsAndTheComposerColumn()
    {
        ShellFixture f;
        f.build();
        ChatColumnSpanSink reportSpan;
        ShellViewFactories &factories = ShellViewFactories::shared();
        factories.chatPane = [&reportSpan](const SessionSlotContext &context, ChatColumnSpanSink sink) {
            reportSpan = std::move(sink);
            auto *pane = new QWidget(context.parent);
            pane->setObjectName(QStringLiteral("chat.list"));
            return pane;
        };
        factories.composer = [](const SessionSlotContext &context) {
            auto *composer = new QWidget(context.parent);
            composer->setMinimumHeight(80);
            return composer;
        };
        Screen s(f);
        s.show();
        // A factory's widget keeps its own name.
        QCOMPARE(s.screen->chatPane()->objectName(), QStringLiteral("chat.list"));
        QCOMPARE(s.screen->composer()->objectName(), QStringLiteral("composer"));
        QVERIFY(reportSpan);
        reportSpan(ChatColumnSpan { 120, 480 });
        QCOMPARE(s.screen->composer()->geometry().x(), 110);
        QCOMPARE(s.screen->composer()->width(), 500);
        // Board alone: no span, the centred single-pane width.
        s.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        QVERIFY(!s.screen->chatColumnSpan());
        QCOMPARE(s.screen->composer()->width(), 744);
    }

    // The composer lies under the chat's reading column in every way into
    // split view, from the chat, from the board alone, and back again: never
    // centred across both panes.
    void theComposerStaysUnderTheChat_data()
    {
        QTest::addColumn<QList<PaneChoice>>("steps");
        const PaneChoice chat { PaneMode::chat, false };
        const PaneChoice board { PaneMode::board, false };
        const PaneChoice split { PaneMode::board, true };
        QTest::newRow("chat, then split") << QList<PaneChoice> { chat, split };
        QTest::newRow("chat, board, then split") << QList<PaneChoice> { chat, board, split };
        QTest::newRow("board, then split") << QList<PaneChoice> { board, split };
        QTest::newRow("split, board, split") << QList<PaneChoice> { split, board, split };
    }
    void theComposerStaysUnderTheChat()
    {
        QFETCH(QList<PaneChoice>, steps);
        ShellFixture f;
        f.build();
        ShellViewFactories &factories = ShellViewFactories::shared();
        factories.chatPane = [](const SessionSlotContext &context, ChatColumnSpanSink onSpan) -> QWidget * {
            return new ChatPane(context.store, context.shell, context.sessionID, std::move(onSpan), context.parent,
                context.store.clock());
        };
        factories.composer = [](const SessionSlotContext &context) {
            auto *composer = new QWidget(context.parent);
            composer->setMinimumHeight(80);
            return composer;
        };
        Screen s(f, 1400);
        s.shell.setPaneChoice(steps.first());
        s.show();
        for (const PaneChoice &step : steps) {
            s.shell.setPaneChoice(step);
            QCoreApplication::processEvents();
        }
        QCOMPARE(s.screen->shownMode(), PaneMode::both);
        QWidget *chat = s.screen->chatPane();
        const QRect chatRect(chat->mapTo(s.screen.get(), QPoint(0, 0)), chat->size());
        const QRect composer(s.screen->composer()->mapTo(s.screen.get(), QPoint(0, 0)), s.screen->composer()->size());
        QVERIFY(s.screen->chatColumnSpan());
        QVERIFY2(composer.left() >= chatRect.left() && composer.right() <= chatRect.right(),
            qPrintable(QStringLiteral("composer %1..%2, chat %3..%4")
                           .arg(composer.left())
                           .arg(composer.right())
                           .arg(chatRect.left())
                           .arg(chatRect.right())));
        // Lined up with the reading column the chat reports.
        const ChatColumnSpan span = *s.screen->chatColumnSpan();
        QCOMPARE(composer.left(), int(std::max(0.0, span.minX - 10)));
    }

    // From split view to the board alone (and back), the board's top row takes the
    // column of the pane's new width at once, as a pane opened that way has it.
    void boardTopRowFollowsThePaneChoice()
    {
        ShellFixture f;
        f.build();
        BoardRegistry registry;
        ShellViewFactories::shared().boardPane = [&](const SessionSlotContext &context) -> QWidget * {
            return new BoardPane(context.store, context.shell, context.sessionID, registry, f.clock, context.parent);
        };
        Screen s(f, 1300);
        s.show();
        QCOMPARE(s.screen->shownMode(), PaneMode::both);
        auto *row = s.screen->boardPane()->findChild<BoardTopRow *>();
        QVERIFY(row);
        const auto inColumn = [&](bool alone) {
            const QRectF column = BoardRowColumn::content(row->width(), alone);
            const QRect gear = row->settingsButton()->geometry();
            return row->earlierButton()->geometry().left() == int(column.left())
                && gear.right() + 1 == int(column.right());
        };
        QVERIFY(inColumn(false));
        const int splitWidth = row->width();
        s.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        QVERIFY(row->width() > splitWidth);
        QVERIFY2(inColumn(true), qPrintable(QStringLiteral("gear at %1, row %2 wide")
                                                .arg(row->settingsButton()->geometry().right())
                                                .arg(row->width())));
        s.shell.setPaneChoice(PaneChoice { PaneMode::board, true });
        QCOMPARE(row->width(), splitWidth);
        QVERIFY(inColumn(false));
    }

    void picksTrayUnderTheBoard()
    {
        ShellFixture f;
        f.build();
        int sends = 0;
        ShellViewFactories &factories = ShellViewFactories::shared();
        factories.canSend = [](AppStore &, const QString &) { return true; };
        factories.send = [&sends](AppStore &, const QString &) { ++sends; };
        PicksTrayActions actions;
        factories.picksTray = [&actions](const SessionSlotContext &context, PicksTrayActions given) {
            actions = std::move(given);
            auto *tray = new QWidget(context.parent);
            tray->setMinimumHeight(40);
            return tray;
        };
        Screen s(f);
        s.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        s.show();
        BoardPaneWithTray *board = s.screen->boardPane();
        QVERIFY(!board->showsTray());
        SessionState &state = f.store().state(s.id);
        state.setDraftPicks({ Pick { QStringLiteral("a"), {} }, Pick { QStringLiteral("b"), {} } });
        QVERIFY(board->showsTray());
        QCOMPARE(board->picksTray()->objectName(), QStringLiteral("picks.tray"));
        QVERIFY(board->picksTray()->isVisible());
        QVERIFY(!actions.isDisabled());
        const qint64 focus = state.editorFocusRequest();
        actions.onSend();
        QCOMPARE(sends, 1);
        QCOMPARE(state.editorFocusRequest(), focus + 1);
        // Chat alone: the composer holds the tray.
        s.shell.setPaneChoice(PaneChoice { PaneMode::chat, false });
        QVERIFY(!board->showsTray());
    }

    // The tray under the board takes the height of its picks at once: a new
    // pick shows whole (no scroll bar over it), a removed one leaves no blank band.
    void picksTrayHeightFollowsItsPicks()
    {
        ShellFixture f;
        f.build();
        PicksTray::install(ShellViewFactories::shared());
        Screen s(f);
        s.shell.setPaneChoice(PaneChoice { PaneMode::board, false });
        s.show();
        BoardPaneWithTray *board = s.screen->boardPane();
        SessionState &state = f.store().state(s.id);
        const auto trayHeight = [board]() -> int {
            QWidget *tray = board->picksTray();
            if (!tray || !tray->isVisible())
                return -1;
            // The tray stands in its host as tall as its picks ask.
            return tray->height() == tray->heightForWidth(tray->width())
                    && tray->parentWidget()->height() == 2 * tray->y() + tray->height()
                ? tray->height()
                : -1;
        };
        QList<Pick> picks;
        QList<int> heights;
        for (const QString &answer : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }) {
            picks.append(Pick { answer, {} });
            state.setDraftPicks(picks);
            QApplication::processEvents();
            heights << trayHeight();
            QVERIFY2(heights.last() > 0, qPrintable(answer));
        }
        QVERIFY(heights.at(0) < heights.at(1) && heights.at(1) < heights.at(2));
        picks.removeLast();
        state.setDraftPicks(picks);
        QApplication::processEvents();
        QCOMPARE(trayHeight(), heights.at(1));
    }

    // An error that comes a while after an action lies over the panes, so
    // nothing under the pointer moves, yet below the board's top row, whose
    // controls stay in view and take a click, and below the status row and an
    // open side-question input under it, which stay in view too; the demo's
    // lasting banner keeps room of its own above them. Nor does it cover the
    // board's first rows: at the board's top they stand below it, read
    // further down they stay where they are (before, the error hid the first
    // two rows until dismissed).
    void aLateErrorMovesNothing_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("btw");
        QTest::addColumn<bool>("scrolled");
        QTest::newRow("light split") << false << true << false << false;
        QTest::newRow("dark split") << true << true << true << true;
        QTest::newRow("light board") << false << false << true << false;
        QTest::newRow("dark board") << true << false << false << true;
    }
    void aLateErrorMovesNothing()
    {
        QFETCH(bool, dark);
        QFETCH(bool, split);
        QFETCH(bool, btw);
        QFETCH(bool, scrolled);
        {
            ShellFixture f(dark);
            f.look->applyToApplication();
            f.build();
            BoardRegistry registry;
            ShellViewFactories::shared().boardPane = [&](const SessionSlotContext &context) -> QWidget * {
                return new BoardPane(
                    context.store, context.shell, context.sessionID, registry, f.clock, context.parent);
            };
            Screen s(f);
            s.shell.setPaneChoice(PaneChoice { split ? PaneMode::both : PaneMode::board, false });
            s.show();
            SessionState &state = f.store().state(s.id);
            QTRY_VERIFY(state.board());
            BoardView withStatus = findSampleBoard(10);
            withStatus.progress = QStringLiteral("Writing the zebra tests");
            withStatus.extras = BoardExtras {};
            withStatus.extras->canBtw = true;
            state.setBoard(withStatus);
            state.setIsBtwInputOpen(btw);
            QCoreApplication::processEvents();
            QWidget *screen = s.screen.get();
            const auto placeOf = [screen](const QWidget *w) { return QRect(w->mapTo(screen, QPoint()), w->size()); };
            auto *alerts = screen->findChild<DetailAlerts *>();
            QVERIFY(alerts && alerts->demoBanner() && alerts->demoBanner()->isVisible());
            const QRect chat = placeOf(s.screen->chatPane());
            const QRect board = placeOf(s.screen->boardPane());
            QVERIFY(placeOf(alerts->demoBanner()).bottom() < std::min(chat.top(), board.top()));
            auto *boardPane = qobject_cast<BoardPane *>(s.screen->boardPane()->boardPane());
            QVERIFY(boardPane);
            BoardTableList *list = boardPane->listPane()->list();
            if (scrolled) {
                // Scrolled by the user's wheel, as the reader does.
                const QPointF at = list->viewport()->rect().center();
                QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(0, -120), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(list->viewport(), &wheel);
                QCoreApplication::processEvents();
                QVERIFY(list->offset() > 0);
            }
            const QStringList rows = list->accessibleRowIDs();
            QVERIFY(rows.size() > 3);
            const auto rowPlace = [&](const QString &id) {
                return list->rowRect(id).toAlignedRect().translated(list->viewport()->mapTo(screen, QPoint()));
            };
            // The row the pointer may rest on, in the middle of the list.
            const QString middle = rows.at(3);
            const QRect middleBefore = rowPlace(middle);

            f.store().showError(QStringLiteral("The server had a problem (503)"));
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            AlertCard *card = alerts->serverErrorCard();
            QVERIFY(card && card->isVisible());
            QCOMPARE(placeOf(s.screen->chatPane()), chat);
            QCOMPARE(placeOf(s.screen->boardPane()), board);
            // Over the panes, in front of them, whole.
            const QRect over = placeOf(card);
            QVERIFY(over.intersects(board));
            QVERIFY(card->isAncestorOf(screen->childAt(over.center())) || screen->childAt(over.center()) == card);
            QVERIFY(screen->rect().contains(over));
            auto *topRow = s.screen->boardPane()->findChild<QWidget *>(QStringLiteral("boardToolRow"));
            QVERIFY(topRow && topRow->isVisible());
            QVERIFY(!over.intersects(placeOf(topRow)));
            const QList<QAbstractButton *> controls = topRow->findChildren<QAbstractButton *>();
            QVERIFY(!controls.isEmpty());
            for (QAbstractButton *control : controls) {
                if (!control->isVisible())
                    continue;
                const QPoint centre = control->mapTo(screen, control->rect().center());
                QWidget *hit = screen->childAt(centre);
                QVERIFY2(hit == control || control->isAncestorOf(hit), qPrintable(control->objectName()));
            }
            auto *pane = boardPane;
            if (scrolled) {
                // Read further down: the rows stay where they were.
                QCOMPARE(rowPlace(middle), middleBefore);
            } else {
                // At the top: the first row stands below the error, whole.
                const QRect first = rowPlace(rows.first());
                QVERIFY2(!over.intersects(first),
                    qPrintable(QStringLiteral("error to %1, first row from %2").arg(over.bottom()).arg(first.top())));
                QVERIFY(placeOf(list->viewport()).contains(first));
            }
            QList<QWidget *> pinned { pane->progressLine() };
            if (btw)
                pinned << pane->btwSlot()->field();
            for (QWidget *row : std::as_const(pinned)) {
                QVERIFY2(row->isVisible(), qPrintable(row->objectName()));
                QVERIFY2(!over.intersects(placeOf(row)), qPrintable(row->objectName()));
                QWidget *hit = screen->childAt(placeOf(row).center());
                QVERIFY2(hit == row || row->isAncestorOf(hit), qPrintable(row->objectName()));
            }
            QImage image(screen->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            screen->render(&image);
            const QString dir
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
                + QStringLiteral("/shell");
            QDir().mkpath(dir);
            QVERIFY(image.save(dir
                + QStringLiteral("/late-error-%1-%2.png").arg(split ? u"split" : u"board", dark ? u"dark" : u"light")));

            // Dismissed: the panes and the rows are where they were.
            card->actionButton()->click();
            QCoreApplication::sendPostedEvents();
            QVERIFY(!alerts->serverErrorCard());
            QCOMPARE(placeOf(s.screen->chatPane()), chat);
            QCOMPARE(rowPlace(middle), middleBefore);
        }
    }

    void seenOnlyWhileAttended()
    {
        ShellFixture f;
        f.build();
        const QString id = f.store().sessions().first().id;
        SessionInfo info = *f.store().session(id);
        info.waitingSince = 1'765'600'000'000.0;
        info.boardUpdatedAt = 1'766'000'100'000.0;
        f.store().upsert(info);
        Screen s(f);
        s.shell.setPaneChoice(PaneChoice { PaneMode::board, true });
        SessionState &state = f.store().state(id);

        // A screen in a window the user is not looking at marks nothing.
        s.shell.setIsAttended(false);
        s.show();
        QVERIFY(!state.waitSeen());
        QVERIFY(!state.boardSeenAt());
        s.shell.setIsAttended(true);
        QCOMPARE(state.waitSeen(), info.waitingSince);
        QCOMPARE(state.boardSeenAt(), info.boardUpdatedAt);

        // A wait that starts and a board that changes in the background
        // stay unseen until the window is active again.
        s.shell.setIsAttended(false);
        info.waitingSince = 1'765'600'200'000.0;
        info.boardUpdatedAt = 1'766'000'300'000.0;
        f.store().upsert(info);
        QCOMPARE(state.waitSeen(), std::optional<double>(1'765'600'000'000.0));
        QCOMPARE(state.boardSeenAt(), std::optional<double>(1'766'000'100'000.0));
        s.shell.setIsAttended(true);
        QCOMPARE(state.waitSeen(), info.waitingSince);
        QCOMPARE(state.boardSeenAt(), info.boardUpdatedAt);

        // While attended, a new wait is seen at once.
        info.waitingSince = 1'765'600'400'000.0;
        f.store().upsert(info);
        QCOMPARE(state.waitSeen(), info.waitingSince);
    }
};

HALVERY_TEST(SessionScreenTest);

#include "tst_sessionscreen.moc"

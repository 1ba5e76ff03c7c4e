// The app as main() assembles it (the views, the menus and the features
// around the windows) over the demo stack, walked as a user would: every
// window and session slot holds its view, every sheet opens with a body,
// the menu items are enabled as their rules say for a live, a read-only and
// an archived session and do what they say, and every window carries its
// key monitor.

#include "app/AppFeatures.h"
#include "app/AppViews.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "store/app/AppStore.h"
#include "store/demo/DemoMode.h"
#include "store/newsession/FolderAgentsModel.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/screenshots/ScreenshotHotkey.h"
#include "store/session/SessionState.h"
#include "store/settings/SettingsSection.h"
#include "store/shell/ShellState.h"
#include "store/shell/WhatsNewFlag.h"
#include "store/shell/window/ColumnFrames.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SessionSearchModel.h"
#include "store/shell/window/SettingsPage.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/shell/window/SubagentStrip.h"
#include "store/subagents/WorkflowRows.h"
#include "support/FlushWatch.h"
#include "support/TestMain.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/flow/PassageMenuCatcher.h"
#include "ui/board/list/BoardFindLanding.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/board/pane/BtwInputSlot.h"
#include "ui/board/picks/PassageQuestionHost.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/composer/picks/PickCommentField.h"
#include "ui/composer/picks/PicksTray.h"
#include "ui/composer/picks/PicksTrayRow.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/DetailAlerts.h"
#include "ui/kit/FocusRingOverlay.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/NoticeStack.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/kit/TitledSheet.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/markdown/TextLayoutStack.h"
#include "ui/menus/AppMenus.h"
#include "ui/newsession/AgentPicker.h"
#include "ui/newsession/LaunchPickerButton.h"
#include "ui/newsession/LaunchPickers.h"
#include "ui/newsession/NewSessionDetail.h"
#include "ui/newsession/NewSessionSheet.h"
#include "ui/newsession/PastSessionsList.h"
#include "ui/quickopen/QuickOpenList.h"
#include "ui/session/SessionTopBar.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/WhatsNew.h"
#include "ui/shell/BoardPaneWithTray.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/ShellFixture.h"
#include "ui/shell/ShellSheets.h"
#include "ui/sidebar/SearchResultsList.h"
#include "ui/sidebar/SessionBadgeHoldMonitor.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/subagents/RunPanelHeader.h"
#include "ui/subagents/ScriptOutputPanel.h"
#include "ui/subagents/SubagentPanelRoute.h"
#include "ui/subagents/SubagentRunPanelContent.h"
#include "ui/subagents/SubagentRunSteps.h"
#include "ui/subagents/SubagentStripList.h"
#include "ui/subagents/SubagentStripView.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QContextMenuEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QAbstractScrollArea>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cstdlib>

using namespace halvery;
using namespace halvery::test;

namespace {

// The slots whose views have not been mounted yet. The change that mounts
// one of them takes its line out of this list; a slot still listed here
// that holds a view fails the walk, so the list stays true.
const QStringList kSlotsStillToCome {};

// The demo's sessions the walk uses.
const QString kWorking = QStringLiteral("4b1f6c9e-2d7a-4e53-9a8b-0c5d1e7f3a21");
// The archived rows, the rewind test and the first ring test use this session. It comes with a
// draft text in the demo, which the rewind test has to empty before the picker may open.
const QString kIdle = QStringLiteral("b3f6d1c4-9e2a-4a85-96d7-0e4b8c2a1f58");

// A slot holds a view when the widget in its place is more than the empty
// stand-in the shell leaves for a factory that is not set.
bool holdsView(const QWidget *widget)
{
    // The class name must match exactly, so a subclass counts as a view. A subclass without
    // Q_OBJECT would still report its base's name, though: one derived straight from QWidget reads
    // as "QWidget" here and counts as an empty slot.
    return widget && QByteArray(widget->metaObject()->className()) != QByteArrayLiteral("QWidget");
}

// Tells a drawn widget from a blank one without a reference picture. The top left pixel stands for
// the background, and every second pixel of every second row is compared with it by the sum of its
// three channel differences. On white, a pixel of 230, 230, 230 differs by 75 and counts; one of
// 240, 240, 240 differs by 45 and does not.
bool shotHasContent(const QImage &image)
{
    // The image needs at least one pixel, and its corner should show plain background: a corner
    // covered by a border or an icon turns the comparison round.
    const QColor background = image.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    // One pixel in four is sampled, so more than 20 hits stand for roughly 80 pixels or more. A
    // few stray dots therefore do not pass for content.
    return differing > 20;
}

// The first widget of the name in any top-level window (a sheet may be one).
template <class W> W *findInWindows(const QString &name)
{
    // The list holds hidden windows too and has no fixed order, so callers check isVisible()
    // themselves and use names that occur once. findChild looks at descendants: a top-level window
    // that carries the name itself is not found.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *found = top->findChild<W *>(name))
            return found;
    }
    // Null instead of a failure lets a caller poll with QTRY_VERIFY until the sheet has been
    // built.
    return nullptr;
}

// The app as main() builds it.
struct AssembledApp
{
    // The order matters. The view factories are filled first, because windows take their views
    // from them; the controller comes next, since the windows and features are built on it; the
    // first window opens last, when the features around it already exist.
    AssembledApp()
    {
        registerAppViews(ShellViewFactories::shared());
        // The fixture owns the controller it builds. This is a plain pointer to it, never deleted
        // here and valid as long as f lives.
        controller = &f.build(true);
        windows = std::make_unique<AppWindows>(*controller, f.splits);
        features = std::make_unique<AppFeatures>(*controller, *windows, appearance);
        // Opened with nullopt, the window starts without a selected session, which
        // startWithoutASelectionFocusesTheList depends on. Tests that need a session call
        // select().
        window = windows->openWindow(std::nullopt);
        // Wide enough for the sidebar beside a split session. Tests about narrow layouts resize
        // the window again before they wait for it to be exposed.
        window->resize(1400, 860);
    }
    // Takes the parts down in the reverse of the order they were built in, before the members' own
    // destructors run, so that no window or feature is left when the font size is written below.
    ~AssembledApp()
    {
        // The features hold on to the windows and the controller they were built with, so they
        // have to go before either of them.
        features.reset();
        windows.reset();
        // The shared preferences outlive this struct, so a font size stepped by one test would
        // reach the next. 0.0 is the value View > Default Font leaves behind as well, as
        // menuItemsDoWhatTheySay checks.
        AppPreferences::shared()->defaultsPtr()->setValue(QStringLiteral("fontSize"), 0.0);
    }

    // The accessors read through to the current objects on each call and keep nothing. screen()
    // can give null while no session is shown, so a test calls select() before it uses the result.
    ShellState &shell() const { return window->shell(); }
    AppStore &store() const { return f.store(); }
    AppMenus &menus() const { return features->menus(); }
    SessionScreen *screen() const { return window->rootView()->detail()->sessionScreen(); }

    // Selects through the store, as the app does, and then requires that the detail already shows
    // the session's screen without a turn of the event loop. A failed QVERIFY leaves this helper
    // alone: the test is marked as failed, but its body runs on.
    void select(const QString &id)
    {
        store().select(id, shell());
        QVERIFY(screen() && screen()->sessionID() == id);
    }

    // Marks a demo session archived, as the server's summary would.
    void archive(const QString &id)
    {
        // info() gives an optional, which is changed here as a copy and sent back whole through
        // apply(). The store therefore learns of the change by its message path, and the other
        // fields of the summary stay as they were.
        std::optional<SessionInfo> info = store().state(id).info();
        QVERIFY(info);
        // The time comes from the fixture's clock, in milliseconds, and not from the system's, so
        // it fits the time the app under test goes by.
        info->archivedAt = double(f.clock.nowMs());
        store().apply(ServerToApp { ServerToApp::Session { *info } });
    }

    // Triggers a menu item as choosing it does: the menu works out its
    // states when it opens, the item runs, the menu closes.
    void choose(const QString &name)
    {
        // A misspelt or removed item gives null here, and the failure names it instead of crashing
        // on the next line.
        QAction *action = menus().action(name);
        QVERIFY2(action, qPrintable(name));
        // Outside an open menu the items are left enabled so that their shortcuts fire. Without
        // this refresh the check below would pass for an item whose rule says no.
        menus().refresh();
        QVERIFY2(action->isEnabled(), qPrintable(name + QStringLiteral(" is disabled")));
        action->trigger();
        menus().releaseStates();
    }

    // Has to stay the first member. Members are built in order and destroyed in reverse, so the
    // fixture's directory exists when the next member's path is made from it, and the fixture goes
    // last.
    ShellFixture f;
    // A look file of its own inside the fixture's directory keeps the appearance choice apart from
    // one test to the next.
    StoredAppearancePreferences appearance { std::make_shared<Preferences>(
        f.dir.filePath(QStringLiteral("look.json"))) };
    // Both plain pointers borrow: the controller belongs to the fixture, the window to AppWindows.
    // The two unique pointers between them are what this struct owns.
    AppController *controller = nullptr;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<AppFeatures> features;
    MainWindow *window = nullptr;
};

void expectSlot(const QString &name, QWidget *widget)
{
    QVERIFY2(widget, qPrintable(name + QStringLiteral(" was not reached")));
    // A listed slot is checked the other way round: it fails as soon as it holds a view, which
    // forces the list to be updated together with the mounting.
    if (kSlotsStillToCome.contains(name))
        QVERIFY2(!holdsView(widget),
            qPrintable(name + QStringLiteral(" holds a view now: take it out of kSlotsStillToCome")));
    else
        QVERIFY2(holdsView(widget), qPrintable(name + QStringLiteral(" is empty")));
}

// The menu items' enabled states for a live working session, the same
// session on a read-only store and an archived idle one: 'y' enabled, 'n'
// disabled, '.' set by state other than the session's kind (history, the
// chat's content, the board's phase, the sidebar's order).
struct EnabledRow
{
    // The action's object name, the same string that AppMenus::action() is asked for.
    const char *action;
    // One character for each kind of session, indexed by the "kind" column of
    // menuItemsEnabledBySession. "nny" for session.delete reads: disabled at index 0 (live) and 1
    // (read-only), enabled at index 2 (archived).
    const char *states; // live, read-only, archived
};
// A new menu item needs a row here and a removed one must lose its row: everyMenuItemIsInTheTable
// compares the table with the menu bar in both directions. The order of the rows has no effect on
// the tests.
const EnabledRow kEnabled[] = {
    { "file.newSession", "yny" },
    { "file.newWindow", "yyy" },
    { "file.closeWindow", "yyy" },
    { "file.addServer", "yyy" },
    { "file.settings", "yyy" },
    { "file.quit", "yyy" },
    { "edit.undo", "yyy" },
    { "edit.cut", "..." },
    { "edit.copy", "yyy" },
    { "edit.paste", "..." },
    { "edit.selectAll", "yyy" },
    { "edit.find", "yyy" },
    { "edit.findNext", "nnn" },
    { "edit.findPrevious", "nnn" },
    { "view.chat", "yyy" },
    { "view.board", "yyy" },
    { "view.split", "yyy" },
    { "view.togglePane", "yyy" },
    { "view.goToSidebar", "yyy" },
    { "view.goToChat", "yyy" },
    { "view.goToBoard", "..." },
    { "view.goToComposer", "..." },
    { "view.nextArea", "yyy" },
    { "view.previousArea", "yyy" },
    { "view.back", "..." },
    { "view.forward", "nnn" },
    { "session.toggleToolCalls", "..." },
    { "session.openLastToolCall", "yyy" },
    { "session.toggleAllChatDetails", "..." },
    { "view.increaseFont", "yyy" },
    { "view.decreaseFont", "yyy" },
    { "view.defaultFont", "nnn" },
    { "session.quickOpen", "yyy" },
    { "session.rename", "yyy" },
    { "session.generateName", "yyy" },
    { "session.copyRef", "yyy" },
    { "session.compactConversation", "yyy" },
    { "session.copyCompactSummary", "yyy" },
    { "session.continueInNewSession", "yyy" },
    { "session.previous", "yyy" },
    { "session.next", "yyy" },
    { "session.previousBracket", "yyy" },
    { "session.nextBracket", "yyy" },
    { "session.moveUp", "..." },
    { "session.moveDown", "..." },
    { "session.number1", "yyy" },
    { "session.number2", "..." },
    { "session.number3", "..." },
    { "session.number4", "..." },
    { "session.number5", "..." },
    { "session.number6", "..." },
    { "session.number7", "..." },
    { "session.number8", "..." },
    { "session.number9", "yyy" },
    { "session.toggleArchived", "yyy" },
    { "session.delete", "nny" },
    { "session.archive", "ynn" },
    { "session.unarchive", "nny" },
    { "session.interrupt", "ynn" },
    { "session.sendToBackground", ".n." },
    { "session.sendQueuedNow", ".n." },
    { "session.focusComposer", "yyy" },
    { "session.focusSubagents", "yyy" },
    { "session.focusPicks", "yyy" },
    { "session.focusBoard", "yyy" },
    { "session.nextApproval", "..." },
    { "session.nextPermissionMode", "yny" },
    { "session.boardToggle", "yny" },
    { "session.boardEarlier", "yny" },
    { "session.boardLater", "yny" },
    { "session.boardApply", "yny" },
    { "session.boardCurrent", "nnn" },
    { "session.askTldr", ".n." },
    { "session.toggleBtw", ".n." },
    { "session.tidyBoard", ".n." },
    { "session.openIn.finder", "yny" },
    { "session.openIn.terminal", "yny" },
    { "session.openIn.zed", "yny" },
    { "session.openIn.vscode", "yny" },
    { "help.shortcuts", "yyy" },
    { "help.whatsNew", "yyy" },
    { "help.about", "yyy" },
    { "app.update", "..." },
};

// Collects the object names of the items in the menu bar, submenus included, in menu order.
// Separators and actions without an object name are left out, so an unnamed item escapes the table
// check.
QStringList menuBarActions(QMenuBar *bar)
{
    QStringList names;
    // A std::function and not a plain auto lambda, because the walk calls itself for submenus and
    // so has to be captured by name.
    const std::function<void(QMenu *)> walk = [&](QMenu *menu) {
        for (QAction *a : menu->actions()) {
            // An action that opens a submenu is not listed itself; its items are listed in its
            // place.
            if (a->menu())
                walk(a->menu());
            else if (!a->isSeparator() && !a->objectName().isEmpty())
                names.append(a->objectName());
        }
    };
    for (QAction *a : bar->actions()) {
        if (a->menu())
            walk(a->menu());
    }
    return names;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot named with _data fills the rows for the one
// it is named after. Each test builds its own AssembledApp on the stack, so windows and sessions
// start fresh. The shared preferences, the clipboard and the demo flag belong to the process; what
// a test changes there has to be put back.
class AssembledAppTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs after each test and after each data row, failed ones included. The test's AssembledApp
    // is a local variable and is already gone by then, so the process-wide demo flag is cleared
    // with no app left to notice.
    void cleanup() { DemoMode::setActive(false); }

    // One long walk through a single app, in which later steps use what earlier ones left: the
    // find bar opened in the chat is typed into on the board, and the picked option gives the tray
    // its row. Moving a step means checking what it relies on.
    void windowAndSessionSlotsHoldTheirViews()
    {
        AssembledApp app;
        // isVisible() and the layout checks below need a window that is really shown, so the test
        // waits for that before it looks at anything.
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        RootView *root = app.window->rootView();
        QVERIFY(root);
        expectSlot(QStringLiteral("sidebar"), root->sidebar());

        app.select(kWorking);
        SessionScreen *screen = app.screen();
        expectSlot(QStringLiteral("session.topBar"), screen->topBar());
        expectSlot(QStringLiteral("chat.pane"), screen->chatPane());
        expectSlot(QStringLiteral("composer"), screen->composer());
        // The demo session runs subagents, scripts and a workflow: its strip shows above the composer.
        QWidget *strip = screen->composer()->findChild<QWidget *>(QStringLiteral("subagent.strip"));
        expectSlot(QStringLiteral("subagent.strip"), strip);
        // The strip may be there before the session's runs have given it content, hence the
        // polling.
        QTRY_VERIFY(strip->isVisible());
        // Being visible does not rule out a strip squeezed flat by the layout, so its height is
        // checked as well.
        QVERIFY(strip->height() >= 28);
        // A session's error shows above the session as the chat's Markdown.
        app.store().showSessionError(
            QStringLiteral("The agent stopped: see [the log](https://example.org/log)."), kWorking);
        {
            auto *alerts = screen->findChild<DetailAlerts *>();
            // The card is made when the error arrives and is null otherwise. The same accessor
            // therefore serves to wait for it here and to see it gone after the button was
            // clicked.
            QTRY_VERIFY(alerts && alerts->sessionErrorCard());
            QVERIFY(alerts->sessionErrorCard()->findChild<MarkdownText *>(QStringLiteral("sessionErrorText")));
            // Dismissing the card also clears the space above the session before the layout and
            // hit tests that follow.
            alerts->sessionErrorCard()->actionButton()->click();
            QTRY_VERIFY(!alerts->sessionErrorCard());
        }
        // The bar stays open from here on. The search on the board further down types into this
        // same bar and closes it at its end.
        app.choose(QStringLiteral("edit.find"));
        expectSlot(QStringLiteral("findBar"), screen->findBar());

        app.choose(QStringLiteral("view.board"));
        QCOMPARE(screen->shownMode(), PaneMode::board);
        expectSlot(QStringLiteral("board.pane"), screen->boardPane()->boardPane());
        // The board's blocks draw their rows as flowed text: an option picks by a click.
        auto *boardList = screen->findChild<BoardTableList *>(QStringLiteral("board.scroll"));
        QVERIFY(boardList);
        // The list makes a cell once the row is laid out, and the cell gets its element after
        // that. Both are waited for, because the hit tests below need the finished element.
        QTRY_VERIFY(
            boardList->cell(QStringLiteral("block-2")) && boardList->cell(QStringLiteral("block-2"))->element());
        // The block's options, texts and frames are read from this cell throughout the board
        // steps, in the cell's own coordinates. rowRect() has to be added to get from there to the
        // viewport.
        const BoardListCellContent *pickBlock = boardList->cell(QStringLiteral("block-2"));
        std::function<void()> pickA;
        // The options are drawn text and not widgets, so none can be found by object name. The
        // scan probes a grid, 2 px apart down and 8 px across, until a hit carries the option's
        // name: at most 200 rows of 75 points.
        for (double y = 0; y < 400 && !pickA; y += 2) {
            for (double x = 0; x < 600 && !pickA; x += 8) {
                const BoardListCellContent::Hit hit = pickBlock->hitTest(QPointF(x, y));
                if (hit.name == QStringLiteral("board.pick.a"))
                    pickA = hit.action;
            }
        }
        // An empty function would throw when called, so a missed option fails here with a readable
        // reason.
        QVERIFY2(pickA, "the demo board's option a was not reached");
        // Running the hit's action does what a click on the option does. The draft then holds the
        // option's id with an empty comment.
        pickA();
        QCOMPARE(app.store().state(kWorking).draftPicks(), (QList<Pick> { Pick { QStringLiteral("a"), QString() } }));
        // The pick shows in the tray under the board, with its option's text; a comment goes into the draft.
        auto *tray = qobject_cast<PicksTray *>(screen->boardPane()->picksTray());
        QVERIFY(tray);
        QTRY_VERIFY(tray->isVisible() && tray->height() > 0);
        PicksTrayRow *trayRow = tray->row(QStringLiteral("a"));
        QVERIFY(trayRow);
        // The row gets the option's id from the draft, but the text has to be looked up on the
        // board. A value here shows that the lookup worked.
        QVERIFY(trayRow->content().optionText);
        trayRow->addCommentButton()->click();
        // Typing alone changes the draft, with no Return or button to confirm it: the pick's
        // comment grows from empty to "first".
        QTest::keyClicks(trayRow->commentField(), QStringLiteral("first"));
        QCOMPARE(app.store().state(kWorking).draftPicks(),
            (QList<Pick> { Pick { QStringLiteral("a"), QStringLiteral("first") } }));
        // The board pane, the tray and its open comment field report their frames to the window.
        {
            ColumnFrames &frames = ColumnFrames::of(app.shell());
            QWidget *commentFrame = trayRow->commentFrame();
            // Frames are kept in window coordinates, so the expected rectangle is the widget's
            // corner mapped to its window together with its size. They are reported after a layout
            // pass, which is why the comparison polls.
            QTRY_COMPARE(frames.frame(QStringLiteral("pickCommentField")),
                std::optional<QRectF>(
                    QRectF(commentFrame->mapTo(commentFrame->window(), QPointF(0, 0)), QSizeF(commentFrame->size()))));
            // An optional frame is empty until its owner has reported one. These names are checked
            // for that alone, not for their position, and the name itself is the failure message.
            for (const char *name : { "picksTray", "boardList", "boardContent", "boardToolRow", "boardTldrButton",
                     "composerField", "composerEditor" })
                QVERIFY2(frames.frame(QString::fromLatin1(name)), name);
        }
        // A drag over the board's text selects it, and Ctrl+C copies the selection.
        {
            const BoardSelectableText text = pickBlock->selectableTexts().value(0);
            QVERIFY(text.stack);
            // The text's origin is relative to its row, so the row's rectangle in the viewport is
            // added first. Rectangles from the text's layout can then be added to this point
            // directly.
            const QPointF row = boardList->rowRect(QStringLiteral("block-2")).topLeft() + text.origin;
            const QRectF first = text.stack->rangeRects(0, 1).value(0);
            const QRectF fourth = text.stack->rangeRects(3, 1).value(0);
            // The drag starts 1 px inside the first character's left edge and ends 1 px inside the
            // fourth one's right edge. It so covers the characters 0 to 3 in full, which is what
            // left(4) expects.
            const QPoint from = (row + QPointF(first.left() + 1, first.center().y())).toPoint();
            const QPoint to = (row + QPointF(fourth.right() - 1, fourth.center().y())).toPoint();
            QWidget *viewport = boardList->viewport();
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
            // A move event names no button of its own. The left button stands in the mask of held
            // buttons, and that is what makes the move a drag for the receiver.
            QMouseEvent move(
                QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
            QCOMPARE(boardList->catcher()->selectedText(), text.stack->text()->text().left(4));
            // The key goes to the list, while the mouse events went to its viewport: the two have
            // different receivers in a scroll area.
            QTest::keyClick(boardList, Qt::Key_C, Qt::ControlModifier);
            QCOMPARE(QGuiApplication::clipboard()->text(), text.stack->text()->text().left(4));
        }
        // "Ask About This..." from the passage menu opens the card's question field, focused.
        {
            // Offscreen the window is active only when told.
            QApplication::setActiveWindow(boardList->window());
            const BoardSelectableText text = pickBlock->selectableTexts().value(0);
            const QRectF first = text.stack->rangeRects(0, 1).value(0);
            // The middle of the first character lies inside the text for sure, so the menu is
            // asked for on a passage and not on the padding around it.
            const QPoint at
                = (boardList->rowRect(QStringLiteral("block-2")).topLeft() + text.origin + first.center()).toPoint();
            QWidget *viewport = boardList->viewport();
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, viewport->mapToGlobal(at));
            QApplication::sendEvent(viewport, &event);
            // A menu opened earlier may still hang on the viewport as a child. Children are kept
            // in the order they were added, so the last one is the menu that this event opened.
            const QList<QMenu *> menus = viewport->findChildren<QMenu *>(QStringLiteral("board.passageMenu"));
            QVERIFY(!menus.isEmpty());
            QAction *ask = nullptr;
            for (QAction *action : menus.last()->actions()) {
                if (action->text() == QStringLiteral("Ask About This..."))
                    ask = action;
            }
            // Both parts matter: the item has to be in the menu, and the passage under the pointer
            // has to allow a question.
            QVERIFY(ask && ask->isEnabled());
            // Triggering an action from code does not close the menu that shows it, so the menu is
            // closed by hand. Left open, it would keep the popup grab and take the keys meant for
            // the question field.
            ask->trigger();
            menus.last()->close();
            QVERIFY(app.store().state(kWorking).passageRequest());
            QCOMPARE(app.store().state(kWorking).passageRequest()->phase, PassageRequest::Phase::typing);
            // The card stands under the row the passage was taken from: scrolled into view.
            const auto cardTop = [boardList]() -> std::optional<double> {
                // The cell is asked for anew on each call because opening the card can rebuild it.
                // Without a cell or a laid out card the result is empty, and the caller goes on
                // polling.
                const BoardListCellContent *cell = boardList->cell(QStringLiteral("block-2"));
                for (const BoardNamedFrame &named : cell ? cell->namedFrames() : QList<BoardNamedFrame> {}) {
                    if (named.name == QStringLiteral("boardPassageCard"))
                        return named.frame.top();
                }
                return std::nullopt;
            };
            QTRY_VERIFY(cardTop());
            // The row's top is given in the viewport and the card's top in the row, so adding the
            // visible offset turns both into a content position; 20 px less leaves some air above.
            // With an offset of 300, a row top of -50 and a card top of 120, the list scrolls to
            // 350, and the card at 370 shows 20 px below the edge.
            boardList->scroll(BoardListScrollTarget::offset(boardList->geometry().visibleMinY
                + boardList->rowRect(QStringLiteral("block-2")).top() + *cardTop() - 20));
            // It takes the window's keyboard focus as it appears (the scroll settles first).
            const auto focused = [boardList] {
                // The field is null until the card has made it. The window's own focusWidget() is
                // compared, so the answer does not depend on whether the window is the active one.
                SideQuestionField *field = boardList->passageQuestion()->field();
                return field && field->isVisible() && field->window()->focusWidget() == field->lineEdit();
            };
            QTRY_VERIFY(focused());
            SideQuestionField *question = boardList->passageQuestion()->field();
            QVERIFY(ColumnFrames::of(app.shell()).frame(QStringLiteral("boardPassageField")));
            QTest::keyClick(question->lineEdit(), Qt::Key_Escape);
            // Escape drops the request at once, but the field goes with a later layout. That is
            // why one check is immediate and the next one polls.
            QVERIFY(!app.store().state(kWorking).passageRequest());
            QTRY_VERIFY(!boardList->passageQuestion()->field());
        }
        // A triple click on the board's text selects its paragraph.
        {
            // The events are built by hand, because what makes a third click is its distance in
            // time from the double click, and the timestamps set that exactly, however slowly the
            // test runs.
            const BoardSelectableText text = pickBlock->selectableTexts().value(0);
            QVERIFY(text.stack);
            const QString shown = text.stack->text()->text();
            // The click lands on the second character, so a selection that starts at the text's
            // first character can only come from taking the whole paragraph.
            const QRectF second = text.stack->rangeRects(1, 1).value(0);
            const QPoint at
                = (boardList->rowRect(QStringLiteral("block-2")).topLeft() + text.origin + second.center()).toPoint();
            QWidget *viewport = boardList->viewport();
            const auto send = [&](QEvent::Type type, quint64 timestamp) {
                // After a release no button is held, while a press and a double click happen with
                // the left one down.
                const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
                QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
                event.setTimestamp(timestamp);
                QApplication::sendEvent(viewport, &event);
            };
            // Milliseconds: the double click comes 100 after the first press and the third press
            // 100 after the double click. In Qt a double click event takes the place of the second
            // press, which is why no plain press is sent there.
            const quint64 t = 5'000'000;
            send(QEvent::MouseButtonPress, t);
            send(QEvent::MouseButtonRelease, t + 10);
            send(QEvent::MouseButtonDblClick, t + 100);
            send(QEvent::MouseButtonRelease, t + 110);
            send(QEvent::MouseButtonPress, t + 200);
            send(QEvent::MouseButtonRelease, t + 210);
            // Works out the expected paragraph from the text itself, up to the first break of any
            // of the three kinds. For "One", a newline and "Two" the end is 3 and the expected
            // selection "One"; a text without a break is expected whole.
            qsizetype end = 0;
            while (end < shown.size() && shown.at(end) != u'\n' && shown.at(end) != QChar::ParagraphSeparator
                && shown.at(end) != QChar::LineSeparator)
                ++end;
            QCOMPARE(boardList->catcher()->selectedText(), shown.left(end));
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(2, 2));
        }
        // The command and the media line are read part by part; the thumbnail reports its frame.
        {
            QString runRow;
            for (const BoardListEntry &entry : boardList->entries()) {
                const BoardListBlock *block = entry.as<BoardListBlock>();
                // Other kinds of entries share the list with the blocks. as<>() gives null for
                // them, and they have no command to look for.
                if (!block)
                    continue;
                // A row far down has no cell until it is scrolled to, and its parts are read from
                // the laid out cell, so each block is brought into view and given a turn of the
                // event loop first.
                boardList->scroll(BoardListScrollTarget::row(block->rowID));
                QApplication::processEvents();
                for (const AccessibleRowPart &part : boardList->accessibleRowParts(block->rowID)) {
                    if (part.identifier == QStringLiteral("board.run.play"))
                        runRow = block->rowID;
                }
                // Stopping here leaves the list scrolled to the command's row. The checks below
                // read that row's parts and the thumbnail's frame, and both need it laid out.
                if (!runRow.isEmpty())
                    break;
            }
            QVERIFY2(!runRow.isEmpty(), "the demo board's command line was not reached");
            // Gives the row's parts as "role name" strings, read through the accessibility tree as
            // a screen reader would. The interfaces are queried anew on each call because rows
            // come and go between two tries.
            const auto readParts = [&] {
                QStringList out;
                QAccessibleInterface *list = QAccessible::queryAccessibleInterface(boardList);
                for (int i = 0; list && i < list->childCount(); ++i) {
                    QAccessibleInterface *row = list->child(i);
                    // A row's accessible value is its row ID, which picks out the right row
                    // without relying on its position.
                    if (!row || row->text(QAccessible::Value) != runRow)
                        continue;
                    for (int j = 0; j < row->childCount(); ++j)
                        out << QString::number(row->child(j)->role()) + u' ' + row->child(j)->text(QAccessible::Name);
                }
                return out;
            };
            const QString path = QStringLiteral("/Users/fixture/code/demo-app/docs/dark-mode.png");
            QTRY_VERIFY2(readParts().contains(QString::number(QAccessible::Graphic) + u' ' + path),
                qPrintable(readParts().join(u'|')));
            const QStringList parts = readParts();
            // The role at the start keeps similar names apart: the button is read as "Run npm run
            // dev", the line of code beside it as plain "npm run dev".
            QVERIFY(parts.contains(QString::number(QAccessible::Button) + QStringLiteral(" Run npm run dev")));
            QVERIFY(parts.contains(QString::number(QAccessible::StaticText) + QStringLiteral(" npm run dev")));
            QVERIFY(parts.contains(
                QString::number(QAccessible::StaticText) + QStringLiteral(" The settings page, light and dark")));
            // The frame's name ends in the file's path, so two thumbnails on one board would not
            // overwrite each other's frames.
            QTRY_VERIFY(ColumnFrames::of(app.shell()).frame(QStringLiteral("boardMediaThumbnail:") + path));
        }
        // The status line's "#" is read as "Delete", its hint the glyph.
        {
            auto *glyph = screen->findChild<QWidget *>(QStringLiteral("board.progress.glyph"));
            QVERIFY(glyph);
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(glyph);
            QVERIFY(read);
            QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Delete"));
            QCOMPARE(read->text(QAccessible::Description), QStringLiteral("#"));
        }
        // The btw button opens the side-question input pinned above the board.
        auto *btwButton = screen->findChild<QAbstractButton *>(QStringLiteral("board.btw"));
        QVERIFY(btwButton);
        btwButton->click();
        auto *btwSlot = screen->findChild<BtwInputSlot *>(QStringLiteral("board.btwInput"));
        QVERIFY(btwSlot);
        // isVisibleTo() asks whether the slot would show if the screen does. Together with the
        // check after close(), it proves that the slot itself was opened and hidden again, and not
        // one of its parents.
        QVERIFY(btwSlot->isVisibleTo(screen));
        btwSlot->close();
        QVERIFY(!btwSlot->isVisibleTo(screen));
        app.store().state(kWorking).setDraftPicks({ Pick { QStringLiteral("Yes"), QString() } });
        expectSlot(QStringLiteral("picks.tray"), screen->boardPane()->picksTray());

        // Find in the board: with the board the only pane shown, typing and Return land
        // on option c of "Pick one", and the board pane scrolls to it once.
        FindBarState &find = app.shell().find();
        // Which pane a search runs in follows the panes shown. With the chat out of sight it must
        // be the board, or the landing below would never come.
        QCOMPARE(find.paneInUse(), FindPane::board);
        auto *field = screen->findBar()->findChild<QLineEdit *>(QStringLiteral("findField"));
        // This is the bar opened by Find in the chat at the start. The switch to the board has to
        // leave it open.
        QVERIFY(field && field->isVisible());
        QTest::keyClicks(field, QStringLiteral("system setting"));
        QCOMPARE(find.query(), QStringLiteral("system setting"));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(find.current());
        // A match's key is made of parts joined by colons, and section(':', 0, 1) keeps the first
        // two. A key such as "b:l:x" gives "b:l"; what follows is left open here.
        QCOMPARE(find.current()->key.section(QLatin1Char(':'), 0, 1), QStringLiteral("b:l"));
        QVERIFY(find.scrollRequest() && find.scrollRequest()->pane == FindPane::board);
        // The landing record belongs to the boards' shared registry, not to this list, so its
        // anchor is compared with the request's: an older landing must not pass for this one.
        BoardFindLanding &landing = appBoards().findLanding();
        QTRY_VERIFY(landing.last() && landing.last()->anchor == find.scrollRequest()->anchor);
        QVERIFY(landing.last()->isOnScreen);
        QVERIFY(boardList->frame(landing.last()->rowID));
        // Requests are numbered. Once the handled number has caught up with the request's, the
        // board has taken the request, and a layout later on has no reason to scroll again.
        QCOMPARE(find.handledScrollSequence(), find.scrollRequest()->sequence);
        find.close();

        // Its header and the lines that fold what they head (a workflow run, the earlier
        // part) are read as expanded or collapsed.
        {
            auto *view = qobject_cast<SubagentStripView *>(
                screen->composer()->findChild<QWidget *>(QStringLiteral("subagent.strip")));
            QVERIFY(view);
            QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(view->heading());
            QVERIFY(heading && heading->state().expandable);
            // The header must report two states that exclude each other, both taken from the same
            // open flag. The bool() casts are needed because the accessible state holds bit
            // fields.
            QCOMPARE(bool(heading->state().expanded), view->isListOpen());
            QCOMPARE(bool(heading->state().collapsed), !view->isListOpen());
            // The strip's list may start open or closed. It is opened when needed, and through the
            // accessible press action, so the way a screen reader takes is tried as well.
            if (!view->isListOpen())
                heading->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QTRY_VERIFY(view->isListOpen() && view->list()->isVisible());
            SubagentStripList *lines = view->list();
            const auto foldingLine = [lines] {
                // Gives the index of the first line that passes, or -1 so that the caller keeps
                // polling while the runs are still being listed.
                for (int i = 0; i < lines->lines().size(); ++i) {
                    if (lines->accessibleRowExpanded(lines->lines().at(i).id))
                        return i;
                }
                return -1;
            };
            QTRY_VERIFY2(foldingLine() >= 0, "no line of the strip folds what it heads");
            const int run = foldingLine();
            // Brings the line into view before its row is looked up among the accessible children
            // below.
            lines->scrollToLine(run);
            const QString name = lines->accessibleRowName(lines->lines().at(run).id);
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(lines);
            QAccessibleInterface *row = nullptr;
            for (int i = 0; list && i < list->childCount() && !row; ++i) {
                // The row is matched by the name the list itself gives for the line, so the check
                // does not assume that accessible children and lines share their indexes.
                if (list->child(i)->text(QAccessible::Name) == name)
                    row = list->child(i);
            }
            QVERIFY2(row, qPrintable(name));
            QVERIFY(row->state().expandable);
            QCOMPARE(bool(row->state().expanded), lines->lines().at(run).isExpanded);
            // Exactly one of the two may be set. A row reported as both or as neither would be
            // read wrongly, even if its expanded flag happened to match the line.
            QVERIFY(row->state().expanded != row->state().collapsed);
        }
        // A subagent run of the demo opens beside the chat with its header and steps.
        app.shell().subagents().open(QStringLiteral("toolu_fixture_agent_0"), kWorking);
        expectSlot(QStringLiteral("run.panel"), screen->runPanel());
        QTRY_VERIFY(screen->runPanel()->isVisible());
        auto *run = screen->runPanel()->findChild<SubagentRunPanelContent *>();
        // The panel can be visible while it still lacks its content, so the parts inside are
        // checked on their own.
        QVERIFY(run && run->header()->isVisibleTo(screen));
        QVERIFY(!run->header()->shownTitle().isEmpty());
        QVERIFY(run->body()->isVisibleTo(screen));
        QVERIFY(!run->body()->steps().isEmpty());
        // Its steps are read by assistive technology, and one drag selects across their texts.
        SubagentRunSteps *steps = run->body();
        // The panel fills the run column beside the chat or board.
        QTRY_VERIFY2(steps->isVisible() && steps->viewport()->height() > 200 && steps->laidOutRows() > 1,
            qPrintable(QStringLiteral("visible %1 viewport %2 rows %3 steps %4")
                           .arg(steps->isVisible())
                           .arg(steps->viewport()->height())
                           .arg(steps->laidOutRows())
                           .arg(steps->steps().size())));
        // More than one child is needed, because a list read as a single block would not let a
        // reader move from step to step.
        QAccessibleInterface *readSteps = QAccessible::queryAccessibleInterface(steps);
        QVERIFY(readSteps && readSteps->childCount() > 1);
        QVERIFY(!readSteps->child(0)->text(QAccessible::Name).isEmpty());
        // Looks for the first and the last step with text among those that fit whole into the
        // viewport, since a drag can only start and end on points that are shown. The loop stops
        // at the first row reaching below the edge.
        int firstText = -1;
        int lastText = -1;
        for (int row = 0; row < steps->steps().size() && steps->rowRect(row).bottom() < steps->viewport()->height();
             ++row) {
            if (!steps->textRect(row, 0).isEmpty()) {
                lastText = row;
                if (firstText < 0)
                    firstText = row;
            }
        }
        // Two different rows are needed; with one alone the drag would not cross from step to
        // step.
        QVERIFY(firstText >= 0 && lastText > firstText);
        // The start lies just inside the first text's corner, so nearly nothing is cut off there.
        // The end lies 30 px into the last text, far enough to take some of its characters too.
        const QPoint selectFrom = steps->textRect(firstText, 0).topLeft().toPoint() + QPoint(2, 4);
        const QPoint selectTo = steps->textRect(lastText, 0).topLeft().toPoint() + QPoint(30, 4);
        QTest::mousePress(steps->viewport(), Qt::LeftButton, {}, selectFrom);
        QTest::mouseMove(steps->viewport(), selectTo);
        QTest::mouseRelease(steps->viewport(), Qt::LeftButton, {}, selectTo);
        // ordered() puts the earlier end first, so the comparison holds whichever way the
        // selection was drawn.
        QCOMPARE(steps->selection().ordered().first.row, firstText);
        QCOMPARE(steps->selection().ordered().second.row, lastText);
        // The blank line stands between the texts of different steps and shows that the copy holds
        // more than one of them.
        QVERIFY(steps->selectedText().contains(QStringLiteral("\n\n")));
        // Option-arrows from a run's steps, where a click leaves the keyboard focus, step the
        // open run through the runs the strip can open; a run of another kind (a script, a
        // workflow's agent) opens in a panel that takes the focus over, so the next
        // Option-arrow reaches the panel as well.
        {
            QWidget *panel = screen->runPanel();
            SubagentPanelRoute *route = panel->findChild<SubagentPanelRoute *>();
            QVERIFY(route);
            // Asked anew at each use, because the widget in focus changes whenever another kind of
            // panel is swapped in.
            const auto focus = [&] { return app.window->focusWidget(); };
            const auto kindOf = [](const QString &id) {
                // Sorts the runs by the form of their id: 1 for a script such as "script:bq7x2k",
                // 2 for an id that parses as a workflow's agent, 0 for a plain subagent run. The
                // numbers serve only to tell the kinds apart.
                return id.startsWith(QLatin1String("script:")) ? 1 : WorkflowRows::parseAgentUseID(id) ? 2 : 0;
            };
            const QStringList openable = app.shell().subagents().openableRunIDs(
                SubagentStrip::content(app.store(), kWorking, app.store().clock().nowMs()));
            QSet<int> kinds;
            for (const QString &id : openable)
                kinds.insert(kindOf(id));
            // With fewer than three kinds the walk would never swap one kind of panel for another,
            // and the hand-over of the focus would go untested.
            QVERIFY2(kinds.size() == 3, qPrintable(openable.join(u',')));
            app.shell().subagents().open(openable.first(), kWorking);
            auto *body = qobject_cast<QAbstractScrollArea *>(SubagentPanelRoute::body(route->shown()));
            QTRY_VERIFY(body && body->isVisible());
            // A click near the lower edge, in the middle, puts the focus where a reader's click
            // would leave it.
            QTest::mouseClick(body->viewport(), Qt::LeftButton, {},
                QPoint(body->viewport()->width() / 2, body->viewport()->height() - 4));
            QVERIFY(focus() && (focus() == body || body->isAncestorOf(focus())));
            // Before each key the focus must still lie inside the panel, and after it the next run
            // must be open. With four runs that makes three Downs, ending at index 3; the single
            // Up after the loop then opens index 2, which is size() - 2.
            for (qsizetype i = 1; i < openable.size(); ++i) {
                QVERIFY2(focus() && panel->isAncestorOf(focus()),
                    qPrintable(openable[i - 1] + QStringLiteral(": ")
                        + (focus() ? focus()->objectName() : QStringLiteral("no focus"))));
                // The key goes to whatever has the focus now, as a real key would. Sent to the
                // first panel's body it could reach a widget that has since been swapped out.
                QTest::keyClick(focus(), Qt::Key_Down, Qt::AltModifier);
                QCOMPARE(app.shell().subagents().openRunID(), std::optional<QString>(openable[i]));
            }
            QVERIFY(focus() && panel->isAncestorOf(focus()));
            QTest::keyClick(focus(), Qt::Key_Up, Qt::AltModifier);
            QCOMPARE(app.shell().subagents().openRunID(), std::optional<QString>(openable[openable.size() - 2]));
            QVERIFY(focus() && panel->isAncestorOf(focus()));
        }
        // A background script opens its output and watches it while shown.
        app.shell().subagents().open(QStringLiteral("script:bq7x2k"), kWorking);
        auto *script = screen->runPanel()->findChild<ScriptOutputPanel *>();
        // The output panel sits inside the same run panel, so it is looked up there once the
        // script has been opened.
        QVERIFY(script && script->isVisibleTo(screen));
        QVERIFY(script->watched());
        // The store's record is keyed by the session and the bare script id, without the "script:"
        // that the strip's run ids carry.
        QVERIFY(app.store().watchedScripts.contains(WatchedScript { kWorking, QStringLiteral("bq7x2k") }));
        // Escape closes the panel and ends the watch.
        QTest::keyClick(screen->runPanel(), Qt::Key_Escape);
        QVERIFY(!app.shell().subagents().openRunID());
        QTRY_VERIFY(!screen->runPanel()->isVisible());
        // The watch has to end in both places: in the panel, and in the store's set. Left behind
        // in the set, it would go on watching output that nobody sees.
        QVERIFY(!script->watched());
        QVERIFY(app.store().watchedScripts.isEmpty());

        const QList<RoutineInfo> routines = app.store().routines();
        QVERIFY(!routines.isEmpty());
        // A routine's id is paired with the id of the server entry it belongs to. This comes last
        // in the walk because the routine takes the place of the session's screen in the detail.
        app.shell().selectRoutine(RoutineKey { app.store().entryID(), routines.first().id });
        QTRY_VERIFY(root->detail()->shows() == SessionDetail::Shows::routine);
        expectSlot(QStringLiteral("routine.screen"), root->detail()->routineScreen());
    }

    // The split toggle re-parents the board into the split: a pick's comment
    // field that held the keyboard keeps it. Chat alone takes the tray away
    // from the board, and the keyboard goes to the composer, never on down
    // the window's tab chain to the sidebar.
    void switchingPanesKeepsTheKeyboardWhereItWasTyping()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        // QApplication::focusWidget() is null while no window of the app is active, so the
        // comparisons below need the window to be made active first.
        QApplication::setActiveWindow(app.window);
        app.select(kWorking);
        SessionScreen *screen = app.screen();
        app.choose(QStringLiteral("view.board"));
        QCOMPARE(screen->shownMode(), PaneMode::board);
        // Setting the draft directly brings up the tray without the way over the board's options,
        // which is walked in another test.
        app.store().state(kWorking).setDraftPicks({ Pick { QStringLiteral("a"), QString() } });
        auto *tray = qobject_cast<PicksTray *>(screen->boardPane()->picksTray());
        QVERIFY(tray);
        QTRY_VERIFY(tray->isVisible() && tray->row(QStringLiteral("a")));
        PicksTrayRow *trayRow = tray->row(QStringLiteral("a"));
        QTest::mouseClick(trayRow->addCommentButton(), Qt::LeftButton);
        // Guards the point of the test: if the re-parenting destroyed the field and made a new
        // one, this pointer would turn null and the checks after the switch would fail instead of
        // reading freed memory.
        QPointer<PickCommentField> field = trayRow->commentField();
        QTRY_VERIFY(field->isVisible());
        QTest::mouseClick(field, Qt::LeftButton);
        QTRY_COMPARE(QApplication::focusWidget(), field.data());
        QTest::keyClicks(field, QStringLiteral("first"));

        auto *split = screen->topBar()->findChild<QAbstractButton *>(QStringLiteral("pane.split"));
        QVERIFY(split && split->isVisible() && split->isEnabled());
        QTest::mouseClick(split, Qt::LeftButton);
        QCOMPARE(screen->shownMode(), PaneMode::both);
        // Checked straight after the click, without polling: the field must survive the switch
        // itself and not be made again afterwards.
        QVERIFY(field && field->isVisible());
        QCOMPARE(QApplication::focusWidget(), field.data());
        // Typed into whatever has the focus, not into the field by name. Only a field that kept
        // both the focus and its caret at the end gives "first second".
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" second"));
        QCOMPARE(app.store().state(kWorking).draftPicks(),
            (QList<Pick> { Pick { QStringLiteral("a"), QStringLiteral("first second") } }));

        QTest::mouseClick(split, Qt::LeftButton);
        QCOMPARE(screen->shownMode(), PaneMode::board);
        // The way back out of the split re-parents the board a second time, so the focus is
        // checked again.
        QCOMPARE(QApplication::focusWidget(), field.data());

        app.choose(QStringLiteral("view.chat"));
        QCOMPARE(screen->shownMode(), PaneMode::chat);
        QWidget *focus = QApplication::focusWidget();
        // Being an editor is not enough: it has to be the one in this session's composer.
        QVERIFY2(focus && qobject_cast<ComposerEditor *>(focus) && screen->composer()->isAncestorOf(focus),
            focus ? focus->metaObject()->className() : "no focus");
    }

    // Each row gives the menu item, the sheet it opens and the title expected both on the window
    // and from a screen reader. The sheet travels as an int and is cast back in the test.
    void sheetsOpenWithABody_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<int>("sheet");
        QTest::addColumn<QString>("title");
        QTest::newRow("new session") << QStringLiteral("file.newSession") << int(ShellSheet::newSession)
                                     << QStringLiteral("New Session");
        QTest::newRow("settings") << QStringLiteral("file.settings") << int(ShellSheet::settings)
                                  << QStringLiteral("Settings");
        QTest::newRow("shortcuts") << QStringLiteral("help.shortcuts") << int(ShellSheet::shortcuts)
                                   << QStringLiteral("Keyboard Shortcuts");
        QTest::newRow("quick open") << QStringLiteral("session.quickOpen") << int(ShellSheet::quickOpen)
                                    << QStringLiteral("Quick Open");
        QTest::newRow("compact") << QStringLiteral("session.copyCompactSummary") << int(ShellSheet::compact)
                                 << QStringLiteral("Copy compact summary");
        QTest::newRow("what's new") << QStringLiteral("help.whatsNew") << int(ShellSheet::whatsNew)
                                    << QStringLiteral("What's New");
    }
    void sheetsOpenWithABody()
    {
        QFETCH(QString, item);
        QFETCH(int, sheet);
        QFETCH(QString, title);
        // Qt prints this warning when Qt::UniqueConnection is asked for with something other than
        // a member function, and then makes no connection. As a mere warning it would go unseen;
        // here it fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("unique connections require")));
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.select(kWorking);
        // The chat arrives some time after the selection. The sheets are opened on a loaded
        // session, so that a slow load is not mistaken for an item that does not work.
        QVERIFY(QTest::qWaitFor([&] { return app.store().state(kWorking).isLoaded(); }, 5000));
        app.choose(item);
        const auto kind = ShellSheet(sheet);
        const QString name = ShellSlots::sheetName(kind);
        QDialog *dialog = nullptr;
        // The assignment inside the macro runs again on each try, so dialog holds the sheet as
        // soon as there is one. The second pair of parentheses marks it as intended.
        QTRY_VERIFY((dialog = app.window->rootView()->sheets()->sheet(kind)));
        QVERIFY(dialog->isVisible());
        // Its window and a screen reader name it for what it is.
        QCOMPARE(dialog->windowTitle(), title);
        QAccessibleInterface *named = QAccessible::queryAccessibleInterface(dialog);
        QVERIFY(named);
        QCOMPARE(named->text(QAccessible::Name), title);
        // A titled sheet is its own window; the others hold their body first.
        QWidget *body = qobject_cast<TitledSheet *>(dialog) ? dialog : dialog->layout()->itemAt(0)->widget();
        expectSlot(name, body);
        if (kind == ShellSheet::newSession) {
            // The selected session's folder is picked: its page shows, with
            // the demo server's past sessions and agents.
            auto *newSession = dialog->findChild<NewSessionSheet *>();
            QVERIFY(newSession);
            QVERIFY(newSession->folderPage()->showsPage());
            // Past sessions and agents are answered by the demo server after the page is up, so
            // both lists are waited for.
            QTRY_VERIFY(!newSession->folderPage()->pastSessions()->rows()->rows().isEmpty());
            QTRY_VERIFY(!newSession->folderPage()->agents().agents().isEmpty());
            // An agent chosen by keys alone.
            AgentPicker *agents = newSession->folderPage()->pickers()->agentPicker();
            // From the focused button on, the mouse is not used: Space opens the popup, Down moves
            // in its list while the focus stays in the search field, and Return takes the choice
            // and closes the popup.
            agents->button()->setFocus();
            QTest::keyClick(agents->button(), Qt::Key_Space);
            QTRY_VERIFY(agents->popup() && agents->popup()->isVisible());
            QLineEdit *search = agents->popup()->searchField()->lineEdit();
            QTest::keyClick(search, Qt::Key_Down);
            QTest::keyClick(search, Qt::Key_Return);
            QVERIFY(app.shell().newSessionAgent().has_value());
            QVERIFY(!agents->popup()->isVisible());
            // Its search field is read by its prompt.
            QAccessibleInterface *searchField = QAccessible::queryAccessibleInterface(
                newSession->findChild<SidebarSearchField *>(QStringLiteral("newSessionSearchField"))->lineEdit());
            QVERIFY(searchField);
            QCOMPARE(searchField->text(QAccessible::Name), QStringLiteral("Search"));
            // Its search field, folder column and rows, launch pickers and past
            // sessions' heading report their frames to the window.
            const ColumnFrames &frames = ColumnFrames::of(app.shell());
            // These are polled one by one because parts of the page, the pickers among them, are
            // laid out at different times. The frame's name is the failure message.
            for (const char *frame : { "newSessionSearchField", "newSessionFolderColumn", "newSessionScratchRow",
                     "newSessionRoutineRow", "newSessionLabel.model", "newSessionPicker.effort",
                     "newSessionPicker.agent", "newSessionPastSessionsHeader" })
                QTRY_VERIFY2(frames.frame(QString::fromLatin1(frame)), frame);
        }
        // A slot still listed in kSlotsStillToCome has an empty body that passed expectSlot, and
        // it must not then fail for rendering nothing.
        if (holdsView(body)) {
            QVERIFY(!body->size().isEmpty());
            QVERIFY2(shotHasContent(body->grab().toImage()), qPrintable(name + QStringLiteral(" renders empty")));
        }
        if (kind == ShellSheet::quickOpen) {
            // The palette sits over the upper part of its window, centred
            // across it as far as the screen allows.
            const QRect host = app.window->geometry();
            const QRect palette = dialog->geometry();
            const QRect room = app.window->screen()->availableGeometry();
            QVERIFY(room.contains(palette));
            // The wanted left edge, before the screen's limits are applied. With the window's
            // centre at 700 and a palette 600 wide it is 100 short of 500, that is 400; on a
            // screen reaching from 0 to 799 it is held at 199.
            const int centred = host.center().x() - palette.width() / 2;
            // One pixel of tolerance takes up the rounding of odd widths when they are halved.
            QVERIFY(std::abs(palette.x() - std::clamp(centred, room.left(), room.right() - palette.width())) <= 1);
            QVERIFY(palette.top() > host.top());
            QVERIFY(palette.top() < host.top() + host.height() / 3);
            // A screen reader reaches the palette's rows from its window,
            // the highlighted one selected, and follows the arrow keys.
            auto *list = dialog->findChild<QuickOpenList *>();
            QVERIFY(list);
            QVERIFY(!list->rows().isEmpty());
            QAccessibleInterface *read = QAccessible::queryAccessibleInterface(list);
            QVERIFY(read);
            QAccessibleInterface *above = read;
            // Climbs from the list towards the application until it meets the dialog. A gap in the
            // parent chain ends in null, and then a screen reader that starts at the window could
            // not find the rows either.
            while (above && above->object() != dialog)
                above = above->parent();
            QVERIFY2(above, "the palette's rows are not reached from its window");
            QCOMPARE(read->childCount(), int(list->rows().size()));
            QAccessibleInterface *first = read->child(0);
            QCOMPARE(first->role(), QAccessible::ListItem);
            // A row is read as the texts it shows, in order and joined by commas, so nothing on
            // the row stays unread.
            QCOMPARE(first->text(QAccessible::Name), list->shownTexts(0).join(QStringLiteral(", ")));
            QVERIFY(first->state().selected);
            // Moving down needs a second row. With a single one the first would stay selected, and
            // the checks below would mean nothing.
            if (list->rows().size() >= 2) {
                QLineEdit *edit = dialog->findChild<QLineEdit *>(QStringLiteral("quickOpen.searchEdit"));
                QVERIFY(edit);
                QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
                QTRY_VERIFY(edit->hasFocus());
                QTest::keyClick(edit, Qt::Key_Down);
                // The same interface is asked again after the key, so the state must be worked out
                // when it is read and not kept from before.
                QVERIFY(!first->state().selected);
                QVERIFY(read->child(1)->state().selected);
            }
        }
        // The sheet is closed before the app goes out of scope, so the teardown starts without an
        // open sheet.
        dialog->reject();
    }

    // Add Server opens a sheet over the window that fits its short form, not
    // a tall blank one; a click on the window closes it.
    void addServerWindowFitsItsForm()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.choose(QStringLiteral("file.addServer"));
        // A QPointer, because the last check of the test waits for the dialog to be deleted and
        // not merely hidden.
        QPointer<QDialog> dialog;
        QTRY_VERIFY((dialog = app.window->findChild<QDialog *>(QStringLiteral("addServerDialog"))));
        QVERIFY(dialog->isVisible());
        QVERIFY(SheetPresentation::isSheet(dialog));
        QVERIFY(SheetPresentation::hasSheet(app.window));
        // The form is short, so a dialog of 400 px or more would be mostly blank. The height is
        // printed when the check fails.
        QVERIFY2(dialog->height() < 400, qPrintable(QString::number(dialog->height())));
        // At its default size the whole form shows: nothing to scroll.
        app.f.look->applyToApplication();
        // The preference is set first, refresh() then applies it, and the events after that let
        // the form lay itself out anew. Fonts or margins that differ between the looks would show
        // up as a scroll range in one of the two passes.
        for (const bool dark : { false, true }) {
            app.f.scheme.setPrefersDark(dark);
            app.f.look->refresh();
            QCoreApplication::processEvents();
            const auto *scroll = dialog->findChild<QScrollArea *>();
            QVERIFY(scroll && scroll->widget());
            // A maximum of 0 means that there is no scroll range at all. The next check says the
            // same from the other side: the form is no taller than the area that shows it.
            QVERIFY2(scroll->verticalScrollBar()->maximum() == 0,
                qPrintable(QStringLiteral("scrolls by %1").arg(scroll->verticalScrollBar()->maximum())));
            QVERIFY(scroll->widget()->height() <= scroll->viewport()->height());
            const QImage image = dialog->grab().toImage();
            QVERIFY(shotHasContent(image));
            // The pictures go to the directory named in the environment, or to one under the
            // temporary directory. They are there to be looked at; no check compares them with an
            // earlier picture.
            const QString dir
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
                + QStringLiteral("/app");
            QDir().mkpath(dir);
            QVERIFY(image.save(
                dir + (dark ? QStringLiteral("/add-server-dark.png") : QStringLiteral("/add-server-light.png"))));
        }
        // The loop ends on the dark look, so the light one is put back before the test goes on.
        app.f.scheme.setPrefersDark(false);
        app.f.look->refresh();
        // The click goes to the QWindow and not to a widget, so it takes the way of a real mouse
        // event through the application, where a sheet over the window can see it.
        QTest::mouseClick(app.window->windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        QTRY_VERIFY(!dialog);
        QVERIFY(!SheetPresentation::hasSheet(app.window));
    }

    // Calls the factory directly, without a menu item or a dialog, so a failure here points at the
    // registration of the view and not at the opening of the sheet.
    void whatsNewSheetBody()
    {
        // The window's sheet factory makes the what's-new sheet's body.
        AssembledApp app;
        // The same things a window hands to its factories: the controller, the store, the window's
        // state and the window itself.
        const ShellSlotContext context { *app.controller, app.store(), app.shell(), app.window };
        const ShellViewFactories &factories = ShellViewFactories::shared();
        // A sheet factory that is not set gives null. That goes on to ShellSlots::make() as well,
        // and expectSlot judges what comes out of it.
        QWidget *body = factories.sheet ? factories.sheet(context, ShellSheet::whatsNew) : nullptr;
        expectSlot(ShellSlots::sheetName(ShellSheet::whatsNew), ShellSlots::make(body, {}, app.window));
    }

    // The sidebar footer's button and the menu command open one sheet through
    // the window's flag; closing it clears the flag.
    void whatsNewOpensFromTheSidebarFooter()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        auto *button = app.window->findChild<WhatsNewButton *>(QStringLiteral("whatsNew.button"));
        QVERIFY(button);
        button->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = app.window->rootView()->sheets()->sheet(ShellSheet::whatsNew)));
        QVERIFY(dialog->isVisible());
        // Opening the sheet counts as having seen the news, so the badge must be gone while the
        // sheet is still up.
        QVERIFY(!button->label()->showsBadge());
        // Chosen while the sheet is already open: the command raises the same flag again, and
        // counting the sheets below shows that no second one was made.
        app.choose(QStringLiteral("help.whatsNew"));
        QCOMPARE(app.window->findChildren<WhatsNewSheet *>().size(), 1);
        dialog->reject();
        // The flag is the window's state and the dialog merely follows it. If closing left the
        // flag raised, the next click on the button would change nothing and open nothing.
        QTRY_VERIFY(!WhatsNewFlag::isShown(app.shell()));
    }

    // A click on the window under a sheet closes the sheet at the release.
    void sheetClosesOnAClickOnItsWindow()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        auto *button = app.window->findChild<WhatsNewButton *>(QStringLiteral("whatsNew.button"));
        QVERIFY(button);
        button->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = app.window->rootView()->sheets()->sheet(ShellSheet::whatsNew)));
        // The sheet has its own exposure to wait for; a click sent before that could arrive with
        // the sheet not yet over the window.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QTest::mousePress(app.window->windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
        // The press alone must not close the sheet. The click is complete at the release, and a
        // sheet gone before that would let the release fall on the window below.
        QVERIFY(dialog->isVisible());
        // Released 2 px to the side and 1 px down from the press: the small slip of a real hand
        // still counts as a click.
        QTest::mouseRelease(app.window->windowHandle(), Qt::LeftButton, {}, QPoint(32, 31));
        QTRY_VERIFY(!WhatsNewFlag::isShown(app.shell()));
    }

    // The screenshots page is bound to the app's hot key; switched on where
    // the desktop has no global hot keys (here), it says so.
    void screenshotsPageBindsTheHotkey()
    {
        AssembledApp app;
        // The hook is shared by the whole process. Comparing its result with this app's own
        // controls makes sure that it was bound anew and does not point at the features of an app
        // from an earlier test.
        const std::function<ScreenshotControls *()> &hook = SettingsPageSections::appServices().screenshots;
        QVERIFY(hook && hook() == &app.features->screenshots());
        QCOMPARE(hook()->shortcutDisplay(), QStringLiteral("Ctrl+Shift+4"));
        // The page is built on its own, outside a window's settings sheet, with just the hub, the
        // clock and the section it shows.
        SettingsPageView view(app.controller->hub(), app.controller->clock(),
            SettingsPage::section(SettingsSection::screenshots), std::nullopt);
        view.resize(540, 420);
        view.show();
        auto *toggle = view.findChild<QAbstractButton *>(QStringLiteral("screenshot-hotkey"));
        QVERIFY(toggle);
        // Remembered because the switch is a stored setting; the last line puts it back.
        const bool was = hook()->isEnabled();
        // Starts from the off state whatever was stored, so that the next click is certain to be
        // the one that switches on.
        if (was)
            toggle->click();
        toggle->click();
        // The switch stays on although the registration failed. The setting records the wish, and
        // the error beside it says why it has no effect.
        QVERIFY(hook()->isEnabled());
        QCOMPARE(
            hook()->registrationError(), QStringLiteral("This desktop does not let apps register a global hotkey."));
        auto *reason = view.findChild<QLabel *>(QStringLiteral("screenshots.registrationError"));
        QVERIFY(reason && reason->isVisibleTo(&view));
        toggle->click();
        // Switching off takes the message away too; a reason left standing beside a switch that is
        // off would be misleading.
        QCOMPARE(hook()->registrationError(), std::nullopt);
        hook()->setEnabled(was);
    }

    void boardGearOpensTheBoardSettings()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.select(kWorking);
        app.choose(QStringLiteral("view.board"));
        QWidget *pane = app.screen()->boardPane()->boardPane();
        QVERIFY(pane);
        auto *gear = pane->findChild<QAbstractButton *>(QStringLiteral("boardSettings"));
        QVERIFY(gear);
        // The button comes into view with the board's pane after the switch, so it is waited for
        // before the click.
        QTRY_VERIFY(gear->isVisible());
        gear->click();
        // The sheet remembers its size, which names it after its size key.
        QDialog *sheet = nullptr;
        // The sheet is looked up under the window by its object name, which is the size key with
        // "sheet." in front. Renaming the key breaks this lookup.
        QTRY_VERIFY((sheet = app.window->findChild<QDialog *>(QStringLiteral("sheet.boardSettings"))));
        QVERIFY(sheet->isVisible());
        QVERIFY(!sheet->size().isEmpty());
        QVERIFY2(shotHasContent(sheet->grab().toImage()), "the board settings sheet renders empty");
        sheet->reject();
    }

    void everyMenuItemIsInTheTable()
    {
        AssembledApp app;
        QMenuBar *bar = app.window->menuBar();
        QVERIFY(bar);
        QStringList listed;
        // Takes the names from the table once, so that both directions below compare against the
        // same list.
        for (const EnabledRow &row : kEnabled)
            listed.append(QString::fromLatin1(row.action));
        // First direction: an item in a menu without a row would never have its enabled rule
        // checked.
        for (const QString &name : menuBarActions(bar))
            QVERIFY2(listed.contains(name), qPrintable(name + QStringLiteral(" is missing from kEnabled")));
        // Second direction: a row whose item is in no menu is left over from a removed or renamed
        // item.
        for (const QString &name : std::as_const(listed))
            QVERIFY2(menuBarActions(bar).contains(name), qPrintable(name + QStringLiteral(" is in no menu")));
    }

    // The numbers are the indexes into EnabledRow::states, so their order has to match the order
    // of the characters there.
    void menuItemsEnabledBySession_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("live") << 0;
        QTest::newRow("read-only") << 1;
        QTest::newRow("archived") << 2;
    }
    void menuItemsEnabledBySession()
    {
        QFETCH(int, kind);
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        // The archived row uses the idle session, since the table's third column speaks of an
        // archived idle one. The other two rows share the working session, and what differs
        // between them is the store.
        app.select(kind == 2 ? kIdle : kWorking);
        if (kind == 1)
            app.store().goOffline();
        if (kind == 2)
            app.archive(kIdle);
        // The changes to the store reach the window through its event loop. The short wait lets
        // them arrive before the rules are worked out.
        QTest::qWait(20);
        app.menus().refresh();
        // Mismatches are collected and reported together, so one run shows the whole effect of a
        // changed rule instead of its first victim.
        QStringList wrong;
        for (const EnabledRow &row : kEnabled) {
            // For session.boardToggle with "yny", kind 1 reads 'n': the item must be disabled on
            // the read-only store. A '.' skips the comparison because something other than the
            // kind of session decides it.
            const char expected = row.states[kind];
            if (expected == '.')
                continue;
            QAction *action = app.menus().action(QString::fromLatin1(row.action));
            QVERIFY2(action, row.action);
            if (action->isEnabled() != (expected == 'y'))
                wrong.append(QString::fromLatin1(row.action) + (action->isEnabled() ? " enabled" : " disabled"));
        }
        // Released before the verdict, so that the shortcuts' state is back for the checks that
        // follow.
        app.menus().releaseStates();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral(", "))));
        // With no menu open every item takes its shortcut, and one its rule does not
        // enable does nothing when it fires.
        QVERIFY(app.menus().action(QStringLiteral("file.newSession"))->isEnabled());
        // Fired as a shortcut would, without refresh(). The item's own rule has to stop it on the
        // read-only store, where kEnabled says 'n' for it, so the sheet's flag goes up for kinds 0
        // and 2 and stays down for kind 1.
        app.menus().action(QStringLiteral("file.newSession"))->trigger();
        QCOMPARE(app.shell().showsNewSession(), kind != 1);
    }

    // An error notice stays until closed; it sits clear of the composer (its
    // Send or Stop button and key hints), in each layout of the panes.
    void noticesLeaveTheComposerFree_data()
    {
        // The narrow width leaves the least room beside a single pane, and the wide one gives the
        // split its two columns.
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("width");
        QTest::newRow("chat") << QStringLiteral("view.chat") << 900;
        QTest::newRow("split") << QStringLiteral("view.split") << 1400;
        QTest::newRow("board with picks") << QStringLiteral("view.board") << 900;
    }
    void noticesLeaveTheComposerFree()
    {
        QFETCH(QString, view);
        QFETCH(int, width);
        AssembledApp app;
        app.window->resize(width, 760);
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.select(kWorking);
        // Each row starts from the chat, so the layout under test is always reached by the same
        // switch.
        app.choose(QStringLiteral("view.chat"));
        if (view != QLatin1String("view.chat"))
            app.choose(view);
        // On the board, a picked answer waits in the tray under it.
        QWidget *tray = nullptr;
        if (view == QLatin1String("view.board")) {
            app.store().state(kWorking).setDraftPicks({ Pick { QStringLiteral("a"), QString() } });
            // The tray needs a height as well as visibility. Tested flat, it would overlap nothing
            // and the check would pass without meaning.
            QTRY_VERIFY((tray = app.screen()->boardPane()->picksTray()) && tray->isVisible() && tray->height() > 0);
        }
        // An error does not leave by itself, so it is still up for both pictures and the geometry
        // checks.
        app.store().showNotice(QStringLiteral("The server had a problem (503)."), std::nullopt, NoticeLevel::error);
        NoticeStack *notices = app.window->rootView()->notices();
        QTRY_VERIFY(notices->height() > 0 && !notices->banners().isEmpty());
        QWidget *composer = app.screen()->composer();
        // Maps a widget to the window's coordinates. The notices, the composer and the tray have
        // different parents, so their own geometries cannot be compared with each other.
        const auto onWindow = [&](const QWidget *w) { return QRect(w->mapTo(app.window, QPoint()), w->size()); };
        // Waits until the composer lies wholly inside the window. During a relayout it can stand
        // outside for a moment, and the comparison with the notice would mislead.
        QTRY_VERIFY(!composer->isVisible() || app.window->rect().contains(onWindow(composer)));
        app.f.look->applyToApplication();
        for (const bool dark : { false, true }) {
            app.f.scheme.setPrefersDark(dark);
            app.f.look->refresh();
            // A new look restyles the widgets, and that posts layout requests of its own. A few
            // turns of the loop let these follow-ups settle before the picture is taken.
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            QImage image(app.window->size(), QImage::Format_ARGB32_Premultiplied);
            app.window->render(&image);
            const QString dir
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
                + QStringLiteral("/app");
            QDir().mkpath(dir);
            // mid(5) drops the "view." at the front: "view.split" gives
            // notice-over-split-light.png and notice-over-split-dark.png.
            QVERIFY(image.save(dir + QStringLiteral("/notice-over-") + view.mid(5)
                + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
            const QRect stack = onWindow(notices);
            // A stack kept clear of the composer by cutting off its text would pass the overlap
            // checks, so it must also have the full height its width asks for.
            QVERIFY2(notices->height() >= notices->heightForWidth(notices->width()), "the notice is cut short");
            for (const char *name : { "composer.send", "composer.stop", "composer.editorRow" }) {
                const auto *control = composer->findChild<QWidget *>(QLatin1String(name));
                QVERIFY(control);
                // A control that is hidden cannot be covered. Send and Stop need not show at the
                // same time, so each is checked just when it is visible.
                QVERIFY2(!control->isVisible() || !stack.intersects(onWindow(control)), name);
            }
            QVERIFY(!composer->isVisible() || !stack.intersects(onWindow(composer)));
            QVERIFY(!tray || !stack.intersects(onWindow(tray)));
        }
        app.f.scheme.setPrefersDark(false);
        app.f.look->refresh();
    }

    // At the narrowest window with the sidebar shown, the pane switch stays
    // and the session's title reads as far as the bar has room beside it
    // (rendered light and dark).
    void narrowWindowKeepsItsTexts()
    {
        AssembledApp app;
        // Narrower than the 1400 the fixture opens with, and set before the window is exposed so
        // that the first layout is already the narrow one.
        app.window->resize(560, 860);
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.select(kWorking);
        app.choose(QStringLiteral("view.chat"));
        RootView *root = app.window->rootView();
        // The sidebar has to be brought in by its toggle here. That takes still more width from
        // the session, which is the case under test.
        QTest::mouseClick(root->sidebarToggle(), Qt::LeftButton);
        QTRY_VERIFY(root->sidebarColumn()->isVisible());
        // The title has the bar's room beside the navigation, the pane
        // switch and the archive button, and runs into none of them.
        auto *topBar = qobject_cast<SessionTopBar *>(app.screen()->topBar());
        QVERIFY(topBar);
        QWidget *panes = topBar->paneControls();
        QVERIFY(panes->isVisible());
        // The title may be shortened, but not below the least width that it asks for itself.
        QVERIFY2(topBar->titleMenu()->width() >= topBar->titleMenu()->minimumSizeHint().width(),
            qPrintable(QString::number(topBar->titleMenu()->width())));
        // QRect::right() is the last column inside the rectangle, so a strict comparison means
        // that the two share no column. The checks run from left to right: title, pane switch,
        // archive button, end of the bar.
        QVERIFY(topBar->titleMenu()->geometry().right() < panes->geometry().left());
        QVERIFY(panes->geometry().right() < topBar->lifecycle()->geometry().left());
        QVERIFY(topBar->lifecycle()->geometry().right() < topBar->width());
        // The composer's caption row of the working session with a queued
        // prompt: its parts lie side by side inside the row, the controls
        // whole; the key hints gave way for them.
        const auto captionParts = [&] {
            // Gives a sentence about the first fault it finds, or an empty string for a good row.
            // The comparison with QString() then prints the fault itself.
            QWidget *row = app.screen()->composer()->findChild<QWidget *>(QStringLiteral("composer.lastSent"));
            QList<QRect> parts;
            for (const char *name : { "session.caption.glyph", "composer.lastSent.caption", "session.caption.sendNow",
                     "session.caption.sendNowHint", "session.caption.background", "session.caption.backgroundHint",
                     "composer.lastSent.interruptHint", "composer.lastSent.chevron" }) {
                const auto *part = row->findChild<QWidget *>(QLatin1String(name));
                // Parts that gave way are hidden or have no width. They take no room and are
                // passed over, so the same function serves the narrow and the wide window.
                if (part && part->isVisible() && part->width() > 0) {
                    const QRect rect(part->mapTo(row, QPoint()), part->size());
                    if (!row->rect().contains(rect))
                        return QStringLiteral("%1 leaves the row").arg(QLatin1String(name));
                    // Each part is compared with those accepted before it, so any pair is looked
                    // at once, and the later part of the pair is the one named.
                    for (const QRect &other : std::as_const(parts)) {
                        if (other.intersects(rect))
                            return QStringLiteral("%1 overlaps a part before it").arg(QLatin1String(name));
                    }
                    parts.append(rect);
                }
            }
            return QString();
        };
        QWidget *sendNow = app.screen()->composer()->findChild<QWidget *>(QStringLiteral("session.caption.sendNow"));
        QWidget *background
            = app.screen()->composer()->findChild<QWidget *>(QStringLiteral("session.caption.background"));
        // The working session has to have a queued prompt and something to send to the background;
        // without either, the row would have nothing to squeeze.
        QTRY_VERIFY(sendNow && sendNow->isVisible() && background && background->isVisible());
        QTRY_COMPARE(captionParts(), QString());
        // The width equals what the button asks for, so neither label was shortened. It is the key
        // hints that must make room.
        QCOMPARE(sendNow->width(), sendNow->sizeHint().width());
        QCOMPARE(background->width(), background->sizeHint().width());
        app.f.look->applyToApplication();
        for (const bool dark : { false, true }) {
            app.f.scheme.setPrefersDark(dark);
            app.f.look->refresh();
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            QImage image(app.window->size(), QImage::Format_ARGB32_Premultiplied);
            app.window->render(&image);
            const QString dir
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
                + QStringLiteral("/app");
            QDir().mkpath(dir);
            QVERIFY(image.save(
                dir + (dark ? QStringLiteral("/narrow-560-dark.png") : QStringLiteral("/narrow-560-light.png"))));
        }
        // With room again, the key hints come back.
        app.window->resize(1500, 860);
        QTRY_VERIFY(
            app.screen()->composer()->findChild<QWidget *>(QStringLiteral("session.caption.sendNowHint"))->isVisible());
        QTRY_VERIFY(app.screen()
                        ->composer()
                        ->findChild<QWidget *>(QStringLiteral("composer.lastSent.interruptHint"))
                        ->isVisible());
        QCOMPARE(captionParts(), QString());
        app.f.scheme.setPrefersDark(false);
        app.f.look->refresh();
    }

    // Walks one window through the items in turn and checks the state each should change. The
    // order carries meaning: many steps begin from what the step before left, such as the chat
    // shown when the toggle is tried.
    void menuItemsDoWhatTheySay()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        ShellState &shell = app.shell();
        app.select(kWorking);

        app.choose(QStringLiteral("view.board"));
        QCOMPARE(shell.shownPaneMode(), PaneMode::board);
        app.choose(QStringLiteral("view.chat"));
        QCOMPARE(shell.shownPaneMode(), PaneMode::chat);
        // From the chat alone the toggle leads to the board, so this also depends on the item
        // chosen before it.
        app.choose(QStringLiteral("view.togglePane"));
        QCOMPARE(shell.shownPaneMode(), PaneMode::board);
        app.choose(QStringLiteral("view.split"));
        // The split is a choice kept for the selected session and not for the window. The same
        // item chosen twice turns it on and off again.
        QVERIFY(shell.paneModes().choice(shell.selectedID()).isSplit);
        app.choose(QStringLiteral("view.split"));
        QVERIFY(!shell.paneModes().choice(shell.selectedID()).isSplit);

        app.choose(QStringLiteral("edit.find"));
        QVERIFY(shell.find().isShown());

        // Reads the stored value and not a widget's font. 0.0 stands for the default size; the
        // steps start from 13 then, which is why one up gives 14 and one down gives 12.
        const auto fontSize
            = [] { return AppPreferences::shared()->defaultsPtr()->value(QStringLiteral("fontSize")).toDouble(); };
        app.choose(QStringLiteral("view.increaseFont"));
        QCOMPARE(fontSize(), 14.0);
        app.choose(QStringLiteral("view.defaultFont"));
        QCOMPARE(fontSize(), 0.0);
        app.choose(QStringLiteral("view.decreaseFont"));
        QCOMPARE(fontSize(), 12.0);
        app.choose(QStringLiteral("view.defaultFont"));

        // Copy Session Ref copies the mention form, as the sidebar's copy entry does.
        std::optional<SessionInfo> info = app.store().state(kWorking).info();
        QVERIFY(info);
        info->sessionRef = QStringLiteral("dark-mode-settings");
        app.store().apply(ServerToApp { ServerToApp::Session { *info } });
        app.choose(QStringLiteral("session.copyRef"));
        // The mention form wraps the reference in quotes and puts an @ in front, which makes it
        // ready to be pasted into a prompt.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("@\"dark-mode-settings\""));
        // A reference without a mention form copies nothing.
        info->sessionRef = QStringLiteral("agent-7");
        app.store().apply(ServerToApp { ServerToApp::Session { *info } });
        // A known text on the clipboard tells "copied nothing" from "copied something empty": it
        // has to be there still after the item has run.
        QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
        app.choose(QStringLiteral("session.copyRef"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));

        // The focus request is a counter, so asking again is noticed even when the editor has been
        // asked before. The test looks for a rise and not for a certain value.
        const qint64 focusRequests = app.store().state(kWorking).editorFocusRequest();
        app.choose(QStringLiteral("session.focusComposer"));
        QTRY_VERIFY(app.store().state(kWorking).editorFocusRequest() > focusRequests);

        app.choose(QStringLiteral("session.rename"));
        QCOMPARE(shell.renamingSessionID(), std::optional<QString>(kWorking));
        // Ends the renaming without a new name, so that an open name field does not take the focus
        // or the keys from the steps after it.
        shell.setRenamingSessionID(std::nullopt);

        // With an archived session, the archived lines open and close.
        app.archive(kIdle);
        // The item's text is worked out by refresh(), so it has to be read before the states are
        // released. The same is done after the item was chosen, and the two texts must differ.
        app.menus().refresh();
        const QString title = app.menus().action(QStringLiteral("session.toggleArchived"))->text();
        app.menus().releaseStates();
        app.choose(QStringLiteral("session.toggleArchived"));
        app.menus().refresh();
        QVERIFY(app.menus().action(QStringLiteral("session.toggleArchived"))->text() != title);
        app.menus().releaseStates();

        app.choose(QStringLiteral("session.next"));
        // Which session comes next depends on the sidebar's order, so it is checked only that the
        // selection moved. Back must then return to exactly the one that was left.
        QVERIFY(shell.selectedID() != std::optional<QString>(kWorking));
        app.choose(QStringLiteral("view.back"));
        QCOMPARE(shell.selectedID(), std::optional<QString>(kWorking));
        app.choose(QStringLiteral("session.number1"));
        QVERIFY(shell.selectedID());

        app.choose(QStringLiteral("view.goToSidebar"));
        QTRY_VERIFY(shell.isSessionListFocused());

        // Counted before, so the checks speak of one window more and then of the first number
        // again, whatever that was.
        const int windows = app.windows->windows().size();
        app.choose(QStringLiteral("file.newWindow"));
        QCOMPARE(app.windows->windows().size(), windows + 1);
        // Close Window (Ctrl+W) closes the current window, the second one too.
        MainWindow *second = app.windows->windows().last();
        QVERIFY(QTest::qWaitForWindowActive(second));
        // Close Window acts on the window that the controller takes for the current one, and that
        // follows the activation with a delay. Without this wait the item could close the first
        // window.
        QTRY_COMPARE(app.controller->windows().current(), &second->shell());
        app.choose(QStringLiteral("file.closeWindow"));
        QTRY_COMPARE(app.windows->windows().size(), windows);
        // The right window was closed: the one this test has used from the start is still in the
        // list.
        QVERIFY(app.windows->windows().contains(app.window));
    }

    // A click in the chat of an idle session, then Escape twice through the
    // window as the desktop's keys come: the pair opens the rewind picker,
    // and the second Escape's own press does not close it again.
    void doubleEscapeFromTheChatOpensTheRewindPicker_data()
    {
        // Both gaps lie close enough together to count as a pair. The short one has the second key
        // arrive while the first may still be settling, the long one after it has settled.
        QTest::addColumn<int>("gapMs"); // between the two Escapes
        QTest::newRow("quick") << 20;
        QTest::newRow("settled") << 150;
    }
    void doubleEscapeFromTheChatOpensTheRewindPicker()
    {
        QFETCH(int, gapMs);
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        app.select(kIdle);
        SessionState &state = app.store().state(kIdle);
        QTRY_VERIFY(!state.chat().isEmpty());
        state.setDraftText(QString()); // the demo's draft emptied: there is something to rewind to
        // Checked apart from the keys, so that a demo session which cannot be rewound is not
        // mistaken for a fault in the handling of Escape.
        QVERIFY(app.store().canOpenRewindPicker(kIdle));
        app.shell().setPaneChoice(PaneChoice { PaneMode::both, false }); // the chat shows, whatever came before
        auto *chat = app.window->findChild<QAbstractScrollArea *>(QStringLiteral("chat.list"));
        QVERIFY(chat && chat->isVisible());
        QTest::mouseClick(chat->viewport(), Qt::LeftButton, {}, chat->viewport()->rect().center());
        // The pair is meant to come from the chat. The click gives it the focus, and the window's
        // state has to know of it before the keys are sent.
        QTRY_VERIFY(app.shell().isChatFocused());
        QTest::qWait(600); // no Escape before this pair
        // Sent to the QWindow, the key passes the shortcuts and the event filters of the window
        // before it reaches a widget. A key sent straight to the chat would skip part of that way.
        QTest::keyClick(app.window->windowHandle(), Qt::Key_Escape);
        QTest::qWait(gapMs);
        QTest::keyClick(app.window->windowHandle(), Qt::Key_Escape);
        QCoreApplication::processEvents();
        // Checked after the events have run, so a picker that opened on the second press and was
        // closed again by that same press would be found missing.
        QVERIFY(state.rewindPicker().has_value());
    }

    // At a start with no session selected the session list holds the focus,
    // not the demo banner's "Leave Demo": Space there leaves nothing.
    void startWithoutASelectionFocusesTheList_data()
    {
        // The two widths cover a window with the session list in view and one so narrow that the
        // list need not be there to take the focus.
        QTest::addColumn<int>("width");
        QTest::newRow("1400") << 1400;
        QTest::newRow("560") << 560;
    }
    void startWithoutASelectionFocusesTheList()
    {
        QFETCH(int, width);
        AssembledApp app;
        app.window->resize(width, 860);
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        QVERIFY(!app.shell().selectedID());
        auto *alerts = app.window->findChild<DetailAlerts *>();
        QVERIFY(alerts && alerts->demoBanner());
        // This is the button that a wrong first focus would land on. The Space further down would
        // press it and end the demo.
        QAbstractButton *leave = alerts->demoBanner()->actionButton();
        QVERIFY(leave);
        QTRY_VERIFY(QApplication::focusWidget());
        // A focus request that comes late could still move the focus after the first widget had
        // it, so the test looks again after a short wait.
        QTest::qWait(50);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus != leave, qPrintable(focus->objectName()));
        // In the narrow window the sidebar may be out of sight, so there it is asked only that the
        // focus is not on the banner's button.
        if (width >= 1400)
            QCOMPARE(focus->objectName(), QStringLiteral("sidebar.list"));
        QTest::keyClick(focus, Qt::Key_Space);
        QCoreApplication::processEvents();
        // The real consequence, checked apart from the names of widgets: the key pressed nothing
        // that leaves the demo.
        QVERIFY(app.controller->isDemo());
    }

    // Settings, state and screenshots are written off the GUI thread: font
    // size steps from the View menu, sessions selected, a look chosen in
    // Settings › Appearance and a screenshot taken by the hot key make no
    // write into a file and no flush to the disk on the GUI thread, which
    // goes on turning its loop, and the files hold the last of them soon
    // after.
    void settingsAreWrittenOffTheGuiThread()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        QTemporaryDir shots;
        ScreenshotHotkey &screenshots = app.features->screenshots();
        // The folder chosen before, or nothing. Both cases are put back at the end, because the
        // preferences are shared with the other tests.
        const std::optional<QString> folderWas
            = AppPreferences::shared()->defaults().stringValue(ScreenshotHotkey::kFolderKey);
        // Chosen before the watch starts, so that the counts speak of the steps below and not of
        // this preparation.
        screenshots.chooseFolder(shots.path());
        // Called on the GUI thread, which is the thread that the counts at the end are about.
        FlushWatch::start();
        // Several changes in quick succession, as with a key held down. The file need not see
        // every one of them, but it has to end with the last.
        for (int step = 0; step < 6; ++step)
            app.choose(QStringLiteral("view.increaseFont"));
        for (int step = 0; step < 3; ++step)
            app.choose(QStringLiteral("view.decreaseFont"));
        app.select(kIdle);
        app.select(kWorking);
        app.select(kIdle);
        // The page is set before the sheet opens, so Settings comes up on Appearance and the test
        // need not walk its menu.
        app.shell().setSettingsPage(SettingsPage::section(SettingsSection::appearance));
        app.choose(QStringLiteral("file.settings"));
        QPushButton *dark = nullptr;
        // Looked for in all windows, because the settings sheet may be a window of its own and not
        // a child of the main one.
        QTRY_VERIFY((dark = findInWindows<QPushButton>(QStringLiteral("appearance.dark"))) && dark->isVisible());
        QTest::mouseClick(dark, Qt::LeftButton);
        const QString prefs = AppPreferences::shared()->defaults().filePath();
        // Reads the file itself and not the preferences object, whose value in memory is already
        // new before anything is written. A file that is missing or lacks the key gives a null
        // value, which becomes 0 or an empty string, so the callers can go on polling.
        const auto onDisk = [&](const QString &path, const QString &key) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                return QJsonValue();
            return QJsonDocument::fromJson(file.readAll()).object().value(key);
        };
        const double size = AppPreferences::shared()->defaults().value(QStringLiteral("fontSize")).toDouble();
        // Above 13, the size the steps start from, so the six steps up and three down have left a
        // value that cannot be mistaken for the default.
        QVERIFY(size > 13);
        // The value in memory comes first and the file after it, so a failure tells whether the
        // choice was not taken or was not written.
        QTRY_COMPARE(AppPreferences::shared()->defaults().stringValue(QStringLiteral("appearance")),
            std::optional<QString>(QStringLiteral("dark")));
        QTRY_COMPARE(onDisk(prefs, QStringLiteral("fontSize")).toDouble(), size);
        QTRY_COMPARE(onDisk(prefs, QStringLiteral("appearance")).toString(), QStringLiteral("dark"));
        screenshots.capture();
        QTRY_VERIFY(!screenshots.isCapturing());
        QCOMPARE(screenshots.captureError(), std::nullopt);
        // One capture gives one file, in the temporary folder and not in the user's own.
        QCOMPARE(QDir(shots.path()).entryList(QDir::Files).size(), 1);
        // Without this the two zeros below would prove nothing: a watch that counts no flush at
        // all would give them as well.
        QVERIFY(FlushWatch::elsewhere() > 0);
        QCOMPARE(FlushWatch::onWatchedThread(), 0);
        QCOMPARE(FlushWatch::writesOnWatchedThread(), 0);
        // A folder that was not set before is removed again and not stored as empty, so the app
        // finds the key as absent as it was.
        if (folderWas)
            screenshots.chooseFolder(*folderWas);
        else
            AppPreferences::shared()->defaults().remove(ScreenshotHotkey::kFolderKey);
    }

    // From the sidebar (Ctrl+Alt+1) every Tab stop shows its ring: its own,
    // or the one drawn around it; a press of the pointer ends it.
    // The conversation search of the sidebar, typed and scoped by a user,
    // finds what the demo's chats say and is read by a screen reader through
    // its results list: the session, then its hits, each naming the word; a
    // word no chat holds reads the empty notice.
    void conversationSearchResultsAreRead()
    {
        // Types, switches the scope, lets the search run on the fixture's clock and then reads the
        // results as a screen reader does. The second search reuses the field and the accessible
        // list of the first, so it also shows that old results are replaced.
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        auto *field = app.window->findChild<SidebarSearchField *>(QStringLiteral("sidebar.search"));
        QVERIFY(field);
        QLineEdit *edit = field->lineEdit();
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, QStringLiteral("palette"));
        auto *conversations = field->findChild<QPushButton *>(QStringLiteral("sidebarScopeConversations"));
        QVERIFY(conversations);
        // The scope buttons are not there for an empty field; they are waited for after the
        // typing.
        QTRY_VERIFY(conversations->isVisible());
        QTest::mouseClick(conversations, Qt::LeftButton, {}, conversations->rect().center());
        auto *results = app.window->findChild<SearchResultsList *>(QStringLiteral("sidebar.searchResults"));
        QVERIFY(results);
        QTRY_VERIFY(results->isVisible());
        // The search waits for typing to pause before it asks the server.
        const auto searched = [&] {
            // Moving the fixture's clock on by a second stands in for the pause in typing, so the
            // test does not have to wait for it in real time. It then waits for the answer.
            app.f.clock.advance(1000);
            QTRY_VERIFY(!app.shell().sessionSearch().isSearching());
        };
        searched();
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(results);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::List);
        // At least two rows: the session as a heading and one hit below it.
        QTRY_VERIFY(read->childCount() >= 2);
        QAccessibleInterface *above = read;
        // The same climb as for the Quick Open palette: the list must hang under the window in the
        // accessibility tree, or a reader starting from the window never gets to it.
        while (above && above->object() != app.window)
            above = above->parent();
        QVERIFY2(above, "the search results are not reached from their window");
        QCOMPARE(read->child(0)->role(), QAccessible::ListItem);
        QVERIFY2(read->child(0)->text(QAccessible::Name).startsWith(QStringLiteral("Add dark mode")),
            qPrintable(read->child(0)->text(QAccessible::Name)));
        // The case is ignored because a chat may write the word at the start of a sentence.
        QVERIFY2(read->child(1)->text(QAccessible::Name).contains(QStringLiteral("palette"), Qt::CaseInsensitive),
            qPrintable(read->child(1)->text(QAccessible::Name)));

        // Selecting the text first makes the new word replace the old one instead of being added
        // to it.
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("zqxjv"));
        searched();
        // The notice is itself the single row of the list, so a reader that was in the results
        // hears why they are empty.
        QTRY_COMPARE(read->childCount(), 1);
        QCOMPARE(read->child(0)->text(QAccessible::Name), QStringLiteral("No matches in conversations"));
    }

    // The demo's server has one name wherever it shows, the sidebar's footer
    // and Settings alike, and its page offers no Reconnect under "No computer
    // connected": there is no computer to reconnect to.
    void theDemoServerReadsOneWay()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        auto *host = app.window->findChild<QLabel *>(QStringLiteral("sidebar.host"));
        QVERIFY(host);
        // The name may arrive with the demo server's first answer, so the label is waited for.
        QTRY_COMPARE(host->text(), QStringLiteral("Demo"));
        // The page is that of the store's own server entry, set before the sheet opens so that it
        // comes up there.
        app.shell().setSettingsPage(SettingsPage::server(app.store().entryID()));
        app.choose(QStringLiteral("file.settings"));
        QLabel *connection = nullptr;
        QTRY_VERIFY(
            (connection = findInWindows<QLabel>(QStringLiteral("serverPage.connection"))) && connection->isVisible());
        QCOMPARE(connection->text(), QStringLiteral("No computer connected"));
        // The button exists and is hidden, so both are checked: a mere lookup that found nothing
        // would also pass if the button had been renamed.
        auto *reconnect = findInWindows<QPushButton>(QStringLiteral("serverPage.reconnect"));
        QVERIFY(reconnect);
        QVERIFY(!reconnect->isVisible());
        const QString dir
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
            + QStringLiteral("/app");
        QDir().mkpath(dir);
        QVERIFY(connection->window()->grab().save(dir + QStringLiteral("/demo-server-page.png")));
        QVERIFY(host->window()->grab().save(dir + QStringLiteral("/demo-window.png")));
        auto *menu = findInWindows<QWidget>(QStringLiteral("settings.menu"));
        QVERIFY(menu);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(menu);
        QVERIFY(read);
        bool named = false;
        // Visits the whole accessible tree below the menu. A failed check returns from the current
        // call alone, but the test is marked as failed all the same.
        const std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
            if (!node)
                return;
            const QString name = node->text(QAccessible::Name);
            // These are other names the demo's server could show by mistake. Neither may turn up
            // anywhere in the menu.
            QVERIFY2(!name.contains(QStringLiteral("Fixture computer")) && name != QStringLiteral("localhost"),
                qPrintable(name));
            // Remembers whether the right name was seen at all. Without it a menu that lists no
            // server would pass the checks above.
            named = named || name.startsWith(QStringLiteral("Demo"));
            for (int i = 0; i < node->childCount(); ++i)
                walk(node->child(i));
        };
        walk(read);
        QVERIFY(named);
    }

    void everyTabStopShowsItsRing()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        app.select(kIdle);
        auto *overlay = app.window->findChild<FocusRingOverlay *>();
        QVERIFY(overlay);
        auto *list = app.window->findChild<QAbstractScrollArea *>(QStringLiteral("sidebar.list"));
        QVERIFY(list);
        // The shortcut needs a receiver. Before anything has the focus, the window itself serves.
        QWidget *start = QApplication::focusWidget() ? QApplication::focusWidget() : app.window;
        QTest::keyClick(start, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(list->hasFocus());
        QStringList stops;
        // Eight stops are a sample taken from the sidebar on; everyTabStopOfEveryViewDrawsARing
        // walks the whole way round.
        for (int i = 0; i < 8; ++i) {
            // Each Tab goes to the widget that the one before it reached, as from a real keyboard.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus && focus->window() == app.window);
            stops << QString::fromLatin1(focus->metaObject()->className()) + u':' + focus->objectName();
            // Rings are meant for people moving by keys. This flag of the window says that the
            // last move came from there, and the click at the end has to undo it.
            QVERIFY(app.shell().focusRingsFromKeyboard());
            // Some widgets paint their own ring. The overlay has nothing to do for them, so its
            // checks are skipped.
            if (FocusRingOverlay::drawsOwnRing(focus))
                continue;
            QVERIFY2(overlay->isVisible() && overlay->target() == focus, qPrintable(stops.join(u' ')));
            // A widget may be scrolled partly out of the window, so the part of it that shows is
            // what the ring has to lie around.
            const QRect seen = QRect(focus->mapTo(app.window, QPoint()), focus->size()).intersected(app.window->rect());
            QVERIFY2(overlay->geometry().contains(seen.center()), qPrintable(stops.join(u' ')));
            // One stop is enough for the pictures, and it is the first; when that one draws its
            // own ring, the walk has already gone on and no picture is taken.
            if (i == 0) {
                for (const bool dark : { false, true }) {
                    app.f.scheme.setPrefersDark(dark);
                    app.f.look->refresh();
                    QImage image(app.window->size(), QImage::Format_ARGB32_Premultiplied);
                    app.window->render(&image);
                    const QString dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT",
                                            QDir::tempPath() + QStringLiteral("/halvery-test-output"))
                        + QStringLiteral("/app");
                    QDir().mkpath(dir);
                    const QString name
                        = dark ? QStringLiteral("/tab-ring-dark.png") : QStringLiteral("/tab-ring-light.png");
                    // The crop takes in 60 px at the sides and 40 px above and below the ring, so
                    // the picture shows what the ring lies over.
                    QVERIFY(image.copy(overlay->geometry().adjusted(-60, -40, 60, 40)).save(dir + name));
                }
                app.f.scheme.setPrefersDark(false);
                app.f.look->refresh();
            }
        }
        qInfo().noquote() << "Tab stops:" << stops.join(u' ');
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
        // Checked straight after the click: the ring must not linger once the pointer is in use.
        QVERIFY(!overlay->isVisible());
    }

    // Every Tab stop of every view draws a ring, in the window's overlay or
    // its own: the session screen with each pane choice and the detail
    // without a session, walked from the sidebar (Ctrl+Alt+1) round to it.
    void everyTabStopOfEveryViewDrawsARing_data()
    {
        // Each row is one layout of the detail; "none" leaves the session unselected, so the empty
        // detail is walked as well.
        QTest::addColumn<QString>("view");
        QTest::newRow("chat") << "chat";
        QTest::newRow("board") << "board";
        QTest::newRow("both") << "both";
        QTest::newRow("no session") << "none";
    }
    void everyTabStopOfEveryViewDrawsARing()
    {
        QFETCH(QString, view);
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        if (view != QLatin1String("none")) {
            // The first listed session, whose board the demo has.
            const QString id = app.store().sessions().first().id;
            app.select(id);
            const PaneMode mode = view == QLatin1String("chat") ? PaneMode::chat
                : view == QLatin1String("board")                ? PaneMode::board
                                                                : PaneMode::both;
            app.shell().setPaneChoice(PaneChoice { mode, false });
            SessionState &state = app.store().state(id);
            // Chat and board arrive separately. A walk begun earlier would miss the stops inside
            // them.
            QTRY_VERIFY(!state.chat().isEmpty());
            QTRY_VERIFY(state.board());
        }
        QTest::qWait(100);
        auto *overlay = app.window->findChild<FocusRingOverlay *>();
        QVERIFY(overlay);
        auto *list = app.window->findChild<QAbstractScrollArea *>(QStringLiteral("sidebar.list"));
        QVERIFY(list);
        QWidget *start = QApplication::focusWidget() ? QApplication::focusWidget() : app.window;
        QTest::keyClick(start, Qt::Key_1, Qt::ControlModifier | Qt::AltModifier);
        QTRY_VERIFY(list->hasFocus());
        QTest::qWait(50); // the focus requests of the shortcut are settled
        QVERIFY(list->hasFocus());
        // Draws the whole window into an image of its size, so window coordinates serve as pixel
        // positions in the checks below.
        const auto render = [&app] {
            QImage image(app.window->size(), QImage::Format_ARGB32_Premultiplied);
            app.window->render(&image);
            return image;
        };
        QStringList stops;
        QWidget *previous = list;
        // Counts Tabs that left the focus in the same editor. Reaching the editor gives 0, the
        // next Tab that stays there 1 and the one after that 2, which ends the walk. A button that
        // keeps the focus does not count.
        int stuck = 0;
        // The limit of 60 ends a walk that never returns to the sidebar's list. The usual end is
        // the break below.
        for (int i = 0; i < 60 && stuck < 2; ++i) {
            // Taken before the Tab, so that what the ring adds can be told from what was there
            // already.
            const QImage before = render();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus && focus->window() == app.window);
            // Back at the list, the round is complete. The first Tab is let through, since no stop
            // has been noted yet.
            if (focus == list && !stops.isEmpty())
                break;
            const QString stop = QString::fromLatin1(focus->metaObject()->className()) + u':' + focus->objectName();
            stops << stop;
            const QString where = stop + QStringLiteral(" after ") + stops.join(u' ');
            QVERIFY2(app.shell().focusRingsFromKeyboard(), qPrintable(where));
            // The two text editors are recognised by their class names, which also takes in the
            // classes derived from them.
            const bool editor
                = qobject_cast<QLineEdit *>(focus) || focus->inherits("QTextEdit") || focus->inherits("QPlainTextEdit");
            // An editor keeps Tab for itself: the walk ends there.
            stuck = focus == previous && editor ? stuck + 1 : 0;
            previous = focus;
            if (!FocusRingOverlay::drawsOwnRing(focus)) {
                QVERIFY2(overlay->isVisible() && overlay->target() == focus, qPrintable(where));
                const QRect seen
                    = QRect(focus->mapTo(app.window, QPoint()), focus->size()).intersected(app.window->rect());
                // A stop wholly outside the window would have an empty rectangle: the focus would
                // be on something that nobody can see.
                QVERIFY2(!seen.isEmpty() && overlay->geometry().contains(seen.center()), qPrintable(where));
                // The ring shows in the window: its edges beside the widget
                // are drawn anew, over whatever lies there.
                const QImage after = render();
                // Cut to the window, so that every pixel asked for below lies inside both images.
                const QRect ring = overlay->geometry().intersected(app.window->rect());
                int drawn = 0;
                // Follows the ring's four edges one pixel inside its rectangle and counts the
                // pixels that changed with this Tab.
                for (int x = ring.left(); x <= ring.right(); ++x) {
                    for (const int y : { ring.top() + 1, ring.bottom() - 1 })
                        drawn += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
                }
                for (int y = ring.top(); y <= ring.bottom(); ++y) {
                    for (const int x : { ring.left() + 1, ring.right() - 1 })
                        drawn += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
                }
                // Two rows and two columns give about twice the width plus the height in samples,
                // and a quarter of them has to have changed. A ring of 200 by 40 has 480 samples
                // and needs 120. Asking for a part allows for rounded corners and for places where
                // the ring matches what lay there before.
                QVERIFY2(
                    drawn >= (ring.width() + ring.height()) / 2, qPrintable(where + QStringLiteral(" %1").arg(drawn)));
                continue;
            }
            // Editors show their focus by the caret. A widget that rings its
            // focus itself draws something new where the focus landed.
            if (editor)
                continue;
            // For a widget that draws its own ring the place and shape are its own affair, so any
            // change inside its visible area is enough.
            const QRect area = QRect(focus->mapTo(app.window, QPoint()), focus->size()).intersected(app.window->rect());
            QVERIFY2(before.copy(area) != render().copy(area), qPrintable(where));
        }
        qInfo().noquote() << view << "Tab stops:" << stops.join(u' ');
        // A walk that broke off at once would have passed every check above, so a least number of
        // stops is asked for.
        QVERIFY2(stops.size() >= 3, qPrintable(stops.join(u' ')));
    }

    // Exactly one for each window: with none the badges would not show in that window, and with
    // two each key would be handled twice.
    void everyWindowCarriesItsKeyMonitor()
    {
        AssembledApp app;
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        QCOMPARE(app.window->findChildren<SessionBadgeHoldMonitor *>().size(), 1);
        // A window opened later must get its monitor in the same way as the first, which shows
        // that the features follow new windows and do not stop at those they found at the start.
        MainWindow *second = app.windows->openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(second));
        QCOMPARE(second->findChildren<SessionBadgeHoldMonitor *>().size(), 1);
    }
};

HALVERY_TEST(AssembledAppTest);

#include "tst_assembledapp.moc"

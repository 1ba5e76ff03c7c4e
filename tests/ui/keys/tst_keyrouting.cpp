/*
 * Sends key presses to small test windows and checks where each one ends up: in a request on the
 * window's ShellState, in the find bar, on the board, in a message to the server, or in the
 * focused widget. Fixture holds one online store with a session "s" and the preferences; each
 * Window built on it adds its own ShellState and key monitor. A key counts as taken when it does
 * not show up in KeyLog::keys. Tests of the Escape pair register their window with the shared
 * EscapePairMonitor and unregister it before the window goes, and they use press() to set event
 * times exactly. The last two tests use no window and drive a VimScrollTarget through closures.
 */
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/keys/EscapeSequence.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/VimKeysState.h"
#include "support/TestMain.h"
#include "ui/keys/EscapePairMonitor.h"
#include "ui/keys/VimKeyMonitor.h"
#include "ui/keys/VimScrollTarget.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

// Lets VimCommand travel as a column of the data-driven tests below, where addColumn and QFETCH
// look it up by its meta type. The macro has to stand at global scope, so it comes before the
// unnamed namespace.
Q_DECLARE_METATYPE(halvery::VimCommand)

namespace {

// A focusable stand-in for the chat list that records the keys reaching it.
class KeyLog : public QWidget
{
public:
    explicit KeyLog(QWidget *parent)
        : QWidget(parent)
    {
        setFocusPolicy(Qt::StrongFocus);
        setObjectName(QStringLiteral("chat"));
    }
    // Key codes in order of arrival, without their modifiers. Nothing clears the list during a
    // test, so a test that presses the same key several times has to count entries; contains()
    // would also find an earlier press.
    QList<int> keys;

protected:
    // The base class is not called: QWidget's handler ignores the event, and Qt would then offer
    // the key to the parent widget. Here the key ends at the log.
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// One main window: a chat stand-in, a line edit and the window's key monitor.
struct Window
{
    // Tests declare their Fixture before the Window, so the store and the preferences passed in
    // here are destroyed after the window that was given them.
    Window(AppStore &store, Preferences &prefs, const QString &name)
    {
        shell.vim().setDefaults(&prefs);
        // "s" is the session that Fixture loads into the store. Scroll requests made by keys in
        // this window carry this id.
        shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        widget.setObjectName(name);
        auto *layout = new QVBoxLayout(&widget);
        chat = new KeyLog(&widget);
        edit = new QLineEdit(&widget);
        edit->setObjectName(QStringLiteral("edit"));
        layout->addWidget(chat, 1);
        layout->addWidget(edit);
        // The pointer is not kept. Tests see the monitor only by its effects: what changes in
        // shell and which keys still reach the chat or the edit.
        new VimKeyMonitor(shell, store, &widget);
        widget.resize(400, 300);
    }
    // Shows the window and gives the chat the keyboard. Failure comes back as a bool because a
    // QVERIFY in here would return from this helper only and let the test run on; callers wrap the
    // call in QVERIFY.
    bool activate()
    {
        widget.show();
        widget.activateWindow();
        // Activation is granted by the window system some time after the request. Until then
        // setFocus() would not make hasFocus() true, so the wait comes first.
        if (!QTest::qWaitForWindowActive(&widget))
            return false;
        chat->setFocus();
        return chat->hasFocus();
    }
    // Number of the latest scroll request, or 0 when there has been none. The first request of a
    // fresh window has number 1, so two presses leave it at 2.
    qint64 scrollSequence() const
    {
        const std::optional<VimScrollRequest> &r = shell.vim().scrollRequest();
        return r ? r->sequence : 0;
    }

    // Declared before widget, so it is destroyed after it: the widget and its children go while
    // the shell state handed to the monitor still exists.
    ShellState shell;
    QWidget widget;
    KeyLog *chat = nullptr;
    QLineEdit *edit = nullptr;
};

struct Fixture
{
    // The status decides what a double Escape can do: with a working session it interrupts, with
    // an idle one it opens the rewind picker.
    explicit Fixture(SessionStatus status = SessionStatus::idle)
        : prefs(f.dir.filePath(QStringLiteral("keys.json")))
    {
        f.store->start();
        f.goOnline();
        SessionInfo info = sampleInfo(QStringLiteral("s"));
        info.status = status;
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        f.drain();
        // Drops what starting up has sent, so that sentOf() in a test counts only messages caused
        // by its own keys.
        f.source.sent.clear();
        // The sequence is shared by the whole process. A press remembered from the test before
        // could otherwise pair with the first Escape of this one, since the tests reuse times such
        // as 1000.
        EscapeSequence::shared().setLastPress(std::nullopt);
    }
    void vimKeys(bool on) { prefs.setValue(QStringLiteral("vimKeys"), on); }

    // Must stay above prefs: members are initialised in the order of declaration, and the path for
    // prefs is taken from f.dir.
    StoreFixture f;
    Preferences prefs;
};

// A key press as the desktop delivers it, with its own time: the shortcut
// check first, then the press unless a shortcut took the key.
void press(QWidget *target, Qt::Key key, quint64 timestamp, Qt::KeyboardModifiers mods = Qt::NoModifier,
    const QString &text = QString())
{
    QKeyEvent override(QEvent::ShortcutOverride, key, mods, text);
    override.setTimestamp(timestamp);
    // A new QKeyEvent starts out accepted. Ignoring it first means that it ends up accepted only
    // if a receiver claims the key. The KeyPress below is sent in either case.
    override.ignore();
    QCoreApplication::sendEvent(target, &override);
    QKeyEvent event(QEvent::KeyPress, key, mods, text);
    // Both events of one press carry the same time. The Escape tests depend on it, as they measure
    // the gap between presses by these values and not by the clock.
    event.setTimestamp(timestamp);
    QCoreApplication::sendEvent(target, &event);
}

} // namespace

class KeyRoutingTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. The monitor is shared, so it is installed a single time
    // and the tests only add and remove their windows.
    void initTestCase() { EscapePairMonitor::shared().install(); }

    // Two equal commands must still be two requests: the second "j" asks for the same line scroll
    // as the first, and only the higher sequence number tells them apart.
    void vimKeyTwiceGivesTwoRequests()
    {
        Fixture fx;
        fx.vimKeys(true);
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        QVERIFY(w.activate());
        QSignalSpy spy(&w.shell.vim(), &VimKeysState::scrollRequestChanged);
        // Counted from here, so the checks do not depend on what the sequence was before the first
        // key.
        const qint64 n = w.scrollSequence();
        QTest::keyClick(w.chat, Qt::Key_J);
        QCOMPARE(w.scrollSequence(), n + 1);
        QTest::keyClick(w.chat, Qt::Key_J);
        QCOMPARE(w.scrollSequence(), n + 2);
        QCOMPARE(spy.count(), 2);
        const VimScrollRequest request = *w.shell.vim().scrollRequest();
        QCOMPARE(request.command, VimCommand::scrollLine(1));
        QCOMPARE(request.sessionID, QStringLiteral("s"));
        QCOMPARE(request.pane, FindPane::chat);
        QVERIFY(!w.chat->keys.contains(Qt::Key_J));

        // "g" is taken alone; a following "x" is not, and "gg" goes to the top.
        QTest::keyClick(w.chat, Qt::Key_G);
        // The first "g" makes no move yet. It is held in the parser as pending until the next key
        // decides; the second "g" then completes the command for the top.
        QCOMPARE(w.shell.vim().parser().pending(), std::optional(QStringLiteral("g")));
        QTest::keyClick(w.chat, Qt::Key_G);
        QCOMPARE(w.shell.vim().scrollRequest()->command, VimCommand::of(VimCommand::Kind::scrollTop));
        QVERIFY(!w.chat->keys.contains(Qt::Key_G));
        QTest::keyClick(w.chat, Qt::Key_X);
        QVERIFY(w.chat->keys.contains(Qt::Key_X));
    }

    void navigationKeysWorkWithVimOff_data()
    {
        QTest::addColumn<int>("key");
        // Key and modifiers are stored as plain ints and cast back to Qt types in the test; 0
        // means no modifier. In the commands 1 is down and -1 is up.
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<VimCommand>("command");
        using K = VimCommand::Kind;
        QTest::newRow("down") << int(Qt::Key_Down) << 0 << VimCommand::scrollLine(1);
        QTest::newRow("up") << int(Qt::Key_Up) << 0 << VimCommand::scrollLine(-1);
        QTest::newRow("ctrl+up") << int(Qt::Key_Up) << int(Qt::ControlModifier) << VimCommand::of(K::scrollTop);
        QTest::newRow("page down") << int(Qt::Key_PageDown) << 0 << VimCommand::scrollPage(1);
        QTest::newRow("page up") << int(Qt::Key_PageUp) << 0 << VimCommand::scrollPage(-1);
        QTest::newRow("space") << int(Qt::Key_Space) << 0 << VimCommand::scrollPage(1);
        QTest::newRow("shift+space") << int(Qt::Key_Space) << int(Qt::ShiftModifier) << VimCommand::scrollPage(-1);
        QTest::newRow("home") << int(Qt::Key_Home) << 0 << VimCommand::of(K::scrollTop);
        QTest::newRow("end") << int(Qt::Key_End) << 0 << VimCommand::of(K::scrollBottom);
    }
    void navigationKeysWorkWithVimOff()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(VimCommand, command);
        Fixture fx;
        fx.vimKeys(false);
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        QVERIFY(w.activate());
        // The control for the rows: with the setting off, "j" is an ordinary key that reaches the
        // chat and makes no request. So the request found after the next key comes from that key
        // alone.
        QTest::keyClick(w.chat, Qt::Key_J);
        QVERIFY(w.chat->keys.contains(Qt::Key_J));
        QVERIFY(!w.shell.vim().scrollRequest());
        QTest::keyClick(w.chat, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(w.shell.vim().scrollRequest());
        QCOMPARE(w.shell.vim().scrollRequest()->command, command);
        QVERIFY(!w.chat->keys.contains(key));
    }

    // The chat widget has the Qt focus here, yet the arrow does not scroll it. What differs from
    // the "down" row above is that the board is the only shown pane.
    void arrowsLeftAloneWhileTheBoardIsInUse()
    {
        Fixture fx;
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        w.shell.find().setShownPanes({ FindPane::board });
        QVERIFY(w.activate());
        QTest::keyClick(w.chat, Qt::Key_Down);
        QVERIFY(!w.shell.vim().scrollRequest());
        QVERIFY(w.chat->keys.contains(Qt::Key_Down));
    }

    void ctrlCCopiesTheFocusedCopyBoxBeforeTheMenu()
    {
        Fixture fx;
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        auto *copy = new QAction(QStringLiteral("Copy"), &w.widget);
        // The same keys as the board's copy, so both the action and the board could answer Ctrl+C.
        // The two counts below show which one did.
        copy->setShortcut(QKeySequence::Copy);
        w.widget.addAction(copy);
        QSignalSpy menuCopy(copy, &QAction::triggered);
        QStringList copied;
        // Copied text goes to a list through this closure, so the test can read exactly what was
        // copied and how often.
        w.shell.boardKeys().setCopier(&w.widget, [&](const QString &markdown) { copied << markdown; });
        SessionState &state = fx.f.store->state(QStringLiteral("s"));
        // One block: an option, then a copy box.
        BoardView board;
        board.text = QStringLiteral("- (A) Option A\n~~~\ncopied text");
        ListItem option;
        option.line = 0;
        option.text = QStringLiteral("Option A");
        option.answer = QStringLiteral("A");
        board.blocks = { BoardBlock { 0,
            { SegmentView { SegmentMarkdown { 0, { ListRun { ListRunList { { option }, false } } } } },
                SegmentView { SegmentCopy { 1, QStringLiteral("copied text") } } } } };
        state.setBoard(board);
        // The target names the copy box by the 1 given to SegmentCopy above. Board focus is kept
        // in the shell, not in a widget: the chat still gets the Qt focus, and the keys below are
        // sent to it.
        w.shell.boardKeys().focus(state, BoardFocusTarget::copyBox(1));
        QVERIFY(w.activate());
        QTest::keyClick(w.chat, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(copied, QStringList { QStringLiteral("copied text") });
        QCOMPARE(menuCopy.count(), 0);
        // Up to the option; Return picks it, Return again unpicks it.
        QTest::keyClick(w.chat, Qt::Key_Up);
        // The option is identified by its answer, "A", and not by its line. The same letter is
        // what Return adds to the draft picks and removes again.
        QCOMPARE(*w.shell.boardKeys().focusedTarget(), BoardFocusTarget::pick(QStringLiteral("A")));
        QTest::keyClick(w.chat, Qt::Key_Return);
        QCOMPARE(state.draftPicks().size(), 1);
        QTest::keyClick(w.chat, Qt::Key_Return);
        QVERIFY(state.draftPicks().isEmpty());
        // Escape leaves the board for the composer.
        const qint64 focusRequests = state.editorFocusRequest();
        QTest::keyClick(w.chat, Qt::Key_Escape);
        QVERIFY(!w.shell.boardKeys().focusedTarget());
        // Focus for the composer is requested by raising a counter. Exactly one more than before
        // means that one Escape asked once.
        QCOMPARE(state.editorFocusRequest(), focusRequests + 1);
        // Without board focus the menu's Copy has the key.
        QTest::keyClick(w.chat, Qt::Key_C, Qt::ControlModifier);
        // Stood at 0 after the first Ctrl+C and is 1 now, so the action was able to fire all along
        // and was held back only by the board focus.
        QCOMPARE(menuCopy.count(), 1);
    }

    void nothingTakenInALineEditOrUnderASheet()
    {
        Fixture fx;
        fx.vimKeys(true);
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        QVERIFY(w.activate());
        w.edit->setFocus();
        QTest::keyClick(w.edit, Qt::Key_J);
        QTest::keyClick(w.edit, Qt::Key_Space);
        // Vim keys are on, and both "j" and Space would scroll if sent to the chat. In a text
        // field they have to be typed instead.
        QCOMPARE(w.edit->text(), QStringLiteral("j "));
        QVERIFY(!w.shell.vim().scrollRequest());

        // Opened with show(), as a child of the window. The presses below are delivered straight
        // to the chat, whichever of the two windows is active, so it is the open sheet that keeps
        // them from scrolling.
        auto *sheet = new QDialog(&w.widget);
        sheet->show();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        w.chat->setFocus();
        press(w.chat, Qt::Key_Down, 10);
        press(w.chat, Qt::Key_J, 11, Qt::NoModifier, QStringLiteral("j"));
        QVERIFY(!w.shell.vim().scrollRequest());
        delete sheet;
    }

    void escapeClosesTheFindBar()
    {
        Fixture fx;
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        QVERIFY(w.activate());
        w.shell.find().open();
        QVERIFY(w.shell.find().isShown());
        // Sent to the chat: the bar closes without having the keyboard itself.
        QTest::keyClick(w.chat, Qt::Key_Escape);
        QVERIFY(!w.shell.find().isShown());
    }

    void paneKeys()
    {
        Fixture fx;
        fx.vimKeys(true);
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        w.shell.find().setShownPanes({ FindPane::chat });
        QVERIFY(w.activate());
        QTest::keyClick(w.chat, Qt::Key_H);
        // "h" stands for the chat, which is already shown, so no pane request is made and only the
        // last used pane is set. "l" stands for the board, which is not among the shown panes, so
        // a request naming it appears.
        QVERIFY(!w.shell.vim().paneRequest());
        QCOMPARE(w.shell.find().lastUsedPane(), FindPane::chat);
        QTest::keyClick(w.chat, Qt::Key_L);
        QVERIFY(w.shell.vim().paneRequest());
        QCOMPARE(w.shell.vim().paneRequest()->pane, FindPane::board);
        QTest::keyClick(w.chat, Qt::Key_Slash);
        QVERIFY(w.shell.find().isShown());
    }

    void doubleEscapeInterruptsOnce()
    {
        Fixture fx(SessionStatus::working);
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        AppStore *store = fx.f.store.get();
        EscapePairMonitor::shared().registerWindow(&w.widget, w.shell, [store] { return store; });
        QVERIFY(w.activate());
        // Gives the first Escape something to leave. The flag belongs to the shell and is separate
        // from the Qt focus that activate() has set.
        w.shell.setIsChatFocused(true);
        SessionState &state = store->state(QStringLiteral("s"));
        const qint64 focusRequests = state.editorFocusRequest();
        // The first Escape leaves the chat for the composer.
        press(w.chat, Qt::Key_Escape, 1000);
        QVERIFY(!w.shell.isChatFocused());
        // Lets queued work run before the composer's focus counter is read.
        QCoreApplication::processEvents();
        QCOMPARE(state.editorFocusRequest(), focusRequests + 1);
        QVERIFY(fx.f.source.sentOf<AppToServer::Interrupt>().isEmpty());
        // The second within half a second interrupts, once.
        press(w.chat, Qt::Key_Escape, 1500);
        // 1500 - 1000 = 500 ms, the longest gap these tests accept as a pair; 600 ms is refused in
        // escapesFarApartDoNothing.
        QCOMPARE(fx.f.source.sentOf<AppToServer::Interrupt>().size(), 1);
        QCOMPARE(fx.f.source.sentOf<AppToServer::Interrupt>().first().id, QStringLiteral("s"));
        press(w.chat, Qt::Key_Escape, 1600);
        // Only 100 ms after the second press, yet no new interrupt: the pair was used up, so a
        // third Escape does not pair with the second.
        QCOMPARE(fx.f.source.sentOf<AppToServer::Interrupt>().size(), 1);
        // Of the three Escapes the chat may have seen none or one, but not more.
        QVERIFY(!w.chat->keys.contains(Qt::Key_Escape) || w.chat->keys.count(Qt::Key_Escape) == 1);
        EscapePairMonitor::shared().unregisterWindow(&w.widget);
    }

    void doubleEscapeOnAnIdleSessionOpensTheRewindPicker()
    {
        Fixture fx;
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        AppStore *store = fx.f.store.get();
        SessionState &state = store->state(QStringLiteral("s"));
        EscapePairMonitor::shared().registerWindow(&w.widget, w.shell, [store] { return store; });
        QVERIFY(w.activate());
        // Nothing to rewind to: the second Escape passes on.
        press(w.chat, Qt::Key_Escape, 1000);
        press(w.chat, Qt::Key_Escape, 1100);
        QVERIFY(!state.rewindPicker());
        // Both presses were logged, at 1000 and at 1100: a pair that finds nothing to do does not
        // swallow the key.
        QCOMPARE(w.chat->keys.count(Qt::Key_Escape), 2);
        state.setChat({ person(QStringLiteral("p1")), item(QStringLiteral("r1")) });
        // 900 ms after the last press, so this one starts a new pair instead of completing the old
        // one.
        press(w.chat, Qt::Key_Escape, 2000);
        press(w.chat, Qt::Key_Escape, 2100);
        QVERIFY(state.rewindPicker());
        // Two from before plus the first of the new pair. The second, which opened the picker, was
        // taken and is not in the log.
        QCOMPARE(w.chat->keys.count(Qt::Key_Escape), 3);
        EscapePairMonitor::shared().unregisterWindow(&w.widget);
    }

    void doubleEscapeSendsNothingFromAReadOnlyStore()
    {
        // A working session and presses 200 ms apart would interrupt in a writable store, so the
        // empty list below is due to the read-only state.
        Fixture fx(SessionStatus::working);
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        AppStore *store = fx.f.store.get();
        EscapePairMonitor::shared().registerWindow(&w.widget, w.shell, [store] { return store; });
        fx.f.goOffline();
        QVERIFY(store->isReadOnly());
        fx.f.source.online = true; // a send would be recorded
        QVERIFY(w.activate());
        press(w.chat, Qt::Key_Escape, 1000);
        press(w.chat, Qt::Key_Escape, 1200);
        QVERIFY(fx.f.source.sentOf<AppToServer::Interrupt>().isEmpty());
        EscapePairMonitor::shared().unregisterWindow(&w.widget);
    }

    void escapesFarApartDoNothing()
    {
        Fixture fx(SessionStatus::working);
        Window w(*fx.f.store, fx.prefs, QStringLiteral("a"));
        AppStore *store = fx.f.store.get();
        EscapePairMonitor::shared().registerWindow(&w.widget, w.shell, [store] { return store; });
        QVERIFY(w.activate());
        press(w.chat, Qt::Key_Escape, 1000);
        // 600 ms is too long for a pair, but this press is remembered as a possible first one. The
        // next comes at 2000, 400 ms later, and the two together interrupt once.
        press(w.chat, Qt::Key_Escape, 1600);
        QVERIFY(fx.f.source.sentOf<AppToServer::Interrupt>().isEmpty());
        press(w.chat, Qt::Key_Escape, 2000);
        QCOMPARE(fx.f.source.sentOf<AppToServer::Interrupt>().size(), 1);
        EscapePairMonitor::shared().unregisterWindow(&w.widget);
    }

    void aKeyInWindowBIsDecidedByB()
    {
        // Both windows share the store and the preferences, but each has its own shell state and
        // monitor. A request must appear only in the shell of the window that got the key.
        Fixture fx;
        Window a(*fx.f.store, fx.prefs, QStringLiteral("a"));
        Window b(*fx.f.store, fx.prefs, QStringLiteral("b"));
        a.widget.show();
        QVERIFY(b.activate());
        QTest::keyClick(b.chat, Qt::Key_Down);
        QVERIFY(b.shell.vim().scrollRequest());
        QVERIFY(!a.shell.vim().scrollRequest());
        // Closing a window between two presses leaves the other working.
        a.widget.close();
        // close() only hides the first window; the object lives until the test ends. The second
        // window must go on counting its own requests, from 1 to 2.
        QTest::keyClick(b.chat, Qt::Key_Down);
        QCOMPARE(b.scrollSequence(), 2);
    }

    void scrollMath_data()
    {
        QTest::addColumn<VimCommand>("command");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("expected");
        // A line is 40. With a viewport of 400 and content of 1000 the largest offset is 1000 -
        // 400 = 600, and the smallest is 0, which is why "k" at 0 stays there.
        QTest::newRow("j at 0") << VimCommand::scrollLine(1) << 0.0 << 400.0 << 1000.0 << 40.0;
        QTest::newRow("k at 0") << VimCommand::scrollLine(-1) << 0.0 << 400.0 << 1000.0 << 0.0;
        // Half of 400 is 200, so 500 + 200 = 700 is cut to the limit of 600. From 600 it stays at
        // 600.
        QTest::newRow("d at 500") << VimCommand::scrollHalfPage(1) << 500.0 << 400.0 << 1000.0 << 600.0;
        QTest::newRow("d at 600") << VimCommand::scrollHalfPage(1) << 600.0 << 400.0 << 1000.0 << 600.0;
        // A page is the viewport less one line, 400 - 40 = 360 in the next row. For a viewport of
        // 30 that would be -10, and a page down must not go up, so the offset stays at 100.
        QTest::newRow("page with viewport 30") << VimCommand::scrollPage(1) << 100.0 << 30.0 << 1000.0 << 100.0;
        QTest::newRow("page") << VimCommand::scrollPage(1) << 0.0 << 400.0 << 1000.0 << 360.0;
        // Content shorter than the viewport gives 300 - 400 = -100; the limit is then 0 and not a
        // negative offset.
        QTest::newRow("short content, line") << VimCommand::scrollLine(1) << 0.0 << 400.0 << 300.0 << 0.0;
        QTest::newRow("short content, page") << VimCommand::scrollPage(1) << 0.0 << 400.0 << 300.0 << 0.0;
    }
    void scrollMath()
    {
        QFETCH(VimCommand, command);
        QFETCH(double, offset);
        QFETCH(double, viewport);
        QFETCH(double, content);
        QFETCH(double, expected);
        ShellState shell;
        QList<ChatListScrollTarget> moves;
        VimScroller scroller;
        scroller.reading = [&] { return VimScroller::Reading { offset, viewport, content }; };
        scroller.scroll = [&](const ChatListScrollTarget &t) {
            moves << t;
            // Plays the part of the list: the new offset is what reading() returns next, so a
            // second request starts from there.
            if (const auto *o = std::get_if<ChatListScrollTarget::Offset>(&t.value))
                offset = o->y;
        };
        VimScrollTarget target(shell, FindPane::chat, QStringLiteral("s"), scroller, {}, nullptr);
        shell.vim().requestScroll(QStringLiteral("s"), FindPane::chat, command);
        // No event loop runs between the request and this check, so the move has to happen within
        // requestScroll(). One is recorded even where the offset does not change, as for "k" at 0.
        QCOMPARE(moves, QList<ChatListScrollTarget> { ChatListScrollTarget::offset(expected) });
        // A second equal request moves again from where the first left.
        shell.vim().requestScroll(QStringLiteral("s"), FindPane::chat, command);
        QCOMPARE(moves.size(), 2);
    }

    void scrollTargetsFilterAndJumpToTop()
    {
        ShellState shell;
        QList<ChatListScrollTarget> moves;
        VimScroller scroller;
        scroller.reading = [] { return VimScroller::Reading { 0, 400, 1000 }; };
        scroller.scroll = [&](const ChatListScrollTarget &t) { moves << t; };
        // What the closure below answers when the target is about to go to the top: true lets it
        // scroll, false tells it that the pane has done so itself.
        bool loads = true;
        int asked = 0;
        VimScrollTarget target(
            shell, FindPane::chat, QStringLiteral("s"), scroller,
            [&] {
                ++asked;
                return loads;
            },
            nullptr);
        // Wrong pane, then wrong session: the target must act only on requests that match both of
        // the values it was built with.
        shell.vim().requestScroll(QStringLiteral("s"), FindPane::board, VimCommand::scrollLine(1));
        shell.vim().requestScroll(QStringLiteral("t"), FindPane::chat, VimCommand::scrollLine(1));
        QVERIFY(moves.isEmpty());
        shell.vim().requestScroll(QStringLiteral("s"), FindPane::chat, VimCommand::of(VimCommand::Kind::scrollTop));
        QCOMPARE(moves, QList<ChatListScrollTarget> { ChatListScrollTarget::top() });
        loads = false; // the pane went to the top itself
        shell.vim().requestScroll(QStringLiteral("s"), FindPane::chat, VimCommand::of(VimCommand::Kind::scrollTop));
        QCOMPARE(moves.size(), 1);
        // Once for each request to the top. The two filtered requests did not ask.
        QCOMPARE(asked, 2);
        shell.vim().requestScroll(QStringLiteral("s"), FindPane::chat, VimCommand::of(VimCommand::Kind::scrollBottom));
        QCOMPARE(moves.last(), ChatListScrollTarget::bottom());
    }
};

HALVERY_TEST(KeyRoutingTest);
#include "tst_keyrouting.moc"

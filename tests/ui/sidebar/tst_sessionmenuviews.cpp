// The per-session and per-folder menus as menus: their items and states,
// what choosing them does, and the number-badge key monitor's decisions.

#include "SidebarViewsSupport.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/composer/CompactRuns.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/SessionBadgeHold.h"
#include "support/TestMain.h"
#include "ui/sidebar/FolderMenuItems.h"
#include "ui/sidebar/SessionBadgeHoldMonitor.h"
#include "ui/sidebar/SessionMenuActions.h"
#include "ui/sidebar/SessionNumberBadge.h"

#include <QtGui/QAction>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

// Runs session and folder menu entries against a store fed by a scripted source, and sends key
// events to the monitor that drives the number badges. The tests that need a store build their own
// MenuFixture, so no sessions or selection carry over between them. Menu tests build entries,
// perform them, then read the result back from the window's state, the store or the captured
// clipboard text. Monitor tests add a KeyWindow and judge the outcome by which keys reach its
// list, by the selection, or by the window's badge hold. Messages yielded by the source are
// drained before a test reads the store again.
struct MenuFixture
{
    MenuFixture()
    {
        f.windows.add(&window);
        f.store->start();
        f.goOnline();
        QList<SessionInfo> sessions;
        for (const char *id : { "a", "b", "c", "d" }) {
            SessionInfo s = sampleInfo(QString::fromLatin1(id));
            // All four sessions share one folder, whose last part, "proj", is used as a title in
            // performing().
            s.cwd = QStringLiteral("/work/proj");
            sessions.append(s);
        }
        f.source.yield(ServerToApp { ServerToApp::Sessions { sessions } });
        f.drain();
        SessionMenuActions::setClipboardWriter([this](const QString &text) { copied.append(text); });
    }
    // The writer is shared by all callers of SessionMenuActions and captures this fixture, so it
    // is cleared before the members are destroyed. Left in place, a later copy would append to a
    // list that no longer exists.
    ~MenuFixture() { SessionMenuActions::setClipboardWriter({}); }
    // Returns a copy, so a test may edit it without touching the store. The id must be one the
    // store knows, because the result is dereferenced unchecked.
    SessionInfo info(const QString &id) const { return *f.store->session(id); }

    // Member order matters: memory must exist before window, which keeps to its address at
    // construction, and f is built first and destroyed last.
    StoreFixture f;
    PaneModeMemory memory;
    ShellState window { &memory, 300 };
    QStringList copied;
};

// Flattens a menu to strings with "|" for a separator, so order and grouping can be checked in one
// comparison.
QStringList texts(const QMenu &menu)
{
    QStringList out;
    for (QAction *a : menu.actions())
        out.append(a->isSeparator() ? QStringLiteral("|") : a->text());
    return out;
}

// Finds the first item with exactly this text, or null. Callers use the result directly, so they
// must name an item the menu has.
QAction *actionNamed(const QMenu &menu, const QString &text)
{
    for (QAction *a : menu.actions()) {
        if (a->text() == text)
            return a;
    }
    return nullptr;
}

// A window with a focusable "list" and a text field, recording the keys
// that reach the list.
struct KeyWindow : QWidget
{
    KeyWindow()
    {
        list->setObjectName(QStringLiteral("list"));
        list->setFocusPolicy(Qt::StrongFocus);
        list->installEventFilter(this);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(list);
        layout->addWidget(field);
        resize(300, 200);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Modifier presses do not count; QTest sends them around a click.
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // Shift, Control, Meta and Alt have consecutive key codes, so these two bounds leave
            // out all four. Ctrl+Backspace reaching the list therefore counts as 1, not 2.
            if (key < Qt::Key_Shift || key > Qt::Key_Alt)
                ++keysAtList;
        }
        // False lets the event travel on, so counting does not change how the list handles it.
        return false;
    }
    // Both children are created before the constructor body runs, which uses them, and are owned
    // by this window as their parent.
    QWidget *list = new QWidget(this);
    QLineEdit *field = new QLineEdit(this);
    int keysAtList = 0;
};

} // namespace

// QTest runs each private slot as a test, except that a slot ending in _data supplies the rows for
// the slot it is named after.
class SessionMenuViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowMenuItems()
    {
        MenuFixture x;
        QMenu menu;
        SessionMenuActions::fillRowMenu(menu, x.info("a"), *x.f.store, x.window);
        const QStringList items = texts(menu);
        QCOMPARE(items.first(), QStringLiteral("Open in New Window"));
        // Only the first item and the last four are pinned down, so entries in between can change
        // without failing this check.
        QCOMPARE(items.mid(items.size() - 4), QStringList({ "Board", "|", "Pin", "Archive" }));
        QAction *board = actionNamed(menu, QStringLiteral("Board"));
        QVERIFY(board->isCheckable() && board->isChecked());
        QVERIFY(actionNamed(menu, QStringLiteral("Copy compact summary"))->isEnabled());

        x.f.goOffline();
        // A fresh menu is filled after going offline, so this tests the states items are built
        // with, not whether an open menu updates.
        QMenu offline;
        SessionMenuActions::fillRowMenu(offline, x.info("a"), *x.f.store, x.window);
        QVERIFY(!actionNamed(offline, QStringLiteral("Archive"))->isEnabled());
        QVERIFY(!actionNamed(offline, QStringLiteral("Rename Session"))->isEnabled());
        QVERIFY(actionNamed(offline, QStringLiteral("Open in New Window"))->isEnabled());
    }

    void titleMenuShortcuts()
    {
        MenuFixture x;
        const QList<ActionMenuEntry> entries = SessionMenuActions::titleMenu(x.info("a"), *x.f.store, x.window);
        QCOMPARE(entries.first().title, QStringLiteral("Rename Session"));
        QCOMPARE(entries.first().shortcut, std::optional<AppShortcut>(AppShortcut::renameSession));
        QMenu menu;
        ActionMenu::fill(menu, entries);
        // The entry holds a shortcut's name and fill() turns it into a key sequence. Comparing
        // with the catalog keeps the test valid if the binding changes.
        QCOMPARE(menu.actions().first()->shortcut(), ShortcutCatalog::sequence(AppShortcut::renameSession));
    }

    void performing()
    {
        MenuFixture x;
        // Session a is selected first so that renaming b has a selection to move.
        x.f.store->select(QStringLiteral("a"), x.window);
        // Rename on a row that is not shown selects it first; the placeholder
        // title starts the field empty.
        SessionInfo untitled = x.info("b");
        untitled.title = QStringLiteral("proj");
        SessionMenuActions::perform(
            SessionMenuEntry::of(SessionMenuEntry::Kind::rename), untitled, *x.f.store, x.window);
        QCOMPARE(x.window.selectedID(), std::optional<QString>("b"));
        QCOMPARE(x.window.renamingSessionID(), std::optional<QString>("b"));
        QCOMPARE(x.window.renameText(), QString());

        // Delete inside a pick of three asks about the three.
        x.window.setSessionSelection({ QStringLiteral("srv"), { "b", "c", "d" }, QStringLiteral("d") });
        SessionMenuActions::perform(
            SessionMenuEntry::of(SessionMenuEntry::Kind::remove), x.info("c"), *x.f.store, x.window);
        QCOMPARE(x.window.removeCandidates().size(), 3);
        // Emptied so that the next count can come only from the next call: a lies outside the pick
        // of b, c and d, so it yields one candidate, not three.
        x.window.setRemoveCandidates({});
        SessionMenuActions::perform(
            SessionMenuEntry::of(SessionMenuEntry::Kind::remove), x.info("a"), *x.f.store, x.window);
        QCOMPARE(x.window.removeCandidates().size(), 1);

        // A copy entry copies the store's reference when chosen, in its
        // mention form; a board path entry without a board copies nothing.
        const SessionMenuEntry copyRef
            = SessionMenuEntry::copy({ SessionCopyItem::Kind::sessionRef, QStringLiteral("fix-it") });
        // The entry was built with "fix-it" and the session then changes to "fix-it-later".
        // Finding the later text shows that the reference is looked up when the entry is
        // performed.
        SessionInfo renamed = x.info("a");
        renamed.sessionRef = QStringLiteral("fix-it-later");
        x.f.source.yield(ServerToApp { ServerToApp::Session { renamed } });
        x.f.drain();
        SessionMenuActions::perform(copyRef, x.info("a"), *x.f.store, x.window);
        SessionMenuActions::perform(
            SessionMenuEntry::copy({ SessionCopyItem::Kind::boardPath, QString() }), x.info("a"), *x.f.store, x.window);
        // A list of exactly one string also proves that the board path entry wrote nothing, not
        // even an empty string.
        QCOMPARE(x.copied, QStringList { QStringLiteral("@\"fix-it-later\"") });

        // Pin flips the state the menu was built with.
        SessionMenuActions::perform(SessionMenuEntry::pin(false), x.info("a"), *x.f.store, x.window);
        // The entry was built with false, meaning not pinned, so performing it adds a to the
        // pinned sessions.
        QVERIFY(x.f.store->sidebarOrder().pinned.contains(QStringLiteral("a")));

        // Compact opens the sheet for that action.
        SessionMenuActions::perform(SessionMenuEntry::compact(CompactAction::copy), x.info("a"), *x.f.store, x.window);
        QVERIFY(x.window.compactSheet());
    }

    void folderMenu()
    {
        MenuFixture x;
        bool started = false;
        // A separate list from the fixture's: the folder menu is handed its own copy callback.
        QStringList copied;
        const QList<ActionMenuEntry> entries = FolderMenuItems::entries(
            QStringLiteral("/work/proj"), false, [&] { started = true; }, *x.f.store, x.window,
            [&](const QString &text) { copied.append(text); });
        QCOMPARE(entries.size(), 8);
        // One action has two effects checked here: it runs the start callback and records which
        // server the new session belongs to.
        entries.first().action();
        QVERIFY(started);
        QCOMPARE(x.window.newSessionServerID(), std::optional<QString>("srv"));
        for (const ActionMenuEntry &e : entries) {
            if (e.title == QStringLiteral("Copy Path"))
                e.action();
        }
        QCOMPARE(copied, QStringList { QStringLiteral("/work/proj") });
        x.f.goOffline();
        // The start callback can be empty because these entries are only inspected. Each must be
        // enabled exactly when it is Copy Path, the one action expected to work offline.
        for (const ActionMenuEntry &e : FolderMenuItems::entries(QStringLiteral("/w"), true, {}, *x.f.store, x.window))
            QCOMPARE(e.isEnabled, e.title == QStringLiteral("Copy Path"));
    }

    void monitorDecisions_data()
    {
        QTest::addColumn<QString>("focus"); // "list", "field"
        // This is the window's own flag, set apart from the Qt focus that the "focus" column
        // decides, so the two can disagree.
        QTest::addColumn<bool>("listFocused");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("consumed");
        QTest::newRow("ctrl+backspace on the list")
            << "list" << true << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << true;
        QTest::newRow("ctrl+delete on the list")
            << "list" << true << int(Qt::Key_Delete) << int(Qt::ControlModifier) << true;
        // This row and the next two each change one condition of the Ctrl+Backspace row: the
        // modifiers, the list flag, then the focused widget. Each change alone must let the key
        // through.
        QTest::newRow("with shift") << "list" << true << int(Qt::Key_Backspace)
                                    << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("list not focused")
            << "list" << false << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << false;
        QTest::newRow("in a text field") << "field" << true << int(Qt::Key_Backspace) << int(Qt::ControlModifier)
                                         << false;
        QTest::newRow("plain key") << "list" << true << int(Qt::Key_A) << int(Qt::NoModifier) << false;
    }
    void monitorDecisions()
    {
        QFETCH(QString, focus);
        QFETCH(bool, listFocused);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, consumed);
        MenuFixture x;
        x.f.store->select(QStringLiteral("a"), x.window);
        x.window.setIsSidebarShown(true);
        x.window.setIsSessionListFocused(listFocused);
        KeyWindow w;
        SessionBadgeHoldMonitor monitor(&w, x.window, [&x] { return x.f.store.get(); });
        w.show();
        w.activateWindow();
        // Keyboard focus takes effect only in an active window, so the wait comes before
        // setFocus().
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QWidget *target = focus == QStringLiteral("list") ? w.list : static_cast<QWidget *>(w.field);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A consumed key leaves the list's count at 0, and one let through makes it 1. Keys sent
        // to the field never reach the list, so that row checks the selection instead.
        if (focus == QStringLiteral("list"))
            QCOMPARE(w.keysAtList, consumed ? 0 : 1);
        else
            QCOMPARE(x.window.selectedID(), std::optional<QString>("a")); // nothing archived
        x.f.drain();
    }

    void monitorHold()
    {
        MenuFixture x;
        x.window.setIsSidebarShown(true);
        KeyWindow w;
        SessionBadgeHoldMonitor monitor(&w, x.window, [&x] { return x.f.store.get(); });
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.list->setFocus();
        SessionBadgeHold &hold = x.window.sessionBadges();
        // Shown, then Ctrl let go: the badges go, though the release event may
        // sit where the press did.
        QTest::keyPress(w.list, Qt::Key_Control);
        QVERIFY(hold.pendingGeneration());
        // The test reports the delay as over by passing back the pending generation, so it need
        // not wait for real time to pass.
        hold.delayElapsed(*hold.pendingGeneration());
        QVERIFY(hold.isShown());
        QTest::keyRelease(w.list, Qt::Key_Control);
        QVERIFY(!hold.isShown() && !hold.pendingGeneration());
        QTest::keyPress(w.list, Qt::Key_Control);
        QVERIFY(hold.pendingGeneration());
        // Keys typed while Ctrl stays down (a click of Ctrl+3 would let Ctrl go too).
        QTest::keyPress(w.list, Qt::Key_3, Qt::ControlModifier); // Ctrl+digit keeps the hold
        QTest::keyRelease(w.list, Qt::Key_3);
        QVERIFY(hold.pendingGeneration());
        QTest::keyPress(w.list, Qt::Key_K, Qt::ControlModifier); // any other key ends it
        QTest::keyRelease(w.list, Qt::Key_K);
        QVERIFY(!hold.pendingGeneration() && !hold.isShown());
        // Ctrl is let go before the next case so that its press starts from a clean state.
        QTest::keyRelease(w.list, Qt::Key_Control);
        QTest::keyPress(w.list, Qt::Key_Shift);
        QTest::keyPress(w.list, Qt::Key_Control, Qt::ShiftModifier); // with Shift: no badges
        QVERIFY(!hold.pendingGeneration());
        QTest::keyRelease(w.list, Qt::Key_Control, Qt::ShiftModifier);
        QTest::keyRelease(w.list, Qt::Key_Shift);
        QTest::keyPress(w.list, Qt::Key_Control);
        QVERIFY(hold.pendingGeneration());
        // Sent straight to the window, so the handler runs at once and no real window switch is
        // needed.
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(&w, &deactivate);
        QVERIFY(!hold.pendingGeneration());
        // Sidebar hidden: Ctrl never starts the hold.
        QTest::keyRelease(w.list, Qt::Key_Control);
        // Hidden only after Ctrl is up, so the next press is a new one and tests starting a hold,
        // not ending one.
        x.window.setIsSidebarShown(false);
        QTest::keyPress(w.list, Qt::Key_Control);
        QVERIFY(!hold.pendingGeneration());
    }

    void badgeRender()
    {
        for (const bool dark : { false, true }) {
            LookFixture look(dark);
            const QSizeF chip = KeyChip::size(QStringLiteral("7"));
            QVERIFY(chip.width() > 10 && chip.height() > 10);
            // toSize() rounds to the nearest pixel, so 17.4 would become 17 and clip the edge; the
            // extra pixel makes room for it.
            QImage image(chip.toSize() + QSize(1, 1), QImage::Format_ARGB32_Premultiplied);
            // A new QImage holds undefined pixels, which would spoil the ink count.
            image.fill(Qt::transparent);
            {
                // The inner scope ends the painter before the image is saved and read.
                QPainter painter(&image);
                KeyChip::paint(painter, QRectF(QPointF(0, 0), chip), QStringLiteral("7"));
            }
            QVERIFY(image.save(renderPath(QStringLiteral("number-badge"), dark)));
            // A low bar that shows something was drawn; the saved image is there for judging its
            // look.
            QVERIFY(inkedPixels(image) > 10);
        }
    }
};

// The moc output is included after this because the Q_OBJECT class is defined in a source file,
// not a header.
HALVERY_TEST(SessionMenuViewsTest);

#include "tst_sessionmenuviews.moc"

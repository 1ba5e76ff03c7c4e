// The menu commands over the real controller in demo mode: every action acts
// on the registry's current window at the moment it runs, numbered items
// follow the live sessions, font sizes step, and each window gets a menu bar
// over the one shared set of actions.

#include "store/app/SessionActions.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"
#include "ui/chat/ChatListPane.h"
#include "ui/chat/rows/ChatRowReveal.h"
#include "ui/keys/Shortcuts.h"
#include "ui/menus/AppMenus.h"
#include "ui/shell/ShellFixture.h"

#include <QtGui/QAccessible>
#include <QtGui/QAction>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

using namespace halvery;
using namespace halvery::test;
namespace A = SessionActions;

namespace {

struct MenusFixture : ShellFixture
{
    MenusFixture()
    {
        build();
        AppMenus::Services services;
        services.fontSize = [this] { return fontSize; };
        services.setFontSize = [this](double size) { fontSize = size; };
        services.copyText = [this](const QString &text) { copied = text; };
        menus = std::make_unique<AppMenus>(*controller, std::move(services));
        controller->windows().add(&first);
        controller->windows().add(&second);
        controller->windows().setCurrent(&first);
    }
    ~MenusFixture() { menus.reset(); }
    QAction *action(const char *name) const { return menus->action(QString::fromLatin1(name)); }
    void press(const char *name) const
    {
        QAction *a = action(name);
        QVERIFY2(a, name);
        a->trigger();
        QCoreApplication::processEvents();
    }
    // The demo server's live sessions, newest first (the newest runs subagents).
    QStringList liveByRecency()
    {
        QStringList out;
        for (const SessionInfo &s : store().sessions()) {
            if (A::isLiveForNumbering(s))
                out.append(s.id);
        }
        return out;
    }
    QString liveSession()
    {
        const QStringList live = liveByRecency();
        return live.isEmpty() ? QString() : live.first();
    }

    ShellState first;
    ShellState second;
    std::unique_ptr<AppMenus> menus;
    double fontSize = 0;
    std::optional<QString> copied;
};

} // namespace

class AppMenusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // After the second window becomes current, an item acts on it, whichever
    // window was current when the menu was last worked out.
    void actsOnTheCurrentWindow()
    {
        MenusFixture f;
        const QStringList live = A::liveSidebarSessionIDs(f.store(), f.first);
        QVERIFY(live.size() >= 2);
        const QString id = live[1];
        f.store().select(live[0], f.first);
        f.store().select(id, f.second);
        f.menus->refresh();
        f.controller->windows().setCurrent(&f.second);
        QVERIFY(!f.store().isReadOnly());
        f.press("session.rename");
        QCOMPARE(f.second.renamingSessionID(), id);
        QCOMPARE(f.first.renamingSessionID(), std::nullopt);
        f.press("help.shortcuts");
        QVERIFY(f.second.showsShortcuts());
        QVERIFY(!f.first.showsShortcuts());
    }

    // Numbered items follow the live sessions of the sidebar; the last one
    // selects the last live session and focuses its composer.
    void numberedSessions()
    {
        MenusFixture f;
        const QStringList live = A::liveSidebarSessionIDs(f.store(), f.first);
        QVERIFY(live.size() >= 2);
        f.menus->refresh();
        for (int n = 1; n <= 8; ++n) {
            QCOMPARE(f.action(qPrintable(QStringLiteral("session.number%1").arg(n)))->isEnabled(), n <= live.size());
        }
        QVERIFY(f.action("session.number9")->isEnabled());
        QCOMPARE(f.action("session.number9")->shortcut(), QKeySequence(QStringLiteral("Ctrl+9")));
        f.press("session.number9");
        QCOMPARE(f.first.selectedID(), live.last());

        // Without a window the numbered items are disabled and do nothing.
        f.controller->windows().setCurrent(nullptr);
        f.menus->refresh();
        QVERIFY(!f.action("session.number1")->isEnabled());
        f.menus->releaseStates();
        f.press("session.number1");
        QCOMPARE(f.first.selectedID(), live.last());
    }

    // The two expand-all items: titles and enabled states follow the selected session's
    // chat, and choosing one flips what it will do next.
    void expandAllItemsFollowTheSession()
    {
        // The chat's grouping, as a chat pane installs it.
        ChatListPane::installHooks();
        MenusFixture f;
        f.menus->refresh();
        QVERIFY(!f.action("session.toggleToolCalls")->isEnabled());
        QCOMPARE(f.action("session.toggleToolCalls")->text(), QStringLiteral("Expand All Tool Calls"));
        QCOMPARE(f.action("session.toggleAllChatDetails")->text(), QStringLiteral("Expand All Tool Calls and Results"));
        QCOMPARE(
            f.action("session.toggleToolCalls")->shortcut(), ShortcutCatalog::sequence(AppShortcut::toggleToolCalls));

        const QString id = f.liveSession();
        f.store().select(id, f.first);
        SessionState &state = f.store().state(id);
        QList<ChatItem> chat;
        for (int i = 0; i < 2; ++i) {
            ChatItem call;
            call.id = QStringLiteral("t%1").arg(i);
            call.kind = ChatItemKind::tool;
            call.text = QStringLiteral("Read a%1").arg(i);
            ToolCall tool;
            tool.name = QStringLiteral("Read");
            tool.input = QStringLiteral("{}");
            tool.result = QStringLiteral("x");
            call.tool = tool;
            chat << call;
        }
        state.setChat(chat);
        f.menus->refresh();
        QVERIFY(f.action("session.toggleToolCalls")->isEnabled());
        QVERIFY(f.action("session.toggleAllChatDetails")->isEnabled());
        QCOMPARE(f.action("session.toggleToolCalls")->text(), QStringLiteral("Expand All Tool Calls"));
        f.menus->releaseStates();
        f.press("session.toggleToolCalls");
        QVERIFY(state.expandedChatItemIDs().contains(QStringLiteral("run-t0")));
        f.menus->refresh();
        QCOMPARE(f.action("session.toggleToolCalls")->text(), QStringLiteral("Collapse All Tool Calls"));
        // The results are still closed: the second item expands them.
        QCOMPARE(f.action("session.toggleAllChatDetails")->text(), QStringLiteral("Expand All Tool Calls and Results"));
        f.menus->releaseStates();
        f.press("session.toggleAllChatDetails");
        f.menus->refresh();
        QCOMPARE(
            f.action("session.toggleAllChatDetails")->text(), QStringLiteral("Collapse All Tool Calls and Results"));
        QVERIFY(state.expandsNewChatDetails());

        // The last tool call opens and closes on its own.
        state.setExpandedChatItemIDs({});
        const std::optional<QString> last = ChatLastToolRow::rowID(state);
        QVERIFY(last);
        f.menus->releaseStates();
        f.press("session.openLastToolCall");
        QCOMPARE(state.expandedChatItemIDs(), QSet<QString> { *last });
        f.press("session.openLastToolCall");
        QVERIFY(state.expandedChatItemIDs().isEmpty());
        QWidget window;
        QMenu *view = f.menus->makeMenuBar(&window)->findChild<QMenu *>(QStringLiteral("menu.view"));
        QVERIFY(view->actions().contains(f.action("session.openLastToolCall")));
    }

    // The Edit menu's Undo, Cut, Copy, Paste and Select All act on the widget
    // holding the keyboard, chosen from the open menu as by a screen reader,
    // and show the keys of the shortcut table; the keys stay the widget's.
    // Cut and Paste need a text that can be edited. Help's About names the
    // app and its version.
    void editItemsActOnTheFocusedWidget()
    {
        MenusFixture f;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(&window);
        auto *readOnly = new QLineEdit(QStringLiteral("fixed"), &window);
        readOnly->setReadOnly(true);
        layout->addWidget(field);
        layout->addWidget(readOnly);
        QMenuBar *bar = f.menus->makeMenuBar(&window);
        layout->setMenuBar(bar);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("hello"));
        for (const auto &[name, key] : { std::pair("edit.undo", KitKey::undoNotice), std::pair("edit.cut", KitKey::cut),
                 std::pair("edit.copy", KitKey::copy), std::pair("edit.paste", KitKey::paste),
                 std::pair("edit.selectAll", KitKey::selectAll) }) {
            QVERIFY2(f.action(name), name);
            QCOMPARE(f.action(name)->shortcut(), ShortcutCatalog::sequence(key));
        }
        // Chosen from the open menu, by a click.
        QMenu *edit = bar->findChild<QMenu *>(QStringLiteral("menu.edit"));
        QVERIFY(edit);
        edit->popup(window.mapToGlobal(QPoint(0, 0)));
        QVERIFY(QTest::qWaitForWindowExposed(edit));
        QVERIFY(f.action("edit.selectAll")->isEnabled() && f.action("edit.cut")->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->actionGeometry(f.action("edit.selectAll")).center());
        QTRY_VERIFY(!edit->isVisible());
        QCOMPARE(field->selectedText(), QStringLiteral("hello"));
        // Pressed by a screen reader.
        const auto pressFromMenu = [&](const char *name) {
            f.menus->refresh();
            edit->popup(window.mapToGlobal(QPoint(0, 0)));
            QVERIFY(QTest::qWaitForWindowExposed(edit));
            QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(edit);
            QAccessibleInterface *item = nullptr;
            for (int i = 0; menu && i < menu->childCount() && !item; ++i) {
                if (menu->child(i)->object() == f.action(name))
                    item = menu->child(i);
            }
            QVERIFY2(item && item->actionInterface(), name);
            item->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCoreApplication::processEvents();
            edit->hide();
        };
        pressFromMenu("edit.copy");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        pressFromMenu("edit.cut");
        QCOMPARE(field->text(), QString());
        pressFromMenu("edit.paste");
        QCOMPARE(field->text(), QStringLiteral("hello"));
        pressFromMenu("edit.undo");
        QCOMPARE(field->text(), QString());
        // The keys themselves are the field's, as before.
        QTest::keyClicks(field, QStringLiteral("again"));
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(field->selectedText(), QStringLiteral("again"));
        // Nothing to cut or paste in a text that cannot change.
        readOnly->setFocus();
        f.menus->refresh();
        QVERIFY(!f.action("edit.cut")->isEnabled());
        QVERIFY(!f.action("edit.paste")->isEnabled());
        QVERIFY(f.action("edit.copy")->isEnabled());
        f.press("edit.selectAll");
        f.press("edit.copy");
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("fixed"));
        f.menus->releaseStates();

        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        f.press("help.about");
        const auto findAbout = [] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == QLatin1String("aboutDialog") && w->isVisible())
                    return qobject_cast<QMessageBox *>(w);
            }
            return static_cast<QMessageBox *>(nullptr);
        };
        QMessageBox *about = nullptr;
        QTRY_VERIFY((about = findAbout()));
        QVERIFY(about->isVisible());
        QCOMPARE(about->text(), QGuiApplication::applicationDisplayName());
        QVERIFY(about->informativeText().contains(QStringLiteral("1.2.3")));
        about->accept();
        QCoreApplication::setApplicationVersion(QString());
    }

    // The session items' enabled states follow the selected session.
    void sessionItemsFollowTheSelection()
    {
        MenusFixture f;
        f.menus->refresh();
        QVERIFY(!f.action("session.archive")->isEnabled());
        QVERIFY(!f.action("view.chat")->isEnabled());
        QVERIFY(f.action("view.goToSidebar")->isEnabled());
        f.store().select(f.liveSession(), f.first);
        f.menus->refresh();
        QCOMPARE(f.action("session.archive")->isEnabled(), !f.store().isReadOnly());
        QVERIFY(!f.action("session.unarchive")->isEnabled());
        QVERIFY(!f.action("session.delete")->isEnabled());
        // Closing the menu makes every shortcut live again.
        f.menus->releaseStates();
        QVERIFY(f.action("session.unarchive")->isEnabled());
    }

    // Find Next and Find Previous need a window, a selected session and a query; Show
    // Subagents a selected session. All three sit where the menus list them.
    void findAndSubagentItems()
    {
        MenusFixture f;
        QWidget host;
        QMenuBar *bar = f.menus->makeMenuBar(&host);
        const auto names = [bar](const char *menu) {
            QStringList out;
            for (QAction *a : bar->findChild<QMenu *>(QString::fromLatin1(menu))->actions())
                out.append(a->objectName());
            return out;
        };
        QCOMPARE(names("menu.edit"),
            (QStringList { "edit.undo", "", "edit.cut", "edit.copy", "edit.paste", "edit.selectAll", "", "edit.find",
                "edit.findNext", "edit.findPrevious" }));
        const QStringList session = names("menu.session");
        const qsizetype composer = session.indexOf(QStringLiteral("session.focusComposer"));
        QCOMPARE(session.mid(composer, 3),
            (QStringList { "session.focusComposer", "session.focusSubagents", "session.focusPicks" }));
        QCOMPARE(f.action("edit.findNext")->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
        QCOMPARE(f.action("edit.findPrevious")->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+G")));

        f.menus->refresh();
        QVERIFY(!f.action("edit.findNext")->isEnabled());
        QVERIFY(!f.action("session.focusSubagents")->isEnabled());
        f.store().select(f.liveSession(), f.first);
        f.menus->refresh();
        QVERIFY(!f.action("edit.findNext")->isEnabled());
        QVERIFY(f.action("session.focusSubagents")->isEnabled());
        f.first.find().setQuery(QStringLiteral("zzz-nowhere"));
        f.menus->refresh();
        QVERIFY(f.action("edit.findNext")->isEnabled());
        QVERIFY(f.action("edit.findPrevious")->isEnabled());
        // Find Next shows the bar even when nothing matches.
        f.press("edit.findNext");
        QVERIFY(f.first.find().isShown());
        QVERIFY(!f.second.find().isShown());
        // The demo's live session runs subagents: the item focuses its strip.
        f.press("session.focusSubagents");
        QVERIFY(f.first.subagents().isStripFocused());
        QCOMPARE(f.first.subagents().sessionID(), std::optional<QString>(f.liveSession()));
        // A session without subagent runs leaves the strip alone.
        const QStringList live = f.liveByRecency();
        QVERIFY(live.size() >= 2);
        f.store().select(live[1], f.first);
        f.press("session.focusSubagents");
        QVERIFY(!f.first.subagents().isStripFocused());

        f.controller->windows().setCurrent(nullptr);
        f.menus->refresh();
        QVERIFY(!f.action("edit.findNext")->isEnabled());
    }

    // The board action items follow the phase of the selected session's board;
    // "Ask btw" reads "Close btw" while the side-question input is open.
    void boardActionItemsFollowThePhase()
    {
        MenusFixture f;
        const QString id = f.liveSession();
        f.store().select(id, f.first);
        BoardView board;
        board.id = id;
        board.extras = BoardExtras {};
        board.extras->canBtw = true;
        f.store().state(id).setBoard(board);
        f.store().state(id).setIsBtwInputOpen(false);
        f.menus->refresh();
        QVERIFY(!f.action("session.askTldr")->isEnabled());
        QVERIFY(!f.action("session.boardCurrent")->isEnabled());
        QCOMPARE(f.action("session.toggleBtw")->isEnabled(), !f.store().isReadOnly());
        QCOMPARE(f.action("session.toggleBtw")->text(), QStringLiteral("Ask btw"));
        f.store().state(id).setIsBtwInputOpen(true);
        f.menus->refresh();
        QCOMPARE(f.action("session.toggleBtw")->text(), QStringLiteral("Close btw"));
        f.menus->releaseStates();
        f.press("session.toggleBtw");
        QVERIFY(!f.store().state(id).isBtwInputOpen());
    }

    // The folder openers and their separator show only for a selected session.
    void folderOpenersFollowTheSelection()
    {
        MenusFixture f;
        const QStringList names { "session.openFolderSeparator", "session.openIn.finder", "session.openIn.terminal",
            "session.openIn.zed", "session.openIn.vscode" };
        f.menus->refresh();
        for (const QString &name : names)
            QVERIFY2(!f.menus->action(name)->isVisible(), qPrintable(name));
        f.store().select(f.liveSession(), f.first);
        f.menus->refresh();
        for (const QString &name : names)
            QVERIFY2(f.menus->action(name)->isVisible(), qPrintable(name));
        QVERIFY(f.action("session.openFolderSeparator")->isSeparator());
        QCOMPARE(f.action("session.openIn.finder")->text(), QStringLiteral("Open in File Manager"));
        QCOMPARE(f.action("session.openIn.vscode")->text(), QStringLiteral("Open in VS Code"));
        QVERIFY(f.action("session.openIn.zed")->isEnabled());
        QWidget window;
        QMenu *menu = f.menus->makeMenuBar(&window)->findChild<QMenu *>(QStringLiteral("menu.session"));
        QCOMPARE(menu->actions().last(), f.action("session.openIn.vscode"));
    }

    void fontSizes()
    {
        MenusFixture f;
        f.menus->refresh();
        QVERIFY(!f.action("view.defaultFont")->isEnabled());
        f.press("view.increaseFont");
        QCOMPARE(f.fontSize, 14.0);
        f.press("view.decreaseFont");
        f.press("view.decreaseFont");
        QCOMPARE(f.fontSize, 12.0);
        f.menus->refresh();
        QVERIFY(f.action("view.defaultFont")->isEnabled());
        f.press("view.defaultFont");
        QCOMPARE(f.fontSize, 0.0);
        f.fontSize = 9;
        f.menus->refresh();
        QVERIFY(!f.action("view.decreaseFont")->isEnabled());
    }

    // Each window has its own menu bar over the same actions; no two actions
    // share a key sequence, and none is one the desktop keeps.
    void menuBarsAndShortcuts()
    {
        MenusFixture f;
        QWidget one;
        QWidget two;
        QMenuBar *a = f.menus->makeMenuBar(&one);
        QMenuBar *b = f.menus->makeMenuBar(&two);
        QVERIFY(a != b);
        auto sessionMenu = [](QMenuBar *bar) { return bar->findChild<QMenu *>(QStringLiteral("menu.session")); };
        QVERIFY(sessionMenu(a)->actions().contains(f.action("session.archive")));
        QVERIFY(sessionMenu(b)->actions().contains(f.action("session.archive")));
        QStringList titles;
        for (QAction *menu : a->actions())
            titles.append(menu->text());
        QCOMPARE(titles, (QStringList { "&File", "&Edit", "&View", "&Session", "&Help" }));

        // With every item shown the Session menu still fits a 1000-pixel
        // screen below the menu bar: the steps and the board have submenus.
        f.store().select(f.liveSession(), f.first);
        f.menus->refresh();
        QVERIFY2(sessionMenu(a)->sizeHint().height() < 900, qPrintable(QString::number(sessionMenu(a)->sizeHint().height())));
        QVERIFY(a->findChild<QMenu *>(QStringLiteral("menu.session.goTo"))->actions().contains(f.action("session.number9")));
        QVERIFY(a->findChild<QMenu *>(QStringLiteral("menu.session.board"))->actions().contains(f.action("session.tidyBoard")));

        QHash<QKeySequence, QString> seen;
        for (const QString &name : f.menus->actionNames()) {
            const QKeySequence key = f.menus->action(name)->shortcut();
            if (key.isEmpty())
                continue;
            QVERIFY2(!seen.contains(key), qPrintable(name + QStringLiteral(" repeats ") + seen.value(key)));
            QVERIFY2(!ShortcutCatalog::isDesktopReserved(key[0]), qPrintable(name));
            seen.insert(key, name);
        }
    }
};

HALVERY_TEST(AppMenusTest);
#include "tst_appmenus.moc"

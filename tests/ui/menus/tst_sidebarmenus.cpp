// The session menu's sidebar items over the demo server: moving the selected
// session among its siblings, showing and hiding every archived line,
// stepping to the next session that waits for the user, and the actions a
// quick-open command row runs.

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "store/sidebar/SidebarCollapse.h"
#include "store/sidebar/SidebarCommands.h"
#include "store/sidebar/SidebarDragItem.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"
#include "support/TestMain.h"
#include "ui/menus/AppMenus.h"
#include "ui/shell/ShellFixture.h"

#include <QtGui/QAction>

using namespace halvery;
using namespace halvery::test;

namespace {

// Every test works through one registered window. The constructor calls build() before it
// dereferences controller, and the menus are built on that controller.
struct SidebarMenus : ShellFixture
{
    SidebarMenus()
    {
        build();
        menus = std::make_unique<AppMenus>(*controller, AppMenus::Services {});
        // The window is registered and then made current, because the tests trigger actions
        // without naming a window and read the result from this one.
        controller->windows().add(&window);
        controller->windows().setCurrent(&window);
    }
    // Dropping the menus in the destructor body ends them before the window and the base fixture's
    // controller, whatever the order of the members.
    ~SidebarMenus() { menus.reset(); }
    QAction *action(const char *name) const { return menus->action(QString::fromLatin1(name)); }
    // Computed afresh on each call from the store, the window and the fixture's clock, so a call
    // after a move shows the new order.
    SidebarLayout layout() const { return SidebarCommands::archivedLayout(store(), &window, clock.nowMs()); }
    // A folder with at least two live unpinned sessions, and their ids.
    QStringList siblings() const
    {
        const SidebarLayout l = layout();
        for (const SidebarGroup &g : l.groups) {
            if (g.sessions.size() >= 2)
                return l.siblingIDs(SidebarDragItem::session(g.sessions.first().id, g.cwd));
        }
        // An empty list means no group has two sessions; callers check the size before they use
        // first() or last().
        return {};
    }

    ShellState window;
    std::unique_ptr<AppMenus> menus;
};

} // namespace

class SidebarMenusTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void moveSessionUpAndDown()
    {
        SidebarMenus f;
        const QStringList before = f.siblings();
        // With one session both moves would be disabled, and with none first() has nothing to
        // return.
        if (before.size() < 2)
            QSKIP("the demo data has no folder with two live sessions");
        f.store().select(before.first(), f.window);
        f.menus->refresh();
        QVERIFY(!f.action("session.moveUp")->isEnabled());
        QVERIFY(f.action("session.moveDown")->isEnabled());

        // The scroll request is a counter, so comparing with the earlier value plus one shows that
        // a move asks for exactly one scroll.
        const qint64 scrolls = f.window.sessionListScrollRequest();
        f.action("session.moveDown")->trigger();
        const QStringList after = f.siblings();
        // One step down swaps neighbours: A, B, C becomes B, A, C, so the moved session goes from
        // index 0 to 1.
        QCOMPARE(after.indexOf(before.first()), 1);
        QCOMPARE(f.window.sessionListScrollRequest(), scrolls + 1);
        f.menus->refresh();
        QVERIFY(f.action("session.moveUp")->isEnabled());

        // The last sibling cannot go down; a title search disables both.
        f.store().select(after.last(), f.window);
        f.menus->refresh();
        QVERIFY(!f.action("session.moveDown")->isEnabled());
        // Setting the query and committing it are separate calls; the actions are checked after
        // both and a refresh.
        f.window.setSidebarQuery(QStringLiteral("zzz-no-title"));
        f.window.commitSidebarTitleQuery();
        f.menus->refresh();
        QVERIFY(!f.action("session.moveUp")->isEnabled());
        QVERIFY(!f.action("session.moveDown")->isEnabled());
    }

    void showAndHideArchived()
    {
        SidebarMenus f;
        SessionInfo old = f.store().sessions().first();
        // The new id makes upsert add a second session instead of archiving the one it was copied
        // from.
        old.id = QStringLiteral("archived-for-menu");
        old.archivedAt = f.clock.nowMs();
        f.store().upsert(old);
        SidebarFoldStore &folds = f.controller->hub().sidebarFolds();
        // The keys are taken after the upsert, so the archived line exists, and the same list then
        // checks both the opening and the closing.
        const QStringList keys = SidebarRows::archivedOpenKeys(f.layout());
        QVERIFY(!keys.isEmpty());

        f.menus->refresh();
        QCOMPARE(f.action("session.toggleArchived")->text(), QStringLiteral("Show Archived Sessions"));
        f.action("session.toggleArchived")->trigger();
        for (const QString &key : keys)
            QVERIFY2(folds.keys().contains(key), qPrintable(key));
        f.menus->refresh();
        QCOMPARE(f.action("session.toggleArchived")->text(), QStringLiteral("Hide Archived Sessions"));
        f.action("session.toggleArchived")->trigger();
        for (const QString &key : keys)
            QVERIFY(!folds.keys().contains(key));
    }

    void nextSessionNeedingApproval()
    {
        SidebarMenus f;
        QList<SessionInfo> sessions = f.store().sessions();
        for (SessionInfo &s : sessions) {
            if (s.attention) {
                // The loop variable is a reference, so the local copy loses its attention along
                // with the store, and sessions picked from that copy later start without any.
                s.attention.reset();
                f.store().upsert(s);
            }
        }
        f.menus->refresh();
        QVERIFY(!f.action("session.nextApproval")->isEnabled());

        sessions.removeIf([](const SessionInfo &s) { return s.archivedAt.has_value(); });
        QVERIFY(sessions.size() >= 2);
        SessionInfo waiting = sessions.at(0);
        waiting.attention = SessionAttention::permission;
        // The second session in the list gets the earlier time, 1000 against 2000, so the expected
        // order input, waiting, input can't come from list position.
        waiting.waitingSince = 2000;
        SessionInfo input = sessions.at(1);
        input.attention = SessionAttention::input;
        input.waitingSince = 1000;
        f.store().upsert(waiting);
        f.store().upsert(input);

        // Oldest wait first; from the last one back to the first.
        f.menus->refresh();
        QVERIFY(f.action("session.nextApproval")->isEnabled());
        f.action("session.nextApproval")->trigger();
        QCOMPARE(f.window.selectedID(), std::optional(input.id));
        f.menus->releaseStates();
        QCoreApplication::processEvents();
        f.action("session.nextApproval")->trigger();
        QCOMPARE(f.window.selectedID(), std::optional(waiting.id));
        f.action("session.nextApproval")->trigger();
        QCOMPARE(f.window.selectedID(), std::optional(input.id));
    }

    // What a quick-open command row triggers.
    void commandsByShortcutName()
    {
        SidebarMenus f;
        // These compare pointers: the shortcut name and the menu name must lead to the same
        // QAction, so both share one enabled state and one handler.
        QCOMPARE(f.menus->shortcutAction(QStringLiteral("archiveSession")), f.action("session.archive"));
        QCOMPARE(f.menus->shortcutAction(QStringLiteral("newSession")), f.action("file.newSession"));
        QCOMPARE(f.menus->shortcutAction(QStringLiteral("showArchivedSessions")), f.action("session.toggleArchived"));
        QVERIFY(!f.menus->shortcutAction(QStringLiteral("noSuchCommand")));
    }
};

HALVERY_TEST(SidebarMenusTest);
#include "tst_sidebarmenus.moc"

// The session menu's sidebar items: moving the selected session in the
// manual order, showing or hiding every archived line, and stepping to the
// next session that waits for the user.

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/hub/ApprovalQueue.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/shell/ShellState.h"
#include "store/sidebar/SidebarCommands.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarLayout.h"
#include "ui/keys/Shortcuts.h"
#include "ui/menus/AppMenus.h"
#include "ui/theme/AppLook.h"

#include <QtGui/QAction>

namespace halvery {

// Registers the items through add() and addShortcut(). The lambdas keep no window or store
// pointer: they call window() and store() anew each time they run and test the results, so an item
// acts on whatever those return at that moment.
void AppMenus::buildSidebar()
{
    auto nowMs = [this] { return m_controller.clock().nowMs(); };

    // Builds both move items. The same offset goes to the action and to the check that enables it,
    // so the two ask about the same step: -1 for up, 1 for down. The check counts a move as
    // possible when sessionMoveOrder returns a value.
    auto moveItem = [this, nowMs](const QString &name, const QString &title, int offset, AppShortcut key) {
        addShortcut(add(
                        name, title,
                        [this, nowMs, offset] {
                            ShellState *w = window();
                            AppStore *s = w ? store() : nullptr;
                            if (w && s)
                                SidebarCommands::moveSelectedSession(offset, *s, *w, nowMs());
                        },
                        [this, nowMs, offset] {
                            const AppStore *s = store();
                            if (!s)
                                return false;
                            if (const ShellState *w = window())
                                return SidebarCommands::sessionMoveOrder(offset, *s, *w, nowMs()).has_value();
                            // With a store but no window there is no ShellState to read, so the
                            // order is worked out against a default one.
                            const ShellState fresh;
                            return SidebarCommands::sessionMoveOrder(offset, *s, fresh, nowMs()).has_value();
                        }),
            int(key));
    };
    moveItem(QStringLiteral("session.moveUp"), QStringLiteral("Move Session Up"), -1, AppShortcut::moveSessionUp);
    moveItem(QStringLiteral("session.moveDown"), QStringLiteral("Move Session Down"), 1, AppShortcut::moveSessionDown);

    // The archived lines of the window's server, as the fold state names them.
    auto archivedKeys = [this, nowMs]() -> QStringList {
        AppStore *s = store();
        if (!s || !m_controller.isBuilt())
            return {};
        const QList<ServerConnection *> connections = m_controller.hub().connections();
        QString entryID;
        bool isFirst = true;
        // Finds the connection whose store is the very object store() returned, compared by
        // address. If the second of three connections matches, entryID is its id and isFirst is
        // false. With no match, entryID stays empty and isFirst stays true.
        for (ServerConnection *c : connections) {
            if (&c->store() == s) {
                entryID = c->entry().id;
                isFirst = c == connections.first();
            }
        }
        return SidebarCommands::archivedKeys(SidebarCommands::archivedLayout(*s, window(), nowMs()), entryID, isFirst);
    };
    // isBuilt() is tested first, so hub() is not reached before the controller is built; the item
    // then counts as closed.
    auto isOpen = [this, archivedKeys] {
        return m_controller.isBuilt()
            && SidebarCommands::isArchivedSectionOpen(archivedKeys(), m_controller.hub().sidebarFolds().keys());
    };
    addShortcut(add(
                    QStringLiteral("session.toggleArchived"), QStringLiteral("Show Archived Sessions"),
                    [this, archivedKeys] {
                        if (!window() || !store())
                            return;
                        SidebarCommands::toggleArchivedSections(
                            archivedKeys(), m_controller.hub().sidebarFolds(), AppLook::current().animationsEnabled());
                    },
                    {}, {},
                    [isOpen] {
                        // The title is worked out from the fold state at each call, so it names
                        // what the next trigger will do.
                        return isOpen() ? QStringLiteral("Hide Archived Sessions")
                                        : QStringLiteral("Show Archived Sessions");
                    }),
        int(AppShortcut::showArchivedSessions));

    // The target is worked out when the menu opens and kept while it is
    // open; a shortcut press without an open menu works it out there and then.
    auto approvalTarget = [this]() -> std::optional<SessionKey> {
        ShellState *w = window();
        if (!w || !m_controller.isBuilt())
            return std::nullopt;
        return ApprovalQueue::next(w->selectedKey(), ApprovalQueue::needsYou(m_controller.hub()));
    };
    addShortcut(add(
                    QStringLiteral("session.nextApproval"), QStringLiteral("Next Session Needing Approval"),
                    [this, approvalTarget] {
                        std::optional<SessionKey> target;
                        // m_approvalTarget has three states. Unset means no menu check has stored
                        // an answer, so the target is worked out now. An empty list means the
                        // check ran and found no session, so nothing happens. Two strings are the
                        // server and the session, in that order.
                        if (!m_approvalTarget)
                            target = approvalTarget();
                        else if (!m_approvalTarget->isEmpty())
                            target = SessionKey { m_approvalTarget->at(0), m_approvalTarget->at(1) };
                        ShellState *w = window();
                        if (!target || !w)
                            return;
                        // A kept target can outlive its connection, so the lookup is tested before
                        // the session is selected.
                        if (ServerConnection *c = m_controller.connection(target->server))
                            c->store().select(target->session, *w);
                    },
                    [this, approvalTarget] {
                        const std::optional<SessionKey> target = approvalTarget();
                        // Stores an empty list, not an unset value, when nothing waits. That lets
                        // the action tell "looked and found none" from "not looked yet".
                        m_approvalTarget = target ? QStringList { target->server, target->session } : QStringList();
                        return target.has_value();
                    }),
        int(AppShortcut::nextApproval));
}

} // namespace halvery

/*
 * Carries a quick-open choice from the servers' data to its effect. input gathers the sessions,
 * settings and commands to offer, moveSelection and chooseSelected work on the highlight, and
 * runPending performs the choice in a separate, later call. The highlight and the pending target
 * live in the window's ShellState between calls; nothing is kept here.
 */
#include "ui/quickopen/QuickOpenActions.h"

#include "store/app/AppStore.h"
#include "store/app/SessionActions.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerNames.h"
#include "store/settings/SettingsCatalog.h"
#include "store/shell/ShellState.h"
#include "ui/keys/Shortcuts.h"
#include "ui/settings/SettingsPageSections.h"

#include <QtCore/QFileInfo>

#include <algorithm>

namespace halvery::QuickOpenActions {

namespace {

// The selected session's server wins, then the selected server, then the default one. The result
// can still be none.
std::optional<QString> preferredServer(const ShellState &window)
{
    if (const std::optional<SessionKey> key = window.selectedKey())
        return key->server;
    if (window.selectedServerID())
        return window.selectedServerID();
    return window.defaultServerID();
}

// A name missing from the catalog is not dropped: it serves as its own title, with an empty key
// text.
QuickOpenInput::Command command(const QString &name)
{
    for (const ShortcutInfo &info : ShortcutCatalog::all()) {
        if (name == QLatin1String(info.name))
            return { name, info.title, ShortcutCatalog::display(info.key, info.modifiers) };
    }
    return { name, name, QString() };
}

} // namespace

// The others keep the hub's order: with A, B, C and C preferred the result is C, A, B. An id the
// hub does not hold gives the plain hub order.
QList<ServerConnection *> orderedConnections(const ServerHub &hub, const std::optional<QString> &serverFirst)
{
    const QList<ServerConnection *> all = hub.connections();
    if (!serverFirst)
        return all;
    const auto first
        = std::find_if(all.cbegin(), all.cend(), [&](ServerConnection *c) { return c->entry().id == *serverFirst; });
    if (first == all.cend())
        return all;
    QList<ServerConnection *> out { *first };
    for (ServerConnection *c : all) {
        if (c->id() != (*first)->id())
            out.append(c);
    }
    return out;
}

QuickOpenInput input(const ServerHub &hub, const ShellState &window)
{
    QuickOpenInput in;
    const std::optional<QString> preferred = preferredServer(window);
    const QList<ServerConnection *> connections = orderedConnections(hub, preferred);
    // Two servers of one name read apart here as in the sidebar.
    const QStringList names = distinctServerNames(connections);
    // `names` is matched to `connections` by index, so it must be built from this same ordered
    // list.
    for (qsizetype i = 0; i < connections.size(); ++i) {
        ServerConnection *c = connections[i];
        const QString &name = names[i];
        const QString &id = c->entry().id;
        const AppStore &store = c->store();
        for (const SessionInfo &s : store.sessions())
            in.sessions.append(
                { SessionKey { id, s.id }, s.title, s.cwd, name, s.archivedAt.has_value(), s.createdAt });
        // Recents stay grouped by server in connection order; they are not merged by time across
        // servers.
        for (const QString &recent : store.recentSelection())
            in.recents.append(SessionKey { id, recent });
    }
    const SettingsCatalogInput catalog = SettingsCatalog::input(hub, SettingsPageSections::updaterRuns());
    for (const SettingsMenuRow &row : SettingsCatalog::menuRows(catalog))
        in.settingsPages.append({ row.page, row.page.id(), row.title });
    in.settingsEntries = SettingsCatalog::entries(catalog);

    // Stays true when there are no servers at all. If the preferred server is none or not in the
    // hub, the hub's first connection decides.
    bool isReadOnly = true;
    if (ServerConnection *c = preferred ? hub.connection(*preferred) : nullptr)
        isReadOnly = c->store().isReadOnly();
    else if (!hub.connections().isEmpty())
        isReadOnly = hub.connections().first()->store().isReadOnly();
    const QuickOpenCommandContext context { window.selectedID().has_value(), window.isBoardOff(), isReadOnly };
    for (const QString &name : QuickOpenModel::commands(context))
        in.commands.append(command(name));
    in.current = window.selectedKey();
    in.showsServerNames = hub.connections().size() > 1;
    return in;
}

void moveSelection(qint64 step, qint64 rowCount, ShellState &window)
{
    // Must come before the clamps: without rows their upper bound would be -1, below the lower
    // bound, which std::clamp does not allow.
    if (rowCount <= 0) {
        window.setQuickOpenSelection(0);
        return;
    }
    // The stored highlight may lie past a list that has shrunk, so it is clamped before the step
    // as well. With 3 rows, a stored 7 and step -1, it becomes 2 and then 1; clamping only the sum
    // would give 2.
    const qint64 current = std::clamp<qint64>(window.quickOpenSelection(), 0, rowCount - 1);
    window.setQuickOpenSelection(std::clamp<qint64>(current + step, 0, rowCount - 1));
}

void chooseSelected(const QList<QuickOpenRow> &rows, ShellState &window)
{
    const qint64 index = window.quickOpenSelection();
    if (index < 0 || index >= rows.size())
        return;
    // Set before the palette is hidden, so whatever reacts to the hiding already finds the target.
    window.setQuickOpenPending(rows[index].target);
    window.setShowsQuickOpen(false);
}

void runPending(ServerHub &hub, AppStore *store, ShellState &window, const CommandRunner &runCommand)
{
    const std::optional<QuickOpenTarget> pending = window.quickOpenPending();
    if (!pending)
        return;
    // Cleared before the target runs, so a call that leads back here does not perform it twice.
    // `pending` is a copy and stays valid.
    window.setQuickOpenPending(std::nullopt);
    if (!store)
        return;
    // The branch is picked at compile time from the type of the target. A new kind of target
    // without a branch here would still compile and do nothing.
    std::visit(
        [&](const auto &target) {
            using T = std::decay_t<decltype(target)>;
            if constexpr (std::is_same_v<T, SessionKey>) {
                ServerConnection *c = hub.connection(target.server);
                // The server may have gone since the row was listed; the target is then dropped.
                if (!c)
                    return;
                // A session that is already selected is not selected again, but its composer gets
                // the focus either way.
                if (window.selectedID() != target.session)
                    c->store().select(target.session, window);
                SessionActions::focusComposer(target.session, c->store());
            } else if constexpr (std::is_same_v<T, QuickOpenTarget::Folder>) {
                // A sheet that is already showing is not opened again; only its server is set
                // below. If the server is gone, a new sheet opens without recent folders.
                if (!window.showsNewSession()) {
                    ServerConnection *c = hub.connection(target.server);
                    window.openNewSession(target.path, c ? c->store().recentFolders() : QList<FolderEntry>());
                }
                window.setNewSessionServerID(target.server);
            } else if constexpr (std::is_same_v<T, SettingsPage>) {
                window.setSettingsPage(target);
                window.setShowsSettings(true);
            } else if constexpr (std::is_same_v<T, QuickOpenTarget::Setting>) {
                // The entry's page, looked up again: the server may have gone.
                for (const SettingsCatalogEntry &entry : SettingsCatalog::entries(
                         SettingsCatalog::input(hub, SettingsPageSections::updaterRuns()))) {
                    if (entry.id == target.id) {
                        window.setSettingsPage(entry.page);
                        break;
                    }
                }
                // Also reached when the entry is no longer found; the settings then open on the
                // page that was set before.
                window.setShowsSettings(true);
            } else if constexpr (std::is_same_v<T, QuickOpenTarget::Command>) {
                // An empty std::function throws when called, so without a runner the command is
                // dropped.
                if (runCommand)
                    runCommand(target.name, store, window);
            }
        },
        pending->value);
}

} // namespace halvery::QuickOpenActions

#pragma once

// Small value types declared with a window's shell state: where the picks
// tray goes, what the sidebar search matches, the archived-delete scope, a
// sidebar folder's address, the window's keyboard focus zones, navigation
// directions and the panes find works on.

#include <QtCore/QHashFunctions>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>
#include <variant>

namespace halvery {

enum class PicksTrayPlace { board, composer };

enum class SidebarSearchScope { titles, conversations };
// "titles" / "conversations" and their labels "Titles" / "Conversations".
[[nodiscard]] QString sidebarSearchScopeRaw(SidebarSearchScope scope);
[[nodiscard]] QString sidebarSearchScopeTitle(SidebarSearchScope scope);

// A pending confirmation to delete archived sessions: those of one folder,
// or all of them.
struct DeleteArchivedScope
{
    struct All
    {
        bool operator==(const All &) const = default;
    };
    std::variant<QString, All> value;

    [[nodiscard]] static DeleteArchivedScope folder(QString path) { return { std::move(path) }; }
    [[nodiscard]] static DeleteArchivedScope all() { return { All {} }; }
    [[nodiscard]] const QString *folderPath() const { return std::get_if<QString>(&value); }
    bool operator==(const DeleteArchivedScope &) const = default;
};

// A folder of a server in the sidebar.
struct SidebarFolderKey
{
    QString server;
    QString cwd;
    bool operator==(const SidebarFolderKey &) const = default;
};
inline size_t qHash(const SidebarFolderKey &key, size_t seed = 0)
{
    return qHashMulti(seed, key.server, key.cwd);
}

enum class NavigationDirection { back, forward };

// The panes find and the Vim keys can ask for.
enum class FindPane { chat, board };

// The keyboard focus zones of a window, in focus order.
enum class FocusZone { sidebar, chat, board, composer };

namespace FocusZones {
// The zone `step` places away from `from` among `available`, wrapping. From
// a zone that is not available: the first available zone met walking the
// fixed order from it in the step's direction. From none: the first zone for
// a step of 0 or more, the last for a negative step. None for an empty list.
[[nodiscard]] std::optional<FocusZone> step(std::optional<FocusZone> from, int step, const QList<FocusZone> &available);
} // namespace FocusZones

} // namespace halvery

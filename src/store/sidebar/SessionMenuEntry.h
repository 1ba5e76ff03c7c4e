#pragma once

// One action of the per-session menus (the sidebar row's context menu and
// hover button, the title menu of the top bar, the Rename Session command):
// its title, symbol and enabled rule, and the two builders that order the
// entries of the title menu and of the row menu. What an entry does lives
// with the views (SessionMenuActions in src/ui/sidebar), which build the
// menus from these values. Values only; built afresh each time a menu shows.

#include "store/session/SessionCopyItem.h"
#include "store/shell/window/CompactSheetModel.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QList>

#include <variant>

namespace halvery {

struct SessionMenuEntry
{
    enum class Kind {
        openInNewWindow,
        rename,
        generateName,
        copy,
        compact,
        board,
        pin,
        archive,
        unarchive,
        remove, // "Delete…"
        divider,
    };

    Kind kind = Kind::divider;
    SessionCopyItem item; // copy only
    CompactAction action = CompactAction::copy; // compact only
    bool isPinned = false; // pin only: the pin state when the menu was built

    [[nodiscard]] static SessionMenuEntry of(Kind kind) { return { kind, {}, CompactAction::copy, false }; }
    [[nodiscard]] static SessionMenuEntry copy(const SessionCopyItem &item) { return { Kind::copy, item, {}, false }; }
    [[nodiscard]] static SessionMenuEntry compact(CompactAction action) { return { Kind::compact, {}, action, false }; }
    [[nodiscard]] static SessionMenuEntry pin(bool isPinned)
    {
        return { Kind::pin, {}, CompactAction::copy, isPinned };
    }

    // Equal by kind and the payload of that kind.
    [[nodiscard]] bool operator==(const SessionMenuEntry &other) const;

    [[nodiscard]] QString title() const;
    // The symbol name of the item's icon ("pencil", "archivebox", …).
    [[nodiscard]] QString systemImage() const;
    // Copy, open-in-window and dividers always; compact not before the first
    // turn or reply; the rest only on a writable store (rename and generate
    // name also not for an ended session).
    [[nodiscard]] bool isEnabled(const SessionInfo &session, bool isReadOnly) const;
    [[nodiscard]] bool isDestructive() const { return kind == Kind::remove; }
};

[[nodiscard]] size_t qHash(const SessionMenuEntry &entry, size_t seed = 0);

namespace SessionMenuEntries {

// Copy compact summary, Continue in a new session.
[[nodiscard]] const QList<SessionMenuEntry> &compactEntries();
// Rename, Generate Name, |, copies, |, compact entries, then (unless ended) |, Board.
[[nodiscard]] QList<SessionMenuEntry> titleMenu(const QList<SessionCopyItem> &copies, const SessionInfo &session);
// [Open in New Window, |,] the title menu, |, then Pin and Archive or Delete…
// (not archived), or Unarchive and Delete… / Delete… alone (archived).
[[nodiscard]] QList<SessionMenuEntry> rowMenu(
    const QList<SessionCopyItem> &copies, const SessionInfo &session, bool opensWindows, bool isPinned);

} // namespace SessionMenuEntries

} // namespace halvery

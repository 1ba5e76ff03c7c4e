#pragma once

// A small pop-up menu built from plain entries: title, icon symbol, enabled
// and checked state, separator, destructive look and an optional app
// shortcut that shows beside the item and works while the menu is open.
// popUp() shows the entries at the pointer and returns when the menu closes;
// the menu and the entries' actions are released then. GUI thread only.

#include "ui/keys/Shortcuts.h"

#include <QtCore/QList>
#include <QtCore/QPoint>
#include <QtCore/QString>

#include <functional>
#include <optional>

class QMenu;

namespace halvery {

struct ActionMenuEntry
{
    QString title;
    QString systemImage;
    bool isEnabled = true;
    bool isCheckable = false;
    bool isChecked = false;
    bool isSeparator = false;
    bool isDestructive = false;
    std::optional<AppShortcut> shortcut;
    std::function<void()> action;

    [[nodiscard]] static ActionMenuEntry separator()
    {
        ActionMenuEntry e;
        e.isEnabled = false;
        e.isSeparator = true;
        return e;
    }
};

namespace ActionMenu {

// Appends the entries to `menu`; each item's objectName is `namePrefix` plus
// its index. Choosing an item runs its action.
void fill(QMenu &menu, const QList<ActionMenuEntry> &entries, const QString &namePrefix = QStringLiteral("menu.item"));
// Shows the entries as a pop-up menu at `at` (the pointer when none) and
// returns when it closes; the chosen entry's action has run by then.
void popUp(const QList<ActionMenuEntry> &entries, std::optional<QPoint> at = std::nullopt,
    const QString &objectName = QStringLiteral("actionMenu"));

} // namespace ActionMenu

} // namespace halvery

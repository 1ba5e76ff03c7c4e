/*
 * Turns a list of plain entries into the actions of a QMenu, and can run such a menu as a blocking
 * pop-up. popUp builds a temporary menu, lets fill populate it and waits in exec, so a chosen
 * entry's function runs inside that call.
 */
#include "ui/kit/ActionMenu.h"

#include "ui/kit/Symbols.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtWidgets/QMenu>

namespace halvery::ActionMenu {

void fill(QMenu &menu, const QList<ActionMenuEntry> &entries, const QString &namePrefix)
{
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ActionMenuEntry &entry = entries[i];
        if (entry.isSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction *action = menu.addAction(entry.title);
        // The index counts separators too: item, separator, item gives names ending in 0 and 2.
        action->setObjectName(namePrefix + QString::number(i));
        action->setEnabled(entry.isEnabled);
        action->setCheckable(entry.isCheckable);
        action->setChecked(entry.isCheckable && entry.isChecked);
        if (!entry.systemImage.isEmpty() && Symbols::has(entry.systemImage)) {
            const QColor ink
                = entry.isDestructive ? AppPalette::color(PaletteColor::red) : menu.palette().color(QPalette::Text);
            action->setIcon(QIcon(Symbols::pixmap(entry.systemImage, QSizeF(14, 14), ink, menu.devicePixelRatioF())));
        }
        if (entry.shortcut) {
            action->setShortcut(ShortcutCatalog::sequence(*entry.shortcut));
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            // Live while the open menu has the keyboard.
            action->setShortcutVisibleInContextMenu(true);
        }
        // The connection holds its own copy of the function, so the entry list may be gone before
        // the menu is.
        std::function<void()> run = entry.action;
        QObject::connect(action, &QAction::triggered, &menu, [run] {
            if (run)
                run();
        });
    }
}

void popUp(const QList<ActionMenuEntry> &entries, std::optional<QPoint> at, const QString &objectName)
{
    QMenu menu;
    menu.setObjectName(objectName);
    // Keeps doubled, leading and trailing separators, which QMenu would otherwise hide.
    menu.setSeparatorsCollapsible(false);
    fill(menu, entries);
    menu.exec(at ? *at : QCursor::pos());
}

} // namespace halvery::ActionMenu

#pragma once

// One board list entry shown in a real board list, and its parts as assistive
// technology reads them through the list's accessible interface.

#include "net/Clock.h"
#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/board/list/BoardTableList.h"

#include <QtGui/QAccessible>
#include <QtWidgets/QApplication>

namespace halvery::test {

struct Listed
{
    VirtualClock clock;
    BoardRegistry registry;
    BoardRowHeightCache cache;
    BoardListCoordinator coordinator { QStringLiteral("s"), registry };
    BoardTableList list { QStringLiteral("s"), &coordinator, nullptr, clock, &cache };
    std::size_t kind;

    // The element kind of `entry` is installed by the caller; it is uninstalled
    // when this goes.
    Listed(const BoardListEntry &entry, const BoardCellEnvironment &env, std::size_t installedKind)
        : kind(installedKind)
    {
        list.resize(600, 600);
        list.show();
        list.configure(env, 10);
        coordinator.attach(&list);
        coordinator.update({ entry });
        QApplication::processEvents();
    }
    ~Listed() { BoardElements::uninstall(kind); }
    Listed(const Listed &) = delete;
    Listed &operator=(const Listed &) = delete;

    [[nodiscard]] QString rowID() const { return list.accessibleRowIDs().value(0); }
    // Laid out afresh (as the list shows a change of the session's state).
    void refresh()
    {
        list.resize(601, 600);
        QApplication::processEvents();
        list.resize(600, 600);
        QApplication::processEvents();
    }
    // Each part of the row as "role: name", the role "button", "text", "image",
    // "busy" (a busy progress bar) or "item", with " (off)" after a disabled one.
    [[nodiscard]] QStringList parts() const
    {
        QStringList out;
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(const_cast<BoardTableList *>(&list));
        QAccessibleInterface *row = shown && shown->childCount() > 0 ? shown->child(0) : nullptr;
        for (int j = 0; row && j < row->childCount(); ++j) {
            QAccessibleInterface *part = row->child(j);
            const QAccessible::State state = part->state();
            QString role;
            switch (part->role()) {
            case QAccessible::Button:
                role = QStringLiteral("button");
                break;
            case QAccessible::StaticText:
                role = QStringLiteral("text");
                break;
            case QAccessible::Graphic:
                role = QStringLiteral("image");
                break;
            case QAccessible::ProgressBar:
                role = state.busy ? QStringLiteral("busy") : QStringLiteral("progress");
                break;
            default:
                role = state.selectable ? QStringLiteral("item") : QStringLiteral("other");
            }
            out << role + (state.disabled ? QStringLiteral(" (off)") : QString()) + QStringLiteral(": ")
                    + part->text(QAccessible::Name);
        }
        return out;
    }
    [[nodiscard]] QStringList identifiers() const
    {
        QStringList out;
        for (const AccessibleRowPart &part : list.accessibleRowParts(rowID()))
            out << part.identifier;
        return out;
    }
};

} // namespace halvery::test

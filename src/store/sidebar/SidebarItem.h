#pragma once

// One row of a server's sidebar. Rows point into the SidebarLayout they were
// built from and are valid while it lives.

#include "store/app/SidebarFoldScope.h"

#include <QtCore/QString>

#include <variant>

namespace halvery {

struct SessionInfo;
struct RoutineInfo;
struct SidebarGroup;

struct SidebarItem
{
    struct Header
    {
        const SidebarGroup *group = nullptr;
        bool operator==(const Header &) const = default;
    };
    struct Session
    {
        const SessionInfo *session = nullptr;
        bool operator==(const Session &) const = default;
    };
    struct RoutinesLine
    {
        QString folder; // "" for the routines after all folders
        qint64 count = 0;
        bool isOpen = false;
        const SessionInfo *attention = nullptr;
        bool operator==(const RoutinesLine &) const = default;
    };
    struct Routine
    {
        const RoutineInfo *routine = nullptr;
        bool isOpen = false;
        const SessionInfo *attention = nullptr;
        bool operator==(const Routine &) const = default;
    };
    struct ArchivedLine
    {
        const SidebarGroup *group = nullptr;
        bool isOpen = false;
        bool operator==(const ArchivedLine &) const = default;
    };
    struct Paging
    {
        SidebarFoldScope scope;
        qint64 remaining = 0;
        bool operator==(const Paging &) const = default;
    };

    std::variant<Header, Session, RoutinesLine, Routine, ArchivedLine, Paging> value;

    bool operator==(const SidebarItem &) const = default;

    template <class T> [[nodiscard]] const T *as() const { return std::get_if<T>(&value); }

    // "header:<cwd>", the session id, "routines:<folder>", "routine:<id>",
    // "archivedLine:<cwd>", "paging:archived:<cwd>" or "paging:routine:<id>".
    [[nodiscard]] QString id() const;
    // The id across the servers of a window: for a later server, "<entry id>/" + id.
    [[nodiscard]] QString scopedID(const QString &entryID, bool isFirst) const;
};

// The place of a row in a routine's card.
enum class SidebarCardSegment { none, top, middle, bottom, single };

} // namespace halvery

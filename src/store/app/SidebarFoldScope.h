#pragma once

// The scope of a paged sidebar row: the archived sessions of one folder, or
// the runs of one routine.

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

namespace halvery {

struct SidebarFoldScope
{
    enum class Kind { Archived, Routine };
    Kind kind = Kind::Archived;
    QString value; // the folder path or the routine id

    static SidebarFoldScope archived(QString folder) { return { Kind::Archived, std::move(folder) }; }
    static SidebarFoldScope routine(QString id) { return { Kind::Routine, std::move(id) }; }

    // The key that names the list in the paging counts: "archived:<folder>"
    // or "routine:<id>".
    [[nodiscard]] QString key() const
    {
        return (kind == Kind::Archived ? QStringLiteral("archived:") : QStringLiteral("routine:")) + value;
    }

    bool operator==(const SidebarFoldScope &) const = default;
};

inline size_t qHash(const SidebarFoldScope &scope, size_t seed = 0)
{
    return qHashMulti(seed, int(scope.kind), scope.value);
}

} // namespace halvery

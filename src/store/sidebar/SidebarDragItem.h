#pragma once

// One row of the sidebar that can be dragged or dropped onto: a folder header
// or a session row. Two items of the same kind and scope are siblings.

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

namespace halvery {

struct SidebarDragItem
{
    enum class Kind { folder, session };
    Kind kind = Kind::folder;
    QString id; // the folder path, or the session id
    QString scope; // empty for a folder; the session's folder path

    static SidebarDragItem folder(QString path) { return { Kind::folder, std::move(path), QString() }; }
    static SidebarDragItem session(QString id, QString cwd) { return { Kind::session, std::move(id), std::move(cwd) }; }

    bool operator==(const SidebarDragItem &) const = default;
};

inline size_t qHash(const SidebarDragItem &item, size_t seed = 0)
{
    return qHashMulti(seed, int(item.kind), item.id, item.scope);
}

} // namespace halvery

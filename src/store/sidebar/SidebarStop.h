#pragma once

// The places the sidebar's keyboard focus can stop on: server headers,
// folder headers, a folder's archived and routines lines, sessions, and the
// show-more and hide lines of a paged list.

#include "store/app/SidebarFoldScope.h"
#include "store/session/SessionKey.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QString>

namespace halvery {

// One paging line: the show-more or the hide line of a server's paged list.
struct SidebarLineRef
{
    enum class Kind { showMore, hide };

    QString server; // server entry id
    SidebarFoldScope scope;
    Kind kind = Kind::showMore;

    bool operator==(const SidebarLineRef &) const = default;
};

inline size_t qHash(const SidebarLineRef &line, size_t seed = 0)
{
    return qHashMulti(seed, line.server, line.scope, int(line.kind));
}

struct SidebarStop
{
    enum class Kind { serverHeader, folder, archivedLine, routinesLine, session, line };

    Kind kind = Kind::serverHeader;
    QString server; // server entry id
    // The folder path of folder, archived and routines lines ("" for the
    // routines line after all folders); the session id of a session.
    QString value;
    // Only for a paging line.
    SidebarFoldScope scope;
    SidebarLineRef::Kind lineKind = SidebarLineRef::Kind::showMore;

    bool operator==(const SidebarStop &) const = default;

    [[nodiscard]] static SidebarStop serverHeader(QString server)
    {
        return make(Kind::serverHeader, std::move(server));
    }
    [[nodiscard]] static SidebarStop folder(QString server, QString cwd)
    {
        return make(Kind::folder, std::move(server), std::move(cwd));
    }
    [[nodiscard]] static SidebarStop archivedLine(QString server, QString cwd)
    {
        return make(Kind::archivedLine, std::move(server), std::move(cwd));
    }
    [[nodiscard]] static SidebarStop routinesLine(QString server, QString cwd)
    {
        return make(Kind::routinesLine, std::move(server), std::move(cwd));
    }
    [[nodiscard]] static SidebarStop session(const SessionKey &key)
    {
        return make(Kind::session, key.server, key.session);
    }
    [[nodiscard]] static SidebarStop line(const SidebarLineRef &line)
    {
        SidebarStop stop = make(Kind::line, line.server);
        stop.scope = line.scope;
        stop.lineKind = line.kind;
        return stop;
    }

    [[nodiscard]] bool is(Kind k) const { return kind == k; }
    // The folder path of a folder, archived or routines line.
    [[nodiscard]] const QString &cwd() const { return value; }
    [[nodiscard]] SessionKey sessionKey() const { return { server, value }; }
    [[nodiscard]] SidebarLineRef lineRef() const { return { server, scope, lineKind }; }

private:
    [[nodiscard]] static SidebarStop make(Kind kind, QString server, QString value = {})
    {
        SidebarStop stop;
        stop.kind = kind;
        stop.server = std::move(server);
        stop.value = std::move(value);
        return stop;
    }
};

inline size_t qHash(const SidebarStop &stop, size_t seed = 0)
{
    return qHashMulti(seed, int(stop.kind), stop.server, stop.value, stop.scope, int(stop.lineKind));
}

} // namespace halvery

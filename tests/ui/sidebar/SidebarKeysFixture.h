/*
 * Turns lists of sessions and routines into running stores, then reads the sidebar back as short
 * strings a test can compare. addServer feeds a scripted source and pumps the event loop. press
 * and stops hand the stores, in the order they were added, to SidebarKeys with one window's query
 * and paging and the folds both windows share. position and describe put the outcome into words.
 * Add the servers first: the first one becomes the default of both windows, and store(i) counts in
 * that order. A null window argument means the member window, not other.
 */
#pragma once

// Two servers' stores over scripted sources, one window registry, the shared
// fold state in memory and two windows, for the sidebar's keyboard and the
// commands that walk the sidebar.

#include "net/Clock.h"
#include "store/ScriptedSource.h"
#include "store/app/AppStore.h"
#include "store/cache/SnapshotCache.h"
#include "store/prefs/DefaultsStore.h"
#include "store/prefs/Preferences.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarKeys.h"
#include "store/sidebar/SidebarSamples.h"

#include <QtCore/QTemporaryDir>

#include <memory>
#include <vector>

namespace halvery::test {

// Both the clock's start and the time handed to SidebarKeys, so stores and key handling agree on
// what now is. Ten days above zero leaves room for sessions dated days earlier.
inline constexpr double kNowMs = 10 * sidebar::kDayMs;

// The store is built on source and declared after it, so it is destroyed first.
struct KeysServer
{
    QString id;
    ScriptedSource source;
    std::unique_ptr<AppStore> store;
};

struct KeysFixture
{
    KeysFixture()
        : preferences(dir.filePath(QStringLiteral("prefs.json")))
    {
        windows.add(&window);
        windows.add(&other);
        windows.setCurrent(&window);
    }

    AppStore &addServer(const QString &id, const QList<SessionInfo> &sessions, const QList<RoutineInfo> &routines = {})
    {
        // Held by pointer because the store is built on server->source: the object must stay at
        // its address when the vector grows.
        auto server = std::make_unique<KeysServer>();
        server->id = id;
        AppStore::Config config;
        config.entryID = id;
        server->store
            = std::make_unique<AppStore>(server->source, SnapshotCache(dir.filePath(QStringLiteral("snapshots/") + id)),
                windows, preferences, clock, std::move(config));
        server->store->start();
        server->source.setState(ConnectionState::online());
        server->source.yield(ServerToApp { ServerToApp::Sessions { sessions } });
        server->source.yield(ServerToApp { ServerToApp::Routines { routines } });
        // Several passes, so that work queued by one pass is also handled before the test reads
        // the store.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // server is empty after this move, which is why the return goes through servers.back().
        servers.push_back(std::move(server));
        if (servers.size() == 1) {
            window.setDefaultServerID(id);
            other.setDefaultServerID(id);
        }
        return *servers.back()->store;
    }
    AppStore &store(int i) const { return *servers[i]->store; }

    QList<SidebarKeys::Server> list() const
    {
        QList<SidebarKeys::Server> out;
        for (const auto &s : servers)
            out.append({ s->id, s->store.get() });
        return out;
    }
    bool press(SidebarKey key, ShellState *in = nullptr)
    {
        ShellState &w = in ? *in : window;
        return SidebarKeys::pressSidebarKey(
            key, list(), w.sidebarTitleQuery(), folds, w.sidebarPaging(), w, false, kNowMs);
    }
    QList<SidebarStop> stops(ShellState *in = nullptr) const
    {
        // The cast lets a const query share the code for a passed window, which is not const.
        ShellState &w = in ? *in : const_cast<ShellState &>(window);
        // Takes the fold keys as they stand now, where press hands over the fold store itself.
        return SidebarKeys::sidebarStops(list(), w.sidebarTitleQuery(), folds.keys(), w.sidebarPaging(), kNowMs);
    }

    // Where the window is: its focused stop, else its selected session.
    QString position(ShellState *in = nullptr) const
    {
        ShellState &w = in ? *in : const_cast<ShellState &>(window);
        if (const auto &stop = w.sidebarPaging().focusedStop())
            return describe(*stop);
        if (const auto key = w.selectedKey())
            return describe(SidebarStop::session(*key));
        return QStringLiteral("none");
    }

    // "server A", "folder A /p", "archived A /p", "routines A /p",
    // "session A a1", "more A archived:/p", "hide A routine:rt".
    static QString describe(const SidebarStop &stop)
    {
        using K = SidebarStop::Kind;
        switch (stop.kind) {
        case K::serverHeader:
            return QStringLiteral("server ") + stop.server;
        case K::folder:
            return QStringLiteral("folder %1 %2").arg(stop.server, stop.cwd());
        case K::archivedLine:
            return QStringLiteral("archived %1 %2").arg(stop.server, stop.cwd());
        case K::routinesLine:
            return QStringLiteral("routines %1 %2").arg(stop.server, stop.cwd());
        case K::session:
            return QStringLiteral("session %1 %2").arg(stop.server, stop.value);
        case K::line:
            return QStringLiteral("%1 %2 %3")
                .arg(stop.lineKind == SidebarLineRef::Kind::showMore ? QStringLiteral("more") : QStringLiteral("hide"),
                    stop.server, stop.scope.key());
        }
        return {};
    }
    static QStringList describe(const QList<SidebarStop> &stops)
    {
        QStringList out;
        for (const SidebarStop &s : stops)
            out.append(describe(s));
        return out;
    }

    // Declared ahead of preferences, whose path the constructor builds from it. The snapshots of
    // each server go below the same folder, which is removed with the fixture.
    QTemporaryDir dir;
    VirtualClock clock { kNowMs };
    WindowRegistry windows;
    Preferences preferences;
    MemoryDefaultsStore defaults;
    SidebarFoldStore folds { &defaults };
    // Comes after clock, windows and preferences, so the stores that were given them are destroyed
    // before them.
    std::vector<std::unique_ptr<KeysServer>> servers;
    ShellState window;
    ShellState other;
};

} // namespace halvery::test

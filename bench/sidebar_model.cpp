// The sidebar model under load: 2,000 sessions on three servers (60 folders,
// 300 archived, a few routines). A keystroke in the title search rebuilds
// every server's layout and rows; a session update rebuilds its server's; an
// arrow key on the sidebar rebuilds every server's stops. Each should stay
// under 4 ms of CPU (a quarter of a frame). The sessions are the shared
// generator's (titles of two to nine words, twelve project folders, mixed
// states and times), with uniform ones (60 folders, titles of four words) as
// the anchor of each case.

#include "net/Clock.h"
#include "net/socket/MessageSource.h"
#include "store/app/AppStore.h"
#include "store/cache/SnapshotCache.h"
#include "store/prefs/DefaultsStore.h"
#include "store/prefs/Preferences.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/shell/window/SidebarPaging.h"
#include "store/sidebar/SidebarFoldStore.h"
#include "store/sidebar/SidebarKeys.h"
#include "store/sidebar/SidebarLayout.h"
#include "store/sidebar/SidebarRows.h"
#include "support/RealisticSessions.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace halvery;

namespace {

// A fixed present moment in milliseconds since the epoch, used for the sessions' times, the
// layouts and the store's clock alike, so ages do not depend on the day the benchmark runs.
constexpr double kNow = 1'700'000'000'000.0;

// One server's share of the data: buildRows lays it out directly, while BM_SidebarKey applies the
// same three lists to a store.
struct Server
{
    QList<SessionInfo> sessions;
    QList<RoutineInfo> routines;
    SidebarOrder order;
};

// The sessions' titles, folders, states and times: the generator's, or uniform.
SessionInfo baseSession(int i, bool realistic)
{
    static const QStringList words { "Fix", "the", "login", "flow", "Refactor", "café", "parser", "tests", "Añadir",
        "docs" };
    if (realistic) {
        // Generated once per process and copied out per session, so callers may change what they
        // get. The index must stay below 2000.
        static const QList<SessionInfo> generated = [] {
            QList<SessionInfo> all = bench::RealisticSessions(59).sessions(2000);
            // Moves the whole set so that the first session was updated exactly at kNow. One shift
            // for all keeps the gaps between sessions; the two optional times are cleared, as they
            // would otherwise stay on the unshifted scale.
            const double shift = kNow - all.first().updatedAt;
            for (SessionInfo &s : all) {
                s.createdAt += shift;
                s.updatedAt += shift;
                s.lastReplyAt.reset();
                s.workingSince.reset();
            }
            return all;
        }();
        return generated.at(i);
    }
    SessionInfo s;
    s.id = QStringLiteral("s%1").arg(i);
    s.cwd = QStringLiteral("/home/dev/projects/folder-%1").arg(i % 60);
    // The digits of the index pick the words: 1234 gives words 4, 3 and 2, so "Refactor flow
    // login1234". The number keeps titles distinct.
    s.title = words[i % 10] + u' ' + words[(i / 10) % 10] + u' ' + words[(i / 100) % 10] + QString::number(i);
    s.createdAt = kNow - i * 60'000.0;
    s.updatedAt = s.createdAt + 1000;
    s.status = i % 7 == 0 ? SessionStatus::working : SessionStatus::idle;
    // Comes after the line above so that ended wins: session 140 divides by both 7 and 20 and is
    // ended, not working.
    if (i % 20 == 0)
        s.status = SessionStatus::ended;
    return s;
}

// Deals the sessions out in turn, so session i is entry i / 3 of server i % 3 and the servers hold
// 667, 667 and 666. The marks below depend only on i, so both cases carry the same ones.
QList<Server> makeServers(bool realistic)
{
    QList<Server> servers(3);
    QStringList folders;
    for (int i = 0; i < 2000; ++i) {
        Server &server = servers[i % 3];
        SessionInfo s = baseSession(i, realistic);
        if (!folders.contains(s.cwd))
            folders.append(s.cwd);
        if (i % 13 == 0)
            s.finishedAt = s.updatedAt;
        // A multiple of 6 is also a multiple of 3, so all 300 archived sessions land on the first
        // server, the one BM_SessionUpdate rebuilds.
        if (i % 6 == 0 && i < 1800)
            s.archivedAt = s.updatedAt; // 300 archived
        // 40 sessions come from a routine. i % 3 is also the server's index, so session 51 goes to
        // server 0 with id r0, one of the three routines added to that server below.
        if (i % 50 == 1) {
            s.routine = RoutineSession { QStringLiteral("r%1").arg(i % 3), QStringLiteral("Nightly") };
        }
        server.sessions.append(s);
        if (i % 40 == 0)
            server.order.pinned.append(s.id);
    }
    // A second pass, because the folder list is complete only once every session has been dealt
    // out. It spans all servers, so a server's order can name folders in which it has no session.
    for (int k = 0; k < 3; ++k) {
        for (int r = 0; r < 3; ++r) {
            RoutineInfo routine;
            routine.id = QStringLiteral("r%1").arg(r);
            routine.name = QStringLiteral("Nightly %1").arg(r);
            routine.folder = folders.at(r % folders.size());
            servers[k].routines.append(routine);
        }
        // Takes every other folder from the last one back: 60 folders give 59, 57 and so on down
        // to 1. Half the folders are thus left out of the saved order. The index is signed, so it
        // can pass below zero and end the loop.
        for (qsizetype f = folders.size() - 1; f >= 0; f -= 2)
            servers[k].order.folders.append(folders.at(f));
    }
    return servers;
}

// The uniform case's figure is the anchor of the realistic case's verdict.
void report(benchmark::State &state, const std::string &name, double cpuMs)
{
    // Both cases build this text from the same name, since the verdict refers to its anchor by the
    // exact string.
    const std::string anchor = name + ", uniform sessions";
    if (state.range(0) == 0) {
        bench::Verdicts::anchor(anchor, cpuMs, "cpu ms");
        return;
    }
    bench::Verdicts::atMost(state, name + ", realistic", cpuMs, 4, "cpu ms", { anchor });
}

// The work being measured: a new layout, its rows and its visible session ids, with nothing kept
// between calls. The returned sum only gives the caller a value that depends on both results.
qsizetype buildRows(const Server &server, const QString &query)
{
    const SidebarLayout layout(server.sessions, query, server.order, server.routines, kNow);
    const QSet<QString> collapsed { QStringLiteral("open:archived:") + server.order.folders.value(2) };
    // Needs at least 15 sessions. On the first server entry 14 is session 42, an archived one.
    const QString selected = server.sessions.at(14).id;
    const QList<SidebarItem> items = SidebarRows::allItems(layout, collapsed, selected, {}, true);
    return items.size() + SidebarRows::visibleSessionIDs(layout, collapsed, selected).size();
}

void BM_Keystroke(benchmark::State &state)
{
    const QList<Server> servers = makeServers(state.range(0) != 0);
    // Each iteration is one keystroke on all three servers, and the list starts over after its
    // last entry, so the mean mixes the unfiltered sidebar with narrow searches. No uniform title
    // contains "folder-1"; only folder paths do, 11 of them (1 and 10 to 19).
    const QStringList queries = state.range(0) != 0
        ? QStringList { QString(), QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("par"),
              QStringLiteral("pars"), QStringLiteral("parser") }
        : QStringList { QString(), QStringLiteral("c"), QStringLiteral("ca"), QStringLiteral("caf"),
              QStringLiteral("cafe"), QStringLiteral("folder-1") };
    qsizetype n = 0;
    // Created after the data, so that building 2,000 sessions stays out of the figure.
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        for (const Server &server : servers)
            benchmark::DoNotOptimize(buildRows(server, queries[n % queries.size()]));
        ++n;
    }
    report(state, "sidebar title-search keystroke, 2,000 sessions", loopCpu.msPerIteration(state));
}
// Argument 0 is the uniform case and 1 the realistic one; in this order the anchor is measured
// before the verdict that names it.
BENCHMARK(BM_Keystroke)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SessionUpdate(benchmark::State &state)
{
    QList<Server> servers = makeServers(state.range(0) != 0);
    qsizetype n = 0;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        Server &server = servers[0];
        // 7 and 667 share no factor, so the steps reach every session of the first server before
        // one repeats: entry 665 is followed by 5.
        SessionInfo &s = server.sessions[(n * 7) % server.sessions.size()];
        s.updatedAt += 1;
        // An ended session becomes working on its first visit and from then on alternates with
        // idle like the rest.
        s.status = s.status == SessionStatus::working ? SessionStatus::idle : SessionStatus::working;
        benchmark::DoNotOptimize(buildRows(server, QString()));
        ++n;
    }
    report(state, "sidebar session update, 2,000 sessions", loopCpu.msPerIteration(state));
}
BENCHMARK(BM_SessionUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A source that never connects: the stores only hold what is applied to them.
class IdleSource final : public MessageSource
{
public:
    AsyncStream<ServerToApp> &messages() override { return m_messages; }
    AsyncStream<ConnectionState> &connection() override { return m_connection; }
    bool send(const AppToServer &) override { return false; }
    void start() override { }
    void stop() override { }

private:
    AsyncStream<ServerToApp> m_messages;
    AsyncStream<ConnectionState> m_connection;
};

void BM_SidebarKey(benchmark::State &state)
{
    // The application object keeps referring to argc and argv, so they must live as long as it
    // does. All are static because the benchmark function runs more than once and a process may
    // have only one application.
    static char name[] = "bench_sidebar_model";
    static char *argv[] = { name, nullptr };
    static int argc = 1;
    static QCoreApplication app(argc, argv);
    // Holds the preferences file and the snapshot caches. Declared before the stores, so the
    // directory is removed only after they are gone.
    QTemporaryDir dir;
    VirtualClock clock(kNow);
    WindowRegistry windows;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.json")));
    MemoryDefaultsStore defaults;
    SidebarFoldStore folds(&defaults);
    // Declared before the stores, so the sources are destroyed after them. The unique pointers
    // keep each object at its address while the vectors grow, which the raw store pointers in the
    // list rely on.
    std::vector<std::unique_ptr<IdleSource>> sources;
    std::vector<std::unique_ptr<AppStore>> stores;
    QList<SidebarKeys::Server> list;
    const QList<Server> servers = makeServers(state.range(0) != 0);
    for (int k = 0; k < 3; ++k) {
        sources.push_back(std::make_unique<IdleSource>());
        AppStore::Config config;
        config.entryID = QStringLiteral("server-%1").arg(k);
        stores.push_back(std::make_unique<AppStore>(
            *sources.back(), SnapshotCache(dir.filePath(config.entryID)), windows, preferences, clock, config));
        AppStore &store = *stores.back();
        store.apply(ServerToApp { ServerToApp::Sessions { servers[k].sessions } });
        store.apply(ServerToApp { ServerToApp::Routines { servers[k].routines } });
        store.apply(ServerToApp { ServerToApp::SidebarOrder { servers[k].order } });
        list.append({ config.entryID, &store });
    }
    folds.setKeys({ QStringLiteral("open:archived:") + servers[0].order.folders.value(2) });
    ShellState window;
    windows.add(&window);
    window.setDefaultServerID(list.first().id);
    // Counted once, before any key is pressed. It sets the length of a sweep and divides n below,
    // so it must not be zero: with 300 stops, presses 0 to 299 go down and 300 to 599 go up.
    const int stops
        = int(SidebarKeys::sidebarStops(list, QString(), folds.keys(), window.sidebarPaging(), kNow).size());
    qsizetype n = 0;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        // Down through the rows and back up, selecting sessions on the way.
        const SidebarKey key = (n / stops) % 2 == 0 ? SidebarKey::down : SidebarKey::up;
        // Each press starts from the selection and folds the previous one left, so the presses
        // walk the sidebar instead of repeating one step.
        benchmark::DoNotOptimize(
            SidebarKeys::pressSidebarKey(key, list, QString(), folds, window.sidebarPaging(), window, false, kNow));
        ++n;
    }
    state.counters["stops"] = stops;
    report(state, "sidebar arrow key, 2,000 sessions", loopCpu.msPerIteration(state));
}
BENCHMARK(BM_SidebarKey)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

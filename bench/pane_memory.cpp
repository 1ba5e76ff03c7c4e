// What opened panes leave behind: 50 listed sessions of 1,000 realistic
// items each (the shared generator) are loaded into the store, then each is
// opened in turn in a 1000 x 800 chat pane (its newest rows shown and
// painted) and closed again. Reports the process's resident memory before
// any session was loaded, with all 50 loaded, and after the visits once the
// panes are gone, beside the size of the sessions' JSON. Freed memory is
// handed back to the system (malloc_trim) before each reading.
//
// Bounds: after the visits, within 10% of the figure before them; the
// growth over the empty process at most 3x the JSON. Then, to show where
// what is left sits, each shared cache of the views is emptied in turn and
// the memory it gave back is reported.

#include "ChatPaneBench.h"
#include "store/session/SessionState.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QFile>
#include <QtWidgets/QVBoxLayout>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

using namespace halvery;

namespace {

constexpr double kMiB = 1024.0 * 1024.0;
constexpr int kSessions = 50;
constexpr int kItems = 1'000;

double residentMiB()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / kMiB : 0;
}

void visits(benchmark::State &state)
{
    bench::ChatPaneSetup setup;
    test::StoreFixture f;
    f.store->start();
    f.goOnline();
    ShellState shell;
    QWidget window;
    window.resize(1000, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    window.show();
    const double empty = residentMiB();

    bench::RealisticSessions generator;
    const QList<SessionInfo> sessions = generator.sessions(kSessions);
    f.source.yield(ServerToApp { ServerToApp::Sessions { sessions } });
    f.drain();
    double json = 0;
    for (const SessionInfo &session : sessions) {
        const QByteArray frame = wire::encodeJson(ServerToApp {
            ServerToApp::ChatTail { ChatTail { session.id, generator.chat(kItems, session.id), 0, {}, {} } } });
        json += double(frame.size());
        f.source.yield(*decodeMessage(frame));
        f.drain();
    }
    const double loaded = residentMiB();

    double after = 0;
    for (auto _ : state) {
        for (const SessionInfo &session : sessions) {
            auto *pane = new ChatPane(*f.store, shell, session.id, {}, &window, f.clock);
            layout->addWidget(pane);
            pane->show();
            for (int i = 0; i < 5; ++i)
                QCoreApplication::processEvents();
            window.grab();
            delete pane;
        }
        after = residentMiB();
    }
    int held = 0;
    for (const SessionInfo &session : sessions)
        held += f.store->state(session.id).chat().size() == kItems ? 1 : 0;
    // Sessions whose grouped rows outlived their pane.
    int rowMemos = 0;
    for (const SessionInfo &session : sessions)
        rowMemos += f.store->state(session.id).chatRowsMemo ? 1 : 0;
    state.counters["sessions_holding_rows"] = rowMemos;
    if (held != kSessions)
        state.SkipWithError("not every session was held");

    state.counters["json_MiB"] = json / kMiB;
    state.counters["rss_empty_MiB"] = empty;
    state.counters["rss_loaded_MiB"] = loaded;
    state.counters["rss_after_visits_MiB"] = after;
    state.counters["x_json_after"] = (after - empty) * kMiB / json;
    bench::Verdicts::atMost(state, "memory after visiting 50 sessions, over the loaded figure", after / loaded, 1.10,
        "x", { "loaded, 50 sessions (MiB)" });
    bench::Verdicts::atMost(state, "memory after visiting 50 sessions, growth over the empty process",
        (after - empty) * kMiB / json, 3.0, "x json", { "json of 50 sessions (MiB)" });
    bench::Verdicts::anchor("loaded, 50 sessions (MiB)", loaded, "MiB");
    bench::Verdicts::anchor("json of 50 sessions (MiB)", json / kMiB, "MiB");

    // Where what is left sits.
    state.counters["renderings_charged_MiB"] = double(ChatMarkdownCache::shared().bytes()) / kMiB;
    state.counters["text_layouts_charged_MiB"] = double(MarkdownTextLayout::cacheBytes()) / kMiB;
    double now = after;
    const auto gave = [&](const char *name) {
        const double rss = residentMiB();
        state.counters[name] = now - rss;
        now = rss;
    };
    ChatMarkdownCache::shared().clear();
    gave("freed_by_renderings_MiB");
    MarkdownTextLayout::clearCache();
    gave("freed_by_text_layouts_MiB");
    ChatRowHeightCache::shared().clear();
    gave("freed_by_row_heights_MiB");
}
BENCHMARK(visits)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

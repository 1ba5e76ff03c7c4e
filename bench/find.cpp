// Find in a session of 10,000 chat items (prompts, Markdown replies, tool calls):
// - a keystroke: the hits of a new query over the memoised find units (ms; the bar asks
//   on every keystroke, so this must stay far below a frame);
// - the anchor: a plain case-insensitive QString::indexOf over the same texts;
// - a keystroke in the find bar over a shown chat pane of that session: the query, the
//   landing, the bar's count and the pane's recoloured rows (ms; bound 16);
// - a chat change: the units built again over the grouped rows, reusing the plain texts
//   and folded forms of unchanged texts (ms; runs once per chat change while the bar is
//   open), and its two parts: walking the rows with plain texts, folding every text.

#include "BenchApplication.h"
#include "ChatPaneBench.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/find/FindMatcher.h"
#include "store/find/FindSearch.h"
#include "store/session/SessionState.h"
#include "store/shell/window/FindBarState.h"
#include "ui/chat/ChatListPane.h"
#include "ui/find/FindBar.h"
#include "ui/find/FindUnits.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace halvery;
using namespace halvery::test;

namespace {

constexpr int kItems = 10'000;

QList<ChatItem> chat()
{
    QList<ChatItem> out;
    out.reserve(kItems);
    for (int i = 0; i < kItems; ++i) {
        ChatItem it;
        switch (i % 4) {
        case 0:
            it = person(QStringLiteral("p%1").arg(i));
            it.text = QStringLiteral("Please look at the parser, number %1, and fix the café menu").arg(i);
            break;
        case 1:
            it = item(QStringLiteral("r%1").arg(i));
            it.text = QStringLiteral("The **parser** keeps its place while rows arrive, number %1.\n\n- one point\n- "
                                     "another with `code`\n\nDone.")
                          .arg(i);
            break;
        default:
            it = toolCall(QStringLiteral("t%1").arg(i), QStringLiteral("u%1").arg(i), QStringLiteral("ok"));
            it.text = QStringLiteral("Read src/ui/chat/list/ChatListView%1.cpp").arg(i);
            break;
        }
        out << it;
    }
    return out;
}

struct Fixture
{
    Fixture()
    {
        bench::offscreenApplication();
        ChatListPane::installHooks();
        FindUnits::install();
        store.store->upsert(sampleInfo(QStringLiteral("s")));
        items = chat();
        state().setChat(items);
        for (const ChatItem &it : items)
            texts << it.text;
    }
    SessionState &state() { return store.store->state(QStringLiteral("s")); }
    StoreFixture store;
    QList<ChatItem> items;
    QStringList texts;
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

void findKeystroke(benchmark::State &state)
{
    Fixture &f = fixture();
    const QStringList queries { QStringLiteral("pa"), QStringLiteral("par"), QStringLiteral("pars"),
        QStringLiteral("parse"), QStringLiteral("parser"), QStringLiteral("CAFE") };
    (void)FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("warm"), FindPane::chat);
    qsizetype i = 0;
    qsizetype hits = 0;
    for (auto _ : state) {
        hits = FindSearch::hits(*f.store.store, QStringLiteral("s"), queries[i++ % queries.size()], FindPane::chat)
                   .size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
}
BENCHMARK(findKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

void findKeystrokeInPane(benchmark::State &state)
{
    static bench::ChatPaneHost host;
    static FindBar *bar = [] {
        FindUnits::install();
        host.f.store->state(QStringLiteral("s")).setChat(chat());
        host.shell.select(QStringLiteral("s"), host.f.store->entryID());
        host.shell.find().open();
        auto *b = new FindBar(*host.f.store, host.shell, QStringLiteral("s"), &host.window);
        b->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        return b;
    }();
    const QStringList queries { QStringLiteral("pa"), QStringLiteral("par"), QStringLiteral("pars"),
        QStringLiteral("parse"), QStringLiteral("parser"), QStringLiteral("CAFE") };
    qsizetype i = 0;
    for (auto _ : state) {
        host.shell.find().setQuery(queries[i++ % queries.size()]);
        QCoreApplication::processEvents();
    }
    benchmark::DoNotOptimize(bar->countLabelText());
}
BENCHMARK(findKeystrokeInPane)->Unit(benchmark::kMillisecond)->UseRealTime();

void plainIndexOfAnchor(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QString &text : std::as_const(f.texts))
            n += text.indexOf(QStringLiteral("parser"), 0, Qt::CaseInsensitive) >= 0;
        benchmark::DoNotOptimize(n);
    }
}
BENCHMARK(plainIndexOfAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

void findUnitsAfterChatChange(benchmark::State &state)
{
    Fixture &f = fixture();
    (void)FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("warm"), FindPane::chat);
    for (auto _ : state) {
        state.PauseTiming();
        f.state().setChat(f.items); // a new chat revision, same texts
        (void)f.state().chatRows();
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("parser"), FindPane::chat));
    }
}
BENCHMARK(findUnitsAfterChatChange)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

namespace {

void unitsBuildOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    const QList<ChatRowModel> rows = f.state().chatRows();
    const FindUnits::MarkdownText plain = [](const QString &t) { return t; };
    for (auto _ : state)
        benchmark::DoNotOptimize(FindUnits::build(rows, std::nullopt, std::nullopt, plain));
}
BENCHMARK(unitsBuildOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
void prepareOnly(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state)
        for (const QString &t : std::as_const(f.texts))
            benchmark::DoNotOptimize(FindMatcher::prepare(t));
}
BENCHMARK(prepareOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

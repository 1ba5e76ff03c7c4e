// Find in a session of 10,000 chat items (prompts, Markdown replies, tool calls):
// - a keystroke: the hits of a new query over the memoised find units (ms; the bar asks
//   on every keystroke, so this must stay far below a frame);
// - the anchor: a plain case-insensitive QString::indexOf over the same texts;
// - a keystroke in the find bar over a shown chat pane of that session: the query, the
//   landing, the bar's count and the pane's recoloured rows (ms; bound 16);
// - a chat change: the units built again over the grouped rows, reusing the plain texts
//   and folded forms of unchanged texts (ms; runs once per chat change while the bar is
//   open), and its two parts: walking the rows with plain texts, folding every text.
// On a realistic chat of the shared generator (10,000 items: replies of 1-4 KB with
// tables and code, Bash and Read runs with long results): a keystroke, and a chat change
// as a streamed reply makes it (the newest reply grows) with the bar open; bound 4 ms
// per change, beside the anchor of one plain indexOf pass over the same texts.
// A realistic board of 200 blocks beside that chat (find in the board pane), the
// Markdown's plain texts at hand: the units of chat and board built from scratch with
// their texts folded (bound 150 ms), then keystrokes searching the board (bound 8 ms).
// Words typed letter by letter in the realistic chat and in a board of 1,000 blocks:
// the first letter (bound 16 ms) and each letter after it (bound 8 ms).

#include "BenchApplication.h"
#include "ChatPaneBench.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/find/FindMatcher.h"
#include "store/find/FindSearch.h"
#include "store/session/SessionState.h"
#include "store/shell/window/FindBarState.h"
#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/chat/ChatListPane.h"
#include "ui/find/FindBar.h"
#include "ui/find/FindUnits.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/MarkdownText.h"

#include <benchmark/benchmark.h>

#include <QtCore/QElapsedTimer>

#include <algorithm>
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

struct RealisticFixture : Fixture
{
    RealisticFixture()
    {
        bench::RealisticSessions generator;
        items = generator.chat(kItems, QStringLiteral("s"));
        reply = generator.reply(4000);
        state().setChat(items);
        texts.clear();
        for (const ChatItem &it : std::as_const(items)) {
            texts << it.text;
            if (it.tool)
                texts << it.tool->input << it.tool->result.value_or(QString());
        }
    }
    QString reply;
};

RealisticFixture &realisticFixture()
{
    static RealisticFixture f;
    return f;
}

double perIteration(const benchmark::State &state, double ms)
{
    return ms / double(std::max<benchmark::IterationCount>(1, state.iterations()));
}

void realisticKeystroke(benchmark::State &state)
{
    RealisticFixture &f = realisticFixture();
    const QStringList queries { QStringLiteral("pa"), QStringLiteral("par"), QStringLiteral("pars"),
        QStringLiteral("parse"), QStringLiteral("parser"), QStringLiteral("CACHE") };
    (void)FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("warm"), FindPane::chat);
    qsizetype i = 0;
    qsizetype hits = 0;
    const double cpu = bench::threadCpuMs();
    for (auto _ : state) {
        hits = FindSearch::hits(*f.store.store, QStringLiteral("s"), queries[i++ % queries.size()], FindPane::chat)
                   .size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.counters["cpu ms"] = perIteration(state, bench::threadCpuMs() - cpu);
    bench::Verdicts::anchor("realistic keystroke (cpu)", perIteration(state, bench::threadCpuMs() - cpu), "ms");
}
BENCHMARK(realisticKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// A streamed reply: the newest row's text grows by a few words, the chat is
// written again, and the open bar asks for the hits of its query.
void realisticChatChange(benchmark::State &state)
{
    RealisticFixture &f = realisticFixture();
    (void)FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("parser"), FindPane::chat);
    // The first change after the units were built from scratch lets go of that
    // build's plain texts: timed once, apart.
    static const double first = [&f] {
        f.items.last().text = f.reply.left(12);
        f.state().setChat(f.items);
        (void)f.state().chatRows();
        const double before = bench::threadCpuMs();
        (void)FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("parser"), FindPane::chat);
        return bench::threadCpuMs() - before;
    }();
    bench::Verdicts::anchor("first realistic chat change after a full build (cpu)", first, "ms");
    qsizetype grown = 0;
    double total = 0;
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        grown = (grown + 24) % f.reply.size();
        f.items.last().text = f.reply.left(grown);
        f.state().setChat(f.items);
        (void)f.state().chatRows();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = bench::threadCpuMs();
        benchmark::DoNotOptimize(
            FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("parser"), FindPane::chat));
        cpu += bench::threadCpuMs() - cpuBefore;
        total += double(timer.nsecsElapsed()) / 1e6;
    }
    state.counters["ms per change"] = perIteration(state, total);
    state.counters["cpu ms per change"] = perIteration(state, cpu);
    bench::Verdicts::atMost(state, "find, realistic chat change with the bar open (cpu)", perIteration(state, cpu), 4,
        "ms",
        { "realistic indexOf pass (cpu)", "realistic keystroke (cpu)",
            "first realistic chat change after a full build (cpu)" });
}
BENCHMARK(realisticChatChange)->Unit(benchmark::kMillisecond)->UseRealTime();

struct RealisticBoardFixture
{
    RealisticBoardFixture()
        : chat(realisticFixture())
    {
        bench::RealisticSessions generator(69);
        board = generator.board(200);
        chat.state().setBoard(board);
        rows = chat.state().chatRows();
        folder = chat.state().info() ? std::optional<QString>(chat.state().info()->cwd) : std::nullopt;
        // The Markdown's plain texts, rendered once.
        (void)FindUnits::build(rows, board, folder, markdown);
    }
    RealisticFixture &chat;
    BoardView board;
    QList<ChatRowModel> rows;
    std::optional<QString> folder;
    QHash<QString, QString> plain;
    const FindUnits::MarkdownText markdown = [this](const QString &text) {
        auto it = plain.constFind(text);
        if (it == plain.cend())
            it = plain.insert(text, ChatMarkdownCache::render(text, MarkdownText::findTextTheme()).plainText);
        return *it;
    };
};

RealisticBoardFixture &realisticBoardFixture()
{
    static RealisticBoardFixture f;
    return f;
}

// The session's units made anew, as when find first searches it: every row and the
// board walked, every text folded.
void realisticBoardUnitsBuild(benchmark::State &state)
{
    RealisticBoardFixture &f = realisticBoardFixture();
    double cpu = 0;
    qsizetype units = 0;
    qsizetype boardUnits = 0;
    for (auto _ : state) {
        FindUnits::Memo memo;
        const double before = bench::threadCpuMs();
        const QList<FindUnit> built = memo.build(f.rows, f.board, f.folder, f.markdown, true).flattened();
        QList<FindMatcher::PreparedText> prepared;
        prepared.reserve(built.size());
        for (const FindUnit &unit : built)
            prepared.append(FindMatcher::prepare(unit.text));
        cpu += bench::threadCpuMs() - before;
        benchmark::DoNotOptimize(prepared);
        units = built.size();
        boardUnits
            = std::count_if(built.begin(), built.end(), [](const FindUnit &u) { return u.pane == FindPane::board; });
    }
    state.counters["units"] = double(units);
    state.counters["board units"] = double(boardUnits);
    state.counters["cpu ms"] = perIteration(state, cpu);
    bench::Verdicts::atMost(state, "find, units of a 200-block board beside a 10,000-item chat built (cpu)",
        perIteration(state, cpu), 150, "ms", { "realistic indexOf pass (cpu)" });
}
BENCHMARK(realisticBoardUnitsBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

// Typing in the find bar while the board is the pane in use.
void realisticBoardKeystroke(benchmark::State &state)
{
    RealisticBoardFixture &f = realisticBoardFixture();
    AppStore &store = *f.chat.store.store;
    const QStringList queries { QStringLiteral("b"), QStringLiteral("bu"), QStringLiteral("buf"),
        QStringLiteral("buff"), QStringLiteral("buffer"), QStringLiteral("the s"), QStringLiteral("the st"),
        QStringLiteral("the sta"), QStringLiteral("CACHE") };
    (void)FindSearch::hits(store, QStringLiteral("s"), QStringLiteral("warm"), FindPane::board);
    qsizetype i = 0;
    qsizetype hits = 0;
    double cpu = 0;
    double worst = 0;
    for (auto _ : state) {
        const double before = bench::threadCpuMs();
        hits = FindSearch::hits(store, QStringLiteral("s"), queries[i++ % queries.size()], FindPane::board).size();
        const double spent = bench::threadCpuMs() - before;
        cpu += spent;
        worst = std::max(worst, spent);
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = double(hits);
    state.counters["cpu ms"] = perIteration(state, cpu);
    state.counters["worst cpu ms"] = worst;
    bench::Verdicts::atMost(state, "find, keystroke in a 200-block board beside a 10,000-item chat (cpu)",
        perIteration(state, cpu), 8, "ms", { "realistic keystroke (cpu)" });
}
BENCHMARK(realisticBoardKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime();

// Words typed letter by letter into the open bar: the first letter searches every
// unit, each letter after it the units the shorter query occurred in.
struct Typing
{
    double firstCpu = 0;
    int firsts = 0;
    double laterCpu = 0;
    double laterWorst = 0;
    int laters = 0;
    qsizetype hits = 0;

    void type(AppStore &store, const QString &word, FindPane pane)
    {
        for (qsizetype n = 1; n <= word.size(); ++n) {
            const double before = bench::threadCpuMs();
            hits = FindSearch::hits(store, QStringLiteral("s"), word.left(n), pane).size();
            const double spent = bench::threadCpuMs() - before;
            if (n == 1) {
                firstCpu += spent;
                ++firsts;
            } else {
                laterCpu += spent;
                laterWorst = std::max(laterWorst, spent);
                ++laters;
            }
        }
    }
    void report(benchmark::State &state, const std::string &where) const
    {
        state.counters["hits"] = double(hits);
        state.counters["first letter cpu ms"] = firstCpu / std::max(1, firsts);
        state.counters["later key cpu ms"] = laterCpu / std::max(1, laters);
        state.counters["later key worst cpu ms"] = laterWorst;
        bench::Verdicts::atMost(state, "find, first letter typed in " + where + " (cpu)",
            firstCpu / std::max(1, firsts), 16, "ms", { "realistic indexOf pass (cpu)" });
        bench::Verdicts::atMost(state, "find, keystroke after the first in " + where + " (cpu)",
            laterCpu / std::max(1, laters), 8, "ms", { "realistic indexOf pass (cpu)" });
    }
};

const QStringList &typedWords()
{
    static const QStringList words { QStringLiteral("parser"), QStringLiteral("cache"), QStringLiteral("buffer"),
        QStringLiteral("the state"), QStringLiteral("Result") };
    return words;
}

void realisticTypingInChat(benchmark::State &state)
{
    RealisticFixture &f = realisticFixture();
    (void)FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("warm"), FindPane::chat);
    Typing typing;
    qsizetype i = 0;
    for (auto _ : state)
        typing.type(*f.store.store, typedWords().at(i++ % typedWords().size()), FindPane::chat);
    typing.report(state, "a 10,000-item chat");
}
BENCHMARK(realisticTypingInChat)->Unit(benchmark::kMillisecond)->UseRealTime();

// A board of 1,000 blocks beside the realistic chat, find in the board pane.
void realisticTypingInBoard(benchmark::State &state)
{
    RealisticFixture &f = realisticFixture();
    static const BoardView board = bench::RealisticSessions(71).board(1000);
    f.state().setBoard(board);
    (void)FindSearch::hits(*f.store.store, QStringLiteral("s"), QStringLiteral("warm"), FindPane::board);
    Typing typing;
    qsizetype i = 0;
    for (auto _ : state)
        typing.type(*f.store.store, typedWords().at(i++ % typedWords().size()), FindPane::board);
    typing.report(state, "a 1,000-block board");
}
BENCHMARK(realisticTypingInBoard)->Unit(benchmark::kMillisecond)->UseRealTime();

void realisticIndexOfAnchor(benchmark::State &state)
{
    RealisticFixture &f = realisticFixture();
    const double cpu = bench::threadCpuMs();
    for (auto _ : state) {
        qsizetype n = 0;
        for (const QString &text : std::as_const(f.texts))
            n += text.indexOf(QStringLiteral("parser"), 0, Qt::CaseInsensitive) >= 0;
        benchmark::DoNotOptimize(n);
    }
    state.counters["cpu ms"] = perIteration(state, bench::threadCpuMs() - cpu);
    bench::Verdicts::anchor("realistic indexOf pass (cpu)", perIteration(state, bench::threadCpuMs() - cpu), "ms");
}
BENCHMARK(realisticIndexOfAnchor)->Unit(benchmark::kMillisecond)->UseRealTime();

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

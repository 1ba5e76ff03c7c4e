// Markdown on the GUI thread. Each figure beside its anchor in the same run:
// - parse and build of a 100 KB reply, beside cmark-gfm's own parse of the
//   same bytes ("x cmark"; "x cmark cpu" compares the thread's CPU time,
//   which a loaded machine disturbs less);
// - re-measuring 1,000 rendered replies at a new width, per 100 rows, beside
//   measuring them with a layout made from scratch (shaping anew);
// - deeply nested input (quotes, lists, emphasis), beside cmark's parse;
// - 1,000 realistic replies of the shared generator (1-4 KB with tables,
//   code and lists): every text of every reply (paragraphs, code, table
//   cells) measured again at the same width (bound 2 ms per 100 rows) and at
//   a new width (bound 16 ms per 100 rows), and the replies' row elements
//   laid out at a new width, beside laying the same texts out from scratch.

#include "support/RealisticSessions.h"
#include "support/Verdicts.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <malloc.h>
#include <time.h>

using namespace halvery;

namespace {

void ensureApp()
{
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = { name, nullptr };
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
}

const ChatMarkdownTheme &theme()
{
    ensureApp();
    static const ChatMarkdownTheme t = [] {
        ChatMarkdownTheme theme;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        theme.baseFont = font;
        theme.colors = MarkdownColors::light();
        return theme;
    }();
    return t;
}

// One reply of an agent: prose with marks and links, a list, now and then a
// code block, a quote or a table.
QString reply(int i)
{
    QString out;
    out += QStringLiteral("I looked at **the parser** in `src/parse_%1.cpp` and the failing test. "
                          "The tokenizer drops the last token when the input has no final newline, "
                          "see https://example.com/issues/%1 for the report.\n\n")
               .arg(i);
    out += QStringLiteral("Here is what I changed, step %1:\n\n"
                          "- read the *whole* input before splitting\n"
                          "- keep the last token\n"
                          "  - also when it is empty\n"
                          "- add a test for input without a newline\n\n")
               .arg(i);
    if (i % 3 == 0)
        out += QStringLiteral("```cpp\nint parse(const char *s)\n{\n    return tokenize(s).size() + %1;\n}\n```\n\n")
                   .arg(i);
    if (i % 5 == 0)
        out += QStringLiteral("> The tests pass now: %1 of %1.\n\n").arg(i + 10);
    if (i % 7 == 0)
        out += QStringLiteral("| file | lines |\n|---|---:|\n| parse.cpp | %1 |\n| test.cpp | %2 |\n\n")
                   .arg(i)
                   .arg(i * 2);
    out += QStringLiteral("Shall I also update the documentation of the parser (reply %1)?").arg(i);
    return out;
}

QString longReply(qsizetype bytes)
{
    QString out;
    for (int i = 0; out.size() < bytes; ++i)
        out += reply(i) + QStringLiteral("\n\n");
    return out;
}

void cmarkParse(const QByteArray &utf8)
{
    cmark_gfm_core_extensions_ensure_registered();
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_SMART | CMARK_OPT_SOURCEPOS);
    for (const char *name : { "table", "strikethrough", "tasklist" })
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    cmark_node *document = cmark_parser_finish(parser);
    benchmark::DoNotOptimize(document);
    cmark_node_free(document);
    cmark_parser_free(parser);
}

// CPU seconds this thread has run: on a loaded machine, wall time also counts
// the time the thread waited for a core.
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct PerCall
{
    double wall = 0;
    double cpu = 0;
};

// Seconds per call of `work` (wall and thread CPU), measured over at least 0.2 s.
template <class Fn> PerCall secondsPer(Fn &&work)
{
    QElapsedTimer timer;
    timer.start();
    const double cpu = threadCpuSeconds();
    qint64 calls = 0;
    while (timer.nsecsElapsed() < 200'000'000) {
        work();
        ++calls;
    }
    return { double(timer.nsecsElapsed()) / 1e9 / double(calls), (threadCpuSeconds() - cpu) / double(calls) };
}

// The anchor runs beside every rendering (cmark's parse, then ours), so both
// meet the same load on a shared machine; only the rendering is the figure.
void BM_ParseAndBuild(benchmark::State &state)
{
    const QString markdown = longReply(state.range(0) * 1024);
    const QByteArray utf8 = markdown.toUtf8();
    (void)theme();
    PerCall cmark;
    PerCall ours;
    QElapsedTimer timer;
    for (auto _ : state) {
        state.PauseTiming();
        timer.start();
        double cpu = threadCpuSeconds();
        cmarkParse(utf8);
        cmark.wall += double(timer.nsecsElapsed()) / 1e9;
        cmark.cpu += threadCpuSeconds() - cpu;
        state.ResumeTiming();
        timer.start();
        cpu = threadCpuSeconds();
        const ChatMarkdownRendering rendering = ChatMarkdownCache::render(markdown, theme());
        benchmark::DoNotOptimize(rendering.segments.constData());
        ours.wall += double(timer.nsecsElapsed()) / 1e9;
        ours.cpu += threadCpuSeconds() - cpu;
    }
    state.SetBytesProcessed(state.iterations() * utf8.size());
    state.counters["cmark parse ms"] = cmark.wall / double(state.iterations()) * 1e3;
    state.counters["x cmark"] = ours.wall / cmark.wall;
    state.counters["x cmark cpu"] = ours.cpu / cmark.cpu;
}

// Milliseconds per 100 rows of `rows`, over the loop's iterations.
void reportPer100Rows(benchmark::State &state, const QElapsedTimer &timer, qsizetype rows)
{
    const double msPerRow = double(timer.nsecsElapsed()) / 1e6 / double(state.iterations()) / double(rows);
    state.counters["ms per 100 rows"] = msPerRow * 100;
}

// The text segments of 1,000 rendered replies.
const QList<AttributedTextPtr> &replyTexts()
{
    static const QList<AttributedTextPtr> texts = [] {
        QList<AttributedTextPtr> out;
        for (int i = 0; i < 1000; ++i) {
            const ChatMarkdownRendering r = ChatMarkdownCache::render(reply(i), theme());
            for (const ChatMarkdownSegment &s : r.segments) {
                if (const auto *t = s.text())
                    out << t->text;
            }
        }
        return out;
    }();
    return texts;
}

size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// Every iteration measures all rows at a width not asked before.
void BM_RemeasureAtNewWidth(benchmark::State &state)
{
    const QList<AttributedTextPtr> &texts = replyTexts();
    MarkdownTextLayout::clearCache();
    const size_t before = heapInUse();
    for (const AttributedTextPtr &t : texts)
        (void)MarkdownTextLayout::fittedSize(t, 600, true);
    const double heldMiB = double(heapInUse() - before) / (1024.0 * 1024.0);
    int round = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const double width = 420 + (round++ % 320) * 0.5;
        for (const AttributedTextPtr &t : texts)
            benchmark::DoNotOptimize(MarkdownTextLayout::fittedSize(t, width, true));
    }
    state.counters["texts"] = double(texts.size());
    reportPer100Rows(state, timer, 1000);
    state.counters["cache MiB"] = heldMiB;
}

// The anchor: each row laid out from scratch (shaped anew) at each width.
void BM_RemeasureFromScratch(benchmark::State &state)
{
    const QList<AttributedTextPtr> &texts = replyTexts();
    int round = 0;
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        const double width = 420 + (round++ % 320) * 0.5;
        for (const AttributedTextPtr &t : texts)
            benchmark::DoNotOptimize(TextLayoutStack(t, width).usageSize());
    }
    reportPer100Rows(state, timer, 1000);
}

// Rows asked again at a width they were measured at.
void BM_RemeasureSameWidth(benchmark::State &state)
{
    const QList<AttributedTextPtr> &texts = replyTexts();
    for (const AttributedTextPtr &t : texts)
        (void)MarkdownTextLayout::fittedSize(t, 600, true);
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        for (const AttributedTextPtr &t : texts)
            benchmark::DoNotOptimize(MarkdownTextLayout::fittedSize(t, 600, true));
    }
    reportPer100Rows(state, timer, 1000);
}

QString nested(int kind, int depth)
{
    QString out;
    switch (kind) {
    case 0: // block quotes
        out = QString(QStringLiteral(">")).repeated(depth) + QStringLiteral(" deep");
        break;
    case 1: // lists, each inside the previous item
        for (int d = 0; d < depth; ++d)
            out += QString(2 * d, u' ') + QStringLiteral("- item %1\n").arg(d);
        break;
    case 2: // emphasis
        out = QStringLiteral("*a **b ").repeated(depth) + QStringLiteral("x") + QStringLiteral("** a*").repeated(depth);
        break;
    default: // "- " repeated: a list in every item
        out = QStringLiteral("- ").repeated(depth) + QStringLiteral("x");
        break;
    }
    return out;
}

void BM_DeepNesting(benchmark::State &state)
{
    const QString markdown = nested(int(state.range(0)), int(state.range(1)));
    const QByteArray utf8 = markdown.toUtf8();
    const PerCall cmark = secondsPer([&] { cmarkParse(utf8); });
    (void)theme();
    for (auto _ : state) {
        const ChatMarkdownRendering rendering = ChatMarkdownCache::render(markdown, theme());
        benchmark::DoNotOptimize(rendering.segments.constData());
    }
    state.counters["bytes"] = double(utf8.size());
    state.counters["cmark parse ms"] = cmark.wall * 1e3;
}

// ---------------------------------------------------------------- realistic

struct RealisticReplies
{
    QList<ChatMarkdownRendering> renderings;
    QList<QList<AttributedTextPtr>> texts; // per reply: paragraphs, code, table cells
};

const RealisticReplies &realisticReplies()
{
    static const RealisticReplies replies = [] {
        RealisticReplies out;
        bench::RealisticSessions generator;
        for (int i = 0; i < 1000; ++i) {
            const ChatMarkdownRendering r = ChatMarkdownCache::render(generator.reply(), theme());
            QList<AttributedTextPtr> texts;
            for (const ChatMarkdownSegment &s : r.segments) {
                if (const auto *t = s.text())
                    texts << t->text;
                else if (const auto *c = s.code(); c && c->block.highlighted)
                    texts << c->block.highlighted;
                else if (const auto *table = s.table()) {
                    texts << table->table.header;
                    for (const QList<AttributedTextPtr> &row : table->table.rows)
                        texts << row;
                }
            }
            texts.removeIf([](const AttributedTextPtr &t) { return !t; });
            out.renderings << r;
            out.texts << texts;
        }
        return out;
    }();
    return replies;
}

void measureAll(const RealisticReplies &replies, double width)
{
    for (const QList<AttributedTextPtr> &row : replies.texts) {
        for (const AttributedTextPtr &t : row)
            benchmark::DoNotOptimize(MarkdownTextLayout::fittedSize(t, width, true));
    }
}

// Milliseconds per 100 rows of the 1,000, the thread's CPU time since `cpu`
// (the wall time of a loaded machine counts its waits for a core too).
void reportRealistic(benchmark::State &state, double cpu, quint64 builds, const std::string &bound, double limit,
    const std::vector<std::string> &anchors)
{
    const double per100 = (bench::threadCpuMs() - cpu) / double(state.iterations()) / 10.0;
    state.counters["cpu ms per 100 rows"] = per100;
    state.counters["layouts built per row"] = double(builds) / double(state.iterations()) / 1000.0;
    if (!bound.empty())
        bench::Verdicts::atMost(state, bound, per100, limit, "cpu ms per 100 rows", anchors);
}

void BM_RealisticSameWidth(benchmark::State &state)
{
    const RealisticReplies &replies = realisticReplies();
    MarkdownTextLayout::clearCache();
    measureAll(replies, 600);
    const quint64 builds = TextLayoutStack::buildCount();
    const double cpu = bench::threadCpuMs();
    for (auto _ : state)
        measureAll(replies, 600);
    reportRealistic(state, cpu, TextLayoutStack::buildCount() - builds, "realistic replies, same width", 2,
        { "realistic replies from scratch" });
}

void BM_RealisticNewWidth(benchmark::State &state)
{
    const RealisticReplies &replies = realisticReplies();
    MarkdownTextLayout::clearCache();
    const size_t before = heapInUse();
    const double first = bench::threadCpuMs();
    measureAll(replies, 600);
    // The first measuring (shaping, and where the lines break at other widths).
    state.counters["first pass cpu ms per 100 rows"] = (bench::threadCpuMs() - first) / 10.0;
    state.counters["cache MiB"] = double(heapInUse() - before) / (1024.0 * 1024.0);
    state.counters["breakers MiB"] = double(MarkdownTextLayout::breakerBytes()) / (1024.0 * 1024.0);
    const quint64 builds = TextLayoutStack::buildCount();
    const quint64 broken = MarkdownTextLayout::answersFromBreakers();
    int round = 0;
    const double cpu = bench::threadCpuMs();
    for (auto _ : state)
        measureAll(replies, 420 + (round++ % 320) * 0.5);
    // Texts answered at the new width by where their lines break, without a layout.
    state.counters["answers from breakers per row"]
        = double(MarkdownTextLayout::answersFromBreakers() - broken) / double(state.iterations()) / 1000.0;
    reportRealistic(state, cpu, TextLayoutStack::buildCount() - builds, "realistic replies, new width", 16,
        { "realistic replies from scratch" });
}

// The anchor: every text laid out from scratch (shaped anew) at a new width.
void BM_RealisticFromScratch(benchmark::State &state)
{
    const RealisticReplies &replies = realisticReplies();
    int round = 0;
    const double cpu = bench::threadCpuMs();
    for (auto _ : state) {
        const double width = 420 + (round++ % 320) * 0.5;
        for (const QList<AttributedTextPtr> &row : replies.texts) {
            for (const AttributedTextPtr &t : row)
                benchmark::DoNotOptimize(TextLayoutStack(t, width).usageSize());
        }
    }
    const double per100 = (bench::threadCpuMs() - cpu) / double(state.iterations()) / 10.0;
    reportRealistic(state, cpu, 0, {}, 0, {});
    bench::Verdicts::anchor("realistic replies from scratch", per100, "cpu ms per 100 rows");
}

// The chat's row elements of the same replies, laid out at a new width.
void BM_RealisticRowElementsNewWidth(benchmark::State &state)
{
    const RealisticReplies &replies = realisticReplies();
    MarkdownTextLayout::clearCache();
    std::vector<ChatMarkdownElement> elements(size_t(replies.renderings.size()));
    for (qsizetype i = 0; i < replies.renderings.size(); ++i) {
        elements[size_t(i)].setRendering(replies.renderings[i], {}, theme().colors, 13);
        elements[size_t(i)].layOut(600);
    }
    const quint64 builds = TextLayoutStack::buildCount();
    int round = 0;
    const double cpu = bench::threadCpuMs();
    for (auto _ : state) {
        const double width = 420 + (round++ % 320);
        for (ChatMarkdownElement &element : elements)
            benchmark::DoNotOptimize(element.layOut(width));
    }
    reportRealistic(state, cpu, TextLayoutStack::buildCount() - builds, "realistic row elements, new width", 16,
        { "realistic replies from scratch" });
}

} // namespace

BENCHMARK(BM_RealisticSameWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealisticNewWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealisticFromScratch)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RealisticRowElementsNewWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndBuild)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemeasureAtNewWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemeasureFromScratch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemeasureSameWidth)->Unit(benchmark::kMillisecond);
// kind 0: quotes, 1: lists, 2: emphasis, 3: "- " repeated.
BENCHMARK(BM_DeepNesting)
    ->ArgNames({ "kind", "depth" })
    ->Args({ 0, 17'000 })
    ->Args({ 1, 5'000 })
    ->Args({ 2, 5'000 })
    ->Args({ 3, 2'000 })
    ->Unit(benchmark::kMillisecond);

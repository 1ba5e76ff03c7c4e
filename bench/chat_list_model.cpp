// One streamed update of a 10,000-item chat through the chat list model:
// regrouping, building the entries, comparing them with the last input,
// diffing and the coordinator, as the session state and the chat pane run
// them (the rows regrouped from the first changed item on, the entries built
// by a builder that shares the unchanged ones); the same update through a
// whole regrouping and build as the anchor; and estimating every row at a
// new width. Bounds: the worst streamed update <= 4 ms of CPU (half of what
// a streamed append may cost on its whole road to the screen); every row's
// estimate at a new width <= 8 ms.

#include "ui/chat/list/ChatListCoordinator.h"
#include "ui/chat/list/ChatListDiff.h"
#include "ui/chat/list/ChatListEntries.h"
#include "ui/chat/list/ChatListEntryBuilder.h"
#include "ui/chat/list/ChatListPlatformList.h"
#include "ui/chat/list/ChatRowHeightEstimator.h"
#include "ui/chat/list/ChatRows.h"

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

constexpr int kItems = 10'000;

QString lines(int count, int width, int seed)
{
    QString text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += QLatin1Char('\n');
        text += QString(width, QChar(u'a' + (seed + i) % 26));
    }
    return text;
}

ChatItem item(int n, ChatItemKind kind)
{
    ChatItem item;
    item.id = QStringLiteral("i%1").arg(n);
    item.at = 1'700'000'000'000.0 + n * 1000.0;
    item.kind = kind;
    return item;
}

// Turns of a prompt, a few tool calls with results and a reply.
QList<ChatItem> session()
{
    QList<ChatItem> chat;
    chat.reserve(kItems);
    int n = 0;
    while (chat.size() < kItems) {
        ChatItem prompt = item(n++, ChatItemKind::person);
        prompt.text = lines(2, 70, n);
        chat.append(prompt);
        const int calls = 1 + n % 5;
        for (int c = 0; c < calls && chat.size() < kItems; ++c) {
            ChatItem call = item(n++, ChatItemKind::tool);
            call.text = QStringLiteral("Read src/file%1.cpp").arg(n % 50);
            ToolCall tool;
            tool.useId = QStringLiteral("use-%1").arg(n);
            tool.name = QStringLiteral("Read");
            tool.input = QStringLiteral("{\"file_path\":\"src/file.cpp\"}");
            tool.result = lines(20 + n % 80, 60, n);
            call.tool = tool;
            call.messageId = QStringLiteral("m%1").arg(n / 3);
            chat.append(call);
            if (n % 7 == 0 && chat.size() < kItems) {
                ChatItem hidden = item(n++, ChatItemKind::notice);
                hidden.hidden = ChatHiddenKind::thinking;
                hidden.text = lines(3, 80, n);
                chat.append(hidden);
            }
        }
        if (chat.size() < kItems) {
            ChatItem reply = item(n++, ChatItemKind::claude);
            reply.text = lines(6 + n % 20, 90, n);
            reply.workedMs = 1200;
            TurnCost cost;
            cost.totalUsd = 0.02;
            reply.cost = cost;
            chat.append(reply);
        }
    }
    return chat;
}

class StillList final : public ChatListPlatformList
{
public:
    void apply(const QList<ChatListEntry> &entries, const ChatListDiff &) override { m_count = entries.size(); }
    void heightsChanged(const QStringList &) override { }
    void scroll(const ChatListScrollTarget &) override { }
    QString sessionID() const override { return QStringLiteral("bench"); }
    ChatScroll::Geometry geometry() const override
    {
        const double content = double(m_count) * 60;
        return { content - 800, content, content, 800, 700 };
    }
    QList<ChatVisibleRow> visibleRows() const override { return {}; }
    std::optional<ChatVisibleRow> frame(const QString &) const override { return std::nullopt; }

private:
    qsizetype m_count = 0;
};

struct Pipeline
{
    QList<ChatListEntry> entries;
    ChatListCoordinator coordinator { QStringLiteral("bench") };
    StillList list;
    QSet<QString> expanded;
    QList<ChatRowModel> rows;
    QList<qsizetype> starts;
    ChatListEntryBuilder builder;
    const bool isWhole;

    explicit Pipeline(bool whole)
        : isWhole(whole)
    {
        coordinator.setList(&list);
    }

    // `unchanged`: how many leading items the change left alone, as the
    // session state counts them while it merges items.
    void run(const QList<ChatItem> &chat, qsizetype unchanged)
    {
        QList<ChatListEntry> next;
        if (isWhole) {
            rows = ChatRows::group(chat, false, false);
            const auto divider = ChatListEntries::dividerRowID(std::nullopt, chat, rows);
            next = ChatListEntries::build(
                rows, ChatRows::queuedItems(chat), divider, expanded, {}, true, true, true, false, std::nullopt);
        } else {
            ChatRows::regroup(chat, unchanged, false, false, rows, starts);
            const auto divider = ChatListEntries::dividerRowID(std::nullopt, chat, rows);
            next = builder.build(
                rows, ChatRows::queuedItems(chat), divider, expanded, {}, true, true, true, false, std::nullopt);
        }
        if (next == entries)
            return;
        entries = std::move(next);
        coordinator.update(entries, chat.size(), 0, 0, 0, false);
    }
};

// Alternates the three kinds of streamed change on the same chat.
double streamedUpdates(benchmark::State &state, bool whole)
{
    QList<ChatItem> chat = session();
    Pipeline pipeline(whole);
    pipeline.run(chat, 0);
    int step = 0;
    double worstCpu = 0;
    for (auto _ : state) {
        qsizetype unchanged = chat.size();
        switch (step++ % 3) {
        case 0: { // an item appended
            ChatItem call = item(100'000 + step, ChatItemKind::tool);
            call.text = QStringLiteral("Grep pattern");
            ToolCall tool;
            tool.useId = QStringLiteral("use-x%1").arg(step);
            tool.name = QStringLiteral("Grep");
            call.tool = tool;
            chat.append(call);
            break;
        }
        case 1: { // the last reply grows
            ChatItem reply = item(200'000 + step, ChatItemKind::claude);
            reply.text = lines(3, 90, step);
            chat.append(reply);
            break;
        }
        case 2: { // a tool result arrives (the last call)
            for (qsizetype i = chat.size() - 1; i >= 0; --i) {
                if (chat.at(i).tool && !chat.at(i).tool->result) {
                    ToolCall tool = *chat.at(i).tool;
                    tool.result = lines(30, 60, step);
                    chat[i].tool = tool;
                    unchanged = i;
                    break;
                }
            }
            break;
        }
        }
        const double cpuBefore = bench::threadCpuMs();
        pipeline.run(chat, unchanged);
        worstCpu = std::max(worstCpu, bench::threadCpuMs() - cpuBefore);
        // Keep the session at its size (not a streamed change: not timed).
        if (chat.size() > kItems + 30) {
            state.PauseTiming();
            chat.remove(0, 30);
            pipeline.run(chat, 0);
            state.ResumeTiming();
        }
    }
    return worstCpu;
}

void BM_streamedUpdate(benchmark::State &state)
{
    const double worst = streamedUpdates(state, false);
    bench::Verdicts::atMost(state, "streamed update of a 10,000-item chat through the list model, worst (cpu)", worst,
        4, "ms", { "the same update through a whole regrouping and build, worst (cpu)" });
}
BENCHMARK(BM_streamedUpdate)->Unit(benchmark::kMicrosecond);

// The anchor: the same updates through a whole regrouping and build.
void BM_streamedUpdateWholeRebuild(benchmark::State &state)
{
    bench::Verdicts::anchor(
        "the same update through a whole regrouping and build, worst (cpu)", streamedUpdates(state, true), "ms");
}
BENCHMARK(BM_streamedUpdateWholeRebuild)->Unit(benchmark::kMicrosecond);

void BM_estimateAllRows(benchmark::State &state)
{
    const QList<ChatItem> chat = session();
    const QList<ChatRowModel> rows = ChatRows::group(chat, false, false);
    QSet<QString> expanded;
    for (int i = 0; i < rows.size(); i += 3)
        expanded.insert(rows.at(i).id);
    const QList<ChatListEntry> entries
        = ChatListEntries::build(rows, {}, std::nullopt, expanded, {}, false, true, false, false, std::nullopt);
    double width = 600;
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        width += 1;
        double total = 0;
        for (const ChatListEntry &entry : entries)
            total += ChatRowHeightEstimator::estimate(entry, width, 13);
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
    bench::Verdicts::atMost(
        state, "every row of a 10,000-item chat estimated at a new width", loopCpu.msPerIteration(state), 8, "cpu ms");
}
BENCHMARK(BM_estimateAllRows)->Unit(benchmark::kMillisecond);

} // namespace

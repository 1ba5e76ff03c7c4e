// What the composer reads several times per keystroke: the slash commands
// matching a query among 1,000, the mention file candidates narrowed locally
// from 10,000 cached paths, and the slash token at the end of a 200 KB draft.
// Reports time per call. Bound: each read <= 2 ms of CPU, so the several a
// keystroke makes stay inside its budget.

#include "net/Clock.h"
#include "store/composer/MentionSource.h"
#include "store/composer/SlashCompletion.h"

#include "support/Verdicts.h"

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

// The bound is 2 ms of CPU for one pass of the loop, so each loop below makes a single call to the
// function it measures. A second call in the same pass would be charged to the same bound.
void perCall(const benchmark::State &state, const bench::LoopCpu &loopCpu, const char *name)
{
    bench::Verdicts::atMost(state, name, loopCpu.msPerIteration(state), 2, "cpu ms");
}

// The index at the end makes each name unique while the eight words repeat, and every third name
// gets the plugin prefix. For i = 8 the name is "review-8"; for i = 9 it is "plugin:compact-9".
// 125 of the 1,000 names hold "review".
QList<CommandInfo> manyCommands()
{
    static const char *const words[] = { "review", "compact", "deploy", "test", "format", "lint", "commit", "plan" };
    QList<CommandInfo> out;
    for (int i = 0; i < 1000; ++i) {
        const QString name = QString::fromLatin1(words[i % 8]) + QStringLiteral("-%1").arg(i);
        out.append(CommandInfo { i % 3 == 0 ? QStringLiteral("plugin:") + name : name,
            QStringLiteral("Runs step %1 of the pipeline").arg(i), QStringLiteral("[args]"), std::nullopt });
    }
    return out;
}

void slashMatchesOver1000Commands(benchmark::State &state)
{
    // Made ahead of the loop, so that building 1,000 commands is not part of the time per call.
    const QList<CommandInfo> commands = manyCommands();
    const QString draft = QStringLiteral("please /re");
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        QList<CommandInfo> matches = slashMatches(draft, std::nullopt, commands);
        // Marks the result as used, so the compiler can't drop the work that made it.
        benchmark::DoNotOptimize(matches);
    }
    perCall(state, loopCpu, "slash commands matching a query among 1,000");
}
BENCHMARK(slashMatchesOver1000Commands)->Unit(benchmark::kMicrosecond);

void slashMatchesLoneSlash(benchmark::State &state)
{
    const QList<CommandInfo> commands = manyCommands();
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        QList<CommandInfo> matches = slashMatches(QStringLiteral("/"), std::nullopt, commands);
        benchmark::DoNotOptimize(matches);
    }
    perCall(state, loopCpu, "slash commands for a lone slash among 1,000");
}
BENCHMARK(slashMatchesLoneSlash)->Unit(benchmark::kMicrosecond);

void mentionFilesNarrowing10000Paths(benchmark::State &state)
{
    VirtualClock clock;
    MentionSource source(nullptr, 120, clock);
    // "sr" is the query this answer was given for. The query asked in the loop starts with the
    // same two letters and goes on from there.
    MentionSource::FileAnswer answer { QStringLiteral("sr"), {} };
    for (int i = 0; i < 10'000; ++i) {
        // For i = 12 this gives "src/module12/sub5/File12.cpp", and section() with -1 takes
        // "File12.cpp" from it as the name.
        const QString path = QStringLiteral("src/module%1/sub%2/File%3.cpp").arg(i % 50).arg(i % 7).arg(i);
        answer.files.append(FolderFile { path, path.section(u'/', -1), false });
    }
    source.setFileAnswers({ { QStringLiteral("/p"), answer } });
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        // The folder must be the key the answer was stored under. The letters of the query appear
        // in this order, but with gaps, in paths such as "src/module12/sub5/File12.cpp".
        QList<FolderFile> files = source.files(QStringLiteral("/p"), QStringLiteral("srmod12f"));
        benchmark::DoNotOptimize(files);
    }
    perCall(state, loopCpu, "mention files narrowed from 10,000 cached paths");
}
BENCHMARK(mentionFilesNarrowing10000Paths)->Unit(benchmark::kMicrosecond);

void slashTokenIn200KBDraft(benchmark::State &state)
{
    QString draft;
    // size() counts UTF-16 units, not bytes, and the emoji takes two of them. The last line added
    // may carry the draft a little past 200,000.
    while (draft.size() < 200'000)
        draft += QStringLiteral("Some prose with an accent, café, and an emoji 👍 on each line.\n");
    draft += QStringLiteral("/comp");
    const bench::LoopCpu loopCpu;
    for (auto _ : state) {
        std::optional<SlashToken> token = slashToken(draft, std::nullopt);
        benchmark::DoNotOptimize(token);
    }
    perCall(state, loopCpu, "slash token at the end of a 200 KB draft");
}
BENCHMARK(slashTokenIn200KBDraft)->Unit(benchmark::kMicrosecond);

} // namespace

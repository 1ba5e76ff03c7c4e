// The stall watchdog: the timing rule as a table, a real stall of the GUI
// thread sampled while it is stuck (its stack names the function it spun
// in), quick turns that report nothing, and the frame-pointer walk's bounds.

#include "store/diagnostics/ExecutableSymbols.h"
#include "store/diagnostics/MainThreadBacktrace.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/StallWatchdog.h"
#include "support/TestMain.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

using namespace halvery;

// Spins the GUI thread for `ms` without calling anything in its inner loop,
// so a sample lands inside it. Kept out of line so the stack names it (from
// the executable's symbol table: like the app, the test exports nothing).
extern "C" __attribute__((noinline, used, optimize("no-omit-frame-pointer"))) void
halveryTestSpinGuiThread(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        for (int i = 0; i < 200'000; ++i)
            asm volatile("" ::: "memory"); // keeps the busy loop from being optimised away
    }
}

namespace {

struct Collected
{
    std::mutex mutex;
    QList<StallWatchdog::Stall> stalls;
    void add(const StallWatchdog::Stall &s)
    {
        std::lock_guard lock(mutex);
        stalls.append(s);
    }
    QList<StallWatchdog::Stall> all()
    {
        std::lock_guard lock(mutex);
        return stalls;
    }
};

bool namesSpin(const StallWatchdog::Stall &stall)
{
    return std::any_of(stall.stack.begin(), stall.stack.end(),
        [](const PerfFrame &f) { return f.symbol && f.symbol->contains(QLatin1String("halveryTestSpinGuiThread")); });
}

} // namespace

class StallWatchdogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ruleEndsAStretch_data()
    {
        QTest::addColumn<qint64>("lengthMs");
        QTest::addColumn<bool>("captured");
        QTest::addColumn<bool>("isStall");
        QTest::newRow("249 ms") << qint64(249) << false << false;
        QTest::newRow("249 ms captured") << qint64(249) << true << false;
        QTest::newRow("250 ms") << qint64(250) << false << true;
        QTest::newRow("250 ms captured") << qint64(250) << true << true;
        QTest::newRow("1,234 ms") << qint64(1234) << true << true;
    }
    void ruleEndsAStretch()
    {
        QFETCH(qint64, lengthMs);
        QFETCH(bool, captured);
        QFETCH(bool, isStall);
        StallRule rule = StallRule::withThresholdMs(250);
        const quint64 start = 7'000'000'000ull;
        rule.busy(start);
        rule.isCaptured = captured;
        // Half a millisecond more is still the same whole millisecond.
        const std::optional<StallRule::End> end = rule.idle(start + quint64(lengthMs) * 1'000'000u + 500'000u);
        QCOMPARE(end.has_value(), isStall);
        if (end)
            QCOMPARE(*end, (StallRule::End { start, lengthMs, captured }));
        QVERIFY(!rule.busySince);
        QVERIFY(!rule.isCaptured);
        QCOMPARE(rule.idle(start + 10'000'000'000ull), std::nullopt);
    }

    void ruleWithAClockGoingBackReportsNothing()
    {
        StallRule rule = StallRule::withThresholdMs(0);
        rule.busy(1000);
        const std::optional<StallRule::End> end = rule.idle(10);
        QVERIFY(end);
        QCOMPARE(end->milliseconds, 0);
    }

    void walkStopsAtItsBounds()
    {
        // A fake stack: frames at 0x100-word steps, each [previous fp, return].
        QList<quintptr> stack(1024, 0);
        const auto at = [&](int word) { return quintptr(&stack[word]); };
        const quintptr low = at(0), high = at(1024);
        for (int i = 0; i < 10; ++i) {
            stack[i * 100] = at((i + 1) * 100);
            stack[i * 100 + 1] = 0x1000 + i;
        }
        quintptr out[MainThreadBacktrace::kMaxAddresses] = {};
        // The chain runs off the stack's top after frame 9 (its next fp is
        // at word 1000 whose +16 still fits; word 1000 holds 0: ends).
        int n = MainThreadBacktrace::walk(0xAAAA, 0xBBBB, at(0), low, high, out);
        QCOMPARE(n, 2 + 10);
        QCOMPARE(out[0], quintptr(0xAAAA));
        QCOMPARE(out[1], quintptr(0xBBBB));
        QCOMPARE(out[2], quintptr(0x1000));
        // A misaligned frame pointer reads nothing.
        QCOMPARE(MainThreadBacktrace::walk(1, 2, at(0) + 4, low, high, out), 2);
        // Below the bounds reads nothing.
        QCOMPARE(MainThreadBacktrace::walk(1, 2, at(0), at(1), high, out), 2);
        // A chain that does not grow ends after its frame.
        stack[300] = at(200);
        QCOMPARE(MainThreadBacktrace::walk(1, 2, at(0), low, high, out), 2 + 4);
        // A chain longer than 64 frames is cut at 66 addresses.
        QList<quintptr> deep(200 * 2, 0);
        for (int i = 0; i < 199; ++i) {
            deep[i * 2] = quintptr(&deep[(i + 1) * 2]);
            deep[i * 2 + 1] = 0x2000 + i;
        }
        QCOMPARE(MainThreadBacktrace::walk(
                     1, 2, quintptr(&deep[0]), quintptr(&deep[0]), quintptr(&deep[0]) + deep.size() * 8, out),
            MainThreadBacktrace::kMaxAddresses);
    }

    void samplerOnTheGuiThreadReadsNothing()
    {
        MainThreadBacktrace sampler;
        QCOMPARE(sampler.readAddresses(), 0);
        QVERIFY(sampler.stackHigh() > sampler.stackLow());
        const PerfFrame nowhere = sampler.frame(0x10);
        QCOMPARE(nowhere.image, QStringLiteral("?"));
        QCOMPARE(nowhere.offset, 0x10);
        QCOMPARE(nowhere.uuid, std::nullopt);
    }

    void realStallIsSampledWhileStuck()
    {
        PerfContext context;
        context.setSnapshot({ QStringLiteral("s1"), QStringLiteral("chat"), false, 3, 0 });
        Collected collected;
        StallWatchdog watchdog(50, &context, [&](const StallWatchdog::Stall &s) { collected.add(s); });
        watchdog.start();
        // Quick turns first: nothing reaches the threshold.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        context.record(QStringLiteral("in chat"), perfUptimeNs());
        const auto sampled = [&] {
            const QList<StallWatchdog::Stall> all = collected.all();
            return std::any_of(all.begin(), all.end(), namesSpin);
        };
        const auto spins = [&] {
            const QList<StallWatchdog::Stall> all = collected.all();
            return std::count_if(
                all.begin(), all.end(), [](const StallWatchdog::Stall &s) { return s.milliseconds >= 120; });
        };
        // On a busy machine the watcher can wake only after a stall has ended;
        // the GUI thread then reports it without a sample. Stall again until
        // one is sampled while stuck.
        for (int attempt = 0; attempt < 20 && !sampled(); ++attempt) {
            const auto before = spins();
            QTimer::singleShot(0, this, [] { halveryTestSpinGuiThread(120); });
            QTRY_VERIFY(spins() > before);
        }
        QVERIFY(sampled());

        const QList<StallWatchdog::Stall> stalls = collected.all();
        const auto spun = std::find_if(stalls.begin(), stalls.end(), namesSpin);
        QCOMPARE(std::count_if(stalls.begin(), stalls.end(), namesSpin), 1);
        QVERIFY2(spun->milliseconds >= 120, qPrintable(QString::number(spun->milliseconds)));
        QCOMPARE(spun->stack.first().symbol, std::optional<QString>(QStringLiteral("halveryTestSpinGuiThread")));
        QVERIFY(spun->stack.first().uuid && spun->stack.first().uuid->size() >= 32);
        QCOMPARE(spun->context->selectedSession, std::optional<QString>(QStringLiteral("s1")));
        QVERIFY(!spun->actions.isEmpty());
        QCOMPARE(spun->actions.last().name, QStringLiteral("in chat"));
    }

    // The program's own functions are named from its file's symbol table;
    // a file that is cut short, not ELF, or whose tables point outside it
    // names nothing and reads nothing outside the file.
    void programSymbolsComeFromTheFile()
    {
        const QString self = QStringLiteral("/proc/self/exe");
        const auto table = ExecutableSymbols::read(self);
        QVERIFY(!table->isEmpty());
        Dl_info info {};
        link_map *map = nullptr;
        const auto spin = reinterpret_cast<quintptr>(&halveryTestSpinGuiThread);
        QVERIFY(dladdr1(reinterpret_cast<void *>(spin), &info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP));
        QVERIFY(!info.dli_sname); // not exported: the loader cannot name it
        for (const quintptr inside : { quintptr(0), quintptr(8) }) {
            const auto found = table->find(spin - quintptr(map->l_addr) + inside);
            QVERIFY(found);
            QCOMPARE(found->name, QStringLiteral("halveryTestSpinGuiThread"));
            QCOMPARE(found->start, spin - quintptr(map->l_addr));
        }
        QVERIFY(!table->find(0));

        QFile file(self);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray whole = file.readAll();
        Elf64_Ehdr header;
        std::memcpy(&header, whole.constData(), sizeof header);
        QByteArray wildTable = whole;
        for (quint32 i = 0; i < header.e_shnum; ++i) {
            char *at = wildTable.data() + header.e_shoff + quint64(i) * sizeof(Elf64_Shdr);
            Elf64_Shdr section;
            std::memcpy(&section, at, sizeof section);
            if (section.sh_type == SHT_SYMTAB) {
                section.sh_size = quint64(1) << 40; // a symbol table larger than the file
                std::memcpy(at, &section, sizeof section);
            }
        }
        QByteArray wildOffsets = whole;
        header.e_shoff = quint64(whole.size()) - 8; // section headers run past the end
        std::memcpy(wildOffsets.data(), &header, sizeof header);
        const struct
        {
            const char *name;
            QByteArray bytes;
        } broken[] = {
            { "empty", QByteArray() },
            { "not ELF", QByteArray(4096, 'x') },
            { "cut short", whole.left(whole.size() / 2) },
            { "section headers past the end", wildOffsets },
            { "symbol table larger than the file", wildTable },
        };
        QTemporaryDir dir;
        for (const auto &row : broken) {
            QFile out(dir.filePath(QString::fromLatin1(row.name)));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(row.bytes);
            out.close();
            const auto read = ExecutableSymbols::read(out.fileName());
            QVERIFY2(read->isEmpty(), row.name);
            QVERIFY2(!read->find(spin - quintptr(map->l_addr)), row.name);
        }
        QVERIFY(ExecutableSymbols::read(dir.filePath(QStringLiteral("missing")))->isEmpty());
    }

    // An animation's frames keep the GUI thread turning a few times a
    // threshold: each turn moves the watcher's timer on, so it sleeps
    // throughout (before, it woke to look once a threshold, four times a
    // second at rest with a working session shown).
    void frequentTurnsDoNotWakeTheWatcherEachTime()
    {
        StallWatchdog watchdog(100, nullptr, [](const StallWatchdog::Stall &) {});
        watchdog.start();
        watchdog.markIdle();
        const quint64 before = watchdog.watcherWakes();
        for (int i = 0; i < 40; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            watchdog.markBusy();
            watchdog.markIdle();
        }
        QVERIFY2(watchdog.watcherWakes() - before <= 3, qPrintable(QString::number(watchdog.watcherWakes() - before)));
    }

    // A turn that comes right after another leaves the timer where the first
    // set it (a little early for it): when it runs out, the watcher sets it
    // again for the turn that is still going on and samples that one.
    void aTurnThatKeptAnEarlierTimerIsStillSampled()
    {
        Collected collected;
        StallWatchdog watchdog(160, nullptr, [&](const StallWatchdog::Stall &s) { collected.add(s); });
        watchdog.start();
        const auto sampled = [&] {
            const QList<StallWatchdog::Stall> all = collected.all();
            return std::any_of(all.begin(), all.end(), namesSpin);
        };
        // As in the test above, a busy machine may wake the watcher only
        // after the stall: try again until one is sampled while stuck.
        for (int attempt = 0; attempt < 20 && !sampled(); ++attempt) {
            watchdog.markBusy();
            watchdog.markIdle();
            // Within an eighth of the threshold (20 ms): keeps the timer,
            // which runs out 10 ms before this turn reaches the threshold.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            watchdog.markBusy();
            halveryTestSpinGuiThread(400);
            watchdog.markIdle();
        }
        QVERIFY(sampled());
        const QList<StallWatchdog::Stall> stalls = collected.all();
        const auto spun = std::find_if(stalls.begin(), stalls.end(), namesSpin);
        QVERIFY2(spun->milliseconds >= 400, qPrintable(QString::number(spun->milliseconds)));
    }

    // Quitting ends the watcher at once, wherever it waits: before, a watcher
    // waiting out the threshold (a busy turn's, or its next look while
    // frames come) held the quit for up to a threshold. With a threshold of
    // a minute, only a prompt end is over within its first third.
    void quitDoesNotWaitOutTheThreshold_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::newRow("a busy turn") << true;
        QTest::newRow("a look while frames come") << false;
    }
    void quitDoesNotWaitOutTheThreshold()
    {
        QFETCH(bool, busy);
        auto watchdog = std::make_unique<StallWatchdog>(60'000, nullptr, [](const StallWatchdog::Stall &) {});
        watchdog->start(); // busy from here
        if (!busy)
            watchdog->markIdle();
        // Time for the watcher to begin its wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        auto ended = std::async(std::launch::async, [&watchdog] { watchdog.reset(); });
        QCOMPARE(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    }

    void samplerMadeOffTheGuiThreadAsksIt()
    {
        std::unique_ptr<MainThreadBacktrace> made;
        std::atomic<bool> done { false };
        std::thread worker([&] {
            made = std::make_unique<MainThreadBacktrace>();
            done = true;
        });
        QTRY_VERIFY(done.load());
        worker.join();
        MainThreadBacktrace here;
        QCOMPARE(made->stackHigh(), here.stackHigh());
    }
};

HALVERY_TEST(StallWatchdogTest);
#include "tst_stallwatchdog.moc"

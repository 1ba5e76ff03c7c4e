// Cold start: the real `halvery` executable from main() to a painted
// sidebar listing the 200 cached sessions of its one server (an address
// nobody answers, so the cached list is what it shows), beside the anchor: a
// minimal Qt window with a menu bar, a 200-row list and an editor
// (anchor_min_window), started the same way in the same run, in pairs. Both
// are timed at the same point: right after the frame in which their list
// painted rows. Figures are medians over the pairs.
// The app's home is a returning user's: the server, its cached sessions (the
// shared generator's: titles of two to nine words, twelve project folders,
// mixed states, times spread over a month), and the first start's checklist
// already shown. Each iteration is a fresh
// process on the offscreen platform in its own temporary folders.
// The verdict is timed from the spawn (what a user waits for, loading the
// libraries included): "anchor_spawn_to_paint_ms" is the anchor's spawn to
// its first painted frame, "spawn_to_listed_ms" the app's spawn to the first
// paint of its sidebar with rows in it. From main() on: the anchor's
// "anchor_first_paint_ms" to its painted frame and "anchor_top_paint_ms" to
// the window's own paint event (before its children); the app's
// "first_paint_ms" to the window's first paint, "listed_paint_ms" to the
// listed paint.
// "peak_rss_mb" is the process's peak resident memory.

#include "store/app/AppController.h"
#include "store/cache/SnapshotCache.h"
#include "store/hub/ServerList.h"
#include "store/prefs/DefaultsStore.h"

#include "support/RealisticSessions.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include "support/Verdicts.h"

#include <algorithm>
#include <optional>
#include <vector>

using namespace halvery;

namespace {

constexpr int kSessions = 200;

// A home of its own: the server list and the 200 cached sessions.
void prepare(const QTemporaryDir &home)
{
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME" }) {
        const QString folder = home.filePath(QString::fromLatin1(name));
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, folder.toLocal8Bit());
    }
    QCoreApplication::setOrganizationName(QStringLiteral("halvery"));
    QCoreApplication::setApplicationName(QStringLiteral("halvery"));
    SettingsDefaultsStore defaults(home.filePath(QStringLiteral("XDG_CONFIG_HOME/halvery/halvery.conf")));
    ServerEntry entry;
    entry.id = QStringLiteral("bench");
    entry.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
    ServerList::save({ entry }, defaults);
    defaults.setValue(AppController::kFirstRunChecklistShownKey, true);
    const SnapshotCache cache(SnapshotCache::defaultDirectory(entry.id, true));
    for (const SessionInfo &session : bench::RealisticSessions(67).sessions(kSessions))
        cache.saveMeta({ session, session.updatedAt + 60'000.0 });
}

struct StartFigures
{
    double firstPaintMs = -1;
    double topPaintMs = -1; // the anchor's window, before its children
    double listedPaintMs = -1;
    int listedRows = 0;
    double peakMb = 0;
    // From the spawn to the anchor's first paint, or to the app's listed
    // paint (-1 when it listed nothing).
    double fromSpawnMs = -1;
};

// One run of `program` until it reports its paint and quits.
std::optional<StartFigures> startOnce(const QString &program, bool isApp)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HALVERY_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    process.setProcessEnvironment(environment);
    QElapsedTimer spawned;
    spawned.start();
    process.start(program, {});
    if (!process.waitForFinished(30'000))
        return std::nullopt;
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    StartFigures figures;
    const QRegularExpressionMatch paint = QRegularExpression(QStringLiteral("first-paint-ms=(-?\\d+)")).match(out);
    const QRegularExpressionMatch rss = QRegularExpression(QStringLiteral("peak-rss-kb=(\\d+)")).match(out);
    if (!paint.hasMatch() || !rss.hasMatch())
        return std::nullopt;
    figures.firstPaintMs = paint.captured(1).toDouble();
    figures.peakMb = rss.captured(1).toDouble() / 1024.0;
    if (isApp) {
        const QRegularExpressionMatch listed
            = QRegularExpression(QStringLiteral("listed-paint-ms=(-?\\d+) listed-rows=(\\d+)")).match(out);
        if (!listed.hasMatch())
            return std::nullopt;
        figures.listedPaintMs = listed.captured(1).toDouble();
        figures.listedRows = listed.captured(2).toInt();
    } else {
        const QRegularExpressionMatch top = QRegularExpression(QStringLiteral("top-paint-ms=(-?\\d+)")).match(out);
        if (top.hasMatch())
            figures.topPaintMs = top.captured(1).toDouble();
    }
    // Both clocks are the system's monotonic one.
    const QRegularExpressionMatch at
        = QRegularExpression(isApp ? QStringLiteral("listed-at-ms=(-?\\d+)") : QStringLiteral("painted-at-ms=(\\d+)"))
              .match(out);
    if (!at.hasMatch())
        return std::nullopt;
    if (at.captured(1).toLongLong() >= 0)
        figures.fromSpawnMs = double(at.captured(1).toLongLong() - spawned.msecsSinceReference());
    return figures;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Each iteration starts the anchor and the app back to back (which goes
// first alternates), so both meet the same moment of a shared machine; the
// verdict compares their medians, which one start held up by the host does
// not move.
void BM_ColdStart(benchmark::State &state)
{
    QTemporaryDir home;
    prepare(home);
    std::vector<double> anchorSpawn;
    std::vector<double> anchorFromMain;
    std::vector<double> anchorTop;
    std::vector<double> appSpawn;
    std::vector<double> appPaint;
    std::vector<double> appListed;
    double peakMb = 0;
    int rows = 0;
    bool listedEveryTime = true;
    for (auto _ : state) {
        std::optional<StartFigures> anchor;
        std::optional<StartFigures> app;
        if (anchorSpawn.size() % 2 == 0) {
            anchor = startOnce(QStringLiteral(HALVERY_ANCHOR_PATH), false);
            app = startOnce(QStringLiteral(HALVERY_APP_PATH), true);
        } else {
            app = startOnce(QStringLiteral(HALVERY_APP_PATH), true);
            anchor = startOnce(QStringLiteral(HALVERY_ANCHOR_PATH), false);
        }
        if (!anchor) {
            state.SkipWithError("the minimal window did not paint within 30 s");
            return;
        }
        if (!app) {
            state.SkipWithError("the app reported no first paint within 30 s");
            return;
        }
        anchorSpawn.push_back(anchor->fromSpawnMs);
        anchorFromMain.push_back(anchor->firstPaintMs);
        anchorTop.push_back(anchor->topPaintMs);
        appPaint.push_back(app->firstPaintMs);
        listedEveryTime = listedEveryTime && app->listedPaintMs >= 0;
        appListed.push_back(app->listedPaintMs >= 0 ? app->listedPaintMs : 10'000);
        const double fromSpawn = app->fromSpawnMs >= 0 ? app->fromSpawnMs : 10'000;
        appSpawn.push_back(fromSpawn);
        rows = std::max(rows, app->listedRows);
        peakMb = std::max(peakMb, app->peakMb);
        state.SetIterationTime(fromSpawn / 1000.0);
    }
    const double anchorMs = median(anchorSpawn);
    state.counters["anchor_spawn_to_paint_ms"] = anchorMs;
    state.counters["anchor_first_paint_ms"] = median(anchorFromMain);
    state.counters["anchor_top_paint_ms"] = median(anchorTop);
    state.counters["spawn_to_listed_ms"] = median(appSpawn);
    state.counters["first_paint_ms"] = median(appPaint);
    state.counters["listed_paint_ms"] = median(appListed);
    state.counters["listed_rows"] = rows;
    state.counters["peak_rss_mb"] = peakMb;
    state.counters["cached_sessions"] = kSessions;
    bench::Verdicts::anchor("minimal window, exec to first paint", anchorMs, "ms");
    if (anchorMs > 0) {
        bench::Verdicts::atMost(state, "exec to a painted sidebar of 200 cached sessions, times the minimal window",
            median(appSpawn) / anchorMs, 1.5, "x", { "minimal window, exec to first paint" });
    }
    bench::Verdicts::atLeast(
        state, "cached sessions painted in the first listed paint", listedEveryTime ? rows : 0, 1, "rows");
    bench::Verdicts::atMost(state, "cold start peak RSS", peakMb, 80, "MB");
}

} // namespace

BENCHMARK(BM_ColdStart)->UseManualTime()->Iterations(9)->Unit(benchmark::kMillisecond);

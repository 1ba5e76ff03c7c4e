// Cold start: the real `halvery` executable from main() to the first painted
// main window, with a snapshot cache of 200 sessions for its one server (an
// address nobody answers, so the cached list is what it shows). Each
// iteration is a fresh process on the offscreen platform in its own
// temporary folders; "first_paint_ms" is main() to the first paint as the
// app measures it, "peak_rss_mb" the process's peak resident memory.

#include "store/cache/SnapshotCache.h"
#include "store/hub/ServerList.h"
#include "store/prefs/DefaultsStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace halvery;

namespace {

constexpr int kSessions = 200;

SessionInfo info(int i)
{
    SessionInfo s;
    s.id = QStringLiteral("session-%1").arg(i, 4, 10, QLatin1Char('0'));
    s.sessionId = QStringLiteral("agent-%1").arg(i);
    s.cwd = QStringLiteral("/home/user/projects/app-%1").arg(i % 12);
    s.title = QStringLiteral("Refactor the settings pages and move their models into the store (%1)").arg(i);
    s.status = i % 7 == 0 ? SessionStatus::working : SessionStatus::idle;
    s.model = QStringLiteral("claude-opus-4");
    s.permissionMode = PermissionMode::acceptEdits;
    s.createdAt = 1'700'000'000'000.0 + i * 1000.0;
    s.updatedAt = s.createdAt + 60'000.0;
    s.preview = QStringLiteral("Moved the preference models and added tests for the typed wrapper.");
    return s;
}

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
    const SnapshotCache cache(SnapshotCache::defaultDirectory(entry.id, true));
    for (int i = 0; i < kSessions; ++i)
        cache.saveMeta({ info(i), 1'700'000'100'000.0 });
}

void BM_ColdStart(benchmark::State &state)
{
    QTemporaryDir home;
    prepare(home);
    double paintSum = 0;
    double peakMb = 0;
    for (auto _ : state) {
        QProcess app;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HALVERY_EXIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
        app.setProcessEnvironment(environment);
        app.start(QStringLiteral(HALVERY_APP_PATH), {});
        if (!app.waitForFinished(30'000)) {
            state.SkipWithError("the app did not paint within 30 s");
            return;
        }
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        const QRegularExpressionMatch match
            = QRegularExpression(QStringLiteral("first-paint-ms=(\\d+) peak-rss-kb=(\\d+)")).match(out);
        if (!match.hasMatch()) {
            state.SkipWithError("the app reported no first paint");
            return;
        }
        const double ms = match.captured(1).toDouble();
        paintSum += ms;
        peakMb = std::max(peakMb, match.captured(2).toDouble() / 1024.0);
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["first_paint_ms"] = paintSum / double(state.iterations());
    state.counters["peak_rss_mb"] = peakMb;
    state.counters["cached_sessions"] = kSessions;
}

} // namespace

BENCHMARK(BM_ColdStart)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

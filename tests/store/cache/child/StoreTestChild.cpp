// A program that the store tests start and then terminate or kill.
//   store_test_child quitflush
//     keeps one unsaved draft for each of two servers (in the snapshot
//     folders under XDG_DATA_HOME), says "ready" and waits for SIGTERM.
//   store_test_child cachewrite <folder>
//     rewrites one big meta file over and over, saying "writing N" right
//     before each write, until it is killed.
//   store_test_child settingsquit <folder>
//     says "ready" and waits for SIGTERM; its quit flush then changes the
//     preferences (prefs.json) and an INI settings file (state.ini) in
//     <folder>, a few megabytes of them, and the process ends.

#include "store/StoreSamples.h"
#include "store/cache/DraftQuitFlush.h"
#include "store/cache/SnapshotCache.h"
#include "store/prefs/Preferences.h"
#include "store/prefs/SettingsFile.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

#include <cstdio>

using namespace halvery;

namespace {

// A server's store with one session whose draft was typed and not yet saved.
class FakeStore final : public DraftFlushTarget
{
public:
    FakeStore(QString folder, QString sessionId, QString text)
        : m_cache(std::move(folder))
        , m_sessionId(std::move(sessionId))
        , m_text(std::move(text))
    {
    }
    void saveOpenDrafts() override
    {
        CachedDraft draft;
        draft.text = m_text;
        draft.unsent = true;
        draft.typedOffline = false;
        m_cache.saveDraft(draft, m_sessionId);
    }

private:
    SnapshotCache m_cache;
    QString m_sessionId;
    QString m_text;
};

int quitFlush(QCoreApplication &app)
{
    const QString base = SnapshotCache::defaultDirectory(QStringLiteral("A"), true);
    FakeStore first(base, QStringLiteral("s1"), QStringLiteral("one"));
    FakeStore second(
        SnapshotCache::defaultDirectory(QStringLiteral("B"), false), QStringLiteral("s/2"), QStringLiteral("two"));
    DraftQuitFlush::install([&] { return QList<DraftFlushTarget *> { &first, &second }; });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

// What the quit writes last: state that must reach the disk although the
// process ends right after.
class SettingsAtQuit final : public DraftFlushTarget
{
public:
    explicit SettingsAtQuit(const QString &folder)
        : m_prefs(QDir(folder).filePath(QStringLiteral("prefs.json")))
        , m_state(QDir(folder).filePath(QStringLiteral("state.ini")))
    {
    }
    void saveOpenDrafts() override
    {
        for (int i = 0; i < 40; ++i) {
            const QString big(64 * 1024, QLatin1Char(char('a' + i % 26)));
            m_prefs.setValue(QStringLiteral("part%1").arg(i), big);
            m_state.setValue(QStringLiteral("part%1").arg(i), big);
        }
        m_prefs.setValue(QStringLiteral("last"), 40);
        m_state.setValue(QStringLiteral("last"), 40);
    }

private:
    Preferences m_prefs;
    SettingsFile m_state;
};

int settingsQuit(QCoreApplication &app, const QString &folder)
{
    // Never destroyed, as the app's own settings files live on to the
    // process's end: only the end's wait for the writer keeps their writes.
    auto *settings = new SettingsAtQuit(folder);
    DraftQuitFlush::install([settings] { return QList<DraftFlushTarget *> { settings }; });
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

int cacheWrite(const QString &folder)
{
    SnapshotFiles files(folder);
    QList<QByteArray> encoded;
    for (char fill : { 'a', 'b' }) {
        SessionInfo info = test::sampleInfo(QStringLiteral("big"));
        info.title = QString(8 * 1024 * 1024, QLatin1Char(fill));
        encoded.append(wire::encodeJson(SessionMeta { info, 1e12 }));
    }
    for (int i = 0;; ++i) {
        std::printf("writing %d\n", i);
        std::fflush(stdout);
        files.write(QStringLiteral("big.meta.json"), encoded[i % 2]);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString mode = app.arguments().value(1);
    const QString folder = app.arguments().value(2);
    if (mode == u"quitflush")
        return quitFlush(app);
    if (mode == u"cachewrite")
        return cacheWrite(folder);
    if (mode == u"settingsquit")
        return settingsQuit(app, folder);
    return 2;
}

/*
 * Builds a complete demo connection out of fixture files: makeStack picks the folder, creates a
 * private cache folder, and wires one DemoServer to a message source, an API and an ordinary
 * AppStore. The returned connection takes over the source, the store and shares of the rest, so
 * dropping it ends the stack. A single global pointer names the newest source; makeStack sets it
 * and forgetSource clears it.
 */
#include "store/demo/FixtureMode.h"

#include "store/app/AppStore.h"
#include "store/app/StoreLog.h"
#include "store/demo/DemoServer.h"
#include "store/demo/FixtureMessageSource.h"
#include "store/demo/FixtureSessionsAPI.h"
#include "store/hub/LiveConnectionFactory.h"
#include "store/hub/ServerConnection.h"
#include "store/images/ChatImageCache.h"
#include "store/prefs/DefaultsStore.h"
#include "store/prefs/ServerSettings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUuid>

// Resources of a static library are registered by hand, outside any namespace.
static void initFixtureResources()
{
    // The static's initialiser runs on the first call only, so callers may ask for the resources
    // as often as they like.
    static const bool done = [] {
        Q_INIT_RESOURCE(FixtureMode);
        return true;
    }();
    Q_UNUSED(done);
}

namespace halvery {

namespace {

// Not owned: the source belongs to its connection, so the pointer must be cleared through
// forgetSource before the source is gone.
FixtureMessageSource *g_currentSource = nullptr;

const QString kNowhere = QStringLiteral("/nonexistent");

// The demo's cache folder: made private, and removed with everything in it
// when the stack that used it is dropped. Only a folder of the demo's own
// name inside the temporary folder is ever removed.
class CacheFolder
{
public:
    explicit CacheFolder(QString path)
        : m_path(std::move(path))
    {
        // mkpath also succeeds when the folder already exists. A failure is only logged, and the
        // stack is still built.
        if (!QDir().mkpath(m_path)) {
            qCWarning(lcStore) << "Could not create the demo cache folder" << m_path;
            return;
        }
        QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ~CacheFolder()
    {
        // With a temporary folder of "/tmp", only "/tmp/quorvane-fixture-mode-..." passes both
        // tests. cleanPath evens out spellings such as a trailing slash.
        const QFileInfo info(m_path);
        const bool ours = info.fileName().startsWith(QLatin1String(FixtureMode::kCacheFolderPrefix))
            && QDir::cleanPath(info.absolutePath()) == QDir::cleanPath(QDir::tempPath());
        // isDir follows links, so a link to a folder needs its own test to be left alone.
        if (ours && info.isDir() && !info.isSymLink())
            QDir(m_path).removeRecursively();
    }
    // A copy's destructor would remove the folder while the first object still used it.
    CacheFolder(const CacheFolder &) = delete;
    CacheFolder &operator=(const CacheFolder &) = delete;

private:
    QString m_path;
};

} // namespace

namespace FixtureMode {

std::optional<QString> bundledDirectory()
{
    // Must come before the lookup: until the resources are registered, the path does not exist.
    initFixtureResources();
    const QString path = QStringLiteral(":/fixture-mode");
    if (!QDir(path).exists())
        return std::nullopt;
    return path;
}

std::optional<QString> bundledStoreDirectory()
{
    const std::optional<QString> base = bundledDirectory();
    if (!base)
        return std::nullopt;
    return *base + QStringLiteral("/store");
}

QString freshCacheDirectory()
{
    // Only the UUID is upper-cased; the prefix keeps its case, which the case-sensitive check in
    // ~CacheFolder relies on.
    return QDir(QDir::tempPath())
        .filePath(QLatin1String(kCacheFolderPrefix) + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
}

QList<SessionInfo> readSessions(const QString &directory, double shiftMs)
{
    const std::optional<ServerToApp> message
        = FixtureMessageSource::readMessage(directory, FixtureMessageSource::kSessionsFile, shiftMs);
    // The pointer reaches into the local message, so the list is copied out on return.
    if (const auto *list = message ? std::get_if<ServerToApp::Sessions>(&message->value) : nullptr)
        return list->sessions;
    return {};
}

FixtureMessageSource *currentSource()
{
    return g_currentSource;
}

void forgetSource(const FixtureMessageSource *source)
{
    // If stack B was made after stack A, dropping A's source must leave B's pointer in place.
    if (g_currentSource == source)
        g_currentSource = nullptr;
}

std::unique_ptr<ServerConnection> makeStack(const std::optional<ServerEntry> &entry, WindowRegistry &windows,
    const std::optional<QString> &directory, Preferences &defaults, Clock &clock)
{
    const QString folder = directory ? *directory : bundledStoreDirectory().value_or(kNowhere);

    const QString cachePath = freshCacheDirectory();
    // Created before the snapshot cache, which is given the same path.
    auto cacheFolder = std::make_shared<CacheFolder>(cachePath);
    SnapshotCache cache(cachePath);

    // One demo server behind both the live source and the API.
    auto server = std::make_shared<DemoServer>(folder, clock);
    auto source = std::make_unique<FixtureMessageSource>(folder, cache, clock, server);
    g_currentSource = source.get();

    ServerEntry stackEntry;
    if (entry) {
        stackEntry = *entry;
    } else {
        stackEntry.id = QStringLiteral("fixture");
        // The address comes from the standard settings, not from the defaults passed in.
        const SettingsDefaultsStore standard;
        stackEntry.url = ServerSettings::currentURL(standard);
    }

    auto api = std::make_shared<FixtureSessionsAPI>(folder, server, std::make_shared<FixtureWorkspaceCalls>());

    // The weak pointer keeps the callback from prolonging the API's life; once the API is gone,
    // images are dropped.
    source->keepImage = [weak = std::weak_ptr<FixtureSessionsAPI>(api)](const QString &id, const QByteArray &bytes) {
        if (const auto kept = weak.lock())
            kept->keepImage(id, bytes);
    };

    AppStore::Config config;
    config.entryID = stackEntry.id;
    config.baseURL = stackEntry.url;
    config.saveDelayMs = 1000;
    config.errorDisplayDurationMs = std::nullopt;
    config.draftDelayMs = 500;
    config.boardDeleteTimeoutMs = 10'000;
    // Notices end as they do with a live server.
    config.noticeDisplayDurationMs = LiveConnectionServices {}.noticeDisplayDurationMs;
    config.recentFolders = [api]() { return api->recentFolders(); };
    config.api = api;
    // The demo stack offers no mention lookups: its mention source loads nothing.
    config.mentionFileQueryDelayMs = 120;
    config.imageCache = std::make_shared<ChatImageCache>(api, ChatImageCache::kDefaultMemoryLimitBytes);
    // The store is given the source object itself, whose address stays the same when its
    // unique_ptr moves into the connection below.
    auto store = std::make_unique<AppStore>(*source, cache, windows, defaults, clock, std::move(config));

    // shared_ptr<void> remembers the real deleter, so releasing the last share of cacheFolder
    // still runs ~CacheFolder and removes the folder.
    std::vector<std::shared_ptr<void>> keepAlive { api, server, cacheFolder };
    return std::make_unique<ServerConnection>(
        std::move(stackEntry), std::move(source), std::move(store), false, std::move(keepAlive));
}

} // namespace FixtureMode

} // namespace halvery

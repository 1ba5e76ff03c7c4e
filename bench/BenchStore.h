/*
 * Builds an AppStore that runs with no server behind it: BenchStore owns each part the store is
 * given, and its source reports every send as done while dropping the message. Constructing it
 * does not start the store.
 */
#pragma once

// A store for benchmarks: a QCoreApplication, a message source that never
// delivers anything by itself, virtual time and a throw-away folder for the
// preferences and the snapshots.

#include "net/Clock.h"
#include "net/socket/MessageSource.h"
#include "store/app/AppStore.h"
#include "store/prefs/Preferences.h"
#include "store/shell/WindowRegistry.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <memory>

namespace halvery::bench {

inline void ensureCoreApp()
{
    // QCoreApplication keeps a reference to argc, and argc and argv must outlive it, so they are
    // static like the application; later calls change nothing.
    static int argc = 1;
    static char name[] = "bench";
    static char *argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
}

class BenchSource final : public MessageSource
{
public:
    AsyncStream<ServerToApp> &messages() override { return m_messages; }
    AsyncStream<ConnectionState> &connection() override { return m_connection; }
    bool send(const AppToServer &) override { return true; }
    void start() override { }
    void stop() override { }

private:
    AsyncStream<ServerToApp> m_messages;
    AsyncStream<ConnectionState> m_connection;
};

struct BenchStore
{
    BenchStore()
        : preferences(dir.filePath(QStringLiteral("prefs.json")))
    {
        ensureCoreApp();
        AppStore::Config config;
        config.entryID = QStringLiteral("bench");
        store = std::make_unique<AppStore>(
            source, SnapshotCache(dir.filePath(QStringLiteral("snapshots"))), windows, preferences, clock, config);
    }

    // Order matters: dir precedes preferences, whose path comes from it, and store stands last, so
    // it is destroyed first, while the source, windows, preferences and clock still exist.
    QTemporaryDir dir;
    VirtualClock clock;
    BenchSource source;
    WindowRegistry windows;
    Preferences preferences;
    std::unique_ptr<AppStore> store;
};

} // namespace halvery::bench

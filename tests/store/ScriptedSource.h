#pragma once

// A message source the test scripts: messages and connection states are
// yielded by hand, sent messages are recorded. Plus a store fixture over it
// in virtual time with a temporary snapshot folder and preferences file.

#include "net/Clock.h"
#include "net/socket/MessageSource.h"
#include "store/app/AppStore.h"
#include "store/cache/SnapshotWriter.h"
#include "store/prefs/Preferences.h"
#include "store/shell/WindowRegistry.h"
#include "support/Eventually.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <memory>

namespace halvery::test {

class ScriptedSource final : public MessageSource
{
public:
    AsyncStream<ServerToApp> &messages() override { return m_messages; }
    AsyncStream<ConnectionState> &connection() override { return m_connection; }
    bool send(const AppToServer &message) override
    {
        if (!online)
            return false;
        sent.append(message);
        return true;
    }
    void start() override { ++starts; }
    void stop() override { ++stops; }

    void yield(ServerToApp message) { m_messages.yield(std::move(message)); }
    void yieldJson(const QByteArray &json) { m_messages.yield(wire::decodeJson<ServerToApp>(json)); }
    void setState(ConnectionState state)
    {
        online = state.isOnline();
        m_connection.yield(std::move(state));
    }

    // The sent messages of one case.
    template <class T> QList<T> sentOf() const
    {
        QList<T> out;
        for (const AppToServer &m : sent) {
            if (const T *v = std::get_if<T>(&m.value))
                out.append(*v);
        }
        return out;
    }
    QStringList sentTypes() const
    {
        QStringList out;
        for (const AppToServer &m : sent)
            out.append(m.type());
        return out;
    }

    QList<AppToServer> sent;
    int starts = 0;
    int stops = 0;
    bool online = false;

private:
    AsyncStream<ServerToApp> m_messages;
    AsyncStream<ConnectionState> m_connection;
};

// One store over a scripted source, in virtual time.
struct StoreFixture
{
    explicit StoreFixture(AppStore::Config config = {}, const QString &entryID = QStringLiteral("srv"),
        std::shared_ptr<CacheDisk> disk = CacheDisk::standard())
        : preferences(dir.filePath(QStringLiteral("prefs.json")))
    {
        if (config.entryID.isEmpty())
            config.entryID = entryID;
        store = std::make_unique<AppStore>(source,
            SnapshotCache(dir.filePath(QStringLiteral("snapshots")), {}, std::move(disk)), windows, preferences, clock,
            std::move(config));
    }

    // Applies everything yielded so far (the queued drains run), and lets
    // the cache's thread finish what it was handed and its results land.
    void drain()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            store->snapshotWriter().waitForWrites();
        }
        QCoreApplication::processEvents();
    }
    void feed(const QByteArray &json)
    {
        source.yieldJson(json);
        drain();
    }
    void goOnline()
    {
        source.setState(ConnectionState::online());
        drain();
    }
    void goOffline()
    {
        source.setState(ConnectionState::offline());
        drain();
    }
    // Waits (real time, for the pool thread's file I/O only) until `done`.
    bool waitFor(const std::function<bool()> &done)
    {
        return QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                return done();
            },
            halvery::test::kEventuallyMs);
    }

    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedSource source;
    WindowRegistry windows;
    Preferences preferences;
    std::unique_ptr<AppStore> store;
};

inline QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace halvery::test

/*
 * Builds a hub in which every connection goes through one HTTP client to one local test server,
 * then answers its requests from the public containers below. A test fills those containers before
 * it triggers a load and reads back what was sent from starts and savedOptions. The handler looks
 * at the containers anew for each request, so an answer can change between two loads. Failures are
 * decided first, then held calls, then the scripted values, and a folder with no entry gets an
 * empty object or list.
 */
#pragma once

// A hub of servers whose HTTP calls go to one scriptable session server on
// loopback: recent folders, folder listings, typed paths and starts, with
// every start's body recorded. In virtual time.

#include "net/api/ServerClient.h"
#include "store/StoreSamples.h"
#include "store/hub/HubFixture.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellState.h"
#include "support/TestSessionServer.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

namespace halvery::test {

struct NewSessionServer
{
    using Reply = TestSessionServer::Reply;

    // The order matters: the server listens before its base URL is read, and configure is set
    // before build() makes the stores that need it. All ids share one client, so with two ids a
    // recorded start does not tell which server sent it.
    explicit NewSessionServer(const QStringList &ids = { QStringLiteral("one") })
    {
        listening = server.listen();
        client = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, httpClock);
        f.configure = [this](const ServerEntry &, AppStore::Config &config) {
            config.api = client;
            // The closure keeps a weak pointer so that it does not own the client. It locks at
            // each call, and the local shared pointer then holds the client until the awaited
            // answer is in.
            std::weak_ptr<ServerClient> weak = client;
            config.recentFolders = [weak]() -> QCoro::Task<QList<FolderEntry>> {
                const auto c = weak.lock();
                if (!c)
                    throw std::runtime_error("gone");
                co_return co_await c->recentFolders();
            };
        };
        QList<ServerEntry> entries;
        for (const QString &id : ids)
            entries.append(HubFixture::entry(id, QStringLiteral("http://%1.example:13220").arg(id), id.toUpper()));
        f.storeList(entries);
        hub = &f.build();
        f.windows.add(&shell);
        hub->startAll();
        for (ServerConnection *c : hub->connections())
            f.setOnline(c, true);
        server.setHandler([this](const TestSessionServer::Request &r) -> std::optional<Reply> {
            const QUrlQuery query(QString::fromLatin1(r.query));
            const QString path = query.queryItemValue(QStringLiteral("path"), QUrl::FullyDecoded);
            const QByteArray key = r.method + ' ' + r.path;
            // The key is method and path without the folder, as in "GET /api/folders/agents", so
            // an entry fails the call for every folder at once and wins over a held call.
            if (failing.contains(key))
                return Reply::error(500, QStringLiteral("broken"));
            if (key == "GET /api/folders/recent")
                return Reply::json(recents);
            if (key == "GET /api/folders") {
                if (held.contains(path))
                    return Reply::hold();
                return Reply::json(folders.value(path));
            }
            // Plain folder listings were answered above and never get here. Those are held through
            // held, by folder path alone.
            if (heldCalls.contains(key + ' ' + path.toUtf8()))
                return Reply::hold();
            if (key == "GET /api/folders/options")
                return Reply::json(options.value(path));
            if (key == "PUT /api/folders/options") {
                savedOptions.append(QJsonDocument::fromJson(r.body).object());
                return Reply::json(QJsonObject {});
            }
            if (key == "GET /api/folders/agents")
                return Reply::json(agents.value(path));
            if (key == "GET /api/folders/sessions")
                return Reply::json(past.value(path));
            if (key == "GET /api/folders/resolve")
                return Reply::json(folder(path, path.section(u'/', -1), false));
            if (key == "POST /api/sessions") {
                const QJsonObject body = QJsonDocument::fromJson(r.body).object();
                // The body is recorded before the start is held or refused, so starts counts
                // attempts, not sessions made.
                starts.append(body);
                if (holdStarts)
                    return Reply::hold();
                if (startStatus != 0)
                    return Reply::error(startStatus, QStringLiteral("refused"));
                // The answer echoes the id and folder of the request. A body without an id, as a
                // resume sends, yields an empty one here.
                SessionInfo info = sampleInfo(body.value("id").toString());
                info.cwd = body.value("cwd").toString();
                return Reply::raw(wire::encodeJson(info), "application/json");
            }
            return std::nullopt;
        });
    }

    static QJsonObject folder(const QString &path, const QString &name, bool git)
    {
        return QJsonObject { { "path", path }, { "name", name }, { "isGitRepo", git } };
    }
    static FolderEntry entry(const QString &path, bool git = false)
    {
        return FolderEntry { path, path.section(u'/', -1), git };
    }
    void setRecents(qsizetype count)
    {
        recents = QJsonArray();
        // Only the first folder is a git repository: a count of 3 gives app0 with the flag, then
        // app1 and app2 without it.
        for (qsizetype i = 0; i < count; ++i)
            recents.append(folder(QStringLiteral("/Users/u/app%1").arg(i), QStringLiteral("app%1").arg(i), i == 0));
    }
    AppStore &store(int i = 0) const { return hub->connections().at(i)->store(); }

    TestSessionServer server;
    VirtualClock httpClock;
    std::shared_ptr<ServerClient> client;
    HubFixture f;
    ServerHub *hub = nullptr;
    PaneModeMemory memory;
    // Takes the addresses of memory and of the clock in f, so it has to stay declared after both.
    ShellState shell { &memory, 300, &f.clock };
    QJsonArray recents;
    QHash<QString, QJsonArray> folders;
    QSet<QString> held;
    QSet<QByteArray> failing;
    // Folder calls by path: launch options, agents, past sessions.
    QHash<QString, QJsonObject> options;
    QHash<QString, QJsonArray> agents;
    QHash<QString, QJsonArray> past;
    QList<QJsonObject> savedOptions;
    // "GET /api/folders/options /path": never answered.
    QSet<QByteArray> heldCalls;
    // A status other than 0 refuses every start with it.
    int startStatus = 0;
    QList<QJsonObject> starts;
    bool holdStarts = false;
    bool listening = false;
};

} // namespace halvery::test

#pragma once

// The JSON-over-HTTP client of one session server. Every call of the
// server's API goes through request() (URL from path parts, sorted and
// percent-encoded query, JSON headers, bearer token) and perform() (send on a
// transport, check the status, turn failures into ServerError).
//
// Create clients with create() (a running call keeps its client alive). All
// calls run on the owner's thread; several may be in flight at once and
// finish in any order.

#include "net/OffThread.h"
#include "net/ServerError.h"
#include "net/api/PairingAPI.h"
#include "net/api/PeersAPI.h"
#include "net/api/SessionsAPI.h"
#include "net/api/WorkspaceAPI.h"
#include "net/http/HTTPTransport.h"

#include <QtCore/QObject>

#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class Clock;
class SecretStore;

class ServerClient : public std::enable_shared_from_this<ServerClient>,
                     public SessionsAPI,
                     public PairingAPI,
                     public PeersAPI,
                     public WorkspaceAPI,
                     public MentionAPI
{
public:
    enum class Method { Get, Post, Put, Delete };

    // The bearer token to send to a base URL, or nullopt; asked afresh for
    // every request.
    using TokenReader = std::function<QCoro::Task<std::optional<QString>>(QUrl)>;
    // Told, with the base URL, that the server answered 401.
    using UnauthorizedHook = std::function<void(QUrl)>;
    // Asked before every request whether requests (and so the token) may go
    // to this base URL at all.
    using TokenGate = std::function<QCoro::Task<bool>(QUrl)>;

    struct Hooks
    {
        TokenReader token;
        UnauthorizedHook onUnauthorized;
        TokenGate allowsToken;
    };

    // The default hooks: the token from the device-token store over
    // `secrets` (an empty token counts as none), 401s reported through
    // DeviceTokenEvents, and the local server's identity gate (other servers
    // are allowed at once).
    static Hooks defaultHooks(SecretStore &secrets);

    static std::shared_ptr<ServerClient> create(QUrl baseUrl, std::shared_ptr<HTTPTransport> transport,
        std::shared_ptr<HTTPTransport> compactTransport, Hooks hooks);
    // A direct client: DirectHTTPTransports with the two time limits.
    static std::shared_ptr<ServerClient> createDirect(
        QUrl baseUrl, qint64 requestTimeoutMs, qint64 compactTimeoutMs, Hooks hooks, Clock &clock);
    ~ServerClient() override;

    static constexpr qint64 kRequestTimeoutMs = 15'000;
    static constexpr qint64 kCompactTimeoutMs = 300'000;

    // The largest replies read, by the kind of call: JSON replies as large as
    // the live socket's largest frame (HTTPRequest's default, 16 MiB), calls
    // whose reply is ignored 1 MiB (only an error text is read), image and
    // board media bytes 64 MiB (the image cache's budget).
    static constexpr qint64 kIgnoredReplyLimit = 1024 * 1024;
    static constexpr qint64 kJSONReplyLimit = HTTPRequest::kDefaultMaximumReplySize;
    static constexpr qint64 kMediaReplyLimit = 64 * 1024 * 1024;
    // Replies from this size on are decoded on a worker thread.
    static constexpr qsizetype kOffThreadDecodeBytes = 128 * 1024;

    [[nodiscard]] const QUrl &baseUrl() const { return m_baseUrl; }
    [[nodiscard]] HTTPTransport &transport() const { return *m_transport; }
    [[nodiscard]] HTTPTransport &compactTransport() const { return *m_compactTransport; }

    // Builds a request: each path part becomes one percent-encoded path
    // component under the base URL; query keys in ascending order, values
    // percent-encoded except unreserved characters; "Accept" JSON; the bearer
    // token when there is one; a body gets "Content-Type" JSON. Throws
    // NetworkError(BadURL) when no URL can be formed.
    QCoro::Task<HTTPRequest> request(Method method, QStringList path, QMap<QString, QString> query = {},
        std::optional<QByteArray> body = std::nullopt);
    // Sends the request (on `transport`, default: the ordinary one) and
    // returns the body of a 2xx reply. Throws ServerError for another status,
    // an unreachable server, a reply broken in transit (unreadable) or one
    // over the request's size limit; CancelledError when cancelled (also
    // through the request's cancellation); NetworkError(CannotConnectToHost)
    // when the gate refuses; any other error of the transport unchanged.
    QCoro::Task<QByteArray> perform(HTTPRequest request, HTTPTransport *transport = nullptr);
    // As perform(), but returns the whole reply, also for the status
    // `alsoAccept` (used for 304 Not Modified).
    QCoro::Task<HTTPReply> performAccepting(HTTPRequest request, int alsoAccept, HTTPTransport *transport = nullptr);

    // The error for a failed reply: the body's "error" text (cut to
    // ServerError::kMaxMessageLength), or the standard phrase of the status.
    [[nodiscard]] static ServerError failure(const QByteArray &body, int status);
    // Percent-encodes a query value: everything but A-Z a-z 0-9 - . _ ~.
    [[nodiscard]] static QByteArray encodeQueryValue(const QString &value);
    [[nodiscard]] static QByteArray methodName(Method method);

    // ---- session endpoints
    QCoro::Task<QList<SessionInfo>> sessions() override;
    QCoro::Task<ConversationSearchResults> search(
        QString query, qint64 limit, std::shared_ptr<Cancellation> cancellation) override;
    QCoro::Task<SessionInfo> start(QString cwd, std::optional<QString> resume, std::optional<QString> model,
        std::optional<PermissionMode> permissionMode, std::optional<EffortLevel> effort, std::optional<QString> agent,
        std::optional<QString> id) override;
    QCoro::Task<SessionInfo> start(QString cwd, QString prompt, std::optional<QString> id) override;
    QCoro::Task<void> archive(QString id) override;
    QCoro::Task<void> unarchive(QString id) override;
    QCoro::Task<void> remove(QString id) override;
    QCoro::Task<qint64> deleteArchived() override;
    QCoro::Task<qint64> restore(QStringList ids) override;
    QCoro::Task<void> removeFolderFromSidebar(QString cwd) override;
    QCoro::Task<QByteArray> imageData(QString id) override;
    QCoro::Task<ChatFile> uploadFile(QString name, QByteArray data) override;
    QCoro::Task<BoardMediaFetch> media(QString path, std::optional<QString> version) override;
    QCoro::Task<QList<FolderEntry>> recentFolders() override;
    QCoro::Task<CommandRunState> startRun(QString sessionID, QString command) override;
    QCoro::Task<CommandRunState> stopRun(QString sessionID, QString runID) override;
    QCoro::Task<QList<RoutineRun>> routineRuns(QString id) override;
    QCoro::Task<QList<RoutineFile>> routineFiles(QString id) override;
    QCoro::Task<RoutineRun> runRoutine(QString id) override;
    QCoro::Task<RoutineInfo> setRoutineEnabled(QString id, bool enabled) override;

    // ---- pairing, device, peer and relay endpoints
    QCoro::Task<PairingGrant> pair(QString code, QString name, QString platform) override;
    QCoro::Task<PairingCode> pairingCode() override;
    QCoro::Task<RelayStatusInfo> relayStatus() override;
    QCoro::Task<RelayPairingOfferInfo> relayPairingOffer() override;
    QCoro::Task<QList<PairedDevice>> devices() override;
    QCoro::Task<TailscaleStatus> tailscale() override;
    QCoro::Task<void> removeDevice(QString id) override;
    QCoro::Task<SetupStatus> setupStatus();
    QCoro::Task<PeersView> peers() override;
    QCoro::Task<PeersView> setPeers(PeersPutBody body) override;
    QCoro::Task<QString> grantPeer(QString serverID, QString name) override;
    QCoro::Task<PeersView> refusePeer(QString serverID, QString name) override;

    // ---- workspace endpoints
    QCoro::Task<QList<FolderEntry>> folders(QString path, std::shared_ptr<Cancellation> cancellation) override;
    QCoro::Task<FolderEntry> resolveFolder(QString path) override;
    QCoro::Task<FolderLaunchInfo> folderLaunchInfo(QString path) override;
    QCoro::Task<void> saveFolderOptions(QString path, FolderOptions options) override;
    QCoro::Task<void> openFolder(QString path, QString editor) override;
    QCoro::Task<QList<PastSession>> pastSessions(QString path) override;
    QCoro::Task<QList<AgentEntry>> agents(QString path, std::shared_ptr<Cancellation> cancellation) override;
    QCoro::Task<QList<FolderFile>> folderFiles(
        QString path, QString query, std::shared_ptr<Cancellation> cancellation) override;
    QCoro::Task<QList<ChatItem>> workflowAgentChat(QString sessionID, QString taskId, QString agentId) override;
    QCoro::Task<CompactSummary> compactSummary(QString id, std::optional<QString> instructions) override;
    QCoro::Task<CompactContinuation> compactContinue(QString id, std::optional<QString> instructions) override;
    QCoro::Task<QString> compactModel() override;
    QCoro::Task<QString> saveCompactModel(QString model) override;
    QCoro::Task<ModelProxySetting> modelProxy() override;
    QCoro::Task<ModelProxySetting> saveModelProxy(ModelProxySetting setting) override;
    QCoro::Task<LaunchDefaultsSetting> launchDefaults() override;
    QCoro::Task<LaunchDefaultsSetting> saveLaunchDefaults(LaunchDefaultsSetting setting) override;

private:
    struct Passkey
    {
    };

    // The common endpoint pattern: build, send, decode the reply as Reply.
    template <typename Reply>
    QCoro::Task<Reply> call(Method method, QStringList path, QMap<QString, QString> query = {},
        std::optional<QByteArray> body = std::nullopt, HTTPTransport *transport = nullptr,
        std::shared_ptr<Cancellation> cancellation = nullptr)
    {
        const auto self = shared_from_this();
        HTTPRequest built = co_await request(method, std::move(path), std::move(query), std::move(body));
        built.cancellation = std::move(cancellation);
        const QString what = describe(built);
        QByteArray reply = co_await perform(std::move(built), transport);
        co_return co_await decodeReply<Reply>(std::move(reply), what);
    }
    // The same, returning one member of the reply record.
    template <typename Reply, typename Field>
    QCoro::Task<Field> callMember(Field Reply::*member, Method method, QStringList path,
        QMap<QString, QString> query = {}, std::optional<QByteArray> body = std::nullopt,
        HTTPTransport *transport = nullptr, std::shared_ptr<Cancellation> cancellation = nullptr)
    {
        const auto self = shared_from_this();
        HTTPRequest built = co_await request(method, std::move(path), std::move(query), std::move(body));
        built.cancellation = std::move(cancellation);
        const QString what = describe(built);
        QByteArray reply = co_await perform(std::move(built), transport);
        Reply decoded = co_await decodeReply<Reply>(std::move(reply), what);
        co_return std::move(decoded.*member);
    }

public:
    // A reply body as Reply: on a worker thread from kOffThreadDecodeBytes
    // on. A body that is not JSON at all (a proxy's page, a broken transfer)
    // is logged with `what` (the request) and fails with
    // ServerError::unreadableReply(), not the parser's text; JSON of the
    // wrong shape throws the record's DecodeError.
    template <typename Reply> static QCoro::Task<Reply> decodeReply(QByteArray body, QString what)
    {
        std::function<Reply()> decode = [body] { return wire::Codec<Reply>::decode(parseReply(body)); };
        std::exception_ptr failure;
        try {
            if (body.size() < kOffThreadDecodeBytes)
                co_return decode();
            OffThread<Reply> decoding(std::move(decode));
            co_return co_await decoding;
        } catch (const NotJSON &) {
            failure = std::current_exception();
        }
        throw unreadable(what, failure);
    }

private:
    // "GET /api/sessions", for log lines.
    [[nodiscard]] static QString describe(const HTTPRequest &request);
    // Logs why a reply could not be read; the error to throw for it.
    [[nodiscard]] static ServerError unreadable(const QString &what, const std::exception_ptr &error);
    // A reply body's JSON; throws NotJSON (with the parser's text) when it
    // is none.
    struct NotJSON
    {
        QString detail;
    };
    [[nodiscard]] static QJsonValue parseReply(const QByteArray &body);
    // The same for endpoints whose reply body is ignored.
    QCoro::Task<void> callIgnoringReply(Method method, QStringList path, std::optional<QByteArray> body = std::nullopt);

public:
    ServerClient(Passkey, QUrl baseUrl, std::shared_ptr<HTTPTransport> transport,
        std::shared_ptr<HTTPTransport> compactTransport, Hooks hooks);

private:
    QUrl m_baseUrl;
    std::shared_ptr<HTTPTransport> m_transport;
    std::shared_ptr<HTTPTransport> m_compactTransport;
    Hooks m_hooks;
};

// Failed requests of every client, for diagnostics (method, URL path without
// the query, status). One instance, on the GUI thread.
class RequestFailures : public QObject
{
    Q_OBJECT
public:
    static RequestFailures &instance();
    void capture(const QString &method, const QString &path, int status) { Q_EMIT failed(method, path, status); }

Q_SIGNALS:
    void failed(const QString &method, const QString &path, int status);

private:
    RequestFailures() = default;
};

} // namespace halvery

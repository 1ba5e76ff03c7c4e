// The session endpoints of ServerClient.

#include "net/api/ApiBodies.h"
#include "net/api/ServerClient.h"
#include "wire/session/StartBody.h"

namespace halvery {

using M = ServerClient::Method;

// Shared by the calls that return nothing. A failure thrown while the request is built or
// performed still reaches the caller through the task; only the content of a successful reply is
// dropped.
QCoro::Task<void> ServerClient::callIgnoringReply(Method method, QStringList path, std::optional<QByteArray> body)
{
    // Holds the client alive while the coroutine is suspended, since request() and perform() are
    // called on it after the caller may have let go. The client must therefore be owned by a
    // shared_ptr, or shared_from_this() throws.
    const auto self = shared_from_this();
    const QMap<QString, QString> noQuery;
    HTTPRequest built = co_await request(method, std::move(path), noQuery, std::move(body));
    // Has to be set before the next line moves the request away. It bounds how much is accepted of
    // a reply nobody reads.
    built.maximumReplySize = kIgnoredReplyLimit;
    co_await perform(std::move(built));
}

QCoro::Task<QList<SessionInfo>> ServerClient::sessions()
{
    return call<QList<SessionInfo>>(M::Get, { "api", "sessions" });
}

// Written out rather than passed to call() because a 404 must become an ordinary, empty result.
// Its steps are the usual ones: build the request, describe it, perform it, decode the reply.
QCoro::Task<ConversationSearchResults> ServerClient::search(
    QString query, qint64 limit, std::shared_ptr<Cancellation> cancellation)
{
    const auto self = shared_from_this();
    const QStringList path { "api", "search" };
    // The limit travels as decimal text: query "abc" with limit 20 gives the items q=abc and
    // limit=20.
    const QMap<QString, QString> items { { "q", query }, { "limit", QString::number(limit) } };
    try {
        HTTPRequest built = co_await request(M::Get, path, items);
        built.cancellation = std::move(cancellation);
        // Taken before perform() because the request is moved from on the next line; decodeReply
        // needs the text afterwards.
        const QString what = describe(built);
        QByteArray reply = co_await perform(std::move(built));
        co_return co_await decodeReply<ConversationSearchResults>(std::move(reply), what);
    } catch (const ServerError &error) {
        // Both conditions must hold for the error to be swallowed: an HTTP 404 falls through to
        // the empty result, while an HTTP 500 or a ServerError of another kind is rethrown
        // unchanged.
        if (error.kind() != ServerError::Kind::Http || error.status() != 404)
            throw;
    }
    ConversationSearchResults empty;
    // The empty result still names its query, so a caller can tell which search it answers.
    empty.query = query;
    co_return empty;
}

QCoro::Task<SessionInfo> ServerClient::start(QString cwd, std::optional<QString> resume, std::optional<QString> model,
    std::optional<PermissionMode> permissionMode, std::optional<EffortLevel> effort, std::optional<QString> agent,
    std::optional<QString> id)
{
    // No prompt is set here, so that field keeps its StartBody default. The optional arguments are
    // copied as they are, unset ones included.
    StartBody body;
    body.cwd = cwd;
    body.resume = resume;
    body.model = model;
    body.permissionMode = permissionMode;
    body.effort = effort;
    body.agent = agent;
    body.id = id;
    const QByteArray encoded = wire::encodeJson(body);
    return call<SessionInfo>(M::Post, { "api", "sessions" }, {}, encoded);
}

QCoro::Task<SessionInfo> ServerClient::start(QString cwd, QString prompt, std::optional<QString> id)
{
    // Fills only the folder, the prompt and the id; model, permission mode, effort, agent and
    // resume keep their StartBody defaults. Both overloads post to the same path, so the body
    // alone tells the two kinds of start apart.
    StartBody body;
    body.cwd = cwd;
    body.prompt = prompt;
    body.id = id;
    const QByteArray encoded = wire::encodeJson(body);
    return call<SessionInfo>(M::Post, { "api", "sessions" }, {}, encoded);
}

QCoro::Task<void> ServerClient::archive(QString id)
{
    return callIgnoringReply(M::Post, { "api", "sessions", id, "archive" });
}

QCoro::Task<void> ServerClient::unarchive(QString id)
{
    return callIgnoringReply(M::Post, { "api", "sessions", id, "unarchive" });
}

QCoro::Task<void> ServerClient::remove(QString id)
{
    return callIgnoringReply(M::Delete, { "api", "sessions", id });
}

QCoro::Task<qint64> ServerClient::deleteArchived()
{
    // The count is the one the server reports in the reply's removed field.
    return callMember(&api::ClearedBody::removed, M::Post, { "api", "sessions", "delete-archived" });
}

QCoro::Task<qint64> ServerClient::restore(QStringList ids)
{
    const QByteArray encoded = wire::encodeJson(api::RestoreBody { ids });
    // The number returned comes from the reply, not from the length of ids, so compare the two to
    // notice sessions that were not restored. An empty list is sent like any other.
    return callMember(&api::RestoredBody::restored, M::Post, { "api", "sessions", "restore" }, {}, encoded);
}

QCoro::Task<void> ServerClient::removeFolderFromSidebar(QString cwd)
{
    const QByteArray encoded = wire::encodeJson(api::RemoveFolderBody { cwd });
    // The body comes straight after the path here, because callIgnoringReply has no query
    // argument, unlike call() and callMember().
    return callIgnoringReply(M::Post, { "api", "sidebar", "remove-folder" }, encoded);
}

// Returns the reply's bytes undecoded, under the media size limit instead of the one the request
// was built with.
QCoro::Task<QByteArray> ServerClient::imageData(QString id)
{
    const auto self = shared_from_this();
    const QStringList path { "api", "images", id };
    HTTPRequest built = co_await request(M::Get, path);
    built.maximumReplySize = kMediaReplyLimit;
    co_return co_await perform(std::move(built));
}

QCoro::Task<ChatFile> ServerClient::uploadFile(QString name, QByteArray data)
{
    const auto self = shared_from_this();
    const QStringList path { "api", "uploads" };
    const QMap<QString, QString> query { { "name", name } };
    HTTPRequest built = co_await request(M::Post, path, query);
    // The file's bytes are the whole body, with no JSON or multipart wrapping, which is why the
    // name has to go in the query.
    built.body = data;
    built.setHeader("Content-Type", "application/octet-stream");
    const QString what = describe(built);
    QByteArray reply = co_await perform(std::move(built));
    co_return co_await decodeReply<ChatFile>(std::move(reply), what);
}

// A conditional fetch. With a version held by the caller, the server may answer 304 and send no
// file; without one, the request is unconditional and the file is expected. For example, a fetch
// that returned version "v7" can be repeated with "v7", and gives unchanged() as long as the
// server answers 304.
QCoro::Task<BoardMediaFetch> ServerClient::media(QString path, std::optional<QString> version)
{
    const auto self = shared_from_this();
    const QStringList parts { "api", "media" };
    const QMap<QString, QString> query { { "path", path } };
    HTTPRequest built = co_await request(M::Get, parts, query);
    // Always ask the server: no local cache answers for it.
    built.setHeader("Cache-Control", "no-cache");
    built.maximumReplySize = kMediaReplyLimit;
    if (version)
        built.setHeader("If-None-Match", version->toUtf8());
    // A 304 is a normal answer here, so it is named as accepted and comes back as a reply to be
    // told apart below.
    const HTTPReply reply = co_await performAccepting(std::move(built), 304);
    if (reply.response.status == 304)
        co_return BoardMediaFetch::unchanged();
    // A reply without an ETag gives a result with no version; passing that on to the next fetch
    // makes it unconditional again.
    const std::optional<QByteArray> etag = reply.response.header("ETag");
    co_return BoardMediaFetch::fetched(
        reply.data, etag ? std::optional<QString>(QString::fromUtf8(*etag)) : std::nullopt);
}

QCoro::Task<QList<FolderEntry>> ServerClient::recentFolders()
{
    return call<QList<FolderEntry>>(M::Get, { "api", "folders", "recent" });
}

QCoro::Task<CommandRunState> ServerClient::startRun(QString sessionID, QString command)
{
    const QByteArray encoded = wire::encodeJson(api::RunBody { command });
    return call<CommandRunState>(M::Post, { "api", "sessions", sessionID, "runs" }, {}, encoded);
}

QCoro::Task<CommandRunState> ServerClient::stopRun(QString sessionID, QString runID)
{
    // The run is addressed beneath its session, so both ids are needed; the state returned is the
    // one in the reply to the stop request.
    return call<CommandRunState>(M::Post, { "api", "sessions", sessionID, "runs", runID, "stop" });
}

QCoro::Task<QList<RoutineRun>> ServerClient::routineRuns(QString id)
{
    return callMember(&api::RoutineRunsBody::runs, M::Get, { "api", "routines", id, "runs" });
}

QCoro::Task<QList<RoutineFile>> ServerClient::routineFiles(QString id)
{
    return callMember(&RoutineFilesBody::files, M::Get, { "api", "routines", id, "files" });
}

QCoro::Task<RoutineRun> ServerClient::runRoutine(QString id)
{
    return callMember(&api::RoutineRunBody::run, M::Post, { "api", "routines", id, "run" });
}

QCoro::Task<RoutineInfo> ServerClient::setRoutineEnabled(QString id, bool enabled)
{
    const QByteArray encoded = wire::encodeJson(api::RoutineEnabledBody { enabled });
    // The PUT goes to the routine itself with the enabled flag as its body, and the routine is
    // unwrapped from the reply.
    return callMember(&api::RoutineInfoBody::routine, M::Put, { "api", "routines", id }, {}, encoded);
}

} // namespace halvery

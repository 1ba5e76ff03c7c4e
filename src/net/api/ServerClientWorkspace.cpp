// The workspace endpoints of ServerClient.

#include "net/api/ApiBodies.h"
#include "net/api/ServerClient.h"
#include "net/NetworkError.h"

namespace halvery {

using M = ServerClient::Method;

QCoro::Task<QList<FolderEntry>> ServerClient::folders(QString path, std::shared_ptr<Cancellation> cancellation)
{
    // The arguments after the query are positional: no body, no transport of its own (nullptr),
    // then the cancellation. The two placeholders are needed to reach the last one.
    return call<QList<FolderEntry>>(
        M::Get, { "api", "folders" }, { { "path", path } }, std::nullopt, nullptr, std::move(cancellation));
}

QCoro::Task<FolderEntry> ServerClient::resolveFolder(QString path)
{
    return call<FolderEntry>(M::Get, { "api", "folders", "resolve" }, { { "path", path } });
}

QCoro::Task<FolderLaunchInfo> ServerClient::folderLaunchInfo(QString path)
{
    return call<FolderLaunchInfo>(M::Get, { "api", "folders", "options" }, { { "path", path } });
}

QCoro::Task<void> ServerClient::saveFolderOptions(QString path, FolderOptions options)
{
    const QByteArray encoded = wire::encodeJson(api::SaveOptionsBody { path, options });
    // Uses the same path as folderLaunchInfo, but the folder is named inside the body here and in
    // the query there.
    return callIgnoringReply(M::Put, { "api", "folders", "options" }, encoded);
}

QCoro::Task<void> ServerClient::openFolder(QString path, QString editor)
{
    const QByteArray encoded = wire::encodeJson(api::OpenFolderBody { path, editor });
    return callIgnoringReply(M::Post, { "api", "folders", "open" }, encoded);
}

QCoro::Task<QList<PastSession>> ServerClient::pastSessions(QString path)
{
    return call<QList<PastSession>>(M::Get, { "api", "folders", "sessions" }, { { "path", path } });
}

QCoro::Task<QList<AgentEntry>> ServerClient::agents(QString path, std::shared_ptr<Cancellation> cancellation)
{
    return call<QList<AgentEntry>>(
        M::Get, { "api", "folders", "agents" }, { { "path", path } }, std::nullopt, nullptr, std::move(cancellation));
}

QCoro::Task<QList<FolderFile>> ServerClient::folderFiles(
    QString path, QString query, std::shared_ptr<Cancellation> cancellation)
{
    // The query text is sent along with the folder, so the matching is left to the server; the
    // files list is then taken out of the decoded reply.
    return callMember(&FolderFileList::files, M::Get, { "api", "folders", "files" },
        { { "path", path }, { "query", query } }, std::nullopt, nullptr, std::move(cancellation));
}

namespace {

// An id that stands for itself as one path segment: an empty, "." or ".." id
// would name another path once the URL is resolved.
bool isOwnSegment(const QString &id)
{
    // Only exact matches are refused: "..." and "a.b" pass.
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..");
}

// Turns a refused id into a task that fails. workflowAgentChat is not a coroutine, so a throw
// written there would escape from the call itself; thrown in here, it is kept in the task and
// surfaces when the caller awaits it, like the failure of a request.
QCoro::Task<QList<ChatItem>> refusedPath(QString id)
{
    throw NetworkError::invalidID(id);
    // Never reached, but it must stay: the co_return is what makes this function a coroutine, and
    // without it the throw would leave the function directly.
    co_return {};
}

} // namespace

QCoro::Task<QList<ChatItem>> ServerClient::workflowAgentChat(QString sessionID, QString taskId, QString agentId)
{
    // Nothing is sent for an id that is not its own path segment.
    for (const QString *id : { &sessionID, &taskId, &agentId }) {
        // The ids are checked in path order and the first bad one is reported: with taskId ".."
        // and an empty agentId, the error names "..".
        if (!isOwnSegment(*id))
            return refusedPath(*id);
    }
    return callMember(&api::WorkflowAgentChatBody::items, M::Get,
        { "api", "sessions", sessionID, "workflows", taskId, "agents", agentId, "chat" });
}

QCoro::Task<CompactSummary> ServerClient::compactSummary(QString id, std::optional<QString> instructions)
{
    const QByteArray encoded = wire::encodeJson(api::CompactAskBody { instructions });
    // Compaction requests go over a transport of their own, passed as the argument after the body.
    // It is a borrowed pointer; m_compactTransport keeps the ownership.
    return call<CompactSummary>(
        M::Post, { "api", "sessions", id, "compact-summary" }, {}, encoded, m_compactTransport.get());
}

QCoro::Task<CompactContinuation> ServerClient::compactContinue(QString id, std::optional<QString> instructions)
{
    const QByteArray encoded = wire::encodeJson(api::CompactAskBody { instructions });
    // Takes the same body and the same transport as compactSummary; the path and the type of the
    // reply differ.
    return call<CompactContinuation>(
        M::Post, { "api", "sessions", id, "compact-continue" }, {}, encoded, m_compactTransport.get());
}

QCoro::Task<QString> ServerClient::compactModel()
{
    return callMember(&CompactModelSetting::model, M::Get, { "api", "compact-model" });
}

QCoro::Task<QString> ServerClient::saveCompactModel(QString model)
{
    const QByteArray encoded = wire::encodeJson(CompactModelSetting { model });
    // One record serves as both body and reply, so the model returned is the one the server
    // answered with, which a caller should prefer to the one it passed in.
    return callMember(&CompactModelSetting::model, M::Put, { "api", "compact-model" }, {}, encoded);
}

QCoro::Task<ModelProxySetting> ServerClient::modelProxy()
{
    return call<ModelProxySetting>(M::Get, { "api", "model-proxy" });
}

QCoro::Task<ModelProxySetting> ServerClient::saveModelProxy(ModelProxySetting setting)
{
    const QByteArray encoded = wire::encodeJson(setting);
    // As with the compact model, the setting returned is decoded from the reply and is not an echo
    // of the argument.
    return call<ModelProxySetting>(M::Put, { "api", "model-proxy" }, {}, encoded);
}

QCoro::Task<LaunchDefaultsSetting> ServerClient::launchDefaults()
{
    return call<LaunchDefaultsSetting>(M::Get, { "api", "launch-defaults" });
}

QCoro::Task<LaunchDefaultsSetting> ServerClient::saveLaunchDefaults(LaunchDefaultsSetting setting)
{
    const QByteArray encoded = wire::encodeJson(setting);
    return call<LaunchDefaultsSetting>(M::Put, { "api", "launch-defaults" }, {}, encoded);
}

} // namespace halvery

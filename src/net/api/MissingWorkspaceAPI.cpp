/*
 * Answers the workspace calls defined here with a 404 ServerError that says which feature is not
 * available. Each method hands a fixed text to missing(), which throws, so arguments are ignored
 * and no request is made. Because the bodies are coroutines, the error is stored in the returned
 * task and reaches the caller when it awaits that task, as a failed HTTP call would. No state is
 * kept and the calls may come in any order.
 */
#include "net/ServerError.h"
#include "net/api/WorkspaceAPI.h"

namespace halvery {

namespace {
// Being noreturn tells the compiler that the co_return after each call is not reached. The texts
// are read as Latin-1, so keep them within that character set.
[[noreturn]] void missing(const char *message)
{
    throw ServerError::http(404, QString::fromLatin1(message));
}
// Texts used by two methods each; those used once stand in their method.
constexpr const char *kFolders = "Folder browsing is not available";
constexpr const char *kOptions = "Folder options are not available";
constexpr const char *kCompact = "Compact summaries are not available";
constexpr const char *kCompactModel = "Compact model settings are not available";
constexpr const char *kProxy = "Model proxy settings are not available";
constexpr const char *kDefaults = "Launch defaults are not available";
} // namespace

QCoro::Task<QList<FolderEntry>> MissingWorkspaceAPI::folders(QString, std::shared_ptr<Cancellation>)
{
    missing(kFolders);
    // Never reached, but the co_return keyword is what makes this function a coroutine. Without
    // one, missing() would throw straight out of the call instead of through the task. The same
    // holds for the methods below.
    co_return {};
}
QCoro::Task<FolderEntry> MissingWorkspaceAPI::resolveFolder(QString)
{
    missing(kFolders);
    co_return {};
}
QCoro::Task<FolderLaunchInfo> MissingWorkspaceAPI::folderLaunchInfo(QString)
{
    missing(kOptions);
    co_return {};
}
QCoro::Task<void> MissingWorkspaceAPI::saveFolderOptions(QString, FolderOptions)
{
    missing(kOptions);
    // A task without a value needs the bare form for the same reason.
    co_return;
}
QCoro::Task<void> MissingWorkspaceAPI::openFolder(QString, QString)
{
    missing("Opening folders is not available");
    co_return;
}
QCoro::Task<QList<PastSession>> MissingWorkspaceAPI::pastSessions(QString)
{
    missing("Past sessions are not available");
    co_return {};
}
QCoro::Task<QList<AgentEntry>> MissingWorkspaceAPI::agents(QString, std::shared_ptr<Cancellation>)
{
    missing("Agents are not available");
    co_return {};
}
QCoro::Task<QList<ChatItem>> MissingWorkspaceAPI::workflowAgentChat(QString, QString, QString)
{
    missing("Workflow transcripts are not available");
    co_return {};
}
QCoro::Task<CompactSummary> MissingWorkspaceAPI::compactSummary(QString, std::optional<QString>)
{
    missing(kCompact);
    co_return {};
}
QCoro::Task<CompactContinuation> MissingWorkspaceAPI::compactContinue(QString, std::optional<QString>)
{
    missing(kCompact);
    co_return {};
}
QCoro::Task<QString> MissingWorkspaceAPI::compactModel()
{
    missing(kCompactModel);
    co_return {};
}
QCoro::Task<QString> MissingWorkspaceAPI::saveCompactModel(QString)
{
    missing(kCompactModel);
    co_return {};
}
QCoro::Task<ModelProxySetting> MissingWorkspaceAPI::modelProxy()
{
    missing(kProxy);
    co_return {};
}
QCoro::Task<ModelProxySetting> MissingWorkspaceAPI::saveModelProxy(ModelProxySetting)
{
    missing(kProxy);
    co_return {};
}
QCoro::Task<LaunchDefaultsSetting> MissingWorkspaceAPI::launchDefaults()
{
    missing(kDefaults);
    co_return {};
}
QCoro::Task<LaunchDefaultsSetting> MissingWorkspaceAPI::saveLaunchDefaults(LaunchDefaultsSetting)
{
    missing(kDefaults);
    co_return {};
}

} // namespace halvery

#pragma once

// The demo stack's stand-in for a server's HTTP API: the session calls and
// the folder calls, answered at once from sample data in memory or in the
// fixture folder. Calls that change a server change the demo's server
// (DemoServer), which tells the app as a server would; a call about a
// session or routine the demo does not have fails with 404, as it would on a
// server. No call touches the network. A value: copies share one record of
// calls and one demo server.

#include "net/api/SessionsAPI.h"
#include "net/api/WorkspaceAPI.h"
#include "store/demo/DemoServer.h"
#include "store/demo/FixtureWorkspaceCalls.h"

#include <QtCore/QHash>

#include <memory>
#include <optional>

namespace halvery {

class FixtureSessionsAPI final : public SessionsAPI, public WorkspaceAPI
{
public:
    static inline const QString kImageFileName = QStringLiteral("fixture-mode-image.png");
    static inline const QString kHome = QStringLiteral("/Users/fixture");

    static const QList<FolderEntry> &rootFolders();
    static const QList<FolderEntry> &codeFolders();
    static const QList<AgentEntry> &fixtureAgents();
    static const FolderOptions &fixtureOptions();

    // Over a demo server of its own that lists `fixtureSessions`.
    FixtureSessionsAPI(QList<SessionInfo> fixtureSessions, std::optional<QString> directory,
        std::shared_ptr<FixtureWorkspaceCalls> calls = std::make_shared<FixtureWorkspaceCalls>());
    // Over the demo server `server`, shared with the demo's message source.
    FixtureSessionsAPI(std::optional<QString> directory, std::shared_ptr<DemoServer> server,
        std::shared_ptr<FixtureWorkspaceCalls> calls = std::make_shared<FixtureWorkspaceCalls>());

    [[nodiscard]] const QList<SessionInfo> &fixtureSessions() const { return m_server->sessions(); }
    [[nodiscard]] DemoServer &server() const { return *m_server; }
    [[nodiscard]] const std::optional<QString> &directory() const { return m_directory; }
    [[nodiscard]] FixtureWorkspaceCalls &calls() const { return *m_calls; }
    // An image sent in a prompt, served by its id from then on.
    void keepImage(const QString &id, const QByteArray &bytes) { m_keptImages.insert(id, bytes); }

    // SessionsAPI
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

    // WorkspaceAPI
    QCoro::Task<QList<FolderEntry>> folders(QString path, std::shared_ptr<Cancellation> cancellation) override;
    QCoro::Task<FolderEntry> resolveFolder(QString path) override;
    QCoro::Task<FolderLaunchInfo> folderLaunchInfo(QString path) override;
    QCoro::Task<void> saveFolderOptions(QString path, FolderOptions options) override;
    QCoro::Task<void> openFolder(QString path, QString editor) override;
    QCoro::Task<QList<PastSession>> pastSessions(QString path) override;
    QCoro::Task<QList<AgentEntry>> agents(QString path, std::shared_ptr<Cancellation> cancellation) override;
    QCoro::Task<QList<ChatItem>> workflowAgentChat(QString sessionID, QString taskId, QString agentId) override;
    QCoro::Task<CompactSummary> compactSummary(QString id, std::optional<QString> instructions) override;
    QCoro::Task<CompactContinuation> compactContinue(QString id, std::optional<QString> instructions) override;
    QCoro::Task<QString> compactModel() override;
    QCoro::Task<QString> saveCompactModel(QString model) override;
    QCoro::Task<ModelProxySetting> modelProxy() override;
    QCoro::Task<ModelProxySetting> saveModelProxy(ModelProxySetting setting) override;
    QCoro::Task<LaunchDefaultsSetting> launchDefaults() override;
    QCoro::Task<LaunchDefaultsSetting> saveLaunchDefaults(LaunchDefaultsSetting setting) override;

    // The routine's runs: those run from the demo and those made from the
    // sample sessions it started, newest first.
    [[nodiscard]] QList<RoutineRun> runsOf(const QString &routineID) const;
    // The folder entry of a path ("~" stands for the sample home); nothing
    // when the samples have none.
    [[nodiscard]] static std::optional<FolderEntry> sampleFolder(QString path);

private:
    std::shared_ptr<DemoServer> m_server;
    std::optional<QString> m_directory;
    QHash<QString, QByteArray> m_keptImages;
    qint64 m_runCount = 0;
    QHash<QString, CommandRunState> m_runs; // by id: the runs started from the board
    std::shared_ptr<FixtureWorkspaceCalls> m_calls;
};

} // namespace halvery

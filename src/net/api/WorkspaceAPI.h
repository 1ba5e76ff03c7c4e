#pragma once

// The folder-level calls of a server's HTTP API (folders, launch options,
// past sessions, agents, server-wide settings, compaction, workflow
// transcripts), and the lookups behind mentions in the composer.

#include "net/api/ApiRecords.h"
#include "wire/chat/ChatItem.h"
#include "wire/server/AgentEntry.h"
#include "wire/server/FolderEntry.h"
#include "wire/server/FolderOptions.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace halvery {

class Cancellation;

// A call given a cancellation stops when it is cancelled (its request is
// aborted, a relayed one resets its stream) and throws CancelledError.
class WorkspaceAPI
{
public:
    virtual ~WorkspaceAPI() = default;

    virtual QCoro::Task<QList<FolderEntry>> folders(QString path, std::shared_ptr<Cancellation> cancellation) = 0;
    virtual QCoro::Task<FolderEntry> resolveFolder(QString path) = 0;
    virtual QCoro::Task<FolderLaunchInfo> folderLaunchInfo(QString path) = 0;
    virtual QCoro::Task<void> saveFolderOptions(QString path, FolderOptions options) = 0;
    virtual QCoro::Task<void> openFolder(QString path, QString editor) = 0;
    virtual QCoro::Task<QList<PastSession>> pastSessions(QString path) = 0;
    virtual QCoro::Task<QList<AgentEntry>> agents(QString path, std::shared_ptr<Cancellation> cancellation) = 0;
    virtual QCoro::Task<QList<ChatItem>> workflowAgentChat(QString sessionID, QString taskId, QString agentId) = 0;
    virtual QCoro::Task<CompactSummary> compactSummary(QString id, std::optional<QString> instructions) = 0;
    virtual QCoro::Task<CompactContinuation> compactContinue(QString id, std::optional<QString> instructions) = 0;
    virtual QCoro::Task<QString> compactModel() = 0;
    virtual QCoro::Task<QString> saveCompactModel(QString model) = 0;
    virtual QCoro::Task<ModelProxySetting> modelProxy() = 0;
    virtual QCoro::Task<ModelProxySetting> saveModelProxy(ModelProxySetting setting) = 0;
    virtual QCoro::Task<LaunchDefaultsSetting> launchDefaults() = 0;
    virtual QCoro::Task<LaunchDefaultsSetting> saveLaunchDefaults(LaunchDefaultsSetting setting) = 0;
};

class MentionAPI
{
public:
    virtual ~MentionAPI() = default;

    virtual QCoro::Task<QList<FolderFile>> folderFiles(
        QString path, QString query, std::shared_ptr<Cancellation> cancellation)
        = 0;
    virtual QCoro::Task<QList<AgentEntry>> agents(QString path, std::shared_ptr<Cancellation> cancellation) = 0;
    virtual QCoro::Task<QList<PastSession>> pastSessions(QString path) = 0;
};

// Stands in when a store's API has no workspace calls: every call fails at
// once with ServerError 404 saying the feature is not available.
class MissingWorkspaceAPI final : public WorkspaceAPI
{
public:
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
};

} // namespace halvery

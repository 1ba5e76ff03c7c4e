#pragma once

// The session-level calls of a server's HTTP API, as the store and the
// session views use them. ServerClient implements it against a server; the
// demo stack with sample data. Every call throws on failure.

#include "wire/chat/ChatFile.h"
#include "wire/board/CommandRunState.h"
#include "wire/session/ConversationSearchResults.h"
#include "wire/server/RoutineInfo.h"
#include "wire/server/RoutineRun.h"
#include "wire/session/SessionInfo.h"
#include "wire/server/FolderEntry.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace halvery {

class Cancellation;

// The answer of a conditional board-media fetch.
struct BoardMediaFetch
{
    bool notModified = false; // 304: the version the caller holds is current
    QByteArray data; // the file, when fetched
    std::optional<QString> version; // the reply's ETag, when fetched

    static BoardMediaFetch fetched(QByteArray bytes, std::optional<QString> etag)
    {
        return { false, std::move(bytes), std::move(etag) };
    }
    static BoardMediaFetch unchanged() { return { true, {}, std::nullopt }; }
    bool operator==(const BoardMediaFetch &) const = default;
};

class SessionsAPI
{
public:
    virtual ~SessionsAPI() = default;

    virtual QCoro::Task<QList<SessionInfo>> sessions() = 0;
    // A 404 gives an empty result for the query. A caller whose answer is no
    // longer wanted cancels `cancellation`: the request stops at once (a
    // relayed one resets its stream) and the call throws CancelledError.
    virtual QCoro::Task<ConversationSearchResults> search(
        QString query, qint64 limit, std::shared_ptr<Cancellation> cancellation)
        = 0;
    virtual QCoro::Task<SessionInfo> start(QString cwd, std::optional<QString> resume, std::optional<QString> model,
        std::optional<PermissionMode> permissionMode, std::optional<EffortLevel> effort, std::optional<QString> agent,
        std::optional<QString> id)
        = 0;
    virtual QCoro::Task<SessionInfo> start(QString cwd, QString prompt, std::optional<QString> id) = 0;
    virtual QCoro::Task<void> archive(QString id) = 0;
    virtual QCoro::Task<void> unarchive(QString id) = 0;
    virtual QCoro::Task<void> remove(QString id) = 0;
    virtual QCoro::Task<qint64> deleteArchived() = 0;
    virtual QCoro::Task<qint64> restore(QStringList ids) = 0;
    virtual QCoro::Task<void> removeFolderFromSidebar(QString cwd) = 0;
    virtual QCoro::Task<QByteArray> imageData(QString id) = 0;
    virtual QCoro::Task<ChatFile> uploadFile(QString name, QByteArray data) = 0;
    virtual QCoro::Task<BoardMediaFetch> media(QString path, std::optional<QString> version) = 0;
    virtual QCoro::Task<QList<FolderEntry>> recentFolders() = 0;
    virtual QCoro::Task<CommandRunState> startRun(QString sessionID, QString command) = 0;
    virtual QCoro::Task<CommandRunState> stopRun(QString sessionID, QString runID) = 0;
    virtual QCoro::Task<QList<RoutineRun>> routineRuns(QString id) = 0;
    virtual QCoro::Task<QList<RoutineFile>> routineFiles(QString id) = 0;
    virtual QCoro::Task<RoutineRun> runRoutine(QString id) = 0;
    virtual QCoro::Task<RoutineInfo> setRoutineEnabled(QString id, bool enabled) = 0;
};

} // namespace halvery

#pragma once

// A stand-in for the server's session calls in the store tests: uploads and
// image fetches answer after a delay on the test's virtual clock, with the
// records or failures the test sets. Every other call fails.

#include "net/Clock.h"
#include "net/NetworkError.h"
#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"

#include <QtCore/QHash>

namespace halvery::test {

class FakeSessionsAPI final : public SessionsAPI
{
public:
    Clock *clock = nullptr; // set before the first call

    qint64 delayMs = 100;
    // Uploads by file name: the record made, or a failure (none: a record "f-<name>").
    QHash<QString, std::exception_ptr> uploadFailures;
    QHash<QString, QByteArray> images; // by image id; a missing id fails with 404
    QStringList uploads;
    QStringList imageFetches;

    QCoro::Task<ChatFile> uploadFile(QString name, QByteArray data) override
    {
        uploads.append(name);
        co_await sleep(*clock, delayMs);
        if (const auto failure = uploadFailures.value(name))
            std::rethrow_exception(failure);
        co_return ChatFile { QStringLiteral("f-") + name, name, qint64(data.size()) };
    }
    QCoro::Task<QByteArray> imageData(QString id) override
    {
        imageFetches.append(id);
        co_await sleep(*clock, delayMs);
        if (!images.contains(id))
            throw ServerError::http(404, QStringLiteral("no such image"));
        co_return images.value(id);
    }

    // The session list; a failure when none is set.
    std::optional<QList<SessionInfo>> sessionList;
    int sessionCalls = 0;
    QCoro::Task<QList<SessionInfo>> sessions() override
    {
        ++sessionCalls;
        co_await sleep(*clock, delayMs);
        if (!sessionList)
            throw ServerError::http(500, QStringLiteral("down"));
        co_return *sessionList;
    }
    QCoro::Task<ConversationSearchResults> search(QString, qint64, std::shared_ptr<Cancellation>) override
    {
        throw unsupported();
    }
    QCoro::Task<SessionInfo> start(QString, std::optional<QString>, std::optional<QString>,
        std::optional<PermissionMode>, std::optional<EffortLevel>, std::optional<QString>,
        std::optional<QString>) override
    {
        throw unsupported();
    }
    QCoro::Task<SessionInfo> start(QString, QString, std::optional<QString>) override { throw unsupported(); }
    QCoro::Task<void> archive(QString) override { throw unsupported(); }
    QCoro::Task<void> unarchive(QString) override { throw unsupported(); }
    QCoro::Task<void> remove(QString) override { throw unsupported(); }
    QCoro::Task<qint64> deleteArchived() override { throw unsupported(); }
    QCoro::Task<qint64> restore(QStringList) override { throw unsupported(); }
    QCoro::Task<void> removeFolderFromSidebar(QString) override { throw unsupported(); }
    // Board media by path: the answer, or a failure; a missing path fails with 404.
    QHash<QString, BoardMediaFetch> mediaAnswers;
    QHash<QString, std::exception_ptr> mediaFailures;
    QList<std::pair<QString, std::optional<QString>>> mediaFetches; // path and version sent
    QCoro::Task<BoardMediaFetch> media(QString path, std::optional<QString> version) override
    {
        mediaFetches.append({ path, version });
        co_await sleep(*clock, delayMs);
        if (const auto failure = mediaFailures.value(path))
            std::rethrow_exception(failure);
        if (!mediaAnswers.contains(path))
            throw ServerError::http(404, QStringLiteral("no such file"));
        co_return mediaAnswers.value(path);
    }
    QCoro::Task<QList<FolderEntry>> recentFolders() override { throw unsupported(); }
    // Board command runs: each answers after the delay with the run set for
    // its command (a 500 when none is set), or the failure set.
    QHash<QString, CommandRunState> runReplies;
    std::exception_ptr runFailure;
    std::exception_ptr stopFailure;
    QStringList runStarts; // commands
    QStringList runStops; // run ids
    QCoro::Task<CommandRunState> startRun(QString, QString command) override
    {
        runStarts.append(command);
        co_await sleep(*clock, delayMs);
        if (runFailure)
            std::rethrow_exception(runFailure);
        if (!runReplies.contains(command))
            throw ServerError::http(500, QStringLiteral("no run"));
        co_return runReplies.value(command);
    }
    QCoro::Task<CommandRunState> stopRun(QString, QString runID) override
    {
        runStops.append(runID);
        co_await sleep(*clock, delayMs);
        if (stopFailure)
            std::rethrow_exception(stopFailure);
        co_return CommandRunState {};
    }
    QCoro::Task<QList<RoutineRun>> routineRuns(QString) override { throw unsupported(); }
    QCoro::Task<QList<RoutineFile>> routineFiles(QString) override { throw unsupported(); }
    QCoro::Task<RoutineRun> runRoutine(QString) override { throw unsupported(); }
    QCoro::Task<RoutineInfo> setRoutineEnabled(QString, bool) override { throw unsupported(); }

private:
    static ServerError unsupported() { return ServerError::http(501, QStringLiteral("not in this test")); }
};

} // namespace halvery::test

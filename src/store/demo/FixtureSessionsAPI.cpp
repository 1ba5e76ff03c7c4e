/*
 * Answers the app's session and workspace calls from three places: the shared DemoServer for
 * sessions, routines and the board, this object's own tables for command runs and kept images, and
 * fixed sample values for the rest. Each call that returns a task is a coroutine that awaits
 * nothing, so its result or its error is ready as soon as it is called. Errors thrown in a
 * coroutine are held in the task and reach the caller when it awaits. Runs and kept images belong
 * to the one object, so a call that follows up on them must go to the object that recorded them.
 */
#include "store/demo/FixtureSessionsAPI.h"

#include "net/ServerError.h"
#include "store/demo/FixtureMessageSource.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>
#include <stdexcept>

namespace halvery {

namespace {

// Never returns, so callers may use a value right after the check that led here, as stopRun does
// with its iterator.
[[noreturn]] void fail(int status, const char *message)
{
    throw ServerError::http(status, QString::fromLatin1(message));
}

// Builds a plain reply of an agent. For agent "a1" and n = 2 the id is "fixture-agent-a1-2", so n
// must differ between the replies of one chat.
ChatItem agentItem(const QString &agentId, int n, double at, const QString &text)
{
    ChatItem item;
    item.id = QStringLiteral("fixture-agent-") + agentId + QStringLiteral("-") + QString::number(n);
    item.at = at;
    item.kind = ChatItemKind::claude;
    item.text = text;
    return item;
}

// Builds a tool call that is already finished, with its result 100 ms after the call. The "-tool-"
// in the id keeps tool call 1 apart from reply 1 of the same agent, as the two are numbered
// separately.
ChatItem agentTool(
    const QString &agentId, int n, double at, const QString &name, const QString &input, const QString &result)
{
    ChatItem item;
    item.id = QStringLiteral("fixture-agent-") + agentId + QStringLiteral("-tool-") + QString::number(n);
    item.at = at;
    item.kind = ChatItemKind::tool;
    item.text = name;
    ToolCall call;
    call.useId = QStringLiteral("toolu_fixture_") + agentId + QStringLiteral("_") + QString::number(n);
    call.name = name;
    call.input = input;
    call.result = result;
    call.resultAt = at + 100;
    item.tool = call;
    return item;
}

} // namespace

const QList<FolderEntry> &FixtureSessionsAPI::rootFolders()
{
    static const QList<FolderEntry> folders {
        { QStringLiteral("/Users/fixture/code"), QStringLiteral("code"), false },
        { QStringLiteral("/Users/fixture/Documents"), QStringLiteral("Documents"), false },
    };
    return folders;
}

// The children of the first root folder. Their paths must stay below "/Users/fixture/code", the
// one path for which folders() returns this list.
const QList<FolderEntry> &FixtureSessionsAPI::codeFolders()
{
    static const QList<FolderEntry> folders {
        { QStringLiteral("/Users/fixture/code/demo-app"), QStringLiteral("demo-app"), true },
        { QStringLiteral("/Users/fixture/code/board-notes"), QStringLiteral("board-notes"), true },
    };
    return folders;
}

const QList<AgentEntry> &FixtureSessionsAPI::fixtureAgents()
{
    // An agent from a plugin carries the plugin's name twice: before the colon in its own name and
    // in the last field. The others leave that field empty.
    static const QList<AgentEntry> agents {
        { QStringLiteral("reviewer"), QStringLiteral("Reviews the change and reports findings."), AgentSource::project,
            std::nullopt },
        { QStringLiteral("planner"), QStringLiteral("Writes a plan before any edit."), AgentSource::user,
            std::nullopt },
        { QStringLiteral("plinthkit:quick-commit"), QStringLiteral("Commits the change by path, one commit per task."),
            AgentSource::privatePlugin, QStringLiteral("plinthkit") },
        { QStringLiteral("plinthguard:scan"), QStringLiteral("Checks the change against the security rules register."),
            AgentSource::plugin, QStringLiteral("plinthguard") },
        { QStringLiteral("loomcard:copy"), QStringLiteral("Turns a board passage into a copy box for another session."),
            AgentSource::plugin, QStringLiteral("loomcard") },
        { QStringLiteral("general-purpose"),
            QStringLiteral("Researches a question across files and reports what it found."), AgentSource::builtIn,
            std::nullopt },
    };
    return agents;
}

const FolderOptions &FixtureSessionsAPI::fixtureOptions()
{
    // Built once, on first use. Fields other than the model and the permission mode keep their
    // defaults.
    static const FolderOptions options = [] {
        FolderOptions o;
        o.model = QStringLiteral("opus");
        o.permissionMode = PermissionMode::default_;
        return o;
    }();
    return options;
}

// The directory is copied, not moved, because two arguments of the delegated call use it and their
// order of evaluation is not fixed.
FixtureSessionsAPI::FixtureSessionsAPI(
    QList<SessionInfo> fixtureSessions, std::optional<QString> directory, std::shared_ptr<FixtureWorkspaceCalls> calls)
    : FixtureSessionsAPI(
        directory, std::make_shared<DemoServer>(std::move(fixtureSessions), directory), std::move(calls))
{
}

// Replaces a null server with an empty one and a null record with a new one, so m_server and
// m_calls are never null and the accessors can dereference them. Members are initialised in the
// order the class declares them: m_server comes before m_directory, so the fallback server still
// reads the directory before it is moved away. Swapping the two declarations would break that.
FixtureSessionsAPI::FixtureSessionsAPI(
    std::optional<QString> directory, std::shared_ptr<DemoServer> server, std::shared_ptr<FixtureWorkspaceCalls> calls)
    : m_server(server ? std::move(server) : std::make_shared<DemoServer>(QList<SessionInfo> {}, directory))
    , m_directory(std::move(directory))
    , m_calls(calls ? std::move(calls) : std::make_shared<FixtureWorkspaceCalls>())
{
}

// ------------------------------------------------------------------ sessions

QCoro::Task<QList<SessionInfo>> FixtureSessionsAPI::sessions()
{
    // A copy: returning the member itself would move it out of the server.
    co_return QList<SessionInfo>(m_server->sessions());
}

// The cancellation is ignored: the search is over before a caller could cancel it.
QCoro::Task<ConversationSearchResults> FixtureSessionsAPI::search(
    QString query, qint64 limit, std::shared_ptr<Cancellation>)
{
    co_return m_server->search(query, limit);
}

QCoro::Task<SessionInfo> FixtureSessionsAPI::start(QString cwd, std::optional<QString> resume,
    std::optional<QString> model, std::optional<PermissionMode> permissionMode, std::optional<EffortLevel> effort,
    std::optional<QString> agent, std::optional<QString> id)
{
    // A folder of spaces alone counts as none. The check only looks at a trimmed copy; the server
    // gets the path as it was given.
    if (cwd.trimmed().isEmpty())
        fail(400, "no folder given");
    const DemoServer::StartChoices choices { std::move(model), permissionMode, effort, std::move(agent) };
    co_return m_server->start(cwd, choices, resume, id);
}

QCoro::Task<SessionInfo> FixtureSessionsAPI::start(QString cwd, QString prompt, std::optional<QString> id)
{
    if (cwd.trimmed().isEmpty())
        fail(400, "no folder given");
    co_return m_server->startWithPrompt(cwd, prompt, id);
}

// The demo server answers false for an id it cannot act on. That must become an error here, or the
// app would take the call as done; unarchive and remove work the same way.
QCoro::Task<void> FixtureSessionsAPI::archive(QString id)
{
    if (!m_server->archive(id))
        fail(404, "No such session");
    co_return;
}

QCoro::Task<void> FixtureSessionsAPI::unarchive(QString id)
{
    if (!m_server->unarchive(id))
        fail(404, "No such archived session");
    co_return;
}

QCoro::Task<void> FixtureSessionsAPI::remove(QString id)
{
    if (!m_server->remove(id))
        fail(404, "No such session");
    co_return;
}

QCoro::Task<qint64> FixtureSessionsAPI::deleteArchived()
{
    co_return m_server->deleteArchived();
}

QCoro::Task<qint64> FixtureSessionsAPI::restore(QStringList ids)
{
    co_return m_server->restore(ids);
}

QCoro::Task<void> FixtureSessionsAPI::removeFolderFromSidebar(QString cwd)
{
    // Unlike the calls by session id, this one reports no 404.
    m_server->removeFolder(cwd);
    co_return;
}

QCoro::Task<QByteArray> FixtureSessionsAPI::imageData(QString id)
{
    // Kept images come first, so a picture sent in a prompt shows as itself and not as the sample.
    // They need no fixture folder, which is why the folder is checked only afterwards.
    if (const auto kept = m_keptImages.constFind(id); kept != m_keptImages.cend())
        co_return *kept;
    // Every other image of the demo is the one sample image.
    if (!m_directory)
        fail(404, "No such image");
    QFile file(QDir(*m_directory).filePath(kImageFileName));
    // An unreadable sample is a plain runtime error without an HTTP status, unlike the 404 for a
    // demo without a folder.
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QString(QStringLiteral("Could not read the sample image: ") + file.errorString()).toStdString());
    co_return file.readAll();
}

QCoro::Task<ChatFile> FixtureSessionsAPI::uploadFile(QString name, QByteArray data)
{
    // Nothing is stored: the id is the content's digest, as a server's would be.
    ChatFile file;
    // The id depends on the bytes alone: the same content under two names gets the same id of 64
    // hex digits.
    file.id = QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    file.name = name;
    file.size = data.size();
    co_return file;
}

QCoro::Task<BoardMediaFetch> FixtureSessionsAPI::media(QString path, std::optional<QString> version)
{
    // The sample board's media lines show the one sample image; any other
    // path names no file of the sample computer.
    DemoBoard *board = m_directory ? m_server->board() : nullptr;
    // Without a folder or a board the list is empty, so every path fails the next check. Code
    // after that check can therefore rely on m_directory being set.
    const QList<BoardMediaLine> lines = board ? board->current().mediaLines() : QList<BoardMediaLine>();
    if (!std::any_of(lines.cbegin(), lines.cend(), [&path](const BoardMediaLine &line) { return line.path == path; }))
        fail(404, "No such file");
    const QString etag = QStringLiteral("\"fixture-image-1\"");
    // An absent version never equals the tag, so a first fetch goes on to the bytes. The path was
    // checked before this, so a path that has left the board gives 404 even with a matching
    // version. The quotes are part of the tag and must be sent back with it.
    if (version == etag)
        co_return BoardMediaFetch::unchanged();
    QFile file(QDir(*m_directory).filePath(kImageFileName));
    if (!file.open(QIODevice::ReadOnly))
        fail(404, "No such file");
    co_return BoardMediaFetch::fetched(file.readAll(), etag);
}

QCoro::Task<QList<FolderEntry>> FixtureSessionsAPI::recentFolders()
{
    co_return rootFolders();
}

QCoro::Task<CommandRunState> FixtureSessionsAPI::startRun(QString sessionID, QString command)
{
    // Read once, so a command that ends at once has exactly the same start and end time.
    const double now = m_server->nowMs();
    CommandRunState run;
    // Counts up before use: the first run is "fixture-run-1". Numbers are not reused, since
    // finished runs stay in m_runs.
    run.id = QStringLiteral("fixture-run-%1").arg(++m_runCount);
    run.sessionId = sessionID;
    run.command = command;
    run.startedAt = now;
    // Spaces around the command do not matter for the match, but the run keeps the command as it
    // was typed.
    if (command.trimmed() == QLatin1String("npm run dev")) {
        // The sample app's dev server starts and serves until it is stopped.
        run.status = CommandRunStatus::running;
        run.output = QStringLiteral("$ npm run dev\n\n> demo-app@1.4.0 dev\n> vite\n\n"
                                    "  VITE v5.2.0  ready in 312 ms\n\n"
                                    "  \u279c  Local:   http://localhost:5173/\n");
    } else {
        // Any other command is not run: it ends at once with a note saying so.
        run.status = CommandRunStatus::exited;
        run.endedAt = now;
        run.exitCode = 0;
        run.output = QStringLiteral("$ %1\nThe demo runs no commands: on your own computer the output shows here.\n")
                         .arg(command);
    }
    // The table holds its own copy, which is the one stopRun changes; the caller's copy stays as
    // it was at the start.
    m_runs.insert(run.id, run);
    co_return run;
}

QCoro::Task<CommandRunState> FixtureSessionsAPI::stopRun(QString sessionID, QString runID)
{
    const auto it = m_runs.find(runID);
    // A run of another session is reported like an unknown one, so a run id alone is not enough to
    // stop it.
    if (it == m_runs.end() || it->sessionId != sessionID)
        fail(404, "No such run");
    // Only a running command changes. Stopping it again, or stopping one that has exited, returns
    // the stored state with no second "^C" and no announcement.
    if (it->status == CommandRunStatus::running) {
        it->status = CommandRunStatus::stopped;
        it->endedAt = m_server->nowMs();
        it->output += QStringLiteral("^C\n");
        // The stop reaches every client as the run's new state.
        m_server->announce(ServerToApp { ServerToApp::Run { *it } });
    }
    co_return *it;
}

// The plain form, for callers that want the runs without a task; routineRuns wraps it.
QList<RoutineRun> FixtureSessionsAPI::runsOf(const QString &routineID) const
{
    return m_server->runsOf(routineID);
}

QCoro::Task<QList<RoutineRun>> FixtureSessionsAPI::routineRuns(QString id)
{
    co_return runsOf(id);
}

// Sample routines have no files, so every id gets an empty list, even an unknown one.
QCoro::Task<QList<RoutineFile>> FixtureSessionsAPI::routineFiles(QString)
{
    co_return QList<RoutineFile> {};
}

QCoro::Task<RoutineRun> FixtureSessionsAPI::runRoutine(QString id)
{
    const std::optional<RoutineRun> run = m_server->runRoutine(id);
    // An empty result is the demo server's answer for a routine it does not have; it must be
    // checked before the dereference below.
    if (!run)
        fail(404, "No such routine");
    co_return *run;
}

QCoro::Task<RoutineInfo> FixtureSessionsAPI::setRoutineEnabled(QString id, bool enabled)
{
    const std::optional<RoutineInfo> routine = m_server->setRoutineEnabled(id, enabled);
    if (!routine)
        fail(404, "No such routine");
    co_return *routine;
}

// ------------------------------------------------------------------ folders

QCoro::Task<QList<FolderEntry>> FixtureSessionsAPI::folders(QString path, std::shared_ptr<Cancellation>)
{
    // The empty path asks for the top level. Paths are compared exactly, and one the samples do
    // not list gives an empty folder, not an error as in resolveFolder.
    if (path.isEmpty())
        co_return rootFolders();
    if (path == QLatin1String("/Users/fixture/code"))
        co_return codeFolders();
    co_return QList<FolderEntry> {};
}

std::optional<FolderEntry> FixtureSessionsAPI::sampleFolder(QString path)
{
    // Only a leading "~" that stands alone or comes before a slash is replaced: "~/code" loses its
    // first character and becomes "/Users/fixture/code", while "~name" stays as it is.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = kHome + path.mid(1);
    // Looks through pointers to the two shared lists, so neither is copied; only the matching
    // entry is.
    for (const QList<FolderEntry> *list : { &rootFolders(), &codeFolders() }) {
        for (const FolderEntry &entry : *list) {
            if (entry.path == path)
                return entry;
        }
    }
    return std::nullopt;
}

// An unknown folder fails with 400, as a start without a folder does, and not with the 404 used
// for unknown sessions.
QCoro::Task<FolderEntry> FixtureSessionsAPI::resolveFolder(QString path)
{
    const std::optional<FolderEntry> entry = sampleFolder(std::move(path));
    if (!entry)
        fail(400, "no such folder");
    co_return *entry;
}

QCoro::Task<FolderLaunchInfo> FixtureSessionsAPI::folderLaunchInfo(QString)
{
    // The path is not looked at: every folder gets the same options, whatever was passed to
    // saveFolderOptions.
    FolderLaunchInfo info;
    info.options = fixtureOptions();
    co_return info;
}

QCoro::Task<void> FixtureSessionsAPI::saveFolderOptions(QString, FolderOptions)
{
    // Accepts the options and drops them. The statement also makes this function a coroutine,
    // which it must be to return a finished task.
    co_return;
}

QCoro::Task<void> FixtureSessionsAPI::openFolder(QString path, QString editor)
{
    // Recorded first, because fail() below leaves the function.
    m_calls->noteOpenedFolder({ std::move(path), std::move(editor) });
    // The demo's folders are the sample computer's: saying nothing would read
    // as an open that failed unseen.
    fail(404, "Nothing to open: the demo's folders are samples, not folders on this computer");
    // Never reached, but needed: without a co_return this would be no coroutine, and the error
    // would be thrown at the call itself, not held in the task for the caller that awaits it.
    co_return;
}

QCoro::Task<QList<PastSession>> FixtureSessionsAPI::pastSessions(QString path)
{
    co_return m_server->pastSessions(path);
}

QCoro::Task<QList<AgentEntry>> FixtureSessionsAPI::agents(QString, std::shared_ptr<Cancellation>)
{
    co_return fixtureAgents();
}

QCoro::Task<QList<ChatItem>> FixtureSessionsAPI::workflowAgentChat(QString sessionID, QString taskId, QString agentId)
{
    // The three ids are recorded but not checked. The session and the task do not affect the
    // answer, and the agent's id only goes into the item ids.
    m_calls->noteWorkflowChat({ sessionID, taskId, agentId });
    // The agent's own transcript, as a server sends it: its replies and its
    // tool calls, none naming a parent.
    const double start = 1'760'000'000'000.0 + m_server->timeShiftMs();
    const QString home = kHome + QStringLiteral("/code/demo-app");
    co_return QList<ChatItem> {
        agentItem(agentId, 1, start, QStringLiteral("The fixture agent read the plan and started the work.")),
        agentTool(agentId, 1, start + 200, QStringLiteral("Read"),
            QStringLiteral("{\"file_path\":\"%1/src/settings/Appearance.tsx\"}").arg(home),
            QStringLiteral("export function Appearance() {\n  return <Toggle label=\"Dark mode\" />;\n}")),
        agentTool(agentId, 2, start + 400, QStringLiteral("Grep"),
            QStringLiteral("{\"pattern\":\"aria-label\",\"path\":\"%1/src\"}").arg(home),
            QStringLiteral("src/settings/Toggle.tsx:14: aria-label={label}")),
        agentTool(agentId, 3, start + 600, QStringLiteral("Read"),
            QStringLiteral("{\"file_path\":\"%1/src/settings/Toggle.tsx\"}").arg(home),
            QStringLiteral("export function Toggle({ label }) { /* ... */ }")),
        agentItem(agentId, 2, start + 1000, QStringLiteral("Next it writes the tests.")),
    };
}

QCoro::Task<CompactSummary> FixtureSessionsAPI::compactSummary(QString, std::optional<QString>)
{
    CompactSummary summary;
    summary.summary = QStringLiteral("Fixture summary of the session.");
    // Built from the summary text, so that field must be set first.
    summary.wrapped = QStringLiteral("# Summary\n\n") + summary.summary;
    summary.costUsd = 0.0123;
    summary.omittedEntries = 0;
    summary.model = QStringLiteral("sonnet");
    co_return summary;
}

// Fixed values again: neither the session nor the instructions are looked at, and the demo server
// is not asked, so each call gives the same id.
QCoro::Task<CompactContinuation> FixtureSessionsAPI::compactContinue(QString, std::optional<QString>)
{
    CompactContinuation continuation;
    continuation.id = QStringLiteral("fixture-compact-continue");
    continuation.costUsd = 0.0123;
    continuation.omittedEntries = 0;
    co_return continuation;
}

QCoro::Task<QString> FixtureSessionsAPI::compactModel()
{
    co_return QStringLiteral("sonnet");
}

// Hands the choice back as if saved but stores nothing: after saving "opus", compactModel still
// answers "sonnet".
QCoro::Task<QString> FixtureSessionsAPI::saveCompactModel(QString model)
{
    co_return model;
}

QCoro::Task<ModelProxySetting> FixtureSessionsAPI::modelProxy()
{
    co_return ModelProxySetting {};
}

// Returns the setting it was given without keeping it; modelProxy goes on answering with a default
// one.
QCoro::Task<ModelProxySetting> FixtureSessionsAPI::saveModelProxy(ModelProxySetting setting)
{
    co_return setting;
}

QCoro::Task<LaunchDefaultsSetting> FixtureSessionsAPI::launchDefaults()
{
    co_return LaunchDefaultsSetting {};
}

// As with the proxy setting, the caller sees its own values returned, and the next launchDefaults
// call gives the defaults again.
QCoro::Task<LaunchDefaultsSetting> FixtureSessionsAPI::saveLaunchDefaults(LaunchDefaultsSetting setting)
{
    co_return setting;
}

} // namespace halvery

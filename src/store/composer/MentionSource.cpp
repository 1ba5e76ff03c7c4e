/*
 * Keeps per-folder caches for mentions: refresh() notes the session's open token and starts the
 * loads that are due, coroutines await the API and write the caches, and files() answers from the
 * cache alone. A loading set holds agents and past sessions to one load per folder at a time. File
 * lookups may overlap, but only the one whose generation stands in m_fileTasks may write. The
 * coroutines are started without being awaited and can outlast the object, so they check that it
 * still exists after each wait before they touch a member.
 */
#include "store/composer/MentionSource.h"

#include "net/Cancellation.h"
#include "net/Clock.h"
#include "net/api/WorkspaceAPI.h"

#include <QtCore/QPointer>

namespace halvery {

namespace {

// Needle and haystack must both be lowered by this function, or equal letters could compare as
// different. ASCII takes the short path: "A" is 65 and "a" is 97, hence the 32.
char16_t lowered(char16_t u)
{
    if (u < 0x80)
        return (u >= u'A' && u <= u'Z') ? char16_t(u + 32) : u;
    return QChar(u).toLower().unicode();
}

// `needle` is already lower case. Walks code units, lower-casing each as it
// goes: no copy of the haystack.
bool isLoweredSubsequence(QStringView needle, QStringView haystack)
{
    // The loop reads needle[0] straight away, so an empty needle has to be answered before it.
    if (needle.isEmpty())
        return true;
    qsizetype n = 0;
    const qsizetype size = needle.size();
    for (const QChar c : haystack) {
        // n moves on only after a match, and the last match returns at once, so needle[n] stays in
        // range. "mcp" is found in "src/Main.cpp" through the M, the c after the dot and the p.
        if (lowered(c.unicode()) == needle[n].unicode() && ++n == size)
            return true;
    }
    return false;
}

} // namespace

MentionSource::MentionSource(std::shared_ptr<MentionAPI> api, qint64 fileQueryDelayMs, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_fileQueryDelayMs(fileQueryDelayMs)
    , m_clock(clock)
{
}

MentionSource::~MentionSource()
{
    // The lookups nobody waits for any more stop; they are taken out first,
    // so one that ends at once finds itself superseded.
    for (const FileTask &task : std::exchange(m_fileTasks, {}))
        task.request->cancel();
}

qint64 MentionSource::now() const
{
    // Intervals only: a monotonic count, so a changed wall clock cannot hold
    // a reload back or bring it forward.
    return m_clock.monotonicMs();
}

bool MentionSource::within(const QHash<QString, qint64> &times, const QString &folder, qint64 windowMs) const
{
    const auto it = times.constFind(folder);
    // A folder without a recorded time is never within the window, so its first load is due. The
    // window is open at its end: at an age of exactly 5000 ms, agents may be loaded again.
    return it != times.cend() && now() - *it < windowMs;
}

// ---------------------------------------------------------------- observed caches

void MentionSource::setFileAnswers(QHash<QString, FileAnswer> value)
{
    if (m_fileAnswers == value)
        return;
    m_fileAnswers = std::move(value);
    Q_EMIT changed(Field::fileAnswers);
}

void MentionSource::setKnownPathsByFolder(QHash<QString, QSet<QString>> value)
{
    if (m_knownPathsByFolder == value)
        return;
    m_knownPathsByFolder = std::move(value);
    Q_EMIT changed(Field::knownPathsByFolder);
}

void MentionSource::setAgentsByFolder(QHash<QString, QList<AgentEntry>> value)
{
    if (m_agentsByFolder == value)
        return;
    m_agentsByFolder = std::move(value);
    Q_EMIT changed(Field::agentsByFolder);
}

void MentionSource::setPastSessionsByFolder(QHash<QString, QList<PastSession>> value)
{
    if (m_pastSessionsByFolder == value)
        return;
    m_pastSessionsByFolder = std::move(value);
    Q_EMIT changed(Field::pastSessionsByFolder);
}

std::optional<QString> MentionSource::fileTaskQuery(const QString &folder) const
{
    const auto it = m_fileTasks.constFind(folder);
    if (it == m_fileTasks.cend())
        return std::nullopt;
    return it->query;
}

std::optional<qint64> MentionSource::openTokenStart(const QString &sessionID) const
{
    const auto it = m_openTokenStart.constFind(sessionID);
    if (it == m_openTokenStart.cend())
        return std::nullopt;
    return *it;
}

// ---------------------------------------------------------------- the composer's calls

void MentionSource::refresh(const QString &folder, const QString &query, qint64 tokenStart, const QString &sessionID)
{
    if (!m_api)
        return;
    const auto open = m_openTokenStart.constFind(sessionID);
    // Worked out before the inserts below overwrite the old start. A token at 4 whose query grows
    // is not newly opened; one at 9 in the same draft is.
    const bool opened = open == m_openTokenStart.cend() || *open != tokenStart;
    m_openTokenStart.insert(sessionID, tokenStart);
    m_openTokenFolder.insert(sessionID, folder);
    refreshAgents(folder, opened);
    refreshPastSessions(folder);
    refreshFiles(folder, query);
}

void MentionSource::closeToken(const QString &sessionID)
{
    m_openTokenStart.remove(sessionID);
    // The session's own entry is taken out first, so the loop below sees only the tokens of other
    // sessions.
    const std::optional<QString> folder
        = m_openTokenFolder.contains(sessionID) ? std::optional(m_openTokenFolder.take(sessionID)) : std::nullopt;
    // The folder's file lookup was for a token that is gone: nobody waits for
    // its answer unless another composer has a token open there.
    if (!folder)
        return;
    for (const QString &other : std::as_const(m_openTokenFolder)) {
        if (other == *folder)
            return;
    }
    const auto task = m_fileTasks.constFind(*folder);
    if (task == m_fileTasks.cend())
        return;
    // Erasing the entry destroys the FileTask, so the pointer is copied before. The cancel comes
    // last, so that a lookup which resumes at once no longer finds its task.
    const std::shared_ptr<Cancellation> request = task->request;
    m_fileTasks.erase(task);
    if (request)
        request->cancel();
}

QList<FolderFile> MentionSource::files(const QString &folder, const QString &query) const
{
    const auto it = m_fileAnswers.constFind(folder);
    if (it == m_fileAnswers.cend())
        return {};
    if (it->query == query)
        return it->files;
    // The answer belongs to another query and is narrowed until its own arrives: of "src/main.cpp"
    // and "docs/map.md", found for "ma", the query "mai" keeps only the first.
    QString needle = query;
    for (QChar &c : needle)
        c = QChar(lowered(c.unicode()));
    QList<FolderFile> out;
    for (const FolderFile &file : it->files) {
        if (isLoweredSubsequence(needle, file.path))
            out.append(file);
    }
    return out;
}

void MentionSource::storeAgents(QList<AgentEntry> agents, const QString &folder)
{
    // Counts as a successful load: the time is renewed and an earlier failure forgotten. A load
    // already under way is not stopped and replaces this list if it succeeds.
    m_agentsByFolder.insert(folder, std::move(agents));
    m_agentsLoadedAt.insert(folder, now());
    m_agentsFailedAt.remove(folder);
    Q_EMIT changed(Field::agentsByFolder);
}

bool MentionSource::isSubsequence(const QString &needle, const QString &haystack)
{
    QString lower = needle;
    for (QChar &c : lower)
        c = QChar(lowered(c.unicode()));
    return isLoweredSubsequence(lower, haystack);
}

// ---------------------------------------------------------------- loads

void MentionSource::refreshAgents(const QString &folder, bool opened)
{
    if (m_agentsLoading.contains(folder))
        return;
    if (m_agentsByFolder.contains(folder)) {
        // A list without a load time, such as one set only through setAgentsByFolder(), is not
        // reloaded by a newly opened token.
        if (!opened || !m_agentsLoadedAt.contains(folder) || within(m_agentsLoadedAt, folder, kAgentsReloadAgeMs))
            return;
    }
    // Also holds back the reload of a list that is already cached; after a failed reload the old
    // list stays in use.
    if (within(m_agentsFailedAt, folder, kAgentsRetryMs))
        return;
    // Marked before the call, because the coroutine runs at once up to its first suspension. If it
    // ended right there, a mark set afterwards would stay and block the folder's later loads.
    m_agentsLoading.insert(folder);
    loadAgents(m_api, folder);
}

// The API and the folder are taken by value, so that the coroutine owns them while it waits; the
// caller's references may be gone by then, and so may this object.
QCoro::Task<void> MentionSource::loadAgents(std::shared_ptr<MentionAPI> api, QString folder)
{
    QPointer<MentionSource> self(this);
    std::optional<QList<AgentEntry>> agents;
    try {
        // An exception leaves the optional empty, which is how the code after the wait tells a
        // failure from an empty list.
        agents = co_await api->agents(folder, nullptr);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_agentsLoading.remove(folder);
    m_agentsLoadsEnded[folder] += 1;
    if (!agents) {
        m_agentsFailedAt.insert(folder, now());
        co_return;
    }
    m_agentsLoadedAt.insert(folder, now());
    m_agentsFailedAt.remove(folder);
    m_agentsByFolder.insert(folder, std::move(*agents));
    Q_EMIT changed(Field::agentsByFolder);
}

void MentionSource::refreshPastSessions(const QString &folder)
{
    if (m_pastSessionsLoading.contains(folder) || within(m_pastSessionsLoadedAt, folder, kPastSessionsReloadMs))
        return;
    m_pastSessionsLoading.insert(folder);
    loadPastSessions(m_api, folder);
}

QCoro::Task<void> MentionSource::loadPastSessions(std::shared_ptr<MentionAPI> api, QString folder)
{
    QPointer<MentionSource> self(this);
    std::optional<QList<PastSession>> past;
    try {
        past = co_await api->pastSessions(folder);
    } catch (...) {
    }
    if (!self)
        co_return;
    m_pastSessionsLoading.remove(folder);
    // Stamped when the load ends and before its outcome is looked at, as past sessions have no
    // separate retry window.
    m_pastSessionsLoadedAt.insert(folder, now());
    if (!past)
        co_return;
    m_pastSessionsByFolder.insert(folder, std::move(*past));
    Q_EMIT changed(Field::pastSessionsByFolder);
}

void MentionSource::refreshFiles(const QString &folder, const QString &query)
{
    const auto answer = m_fileAnswers.constFind(folder);
    if (answer != m_fileAnswers.cend() && answer->query == query)
        return;
    // A lookup already pending for this query is left to run, so repeated calls do not start its
    // delay again.
    const auto task = m_fileTasks.constFind(folder);
    if (task != m_fileTasks.cend() && task->query == query)
        return;
    // A newer generation supersedes the folder's pending lookup, whose
    // request (when it went out) stops at once.
    const std::shared_ptr<Cancellation> superseded
        = task != m_fileTasks.cend() ? task->request : std::shared_ptr<Cancellation>();
    // The query alone could not tell lookups apart: after "ma", "mai" and "ma" again, the first
    // and the third have the same text but different generations.
    const quint64 generation = ++m_fileGeneration;
    const std::shared_ptr<Cancellation> request = Cancellation::make();
    // The new task is in place before the old request is cancelled, so an old lookup that resumes
    // during the cancel sees the newer generation and writes nothing.
    m_fileTasks.insert(folder, FileTask { query, generation, request });
    if (superseded)
        superseded->cancel();
    lookUpFiles(m_api, folder, query, generation, request);
}

QCoro::Task<void> MentionSource::lookUpFiles(std::shared_ptr<MentionAPI> api, QString folder, QString query,
    quint64 generation, std::shared_ptr<Cancellation> cancellation)
{
    QPointer<MentionSource> self(this);
    Clock &clock = m_clock;
    const auto superseded = [&] {
        const auto it = m_fileTasks.constFind(folder);
        return it == m_fileTasks.cend() || it->generation != generation;
    };
    // A lookup superseded during this delay ends before it sends a request, so quick typing asks
    // the server only for the query that stands still.
    co_await sleep(clock, m_fileQueryDelayMs);
    // The object is tested first, since superseded() reads m_fileTasks.
    if (!self || superseded())
        co_return;
    std::optional<QList<FolderFile>> files;
    try {
        files = co_await api->folderFiles(folder, query, std::move(cancellation));
    } catch (...) {
    }
    // A superseded lookup leaves everything to the newer one.
    if (!self || superseded())
        co_return;
    // Removed after a failure too; otherwise the same query would seem pending for good and never
    // be asked again.
    m_fileTasks.remove(folder);
    if (!files)
        co_return;
    QSet<QString> &known = m_knownPathsByFolder[folder];
    // Paths are only added here, so a changed size means new ones: with three known, an answer
    // with two of them and one more makes four, and the change is reported.
    const qsizetype knownBefore = known.size();
    for (const FolderFile &file : *files)
        known.insert(file.path);
    // Both caches are written before the first signal, so a listener that reads the known paths on
    // fileAnswers finds the new ones there.
    m_fileAnswers.insert(folder, FileAnswer { query, std::move(*files) });
    Q_EMIT changed(Field::fileAnswers);
    if (known.size() != knownBefore)
        Q_EMIT changed(Field::knownPathsByFolder);
}

} // namespace halvery

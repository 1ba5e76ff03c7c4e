/*
 * Plays the session server from memory: sessions and routines are loaded at construction, the
 * board on first use, and the methods that edit them send the result through announce(). Most
 * edits copy a SessionInfo, change the copy and hand it to update(), which stores and announces
 * it. Fixture times are shifted by one amount fixed at construction, after which alignRoutines()
 * puts routine times onto their schedules. apply() is the entry for app messages; it passes them
 * to applyChatAction() first and handles the rest itself.
 */
#include "store/demo/DemoServer.h"

#include "net/text/GraphemeCut.h"

#include "store/demo/DemoSchedule.h"
#include "store/demo/FixtureMessageSource.h"
#include "store/demo/FixtureMode.h"
#include "store/session/SessionStateTypes.h"

#include <QtCore/QUuid>

#include <algorithm>

namespace halvery {

namespace {

// start() puts this in place of a leading "~", so "~/code" becomes "/Users/fixture/code".
const QString kSampleHome = QStringLiteral("/Users/fixture");

// Sessions run before in each sample folder, as the fixtures were written
// (their times move with the demo's clock like every other fixture time).
struct PastSample
{
    // Compared whole with the requested folder in pastSessions(), so it must be the full path
    // without a closing slash.
    const char *folder;
    PastSession session;
};

// The times here are unshifted and the list is shared; pastSessions() adds the shift to its own
// copies.
const QList<PastSample> &pastSamples()
{
    static const QList<PastSample> samples {
        { "/Users/fixture/code/demo-app",
            { QStringLiteral("fixture-past-1"), QStringLiteral("Add dark mode to the settings page"),
                1'760'000'000'000.0, false, true } },
        { "/Users/fixture/code/demo-app",
            { QStringLiteral("fixture-past-2"), QStringLiteral("Fix the folder list"), 1'759'000'000'000.0, true,
                false } },
        { "/Users/fixture/code/board-notes",
            { QStringLiteral("fixture-past-3"), QStringLiteral("Sort the notes by date"), 1'762'000'000'000.0, false,
                true } },
        { "/Users/fixture/code/board-notes",
            { QStringLiteral("fixture-past-4"), QStringLiteral("Move the build scripts into tools/"),
                1'758'000'000'000.0, false, false } },
    };
    return samples;
}

QList<RoutineInfo> readRoutines(const QString &directory, double shiftMs)
{
    // An unreadable file and a message of another kind end the same way, as an empty list of
    // routines.
    const std::optional<ServerToApp> message
        = FixtureMessageSource::readMessage(directory, FixtureMessageSource::kRoutinesFile, shiftMs);
    if (const auto *list = message ? std::get_if<ServerToApp::Routines>(&message->value) : nullptr)
        return list->routines;
    return {};
}

} // namespace

QString DemoServer::titleOf(const QString &prompt)
{
    // A line of 60 stays whole; a longer one is cut at 59 to leave room for the ellipsis. The
    // first trim drops leading blank lines, which would otherwise give an empty title, and the
    // last one avoids a space before the ellipsis.
    constexpr qsizetype kLength = 60;
    const QString line = prompt.trimmed().section(QLatin1Char('\n'), 0, 0).trimmed();
    return line.size() > kLength ? line.left(GraphemeCut::headEnd(line, kLength - 1)).trimmed() + QChar(0x2026) : line;
}

// The sessions and routines are read with m_timeShiftMs, so the class must declare that member
// ahead of them: members are initialized in the order of declaration, not of this list.
DemoServer::DemoServer(QString directory, Clock &clock)
    : m_directory(directory)
    , m_clock(clock)
    , m_timeShiftMs(FixtureMessageSource::timeShiftFor(clock.nowMs()))
    , m_sessions(FixtureMode::readSessions(directory, m_timeShiftMs))
    , m_routines(readRoutines(directory, m_timeShiftMs))
{
    // Needs both lists loaded, as it moves the sessions together with their routines.
    alignRoutines();
    // The sample session whose cache has run out waits with a draft the
    // user left there.
    const std::optional<SessionInfo> expired = session(FixtureMessageSource::kExpiredCacheSessionID);
    // The draft is added only when the sample session is listed and has a cache lifetime.
    if (expired && expired->cacheTtlSeconds) {
        m_drafts.insert(expired->id,
            ServerToApp::Draft { expired->id, FixtureMessageSource::kExpiredCacheDraft, 0, std::nullopt, {}, {} });
    }
}

// Takes the sessions as given, without shifting their times or adding a draft. Without a directory
// there are no routines and board() returns null.
DemoServer::DemoServer(QList<SessionInfo> sessions, std::optional<QString> directory, Clock &clock)
    : m_directory(std::move(directory))
    , m_clock(clock)
    , m_timeShiftMs(FixtureMessageSource::timeShiftFor(clock.nowMs()))
    , m_sessions(std::move(sessions))
{
    if (m_directory)
        m_routines = readRoutines(*m_directory, m_timeShiftMs);
    alignRoutines();
}

void DemoServer::alignRoutines()
{
    const double now = nowMs();
    for (RoutineInfo &routine : m_routines) {
        const std::optional<DemoSchedule::Around> scheduled = DemoSchedule::around(routine.schedule, now);
        if (!scheduled)
            continue;
        // Set for every routine whose schedule is understood, even one that has not run or was
        // last run by hand; only the past times below depend on a scheduled last run.
        routine.nextRunAt = scheduled->nextMs;
        if (!routine.lastRun || routine.lastRun->trigger != RoutineRunTrigger::schedule)
            continue;
        // The scheduled runs keep their spacing: they and the sessions they
        // started move together, the last one onto the schedule.
        const double move = scheduled->lastMs - routine.lastRun->at;
        // The distance has to be taken before this line overwrites the old time.
        routine.lastRun->at = scheduled->lastMs;
        // A run moved from 10:40 to 09:00 takes its session's 10:45 update to 09:05. When the move
        // goes forward, the minimum keeps times from passing now. Times of 0 or less are left as
        // they are.
        const auto moved = [move, now](double at) { return at > 0 ? std::min(at + move, now) : at; };
        for (SessionInfo &info : m_sessions) {
            if (!info.routine || info.routine->id != routine.id)
                continue;
            info.createdAt = moved(info.createdAt);
            info.updatedAt = moved(info.updatedAt);
            if (info.lastReplyAt)
                info.lastReplyAt = moved(*info.lastReplyAt);
            if (info.finishedAt)
                info.finishedAt = moved(*info.finishedAt);
        }
    }
}

void DemoServer::announce(ServerToApp message) const
{
    // Without an outlet the message is dropped, but the change that led to it stays in effect.
    if (m_outlet)
        m_outlet(std::move(message));
}

void DemoServer::announceList() const
{
    // Sends the whole list, for changes that take sessions out or bring them back; a single
    // changed session goes out through update().
    announce(ServerToApp { ServerToApp::Sessions { m_sessions } });
}

double DemoServer::nowMs() const
{
    return m_clock.nowMs();
}

// ---------------------------------------------------------------- sessions

QList<SessionInfo>::iterator DemoServer::find(const QString &id)
{
    // The iterator points into m_sessions and does not survive an insertion or removal there.
    return std::find_if(m_sessions.begin(), m_sessions.end(), [&id](const SessionInfo &s) { return s.id == id; });
}

// Returns a copy: editing it changes nothing until it is passed to update().
std::optional<SessionInfo> DemoServer::session(const QString &id) const
{
    for (const SessionInfo &info : m_sessions) {
        if (info.id == id)
            return info;
    }
    return std::nullopt;
}

// Replaces the entire entry, so the caller should start from a fresh copy or it will undo changes
// made in between. An unknown id stores and announces nothing.
bool DemoServer::update(const SessionInfo &info)
{
    const auto it = find(info.id);
    if (it == m_sessions.end())
        return false;
    *it = info;
    announce(ServerToApp { ServerToApp::Session { info } });
    return true;
}

SessionInfo DemoServer::start(const QString &cwd, const StartChoices &choices, const std::optional<QString> &resume,
    const std::optional<QString> &id, const std::optional<RoutineSession> &routine)
{
    const double now = nowMs();
    SessionInfo info;
    // An empty id counts as none and gets a generated one.
    info.id = id && !id->isEmpty() ? *id : QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    info.sessionId = resume.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces).toLower());
    // A server runs the session in the folder the path names at home.
    info.cwd = cwd == QLatin1String("~") || cwd.startsWith(QLatin1String("~/")) ? kSampleHome + cwd.mid(1) : cwd;
    info.status = SessionStatus::idle;
    info.model = choices.model.value_or(QStringLiteral("opus"));
    info.permissionMode = choices.permissionMode.value_or(PermissionMode::default_);
    info.effort = choices.effort;
    info.agent = choices.agent;
    info.createdAt = now;
    info.updatedAt = now;
    info.liveSince = now;
    info.noTurnYet = true;
    info.routine = routine;
    if (routine)
        info.title = routine->name; // a routine's sessions go by its name
    // A known past session gives its title, in place of a routine's name if there is one. An
    // unknown one leaves the title alone, but noTurnYet is cleared in both cases.
    if (resume) {
        for (const PastSample &sample : pastSamples()) {
            if (sample.session.sessionId == *resume)
                info.title = sample.session.title;
        }
        info.noTurnYet.reset();
    }
    // A start with an id already listed answers with that session, as a
    // server does for a repeated request.
    if (const auto it = find(info.id); it != m_sessions.end())
        return *it;
    // New sessions go to the front. This invalidates iterators into the list, so callers look
    // sessions up again afterwards.
    m_sessions.prepend(info);
    announce(ServerToApp { ServerToApp::Session { info } });
    return info;
}

SessionInfo DemoServer::startWithPrompt(const QString &cwd, const QString &prompt, const std::optional<QString> &id,
    const std::optional<RoutineSession> &routine)
{
    SessionInfo info = start(cwd, {}, std::nullopt, id, routine);
    // A routine, a resumed session or a repeated id may already have a title, which is kept; only
    // an untitled session is named after its prompt, before the prompt is answered.
    if (info.title.isEmpty()) {
        info.title = titleOf(prompt);
        update(info);
    }
    answerPrompt(AppToServer::Prompt { info.id, {}, prompt, {}, {} });
    // Read again because answering works on the stored session and not on `info`, which would be
    // out of date; it serves only if the session is gone.
    return session(info.id).value_or(info);
}

bool DemoServer::archive(const QString &id)
{
    const auto it = find(id);
    if (it == m_sessions.end())
        return false;
    SessionInfo info = *it;
    // Archiving twice is allowed and moves the time to the later call.
    info.archivedAt = nowMs();
    return update(info);
}

bool DemoServer::unarchive(const QString &id)
{
    const auto it = find(id);
    // A session that is not archived gives false, and nothing is announced.
    if (it == m_sessions.end() || !it->archivedAt)
        return false;
    SessionInfo info = *it;
    info.archivedAt.reset();
    return update(info);
}

bool DemoServer::remove(const QString &id)
{
    const auto it = find(id);
    if (it == m_sessions.end())
        return false;
    // The copy must be taken before the erase, which ends the iterator. restore() brings the
    // session back from here.
    m_deleted.insert(id, *it);
    m_sessions.erase(it);
    announceList();
    return true;
}

qint64 DemoServer::deleteArchived()
{
    qint64 removed = 0;
    // erase() returns the next entry, so the iterator is advanced by hand only when the entry
    // stays; doing both would skip one.
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (it->archivedAt) {
            m_deleted.insert(it->id, *it);
            it = m_sessions.erase(it);
            ++removed;
        } else {
            ++it;
        }
    }
    // One list for the whole batch, and none when nothing was archived.
    if (removed > 0)
        announceList();
    return removed;
}

qint64 DemoServer::restore(const QStringList &ids)
{
    qint64 restored = 0;
    for (const QString &id : ids) {
        const auto kept = m_deleted.constFind(id);
        // Skips ids that were not deleted here and ids that are listed again, so no session
        // appears twice. An id repeated in `ids` counts once, because its kept copy is gone after
        // the first time.
        if (kept == m_deleted.cend() || find(id) != m_sessions.end())
            continue;
        // Goes to the end of the list, not to its former place. The copy is read before the next
        // line erases it.
        m_sessions.append(*kept);
        m_deleted.erase(kept);
        ++restored;
    }
    if (restored > 0)
        announceList();
    return restored;
}

void DemoServer::removeFolder(const QString &cwd)
{
    // Changes only the sidebar order: the folder leaves the ordered list and its removal time is
    // noted, while its sessions stay listed.
    m_sidebarOrder.folders.removeAll(cwd);
    m_sidebarOrder.removed.insert(cwd, nowMs());
    announce(ServerToApp { ServerToApp::SidebarOrder { m_sidebarOrder } });
}

QList<PastSession> DemoServer::pastSessions(const QString &cwd) const
{
    QList<PastSession> out;
    for (const PastSample &sample : pastSamples()) {
        if (QLatin1String(sample.folder) != cwd)
            continue;
        PastSession past = sample.session;
        // Shifted before the comparison below, so that both times are on the demo's clock.
        past.updatedAt += m_timeShiftMs;
        // A past session the demo lists (the same work in the same folder)
        // was last active when its listed session was.
        for (const SessionInfo &info : m_sessions) {
            if (info.cwd == cwd && info.title == past.title)
                past.updatedAt = std::max(past.updatedAt, info.updatedAt);
        }
        out.append(std::move(past));
    }
    // Newest first; samples with equal times keep the order of the table.
    std::stable_sort(
        out.begin(), out.end(), [](const PastSession &a, const PastSession &b) { return a.updatedAt > b.updatedAt; });
    return out;
}

// ---------------------------------------------------------------- routines

std::optional<RoutineInfo> DemoServer::routine(const QString &id) const
{
    for (const RoutineInfo &r : m_routines) {
        if (r.id == id)
            return r;
    }
    return std::nullopt;
}

QList<RoutineRun> DemoServer::runsOf(const QString &routineID) const
{
    // Scheduled runs are not stored anywhere: they are rebuilt from the sessions that carry this
    // routine's id, while manual runs come from m_manualRuns.
    QList<SessionInfo> started;
    for (const SessionInfo &info : m_sessions) {
        if (info.routine && info.routine->id == routineID)
            started.append(info);
    }
    QList<RoutineRun> runs = m_manualRuns.value(routineID);
    for (const SessionInfo &info : std::as_const(started)) {
        // A manual run also leaves a session with the routine's id. Without this test it would be
        // listed a second time, as a scheduled run.
        if (std::any_of(runs.cbegin(), runs.cend(), [&info](const RoutineRun &r) { return r.sessionId == info.id; }))
            continue;
        RoutineRun run;
        run.at = info.createdAt;
        run.trigger = RoutineRunTrigger::schedule;
        run.result = RoutineRunResult::ran;
        run.exitCode = 0;
        run.sessionId = info.id;
        runs.append(std::move(run));
    }
    std::stable_sort(runs.begin(), runs.end(), [](const RoutineRun &a, const RoutineRun &b) { return a.at > b.at; });
    return runs;
}

std::optional<RoutineRun> DemoServer::runRoutine(const QString &id)
{
    const auto it
        = std::find_if(m_routines.begin(), m_routines.end(), [&id](const RoutineInfo &r) { return r.id == id; });
    // Only an unknown id is refused; a disabled routine can still be run by hand.
    if (it == m_routines.end())
        return std::nullopt;
    RoutineRun run;
    run.at = nowMs();
    run.trigger = RoutineRunTrigger::manual;
    run.result = RoutineRunResult::ran;
    run.exitCode = 0;
    // The id, name, folder and prompt are copied out before the session starts, so `it` is not
    // needed afterwards.
    const RoutineSession started { it->id, it->name };
    const QString folder = it->folder;
    const QString prompt = QStringLiteral("Run the routine \"%1\".").arg(it->name);
    run.sessionId = startWithPrompt(folder, prompt, std::nullopt, started).id;
    // The session's start may have changed the list; look the routine up again.
    for (RoutineInfo &r : m_routines) {
        if (r.id == id)
            r.lastRun = run;
    }
    // Kept apart from lastRun, which holds one run only, so that runsOf() can list the earlier
    // manual runs too.
    m_manualRuns[id].prepend(run);
    announce(ServerToApp { ServerToApp::Routines { m_routines } });
    return run;
}

std::optional<RoutineInfo> DemoServer::setRoutineEnabled(const QString &id, bool enabled)
{
    const auto it
        = std::find_if(m_routines.begin(), m_routines.end(), [&id](const RoutineInfo &r) { return r.id == id; });
    if (it == m_routines.end())
        return std::nullopt;
    // The next run time is left as it is, and the routines are announced even if the value was
    // already set.
    it->enabled = enabled;
    const RoutineInfo changed = *it;
    announce(ServerToApp { ServerToApp::Routines { m_routines } });
    return changed;
}

// ---------------------------------------------------------------- board

DemoBoard *DemoServer::board()
{
    // The flag is set before reading, so a missing or unsuitable file is tried once and later
    // calls return null without reading it again.
    if (!m_boardRead) {
        m_boardRead = true;
        const std::optional<ServerToApp> base = m_directory
            ? FixtureMessageSource::readMessage(*m_directory, FixtureMessageSource::kBoardFile, m_timeShiftMs)
            : std::nullopt;
        if (const auto *board = base ? std::get_if<ServerToApp::Board>(&base->value) : nullptr)
            m_board.emplace(board->board, nowMs());
    }
    // The board belongs to this server; the caller only borrows the pointer and must allow for
    // null.
    return m_board ? &*m_board : nullptr;
}

// ---------------------------------------------------------------- settings

bool DemoServer::apply(const AppToServer &message)
{
    using A = AppToServer;
    // Chat actions get the first look. Below, each branch returns for its own message, and false
    // means that the session was not found, that there was nothing to do or that no branch knows
    // the message.
    if (applyChatAction(message))
        return true;
    const double now = nowMs();
    if (const auto *rename = std::get_if<A::SessionRename>(&message.value)) {
        std::optional<SessionInfo> info = session(rename->id);
        if (!info)
            return false;
        info->title = rename->name.trimmed();
        return update(*info);
    }
    if (const auto *named = std::get_if<A::SessionGenerateName>(&message.value)) {
        std::optional<SessionInfo> info = session(named->id);
        if (!info)
            return false;
        // The preview stands in for a generated name; without one a fixed title is used.
        info->title = info->preview && !info->preview->isEmpty() ? *info->preview : QStringLiteral("Demo session");
        return update(*info);
    }
    if (const auto *set = std::get_if<A::SessionSet>(&message.value)) {
        std::optional<SessionInfo> info = session(set->id);
        if (!info)
            return false;
        // Each setting is optional and one left out keeps its value, so a message that names only
        // the model leaves the effort alone.
        if (set->model)
            info->model = *set->model;
        if (set->permissionMode)
            info->permissionMode = *set->permissionMode;
        if (set->effort)
            info->effort = *set->effort;
        // The stored flag is the reverse of the one sent: true clears boardOff, false sets it.
        if (set->board)
            info->boardOff = *set->board ? std::nullopt : std::optional<bool>(true);
        return update(*info);
    }
    if (const auto *interrupt = std::get_if<A::Interrupt>(&message.value)) {
        std::optional<SessionInfo> info = session(interrupt->id);
        // Only a working session can be interrupted; for an idle one nothing is announced.
        if (!info || info->status != SessionStatus::working)
            return false;
        info->status = SessionStatus::idle;
        info->workingSince.reset();
        info->updatedAt = now;
        // The session is stored as idle before the turn's end is announced, and the queued prompts
        // start last, so they meet a finished turn.
        update(*info);
        announce(ServerToApp { ServerToApp::TurnEnded { interrupt->id, false } });
        // With the turn over, the prompts that waited for it run.
        if (const QList<ChatItem> queued = queuedPrompts(interrupt->id); !queued.isEmpty())
            reply(interrupt->id, queued);
        return true;
    }
    if (const auto *answer = std::get_if<A::PermissionAnswer>(&message.value)) {
        answerPermission(*answer);
        return true;
    }
    if (const auto *fork = std::get_if<A::SessionFork>(&message.value)) {
        // A copy, which stays valid when start() puts the new session into the list.
        const std::optional<SessionInfo> from = session(fork->id);
        if (!from)
            return false;
        StartChoices choices;
        choices.model = from->model;
        choices.permissionMode = from->permissionMode;
        choices.effort = from->effort;
        // With no id and nothing to resume, this always makes a new session. It is announced
        // untitled first, then with its title by update(), then as the result of the fork.
        SessionInfo made = start(from->cwd, choices, std::nullopt, std::nullopt);
        made.title = QStringLiteral("Fork of ") + (from->title.isEmpty() ? QStringLiteral("a session") : from->title);
        update(made);
        announce(ServerToApp { ServerToApp::SessionForked { fork->id, made, QString(), {}, {} } });
        return true;
    }
    if (const auto *page = std::get_if<A::ChatPage>(&message.value)) {
        // The sample chats are sent whole: there is nothing earlier.
        announce(ServerToApp { ServerToApp::ChatPage { halvery::ChatPage { page->id, page->before, {}, 0 } } });
        return true;
    }
    if (const auto *mcp = std::get_if<A::McpServersGet>(&message.value)) {
        // An empty list is still sent, so the request gets an answer. A reconnect is answered with
        // an error text, since no servers are listed.
        announce(ServerToApp { ServerToApp::McpServers { mcp->id, {}, std::nullopt } });
        return true;
    }
    if (const auto *reconnect = std::get_if<A::McpReconnect>(&message.value)) {
        announce(ServerToApp { ServerToApp::McpServers {
            reconnect->id, {}, McpReconnectResult { reconnect->name, QStringLiteral("No such server") } } });
        return true;
    }
    if (const auto *hooks = std::get_if<A::HooksListingGet>(&message.value)) {
        announce(ServerToApp { ServerToApp::HooksListing { hooks->id, {} } });
        return true;
    }
    // This setting, the tool summaries, the diagnostics and the push delay are sent back as
    // received and not stored here.
    if (const auto *awake = std::get_if<A::AwakeSet>(&message.value)) {
        announce(ServerToApp { ServerToApp::Awake { AwakeState { awake->enabled, false } } });
        return true;
    }
    if (const auto *summaries = std::get_if<A::ToolSummariesSet>(&message.value)) {
        announce(ServerToApp { ServerToApp::ToolSummaries { summaries->enabled } });
        return true;
    }
    if (const auto *diagnostics = std::get_if<A::DiagnosticsSet>(&message.value)) {
        announce(ServerToApp { ServerToApp::Diagnostics { diagnostics->enabled, diagnostics->changedAt } });
        return true;
    }
    if (const auto *hide = std::get_if<A::NoticesHide>(&message.value)) {
        // Hiding the same kind twice keeps one entry. The whole list is sent each time, not just
        // the new kind.
        if (!m_hiddenNotices.contains(hide->kind))
            m_hiddenNotices.append(hide->kind);
        announce(ServerToApp { ServerToApp::NoticesHidden { m_hiddenNotices } });
        return true;
    }
    if (std::holds_alternative<A::NoticesReset>(message.value)) {
        m_hiddenNotices.clear();
        announce(ServerToApp { ServerToApp::NoticesHidden { m_hiddenNotices } });
        return true;
    }
    if (const auto *order = std::get_if<A::SidebarOrderSet>(&message.value)) {
        // Replaces the whole order, including the removal times that removeFolder() noted, so the
        // sender has to pass on those it wants kept.
        m_sidebarOrder = order->order;
        announce(ServerToApp { ServerToApp::SidebarOrder { m_sidebarOrder } });
        return true;
    }
    if (const auto *delay = std::get_if<A::PushDelaySet>(&message.value)) {
        announce(ServerToApp { ServerToApp::PushDelay { delay->delayMinutes } });
        return true;
    }
    return false;
}

} // namespace halvery

/*
 * Signals drive a loop here: scheduleRead() arms a zero-delay timer on the clock, and the timer
 * runs observe(), which reads the sources, ties the watches to the window and session that are
 * current now, and hands the snapshot to apply(). apply() compares it with m_last, so an unchanged
 * snapshot goes no further. start() has to come first, because scheduleRead() ignores signals
 * until then.
 */
#include "store/diagnostics/PerfContextTracker.h"

#include "store/app/AppStore.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/PerfSignpost.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"

namespace halvery {

namespace {

QString paneName(PaneMode mode)
{
    switch (mode) {
    case PaneMode::chat:
        return QStringLiteral("chat");
    case PaneMode::board:
        return QStringLiteral("board");
    case PaneMode::both:
        // Falls out of the switch to the return below, which also gives a value outside the
        // enumerators a name.
        break;
    }
    return QStringLiteral("both");
}

} // namespace

PerfContextTracker::PerfContextTracker(
    Sources sources, PerfContext &context, std::function<void()> noteActivity, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_sources(std::move(sources))
    , m_context(context)
    , m_noteActivity(std::move(noteActivity))
    , m_clock(clock)
{
}

PerfContextTracker::~PerfContextTracker()
{
    // ~QObject would cut these connections too, but only after the members that scheduleRead()
    // uses are destroyed.
    for (const QMetaObject::Connection &c : std::as_const(m_watches))
        disconnect(c);
}

void PerfContextTracker::start()
{
    if (m_isRunning)
        return;
    m_isRunning = true;
    // Connected once and kept out of m_watches: the registry pointer stays the same for the
    // tracker's life, while the window and session change.
    if (m_sources.registry) {
        connect(m_sources.registry, &WindowRegistry::currentChanged, this, &PerfContextTracker::scheduleRead);
        connect(m_sources.registry, &WindowRegistry::windowsChanged, this, &PerfContextTracker::scheduleRead);
    }
    observe();
}

PerfContextSnapshot PerfContextTracker::read() const
{
    PerfContextSnapshot snapshot;
    ShellState *window = m_sources.window ? m_sources.window() : nullptr;
    snapshot.paneMode = window ? paneName(window->shownPaneMode()) : QStringLiteral("both");
    AppStore *store = m_sources.store ? m_sources.store() : nullptr;
    // Without a store, a window or a selection the session fields keep their defaults: no ID, not
    // working, 0 items, 0 blocks.
    if (!store || !window || !window->selectedID())
        return snapshot;
    const QString id = *window->selectedID();
    snapshot.selectedSession = id;
    SessionState &state = store->state(id);
    // A session whose info has not arrived counts as not working, and one without a board as
    // having 0 blocks.
    snapshot.isWorking = state.info() && state.info()->status == SessionStatus::working;
    snapshot.chatItems = state.chat().size();
    snapshot.boardBlocks = state.board() ? state.board()->blocks.size() : 0;
    return snapshot;
}

void PerfContextTracker::apply(const PerfContextSnapshot &snapshot)
{
    if (m_last && *m_last == snapshot)
        return;
    // Set before the first-read return below, so the context has a snapshot from the start
    // although no action is recorded for it.
    m_context.setSnapshot(snapshot);
    if (!m_last) {
        m_last = snapshot;
        return;
    }
    // m_last holds a value here, since the empty case returned above. It takes the new snapshot
    // before any callback runs, so an apply() reached from noteActivity compares with the new
    // state.
    const PerfContextSnapshot last = *std::exchange(m_last, snapshot);
    if (snapshot.selectedSession != last.selectedSession) {
        m_context.record(QStringLiteral("select"), perfUptimeNs(m_clock));
        PerfSignpost::event("select session");
        if (m_noteActivity)
            m_noteActivity();
    }
    // Independent of the selection test: going from a session shown as chat to one shown as board
    // records "select", then "pane board", and notes activity twice.
    if (snapshot.paneMode != last.paneMode) {
        m_context.record(QStringLiteral("pane ") + snapshot.paneMode.value_or(QString()), perfUptimeNs(m_clock));
        if (m_noteActivity)
            m_noteActivity();
    }
}

void PerfContextTracker::observe()
{
    const PerfContextSnapshot snapshot = read();
    // The watches are in place before apply() calls out, so a change caused by those calls is
    // followed too.
    rearm();
    apply(snapshot);
}

void PerfContextTracker::scheduleRead()
{
    if (!m_isRunning || m_pendingRead.isActive())
        return;
    m_pendingRead = m_clock.schedule(0, [this] {
        // Cleared first, so that a signal raised inside observe() finds no active handle and can
        // arm another read.
        m_pendingRead = {};
        observe();
    });
}

void PerfContextTracker::rearm()
{
    // Drops the former window's and session's connections; otherwise each read would add another
    // set and sessions no longer shown would keep causing reads.
    for (const QMetaObject::Connection &c : std::as_const(m_watches))
        disconnect(c);
    m_watches.clear();
    ShellState *window = m_sources.window ? m_sources.window() : nullptr;
    if (!window)
        return;
    m_watches.append(connect(window, &ShellState::changed, this, &PerfContextTracker::scheduleRead));
    m_watches.append(connect(window, &ShellState::selectionChanged, this, &PerfContextTracker::scheduleRead));
    // The pane choice lives in the pane memory the windows share.
    m_watches.append(
        connect(&window->paneModes(), &PaneModeMemory::choicesChanged, this, &PerfContextTracker::scheduleRead));
    m_watches.append(
        connect(&window->paneModes(), &PaneModeMemory::lastChosenChanged, this, &PerfContextTracker::scheduleRead));
    AppStore *store = m_sources.store ? m_sources.store() : nullptr;
    // With nothing selected the window's own signals are enough: selectionChanged leads to a read,
    // and that read arms the session.
    if (!store || !window->selectedID())
        return;
    SessionState &state = store->state(*window->selectedID());
    // Reacts just to the three fields the snapshot is built from, so other session changes cost no
    // read.
    m_watches.append(connect(&state, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::chat || field == SessionState::Field::info
            || field == SessionState::Field::board)
            scheduleRead();
    }));
    // A store that goes (hub rebuilt) takes its states along: read again.
    m_watches.append(connect(store, &QObject::destroyed, this, &PerfContextTracker::scheduleRead));
}

} // namespace halvery

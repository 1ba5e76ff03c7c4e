#pragma once

// Keeps the performance context's snapshot of the current window current:
// the selected session, the shown pane mode, whether that session works,
// its chat items and board blocks. It re-reads one turn after any change
// signal of the window registry, the current window's shell state or the
// selected session's state (several changes in one turn give one read), and
// records "select" and "pane <mode>" as actions when those change; the
// first read records nothing. GUI thread only.

#include "net/Clock.h"
#include "store/diagnostics/PerfEntry.h"

#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <optional>

namespace halvery {

class AppStore;
class PerfContext;
class ShellState;
class WindowRegistry;

class PerfContextTracker : public QObject
{
    Q_OBJECT
public:
    struct Sources
    {
        std::function<AppStore *()> store; // the current window's store
        std::function<ShellState *()> window; // the current window's shell state
        WindowRegistry *registry = nullptr; // whose changes re-read; none: only the window's
    };

    PerfContextTracker(Sources sources, PerfContext &context, std::function<void()> noteActivity,
        Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~PerfContextTracker() override;

    // Reads and applies the first snapshot and follows changes from then
    // on; a second call does nothing.
    void start();
    [[nodiscard]] bool isRunning() const { return m_isRunning; }

    [[nodiscard]] PerfContextSnapshot read() const;
    void apply(const PerfContextSnapshot &snapshot);
    // Reads now, re-arms the change signals and applies.
    void observe();
    // Something it follows changed: one read on the next turn.
    void scheduleRead();

private:
    void rearm();

    Sources m_sources;
    PerfContext &m_context;
    std::function<void()> m_noteActivity;
    Clock &m_clock;
    bool m_isRunning = false;
    std::optional<PerfContextSnapshot> m_last;
    TimerHandle m_pendingRead;
    QList<QMetaObject::Connection> m_watches; // to the window and its session
};

} // namespace halvery

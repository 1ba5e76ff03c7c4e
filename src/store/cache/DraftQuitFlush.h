#pragma once

// Writes every server's open drafts when the app quits or is told to
// terminate, so nothing typed since the last delayed draft save is lost.
// Installed once at start; a SIGTERM flushes on the main thread and ends the
// process with exit status 0 within a bounded time.

#include <QtCore/QList>

#include <functional>

namespace halvery {

// What the flush asks of each server's store.
class DraftFlushTarget
{
public:
    virtual ~DraftFlushTarget() = default;
    // Writes every session's unsent draft before returning; failures are
    // the target's to log and do not stop the flush.
    virtual void saveOpenDrafts() = 0;
};

class DraftQuitFlush
{
public:
    using Stores = std::function<QList<DraftFlushTarget *>()>;

    // Asked anew at each flush for the current stores, in order. Also hooks
    // the application's aboutToQuit and SIGTERM (through a self-pipe read
    // on the main thread). After a SIGTERM the process exits with status 0
    // once the flush is done, or after `boundMs` at the latest.
    static void install(Stores stores, int boundMs = 5000);
    // Runs the flush now, on the calling (main) thread.
    static void flush();
};

} // namespace halvery

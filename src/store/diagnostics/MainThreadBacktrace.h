#pragma once

// Samples the GUI thread's stack from another thread. The sampler sends a
// reserved real-time signal to the GUI thread; its handler walks the stack
// into a buffer allocated once at creation (at most 66 addresses) and posts a
// semaphore. The walk follows the call frame information of the unwind
// tables (libgcc's _Unwind_Backtrace, whose lookup of a frame's table takes
// no lock and allocates nothing), through the signal trampoline into the
// interrupted frame and its callers, so code built without frame pointers
// (the shipped build, the system's libraries) keeps its whole call chain.
// Only when the tables do not reach the interrupted frame does it walk the
// frame pointers from the interrupted context (x86-64 RIP/RBP, aarch64
// PC/LR/FP), within the thread's stack bounds (it stops at a frame pointer
// outside them, misaligned, zero, or not growing). Symbolising happens after,
// on the sampling thread: dladdr for the image and the nearest exported
// symbol (for the program's own functions, which it does not export, the
// nearest in its file's symbol table, read at the first need), and the
// image's GNU build id (read once per image). A return address that no
// loaded image holds ends the stack there: it is no caller.

#include "store/diagnostics/PerfEntry.h"

#include <QtCore/QHash>
#include <QtCore/QList>

#include <array>
#include <csignal>
#include <memory>
#include <mutex>
#include <optional>

#include <pthread.h>
#include <semaphore.h>

namespace halvery {

class ExecutableSymbols;

class MainThreadBacktrace
{
public:
    static constexpr int kMaxAddresses = 66;
    static constexpr int kMaxWalked = 64;

    // Reads the GUI thread's id: directly on the GUI thread, else through a
    // blocking call queued to it. Its stack bounds (which the C library finds
    // in the process's memory map, a read of a few hundred lines) are read on
    // first need, on whichever thread needs them.
    MainThreadBacktrace();
    ~MainThreadBacktrace();
    MainThreadBacktrace(const MainThreadBacktrace &) = delete;
    MainThreadBacktrace &operator=(const MainThreadBacktrace &) = delete;

    // Samples the GUI thread into the buffer: how many addresses were
    // written, 0 on failure or when called on the GUI thread. The first is
    // the interrupted address, the second the link register (0 where there
    // is none), then the saved return addresses.
    int readAddresses();
    [[nodiscard]] QList<PerfFrame> frames(int count);
    [[nodiscard]] PerfFrame frame(quintptr address);
    // The GNU build id of the loaded image that holds `address`, in hex.
    [[nodiscard]] std::optional<QString> imageBuildID(quintptr imageBase, quintptr address);

    [[nodiscard]] quintptr stackLow() const;
    [[nodiscard]] quintptr stackHigh() const;
    [[nodiscard]] const std::array<quintptr, kMaxAddresses> &addresses() const { return m_addresses; }

    // The frame-pointer walk itself, on a copied register state: writes pc,
    // lr, then the saved return addresses found from `fp` within the bounds.
    // Returns the count. Used by the signal handler and by tests.
    static int walk(quintptr pc, quintptr lr, quintptr fp, quintptr low, quintptr high, quintptr *out);
    // The walk by the unwind tables, from inside the signal handler: writes
    // pc, 0 (no link register: the tables name the caller), then the return
    // addresses of the callers. 0 when the walk did not pass the frame
    // interrupted at `pc`.
    static int unwind(quintptr pc, quintptr *out);

    // How long readAddresses() waits for the GUI thread to answer.
    static constexpr int kAnswerTimeoutMs = 1000;

private:
    struct Target;
    struct Resolved;
    [[nodiscard]] Resolved resolve(quintptr address);
    [[nodiscard]] PerfFrame frame(quintptr address, const Resolved &resolved);

    static void handler(int signal, siginfo_t *info, void *context);
    void readThread();
    void readBounds() const;

    pthread_t m_thread {};
    mutable std::once_flag m_boundsRead;
    mutable quintptr m_stackLow = 0;
    mutable quintptr m_stackHigh = 0;
    std::array<quintptr, kMaxAddresses> m_addresses {};
    QHash<quintptr, std::optional<QString>> m_buildIDs; // by image base; sampling thread only
    std::unique_ptr<ExecutableSymbols> m_programSymbols; // read at the first need; sampling thread only
    sem_t m_answered;
    bool m_installed = false;
};

} // namespace halvery

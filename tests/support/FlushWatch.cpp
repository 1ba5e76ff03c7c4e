#include "support/FlushWatch.h"

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_watching { false };
pthread_t g_watched {};
std::atomic<int> g_onWatched { 0 };
std::atomic<int> g_elsewhere { 0 };
std::atomic<int> g_writesOnWatched { 0 };
std::atomic<int> g_writesElsewhere { 0 };

void count(std::atomic<int> &watched, std::atomic<int> &other)
{
    if (pthread_equal(pthread_self(), g_watched))
        ++watched;
    else
        ++other;
}

void countFlush()
{
    if (g_watching.load())
        count(g_onWatched, g_elsewhere);
}

// Only while watching, and only into a regular file (fstat is safe in a
// signal handler, where some of the process's writes to pipes are made):
// never the test's own output, also when it goes to a file.
void countWrite(int fd)
{
    if (!g_watching.load() || fd <= STDERR_FILENO)
        return;
    struct stat info
    {
    };
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        count(g_writesOnWatched, g_writesElsewhere);
}

// The C library's call of that name, found at the first call (a library's
// constructor may write before this file's statics are set up), with no
// guard a signal handler could wait on.
template <class Call> Call next(std::atomic<Call> &slot, const char *name)
{
    Call call = slot.load(std::memory_order_acquire);
    if (!call) {
        call = reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
        slot.store(call, std::memory_order_release);
    }
    return call;
}

using Flush = int (*)(int);
using Write = ssize_t (*)(int, const void *, size_t);
using PositionedWrite = ssize_t (*)(int, const void *, size_t, off_t);
using PositionedWrite64 = ssize_t (*)(int, const void *, size_t, off64_t);
using GatheredWrite = ssize_t (*)(int, const struct iovec *, int);

std::atomic<Flush> g_fsync { nullptr };
std::atomic<Flush> g_fdatasync { nullptr };
std::atomic<Flush> g_syncfs { nullptr };
std::atomic<Write> g_write { nullptr };
std::atomic<PositionedWrite> g_pwrite { nullptr };
std::atomic<PositionedWrite64> g_pwrite64 { nullptr };
std::atomic<GatheredWrite> g_writev { nullptr };

// Found as the program loads, so that a write first made in a signal
// handler needs no look-up there.
[[maybe_unused]] const bool g_found = [] {
    next(g_fsync, "fsync");
    next(g_fdatasync, "fdatasync");
    next(g_syncfs, "syncfs");
    next(g_write, "write");
    next(g_pwrite, "pwrite");
    next(g_pwrite64, "pwrite64");
    next(g_writev, "writev");
    return true;
}();

} // namespace

extern "C" int fsync(int fd)
{
    countFlush();
    return next(g_fsync, "fsync")(fd);
}

extern "C" int fdatasync(int fd)
{
    countFlush();
    return next(g_fdatasync, "fdatasync")(fd);
}

extern "C" int syncfs(int fd)
{
    countFlush();
    return next(g_syncfs, "syncfs")(fd);
}

extern "C" ssize_t write(int fd, const void *data, size_t size)
{
    countWrite(fd);
    return next(g_write, "write")(fd, data, size);
}

extern "C" ssize_t pwrite(int fd, const void *data, size_t size, off_t offset)
{
    countWrite(fd);
    return next(g_pwrite, "pwrite")(fd, data, size, offset);
}

extern "C" ssize_t pwrite64(int fd, const void *data, size_t size, off64_t offset)
{
    countWrite(fd);
    return next(g_pwrite64, "pwrite64")(fd, data, size, offset);
}

extern "C" ssize_t writev(int fd, const struct iovec *parts, int count)
{
    countWrite(fd);
    return next(g_writev, "writev")(fd, parts, count);
}

namespace halvery::test::FlushWatch {

void start()
{
    g_watched = pthread_self();
    g_onWatched = 0;
    g_elsewhere = 0;
    g_writesOnWatched = 0;
    g_writesElsewhere = 0;
    g_watching = true;
}

int onWatchedThread()
{
    return g_onWatched.load();
}

int elsewhere()
{
    return g_elsewhere.load();
}

int writesOnWatchedThread()
{
    return g_writesOnWatched.load();
}

int writesElsewhere()
{
    return g_writesElsewhere.load();
}

} // namespace halvery::test::FlushWatch

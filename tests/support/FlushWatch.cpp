#include "support/FlushWatch.h"

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace {

std::atomic<bool> g_watching { false };
pthread_t g_watched {};
std::atomic<int> g_onWatched { 0 };
std::atomic<int> g_elsewhere { 0 };

void count()
{
    if (!g_watching.load())
        return;
    if (pthread_equal(pthread_self(), g_watched))
        ++g_onWatched;
    else
        ++g_elsewhere;
}

template <class Call> Call next(const char *name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" int fsync(int fd)
{
    static const auto real = next<int (*)(int)>("fsync");
    count();
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    static const auto real = next<int (*)(int)>("fdatasync");
    count();
    return real(fd);
}

extern "C" int syncfs(int fd)
{
    static const auto real = next<int (*)(int)>("syncfs");
    count();
    return real(fd);
}

namespace halvery::test::FlushWatch {

void start()
{
    g_watched = pthread_self();
    g_onWatched = 0;
    g_elsewhere = 0;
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

} // namespace halvery::test::FlushWatch

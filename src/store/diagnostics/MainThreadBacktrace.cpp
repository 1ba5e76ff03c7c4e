#include "store/diagnostics/MainThreadBacktrace.h"

#include "store/diagnostics/ExecutableSymbols.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <mutex>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <ucontext.h>
#include <unwind.h>

namespace halvery {

namespace {

constexpr quintptr kAddressMask = 0x7FFFFFFFFFFFull;

int samplingSignal()
{
    return SIGRTMIN + 5;
}

// What the handler reads and writes; set by the sampling thread before the
// signal goes out. 0 idle, 1 armed (a signal is on its way), 2 the handler
// writes (it posts `answered` when done).
std::atomic<int> g_state { 0 };
quintptr *g_buffer = nullptr;
quintptr g_low = 0;
quintptr g_high = 0;
int g_count = 0;
sem_t *g_answered = nullptr;
std::mutex g_sampling; // one sample at a time in the process

std::once_flag g_installOnce;

QString lastPathComponent(const char *path)
{
    if (!path || !*path)
        return QStringLiteral("?");
    const QString text = QString::fromLocal8Bit(path);
    const qsizetype slash = text.lastIndexOf(u'/');
    const QString last = slash < 0 ? text : text.mid(slash + 1);
    return last.isEmpty() ? QStringLiteral("?") : last;
}

struct BuildIDSearch
{
    quintptr address = 0;
    std::optional<QString> id;
    bool found = false;
};

std::optional<QString> noteBuildID(const dl_phdr_info *info, const ElfW(Phdr) & note)
{
    const auto *p = reinterpret_cast<const unsigned char *>(info->dlpi_addr + note.p_vaddr);
    const unsigned char *end = p + note.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
        const auto *header = reinterpret_cast<const ElfW(Nhdr) *>(p);
        const unsigned char *name = p + sizeof(ElfW(Nhdr));
        const unsigned char *desc = name + ((header->n_namesz + 3) & ~3u);
        const unsigned char *next = desc + ((header->n_descsz + 3) & ~3u);
        if (next > end)
            break;
        if (header->n_type == NT_GNU_BUILD_ID && header->n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0)
            return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(desc), header->n_descsz).toHex());
        p = next;
    }
    return std::nullopt;
}

int findBuildID(dl_phdr_info *info, size_t, void *data)
{
    auto *search = static_cast<BuildIDSearch *>(data);
    bool holds = false;
    for (int i = 0; i < info->dlpi_phnum && !holds; ++i) {
        const ElfW(Phdr) &ph = info->dlpi_phdr[i];
        const quintptr start = info->dlpi_addr + ph.p_vaddr;
        holds = ph.p_type == PT_LOAD && search->address >= start && search->address < start + ph.p_memsz;
    }
    if (!holds)
        return 0;
    search->found = true;
    for (int i = 0; i < info->dlpi_phnum && !search->id; ++i) {
        if (info->dlpi_phdr[i].p_type == PT_NOTE)
            search->id = noteBuildID(info, info->dlpi_phdr[i]);
    }
    return 1;
}

// The unwinder's walk from the signal handler: its own frames and the signal
// trampoline's come first, then the interrupted frame (the one whose address
// is the interrupted instruction itself, not a return address), then its
// callers by their call frame information, with or without frame pointers.
struct UnwindWalk
{
    quintptr pc = 0;
    quintptr *out = nullptr;
    int count = 0;
    bool started = false;
};

_Unwind_Reason_Code collectFrame(_Unwind_Context *context, void *data)
{
    auto *walk = static_cast<UnwindWalk *>(data);
    int beforeInstruction = 0;
    const quintptr ip = quintptr(_Unwind_GetIPInfo(context, &beforeInstruction)) & kAddressMask;
    if (!walk->started) {
        if (!beforeInstruction || ip != walk->pc)
            return _URC_NO_REASON;
        walk->started = true;
        walk->out[walk->count++] = ip;
        walk->out[walk->count++] = 0; // no link register: the caller comes from the unwind tables
        return _URC_NO_REASON;
    }
    if (ip == 0)
        return _URC_END_OF_STACK;
    walk->out[walk->count++] = ip;
    return walk->count < MainThreadBacktrace::kMaxAddresses ? _URC_NO_REASON : _URC_END_OF_STACK;
}

_Unwind_Reason_Code countFrame(_Unwind_Context *, void *data)
{
    ++*static_cast<int *>(data);
    return _URC_NO_REASON;
}

} // namespace

int MainThreadBacktrace::unwind(quintptr pc, quintptr *out)
{
    UnwindWalk walk;
    walk.pc = pc & kAddressMask;
    walk.out = out;
    _Unwind_Backtrace(&collectFrame, &walk);
    return walk.started ? walk.count : 0;
}

// A raw stack walk: a frame pointer left by code built without them may point
// into another frame's guard bytes, which the address sanitizer must not
// take for an overflow.
__attribute__((no_sanitize_address)) int MainThreadBacktrace::walk(
    quintptr pc, quintptr lr, quintptr fp, quintptr low, quintptr high, quintptr *out)
{
    int count = 0;
    out[count++] = pc & kAddressMask;
    out[count++] = lr & kAddressMask;
    while (count < kMaxAddresses) {
        if (fp < low || fp % 8 != 0 || fp == 0 || fp + 16 > high)
            break;
        const quintptr ret = reinterpret_cast<const quintptr *>(fp)[1] & kAddressMask;
        if (ret == 0)
            break;
        out[count++] = ret;
        const quintptr next = reinterpret_cast<const quintptr *>(fp)[0];
        if (next <= fp)
            break;
        fp = next;
    }
    return count;
}

void MainThreadBacktrace::handler(int, siginfo_t *, void *context)
{
    int expected = 1;
    if (!g_state.compare_exchange_strong(expected, 2))
        return;
    const int savedErrno = errno;
    const auto *uc = static_cast<const ucontext_t *>(context);
    quintptr pc = 0, lr = 0, fp = 0, sp = 0;
#if defined(__x86_64__)
    pc = quintptr(uc->uc_mcontext.gregs[REG_RIP]);
    fp = quintptr(uc->uc_mcontext.gregs[REG_RBP]);
    sp = quintptr(uc->uc_mcontext.gregs[REG_RSP]);
#elif defined(__aarch64__)
    pc = quintptr(uc->uc_mcontext.pc);
    lr = quintptr(uc->uc_mcontext.regs[30]);
    fp = quintptr(uc->uc_mcontext.regs[29]);
    sp = quintptr(uc->uc_mcontext.sp);
#else
    (void)uc;
#endif
    // The unwind tables name every caller, code built without frame
    // pointers included (the app's own, the libraries'). Only when they do not
    // lead back to the interrupted frame are the frame pointers walked.
    // Nothing below the interrupted stack pointer belongs to a live frame
    // (and may not be mapped at all).
    const quintptr low = sp > g_low ? sp : g_low;
    g_count = pc ? unwind(pc, g_buffer) : 0;
    if (pc && g_count == 0)
        g_count = walk(pc, lr, fp, low, g_high, g_buffer);
    sem_post(g_answered);
    errno = savedErrno;
}

MainThreadBacktrace::MainThreadBacktrace()
{
    sem_init(&m_answered, 0, 0);
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        readThread();
    else
        QMetaObject::invokeMethod(
            app, [this] { readThread(); }, Qt::BlockingQueuedConnection);
    std::call_once(g_installOnce, [] {
        // The unwinder sets itself up at its first walk (a once-only call the
        // handler must not be the first to make).
        int frames = 0;
        _Unwind_Backtrace(&countFrame, &frames);
        struct sigaction action
        {
        };
        action.sa_sigaction = &MainThreadBacktrace::handler;
        action.sa_flags = SA_SIGINFO | SA_RESTART;
        sigemptyset(&action.sa_mask);
        sigaction(samplingSignal(), &action, nullptr);
    });
    m_installed = true;
}

MainThreadBacktrace::~MainThreadBacktrace()
{
    sem_destroy(&m_answered);
}

void MainThreadBacktrace::readThread()
{
    m_thread = pthread_self();
}

void MainThreadBacktrace::readBounds() const
{
    std::call_once(m_boundsRead, [this] {
        pthread_attr_t attr;
        if (pthread_getattr_np(m_thread, &attr) != 0)
            return;
        void *base = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attr, &base, &size) == 0) {
            m_stackLow = quintptr(base);
            m_stackHigh = quintptr(base) + size;
        }
        pthread_attr_destroy(&attr);
    });
}

quintptr MainThreadBacktrace::stackLow() const
{
    readBounds();
    return m_stackLow;
}

quintptr MainThreadBacktrace::stackHigh() const
{
    readBounds();
    return m_stackHigh;
}

int MainThreadBacktrace::readAddresses()
{
    if (!m_installed || pthread_equal(pthread_self(), m_thread))
        return 0;
    readBounds();
    if (m_stackHigh == 0)
        return 0;
    std::lock_guard lock(g_sampling);
    g_buffer = m_addresses.data();
    g_low = m_stackLow;
    g_high = m_stackHigh;
    g_count = 0;
    g_answered = &m_answered;
    g_state.store(1);
    if (pthread_sigqueue(m_thread, samplingSignal(), sigval {}) != 0) {
        g_state.store(0);
        return 0;
    }
    timespec deadline {};
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += kAnswerTimeoutMs / 1000;
    deadline.tv_nsec += long(kAnswerTimeoutMs % 1000) * 1'000'000;
    if (deadline.tv_nsec >= 1'000'000'000) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1'000'000'000;
    }
    int waited = 0;
    while ((waited = sem_timedwait(&m_answered, &deadline)) != 0 && errno == EINTR) { }
    if (waited != 0) {
        int expected = 1;
        if (g_state.compare_exchange_strong(expected, 0))
            return 0; // never answered (the signal is blocked there); a late one does nothing
        // The handler is writing right now: it posts when done.
        while (sem_wait(&m_answered) != 0 && errno == EINTR) { }
    }
    const int count = g_count;
    g_state.store(0);
    return count;
}

struct MainThreadBacktrace::Resolved
{
    Dl_info info {};
    std::optional<QString> symbol;
    quintptr symbolStart = 0; // 0 when no symbol holds the address
};

MainThreadBacktrace::Resolved MainThreadBacktrace::resolve(quintptr address)
{
    Resolved r;
    link_map *map = nullptr;
    if (!dladdr1(reinterpret_cast<void *>(address), &r.info, reinterpret_cast<void **>(&map), RTLD_DL_LINKMAP)
        || !r.info.dli_fbase) {
        r.info = {};
        return r;
    }
    if (r.info.dli_sname && *r.info.dli_sname) {
        r.symbol = QString::fromLatin1(r.info.dli_sname);
        r.symbolStart = quintptr(r.info.dli_saddr);
        return r;
    }
    // The program itself (the loader's first entry, of no name) exports
    // none of its functions: its file's symbol table names them.
    if (map && (!map->l_name || !*map->l_name)) {
        if (!m_programSymbols)
            m_programSymbols = ExecutableSymbols::read(QStringLiteral("/proc/self/exe"));
        if (const auto found = m_programSymbols->find(address - quintptr(map->l_addr))) {
            r.symbol = found->name;
            r.symbolStart = found->start + quintptr(map->l_addr);
        }
    }
    return r;
}

QList<PerfFrame> MainThreadBacktrace::frames(int count)
{
    QList<PerfFrame> out;
    if (count < 1)
        return out;
    const quintptr pc = m_addresses[0];
    const Resolved top = resolve(pc);
    out.append(frame(pc, top));
    if (count >= 2) {
        const quintptr lr = m_addresses[1];
        if (lr >= 2 && !(count >= 3 && m_addresses[2] == lr)) {
            const Resolved caller = resolve(lr - 1);
            if (caller.symbolStart == 0 || caller.symbolStart != top.symbolStart)
                out.append(frame(lr - 1, caller));
        }
    }
    for (int i = 2; i < count; ++i) {
        if (m_addresses[i] < 2)
            continue;
        // An address in no loaded image is no caller: the walk ran off the
        // frames there (a frame pointer of code built without them).
        const Resolved caller = resolve(m_addresses[i] - 1);
        if (!caller.info.dli_fbase)
            break;
        out.append(frame(m_addresses[i] - 1, caller));
    }
    return out;
}

PerfFrame MainThreadBacktrace::frame(quintptr address)
{
    return frame(address, resolve(address));
}

PerfFrame MainThreadBacktrace::frame(quintptr address, const Resolved &r)
{
    PerfFrame f;
    if (!r.info.dli_fbase) {
        f.image = QStringLiteral("?");
        f.offset = qint64(address);
        return f;
    }
    f.image = lastPathComponent(r.info.dli_fname);
    f.uuid = imageBuildID(quintptr(r.info.dli_fbase), address);
    f.offset = qint64(address - quintptr(r.info.dli_fbase));
    f.symbol = r.symbol;
    return f;
}

std::optional<QString> MainThreadBacktrace::imageBuildID(quintptr imageBase, quintptr address)
{
    if (const auto it = m_buildIDs.constFind(imageBase); it != m_buildIDs.constEnd())
        return *it;
    BuildIDSearch search;
    search.address = address;
    dl_iterate_phdr(&findBuildID, &search);
    if (search.found)
        m_buildIDs.insert(imageBase, search.id);
    return search.id;
}

} // namespace halvery

#include "app/PdfHelperDecoder.h"

#include "app/LauncherThread.h"
#include "net/WorkerPool.h"
#include "ui/board/PdfHelperProtocol.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <set>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcPdfHelper, "io.corbelt.quorvane.pdf")

namespace P = PdfHelperProtocol;
using Deadline = std::chrono::steady_clock::time_point;

constexpr const char *kHelperName = "halvery-pdf-helper";

// The helpers started and not yet waited for, killed all at once at quit,
// and how helpers ended.
struct Running
{
    std::mutex lock;
    std::set<pid_t> pids;
    PdfHelperDecoder::Endings endings;
};

Running &running()
{
    static auto *helpers = new Running; // never destroyed: the exit reads it
    return *helpers;
}

int remainingMs(Deadline deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return int(std::max<qint64>(0, left.count()));
}

// Kills a helper and waits for its end; notes how it ended when that was not
// the app's doing. Only one caller ends a given helper.
void endHelper(pid_t pid, bool passedWallLimit)
{
    {
        const std::lock_guard lock(running().lock);
        running().pids.erase(pid);
        // Still a child until waited for below: the id is not anyone else's.
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    const std::lock_guard lock(running().lock);
    PdfHelperDecoder::Endings &endings = running().endings;
    if (passedWallLimit) {
        ++endings.wallLimit;
        qCInfo(lcPdfHelper) << "a PDF helper gave no answer within its wall-clock limit and was ended";
    } else if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU) {
        ++endings.cpuLimit;
        qCInfo(lcPdfHelper) << "a PDF helper ended at its CPU-time limit";
    } else if (WIFSIGNALED(status) ? WTERMSIG(status) != SIGKILL : WEXITSTATUS(status) != 0) {
        ++endings.otherwise;
        qCInfo(lcPdfHelper) << "a PDF helper ended with" << (WIFSIGNALED(status) ? "signal" : "status")
                            << (WIFSIGNALED(status) ? WTERMSIG(status) : WEXITSTATUS(status));
    }
}

// A helper's place among the live helpers of its decoder.
struct Slot
{
    pid_t pid = 0;
    bool busy = true; // answering a request: not ended to make room
    bool ended = false; // no longer among the live ones; whoever set this ends it
};

// The helpers of one decoder that are alive, least recently used first.
struct LiveHelpers
{
    std::mutex lock;
    std::vector<std::shared_ptr<Slot>> slots;
};

// One helper process, spoken to over a socket pair that is its standard
// input and output.
class HelperProcess
{
public:
    // A started helper, taken for its first request (see claim()).
    static std::unique_ptr<HelperProcess> start(
        const QString &program, const PdfHelperDecoder::Limits &limits, const std::shared_ptr<LiveHelpers> &live)
    {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
            return nullptr;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
        // poppler's complaints about broken files are no one's business.
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        const QByteArray path = QFile::encodeName(program);
        const QByteArray cpu = QByteArray::number(limits.cpuSeconds);
        const QByteArray memory = QByteArray::number(limits.memoryMB);
        const QByteArray parent = QByteArray::number(qint64(::getpid()));
        char *argv[] = { const_cast<char *>(path.constData()), const_cast<char *>("--cpu-seconds"),
            const_cast<char *>(cpu.constData()), const_cast<char *>("--memory-mb"),
            const_cast<char *>(memory.constData()), const_cast<char *>("--parent"),
            const_cast<char *>(parent.constData()), nullptr };
        pid_t pid = 0;
        int failed = 0;
        bool refused = false;
        // The helper's death signal follows the thread that starts it: the
        // launcher thread lives as long as the app, this worker may not.
        runOnLauncherThread([&] {
            const std::lock_guard lock(running().lock);
            // None starts once quitting has killed them.
            if (keptPoolsFinishing()) {
                refused = true;
                return;
            }
            failed = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
            if (failed == 0)
                running().pids.insert(pid);
        });
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (refused || failed != 0) {
            ::close(ends[0]);
            return nullptr;
        }
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        auto slot = std::make_shared<Slot>();
        slot->pid = pid;
        std::unique_ptr<HelperProcess> helper(new HelperProcess(pid, ends[0], live, slot));
        // Room for it: the least recently used idle helpers end.
        std::vector<pid_t> ending;
        {
            const std::lock_guard lock(live->lock);
            live->slots.push_back(slot);
            const size_t allowed = size_t(std::max(1, limits.helpers));
            for (auto it = live->slots.begin(); it != live->slots.end() && live->slots.size() > allowed;) {
                if ((*it)->busy) {
                    ++it;
                    continue;
                }
                (*it)->ended = true;
                ending.push_back((*it)->pid);
                it = live->slots.erase(it);
            }
        }
        for (const pid_t other : ending)
            endHelper(other, false);
        return helper;
    }

    ~HelperProcess()
    {
        ::close(m_socket);
        bool mine = false;
        {
            const std::lock_guard lock(m_live->lock);
            if (!m_slot->ended) {
                m_slot->ended = true;
                std::erase(m_live->slots, m_slot);
                mine = true;
            }
        }
        if (mine)
            endHelper(m_pid, m_passedWallLimit);
    }

    // Takes the helper for a request; false when it has ended since its
    // last answer (to make room for another, or otherwise).
    [[nodiscard]] bool claim()
    {
        {
            const std::lock_guard lock(m_live->lock);
            if (m_slot->ended)
                return false;
            m_slot->busy = true;
            // Now the most recently used.
            std::erase(m_live->slots, m_slot);
            m_live->slots.push_back(m_slot);
        }
        // An idle helper has nothing to say: a readable socket means its
        // end is closed, it has ended.
        pollfd entry { m_socket, POLLIN | POLLRDHUP, 0 };
        while (true) {
            const int ready = ::poll(&entry, 1, 0);
            if (ready < 0 && errno == EINTR)
                continue;
            return ready == 0;
        }
    }

    // The request is answered: the helper may end to make room.
    void release()
    {
        const std::lock_guard lock(m_live->lock);
        m_slot->busy = false;
    }

    bool send(const void *from, size_t size, Deadline deadline)
    {
        const auto *at = static_cast<const char *>(from);
        while (size > 0) {
            const ssize_t put = ::send(m_socket, at, size, MSG_NOSIGNAL);
            if (put > 0) {
                at += put;
                size -= size_t(put);
            } else if (put < 0 && errno == EINTR) {
                continue;
            } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait(POLLOUT, deadline))
                    return false;
            } else {
                return false;
            }
        }
        return true;
    }

    bool receive(void *into, size_t size, Deadline deadline)
    {
        auto *at = static_cast<char *>(into);
        while (size > 0) {
            const ssize_t got = ::recv(m_socket, at, size, 0);
            if (got > 0) {
                at += got;
                size -= size_t(got);
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (!wait(POLLIN, deadline))
                    return false;
            } else {
                return false; // ended: at its limit, or killed at quit
            }
        }
        return true;
    }

private:
    HelperProcess(pid_t pid, int socket, std::shared_ptr<LiveHelpers> live, std::shared_ptr<Slot> slot)
        : m_pid(pid)
        , m_socket(socket)
        , m_live(std::move(live))
        , m_slot(std::move(slot))
    {
    }

    bool wait(short events, Deadline deadline)
    {
        while (true) {
            const int left = remainingMs(deadline);
            if (left <= 0) {
                m_passedWallLimit = true;
                return false;
            }
            pollfd entry { m_socket, events, 0 };
            const int ready = ::poll(&entry, 1, left);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0)
                continue; // the deadline, seen above
            return ready > 0 && (entry.revents & events);
        }
    }

    const pid_t m_pid;
    const int m_socket;
    const std::shared_ptr<LiveHelpers> m_live;
    const std::shared_ptr<Slot> m_slot;
    bool m_passedWallLimit = false;
};

// What an opening tells of the document.
struct Opened
{
    qint32 pageCount = 0;
    QList<QSizeF> sizes; // of the first pages
};

} // namespace

// Finds the helper program and starts helpers with the limits.
class PdfHelperDecoder::Launcher
{
public:
    Launcher(QStringList paths, Limits limits)
        : m_paths(std::move(paths))
        , m_limits(limits)
        , m_live(std::make_shared<LiveHelpers>())
    {
    }

    [[nodiscard]] const Limits &limits() const { return m_limits; }
    // The end of a request's wall-clock time (see pageWallMs()).
    [[nodiscard]] Deadline deadline(int index = 0) const
    {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(pageWallMs(index, m_limits.wallMs));
    }

    // A helper that opened `bytes`, taken for a request (release it when
    // done); none when the bytes are no readable PDF, the helper ended or
    // none could start.
    std::unique_ptr<HelperProcess> open(const QByteArray &bytes, Opened *opened) const
    {
        const QString program = this->program();
        if (program.isEmpty() || quint64(bytes.size()) > P::kMaxDocumentBytes)
            return nullptr;
        std::unique_ptr<HelperProcess> helper = HelperProcess::start(program, m_limits, m_live);
        if (!helper)
            return nullptr;
        const Deadline deadline = this->deadline();
        P::Request request;
        request.kind = P::open;
        request.size = quint64(bytes.size());
        qint32 count = -1;
        qint32 sized = -1;
        if (!helper->send(&request, sizeof request, deadline)
            || !helper->send(bytes.constData(), size_t(bytes.size()), deadline)
            || !helper->receive(&count, sizeof count, deadline) || count < 0 || count > P::kMaxPages
            || !helper->receive(&sized, sizeof sized, deadline) || sized < 0 || sized > std::min(count, P::kSizedPages))
            return nullptr;
        QList<double> points(qsizetype(sized) * 2);
        if (!helper->receive(points.data(), size_t(points.size()) * sizeof(double), deadline))
            return nullptr;
        if (opened) {
            opened->pageCount = count;
            opened->sizes.clear();
            opened->sizes.reserve(sized);
            for (qint32 i = 0; i < sized; ++i) {
                const double w = points.at(2 * i);
                const double h = points.at(2 * i + 1);
                const bool usable = std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
                opened->sizes.append(usable ? QSizeF(w, h) : QSizeF());
            }
        }
        return helper;
    }

private:
    QString program() const
    {
        std::call_once(m_found, [this] {
            for (const QString &path : m_paths) {
                const QFileInfo info(path);
                if (info.isFile() && info.isExecutable()) {
                    m_program = info.absoluteFilePath();
                    return;
                }
            }
            qCWarning(lcPdfHelper).noquote() << "PDFs cannot be shown: no PDF helper in" << m_paths.join(u", ");
        });
        return m_program;
    }

    const QStringList m_paths;
    const Limits m_limits;
    const std::shared_ptr<LiveHelpers> m_live;
    mutable std::once_flag m_found;
    mutable QString m_program;
};

namespace {

// An opened PDF: its helper while it has one, and the bytes to open again in
// a new helper after one ended (at a limit, or to make room).
class HelperDocument final : public BoardMediaDocument
{
public:
    HelperDocument(std::shared_ptr<const PdfHelperDecoder::Launcher> launcher, QByteArray bytes,
        std::unique_ptr<HelperProcess> helper, Opened opened)
        : m_launcher(std::move(launcher))
        , m_bytes(std::move(bytes))
        , m_pageCount(opened.pageCount)
        , m_sizes(std::move(opened.sizes))
        , m_helper(std::move(helper))
    {
    }

    int pageCount() const override { return m_pageCount; }
    QSizeF pageSize(int index) const override { return m_sizes.value(index); }
    qint64 heldBytes() const override { return m_bytes.size() + m_sizes.size() * qint64(sizeof(QSizeF)); }

    QImage page(int index, QSize box) const override
    {
        if (index < 0 || index >= m_pageCount || box.isEmpty() || box.width() > P::kMaxSide
            || box.height() > P::kMaxSide)
            return {};
        std::lock_guard lock(m_mutex);
        if (m_helper && !m_helper->claim())
            m_helper.reset(); // ended since its last answer: opened again below
        if (!m_helper)
            m_helper = m_launcher->open(m_bytes, nullptr);
        if (!m_helper)
            return {};
        const std::optional<QImage> image = draw(index, box);
        if (!image) {
            m_helper.reset(); // no answer, or no sound one: the next page starts anew
            return {};
        }
        m_helper->release();
        return *image;
    }

private:
    // The page, a null image when the helper could not draw it; none when
    // the helper gave no sound answer.
    std::optional<QImage> draw(int index, QSize box) const
    {
        const Deadline deadline = m_launcher->deadline(index);
        P::Request request;
        request.kind = P::page;
        request.index = index;
        request.boxWidth = box.width();
        request.boxHeight = box.height();
        P::PageHeader header;
        if (!m_helper->send(&request, sizeof request, deadline) || !m_helper->receive(&header, sizeof header, deadline))
            return std::nullopt;
        if (header.width == 0)
            return QImage();
        // Nothing larger than the box asked for, in a format this Qt has
        // (compared as a number: only a known value becomes a format).
        if (header.width < 0 || header.height <= 0 || header.width > box.width() || header.height > box.height()
            || header.format <= qint32(QImage::Format_Invalid) || header.format >= qint32(QImage::NImageFormats))
            return std::nullopt;
        QImage image(header.width, header.height, QImage::Format(header.format));
        if (image.isNull() || image.bytesPerLine() != header.bytesPerLine
            || qint64(header.bytesPerLine) * header.height > P::kMaxPageBytes)
            return std::nullopt;
        if (!m_helper->receive(image.bits(), size_t(image.sizeInBytes()), deadline))
            return std::nullopt;
        return image;
    }

    const std::shared_ptr<const PdfHelperDecoder::Launcher> m_launcher;
    const QByteArray m_bytes;
    const int m_pageCount;
    const QList<QSizeF> m_sizes;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<HelperProcess> m_helper;
};

} // namespace

qint64 PdfHelperDecoder::pageWallMs(int index, int wallMs)
{
    const qint64 requests = 1 + std::max(0, index) / P::kWalkPages;
    return std::min<qint64>(requests, kMaxPageWallLimits) * wallMs;
}

PdfHelperDecoder::PdfHelperDecoder(QStringList helperPaths, Limits limits)
    : m_launcher(std::make_shared<Launcher>(std::move(helperPaths), limits))
{
    // Whoever waits on a helper at quit gets its failure at once.
    static const bool registered = [] {
        beforeFinishingKeptPools(&PdfHelperDecoder::killAll);
        return true;
    }();
    (void)registered;
}

PdfHelperDecoder::PdfHelperDecoder(QStringList helperPaths)
    : PdfHelperDecoder(std::move(helperPaths), Limits {})
{
}

PdfHelperDecoder::~PdfHelperDecoder() = default;

QStringList PdfHelperDecoder::defaultPaths()
{
    const QDir beside(QCoreApplication::applicationDirPath());
    return { beside.filePath(QString::fromLatin1(kHelperName)),
        QDir::cleanPath(beside.filePath(QStringLiteral(HALVERY_HELPER_DIR "/") + QString::fromLatin1(kHelperName))) };
}

void PdfHelperDecoder::killAll()
{
    const std::lock_guard lock(running().lock);
    for (const pid_t pid : running().pids)
        ::kill(pid, SIGKILL);
}

int PdfHelperDecoder::runningCount()
{
    const std::lock_guard lock(running().lock);
    return int(running().pids.size());
}

PdfHelperDecoder::Endings PdfHelperDecoder::endings()
{
    const std::lock_guard lock(running().lock);
    return running().endings;
}

std::shared_ptr<const BoardMediaDocument> PdfHelperDecoder::openPdf(const QByteArray &bytes) const
{
    Opened opened;
    std::unique_ptr<HelperProcess> helper = m_launcher->open(bytes, &opened);
    if (!helper)
        return nullptr;
    helper->release();
    return std::make_shared<HelperDocument>(m_launcher, bytes, std::move(helper), std::move(opened));
}

} // namespace halvery

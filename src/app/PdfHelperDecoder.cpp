#include "app/PdfHelperDecoder.h"

#include "net/WorkerPool.h"
#include "ui/board/PdfHelperProtocol.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>

#include <chrono>
#include <cmath>
#include <mutex>
#include <set>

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

// The helpers running now, killed all at once at quit.
struct Running
{
    std::mutex lock;
    std::set<pid_t> pids;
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

// One helper process, spoken to over a socket pair that is its standard
// input and output.
class HelperProcess
{
public:
    static std::unique_ptr<HelperProcess> start(const QString &program, const PdfHelperDecoder::Limits &limits)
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
        char *argv[] = { const_cast<char *>(path.constData()), const_cast<char *>("--cpu-seconds"),
            const_cast<char *>(cpu.constData()), const_cast<char *>("--memory-mb"),
            const_cast<char *>(memory.constData()), nullptr };
        pid_t pid = 0;
        std::unique_lock lock(running().lock);
        // None starts once quitting has killed them.
        if (keptPoolsFinishing()) {
            posix_spawn_file_actions_destroy(&actions);
            ::close(ends[0]);
            ::close(ends[1]);
            return nullptr;
        }
        const int failed = ::posix_spawn(&pid, path.constData(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        if (failed != 0) {
            ::close(ends[0]);
            return nullptr;
        }
        running().pids.insert(pid);
        lock.unlock();
        ::fcntl(ends[0], F_SETFL, ::fcntl(ends[0], F_GETFL) | O_NONBLOCK);
        return std::unique_ptr<HelperProcess>(new HelperProcess(pid, ends[0]));
    }

    ~HelperProcess()
    {
        ::close(m_socket);
        {
            const std::lock_guard lock(running().lock);
            running().pids.erase(m_pid);
            ::kill(m_pid, SIGKILL);
        }
        while (::waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {
        }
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
    HelperProcess(pid_t pid, int socket)
        : m_pid(pid)
        , m_socket(socket)
    {
    }

    bool wait(short events, Deadline deadline)
    {
        while (true) {
            const int left = remainingMs(deadline);
            if (left <= 0)
                return false;
            pollfd entry { m_socket, events, 0 };
            const int ready = ::poll(&entry, 1, left);
            if (ready < 0 && errno == EINTR)
                continue;
            return ready > 0 && (entry.revents & events);
        }
    }

    const pid_t m_pid;
    const int m_socket;
};

} // namespace

// Finds the helper program and starts helpers with the limits.
class PdfHelperDecoder::Launcher
{
public:
    Launcher(QStringList paths, Limits limits)
        : m_paths(std::move(paths))
        , m_limits(limits)
    {
    }

    [[nodiscard]] const Limits &limits() const { return m_limits; }
    [[nodiscard]] Deadline deadline() const
    {
        return std::chrono::steady_clock::now() + std::chrono::milliseconds(m_limits.wallMs);
    }

    // A helper that opened `bytes`, with its page sizes; none when the
    // bytes are no readable PDF, the helper ended or none could start.
    std::unique_ptr<HelperProcess> open(const QByteArray &bytes, QList<QSizeF> *sizes) const
    {
        const QString program = this->program();
        if (program.isEmpty() || quint64(bytes.size()) > P::kMaxDocumentBytes)
            return nullptr;
        std::unique_ptr<HelperProcess> helper = HelperProcess::start(program, m_limits);
        if (!helper)
            return nullptr;
        const Deadline deadline = this->deadline();
        P::Request request;
        request.kind = P::open;
        request.size = quint64(bytes.size());
        qint32 count = -1;
        if (!helper->send(&request, sizeof request, deadline) || !helper->send(bytes.constData(), size_t(bytes.size()), deadline)
            || !helper->receive(&count, sizeof count, deadline) || count < 0 || count > P::kMaxPages)
            return nullptr;
        QList<double> points(qsizetype(count) * 2);
        if (!helper->receive(points.data(), size_t(points.size()) * sizeof(double), deadline))
            return nullptr;
        if (sizes) {
            sizes->clear();
            sizes->reserve(count);
            for (qint32 i = 0; i < count; ++i) {
                const double w = points.at(2 * i);
                const double h = points.at(2 * i + 1);
                const bool usable = std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0;
                sizes->append(usable ? QSizeF(w, h) : QSizeF());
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
    mutable std::once_flag m_found;
    mutable QString m_program;
};

namespace {

// An opened PDF: its helper, and the bytes to open again in a new helper
// after one ended at a limit.
class HelperDocument final : public BoardMediaDocument
{
public:
    HelperDocument(std::shared_ptr<const PdfHelperDecoder::Launcher> launcher, QByteArray bytes,
        std::unique_ptr<HelperProcess> helper, QList<QSizeF> sizes)
        : m_launcher(std::move(launcher))
        , m_bytes(std::move(bytes))
        , m_sizes(std::move(sizes))
        , m_helper(std::move(helper))
    {
    }

    int pageCount() const override { return int(m_sizes.size()); }
    QSizeF pageSize(int index) const override { return m_sizes.value(index); }

    QImage page(int index, QSize box) const override
    {
        if (index < 0 || index >= m_sizes.size() || box.isEmpty() || box.width() > P::kMaxSide
            || box.height() > P::kMaxSide)
            return {};
        std::lock_guard lock(m_mutex);
        if (!m_helper)
            m_helper = m_launcher->open(m_bytes, nullptr);
        if (!m_helper)
            return {};
        QImage image = draw(index, box);
        if (image.isNull())
            m_helper.reset(); // it may have ended at its limit: the next page starts anew
        return image;
    }

private:
    QImage draw(int index, QSize box) const
    {
        const Deadline deadline = m_launcher->deadline();
        P::Request request;
        request.kind = P::page;
        request.index = index;
        request.boxWidth = box.width();
        request.boxHeight = box.height();
        P::PageHeader header;
        if (!m_helper->send(&request, sizeof request, deadline) || !m_helper->receive(&header, sizeof header, deadline))
            return {};
        if (header.width == 0)
            return {};
        const auto format = QImage::Format(header.format);
        if (header.width < 0 || header.height <= 0 || header.width > P::kMaxSide || header.height > P::kMaxSide
            || format <= QImage::Format_Invalid || format >= QImage::NImageFormats)
            return {};
        QImage image(header.width, header.height, format);
        if (image.isNull() || image.bytesPerLine() != header.bytesPerLine
            || qint64(header.bytesPerLine) * header.height > P::kMaxPageBytes)
            return {};
        if (!m_helper->receive(image.bits(), size_t(image.sizeInBytes()), deadline))
            return {};
        return image;
    }

    const std::shared_ptr<const PdfHelperDecoder::Launcher> m_launcher;
    const QByteArray m_bytes;
    const QList<QSizeF> m_sizes;
    mutable std::mutex m_mutex;
    mutable std::unique_ptr<HelperProcess> m_helper;
};

} // namespace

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

std::shared_ptr<const BoardMediaDocument> PdfHelperDecoder::openPdf(const QByteArray &bytes) const
{
    QList<QSizeF> sizes;
    std::unique_ptr<HelperProcess> helper = m_launcher->open(bytes, &sizes);
    if (!helper)
        return nullptr;
    return std::make_shared<HelperDocument>(m_launcher, bytes, std::move(helper), std::move(sizes));
}

} // namespace halvery

#include "app/updates/UpdateFetch.h"

#include "app/updates/UpdatePolicy.h"

#include "net/DiskWriter.h"
#include "net/OffThread.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <atomic>
#include <cerrno>
#include <functional>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcUpdateFetch, "quorvane.updates.fetch")
} // namespace

UpdateDownload::UpdateDownload(QString path)
    : m_path(std::move(path))
{
}

UpdateDownload::~UpdateDownload()
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

namespace {

// Takes the body's parts as they arrive.
class Sink
{
public:
    virtual ~Sink() = default;
    // Takes a part; false when it could not be kept.
    virtual bool take(const QByteArray &part) = 0;
    // Whether it takes more now. When not, `more` runs on this thread once it
    // does (and the reply waits meanwhile, up to its read buffer).
    virtual bool ready([[maybe_unused]] std::function<void()> more) { return true; }
};

// Keeps the body in memory.
class KeptBody final : public Sink
{
public:
    bool take(const QByteArray &part) override
    {
        body.append(part);
        return true;
    }
    QByteArray body;
};

// Writes the body, as it arrives, to a file of its own on the disk writer's
// thread, in order, hashing it there; the GUI thread only hands the parts over.
// At most kWaitingBytes wait for the writer: past them the reply is read no
// further until the writer has caught up. finish() flushes the file to the
// disk there and closes it. The file is closed on the writer's thread
// whatever happens (a download given up: after its last part).
class DownloadFile final : public Sink
{
public:
    static constexpr qint64 kWaitingBytes = 4 * 1024 * 1024;

    // `fd` is the open file; this takes it.
    explicit DownloadFile(int fd)
        : m_file(std::make_shared<File>(fd))
        , m_receiver(new QObject)
    {
    }
    ~DownloadFile() override
    {
        // The writer's last job about this file goes after every part; the
        // receiver its jobs tell goes with it, on this thread.
        std::shared_ptr<File> file = std::move(m_file);
        QObject *receiver = m_receiver;
        DiskWriter::shared().post([file, receiver] {
            file->close();
            QMetaObject::invokeMethod(receiver, &QObject::deleteLater, Qt::QueuedConnection);
        });
    }
    DownloadFile(const DownloadFile &) = delete;
    DownloadFile &operator=(const DownloadFile &) = delete;

    bool take(const QByteArray &part) override
    {
        if (m_file->failed)
            return false;
        m_file->waiting += part.size();
        DiskWriter::shared().post([file = m_file, part, receiver = m_receiver] {
            file->write(part);
            if (file->waiting.fetch_sub(part.size()) - part.size() <= kWaitingBytes / 2
                && file->wantsMore.exchange(false))
                QMetaObject::invokeMethod(
                    receiver, [file] { file->more(); }, Qt::QueuedConnection);
        });
        return true;
    }

    bool ready(std::function<void()> more) override
    {
        if (m_file->waiting <= kWaitingBytes)
            return true;
        m_file->moreOnGuiThread = std::move(more);
        m_file->wantsMore = true;
        // The writer may have caught up in between: ask again.
        if (m_file->waiting <= kWaitingBytes / 2 && m_file->wantsMore.exchange(false))
            return true;
        return false;
    }

    // Flushes the written file to the disk and closes it, on the writer's
    // thread: the SHA-256 of the body when every part and the flush reached
    // the disk.
    QCoro::Task<std::optional<QByteArray>> finish()
    {
        std::function<std::optional<QByteArray>()> flush = [file = m_file] { return file->flushAndClose(); };
        co_return co_await offThread<std::optional<QByteArray>>(std::move(flush), DiskWriter::shared());
    }

private:
    struct File
    {
        explicit File(int descriptor)
            : fd(descriptor)
        {
        }
        ~File() { close(); }
        // The writer's thread's.
        void write(const QByteArray &part)
        {
            hash.addData(part);
            qsizetype at = 0;
            while (!failed && at < part.size()) {
                const ssize_t put = ::write(fd, part.constData() + at, size_t(part.size() - at));
                if (put < 0 && errno == EINTR)
                    continue;
                if (put <= 0)
                    failed = true;
                else
                    at += put;
            }
        }
        std::optional<QByteArray> flushAndClose()
        {
            const bool kept = !failed && fd >= 0 && ::fsync(fd) == 0;
            close();
            return kept ? std::optional(hash.result()) : std::nullopt;
        }
        void close()
        {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
        // The GUI thread's: the reply's reading goes on.
        void more()
        {
            if (const std::function<void()> go = std::exchange(moreOnGuiThread, {}))
                go();
        }

        int fd = -1;
        QCryptographicHash hash { QCryptographicHash::Sha256 }; // of the bytes as they arrived
        std::atomic<bool> failed { false };
        std::atomic<qint64> waiting { 0 }; // bytes handed over and not yet written
        std::atomic<bool> wantsMore { false };
        std::function<void()> moreOnGuiThread;
    };

    std::shared_ptr<File> m_file;
    QObject *m_receiver; // on the GUI thread, deleted after the writer's last job
};

// The pace of one transfer, looked at every kStallMs: a stretch that brought
// less than kFloorBytes ends it, a silent one as well as one that drips a
// byte now and then to keep the connection open.
class Pace : public std::enable_shared_from_this<Pace>
{
public:
    // `received` counts the body bytes taken.
    Pace(Clock &clock, std::shared_ptr<const qint64> received, std::function<void()> tooSlow)
        : m_clock(clock)
        , m_received(std::move(received))
        , m_tooSlow(std::move(tooSlow))
    {
    }
    // A stretch begins now.
    void restart()
    {
        m_atStart = *m_received;
        m_stretch = m_clock.schedule(UpdateFetch::kStallMs, [weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->look();
        });
    }
    void stop() { m_stretch.cancel(); }

private:
    void look()
    {
        if (*m_received - m_atStart < UpdateFetch::kFloorBytes)
            m_tooSlow();
        else
            restart();
    }

    Clock &m_clock;
    const std::shared_ptr<const qint64> m_received;
    std::function<void()> m_tooSlow;
    qint64 m_atStart = 0;
    TimerHandle m_stretch;
};

// Fetches `url` into `sink`; the number of body bytes.
QCoro::Task<qint64> fetch(QUrl url, qint64 maximumBytes, qint64 timeoutMs, Clock &clock, Sink &sink)
{
    if (!UpdateFeed::isAllowed(url))
        throw UpdateError("Refused to fetch an update over an insecure address.");
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = manager->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        r->disconnect();
        r->abort();
        r->deleteLater();
    });

    // Bytes wait unread in the reply's buffer only up to a bound: past it
    // the server waits.
    reply->setReadBufferSize(UpdateFetch::kReadBufferBytes);

    enum class Abort { none, refused, tooLarge, timedOut, stalled, notKept };
    auto aborted = std::make_shared<Abort>(Abort::none);
    QPointer<QNetworkReply> guard(reply);
    const auto abortWith = [guard, aborted](Abort why) {
        if (*aborted != Abort::none)
            return;
        *aborted = why;
        if (guard && guard->isRunning())
            guard->abort();
    };
    auto redirects = std::make_shared<int>(0);
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, abortWith, redirects](const QUrl &target) {
        ++*redirects;
        if (UpdateFeed::isAllowed(target))
            Q_EMIT reply->redirectAllowed();
        else
            abortWith(Abort::refused);
    });
    // A server that sends nothing for a while, or next to nothing, has
    // stopped: the reply fails then, not at the end of the whole time limit.
    // The first stretch begins again with the reply's head.
    auto received = std::make_shared<qint64>(0);
    const auto pace = std::make_shared<Pace>(clock, received, [abortWith] { abortWith(Abort::stalled); });
    pace->restart();
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [pace] { pace->restart(); });
    // Reads what has arrived into the sink while it takes more (`whole`:
    // all of it, the reply has ended). A sink that waits has this called
    // again when it takes more.
    auto take = std::make_shared<std::function<void(bool)>>();
    *take = [reply, guard, received, maximumBytes, sinkPtr = &sink, aborted, abortWith,
                again = std::weak_ptr<std::function<void(bool)>>(take)](bool whole) {
        while (*aborted == Abort::none && reply->bytesAvailable() > 0) {
            if (*received + reply->bytesAvailable() > maximumBytes) {
                abortWith(Abort::tooLarge);
                return;
            }
            const auto more = [guard, again] {
                if (const auto next = again.lock(); next && guard)
                    (*next)(false);
            };
            if (!whole && !sinkPtr->ready(more))
                return;
            const QByteArray part = reply->read(std::min<qint64>(reply->bytesAvailable(), 1 << 20));
            *received += part.size();
            if (!sinkPtr->take(part)) {
                abortWith(Abort::notKept);
                return;
            }
        }
    };
    QObject::connect(reply, &QIODevice::readyRead, reply, [take] { (*take)(false); });
    TimerHandle timer = clock.schedule(timeoutMs, [abortWith] { abortWith(Abort::timedOut); });
    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished(std::chrono::milliseconds(-1));
    timer.cancel();
    pace->stop();

    switch (*aborted) {
    case Abort::refused:
        throw UpdateError("Refused to follow a redirect to an insecure address.");
    case Abort::tooLarge:
        throw UpdateError("The update server sent more than expected.");
    case Abort::timedOut:
        throw UpdateError("The update server did not answer in time.");
    case Abort::stalled:
        throw UpdateError("The update server stopped sending; nothing was kept.");
    case Abort::notKept:
        throw UpdateError("Could not write the update to the disk.");
    case Abort::none:
        break;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // QtNetwork ends a redirect loop at its redirect limit, or after a few
    // rounds with no final answer read (its status then reads 100).
    if (reply->error() == QNetworkReply::TooManyRedirectsError || (*redirects > 0 && status < 200))
        throw UpdateError("The update server redirected in a loop.");
    if (status > 0 && (status < 200 || status > 299))
        throw UpdateError(QStringLiteral("The update server answered HTTP %1.").arg(status).toStdString());
    if (reply->error() != QNetworkReply::NoError) {
        if (status > 0)
            throw UpdateError("The update server's reply broke off; nothing was kept.");
        throw UpdateError(
            QStringLiteral("Could not reach the update server: %1").arg(reply->errorString()).toStdString());
    }
    (*take)(true);
    if (*aborted == Abort::tooLarge)
        throw UpdateError("The update server sent more than expected.");
    if (*aborted == Abort::notKept)
        throw UpdateError("Could not write the update to the disk.");
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    if (declared.isValid() && declared.toLongLong() != *received)
        throw UpdateError("The update server's reply broke off; nothing was kept.");
    co_return *received;
}

// What download() names its file beside the AppImage before mkostemp's six
// characters: hidden, and in a form no one gives a file of their own (a
// user's "Halvery.AppImage.backup" is no download).
QString downloadPrefix(const QString &besideName)
{
    return u'.' + besideName + QStringLiteral(".halvery-update-");
}

bool isDownloadName(const QString &name, const QString &besideName)
{
    const QString prefix = downloadPrefix(besideName);
    if (name.size() != prefix.size() + 6 || !name.startsWith(prefix))
        return false;
    for (const QChar c : QStringView(name).sliced(prefix.size())) {
        if (!(c.isDigit() || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return true;
}

} // namespace

void UpdateFetch::removeLeftDownloads(const QString &besidePath)
{
    const QFileInfo beside(besidePath);
    const QDir folder = beside.absoluteDir();
    const QFileDevice::Permissions modeBits = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions downloadMode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    for (const QFileInfo &file : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks)) {
        if (!isDownloadName(file.fileName(), beside.fileName()) || file.ownerId() != ::geteuid()
            || (file.permissions() & modeBits) != downloadMode)
            continue;
        if (QFile::remove(file.absoluteFilePath()))
            qCInfo(lcUpdateFetch).noquote() << "removed an unfinished update download:" << file.fileName();
    }
}

QCoro::Task<QByteArray> UpdateFetch::get(QUrl url, qint64 maximumBytes, qint64 timeoutMs, Clock &clock)
{
    KeptBody kept;
    co_await fetch(std::move(url), maximumBytes, timeoutMs, clock, kept);
    co_return std::move(kept.body);
}

QCoro::Task<std::shared_ptr<UpdateDownload>> UpdateFetch::download(
    QUrl url, QString besidePath, qint64 maximumBytes, qint64 timeoutMs, Clock &clock)
{
    // A plain descriptor rather than QTemporaryFile, whose close() keeps the
    // file open for writing: the installed file could not be started then.
    const QFileInfo beside(besidePath);
    QByteArray name = QFile::encodeName(beside.dir().filePath(downloadPrefix(beside.fileName()))) + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC); // mode 0600
    if (fd < 0)
        throw UpdateError(
            QStringLiteral("Could not write the update beside the app: %1").arg(qt_error_string(errno)).toStdString());
    // From here on the file goes with the download, also when this fails.
    auto result = std::make_shared<UpdateDownload>(QFile::decodeName(name));
    DownloadFile file(fd);
    const qint64 size = co_await fetch(std::move(url), maximumBytes, timeoutMs, clock, file);
    const std::optional<QByteArray> sha256 = co_await file.finish();
    if (!sha256)
        throw UpdateError("Could not write the update to the disk.");
    result->size = size;
    result->sha256 = *sha256;
    co_return result;
}

} // namespace halvery

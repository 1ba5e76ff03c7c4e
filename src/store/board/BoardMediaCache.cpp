/*
 * Keeps the decoded images and PDFs of a server by path. load(), reload() and refresh() lead to
 * fetch(), which starts a coroutine that asks the server, has the bytes decoded on a worker pool
 * and ends in finishFetch(). That call stores the content or the failure with its version tag, and
 * bump() tells the views. A path is in m_loading from fetch() to finishFetch(), which keeps it to
 * one request at a time. m_decodedBytes has to match the contents held, so entries are changed
 * through store() and forget() only.
 */
#include "store/board/BoardMediaCache.h"

#include "net/ServerError.h"
#include "net/api/SessionsAPI.h"
#include "store/images/ChatImageCache.h"
#include "net/WorkerPool.h"
#include "store/images/ImageWorkers.h"

#include <QCoroFuture>
#include <QtCore/QFuture>
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <functional>
#include <mutex>

Q_LOGGING_CATEGORY(lcBoardMedia, "app.halvery.board.media")

namespace halvery {

namespace {

std::mutex &decoderMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Read and replaced only while decoderMutex() is held.
std::shared_ptr<const BoardMediaDecoder> &installedDecoder()
{
    static std::shared_ptr<const BoardMediaDecoder> decoder;
    return decoder;
}

// Widened before multiplying, since 30000 x 30000 x 4 is 3.6 billion and would overflow an int.
qint64 imageBytes(const QImage &image)
{
    return image.isNull() ? 0 : qint64(image.width()) * image.height() * 4;
}

// Failed and loading content costs nothing. For a PDF, a negative heldBytes() counts as 0 so that
// it can't lower the total.
qint64 costOf(const BoardMediaContent &content)
{
    if (const auto *image = content.as<BoardMediaContent::Image>())
        return imageBytes(image->image);
    if (const auto *pdf = content.as<BoardMediaContent::Pdf>())
        return imageBytes(pdf->firstPage) + (pdf->document ? std::max<qint64>(0, pdf->document->heldBytes()) : 0);
    return 0;
}

QFuture<BoardMediaContent> decodeOffThread(QByteArray bytes, BoardMediaCache::Kind kind, qint64 limitBytes,
    std::shared_ptr<const BoardMediaDecoder> decoder)
{
    // Shared so that the job owns the promise until it has finished, whatever happens to the
    // caller.
    auto promise = std::make_shared<QPromise<BoardMediaContent>>();
    QFuture<BoardMediaContent> future = promise->future();
    promise->start();
    // The job holds its own reference to the decoder, so installing another one meanwhile doesn't
    // destroy the one in use.
    boardMediaJobs().start([promise, bytes = std::move(bytes), kind, limitBytes, decoder = std::move(decoder)] {
        promise->addResult(BoardMediaCache::decode(bytes, kind, limitBytes, decoder.get()));
        promise->finish();
    });
    return future;
}

using Finish = std::function<void(BoardMediaCache &, std::exception_ptr, bool, std::optional<BoardMediaContent>,
    std::optional<QString>)>;

// Takes its arguments by value because they live on in the coroutine while it is suspended;
// references could dangle by then.
QCoro::Task<void> runFetch(QPointer<BoardMediaCache> cache, std::shared_ptr<SessionsAPI> api, QString path,
    std::optional<QString> version, qint64 limitBytes, Finish finish)
{
    BoardMediaFetch answer;
    std::exception_ptr error;
    try {
        if (!api)
            throw ServerError::unreachable();
        QCoro::Task<BoardMediaFetch> call = api->media(path, version);
        answer = co_await std::move(call);
    } catch (...) {
        // Kept for later, so that a failed request and a good answer go through the same check of
        // the cache below.
        error = std::current_exception();
    }
    // The cache may have been destroyed during the wait, so it is checked after each co_await
    // before it is used.
    if (!cache)
        co_return;
    if (error || answer.notModified) {
        finish(*cache, error, answer.notModified, std::nullopt, std::nullopt);
        co_return;
    }
    const BoardMediaContent content = co_await decodeOffThread(
        std::move(answer.data), BoardMediaCache::kindOf(path), limitBytes, BoardMediaCache::decoder());
    if (!cache)
        co_return;
    finish(*cache, nullptr, false, content, answer.version);
}

} // namespace

// The limit is raised to at least 1 byte, so zero or a negative value still gives a valid bound.
BoardMediaCache::BoardMediaCache(std::shared_ptr<SessionsAPI> api, qint64 memoryLimitBytes, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_memoryLimitBytes(std::max<qint64>(memoryLimitBytes, 1))
{
}

BoardMediaCache::~BoardMediaCache() = default;

BoardMediaCache *BoardMediaCache::of(const QObject &store)
{
    return store.findChild<BoardMediaCache *>(QString(), Qt::FindDirectChildrenOnly);
}

void BoardMediaCache::installDecoder(std::shared_ptr<const BoardMediaDecoder> decoder)
{
    std::lock_guard lock(decoderMutex());
    installedDecoder() = std::move(decoder);
}

std::shared_ptr<const BoardMediaDecoder> BoardMediaCache::decoder()
{
    std::lock_guard lock(decoderMutex());
    return installedDecoder();
}

// The ending decides, in any case: "Plan.PDF" is a PDF and "plan.pdf.png" an image. Every other
// ending counts as an image.
BoardMediaCache::Kind BoardMediaCache::kindOf(const QString &path)
{
    return path.toLower().endsWith(QLatin1String(".pdf")) ? Kind::pdf : Kind::image;
}

std::optional<QString> BoardMediaCache::version(const QString &path) const
{
    const auto it = m_versions.constFind(path);
    return it == m_versions.cend() ? std::nullopt : std::optional<QString>(*it);
}

// Moves the path to the young end of the eviction order; a path without content gets no tick.
BoardMediaContent BoardMediaCache::content(const QString &path)
{
    const auto it = m_contents.constFind(path);
    if (it == m_contents.cend())
        return {};
    m_lastRead[path] = ++m_readTick;
    return *it;
}

// A path without content is fetched without a version, one with content is revalidated with the
// version it has.
void BoardMediaCache::load(const QString &path)
{
    if (m_loading.contains(path))
        return;
    const auto it = m_contents.constFind(path);
    if (it == m_contents.cend()) {
        fetch(path, std::nullopt);
        return;
    }
    // A failure stays until reload(), so a row that is shown again and again doesn't repeat a
    // failing request.
    if (it->as<BoardMediaContent::Failed>())
        return;
    fetch(path, version(path));
}

void BoardMediaCache::reload(const QString &path)
{
    if (m_loading.contains(path))
        return;
    // Forgetting drops the version too, so load() makes a full fetch. The bump comes before it so
    // that views can show the loading state at once.
    forget(path);
    bump();
    load(path);
}

void BoardMediaCache::refresh(const QStringList &paths)
{
    // m_loading alone would not catch repeated paths: a fetch without an API fails before fetch()
    // returns and is no longer in flight.
    QSet<QString> seen;
    for (const QString &path : paths) {
        if (seen.contains(path))
            continue;
        seen.insert(path);
        const auto it = m_contents.constFind(path);
        if (it == m_contents.cend() || m_loading.contains(path) || it->as<BoardMediaContent::Failed>())
            continue;
        fetch(path, version(path));
    }
}

void BoardMediaCache::fetch(const QString &path, std::optional<QString> version)
{
    // Must come before runFetch(), which can run through to finishFetch() at once; inserted
    // afterwards, the path would stay marked as loading.
    m_loading.insert(path);
    // Holds the path but not `this`; the cache is handed in only after the coroutine has seen that
    // it still exists.
    const Finish finish = [path](BoardMediaCache &cache, std::exception_ptr error, bool notModified,
                              std::optional<BoardMediaContent> content, std::optional<QString> version) {
        cache.finishFetch(path, std::move(error), notModified, std::move(content), std::move(version));
    };
    (void)runFetch(QPointer<BoardMediaCache>(this), m_api, path, std::move(version), m_memoryLimitBytes, finish);
}

void BoardMediaCache::finishFetch(const QString &path, std::exception_ptr error, bool notModified,
    std::optional<BoardMediaContent> content, std::optional<QString> version)
{
    // Cleared first, so that a view reacting to revisionChanged() can start a new load of the
    // path.
    m_loading.remove(path);
    if (error) {
        // Content on screen survives a passing error such as a 503 or an unreachable server, but a
        // 404 replaces it with the failure.
        const bool shown = m_contents.contains(path) && !m_contents.value(path).as<BoardMediaContent::Failed>();
        if (shown && !dropsContent(error)) {
            qCInfo(lcBoardMedia) << "keeping shown media after a failed revalidation:" << message(error);
            return;
        }
        store(path, BoardMediaContent { BoardMediaContent::Failed { message(error) } });
        m_versions.remove(path);
        bump();
        return;
    }
    // The content held is still current, so content, version and revision stay as they are.
    if (notModified || !content)
        return;
    store(path, std::move(*content));
    // Without a tag the old one must go, as it belongs to the replaced content; the next load then
    // asks without a version.
    if (version)
        m_versions.insert(path, *version);
    else
        m_versions.remove(path);
    bump();
}

void BoardMediaCache::store(const QString &path, BoardMediaContent content)
{
    // Takes off what the path held before; an unknown path reads as loading and costs 0.
    m_decodedBytes -= costOf(m_contents.value(path));
    m_decodedBytes += costOf(content);
    m_contents.insert(path, std::move(content));
    m_lastRead[path] = ++m_readTick;
    // Drop the least recently read decoded paths until the rest fits.
    while (m_decodedBytes > m_memoryLimitBytes) {
        QString oldest;
        quint64 oldestTick = 0;
        for (auto it = m_contents.cbegin(); it != m_contents.cend(); ++it) {
            // The path just stored is never dropped, and entries that cost nothing would free
            // nothing. With a limit of 100, A at 60 read before B at 30, and C stored at 50, the
            // total of 140 falls to 80 by dropping A.
            if (it.key() == path || costOf(it.value()) == 0)
                continue;
            const quint64 tick = m_lastRead.value(it.key());
            if (oldest.isNull() || tick < oldestTick) {
                oldest = it.key();
                oldestTick = tick;
            }
        }
        // Nothing else can be dropped, so a single path bigger than the limit stays.
        if (oldest.isNull())
            break;
        forget(oldest);
    }
}

// The cost is taken off while the content is still there to measure. No signal is sent; the caller
// bumps.
void BoardMediaCache::forget(const QString &path)
{
    m_decodedBytes -= costOf(m_contents.value(path));
    m_contents.remove(path);
    m_versions.remove(path);
    m_lastRead.remove(path);
}

void BoardMediaCache::bump()
{
    // Raised before the signal, so slots that read revision() see the new number.
    ++m_revision;
    Q_EMIT revisionChanged(m_revision);
}

BoardMediaContent BoardMediaCache::decode(
    const QByteArray &bytes, Kind kind, qint64 limitBytes, const BoardMediaDecoder *decoder)
{
    if (kind == Kind::pdf) {
        // Without a decoder the document is null, and the PDF fails like an unreadable one.
        const std::shared_ptr<const BoardMediaDocument> document = decoder ? decoder->openPdf(bytes) : nullptr;
        if (!document || document->pageCount() <= 0)
            return { BoardMediaContent::Failed { QStringLiteral("This PDF could not be read") } };
        QImage page = document->page(0, QSize(kThumbnailSide, kThumbnailSide));
        // A first page that cannot be drawn (it passed the renderer's
        // limits, or is broken) reads as the whole file would.
        if (page.isNull())
            return { BoardMediaContent::Failed { QStringLiteral("This PDF could not be read") } };
        // Only the thumbnail is given up; the document stays usable. A page of 720 x 720 counts as
        // 2,073,600 bytes.
        if (imageBytes(page) > limitBytes)
            page = QImage();
        return { BoardMediaContent::Pdf { document, page } };
    }
    const QImage image = ChatImageCache::decode(bytes, limitBytes);
    if (image.isNull())
        return { BoardMediaContent::Failed { QStringLiteral("This image could not be read") } };
    return { BoardMediaContent::Image { image } };
}

// True for statuses that refuse this very file. `error` must not be null, since rethrowing is how
// its type is found.
bool BoardMediaCache::dropsContent(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServerError &e) {
        if (e.kind() != ServerError::Kind::Http)
            return false;
        const int status = e.status();
        return status == 400 || status == 404 || status == 413 || status == 415;
    } catch (...) {
        return false;
    }
}

QString BoardMediaCache::message(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ServerError &e) {
        if (e.kind() == ServerError::Kind::Unreachable)
            return QStringLiteral("The server is not reachable");
        // Other kinds carry no HTTP status to choose by, so they bring their own text.
        if (e.kind() != ServerError::Kind::Http)
            return e.userFacingMessage();
        const int status = e.status();
        if (status == 400 || status == 415)
            return QStringLiteral("Only images and PDFs can be shown");
        if (status == 404)
            return QStringLiteral("File not found on the computer");
        if (status == 413)
            return QStringLiteral("File too big to show (over 50 MB)");
        if (status == 401)
            return QStringLiteral("This device is not paired with the server. Open Settings > Pairing.");
        if (status >= 500 && status <= 599)
            return QStringLiteral("The server had a problem (%1). Try again.").arg(status);
        return e.message();
    } catch (...) {
        return QStringLiteral("This file could not be loaded");
    }
}

} // namespace halvery

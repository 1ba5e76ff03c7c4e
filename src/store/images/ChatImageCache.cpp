/*
 * Moves images from the server or from seeded bytes into a cache of decoded ones, with all
 * bookkeeping on the GUI thread. A load or a seeding marks its id as under way and starts a
 * coroutine; this waits for an image worker, then runs a callback that clears the mark and calls
 * storeDecoded(). The coroutines hold the cache by QPointer and look at it again after waiting, so
 * one destroyed meanwhile is left alone. Encoded bytes are kept apart from decoded images, so an
 * evicted image can be made again while its bytes are held.
 */
#include "store/images/ChatImageCache.h"

#include "net/api/SessionsAPI.h"
#include "store/images/ImageWorkers.h"

#include <QCoroFuture>
#include <QtCore/QBuffer>
#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>
#include <QtGui/QImageReader>

namespace halvery {

namespace {

constexpr qint64 kMiB = 1024 * 1024;
// Images from this size on are released off the GUI thread.
constexpr qint64 kReleaseOffThreadBytes = 4 * kMiB;

// What an image costs in the cache. The first factor is widened before multiplying, since 30000 x
// 30000 pixels take 3,600,000,000 bytes, more than an int holds.
qint64 decodedSize(const QImage &image)
{
    return qint64(image.width()) * image.height() * 4;
}

// Decodes on an image worker; the future finishes there and its awaiter resumes on its own
// thread.
QFuture<QImage> decodeOffThread(QByteArray data, qint64 limitBytes)
{
    // The promise is shared because the pool takes the job as a copyable function, and a QPromise
    // can only be moved.
    auto promise = std::make_shared<QPromise<QImage>>();
    QFuture<QImage> future = promise->future();
    promise->start();
    imageWorkers().start([promise, data = std::move(data), limitBytes] {
        lowerThreadPriority();
        promise->addResult(ChatImageCache::decode(data, limitBytes));
        promise->finish();
    });
    return future;
}

bool isFetchableID(const QString &id)
{
    return !id.isEmpty() && id != QLatin1String(".") && id != QLatin1String("..");
}

// Arguments are taken by value because the coroutine outlives the call. A failed fetch, a missing
// api and bytes that are no image all reach `finish` as a null image.
QCoro::Task<void> runLoad(QPointer<ChatImageCache> cache, QString id, std::shared_ptr<SessionsAPI> api,
    qint64 limitBytes, std::function<void(ChatImageCache &, const QString &, const QImage &)> finish)
{
    std::optional<QByteArray> data;
    try {
        if (api) {
            QCoro::Task<QByteArray> call = api->imageData(id);
            data = co_await std::move(call);
        }
    } catch (...) {
        // Every failure of the fetch counts alike: the id fails.
    }
    if (!cache)
        co_return;
    QImage image;
    if (data)
        image = co_await decodeOffThread(std::move(*data), limitBytes);
    if (!cache)
        co_return;
    finish(*cache, id, image);
}

QCoro::Task<void> runSeedDecode(QPointer<ChatImageCache> cache, QString id, QByteArray data, qint64 limitBytes,
    std::function<void(ChatImageCache &, const QString &, const QImage &)> finish)
{
    const QImage image = co_await decodeOffThread(std::move(data), limitBytes);
    if (!cache)
        co_return;
    finish(*cache, id, image);
}

// An image's Base64 text decoded, then the image decoded, on an image worker.
struct TextDecoded
{
    std::optional<QByteArray> bytes; // absent when the text is not strict Base64
    QImage image;
};

QCoro::Task<void> runTextSeedDecode(QPointer<ChatImageCache> cache, QString id, QString text, qint64 limitBytes,
    std::function<void(ChatImageCache &, const QString &, const TextDecoded &)> finish)
{
    auto promise = std::make_shared<QPromise<TextDecoded>>();
    QFuture<TextDecoded> future = promise->future();
    promise->start();
    imageWorkers().start([promise, text = std::move(text), limitBytes] {
        lowerThreadPriority();
        TextDecoded decoded;
        const QByteArray::FromBase64Result bytes
            = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Strict Base64 that holds no image still sets the bytes and leaves the image null.
        if (bytes) {
            decoded.bytes = *bytes;
            decoded.image = ChatImageCache::decode(*bytes, limitBytes);
        }
        promise->addResult(std::move(decoded));
        promise->finish();
    });
    const TextDecoded decoded = co_await future;
    if (!cache)
        co_return;
    finish(*cache, id, decoded);
}

} // namespace

ChatImageCache::ChatImageCache(std::shared_ptr<SessionsAPI> api, qint64 memoryLimitBytes, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_memoryLimitBytes(std::max<qint64>(memoryLimitBytes, 0))
{
    m_images.setMaxCost(m_memoryLimitBytes);
}

ChatImageCache::~ChatImageCache() = default;

ChatImageCache::Entry::~Entry()
{
    // While another holder, such as a caller of image(), shares the pixels, nothing is freed here
    // and no job is needed. At four bytes a pixel, 1024 x 1024 is exactly 4 MiB and already goes
    // to a worker.
    if (image.sizeInBytes() < kReleaseOffThreadBytes || !image.isDetached())
        return;
    imageWorkers().start([pixels = std::move(image)]() mutable {
        lowerThreadPriority();
        pixels = QImage();
    });
}

QImage ChatImageCache::decode(const QByteArray &data, qint64 limitBytes)
{
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // The reader's limit is in whole MiB; 0 would lift it, so at least 1.
    reader.setAllocationLimit(int(std::clamp<qint64>(limitBytes / kMiB, 1, std::numeric_limits<int>::max())));
    // Refuses an oversized image before its pixels are decoded: under 64 MiB (67,108,864 bytes)
    // 4000 x 3000 passes with 48,000,000 and 5000 x 4000 fails with 80,000,000. A format may
    // announce no size, so the check is made again after reading.
    const QSize size = reader.size();
    if (size.isValid() && qint64(size.width()) * size.height() * 4 > limitBytes)
        return {};
    QImage image = reader.read();
    if (image.isNull() || decodedSize(image) > limitBytes)
        return {};
    // Both formats take four bytes a pixel, which is what decodedSize() counts.
    const QImage::Format paintFormat
        = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != paintFormat)
        image.convertTo(paintFormat);
    return image;
}

QImage ChatImageCache::image(const QString &id)
{
    if (const Entry *decoded = m_images.object(id))
        return decoded->image;
    if (m_decoding.contains(id))
        return {}; // shows once the worker is done (revision)
    const auto seeded = m_seededBytes.constFind(id);
    if (seeded == m_seededBytes.cend())
        return {};
    // After an eviction: decode the seeded bytes again, here (this path runs while
    // painting, so the revision stays).
    const QImage image = decode(*seeded, m_memoryLimitBytes);
    // Without forgetting the bytes, every later paint would try to decode them again.
    if (image.isNull()) {
        forgetSeeded(id);
        return {};
    }
    insert(id, image);
    return image;
}

QImage ChatImageCache::decodedImage(const QString &id)
{
    if (const Entry *decoded = m_images.object(id))
        return decoded->image;
    (void)seedHeld(id);
    return {};
}

void ChatImageCache::load(const QString &id)
{
    // A failed id is not held back, so calling again is the retry; its failed mark stays until
    // storeDecoded() clears it.
    if (m_images.contains(id) || m_loading.contains(id) || m_decoding.contains(id) || m_draftOnlyIDs.contains(id))
        return;
    if (!isFetchableID(id)) {
        markFailed(id);
        return;
    }
    startLoad(id);
}

void ChatImageCache::startLoad(const QString &id)
{
    // The mark must come first: without an api runLoad() never suspends and has called
    // finishLoad() before it returns, so a mark set afterwards would stay and block every later
    // load of the id.
    m_loading.insert(id);
    runLoad(QPointer<ChatImageCache>(this), id, m_api, m_memoryLimitBytes,
        [](ChatImageCache &cache, const QString &loaded, const QImage &image) { cache.finishLoad(loaded, image); });
}

void ChatImageCache::finishLoad(const QString &id, const QImage &image)
{
    m_loading.remove(id);
    if (!storeDecoded(id, image))
        markFailed(id);
}

void ChatImageCache::markFailed(const QString &id)
{
    m_failedIDs.insert(id);
    Q_EMIT failedIDsChanged();
}

bool ChatImageCache::insert(const QString &id, const QImage &image)
{
    // Checked before QCache sees the image, because QCache drops the id's present entry too when
    // it refuses a new one. Once inserted, the entry belongs to the cache.
    const qint64 cost = decodedSize(image);
    if (image.isNull() || cost > m_memoryLimitBytes)
        return false;
    return m_images.insert(id, new Entry(image), cost);
}

bool ChatImageCache::storeDecoded(const QString &id, const QImage &image)
{
    if (!insert(id, image))
        return false;
    if (m_failedIDs.remove(id))
        Q_EMIT failedIDsChanged();
    ++m_revision;
    Q_EMIT revisionChanged(m_revision);
    return true;
}

void ChatImageCache::seed(const DraftImage &image)
{
    const QByteArray::FromBase64Result decoded
        = QByteArray::fromBase64Encoding(image.data.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return;
    seedBytes(image.id, *decoded);
}

void ChatImageCache::seed(const DraftImage &image, const QByteArray &bytes)
{
    seedBytes(image.id, bytes);
}

void ChatImageCache::seedBytes(const QString &id, const QByteArray &data)
{
    if (m_images.contains(id))
        return;
    retainSeeded(id, data);
    if (!m_decoding.contains(id))
        decodeSeeded(id, data);
}

// True when the id needs no new bytes; an evicted image starts decoding again on the way. An id
// whose text is still on a worker, with no bytes seeded yet, gives false, so seedDraft() asks
// m_decoding as well.
bool ChatImageCache::seedHeld(const QString &id)
{
    if (m_images.contains(id))
        return true;
    const auto seeded = m_seededBytes.constFind(id);
    if (seeded == m_seededBytes.cend())
        return false;
    if (!m_decoding.contains(id))
        decodeSeeded(id, *seeded);
    return true;
}

void ChatImageCache::decodeSeeded(const QString &id, const QByteArray &data)
{
    m_decoding.insert(id);
    runSeedDecode(QPointer<ChatImageCache>(this), id, data, m_memoryLimitBytes,
        [](ChatImageCache &cache, const QString &seeded, const QImage &image) {
            cache.m_decoding.remove(seeded);
            // Bytes that are no image stay seeded until image() meets them.
            cache.storeDecoded(seeded, image);
        });
}

void ChatImageCache::seedDraft(const DraftImage &image)
{
    m_draftOnlyIDs.insert(image.id);
    if (seedHeld(image.id) || m_decoding.contains(image.id))
        return;
    // Neither its text nor its image is decoded here.
    m_decoding.insert(image.id);
    runTextSeedDecode(QPointer<ChatImageCache>(this), image.id, image.data, m_memoryLimitBytes,
        [](ChatImageCache &cache, const QString &seeded, const TextDecoded &decoded) {
            cache.m_decoding.remove(seeded);
            if (!decoded.bytes)
                return; // no Base64: seeds nothing
            if (!cache.m_images.contains(seeded))
                cache.retainSeeded(seeded, *decoded.bytes);
            cache.storeDecoded(seeded, decoded.image);
        });
}

void ChatImageCache::seedDraft(const DraftImage &image, const QByteArray &bytes)
{
    m_draftOnlyIDs.insert(image.id);
    seedBytes(image.id, bytes);
}

void ChatImageCache::seedSent(const QList<DraftImage> &images)
{
    // When a draft's text is still on a worker, seed() decodes the Base64 here, so the bytes are
    // held at once, while the image still comes from the running job.
    for (const DraftImage &image : images) {
        if (!seedHeld(image.id))
            seed(image);
    }
    // The marks go only after the seeding, so a load() made in between requests nothing.
    for (const DraftImage &image : images)
        m_draftOnlyIDs.remove(image.id);
}

void ChatImageCache::retainSeeded(const QString &id, const QByteArray &data)
{
    const auto known = m_seededBytes.find(id);
    if (known != m_seededBytes.end()) {
        m_seededTotal -= known->size();
        *known = data;
    } else {
        m_seededBytes.insert(id, data);
        m_seededOrder.append(id);
    }
    m_seededTotal += data.size();
    // Drops the oldest entries but never the last one left: 10 MiB held and 8 MiB added make 18,
    // so the 10 go, while a single entry of 20 MiB stays. A seventeenth entry pushes out the
    // first.
    while (
        m_seededOrder.size() >= 2 && (m_seededTotal > kSeededBytesLimit || m_seededOrder.size() > kSeededCountLimit)) {
        const QString oldest = m_seededOrder.takeFirst();
        m_seededTotal -= m_seededBytes.take(oldest).size();
    }
}

void ChatImageCache::forgetSeeded(const QString &id)
{
    // The hash, the order and the total must change together, since retainSeeded() evicts by all
    // three. The size is read before erase() invalidates the iterator.
    const auto known = m_seededBytes.constFind(id);
    if (known != m_seededBytes.cend()) {
        m_seededTotal -= known->size();
        m_seededBytes.erase(known);
    }
    m_seededOrder.removeAll(id);
}

} // namespace halvery

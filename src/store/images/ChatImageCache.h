#pragma once

// The images chat items carry, loaded from the server by id and kept decoded. One cache per
// server connection (made with the connection, 64 MiB of decoded images), reached as
// AppStore::imageCache(). GUI thread only, except the decoding of fetched and seeded images,
// which runs on a worker thread; storing the decoded image is the GUI thread's only part.
//
// Views call image() while painting, read failedIDs() when there is none, and call load()
// when they appear; they repaint on revisionChanged(). Images the app already holds (a
// prompt being sent, the draft's images) are seeded, so they show without a request and can
// be decoded again after eviction. Ids that exist only in the local draft are never
// requested.
//
// Decoded images sit in a least-recently-used cache bounded by their decoded size (width x
// height x 4 bytes); an image whose decoded size passes the bound is refused by the reader
// and counts as failed. Seeded bytes are bounded apart: at most 16 entries and 16 MiB, the
// newest always kept (so one large image stays on its own).

#include "store/session/SessionStateTypes.h"

#include <QtCore/QByteArray>
#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>

#include <memory>

namespace halvery {

class SessionsAPI;

class ChatImageCache : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kDefaultMemoryLimitBytes = 64 * 1024 * 1024;
    static constexpr qsizetype kSeededCountLimit = 16;
    static constexpr qint64 kSeededBytesLimit = 16 * 1024 * 1024;

    ChatImageCache(std::shared_ptr<SessionsAPI> api, qint64 memoryLimitBytes, QObject *parent = nullptr);
    ~ChatImageCache() override;

    // Ids whose last load failed (kept until a load of the id succeeds).
    [[nodiscard]] const QSet<QString> &failedIDs() const { return m_failedIDs; }
    // Raised by one every time a decoded image is stored after a load or a seeding.
    [[nodiscard]] qint64 revision() const { return m_revision; }

    // The decoded image, or one decoded from seeded bytes (seeded bytes that are no image
    // are forgotten); a null image when there is neither.
    [[nodiscard]] QImage image(const QString &id);
    // The decoded image without decoding here: when only seeded bytes are held, a null image
    // now, and they are decoded again on a worker (revisionChanged follows).
    [[nodiscard]] QImage decodedImage(const QString &id);

    // Fetches the id unless it is decoded, already loading or decoding, or draft-only; one
    // request per id at a time. Returns at once. An id that would change the request's path
    // (empty, "." or "..") is never fetched and fails.
    void load(const QString &id);

    // Makes a locally known image (its Base64 data) available under its id. Text that is not
    // strict Base64 is skipped; an id already decoded changes nothing.
    void seed(const DraftImage &image);
    // The same with the encoded bytes the text holds at hand: nothing is decoded on this
    // thread.
    void seed(const DraftImage &image, const QByteArray &bytes);
    // Marks the id as draft-only (never fetched), then seeds it. A draft image's id is the
    // hash of its text, so an id whose bytes are already seeded (or that is decoded) keeps
    // them and its text is not decoded again; only its decoding restarts if it was evicted.
    // Otherwise its text is decoded on a worker with the image, and its bytes are seeded when
    // that is done.
    void seedDraft(const DraftImage &image);
    // The same with the encoded bytes the text holds at hand (as preparing the image made
    // them): nothing is decoded on this thread. The bookkeeping is the same at once.
    void seedDraft(const DraftImage &image, const QByteArray &bytes);
    // Seeds a sent prompt's images (held ids as seedDraft does); the server has them from now
    // on.
    void seedSent(const QList<DraftImage> &images);

    [[nodiscard]] bool isLoading(const QString &id) const { return m_loading.contains(id); }
    [[nodiscard]] QStringList seededIDs() const { return m_seededOrder; }
    [[nodiscard]] qint64 seededTotal() const { return m_seededTotal; }
    [[nodiscard]] qint64 memoryLimitBytes() const { return m_memoryLimitBytes; }
    // Bytes of decoded images held now.
    [[nodiscard]] qint64 decodedBytes() const { return m_images.totalCost(); }

    // Decodes encoded image bytes as a worker would: orientation applied, in a format that
    // paints fast, refused (null) when it would take more than `limitBytes`.
    [[nodiscard]] static QImage decode(const QByteArray &data, qint64 limitBytes);
    // The GUI-thread step of a load: stores a decoded image, clears its failed mark and
    // raises the revision. False (nothing changes) for a null image or one larger than the
    // whole cache.
    bool storeDecoded(const QString &id, const QImage &image);

Q_SIGNALS:
    void failedIDsChanged();
    void revisionChanged(qint64 revision);

private:
    void startLoad(const QString &id);
    void finishLoad(const QString &id, const QImage &image);
    void seedBytes(const QString &id, const QByteArray &data);
    bool seedHeld(const QString &id);
    void decodeSeeded(const QString &id, const QByteArray &data);
    void markFailed(const QString &id);
    void retainSeeded(const QString &id, const QByteArray &data);
    void forgetSeeded(const QString &id);
    bool insert(const QString &id, const QImage &image);

    // A cached image. Dropping a large one releases its pixels on a worker thread: freeing
    // tens of megabytes would otherwise stall the GUI thread on every eviction.
    struct Entry
    {
        QImage image;
        explicit Entry(QImage decoded)
            : image(std::move(decoded))
        {
        }
        ~Entry();
    };

    std::shared_ptr<SessionsAPI> m_api;
    qint64 m_memoryLimitBytes = 0;
    QSet<QString> m_failedIDs;
    qint64 m_revision = 0;
    QCache<QString, Entry> m_images;
    QSet<QString> m_loading;
    QSet<QString> m_decoding; // seeded bytes being decoded off the GUI thread
    QSet<QString> m_draftOnlyIDs;
    QHash<QString, QByteArray> m_seededBytes;
    QStringList m_seededOrder;
    qint64 m_seededTotal = 0;
};

} // namespace halvery

#pragma once

// The images and PDFs a server's boards name, fetched from the server's
// media endpoint by path, decoded off the GUI thread and revalidated with the
// version tag the server sent. One cache per server, shared by its sessions;
// GUI thread only.
//
// Views read content() while painting, call load() when a media row shows,
// and repaint on revisionChanged(). Decoded content is bounded (width x
// height x 4 bytes per image or first page, and what a PDF's document
// holds): past the bound the least recently read paths are dropped, read as
// loading again and are fetched afresh when shown.
//
// PDFs need a renderer this layer does not link: the app installs a
// BoardMediaDecoder; without one a PDF reads as unreadable.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QSizeF>
#include <QtGui/QImage>

#include <exception>
#include <memory>
#include <optional>
#include <variant>

namespace halvery {

class SessionsAPI;

// An opened PDF: its pages drawn on demand (on any thread, one at a time: a
// draw may take a while, so the GUI thread leaves drawing to a worker).
class BoardMediaDocument
{
public:
    virtual ~BoardMediaDocument() = default;
    // Known from the opening: it never waits for a page being drawn.
    [[nodiscard]] virtual int pageCount() const = 0;
    // Page `index` drawn to fit `box` (in pixels), or a null image.
    [[nodiscard]] virtual QImage page(int index, QSize box) const = 0;
    // Page `index`'s size in points, known from the opening; empty when unknown.
    [[nodiscard]] virtual QSizeF pageSize(int index) const
    {
        (void)index;
        return {};
    }
    // The memory the document holds while it lives (its bytes, what it knows
    // of its pages), for the cache's bound.
    [[nodiscard]] virtual qint64 heldBytes() const { return 0; }
};

// Opens PDF bytes; called on a worker thread.
class BoardMediaDecoder
{
public:
    virtual ~BoardMediaDecoder() = default;
    // The document, or null when the bytes are no readable PDF.
    [[nodiscard]] virtual std::shared_ptr<const BoardMediaDocument> openPdf(const QByteArray &bytes) const = 0;
};

struct BoardMediaContent
{
    struct Failed
    {
        QString message;
        bool operator==(const Failed &) const = default;
    };
    struct Image
    {
        QImage image;
        bool operator==(const Image &) const = default;
    };
    struct Pdf
    {
        std::shared_ptr<const BoardMediaDocument> document;
        QImage firstPage;
        bool operator==(const Pdf &) const = default;
    };
    struct Loading
    {
        bool operator==(const Loading &) const = default;
    };
    using Variant = std::variant<Failed, Image, Pdf, Loading>;

    Variant value = Loading {};

    template <class T> [[nodiscard]] const T *as() const { return std::get_if<T>(&value); }
    [[nodiscard]] bool isLoading() const { return std::holds_alternative<Loading>(value); }
    bool operator==(const BoardMediaContent &) const = default;
};

class BoardMediaCache : public QObject
{
    Q_OBJECT
public:
    enum class Kind { image, pdf };

    static constexpr qint64 kDefaultMemoryLimitBytes = 256 * 1024 * 1024;
    // The box a PDF's first page is drawn into.
    static constexpr int kThumbnailSide = 720;

    BoardMediaCache(std::shared_ptr<SessionsAPI> api, qint64 memoryLimitBytes = kDefaultMemoryLimitBytes,
        QObject *parent = nullptr);
    ~BoardMediaCache() override;

    // The cache of a server's store: one per AppStore, its child, made with the store.
    [[nodiscard]] static BoardMediaCache *of(const QObject &store);

    // The PDF opener every cache uses (the app installs one at start).
    static void installDecoder(std::shared_ptr<const BoardMediaDecoder> decoder);
    [[nodiscard]] static std::shared_ptr<const BoardMediaDecoder> decoder();

    [[nodiscard]] qint64 revision() const { return m_revision; }
    // The path's content; loading when it has none. Counts as a read for the bound.
    [[nodiscard]] BoardMediaContent content(const QString &path);
    // Fetches the path, or revalidates shown content; nothing while in flight or failed.
    void load(const QString &path);
    // Forgets the path and fetches it afresh; nothing while in flight.
    void reload(const QString &path);
    // Revalidates those paths that show content and are not in flight.
    void refresh(const QStringList &paths);

    [[nodiscard]] bool isLoading(const QString &path) const { return m_loading.contains(path); }
    [[nodiscard]] std::optional<QString> version(const QString &path) const;
    [[nodiscard]] qint64 decodedBytes() const { return m_decodedBytes; }

    // Decodes fetched bytes as a worker does; images past `limitBytes` are refused unallocated.
    [[nodiscard]] static BoardMediaContent decode(
        const QByteArray &bytes, Kind kind, qint64 limitBytes, const BoardMediaDecoder *decoder);
    [[nodiscard]] static QString message(const std::exception_ptr &error);
    [[nodiscard]] static bool dropsContent(const std::exception_ptr &error);
    [[nodiscard]] static Kind kindOf(const QString &path);

Q_SIGNALS:
    void revisionChanged(qint64 revision);

private:
    void fetch(const QString &path, std::optional<QString> version);
    void finishFetch(const QString &path, std::exception_ptr error, bool notModified, std::optional<BoardMediaContent> content,
        std::optional<QString> version);
    void store(const QString &path, BoardMediaContent content);
    void forget(const QString &path);
    void bump();

    std::shared_ptr<SessionsAPI> m_api;
    qint64 m_memoryLimitBytes = 0;
    qint64 m_revision = 0;
    QHash<QString, BoardMediaContent> m_contents;
    QHash<QString, QString> m_versions;
    QSet<QString> m_loading;
    // Last read of each decoded path, for dropping the least recently read.
    QHash<QString, quint64> m_lastRead;
    quint64 m_readTick = 0;
    qint64 m_decodedBytes = 0;
};

} // namespace halvery

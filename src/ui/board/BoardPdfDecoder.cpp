#include "ui/board/BoardPdfDecoder.h"

#include <poppler-qt6.h>

#include <mutex>

namespace halvery {

namespace {

class PopplerDocument final : public BoardMediaDocument
{
public:
    PopplerDocument(QByteArray bytes, std::unique_ptr<Poppler::Document> document)
        : m_bytes(std::move(bytes))
        , m_document(std::move(document))
        , m_pageCount(m_document->numPages())
    {
        m_document->setRenderHint(Poppler::Document::Antialiasing);
        m_document->setRenderHint(Poppler::Document::TextAntialiasing);
    }

    // Read once as the document opens (on the worker that opens it): the
    // GUI thread asks for it while pages draw and must never wait for a page.
    int pageCount() const override { return m_pageCount; }

    QSizeF pageSize(int index) const override
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= m_pageCount)
            return {};
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        return page ? page->pageSizeF() : QSizeF();
    }

    qint64 heldBytes() const override { return m_bytes.size(); }

    QImage page(int index, QSize box) const override
    {
        std::lock_guard lock(m_mutex);
        if (index < 0 || index >= m_pageCount || box.isEmpty())
            return {};
        const std::unique_ptr<Poppler::Page> page = m_document->page(index);
        if (!page)
            return {};
        const QSizeF points = page->pageSizeF();
        if (points.width() <= 0 || points.height() <= 0)
            return {};
        // The page fitted into the box, at 72 dots per point.
        const double scale = std::min(box.width() / points.width(), box.height() / points.height());
        return page->renderToImage(72.0 * scale, 72.0 * scale);
    }

private:
    QByteArray m_bytes; // poppler reads from the bytes it was opened on
    std::unique_ptr<Poppler::Document> m_document;
    const int m_pageCount;
    mutable std::mutex m_mutex;
};

} // namespace

std::shared_ptr<const BoardMediaDocument> BoardPdfDecoder::openPdf(const QByteArray &bytes) const
{
    std::unique_ptr<Poppler::Document> document = Poppler::Document::loadFromData(bytes);
    if (!document || document->isLocked())
        return nullptr;
    return std::make_shared<PopplerDocument>(bytes, std::move(document));
}

} // namespace halvery

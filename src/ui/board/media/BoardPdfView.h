#pragma once

// The pages of a PDF, one under the other, fitted to the width with gaps
// between them, each at its own height over width (held between 1/32 and
// 32; pages of unknown size take the first page's). The GUI thread only
// paints: a page not drawn yet shows as a blank sheet at once, and pages are
// drawn on the board media workers (the visible ones and one on either side,
// one job at a time per view), at
// the pixel size they are shown at (at most 4,096 pixels on the longer side),
// so a paint copies them unscaled. Drawn pages wait in a byte-bounded cache
// (64 MB); a result that arrives after the width changed, or after the view
// closed, is dropped. Pages leave the cache (evicted, redrawn at a new width,
// the view closed) on an image worker: the GUI thread never frees their
// megabytes. A page that cannot be drawn says so in place. Nothing
// of the document is followed (no links, no actions).

#include "store/board/BoardMediaCache.h"

#include <QtCore/QCache>
#include <QtWidgets/QAbstractScrollArea>

#include <memory>
#include <utility>

namespace halvery {

class BoardPdfView final : public QAbstractScrollArea
{
    Q_OBJECT
public:
    static constexpr double kPageGap = 12;
    static constexpr double kMargin = 16;
    static constexpr int kMaxPixels = 4096;
    static constexpr qint64 kCacheBytes = 64 * 1024 * 1024;

    // `aspect` is height over width of the pages (from the first page).
    BoardPdfView(std::shared_ptr<const BoardMediaDocument> document, double aspect, QWidget *parent = nullptr);
    ~BoardPdfView() override;

    [[nodiscard]] int pageCount() const { return m_pageCount; }
    // Pages drawn and waiting in the cache.
    [[nodiscard]] qsizetype renderedPages() const { return m_pages.count(); }
    // The bytes of the drawn pages kept (at most kCacheBytes).
    [[nodiscard]] qint64 cachedBytes() const { return m_pages.totalCost(); }
    [[nodiscard]] bool isRendering() const { return m_isRendering; }
    [[nodiscard]] QRectF pageRect(int index) const;
    // The pages whose drawing failed.
    [[nodiscard]] const QSet<int> &failedPages() const { return m_failed; }

Q_SIGNALS:
    void pageRendered(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    [[nodiscard]] int pageWidth() const;
    [[nodiscard]] double aspectOf(int index) const;
    [[nodiscard]] double pageHeight(int index) const;
    [[nodiscard]] double contentHeight() const;
    [[nodiscard]] QSize pixelBox(int index) const;
    // Each page's top and height at the current width.
    void layOut();
    // The first and last page the viewport shows (last < first when none).
    [[nodiscard]] std::pair<int, int> visiblePages() const;
    void updateScrollBar();
    void renderNext();
    void finished(int index, quint64 generation, QImage image);

    // A drawn page in the cache; dropping it lets go of its pixels on an
    // image worker, not on the GUI thread.
    struct Page
    {
        QImage image;
        explicit Page(QImage drawn)
            : image(std::move(drawn))
        {
        }
        Page(const Page &) = delete;
        Page &operator=(const Page &) = delete;
        ~Page();
    };

    std::shared_ptr<const BoardMediaDocument> m_document;
    int m_pageCount = 0;
    double m_aspect = 1.414;
    QList<double> m_aspects; // height over width, per page
    QList<double> m_tops;
    QList<double> m_heights;
    int m_layoutWidth = -1;
    quint64 m_generation = 0;
    bool m_isRendering = false;
    QCache<int, Page> m_pages;
    QSet<int> m_failed;
};

} // namespace halvery

#include "ui/board/media/BoardPdfView.h"

#include "net/WorkerPool.h"
#include "store/images/ImageWorkers.h"
#include "ui/kit/QuietScrollBar.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace halvery {

namespace {

// A page's height over its width is held to this range, so one page of a
// freakish size (1 x 720 points) neither fills the scroll range nor gets
// lost in it.
constexpr double kMaxAspect = 32;

// A drawn page as the paint wants it: opaque pixels in the raster's own
// format at the screen's pixel ratio, so drawing it is a plain copy.
QImage forPainting(QImage image, double ratio)
{
    if (image.isNull())
        return image;
    const QImage::Format format = image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (image.format() != format)
        image.convertTo(format);
    image.setDevicePixelRatio(ratio);
    return image;
}

} // namespace

BoardPdfView::BoardPdfView(std::shared_ptr<const BoardMediaDocument> document, double aspect, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_document(std::move(document))
    , m_pageCount(m_document ? std::max(0, m_document->pageCount()) : 0)
    , m_aspect(aspect > 0 && std::isfinite(aspect) ? aspect : 1.414)
    , m_pages(kCacheBytes)
{
    setObjectName(QStringLiteral("media-sheet-pdf"));
    setFrameShape(QFrame::NoFrame);
    // The paint covers every pixel; the viewport's own background fill would
    // only paint it twice.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(40);
    // The app's thin overlay scroller, as every list has: it takes no room
    // from the pages, and its thumb is a small paint where the style's bar
    // fills its whole groove on every scroll.
    QuietScrollBar::quiet(this);
    layOut();
    updateScrollBar();
}

BoardPdfView::~BoardPdfView() = default;

BoardPdfView::Page::~Page()
{
    releaseOffThread(std::move(image));
}

// Whole points, so a page drawn at its pixel size lands on whole pixels.
int BoardPdfView::pageWidth() const
{
    return std::max(1, viewport()->width() - 2 * int(kMargin));
}

double BoardPdfView::aspectOf(int index) const
{
    const QSizeF points = m_document ? m_document->pageSize(index) : QSizeF();
    const double aspect = points.width() > 0 && points.height() > 0 ? points.height() / points.width() : m_aspect;
    return std::clamp(std::isfinite(aspect) ? aspect : m_aspect, 1 / kMaxAspect, kMaxAspect);
}

void BoardPdfView::layOut()
{
    const int width = pageWidth();
    if (width == m_layoutWidth && m_tops.size() == m_pageCount)
        return;
    m_layoutWidth = width;
    if (m_aspects.size() != m_pageCount) {
        m_aspects.resize(m_pageCount);
        for (int i = 0; i < m_pageCount; ++i)
            m_aspects[i] = aspectOf(i);
    }
    m_tops.resize(m_pageCount);
    m_heights.resize(m_pageCount);
    // In doubles: thousands of tall pages pass what an int holds.
    double top = kMargin;
    for (int i = 0; i < m_pageCount; ++i) {
        m_tops[i] = top;
        m_heights[i] = std::max(1.0, std::round(width * m_aspects.at(i)));
        top += m_heights.at(i) + kPageGap;
    }
}

double BoardPdfView::pageHeight(int index) const
{
    return m_heights.value(index, 1.0);
}

double BoardPdfView::contentHeight() const
{
    if (m_pageCount == 0)
        return kMargin * 2;
    return m_tops.last() + m_heights.last() + kMargin;
}

QRectF BoardPdfView::pageRect(int index) const
{
    return QRectF(kMargin, m_tops.value(index, kMargin) - verticalScrollBar()->value(), pageWidth(), pageHeight(index));
}

QSize BoardPdfView::pixelBox(int index) const
{
    const double ratio = devicePixelRatioF();
    const double w = pageWidth() * ratio;
    const double h = pageHeight(index) * ratio;
    const double scale = std::min(1.0, double(kMaxPixels) / std::max(w, h));
    return QSize(std::max(1, int(std::lround(w * scale))), std::max(1, int(std::lround(h * scale))));
}

void BoardPdfView::updateScrollBar()
{
    // The range an int holds: pages past it (hundreds of thousands of
    // pages) cannot be scrolled to.
    const double range = std::ceil(contentHeight() - viewport()->height());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, int(std::clamp(range, 0.0, double(std::numeric_limits<int>::max()))));
}

void BoardPdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Pages drawn for another width are drawn again; results under way are dropped.
    ++m_generation;
    m_pages.clear();
    m_failed.clear();
    layOut();
    updateScrollBar();
    viewport()->update();
}

void BoardPdfView::scrollContentsBy(int dx, int dy)
{
    // The shown pixels move; only what comes into view is painted.
    viewport()->scroll(dx, dy);
}

std::pair<int, int> BoardPdfView::visiblePages() const
{
    if (m_pageCount == 0)
        return { 0, -1 };
    const double top = verticalScrollBar()->value();
    const double bottom = top + viewport()->height();
    // The first page whose bottom is below the top, the last whose top is above the bottom.
    int first = int(std::upper_bound(m_tops.cbegin(), m_tops.cend(), top) - m_tops.cbegin()) - 1;
    first = std::clamp(first, 0, m_pageCount - 1);
    if (top >= m_tops.at(first) + m_heights.at(first) && first + 1 < m_pageCount)
        ++first; // the top falls in the gap under `first`
    int last = int(std::lower_bound(m_tops.cbegin(), m_tops.cend(), bottom) - m_tops.cbegin()) - 1;
    last = std::clamp(last, first, m_pageCount - 1);
    return { first, last };
}

void BoardPdfView::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    const QRegion region = event->region();
    const auto [first, last] = visiblePages();
    // Every pixel asked for is painted once: the backdrop around the pages,
    // then each page's image or its blank sheet.
    QRegion backdrop = region;
    for (int i = first; i <= last; ++i)
        backdrop -= pageRect(i).toAlignedRect();
    const QColor backdropColor = palette().color(QPalette::Window).darker(104);
    for (const QRect &rect : backdrop)
        painter.fillRect(rect, backdropColor);
    for (int i = first; i <= last; ++i) {
        const QRectF rect = pageRect(i);
        if (!region.intersects(rect.toAlignedRect()))
            continue;
        const Page *cached = m_pages.object(i);
        const QImage *page = cached ? &cached->image : nullptr;
        const QSizeF drawn = page ? page->deviceIndependentSize() : QSizeF();
        if (!page || drawn.width() < rect.width() - 0.5 || drawn.height() < rect.height() - 0.5)
            painter.fillRect(rect, Qt::white);
        if (page) {
            // Drawn at the size shown: copied unscaled, centred where the page
            // is narrower or shorter than the first one. Only a page held to
            // the pixel limit is scaled up.
            QSizeF size = drawn;
            if (size.width() > rect.width() + 0.5 || size.height() > rect.height() + 0.5
                || (size.width() < rect.width() - 0.5 && size.height() < rect.height() - 0.5))
                size.scale(rect.size(), Qt::KeepAspectRatio);
            const QPointF at(std::round(rect.x() + (rect.width() - size.width()) / 2),
                std::round(rect.y() + (rect.height() - size.height()) / 2));
            if (size == drawn) {
                painter.drawImage(at, *page);
            } else {
                painter.setRenderHint(QPainter::SmoothPixmapTransform);
                painter.drawImage(QRectF(at, size), *page);
            }
        } else if (m_failed.contains(i)) {
            painter.setPen(Qt::darkGray);
            painter.drawText(rect, Qt::AlignCenter, QStringLiteral("This PDF could not be read"));
        }
    }
    if (!m_isRendering)
        QMetaObject::invokeMethod(this, &BoardPdfView::renderNext, Qt::QueuedConnection);
}

void BoardPdfView::renderNext()
{
    if (m_isRendering || !m_document || m_pageCount == 0)
        return;
    const auto [first, last] = visiblePages();
    // The visible pages first, then one on either side.
    int next = -1;
    for (int i = first; i <= last && next < 0; ++i) {
        if (!m_pages.contains(i) && !m_failed.contains(i))
            next = i;
    }
    for (int i : { last + 1, first - 1 }) {
        if (next < 0 && i >= 0 && i < m_pageCount && !m_pages.contains(i) && !m_failed.contains(i))
            next = i;
    }
    if (next < 0)
        return;
    m_isRendering = true;
    const quint64 generation = m_generation;
    const QSize box = pixelBox(next);
    const double ratio = devicePixelRatioF();
    // The view may close while the page draws: the job keeps the document,
    // and the result is dropped unless the view is still there.
    QPointer<BoardPdfView> self(this);
    // Keyed by the document: its pages draw one at a time (its helper answers
    // one request at a time), so a PDF shown in several places, however slow
    // or hostile, holds one board-media slot and the others' media go on.
    const void *key = m_document.get();
    boardMediaJobs().start(
        [document = m_document, next, box, ratio, generation, self] {
            QImage image = forPainting(document->page(next, box), ratio);
            QMetaObject::invokeMethod(
                qApp,
                [self, next, generation, image = std::move(image)]() mutable {
                    if (self)
                        self->finished(next, generation, std::move(image));
                    else
                        releaseOffThread(std::move(image));
                },
                Qt::QueuedConnection);
        },
        key);
}

void BoardPdfView::finished(int index, quint64 generation, QImage image)
{
    m_isRendering = false;
    if (generation != m_generation) {
        // Drawn for another width: dropped, off the GUI thread.
        releaseOffThread(std::move(image));
    } else {
        if (image.isNull()) {
            m_failed.insert(index);
        } else {
            const qint64 cost = qint64(image.width()) * image.height() * 4;
            m_pages.insert(index, new Page(std::move(image)), cost);
        }
        const QPointer<BoardPdfView> alive(this);
        Q_EMIT pageRendered(index);
        if (!alive)
            return;
        viewport()->update(pageRect(index).toAlignedRect());
    }
    // The next page is asked for from here, not only from a paint: a page
    // that arrives out of view paints nothing.
    renderNext();
}

} // namespace halvery

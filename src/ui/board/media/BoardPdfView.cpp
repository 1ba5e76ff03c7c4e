#include "ui/board/media/BoardPdfView.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QThreadPool>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <cmath>

namespace halvery {

BoardPdfView::BoardPdfView(std::shared_ptr<const BoardMediaDocument> document, double aspect, QWidget *parent)
    : QAbstractScrollArea(parent)
    , m_document(std::move(document))
    , m_pageCount(m_document ? std::max(0, m_document->pageCount()) : 0)
    , m_aspect(aspect > 0 && std::isfinite(aspect) ? aspect : 1.414)
    , m_pages(kCacheBytes)
{
    setObjectName(QStringLiteral("media-sheet-pdf"));
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(40);
    updateScrollBar();
}

BoardPdfView::~BoardPdfView() = default;

double BoardPdfView::pageWidth() const
{
    return std::max(1.0, viewport()->width() - 2 * kMargin);
}

double BoardPdfView::contentHeight() const
{
    return kMargin * 2 + m_pageCount * pageWidth() * m_aspect + std::max(0, m_pageCount - 1) * kPageGap;
}

QRectF BoardPdfView::pageRect(int index) const
{
    const double h = pageWidth() * m_aspect;
    return QRectF(kMargin, kMargin + index * (h + kPageGap) - verticalScrollBar()->value(), pageWidth(), h);
}

QSize BoardPdfView::pixelBox() const
{
    const double ratio = devicePixelRatioF();
    double w = pageWidth() * ratio;
    double h = pageWidth() * m_aspect * ratio;
    const double scale = std::min(1.0, double(kMaxPixels) / std::max(w, h));
    return QSize(std::max(1, int(w * scale)), std::max(1, int(h * scale)));
}

void BoardPdfView::updateScrollBar()
{
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(contentHeight() - viewport()->height()))));
}

void BoardPdfView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Pages drawn for another width are drawn again; results under way are dropped.
    ++m_generation;
    m_pages.clear();
    m_failed.clear();
    updateScrollBar();
    viewport()->update();
}

void BoardPdfView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void BoardPdfView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window).darker(104));
    const QRectF visible = viewport()->rect();
    for (int i = 0; i < m_pageCount; ++i) {
        const QRectF rect = pageRect(i);
        if (rect.bottom() < visible.top())
            continue;
        if (rect.top() > visible.bottom())
            break;
        painter.fillRect(rect, Qt::white);
        if (const QImage *page = m_pages.object(i)) {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect, *page);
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
    const QRectF visible = viewport()->rect();
    int first = -1;
    int last = -1;
    for (int i = 0; i < m_pageCount; ++i) {
        const QRectF rect = pageRect(i);
        if (rect.bottom() >= visible.top() && rect.top() <= visible.bottom()) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (first < 0)
        return;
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
    const QSize box = pixelBox();
    QPointer<BoardPdfView> self(this);
    QThreadPool::globalInstance()->start([document = m_document, next, box, generation, self] {
        QImage image = document->page(next, box);
        QMetaObject::invokeMethod(
            qApp,
            [self, next, generation, image = std::move(image)]() mutable {
                if (self)
                    self->finished(next, generation, std::move(image));
            },
            Qt::QueuedConnection);
    });
}

void BoardPdfView::finished(int index, quint64 generation, QImage image)
{
    m_isRendering = false;
    if (generation == m_generation) {
        if (image.isNull()) {
            m_failed.insert(index);
        } else {
            const qint64 cost = qint64(image.width()) * image.height() * 4;
            m_pages.insert(index, new QImage(std::move(image)), cost);
        }
        Q_EMIT pageRendered(index);
    }
    viewport()->update();
}

} // namespace halvery

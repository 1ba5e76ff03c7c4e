// The chat list's painting: the rows painted straight into the window, the window's
// pixels moved on a scroll, and the list's own pixels under the widgets above it.
#include "ui/chat/list/ChatListView.h"

#include "ui/chat/list/ChatRowCell.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPaintEngine>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace halvery {

void ChatListView::offsetMoved(double from)
{
    const double dy = from - m_offset;
    m_pixelsMoved += dy;
    if (m_held.depth > 0) {
        // A change being applied may move the offset several times (following the end,
        // then settling measured heights): the pixels move once, by the sum, at its end.
        // What it asked to paint so far moves with the later moves.
        m_held.sum += dy;
        m_held.low = std::min(m_held.low, m_held.sum);
        m_held.high = std::max(m_held.high, m_held.sum);
        if (std::abs(dy - std::round(dy)) * viewport()->devicePixelRatioF() > 1e-6)
            m_held.whole = false;
        else
            m_held.redraws.translate(0, int(std::round(dy)));
        return;
    }
    movePixels(dy);
}

void ChatListView::holdMoves()
{
    ++m_held.depth;
}

void ChatListView::releaseMoves()
{
    if (--m_held.depth > 0)
        return;
    const HeldMoves held = std::exchange(m_held, HeldMoves {});
    QWidget *view = viewport();
    if (m_wholePending || !view->isVisible())
        return;
    if (!held.whole) {
        redraw();
        return;
    }
    // Only the pixels that stayed in the view through every move still show rows (a
    // band that left it and came back was uncovered on the way): all else, and what the
    // change asked for, is painted anew; the rest of the view moves by the sum, unless
    // nothing of it is left.
    const QRect all = view->rect();
    const int keptTop = int(std::round(held.sum - held.low));
    const int keptBottom = all.height() + int(std::round(held.sum - held.high));
    QRegion anew = held.redraws & all;
    if (keptTop > 0)
        anew |= QRect(0, 0, all.width(), keptTop);
    if (keptBottom < all.height())
        anew |= QRect(0, keptBottom, all.width(), all.height() - keptBottom);
    if (keptTop >= keptBottom || (QRegion(all) - anew).isEmpty()) {
        redraw();
        return;
    }
    movePixels(held.sum);
    if (m_wholePending)
        return;
    for (const QRect &r : anew)
        redraw(r);
}

void ChatListView::movePixels(double dy)
{
    // The rows only moved: the window's pixels move with them and only the band they
    // uncover is painted, unless the move is not whole pixels or uncovers everything (or
    // all of the view is to be painted anyway).
    QWidget *view = viewport();
    if (m_wholePending || !view->isVisible())
        return;
    const double whole = std::round(dy);
    const double dpr = view->devicePixelRatioF();
    if (std::abs(dy - whole) * dpr > 1e-6 || std::abs(whole) >= view->height()) {
        redraw();
        return;
    }
    if (whole == 0)
        return;
    // The window moves pixels in place only where no widget above the list lies over
    // them (else it paints all of the list anew): the places such widgets cover are left
    // out of the move. Under a narrow one (the quiet scroll bar's strip, a button) the
    // rows' pixels come from the list's own copy of those columns; under a wide one (a
    // banner, a ring's edge) the few rows it crosses are painted anew.
    const Covered covered = coveredPlaces();
    // The band kept free of rows along the bottom stays as it is.
    const QRect reserved = reservedBand();
    const QRegion columns = covered.columns - reserved;
    const QRegion moved = QRegion(view->rect()) - columns - covered.bands - reserved;
    if (moved.isEmpty()) {
        redraw();
        return;
    }
    for (const QRect &r : moved)
        view->scroll(0, int(whole), r);
    moveKeptColumns(int(whole), columns);
    m_keptAsked |= columns;
    for (const QRect &r : (columns + covered.bands) - reserved)
        view->update(r);
}

ChatListView::Covered ChatListView::coveredPlaces() const
{
    QWidget *view = viewport();
    Covered covered;
    for (const QWidget *w = view; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        if (!parent)
            break;
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget *>(w)) + 1; i < siblings.size(); ++i) {
            const auto *sibling = qobject_cast<const QWidget *>(siblings.at(i));
            if (!sibling || sibling->isWindow() || !sibling->isVisible())
                continue;
            const QRegion shape = sibling->mask().isEmpty() ? QRegion(sibling->rect()) : sibling->mask();
            const QPoint at = view->mapFrom(parent, sibling->pos());
            for (const QRect &r : shape.translated(at)) {
                const QRect over = r & view->rect();
                if (over.isEmpty())
                    continue;
                if (over.width() > over.height())
                    covered.bands |= QRect(0, over.top(), view->width(), over.height());
                else
                    covered.columns |= QRect(over.left(), 0, over.width(), view->height());
            }
        }
    }
    return covered;
}

void ChatListView::moveKeptColumns(int dy, const QRegion &covered)
{
    m_keptValid = (m_keptValid & covered).translated(0, dy) & covered;
    if (m_keptValid.isEmpty() || m_kept.isNull())
        return;
    const int dpr = int(m_kept.devicePixelRatio());
    const int shift = dy * dpr;
    const int height = m_kept.height();
    const qsizetype line = m_kept.bytesPerLine();
    uchar *bits = m_kept.bits();
    for (const KeptColumn &column : std::as_const(m_keptColumns)) {
        if (!covered.intersects(QRect(column.left, 0, column.width, height / std::max(1, dpr))))
            continue;
        const qsizetype from = qsizetype(column.packedLeft) * 4;
        const size_t bytes = size_t(column.width) * dpr * 4;
        if (shift > 0) {
            for (int y = height - 1; y >= shift; --y)
                std::memcpy(bits + y * line + from, bits + (y - shift) * line + from, bytes);
        } else {
            for (int y = 0; y < height + shift; ++y)
                std::memcpy(bits + y * line + from, bits + (y - shift) * line + from, bytes);
        }
    }
}

void ChatListView::keepColumns(QPainter &painter, const QRegion &painted)
{
    // The rows just painted into the columns under widgets above the list are kept before
    // those widgets paint over them (the window's backing store is an image).
    QWidget *view = viewport();
    const QRegion columns = coveredPlaces().columns;
    const QRegion keep = painted & columns;
    if (keep.isEmpty())
        return;
    const QPaintDevice *device = painter.paintEngine() ? painter.paintEngine()->paintDevice() : nullptr;
    const double dpr = view->devicePixelRatioF();
    const QTransform toDevice = painter.deviceTransform();
    if (!device || device->devType() != QInternal::Image || dpr != std::round(dpr)
        || toDevice.type() > QTransform::TxScale) {
        dropKeptColumns();
        return;
    }
    const auto *store = static_cast<const QImage *>(device);
    const int d = int(dpr);
    if (store->depth() != 32) {
        m_keptValid = QRegion();
        return;
    }
    layOutKeptColumns(columns, d, view->size(), store->format());
    for (const QRect &r : keep) {
        const KeptColumn *column = keptColumnFor(r);
        const QRect source = toDevice.mapRect(QRectF(r)).toAlignedRect();
        const QRect target = column
            ? QRect(column->packedLeft + (r.left() - column->left) * d, r.top() * d, r.width() * d, r.height() * d)
            : QRect();
        if (!column || source.size() != target.size() || !store->rect().contains(source)
            || !m_kept.rect().contains(target)) {
            m_keptValid -= r;
            continue;
        }
        const size_t bytes = size_t(target.width()) * 4;
        for (int y = 0; y < target.height(); ++y)
            std::memcpy(m_kept.scanLine(target.y() + y) + target.x() * 4,
                store->constScanLine(source.y() + y) + source.x() * 4, bytes);
        m_keptValid |= r;
    }
}

void ChatListView::layOutKeptColumns(const QRegion &columns, int dpr, const QSize &viewSize, QImage::Format format)
{
    // Each column is as tall as the view, so the region holds them as one band of
    // separate x ranges, left to right.
    QList<KeptColumn> laid;
    int packed = 0;
    for (const QRect &r : columns) {
        laid.append(KeptColumn { r.left(), r.width(), packed });
        packed += r.width() * dpr;
    }
    const QSize size(packed, viewSize.height() * dpr);
    if (laid == m_keptColumns && m_kept.size() == size && m_kept.format() == format
        && int(m_kept.devicePixelRatio()) == dpr && m_keptViewWidth == viewSize.width())
        return;
    // Laid out anew: nothing kept is current until painted again (the columns are
    // narrow; a scroll paints them anew meanwhile).
    m_kept = QImage(size, format);
    m_kept.setDevicePixelRatio(dpr);
    m_keptColumns = std::move(laid);
    m_keptViewWidth = viewSize.width();
    m_keptValid = QRegion();
}

const ChatListView::KeptColumn *ChatListView::keptColumnFor(const QRect &rect) const
{
    for (const KeptColumn &column : m_keptColumns) {
        if (column.left <= rect.left() && rect.left() + rect.width() <= column.left + column.width)
            return &column;
    }
    return nullptr;
}

void ChatListView::dropKeptColumns()
{
    m_kept = QImage();
    m_keptColumns.clear();
    m_keptViewWidth = 0;
    m_keptValid = QRegion();
}

void ChatListView::redraw()
{
    m_wholePending = true;
    m_keptValid = QRegion();
    viewport()->update();
}

void ChatListView::redrawFrom(double y)
{
    const QRect all = viewport()->rect();
    const int top = y > 0 ? int(std::floor(std::min(y, double(all.height())))) : 0;
    redraw(QRect(0, top, all.width(), all.height() - top));
}

void ChatListView::redraw(const QRect &rect)
{
    const QRect clipped = rect & viewport()->rect();
    if (clipped.isEmpty())
        return;
    if (m_held.depth > 0) {
        if (!m_wholePending)
            m_held.redraws |= clipped;
        return;
    }
    m_keptValid -= clipped;
    viewport()->update(clipped);
}

// ------------------------------------------------------------------ painting

void ChatListView::paintEvent(QPaintEvent *event)
{
    // The window keeps what the list painted and moves it on scrolls: the event covers
    // just what is to be painted anew (changed rows, uncovered bands, exposed places).
    QWidget *view = viewport();
    const QRegion region = event->region() & view->rect();
    // Any paint ends the wait for a whole one: a scroll after it moves the pixels again
    // (the window translates whatever of the list it still has to paint).
    m_wholePending = false;
    // Heights measured since the last change settle before anything is drawn (what they
    // move beyond this paint is painted in the next one).
    if (!m_pendingHeightIDs.isEmpty())
        settleHeights();
    if (!region.isEmpty())
        paintRows(region);
}

void ChatListView::paintRows(const QRegion &region)
{
    QWidget *view = viewport();
    const double dpr = view->devicePixelRatioF();
    if (m_kept.height() != int(view->height() * dpr) || m_kept.devicePixelRatio() != dpr
        || m_keptViewWidth != view->width())
        m_keptValid = QRegion();
    // What a scroll left under widgets above the list comes from the columns kept (a
    // place of no kept column, which the columns kept cannot hold, is painted anew).
    QRegion fromKept = region & std::exchange(m_keptAsked, QRegion()) & m_keptValid;
    for (const QRect &r : QRegion(fromKept)) {
        if (!keptColumnFor(r))
            fromKept -= r;
    }
    const QRegion painted = region - fromKept;
    for (const QRect &r : painted)
        m_repaintedArea += double(r.width()) * r.height();
    const bool isDark = m_environment && m_environment->isDark;
    const QColor background = AppPalette::system(SystemColor::windowBackground, isDark);
    QPainter painter(view);
    // The painter starts as it does on an image, not with the widget's pen and font.
    painter.setPen(QPen());
    painter.setBrush(QBrush());
    painter.setFont(QFont());
    painter.setBackground(QBrush(Qt::white));
    painter.setLayoutDirection(Qt::LayoutDirectionAuto);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &r : fromKept) {
        const KeptColumn *column = keptColumnFor(r);
        const QPointF at(column->packedLeft + (r.left() - column->left) * dpr, r.top() * dpr);
        painter.drawImage(QRectF(r), m_kept, QRectF(at, QSizeF(r.size()) * dpr));
    }
    if (painted.isEmpty())
        return;
    // The viewport is opaque: the background covers all of the region first.
    if (painted == QRegion(view->rect())) {
        painter.fillRect(view->rect(), background);
    } else {
        painter.setClipRegion(painted);
        for (const QRect &r : painted)
            painter.fillRect(r, background);
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const QRect reserved = reservedBand();
    if (!reserved.isEmpty()) {
        const QRegion rows = painted - reserved;
        painter.setClipRegion(rows);
        if (!rows.isEmpty())
            paintRowsInto(painter, rows);
        painter.setClipRegion(painted);
    } else {
        paintRowsInto(painter, painted);
    }
    keepColumns(painter, painted);
    if (m_environment)
        m_glyphWarmUp.afterPaint(*m_environment, contentWidth(), dpr);
}

void ChatListView::paintRowsInto(QPainter &painter, const QRegion &region)
{
    const bool isDark = m_environment && m_environment->isDark;
    if (!m_environment || m_entries.isEmpty())
        return;
    const double dpr = viewport()->devicePixelRatioF();
    const double nowMs = m_clock.nowMs();
    const auto [first, last] = visibleRange(0);
    for (int row = first; row >= 0 && row <= last; ++row) {
        const QString id = m_entries.at(row).id();
        const ChatRowCell *c = liveCell(id);
        if (!c)
            continue;
        // Rounded alike wherever the row lies, so moved pixels meet painted ones.
        const double y = std::floor((m_heights.top(row) - m_offset + insetTop()) * dpr + 0.5) / dpr;
        const double height = m_heights.height(row);
        const QRectF band(0, y, contentWidth(), height);
        if (!region.intersects(band.toAlignedRect()))
            continue;
        painter.save();
        painter.setClipRect(band, Qt::IntersectClip);
        painter.translate(0, y);
        ChatRowCell::Selection selection;
        if (id == m_selectionRow) {
            const auto [start, length] = m_selection.range();
            selection = { m_selectionElement, start, length, spanRanges(*c) };
        }
        c->paint(painter, nowMs, selection);
        if (hasFocus() && id == m_focusRow && m_focusButton >= 0) {
            const QList<ChatRowCell::Button> buttons = c->buttons();
            if (m_focusButton < buttons.size()) {
                painter.setRenderHint(QPainter::Antialiasing);
                QColor ring = m_environment->accent.isValid() ? m_environment->accent
                                                              : AppPalette::color(PaletteColor::accentBlue, isDark);
                painter.setPen(QPen(ring, 2));
                painter.setBrush(Qt::NoBrush);
                painter.drawRoundedRect(buttons[m_focusButton].rect.adjusted(1, 1, -1, -1), 6, 6);
            }
        }
        painter.restore();
    }
}

} // namespace halvery

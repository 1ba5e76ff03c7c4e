/*
 * Keeps two panes side by side at a share that the user drags and the settings remember.
 * ResizeHandle turns mouse events into drag signals, ResizableSplit turns those into a share and
 * lays out the panes, and SplitBounds limits it. The share goes to SplitFractionStore at the end
 * of a drag or on a reset, not during the drag, and comes back through fractionChanged to splits
 * with the same key.
 */
#include "ui/kit/ResizableSplit.h"

#include "store/prefs/SettingsFile.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>

namespace halvery {

double SplitBounds::available(double width)
{
    const double a = width - kHandleWidth;
    // The floor of 1 keeps divisions by this width finite before the widget has a real size.
    return a > 1 ? a : 1;
}

double SplitBounds::upperFor(double available) const
{
    // With 1000 available, a leading minimum of 400 and upper 0.7 this gives 0.6. With 500 the
    // inner value is 0.2, and a lower bound of 0.3 then wins over the leading minimum.
    return std::max(lower, std::min(upper, 1 - minimumLeadingWidth / available));
}

double SplitBounds::clamp(double fraction, double available) const
{
    return std::min(upperFor(available), std::max(lower, fraction));
}

double SplitBounds::trailingWidth(double fraction, double width) const
{
    const double a = available(width);
    return a * clamp(fraction, a);
}

SplitFractionStore::SplitFractionStore(SettingsFile &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

std::optional<double> SplitFractionStore::fraction(const QString &key) const
{
    const QVariant value = m_settings.value(key);
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const double d = value.toDouble(&ok);
    // A stored value that is no number counts as absent, so the split falls back to its default.
    if (!ok)
        return std::nullopt;
    return d;
}

void SplitFractionStore::setFraction(const QString &key, double fraction)
{
    m_settings.setValue(key, fraction);
    Q_EMIT fractionChanged(key, fraction);
}

ResizeHandle::ResizeHandle(Qt::Orientation axis, QWidget *parent)
    : QWidget(parent)
    , m_axis(axis)
{
    setCursor(axis == Qt::Horizontal ? Qt::SplitHCursor : Qt::SplitVCursor);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, qOverload<>(&QWidget::update));
}

void ResizeHandle::paintEvent(QPaintEvent *)
{
    if (!m_drawsLine)
        return;
    QPainter p(this);
    const QColor line = AppPalette::system(SystemColor::separator, AppLook::current().isDark());
    if (m_axis == Qt::Horizontal)
        p.fillRect(QRectF(width() / 2.0 - 0.5, 0, 1, height()), line);
    else
        p.fillRect(QRectF(0, height() / 2.0 - 0.5, width(), 1), line);
}

void ResizeHandle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Global, because the handle moves with the drag and local positions would shift under the
    // pointer.
    m_pressAt = event->globalPosition();
    m_dragging = false;
}

void ResizeHandle::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const QPointF translation = event->globalPosition() - *m_pressAt;
    // The threshold holds only until the drag starts; after that a return to the press point is
    // reported too.
    if (!m_dragging && std::hypot(translation.x(), translation.y()) < 1)
        return;
    m_dragging = true;
    Q_EMIT dragged(translation);
}

void ResizeHandle::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const bool wasDragging = m_dragging;
    m_pressAt.reset();
    m_dragging = false;
    if (wasDragging)
        Q_EMIT dragEnded();
}

void ResizeHandle::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT reset();
}

ResizableSplit::ResizableSplit(QWidget *leading, QWidget *trailing, const QString &storageKey,
    SplitFractionStore &store, double lower, double upper, double defaultFraction, double minimumLeadingWidth,
    QWidget *parent)
    : QWidget(parent)
    , m_leading(leading)
    , m_trailing(trailing)
    , m_handle(new ResizeHandle(Qt::Horizontal, this))
    , m_key(storageKey)
    , m_store(store)
    , m_bounds { lower, upper, minimumLeadingWidth }
    , m_defaultFraction(defaultFraction)
    , m_trailingFraction(store.fraction(storageKey).value_or(defaultFraction))
{
    leading->setParent(this);
    trailing->setParent(this);
    connect(m_handle, &ResizeHandle::dragged, this, [this](QPointF t) { drag(t.x()); });
    connect(m_handle, &ResizeHandle::dragEnded, this, &ResizableSplit::endDrag);
    connect(m_handle, &ResizeHandle::reset, this, &ResizableSplit::resetFraction);
    connect(&store, &SplitFractionStore::fractionChanged, this, [this](const QString &key, double fraction) {
        // Another split with the same key stored a share; follow it unless dragging.
        if (key != m_key || m_fractionAtDragStart)
            return;
        m_trailingFraction = fraction;
        relayout();
    });
}

double ResizableSplit::shownFraction() const
{
    // Only the result is clamped and m_trailingFraction is kept, so a split narrowed and widened
    // again regains its share.
    return m_bounds.clamp(m_trailingFraction, SplitBounds::available(width()));
}

void ResizableSplit::drag(double translationX)
{
    const double available = SplitBounds::available(width());
    // The translation counts from the press, so the starting share is fixed on the first move; it
    // is the clamped one, so the drag begins from what is seen.
    const double start = m_fractionAtDragStart.value_or(m_bounds.clamp(m_trailingFraction, available));
    m_fractionAtDragStart = start;
    // Moving right shrinks the trailing pane: from 0.4 with 1000 available, +100 gives 0.3.
    m_trailingFraction = m_bounds.clamp(start - translationX / available, available);
    relayout();
}

void ResizableSplit::endDrag()
{
    // Cleared before storing, since the fractionChanged handler ignores signals while a drag start
    // is set.
    m_fractionAtDragStart.reset();
    m_store.setFraction(m_key, m_trailingFraction);
}

void ResizableSplit::resetFraction()
{
    m_trailingFraction = m_defaultFraction;
    m_store.setFraction(m_key, m_defaultFraction);
    relayout();
}

void ResizableSplit::resizeEvent(QResizeEvent *)
{
    relayout();
}

void ResizableSplit::relayout()
{
    const double available = SplitBounds::available(width());
    // The trailing width is rounded from the share and the leading pane takes the rest: width 1000
    // leaves 991, a share of 0.3 gives 297, leading gets 694, and 694 + 9 + 297 = 1000.
    const int trailingWidth = int(std::lround(available * m_bounds.clamp(m_trailingFraction, available)));
    const int leadingWidth = std::max(0, int(std::lround(available)) - trailingWidth);
    const int handle = int(SplitBounds::kHandleWidth);
    if (m_leading)
        m_leading->setGeometry(0, 0, leadingWidth, height());
    m_handle->setGeometry(leadingWidth, 0, handle, height());
    if (m_trailing)
        m_trailing->setGeometry(leadingWidth + handle, 0, trailingWidth, height());
    m_handle->raise();
}

} // namespace halvery

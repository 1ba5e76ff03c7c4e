/*
 * Shows one badge value as a fixed-size widget. setBadge() stores the value and asks for layout
 * and repaint, while painting fetches the badge's current motion and passes it to the badge's own
 * paint. Motion frames and look changes both arrive as update requests.
 */
#include "ui/status/StatusBadgeView.h"

#include "ui/status/StatusBadgeMotion.h"
#include "ui/theme/AppLook.h"

#include <QtGui/QPainter>

namespace halvery {

StatusBadgeView::StatusBadgeView(QWidget *parent)
    : QWidget(parent)
    , m_motion(new StatusBadgeMotion(this))
{
    setObjectName(QStringLiteral("statusBadge"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_motion, &StatusBadgeMotion::frame, this, qOverload<>(&QWidget::update));
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // sizeHint() measures with the current caption font, so a look change needs a new layout
        // pass as well as a repaint.
        updateGeometry();
        update();
    });
    setBadge(m_badge);
}

void StatusBadgeView::setBadge(const StatusBadge &badge)
{
    // Must be compared before m_badge is overwritten; a badge that differs only in text gets new
    // help and a repaint, but no layout pass.
    const bool resized = badge.light != m_badge.light || badge.style != m_badge.style;
    m_badge = badge;
    setToolTip(m_badge.text.shown());
    setAccessibleName(m_badge.text.shown());
    if (resized)
        updateGeometry();
    update();
}

QSize StatusBadgeView::sizeHint() const
{
    return m_badge.size(appFont(TextStyle::caption)).toSize();
}

void StatusBadgeView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const StatusBadge::Motion motion = m_motion->motion(QString(), m_badge);
    m_badge.paint(painter, QRectF(rect()), appFont(TextStyle::caption), AppLook::current().isDark(), motion);
}

} // namespace halvery

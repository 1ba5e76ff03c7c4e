/*
 * Draws the clock from one stored moment, m_drawnAt, which redraw() alone sets, so pie, colour,
 * label and help text agree with each other. A changed session, a new fixed time and the timer all
 * lead to redraw(), which updates the texts and ends in schedule(), and that arms the next single
 * shot. paintList() stands apart: it is static, takes its moment from the caller and touches no
 * widget state.
 */
#include "ui/session/CacheClockView.h"

#include "ui/session/CacheClockLook.h"
#include "ui/session/CachePie.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QStringList>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {

constexpr double kGap = 4;

QFont captionFont()
{
    return AppLook::current().font(TextStyle::caption);
}

QFont labelFont(CacheClockView::Style style)
{
    return style == CacheClockView::Style::composer ? AppLook::current().font(TextStyle::callout) : captionFont();
}

} // namespace

CacheClockView::CacheClockView(Clock &clock, Style style, QWidget *parent)
    : QWidget(parent)
    , m_clockSource(clock)
    , m_style(style)
{
    setObjectName(style == Style::composer ? QStringLiteral("composer.cacheClock") : QStringLiteral("cacheClock"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A new look can change the fonts, and with them the size hint, so the layout is told as well
    // as the painting.
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        updateGeometry();
        update();
    });
}

CacheClockView::~CacheClockView()
{
    // The pending callback captures `this` and must not run after the view is gone.
    m_timer.cancel();
}

double CacheClockView::pieSize(Style)
{
    // The pie follows the caption font in each style. pointSizeF() is -1 for a font sized in
    // pixels, and the side is then 10; a caption of 12.6 points gives 13.
    const double points = captionFont().pointSizeF();
    return std::round(10.0 * (points > 0 ? points / 10.0 : 1.0));
}

void CacheClockView::setSession(const SessionInfo &session)
{
    const std::optional<CacheClock> clock = CacheClock::shown(session);
    // An equal session with an equal clock leaves the drawn moment and the pending shot alone, so
    // frequent identical updates cost no redraw.
    const bool same = session == m_session && clock == m_clock;
    m_session = session;
    if (same)
        return;
    m_clock = clock;
    redraw();
}

void CacheClockView::setNow(std::optional<double> nowMs)
{
    // With a fixed moment redraw() cancels the timer and schedule() sets no new one; passing none
    // starts the view's own timing again.
    m_fixedNow = nowMs;
    redraw();
}

void CacheClockView::setShowsReplyTime(bool shows)
{
    if (shows == m_showsReplyTime)
        return;
    m_showsReplyTime = shows;
    // Only the label's width changes, so the moment is not read again and the timer keeps running.
    updateGeometry();
    update();
}

std::optional<QString> CacheClockView::text() const
{
    if (!m_clock)
        return std::nullopt;
    // The sidebar and list styles use the compact minutes alone. The composer joins whichever of
    // reply time and minutes it has, and gives none when both are missing.
    if (m_style != Style::composer)
        return m_clock->minutesText(m_drawnAt, true);
    QStringList parts;
    if (m_showsReplyTime && m_session.lastReplyAt)
        parts.append(CacheClockLook::replyTimeText(*m_session.lastReplyAt, m_drawnAt));
    if (const std::optional<QString> minutes = m_clock->minutesText(m_drawnAt, false))
        parts.append(*minutes);
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" \u00B7 "));
}

void CacheClockView::redraw()
{
    // Cancelled first because a setter may call this while a shot is pending; otherwise two chains
    // of redraws could run side by side.
    m_timer.cancel();
    ++m_redraws;
    m_drawnAt = m_fixedNow.value_or(m_clockSource.nowMs());
    if (m_clock) {
        const bool composer = m_style == Style::composer;
        setToolTip((composer ? QStringLiteral("Prompt cache: ") : QString())
            + CacheClockLook::helpText(*m_clock, m_session, m_drawnAt));
        setAccessibleName(
            (composer ? QStringLiteral("Prompt ") : QString()) + CacheClock::spokenText(*m_clock, m_drawnAt));
    } else {
        setToolTip(QString());
        setAccessibleName(QString());
    }
    updateGeometry();
    update();
    schedule();
}

void CacheClockView::schedule()
{
    if (!m_clock || m_fixedNow)
        return;
    const double next = m_clock->nextRedraw(m_drawnAt);
    // A next date that is not finite ends the chain until a setter starts it again.
    if (!std::isfinite(next))
        return;
    // Rounded up to whole milliseconds so the shot is not asked for before the due moment: 1200.4
    // ms becomes 1201. Rounding down could wake the view with the old minute still showing.
    m_timer = m_clockSource.schedule(qint64(std::ceil(next - m_drawnAt)), [this] { redraw(); });
}

QSize CacheClockView::sizeHint() const
{
    if (!m_clock)
        return { 0, 0 };
    const double pie = pieSize(m_style);
    const QFontMetricsF metrics(labelFont(m_style));
    double width = pie;
    if (const std::optional<QString> label = text())
        width += kGap + metrics.horizontalAdvance(*label);
    // Fractions are rounded up so the last glyph is not cut off; the fixed size policy gives the
    // view exactly this size.
    return { int(std::ceil(width)), int(std::ceil(std::max(pie, metrics.height()))) };
}

void CacheClockView::paintEvent(QPaintEvent *)
{
    if (!m_clock)
        return;
    QPainter painter(this);
    const bool dark = AppLook::current().isDark();
    const QColor color = CacheClockLook::color(*m_clock, m_drawnAt, dark);
    const double pie = pieSize(m_style);
    const QRectF pieRect(0, (height() - pie) / 2.0, pie, pie);
    CachePie::paint(painter, pieRect, m_clock->fractionLeft(m_drawnAt), m_clock->isExpired(m_drawnAt), color);
    if (const std::optional<QString> label = text()) {
        painter.setFont(labelFont(m_style));
        painter.setPen(color);
        painter.drawText(QRectF(pie + kGap, 0, width() - pie - kGap, height()), Qt::AlignLeft | Qt::AlignVCenter, *label);
    }
}

double CacheClockView::paintList(QPainter &painter, const QRectF &rect, const SessionInfo &session, double nowMs)
{
    const std::optional<CacheClock> clock = CacheClock::shown(session);
    if (!clock)
        return 0;
    const bool dark = AppLook::current().isDark();
    const QColor color = CacheClockLook::color(*clock, nowMs, dark);
    const double pie = pieSize(Style::list);
    CachePie::paint(painter, QRectF(rect.left(), rect.center().y() - pie / 2, pie, pie), clock->fractionLeft(nowMs),
        clock->isExpired(nowMs), color);
    double width = pie;
    if (const std::optional<QString> label = clock->minutesText(nowMs, true)) {
        const QFont font = captionFont();
        const double advance = QFontMetricsF(font).horizontalAdvance(*label);
        // The row goes on drawing with this painter, so its font and pen are put back afterwards.
        painter.save();
        painter.setFont(font);
        painter.setPen(color);
        // One spare unit of width keeps rounding from clipping the text; it is left out of the
        // returned width.
        painter.drawText(QRectF(rect.left() + pie + kGap, rect.top(), advance + 1, rect.height()),
            Qt::AlignLeft | Qt::AlignVCenter, *label);
        painter.restore();
        width += kGap + advance;
    }
    return width;
}

} // namespace halvery

/*
 * Paints the working dot and status line, and tells the list which part of them has gone stale.
 * The entry only switches the row on or off; the activity is read from the session's state
 * whenever the text is built. paint records the pulse step and the line it drew, and animatedRect
 * compares those records with the current time to pick the area to repaint. Both must therefore
 * derive the step and the text in the same way.
 */
#include "ui/chat/list/WorkingRow.h"

#include "net/Clock.h"
#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/WorkingStatus.h"
#include "ui/status/WorkingIndicator.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {
constexpr double kWorkingPadding = 6;
constexpr double kFrame = 16;
constexpr double kWorkingSpacing = 6;
} // namespace

WorkingRow::WorkingRow()
    : ChatRowCell(QStringLiteral("working"))
{
}

QString WorkingRow::text(const WorkingActivity &activity, bool isWorking, double nowMs)
{
    return isWorking ? WorkingStatus::line(activity, nowMs) : QStringLiteral("Thinking");
}

QString WorkingRow::accessibleLabel(const QString &text, bool isWorking)
{
    return isWorking ? QStringLiteral("The session is working: ") + text : QStringLiteral("The session is working");
}

void WorkingRow::entryChanged()
{
    if (const auto *working = std::get_if<ChatListEntry::Working>(&entry().value()))
        m_isShown = working->isShown;
}

// Without a store or a session the default activity stands in, so callers need no check of their
// own.
WorkingActivity WorkingRow::activity() const
{
    AppStore *store = environment().store;
    if (!store || sessionID().isEmpty())
        return {};
    return store->state(sessionID()).activity();
}

// At least 6 + 16 + 6 = 28 high. The middle part must stay equal to lineHeight, which places the
// dot and the text.
double WorkingRow::layOutContent(double width)
{
    m_band = columnBand(width);
    const QFontMetricsF metrics(ChatCellStyle::font(environment(), TextStyle::caption));
    return kWorkingPadding + std::max(kFrame, std::ceil(metrics.height())) + kWorkingPadding;
}

double WorkingRow::lineHeight() const
{
    const QFontMetricsF metrics(ChatCellStyle::font(environment(), TextStyle::caption));
    return std::max(kFrame, std::ceil(metrics.height()));
}

QRectF WorkingRow::dotFrame() const
{
    return QRectF(m_band.left(), kWorkingPadding + lineHeight() / 2 - kFrame / 2, kFrame, kFrame);
}

QRectF WorkingRow::lineRect() const
{
    const double left = m_band.left() + kFrame + kWorkingSpacing;
    return QRectF(left, kWorkingPadding, std::max(0.0, m_band.right() - left), lineHeight());
}

// A hidden row answers with an empty rectangle. With animations off the dot is left out, but the
// text is still compared, so its clock keeps running.
std::optional<QRectF> WorkingRow::animatedRect(double nowMs) const
{
    if (!m_isShown)
        return QRectF();
    // A frame between two steps of the drawn pulse would paint the same dot.
    QRectF changed;
    if (environment().animationsEnabled
        && m_paintedStep != WorkingIndicator::pulseStep(qint64(nowMs), kPulseHalfPeriodMs / 1000))
        changed = dotFrame();
    if (text(activity(), true, nowMs) != m_paintedLine)
        changed |= lineRect();
    return changed;
}

void WorkingRow::paint(QPainter &painter, double nowMs, const Selection &) const
{
    if (!m_isShown)
        return;
    const ChatCellEnvironment &env = environment();
    const QFont font = ChatCellStyle::font(env, TextStyle::caption);
    const QFontMetricsF metrics(font);
    const double centerY = kWorkingPadding + lineHeight() / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The session's working indicator, pulsing 0.7 s each way.
    WorkingIndicator::paint(painter, dotFrame(), ChatCellStyle::color(env, PaletteColor::amber), kDotDiameter, true,
        kPulseHalfPeriodMs / 1000, qint64(nowMs), env.animationsEnabled);
    // Recorded only when the clip reaches the dot. A repaint of the text alone would otherwise
    // mark a step as drawn that never was, and animatedRect would skip it.
    if (!painter.hasClipping() || painter.clipBoundingRect().intersects(dotFrame()))
        m_paintedStep = env.animationsEnabled
            ? std::optional<int>(WorkingIndicator::pulseStep(qint64(nowMs), kPulseHalfPeriodMs / 1000))
            : std::nullopt;
    // A pulse frame's paint reaches the dot alone; the line is shaped only when it shows.
    const QRectF line = lineRect();
    if (!painter.hasClipping() || painter.clipBoundingRect().intersects(line)) {
        // The full text is kept, not the elided one: animatedRect compares it with full text, and
        // a cut line would differ on every frame.
        m_paintedLine = text(activity(), true, nowMs);
        painter.setFont(font);
        painter.setPen(ChatCellStyle::color(env, SystemColor::tertiaryLabel));
        painter.drawText(QPointF(line.left(), centerY - metrics.height() / 2 + metrics.ascent()),
            metrics.elidedText(m_paintedLine, Qt::ElideRight, line.width()));
    }
    painter.restore();
}

QString WorkingRow::accessibleText() const
{
    if (!m_isShown)
        return QString();
    return accessibleLabel(
        text(activity(), true, environment().clock ? environment().clock->nowMs() : Clock::system().nowMs()), true);
}

} // namespace halvery

/*
 * Paints open rings whose start angle comes from the innermost live Frame; frames nest through
 * g_current and must end in the reverse order of their creation.
 */
#include "ui/board/list/BoardSpinner.h"

#include <QtCore/QRectF>
#include <QtGui/QColor>
#include <QtGui/QPainter>
#include <QtGui/QPen>

#include <cmath>

namespace halvery::BoardSpinner {

namespace {
Frame *g_current = nullptr;
}

Frame::Frame(qint64 nowMs, bool turns)
    : m_nowMs(nowMs)
    , m_turns(turns)
    , m_outer(g_current)
{
    g_current = this;
}

Frame::~Frame()
{
    g_current = m_outer;
}

double angleAt(qint64 nowMs)
{
    // The second modulo keeps phase within 0 to 999 for negative times too; 250 ms gives 90 - 90 =
    // 0 degrees.
    const qint64 phase = ((nowMs % kTurnMs) + kTurnMs) % kTurnMs;
    return std::fmod(90.0 - 360.0 * double(phase) / double(kTurnMs) + 360.0, 360.0);
}

void paint(QPainter &painter, const QRectF &ring, const QColor &ink, double width)
{
    double start = 90;
    if (g_current && g_current->m_turns) {
        start = angleAt(g_current->m_nowMs);
        g_current->m_hasSpun = true;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ink, width, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc takes sixteenths of a degree, and a negative span runs clockwise.
    painter.drawArc(ring, int(std::lround(start * 16)), -270 * 16);
    painter.restore();
}

} // namespace halvery::BoardSpinner

#pragma once

// The agent-type badge of subagent runs (the run panel header, the chat card,
// a nested run's header, the strip's lines): the short label centred in a
// capsule filled with the disclosure border colour.

#include <QtCore/QRectF>
#include <QtCore/QString>

class QColor;
class QFont;
class QPainter;

namespace halvery::AgentBadge {

// The capsule around `text` with `padH` and `padV` points of padding.
[[nodiscard]] QSizeF size(const QFont &font, const QString &text, double padH, double padV);
void paint(QPainter &painter, const QRectF &capsule, const QString &text, const QFont &font, const QColor &fill,
    const QColor &textColor);

} // namespace halvery::AgentBadge

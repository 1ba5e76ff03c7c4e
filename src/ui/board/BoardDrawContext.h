#pragma once

// What every board view draws with: the session, the board's update time,
// its text lines, the changed lines and whether the store is read-only; and
// the look of a changed row.

#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QStringList>
#include <QtGui/QColor>

class QPainter;

namespace halvery {

struct BoardDrawContext
{
    QString id;
    double updatedAt = 0;
    QStringList boardLines;
    QSet<qint64> changedLines;
    bool isReadOnly = false;

    bool operator==(const BoardDrawContext &) const = default;

    // The fill behind changed rows: the palette's amber at 0.09.
    [[nodiscard]] static QColor changedTint(bool isDark);
    // The bar at a changed row's leading edge: the palette's amber.
    [[nodiscard]] static QColor changedBar(bool isDark);
};

// Draws the changed-row highlight around `content` (the row's own
// rectangle): a tinted box with a 2-point bar at its leading edge, reaching 6
// points beyond each side and 2 above and below, so the row keeps its size.
void paintChangedRegion(QPainter &painter, const QRectF &content, bool isDark);
// The rectangle the highlight covers.
[[nodiscard]] QRectF changedRegionRect(const QRectF &content);

} // namespace halvery

#pragma once

#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QPixmap>

class QPainter;
class QRectF;

namespace halvery {

// The system symbols views name ("info.circle", "doc.on.doc", ...), drawn from the
// app's bundled SVG icons. Every view asks this table, never a file; a name the table
// does not know draws nothing.
namespace Symbols {

[[nodiscard]] bool has(const QString &name);
[[nodiscard]] QStringList names();
// Draws the symbol fitted and centred in rect, in one colour.
void paint(QPainter &painter, const QRectF &rect, const QString &name, const QColor &color);
// The symbol as a pixmap of the given logical size and device pixel ratio.
[[nodiscard]] QPixmap pixmap(const QString &name, const QSizeF &size, const QColor &color, qreal dpr = 1.0);

} // namespace Symbols

} // namespace halvery

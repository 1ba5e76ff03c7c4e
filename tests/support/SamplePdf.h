#pragma once

// A small PDF made in memory: `pages` pages of the given size, each saying
// "Page N" near its top left corner.

#include <QtCore/QBuffer>
#include <QtCore/QByteArray>
#include <QtCore/QPointF>
#include <QtGui/QPageSize>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>

namespace halvery::test {

inline QByteArray samplePdf(int pages, QPageSize::PageSizeId size = QPageSize::A4)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(size));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        painter.drawText(QPointF(100, 100), QStringLiteral("Page %1").arg(i + 1));
    }
    painter.end();
    return bytes;
}

} // namespace halvery::test

#pragma once

// The messages between the app and its PDF helper (halvery-pdf-helper), a
// child process that opens one PDF and draws its pages, one page per
// request, under a CPU-time and a memory limit of its own. Both ends run on
// the same machine: numbers go in the machine's own byte order.
//
// A request is a Request header, then `size` bytes (the PDF for `open`).
// `open` answers a qint32 page count (-1: no readable PDF), then that many
// pairs of doubles (each page's width and height in points). `page` answers
// a PageHeader, then `height` rows of `bytesPerLine` bytes (width 0: the
// page could not be drawn).

#include <QtCore/QtGlobal>

namespace halvery::PdfHelperProtocol {

enum Kind : quint32 {
    open = 1,
    page = 2,
};

struct Request
{
    quint32 kind = 0;
    qint32 index = 0; // page
    qint32 boxWidth = 0; // page, pixels
    qint32 boxHeight = 0;
    quint64 size = 0; // bytes after the header
};

struct PageHeader
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0; // a QImage::Format
    qint32 bytesPerLine = 0;
};

// Limits both ends hold to, whatever the other sends.
inline constexpr quint64 kMaxDocumentBytes = quint64(256) << 20;
inline constexpr qint32 kMaxPages = 1'000'000;
inline constexpr qint32 kMaxSide = 16'384;
inline constexpr qint64 kMaxPageBytes = qint64(256) << 20;

} // namespace halvery::PdfHelperProtocol

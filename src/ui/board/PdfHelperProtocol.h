#pragma once

// The messages between the app and its PDF helper (halvery-pdf-helper), a
// child process that opens one PDF and draws its pages, one page per
// request, under a CPU-time and a memory limit of its own. Both ends run on
// the same machine: numbers go in the machine's own byte order.
//
// A request is a Request header, then `size` bytes (the PDF for `open`).
// `open` answers a qint32 page count (-1: no readable PDF), a qint32 count of
// the first pages whose sizes follow (at most kSizedPages), then that many
// pairs of doubles (each page's width and height in points). `page` answers
// a PageHeader, then `height` rows of `bytesPerLine` bytes (width 0: the
// page could not be drawn); the page fits the box asked for.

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

// The opening sends the sizes of this many first pages; later pages are
// found only when one is asked for. A page is found by walking the page tree
// from the start, a while in a document of a hundred thousand pages: the
// walk goes in stretches of kWalkPages pages, each with the CPU and wall
// time of a request of its own, and the page is drawn with a fresh budget.
inline constexpr qint32 kSizedPages = 2'000;
inline constexpr qint32 kWalkPages = 10'000;

} // namespace halvery::PdfHelperProtocol

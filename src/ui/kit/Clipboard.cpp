/*
 * Puts text, formatted text, images and PDF data on a clipboard. Each copy builds one QMimeData
 * with every format it offers and hands it over in a single setMimeData call, since a second call
 * would replace the first.
 */
#include "ui/kit/Clipboard.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

namespace halvery {

namespace {

// A null clipboard means the application's own, which needs a running QGuiApplication.
QClipboard *target(QClipboard *clipboard)
{
    return clipboard ? clipboard : QGuiApplication::clipboard();
}

} // namespace

void Clipboard::copyFormatted(const QString &plain, const QString &html, const QByteArray &rtf, QClipboard *clipboard)
{
    auto *data = new QMimeData;
    data->setText(plain);
    data->setHtml(html);
    // The same bytes go under two type names, so a reader that knows either one finds them.
    if (!rtf.isEmpty()) {
        data->setData(kRtfMime, rtf);
        data->setData(kRtfAltMime, rtf);
    }
    // The clipboard takes ownership of the data, so it is not deleted here.
    target(clipboard)->setMimeData(data);
}

bool Clipboard::copyImage(const QImage &image, QClipboard *clipboard)
{
    // A null image leaves the clipboard's present content in place.
    if (image.isNull())
        return false;
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A failed encoding drops any partial bytes; the image itself is still offered.
        if (!image.save(&buffer, "PNG"))
            png.clear();
    }
    auto *data = new QMimeData;
    data->setImageData(image);
    if (!png.isEmpty())
        data->setData(kPngMime, png);
    target(clipboard)->setMimeData(data);
    return true;
}

bool Clipboard::copyPDF(const QByteArray &pdf, QClipboard *clipboard)
{
    if (pdf.isEmpty())
        return false;
    auto *data = new QMimeData;
    data->setData(kPdfMime, pdf);
    target(clipboard)->setMimeData(data);
    return true;
}

bool Clipboard::copyMedia(const CopiedMedia &media, QClipboard *clipboard)
{
    if (const auto *image = std::get_if<CopiedMedia::Image>(&media.value))
        return copyImage(image->image, clipboard);
    if (const auto *pdf = std::get_if<CopiedMedia::Pdf>(&media.value))
        return copyPDF(pdf->data, clipboard);
    return false;
}

void Clipboard::copyText(const QString &text, QClipboard *clipboard)
{
    auto *data = new QMimeData;
    data->setText(text);
    target(clipboard)->setMimeData(data);
}

} // namespace halvery

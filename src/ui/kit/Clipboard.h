#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <variant>

class QClipboard;

namespace halvery {

// What a board media file gives the clipboard: an image, or a PDF's bytes.
struct CopiedMedia
{
    struct Failed
    {
        QString message;
    };
    struct Image
    {
        QImage image;
    };
    struct Pdf
    {
        QByteArray data; // the whole document
        QImage firstPage;
    };
    struct Loading
    {
    };
    std::variant<Failed, Image, Pdf, Loading> value;
};

// Writes copied content that has several representations: each write replaces the whole
// clipboard with one item carrying all of them.
namespace Clipboard {

inline const QString kRtfMime = QStringLiteral("text/rtf");
inline const QString kRtfAltMime = QStringLiteral("application/rtf");
inline const QString kPngMime = QStringLiteral("image/png");
inline const QString kPdfMime = QStringLiteral("application/pdf");

// Plain text, HTML and, when not empty, RTF.
void copyFormatted(const QString &plain, const QString &html, const QByteArray &rtf, QClipboard *clipboard = nullptr);
template <typename Formatted> void copyFormatted(const Formatted &copy, QClipboard *clipboard = nullptr)
{
    copyFormatted(copy.plain, copy.html, copy.rtf, clipboard);
}
// PNG (and the platform's image types). An image without data leaves the clipboard as it
// was and returns false.
bool copyImage(const QImage &image, QClipboard *clipboard = nullptr);
// The PDF bytes unchanged; empty bytes leave the clipboard as it was and return false.
bool copyPDF(const QByteArray &pdf, QClipboard *clipboard = nullptr);
// Images and PDFs copy; failed and loading media do not (false, clipboard untouched).
bool copyMedia(const CopiedMedia &media, QClipboard *clipboard = nullptr);
// A plain string alone.
void copyText(const QString &text, QClipboard *clipboard = nullptr);

} // namespace Clipboard

} // namespace halvery

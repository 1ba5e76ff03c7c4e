#pragma once

// What a render shows, read from its pixels (in logical pixels of an image of
// any device pixel ratio): where anything is drawn, the runs of drawn columns
// along one line of text (a marker, then its text), and the texts of a widget
// that have less room than they need.

#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <climits>
#include <cstdlib>

namespace halvery::test {

struct InkRun
{
    double left = 0;
    double right = 0;
};

// A pixel drawn on `background` (anti-aliased edges far from it count).
inline bool isInk(QRgb pixel, QRgb background)
{
    return std::abs(qRed(pixel) - qRed(background)) + std::abs(qGreen(pixel) - qGreen(background))
        + std::abs(qBlue(pixel) - qBlue(background))
        > 90;
}

inline QRect devicePixels(const QImage &image, const QRectF &logical)
{
    if (logical.isNull())
        return image.rect();
    const double dpr = image.devicePixelRatio();
    return QRectF(logical.topLeft() * dpr, logical.size() * dpr).toAlignedRect() & image.rect();
}

// The box of what is drawn on `background` within `area` (the whole image when null).
inline QRectF inkBox(const QImage &source, const QColor &background, const QRectF &area = {})
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const QRect within = devicePixels(image, area);
    const QRgb bg = background.rgb();
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = within.top(); y <= within.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = within.left(); x <= within.right(); ++x) {
            if (!isInk(line[x], bg))
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0)
        return {};
    const double dpr = source.devicePixelRatio();
    return QRectF(left / dpr, top / dpr, (right - left + 1) / dpr, (bottom - top + 1) / dpr);
}

// The runs of drawn columns in `band`, left to right; runs less than `gap`
// apart are one (the letters of a word).
inline QList<InkRun> inkRuns(const QImage &source, const QColor &background, const QRectF &area, double gap = 4)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const double dpr = source.devicePixelRatio();
    const QRect band = devicePixels(image, area);
    const QRgb bg = background.rgb();
    QList<InkRun> runs;
    int lastDrawn = INT_MIN / 2;
    for (int x = band.left(); x <= band.right(); ++x) {
        bool drawn = false;
        for (int y = band.top(); y <= band.bottom() && !drawn; ++y)
            drawn = isInk(reinterpret_cast<const QRgb *>(image.constScanLine(y))[x], bg);
        if (!drawn)
            continue;
        if (runs.isEmpty() || (x - lastDrawn - 1) / dpr >= gap)
            runs.append(InkRun { x / dpr, (x + 1) / dpr });
        else
            runs.last().right = (x + 1) / dpr;
        lastDrawn = x;
    }
    return runs;
}

// The runs drawn along the first line (`lineHeight` high) of a row framed by
// `frame`, read against the colour at the row's left edge (a row may have a
// fill of its own): typically its marker, then the words of its text.
inline QList<InkRun> firstLineRuns(const QImage &image, const QRectF &frame, double lineHeight)
{
    const QRect at = devicePixels(image, QRectF(frame.left() + 2, frame.top() + lineHeight / 2, 1, 1));
    const QColor background = image.pixelColor(at.topLeft());
    return inkRuns(image, background, QRectF(frame.left() + 1, frame.top() + 2, frame.width() - 2, lineHeight - 2));
}

// The texts of the labels shown in `root` that have less room than they need: a
// wrapped one lower than its text at its width, another narrower than its text.
inline QStringList clippedTexts(const QWidget &root)
{
    QStringList clipped;
    for (const QLabel *label : root.findChildren<QLabel *>()) {
        if (!label->isVisibleTo(&root) || label->text().isEmpty() || label->width() <= 0)
            continue;
        const bool short_ = label->wordWrap() ? label->heightForWidth(label->width()) > label->height()
                                              : label->minimumSizeHint().height() > label->height();
        const bool narrow = !label->wordWrap() && label->minimumSizeHint().width() > label->width();
        if (short_ || narrow)
            clipped << label->text();
    }
    return clipped;
}

} // namespace halvery::test

#pragma once

// The application's style: the platform's own (Fusion here), with the frame
// of a line edit drawn for less. Fusion strokes that frame as antialiased
// paths (a rounded outline, a focus ring inside it, a shadow line under its
// top edge); along the straight middle of a wide field every one of those
// strokes covers whole pixels of one row, so the middle is blended as rows
// of plain colour and only the rounded ends are left to the base style,
// each clipped to its columns. The pixels are the base style's, byte for
// byte; where that is not known to hold (a scaled or rotated painter, other
// blending, a narrow field, a base style other than Fusion) the base style
// draws the whole frame.

#include <QtWidgets/QProxyStyle>

namespace halvery {

class LineEditFrameStyle : public QProxyStyle
{
    Q_OBJECT

public:
    // Over `base` (owned), or over the platform's default style when null.
    explicit LineEditFrameStyle(QStyle *base = nullptr);

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget = nullptr) const override;
};

// Makes the application's style a LineEditFrameStyle over its current style
// (the app on start; benchmarks and tests the same way).
void installLineEditFrameStyle();

} // namespace halvery

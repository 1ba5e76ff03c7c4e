#pragma once

// The height a text layout gives one line of a font. QTextLine rounds every
// line's ascent, descent and leading up to whole pixels (a plain-text editor,
// a label and a painted paragraph alike), while QFontMetricsF::lineSpacing()
// is their sum unrounded: with most desktop faces (Noto Sans among them) a
// fraction of a pixel short of the line as laid out, so a height made of n
// such spacings is short of n lines, and an editor that size scrolls.

#include <QtGui/QFont>
#include <QtGui/QTextLayout>

#include <cmath>

namespace halvery {

[[nodiscard]] inline double laidOutLineHeight(const QFont &font)
{
    QTextLayout layout(QStringLiteral(" "), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLeadingIncluded(true);
    line.setLineWidth(1000);
    layout.endLayout();
    double height = line.height();
    // As the plain-text layout stacks lines of a face with a negative leading.
    if (line.leading() < 0)
        height += std::ceil(line.leading());
    return height;
}

} // namespace halvery

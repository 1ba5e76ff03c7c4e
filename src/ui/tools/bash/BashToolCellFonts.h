#pragma once

// The four fonts of the native Bash cell, made for a body text size: the header line
// (12 pt at the default 13-pt body), the code of subcommands and output (10 pt, in the
// user's code family), and two caption fonts (10 pt). Safe on any thread.

#include <QtCore/QString>
#include <QtGui/QFont>

namespace halvery {

struct BashToolCellFonts
{
    QFont header;
    QFont code;
    QFont caption;
    QFont caption2;

    // s = bodySize when above 0, else 13; small = round(10 s / 13), large = round(12 s /
    // 13), at least 1, halves away from zero.
    [[nodiscard]] static BashToolCellFonts make(double bodySize, const QString &codeFamily);
    [[nodiscard]] static int smallSize(double bodySize);
    [[nodiscard]] static int largeSize(double bodySize);

    // The line height of a font: ceil(ascent + descent + leading + 1).
    [[nodiscard]] static double lineHeight(const QFont &font);
    // The size in layout points.
    [[nodiscard]] static double size(const QFont &font);
    // Font name and point size, "Family|10": what a laid-out text depends on.
    [[nodiscard]] static QString key(const QFont &font);
};

} // namespace halvery

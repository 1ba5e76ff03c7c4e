#pragma once

// The board's status line, pinned above the list: a "#" glyph, then the
// status text's lines (empty ones left out) with a pushpin before the first,
// tinted while a line of the status element changed in the latest update.
// The pushpin is the bundled "pin.fill" symbol, not an emoji character: an
// emoji font is not there on every desktop.

#include <QtCore/QStringList>

namespace halvery::ProgressTodos {

// The status text split at "\n" without its empty lines (a line of spaces stays).
[[nodiscard]] inline QStringList statusLines(const QString &progress)
{
    QStringList out = progress.split(QLatin1Char('\n'));
    out.removeIf([](const QString &line) { return line.isEmpty(); });
    return out;
}

// The shown text: the status lines one under the other.
[[nodiscard]] inline QString shownText(const QString &progress)
{
    return statusLines(progress).join(QLatin1Char('\n'));
}

} // namespace halvery::ProgressTodos

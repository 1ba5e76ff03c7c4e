#pragma once

// A tool call's input as key/value lines in a detail box: each line the key and ": " in
// the secondary colour, then the value in the primary colour, at caption size in the code
// font.

#include "ui/markdown/AttributedText.h"
#include "ui/tools/ToolResultText.h"

#include <QtGui/QColor>
#include <QtGui/QFont>

namespace halvery {

namespace ToolInputLines {

// One line: key, ": ", value.
[[nodiscard]] AttributedText attributed(
    const ToolResultText::InputLine &line, const QFont &font, const QColor &keyColor, const QColor &valueColor);

// Every line, joined by line feeds, as the box shows them.
[[nodiscard]] AttributedText text(
    const QList<ToolResultText::InputLine> &lines, const QFont &font, const QColor &keyColor, const QColor &valueColor);

} // namespace ToolInputLines

} // namespace halvery

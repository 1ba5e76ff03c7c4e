#pragma once

// The Markdown of a side-card answer drawn with its blocks: paragraphs,
// headings, lists and quotes as flowed text (quotes with their bars), code
// blocks in a code box, tables as their text, rules as a hairline. Rendered
// through the app's one Markdown cache in the board look; links are click
// targets of the element.

#include "ui/markdown/ChatMarkdownTheme.h"

#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtGui/QFont>

namespace halvery {

struct BoardBlockPaint;

namespace AnswerMarkdown {

inline constexpr double kBlockSpacing = 6;
inline constexpr double kCodeInset = 8;

// Lays `markdown` out at `origin`, `width` wide, in `font` and `tone`; its height
// (0 for a text that renders to nothing).
double layOut(BoardBlockPaint &paint, QPointF origin, double width, const QString &markdown, const QFont &font,
    MarkdownTextTone tone = MarkdownTextTone::standard);

} // namespace AnswerMarkdown

} // namespace halvery

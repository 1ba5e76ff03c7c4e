#pragma once

// One line of Markdown as the sidebar paints it under a row's title: the
// first paragraph's inline styling (strong, emphasis, code, link colour) on
// one line, cut with "…" at the end. Drawn, never interactive: links are not
// opened and images not loaded. Renderings are cached by text and look.

#include <QtCore/QString>

class QColor;
class QFont;
class QPainter;
class QRectF;

namespace halvery::SidebarMarkdownLine {

void paint(
    QPainter &painter, const QRectF &rect, const QString &markdown, const QFont &font, const QColor &ink, bool isDark);

// The line's plain text (tests).
[[nodiscard]] QString text(const QString &markdown, const QFont &font, const QColor &ink, bool isDark);

} // namespace halvery::SidebarMarkdownLine

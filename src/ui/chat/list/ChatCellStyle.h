#pragma once

// Fonts, colours and plain texts of the painted chat cells, all read from the cell's
// environment so that a cell looks the same wherever it is painted (window or test).

#include "ui/chat/list/ChatCellEnvironment.h"
#include "ui/markdown/AttributedText.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/markdown/MarkdownColors.h"
#include "ui/theme/AppPalette.h"

namespace halvery::ChatCellStyle {

[[nodiscard]] QFont font(const ChatCellEnvironment &environment, TextStyle style,
    std::optional<FontWeight> weight = std::nullopt);
[[nodiscard]] QFont codeFont(const ChatCellEnvironment &environment, TextStyle style = TextStyle::callout);
[[nodiscard]] QColor color(const ChatCellEnvironment &environment, SystemColor which);
[[nodiscard]] QColor color(const ChatCellEnvironment &environment, PaletteColor which);
[[nodiscard]] MarkdownColors markdownColors(const ChatCellEnvironment &environment);
[[nodiscard]] ChatMarkdownTheme markdownTheme(const ChatCellEnvironment &environment);

// One run of text in one font and colour.
[[nodiscard]] AttributedTextPtr plain(const QString &text, const QFont &font, const QColor &color);

// The first `limit` lines of a text and how many were left out.
[[nodiscard]] std::pair<QString, qsizetype> firstLines(const QString &text, qsizetype limit);

} // namespace halvery::ChatCellStyle

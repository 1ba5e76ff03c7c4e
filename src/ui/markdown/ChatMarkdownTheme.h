#pragma once

// The look of rendered Markdown: chat or board, the body tone, the fonts it
// starts from, the link colour and the code family. Every font, colour and
// spacing of a rendering is derived here; `cacheKey` names the theme for the
// rendering cache.

#include "ui/markdown/MarkdownColors.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <optional>

namespace halvery {

enum class ChatMarkdownLook { chat, board };
enum class MarkdownTextTone { standard, secondary, green, red, amber };

[[nodiscard]] QString rawValue(ChatMarkdownLook look);
[[nodiscard]] QString rawValue(MarkdownTextTone tone);
[[nodiscard]] std::optional<ChatMarkdownLook> chatMarkdownLook(const QString &raw);
[[nodiscard]] std::optional<MarkdownTextTone> markdownTextTone(const QString &raw);

class ChatMarkdownTheme
{
public:
    QFont baseFont;
    ChatMarkdownLook look = ChatMarkdownLook::chat;
    MarkdownTextTone tone = MarkdownTextTone::standard;
    bool breaksCodePaths = false;
    std::optional<QFont> strongBaseFont;
    std::optional<QColor> linkColorOverride;
    QString codeFamily;
    MarkdownColors colors = MarkdownColors::light();

    [[nodiscard]] double baseSize() const; // S
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QFont headingFont(int level) const;
    [[nodiscard]] double headingSpacingBefore(int level) const;
    [[nodiscard]] double headingSpacingAfter(int level) const;
    [[nodiscard]] double listItemSpacing() const;
    [[nodiscard]] double codeLineSpacing() const;
    [[nodiscard]] QFont inlineCodeFont(const QFont &around) const;
    [[nodiscard]] QColor inlineCodeBackground() const;
    [[nodiscard]] QColor linkColor() const;
    [[nodiscard]] QString cacheKey() const;

    // The board look's font for strong text at `size`, italic when `italicLike` is.
    [[nodiscard]] QFont strongFontAt(double size, const QFont &italicLike) const;

    [[nodiscard]] static QString colorKey(const QColor &color);
    [[nodiscard]] static QString fontName(const QFont &font);
    [[nodiscard]] static double pointSize(const QFont &font);
    // The font at another size, in the unit (pixels or points) the font is sized in.
    [[nodiscard]] static QFont resized(const QFont &font, double size);
    [[nodiscard]] static QFont semibold(const QFont &font, double size);
    [[nodiscard]] static QFont italic(const QFont &font);
    [[nodiscard]] static QFont bold(const QFont &font);
    [[nodiscard]] static bool isSemiboldOrHeavier(const QFont &font);
    // The code font of a family (the system fixed font when the family is empty).
    [[nodiscard]] static QFont codeFont(const QString &family, double size, QFont::Weight weight);
};

} // namespace halvery

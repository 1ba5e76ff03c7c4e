#pragma once

// Renders the inline content of a block (text, emphasis, strong, code, links,
// images, breaks) to attributed text, finding bare addresses (and, in the
// board look, bare file paths) in plain text.

#include "ui/markdown/AttributedText.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/markdown/MarkdownDocument.h"

namespace halvery {

class ChatMarkdownInlineWalker
{
public:
    // Content nested deeper than this (emphasis in emphasis, or blocks that
    // reach the walker inside list items) shows as plain text.
    static constexpr int kMaxDepth = 32;

    ChatMarkdownInlineWalker(const ChatMarkdownTheme &theme, QFont defaultFont, QColor textColor)
        : m_theme(&theme)
        , m_defaultFont(std::move(defaultFont))
        , m_textColor(textColor)
    {
    }

    [[nodiscard]] AttributedText render(const MarkdownNode &node) const;
    [[nodiscard]] AttributedText renderChildren(const MarkdownNode &node) const;

    // Plain text with its bare links (exposed for the tests and the board's own text).
    [[nodiscard]] AttributedText autolinked(const QString &text) const;

private:
    [[nodiscard]] AttributedText render(const MarkdownNode &node, int depth) const;
    [[nodiscard]] AttributedText renderChildren(const MarkdownNode &node, int depth) const;
    [[nodiscard]] AttributedText renderLink(const MarkdownNode &node, int depth) const;
    [[nodiscard]] ChatMarkdownInlineWalker withFont(const QFont &font) const;
    [[nodiscard]] QFont strongFont() const;
    [[nodiscard]] AttributedText plain(const QString &text) const;
    [[nodiscard]] QString codeText(const QString &code) const;
    [[nodiscard]] AttributedText codeRun(const QString &code) const;
    [[nodiscard]] TextAttributes linkAttributes(const QUrl &url) const;

    const ChatMarkdownTheme *m_theme;
    QFont m_defaultFont;
    QColor m_textColor;
};

} // namespace halvery

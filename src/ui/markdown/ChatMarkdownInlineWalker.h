#pragma once

// Renders the inline content of a block (text, emphasis, strong, code, links,
// images, breaks) to attributed text, finding bare addresses (and, in the
// board look, bare file paths) in plain text.

#include "ui/markdown/AttributedText.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/markdown/MarkdownDocument.h"

#include <QtCore/QVarLengthArray>

namespace halvery {

// The text a rendering is built into, block after block, with no text of its
// own for each node. A separator (the line break between two blocks) waits
// until something follows it: a block that shows nothing leaves no trace.
class MarkdownTextSink
{
public:
    explicit MarkdownTextSink(AttributedText &text)
        : m_text(&text)
    {
    }

    [[nodiscard]] const AttributedText &text() const { return *m_text; }
    // Positions count waiting separators as written: a range from a position
    // taken before a block covers what the block wrote.
    [[nodiscard]] int length() const { return m_text->length() + m_waitingLength; }

    void append(const QString &text, const TextAttributes &attributes)
    {
        if (text.isEmpty())
            return;
        write();
        m_text->append(text, attributes);
    }
    // The separator waits for the next character; returns its place, for takeBack.
    qsizetype separate(const QString &separator, const TextAttributes &attributes = {})
    {
        m_waiting.append({ separator, attributes });
        m_waitingLength += int(separator.size());
        return m_waiting.size() - 1;
    }
    // Drops the separator at `place` when nothing followed it; true when it was dropped.
    bool takeBack(qsizetype place)
    {
        if (m_waiting.size() <= place)
            return false;
        m_waitingLength -= int(m_waiting.last().text.size());
        m_waiting.removeLast();
        return true;
    }
    // Writes the waiting separators now.
    void write()
    {
        for (const Waiting &w : std::as_const(m_waiting))
            m_text->append(w.text, w.attributes);
        m_waiting.clear();
        m_waitingLength = 0;
    }
    // Changes the attributes of what was written from `start` on.
    template <class Change> void modify(int start, Change &&change)
    {
        if (start < m_text->length())
            m_text->modify(start, m_text->length() - start, std::forward<Change>(change));
    }
    void setParagraphStyle(int start, const ParagraphStyle &style)
    {
        if (start < m_text->length())
            m_text->setParagraphStyle(start, m_text->length() - start, style);
    }
    void setParagraphStyle(int start, int length, const ParagraphStyle &style)
    {
        m_text->setParagraphStyle(start, length, style);
    }

private:
    struct Waiting
    {
        QString text;
        TextAttributes attributes;
    };
    AttributedText *m_text;
    QVarLengthArray<Waiting, 2> m_waiting;
    int m_waitingLength = 0;
};

class ChatMarkdownInlineWalker
{
public:
    // Content nested deeper than this (emphasis in emphasis, or blocks that
    // reach the walker inside list items) shows as plain text.
    static constexpr int kMaxDepth = 32;

    ChatMarkdownInlineWalker(const ChatMarkdownTheme &theme, const QFont &defaultFont, QColor textColor)
        : m_theme(&theme)
        , m_textColor(textColor)
    {
        m_plain.font = defaultFont;
        m_plain.foreground = textColor;
    }

    // The same walker writing every character in `style` (for a block whose
    // paragraph style is known before its text is).
    [[nodiscard]] ChatMarkdownInlineWalker withParagraph(const ParagraphStyle &style) const;

    [[nodiscard]] AttributedText render(const MarkdownNode &node) const;
    [[nodiscard]] AttributedText renderChildren(const MarkdownNode &node) const;
    // Appends the node's children to `out`: a block is built in one text,
    // with no text of its own for each node.
    void renderChildrenInto(MarkdownTextSink &out, const MarkdownNode &node) const;

    // Plain text with its bare links (exposed for the tests and the board's own text).
    [[nodiscard]] AttributedText autolinked(const QString &text) const;

private:
    void renderInto(MarkdownTextSink &out, const MarkdownNode &node, int depth) const;
    void renderChildrenInto(MarkdownTextSink &out, const MarkdownNode &node, int depth) const;
    void renderLinkInto(MarkdownTextSink &out, const MarkdownNode &node, int depth) const;
    void autolinkedInto(MarkdownTextSink &out, const QString &text) const;
    void codeRunInto(MarkdownTextSink &out, const QString &code) const;
    [[nodiscard]] const QFont &defaultFont() const { return *m_plain.font; }
    [[nodiscard]] ChatMarkdownInlineWalker withFont(const QFont &font) const;
    [[nodiscard]] QFont strongFont() const;
    [[nodiscard]] QString codeText(const QString &code) const;
    [[nodiscard]] TextAttributes linkAttributes(const QUrl &url) const;

    const ChatMarkdownTheme *m_theme;
    QColor m_textColor;
    // The default font in the text colour (and the block's paragraph style
    // when given): what plain text is drawn in.
    TextAttributes m_plain;
};

} // namespace halvery

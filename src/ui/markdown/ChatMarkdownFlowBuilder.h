#pragma once

// Renders one block of a Markdown document to flowed attributed text: fonts,
// colours and paragraph metrics from the theme; lists with markers, quotes
// with depth marks, tables captured for the table view, code coloured.

#include "ui/markdown/AttributedText.h"
#include "ui/markdown/ChatMarkdownSegment.h"
#include "ui/markdown/ChatMarkdownTheme.h"
#include "ui/markdown/MarkdownDocument.h"

#include <optional>

namespace halvery {

class MarkdownTextSink;

class ChatMarkdownFlowBuilder
{
public:
    // Quotes and lists nested deeper than this show their content as plain
    // text: agent output or pasted text can nest thousands of levels, and
    // every level costs stack and work on the whole nested text.
    static constexpr int kMaxNesting = 16;

    ChatMarkdownFlowBuilder(const ChatMarkdownTheme &theme, QColor textColor)
        : m_theme(&theme)
        , m_textColor(textColor)
    {
    }

    // Appends the block to `out`; false when the block shows nothing (and
    // added nothing). Every block is written straight into the flow's text.
    bool appendBlock(MarkdownTextSink &out, const MarkdownNode &node, bool isFirstInFlow) const;
    [[nodiscard]] ChatMarkdownTable table(const MarkdownNode &node) const;
    [[nodiscard]] static AttributedText highlighted(
        const QString &code, const std::optional<QString> &language, const ChatMarkdownTheme &theme);
    [[nodiscard]] ParagraphStyle flowParagraphStyle() const;

private:
    [[nodiscard]] double lineSpacing() const;
    // A paragraph: line spacing, and paragraph spacing after its last line.
    void appendParagraph(MarkdownTextSink &out, const MarkdownNode &node) const;
    void appendHeading(MarkdownTextSink &out, const MarkdownNode &node, bool isFirstInFlow) const;
    void appendQuote(MarkdownTextSink &out, const MarkdownNode &node, int depth) const;
    static void indent(MarkdownTextSink &text, int start, double amount, const ParagraphStyle &fallback);
    void appendMono(MarkdownTextSink &out, const QString &text) const;
    void appendFlat(MarkdownTextSink &out, const MarkdownNode &node) const;
    // Appends the list to `out`: every item writes straight into it, so a
    // list costs its own length whatever its depth.
    void renderList(MarkdownTextSink &out, const MarkdownNode &list, bool ordered, int startIndex, int depth) const;
    [[nodiscard]] ParagraphStyle listItemStyle(double firstLineIndent, double markerColumn) const;
    void renderListItem(MarkdownTextSink &out, const MarkdownNode &item, const QString &marker,
        const TextAttributes &markerAttributes, const ParagraphStyle &style, int depth) const;

    const ChatMarkdownTheme *m_theme;
    QColor m_textColor;
    // Quotes and lists around the block being built.
    int m_nesting = 0;
};

// Walks a document's top-level blocks into segments: code blocks, tables and
// rules on their own, every other block appended to the current flow text.
class ChatMarkdownBlockWalker
{
public:
    explicit ChatMarkdownBlockWalker(const ChatMarkdownTheme &theme)
        : m_theme(theme)
    {
    }
    [[nodiscard]] QList<ChatMarkdownSegment> walk(const MarkdownNode &document);

private:
    void flushFlow();
    void appendCode(const MarkdownNode &node);
    void removeSpacingAfterLastParagraph();

    const ChatMarkdownTheme &m_theme;
    QList<ChatMarkdownSegment> m_segments;
    AttributedText m_flow;
    int m_codeBlockCount = 0;
};

} // namespace halvery

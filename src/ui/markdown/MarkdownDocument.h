#pragma once

// A parsed Markdown document over cmark-gfm (CommonMark with the table,
// strikethrough and task-list extensions, smart punctuation and source
// positions). Nodes are light handles into the document's tree; any subtree
// can be written back as CommonMark.

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <optional>

struct cmark_node;

namespace halvery {

class MarkdownNode
{
public:
    enum class Kind {
        document,
        blockQuote,
        list,
        item,
        codeBlock,
        htmlBlock,
        customBlock,
        paragraph,
        heading,
        thematicBreak,
        table,
        tableRow,
        tableCell,
        text,
        softBreak,
        lineBreak,
        code,
        htmlInline,
        customInline,
        emphasis,
        strong,
        link,
        image,
        strikethrough,
        other,
    };
    enum class TableAlignment { none, left, center, right };

    MarkdownNode() = default;
    explicit MarkdownNode(cmark_node *node)
        : m_node(node)
    {
    }

    [[nodiscard]] bool isNull() const { return m_node == nullptr; }
    [[nodiscard]] Kind kind() const;
    [[nodiscard]] QList<MarkdownNode> children() const;
    // Walking children without a list: firstChild(), then next() until null.
    [[nodiscard]] MarkdownNode firstChild() const;
    [[nodiscard]] MarkdownNode next() const;
    [[nodiscard]] bool hasChildren() const;
    [[nodiscard]] MarkdownNode parent() const;

    // Text of text, code, code block and HTML nodes.
    [[nodiscard]] QString literal() const;
    [[nodiscard]] int headingLevel() const;
    [[nodiscard]] QString fenceInfo() const;
    [[nodiscard]] bool isOrderedList() const;
    [[nodiscard]] int listStart() const;
    [[nodiscard]] bool isTaskItem() const;
    [[nodiscard]] bool isTaskChecked() const;
    [[nodiscard]] QString url() const;
    [[nodiscard]] QString title() const;
    [[nodiscard]] QList<TableAlignment> tableAlignments() const;
    [[nodiscard]] bool isTableHeaderRow() const;
    [[nodiscard]] int startLine() const;
    // The subtree written back as CommonMark with default options.
    [[nodiscard]] QString commonMark() const;
    // The text of the subtree without its marks: one line per block, breaks
    // kept. Walks without recursion, so any depth is safe.
    [[nodiscard]] QString plainText() const;

private:
    cmark_node *m_node = nullptr;
};

class MarkdownDocument
{
public:
    // Never fails: any text parses.
    [[nodiscard]] static MarkdownDocument parse(const QString &markdown);

    [[nodiscard]] MarkdownNode root() const { return MarkdownNode(m_root.get()); }

private:
    struct Free
    {
        void operator()(cmark_node *node) const;
    };
    std::unique_ptr<cmark_node, Free> m_root;
};

} // namespace halvery

/*
 * Parses Markdown with cmark-gfm into a node tree and answers questions about its nodes through
 * the library's accessors. The document owns the tree and frees it through its deleter, while
 * nodes are bare pointers into it, so a node must not be used once its document is gone. Accessors
 * on a null node give neutral values, which lets a walk run past the last child. Text goes in as
 * UTF-8 and comes back as QString copies.
 */
#include "ui/markdown/MarkdownDocument.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <cstring>
#include <mutex>

namespace halvery {

namespace {

void ensureExtensions()
{
    // The extensions must be registered before parse() looks them up by name; with call_once the
    // first thread does it while others wait.
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

QString fromC(const char *text)
{
    // The accessors give null for a node without the field asked for, which becomes a null
    // QString.
    return text ? QString::fromUtf8(text) : QString();
}

bool typeIs(cmark_node *node, const char *name)
{
    // The extensions' node types get their numbers at run time, so they can't be case labels in
    // kind() and are told apart by name.
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

} // namespace

void MarkdownDocument::Free::operator()(cmark_node *node) const
{
    cmark_node_free(node);
}

MarkdownDocument MarkdownDocument::parse(const QString &markdown)
{
    ensureExtensions();
    // Smart punctuation changes text while parsing: two hyphens come back from literal() as an en
    // dash, so a literal need not match the source.
    const int options = CMARK_OPT_SMART | CMARK_OPT_SOURCEPOS;
    cmark_parser *parser = cmark_parser_new(options);
    for (const char *name : { "table", "strikethrough", "tasklist" }) {
        // An extension that isn't found is skipped, and its syntax then stays ordinary text.
        if (cmark_syntax_extension *ext = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, ext);
    }
    const QByteArray utf8 = markdown.toUtf8();
    cmark_parser_feed(parser, utf8.constData(), size_t(utf8.size()));
    MarkdownDocument doc;
    // The finished tree belongs to the caller, so the parser can be freed right after while the
    // tree lives on in m_root.
    doc.m_root.reset(cmark_parser_finish(parser));
    cmark_parser_free(parser);
    return doc;
}

MarkdownNode::Kind MarkdownNode::kind() const
{
    if (!m_node)
        return Kind::other;
    switch (cmark_node_get_type(m_node)) {
    case CMARK_NODE_DOCUMENT:
        return Kind::document;
    case CMARK_NODE_BLOCK_QUOTE:
        return Kind::blockQuote;
    case CMARK_NODE_LIST:
        return Kind::list;
    case CMARK_NODE_ITEM:
        return Kind::item;
    case CMARK_NODE_CODE_BLOCK:
        return Kind::codeBlock;
    case CMARK_NODE_HTML_BLOCK:
        return Kind::htmlBlock;
    case CMARK_NODE_CUSTOM_BLOCK:
        return Kind::customBlock;
    case CMARK_NODE_PARAGRAPH:
        return Kind::paragraph;
    case CMARK_NODE_HEADING:
        return Kind::heading;
    case CMARK_NODE_THEMATIC_BREAK:
        return Kind::thematicBreak;
    case CMARK_NODE_TEXT:
        return Kind::text;
    case CMARK_NODE_SOFTBREAK:
        return Kind::softBreak;
    case CMARK_NODE_LINEBREAK:
        return Kind::lineBreak;
    case CMARK_NODE_CODE:
        return Kind::code;
    case CMARK_NODE_HTML_INLINE:
        return Kind::htmlInline;
    case CMARK_NODE_CUSTOM_INLINE:
        return Kind::customInline;
    case CMARK_NODE_EMPH:
        return Kind::emphasis;
    case CMARK_NODE_STRONG:
        return Kind::strong;
    case CMARK_NODE_LINK:
        return Kind::link;
    case CMARK_NODE_IMAGE:
        return Kind::image;
    default:
        break;
    }
    if (typeIs(m_node, "table"))
        return Kind::table;
    // Header and body rows share one kind; isTableHeaderRow() tells them apart.
    if (typeIs(m_node, "table_row") || typeIs(m_node, "table_header"))
        return Kind::tableRow;
    if (typeIs(m_node, "table_cell"))
        return Kind::tableCell;
    if (typeIs(m_node, "strikethrough"))
        return Kind::strikethrough;
    if (typeIs(m_node, "tasklist"))
        return Kind::item;
    return Kind::other;
}

QList<MarkdownNode> MarkdownNode::children() const
{
    QList<MarkdownNode> out;
    if (!m_node)
        return out;
    for (cmark_node *c = cmark_node_first_child(m_node); c; c = cmark_node_next(c))
        out.append(MarkdownNode(c));
    return out;
}

MarkdownNode MarkdownNode::firstChild() const
{
    return MarkdownNode(m_node ? cmark_node_first_child(m_node) : nullptr);
}

MarkdownNode MarkdownNode::next() const
{
    return MarkdownNode(m_node ? cmark_node_next(m_node) : nullptr);
}

bool MarkdownNode::hasChildren() const
{
    return m_node && cmark_node_first_child(m_node);
}

MarkdownNode MarkdownNode::parent() const
{
    return MarkdownNode(m_node ? cmark_node_parent(m_node) : nullptr);
}

QString MarkdownNode::literal() const
{
    return m_node ? fromC(cmark_node_get_literal(m_node)) : QString();
}

int MarkdownNode::headingLevel() const
{
    // 0 also stands for a node that is no heading.
    return m_node ? cmark_node_get_heading_level(m_node) : 0;
}

QString MarkdownNode::fenceInfo() const
{
    return m_node ? fromC(cmark_node_get_fence_info(m_node)) : QString();
}

bool MarkdownNode::isOrderedList() const
{
    return m_node && cmark_node_get_list_type(m_node) == CMARK_ORDERED_LIST;
}

int MarkdownNode::listStart() const
{
    return m_node ? cmark_node_get_list_start(m_node) : 1;
}

bool MarkdownNode::isTaskItem() const
{
    // kind() gives item for plain and checkbox items alike, so the type name has to tell them
    // apart.
    return m_node && typeIs(m_node, "tasklist");
}

bool MarkdownNode::isTaskChecked() const
{
    return isTaskItem() && cmark_gfm_extensions_get_tasklist_item_checked(m_node);
}

QString MarkdownNode::url() const
{
    return m_node ? fromC(cmark_node_get_url(m_node)) : QString();
}

QString MarkdownNode::title() const
{
    return m_node ? fromC(cmark_node_get_title(m_node)) : QString();
}

QList<MarkdownNode::TableAlignment> MarkdownNode::tableAlignments() const
{
    QList<TableAlignment> out;
    // The table calls below apply to table nodes only, so other kinds leave with an empty list.
    if (!m_node || kind() != Kind::table)
        return out;
    const int columns = cmark_gfm_extensions_get_table_columns(m_node);
    const uint8_t *aligns = cmark_gfm_extensions_get_table_alignments(m_node);
    for (int i = 0; i < columns; ++i) {
        // A missing array counts as no alignment, so the list still has one entry per column. A
        // delimiter row of :--, --: and --- gives left, right, none.
        switch (aligns ? aligns[i] : 0) {
        case 'l':
            out << TableAlignment::left;
            break;
        case 'c':
            out << TableAlignment::center;
            break;
        case 'r':
            out << TableAlignment::right;
            break;
        default:
            out << TableAlignment::none;
            break;
        }
    }
    return out;
}

bool MarkdownNode::isTableHeaderRow() const
{
    return m_node && kind() == Kind::tableRow && cmark_gfm_extensions_get_table_row_is_header(m_node);
}

int MarkdownNode::startLine() const
{
    return m_node ? cmark_node_get_start_line(m_node) : 0;
}

QString MarkdownNode::commonMark() const
{
    if (!m_node)
        return {};
    // Width 0 turns wrapping off, so long lines are not broken.
    char *text = cmark_render_commonmark(m_node, CMARK_OPT_DEFAULT, 0);
    QString out = fromC(text);
    // The library allocated the buffer, so its own allocator must release it, and only after
    // fromC() has copied the text.
    cmark_get_default_mem_allocator()->free(text);
    return out;
}

// Gathers the literals as UTF-8 bytes in document order and decodes them at the end. A paragraph
// a, a code block b and a paragraph c give a, b and c on three lines: the code block's literal
// already ends in a newline, so no second one is added before c.
QString MarkdownNode::plainText() const
{
    QByteArray out;
    if (!m_node)
        return {};
    cmark_iter *iter = cmark_iter_new(m_node);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        // Containers are reported on entry and again on exit; counting entries only keeps their
        // line breaks from being added twice.
        if (event != CMARK_EVENT_ENTER)
            continue;
        cmark_node *node = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(node);
        if (type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) {
            out += '\n';
            continue;
        }
        // A block starts on a line of its own.
        if ((cmark_node_get_type(node) & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK && node != m_node
            && !out.isEmpty() && !out.endsWith('\n'))
            out += '\n';
        if (type == CMARK_NODE_TEXT || type == CMARK_NODE_CODE || type == CMARK_NODE_HTML_INLINE
            || type == CMARK_NODE_CODE_BLOCK || type == CMARK_NODE_HTML_BLOCK) {
            if (const char *literal = cmark_node_get_literal(node))
                out += literal;
        }
    }
    cmark_iter_free(iter);
    // A closing code block or break leaves newlines behind, which are no part of the text.
    while (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

} // namespace halvery

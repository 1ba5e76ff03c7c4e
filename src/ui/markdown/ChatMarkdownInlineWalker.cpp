/*
 * Turns the inline nodes of a Markdown block into attributed runs appended to a caller's sink.
 * Rendering recurses: renderInto picks the treatment by node kind, renderChildrenInto visits the
 * children and counts the depth, and text nodes end in autolinkedInto, which splits them around
 * bare links. Style travels down through m_plain, the attributes of plain text: strong and
 * emphasis recurse through a copy of the walker with another font, so the change ends with their
 * subtree. Links and strikethrough work the other way, writing their children first and then
 * changing the attributes of the range just written.
 */
#include "ui/markdown/ChatMarkdownInlineWalker.h"

#include "ui/board/BoardLinkTargets.h"
#include "ui/board/BoardPathBreaks.h"
#include "ui/markdown/BareLinks.h"

#include <algorithm>

namespace halvery {

ChatMarkdownInlineWalker ChatMarkdownInlineWalker::withFont(const QFont &font) const
{
    // The copy keeps the theme, colour and paragraph style, so only the font differs. Since
    // callers derive the new font from the current one, strong inside emphasis builds on the
    // italic font.
    ChatMarkdownInlineWalker copy = *this;
    copy.m_plain.font = font;
    return copy;
}

ChatMarkdownInlineWalker ChatMarkdownInlineWalker::withParagraph(const ParagraphStyle &style) const
{
    ChatMarkdownInlineWalker copy = *this;
    copy.m_plain.paragraph = style;
    return copy;
}

QFont ChatMarkdownInlineWalker::strongFont() const
{
    // The chat look emboldens the surrounding font. Otherwise the theme's strong font is used at
    // the surrounding point size, or a semibold of the surrounding font when the theme has no
    // strong base font.
    if (m_theme->look == ChatMarkdownLook::chat)
        return ChatMarkdownTheme::bold(defaultFont());
    if (!m_theme->strongBaseFont)
        return ChatMarkdownTheme::semibold(defaultFont(), ChatMarkdownTheme::pointSize(defaultFont()));
    return m_theme->strongFontAt(ChatMarkdownTheme::pointSize(defaultFont()), defaultFont());
}

AttributedText ChatMarkdownInlineWalker::renderChildren(const MarkdownNode &node) const
{
    AttributedText text;
    MarkdownTextSink out(text);
    renderChildrenInto(out, node, 0);
    return text;
}

void ChatMarkdownInlineWalker::renderChildrenInto(MarkdownTextSink &out, const MarkdownNode &node) const
{
    renderChildrenInto(out, node, 0);
}

// Unlike renderChildren, this dispatches on the node itself, so a strong node passed here comes
// out in the strong font.
AttributedText ChatMarkdownInlineWalker::render(const MarkdownNode &node) const
{
    AttributedText text;
    MarkdownTextSink out(text);
    renderInto(out, node, 0);
    return text;
}

void ChatMarkdownInlineWalker::renderChildrenInto(MarkdownTextSink &out, const MarkdownNode &node, int depth) const
{
    // Only the loop below raises the depth, by one for each level of nodes; renderInto hands its
    // depth on unchanged. At the limit the whole remaining subtree becomes one run in the
    // surrounding style, which bounds the recursion but drops links and emphasis further down.
    if (depth >= kMaxDepth) {
        out.append(node.plainText(), m_plain);
        return;
    }
    for (MarkdownNode child = node.firstChild(); !child.isNull(); child = child.next())
        renderInto(out, child, depth + 1);
}

void ChatMarkdownInlineWalker::renderInto(MarkdownTextSink &out, const MarkdownNode &node, int depth) const
{
    using K = MarkdownNode::Kind;
    switch (node.kind()) {
    case K::text:
        autolinkedInto(out, node.literal());
        return;
    case K::strong:
        withFont(strongFont()).renderChildrenInto(out, node, depth);
        return;
    case K::emphasis:
        withFont(ChatMarkdownTheme::italic(defaultFont())).renderChildrenInto(out, node, depth);
        return;
    case K::code:
        codeRunInto(out, node.literal());
        return;
    case K::link:
        renderLinkInto(out, node, depth);
        return;
    // An image shows as a bracketed label: its title, else its address, else a fixed word. With no
    // title and the address a.png the text is [a.png].
    case K::image: {
        QString label = node.title();
        if (label.isEmpty())
            label = node.url();
        if (label.isEmpty())
            label = QStringLiteral("Image");
        out.append(u'[' + label + u']', m_plain);
        return;
    }
    case K::softBreak:
    case K::lineBreak:
        out.append(QStringLiteral("\n"), m_plain);
        return;
    // Inline HTML is shown as its source in the code font, without the background that code runs
    // get.
    case K::htmlInline: {
        TextAttributes a;
        a.font = m_theme->inlineCodeFont(defaultFont());
        a.foreground = m_textColor;
        a.paragraph = m_plain.paragraph;
        out.append(node.literal(), a);
        return;
    }
    case K::strikethrough: {
        // The position must be taken before the children are written, as it marks where the struck
        // range begins. If they write nothing, modify finds an empty range and does nothing.
        const int start = out.length();
        renderChildrenInto(out, node, depth);
        out.modify(start, [](TextAttributes &a) { a.strikethrough = true; });
        return;
    }
    default: {
        const int start = out.length();
        renderChildrenInto(out, node, depth);
        // A block without inline content shows its source; a container whose
        // content is all empty shows nothing (its source can be as long as
        // its depth squared).
        if (out.length() == start && !node.hasChildren())
            out.append(node.commonMark(), m_plain);
        return;
    }
    }
}

QString ChatMarkdownInlineWalker::codeText(const QString &code) const
{
    if (!m_theme->breaksCodePaths)
        return code;
    // Inserting from the highest offset down keeps the remaining offsets right. With offsets 3 and
    // 7, inserting at 3 first would push the second place to 8. The size check matters because
    // QString::insert pads with spaces when the position is past the end.
    QList<int> offsets = BoardPathBreaks::offsets(code);
    std::sort(offsets.begin(), offsets.end(), std::greater<>());
    QString out = code;
    for (int offset : offsets)
        if (offset <= out.size())
            out.insert(offset, QChar(0x200B));
    return out;
}

void ChatMarkdownInlineWalker::codeRunInto(MarkdownTextSink &out, const QString &code) const
{
    TextAttributes a;
    a.font = m_theme->inlineCodeFont(defaultFont());
    a.foreground = m_theme->look == ChatMarkdownLook::board ? m_theme->colors.secondaryLabel : m_textColor;
    a.background = m_theme->inlineCodeBackground();
    a.paragraph = m_plain.paragraph;
    if (m_theme->look == ChatMarkdownLook::board) {
        // The target is looked up from the code as written, before codeText adds zero-width spaces
        // that would become part of the path.
        if (const auto url = BoardLinkTargets::url(code))
            a.link = *url;
    }
    out.append(codeText(code), a);
}

// Font and paragraph are left unset here: autolinkedInto fills them in, while renderLinkInto
// copies just the link fields onto runs that already have both.
TextAttributes ChatMarkdownInlineWalker::linkAttributes(const QUrl &url) const
{
    TextAttributes a;
    a.link = url;
    a.foreground = m_theme->linkColor();
    a.underline = m_theme->look == ChatMarkdownLook::chat;
    return a;
}

void ChatMarkdownInlineWalker::renderLinkInto(MarkdownTextSink &out, const MarkdownNode &node, int depth) const
{
    const int start = out.length();
    // The label is rendered first, so it keeps its own fonts, such as a strong word. An empty or
    // invalid destination returns early and leaves the label as rendered; a valid one also
    // replaces any bare link found inside the label.
    renderChildrenInto(out, node, depth);
    const QString destination = node.url();
    if (destination.isEmpty())
        return;
    const QUrl url(destination, QUrl::StrictMode);
    if (!url.isValid())
        return;
    const TextAttributes link = linkAttributes(url);
    const QString written = BoardLinkTargets::writtenLink(destination);
    out.modify(start, [&link, &written](TextAttributes &a) {
        a.link = link.link;
        a.linkWritten = written;
        a.foreground = link.foreground;
        a.underline = link.underline;
    });
}

AttributedText ChatMarkdownInlineWalker::autolinked(const QString &text) const
{
    AttributedText linked;
    MarkdownTextSink out(linked);
    autolinkedInto(out, text);
    return linked;
}

// Whether the text may hold a web address: a quick scan before the full search.
static bool mayHoldAddress(const QString &text)
{
    for (qsizetype at = text.indexOf(u':'); at >= 0; at = text.indexOf(u':', at + 1)) {
        if (at + 2 < text.size() && text[at + 1] == u'/' && text[at + 2] == u'/')
            return true;
    }
    return false;
}

void ChatMarkdownInlineWalker::autolinkedInto(MarkdownTextSink &out, const QString &text) const
{
    struct Found
    {
        int start;
        int length;
        QUrl url;
    };
    QList<Found> links;
    if (mayHoldAddress(text))
        for (const BareLinks::Link &l : BareLinks::detect(text))
            links << Found { l.start, l.length, l.url };
    if (m_theme->look == ChatMarkdownLook::board) {
        for (const BoardLinkTargets::Found &p : BoardLinkTargets::barePaths(text))
            links << Found { p.start, p.length, p.url };
        // The loop below needs links in order of start. Web addresses were added first and the
        // sort is stable, so when an address and a path start at the same place, the address comes
        // first and the path is skipped.
        std::stable_sort(links.begin(), links.end(), [](const Found &a, const Found &b) { return a.start < b.start; });
    }
    if (links.isEmpty()) {
        out.append(text, m_plain);
        return;
    }
    // The cursor is the end of what has been written. With links at 4 to 10 and 8 to 12, the
    // second is skipped and the text from 10 on follows as plain text, so no character is lost or
    // repeated.
    int cursor = 0;
    for (const Found &link : std::as_const(links)) {
        // A link that starts inside the previous one would repeat its text: leave it out.
        if (link.start < cursor)
            continue;
        if (cursor < link.start)
            out.append(text.mid(cursor, link.start - cursor), m_plain);
        TextAttributes a = linkAttributes(link.url);
        a.font = defaultFont();
        a.paragraph = m_plain.paragraph;
        out.append(text.mid(link.start, link.length), a);
        cursor = link.start + link.length;
    }
    if (cursor < text.size())
        out.append(text.mid(cursor), m_plain);
}

} // namespace halvery

#include "ui/markdown/ChatMarkdownInlineWalker.h"

#include "ui/board/BoardLinkTargets.h"
#include "ui/board/BoardPathBreaks.h"
#include "ui/markdown/BareLinks.h"

#include <algorithm>

namespace halvery {

ChatMarkdownInlineWalker ChatMarkdownInlineWalker::withFont(const QFont &font) const
{
    ChatMarkdownInlineWalker copy = *this;
    copy.m_defaultFont = font;
    return copy;
}

QFont ChatMarkdownInlineWalker::strongFont() const
{
    if (m_theme->look == ChatMarkdownLook::chat)
        return ChatMarkdownTheme::bold(m_defaultFont);
    if (!m_theme->strongBaseFont)
        return ChatMarkdownTheme::semibold(m_defaultFont, ChatMarkdownTheme::pointSize(m_defaultFont));
    return m_theme->strongFontAt(ChatMarkdownTheme::pointSize(m_defaultFont), m_defaultFont);
}

AttributedText ChatMarkdownInlineWalker::plain(const QString &text) const
{
    TextAttributes a;
    a.font = m_defaultFont;
    a.foreground = m_textColor;
    return AttributedText(text, a);
}

AttributedText ChatMarkdownInlineWalker::renderChildren(const MarkdownNode &node) const
{
    return renderChildren(node, 0);
}

AttributedText ChatMarkdownInlineWalker::render(const MarkdownNode &node) const
{
    return render(node, 0);
}

AttributedText ChatMarkdownInlineWalker::renderChildren(const MarkdownNode &node, int depth) const
{
    if (depth >= kMaxDepth)
        return plain(node.plainText());
    AttributedText out;
    for (const MarkdownNode &child : node.children()) {
        AttributedText part = render(child, depth + 1);
        if (out.isEmpty())
            out = std::move(part); // most containers hold one child
        else
            out.append(part);
    }
    return out;
}

AttributedText ChatMarkdownInlineWalker::render(const MarkdownNode &node, int depth) const
{
    using K = MarkdownNode::Kind;
    switch (node.kind()) {
    case K::text:
        return autolinked(node.literal());
    case K::strong:
        return withFont(strongFont()).renderChildren(node, depth);
    case K::emphasis:
        return withFont(ChatMarkdownTheme::italic(m_defaultFont)).renderChildren(node, depth);
    case K::code:
        return codeRun(node.literal());
    case K::link:
        return renderLink(node, depth);
    case K::image: {
        QString label = node.title();
        if (label.isEmpty())
            label = node.url();
        if (label.isEmpty())
            label = QStringLiteral("Image");
        return plain(u'[' + label + u']');
    }
    case K::softBreak:
    case K::lineBreak:
        return plain(QStringLiteral("\n"));
    case K::htmlInline: {
        TextAttributes a;
        a.font = m_theme->inlineCodeFont(m_defaultFont);
        a.foreground = m_textColor;
        return AttributedText(node.literal(), a);
    }
    case K::strikethrough: {
        AttributedText out = renderChildren(node, depth);
        out.modify(0, out.length(), [](TextAttributes &a) { a.strikethrough = true; });
        return out;
    }
    default: {
        AttributedText out = renderChildren(node, depth);
        // A block without inline content shows its source; a container whose
        // content is all empty shows nothing (its source can be as long as
        // its depth squared).
        if (out.isEmpty() && !node.hasChildren())
            return plain(node.commonMark());
        return out;
    }
    }
}

QString ChatMarkdownInlineWalker::codeText(const QString &code) const
{
    if (!m_theme->breaksCodePaths)
        return code;
    QList<int> offsets = BoardPathBreaks::offsets(code);
    std::sort(offsets.begin(), offsets.end(), std::greater<>());
    QString out = code;
    for (int offset : offsets)
        if (offset <= out.size())
            out.insert(offset, QChar(0x200B));
    return out;
}

AttributedText ChatMarkdownInlineWalker::codeRun(const QString &code) const
{
    TextAttributes a;
    a.font = m_theme->inlineCodeFont(m_defaultFont);
    a.foreground = m_theme->look == ChatMarkdownLook::board ? m_theme->colors.secondaryLabel : m_textColor;
    a.background = m_theme->inlineCodeBackground();
    if (m_theme->look == ChatMarkdownLook::board) {
        if (const auto url = BoardLinkTargets::url(code))
            a.link = *url;
    }
    return AttributedText(codeText(code), a);
}

TextAttributes ChatMarkdownInlineWalker::linkAttributes(const QUrl &url) const
{
    TextAttributes a;
    a.link = url;
    a.foreground = m_theme->linkColor();
    a.underline = m_theme->look == ChatMarkdownLook::chat;
    return a;
}

AttributedText ChatMarkdownInlineWalker::renderLink(const MarkdownNode &node, int depth) const
{
    AttributedText out = renderChildren(node, depth);
    const QString destination = node.url();
    if (destination.isEmpty())
        return out;
    const QUrl url(destination, QUrl::StrictMode);
    if (!url.isValid())
        return out;
    const TextAttributes link = linkAttributes(url);
    out.modify(0, out.length(), [&link](TextAttributes &a) {
        a.link = link.link;
        a.foreground = link.foreground;
        a.underline = link.underline;
    });
    return out;
}

AttributedText ChatMarkdownInlineWalker::autolinked(const QString &text) const
{
    struct Found
    {
        int start;
        int length;
        QUrl url;
    };
    QList<Found> links;
    if (text.contains(QLatin1String("://")))
        for (const BareLinks::Link &l : BareLinks::detect(text))
            links << Found { l.start, l.length, l.url };
    if (m_theme->look == ChatMarkdownLook::board) {
        for (const BoardLinkTargets::Found &p : BoardLinkTargets::barePaths(text))
            links << Found { p.start, p.length, p.url };
        std::stable_sort(links.begin(), links.end(), [](const Found &a, const Found &b) { return a.start < b.start; });
    }
    if (links.isEmpty())
        return plain(text);
    AttributedText out;
    int cursor = 0;
    for (const Found &link : std::as_const(links)) {
        // A link that starts inside the previous one would repeat its text: leave it out.
        if (link.start < cursor)
            continue;
        if (cursor < link.start)
            out.append(plain(text.mid(cursor, link.start - cursor)));
        TextAttributes a = linkAttributes(link.url);
        a.font = m_defaultFont;
        out.append(text.mid(link.start, link.length), a);
        cursor = link.start + link.length;
    }
    if (cursor < text.size())
        out.append(plain(text.mid(cursor)));
    return out;
}

} // namespace halvery

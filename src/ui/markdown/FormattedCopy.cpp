/*
 * Converts a small part of Markdown (paragraphs, bullets, strong and emphasised text, code and
 * links) into HTML, plain text and RTF in one pass. make groups the lines into blocks and hands
 * their text to inlineText, which calls itself for nested markup and returns the three renderings
 * together. Text is escaped where it is first written, so outer levels insert inner results
 * unchanged. The blocks are then joined and wrapped as complete HTML and RTF documents.
 */
#include "ui/markdown/FormattedCopy.h"

#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace halvery {

namespace {

// The html and rtf parts are already escaped and must not be escaped again; plain holds the bare
// text without markers. Each branch of inlineText has to extend all three, or the formats would
// differ in content.
struct Inline
{
    QString html;
    QString plain;
    QString rtf;
};

// The ampersand goes first; otherwise the one in "&lt;" would be escaped again to "&amp;lt;".
QString escapeText(const QString &text)
{
    QString out = text;
    out.replace(u'&', QLatin1String("&amp;"));
    out.replace(u'<', QLatin1String("&lt;"));
    out.replace(u'>', QLatin1String("&gt;"));
    return out;
}

// Inside an attribute quotes must not end the value.
QString escapeAttribute(const QString &text)
{
    QString out = escapeText(text);
    out.replace(u'"', QLatin1String("&quot;"));
    out.replace(u'\'', QLatin1String("&#39;"));
    return out;
}

QString escapeRtf(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += u'\\';
            out += c;
        } else if (c == u'\n') {
            out += QLatin1String("\\line ");
        } else if (u < 0x80) {
            out += c;
        } else {
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

// Accepts three schemes, in upper or lower case. A relative destination has an empty scheme and is
// refused.
bool isSafeLinkTarget(const QString &destination)
{
    const QString scheme = QUrl(destination).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

// Scans from left to right and pairs an opening marker with the nearest closing one. Where no
// branch applies, the character is written as ordinary text. Nested calls get a shorter slice, so
// the recursion ends.
Inline inlineText(QStringView text)
{
    Inline out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c == u'`') {
            const qsizetype close = text.indexOf(u'`', i + 1);
            // indexOf gives -1 when there is no closing mark, which fails this test too. The
            // content is not scanned again, so asterisks inside code stay visible.
            if (close > i) {
                const QString content = text.mid(i + 1, close - i - 1).toString();
                out.html += QLatin1String("<code>") + escapeText(content) + QLatin1String("</code>");
                out.plain += content;
                out.rtf += QLatin1String("{\\f1 ") + escapeRtf(content) + u'}';
                i = close + 1;
                continue;
            }
        }
        // Must come before the single marker test, which would otherwise take the first asterisk
        // of a pair. In "**a**" the closing pair is at 3, the inner text is "a" and the scan goes
        // on at 5.
        if (text.mid(i).startsWith(u"**")) {
            const qsizetype close = text.indexOf(u"**", i + 2);
            if (close >= 0) {
                const Inline inner = inlineText(text.mid(i + 2, close - i - 2));
                out.html += QLatin1String("<strong>") + inner.html + QLatin1String("</strong>");
                out.plain += inner.plain;
                out.rtf += QLatin1String("{\\b ") + inner.rtf + u'}';
                i = close + 2;
                continue;
            }
        }
        if (c == u'*' || c == u'_') {
            const qsizetype close = text.indexOf(c, i + 1);
            if (close > i) {
                const Inline inner = inlineText(text.mid(i + 1, close - i - 1));
                out.html += QLatin1String("<em>") + inner.html + QLatin1String("</em>");
                out.plain += inner.plain;
                out.rtf += QLatin1String("{\\i ") + inner.rtf + u'}';
                i = close + 1;
                continue;
            }
        }
        if (c == u'[') {
            const qsizetype closeBracket = text.indexOf(u']', i + 1);
            // The bounds test comes before the read, since the bracket may be the last character.
            // In "[a](b)" the bracket is at 2 and the parenthesis at 5, which gives label "a",
            // destination "b" and a next position of 6. As "b" has no scheme, only the label is
            // written.
            if (closeBracket > i && closeBracket + 1 < n && text[closeBracket + 1] == u'(') {
                const qsizetype closeParen = text.indexOf(u')', closeBracket + 2);
                if (closeParen > closeBracket) {
                    const Inline label = inlineText(text.mid(i + 1, closeBracket - i - 1));
                    const QString destination = text.mid(closeBracket + 2, closeParen - closeBracket - 2).toString();
                    if (isSafeLinkTarget(destination)) {
                        out.html += QLatin1String("<a href=\"") + escapeAttribute(destination) + QLatin1String("\">")
                            + label.html + QLatin1String("</a>");
                        out.rtf += QLatin1String("{\\field{\\*\\fldinst{HYPERLINK \"") + escapeRtf(destination)
                            + QLatin1String("\"}}{\\fldrslt{\\ul ") + label.rtf + QLatin1String("}}}");
                    } else {
                        // Other schemes (javascript:, file:, ...) are never written as live links.
                        out.html += label.html;
                        out.rtf += label.rtf;
                    }
                    // Plain text keeps the label and drops the destination, whether or not a link
                    // was written.
                    out.plain += label.plain;
                    i = closeParen + 1;
                    continue;
                }
            }
        }
        // Works on one UTF-16 unit at a time; the halves of a surrogate pair are appended in order
        // and so stay together in the HTML and plain text.
        out.html += escapeText(QString(c));
        out.plain += c;
        out.rtf += escapeRtf(QStringView(&c, 1));
        ++i;
    }
    return out;
}

// An empty line counts as blank.
bool isBlank(const QString &line)
{
    for (QChar c : line)
        if (c != u' ' && c != u'\t')
            return false;
    return true;
}

// Indentation is skipped, so nested items end up in one flat list. The marker needs a space after
// it, which keeps "-5" and "**bold**" from being read as bullets.
std::optional<QString> bulletText(const QString &line)
{
    qsizetype i = 0;
    while (i < line.size() && (line[i] == u' ' || line[i] == u'\t'))
        ++i;
    const QStringView rest = QStringView(line).mid(i);
    if (rest.startsWith(u"- ") || rest.startsWith(u"* ") || rest.startsWith(u"+ "))
        return rest.mid(2).toString();
    return std::nullopt;
}

} // namespace

// Each turn of the loop consumes at least one line, so it ends. For "a", "b", a blank line and "-
// c" it makes a paragraph of two lines and a list of one item.
FormattedCopy FormattedCopy::make(const QString &markdown)
{
    const QStringList lines = markdown.split(u'\n');
    QStringList htmlBlocks;
    QStringList plainBlocks;
    QStringList rtfBlocks;
    qsizetype i = 0;
    while (i < lines.size()) {
        if (isBlank(lines[i])) {
            ++i;
            continue;
        }
        if (bulletText(lines[i])) {
            QStringList htmlItems, plainItems, rtfItems;
            // A blank line also ends the list, so bullets separated by one become separate lists.
            while (i < lines.size()) {
                const auto item = bulletText(lines[i]);
                if (!item)
                    break;
                const Inline rendered = inlineText(*item);
                htmlItems << QLatin1String("<li>") + rendered.html + QLatin1String("</li>");
                plainItems << QLatin1String("- ") + rendered.plain;
                rtfItems << QLatin1String("\\u8226?\\tab ") + rendered.rtf;
                ++i;
            }
            htmlBlocks << QLatin1String("<ul>\n") + htmlItems.join(u'\n') + QLatin1String("\n</ul>");
            plainBlocks << plainItems.join(u'\n');
            rtfBlocks << rtfItems.join(QLatin1String("\\par\n"));
            continue;
        }
        QStringList paragraph;
        while (i < lines.size() && !isBlank(lines[i]) && !bulletText(lines[i]))
            paragraph << lines[i++];
        // The lines are joined before they are scanned, so markup can open on one line and close
        // on the next.
        const Inline rendered = inlineText(paragraph.join(u'\n'));
        htmlBlocks << QLatin1String("<p>") + rendered.html + QLatin1String("</p>");
        plainBlocks << rendered.plain;
        rtfBlocks << rendered.rtf;
    }
    FormattedCopy copy;
    // The empty paragraph between blocks stands for the blank line that separates them in the
    // plain text.
    copy.html = QLatin1String("<html><head><meta charset=\"utf-8\"></head><body>\n")
        + htmlBlocks.join(QLatin1String("\n<p><br></p>\n")) + QLatin1String("\n</body></html>");
    copy.plain = plainBlocks.join(QLatin1String("\n\n"));
    // The font table gives f1 to code, and inlineText refers to it by that number, so the two must
    // agree.
    const QString rtf = QLatin1String("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Helvetica;}"
                                      "{\\f1\\fmodern Courier;}}\n")
        + rtfBlocks.join(QLatin1String("\\par\\par\n")) + QLatin1String("}");
    copy.rtf = rtf.toLatin1();
    return copy;
}

} // namespace halvery

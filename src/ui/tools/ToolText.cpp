/*
 * Compares, measures, splits and colours text for the tool rows. The comparing and measuring
 * functions first scan for characters that need Unicode work and skip normalization or grapheme
 * analysis when there are none. Highlighter output becomes attributed text either directly or
 * through CompactHighlight, which stores spans in a small form and builds the same kind of text on
 * demand; withFont then adds the font and a default colour.
 */
#include "ui/tools/ToolText.h"

#include "net/text/GraphemeCut.h"
#include "ui/markdown/AttributedText.h"

#include <QtCore/QRegularExpression>

namespace halvery::ToolText {

namespace {

const QRegularExpression &homePath()
{
    // Not after a word character, ".", "~", "/" or "-"; "/Users/" or "/home/"; the user
    // name; then, as group 1, the rest of the path up to white space or a quote.
    static const QRegularExpression expression = [] {
        QRegularExpression e(QStringLiteral(R"((?<![\w.~/-])/(?:Users|home)/[^/\s"'`]+(/[^\s"'`]*)?)"),
            QRegularExpression::UseUnicodePropertiesOption);
        Q_ASSERT(e.isValid());
        e.optimize();
        return e;
    }();
    return expression;
}

// Below U+0300 no character composes, decomposes or extends a grapheme cluster; only a
// CR followed by a LF is one character of two code units.
bool isSimple(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300 || c == u'\r')
            return false;
    }
    return true;
}

} // namespace

bool needsCanonicalForm(QStringView text)
{
    for (QChar c : text) {
        if (c.unicode() >= 0x300)
            return true;
    }
    return false;
}

QString canonical(QStringView text)
{
    if (needsCanonicalForm(text))
        return text.toString().normalized(QString::NormalizationForm_C);
    return text.toString();
}

bool canonicallyEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    // Two different texts that are both already in canonical form cannot be equal, so nothing
    // needs normalizing.
    if (!needsCanonicalForm(a) && !needsCanonicalForm(b))
        return false;
    return canonical(a) == canonical(b);
}

int characterCount(const QString &text)
{
    if (isSimple(text))
        return int(text.size());
    // There is one bound more than there are characters: "e" with a combining U+0301 has the
    // bounds 0 and 2 and counts as 1.
    return int(characterBounds(text).size()) - 1;
}

QList<int> characterBounds(const QString &text)
{
    QList<int> bounds;
    bounds.reserve(text.size() + 1);
    if (isSimple(text)) {
        // The end is included, so "abc" gives 0, 1, 2, 3 and an empty text gives the single bound
        // 0.
        for (int k = 0; k <= text.size(); ++k)
            bounds.append(k);
        return bounds;
    }
    for (const qsizetype at : GraphemeCut::boundaries(text))
        bounds.append(int(at));
    return bounds;
}

QString abbreviatingHome(const QString &text)
{
    // A plain search spares most texts the regular expression and returns them unchanged.
    if (!text.contains(QLatin1String("/Users/")) && !text.contains(QLatin1String("/home/")))
        return text;
    QString out = text;
    // Group 1 keeps the rest of the path: "/home/me/src/a.c" becomes "~/src/a.c", and "/home/me"
    // becomes "~" because the group is empty.
    out.replace(homePath(), QStringLiteral("~\\1"));
    return out;
}

// With keep, "a\r\nb\n" gives "a", "b" and an empty last line, and an empty text gives one empty
// line; drop leaves the empty ones out. A carriage return with no line feed after it stays in its
// line.
QStringList lines(const QString &text, EmptyLines empty)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype size = text.size();
    while (true) {
        const qsizetype feed = text.indexOf(u'\n', start);
        qsizetype end = feed < 0 ? size : feed;
        if (feed >= 0 && end > start && text.at(end - 1) == u'\r')
            --end;
        if (empty == EmptyLines::keep || end > start)
            out.append(text.mid(start, end - start));
        if (feed < 0)
            break;
        start = feed + 1;
    }
    return out;
}

QString withoutCarriageReturns(const QString &text)
{
    if (!text.contains(QLatin1String("\r\n")))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return out;
}

// Copies the plain text between spans as well, so the whole text comes out. This relies on spans
// sorted by start and not overlapping, as the cursor marks the end of what has been copied.
AttributedText attributed(const SyntaxHighlighter::Highlighted &highlighted)
{
    const QString &text = highlighted.text;
    AttributedText out;
    qsizetype cursor = 0;
    for (const SyntaxHighlighter::Span &span : highlighted.spans) {
        if (span.start > cursor)
            out.append(text.mid(cursor, span.start - cursor));
        TextAttributes attributes;
        attributes.foreground = span.foreground;
        attributes.background = span.background;
        out.append(text.mid(span.start, span.length), attributes);
        cursor = span.start + span.length;
    }
    if (cursor < text.size())
        out.append(text.mid(cursor));
    return out;
}

CompactHighlight::CompactHighlight(const SyntaxHighlighter::Highlighted &highlighted)
    : m_text(highlighted.text)
{
    m_spans.reserve(highlighted.spans.size());
    for (const SyntaxHighlighter::Span &span : highlighted.spans) {
        // Zero can stand for no colour because an opaque colour has its alpha bits set and is
        // never zero.
        m_spans.append(Span { span.start, span.length, span.foreground ? quint64(span.foreground->rgba64()) : 0u,
            span.background ? quint64(span.background->rgba64()) : 0u });
    }
}

void CompactHighlight::shareText(const QString &text)
{
    // QString shares its data on assignment, so taking over an equal text frees this object's own
    // copy. A different text is ignored, since the spans are offsets into m_text.
    if (text == m_text)
        m_text = text;
}

AttributedText CompactHighlight::attributed() const
{
    AttributedText out;
    qsizetype cursor = 0;
    for (const Span &span : m_spans) {
        if (span.start > cursor)
            out.append(m_text.mid(cursor, span.start - cursor));
        TextAttributes attributes;
        if (span.foreground)
            attributes.foreground = QColor::fromRgba64(QRgba64::fromRgba64(span.foreground));
        if (span.background)
            attributes.background = QColor::fromRgba64(QRgba64::fromRgba64(span.background));
        out.append(m_text.mid(span.start, span.length), attributes);
        cursor = span.start + span.length;
    }
    if (cursor < m_text.size())
        out.append(m_text.mid(cursor));
    return out;
}

AttributedText withFont(AttributedText text, const QFont &font, const QColor &color)
{
    text.modify(0, text.length(), [&](TextAttributes &a) {
        a.font = font;
        // Colours set by the highlighter win; only runs without a foreground take the default.
        if (!a.foreground)
            a.foreground = color;
    });
    return text;
}

} // namespace halvery::ToolText

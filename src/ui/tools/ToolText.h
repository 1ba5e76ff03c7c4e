#pragma once

// Shared text helpers of the tool rows: shortening home-folder paths to "~", splitting
// tool output into lines, and turning highlighter spans into attributed text.

#include "ui/markdown/SyntaxHighlighter.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

class QColor;
class QFont;

namespace halvery {

class AttributedText;

namespace ToolText {

// Every home-folder path ("/Users/<name>..." or "/home/<name>...") shortened to "~"
// followed by the rest of the path. A path that follows a word character, ".", "~", "/"
// or "-" is left alone (it is the middle of a longer path or word). Safe on any thread.
[[nodiscard]] QString abbreviatingHome(const QString &text);

// The lines of a text split at line feeds. A carriage return before a line feed belongs
// to the line break (terminal output with CR LF ends), so it is not part of the line.
enum class EmptyLines { keep, drop };
[[nodiscard]] QStringList lines(const QString &text, EmptyLines empty = EmptyLines::keep);

// The text with each CR LF pair written as a single line feed (the same text when it has none).
[[nodiscard]] QString withoutCarriageReturns(const QString &text);

// Text as compared: its NFC form, so a precomposed and a decomposed accent are equal.
[[nodiscard]] QString canonical(QStringView text);
[[nodiscard]] bool canonicallyEqual(QStringView a, QStringView b);
// Whether the canonical form may differ from the text (it holds a character from U+0300 on).
[[nodiscard]] bool needsCanonicalForm(QStringView text);

// User-perceived characters (grapheme clusters): their count, and the UTF-16 offsets of
// their bounds (0, the end of the first character, ..., the length of the text).
[[nodiscard]] int characterCount(const QString &text);
[[nodiscard]] QList<int> characterBounds(const QString &text);

// Highlighter colours as attributed text: foreground and background only, no font, so
// the text takes the font of the view that draws it.
[[nodiscard]] AttributedText attributed(const SyntaxHighlighter::Highlighted &highlighted);

// The text in `font` throughout, in `color` where it sets no colour of its own: how a
// highlighted text is drawn in a row.
[[nodiscard]] AttributedText withFont(AttributedText text, const QFont &font, const QColor &color);

// Highlighted text as the caches keep it: 24 bytes a coloured span, where an attributed
// text takes about 400 (a run for the span and one for the plain text after it), so
// caches of long listings stay small. attributed() builds the text to show.
class CompactHighlight
{
public:
    CompactHighlight() = default;
    explicit CompactHighlight(const SyntaxHighlighter::Highlighted &highlighted);

    [[nodiscard]] const QString &text() const { return m_text; }
    // Keeps `text` (equal to the highlighted text) instead of a copy.
    void shareText(const QString &text);
    [[nodiscard]] AttributedText attributed() const;

private:
    struct Span
    {
        qint32 start;
        qint32 length;
        quint64 foreground; // QRgba64; 0: none
        quint64 background;
    };
    QString m_text;
    QList<Span> m_spans;
};

} // namespace ToolText

} // namespace halvery

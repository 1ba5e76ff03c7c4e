#pragma once

// Rendered Markdown as a value: the characters plus runs of attributes (font,
// colours, link, block marks, paragraph style). Measuring, drawing and copying
// read it; nothing changes a text once a rendering holds it.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QFont>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

// Paragraph metrics, in points. A paragraph (the characters up to and including
// a "\n") takes the style of its first character.
struct ParagraphStyle
{
    double lineSpacing = 0;
    double spacingBefore = 0;
    double spacingAfter = 0;
    double firstLineHeadIndent = 0;
    double headIndent = 0;
    // The right end of every line: 0 or less insets it that far from the right
    // edge of the layout width; more than 0 puts it that far from the left edge.
    double tailIndent = 0;
    QList<double> tabStops;
    double defaultTabInterval = 0;
    bool clips = false; // lines never wrap
    Qt::Alignment alignment = Qt::AlignLeft;

    bool operator==(const ParagraphStyle &) const = default;
};

struct TextAttributes
{
    std::optional<QFont> font;
    std::optional<QColor> foreground;
    std::optional<QColor> background;
    std::optional<QUrl> link;
    // The link as written when its scheme is not in lower case (the URL lower-cases it).
    QString linkWritten;
    bool underline = false;
    bool strikethrough = false;
    // Nesting depth of the block quote holding the text ("io.corbelt.quorvane.markdownQuote"); 0 = none.
    int quoteDepth = 0;
    // A paragraph break that copying widens to an empty line ("io.corbelt.quorvane.copyParagraphBreak").
    bool copyParagraphBreak = false;
    std::optional<ParagraphStyle> paragraph;

    bool operator==(const TextAttributes &) const = default;
};

class AttributedText
{
public:
    struct Run
    {
        int start = 0;
        int length = 0;
        TextAttributes attributes;
        bool operator==(const Run &) const = default;
    };

    AttributedText() = default;
    explicit AttributedText(const QString &text, const TextAttributes &attributes = {});

    [[nodiscard]] const QString &text() const { return m_text; }
    [[nodiscard]] int length() const { return int(m_text.size()); }
    [[nodiscard]] bool isEmpty() const { return m_text.isEmpty(); }
    [[nodiscard]] const QList<Run> &runs() const { return m_runs; }
    // Attributes of the character at `index` (empty attributes outside the text).
    [[nodiscard]] TextAttributes attributesAt(int index) const;
    [[nodiscard]] int runIndexAt(int index) const;

    void append(const QString &text, const TextAttributes &attributes = {});
    void append(const AttributedText &other);
    void insert(int position, const QString &text, const TextAttributes &attributes);

    // Changes the attributes of every run within [start, start + length), splitting runs at the edges.
    void modify(int start, int length, const std::function<void(TextAttributes &)> &change);
    void setParagraphStyle(int start, int length, const ParagraphStyle &style);
    void setParagraphStyle(const ParagraphStyle &style) { setParagraphStyle(0, length(), style); }

    [[nodiscard]] AttributedText mid(int start, int length) const;

    bool operator==(const AttributedText &other) const { return m_text == other.m_text && m_runs == other.m_runs; }

private:
    void splitAt(int position);
    void mergeAround();
    // Merges equal neighbours among runs [from, to) only; the runs outside
    // are merged already.
    void mergeRange(qsizetype from, qsizetype to);

    QString m_text;
    QList<Run> m_runs;
};

// Rendered texts are shared immutable objects: measuring caches key on their identity.
using AttributedTextPtr = std::shared_ptr<const AttributedText>;

inline AttributedTextPtr makeShared(AttributedText text)
{
    return std::make_shared<const AttributedText>(std::move(text));
}

} // namespace halvery

// Runs move with their bytes: a text's runs grow by reallocation.
Q_DECLARE_TYPEINFO(halvery::TextAttributes, Q_RELOCATABLE_TYPE);
Q_DECLARE_TYPEINFO(halvery::AttributedText::Run, Q_RELOCATABLE_TYPE);

#pragma once

// One attributed text painted inside a chat cell: laid out once per width with the
// shared TextLayoutStack, drawn with find highlights, the list's selection and quote
// bars, and hit-tested for links and caret positions. Cells keep their elements, so a
// row that scrolls back into view at the same width is not laid out again.

#include "ui/kit/FindHighlight.h"
#include "ui/markdown/AttributedText.h"
#include "ui/markdown/MarkdownColors.h"

#include <QtCore/QPointF>
#include <QtCore/QSizeF>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <utility>

class QPainter;

namespace halvery {

class TextLayoutStack;

class ChatTextElement
{
public:
    ChatTextElement();
    explicit ChatTextElement(AttributedTextPtr text, bool wraps = true);
    ~ChatTextElement();
    ChatTextElement(ChatTextElement &&) noexcept;
    ChatTextElement &operator=(ChatTextElement &&) noexcept;

    // Keeps the layout when the text is the same object or equal.
    void setText(AttributedTextPtr text);
    // Takes its layouts from a memo shared by every remembering element that shows an
    // equal text at the same width (the short lines of tool rows, made anew each time a
    // row comes into view): on the GUI thread, the least recently used leaving first.
    void setRemembered(bool remembered) { m_remembered = remembered; }
    [[nodiscard]] const AttributedTextPtr &text() const { return m_text; }
    void setMatches(QList<FindTextMatch> matches) { m_matches = std::move(matches); }

    // Lays the text out at `width` (a no-op at the width it has) and gives its height.
    double layOut(double width);
    // Lays out at `width` only the end of the text that fills `fromEnd` points where the
    // rest can be placed at an estimated height without moving that end (a code block's
    // lines): the rest is then absent to paint and hit tests, and isPartial() says so until
    // the next layOut(). A text shaped whole already is laid out whole (breaking its lines
    // again costs less than shaping its end anew).
    double layOutFromEnd(double width, double fromEnd);
    [[nodiscard]] bool isPartial() const;
    // Whether layOut(width) would find the text laid out already.
    [[nodiscard]] bool isLaidOutAt(double width) const;
    // The element is placed without a layout at the width it shows at (its height only
    // estimated): hit tests miss it until the next layOut(), which keeps what it can of
    // the layout it had.
    void forgetWidth();
    // Sizes measured on the element's own layout, as MarkdownTextLayout measures a
    // text: unwrapped, and fitted into a width (rounded to half points; the height
    // without the spacing below the last line). The text is shaped once; the next
    // layOut() breaks its lines again.
    [[nodiscard]] QSizeF naturalSize();
    [[nodiscard]] QSizeF fittedSize(double width);
    // The widest word on the element's own unwrapped layout, rounded up (a table column
    // is never narrower); measured after naturalSize() it shapes nothing again.
    [[nodiscard]] double widestWord();
    [[nodiscard]] double height() const { return m_height; }
    [[nodiscard]] double width() const { return m_width; }
    // The widest line after layOut().
    [[nodiscard]] double usedWidth() const;
    // Position inside the cell, set by the cell's layout.
    QPointF origin;

    void paint(QPainter &painter, const MarkdownColors &colors, std::pair<int, int> selection = { 0, 0 }) const;

    // Hit tests, with points in cell coordinates.
    [[nodiscard]] bool contains(QPointF point) const;
    [[nodiscard]] std::optional<QUrl> linkAt(QPointF point) const;
    [[nodiscard]] int cursorPosition(QPointF point) const;
    [[nodiscard]] std::optional<int> characterIndex(QPointF point) const;
    // Top of the line holding `index`, in cell coordinates.
    [[nodiscard]] double lineTop(int index) const;

    // How many times elements laid a text out (for tests).
    [[nodiscard]] static quint64 layoutCount();

private:
    // The element's own layout at a width (absent: unwrapped).
    TextLayoutStack &ownLayout(std::optional<double> width);

    AttributedTextPtr m_text;
    bool m_wraps = true;
    QList<FindTextMatch> m_matches;
    std::shared_ptr<TextLayoutStack> m_stack;
    bool m_remembered = false;
    double m_width = -1;
    double m_height = 0;
};

} // namespace halvery

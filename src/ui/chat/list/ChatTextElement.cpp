/*
 * Holds one text and the TextLayoutStack made from it, and answers painting and hit tests from
 * that stack. layOut() gets the stack in one of three ways: from the shared memo, by breaking the
 * lines of its own stack again, or by shaping anew. A stack may have several owners, so it is
 * given a new width only while this element is the sole one. m_width is the width of the last
 * layOut(), and -1 means that the next call has to do the work again.
 */
#include "ui/chat/list/ChatTextElement.h"

#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <atomic>
#include <cmath>
#include <list>
#include <unordered_map>

namespace halvery {

namespace {
// Atomic because layOut() also runs off the GUI thread, where it bypasses the memo.
std::atomic<quint64> g_layouts { 0 };

// Laid-out texts of remembering elements by content, wrapping and width. A stack in
// the memo is never laid out again at another width: elements share it as it is.
class LayoutMemo
{
public:
    static constexpr std::size_t kLimit = 4000;

    std::shared_ptr<TextLayoutStack> find(const AttributedText &text, bool wraps, double width)
    {
        // The key only narrows the search. Texts that differ in their attributes alone can share
        // it, so the full comparison below decides.
        const std::size_t key = hashOf(text, wraps, width);
        const auto [from, to] = m_index.equal_range(key);
        for (auto it = from; it != to; ++it) {
            const Entry &entry = *it->second;
            if (entry.wraps == wraps && entry.width == width && *entry.text == text) {
                // Moving the node to the front leaves its iterator valid, so m_index needs no
                // update.
                m_entries.splice(m_entries.begin(), m_entries, it->second);
                return entry.stack;
            }
        }
        return nullptr;
    }
    void insert(const AttributedTextPtr &text, bool wraps, double width, std::shared_ptr<TextLayoutStack> stack)
    {
        const std::size_t key = hashOf(*text, wraps, width);
        // There is no check for a duplicate: layOut() inserts only after find() came back empty.
        m_entries.push_front(Entry { text, wraps, width, key, std::move(stack) });
        m_index.emplace(key, m_entries.begin());
        while (m_entries.size() > kLimit) {
            const auto last = std::prev(m_entries.end());
            // Several entries may share the key, so the one to drop is told by its iterator. It
            // has to leave the index before pop_back() makes that iterator invalid.
            const auto [from, to] = m_index.equal_range(last->key);
            for (auto it = from; it != to; ++it) {
                if (it->second == last) {
                    m_index.erase(it);
                    break;
                }
            }
            m_entries.pop_back();
        }
    }

private:
    struct Entry
    {
        AttributedTextPtr text;
        bool wraps = true;
        double width = 0;
        std::size_t key = 0;
        std::shared_ptr<TextLayoutStack> stack;
    };
    static std::size_t hashOf(const AttributedText &text, bool wraps, double width)
    {
        return qHashMulti(0, text.text(), text.runs().size(), wraps, width);
    }
    std::list<Entry> m_entries; // the most recently used first
    std::unordered_multimap<std::size_t, std::list<Entry>::iterator> m_index;
};

LayoutMemo &memo()
{
    static LayoutMemo shared;
    return shared;
}

bool onGuiThread()
{
    // Without an application object the answer is no, and elements then lay out their own stacks.
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

ChatTextElement::ChatTextElement() = default;
ChatTextElement::ChatTextElement(AttributedTextPtr text, bool wraps)
    : m_text(std::move(text))
    , m_wraps(wraps)
{
}
ChatTextElement::~ChatTextElement() = default;
ChatTextElement::ChatTextElement(ChatTextElement &&) noexcept = default;
ChatTextElement &ChatTextElement::operator=(ChatTextElement &&) noexcept = default;

quint64 ChatTextElement::layoutCount()
{
    return g_layouts.load();
}

void ChatTextElement::setText(AttributedTextPtr text)
{
    // An equal text in another object keeps the old pointer too, along with the stack built from
    // it.
    if (text == m_text || (text && m_text && *text == *m_text))
        return;
    m_text = std::move(text);
    m_stack.reset();
    m_width = -1;
    m_height = 0;
}

double ChatTextElement::layOut(double width)
{
    // Widths are whole points and at least 1, so 300.2 and 300.9 share one layout. isLaidOutAt()
    // must round the same way.
    width = std::max(1.0, std::floor(width));
    if (width == m_width && (m_stack || !m_text) && !isPartial())
        return m_height;
    // A partial stack lacks the start of the text, so breaking its lines again would not complete
    // it.
    if (isPartial())
        m_stack.reset();
    m_width = width;
    if (!m_text || m_text->isEmpty()) {
        m_height = 0;
        return 0;
    }
    const std::optional<double> layoutWidth = m_wraps ? std::optional<double>(width) : std::nullopt;
    // A memo hit is not counted in g_layouts. The memo takes no lock, hence the thread check.
    if (m_remembered && onGuiThread()) {
        m_stack = memo().find(*m_text, m_wraps, width);
        if (!m_stack) {
            ++g_layouts;
            m_stack = std::make_shared<TextLayoutStack>(m_text, layoutWidth);
            memo().insert(m_text, m_wraps, width, m_stack);
        }
        m_height = std::ceil(m_stack->lastLineBottom());
        return m_height;
    }
    ++g_layouts;
    // Sole ownership means that neither the memo nor another element uses the stack. Setting the
    // width of a shared one would move the lines under its other users.
    if (m_stack && m_stack.use_count() == 1)
        m_stack->setWidth(layoutWidth);
    else
        m_stack = std::make_shared<TextLayoutStack>(m_text, layoutWidth);
    m_height = std::ceil(m_stack->lastLineBottom());
    return m_height;
}

double ChatTextElement::layOutFromEnd(double width, double fromEnd)
{
    width = std::max(1.0, std::floor(width));
    // A text shaped whole is only broken into lines again, which costs less than shaping
    // its end anew.
    if (m_remembered || !m_text || m_text->isEmpty() || (m_stack && !isPartial()))
        return layOut(width);
    // Each call that gets here shapes the end anew, even at an unchanged width, since fromEnd may
    // differ.
    ++g_layouts;
    m_width = width;
    m_stack = std::make_shared<TextLayoutStack>(
        m_text, m_wraps ? std::optional<double>(width) : std::nullopt, std::optional<double>(fromEnd));
    m_height = std::ceil(m_stack->lastLineBottom());
    return m_height;
}

bool ChatTextElement::isPartial() const
{
    return m_stack && m_stack->isPartial();
}

bool ChatTextElement::isLaidOutAt(double width) const
{
    return m_width == std::max(1.0, std::floor(width)) && (m_stack || !m_text || m_text->isEmpty());
}

void ChatTextElement::forgetWidth()
{
    // The stack stays, so the next layOut() can break its lines again rather than shape the text.
    // contains() rejects every point while the width is negative.
    m_width = -1;
    m_height = 0;
}

TextLayoutStack &ChatTextElement::ownLayout(std::optional<double> width)
{
    ++g_layouts;
    // The same ownership rule as in layOut(), with partial stacks replaced as well because a
    // measure needs the whole text.
    if (m_stack && m_stack.use_count() == 1 && !m_stack->isPartial())
        m_stack->setWidth(width);
    else
        m_stack = std::make_shared<TextLayoutStack>(m_text, width);
    // The lines are not those of the last layOut() any more.
    m_width = -1;
    return *m_stack;
}

QSizeF ChatTextElement::naturalSize()
{
    if (!m_text || m_text->isEmpty())
        return {};
    // A remembering element may hold a stack from the memo, so it leaves measuring to
    // MarkdownTextLayout and keeps its current layout.
    if (m_remembered)
        return MarkdownTextLayout::naturalSize(m_text);
    const QSizeF size = ownLayout(std::nullopt).usageSize();
    return QSizeF(std::ceil(size.width()), std::ceil(size.height()));
}

QSizeF ChatTextElement::fittedSize(double width)
{
    if (!m_text || m_text->isEmpty())
        return {};
    if (m_remembered)
        return MarkdownTextLayout::fittedSize(m_text, width, true);
    const double c = double(MarkdownTextLayout::halfPoints(width)) * 0.5;
    const TextLayoutStack &laid = ownLayout(c);
    double height = laid.usageSize().height();
    // The bottom of the last line leaves out the spacing below it. A value of 0 or less is not
    // used as a limit.
    if (laid.lastLineBottom() > 0)
        height = std::min(height, laid.lastLineBottom());
    // Rounding up must not exceed the width asked for: with c at 99.5 and a used width of 99.2,
    // the ceiling of 100 is cut back to 99.5.
    return QSizeF(std::min(std::ceil(laid.usageSize().width()), c), std::ceil(height));
}

double ChatTextElement::widestWord()
{
    if (!m_text || m_text->isEmpty())
        return 0;
    // The unwrapped layout naturalSize() left, or a new one.
    const bool unwrapped = m_stack && m_stack.use_count() == 1 && m_width < 0
        && m_stack->width() == TextLayoutStack::kUnboundedWidth && !m_stack->isPartial();
    const TextLayoutStack &laid = unwrapped ? *m_stack : ownLayout(std::nullopt);
    return std::ceil(laid.widestWord());
}

void ChatTextElement::paint(QPainter &painter, const MarkdownColors &colors, std::pair<int, int> selection) const
{
    if (!m_stack)
        return;
    QList<TextLayoutStack::Highlight> highlights;
    for (const FindTextMatch &m : m_matches) {
        if (m.isCurrent)
            highlights << TextLayoutStack::Highlight { m.location, m.length, colors.findCurrentMatch,
                colors.findCurrentMatchText };
        else
            highlights << TextLayoutStack::Highlight { m.location, m.length, colors.findMatch, colors.findMatchText };
    }
    // A selection of length 0 adds no highlight, which is also the default argument.
    if (selection.second > 0)
        highlights << TextLayoutStack::Highlight { selection.first, selection.second, colors.selection, std::nullopt };
    m_stack->draw(&painter, origin, highlights);
    const QList<QRectF> bars = MarkdownTextLayout::quoteBarRects(*m_stack);
    if (bars.isEmpty())
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const QRectF &bar : bars) {
        QPainterPath path;
        // A radius of half the bar's width rounds its ends fully.
        path.addRoundedRect(bar.translated(origin), bar.width() / 2, bar.width() / 2);
        painter.fillPath(path, colors.chipBorder);
    }
    painter.restore();
}

double ChatTextElement::usedWidth() const
{
    return m_stack ? std::ceil(m_stack->usageSize().width()) : 0;
}

bool ChatTextElement::contains(QPointF point) const
{
    // Tests the whole laid-out width, so the empty space to the right of a short line is inside
    // too.
    return m_stack && m_width >= 0 && QRectF(origin, QSizeF(m_width, m_height)).contains(point);
}

std::optional<QUrl> ChatTextElement::linkAt(QPointF point) const
{
    if (!m_stack)
        return std::nullopt;
    const QPointF local = point - origin;
    const std::optional<int> index = m_stack->characterIndex(local);
    if (!index)
        return std::nullopt;
    std::optional<QUrl> link = m_text->attributesAt(*index).link;
    // An index alone does not prove that the point is on the link, so the glyph itself has to
    // contain it.
    if (!link || !m_stack->glyphContains(local, *index))
        return std::nullopt;
    return link;
}

int ChatTextElement::cursorPosition(QPointF point) const
{
    return m_stack ? m_stack->cursorPosition(point - origin) : 0;
}

std::optional<int> ChatTextElement::characterIndex(QPointF point) const
{
    return m_stack ? m_stack->characterIndex(point - origin) : std::nullopt;
}

double ChatTextElement::lineTop(int index) const
{
    if (!m_stack)
        return origin.y();
    const QList<QRectF> rects = m_stack->rangeRects(index, 1);
    // Without a rectangle for the index, the top of the element stands in.
    return origin.y() + (rects.isEmpty() ? 0 : rects.first().top());
}

} // namespace halvery

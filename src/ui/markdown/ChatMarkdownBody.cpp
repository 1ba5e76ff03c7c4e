/*
 * Turns a list of segments into a column of child widgets and reuses them from one content to the
 * next. m_widgets and m_kinds run in parallel, one entry per segment, and must grow and shrink
 * together. setContent() first drops the widgets that no longer fit, then refreshes or creates one
 * per segment in order. The static helpers turn matches over the whole plain text into the
 * per-segment lists that setContent() takes.
 */
#include "ui/markdown/ChatMarkdownBody.h"

#include "ui/markdown/ChatMarkdownCodeBlockView.h"
#include "ui/markdown/ChatMarkdownTableView.h"
#include "ui/markdown/MarkdownTextView.h"

#include <QtGui/QPainter>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

class RuleLine : public QWidget
{
public:
    explicit RuleLine(QColor color, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_color(color)
    {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    void setColor(QColor color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// The index of the variant's alternative stands for the widget class. The static casts in
// setContent() rest on it: equal kinds must mean the same class.
int kindOf(const ChatMarkdownSegment &s)
{
    return int(s.value.index());
}

} // namespace

ChatMarkdownBody::ChatMarkdownBody(QWidget *parent)
    : QWidget(parent)
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

// Cuts each match to the given range and counts it from the range's start. A match at 8 of length
// 6 against offset 10 and length 20 gives lo 10 and hi 14, so start 0 and length 4. A match
// reaching over two segments yields a part in each; one that only touches the range yields
// nothing.
QList<FindTextMatch> ChatMarkdownBody::matches(const QList<FindTextMatch> &matches, int offset, int length)
{
    QList<FindTextMatch> out;
    for (const FindTextMatch &m : matches) {
        const int lo = std::max(m.location, offset);
        const int hi = std::min(m.location + m.length, offset + length);
        if (lo < hi)
            out << FindTextMatch { lo - offset, hi - lo, m.isCurrent };
    }
    return out;
}

QList<QList<FindTextMatch>> ChatMarkdownBody::segmentMatches(
    const QList<FindTextMatch> &matches, const ChatMarkdownRendering &rendering)
{
    QList<QList<FindTextMatch>> out;
    for (const ChatMarkdownSegment &s : rendering.segments)
        out << ChatMarkdownBody::matches(matches, s.utf16Offset, int(s.piece().size()));
    return out;
}

void ChatMarkdownBody::setCodeBlockRowHover(std::optional<bool> hover)
{
    // Kept as well as handed on, since code views made by a later setContent() take their hover
    // from it.
    m_rowHover = hover;
    for (QWidget *w : std::as_const(m_widgets))
        if (auto *code = qobject_cast<ChatMarkdownCodeBlockView *>(w))
            code->setRowHover(hover);
}

void ChatMarkdownBody::setContent(
    const ChatMarkdownBodyContent &content, const MarkdownMouseConfig &mouse, const MarkdownColors &colors)
{
    const QList<ChatMarkdownSegment> &segments = content.rendering.segments;
    m_layout->setSpacing(int(std::round(content.blockSpacing)));
    // Widgets keep their place while the segment at their index has the same kind; the rest are rebuilt.
    qsizetype keep = 0;
    while (keep < m_widgets.size() && keep < segments.size() && m_kinds[keep] == kindOf(segments[keep]))
        ++keep;
    // Deleted at once, so pointers taken from segmentWidgets() before this call may dangle after
    // it.
    while (m_widgets.size() > keep) {
        QWidget *last = m_widgets.takeLast();
        m_kinds.removeLast();
        m_layout->removeWidget(last);
        delete last;
    }
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const ChatMarkdownSegment &segment = segments[i];
        // Both lists may be shorter than the segments: a missing entry means no matches, or no
        // key.
        const QList<FindTextMatch> matches
            = i < content.segmentMatches.size() ? content.segmentMatches[i] : QList<FindTextMatch> {};
        const std::optional<QString> key = i < content.registryKeys.size() ? content.registryKeys[i] : std::nullopt;
        QWidget *widget = i < m_widgets.size() ? m_widgets[i] : nullptr;
        if (const auto *t = segment.text()) {
            auto *view = widget ? static_cast<MarkdownTextView *>(widget) : new MarkdownTextView(this);
            view->setColors(colors);
            MarkdownTextBlock { t->text, matches, content.isSelectable, true, content.look == ChatMarkdownLook::board,
                content.fitsWidth, key }
                .refresh(view, mouse);
            widget = view;
        } else if (const auto *c = segment.code()) {
            auto *view
                = widget ? static_cast<ChatMarkdownCodeBlockView *>(widget) : new ChatMarkdownCodeBlockView(this);
            view->setBlock(c->block, matches, content.isSelectable, key, mouse, colors);
            view->setRowHover(m_rowHover);
            widget = view;
        } else if (const auto *t = segment.table()) {
            auto *view = widget ? static_cast<ChatMarkdownTableView *>(widget) : new ChatMarkdownTableView(this);
            view->setTable(t->table, matches, content.isSelectable, content.fontSize, content.look, colors, mouse);
            widget = view;
        } else {
            auto *rule = widget ? static_cast<RuleLine *>(widget) : new RuleLine(colors.separator, this);
            rule->setColor(colors.separator);
            widget = rule;
        }
        // Indices rise one by one, so a new widget always belongs at the end of both lists and of
        // the layout.
        if (i >= m_widgets.size()) {
            m_widgets << widget;
            m_kinds << kindOf(segment);
            // Aligned left, the view takes its own width instead of being stretched over the
            // column.
            const bool fits = content.fitsWidth && segment.text();
            m_layout->addWidget(widget, 0, fits ? Qt::AlignLeft : Qt::Alignment());
        }
    }
    updateGeometry();
}

} // namespace halvery

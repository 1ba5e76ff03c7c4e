/*
 * Shows tool activity as a card with a header, optional text blocks and an optional cost caption.
 * entryChanged() turns the row model into title, symbol, flags and blocks, layOutContent() gives
 * them their rectangles, and painting, hit tests and find anchors read those rectangles, so a
 * changed entry needs a new layout before they are right. Elements are numbered alike throughout:
 * 0 is the header and i + 1 is block i. Code blocks have a limited height and scroll inside their
 * frame, which scrollInnerBox() does without a new layout.
 */
#include "ui/chat/list/ChatToolCell.h"

#include "store/prefs/AppPreferences.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/chat/rows/ChatRowContext.h"
#include "ui/chat/rows/ToolCard.h"
#include "ui/chat/rows/WorkingStatus.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/Symbols.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/ToolRunRow.h"

#include <QtCore/QDateTime>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <cmath>

namespace halvery {

namespace {
// Space above and below the card, inside the height of the row.
constexpr double kPadding = 6;
// Space between the frame of a code box and its text, on all four sides.
constexpr double kCodeInset = 8;
constexpr double kSpacing = 6;

// The same key is used to look up the matches of an item and to publish its position in
// findAnchors(), so both have to build it here.
QString findKey(const QString &itemID)
{
    return QStringLiteral("find-c:") + itemID;
}

QString moreLines(qsizetype count)
{
    return count == 1 ? QStringLiteral("… 1 more line") : QStringLiteral("… %1 more lines").arg(count);
}
} // namespace

ChatToolCell::ChatToolCell(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

void ChatToolCell::entryChanged()
{
    // Blocks and flags start afresh for each entry, because the branches below only ever add
    // blocks and raise flags.
    m_blocks.clear();
    m_hasCaption = false;
    m_isRunning = false;
    m_isError = false;
    const ChatCellEnvironment &env = environment();
    const auto *row = entry().asRow();
    // An entry without items shows its ID as the title. The empty toggle ID leaves it without a
    // button and makes activate() do nothing.
    if (!row || row->model.items.isEmpty()) {
        m_title = entry().id();
        m_symbol = QStringLiteral("wrench");
        m_toggleID.clear();
        m_isOpen = false;
        m_header.setText(ChatCellStyle::plain(m_title, ChatCellStyle::font(env, TextStyle::callout),
            ChatCellStyle::color(env, SystemColor::secondaryLabel)));
        return;
    }
    const ChatRowModel &model = row->model;
    const ChatItem &first = model.items.first();
    // A tool run opens under the ID of its row, the other kinds under the ID of their first item.
    m_toggleID = model.kind == ChatRowModel::Kind::toolRun ? model.id : first.id;
    m_isOpen = ChatRowExpansion::isExpanded(m_toggleID, sessionID(), row->context, env.store, m_localOpen);

    const QFont codeFont = ChatCellStyle::codeFont(env, TextStyle::footnote);
    const QColor label = ChatCellStyle::color(env, SystemColor::label);
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QColor tertiary = ChatCellStyle::color(env, SystemColor::tertiaryLabel);
    const auto addBlock = [&](const QString &text, const QFont &font, const QColor &color, bool isCode,
                              const QString &anchor, const QString &findText) {
        Block block;
        block.text.setText(ChatCellStyle::plain(text, font, color));
        block.text.setMatches(env.findHighlight.textMatches(findText, anchor));
        block.isCode = isCode;
        block.anchor = anchor;
        m_blocks.push_back(std::move(block));
    };
    // Adds the output of a tool as a code block. A missing result and one that is blank after
    // trimming add nothing, so no empty box appears.
    const auto addResult = [&](const ChatItem &item, bool full) {
        if (!item.tool || !item.tool->result)
            return;
        const QString result = item.tool->result->trimmed();
        if (result.isEmpty())
            return;
        auto [shown, rest] = full ? std::pair<QString, qsizetype> { result, 0 }
                                  : ChatCellStyle::firstLines(result, kPreviewLines);
        // The remainder note becomes part of the block's text, so it is laid out, scrolled and
        // selected with it. With one line left over, the block ends in "… 1 more line".
        if (rest > 0)
            shown += u'\n' + moreLines(rest);
        addBlock(shown, codeFont, item.tool->isError.value_or(false) ? ChatCellStyle::color(env, PaletteColor::errorText) : label,
            true, {}, shown);
    };

    switch (model.kind) {
    case ChatRowModel::Kind::item: {
        m_title = WorkingStatus::toolSummary(first.text);
        m_isError = first.tool && first.tool->isError.value_or(false);
        m_symbol = ToolRow::symbolName(first.tool ? std::optional<QString>(first.tool->name) : std::nullopt, m_isError);
        // A missing result alone does not mean running: the row's context must be working too, or
        // a call that never got its answer would spin forever.
        m_isRunning = first.tool && !first.tool->result && row->context.isWorking;
        if (m_isOpen && first.tool) {
            const QString input = first.tool->input.trimmed();
            // An empty JSON object says no more than an empty input, so neither gets a box.
            if (!input.isEmpty() && input != u"{}") {
                auto [shown, rest] = ChatCellStyle::firstLines(input, kPreviewLines);
                if (rest > 0)
                    shown += u'\n' + moreLines(rest);
                addBlock(shown, codeFont, secondary, true, {}, shown);
            }
            addResult(first, row->context.fullResultIDs.contains(first.id));
        }
        break;
    }
    case ChatRowModel::Kind::toolRun: {
        // The names and the count stand in when no summary can be given.
        m_title = ToolRunRow::summary(model.items)
                      .value_or(ToolRunRow::namesSummary(model.items, 3) + QStringLiteral(" · ")
                          + ToolRunRow::countText(model.items));
        m_symbol = QStringLiteral("wrench");
        // This loop also looks at hidden items and runs while the card is closed, so the spinner
        // does not depend on what is listed.
        for (const ChatItem &item : model.items) {
            if (item.tool && !item.tool->result && row->context.isWorking)
                m_isRunning = true;
        }
        if (m_isOpen) {
            for (const ChatItem &item : model.items) {
                if (item.hidden)
                    continue;
                const QString line = WorkingStatus::toolSummary(item.text);
                addBlock(line, ChatCellStyle::font(env, TextStyle::callout), secondary, false, findKey(item.id), item.text);
                // A result in a run shows only if both the run and its item are open.
                // fullResultIDs then chooses between the whole result and the preview.
                if (row->context.expandedIDs.contains(item.id))
                    addResult(item, row->context.fullResultIDs.contains(item.id));
            }
        }
        break;
    }
    case ChatRowModel::Kind::subagentRun: {
        // The title is tried in three steps: the trimmed run summary, the summary of the item's
        // text, and the header title. A summary of nothing but spaces counts as absent.
        m_title = first.runSummary ? first.runSummary->text.trimmed() : WorkingStatus::toolSummary(first.text);
        if (m_title.isEmpty())
            m_title = WorkingStatus::toolSummary(first.text);
        if (m_title.isEmpty()) // no summary sent: named by its agent and task
            m_title = ToolRow::headerTitle(first);
        m_symbol = QStringLiteral("person.2");
        m_isRunning = first.tool && !first.tool->result && row->context.isWorking;
        if (m_isOpen) {
            const qsizetype count = qsizetype(model.children.size());
            addBlock(count == 1 ? QStringLiteral("1 step") : QStringLiteral("%1 steps").arg(count),
                ChatCellStyle::font(env, TextStyle::caption), tertiary, false, {}, {});
            for (const ChatItem &child : model.children) {
                if (child.hidden)
                    continue;
                const QString line = WorkingStatus::toolSummary(child.text);
                addBlock(line, ChatCellStyle::font(env, TextStyle::callout), secondary, false, findKey(child.id), child.text);
            }
        }
        break;
    }
    }
    // The last resort for every kind, so that the header and the button label are never without
    // words.
    if (m_title.isEmpty())
        m_title = QStringLiteral("tool");
    // The header takes the full title here, and layOutContent() shortens it once the width is
    // known. The color has to be set now, as the shortened text copies it from this one.
    m_header.setText(ChatCellStyle::plain(m_title, ChatCellStyle::font(env, TextStyle::callout),
        m_isError ? ChatCellStyle::color(env, PaletteColor::errorText) : label));
    m_header.setMatches(env.findHighlight.textMatches(m_title, findKey(first.id)));

    if (row->cost.footer) {
        const ChatCardFooter &footer = *row->cost.footer;
        // Starting from a new caption drops the fields that an earlier entry may have set.
        m_caption = TurnCostCaption {};
        m_caption.cost = footer.cost;
        m_caption.isBoxed = true;
        m_caption.date = footer.date;
        m_caption.isTurnTotal = footer.isTurnTotal;
        m_caption.turnTotal = footer.turnTotal;
        // The preference is read here and not while painting, so a change shows after the next
        // entryChanged().
        m_caption.showsTokens = AppPreferences::shared()->defaults().boolValue(QStringLiteral("showTurnTokens"), true);
        m_hasCaption = true;
    }
}

double ChatToolCell::layOutContent(double width)
{
    const ChatCellEnvironment &env = environment();
    const QRectF band = columnBand(width);
    // A closed card without a caption is a single line, for which ToolCard may give other insets.
    const bool singleLine = !m_isOpen && !m_hasCaption;
    const QMarginsF insets = ToolCard::insets(singleLine);
    const double innerLeft = band.left() + insets.left();
    const double innerWidth = std::max(1.0, band.width() - insets.left() - insets.right());
    // From here on y is the running bottom of what has been placed. Each part is put at y and then
    // moves it down.
    double y = kPadding + insets.top();

    // Header: chevron, symbol, one line of title.
    const QFontMetricsF metrics(ChatCellStyle::font(env, TextStyle::callout));
    const double headerHeight = std::max(ChatCard::kHeaderMinHeight, std::ceil(metrics.height()));
    // Chevron and symbol are centered on the header's height: at a height of 24, the chevron of 10
    // begins 7 below y.
    m_chevron = QRectF(innerLeft, y + (headerHeight - 10) / 2, 10, 10);
    m_icon = QRectF(m_chevron.right() + ChatCard::kHeaderSpacing, y + (headerHeight - ChatCard::kIconWidth) / 2,
        ChatCard::kIconWidth, ChatCard::kIconWidth);
    const double titleLeft = m_icon.right() + ChatCard::kHeaderSpacing;
    // A running card keeps 20 points free at the right for the spinner, which is 14 wide.
    const double titleWidth = std::max(1.0, innerLeft + innerWidth - titleLeft - (m_isRunning ? 20 : 0));
    // Shortening always starts from m_title and not from the header's current text, so a title cut
    // at a narrow width comes back when the card grows wider.
    const QString elided = metrics.elidedText(m_title, Qt::ElideRight, titleWidth);
    // An unchanged text is left alone, which keeps its layout and its attributes.
    if (elided != m_header.text()->text()) {
        m_header.setText(ChatCellStyle::plain(elided, ChatCellStyle::font(env, TextStyle::callout),
            m_header.text()->attributesAt(0).foreground.value_or(QColor())));
    }
    m_header.layOut(titleWidth);
    m_header.origin = QPointF(titleLeft, y + (headerHeight - m_header.height()) / 2);
    // The header's rectangle starts at the card's top edge and takes in the top inset, so hover
    // and clicks reach the edge.
    m_headerRect = QRectF(band.left(), kPadding, band.width(), insets.top() + headerHeight);
    y += headerHeight;

    for (Block &block : m_blocks) {
        y += kSpacing;
        if (block.isCode) {
            // The text is laid out at its full height and only the frame is limited. With an inner
            // width of 300, the text gets 284.
            block.textHeight = block.text.layOut(std::max(1.0, innerWidth - 2 * kCodeInset));
            const double shown = std::min(block.textHeight, kMaxBoxHeight);
            block.frame = QRectF(innerLeft, y, innerWidth, shown + 2 * kCodeInset);
            // A new width can make the text shorter, so an offset from the earlier layout may now
            // lie past the end.
            block.scrollOffset = std::clamp(block.scrollOffset, 0.0, block.largestOffset());
            // The offset moves the text up behind the frame. paint() clips what sticks out, and
            // hitTest() ignores it.
            block.text.origin = QPointF(innerLeft + kCodeInset, y + kCodeInset - block.scrollOffset);
            y = block.frame.bottom();
        } else {
            const double h = block.text.layOut(innerWidth - ChatCard::kIndent);
            block.text.origin = QPointF(innerLeft + ChatCard::kIndent, y);
            // Only code blocks have a frame. The empty one keeps plain lines from being taken for
            // a scrollable box.
            block.frame = QRectF();
            y += h;
        }
    }
    if (m_hasCaption) {
        // The layout takes the present time in seconds, hence the division of the milliseconds.
        m_captionLayout = m_caption.layout(innerWidth, ChatCellStyle::font(env, TextStyle::caption),
            QDateTime::currentMSecsSinceEpoch() / 1000.0);
        m_captionOrigin = QPointF(innerLeft, y);
        y += m_captionLayout.height;
    }
    y += insets.bottom();
    m_card = QRectF(band.left(), kPadding, band.width(), y - kPadding);
    // The result is the height of the whole row, with the padding below the card that m_card
    // leaves out.
    return y + kPadding;
}

void ChatToolCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    const ChatCellEnvironment &env = environment();
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    painter.save();
    ToolCard::paint(painter, m_card, env.isDark);
    // Button 0 is the header, the only button that buttons() gives out.
    if (hoveredButton == 0 || focusedButton == 0) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The fill stays 1 point inside the card at the left, top and right, and its radius is
        // smaller by the same amount, so that the corners run parallel.
        path.addRoundedRect(m_headerRect.adjusted(1, 1, -1, 0), ToolCard::kRadius - 1, ToolCard::kRadius - 1);
        painter.fillPath(path, ChatCellStyle::color(env, PaletteColor::rowHover));
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    DisclosureChevron::paint(painter, m_chevron, m_isOpen, true, secondary);
    // Symbols the app does not bundle fall back to a document.
    Symbols::paint(painter, m_icon, Symbols::has(m_symbol) ? m_symbol : QStringLiteral("doc"),
        m_isError ? ChatCellStyle::color(env, PaletteColor::errorText) : secondary);
    m_header.paint(painter, colors, selection.element == 0 ? std::pair { selection.start, selection.length } : std::pair { 0, 0 });
    if (m_isRunning) {
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF spin(m_card.right() - ToolCard::kSideInset - 14, m_headerRect.center().y() - 7, 14, 14);
        painter.setPen(QPen(secondary, 1.6, Qt::SolidLine, Qt::RoundCap));
        // One turn takes a second. Angles are in sixteenths of a degree and the minus sign turns
        // the arc clockwise: 250 ms gives 90 degrees, or 1440. The arc covers 270 degrees and
        // leaves a gap of a quarter.
        const int start = int(std::fmod(nowMs / 1000.0 * 360.0, 360.0) * 16);
        painter.drawArc(spin.adjusted(1, 1, -1, -1), -start, 270 * 16);
        painter.setRenderHint(QPainter::Antialiasing, false);
    }
    for (int i = 0; i < int(m_blocks.size()); ++i) {
        const Block &block = m_blocks[size_t(i)];
        if (block.isCode) {
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(block.frame, 6, 6);
            painter.fillPath(path, colors.codeFill);
            painter.setRenderHint(QPainter::Antialiasing, false);
            painter.save();
            // Text may run 4 points into the inset above and below before it is cut. Intersecting
            // respects a clip the painter already has.
            painter.setClipRect(block.frame.adjusted(0, kCodeInset / 2, 0, -kCodeInset / 2), Qt::IntersectClip);
        }
        // Block i is element i + 1, the place it has in texts().
        const int element = i + 1;
        block.text.paint(painter, colors,
            selection.element == element ? std::pair { selection.start, selection.length } : std::pair { 0, 0 });
        if (block.isCode) {
            // The clip ends here, before the thumb is drawn.
            painter.restore();
            if (block.largestOffset() > 0) {
                // A thin thumb tells that the box scrolls.
                const double track = block.frame.height() - 8;
                // The thumb has the share of the track that the frame has of the whole content,
                // and at least 16 points. A frame of 216 over a text of 416 has a track of 208,
                // and 208 * 216 / 432 gives a thumb of 104.
                const double thumb = std::max(16.0, track * block.frame.height() / (block.textHeight + 2 * kCodeInset));
                // At the largest offset the thumb ends 4 points above the bottom of the frame, as
                // it starts 4 points below the top at offset 0.
                const double top = block.frame.top() + 4 + (track - thumb) * block.scrollOffset / block.largestOffset();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setPen(Qt::NoPen);
                painter.setBrush(colors.chipBorder);
                painter.drawRoundedRect(QRectF(block.frame.right() - 6, top, 3, thumb), 1.5, 1.5);
                painter.setRenderHint(QPainter::Antialiasing, false);
            }
        }
    }
    if (m_hasCaption) {
        painter.setFont(ChatCellStyle::font(env, TextStyle::caption));
        TurnCostCaption::paint(painter, m_captionOrigin, m_captionLayout, env.isDark);
    }
    painter.restore();
}

ChatRowCell::Hit ChatToolCell::hitTest(QPointF point) const
{
    Hit hit = ChatRowCell::hitTest(point);
    if (hit.element > 0) {
        // A box shows only part of its text.
        const Block &block = m_blocks[size_t(hit.element - 1)];
        // Text scrolled out of its box still has a rectangle there, which may cover the caption or
        // other parts. Dropping the hit lets the caption's help be tried next.
        if (block.isCode && !block.frame.contains(point))
            hit = Hit {};
    }
    if (hit.button < 0 && hit.element < 0 && m_hasCaption)
        hit.help = TurnCostCaption::helpAt(m_captionLayout, point - m_captionOrigin);
    return hit;
}

QList<ChatRowCell::Button> ChatToolCell::buttons() const
{
    if (m_toggleID.isEmpty())
        return {};
    // The header toggles, except where its title text can be selected.
    return { Button { QRectF(m_headerRect.left(), m_headerRect.top(), m_header.origin.x() - m_headerRect.left(),
                          m_headerRect.height()),
        m_isOpen ? QStringLiteral("Collapse ") + m_title : QStringLiteral("Expand ") + m_title, {}, true } };
}

void ChatToolCell::activate(int button)
{
    if (button != 0 || m_toggleID.isEmpty())
        return;
    const auto *row = entry().asRow();
    ChatRowExpansion::toggle(m_toggleID, sessionID(), row ? std::optional<ChatRowContext>(row->context) : std::nullopt,
        environment().store, m_localOpen);
    // Without a store the open state is kept in m_localOpen, and the cell has to rebuild its
    // blocks and ask for a new layout itself.
    if (!environment().store) {
        entryChanged();
        invalidateLayout();
    }
}

QList<const ChatTextElement *> ChatToolCell::texts() const
{
    // The order sets the element numbers used by paint() and hitTest(). The pointers lead into
    // m_blocks and last only until entryChanged() clears it.
    QList<const ChatTextElement *> out { &m_header };
    for (const Block &block : m_blocks)
        out << &block.text;
    return out;
}

ChatInnerOffsets ChatToolCell::findAnchors() const
{
    ChatInnerOffsets anchors;
    if (const auto *row = entry().asRow(); row && !row->model.items.isEmpty())
        anchors.insert(findKey(row->model.items.first().id), m_headerRect.top());
    for (const Block &block : m_blocks) {
        // The first anchor wins. In an open tool run, the line of the first item has the same key
        // as the header, and the header's position is kept.
        if (!block.anchor.isEmpty() && !anchors.contains(block.anchor))
            anchors.insert(block.anchor, block.text.origin.y());
    }
    return anchors;
}

double ChatToolCell::Block::largestOffset() const
{
    // A text 500 high in a box that shows 300 can scroll by 200. Plain lines and texts that fit
    // give 0, which also means no thumb and no inner box.
    return isCode ? std::max(0.0, textHeight - kMaxBoxHeight) : 0.0;
}

std::optional<ChatRowCell::InnerBox> ChatToolCell::innerBoxAt(QPointF point) const
{
    for (int i = 0; i < int(m_blocks.size()); ++i) {
        const Block &block = m_blocks[size_t(i)];
        if (block.largestOffset() > 0 && block.frame.contains(point))
            return InnerBox { i, block.scrollOffset, block.largestOffset() };
    }
    return std::nullopt;
}

void ChatToolCell::scrollInnerBox(int index, double dy)
{
    if (index < 0 || index >= int(m_blocks.size()))
        return;
    Block &block = m_blocks[size_t(index)];
    // A positive dy moves towards the top and so lowers the offset.
    const double offset = std::clamp(block.scrollOffset - dy, 0.0, block.largestOffset());
    // The text moves by the distance really scrolled, so no new layout is needed: at offset 10, a
    // dy of 30 stops at 0 and moves the text down by 10.
    block.text.origin.ry() += block.scrollOffset - offset;
    block.scrollOffset = offset;
}

QString ChatToolCell::accessibleText() const
{
    // Uses the full title, not the shortened one on screen.
    return (m_isOpen ? QStringLiteral("Open: ") : QString()) + m_title;
}

} // namespace halvery

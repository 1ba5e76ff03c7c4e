/*
 * Turns one chat list entry into a cell: a right-aligned bubble for a prompt, a column of Markdown
 * blocks for a reply, and plain text for notices and hidden items. entryChanged picks the style
 * and builds the blocks and the cost caption, layOutContent gives them positions, and painting,
 * hit testing, buttons and find anchors then read that stored geometry. The steps therefore have
 * to run in that order, and a change of content needs a new layout before the next paint. A
 * block's index in m_blocks is also its element number for selection. The fold toggle is button 0,
 * and its state comes from the session's store or a local flag.
 */
#include "ui/chat/list/ChatMessageCell.h"

#include "store/prefs/AppPreferences.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/ChatRowContext.h"
#include "ui/markdown/ChatMarkdownCache.h"

#include <QtCore/QDateTime>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace {
// Space above the first element and below the last one. A notice whose text is 20 high, with no
// caption, makes a cell of 6 + 20 + 6 = 32.
constexpr double kPadding = 6;
constexpr double kBubbleInsetX = 12;
constexpr double kBubbleInsetY = 8;
constexpr double kBubbleRadius = 12;
constexpr double kBlockSpacing = 8;
constexpr double kCodeInset = 10;
constexpr double kFooterSpacing = 4;

// Text matches and scroll anchors are both filed under this key, so entryChanged and findAnchors
// must build it the same way or a found match has no position to scroll to.
QString findKey(const QString &itemID)
{
    return QStringLiteral("find-c:") + itemID;
}
} // namespace

ChatMessageCell::ChatMessageCell(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

// Points into the entry the cell holds, so the result must not be kept past a change of entry. For
// a row only the first item is shown; a row without items, or an entry of another kind, gives
// null, which callers check.
const ChatItem *ChatMessageCell::item() const
{
    if (const auto *row = entry().asRow(); row && !row->model.items.isEmpty())
        return &row->model.items.first();
    if (const auto *queued = std::get_if<ChatListEntry::Queued>(&entry().value()))
        return &*queued->item;
    return nullptr;
}

// A queued entry has no row context and passes nullopt. activate toggles with the same arguments;
// if the two calls differed, a click would change a state that is not the one read here.
bool ChatMessageCell::isOpen() const
{
    const ChatItem *shown = item();
    if (!shown)
        return false;
    const auto *row = entry().asRow();
    return ChatRowExpansion::isExpanded(shown->id, sessionID(),
        row ? std::optional<ChatRowContext>(row->context) : std::nullopt, environment().store, m_localOpen);
}

void ChatMessageCell::entryChanged()
{
    // The cell is reused, so what the last entry left is dropped first, ahead of the early return
    // below. Otherwise an entry without an item could show the previous entry's cost caption.
    m_blocks.clear();
    m_hasCaption = false;
    m_isQueued = std::holds_alternative<ChatListEntry::Queued>(entry().value());
    const ChatItem *shown = item();
    const ChatCellEnvironment &env = environment();
    // With no item there is no id to make a find key from, so the entry's own id is shown as a
    // faint line without matches.
    if (!shown) {
        Block block;
        block.text.setText(ChatCellStyle::plain(entry().id(), ChatCellStyle::font(env, TextStyle::caption),
            ChatCellStyle::color(env, SystemColor::tertiaryLabel)));
        m_blocks.push_back(std::move(block));
        m_style = Style::notice;
        return;
    }
    m_isError = shown->isErrorNotice();
    // Hidden is tested before the kind, so a hidden prompt or reply gets the short faint text and
    // no bubble or Markdown.
    if (shown->hidden)
        m_style = Style::hidden;
    else if (shown->kind == ChatItemKind::person)
        m_style = Style::prompt;
    else if (shown->kind == ChatItemKind::claude)
        m_style = Style::reply;
    else
        m_style = Style::notice;

    const QString key = findKey(shown->id);
    // The matches are ranges within plainText, so it has to be the same characters as the text
    // displayed, or the highlights land in the wrong place.
    const auto addText = [&](const AttributedTextPtr &text, const QString &plainText) {
        Block block;
        block.text.setText(text);
        block.text.setMatches(env.findHighlight.textMatches(plainText, key));
        m_blocks.push_back(std::move(block));
    };

    switch (m_style) {
    case Style::prompt: {
        m_isOpen = isOpen();
        // rest tells whether lines were left out of head. When it is zero the prompt has no toggle
        // and is shown whole, whatever the stored open state says.
        const auto [head, rest] = ChatCellStyle::firstLines(shown->text, kFoldedLines);
        m_isFoldable = rest > 0;
        // The shortened text is also what gets searched, so matches in the folded part are not
        // marked until the prompt is opened.
        const QString shownText = m_isFoldable && !m_isOpen ? head : shown->text;
        addText(ChatCellStyle::plain(shownText, ChatCellStyle::font(env, TextStyle::body),
                    ChatCellStyle::color(env, SystemColor::label)),
            shownText);
        break;
    }
    case Style::reply: {
        const ChatMarkdownRendering rendering
            = ChatMarkdownCache::shared().rendering(shown->text, ChatCellStyle::markdownTheme(env));
        for (const ChatMarkdownSegment &segment : rendering.segments) {
            if (const auto *text = segment.text()) {
                // A segment's text may be null; its matches are then looked up in an empty string
                // rather than through the null pointer.
                addText(text->text, text->text ? text->text->text() : QString());
            } else if (const auto *code = segment.code()) {
                Block block;
                block.isCode = true;
                // Code without a highlighted form falls back to plain text in the code font.
                // Matches are looked up in the raw code either way, which relies on highlighting
                // changing only the look and not the characters.
                block.text = ChatTextElement(code->block.highlighted
                        ? code->block.highlighted
                        : ChatCellStyle::plain(code->block.code, ChatCellStyle::codeFont(env),
                              ChatCellStyle::color(env, SystemColor::label)),
                    true);
                block.text.setMatches(env.findHighlight.textMatches(code->block.code, key));
                m_blocks.push_back(std::move(block));
            } else if (const auto *table = segment.table()) {
                // A table is drawn as its plain text, in one block, so it can be selected and
                // searched like a paragraph.
                addText(ChatCellStyle::plain(table->table.plainText(), ChatCellStyle::font(env, TextStyle::body),
                            ChatCellStyle::color(env, SystemColor::label)),
                    table->table.plainText());
            } else {
                // A segment of no other kind becomes a rule. It has no text but still takes a
                // slot, which keeps the element numbers equal to the block indexes.
                Block block;
                block.isRule = true;
                m_blocks.push_back(std::move(block));
            }
        }
        // When the rendering yields no segments the raw text is shown, so a reply has at least one
        // block to select and to anchor a find to.
        if (m_blocks.empty())
            addText(ChatCellStyle::plain(shown->text, ChatCellStyle::font(env, TextStyle::body),
                        ChatCellStyle::color(env, SystemColor::label)),
                shown->text);
        break;
    }
    case Style::notice: {
        const QColor color = m_isError ? ChatCellStyle::color(env, PaletteColor::errorText)
                                       : ChatCellStyle::color(env, SystemColor::secondaryLabel);
        addText(ChatCellStyle::plain(shown->text, ChatCellStyle::font(env, TextStyle::callout), color), shown->text);
        break;
    }
    case Style::hidden: {
        // Hidden items show their first three lines and get no toggle, as the fold rectangle is
        // laid out only for prompts.
        const QString text = ChatCellStyle::firstLines(shown->text, 3).first;
        addText(ChatCellStyle::plain(text, ChatCellStyle::font(env, TextStyle::caption),
                    ChatCellStyle::color(env, SystemColor::tertiaryLabel)),
            text);
        break;
    }
    }

    if (const auto *row = entry().asRow()) {
        const ChatRowCost &cost = row->cost;
        const bool showsTokens = AppPreferences::shared()->defaults().boolValue(QStringLiteral("showTurnTokens"), true);
        // A whole turn's cost takes precedence over the row's own caption, and only it carries a
        // date, a turn and a session. Each branch starts from an empty caption so those fields
        // cannot linger from an earlier entry.
        if (cost.turn) {
            m_caption = TurnCostCaption {};
            m_caption.cost = cost.turn->cost;
            m_caption.date = cost.turn->date;
            m_caption.turn = cost.turn;
            m_caption.sessionID = sessionID();
            m_caption.showsTokens = showsTokens;
            m_hasCaption = true;
        } else if (cost.caption) {
            m_caption = TurnCostCaption {};
            m_caption.cost = cost.caption;
            m_caption.showsTokens = showsTokens;
            m_hasCaption = true;
        }
    }
}

// Places everything from top to bottom with y as the running edge, and returns the full height
// including both paddings.
double ChatMessageCell::layOutContent(double width)
{
    const ChatCellEnvironment &env = environment();
    const QRectF band = columnBand(width);
    double y = kPadding;
    // Emptied on every pass because paint and buttons take an empty rectangle to mean that the
    // part is absent.
    m_queuedLabel = {};
    m_foldToggle = {};
    m_bubble = {};

    if (m_style == Style::prompt) {
        const QFont caption = ChatCellStyle::font(env, TextStyle::caption);
        const QFontMetricsF metrics(caption);
        if (m_isQueued) {
            const double w = metrics.horizontalAdvance(QStringLiteral("Queued"));
            m_queuedLabel = QRectF(band.right() - w - 4, y, w, std::ceil(metrics.height()));
            y = m_queuedLabel.bottom() + 4;
        }
        ChatTextElement &text = m_blocks.front().text;
        // Kept at 1 or more, so a very narrow column never asks the text for a zero or negative
        // width.
        const double inner = std::max(1.0, band.width() - 2 * kBubbleInsetX);
        const double textHeight = text.layOut(inner);
        // The bubble shrinks to its text: in a 400 wide band the text may use 376, and if it uses
        // 100 the bubble is 124 wide.
        double bubbleWidth = std::min(band.width(), text.usedWidth() + 2 * kBubbleInsetX);
        double bubbleHeight = textHeight + 2 * kBubbleInsetY;
        if (m_isFoldable) {
            const QString label = isFolded() ? QStringLiteral("Show more") : QStringLiteral("Show less");
            const double labelWidth = metrics.horizontalAdvance(label);
            // A short prompt's bubble is widened to fit the toggle label, though never beyond the
            // band.
            bubbleWidth = std::max(bubbleWidth, std::min(band.width(), labelWidth + 2 * kBubbleInsetX));
            bubbleHeight += std::ceil(metrics.height()) + 4;
        }
        m_bubble = QRectF(band.right() - bubbleWidth, y, bubbleWidth, bubbleHeight);
        text.origin = QPointF(m_bubble.left() + kBubbleInsetX, y + kBubbleInsetY);
        if (m_isFoldable) {
            const QString label = isFolded() ? QStringLiteral("Show more") : QStringLiteral("Show less");
            // The gap of 4 and the label's height are the amount added to bubbleHeight above, so
            // kBubbleInsetY remains free under the toggle. Changing one calls for changing the
            // other.
            m_foldToggle = QRectF(m_bubble.left() + kBubbleInsetX, text.origin.y() + textHeight + 4,
                metrics.horizontalAdvance(label), std::ceil(metrics.height()));
        }
        y = m_bubble.bottom();
    } else {
        bool first = true;
        for (Block &block : m_blocks) {
            if (!first)
                y += kBlockSpacing;
            first = false;
            if (block.isRule) {
                // The line is 1 high with 4 on either side, hence the advance of 9.
                block.frame = QRectF(band.left(), y + 4, band.width(), 1);
                y += 9;
                continue;
            }
            if (block.isCode) {
                // The inset applies on all four sides: code 20 high starting at y = 6 gets a frame
                // from 6 to 46, with its text at 16.
                const double h = block.text.layOut(std::max(1.0, band.width() - 2 * kCodeInset));
                block.frame = QRectF(band.left(), y, band.width(), h + 2 * kCodeInset);
                block.text.origin = QPointF(band.left() + kCodeInset, y + kCodeInset);
                y = block.frame.bottom();
                continue;
            }
            const double h = block.text.layOut(band.width());
            block.text.origin = QPointF(band.left(), y);
            y += h;
        }
    }

    if (m_hasCaption) {
        y += kFooterSpacing;
        // The current time, in seconds, is read at layout and not at paint, so anything in the
        // caption that depends on it stays as it was until the next layout.
        m_captionLayout = m_caption.layout(band.width(), ChatCellStyle::font(env, TextStyle::caption),
            QDateTime::currentMSecsSinceEpoch() / 1000.0);
        m_captionOrigin = QPointF(band.left(), y);
        y += m_captionLayout.height;
    }
    return y + kPadding;
}

void ChatMessageCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    Q_UNUSED(nowMs);
    const ChatCellEnvironment &env = environment();
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    painter.save();
    // Applies to all that follows, bubble and text alike, until the restore at the end.
    if (m_isQueued)
        painter.setOpacity(0.6);
    if (m_style == Style::prompt) {
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(m_bubble, kBubbleRadius, kBubbleRadius);
        painter.fillPath(path, ChatCellStyle::color(env, PaletteColor::cardFill));
        painter.setPen(QPen(ChatCellStyle::color(env, PaletteColor::disclosureBorder), 1));
        painter.drawPath(path);
        painter.setRenderHint(QPainter::Antialiasing, false);
        const QFont caption = ChatCellStyle::font(env, TextStyle::caption);
        painter.setFont(caption);
        const QFontMetricsF metrics(caption);
        if (!m_queuedLabel.isEmpty()) {
            painter.setPen(ChatCellStyle::color(env, SystemColor::tertiaryLabel));
            // drawText with a point takes the baseline, so the ascent is added to the rectangle's
            // top; the toggle label does the same.
            painter.drawText(QPointF(m_queuedLabel.left(), m_queuedLabel.top() + metrics.ascent()), QStringLiteral("Queued"));
        }
        if (!m_foldToggle.isEmpty()) {
            painter.setPen(env.accent.isValid() ? env.accent : ChatCellStyle::color(env, PaletteColor::accentBlue));
            QFont font = caption;
            font.setUnderline(hoveredButton == 0 || focusedButton == 0);
            painter.setFont(font);
            painter.drawText(QPointF(m_foldToggle.left(), m_foldToggle.top() + metrics.ascent()),
                isFolded() ? QStringLiteral("Show more") : QStringLiteral("Show less"));
        }
    }
    for (int i = 0; i < int(m_blocks.size()); ++i) {
        const Block &block = m_blocks[size_t(i)];
        if (block.isRule) {
            painter.fillRect(block.frame, colors.separator);
            continue;
        }
        if (block.isCode) {
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(block.frame, 6, 6);
            painter.fillPath(path, colors.codeFill);
            painter.setRenderHint(QPainter::Antialiasing, false);
        }
        // A selection lies within one block; the others are painted with an empty range.
        const std::pair<int, int> range = selection.element == i ? std::pair { selection.start, selection.length }
                                                                 : std::pair { 0, 0 };
        block.text.paint(painter, colors, range);
    }
    if (m_hasCaption) {
        painter.setFont(ChatCellStyle::font(env, TextStyle::caption));
        TurnCostCaption::paint(painter, m_captionOrigin, m_captionLayout, env.isDark);
    }
    painter.restore();
}

ChatRowCell::Hit ChatMessageCell::hitTest(QPointF point) const
{
    Hit hit = ChatRowCell::hitTest(point);
    // Buttons and text come first, and the caption's help is looked up only where neither was hit.
    // The caption's layout counts from its own origin, so the point is shifted to match.
    if (hit.button < 0 && hit.element < 0 && m_hasCaption)
        hit.help = TurnCostCaption::helpAt(m_captionLayout, point - m_captionOrigin);
    return hit;
}

QList<ChatRowCell::Button> ChatMessageCell::buttons() const
{
    if (m_foldToggle.isEmpty())
        return {};
    // The clickable area reaches 2 beyond the drawn label on each side. Being the only button it
    // has index 0, which paint and activate compare against.
    return { Button { m_foldToggle.adjusted(-2, -2, 2, 2), isFolded() ? QStringLiteral("Show more") : QStringLiteral("Show less"),
        {}, true } };
}

void ChatMessageCell::activate(int button)
{
    const ChatItem *shown = item();
    if (button != 0 || !shown)
        return;
    const auto *row = entry().asRow();
    ChatRowExpansion::toggle(shown->id, sessionID(),
        row ? std::optional<ChatRowContext>(row->context) : std::nullopt, environment().store, m_localOpen);
    if (!row || !environment().store) {
        // A local flag: relay the row out now (a session's state re-sends the entry).
        entryChanged();
        // Comes after entryChanged, since the new layout has to measure the rebuilt text and not
        // the old one.
        invalidateLayout();
    }
}

// Rules are included, with their empty text, so positions here equal block indexes. The pointers
// hold only until entryChanged rebuilds m_blocks.
QList<const ChatTextElement *> ChatMessageCell::texts() const
{
    QList<const ChatTextElement *> out;
    for (const Block &block : m_blocks)
        out << &block.text;
    return out;
}

ChatInnerOffsets ChatMessageCell::findAnchors() const
{
    const ChatItem *shown = item();
    if (!shown || m_blocks.empty())
        return {};
    // One anchor serves the whole item: a match far down a long reply still leads to the top of
    // its first block. The position is meaningful only after a layout.
    return { { findKey(shown->id), m_blocks.front().text.origin.y() } };
}

QString ChatMessageCell::accessibleText() const
{
    const ChatItem *shown = item();
    if (!shown)
        return ChatRowCell::accessibleText();
    switch (m_style) {
    case Style::prompt:
        // Reads the full prompt, even while the cell shows it folded.
        return (m_isQueued ? QStringLiteral("Queued prompt: ") : QStringLiteral("Prompt: ")) + shown->text;
    case Style::reply: {
        // The rendered text, not its Markdown.
        QStringList shownTexts;
        for (const Block &block : m_blocks) {
            // Rules have no text and are passed over, so they add no blank lines to the joined
            // reply.
            if (block.text.text())
                shownTexts << block.text.text()->text();
        }
        // U+200B is the zero-width space, which has no visible form and is left out of the spoken
        // text.
        return QStringLiteral("Reply: ") + shownTexts.join(u'\n').remove(QChar(0x200B));
    }
    // Notices and hidden items give their whole text, although a hidden one draws just three
    // lines.
    default:
        return shown->text;
    }
}

} // namespace halvery

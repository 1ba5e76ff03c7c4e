/*
 * Shows a notice, error or hidden item as a card with an icon, title and summary in its header,
 * and the Markdown body, a retry button and a cost footer where they apply. entryChanged derives
 * the heading and flags from the entry. layOutContent then settles the open state, the retry offer
 * and the rectangles, which painting, hit testing and the button list read without working them
 * out again. A change of the open state therefore shows after the next layout, not at the next
 * paint.
 */
#include "ui/chat/rows/NoticeRowCell.h"

#include "store/app/AppStore.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/ChatRetry.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Symbols.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery {

namespace {
constexpr double kNoticePadding = 3;
constexpr double kHeaderSpacing = 8;
constexpr double kRetryHeight = 22;
const QString kRetryTitle = QStringLiteral("Retry");
} // namespace

NoticeRowCell::NoticeRowCell(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

void NoticeRowCell::entryChanged()
{
    const ChatItem *shown = ChatRowParts::item(entry());
    // Without an item the entry's own id is used, with an empty text, so the expansion and find
    // calls still have a key.
    m_itemID = shown ? shown->id : entry().id();
    const QString text = shown ? shown->text : QString();
    // The flags below hold for notices alone; an item of another kind is treated as neither error
    // nor hidden, whatever its fields say.
    const bool isNotice = shown && shown->kind == ChatItemKind::notice;
    m_isError = isNotice && shown->isErrorNotice();
    m_isHidden = isNotice && shown->hidden.has_value();
    m_showsFullText = isNotice && shown->showsFullText.value_or(false);
    const std::optional<ChatRowContext> context = ChatRowParts::context(entry());
    m_isWorking = isNotice && context && context->isWorking;
    // Full text wins over the error and hidden headings. The flags stay set, so such a notice
    // still gets the matching icon and colour.
    if (m_showsFullText)
        m_heading = NoticeHeading::fullText(text);
    else if (isNotice)
        m_heading = NoticeHeading::of(text, m_isError, HiddenItemLabel::text(*shown));
    else
        m_heading = NoticeHeading::of(text, false, std::nullopt);
    ChatRowParts::setMarkdown(m_body, m_heading.body, m_itemID, environment());
    // Only a title that is the notice's own line is searched; a heading such as "Turn failed" is
    // not part of its text.
    m_titleMatches = m_heading.titleIsText
        ? environment().findHighlight.textMatches(m_heading.title.shown(), ChatRowParts::findKey(m_itemID))
        : QList<FindTextMatch> {};
    // Cleared first, because the cell may have held another entry, and an entry that is not a row
    // has no footer to put in its place.
    m_footer.reset();
    if (const auto *row = entry().asRow())
        m_footer = row->cost.footer;
}

void NoticeRowCell::reused()
{
    m_body.resetTransientState();
}

void NoticeRowCell::updateRetry()
{
    // Cleared first, so that each early return below means no retry is offered.
    m_retryPrompt.reset();
    AppStore *store = environment().store;
    // The store is tested for null before isReadOnly() is called on it, and the session id for
    // being empty before state() is asked for it.
    if (!m_isError || m_isHidden || sessionID().isEmpty() || m_isWorking || !store || store->isReadOnly())
        return;
    SessionState &state = store->state(sessionID());
    // While the session info is not there, the status is passed on as none and ChatRetry decides
    // what that means.
    const std::optional<SessionStatus> status
        = state.info() ? std::optional<SessionStatus>(state.info()->status) : std::nullopt;
    if (!ChatRetry::sessionAcceptsRetry(status) || !ChatRetry::isOffered(m_itemID, state.chat()))
        return;
    m_retryPrompt = ChatRetry::prompt(m_itemID, state.chat());
}

QString NoticeRowCell::symbolName() const
{
    // Hidden comes before error, in the same order as NoticeHeading::of picks the title.
    if (m_isHidden)
        return QStringLiteral("eye.slash");
    if (m_isError)
        return QStringLiteral("exclamationmark.triangle.fill");
    return QStringLiteral("info.circle");
}

MarkedText NoticeRowCell::shownTitle() const
{
    return m_showsFullText ? MarkedText() : m_heading.title;
}

MarkedText NoticeRowCell::shownSummary() const
{
    // The summary is the body's first line, so an open row would otherwise show it twice.
    return isBodyShown() ? MarkedText() : m_heading.summary();
}

QString NoticeRowCell::retryHelp() const
{
    const bool hasImages = m_retryPrompt && m_retryPrompt->images && !m_retryPrompt->images->isEmpty();
    return hasImages ? QStringLiteral("Send the last prompt again (its images are not sent again)")
                     : QStringLiteral("Send the last prompt again");
}

double NoticeRowCell::layOutContent(double width)
{
    const ChatCellEnvironment &env = environment();
    const QRectF band = columnBand(width);
    // The open state and the retry offer are read again at each layout, since both can change
    // while the entry stays the same.
    m_isOpen
        = ChatRowExpansion::isExpanded(m_itemID, sessionID(), ChatRowParts::context(entry()), env.store, m_localOpen);
    updateRetry();
    const QFont callout = ChatCellStyle::font(env, TextStyle::callout);
    const QFontMetricsF metrics(callout);
    const double headerHeight = std::ceil(metrics.height());
    const bool bodyShown = isBodyShown();

    ChatCardLayout::Input input;
    input.style = ChatCardLayout::Style::card;
    input.width = band.width();
    input.isExpanded = bodyShown;
    // The row is a single line only when the header is all there is.
    input.isSingleLine = !m_footer && !m_retryPrompt && !bodyShown;
    input.showsChevron = isToggleable();
    input.hasTap = isToggleable();
    input.headerHeight = headerHeight;
    const double contentWidth = ChatCardLayout::contentWidth(input.style, band.width());
    double contentHeight = 0;
    if (bodyShown)
        contentHeight += m_body.layOut(contentWidth);
    // The gap is added only between a body and the button: a body 40 high gives 40 + kSpacing +
    // 22, a closed row just 22. The y steps further down follow the same sum.
    if (m_retryPrompt)
        contentHeight += (contentHeight > 0 ? ChatCard::kSpacing : 0) + kRetryHeight;
    input.contentHeight = contentHeight;
    // The lines depend on the current time, so they are kept: the height measured here and the
    // later painting then use the same lines.
    if (m_footer) {
        m_footerLines = ChatCardFooterText::lines(*m_footer,
            AppPreferences::shared()->defaults().boolValue(QStringLiteral("showTurnTokens"), true), nowMs() / 1000.0);
        input.footerHeight = ChatCardFooterText::height(m_footerLines);
    }
    m_layout = ChatCardLayout::make(input);
    // The layout is made at the card's own origin. All six rectangles have to move together to the
    // column and below the top padding, or painting and hit testing would disagree.
    const QPointF offset(band.left(), kNoticePadding);
    m_layout.chrome.translate(offset);
    m_layout.headerRow.translate(offset);
    m_layout.chevronFrame.translate(offset);
    m_layout.header.translate(offset);
    m_layout.content.translate(offset);
    m_layout.footer.translate(offset);

    // The header: icon, title (keeps its room first), size hint, summary.
    const QRectF header = m_layout.header;
    m_icon = QRectF(
        header.left(), header.center().y() - ChatCard::kIconWidth / 2, ChatCard::kIconWidth, ChatCard::kIconWidth);
    double x = m_icon.right() + kHeaderSpacing;
    const double right = header.right();
    const QString title = shownTitle().shown();
    m_title = {};
    if (!title.isEmpty()) {
        // The title takes what it needs, up to the right edge, and the others share the rest. With
        // x at 40 and the edge at 300, a title 200 wide moves x to 248 and leaves 52; one 320 wide
        // is cut to 260 and moves x to 308, so the size hint gets width zero and is not drawn.
        const double w = std::min(std::ceil(metrics.horizontalAdvance(title)), std::max(0.0, right - x));
        m_title = QRectF(x, header.top(), w, headerHeight);
        x = m_title.right() + kHeaderSpacing;
    }
    m_tokens = {};
    if (m_heading.estimatedTokensText) {
        const double w = std::ceil(metrics.horizontalAdvance(*m_heading.estimatedTokensText));
        m_tokens = QRectF(x, header.top(), std::min(w, std::max(0.0, right - x)), headerHeight);
        x = m_tokens.right() + kHeaderSpacing;
    }
    m_summary = {};
    // The summary ends 8 before the edge, and the test keeps its width above zero. With x at 248
    // and the edge at 300 it is 44 wide.
    if (!shownSummary().isEmpty() && x < right - 8)
        m_summary = QRectF(x, header.top(), right - 8 - x, headerHeight);

    double y = m_layout.content.top();
    if (bodyShown) {
        m_body.moveTo(QPointF(m_layout.content.left(), y));
        y += m_body.height() + ChatCard::kSpacing;
    }
    m_retry = {};
    if (m_retryPrompt) {
        const QFont small = ChatCellStyle::font(env, TextStyle::caption);
        // The icon is 13 wide, the gap after it 4, and the padding 8 on each side: a title 28 wide
        // gives 61. paint() places the icon and title with the same numbers, so change them
        // together.
        const double w = std::ceil(QFontMetricsF(small).horizontalAdvance(kRetryTitle)) + 13 + 4 + 2 * 8;
        m_retry = QRectF(m_layout.content.left(), y, w, kRetryHeight);
    }
    // The card was already moved down by the top padding, so adding it once more gives the bottom
    // one.
    return m_layout.chrome.bottom() + kNoticePadding;
}

QList<const ChatTextElement *> NoticeRowCell::texts() const
{
    return isBodyShown() ? m_body.texts() : QList<const ChatTextElement *> {};
}

QList<ChatRowCell::Button> NoticeRowCell::buttons() const
{
    QList<Button> out;
    // The order matters: the header toggle, when there is one, is button 0 and retry comes after
    // it. activate() and the hover test in paint() count on this.
    if (isToggleable()) {
        const QString state = m_isOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed");
        // A notice without a title, such as one shown in full, is named by the first line of its
        // body.
        const QString name = (shownTitle().isEmpty() ? m_heading.summary() : shownTitle()).shown();
        out << Button { m_layout.headerRow, name + QStringLiteral(", ") + state,
            ButtonHelpText::text(ButtonHelp::toolCallHeader), true };
    }
    if (!m_retry.isEmpty())
        out << Button { m_retry, kRetryTitle, retryHelp(), true };
    return out;
}

void NoticeRowCell::activate(int button)
{
    AppStore *store = environment().store;
    if (isToggleable()) {
        if (button == 0) {
            ChatRowExpansion::toggle(m_itemID, sessionID(), ChatRowParts::context(entry()), store, m_localOpen);
            // Without a session or a store, no change there can lead to a new layout, so the cell
            // asks for one itself.
            if (sessionID().isEmpty() || !store)
                invalidateLayout();
            return;
        }
        // Skips the header's number, so retry is 0 below whether or not the row can be toggled.
        --button;
    }
    // The prompt is tested again, because a layout since the button was drawn may have withdrawn
    // the offer.
    if (button == 0 && m_retryPrompt && store)
        ChatRetry::retry(m_itemID, sessionID(), *store);
}

bool NoticeRowCell::plainClick(QPointF point)
{
    // A plain click on the open text folds the notice (never one that always shows in full).
    if (!isBodyShown() || m_showsFullText || !m_layout.content.contains(point))
        return false;
    // Sets the row closed rather than toggling it, so a repeated call cannot open it again.
    ChatRowExpansion::setExpanded(m_itemID, sessionID(), environment().store, m_localOpen, false);
    if (sessionID().isEmpty() || !environment().store)
        invalidateLayout();
    return true;
}

ChatRowCell::Hit NoticeRowCell::hitTest(QPointF point) const
{
    Hit hit = ChatRowCell::hitTest(point);
    // The footer counts only where the base test found neither a button nor a text, which a
    // negative index stands for.
    if (hit.button < 0 && hit.element < 0 && m_footer && m_layout.footer.contains(point))
        hit.help = QString();
    return hit;
}

bool NoticeRowCell::scrollSideways(QPointF point, double dx)
{
    if (!isBodyShown())
        return false;
    // Without a scrollable part under the point, the answer is false and nothing moves.
    const std::optional<ChatMarkdownElement::Scroller> scroller = m_body.scrollerAt(point);
    return scroller && m_body.scrollSideways(scroller->part, dx);
}

QList<CopyMenuItem> NoticeRowCell::contextMenu(QPointF point, const QString &selectedText) const
{
    Q_UNUSED(point);
    const ChatItem *shown = ChatRowParts::item(entry());
    // Copies the item's whole text and not the body, since a first line that became the title is
    // missing from the body.
    return CopyMenus::blockEntries(
        CopyMenuContent { QStringLiteral("Copy Notice"), shown ? shown->text : m_heading.body, {} }, selectedText);
}

QList<ChatTextTable> NoticeRowCell::textTables() const
{
    return isBodyShown() ? m_body.textTables() : QList<ChatTextTable> {};
}

void NoticeRowCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    const ChatCellEnvironment &env = environment();
    m_layout.paint(painter, env.isDark);

    const QColor tone = m_isError ? ChatCellStyle::color(env, PaletteColor::errorText)
                                  : ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QColor muted = ChatCellStyle::color(env, PaletteColor::cardMutedText);
    const QFont callout = ChatCellStyle::font(env, TextStyle::callout);
    const QFontMetricsF metrics(callout);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, m_icon, symbolName(), tone);
    painter.setFont(callout);
    const auto drawLine = [&](const QRectF &rect, const QString &text, const QColor &color) {
        // This is what leaves out a title, size hint or summary that got no room in the layout.
        if (rect.isEmpty())
            return;
        painter.setPen(color);
        const QString line = text.section(u'\n', 0, 0);
        // Drawing at a point takes the baseline, not the top, hence the ascent.
        painter.drawText(QPointF(rect.left(), rect.top() + metrics.ascent()),
            metrics.elidedText(line, Qt::ElideRight, rect.width()));
    };
    drawLine(m_title, shownTitle().shown(), tone);
    if (!m_title.isEmpty() && !m_titleMatches.isEmpty()) {
        // Find's matches in the title, lit as the text rows light theirs, as
        // far as the elided line shows them.
        const QString line = shownTitle().shown().section(u'\n', 0, 0);
        const QString elided = metrics.elidedText(line, Qt::ElideRight, m_title.width());
        // An elided line ends in one ellipsis character that is not part of the text. If 30
        // characters are cut to 12, then 11 are kept: a match at 8 of length 6 is lit from 8 to
        // 11, and one starting at 11 is skipped.
        const qsizetype kept = elided == line ? line.size() : std::max<qsizetype>(0, elided.size() - 1);
        const MarkdownColors colors = ChatCellStyle::markdownColors(env);
        for (const FindTextMatch &match : m_titleMatches) {
            if (match.location >= kept)
                continue;
            const qsizetype end = std::min<qsizetype>(match.location + match.length, kept);
            const double x0 = m_title.left() + metrics.horizontalAdvance(line.left(match.location));
            const double x1 = m_title.left() + metrics.horizontalAdvance(line.left(end));
            const QRectF box(x0, m_title.top(), x1 - x0, m_title.height());
            painter.fillRect(box, match.isCurrent ? colors.findCurrentMatch : colors.findMatch);
            // The whole line is drawn again in the match colour, clipped to the box, so its
            // letters fall exactly on those already painted.
            painter.save();
            painter.setClipRect(box);
            drawLine(m_title, line, match.isCurrent ? colors.findCurrentMatchText : colors.findMatchText);
            painter.restore();
        }
    }
    if (m_heading.estimatedTokensText)
        drawLine(m_tokens, *m_heading.estimatedTokensText, muted);
    drawLine(m_summary, shownSummary().shown(), muted);
    painter.restore();

    if (isBodyShown()) {
        ChatMarkdownElement::PaintState state;
        state.selectedText = selection.element;
        state.selectionStart = selection.start;
        state.selectionLength = selection.length;
        state.selections = selection.ranges;
        state.nowMs = nowMs;
        m_body.paint(painter, ChatCellStyle::markdownColors(env), state);
    }
    if (!m_retry.isEmpty()) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        // Retry is the last button whenever it exists: number 1 after a header toggle, otherwise
        // 0.
        const bool hovered = hoveredButton == int(buttons().size()) - 1;
        QPainterPath path;
        // The half-pixel inset puts the one-pixel border on whole pixels and inside the button's
        // rectangle.
        path.addRoundedRect(m_retry.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        painter.fillPath(path, ChatCellStyle::color(env, hovered ? PaletteColor::pressedFill : PaletteColor::cardFill));
        painter.setPen(QPen(ChatCellStyle::color(env, PaletteColor::disclosureBorder), 1));
        painter.drawPath(path);
        const QFont small = ChatCellStyle::font(env, TextStyle::caption);
        const QFontMetricsF sm(small);
        const QColor label = ChatCellStyle::color(env, SystemColor::label);
        const QRectF glyph(m_retry.left() + 8, m_retry.center().y() - 6.5, 13, 13);
        Symbols::paint(painter, glyph, QStringLiteral("arrow.clockwise"), label);
        painter.setFont(small);
        painter.setPen(label);
        painter.drawText(QPointF(glyph.right() + 4, m_retry.center().y() - sm.height() / 2 + sm.ascent()), kRetryTitle);
        painter.restore();
    }
    if (m_footer)
        ChatCardFooterText::paint(painter, m_layout.footer, m_footerLines, env.isDark);
}

ChatInnerOffsets NoticeRowCell::findAnchors() const
{
    // The anchor is the top of the card, whether the row is open or closed.
    return { { ChatRowParts::findAnchor(m_itemID), m_layout.chrome.top() } };
}

QString NoticeRowCell::accessibleText() const
{
    QStringList parts;
    if (!shownTitle().isEmpty())
        parts << shownTitle().shown();
    if (m_heading.estimatedTokensText)
        parts << *m_heading.estimatedTokensText;
    // A closed row speaks its summary and an open one its body; as the summary is empty while the
    // body shows, the first line is not spoken twice.
    if (!shownSummary().isEmpty())
        parts << shownSummary().shown();
    if (isBodyShown())
        parts << m_body.spokenText();
    return parts.join(QStringLiteral(", "));
}

} // namespace halvery

/*
 * Shows a run of tool calls as one foldable card and handles presses on it. entryChanged turns the
 * entry into header texts, flags and, when open, child lines; layOutContent measures these and
 * stores the rectangles in cell coordinates; painting, buttons and find anchors then read them.
 * The steps depend on that order, since layout needs the texts and painting needs the rectangles
 * and footer lines. Child lines are either notices in m_notices or tool rows in views(), and
 * m_children holds their common order.
 */
#include "ui/tools/ToolRunRowCell.h"

#include "net/Clock.h"
#include "store/prefs/AppPreferences.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Symbols.h"
#include "ui/tools/ToolRunRow.h"

#include <QtCore/QDateTime>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {
constexpr double kRunHeaderSpacing = 8;
constexpr double kRunSpinnerSide = 12;
} // namespace

// Shared description of the card, so that a height worked out without a cell uses the same input
// as layOutContent. A footer rules out the single-line form even when the run is closed.
ChatCardLayout::Input ToolRunRowCell::cardInput(double width, double lineHeight, bool isOpen,
    std::optional<double> summaryHeight, std::optional<double> footerHeight)
{
    ChatCardLayout::Input input;
    input.style = ChatCardLayout::Style::card;
    input.width = width;
    input.isExpanded = isOpen;
    input.isSingleLine = !isOpen && !footerHeight;
    input.headerHeight = lineHeight;
    input.contentHeight = summaryHeight.value_or(0);
    input.footerHeight = footerHeight;
    // Zero marks the children area as present while its height is not known yet; layOutContent
    // fills in the real height later. A closed run leaves the field unset.
    if (isOpen)
        input.childrenHeight = 0;
    return input;
}

double ToolRunRowCell::childrenHeight(const QList<double> &heights)
{
    double total = 0;
    for (const double h : heights)
        total += h;
    // Gaps lie only between children: heights 20, 30 and 10 give 60 + 2 * 4 = 68. The lower bound
    // of zero keeps an empty list from giving a negative height.
    return total + kChildSpacing * double(std::max<qsizetype>(0, heights.size() - 1));
}

double ToolRunRowCell::rowHeight(const ChatCardLayout::Input &input)
{
    // The padding counts twice, above and below the card. layOutContent reaches the same sum by
    // starting the card at kPadding and adding kPadding under it, so a change to one must be made
    // in the other.
    return ChatCardLayout::make(input).chrome.bottom() + 2 * kPadding;
}

ToolRunRowCell::ToolRunRowCell(QString reuseKind)
    : ToolViewsCell(std::move(reuseKind))
{
}

// Rebuilds the whole state from the entry. The views, the notices and m_children are cleared
// together because each Child holds indices into the other two lists.
void ToolRunRowCell::entryChanged()
{
    const ChatCellEnvironment &env = environment();
    clearViews();
    m_notices.clear();
    m_children.clear();
    m_font = ChatCellStyle::font(env, TextStyle::callout);
    const auto *row = entry().asRow();
    const QList<ChatItem> items = row ? row->model.items : QList<ChatItem> {};
    const std::optional<ChatRowContext> context = row ? std::optional(row->context) : std::nullopt;
    m_runID = row ? row->model.id : entry().id();
    m_isOpen = ChatRowExpansion::isExpanded(m_runID, sessionID(), context, env.store, localOpen(m_runID));
    const bool working = context && context->isWorking;
    // Hidden items are checked too, and an unset isError counts as no error. One failed call is
    // enough to give the whole header the error look.
    m_hasError = std::any_of(items.cbegin(), items.cend(),
        [](const ChatItem &item) { return item.tool && item.tool->isError.value_or(false); });
    // A missing result alone does not mean that a call runs: a call left without one in a session
    // that is no longer working must not keep the spinner turning.
    m_isRunning = working && std::any_of(items.cbegin(), items.cend(), [](const ChatItem &item) {
        return item.tool && !item.tool->result;
    });
    m_symbol = m_hasError ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("wrench.and.screwdriver");
    m_countText = ToolRunRow::countText(items);
    m_summary = ToolRunRow::summary(items);
    // Either the summary or the names are filled, never both. The names stay empty beside a
    // summary, which keeps them out of the header, and accessibilityLabel picks whichever is
    // there.
    m_names = m_summary ? MarkedText() : ToolRunRow::namesSummary(items, 2);
    // Starts from a fresh element so that the text and find matches of the previous entry do not
    // stay when this one has no summary.
    m_summaryText = ChatTextElement();
    if (m_summary) {
        const QColor color = m_hasError ? ChatCellStyle::color(env, PaletteColor::errorText)
                                        : ChatCellStyle::color(env, SystemColor::label);
        m_summaryText.setText(ChatCellStyle::plain(m_summary->shown(), m_font, color));
        m_summaryText.setMatches(env.findHighlight.textMatches(m_summary->shown(), ChatRowParts::findKey(m_runID)));
    }
    m_footer = row ? row->cost.footer : std::nullopt;

    // A closed run builds no child lines, so the loops over m_children and m_notices elsewhere do
    // nothing for it. Opening the run takes another pass through this method.
    if (!m_isOpen)
        return;
    for (const ToolLine &line : ChatRows::mergeIdentical(items)) {
        const ChatItem &first = line.items.first();
        QSet<QString> ids;
        for (const ChatItem &item : line.items)
            ids.insert(item.id);
        // A hidden line is narrowed to its own item, while a tool row keeps the ids of all the
        // calls merged into it, so that its repeats stay within its context.
        const std::optional<ChatRowContext> narrowed = context
            ? std::optional(context->narrowed(first.hidden ? QSet<QString> { first.id } : ids))
            : std::nullopt;
        if (first.hidden) {
            NoticeLine notice;
            notice.itemID = first.id;
            if (first.showsFullText.value_or(false))
                notice.heading = NoticeHeading::fullText(first.text);
            else
                notice.heading = NoticeHeading::of(first.text, first.isErrorNotice(), HiddenItemLabel::text(first));
            // A notice with nothing to unfold gets no chevron, no tap and no button. This flag
            // also decides the button numbering, which activateOwn relies on.
            notice.toggles = notice.heading.forcesOpen || !notice.heading.body.isEmpty();
            notice.isOpen = notice.toggles
                && ChatRowExpansion::isExpanded(first.id, sessionID(), narrowed, env.store, localOpen(first.id));
            // The body exists only for an open notice. Layout, painting and ownTexts test the
            // pointer for this reason.
            if (notice.isOpen) {
                notice.body = std::make_unique<ChatMarkdownElement>();
                ChatRowParts::setMarkdown(*notice.body, notice.heading.body, first.id, env);
            }
            // The index is taken before the notice is appended, so the current size is the
            // position it is about to get. The tool rows below do the same with views().
            m_children << Child { int(m_notices.size()), -1 };
            m_notices.push_back(std::move(notice));
            continue;
        }
        ToolRow toolRow;
        toolRow.item = first;
        // The first call stands for the line and the rest are its repeats: three identical calls
        // give one row with two repeats.
        toolRow.repeats = line.items.mid(1);
        toolRow.sessionIsWorking = working;
        toolRow.sessionID = sessionID();
        toolRow.isInFold = true;
        toolRow.context = narrowed;
        toolRow.store = env.store;
        applyLocalFlags(toolRow);
        m_children << Child { -1, int(views().size()) };
        addView().set(std::move(toolRow), env);
    }
}

double ToolRunRowCell::layOutContent(double width)
{
    const ChatCellEnvironment &env = environment();
    const QRectF band = columnBand(width);
    const QPointF origin(band.left(), kPadding);
    const QFontMetricsF metrics(m_font);
    // The line is never lower than the icon, and the font height is rounded up to a whole unit.
    const double lineHeight = std::max(ChatCard::kIconWidth, std::ceil(metrics.height()));

    const double contentWidth = ChatCardLayout::contentWidth(ChatCardLayout::Style::card, band.width());
    std::optional<double> summaryHeight;
    if (m_summary)
        summaryHeight = m_summaryText.layOut(contentWidth);
    std::optional<double> footerHeight;
    if (m_footer) {
        // The clock counts milliseconds and the footer takes seconds, hence the division below.
        // The system time stands in when the environment has no clock.
        const double now = env.clock ? env.clock->nowMs() : double(QDateTime::currentMSecsSinceEpoch());
        m_footerLines = ChatCardFooterText::lines(*m_footer,
            AppPreferences::shared()->defaults().boolValue(QStringLiteral("showTurnTokens"), true), now / 1000.0);
        footerHeight = ChatCardFooterText::height(m_footerLines);
    }
    ChatCardLayout::Input input = cardInput(band.width(), lineHeight, m_isOpen, summaryHeight, footerHeight);
    // The card is laid out twice. This first pass, with a children height of zero, only tells
    // where the children start; their heights are known after the loop, and the second pass gives
    // the final card.
    const ChatCardLayout probe = ChatCardLayout::make(input);
    double y = probe.children.top() + origin.y();
    const double left = probe.children.left() + origin.x();
    bool any = false;
    for (const Child &child : m_children) {
        if (any)
            y += kChildSpacing;
        any = true;
        if (child.view >= 0) {
            // The view returns its height, which moves y to the end of this child. The gap is
            // added before the next one, so none follows the last child.
            y += views()[size_t(child.view)]->layOut(QPointF(left, y), contentWidth, transient());
            continue;
        }
        NoticeLine &notice = m_notices[size_t(child.notice)];
        ChatCardLayout::Input line;
        line.style = ChatCardLayout::Style::foldLine;
        line.width = contentWidth;
        line.isExpanded = notice.isOpen;
        line.showsChevron = notice.toggles;
        line.hasTap = notice.toggles;
        line.headerHeight = lineHeight;
        if (notice.body)
            line.contentHeight = notice.body->layOut(ChatCardLayout::contentWidth(line.style, contentWidth));
        notice.layout = ChatCardLayout::make(line);
        // The line was laid out from its own zero point. Its frames are moved to their place in
        // the cell, and the body is placed after that because it takes its position from the moved
        // content frame.
        const QPointF at(left, y);
        notice.layout.headerRow.translate(at);
        notice.layout.chevronFrame.translate(at);
        notice.layout.header.translate(at);
        notice.layout.content.translate(at);
        if (notice.body)
            notice.body->moveTo(notice.layout.content.topLeft());
        notice.top = y;
        y += notice.layout.height;
    }
    // For children of 20 and 30 the height is 20 + 4 + 30 = 54. It is measured from the same start
    // that y had, so the origin cancels out.
    if (m_isOpen)
        input.childrenHeight = y - (probe.children.top() + origin.y());
    m_layout = ChatCardLayout::make(input);
    // The layout is relative to the card; buttons, painting and anchors need cell coordinates. The
    // summary and header positions below are read from these frames and so must come after this
    // step.
    for (QRectF *rect : { &m_layout.chrome, &m_layout.headerRow, &m_layout.chevronFrame, &m_layout.header,
             &m_layout.content, &m_layout.children, &m_layout.footer })
        rect->translate(origin);
    if (m_summary)
        m_summaryText.origin = m_layout.content.topLeft();

    const QRectF header = m_layout.header;
    const double cy = header.center().y();
    m_icon = QRectF(header.left(), cy - ChatCard::kIconWidth / 2, ChatCard::kIconWidth, ChatCard::kIconWidth);
    double x = m_icon.right() + kRunHeaderSpacing;
    const double countWidth = std::ceil(metrics.horizontalAdvance(m_countText));
    m_countRect = QRectF(x, header.top(), std::min(countWidth, std::max(0.0, header.right() - x)), header.height());
    x = m_countRect.right() + kRunHeaderSpacing;
    // Room for the spinner is set aside before the names get their width, so long names are cut
    // instead of pushing it out. With the header ending at 300 and names starting at 100, they get
    // at most 180, and the spinner then runs from 288 to 300.
    const double spinnerRoom = m_isRunning ? kRunSpinnerSide + kRunHeaderSpacing : 0;
    m_namesRect = QRectF();
    if (!m_names.isEmpty()) {
        const double w = std::min(
            std::ceil(metrics.horizontalAdvance(m_names.shown())), std::max(0.0, header.right() - spinnerRoom - x));
        m_namesRect = QRectF(x, header.top(), w, header.height());
        x = m_namesRect.right() + kRunHeaderSpacing;
    }
    m_spinner = m_isRunning ? QRectF(x, cy - kRunSpinnerSide / 2, kRunSpinnerSide, kRunSpinnerSide) : QRectF();
    return m_layout.chrome.bottom() + kPadding;
}

// Button 0 is the run's header; the toggling notices follow in list order. activateOwn counts in
// the same way, so the order and the filter must stay equal in both.
QList<ChatRowCell::Button> ToolRunRowCell::ownButtons() const
{
    QList<Button> out { Button { m_layout.headerRow,
        accessibilityLabel() + QStringLiteral(", ")
            + (m_isOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed")),
        ButtonHelpText::text(ButtonHelp::toolCallHeader), true, headerHint(m_isOpen) } };
    for (const NoticeLine &notice : m_notices) {
        if (notice.toggles)
            out << Button { notice.layout.headerRow,
                (notice.heading.title.isEmpty() ? notice.heading.summary() : notice.heading.title).shown(),
                ButtonHelpText::text(ButtonHelp::toolCallHeader), true };
    }
    return out;
}

bool ToolRunRowCell::activateOwn(int button)
{
    AppStore *store = environment().store;
    const bool local = sessionID().isEmpty() || !store;
    const auto *row = entry().asRow();
    const std::optional<ChatRowContext> context = row ? std::optional(row->context) : std::nullopt;
    QString id;
    if (button == 0) {
        id = m_runID;
    } else {
        int index = button - 1;
        for (const NoticeLine &notice : m_notices) {
            if (!notice.toggles)
                continue;
            // With three notices of which the first does not toggle, button 2 starts at index 1,
            // passes the second notice and stops at the third. An index past the end leaves the id
            // empty and nothing is toggled.
            if (index-- == 0) {
                id = notice.itemID;
                break;
            }
        }
    }
    if (id.isEmpty())
        return false;
    // The flag goes into toggle and is then stored back, so the cell's own open state follows what
    // toggle left in it. The return value is true only when there is no session id or no store.
    bool flag = localOpen(id);
    ChatRowExpansion::toggle(id, sessionID(), context, store, flag);
    setLocalOpen(id, flag);
    return local;
}

// The order here defines the element numbers of a selection: the summary first if there is one,
// then the texts of each open notice. paint must count in the same order.
QList<const ChatTextElement *> ToolRunRowCell::ownTexts() const
{
    QList<const ChatTextElement *> out;
    if (m_summary)
        out << &m_summaryText;
    for (const NoticeLine &notice : m_notices) {
        if (notice.body)
            out += notice.body->texts();
    }
    return out;
}

QString ToolRunRowCell::accessibilityLabel() const
{
    // Gives, for example, "3 tool calls: Read, Bash +1". The names are uncut here, while paint may
    // shorten them to their rectangle.
    return m_countText + QStringLiteral(": ") + m_summary.value_or(m_names).shown();
}

QStringList ToolRunRowCell::noticeIDs() const
{
    QStringList ids;
    for (const NoticeLine &notice : m_notices)
        ids << notice.itemID;
    return ids;
}

void ToolRunRowCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    const ChatCellEnvironment &env = environment();
    m_layout.paint(painter, env.isDark);
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QColor tone = m_hasError ? ChatCellStyle::color(env, PaletteColor::errorText) : secondary;
    const QColor muted = ChatCellStyle::color(env, PaletteColor::cardMutedText);
    const QFontMetricsF metrics(m_font);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    Symbols::paint(painter, m_icon, m_symbol, tone);
    painter.setFont(m_font);
    painter.setPen(tone);
    painter.drawText(m_countRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_countText);
    if (!m_namesRect.isNull()) {
        painter.setPen(muted);
        painter.drawText(m_namesRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
            metrics.elidedText(m_names.shown(), Qt::ElideRight, m_namesRect.width()));
    }
    if (!m_spinner.isNull()) {
        painter.setPen(QPen(secondary, 1.6, Qt::SolidLine, Qt::RoundCap));
        // One turn a second, in the sixteenths of a degree that Qt expects: 250 ms gives 90
        // degrees, or 1440. Qt counts angles counter-clockwise, so the negated start turns the
        // 270-degree arc clockwise.
        const int start = int(std::fmod(nowMs / 1000.0 * 360.0, 360.0) * 16);
        painter.drawArc(m_spinner.adjusted(1, 1, -1, -1), -start, 270 * 16);
    }
    painter.restore();
    int textIndex = 0;
    const auto selectionFor = [&](int index) {
        return index == selection.element ? std::pair { selection.start, selection.length } : std::pair { 0, 0 };
    };
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    // The index advances only when a summary is drawn, so that the first notice body starts at 0
    // or 1 just as in ownTexts.
    if (m_summary)
        m_summaryText.paint(painter, colors, selectionFor(textIndex++));
    for (const NoticeLine &notice : m_notices) {
        notice.layout.paint(painter, env.isDark);
        const QRectF h = notice.layout.header;
        const QRectF icon(
            h.left(), h.center().y() - ChatCard::kIconWidth / 2, ChatCard::kIconWidth, ChatCard::kIconWidth);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        Symbols::paint(painter, icon, QStringLiteral("eye.slash"), secondary);
        painter.setFont(m_font);
        double x = icon.right() + kRunHeaderSpacing;
        if (!notice.heading.title.isEmpty()) {
            const QString title
                = metrics.elidedText(notice.heading.title.shown(), Qt::ElideRight, std::max(0.0, h.right() - x));
            painter.setPen(secondary);
            painter.drawText(QRectF(x, h.top(), h.right() - x, h.height()), Qt::AlignLeft | Qt::AlignVCenter, title);
            x += metrics.horizontalAdvance(title) + kRunHeaderSpacing;
        }
        // The one-line preview shows only while the notice is closed, since the open body holds
        // the text, and only if more than 8 units are left after the title.
        if (!notice.isOpen && x < h.right() - 8) {
            painter.setPen(muted);
            painter.drawText(QRectF(x, h.top(), h.right() - x, h.height()), Qt::AlignLeft | Qt::AlignVCenter,
                metrics.elidedText(notice.heading.summary().shown(), Qt::ElideRight, h.right() - x));
        }
        painter.restore();
        if (notice.body) {
            ChatMarkdownElement::PaintState state;
            // The selected element is made relative to this body. If the summary is 0 and the
            // first body has texts 1 to 3, element 5 becomes 1 in the second body; in the first it
            // becomes 4, which is past its last text.
            state.selectedText = selection.element - textIndex;
            state.selectionStart = selection.start;
            state.selectionLength = selection.length;
            state.nowMs = nowMs;
            notice.body->paint(painter, colors, state);
            textIndex += int(notice.body->texts().size());
        }
    }
    paintViews(painter, nowMs, selection);
    if (m_footer)
        ChatCardFooterText::paint(painter, m_layout.footer, m_footerLines, env.isDark);
}

ChatInnerOffsets ToolRunRowCell::findAnchors() const
{
    // The run's own anchor is at the top of the card. Line anchors are added only for an open run,
    // because a closed one has no lines.
    ChatInnerOffsets anchors { { ChatRowParts::findAnchor(m_runID), m_layout.chrome.top() } };
    for (const NoticeLine &notice : m_notices)
        anchors.insert(ChatRowParts::findAnchor(notice.itemID), notice.top);
    for (const auto &view : views())
        anchors.insert(view->findAnchor(), view->top());
    return anchors;
}

QString ToolRunRowCell::accessibleText() const
{
    QString text = accessibilityLabel() + QStringLiteral(", ")
        + (m_isOpen ? QStringLiteral("expanded") : QStringLiteral("collapsed"));
    // An open run reads its calls as they show.
    if (m_isOpen) {
        for (const auto &view : views())
            text += u'\n' + view->accessibleText();
    }
    return text;
}

} // namespace halvery

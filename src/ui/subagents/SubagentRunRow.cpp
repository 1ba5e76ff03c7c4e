/*
 * Derives what a subagent card shows from the first item of its chat row, lays it out for a width
 * and paints it. entryChanged() computes what does not depend on the width: badge, title, colours,
 * the running line with its callbacks, and the summary. layOutContent() then measures these and
 * stores the rectangles, the shortened names and whether the times fit, which paint() and
 * buttons() read back, so it must run before them. Times and state are formed again at each paint.
 * Indexes are shared between methods: buttons() with activate(), texts() with the selection given
 * to paint().
 */
#include "ui/subagents/SubagentRunRow.h"

#include "net/socket/MessageSource.h"
#include "net/text/GraphemeCut.h"
#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/subagents/SubagentRunText.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/subagents/AgentBadge.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/bash/BashElement.h"

#include <QtCore/QPointer>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

namespace {
constexpr double kLineSpacing = 8;
constexpr double kBadgePadH = 6;
constexpr double kBadgePadV = 1;
constexpr double kHeaderGap = 2;
constexpr double kTitleMinWidth = 48; // what the title keeps before the badge is shortened
// What the badge keeps before the times are cut: the name's first letters and an ellipsis.
constexpr qsizetype kBadgeMinLetters = 3;
QString badgeStart(const QString &name)
{
    return GraphemeCut::cappedClusters(name, kBadgeMinLetters);
}
} // namespace

SubagentRunRow::SubagentRunRow(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

// The pointer leads into the row's own model, so the methods fetch it anew instead of keeping it
// in a field. It is null when the entry is not a row or has no items, and callers test for that.
const ChatItem *SubagentRunRow::item() const
{
    const auto *row = entry().asRow();
    if (!row || row->model.items.isEmpty())
        return nullptr;
    return &row->model.items.first();
}

QString SubagentRunRow::callID() const
{
    const ChatItem *it = item();
    if (!it)
        return {};
    return it->tool ? it->tool->useId : it->id;
}

void SubagentRunRow::openPanel()
{
    const ChatCellEnvironment &env = environment();
    if (sessionID().isEmpty() || !env.shell)
        return;
    env.shell->subagents().open(callID(), sessionID());
}

// m_isForegroundRunning, m_running and m_hasSummary are reset before their conditions are tested,
// so a cell given another item does not keep the earlier one's commands or summary.
void SubagentRunRow::entryChanged()
{
    const ChatCellEnvironment &env = environment();
    const ChatItem *it = item();
    m_hasRun = it && it->subagent;
    m_isActive = m_hasRun && isActive(it->subagent->state);
    m_isFailed = m_hasRun && it->subagent->state == SubagentState::failed;
    // The server's type and title, hidden characters as marks.
    m_badge = m_hasRun ? MarkedText::name(it->subagent->agentType).shown() : QString();
    // Without an item the entry's id stands in as title. A run's description comes before the
    // item's text, and an empty description counts as none.
    m_title = !it
        ? entry().id()
        : MarkedText::name((m_hasRun && !it->subagent->description.isEmpty()) ? it->subagent->description : it->text)
              .shown();
    m_symbol = ToolRow::symbolName(it && it->tool ? std::optional(it->tool->name) : std::nullopt, m_isFailed);
    m_titleColor = (m_hasRun && m_isActive) ? ChatCellStyle::color(env, SystemColor::label)
                                            : ChatCellStyle::color(env, SystemColor::secondaryLabel);
    m_titleText.setText(ChatCellStyle::plain(m_title, ChatCellStyle::font(env, TextStyle::callout), m_titleColor));
    if (it)
        m_titleText.setMatches(
            env.findHighlight.textMatches(m_title, QStringLiteral("c:") + it->id + QStringLiteral(":title")));

    // The running-call line: a foreground call of this session, or a run in the background.
    m_isForegroundRunning = false;
    bool movedTaskIsListed = false;
    const QString call = callID();
    // A call made inside another call is not looked up here, so its running line can only come
    // from the run's own isBackground flag.
    if (it && !it->parentToolUseId && !sessionID().isEmpty() && env.store) {
        SessionState &state = env.store->state(sessionID());
        m_isForegroundRunning = state.foregroundCallIDs().contains(call);
        if (const std::optional<SessionInfo> &info = state.info(); info && info->background) {
            for (const BackgroundTask &task : *info->background)
                movedTaskIsListed = movedTaskIsListed || task.toolUseId == call;
        }
    }
    const bool isBackground = m_hasRun && it->subagent->isBackground;
    m_showsRunningLine = m_hasRun && (m_isForegroundRunning || isBackground);
    m_running = RunningCallLine();
    if (m_showsRunningLine) {
        m_running.startedAt = it->subagent->startedAt;
        const bool readOnly = !env.store || env.store->isReadOnly();
        const QPointer<AppStore> store = env.store;
        const QString session = sessionID();
        // The stop and background commands are set only for a foreground call in a store that is
        // not read-only. The closures hold a QPointer and copies of the ids, since they can run
        // after the store is gone, and the stop command tests read-only again at the click because
        // that may have changed since.
        if (m_isForegroundRunning && !readOnly) {
            m_running.onStopTurn = [store, session] {
                if (store && !store->isReadOnly())
                    store->source().send(AppToServer { AppToServer::Interrupt { session } });
            };
            m_running.onBackground = [store, session, call] {
                if (store)
                    store->backgroundTask(session, call);
            };
        }
        m_running.backgroundState = m_isForegroundRunning && env.store ? env.store->backgroundButtonState(session, call)
                                                                       : BackgroundButtonState::hidden;
        m_running.isMoved = isBackground;
        m_running.movedTaskIsListed = isBackground && movedTaskIsListed;
        if (isBackground)
            m_running.onShowMoved = [this] { openPanel(); };
    }

    m_hasSummary = false;
    if (it) {
        if (const std::optional<QString> summary = SubagentRunText::summary(*it)) {
            ChatMarkdownTheme theme = ChatCellStyle::markdownTheme(env);
            if (m_isFailed)
                theme.colors.label = ChatCellStyle::color(env, PaletteColor::errorText);
            m_summary.setRendering(
                ChatMarkdownCache::shared().rendering(*summary, theme), {}, theme.colors, theme.baseSize());
            m_hasSummary = !m_summary.isEmpty();
        }
    }
}

QRectF SubagentRunRow::titleRect() const
{
    const double shown = m_titleText.text() && !m_titleText.text()->text().isEmpty() ? m_titleText.usedWidth() : 0;
    return QRectF(m_titleText.origin, QSizeF(shown, m_titleText.height()));
}

QString SubagentRunRow::trailingText(double nowMs) const
{
    return trailing(nowMs, m_showsTimes);
}

// Without withTimes the result is the state alone, the form a narrow row falls back to. Times T
// and state S join as "T · S"; a missing part leaves no separator, and a row without a run gives
// an empty text.
QString SubagentRunRow::trailing(double nowMs, bool withTimes) const
{
    const ChatItem *it = item();
    if (!m_hasRun || !it)
        return {};
    QStringList parts;
    if (const std::optional<QString> times = SubagentRunText::timesText(*it->subagent, nowMs, false);
        times && withTimes)
        parts << *times;
    const QString state = SubagentRunText::stateText(*it->subagent, nowMs);
    if (!state.isEmpty())
        parts << state;
    return parts.join(QStringLiteral(" · "));
}

double SubagentRunRow::layOutContent(double width)
{
    const ChatCellEnvironment &env = environment();
    const auto *row = entry().asRow();
    const bool hasFooter = row && row->cost.footer;
    const QRectF band = columnBand(width);
    const double headerWidth = ChatCardLayout::headerWidth(ChatCardLayout::Style::card, band.width());
    const QFont callout = ChatCellStyle::font(env, TextStyle::callout);
    const QFontMetricsF metrics(callout);
    const double line = std::ceil(metrics.height());

    // The running line under the first line.
    m_runningHeight = 0;
    if (m_showsRunningLine) {
        BashViewStyle style = BashViewStyle::current();
        style.isDark = env.isDark;
        style.typography = env.typography;
        m_runningHeight = m_running.layOut(std::max(1.0, headerWidth - kRunningLineIndent), style);
    }
    // The first line is at least 16 high. With a text line of 17 and a running line of 20 the
    // header is 17 + 2 + 20 = 39; without the running line it is 17.
    const double headerHeight = std::max(line, 16.0) + (m_showsRunningLine ? kHeaderGap + m_runningHeight : 0);
    double contentHeight = 0;
    if (m_hasSummary)
        contentHeight = m_summary.layOut(ChatCardLayout::contentWidth(ChatCardLayout::Style::card, band.width()));

    ChatCardLayout::Input input;
    input.style = ChatCardLayout::Style::card;
    input.width = band.width();
    input.isSingleLine = !hasFooter;
    input.showsChevron = false;
    input.hasTap = true;
    input.headerHeight = headerHeight;
    input.contentHeight = contentHeight;
    m_layout = ChatCardLayout::make(input);
    const QPointF shift(band.left(), kPadding);
    m_layout.chrome.translate(shift);
    m_layout.headerRow.translate(shift);
    m_layout.header.translate(shift);
    m_layout.content.translate(shift);

    // The first line: icon, badge, title, trailing text, open icon.
    const QRectF header = m_layout.header;
    // cy is the middle of the first line, not of the whole header, so a running line below does
    // not pull the icons and texts down.
    const double cy = header.top() + std::max(line, 16.0) / 2;
    double x = header.left();
    m_icon = QRectF(x, cy - ChatCard::kIconWidth / 2, ChatCard::kIconWidth, ChatCard::kIconWidth);
    x = m_icon.right() + kLineSpacing;
    // The line is filled from both ends: the open icon is pinned to the right edge, the trailing
    // text goes left of it, and badge and title share what remains.
    m_openIcon = QRectF(header.right() - 12, cy - 6, 12, 12);
    // The trailing text takes the width of its widest form at this moment, up
    // to what the line has beside the icons and the start of the agent's name:
    // the name gives way last.
    const QFont badgeFont = ChatCellStyle::font(env, TextStyle::caption, FontWeight::medium);
    double badgeFloor = 0;
    if (m_hasRun && !m_badge.isEmpty()) {
        const double whole = AgentBadge::size(badgeFont, m_badge, kBadgePadH, kBadgePadV).width();
        const double start = AgentBadge::size(badgeFont, badgeStart(m_badge), kBadgePadH, kBadgePadV).width();
        badgeFloor = std::min(whole, start) + kLineSpacing;
    }
    const double trailingRoom = std::max(0.0, m_openIcon.left() - kLineSpacing - x - badgeFloor);
    const auto widthOf = [&](bool withTimes) {
        // The extra digit leaves slack for a time that gains a digit between two layouts, as from
        // 9 to 10, while paint() forms the text anew.
        return std::ceil(metrics.horizontalAdvance(trailing(nowMs(), withTimes) + QStringLiteral("0")));
    };
    // Short of room, the times go first and the state stays (it reads whole);
    // without a state the times stay, cut.
    m_showsTimes = !m_hasRun || widthOf(true) <= trailingRoom || trailing(nowMs(), false).isEmpty();
    // With a room of 60, times and state measuring 90 and the state alone 40, the times are
    // dropped and the width is 40. With no state, the times stay and are held to 60, and paint()
    // cuts them. m_showsTimes is kept so that trailingText() forms the same text that was measured
    // here.
    const double trailingWidth = m_hasRun ? std::min(trailingRoom, widthOf(m_showsTimes)) : 0;
    m_trailing = QRectF(m_openIcon.left() - kLineSpacing - trailingWidth, cy - line / 2, trailingWidth, line);
    // The badge has what is left before the times, sharing it with the title
    // when both cannot be whole: its name is shortened, or left out when not
    // even its first letter fits.
    m_badgeRect = QRectF();
    m_shownBadge.clear();
    if (m_hasRun && !m_badge.isEmpty()) {
        // A room of 200 gives the badge at most max(200 - 8 - 48, 100) = 144, a room of 100 gives
        // max(44, 50) = 50, and a room below 96 goes to it whole. A badge 60 wide thus stays whole
        // in the first case and is shortened in the second, to a text of at most 50 - 12 = 38.
        const double room = m_trailing.left() - kLineSpacing - x;
        const QSizeF natural = AgentBadge::size(badgeFont, m_badge, kBadgePadH, kBadgePadV);
        // With no room for a title worth reading, the badge takes it all.
        const double share
            = room >= 2 * kTitleMinWidth ? std::max(room - kLineSpacing - kTitleMinWidth, room / 2) : room;
        const double width = std::min(natural.width(), share);
        const QFontMetricsF badgeMetrics(badgeFont);
        const QString shown = width >= natural.width()
            ? m_badge
            : badgeMetrics.elidedText(m_badge, Qt::ElideRight, width - 2 * kBadgePadH);
        // The shortened text is measured again so that the badge closes tightly around it and the
        // title starts right after. When the badge is left out, x does not move and the title
        // starts in its place.
        if (!shown.isEmpty() && shown != QStringLiteral("\u2026")) {
            const QSizeF badge = AgentBadge::size(badgeFont, shown, kBadgePadH, kBadgePadV);
            m_badgeRect = QRectF(QPointF(x, cy - badge.height() / 2), badge);
            m_shownBadge = shown;
            x = m_badgeRect.right() + kLineSpacing;
        }
    }
    const double titleWidth = std::max(1.0, m_trailing.left() - kLineSpacing - x);
    // Too short for a letter and the ellipsis, the title is left out.
    QString elided = metrics.elidedText(m_title, m_hasRun ? Qt::ElideRight : Qt::ElideMiddle, titleWidth);
    if (elided == QStringLiteral("\u2026"))
        elided.clear();
    // m_title itself stays whole, so a later, wider layout can bring the full title back.
    if (!m_titleText.text() || elided != m_titleText.text()->text())
        m_titleText.setText(ChatCellStyle::plain(elided, callout, m_titleColor));
    m_titleText.layOut(titleWidth);
    m_titleText.origin = QPointF(x, cy - m_titleText.height() / 2);
    // This is the header's top plus the first line plus the gap, the same sum as in headerHeight:
    // with a top of 20 and a line of 17, cy is 28.5 and the running line starts at 28.5 + 8.5 + 2
    // = 39.
    m_runningOrigin = QPointF(header.left() + kRunningLineIndent, cy + std::max(line, 16.0) / 2 + kHeaderGap);
    m_running.place(m_runningOrigin);
    if (m_hasSummary)
        m_summary.moveTo(m_layout.content.topLeft());
    return m_layout.height + 2 * kPadding;
}

void SubagentRunRow::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    const ChatCellEnvironment &env = environment();
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    painter.save();
    m_layout.paint(painter, env.isDark);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor secondary = ChatCellStyle::color(env, SystemColor::secondaryLabel);
    const QColor red = ChatCellStyle::color(env, PaletteColor::red);
    Symbols::paint(
        painter, m_icon, Symbols::has(m_symbol) ? m_symbol : QStringLiteral("wrench"), m_isFailed ? red : secondary);
    if (m_hasRun)
        AgentBadge::paint(painter, m_badgeRect, m_shownBadge,
            ChatCellStyle::font(env, TextStyle::caption, FontWeight::medium),
            ChatCellStyle::color(env, PaletteColor::disclosureBorder), ChatCellStyle::color(env, SystemColor::label));
    m_titleText.paint(
        painter, colors, selection.element == 0 ? std::pair { selection.start, selection.length } : std::pair { 0, 0 });
    if (m_hasRun) {
        painter.setFont(ChatCellStyle::font(env, TextStyle::callout));
        painter.setPen(m_isActive ? ChatCellStyle::color(env, SystemColor::label)
                : m_isFailed      ? ChatCellStyle::color(env, PaletteColor::errorText)
                                  : secondary);
        // The width was fixed at layout but the text is made from nowMs, so it may have outgrown
        // its rectangle and is cut to fit.
        const QString trailing
            = QFontMetricsF(painter.font()).elidedText(trailingText(nowMs), Qt::ElideRight, m_trailing.width());
        painter.drawText(m_trailing, Qt::AlignRight | Qt::AlignVCenter, trailing);
    }
    Symbols::paint(painter, m_openIcon, QStringLiteral("arrow.up.forward.square"), secondary);
    if (m_showsRunningLine)
        m_running.paint(painter, m_runningOrigin, nowMs);
    if (m_hasSummary) {
        ChatMarkdownElement::PaintState state;
        // Element 0 is the title, so element n is the summary's text n - 1: 3 means summary text
        // 2, in the order texts() lists them.
        if (selection.element > 0) {
            state.selectedText = selection.element - 1;
            state.selectionStart = selection.start;
            state.selectionLength = selection.length;
        }
        m_summary.paint(painter, colors, state);
    }
    painter.restore();
}

QList<ChatRowCell::Button> SubagentRunRow::buttons() const
{
    const ChatItem *it = item();
    QList<Button> out;
    // The first line opens the run; the running line's commands follow.
    QRectF first = m_layout.headerRow;
    // The header row also covers the running line, so the opening button is cut back to the first
    // line; otherwise it would overlap the running line's commands.
    if (m_showsRunningLine)
        first.setBottom(m_runningOrigin.y() - kHeaderGap);
    out << Button { first, it ? SubagentRunText::accessibilityLabel(*it).shown() : m_title,
        ButtonHelpText::help(ButtonHelp::subagentRun), !sessionID().isEmpty(),
        QStringLiteral("Opens the subagent's steps"), QStringLiteral("chat.subagent") };
    if (m_showsRunningLine) {
        for (const BashElement::Button &b : m_running.buttons())
            out << Button { b.rect, b.name, b.help, bool(b.action) };
    }
    return out;
}

void SubagentRunRow::activate(int button)
{
    if (button == 0) {
        openPanel();
        return;
    }
    // Button 1 is running command 0. The list is a copy, so the action being run lives on even if
    // it leads to m_running being rebuilt.
    const QList<BashElement::Button> running = m_running.buttons();
    const int index = button - 1;
    if (index >= 0 && index < running.size() && running[index].action)
        running[index].action();
}

QList<const ChatTextElement *> SubagentRunRow::texts() const
{
    QList<const ChatTextElement *> out { &m_titleText };
    if (m_hasSummary)
        out << m_summary.texts();
    return out;
}

ChatInnerOffsets SubagentRunRow::findAnchors() const
{
    ChatInnerOffsets anchors;
    if (const ChatItem *it = item())
        anchors.insert(QStringLiteral("find-c:") + it->id, m_layout.headerRow.top());
    return anchors;
}

bool SubagentRunRow::animates() const
{
    return (m_hasRun && m_isActive) || (m_showsRunningLine && (m_running.ticks() || m_running.animates()));
}

QString SubagentRunRow::accessibleText() const
{
    const ChatItem *it = item();
    const QString label = it ? SubagentRunText::accessibilityLabel(*it).shown() : m_title;
    // Times are asked for even when a narrow row has dropped them, so the spoken text does not
    // depend on the width.
    const QString value = trailing(nowMs(), true);
    return value.isEmpty() ? label : label + QStringLiteral(", ") + value;
}

} // namespace halvery

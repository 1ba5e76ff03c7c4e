/*
 * Turns a step that holds a nested run into a header row that acts as one button. entryChanged()
 * reduces the step to strings and a tone, layOutContent() breaks the title and places the parts
 * for a given width, and painting, find rectangles and the button read those results. Content must
 * therefore be set before layout, and layout done before painting. Opening a run and going back
 * are passed to the shell's subagent panel model, and do nothing without a shell.
 */
#include "ui/subagents/NestedRunRow.h"

#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "store/subagents/SubagentRunText.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/FocusRing.h"
#include "ui/subagents/AgentBadge.h"
#include "ui/subagents/SubagentRunSteps.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <cmath>

namespace halvery {

namespace {

QString costText(double usd)
{
    // Below half a cent two decimals would print $0.00, so 0.004 becomes <$0.01 while 0.006 prints
    // $0.01. Zero would land here too, which is why entryChanged() asks for a cost above zero
    // first.
    if (usd < 0.005)
        return QStringLiteral("<$0.01");
    return QString::asprintf("$%.2f", usd);
}

// The title on at most two lines, the second cut at its end; `starts` takes
// where each line begins in the title.
QStringList titleLines(const QString &text, const QFont &font, double width, QList<int> &starts)
{
    QStringList out;
    starts.clear();
    const QFontMetricsF metrics(font);
    // Stored lines are trimmed, so each recorded start skips the same leading blanks. Without
    // this, find matches would be drawn shifted by the blanks dropped.
    const auto leadingBlanks = [&text](int from) {
        int at = from;
        while (at < text.size() && text.at(at).isSpace())
            ++at;
        return at;
    };
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1.0, width));
        starts << leadingBlanks(line.textStart());
        // The second line elides the whole remainder of the title, not just the part laid out on
        // it, so that leftover text shows as an ellipsis. The loop ends here, which caps the
        // result at two lines.
        if (out.size() == 1) {
            out << metrics.elidedText(
                text.mid(line.textStart()).simplified(), Qt::ElideRight, int(std::max(1.0, width)));
            break;
        }
        out << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    // Keeps both lists at one entry or more, so the title rectangle is at least one line tall.
    if (out.isEmpty()) {
        out << QString();
        starts << 0;
    }
    return out;
}

} // namespace

NestedRunRow::NestedRunRow(QString reuseKind)
    : SubagentStepRow(std::move(reuseKind))
{
}

void NestedRunRow::entryChanged()
{
    const ChatItem &child = m_step.item;
    // A step without a run falls back to its own text. Both paths assign the badge, title, status
    // and tone, so nothing of the row's previous step stays behind.
    if (!child.subagent) {
        m_badge.clear();
        m_title = MarkedText::name(child.text).shown();
        m_status.clear();
        m_tone = 2;
        return;
    }
    const SubagentRun &run = *child.subagent;
    m_badge = MarkedText::name(run.agentType).shown();
    m_title = MarkedText::name(run.description.isEmpty() ? child.text : run.description).shown();
    // Read once, so the times and the state text describe the same instant.
    const double now = nowMs();
    QStringList parts;
    if (const std::optional<QString> times = SubagentRunText::timesText(run, now, false))
        parts << *times;
    const QString state = SubagentRunText::stateText(run, now);
    if (!state.isEmpty())
        parts << state;
    if (run.totalUsd && *run.totalUsd > 0)
        parts << costText(*run.totalUsd);
    m_status = parts.join(QStringLiteral(" · "));
    // Active runs take the primary tone and failed ones the error tone; every other state is
    // secondary.
    m_tone = isActive(run.state) ? 0 : run.state == SubagentState::failed ? 1 : 2;
}

double NestedRunRow::layOutContent(double width)
{
    const ChatCellEnvironment &env = environment();
    const QFont badgeFont = ChatCellStyle::font(env, TextStyle::caption, FontWeight::medium);
    const QFont font = ChatCellStyle::font(env, TextStyle::callout);
    const QFontMetricsF metrics(font);
    const double line = std::ceil(metrics.height());
    m_badgeRect = m_badge.isEmpty()
        ? QRectF()
        : QRectF(QPointF(2, 0), AgentBadge::size(badgeFont, m_badge, kBadgePadH, kBadgePadV));
    const double statusWidth = std::ceil(metrics.horizontalAdvance(m_status));
    m_statusRect = QRectF(width - 2 - statusWidth, 0, statusWidth, line);
    const double titleLeft = m_badgeRect.isNull() ? 2 : m_badgeRect.right() + kSpacing;
    // The status keeps its full width and the title takes what is left, though never under 20. At
    // width 300 with a 60-wide badge and an 80-wide status, the status starts at 218 and the title
    // at 70, leaving 218 - 8 - 70 = 140.
    const double titleWidth = std::max(20.0, m_statusRect.left() - kSpacing - titleLeft);
    m_titleLines = titleLines(m_title, font, titleWidth, m_titleStarts);
    m_titleRect = QRectF(titleLeft, 0, titleWidth, double(m_titleLines.size()) * line);
    // The tallest part sets the height, with 6 points added. A badge of 20 and two title lines of
    // 17 give 34 + 6 = 40, so the badge moves to top 10 and the title to 3.
    const double height = std::max({ m_badgeRect.height(), m_titleRect.height(), line }) + 6;
    const double mid = height / 2;
    // Moving changes only the position, so a null badge rectangle stays null and paintRanges()
    // still skips it.
    m_badgeRect.moveTop(std::round(mid - m_badgeRect.height() / 2));
    m_titleRect.moveTop(std::round(mid - m_titleRect.height() / 2));
    m_statusRect.moveTop(std::round(mid - m_statusRect.height() / 2));
    m_frame = QRectF(0, 0, width, height);
    return height;
}

QList<std::pair<QRectF, bool>> NestedRunRow::titleMatchRects() const
{
    const ChatCellEnvironment &env = environment();
    QList<std::pair<QRectF, bool>> out;
    // Match locations count characters of the whole m_title, so the loops below convert them to
    // positions in each drawn line. A match across the line break yields a rectangle on both
    // lines, and the part behind the ellipsis yields none.
    const QList<FindTextMatch> matches
        = env.findHighlight.textMatches(m_title, QStringLiteral("c:") + m_step.item.id + QStringLiteral(":title"));
    if (matches.isEmpty())
        return out;
    const QFontMetricsF metrics(ChatCellStyle::font(env, TextStyle::callout));
    const double lineHeight = std::ceil(metrics.height());
    for (qsizetype i = 0; i < m_titleLines.size() && i < m_titleStarts.size(); ++i) {
        const QString &line = m_titleLines.at(i);
        // A cut line shows its characters up to the ellipsis.
        const int shown
            = int(line.endsWith(QChar(0x2026)) && i == m_titleLines.size() - 1 ? line.size() - 1 : line.size());
        const int start = m_titleStarts.at(i);
        for (const FindTextMatch &match : matches) {
            // Clips the match to this line. For a match at 18 of length 6 and a line starting at
            // 20 with 15 characters shown, from is 0 and to is min(24, 35) - 20 = 4. A match
            // outside the line gives to <= from and is skipped.
            const int from = std::max(match.location, start) - start;
            const int to = std::min(match.location + match.length, start + shown) - start;
            if (to <= from)
                continue;
            const double left = m_titleRect.left() + metrics.horizontalAdvance(line.left(from));
            const double right = m_titleRect.left() + metrics.horizontalAdvance(line.left(to));
            out.append({ QRectF(left, m_titleRect.top() + double(i) * lineHeight, right - left, lineHeight),
                match.isCurrent });
        }
    }
    return out;
}

void NestedRunRow::paintRanges(QPainter &painter, double, const Ranges &) const
{
    const ChatCellEnvironment &env = environment();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor label = ChatCellStyle::color(env, SystemColor::label);
    if (!m_badgeRect.isNull())
        AgentBadge::paint(painter, m_badgeRect, m_badge,
            ChatCellStyle::font(env, TextStyle::caption, FontWeight::medium),
            ChatCellStyle::color(env, PaletteColor::disclosureBorder), label);
    const QFont font = ChatCellStyle::font(env, TextStyle::callout);
    painter.setFont(font);
    painter.setPen(label);
    const QFontMetricsF metrics(font);
    // The find matches of the title under the text; the current one's
    // characters in the current match's own ink, as the chat draws them.
    const QList<std::pair<QRectF, bool>> matches = titleMatchRects();
    for (const auto &[rect, isCurrent] : matches)
        painter.fillRect(
            rect, ChatCellStyle::color(env, isCurrent ? PaletteColor::findCurrentMatch : PaletteColor::findMatch));
    // Lines advance by the same rounded-up height that titleMatchRects() uses; if the two
    // differed, highlights would drift off the second line.
    const auto drawTitle = [&] {
        double y = m_titleRect.top() + metrics.ascent();
        for (const QString &line : m_titleLines) {
            painter.drawText(QPointF(m_titleRect.left(), y), line);
            y += std::ceil(metrics.height());
        }
    };
    drawTitle();
    for (const auto &[rect, isCurrent] : matches) {
        if (!isCurrent)
            continue;
        painter.save();
        // The whole title is drawn again through this clip, so only the current match's characters
        // change ink. Filling first covers the earlier label-coloured text, whose smoothed edges
        // would otherwise show around the new letters.
        painter.setClipRect(rect, Qt::IntersectClip);
        painter.fillRect(rect, ChatCellStyle::color(env, PaletteColor::findCurrentMatch));
        painter.setPen(ChatCellStyle::color(env, PaletteColor::findCurrentMatchText));
        drawTitle();
        painter.restore();
    }
    painter.setPen(m_tone == 0 ? label
            : m_tone == 1      ? ChatCellStyle::color(env, PaletteColor::errorText)
                               : ChatCellStyle::color(env, SystemColor::secondaryLabel));
    painter.drawText(m_statusRect, Qt::AlignRight | Qt::AlignVCenter, m_status);
    if (focusedButton == 0)
        paintKeyboardFocusRing(painter, m_frame.adjusted(1, 1, -1, -1), ChatRowParts::accent(env), kRingRadius);
    painter.restore();
}

QList<ChatRowCell::Button> NestedRunRow::buttons() const
{
    // The button's area is the frame from the last layout, so the whole row responds.
    return { Button { m_frame, SubagentRunText::accessibilityLabel(m_step.item).shown(),
        ButtonHelpText::help(ButtonHelp::subagentRun), true } };
}

void NestedRunRow::activate(int button)
{
    if (button == 0)
        open();
}

void NestedRunRow::open()
{
    if (ShellState *shell = environment().shell)
        shell->subagents().openNested(SubagentRunSteps::callID(m_step.item));
}

void NestedRunRow::back()
{
    if (ShellState *shell = environment().shell)
        shell->subagents().back();
}

QString NestedRunRow::accessibleText() const
{
    return SubagentRunText::accessibilityLabel(m_step.item).shown();
}

} // namespace halvery

/*
 * Paints one expanded Bash call as a card in the chat list, with a header band, subcommands,
 * output and a cost footer. entryChanged() reads the row into m_content and builds the actions and
 * footer texts; layOutContent() turns m_content into frames and text elements; hit tests,
 * scrolling and painting then read that layout. controls() is the single source of what can be
 * pressed, so a button index means the same in hitTest(), activate() and paint(). The actions hold
 * guarded pointers and copied values, which lets them outlive the row they were made for.
 */
#include "ui/tools/bash/BashToolCell.h"

#include "store/app/AppStore.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "ui/chat/TurnCostCaption.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/Symbols.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/ToolResultText.h"
#include "ui/tools/ToolRow.h"
#include "ui/tools/bash/BashCommandText.h"

#include <QtCore/QDateTime>
#include <QtCore/QTimeZone>
#include <QtGui/QClipboard>
#include <QtGui/QCursor>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>

#include <atomic>
#include <cmath>

namespace halvery {

namespace {

// Counts over all cells how often a coloured output text was really built, so that skipped
// rebuilds can be observed through outputTextBuilds().
std::atomic<quint64> g_outputBuilds { 0 };

// Returns a reference to one shared presenter, so setMenuPresenter() replaces it for all cells at
// once by assigning to it.
BashToolCell::MenuPresenter &menuPresenter()
{
    static BashToolCell::MenuPresenter presenter = [](const QList<CopyMenuItem> &items, bool isDark) {
        auto *menu = new QMenu;
        // popup() returns while the menu is still open and the menu has no parent, so it has to
        // delete itself when it closes.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->setObjectName(QStringLiteral("chat.bash.menu"));
        CopyMenus::populate(*menu, items, isDark);
        menu->popup(QCursor::pos());
    };
    return presenter;
}

QString findKey(const QString &itemID)
{
    return QStringLiteral("find-c:") + itemID;
}

QString cutText(qint64 at)
{
    return QStringLiteral("Cut at ") + ToolResultText::groupedDigits(at) + QStringLiteral(" characters");
}

QColor cellFaded(QColor color, double factor)
{
    // Scales the colour's own alpha instead of setting it: an alpha of 0.5 with a factor of 0.7
    // becomes 0.35.
    color.setAlphaF(float(color.alphaF() * factor));
    return color;
}

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

void drawLine(QPainter &painter, const QRectF &rect, const QString &text, const QFont &font, const QColor &color,
    Qt::Alignment alignment = Qt::AlignLeft)
{
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(alignment | Qt::AlignVCenter | Qt::TextSingleLine),
        QFontMetricsF(font).elidedText(text, Qt::ElideRight, rect.width()));
}

} // namespace

BashToolCell::BashToolCell(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
    , m_header(nullptr, false)
{
}

void BashToolCell::setMenuPresenter(MenuPresenter presenter)
{
    menuPresenter() = std::move(presenter);
}

quint64 BashToolCell::outputTextBuilds()
{
    return g_outputBuilds.load();
}

const ChatItem *BashToolCell::item() const
{
    const auto *row = entry().asRow();
    // Only a row with exactly one item counts, and the item must carry a tool call. The pointer
    // returned below leads into the entry, so it must not be kept once the entry changes;
    // entryChanged() copies the item for its actions.
    if (!row || row->model.kind != ChatRowModel::Kind::item || row->model.items.size() != 1)
        return nullptr;
    const ChatItem &it = row->model.items.first();
    return it.tool ? &it : nullptr;
}

std::optional<BashToolCellLayout::Content> BashToolCell::content() const
{
    const ChatItem *it = item();
    if (!it)
        return std::nullopt;
    const auto *row = entry().asRow();
    const ToolCall &call = *it->tool;
    BashToolCellLayout::Content c;
    c.command = BashToolText::command(call.input, it->text);
    c.result = call.result;
    // A call that has not said whether it failed is shown as not failed.
    c.isError = call.isError.value_or(false);
    c.inputCutAt = call.inputCutAt;
    c.resultCutAt = call.resultCutAt;
    // Whether all lines are shown is looked up in the row's context by item id, not kept in the
    // cell, so a cell reused for another call does not carry it over.
    c.showsAllLines = row->context.fullResultIDs.contains(it->id);
    c.footer = row->cost.footer;
    c.hasFooter = false;
    if (AppStore *store = environment().store)
        c.sessionFolder = store->sessionSync(sessionID()).folder;
    c.showsOpenOutput = it->script && !BashToolText::isMovedToBackground(*it);
    return c;
}

void BashToolCell::reused()
{
    // The scroll position belongs to the call shown before; the next one starts at its first line.
    m_outputOffset = 0;
}

void BashToolCell::entryChanged()
{
    const ChatItem *it = item();
    if (!it)
        return; // not a Bash row: keep what was shown
    m_content = content();
    // The actions below run later, perhaps when the entry is gone, so they capture this copy and
    // not the pointer.
    const ChatItem copy = *it;
    const QString session = sessionID();
    AppStore *store = environment().store;
    ShellState *shell = environment().shell;
    // Cleared first, so that without a store no action is left over from the row before.
    // controls() leaves out each control whose action is empty.
    m_actions = {};
    if (store) {
        const QPointer<AppStore> guard(store);
        // The flag passed is always false: this cell draws the expanded call, so a press on its
        // header can only collapse it.
        m_actions.toggle = [guard, session, id = copy.id] {
            if (guard)
                guard->state(session).setChatItemExpanded(id, false);
        };
        m_actions.setFullResult = [guard, session, id = copy.id](bool shown) {
            if (guard)
                guard->state(session).setFullResultShown(id, shown);
        };
        m_actions.copy = [guard, session, copy](ToolCallCopy::Kind kind) -> QString {
            if (!guard)
                return {};
            // The session is looked up when the text is asked for, so chat and title are those of
            // that moment, while the call itself is the one copied above. If the session has no
            // info yet, the title is empty and the captured id is used.
            SessionState &state = guard->state(session);
            const std::optional<SessionInfo> &info = state.info();
            return ToolCallCopy::text(kind, copy, state.runChat(), info ? info->title : QString(),
                info ? info->id : session, QTimeZone::systemTimeZone());
        };
        // The output opens in the run panel: offered only where the app mounts one.
        if (copy.script && shell && ShellViewFactories::shared().runPanel) {
            const QPointer<ShellState> shellGuard(shell);
            m_actions.openScript = [shellGuard, session, task = copy.script->taskId] {
                if (!shellGuard)
                    return;
                shellGuard->subagents().setSessionID(session);
                // The run's id is the task id with a prefix: task "t7" opens "script:t7".
                shellGuard->subagents().setOpenRunID(QStringLiteral("script:") + task);
            };
        }
    }
    // item() returned a value, so the tool call is known to be present.
    m_isError = copy.tool->isError.value_or(false);

    // The footer's texts; the time is relative to today and set again on each layout.
    m_footerText.clear();
    m_footerHelp.clear();
    // Without a cost both footer strings stay empty, and hovering the footer line shows no help.
    if (m_content && m_content->footer && m_content->footer->cost) {
        const ChatCardFooter &footer = *m_content->footer;
        const bool showsTokens = AppPreferences::shared()->defaults().boolValue(QStringLiteral("showTurnTokens"), true);
        const QStringList parts = TurnCostCaption::boxedParts(*footer.cost, showsTokens);
        // The same parts appear twice: three spaces apart on the card, and separated by commas on
        // a line of the help text.
        m_footerText = parts.join(QStringLiteral("   "));
        QStringList help { TurnCostCaption::boxedHelp(*footer.cost, footer.isTurnTotal) };
        if (!parts.isEmpty())
            help << parts.join(QStringLiteral(", "));
        if (footer.turnTotal)
            help << QStringLiteral("Turn total: ") + TurnCostCaption::dollarText(footer.turnTotal->totalUsd);
        m_footerHelp = help.join(u'\n');
    }
}

void BashToolCell::applyOutputText(const BashToolCellLayout &layout)
{
    const ChatCellEnvironment &env = environment();
    // Font and theme both change the built text, so both are in the key. The accent is not,
    // because the paint below uses only the two label colours.
    const QString key = BashToolCellFonts::key(layout.fonts.code) + (env.isDark ? u'D' : u'L');
    // The last test covers the first call, when an empty output could equal the empty remembered
    // text although nothing was set yet.
    if (layout.output.visibleText == m_appliedOutputText && key == m_appliedOutputKey && m_output.text())
        return;
    m_appliedOutputText = layout.output.visibleText;
    m_appliedOutputKey = key;
    ++g_outputBuilds;
    const BashToolText::AnsiPaint paint { layout.fonts.code, ChatCellStyle::color(env, SystemColor::secondaryLabel),
        ChatCellStyle::color(env, SystemColor::label) };
    m_output.setText(makeShared(BashToolText::ansiAttributed(layout.output.visibleText, paint)));
}

double BashToolCell::layOutContent(double width)
{
    // With nothing to lay out or no usable width, the last height stays in force, or 1 before the
    // first layout, so the row does not collapse to nothing.
    if (!m_content || width <= 1)
        return m_layout ? m_layout->rowHeight : 1;
    const ChatCellEnvironment &env = environment();
    const BashToolCellFonts fonts = BashToolCellFonts::make(env.bodySize(), env.typography.codeFamily);
    // The frames are rebuilt from m_content on each call; references into the earlier layout are
    // invalid from here on.
    m_layout.emplace(*m_content, width, env.bodySize(), fonts);
    const BashToolCellLayout &l = *m_layout;
    const BashTextColors colors = BashTextColors::make(env.isDark, env.accent);

    // Header: one line, cut at the tail to the title's width.
    m_header.setText(makeShared(BashCommandText::elided(
        BashCommandText::header(l.headerLine, m_isError, fonts.header, colors), fonts.header, l.titleFrame.width())));
    m_header.layOut(std::max(1.0, l.titleFrame.width()));
    // Centres the line in its frame: a header 16 high in a frame of 20 starts 2 below the frame's
    // top.
    m_header.origin
        = QPointF(l.titleFrame.left(), l.titleFrame.top() + (l.titleFrame.height() - m_header.height()) / 2);

    if (l.commandTextFrame) {
        m_commands.setText(makeShared(BashCommandText::commandBlock(
            l.subCommands, fonts.code, cellFaded(colors.accent, 0.7), l.commandHeadIndent, colors)));
        m_commands.layOut(l.commandTextFrame->width());
        m_commands.origin = l.commandTextFrame->topLeft();
    }

    if (l.outputTextFrame) {
        // The order matters: the text must be set and laid out before its height is known, and the
        // height limits the scroll offset.
        applyOutputText(l);
        m_output.layOut(l.outputTextFrame->width());
        if (!l.output.isCapped)
            m_outputOffset = 0;
        const double largest = std::max(0.0, m_output.height() - l.outputTextFrame->height());
        // A wider cell or a shorter output can leave the old offset past the end. Text 300 high in
        // a box of 200 can scroll by 100, so an offset of 140 is pulled back to 100.
        m_outputOffset = std::clamp(m_outputOffset, 0.0, largest);
        // Scrolling moves the whole text up behind its frame, and paint() clips what sticks out.
        m_output.origin = QPointF(l.outputTextFrame->left(), l.outputTextFrame->top() - m_outputOffset);
    }
    if (l.footerTimeFrame && l.content.footer)
        m_footerTime = TurnCostCaption::timeText(l.content.footer->date, nowMs() / 1000.0, false);
    report(width);
    return l.rowHeight;
}

void BashToolCell::report(double width)
{
    const ChatItem *it = item();
    if (!m_layout || !it || width <= 1)
        return;
    const QSizeF size(width, m_layout->rowHeight);
    // The size is stored before the callback runs, so a callback that leads to another layout of
    // the same size is not called again.
    if (!m_reportedSize || *m_reportedSize != size) {
        m_reportedSize = size;
        if (onSize)
            onSize(size);
    }
    // Tells the list where the header lies inside the row, under a key made from the item's id. As
    // with the size, only a change is reported.
    const ChatInnerOffsets anchors { { findKey(it->id), m_layout->headerFrame.top() } };
    if (anchors != m_reportedAnchors) {
        m_reportedAnchors = anchors;
        if (onAnchors)
            onAnchors(anchors);
    }
}

QRectF BashToolCell::headerZone() const
{
    // The press area covers the band and the title together, while the highlight in paint() uses
    // the band alone.
    return m_layout ? m_layout->headerFrame.united(m_layout->titleFrame) : QRectF();
}

QList<BashToolCell::Control_> BashToolCell::controls() const
{
    QList<Control_> out;
    if (!m_layout)
        return out;
    const BashToolCellLayout &l = *m_layout;
    // A control is listed only when its action is set, which is why activate() can call the action
    // without testing it. Positions shift with what is offered: the menu has index 2 after header
    // and open, but 1 when there is no output to open.
    if (m_actions.toggle)
        out.append({ Control::header, headerZone(), QStringLiteral("Collapse ") + l.headerLine.command,
            ButtonHelpText::help(ButtonHelp::toolCallHeader) });
    if (l.content.showsOpenOutput && m_actions.openScript)
        out.append({ Control::open, l.openFrame, QStringLiteral("Open output"),
            ButtonHelpText::help(ButtonHelp::toolOutputOpen) });
    if (m_actions.copy)
        out.append({ Control::menu, l.menuFrame, QStringLiteral("More"), ButtonHelpText::help(ButtonHelp::toolMore) });
    if (l.outputShowMoreFrame && m_actions.setFullResult)
        out.append({ Control::showMore, *l.outputShowMoreFrame,
            QStringLiteral("Show %1 more lines").arg(l.output.hidden), {} });
    return out;
}

QList<ChatRowCell::Button> BashToolCell::buttons() const
{
    QList<Button> out;
    // One button for each control in the same order, so an index from this list can go straight to
    // activate().
    for (const Control_ &c : controls())
        out.append(Button { c.rect, c.name, c.help, true });
    return out;
}

ChatRowCell::Hit BashToolCell::hitTest(QPointF point) const
{
    // The header band's buttons lie over the band: they answer first.
    const QList<Control_> all = controls();
    // The header's index is only remembered in the loop and tried after the others, whatever its
    // place in the list.
    int header = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].control == Control::header) {
            header = i;
            continue;
        }
        if (all[i].rect.contains(point)) {
            Hit hit;
            hit.button = i;
            hit.help = all[i].help;
            hit.cursor = Qt::PointingHandCursor;
            return hit;
        }
    }
    if (header >= 0 && all[header].rect.contains(point)) {
        Hit hit;
        hit.button = header;
        hit.help = all[header].help;
        hit.cursor = Qt::PointingHandCursor;
        return hit;
    }
    // A scrolled text reaches beyond its frame, so both tests are needed: the frame rules out
    // lines scrolled out of sight, the text rules out empty space.
    if (m_layout && m_layout->outputTextFrame && m_layout->outputTextFrame->contains(point)
        && m_output.contains(point)) {
        Hit hit;
        // This is the position in texts(), and paint() expects the same number in the selection.
        hit.element = 0;
        hit.cursor = Qt::IBeamCursor;
        return hit;
    }
    Hit hit;
    // The footer line gives help but no button or cursor of its own.
    if (m_layout && m_layout->footerLineFrame && m_layout->footerLineFrame->contains(point))
        hit.help = m_footerHelp;
    return hit;
}

void BashToolCell::activate(int button)
{
    const QList<Control_> all = controls();
    // The list was just built again and may be shorter than when the index was taken, so an index
    // out of range is ignored.
    if (button < 0 || button >= all.size())
        return;
    switch (all[button].control) {
    case Control::header:
        m_actions.toggle();
        break;
    case Control::open:
        m_actions.openScript();
        break;
    case Control::menu:
        menuPresenter()(copyMenu(), environment().isDark);
        break;
    case Control::showMore:
        m_actions.setFullResult(true);
        break;
    }
}

QList<CopyMenuItem> BashToolCell::copyMenu() const
{
    if (!m_actions.copy)
        return {};
    CopyMenuContent content;
    content.title = QStringLiteral("Copy Command and Output");
    // This text is made as soon as the menu is built, while the full details further down are made
    // only when that entry is chosen.
    content.text = m_actions.copy(ToolCallCopy::Kind::commandAndOutput);
    // The entry keeps its own copy of the action, so it still copies this call if the cell is
    // reused while the menu is open.
    const auto copy = m_actions.copy;
    content.extras.append(
        CopyMenuExtra { QStringLiteral("Copy Full Details"), QStringLiteral("doc.on.doc"), [] { return true; }, false,
            [copy] {
                if (QClipboard *clipboard = QGuiApplication::clipboard())
                    clipboard->setText(copy(ToolCallCopy::Kind::fullDetails));
            } });
    return CopyMenus::blockEntries(content);
}

QList<CopyMenuItem> BashToolCell::contextMenu(QPointF point, const QString &selectedText) const
{
    Q_UNUSED(point);
    Q_UNUSED(selectedText);
    return copyMenu();
}

QList<const ChatTextElement *> BashToolCell::texts() const
{
    // m_output may still hold text from an earlier layout, so it is offered only when the current
    // one has a place for it.
    if (!m_layout || !m_layout->outputTextFrame)
        return {};
    return { &m_output };
}

std::optional<ChatRowCell::InnerBox> BashToolCell::innerBoxAt(QPointF point) const
{
    // The test uses the shaded box, not just the text frame, so scrolling also works over the
    // box's padding.
    if (!m_layout || !m_layout->output.isCapped || !m_layout->outputFrame || !m_layout->outputFrame->contains(point))
        return std::nullopt;
    const double largest = std::max(0.0, m_output.height() - m_layout->outputTextFrame->height());
    if (largest <= 0)
        return std::nullopt;
    return InnerBox { 0, m_outputOffset, largest };
}

void BashToolCell::scrollInnerBox(int index, double dy)
{
    if (index != 0 || !m_layout || !m_layout->outputTextFrame || !m_layout->output.isCapped)
        return;
    const double largest = std::max(0.0, m_output.height() - m_layout->outputTextFrame->height());
    // A positive dy moves towards the start of the output, and the offset stops at both ends.
    const double offset = std::clamp(m_outputOffset - dy, 0.0, largest);
    // The text moves by the distance really scrolled, not by dy: with an offset of 30 and a dy of
    // 50 it moves down by 30. No new layout is needed, as only the origin changes.
    m_output.origin.ry() += m_outputOffset - offset;
    m_outputOffset = offset;
}

QString BashToolCell::accessibleText() const
{
    return m_layout ? QStringLiteral("Bash: ") + m_layout->content.command : ChatRowCell::accessibleText();
}

void BashToolCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    Q_UNUSED(nowMs);
    if (!m_layout)
        return;
    const BashToolCellLayout &l = *m_layout;
    const ChatCellEnvironment &env = environment();
    const bool dark = env.isDark;
    const MarkdownColors colors = ChatCellStyle::markdownColors(env);
    const BashTextColors text = BashTextColors::make(dark, env.accent);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);

    // Card and shaded boxes.
    QPainterPath card;
    // The half-pixel inset puts the centre of the 1-pixel border on pixel centres, so the line
    // stays sharp and inside the card.
    card.addRoundedRect(l.cardFrame.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.fillPath(card, AppPalette::color(PaletteColor::disclosureFill, dark));
    painter.setPen(QPen(AppPalette::color(PaletteColor::disclosureBorder, dark), 1));
    painter.drawPath(card);
    const QColor codeFill = AppPalette::color(PaletteColor::codeFill, dark);
    if (l.commandFrame)
        fillRounded(painter, *l.commandFrame, 6, codeFill);
    if (l.outputFrame)
        fillRounded(painter, *l.outputFrame, 6, codeFill);

    // Header band.
    const QList<Control_> all = controls();
    for (int i = 0; i < all.size(); ++i) {
        // Hover and focus are drawn separately, so a button with both gets the fill and the ring
        // on top.
        if (i != hoveredButton && i != focusedButton)
            continue;
        const QRectF rect = all[i].control == Control::header ? l.headerFrame : all[i].rect;
        if (i == hoveredButton)
            fillRounded(painter, rect, 6, AppPalette::color(PaletteColor::rowHover, dark));
        if (i == focusedButton) {
            painter.setPen(QPen(text.accent, 1.5));
            painter.setBrush(Qt::NoBrush);
            // 0.75 is half the pen width, which keeps the ring within the rectangle.
            painter.drawRoundedRect(rect.adjusted(0.75, 0.75, -0.75, -0.75), 6, 6);
        }
    }
    DisclosureChevron::paint(painter, l.chevronFrame, true, true, text.tertiary);
    Symbols::paint(painter, l.iconFrame, ToolRow::symbolName(QStringLiteral("Bash"), m_isError),
        m_isError ? text.errorText : text.secondary);
    painter.save();
    // Clips sharply at the sides but leaves 2 pixels above and below. Intersecting keeps the clip
    // the caller set.
    painter.setClipRect(l.titleFrame.adjusted(0, -2, 0, 2), Qt::IntersectClip);
    m_header.paint(painter, colors);
    painter.restore();
    if (m_actions.copy)
        Symbols::paint(painter, l.menuFrame.adjusted(2, 2, -2, -2), QStringLiteral("ellipsis.circle"),
            AppPalette::color(PaletteColor::cardMutedText, dark));
    if (l.content.showsOpenOutput && m_actions.openScript)
        Symbols::paint(painter, l.openFrame.adjusted(2, 2, -2, -2), QStringLiteral("text.alignleft"), text.secondary);

    // Subcommands, clipped to their box (one line each).
    if (l.commandTextFrame) {
        painter.save();
        painter.setClipRect(*l.commandFrame, Qt::IntersectClip);
        m_commands.paint(painter, colors);
        painter.restore();
    }
    if (l.inputCutFrame)
        drawLine(painter, *l.inputCutFrame, cutText(*l.content.inputCutAt), l.fonts.caption2, text.tertiary);

    // Output.
    if (l.outputExitFrame)
        drawLine(painter, *l.outputExitFrame, l.output.exitText, l.fonts.caption2, text.red);
    if (l.outputTextFrame) {
        painter.save();
        painter.setClipRect(*l.outputTextFrame, Qt::IntersectClip);
        // A selection in any other element, or none, is passed on as an empty range.
        m_output.paint(painter, colors,
            selection.element == 0 ? std::pair { selection.start, selection.length } : std::pair { 0, 0 });
        painter.restore();
        const double largest = std::max(0.0, m_output.height() - l.outputTextFrame->height());
        if (l.output.isCapped && largest > 0) {
            // The scroller of the capped box.
            const QRectF &box = *l.outputTextFrame;
            // The thumb shows which share of the text is visible, but is at least 16 high: a box
            // of 200 over text of 800 gives 50, over 4000 it would be 10 and becomes 16.
            const double thumb = std::max(16.0, box.height() * box.height() / m_output.height());
            // Maps the offset to the free track. With that thumb of 50 and text of 800, the full
            // offset of 600 puts the thumb 150 down, so it ends at the bottom of the box. The
            // division is guarded by the test for a positive largest.
            const double top = box.top() + (box.height() - thumb) * m_outputOffset / largest;
            painter.setPen(Qt::NoPen);
            painter.setBrush(colors.chipBorder);
            painter.drawRoundedRect(QRectF(l.outputFrame->right() - 6, top, 3, thumb), 1.5, 1.5);
        }
    }
    if (l.outputDividerFrame)
        painter.fillRect(*l.outputDividerFrame, AppPalette::system(SystemColor::separator, dark));
    if (l.outputShowMoreFrame)
        drawLine(painter, *l.outputShowMoreFrame, QStringLiteral("Show %1 more lines").arg(l.output.hidden),
            l.fonts.caption, text.accent);
    if (l.resultCutFrame)
        drawLine(painter, *l.resultCutFrame, cutText(*l.content.resultCutAt), l.fonts.caption2, text.tertiary);

    // Footer.
    if (l.footerHairlineFrame && l.content.footer) {
        painter.fillRect(*l.footerHairlineFrame, AppPalette::color(PaletteColor::hairline, dark));
        drawLine(painter, *l.footerLineFrame, m_footerText, l.fonts.caption, text.secondary);
        drawLine(painter, *l.footerTimeFrame, m_footerTime, l.fonts.caption, text.tertiary, Qt::AlignRight);
    }
    painter.restore();
}

} // namespace halvery

/*
 * Draws one agent reply and turns pointer, keyboard and menu input on it into actions.
 * entryChanged() takes over the entry's text, actions and caption; layout then stacks the Markdown
 * and the footer and stores the geometry that painting and hit testing read back. Buttons share
 * one flat index, in the order of targets(): the footer actions first, then the code copy corners
 * shown at that moment. buttons(), hitTest(), activate() and paint() depend on that order. Layout
 * has to run before the footer buttons exist, since they are placed in the stored footer line.
 */
#include "ui/chat/rows/ReplyRowCell.h"

#include "store/app/AppStore.h"
#include "store/shell/ShellState.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/rows/BranchEntries.h"
#include "ui/chat/rows/ChatRowParts.h"
#include "ui/kit/Clipboard.h"

#include <QtCore/QPointer>
#include <QtGui/QPainter>

namespace halvery {

namespace {
constexpr double kReplyPadding = 6;
constexpr double kFooterSpacing = 4;
} // namespace

ReplyRowCell::ReplyRowCell(QString reuseKind)
    : ChatRowCell(std::move(reuseKind))
{
}

void ReplyRowCell::entryChanged()
{
    const ChatItem *shown = ChatRowParts::item(entry());
    QString itemID = shown ? shown->id : QString();
    QString text = shown ? shown->text : QString();
    // An entry that changed only around the text (its cost, actions or place in the
    // turn, as every streamed item after it moves them) or images that arrived keep
    // the Markdown with its layouts: rendering and laying out a long reply again
    // would cost a frame.
    const bool sameMarkdown = m_markdownEnvironment && m_markdownEnvironment->equalsApartFromImages(environment())
        && itemID == m_itemID && text == m_text;
    // The locals are moved from here on, so the comparison above has to come first and the code
    // below reads the members.
    m_itemID = std::move(itemID);
    m_text = std::move(text);
    if (!sameMarkdown) {
        // Three backticks or tildes anywhere in the text count as a fence, even in the middle of a
        // line.
        m_tracksRowHover = m_text.contains(QLatin1String("```")) || m_text.contains(QLatin1String("~~~"));
        ChatRowParts::setMarkdown(m_markdown, m_text, m_itemID, environment());
        m_markdownEnvironment = environment();
    }
    // These follow each entry, even when the Markdown is kept. Clearing them first leaves no
    // buttons or caption of the previous entry behind when the new one is not a row.
    m_actions.reset();
    m_caption.reset();
    if (const auto *row = entry().asRow()) {
        m_actions = row->cost.reply;
        m_caption = ChatRowParts::caption(row->cost, sessionID());
    }
}

// Hands the Markdown over to the caller, so it lives as long as the returned pointer is held. With
// the environment cleared, the next entryChanged() cannot find the Markdown unchanged and renders
// it again, even for the same id and text.
std::shared_ptr<void> ReplyRowCell::shedLayouts()
{
    if (m_markdown.isEmpty())
        return nullptr;
    // The next entry renders its own Markdown: nothing of this one is kept.
    auto shed = std::make_shared<ChatMarkdownElement>(std::move(m_markdown));
    m_markdown = ChatMarkdownElement();
    m_markdownEnvironment.reset();
    return shed;
}

void ReplyRowCell::reused()
{
    m_pointer.reset();
    m_copied.reset();
    m_markdown.resetTransientState();
}

double ReplyRowCell::layOutContent(double width)
{
    return layOutWith(width, std::nullopt);
}

std::pair<double, bool> ReplyRowCell::layOutContentBand(double width, const ChatRowBand &band)
{
    // The layout runs first, so that the flag describes the height just computed.
    const double height = layOutWith(width, band);
    return { height, m_markdown.isProvisional() };
}

int ReplyRowCell::bandAnchor() const
{
    return m_markdown.isProvisional() ? m_markdown.bandAnchor() : -1;
}

double ReplyRowCell::partTop(int part) const
{
    return m_markdown.partTop(part);
}

// Stacks padding, Markdown, gap, footer and padding. Markdown 100 high over a footer line of 22
// gives 6 + 100 + 4 + 22 + 6 = 138; with neither footer line nor caption it is 112. In that last
// case m_captionLayout keeps its earlier value, so its readers test m_caption first.
double ReplyRowCell::layOutWith(double width, std::optional<ChatRowBand> rowBand)
{
    const ChatCellEnvironment &env = environment();
    const QRectF band = columnBand(width);
    double y = kReplyPadding;
    m_markdown.moveTo(QPointF(band.left(), y));
    y += m_markdown.layOut(band.width(), rowBand);
    // Emptied on each pass: an empty line is how actionButtons() learns that this layout has no
    // footer line.
    m_footerLine = {};
    const QFont captionFont = ChatCellStyle::font(env, TextStyle::caption);
    const double nowSecs = nowMs() / 1000.0;
    const bool hasTurnFooter = m_caption && m_caption->turn;
    if (m_actions && ReplyActionRow::hasLine(*m_actions, hasTurnFooter)) {
        y += kFooterSpacing;
        const double buttons = ReplyActionRow::width(*m_actions);
        // The caption gets the width the buttons leave, less a gap of 8: a band of 400 with 80 of
        // buttons leaves 312. The floor of 1 keeps a narrow column from asking for a zero or
        // negative width.
        m_captionLayout = m_caption ? m_caption->layout(std::max(1.0, band.width() - buttons - 8), captionFont, nowSecs)
                                    : TurnCostCaption::Layout {};
        // A tall caption makes the line grow; a lower one is centred in it, so a caption 14 high
        // starts 4 below the top of a line of 22.
        const double lineHeight = std::max(ReplyActionRow::kLineHeight, m_captionLayout.height);
        m_footerLine = QRectF(band.left(), y, band.width(), lineHeight);
        m_captionOrigin = QPointF(band.left(), y + (lineHeight - m_captionLayout.height) / 2);
        y += lineHeight;
    } else if (m_caption) {
        // Without a footer line there are no buttons to leave room for, and the caption gets the
        // whole band.
        y += kFooterSpacing;
        m_captionLayout = m_caption->layout(band.width(), captionFont, nowSecs);
        m_captionOrigin = QPointF(band.left(), y);
        y += m_captionLayout.height;
    }
    return y + kReplyPadding;
}

bool ReplyRowCell::isOverrideHovering() const
{
    const ShellState *shell = environment().shell;
    return shell && shell->chatReplyHoverOverride() && *shell->chatReplyHoverOverride() == m_itemID;
}

bool ReplyRowCell::areActionsShown() const
{
    if (!m_actions)
        return false;
    const int actionCount = int(ReplyActionRow::buttons(*m_actions, m_footerLine, false).size());
    // Action buttons come first in the flat index, so this test tells them from code corners: with
    // three actions, focus on 0 to 2 shows the row, while focus on 3 is on a corner and does not.
    const bool hasFocus = focusedButton >= 0 && focusedButton < actionCount;
    return ReplyActionRow::isShown(
        m_actions->slot, m_pointer.has_value(), isOverrideHovering(), hasFocus, m_copied.isShown(nowMs()));
}

QList<ReplyActionRow::Button> ReplyRowCell::actionButtons() const
{
    if (!m_actions || m_footerLine.isEmpty())
        return {};
    return ReplyActionRow::buttons(*m_actions, m_footerLine, m_copied.isShown(nowMs()));
}

ChatMarkdownElement::PaintState ReplyRowCell::paintState(double now) const
{
    ChatMarkdownElement::PaintState state;
    state.nowMs = now;
    // For text without a fence, rowHover stays at its default even while the pointer is inside.
    if (m_tracksRowHover)
        state.rowHover = m_pointer.has_value();
    state.pointer = m_pointer;
    return state;
}

QList<ReplyRowCell::Target> ReplyRowCell::targets() const
{
    // Action buttons stay Tab stops while hidden (focus shows them); copy corners only
    // while shown.
    QList<Target> out;
    const int actions = int(actionButtons().size());
    for (int i = 0; i < actions; ++i)
        out << Target { Target::Kind::action, i };
    const ChatMarkdownElement::PaintState state = paintState(nowMs());
    // The stored index is the code box's number, not its place among the shown corners: with two
    // actions and only box 1 showing its corner, flat index 2 leads to box 1. As hover and time
    // change which corners show, a flat index should not be kept across such changes.
    for (int i = 0; i < m_markdown.codeBoxCount(); ++i)
        if (m_markdown.isCornerShown(i, state))
            out << Target { Target::Kind::corner, i };
    return out;
}

QList<ChatRowCell::Button> ReplyRowCell::buttons() const
{
    QList<Button> out;
    const QList<ReplyActionRow::Button> actions = actionButtons();
    const double now = nowMs();
    // One button per target and in the same order, so an index into this list is valid for
    // activate().
    for (const Target &target : targets()) {
        if (target.kind == Target::Kind::action) {
            const ReplyActionRow::Button &b = actions[target.index];
            out << Button { b.rect, b.label, b.glyph.helpText(), true };
        } else {
            const bool copied = m_markdown.isCopied(target.index, now);
            out << Button { m_markdown.copyCorner(target.index),
                copied ? QStringLiteral("Copied") : QStringLiteral("Copy code"), QStringLiteral("Copy code"), true };
        }
    }
    return out;
}

// Buttons are tried before text, so a copy corner lying over code takes the click. The caption
// comes last and gives only help, with no button or element set.
ChatRowCell::Hit ReplyRowCell::hitTest(QPointF point) const
{
    const QList<Button> all = buttons();
    const bool actionsShown = areActionsShown();
    const int actionCount = int(actionButtons().size());
    Hit hit;
    for (int i = 0; i < all.size(); ++i) {
        if (i < actionCount && !actionsShown)
            continue; // hidden buttons take no clicks
        if (all[i].rect.contains(point)) {
            hit.button = i;
            hit.help = all[i].help;
            hit.cursor = Qt::PointingHandCursor;
            return hit;
        }
    }
    const QList<const ChatTextElement *> elements = texts();
    for (int i = 0; i < elements.size(); ++i) {
        if (!elements[i]->contains(point))
            continue;
        hit.element = i;
        hit.link = elements[i]->linkAt(point);
        hit.cursor = hit.link ? Qt::PointingHandCursor : Qt::IBeamCursor;
        if (hit.link)
            hit.help = hit.link->toDisplayString();
        return hit;
    }
    // The caption's layout has its own origin, so the point is made relative to it.
    if (m_caption && !m_captionLayout.isEmpty())
        hit.help = TurnCostCaption::helpAt(m_captionLayout, point - m_captionOrigin);
    return hit;
}

// Looks the index up in a fresh targets() list and ignores one out of range. It does not ask
// whether the action buttons are shown, because hidden ones are still Tab stops; hitTest() is what
// keeps clicks off them.
void ReplyRowCell::activate(int button)
{
    const QList<Target> all = targets();
    if (button < 0 || button >= all.size())
        return;
    const Target target = all[button];
    const double now = nowMs();
    if (target.kind == Target::Kind::corner) {
        Clipboard::copyText(m_markdown.code(target.index));
        m_markdown.copyCode(target.index, now);
        return;
    }
    const QList<ReplyActionRow::Button> actions = actionButtons();
    // Copying works without a store; fork and rewind do nothing when it is null.
    AppStore *store = environment().store;
    switch (actions[target.index].action) {
    case ReplyActionFocus::copy:
        Clipboard::copyText(m_actions->text);
        m_copied.copied(now);
        break;
    case ReplyActionFocus::fork:
        if (store)
            BranchEntries::forkChat(*store, sessionID(), m_actions->itemID, BranchBoard::snapshot);
        break;
    case ReplyActionFocus::rewind:
        if (store && m_actions->rewindTargetID)
            store->rewind(sessionID(), *m_actions->rewindTargetID);
        break;
    }
}

QList<CopyMenuExtra> ReplyRowCell::replyExtras() const
{
    AppStore *store = environment().store;
    if (!m_actions || !store)
        return {};
    QList<CopyMenuExtra> extras;
    if (m_actions->canFork) {
        // The condition is evaluated later than this call, when the store may be gone. The guard
        // is then null and the condition gives false instead of reading a dead object.
        QPointer<AppStore> guard(store);
        extras << BranchEntries::branchEntries(
            m_actions->itemID, sessionID(), store, [guard] { return guard && !guard->isReadOnly(); });
    }
    if (m_actions->rewindTargetID)
        extras << BranchEntries::rewindEntry(*m_actions->rewindTargetID, sessionID(), store);
    return extras;
}

QList<CopyMenuItem> ReplyRowCell::contextMenu(QPointF point, const QString &selectedText) const
{
    // The branch button's own menu: the branch variants.
    if (areActionsShown() && m_actions && m_actions->canFork) {
        // Only a shown branch button has this menu; while the buttons are hidden, the same spot
        // gives the reply's own menu below.
        for (const ReplyActionRow::Button &b : actionButtons()) {
            if (b.action == ReplyActionFocus::fork && b.rect.contains(point)) {
                QPointer<AppStore> guard(environment().store);
                return CopyMenus::extraButtons(BranchEntries::branchEntries(m_actions->itemID, sessionID(),
                    environment().store, [guard] { return guard && !guard->isReadOnly(); }));
            }
        }
    }
    return CopyMenus::blockEntries(
        CopyMenuContent { QStringLiteral("Copy Reply"), m_text, replyExtras() }, selectedText);
}

// Returns true when the pointer enters or leaves the row or changes code box, and stores the
// position in either case. Moving from plain text into box 0 gives true; moving on within box 0
// gives false.
bool ReplyRowCell::setPointer(std::optional<QPointF> point)
{
    const bool wasInside = m_pointer.has_value();
    std::optional<int> boxBefore;
    std::optional<int> boxAfter;
    for (int i = 0; i < m_markdown.codeBoxCount(); ++i) {
        if (m_pointer && m_markdown.codeFrame(i).contains(*m_pointer))
            boxBefore = i;
        if (point && m_markdown.codeFrame(i).contains(*point))
            boxAfter = i;
    }
    // Stored only now, because the loop above still needs the old position.
    m_pointer = point;
    return wasInside != point.has_value() || boxBefore != boxAfter;
}

bool ReplyRowCell::scrollSideways(QPointF point, double dx)
{
    const std::optional<ChatMarkdownElement::Scroller> scroller = m_markdown.scrollerAt(point);
    return scroller && m_markdown.scrollSideways(scroller->part, dx);
}

bool ReplyRowCell::animates() const
{
    const double now = nowMs();
    return m_copied.isShown(now) || m_markdown.isCopyShowing(now);
}

QList<ChatTextTable> ReplyRowCell::textTables() const
{
    return m_markdown.textTables();
}

void ReplyRowCell::paint(QPainter &painter, double nowMs, const Selection &selection) const
{
    const ChatCellEnvironment &env = environment();
    ChatMarkdownElement::PaintState state = paintState(nowMs);
    state.selectedText = selection.element;
    state.selectionStart = selection.start;
    state.selectionLength = selection.length;
    state.selections = selection.ranges;
    // hoveredButton and pressedButton are flat indices. The Markdown wants a code box number and
    // the action row an index among the actions, so both are translated through this list; a
    // corner becomes -1 for the action row.
    const QList<Target> all = targets();
    if (hoveredButton >= 0 && hoveredButton < all.size() && all[hoveredButton].kind == Target::Kind::corner)
        state.hoveredCorner = all[hoveredButton].index;
    m_markdown.paint(painter, ChatCellStyle::markdownColors(env), state);
    if (m_caption && !m_captionLayout.isEmpty()) {
        painter.setFont(ChatCellStyle::font(env, TextStyle::caption));
        TurnCostCaption::paint(painter, m_captionOrigin, m_captionLayout, env.isDark);
    }
    if (areActionsShown()) {
        const auto actionOf = [&all](int button) {
            return button >= 0 && button < all.size() && all[button].kind == Target::Kind::action ? all[button].index
                                                                                                  : -1;
        };
        ReplyActionRow::paint(painter, actionButtons(), actionOf(hoveredButton), actionOf(pressedButton), env.isDark);
    }
}

ChatInnerOffsets ReplyRowCell::findAnchors() const
{
    // The id is empty before the first entry and for an entry that yields no chat item; there is
    // nothing to anchor then.
    if (m_itemID.isEmpty())
        return {};
    return { { ChatRowParts::findAnchor(m_itemID), m_markdown.origin.y() } };
}

QString ReplyRowCell::accessibleText() const
{
    return QStringLiteral("Reply: ") + m_markdown.spokenText();
}

} // namespace halvery

/*
 * Turns the runs of a board block into flowed texts and separate rows, and records for each flowed
 * text its paint steps, accessible parts, selectable area, find anchors and one hit area. layOut
 * gets the pieces from the LayoutCache, stacks them downwards and passes each to layOutFlowText or
 * to the caller's row function. layOutFlowText measures the cached text stack once and places
 * fills, chrome and click areas from that one measure, so they agree. Paint steps and the hit
 * handler run after the layout, so they hold copies, guarded pointers and the shared Hover record.
 * Each layout pass has to be closed with endLayout, which hands the new option frames to hoverAt
 * and drops texts and pieces that went unused.
 */
#include "ui/board/flow/BoardFlowView.h"

#include "ui/board/cards/DeleteGlyph.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "store/board/Picks.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "ui/board/BoardLinkTargets.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/board/flow/BoardFlowPassages.h"
#include "ui/board/flow/PassageMenuCatcher.h"
#include "ui/board/list/BoardFindMatches.h"
#include "ui/board/picks/PickRowPaint.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/TextLayoutStack.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

// Ordered and lettered items show the marker they carry; an item that is neither, a check item
// included, gets a bullet.
QString itemGlyph(const ListItem &item)
{
    return item.isOrdered || item.isLettered ? item.marker : QStringLiteral("•");
}

// Picks are matched by answer and not by line, so two items with the same answer count as picked
// together. Without a session or an answer the item is not picked.
bool isPicked(const SessionState *state, const ListItem &item)
{
    if (!state || !item.answer)
        return false;
    const QList<Pick> picks = state->draftPicks();
    return std::any_of(picks.cbegin(), picks.cend(), [&](const Pick &p) { return p.answer == *item.answer; });
}

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &color)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, color);
}

// Records one flowed text back to front, fills first, then the text, then markers and quick sends,
// and returns the height it takes up, lead included. Nothing is painted here: the steps run later,
// so they may not refer to locals of this function.
double layOutFlowText(
    BoardBlockPaint &paint, BoardFlowView::LayoutCache &cache, QPointF origin, double width, const BoardFlowText &flow)
{
    const BoardCellEnvironment &env = paint.env;
    BoardPaintedLayout &layout = paint.layout;
    const double b = paint.body;
    // The layout skips the first paragraph's space before; the flow keeps it above.
    const double lead = flow.text->isEmpty() ? 0.0
                                             : flow.text->attributesAt(0).paragraph.value_or(ParagraphStyle {}).spacingBefore;
    // The origin of the text's own coordinates. Measured rectangles are relative to the stack and
    // have to be moved by o before they are painted or hit-tested. With an origin y of 100 and a
    // lead of 12 the text starts at 112.
    const QPointF o(origin.x(), origin.y() + lead);
    const std::shared_ptr<TextLayoutStack> stack = cache.stack(flow.text, width);
    const BoardFlowView::Measure m = BoardFlowView::measure(flow, *stack, width);
    const double height = stack->usageSize().height();
    SessionState *state = env.state;
    AppStore *store = env.store;
    // Options answer only on the live board of a writable store: on a snapshot the
    // lines and answers are an earlier board's.
    const bool active = store && !store->isReadOnly() && !env.draw.isReadOnly;
    const bool dark = env.isDark;
    const QColor changedTint = BoardDrawContext::changedTint(dark);
    // Shared with the cache and not copied, so a step recorded now sees the line that is hovered
    // when it paints. A hover change therefore needs a repaint but no new layout.
    const std::shared_ptr<BoardFlowView::LayoutCache::Hover> hover = cache.hover();

    // Fills: changed paragraphs and plain items, then the options.
    for (qsizetype i = 0; i < flow.rows.size(); ++i) {
        const BoardRow &row = flow.rows.at(i).row;
        const auto *item = row.as<BoardRow::Item>();
        // Pickable items are left out because their tint is painted together with the option fill
        // below; tinting them here as well would lay the color on twice.
        if (!row.isChanged || !(row.as<BoardRow::Paragraph>() || (item && !isPickable(*item))))
            continue;
        if (const std::optional<QRectF> band = BoardFlowText::band(m.rows.at(i), width)) {
            const QRectF r = band->translated(o);
            layout.paintStep([r, changedTint](QPainter &painter) { fillRounded(painter, r, 3, changedTint); });
        }
    }
    // What the chrome and the clicks of an option need, gathered once with its rectangles already
    // moved by o. The paint steps and the hit handler keep copies of it.
    struct OptionShown
    {
        ListItem item;
        qint64 depth = 0;
        QRectF fill;
        QRectF quickSend;
        QRectF firstLine;
        bool picked = false;
        bool changed = false;
        QStringList commands;
    };
    QList<OptionShown> shown;
    for (qsizetype k = 0; k < flow.options.size(); ++k) {
        const auto *item = flow.options.at(k).row.as<BoardRow::Item>();
        // The measure's frames and options run parallel to flow.options, so k indexes all three.
        // An option without line rectangles, as at width 0, has no first line for its marker and
        // is skipped.
        const std::optional<BoardFlowOptionFrame> &frame = m.frames.at(k);
        if (!item || !frame || m.options.at(k).isEmpty())
            continue;
        // The range is handed on as a first line and a count: a lower of 4 and an upper of 7
        // become 4 and 3.
        const BoardLineRange lines = flow.options.at(k).row.lines();
        OptionShown option { *item, flow.options.at(k).row.depth, frame->fill.translated(o),
            frame->quickSend.translated(o), m.options.at(k).first().translated(o), isPicked(state, *item),
            isChanged(lines.lower, lines.upper - lines.lower, env.draw.changedLines),
            BoardMarkdown::inlineCommands(item->text) };
        shown << option;
        // The frame goes to the list being built; hoverAt keeps testing the frames of the last
        // finished layout until endLayout swaps them.
        cache.addOptionFrame(option.fill, item->line);
        // Each option is read as one element: picked or not, with its pick action.
        if (item->answer && isPickable(*item)) {
            const QString answer = *item->answer;
            BoardAccessiblePart part { QStringLiteral("board.pick.") + answer,
                flow.text->text().mid(flow.options.at(k).range.location, flow.options.at(k).range.length).trimmed(),
                option.fill, option.picked,
                option.picked ? QStringLiteral("Remove pick") : QStringLiteral("Pick option ") + answer, {} };
            // On a read-only board the part still tells the option's text and state, but it gets
            // no action.
            if (active) {
                // The action can be run after the store or the session is gone, so it holds
                // guarded pointers and does nothing once either is null.
                part.action = [storeRef = QPointer<AppStore>(store), stateRef = QPointer<SessionState>(state),
                                  sessionID = env.draw.id, answer] {
                    if (storeRef && stateRef)
                        togglePickFromBoard(answer, *stateRef, sessionID, *storeRef);
                };
            }
            layout.accessible(std::move(part));
        }
        // The change tint goes below the pick fill. The fill is told of a hover only while options
        // can be answered, so an inactive board does not react to the pointer here.
        layout.paintStep([option, changedTint, tint = paint.tint, hover, active](QPainter &painter) {
            if (option.changed)
                fillRounded(painter, option.fill, 6, changedTint);
            PickRowPaint::fill(painter, option.fill, option.picked, active && hover->line == option.item.line, tint);
        });
    }

    // The text, with the find matches of each row under its key.
    QList<TextLayoutStack::Highlight> highlights;
    // Each row is searched in its own slice of the text, and its location goes along to place the
    // match in the whole: a match at 3 in a row that starts at 40 belongs at 43.
    if (!env.findHighlight.query.isEmpty()) {
        for (const BoardFlowRow &row : flow.rows)
            BoardFindMatches::appendHighlights(highlights, env.findHighlight,
                flow.text->text().mid(row.range.location, row.range.length), row.findKey, row.range.location,
                env.isDark);
    }
    layout.paintStep([stack, o, highlights](QPainter &painter) { stack->draw(&painter, o, highlights); });
    // Selection works on the same stack that is painted, so a selected character is the one seen
    // under the pointer.
    layout.selectable(BoardSelectableText { QRectF(o, QSizeF(width, height)), o, stack });
    for (const BoardFlowRow &row : flow.rows)
        layout.shows(flow.text->text().mid(row.range.location, row.range.length));

    // Chrome: the glyph and focus ring of plain items.
    const double depthUnit = b * 22.0 / 15.0;
    for (qsizetype i = 0; i < flow.rows.size(); ++i) {
        const auto *item = flow.rows.at(i).row.as<BoardRow::Item>();
        if (!item || isPickable(*item) || m.rows.at(i).isEmpty())
            continue;
        const QRectF first = m.rows.at(i).first().translated(o);
        // Each level of depth indents by depthUnit, which is 22 at a body size of 15 and grows
        // with it: depth 2 gives 44 there.
        const double x = double(flow.rows.at(i).row.depth) * depthUnit;
        // The marker is the item's delete control; a bullet is drawn small.
        const QString glyph = itemGlyph(*item);
        // Centers the glyph on the row's first line, which need not be as high as the body font: a
        // line of 24 with a font height of 18 puts the glyph 3 below the line's top.
        const double glyphTop = first.top() + (first.height() - QFontMetricsF(paint.bodyFont).height()) / 2;
        DeleteGlyph::add(paint, QPointF(o.x() + x, glyphTop), glyph, BoardTarget { BoardTarget::Item { item->line } },
            false, glyph == QStringLiteral("•") ? DeleteGlyph::kBulletScale : 1);
        // In a narrow column the indent can exceed the width, so the remainder stops at 0 instead
        // of turning negative before the ring is widened by 4 and 2.
        paint.focusRing(QRectF(o.x() + x, first.top(), std::max(0.0, width - x), first.height()).adjusted(-4, -2, 4, 2),
            BoardFocusTarget::item(item->line));
    }

    // Chrome: each option's marker or check box, focus ring and quick send.
    const QFont markerFont = env.typography.font(TextStyle::title3, FontWeight::semibold, FontDesign::monospaced);
    // Click areas of the option markers. The hit handler below gives up its own action inside
    // them, so a click there does not pick the option.
    QList<QRectF> markers;
    for (const OptionShown &option : shown) {
        const ListItem &item = option.item;
        // The 8 is the option's side padding, the same 8 points that the hit handler leaves out
        // when it looks for a pick.
        const double x = o.x() + double(option.depth) * depthUnit + 8;
        const QString glyph = itemGlyph(item);
        const double markerWidth = BoardFlowGeometry::markerWidth(item.isCheck, b, glyph.size());
        const QRectF line = option.firstLine;
        const QRectF markerRect(x, line.top(), markerWidth, line.height());
        // The marker is the option's delete control; the painted leading adds the check box.
        PickRowPaint::Leading leading { QString(), markerFont, paint.secondary, item.isCheck, option.picked, markerWidth,
            paint.green, paint.secondary };
        layout.paintStep([markerRect, leading](QPainter &painter) { PickRowPaint::leading(painter, markerRect, leading); });
        const QRectF marker = DeleteGlyph::markerFrame(paint, markerRect, glyph, markerFont);
        DeleteGlyph::addMarker(paint, markerRect, glyph, BoardTarget { BoardTarget::Item { item.line } }, option.changed,
            markerFont);
        markers << DeleteGlyph::hitRect(paint, marker);
        // Options are focused by answer, with checks and picks as separate targets, while the
        // plain items above are focused by line.
        if (item.answer && isPickable(item))
            paint.focusRing(option.fill,
                item.isCheck ? BoardFocusTarget::check(*item.answer) : BoardFocusTarget::pick(*item.answer));
        // The quick send shows beside picked options and the hovered one.
        if (item.answer) {
            // It keeps its place while hidden; shown but off while the board is read-only.
            layout.paintStep([option, hover, enabled = active, tint = paint.tint, secondary = paint.secondary,
                                 font = env.typography.font(TextStyle::callout, FontWeight::semibold)](QPainter &painter) {
                if (!option.picked && hover->line != option.item.line)
                    return;
                PickRowPaint::quickSend(
                    painter, option.quickSend, !option.commands.isEmpty(), enabled, tint, secondary, font);
            });
        }
    }

    // Find anchors: a row's first board line at its first line's top.
    for (qsizetype i = 0; i < flow.rows.size(); ++i) {
        if (!m.rows.at(i).isEmpty())
            layout.anchor(QStringLiteral("find-b:l:%1").arg(flow.rows.at(i).row.lines().lower),
                o.y() + m.rows.at(i).first().top());
    }

    // Pointer: the quick send, links, a click in an option, the passage menu.
    const QString sessionID = env.draw.id;
    // The menu's gates are worked out once per layout and captured by value, so a change in what
    // the board allows reaches the menu with the next layout.
    const std::optional<BoardView> board = state ? state->board() : std::nullopt;
    const bool canExtras = BoardFlowPassages::canExtras(board, env.draw.isReadOnly);
    const bool canAsk = BoardFlowPassages::canAsk(board, env.draw.isReadOnly);
    const bool drawReadOnly = env.draw.isReadOnly;
    const QPointer<AppStore> storeRef(store);
    const QPointer<SessionState> stateRef(state);
    // The first match wins: quick send, link, marker, option. The order matters because these
    // areas overlap; if the option came first, a click on a link or quick send inside it would
    // pick the option instead. The passage menu is attached in each case but the quick send.
    layout.hitArea(QRectF(o, QSizeF(width, height)),
        [stack, o, width, flow, rowRects = m.rows, shown, markers, active, sessionID, canExtras, canAsk, drawReadOnly, storeRef,
            stateRef, hover](QPointF point) {
            BoardElementHit hit;
            const QPointF local = point - o;
            for (const OptionShown &option : shown) {
                // The same condition as in the paint step, read at the time of the hit, so a quick
                // send that is not shown takes no clicks.
                const bool isShown = option.picked || hover->line == option.item.line;
                if (!isShown || !option.item.answer || !option.quickSend.contains(point) || !active)
                    continue;
                const QString answer = *option.item.answer;
                // With commands the button has two parts: the left kCopyWidth points copy the
                // first command and the rest sends the pick. If that width were 24 and the left
                // edge 300, a click at 310 would copy and one at 330 would send. Without commands
                // the whole button sends.
                if (!option.commands.isEmpty() && point.x() < option.quickSend.left() + PickRowPaint::kCopyWidth) {
                    hit.action = [command = option.commands.first()] { QGuiApplication::clipboard()->setText(command); };
                    hit.help = QStringLiteral("Copy ") + option.commands.first();
                    hit.name = QStringLiteral("board.pick.copyCommand");
                } else {
                    hit.action = [storeRef, sessionID, answer] {
                        // Asked again at the click, since the store can have gone or turned
                        // read-only after the layout.
                        if (storeRef && !storeRef->isReadOnly())
                            storeRef->sendPick(sessionID, answer);
                    };
                    hit.help = PickRowPaint::quickSendHelp();
                    hit.name = QStringLiteral("board.pick.send");
                }
                hit.cursor = Qt::PointingHandCursor;
                return hit;
            }
            // The passage menu of the row under the point; over a link its "Copy" copies the link.
            const auto attachMenu = [&](std::optional<QString> link) {
                // A point outside the rows, or on a row without a passage, leaves hit.menu unset.
                // The menu function takes its own copy of the passage because it runs after this
                // handler has returned.
                if (const std::optional<BoardFlowRow> row = flow.row(local, rowRects, width)) {
                    if (const std::optional<FlowPassage> passage = BoardFlowPassages::passage(row->row)) {
                        hit.menu = [storeRef, sessionID, passage = *passage, canExtras, canAsk, drawReadOnly, link](
                                       QPoint global, QWidget *parent) {
                            BoardFlowView::openPassageMenu(
                                global, parent, storeRef, sessionID, passage, canExtras, canAsk, drawReadOnly, link);
                        };
                    }
                }
            };
            // The index alone does not decide: glyphContains has to confirm that the point lies on
            // that character, so a click beside a line that ends in a link does not open it.
            if (const std::optional<int> at = stack->characterIndex(local); at && stack->glyphContains(local, *at)) {
                if (const std::optional<QUrl> link = flow.text->attributesAt(*at).link) {
                    hit.link = link;
                    hit.linkWritten = flow.text->attributesAt(*at).linkWritten;
                    hit.help = link->isLocalFile() ? link->toLocalFile() : link->toDisplayString();
                    hit.cursor = Qt::PointingHandCursor;
                    attachMenu(BoardLinkTargets::copyText(*link, hit.linkWritten));
                    // Returning here keeps a click on a link inside an option from picking the
                    // option as well.
                    return hit;
                }
            }
            // An option's marker deletes it: its clicks go to the glyph below.
            if (std::any_of(markers.cbegin(), markers.cend(), [&](const QRectF &r) { return r.contains(point); })) {
                attachMenu(std::nullopt);
                return hit;
            }
            for (const OptionShown &option : shown) {
                // The row's 8-point side padding picks nothing either.
                if (!option.fill.adjusted(8, 0, -8, 0).contains(point) || !option.item.answer || !isPickable(option.item)
                    || !active)
                    continue;
                // The first option that contains the point is taken, and the loop ends with it.
                // The passage menu is still added after the loop, so a right-click on an option
                // offers it too.
                const QString answer = *option.item.answer;
                hit.action = [storeRef, stateRef, sessionID, answer] {
                    if (storeRef && stateRef)
                        togglePickFromBoard(answer, *stateRef, sessionID, *storeRef);
                };
                // The + binds tighter than the ?:, so the answer is joined only to the second
                // text: "Remove pick" stands alone, while answer B reads "Pick option B".
                hit.help = option.picked ? QStringLiteral("Remove pick") : QStringLiteral("Pick option ") + answer;
                hit.name = QStringLiteral("board.pick.") + answer;
                hit.cursor = Qt::PointingHandCursor;
                hit.plainClickOnly = true;
                break;
            }
            attachMenu(std::nullopt);
            return hit;
        });
    // The lead counts as part of the height; without it the next piece would start that much too
    // high and overlap the last lines.
    return lead + height;
}

} // namespace

namespace BoardFlowView {

// Builds the menu and returns as soon as it is shown, before anything is chosen. Each action
// therefore carries its own copy of the target and needs neither the layout nor the arguments of
// this call.
void openPassageMenu(QPoint global, QWidget *parent, QPointer<AppStore> store, const QString &sessionID,
    const FlowPassage &passage, bool canExtras, bool canAsk, bool isReadOnly, const std::optional<QString> &linkTarget)
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("board.passageMenu"));
    // popup does not wait for a choice, so the menu lives on the heap and deletes itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setToolTipsVisible(true);
    // The false is showsSuperAsk, so super ask is not shown in a menu opened here.
    const QList<PassageMenuEntry> entries
        = BoardFlowPassages::passageMenuEntries(canExtras, canAsk, isReadOnly, false, passage.commands);
    // Opened over a list, the list's catcher holds the selection captured at the click.
    PassageMenuTarget target { store, sessionID, passage, linkTarget, std::nullopt };
    // A catcher is found only as a direct child of `parent`. Without one the selection stays empty
    // and the actions work on the passage's own text.
    if (const PassageMenuCatcher *catcher = PassageMenuCatcher::of(parent))
        target.selection = catcher->capturedSelection();
    for (const PassageMenuEntry &entry : entries) {
        QAction *action = menu->addAction(entry.title);
        action->setEnabled(entry.isEnabled);
        if (entry.disabledReason)
            action->setToolTip(*entry.disabledReason);
        // The menu is the context object, so the connection ends with it.
        QObject::connect(action, &QAction::triggered, menu,
            [target, chosen = entry.action] { PassageMenuCatcher::run(chosen, target); });
    }
    menu->popup(global);
}

// m_used holds the stacks handed out in this pass, m_stacks those of the pass before. A stack from
// m_stacks is set to the new width and carried over. One already in m_used must keep its width,
// because lines were measured from it: a text asked for at 400 and then at 300 gets a second
// stack, which is not cached, and the first stays at 400.
std::shared_ptr<TextLayoutStack> LayoutCache::stack(const AttributedTextPtr &text, double width)
{
    // The same text twice in one layout at another width gets a stack of its own.
    if (const std::shared_ptr<TextLayoutStack> used = m_used.value(text.get()))
        return used->width() == width ? used : std::make_shared<TextLayoutStack>(text, width);
    std::shared_ptr<TextLayoutStack> found = m_stacks.value(text.get());
    if (found)
        found->setWidth(width);
    else
        found = std::make_shared<TextLayoutStack>(text, width);
    m_used.insert(text.get(), found);
    return found;
}

namespace {

// Decides whether kept pieces still fit a style, field by field. A field that changes the built
// pieces has to be listed here, or pieces made with its old value would go on being returned.
bool sameStyle(const BoardFlowStyle &a, const BoardFlowStyle &b)
{
    return a.baseFont == b.baseFont && a.titleFont == b.titleFont && a.strongBaseFont == b.strongBaseFont
        && a.linkColor == b.linkColor && a.codeFamily == b.codeFamily && a.typography == b.typography
        && a.isEditing == b.isEditing && a.colors.boardBodyInk == b.colors.boardBodyInk
        && a.colors.label == b.colors.label && a.colors.secondaryLabel == b.colors.secondaryLabel
        && a.colors.green == b.colors.green && a.colors.link == b.colors.link;
}

} // namespace

// Looks through the pieces used in this pass, then those of the pass before, and builds new ones
// only when an input differs. Equal inputs must give back the same text objects, because stack()
// finds its layouts by the address of the text.
QList<BoardFlowPiece> LayoutCache::pieces(const QList<ListRun> &runs, const QSet<qint64> &changedLines,
    const BlockThreads &threads, const BoardFlowStyle &style, const std::optional<QString> &pendingPassage)
{
    for (QList<Pieces> *kept : { &m_piecesUsed, &m_pieces }) {
        for (qsizetype i = 0; i < kept->size(); ++i) {
            const Pieces &p = kept->at(i);
            if (p.runs == runs && p.changedLines == changedLines && p.threads == threads
                && p.pendingPassage == pendingPassage && sameStyle(p.style, style)) {
                // Moving the entry to m_piecesUsed saves it from the next endLayout. takeAt
                // removes what p refers to, so p must not be read afterwards and the result comes
                // from the entry's new place at the end.
                if (kept == &m_pieces)
                    m_piecesUsed.append(kept->takeAt(i));
                else
                    return p.pieces;
                return m_piecesUsed.constLast().pieces;
            }
        }
    }
    m_piecesUsed.append(
        Pieces { runs, changedLines, threads, style, pendingPassage,
            BoardFlow::pieces(runs, changedLines, 0, threads, style, pendingPassage) });
    return m_piecesUsed.constLast().pieces;
}

// Call it once after the whole element is laid out, not between its parts. What was used since the
// last call becomes the kept set and the rest is released. A second call with no layout in between
// would empty the cache and leave hoverAt without frames.
void LayoutCache::endLayout()
{
    m_stacks = std::move(m_used);
    // A moved-from container need not be empty, so it is cleared before the next pass fills it.
    m_used.clear();
    m_pieces = std::move(m_piecesUsed);
    m_piecesUsed.clear();
    m_frames = std::move(m_framesBuilding);
    m_framesBuilding.clear();
}

bool LayoutCache::hoverAt(std::optional<QPointF> point)
{
    std::optional<qint64> line;
    if (point) {
        for (const auto &[frame, frameLine] : std::as_const(m_frames)) {
            if (frame.contains(*point)) {
                line = frameLine;
                break;
            }
        }
    }
    if (line == m_hover->line)
        return false;
    m_hover->line = line;
    return true;
}

BoardFlowStyle style(const BoardCellEnvironment &environment)
{
    BoardFlowStyle out;
    const double b = environment.bodySize();
    out.baseFont = environment.typography.font(b, std::nullopt, AppTypography::boardFontDesign);
    out.titleFont
        = environment.typography.font(TextStyle::subheadline, FontWeight::semibold, AppTypography::boardFontDesign);
    out.strongBaseFont = environment.typography.font(b, FontWeight::semibold, AppTypography::boardFontDesign);
    // An invalid accent color means that none is set, and links then take the palette's blue.
    out.linkColor = environment.accent.isValid() ? environment.accent
                                                 : AppPalette::color(PaletteColor::accentBlue, environment.isDark);
    out.codeFamily = environment.typography.codeFamily;
    out.typography = environment.boardTypography;
    out.isEditing = false;
    out.colors = environment.isDark ? MarkdownColors::dark() : MarkdownColors::light();
    return out;
}

// Every list keeps the order of the flow's rows or options, since callers look entries up by
// position. At width 0 each entry is an empty list of rectangles and not a missing one.
Measure measure(const BoardFlowText &flow, const TextLayoutStack &layout, double width)
{
    Measure m;
    const auto rects = [&](BoardFlowRange range) {
        return width > 0 ? layout.rangeRects(range.location, range.length) : QList<QRectF>();
    };
    for (const BoardFlowRow &row : flow.rows)
        m.rows << rects(row.range);
    QList<BoardFlowGeometry::OptionLines> lines;
    for (const BoardFlowOption &option : flow.options) {
        m.options << rects(option.range);
        const auto *item = option.row.as<BoardRow::Item>();
        // An option whose row is not an item still gets an entry. Leaving out the second of three
        // would shift the third to index 1, and its frame would be taken for another option's.
        lines << BoardFlowGeometry::OptionLines { m.options.last(), item != nullptr, item ? item->line : 0,
            item && !BoardMarkdown::inlineCommands(item->text).isEmpty() };
    }
    m.frames = BoardFlowGeometry::optionFrames(lines, width);
    return m;
}

// Returns the height from `origin` down to the end of the last piece. `layOutRow` is called only
// for pieces that are not flowed text, in order and at their final position.
double layOut(BoardBlockPaint &paint, LayoutCache &cache, QPointF origin, double width, const QList<ListRun> &runs,
    const BlockThreads &threads, bool drawsChangedRegions, const RowLayOut &layOutRow)
{
    const BoardCellEnvironment &env = paint.env;
    // With changed regions off the builder gets an empty set. The set is part of the cache's
    // comparison, so pieces built with and without changes are not mixed up.
    const QSet<qint64> changed = drawsChangedRegions ? env.draw.changedLines : QSet<qint64>();
    std::optional<QString> pending;
    if (env.state) {
        // The source text of a pending request goes into the pieces, so they are built anew when a
        // request starts, changes or ends.
        if (const std::optional<PassageRequest> request = env.state->passageRequest())
            pending = request->sourceText;
    }
    const QList<BoardFlowPiece> pieces = cache.pieces(runs, changed, threads, style(env), pending);
    double y = origin.y();
    for (const BoardFlowPiece &piece : pieces) {
        if (const BoardFlowText *flow = piece.flow()) {
            y += layOutFlowText(paint, cache, QPointF(origin.x(), y), width, *flow);
            continue;
        }
        // A piece holds either a flowed text or a row, so row() is set once flow() is null.
        const BoardRow &row = *piece.row();
        y += env.boardTypography.spacing(row.gap);
        // Taken before the row is laid out, because the row's height is known only afterwards:
        // changedRegion then gets both the height and the place in the layout where the row's own
        // entries begin.
        const std::size_t mark = paint.layout.mark();
        const double h = layOutRow(QPointF(origin.x(), y), width, row);
        if (row.isChanged)
            paint.changedRegion(mark, origin.x(), y, origin.x() + width, y + h);
        y += h;
    }
    // From an origin y of 100, a flowed text of 40, a gap of 6 and a row of 25 end at 171, which
    // gives 71.
    return y - origin.y();
}

} // namespace BoardFlowView

} // namespace halvery

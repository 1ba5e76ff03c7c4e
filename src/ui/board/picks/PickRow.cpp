/*
 * Measures one option, then records its paint steps, accessible element and hit area in the
 * block's layout. The option's body is laid out before the row's fill and clicks are known, so two
 * marks taken beforehand let those be inserted beneath it. Pick state and read-only state are
 * fixed when the row is laid out, while the hovered line is read through a shared object each time
 * the row paints or is hit. Actions run later and hold guarded pointers to the store and session
 * state.
 */
#include "ui/board/picks/PickRow.h"

#include "store/app/AppStore.h"
#include "store/board/Picks.h"
#include "store/session/SessionState.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/board/cards/DeleteGlyph.h"
#include "ui/board/flow/BoardFlowPassages.h"
#include "ui/board/flow/BoardFlowView.h"
#include "ui/board/picks/PickRowPaint.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace PickRow {

// Horizontal order is padding, marker, check box, gap, text, gap, quick send, padding. For a check
// item 400 wide at x 0 with a 32 marker and a 28 quick send, the leading part is 56, the text
// starts at 72 and is 284 wide.
double layOut(BoardBlockPaint &paint, BoardFlowView::LayoutCache &cache, QPointF origin, double width,
    const BoardRow &row, const ListItem &item, const BoardFlowView::RowLayOut &layOutRow)
{
    const BoardCellEnvironment &env = paint.env;
    BoardPaintedLayout &layout = paint.layout;
    const double b = paint.body;
    const QString answer = item.answer.value_or(QString());
    SessionState *state = env.state;
    AppStore *store = env.store;
    const bool picked = state && hasPick(state->draftPicks(), answer);
    // A snapshot's answers are an earlier board's: nothing picks or sends from one.
    const bool active = store && !store->isReadOnly() && !env.draw.isReadOnly;
    const BoardLineRange lines = optionLines(item);
    // The upper line is exclusive, so the difference is the number of lines the option covers.
    const bool changed = isChanged(lines.lower, lines.upper - lines.lower, env.draw.changedLines);

    const QString glyph = item.isOrdered || item.isLettered ? item.marker : QStringLiteral("•");
    const double markerWidth = std::max(
        kPlainMarkerWidth, BoardFlowGeometry::markerWidth(item.isCheck, b, glyph.size()));
    const double leadingWidth = markerWidth + (item.isCheck ? 8 + 16 : 0);
    const QStringList commands = BoardMarkdown::inlineCommands(item.text);
    const double sendWidth = BoardFlowGeometry::quickSendWidth(!commands.isEmpty());
    const double textX = origin.x() + kPadding + leadingWidth + kSpacing;
    // At least 1, so a very narrow row still gives the text layout a positive width.
    const double textWidth = std::max(1.0, origin.x() + width - kPadding - sendWidth - kSpacing - textX);
    const BoardInlineText text = paint.text(item.text, paint.bodyFont, textWidth);
    // The option's own body lines follow its text in the pick area, without threads.
    const std::size_t underBody = layout.mark();
    // The row's own clicks go under the body's texts, so a link in the body opens.
    const std::size_t underBodyHits = layout.hitAreaMark();
    double bodyHeight = 0;
    if (const QList<ListRun> body = optionBody(item).body; !body.isEmpty()) {
        const double gap = 0.8 * b;
        BoardFlowView::RowLayOut rows = layOutRow;
        if (!rows)
            rows = [](QPointF, double, const BoardRow &) { return 0.0; };
        bodyHeight = gap
            + BoardFlowView::layOut(paint, cache, QPointF(textX, origin.y() + 4 + text.height + gap), textWidth, body,
                BlockThreads {}, false, rows);
    }
    const double height = std::max(text.height + bodyHeight + 8, PickRowPaint::kArrowHeight + 4);
    const QRectF rowRect(origin.x(), origin.y(), width, height);
    const QRectF firstLine(origin.x() + kPadding, origin.y() + 4, leadingWidth, std::max(text.firstLineHeight, 1.0));
    // Reaches half a gap past the text on both sides. In the 400 wide example it runs from 68 to
    // 360, and the quick send starts at 364, so the two do not overlap.
    const QRectF pickArea(textX - kSpacing / 2, origin.y(), textWidth + kSpacing, height);
    const QRectF send(origin.x() + width - kPadding - sendWidth, firstLine.top(), sendWidth, firstLine.height());
    // An item without a check box gets an empty rect, which contains no point, so the hit test
    // below needs no separate case.
    const QRectF box = item.isCheck ? PickRowPaint::checkBox(firstLine, markerWidth) : QRectF();
    cache.addOptionFrame(rowRect, item.line);
    // Shared with the paint and hit closures, which outlive this call; a hover change shows on the
    // next paint without a new layout.
    const std::shared_ptr<BoardFlowView::LayoutCache::Hover> hover = cache.hover();

    // Inserted at the mark taken before the body, so the tint lies behind the body instead of
    // covering it.
    layout.insertStep(underBody, [rowRect, picked, active, hover, line = item.line, tint = paint.tint](QPainter &painter) {
        PickRowPaint::fill(painter, rowRect, picked, active && hover->line == line, tint);
    });
    // The marker is the option's delete control; the painted leading adds the check box.
    const QFont markerFont = env.typography.font(TextStyle::title3, FontWeight::semibold, FontDesign::monospaced);
    // The glyph stays empty here because DeleteGlyph is given the marker to draw; filling it in
    // would paint it twice.
    PickRowPaint::Leading leading { QString(), markerFont, paint.secondary, item.isCheck, picked, markerWidth, paint.green,
        paint.secondary };
    layout.paintStep([firstLine, leading](QPainter &painter) { PickRowPaint::leading(painter, firstLine, leading); });
    DeleteGlyph::addMarker(paint, QRectF(firstLine.topLeft(), QSizeF(markerWidth, firstLine.height())), glyph,
        BoardTarget { BoardTarget::Item { item.line } }, changed, markerFont);
    layout.text(text, QPointF(textX, origin.y() + 4), paint.ink);
    layout.shows(item.text);
    layout.paintStep([send, picked, active, hover, line = item.line, hasCommands = !commands.isEmpty(),
                         tint = paint.tint, secondary = paint.secondary,
                         font = env.typography.font(TextStyle::callout, FontWeight::semibold)](QPainter &painter) {
        // Shown for a picked or hovered row even when nothing can be sent; it is then drawn
        // dimmed.
        if (picked || hover->line == line)
            PickRowPaint::quickSend(painter, send, hasCommands, active, tint, secondary, font);
    });
    paint.focusRing(rowRect.adjusted(-2, -2, 2, 2),
        item.isCheck ? BoardFocusTarget::check(answer) : BoardFocusTarget::pick(answer));
    // The row is read as one element: picked or not, with its pick action.
    if (!answer.isEmpty()) {
        BoardAccessiblePart part { QStringLiteral("board.pick.") + answer, text.plain, rowRect, picked,
            picked ? QStringLiteral("Remove pick") : QStringLiteral("Pick option ") + answer, {} };
        // An inactive row is still read out with its picked state, but offers no action.
        if (active) {
            part.action = [storeRef = QPointer<AppStore>(store), stateRef = QPointer<SessionState>(state),
                              sessionID = env.draw.id, answer] {
                if (storeRef && stateRef)
                    togglePickFromBoard(answer, *stateRef, sessionID, *storeRef);
            };
        }
        layout.accessible(std::move(part));
    }

    // Pointer: the shown quick send, the check box and the pick area (after the body's
    // links); the passage menu anywhere.
    const QPointer<AppStore> storeRef(store);
    const QPointer<SessionState> stateRef(state);
    const QString sessionID = env.draw.id;
    const std::optional<BoardView> board = state ? state->board() : std::nullopt;
    const bool canExtras = BoardFlowPassages::canExtras(board, env.draw.isReadOnly);
    const bool canAsk = BoardFlowPassages::canAsk(board, env.draw.isReadOnly);
    const bool drawReadOnly = env.draw.isReadOnly;
    const std::optional<FlowPassage> passage = BoardFlowPassages::passage(row);
    // Goes in at the mark taken before the body. The closure copies what it uses, including the
    // item, since the references passed to this function may be gone by the time of a click.
    layout.insertHitArea(underBodyHits, rowRect, [=](QPointF point) {
        BoardElementHit hit;
        if (passage) {
            hit.menu = [storeRef, sessionID, passage = *passage, canExtras, canAsk, drawReadOnly](
                           QPoint global, QWidget *parent) {
                BoardFlowView::openPassageMenu(global, parent, storeRef, sessionID, passage, canExtras, canAsk,
                    drawReadOnly);
            };
        }
        // An inactive row, or an option without an answer, keeps only the passage menu.
        if (!active || answer.isEmpty())
            return hit;
        // A hidden quick send does not react, so the same condition as in the paint step is tested
        // here.
        const bool sendShown = picked || hover->line == item.line;
        if (sendShown && send.contains(point)) {
            // The first 26 points copy when the option names commands, and the rest sends. With
            // the quick send at 300, x 325 copies and x 326 sends. Only the first command is
            // copied.
            if (!commands.isEmpty() && point.x() < send.left() + PickRowPaint::kCopyWidth) {
                hit.action = [command = commands.first()] { QGuiApplication::clipboard()->setText(command); };
                hit.help = QStringLiteral("Copy command");
                hit.name = QStringLiteral("board.pick.copy.") + answer;
            } else {
                hit.action = [storeRef, sessionID, answer] {
                    // Asked again at the click, because the store may have become read-only since
                    // the layout.
                    if (storeRef && !storeRef->isReadOnly())
                        storeRef->sendPick(sessionID, answer);
                };
                hit.help = PickRowPaint::quickSendHelp();
                hit.name = QStringLiteral("board.pick.send");
            }
            hit.cursor = Qt::PointingHandCursor;
            return hit;
        }
        if (box.contains(point) || pickArea.contains(point)) {
            hit.action = [storeRef, stateRef, sessionID, answer] {
                if (storeRef && stateRef)
                    togglePickFromBoard(answer, *stateRef, sessionID, *storeRef);
            };
            hit.help = picked ? QStringLiteral("Remove pick") : QStringLiteral("Pick option ") + answer;
            hit.name = QStringLiteral("board.pick.") + answer;
            hit.cursor = Qt::PointingHandCursor;
            hit.plainClickOnly = true;
        }
        return hit;
    });
    return height;
}

} // namespace PickRow

} // namespace halvery

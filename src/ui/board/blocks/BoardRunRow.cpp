/*
 * Lays out one command run row into the shared painted layout: the play glyph and command, then,
 * once the tracker has a run for that command, a status line with its fold toggle and Stop, and a
 * box with the last output lines. Everything shown is read from the session at layout time and
 * recorded as paint steps, click targets and read parts, while y moves down and ends as the
 * returned height. The click closures run later, so they carry their own copies and check the
 * session again before acting.
 */
#include "ui/board/blocks/BoardBlockPaint.h"

#include "store/app/AppStore.h"
#include "store/board/BoardLog.h"
#include "store/session/CommandRunText.h"
#include "store/session/CommandRunTracker.h"
#include "store/session/SessionState.h"
#include "net/text/HiddenMarks.h"
#include "ui/board/blocks/BoardRunLook.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/Symbols.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtGui/QPainterPath>

#include <QtCore/QDateTime>
#include <QtCore/QPointer>

namespace halvery {

namespace {

// Checks everything at the moment of the click, since the row was laid out earlier and the session
// may have changed since.
void playClicked(const BoardCellEnvironment &env, const QString &command)
{
    SessionState *state = env.state;
    if (!state)
        return;
    // A run begun after this row was laid out leaves its play target active until the next layout;
    // this keeps a second click from starting the command twice.
    if (state->commandRuns().isRunning(command))
        return;
    // Asked after the running check, so a click on a command that already runs is dropped without
    // a log entry even on a read-only board.
    if (env.draw.isReadOnly) {
        const bool snapshot = state->board() && state->board()->snapshot;
        logIgnoredBoardClick(QStringLiteral("run"), BoardRunLook::refusal(snapshot), env.draw.id);
        return;
    }
    // With no API at hand the click does nothing.
    if (const std::shared_ptr<SessionsAPI> &api = state->commandRuns().api())
        state->commandRuns().start(env.draw.id, command, api);
}

QColor inkOf(const BoardBlockPaint &paint, BoardRunLook::StatusInk ink)
{
    switch (ink) {
    case BoardRunLook::StatusInk::green:
        return paint.green;
    case BoardRunLook::StatusInk::red:
        return paint.red;
    default:
        return paint.tertiary;
    }
}

} // namespace

// Returns the height used below `origin`. `command` is the key under which the tracker finds the
// run; `line` serves just to name the row's focus target.
double layOutRunRow(BoardBlockPaint &paint, QPointF origin, double width, qint64 line, const QString &command)
{
    BoardPaintedLayout &layout = paint.layout;
    const BoardCellEnvironment &env = paint.env;
    SessionState *state = env.state;
    // The play column is 1.5 body sizes wide, then a gap of 8. With a body of 14 and a width of
    // 300 the column takes 21, the text starts 29 in and gets 271; a very narrow row still leaves
    // the text a width of 1.
    const double playWidth = 1.5 * paint.body;
    const double x = origin.x() + playWidth + 8;
    const double textWidth = std::max(1.0, origin.x() + width - x);

    // The command runs on one click: each character that would make it read
    // otherwise than it runs shows as a mark, the ones play refuses.
    const QString shownCommand = HiddenMarks::revealedCommand(command);
    // Laid out verbatim, so characters that mean something in Markdown show as they are typed.
    const BoardInlineText commandText = paint.text(shownCommand, paint.codeFont, textWidth, false);
    const bool running = state && state->commandRuns().isRunning(command);
    // The play glyph: green, tertiary on a read-only board, dimmed while the command runs.
    const double side = 13;
    // Centred on the first line rather than the whole command, so the glyph stays at the top when
    // the command wraps. In a column of 21 the 13 wide glyph sits 4 from the left.
    const QRectF glyph(origin.x() + (playWidth - side) / 2, origin.y() + (commandText.firstLineHeight - side) / 2, side, side);
    QColor playInk = env.draw.isReadOnly ? paint.tertiary : paint.green;
    if (running)
        playInk.setAlphaF(playInk.alphaF() * 0.35);
    layout.paintStep([glyph, playInk](QPainter &painter) {
        Symbols::paint(painter, glyph, QStringLiteral("play.fill"), playInk);
    });
    // While the command runs its play button stays, disabled.
    const QRectF playRect(origin.x(), origin.y(), playWidth, commandText.firstLineHeight);
    // Both branches read out the marked text, but the click captures the raw `command`: that is
    // what runs and what the tracker is asked about, so the marked text must not take its place.
    if (running)
        layout.disabledTarget(playRect, QStringLiteral("board.run.play"), QStringLiteral("Run ") + shownCommand);
    else
        layout.target(
            playRect, [env = env, command] { playClicked(env, command); }, ButtonHelpText::help(ButtonHelp::runCommand),
            QStringLiteral("board.run.play"), QStringLiteral("Run ") + shownCommand);
    layout.text(commandText, QPointF(x, origin.y()), paint.ink);
    layout.readPart(QRectF(x, origin.y(), commandText.naturalWidth, commandText.height), AccessibleRowPart::Kind::text,
        QStringLiteral("board.run.command"), shownCommand);
    double y = origin.y() + commandText.height;

    // Without a session or a run the row ends below the command and just the focus ring follows.
    const std::optional<CommandRunState> run = state ? state->commandRuns().run(command) : std::nullopt;
    if (run && state) {
        y += 4;
        const bool folded = state->commandRuns().collapsed().contains(command);
        // The status words are made for this moment and stay fixed until the row is laid out
        // again; painting does not work them out anew.
        const double nowMs = env.store ? env.store->clock().nowMs() : double(QDateTime::currentMSecsSinceEpoch());
        const QString status = CommandRunText::statusText(*run, nowMs);
        const QFontMetricsF small(paint.smallFont);
        const double chevron = std::round(small.height() * 0.8);
        // Keeps 60 free for Stop. With a text width of 271 and a chevron of 12 the status wraps at
        // 199, so Stop starts at most 12 + 4 + 199 + 6 = 221 in and has 50 left.
        const BoardInlineText statusText = paint.text(status, paint.smallFont, std::max(1.0, textWidth - chevron - 60), false);
        const double rowHeight = std::max(statusText.height, chevron);
        const QRectF chevronRect(x, y + (rowHeight - chevron) / 2, chevron, chevron);
        layout.paintStep([chevronRect, expanded = !folded, tint = paint.tertiary](QPainter &painter) {
            DisclosureChevron::paint(painter, chevronRect, expanded, true, tint);
        });
        layout.text(statusText, QPointF(x + chevron + 4, y), inkOf(paint, BoardRunLook::statusInk(*run)));
        const double toggleRight = x + chevron + 4 + statusText.naturalWidth;
        const QRectF statusRect(x + chevron + 4, y, statusText.naturalWidth, statusText.height);
        // The toggle reaches at least to the middle of the text width, so a short status is still
        // easy to hit. With a status 40 wide it runs to 135.5 of 271 although the words end at 56.
        // Stop, starting at 62, then lies inside it, and takes its clicks because later targets
        // are on top: its target has to be added after this one.
        layout.target(
            QRectF(x, y, std::max(toggleRight, x + textWidth * 0.5) - x, rowHeight),
            [tracker = QPointer<CommandRunTracker>(&state->commandRuns()), command] {
                // The guarded pointer turns null when the tracker is destroyed, and a click after
                // that does nothing.
                if (tracker)
                    tracker->toggleCollapsed(command);
            },
            ButtonHelpText::help(ButtonHelp::runOutputToggle), QStringLiteral("board.run.toggle"),
            folded ? QStringLiteral("Show output") : QStringLiteral("Hide output"));
        layout.readPart(statusRect, AccessibleRowPart::Kind::text, QStringLiteral("board.run.status"), status);
        if (run->status == CommandRunStatus::running) {
            // "Stop" changes the session: off while the store is read-only.
            const bool canStop = env.store && !env.store->isReadOnly();
            const BoardInlineText stop = paint.text(QStringLiteral("Stop"), paint.smallFont, 60, false);
            const QPointF stopAt(toggleRight + 6, y);
            QColor stopInk = paint.tint;
            // Having no store counts as read-only here. Stop goes by the store's flag, while play
            // goes by the one in the draw context.
            if (!canStop)
                stopInk = paint.tertiary;
            layout.text(stop, stopAt, stopInk);
            const QRectF stopRect(stopAt, QSizeF(stop.naturalWidth + 4, rowHeight));
            if (!canStop)
                layout.disabledTarget(stopRect, QStringLiteral("board.run.stop"), QStringLiteral("Stop"));
            if (canStop) {
                layout.target(
                    stopRect,
                    [env = env, command] {
                        if (!env.state)
                            return;
                        CommandRunTracker &tracker = env.state->commandRuns();
                        if (const std::shared_ptr<SessionsAPI> &api = tracker.api())
                            tracker.stop(env.draw.id, command, api);
                    },
                    ButtonHelpText::help(ButtonHelp::stopCommand), QStringLiteral("board.run.stop"),
                    QStringLiteral("Stop"));
            }
            // Set outside the fold check below, so a folded run reports itself as running too.
            paint.hasRunningRun = true;
        }
        y += rowHeight;
        if (!folded) {
            const CommandRunText::LastLines last = CommandRunText::lastLines(run->output, BoardRunLook::kShownLines);
            // The note belongs to the box, so a run with no output text shows neither.
            if (!last.text.isEmpty()) {
                y += 4;
                constexpr double kPad = 8;
                // The box can be sized only after its texts are laid out, yet must paint under
                // them, so its place among the steps is kept here.
                const std::size_t mark = layout.mark();
                const double innerWidth = std::max(1.0, textWidth - 2 * kPad);
                double oy = y + kPad;
                const QString note = BoardRunLook::outputNote(last.hidden, run->truncated);
                if (!note.isEmpty()) {
                    const BoardInlineText noteText = paint.text(note, paint.smallFont, innerWidth, false);
                    layout.text(noteText, QPointF(x + kPad, oy), paint.tertiary);
                    oy += noteText.height + 2;
                }
                const BoardInlineText output = paint.text(last.text, paint.codeFont, innerWidth, false);
                layout.text(output, QPointF(x + kPad, oy), paint.ink);
                layout.readPart(QRectF(x + kPad, oy, output.naturalWidth, output.height), AccessibleRowPart::Kind::text,
                    QStringLiteral("board.run.output"), output.plain);
                // The height adds up from the top: padding 8, a note of 14 with its gap of 2,
                // output of 60 and padding 8 make a box of 92.
                oy += output.height + kPad;
                const QRectF box(x, y, textWidth, oy - y);
                layout.insertStep(mark, [box, fill = paint.codeFill](QPainter &painter) {
                    QPainterPath path;
                    path.addRoundedRect(box, 6, 6);
                    painter.fillPath(path, fill);
                });
                y = oy;
            }
        }
    }
    // Comes last because the ring goes round the whole row, output box included. Its extra 4 at
    // the sides and 2 above and below are not part of the returned height.
    paint.focusRing(QRectF(origin.x(), origin.y(), width, y - origin.y()).adjusted(-4, -2, 4, 2), BoardFocusTarget::run(line));
    return y - origin.y();
}

} // namespace halvery

#include "ui/board/blocks/BoardBlockPaint.h"

#include "store/app/AppStore.h"
#include "net/text/HiddenMarks.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/Clipboard.h"
#include "ui/kit/Symbols.h"
#include "ui/markdown/FormattedCopy.h"

#include <QtGui/QPainter>
#include <QtGui/QTextLayout>
#include <QtGui/QPainterPath>

namespace halvery {

double layOutCopyBox(BoardBlockPaint &paint, QPointF origin, double width, qint64 line, const QString &text)
{
    constexpr double kPadding = 10;
    constexpr double kCorner = 26;
    BoardPaintedLayout &layout = paint.layout;
    const std::size_t mark = layout.mark();
    // The text leaves room for the copy button in the top trailing corner. It
    // is copied on one click: each character that would make it read
    // otherwise than it pastes shows as a mark; the copy keeps it.
    const BoardInlineText shown
        = paint.text(HiddenMarks::revealed(text), paint.bodyFont, std::max(1.0, width - 2 * kPadding - kCorner));
    const QRectF box(origin, QSizeF(width, shown.height + 2 * kPadding));
    layout.insertStep(mark, [box, fill = paint.codeFill](QPainter &painter) {
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.fillPath(path, fill);
    });
    layout.text(shown, origin + QPointF(kPadding, kPadding), paint.ink,
        paint.findMatches(shown.plain, QStringLiteral("b:copy:") + QString::number(line)));
    const QRectF button(box.right() - kCorner - 2, box.top() + 2, kCorner, kCorner);
    // The kit's copy corner: shown while the pointer is over the box, and as a
    // check mark for a moment after a copy.
    const QString key = QStringLiteral("copy:") + QString::number(line);
    layout.hoverRegion(box, key);
    Clock *clock = paint.env.store ? &paint.env.store->clock() : &Clock::system();
    const double nowMs = clock->nowMs();
    const bool copied = paint.copies && paint.copies->value(key).isShown(nowMs);
    if (copied) {
        const double ends = paint.copies->value(key).endsAt(nowMs).value_or(nowMs);
        paint.copiedUntil = std::min(paint.copiedUntil.value_or(ends), ends);
    }
    QColor strong = paint.tertiary;
    strong.setAlphaF(std::min(1.0f, paint.tertiary.alphaF() * 2.2f));
    layout.paintStep([button, strong, copied, key, hovered = layout.hovered()](QPainter &painter) {
        if (!copied && *hovered != key)
            return;
        Symbols::paint(painter, button.adjusted(6, 6, -6, -6),
            copied ? QStringLiteral("checkmark") : QStringLiteral("doc.on.doc"), strong);
    });
    layout.target(
        button,
        [text, key, clock, copies = paint.copies, changed = paint.changed] {
            const FormattedCopy copy = FormattedCopy::make(text);
            Clipboard::copyFormatted(text, copy.html, copy.rtf);
            if (copies)
                (*copies)[key].copied(clock->nowMs());
            if (changed)
                changed();
        },
        ButtonHelpText::copy(QStringLiteral("Copy box"), true), QStringLiteral("board.copy"),
        copied ? QStringLiteral("Copied") : QStringLiteral("Copy box"));
    paint.focusRing(box.adjusted(-2, -2, 2, 2), BoardFocusTarget::copyBox(line));
    return box.height();
}

} // namespace halvery

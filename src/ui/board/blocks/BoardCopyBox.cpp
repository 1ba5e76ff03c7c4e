#include "ui/board/blocks/BoardBlockPaint.h"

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
    // The text leaves room for the copy button in the top trailing corner.
    const BoardInlineText shown
        = paint.text(text, paint.bodyFont, std::max(1.0, width - 2 * kPadding - kCorner));
    const QRectF box(origin, QSizeF(width, shown.height + 2 * kPadding));
    layout.insertStep(mark, [box, fill = paint.codeFill](QPainter &painter) {
        QPainterPath path;
        path.addRoundedRect(box, 6, 6);
        painter.fillPath(path, fill);
    });
    layout.text(shown, origin + QPointF(kPadding, kPadding), paint.ink,
        paint.findMatches(shown.plain, QStringLiteral("b:copy:") + QString::number(line)));
    const QRectF button(box.right() - kCorner - 2, box.top() + 2, kCorner, kCorner);
    layout.paintStep([button, color = paint.tertiary](QPainter &painter) {
        Symbols::paint(painter, button.adjusted(6, 6, -6, -6), QStringLiteral("doc.on.doc"), color);
    });
    layout.target(button,
        [text] {
            const FormattedCopy copy = FormattedCopy::make(text);
            Clipboard::copyFormatted(text, copy.html, copy.rtf);
        },
        ButtonHelpText::copy(QStringLiteral("Copy box"), true), QStringLiteral("board.copy"));
    paint.focusRing(box.adjusted(-2, -2, 2, 2), BoardFocusTarget::copyBox(line));
    return box.height();
}

} // namespace halvery

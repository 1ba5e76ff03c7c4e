/*
 * Paints a marker glyph that becomes a cross badge under the pointer, and registers the area whose
 * click deletes the element. The two entry points differ in how they size the box and place the
 * glyph; both end in one routine that adds a paint step, a hover region and a click target to the
 * layout. A hover key ties region and step together: the step compares the layout's hovered key
 * with its own while painting, so a hover change can show without a new layout. Sizes are factors
 * of the body font size.
 */
#include "ui/board/cards/DeleteGlyph.h"

#include "store/app/AppStore.h"
#include "store/board/BoardLog.h"
#include "ui/board/BoardDrawContext.h"
#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QTextLayout>

#include <QtCore/QPointer>

#include <cmath>
#include <limits>

namespace halvery {

QPainterPath DeleteCross::path(const QRectF &rect)
{
    // A 20 × 10 rectangle gives d = 10 and a square from x = 5 to 15. The strokes are separate
    // subpaths, so they cross without a join.
    const double d = std::min(rect.width(), rect.height());
    const QRectF square(rect.center().x() - d / 2, rect.center().y() - d / 2, d, d);
    QPainterPath path;
    path.moveTo(square.topLeft());
    path.lineTo(square.bottomRight());
    path.moveTo(square.topRight());
    path.lineTo(square.bottomLeft());
    return path;
}

QRectF MinimumHitArea::rect(const QRectF &control, double side, double maximumBottomGrowth)
{
    // A 16 × 10 control with side 24 grows by dx = 4 and dy = 7; with a bottom limit of 3 the
    // result is 24 wide and 10 + 7 + 3 = 20 high. A control that is already large enough does not
    // shrink.
    const double dx = std::max(0.0, (side - control.width()) / 2);
    const double dy = std::max(0.0, (side - control.height()) / 2);
    const double bottom = maximumBottomGrowth < 0 ? 0 : std::min(maximumBottomGrowth, dy);
    return QRectF(control.x() - dx, control.y() - dy, control.width() + 2 * dx, control.height() + dy + bottom);
}

namespace DeleteGlyph {

namespace {

QFont glyphFont(const BoardBlockPaint &paint, double glyphScale)
{
    if (glyphScale == 1)
        return paint.env.typography.font(paint.body, std::nullopt, FontDesign::monospaced);
    return paint.env.typography.font(glyphScale * paint.body, std::nullopt, FontDesign::monospaced);
}

} // namespace

QString targetName()
{
    return QStringLiteral("board.delete");
}

QRectF frame(const BoardBlockPaint &paint, QPointF origin, const QString &glyph, double glyphScale)
{
    // The height comes from the body font even for a scaled glyph, so a bullet's box matches a
    // line of text. At body size 15 the width is at least 22.5, and a wider glyph widens it.
    const QFontMetricsF body(paint.bodyFont);
    const double width = std::max(kMinimumWidth * paint.body, paint.glyphAdvance(glyphFont(paint, glyphScale), glyph));
    return QRectF(origin, QSizeF(width, body.height()));
}

QRectF badge(const QRectF &frame, double bodySize)
{
    // At body size 15 this is 10.5 for the cross plus 2 × 3.75 of inset, so 18. The badge is
    // centred on the frame and is not limited to it.
    const double side = kCrossSide * bodySize + 2 * kBadgeInset * bodySize;
    return QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
}

QString hoverKey(const BoardTarget &target)
{
    return std::visit(
        [&](const auto &t) -> QString {
            using T = std::decay_t<decltype(t)>;
            // The tag keeps kinds with equal numbers apart; block 2, segment 1 of a section ends
            // in ":2:1". A progress target has no number. Any other kind falls to the last branch
            // and must have a `line` member to compile.
            QString key = QStringLiteral("delete:") + QLatin1String(T::kTag);
            if constexpr (std::is_same_v<T, BoardBlockTarget>)
                key += QLatin1Char(':') + QString::number(t.block);
            else if constexpr (std::is_same_v<T, BoardSectionTarget>)
                key += QLatin1Char(':') + QString::number(t.block) + QLatin1Char(':') + QString::number(t.segment);
            else if constexpr (!std::is_same_v<T, BoardProgressTarget>)
                key += QLatin1Char(':') + QString::number(t.line);
            return key;
        },
        target.value);
}

namespace {

// The control in `box`, its glyph drawn at `textAt` in `font`.
double place(BoardBlockPaint &paint, const QRectF &box, QPointF textAt, const QFont &font, const QString &glyph,
    const std::optional<BoardTarget> &target, bool isChanged)
{
    const double s = paint.body;
    // Deleting follows the drawing context: a snapshot's lines name elements of
    // an earlier board, so a delete aimed from it would remove something else.
    const bool isReadOnly = paint.env.draw.isReadOnly || !paint.env.store || paint.env.store->isReadOnly();
    const QString key = target ? hoverKey(*target) : QString();
    const bool hasBadge = target && !isReadOnly;
    // Shared, not copied as text: the step reads it at paint time, whereas a copy would freeze the
    // hover as it was during layout.
    const std::shared_ptr<const QString> hovered = paint.layout.hovered();
    const QRectF badgeRect = badge(box, s);
    const bool dark = paint.env.isDark;
    paint.layout.paintStep([=, ink = paint.secondary](QPainter &painter) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        if (isChanged) {
            // The changed tint fills the box beneath both forms, glyph and badge.
            QPainterPath fill;
            fill.addRoundedRect(box, 3, 3);
            painter.fillPath(fill, BoardDrawContext::changedTint(dark));
        }
        const bool showsBadge = hasBadge && *hovered == key;
        if (!showsBadge) {
            painter.setFont(font);
            painter.setPen(ink);
            painter.drawText(textAt, glyph);
        } else {
            QPen cross(AppPalette::color(PaletteColor::deleteCross, dark), kCrossStroke * s, Qt::SolidLine,
                Qt::RoundCap, Qt::MiterJoin);
            cross.setMiterLimit(10);
            painter.setPen(cross);
            const double side = kCrossSide * s;
            painter.drawPath(DeleteCross::path(
                QRectF(badgeRect.center().x() - side / 2, badgeRect.center().y() - side / 2, side, side)));
            painter.setPen(QPen(AppPalette::color(PaletteColor::deleteBorder, dark), 1));
            painter.setBrush(Qt::NoBrush);
            const double radius = kBadgeInset * s;
            // A 1-wide stroke reaches 0.5 to either side of its outline, so the inset keeps the
            // border inside the badge.
            painter.drawRoundedRect(badgeRect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
        }
        painter.restore();
    });
    // The glyph is the element's delete control, read on its own as a button:
    // it is not among the texts the row says.
    if (!target)
        return box.width();
    // Region and click target are added for a read-only board as well; only the badge is withheld,
    // and the handler decides what a click does.
    const QRectF hit = hitRect(paint, box);
    paint.layout.hoverRegion(hit, key);
    // The handler can outlive the store, so it holds a pointer that turns null with it.
    QPointer<AppStore> store(paint.env.store);
    const QString id = paint.env.draw.id;
    // True only for a read-only drawing over a writable store. If the store itself is read-only,
    // the click goes on to the store, which gives the refusal.
    const bool isSnapshot = paint.env.draw.isReadOnly && store && !store->isReadOnly();
    paint.layout.target(
        hit,
        [store, id, target = *target, isSnapshot] {
            if (!store)
                return;
            if (isSnapshot) {
                logIgnoredBoardClick(QStringLiteral("delete"), QStringLiteral("the board shows a snapshot"), id);
                return;
            }
            // The store refuses (and logs) while it is read-only.
            store->deleteFromBoard(id, target);
        },
        QStringLiteral("Delete"), targetName(), QStringLiteral("Delete"), glyph);
    return box.width();
}

} // namespace

QRectF hitRect(const BoardBlockPaint &paint, const QRectF &frame)
{
    // At body size 15 each side grows by 5.25, so a frame 22.5 wide takes clicks over 33.
    const double grow = kHitGrowth * paint.body;
    return frame.adjusted(-grow, -grow, grow, grow);
}

double add(BoardBlockPaint &paint, QPointF origin, const QString &glyph, const std::optional<BoardTarget> &target,
    bool isChanged, double glyphScale)
{
    const double s = paint.body;
    const QRectF box = frame(paint, origin, glyph, glyphScale);
    const QFont font = glyphFont(paint, glyphScale);
    const QFontMetricsF body(paint.bodyFont);
    // A scaled glyph sits on the body text's baseline, raised a little.
    const double baseline = origin.y() + body.ascent() - (glyphScale == 1 ? 0 : kRaise * s);
    // Centres the glyph by its advance: one 9 wide in a 22.5 box at x = 0 starts at 11.25 - 4.5 =
    // 6.75.
    const QPointF textAt(box.center().x() - paint.glyphAdvance(font, glyph) / 2, baseline);
    return place(paint, box, textAt, font, glyph, target, isChanged);
}

QRectF markerFrame(const BoardBlockPaint &paint, const QRectF &line, const QString &glyph, const QFont &font)
{
    // Unlike `frame`, the height is the given line's, so a marker in a larger font stays centred
    // beside its text.
    const double width = std::max(kMinimumWidth * paint.body, paint.glyphAdvance(font, glyph));
    return QRectF(line.left(), line.top(), width, line.height());
}

double addMarker(BoardBlockPaint &paint, const QRectF &line, const QString &glyph, const BoardTarget &target,
    bool isChanged, const QFont &font)
{
    const QRectF box = markerFrame(paint, line, glyph, font);
    const QFontMetricsF fm(font);
    const QPointF textAt(
        box.center().x() - paint.glyphAdvance(font, glyph) / 2, box.center().y() - fm.height() / 2 + fm.ascent());
    return place(paint, box, textAt, font, glyph, target, isChanged);
}

} // namespace DeleteGlyph

} // namespace halvery

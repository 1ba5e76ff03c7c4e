/*
 * A widget form of the painted delete glyph, using the same size factors and badge geometry. The
 * owner supplies the session id and target together; until then the glyph is shown but a click
 * does nothing. Two read-only states meet here: the store's own, followed through its change
 * signal, disables the button, while the one set by the owner only withholds the badge and turns a
 * click into a log entry. A click that passes these checks is handed to the store.
 */
#include "ui/board/cards/DeleteGlyphButton.h"

#include "store/app/AppStore.h"
#include "store/board/BoardLog.h"
#include "ui/board/cards/DeleteGlyph.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QPainter>

#include <cmath>

namespace halvery {

DeleteGlyphButton::DeleteGlyphButton(AppStore &store, QString glyph, QWidget *parent)
    : QAbstractButton(parent)
    , m_store(store)
    , m_glyph(std::move(glyph))
{
    setObjectName(QStringLiteral("board.delete"));
    // Neither a click nor the Tab key moves keyboard focus here.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    hoverHelp(this, ButtonHelpText::help(ButtonHelp::deleteBoardPart));
    // Read as "Delete", its hint the glyph it deletes by (the hover help is "Delete" too).
    setAccessibleName(QStringLiteral("Delete"));
    setAccessibleDescription(m_glyph);
    connect(this, &QAbstractButton::clicked, this, &DeleteGlyphButton::remove);
    // On a read-only store it stays where it is read, disabled.
    setEnabled(!store.isReadOnly());
    // The signal reports other fields too, so they are filtered out. With `this` as context the
    // connection ends with the button, but the store is held by reference and must outlive it.
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field != AppStore::Field::isReadOnly)
            return;
        setEnabled(!m_store.isReadOnly());
        update();
    });
}

void DeleteGlyphButton::setTarget(const QString &sessionID, const BoardTarget &target)
{
    m_id = sessionID;
    m_target = target;
}

void DeleteGlyphButton::setReadOnly(bool readOnly)
{
    if (m_readOnly == readOnly)
        return;
    m_readOnly = readOnly;
    update();
}

void DeleteGlyphButton::setBodySize(double size)
{
    // A size of zero or less falls back to 15, the field's initial value, because every measure
    // here is multiplied by it.
    m_body = size > 0 ? size : 15;
    // The size hint depends on the body size, so the parent layout has to ask for it again.
    updateGeometry();
    update();
}

bool DeleteGlyphButton::showsBadge() const
{
    return m_hovered && m_target && !m_readOnly && !m_store.isReadOnly();
}

QSize DeleteGlyphButton::sizeHint() const
{
    const QFont font = AppLook::current().typography().font(m_body, std::nullopt, FontDesign::monospaced);
    const QFontMetricsF fm(font);
    const double width = std::max(DeleteGlyph::kMinimumWidth * m_body, fm.horizontalAdvance(m_glyph));
    // At size 15 the badge is 18 high and the width at least 22.5, reported as 23. The height is
    // the larger of text line and badge, and rounding up avoids losing a fraction.
    const double badge = DeleteGlyph::kCrossSide * m_body + 2 * DeleteGlyph::kBadgeInset * m_body;
    return QSize(int(std::ceil(width)), int(std::ceil(std::max(fm.height(), badge))));
}

void DeleteGlyphButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppLook::current().isDark();
    const QFont font = AppLook::current().typography().font(m_body, std::nullopt, FontDesign::monospaced);
    if (!showsBadge()) {
        p.setFont(font);
        p.setPen(AppPalette::system(SystemColor::secondaryLabel, dark));
        const QFontMetricsF fm(font);
        p.drawText(QPointF((width() - fm.horizontalAdvance(m_glyph)) / 2, fm.ascent()), m_glyph);
        return;
    }
    // Uses the line height, not the widget's, so the badge appears where the glyph stood even if
    // the widget is stretched taller.
    const QRectF frame(0, 0, width(), QFontMetricsF(font).height());
    const QRectF badge = DeleteGlyph::badge(frame, m_body);
    QPen cross(AppPalette::color(PaletteColor::deleteCross, dark), DeleteGlyph::kCrossStroke * m_body, Qt::SolidLine,
        Qt::RoundCap, Qt::MiterJoin);
    cross.setMiterLimit(10);
    p.setPen(cross);
    const double side = DeleteGlyph::kCrossSide * m_body;
    p.drawPath(DeleteCross::path(QRectF(badge.center().x() - side / 2, badge.center().y() - side / 2, side, side)));
    p.setPen(QPen(AppPalette::color(PaletteColor::deleteBorder, dark), 1));
    const double radius = DeleteGlyph::kBadgeInset * m_body;
    p.drawRoundedRect(badge.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

void DeleteGlyphButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    m_hovered = true;
    update();
}

void DeleteGlyphButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    m_hovered = false;
    update();
}

void DeleteGlyphButton::remove()
{
    if (!m_target)
        return;
    // The owner's flag may be set because the store is read-only; that case passes on to the
    // store, and only a snapshot over a writable store is logged here.
    if (m_readOnly && !m_store.isReadOnly()) {
        logIgnoredBoardClick(QStringLiteral("delete"), QStringLiteral("the board shows a snapshot"), m_id);
        return;
    }
    // The store refuses (and logs) while it is read-only.
    m_store.deleteFromBoard(m_id, *m_target);
}

} // namespace halvery

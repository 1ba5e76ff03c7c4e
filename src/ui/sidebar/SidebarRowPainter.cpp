/*
 * Measures, hit-tests and draws the rows of the sidebar with free functions that keep no state of
 * their own. A caller takes a Metrics snapshot and passes it, with the row, its rectangle and a
 * RowState, to whichever function it needs. The rectangles of the buttons come from controlRect,
 * which hit uses to turn a point into a control and the session and header painters use to place
 * their symbols. Controls that show only in some states are decided separately, in hit and in the
 * painters, so a change to such a condition concerns both. Session rows and section headers are
 * laid out from both edges inwards, and the text gets the room left between.
 */
#include "ui/sidebar/SidebarRowPainter.h"

#include "store/sidebar/SessionRowText.h"
#include "store/sidebar/SidebarLayout.h"
#include "ui/kit/DisclosureChevron.h"
#include "ui/kit/FocusRing.h"
#include "ui/kit/Symbols.h"
#include "ui/routines/RoutineRow.h"
#include "ui/sidebar/SessionNumberBadge.h"
#include "ui/sidebar/SidebarListRow.h"
#include "ui/sidebar/SidebarMarkdownLine.h"
#include "ui/status/StatusBadge.h"
#include "ui/status/StatusDot.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace halvery::SidebarRowPainter {

namespace {

// Narrower than this, a routine name beside a title is not drawn.
constexpr double kMinRoutineNameWidth = 40;

constexpr double kIconBox = 16;
// Equals kIconBox plus the gap of 8 that paintSession leaves before the title (16 + 8 = 24), so
// the second lines start exactly under the title. Change the three together.
constexpr double kLineIndent = 24;
// Inset of a section header on both sides: the chevron starts this far from the left edge, and the
// dot or the buttons end this far from the right.
constexpr double kHeaderLead = 10;

// The three text colours are looked up at each call for the appearance the caller passes in, so no
// colour is held here across a theme change.
QColor label(bool dark)
{
    return AppPalette::system(SystemColor::label, dark);
}
QColor secondary(bool dark)
{
    return AppPalette::system(SystemColor::secondaryLabel, dark);
}
QColor tertiary(bool dark)
{
    return AppPalette::system(SystemColor::tertiaryLabel, dark);
}

// In a card both insets are 8 smaller than outside one (10 against 18, 2 against 10). Painting and
// controlRect both read them here, which keeps the hit areas over what is drawn.
double leading(bool inCard)
{
    return inCard ? 10 : 18;
}
double trailing(bool inCard)
{
    return inCard ? 2 : 10;
}

// Draws one line, elided to the width of the rectangle. The font and pen stay set on the painter
// afterwards, since nothing is saved or restored here.
void drawText(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &color,
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter, Qt::TextElideMode elide = Qt::ElideRight)
{
    // Callers subtract insets and neighbours without checking the result, so in a very narrow row
    // the width can reach zero or less; nothing is drawn then.
    if (r.width() <= 0)
        return;
    p.setFont(font);
    p.setPen(color);
    const QString shown = QFontMetricsF(font).elidedText(text, elide, r.width());
    p.drawText(r, int(align) | Qt::TextSingleLine, shown);
}

// Any segment other than none counts as being in a card; which segment it is makes no difference
// to the layout here.
bool inCardOf(const SidebarListRow &row)
{
    return row.segment != SidebarCardSegment::none;
}

} // namespace

Metrics Metrics::current()
{
    Metrics m;
    m.body = appFont(TextStyle::body);
    m.bodySemibold = appFont(TextStyle::body, FontWeight::semibold);
    m.caption = appFont(TextStyle::caption);
    m.callout = appFont(TextStyle::callout);
    // Rounded up to whole pixels, so the boxes and row heights built from these are never shorter
    // than the font's line: 16.3 becomes 17.
    m.bodyLine = std::ceil(QFontMetricsF(m.body).height());
    m.captionLine = std::ceil(QFontMetricsF(m.caption).height());
    m.calloutLine = std::ceil(QFontMetricsF(m.callout).height());
    return m;
}

// lineCount matters for session rows alone. It has to be the number of lines later given to
// paintSession, which draws them all without looking at the bottom of its rectangle.
double height(const SidebarListRow &row, qsizetype lineCount, const Metrics &metrics)
{
    using K = SidebarListRow::Kind;
    switch (row.kind) {
    case K::serverHeader:
    case K::folderHeader:
        return metrics.headerHeight();
    case K::session:
        return metrics.sessionHeight(lineCount);
    case K::routine:
        return RoutineRow::height(metrics);
    case K::routinesLine:
    case K::archivedLine:
    case K::paging:
        return metrics.foldLineHeight();
    }
    // Reached only by a kind that the switch does not list; such a row still gets a usable height.
    return metrics.foldLineHeight();
}

// Also supplies the text of the dot in a server header. A value outside the three gives an empty
// string.
QString lightText(ServerLight light)
{
    switch (light) {
    case ServerLight::Online:
        return QStringLiteral("Online");
    case ServerLight::Offline:
        return QStringLiteral("Offline");
    case ServerLight::NotPaired:
        return QStringLiteral("Not paired");
    }
    return {};
}

// Selection wins over hover: a row that is both is drawn lifted, without the hover fill. A row
// that is neither leaves the painter untouched.
void paintBackground(QPainter &p, const QRectF &rect, const RowState &state)
{
    if (!state.isSelected && !state.isHovered)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(rect, kRadius, kRadius);
    if (state.isSelected) {
        QColor shadow = AppPalette::color(PaletteColor::rowShadow, state.isDark);
        // Scales the alpha the palette colour already has, so an opaque shadow colour ends at 0.3
        // in dark and 0.08 in light.
        shadow.setAlphaF(shadow.alphaF() * (state.isDark ? 0.3 : 0.08));
        QPainterPath shadowShape;
        // The shadow is the row's shape moved down by one pixel and grown by half a pixel on each
        // side. It has to be filled before the row's own shape, which then covers it except at the
        // rim.
        shadowShape.addRoundedRect(rect.translated(0, 1).adjusted(-0.5, -0.5, 0.5, 0.5), kRadius, kRadius);
        p.fillPath(shadowShape, shadow);
        p.fillPath(shape, AppPalette::color(PaletteColor::rowLifted, state.isDark));
        p.setPen(QPen(AppPalette::color(PaletteColor::rowLiftedBorder, state.isDark), 1));
        // A pen of width 1 is centred on its path. Moving the path in by half a pixel keeps the
        // whole stroke inside the row, and the radius shrinks by the same half so the corners stay
        // parallel to the fill.
        p.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    } else {
        p.fillPath(shape, AppPalette::color(PaletteColor::rowHover, state.isDark));
    }
    p.restore();
}

// Draws only when isFocused is set; paintPaging sets that flag on a copy of the state to ring one
// half of its row.
void paintFocusRing(QPainter &p, const QRectF &rect, const RowState &state)
{
    if (!state.isFocused)
        return;
    paintKeyboardFocusRing(p, rect, state.accent, kRadius);
}

// Gives the place of a control, not whether it shows: state is not consulted, so the caller has to
// check that itself. A control that this kind of row does not have gives an empty rectangle.
QRectF controlRect(
    const SidebarListRow &row, const QRectF &rect, Control control, const RowState &state, const Metrics &metrics)
{
    using K = SidebarListRow::Kind;
    const bool inCard = inCardOf(row);
    switch (row.kind) {
    case K::session: {
        // The title line is at least 16 high, as tall as the icon box is wide: with a body line of
        // 14 the centre lies at 5 + 8 = 13 below the top. sessionIconRect and paintSession repeat
        // this sum, and the button and icon leave the title's middle if one of them changes alone.
        const double titleH = std::max(metrics.bodyLine, 16.0);
        const double cy = rect.top() + 5 + titleH / 2;
        if (control == Control::hoverButton)
            return { rect.right() - trailing(inCard) - kButtonSide, cy - kButtonSide / 2, kButtonSide, kButtonSide };
        // hit does not report this one: it tests the chevron for routine rows only, so a click on
        // a session's icon counts as a click on the row.
        if (control == Control::chevron) // the status icon box
            return { rect.left() + leading(inCard), cy - 4, kIconBox, 8 };
        return {};
    }
    case K::folderHeader:
    case K::serverHeader: {
        // The 16 above the text line is the same offset that paintSectionHeader uses for its
        // title.
        const double cy = rect.top() + 16 + metrics.bodyLine / 2;
        const double right = rect.right() - kHeaderLead;
        if (control == Control::newSession && row.kind == K::folderHeader)
            return { right - kButtonSide, cy - kButtonSide / 2, kButtonSide, kButtonSide };
        // Sits to the left of the new-session button with a gap of 2. The two together take 2 *
        // kButtonSide + 2, the width paintSectionHeader reserves for them.
        if (control == Control::archivedToggle && row.kind == K::folderHeader)
            return { right - 2 * kButtonSide - 2, cy - kButtonSide / 2, kButtonSide, kButtonSide };
        return {};
    }
    case K::routine:
        // As tall as the row, so the fold button can be hit above and below the chevron itself.
        if (control == Control::chevron) // the fold button
            return { rect.left() + leading(inCard), rect.top(), DisclosureChevron::kFrameWidth, rect.height() };
        return {};
    case K::paging: {
        const QFontMetricsF fm(metrics.callout);
        double x = rect.left() + leading(inCard) + DisclosureChevron::kFrameWidth + 8;
        const auto *p = row.item.as<SidebarItem::Paging>();
        // With something left to show, the row is split: Show more runs from the row's left edge
        // to 8 past its text, and Hide from just after the bar to the right edge. The strip of the
        // bar belongs to neither.
        if (p && p->remaining >= 1) {
            const double more = fm.horizontalAdvance(QStringLiteral("Show more")) + 8;
            if (control == Control::showMore)
                return { rect.left(), rect.top(), x + more - rect.left(), rect.height() };
            x += more + fm.horizontalAdvance(QStringLiteral("|")) + 8;
            if (control == Control::hide)
                return { x - 8, rect.top(), rect.right() - x + 8, rect.height() };
            return {};
        }
        // With nothing more to show, Hide is the only control and takes the whole row.
        if (control == Control::hide)
            return rect;
        return {};
    }
    default:
        Q_UNUSED(state);
        return {};
    }
}

// Outside the rectangle the answer is none; inside it, a point on no control gives row. The first
// control that matches wins.
Control hit(
    const SidebarListRow &row, const QRectF &rect, const QPointF &point, const RowState &state, const Metrics &metrics)
{
    if (!rect.contains(point))
        return Control::none;
    // Tested apart from the loop below, which does not list the chevron.
    if (row.kind == SidebarListRow::Kind::routine
        && controlRect(row, rect, Control::chevron, state, metrics).contains(point))
        return Control::chevron;
    for (Control c :
        { Control::hoverButton, Control::archivedToggle, Control::newSession, Control::showMore, Control::hide }) {
        const QRectF r = controlRect(row, rect, c, state, metrics);
        // An empty rectangle means that this kind of row has no such control.
        if (r.isEmpty() || !r.contains(point))
            continue;
        if (c == Control::hoverButton) {
            const SessionInfo *s = row.session();
            // The button counts only while paintSession draws it: the row is hovered, the session
            // has not ended and no number badge takes its place. Going on with the loop, instead
            // of returning, lets the click fall through to the row.
            if (!state.isHovered || !s || s->status == SessionStatus::ended || state.numberBadge)
                continue;
        }
        if (c == Control::archivedToggle && !(state.hasArchived && state.showsChrome))
            continue;
        if (c == Control::newSession && !state.showsChrome)
            continue;
        return c;
    }
    return Control::row;
}

// Centres the indicator in the 16-wide icon box: one 8 wide starts (16 - 8) / 2 = 4 after the
// row's inset. The row must be a session row, since its session is dereferenced without a check.
QRectF sessionIconRect(const QRectF &rect, const SidebarListRow &row, StatusLight light, const Metrics &metrics)
{
    const double titleH = std::max(metrics.bodyLine, 16.0);
    const double left = rect.left() + leading(inCardOf(row));
    const double centerY = rect.top() + 5 + titleH / 2;
    const QSizeF size = StatusBadge(*row.session(), light, StatusBadge::Style::compact).indicatorSize();
    return { left + (kIconBox - size.width()) / 2, centerY - size.height() / 2, size.width(), size.height() };
}

void paintSessionIcon(QPainter &p, const QRectF &rect, const SidebarListRow &row, StatusLight light,
    const RowState &state, const Metrics &metrics)
{
    // Status icon: a finished session keeps an empty 16 × 8 box.
    if (light.value() == StatusLight::finished)
        return;
    // Only its look is drawn here: the light's long text (hover help, the
    // accessible label) is left out of a paint, which a pulse repeats.
    const StatusBadge badge(light, StatusBadge::Style::compact, MarkedText());
    // The time comes in with the state, so the phase of a pulse depends on the caller alone and a
    // repaint with the same state asks for the same phase.
    StatusBadge::Motion motion;
    motion.elapsedMs = state.pulseMs;
    motion.animate = state.animate;
    badge.paint(p, sessionIconRect(rect, row, light, metrics), metrics.caption, state.isDark, motion);
}

// Works from the right edge inwards: pin, button and badge each move trailingEdge to the left, and
// the title and routine name then share what lies between the icon and that edge. The row must
// hold a session, which is dereferenced at once.
void paintSession(QPainter &p, const QRectF &rect, const SidebarListRow &row, const SessionRowText &text,
    StatusLight light, const RowState &state, const Metrics &metrics)
{
    const SessionInfo &s = *row.session();
    const bool inCard = inCardOf(row);
    const double titleH = std::max(metrics.bodyLine, 16.0);
    const double left = rect.left() + leading(inCard);
    const double right = rect.right() - trailing(inCard);
    const QRectF titleLine(left, rect.top() + 5, right - left, titleH);
    // The hover button and the number badge are drawn where the pin is, so either one hides it.
    // Hovering an ended session brings up no button and so leaves the pin visible.
    const bool hidesTrailing = (state.isHovered && s.status != SessionStatus::ended) || state.numberBadge;

    paintSessionIcon(p, rect, row, light, state, metrics);

    // Trailing: pin mark (kept in place while hidden), then hover button or badge.
    double trailingEdge = right;
    if (state.isPinned) {
        const double side = 11;
        const QRectF pin(trailingEdge - side, titleLine.center().y() - side / 2, side, side);
        if (!hidesTrailing)
            Symbols::paint(p, pin, QStringLiteral("pin.fill"), tertiary(state.isDark));
        trailingEdge -= side + 8;
    }
    if (hidesTrailing && !state.numberBadge && state.isHovered) {
        const QRectF button = controlRect(row, rect, Control::hoverButton, state, metrics);
        QColor ink = secondary(state.isDark);
        // Read-only dims the button but does not remove it, and hit still reports it; refusing the
        // action is up to the caller.
        if (state.isReadOnly)
            ink.setAlphaF(ink.alphaF() * 0.4);
        const QString symbol = s.archivedAt ? QStringLiteral("tray.and.arrow.up") : QStringLiteral("archivebox");
        Symbols::paint(p, button.adjusted(3, 3, -3, -3), symbol, ink);
        // The pin and the button overlap, so their widths are not added up: the minimum keeps
        // whichever reaches further left. The badge below does the same.
        trailingEdge = std::min(trailingEdge, button.left() - 4);
    }
    if (state.numberBadge) {
        const QString n = QString::number(*state.numberBadge);
        const QSizeF chip = KeyChip::size(n);
        const QRectF at(right - chip.width(), titleLine.center().y() - chip.height() / 2, chip.width(), chip.height());
        KeyChip::paint(p, at, n);
        trailingEdge = std::min(trailingEdge, at.left() - 4);
    }

    // Title, then the routine name outside cards.
    const bool isLive = s.status != SessionStatus::ended && !s.archivedAt && !s.finishedAt;
    // The offset is the same when no icon is drawn, so the titles of finished sessions line up
    // with the others.
    double x = left + kIconBox + 8;
    QString routine;
    // A routine's session is usually titled by the routine: the name then
    // says nothing more and is left out.
    if (text.routineName && !inCard
        && text.routineName->shown().trimmed().compare(text.title.shown().trimmed(), Qt::CaseInsensitive) != 0)
        routine = text.routineName->shown();
    const QFontMetricsF bodyFm(metrics.body);
    const QFontMetricsF captionFm(metrics.caption);
    // The title keeps its room first; the routine name takes what is left
    // (at most 120) and goes when too little is.
    const double room = std::max(0.0, trailingEdge - x);
    // One pixel of slack, so that rounding does not make drawText elide a title that just fits.
    const double titleNatural = bodyFm.horizontalAdvance(text.title.shown()) + 1;
    double routineW = routine.isEmpty() ? 0 : std::min(captionFm.horizontalAdvance(routine) + 1, 120.0);
    // With a room of 200 and a title of 120, a name 101 wide is cut to 200 - 120 - 8 = 72 and
    // drawn elided. With a title of 160 only 32 would be left, less than the minimum of 40, so the
    // name goes and the title may use all 200.
    routineW = std::min(routineW, std::max(0.0, room - titleNatural - 8));
    if (routineW < kMinRoutineNameWidth)
        routineW = 0;
    const double titleRoom = std::max(0.0, room - (routineW > 0 ? routineW + 8 : 0));
    const double titleW = std::min(titleRoom, titleNatural);
    // A session that has ended, is archived or is finished gets the faint title colour.
    drawText(p, QRectF(x, titleLine.top(), titleW, titleH), text.title.shown(), metrics.body,
        isLive ? label(state.isDark) : tertiary(state.isDark));
    if (routineW > 0)
        drawText(p, QRectF(x + titleW + 8, titleLine.top(), routineW, titleH), routine, metrics.caption,
            secondary(state.isDark));

    // Second lines, under the title.
    double y = titleLine.bottom() + 2;
    // Amber needs both flags: a waiting line whose text is not the model's stays in the secondary
    // colour.
    const QColor lineInk = text.showsWaitingLine && text.isModelText
        ? AppPalette::color(PaletteColor::amber, state.isDark)
        : secondary(state.isDark);
    // Each entry takes one caption line plus 2, the last one included, and none is skipped for
    // lack of height.
    for (const MarkedText &marked : text.lines) {
        const QString &line = marked.shown();
        const QRectF lineRect(left + kLineIndent, y, right - left - kLineIndent, metrics.captionLine);
        // Model text is Markdown; the compaction status texts are plain.
        if (text.isModelText)
            SidebarMarkdownLine::paint(p, lineRect, line, metrics.caption, lineInk, state.isDark);
        else
            drawText(p, lineRect, line, metrics.caption, lineInk);
        y += metrics.captionLine + 2;
    }
}

// Server and folder headers share one layout: chevron, title, count, then a reserved strip at the
// right for a dot or two buttons. The branches below only fill in the title, count and strip; the
// text is drawn after them, once the room is known.
void paintSectionHeader(
    QPainter &p, const QRectF &rect, const SidebarListRow &row, const RowState &state, const Metrics &metrics)
{
    const QColor group = secondary(state.isDark);
    const double top = rect.top() + 16;
    const double cy = top + metrics.bodyLine / 2;
    double x = rect.left() + kHeaderLead;
    DisclosureChevron::paint(
        p, QRectF(x, top, DisclosureChevron::kFrameWidth, metrics.bodyLine), state.isOpen, true, group);
    x += DisclosureChevron::kFrameWidth + 6;

    QString title;
    std::optional<qint64> count;
    double trailingRoom = 0;
    if (row.kind == SidebarListRow::Kind::serverHeader) {
        title = row.title;
        // A server shows its count only from 1 up, while a folder shows its count even when it is
        // 0.
        if (row.liveCount >= 1)
            count = row.liveCount;
        trailingRoom = StatusDot::kDiameter + 4;
        StatusDot dot;
        switch (row.light) {
        case ServerLight::Online:
            dot.color = AppPalette::color(PaletteColor::green, state.isDark);
            break;
        case ServerLight::Offline:
            dot.color = AppPalette::color(PaletteColor::idle, state.isDark);
            break;
        case ServerLight::NotPaired:
            dot.color = AppPalette::color(PaletteColor::caution, state.isDark);
            break;
        }
        dot.text = SidebarRowPainter::lightText(row.light);
        dot.paint(p,
            QRectF(rect.right() - kHeaderLead - StatusDot::kDiameter, cy - StatusDot::kDiameter / 2,
                StatusDot::kDiameter, StatusDot::kDiameter),
            metrics.caption, tertiary(state.isDark));
    } else if (const auto *h = row.item.as<SidebarItem::Header>()) {
        title = SidebarLayout::shownFolderName(h->group->cwd);
        count = h->group->count();
        // The room of both buttons is kept free even when neither is drawn, so the title does not
        // change its width when they appear.
        trailingRoom = 2 * kButtonSide + 2;
        if (state.showsChrome) {
            if (state.hasArchived && !row.isCollapsed) {
                QColor ink = group;
                // Full strength marks the archived sessions as open; closed, the symbol is dimmed
                // to 0.45 of its alpha.
                if (!state.isArchivedOpen)
                    ink.setAlphaF(ink.alphaF() * 0.45);
                const QRectF r = controlRect(row, rect, Control::archivedToggle, state, metrics);
                Symbols::paint(p, r.adjusted(3, 3, -3, -3), QStringLiteral("archivebox"), ink);
            }
            QColor ink = group;
            // As with the session's button, read-only only dims the symbol; hit does not look at
            // that flag.
            if (state.isReadOnly)
                ink.setAlphaF(ink.alphaF() * 0.4);
            const QRectF r = controlRect(row, rect, Control::newSession, state, metrics);
            Symbols::paint(p, r.adjusted(4, 4, -4, -4), QStringLiteral("plus"), ink);
        }
    }

    const double room = rect.right() - kHeaderLead - trailingRoom - x;
    const QFontMetricsF fm(metrics.bodySemibold);
    QString countText = count ? QString::number(*count) : QString();
    const double countW = countText.isEmpty() ? 0 : QFontMetricsF(metrics.caption).horizontalAdvance(countText) + 1;
    // The count keeps its full width and the title gives way: with a room of 100 and a count of
    // 20, a title of 120 is cut to 100 - 26 = 74. In a header too narrow even for the count the
    // title's width stops at 0.
    const double titleW
        = std::max(0.0, std::min(fm.horizontalAdvance(title) + 1, room - (countW > 0 ? countW + 6 : 0)));
    drawText(p, QRectF(x, top, titleW, metrics.bodyLine), title, metrics.bodySemibold, group);
    x += titleW + 6;
    if (countW > 0) {
        drawText(p, QRectF(x, top, countW, metrics.bodyLine), countText, metrics.caption, tertiary(state.isDark));
        x += countW + 6;
    }
    // Only a closed section shows this dot. It follows the count, or the title when there is no
    // count.
    if (!state.isOpen && state.showsUnopenedDot) {
        StatusDot dot;
        dot.color = AppPalette::color(PaletteColor::waitingDone, state.isDark);
        dot.text = QStringLiteral("New session");
        dot.paint(p, QRectF(x, cy - StatusDot::kDiameter / 2, StatusDot::kDiameter, StatusDot::kDiameter),
            metrics.caption, tertiary(state.isDark));
    }
}

// A closed fold line can show the status of one session inside it. That takes both the session and
// its light; without either, or when the line is open, the title runs to the right inset.
void paintFoldLine(QPainter &p, const QRectF &rect, const QString &title, const RowState &state,
    const SessionInfo *attention, std::optional<StatusLight> attentionLight, bool inCard, const Metrics &metrics)
{
    double x = rect.left() + leading(inCard);
    const double right = rect.right() - trailing(inCard);
    DisclosureChevron::paint(p, QRectF(x, rect.top(), DisclosureChevron::kFrameWidth, rect.height()), state.isOpen,
        true, secondary(state.isDark));
    x += DisclosureChevron::kFrameWidth + 8;
    double end = right;
    if (attention && attentionLight && !state.isOpen) {
        const StatusBadge badge(*attention, *attentionLight, StatusBadge::Style::compact);
        const QSizeF size = badge.indicatorSize();
        // The indicator is centred in a 16-wide box that ends 8 before the right inset. The
        // title's end is measured from the box, 8 + 16 + 8 = 32 from the inset, so it does not
        // depend on the indicator's size.
        const QRectF box(right - 8 - kIconBox + (kIconBox - size.width()) / 2, rect.center().y() - size.height() / 2,
            size.width(), size.height());
        StatusBadge::Motion motion;
        motion.elapsedMs = state.pulseMs;
        motion.animate = state.animate;
        badge.paint(p, box, metrics.caption, state.isDark, motion);
        end = right - 8 - kIconBox - 8;
    }
    drawText(p, QRectF(x, rect.top(), end - x, rect.height()), title, metrics.callout, secondary(state.isDark));
}

// Draws "Show more | Hide", or Hide alone in the first place when nothing remains. An empty
// focused value equals neither control, so no ring is drawn.
void paintPaging(QPainter &p, const QRectF &rect, qint64 remaining, bool inCard, std::optional<Control> focused,
    const RowState &state, const Metrics &metrics)
{
    const QFontMetricsF fm(metrics.callout);
    double x = rect.left() + leading(inCard) + DisclosureChevron::kFrameWidth + 8;
    const QColor ink = secondary(state.isDark);
    auto ring = [&](const QRectF &r) {
        RowState ringState = state;
        // paintFocusRing returns early without this flag. It is set on a copy, because focus here
        // belongs to one of the two controls and is told by the focused argument, not by the row's
        // state.
        ringState.isFocused = true;
        paintFocusRing(p, r, ringState);
    };
    if (remaining >= 1) {
        const double w = fm.horizontalAdvance(QStringLiteral("Show more")) + 1;
        drawText(p, QRectF(x, rect.top(), w, rect.height()), QStringLiteral("Show more"), metrics.callout, ink);
        // The ring reaches out to the row's left edge, and the one for Hide to its right edge, so
        // each surrounds more than the word itself.
        if (focused == Control::showMore)
            ring(QRectF(rect.left(), rect.top(), x + w + 8 - rect.left(), rect.height()));
        x += w + 8;
        const double bar = fm.horizontalAdvance(QStringLiteral("|")) + 1;
        drawText(p, QRectF(x, rect.top(), bar, rect.height()), QStringLiteral("|"), metrics.callout, ink);
        x += bar + 8;
    }
    const double w = fm.horizontalAdvance(QStringLiteral("Hide")) + 1;
    drawText(p, QRectF(x, rect.top(), w, rect.height()), QStringLiteral("Hide"), metrics.callout, ink);
    if (focused == Control::hide)
        ring(QRectF(x - 8, rect.top(), rect.right() - x + 8, rect.height()));
}

} // namespace halvery::SidebarRowPainter

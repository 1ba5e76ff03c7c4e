/*
 * Shows a column of lines in a scroll area of limited height, and turns pointer and assistive
 * input into callbacks. setLines() stacks the lines and empties the layout slots; painting, hit
 * testing, reported frames and accessibility then work by index through visibleRange(), lineRect()
 * and layoutOf(). Layouts are made on demand and also kept by line id, so an unchanged line keeps
 * its layout when the list is replaced. The placed signal follows new lines, scrolling and
 * resizing, which all move what frames() reports.
 */
#include "ui/subagents/SubagentStripList.h"

#include "ui/kit/QuietScrollBar.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtGui/QAccessible>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QRegion>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace halvery {

SubagentStripList::SubagentStripList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    AccessibleRowList::install("halvery::SubagentStripList", QStringLiteral("Subagents"));
    setObjectName(QStringLiteral("subagents.strip.list"));
    setFocusPolicy(Qt::NoFocus);
    viewport()->setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Hovering needs move events while no button is held.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // The height is not left to the layout: setLines() fixes it from the content.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    verticalScrollBar()->setSingleStep(int(StripLine::kLineHeight));
    QuietScrollBar::quiet(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &SubagentStripList::placed);
}

// Replaces the lines, repaints only the bands that differ and forgets the pointer state, whose
// indexes belong to the old list.
void SubagentStripList::setLines(QList<StripLine> lines)
{
    // Must be taken before the exchange, because it is worked out from the old lines and tops.
    const std::pair<int, int> wasShown = visibleRange();
    const QList<StripLine> before = std::exchange(m_lines, std::move(lines));
    const QList<double> topsBefore = std::exchange(m_tops, QList<double>(m_lines.size()));
    double top = 0;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        // Each top is the sum of the heights before it: heights 24, 24 and 36 give tops 0, 24 and
        // 48. lineAt() relies on this ascending order for its binary search.
        m_tops[i] = top;
        top += m_lines[i].height;
    }
    // Layouts are looked up again by row id when asked for; the kept ones are pruned to
    // the listed rows once they outnumber them.
    m_layouts = QList<std::shared_ptr<const LaidOut>>(m_lines.size());
    // With 10 lines the pruning waits for more than 64 kept layouts, with 100 lines for more than
    // 200, so small changes do not cost a pass each time.
    if (m_laidOut.size() > std::max<qsizetype>(64, 2 * m_lines.size())) {
        QSet<QString> listed;
        for (const StripLine &line : std::as_const(m_lines))
            listed.insert(line.id);
        m_laidOut.removeIf([&listed](const auto &it) { return !listed.contains(it.key()); });
    }

    // Only the shown lines that changed or moved are painted again (the scroll stays;
    // a scroll the new range forces repaints the whole viewport).
    QRegion changed;
    // Read before the scroll range changes below, so old and new bands are both placed by the
    // offset now on screen.
    const int scroll = scrollOffset();
    const auto band = [&](double lineTop, double height) {
        changed += QRectF(0, lineTop - scroll, viewport()->width(), height).toAlignedRect();
    };
    int from = std::numeric_limits<int>::max();
    int to = -1;
    // Joins the old and the new shown range, so that lines which vanished are repainted too. An
    // empty list gives {0, -1} and is passed over; if both are empty, `to` stays -1 and the loop
    // below does not run.
    for (const auto &[first, last] : { wasShown, visibleRange() }) {
        if (last >= first) {
            from = std::min(from, first);
            to = std::max(to, last);
        }
    }
    for (int i = std::max(0, from); i <= to; ++i) {
        const bool wasThere = i < before.size();
        const bool isThere = i < m_lines.size();
        // Lines are compared by position, not by id: a line inserted at the top shifts the tops
        // below it, and all shown lines from there on are repainted.
        if (wasThere && isThere && topsBefore[i] == m_tops[i] && before[i] == m_lines[i])
            continue;
        if (wasThere)
            band(topsBefore[i], before[i].height);
        if (isThere)
            band(m_tops[i], m_lines[i].height);
    }
    // The highlight is dropped below without a mouse event, so its old place has to be repainted
    // here.
    if (m_hovered.first >= 0 && m_hovered.first < before.size())
        band(topsBefore[m_hovered.first], before[m_hovered.first].height);
    // A press begun on the old list must not click whatever line now has the same index; with -1
    // the release does nothing.
    m_pressed = { -1, StripHit::none };
    m_hovered = { -1, StripHit::none };
    setFixedHeight(listHeight());
    // An unchanged height brings no resize event, so the scroll range is updated here as well.
    updateScrollBar();
    if (!changed.isEmpty())
        viewport()->update(changed);
    Q_EMIT placed();
}

// Gives named rects in this widget's coordinates: a line's own rects are moved by the line's place
// in the viewport and then by the viewport's place in the widget.
QList<std::pair<QString, QRectF>> SubagentStripList::frames() const
{
    using Kind = StripLine::Kind;
    QList<std::pair<QString, QRectF>> out;
    const QPointF origin = viewport()->geometry().topLeft();
    // Only the lines on screen: a line scrolled out shows nothing to point at, and laying
    // out hundreds of them after every change would cost a frame (a scroll reports again).
    const auto [first, last] = visibleRange();
    for (int i = first; i >= 0 && i <= last; ++i) {
        const StripLine &line = m_lines.at(i);
        if (line.kind == Kind::earlier)
            continue;
        const StripLineLayout &layout = layoutOf(i);
        const QPointF at = lineRect(i).topLeft() + origin;
        const auto report = [&](const QString &name, const QRectF &rect) {
            // A part the line does not have is left with an empty rect and is not reported.
            if (!rect.isEmpty())
                out.append({ name, rect.translated(at) });
        };
        // A workflow heading reports its time under its group's id, but its tap and stop areas
        // under the line's own id.
        const QString timeID = line.kind == Kind::workflowHeading && line.group ? line.group->id : line.id;
        report(QStringLiteral("stripTime:") + timeID, layout.columns);
        if (line.kind == Kind::agent) {
            report(QStringLiteral("stripOpenTap:") + line.id, layout.body);
            report(QStringLiteral("stripBackground:") + line.id, layout.background);
        } else if (line.kind == Kind::workflowHeading) {
            report(QStringLiteral("stripOpenTap:") + line.id, layout.body);
            report(QStringLiteral("stripStop:") + line.id, layout.stop);
        }
    }
    return out;
}

int SubagentStripList::indexOf(const QString &rowID) const
{
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].id == rowID)
            return int(i);
    }
    return -1;
}

double SubagentStripList::contentHeight() const
{
    return m_lines.isEmpty() ? 0 : m_tops.last() + m_lines.last().height;
}

int SubagentStripList::listHeight() const
{
    // Heights are counted in whole line heights, rounded to the nearest: content worth 3.4 lines
    // gives 3, and kVisibleLines is the limit. What does not fit is reached by scrolling.
    const int lines = int(std::lround(contentHeight() / StripLine::kLineHeight));
    return std::min(lines, kVisibleLines) * int(StripLine::kLineHeight);
}

QSize SubagentStripList::sizeHint() const
{
    return { 300, listHeight() };
}

int SubagentStripList::scrollOffset() const
{
    return verticalScrollBar()->value();
}

void SubagentStripList::updateScrollBar()
{
    // Rounded up so that the last part of a point can be reached: content of 100.5 in a viewport
    // of 80 gives a range of 21. Content that fits gives 0.
    const int range = std::max(0, int(std::ceil(contentHeight())) - viewport()->height());
    verticalScrollBar()->setRange(0, range);
    verticalScrollBar()->setPageStep(viewport()->height());
}

// Scrolls by the least that brings the line into view, and not at all when it is in view already.
void SubagentStripList::scrollToLine(int index)
{
    if (index < 0 || index >= m_lines.size())
        return;
    const double top = m_tops[index];
    const double bottom = top + m_lines[index].height;
    const int offset = scrollOffset();
    const int height = viewport()->height();
    // Rounding goes outwards so the whole line shows: a top of 47.5 scrolls to 47, while a bottom
    // of 120.5 in a height of 80 scrolls to 41.
    if (top < offset)
        verticalScrollBar()->setValue(int(std::floor(top)));
    else if (bottom > offset + height)
        verticalScrollBar()->setValue(int(std::ceil(bottom - height)));
}

// The line's rect in the viewport. Callers pass -1 for no line and rely on the empty rect, which
// repaints nothing.
QRectF SubagentStripList::lineRect(int index) const
{
    if (index < 0 || index >= m_lines.size())
        return {};
    return QRectF(0, m_tops[index] - scrollOffset(), viewport()->width(), m_lines[index].height);
}

// Finds a layout in two steps: the slot at the index, then the one kept under the line's id. The
// index must be valid, and the reference holds only until the layout is replaced or cleared.
const StripLineLayout &SubagentStripList::layoutOf(int index) const
{
    const double width = viewport()->width();
    std::shared_ptr<const LaidOut> &slot = m_layouts[index];
    // Only the width is checked, since setLines() empties the slots whenever the lines change.
    if (slot && slot->layout.width == width)
        return slot->layout;
    const StripLine &line = m_lines[index];
    std::shared_ptr<const LaidOut> &kept = m_laidOut[line.id];
    // The id alone is not enough, as a line can keep its id and change its content, so the kept
    // copy of the line is compared too. A new id starts with a null entry.
    if (!kept || kept->layout.width != width || !(kept->line == line)) {
        kept = std::make_shared<const LaidOut>(
            LaidOut { line, StripLinePainter::layOut(line, width, StripFonts::current()) });
        ++m_layoutCount;
    }
    slot = kept;
    return slot->layout;
}

// First and last shown index, both inclusive. No lines give {0, -1}, so a loop from first to last
// does not run.
std::pair<int, int> SubagentStripList::visibleRange() const
{
    if (m_lines.isEmpty())
        return { 0, -1 };
    const int first = std::max(0, lineAt(0));
    int last = lineAt(viewport()->height() - 1);
    // The viewport reaches below the last line, so the range ends with that line.
    if (last < 0)
        last = int(m_lines.size()) - 1;
    return { first, last };
}

// The line at a viewport height, or -1 above the first and below the last. A line owns its top
// edge but not its bottom one.
int SubagentStripList::lineAt(double viewportY) const
{
    const double y = viewportY + scrollOffset();
    if (y < 0 || m_lines.isEmpty())
        return -1;
    const auto it = std::upper_bound(m_tops.cbegin(), m_tops.cend(), y);
    const int index = int(it - m_tops.cbegin()) - 1;
    if (index < 0 || y >= m_tops[index] + m_lines[index].height)
        return -1;
    return index;
}

std::pair<int, StripHit> SubagentStripList::partAt(QPointF point) const
{
    const int index = lineAt(point.y());
    if (index < 0)
        return { -1, StripHit::none };
    // Layout rects count from the line's own top left, so the scroll is added and the line's top
    // taken off.
    const QPointF local(point.x(), point.y() + scrollOffset() - m_tops[index]);
    return { index, StripLinePainter::hitTest(m_lines[index], layoutOf(index), local) };
}

void SubagentStripList::paintEvent(QPaintEvent *event)
{
    QPainter p(viewport());
    const AppLook &look = AppLook::current();
    // Layouts are compared by line and width, not by fonts, so a new look has to clear them. This
    // must come before the first layoutOf() of the pass.
    if (look.generation() != m_lookGeneration) {
        m_lookGeneration = look.generation();
        m_laidOut.clear();
        m_layouts.fill(nullptr);
    }
    const StripFonts fonts = StripFonts::current();
    const StripColors colors = StripColors::make(look.isDark(), look.accent());
    const auto [first, last] = visibleRange();
    const QRegion &dirty = event->region();
    const bool whole = dirty.rectCount() == 1 && dirty.boundingRect() == viewport()->rect();
    for (int i = first; i <= last; ++i) {
        const QRectF rect = lineRect(i);
        const QRect bounds = rect.toAlignedRect();
        if (!dirty.intersects(bounds))
            continue;
        StripPaintState state = stateOf ? stateOf(m_lines[i]) : StripPaintState {};
        // A pulse frame or a clock tick reaches a glyph or the figures alone.
        if (!whole)
            state.dirty = QRectF(dirty.intersected(bounds).boundingRect()).translated(-rect.topLeft());
        if (m_hovered.first == i)
            state.hovered = m_hovered.second;
        p.save();
        p.translate(rect.topLeft());
        StripLinePainter::paint(p, m_lines[i], layoutOf(i), state, fonts, colors);
        p.restore();
    }
}

void SubagentStripList::repaintFigures()
{
    // The times and the background slot's figure change; nothing else does.
    const auto [first, last] = visibleRange();
    QRegion figures;
    for (int i = first; i <= last; ++i) {
        // Works from the layouts already held and marks only the areas of the figures;
        // paintEvent() then passes each line its part of that region.
        const StripLineLayout &layout = layoutOf(i);
        const QPointF at = lineRect(i).topLeft();
        if (!layout.columns.isEmpty())
            figures += layout.columns.translated(at).toAlignedRect().adjusted(-1, -1, 1, 1);
        if (!layout.background.isEmpty())
            figures += layout.background.translated(at).toAlignedRect().adjusted(-1, -1, 1, 1);
    }
    viewport()->update(figures);
}

// Pulsing lines scrolled out of view do not count, so the answer can change with a scroll as well
// as with new lines.
bool SubagentStripList::hasVisiblePulse() const
{
    const auto [first, last] = visibleRange();
    for (int i = first; i <= last; ++i) {
        if (StripLinePainter::pulses(m_lines[i]))
            return true;
    }
    return false;
}

void SubagentStripList::repaintPulses()
{
    const auto [first, last] = visibleRange();
    for (int i = first; i <= last; ++i) {
        if (!StripLinePainter::pulses(m_lines[i]))
            continue;
        // Only the glyph's square is marked, so a pulse frame does not repaint the line's text.
        const QRectF glyph = layoutOf(i).glyph.translated(lineRect(i).topLeft());
        viewport()->update(glyph.toAlignedRect().adjusted(-1, -1, 1, 1));
    }
}

void SubagentStripList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The scroll range depends on the viewport's height. A new width needs nothing here, because
    // layoutOf() notices it at the next use.
    updateScrollBar();
    Q_EMIT placed();
}

void SubagentStripList::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // Only remembered here; the click is decided on release.
    m_pressed = partAt(event->position());
    event->accept();
}

void SubagentStripList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const std::pair<int, StripHit> released = partAt(event->position());
    const std::pair<int, StripHit> pressed = m_pressed;
    // Cleared before the callback, which works from the local copy, so onClick may replace the
    // lines.
    m_pressed = { -1, StripHit::none };
    event->accept();
    // A click needs press and release on the same part of the same line. Sliding from one button
    // to another, or releasing outside, does nothing.
    if (released == pressed && pressed.first >= 0 && pressed.second != StripHit::none && onClick)
        onClick(pressed.first, pressed.second);
}

void SubagentStripList::mouseMoveEvent(QMouseEvent *event)
{
    const std::pair<int, StripHit> hovered = partAt(event->position());
    if (hovered != m_hovered) {
        const int before = m_hovered.first;
        m_hovered = hovered;
        // Both the line left and the line entered are repainted; either may be -1, which gives an
        // empty rect.
        viewport()->update(lineRect(before).toAlignedRect());
        viewport()->update(lineRect(hovered.first).toAlignedRect());
    }
    QAbstractScrollArea::mouseMoveEvent(event);
}

void SubagentStripList::leaveEvent(QEvent *event)
{
    if (m_hovered.first >= 0) {
        viewport()->update(lineRect(m_hovered.first).toAlignedRect());
        m_hovered = { -1, StripHit::none };
    }
    QAbstractScrollArea::leaveEvent(event);
}

void SubagentStripList::contextMenuEvent(QContextMenuEvent *event)
{
    const int index = lineAt(viewport()->mapFrom(this, event->pos()).y());
    if (index >= 0 && onContextMenu)
        onContextMenu(index, event->globalPos());
    event->accept();
}

bool SubagentStripList::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const auto [index, part] = partAt(help->pos());
        // Help depends on the part under the pointer, so one line can show different texts; a part
        // without help hides a tip still open.
        const QString text = index >= 0 ? StripLinePainter::help(m_lines[index], part) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, viewport());
        return true;
    }
    // Moving onto the scroll bar leaves the viewport but not this widget, so leaveEvent() alone
    // would keep the line highlighted.
    if (event->type() == QEvent::Leave && m_hovered.first >= 0) {
        viewport()->update(lineRect(m_hovered.first).toAlignedRect());
        m_hovered = { -1, StripHit::none };
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Lists only the lines on screen, whereas hasAccessibleRow() also answers for those scrolled out.
QStringList SubagentStripList::accessibleRowIDs() const
{
    QStringList ids;
    const auto [first, last] = visibleRange();
    for (int i = first; i <= last; ++i)
        ids.append(m_lines[i].id);
    return ids;
}

bool SubagentStripList::hasAccessibleRow(const QString &rowID) const
{
    return indexOf(rowID) >= 0;
}

QString SubagentStripList::accessibleRowName(const QString &rowID) const
{
    const int index = indexOf(rowID);
    // Without a clock callback the name is built for time 0.
    return index < 0 ? QString() : StripLinePainter::accessibleName(m_lines[index], nowMs ? nowMs() : 0);
}

QString SubagentStripList::accessibleRowValue(const QString &) const
{
    return {};
}

// No value means that the line cannot be folded, which differs from false, a line that is folded
// now.
std::optional<bool> SubagentStripList::accessibleRowExpanded(const QString &rowID) const
{
    const int index = indexOf(rowID);
    if (index < 0)
        return std::nullopt;
    const StripLine &line = m_lines[index];
    switch (line.kind) {
    case StripLine::Kind::earlier:
    case StripLine::Kind::workflowHeading:
        return line.isExpanded;
    case StripLine::Kind::phaseHeader:
        // A phase without agents has nothing to fold.
        if (!line.phase->agents.isEmpty())
            return line.isExpanded;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QRect SubagentStripList::accessibleRowRect(const QString &rowID) const
{
    // An unknown id becomes index -1 and thus an empty rect.
    return lineRect(indexOf(rowID)).toAlignedRect();
}

// Offers the line's usable controls as buttons, with rects in viewport coordinates. The
// identifiers set here are the ones accessibleRowPartAction() turns back into hits.
QList<AccessibleRowPart> SubagentStripList::accessibleRowParts(const QString &rowID) const
{
    const int index = indexOf(rowID);
    if (index < 0)
        return {};
    const StripLine &line = m_lines[index];
    const StripLineLayout &layout = layoutOf(index);
    const QPointF origin = lineRect(index).topLeft();
    const StripPaintState state = stateOf ? stateOf(line) : StripPaintState {};
    QList<AccessibleRowPart> parts;
    const auto add = [&](const QString &identifier, const QString &name, const QRectF &rect) {
        AccessibleRowPart part;
        part.identifier = identifier;
        part.name = name;
        part.rect = rect.translated(origin).toAlignedRect();
        part.actionName = QAccessibleActionInterface::pressAction();
        part.kind = AccessibleRowPart::Kind::button;
        parts << part;
    };
    if (StripLinePainter::isBodyEnabled(line)) {
        add(QStringLiteral("open"), StripLinePainter::accessibleName(line, nowMs ? nowMs() : 0), layout.body);
        // The lines whose click folds and unfolds what they head.
        parts.last().isExpanded = accessibleRowExpanded(rowID);
    }
    if (line.kind == StripLine::Kind::agent && line.hasScriptsUnder)
        add(QStringLiteral("fold"), QStringLiteral("Fold this agent"), layout.chevron);
    // Only a top-level agent whose background button is idle offers this part.
    if (line.kind == StripLine::Kind::agent && line.row->depth == 0 && state.background == BackgroundButtonState::idle)
        add(QStringLiteral("background"), QStringLiteral("Background"), layout.background);
    if (StripLinePainter::showsStop(line) && !state.isReadOnly) {
        const QString name = line.kind == StripLine::Kind::script ? QStringLiteral("Stop script")
            : line.kind == StripLine::Kind::workflowHeading       ? QStringLiteral("Stop workflow")
                                                                  : QStringLiteral("Stop subagent");
        add(QStringLiteral("stop"), name, layout.stop);
    }
    return parts;
}

void SubagentStripList::accessibleRowPartAction(const QString &rowID, const QString &identifier)
{
    const int index = indexOf(rowID);
    if (index < 0 || !onClick)
        return;
    // The parts are built again, so an identifier that the line no longer offers does nothing.
    for (const AccessibleRowPart &part : accessibleRowParts(rowID)) {
        if (part.identifier != identifier)
            continue;
        // "stop" is the remaining case, so a new identifier in accessibleRowParts() needs its own
        // branch here or it would act as a stop.
        const StripHit hit = identifier == u"open" ? StripHit::body
            : identifier == u"fold"                ? StripHit::chevron
            : identifier == u"background"          ? StripHit::background
                                                   : StripHit::stop;
        // Takes the same path as a mouse click, and nothing reads the lines afterwards, as the
        // callback may replace them.
        onClick(index, hit);
        return;
    }
}

} // namespace halvery

/*
 * Lays rows out as a stack of painted items and answers painting, clicks, scrolling and
 * accessibility from that stack. setRows() replaces the rows and empties the items; relayout()
 * rebuilds them from the rows, the viewport width and the current look, and returns early when
 * these are unchanged. Item positions count from the top of the content, and the scroll bar's
 * value converts them to viewport positions and back. Code that reads the items depends on
 * relayout() having run since the last change, so several methods call it first.
 */
#include "ui/quickopen/QuickOpenList.h"

#include "ui/composer/SuggestionRow.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/kit/RowChrome.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <cmath>

namespace halvery {

namespace {

constexpr double kHeaderPaddingX = 8;
constexpr double kHeaderPaddingTop = 8;
constexpr double kHeaderPaddingBottom = 2;
constexpr double kHintSpacing = 8;

SuggestionRow suggestion(const QuickOpenRow &row)
{
    SuggestionRow out;
    out.name = row.name.shown();
    out.description = row.detail;
    switch (row.kind) {
    case QuickOpenKind::session:
        out.icon = QStringLiteral("text.bubble");
        break;
    case QuickOpenKind::folder:
        out.icon = QStringLiteral("folder");
        break;
    case QuickOpenKind::setting:
        out.icon = QStringLiteral("gearshape");
        break;
    case QuickOpenKind::command:
        // The detail is the shortcut, shown as a key hint at the row's end.
        out.icon = QStringLiteral("command");
        out.description.reset();
        break;
    }
    return out;
}

// An archived row is laid out like the others, then a copy of its parts is recoloured piece by
// piece and wrapped in a new layout, so icon, name and detail all end up in one ink.
SuggestionRowLayout layoutOf(const QuickOpenRow &row)
{
    SuggestionRowLayout layout = suggestion(row).layout();
    if (!row.isArchived)
        return layout;
    // Archived sessions read in the sidebar's ended ink.
    QList<RowPart> parts = layout.parts();
    for (RowPart &part : parts) {
        for (RowPiece &piece : part.pieces)
            piece.ink = RowInk::tertiary;
    }
    return SuggestionRowLayout(std::move(parts));
}

} // namespace

QuickOpenList::QuickOpenList(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    AccessibleRowList::install("halvery::QuickOpenList", QStringLiteral("Quick open results"));
    setObjectName(QStringLiteral("quickOpen.list"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMaximumHeight(kMaxHeight);
    viewport()->setAutoFillBackground(false);
    // A click on a row leaves the keyboard focus where it was, so typing can go on in the search
    // field.
    setFocusPolicy(Qt::NoFocus);
    QuietScrollBar::quiet(this);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, [this] {
        // rowWidth() is at least 0, so -1 never matches it and the next relayout() has to measure
        // again.
        m_laidOutWidth = -1;
        updateGeometry();
        viewport()->update();
    });
}

void QuickOpenList::setRows(QList<QuickOpenRow> rows, bool isQueryEmpty)
{
    // Compared before the move below replaces m_rows. Equal rows are still laid out again; only
    // the news to assistive technology is skipped.
    const bool isSameRows = rows == m_rows;
    m_rows = std::move(rows);
    m_header.reset();
    if (isQueryEmpty && !m_rows.isEmpty())
        m_header = SuggestionGroupHeader { QStringLiteral("Recent"), std::nullopt };
    // An empty query without rows sets neither the header nor this flag, so the list then shows
    // nothing at all.
    m_noMatches = !isQueryEmpty && m_rows.isEmpty();
    // Emptying the items is not enough to force a layout: with no new rows both counts are 0 and
    // would match, and the scroll range would keep its old value.
    m_laidOutWidth = -1;
    m_items.clear();
    relayout();
    verticalScrollBar()->setValue(0);
    updateGeometry();
    viewport()->update();
    if (isSameRows)
        return;
    // The rows are announced before the highlight, because the highlight is named by a key from
    // the new rows.
    AccessibleRowList::rowsChanged(this);
    announceHighlight();
}

// Compares row keys, not indexes. If the highlight stays at 0 while another row becomes first,
// that is announced; if the highlighted row moves from 3 to 0 together with the highlight, it is
// not. A highlight outside the rows gives an empty key.
void QuickOpenList::announceHighlight()
{
    // Assistive technology hears of the highlighted row when it is another
    // row, not each time the same rows come again.
    const QString current
        = m_highlighted >= 0 && m_highlighted < m_rows.size() ? rowKey(m_rows[m_highlighted]) : QString();
    if (current == m_readHighlight)
        return;
    m_readHighlight = current;
    AccessibleRowList::currentChanged(this, current);
}

// An index outside the rows is stored as it is; it clears the highlight without scrolling. An
// unchanged index returns early, so a new row under the same index is announced by setRows()
// instead.
void QuickOpenList::setHighlightedIndex(qint64 index)
{
    if (index == m_highlighted)
        return;
    m_highlighted = index;
    viewport()->update();
    if (index < 0 || index >= m_rows.size()) {
        announceHighlight();
        return;
    }
    // rowRect() reads the items without laying them out, so they must be current before the scroll
    // distance is taken from them.
    relayout();
    const QRectF row = rowRect(index);
    QScrollBar *bar = verticalScrollBar();
    // Distances are rounded away from zero so that the row's edge is not left cut by a fraction: a
    // top at -10.2 scrolls up by 11, and a bottom 12.5 below the viewport scrolls down by 13.
    if (row.top() < 0)
        bar->setValue(bar->value() + int(std::floor(row.top())));
    else if (row.bottom() > viewport()->height())
        bar->setValue(bar->value() + int(std::ceil(row.bottom() - viewport()->height())));
    announceHighlight();
}

double QuickOpenList::rowWidth() const
{
    return std::max(0.0, viewport()->width() - 2 * kPadding);
}

// Space between the outer padding and the first row. relayout() starts the rows below it, and
// paintEvent() draws the header or the message with the same offsets, so the two must change
// together.
double QuickOpenList::headerHeight() const
{
    if (m_header)
        return kHeaderPaddingTop + m_header->height() + kHeaderPaddingBottom;
    if (m_noMatches)
        return kHeaderPaddingTop + QFontMetricsF(appFont(TextStyle::body)).height();
    return 0;
}

void QuickOpenList::relayout()
{
    const double width = rowWidth();
    const AppLook &look = AppLook::current();
    // This check makes it cheap to call relayout() from painting, size hints and accessibility
    // queries. The look's generation is part of it because a change of look can alter heights at
    // an unchanged width.
    if (width == m_laidOutWidth && look.generation() == m_lookGeneration && m_items.size() == m_rows.size())
        return;
    m_laidOutWidth = width;
    m_lookGeneration = look.generation();
    m_items.clear();
    m_items.reserve(m_rows.size());
    const QMargins pad = RowChrome::kKeyboardRowPadding;
    const QFontMetricsF hintMetrics(KeyHintText::hintFont());
    double y = kPadding + headerHeight();
    for (const QuickOpenRow &row : m_rows) {
        Item item;
        item.layout = layoutOf(row);
        if (row.kind == QuickOpenKind::command)
            item.keyHint = row.detail;
        // A shortcut takes its width from the row's text: one 31.2 wide is rounded up to 32 and,
        // with the spacing of 8, leaves the text 40 less.
        const double hintWidth
            = item.keyHint.isEmpty() ? 0 : std::ceil(hintMetrics.horizontalAdvance(item.keyHint)) + kHintSpacing;
        item.contentWidth = std::max(0.0, width - pad.left() - pad.right() - hintWidth);
        // Each item starts where the one above ends, so the items stay sorted by y. The binary
        // searches in mouseReleaseEvent() and paintEvent() need that order.
        item.y = y;
        item.height = std::ceil(item.layout.height(item.contentWidth, look.isDark())) + pad.top() + pad.bottom();
        y += item.height;
        m_items.append(std::move(item));
    }
    updateScrollRange();
}

// Reads the items as last laid out, so callers run relayout() first. The padding counts at both
// ends: with no rows, header or message the height is 6 + 0 + 6 = 12.
double QuickOpenList::contentHeight() const
{
    const double rows = m_items.isEmpty() ? kPadding + headerHeight() : m_items.last().y + m_items.last().height;
    return rows + kPadding;
}

void QuickOpenList::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    const int height = viewport()->height();
    // Content 500.4 high in a viewport of 380 gives a range of 0 to 121; content that fits gives 0
    // to 0.
    bar->setRange(0, std::max(0, int(std::ceil(contentHeight())) - height));
    bar->setPageStep(height);
    bar->setSingleStep(24);
}

// Gives an empty rectangle for an index without an item. It does not lay out by itself, so the
// result is as current as the last relayout().
QRectF QuickOpenList::rowRect(qsizetype index) const
{
    if (index < 0 || index >= m_items.size())
        return {};
    const Item &item = m_items[index];
    return QRectF(kPadding, item.y - verticalScrollBar()->value(), rowWidth(), item.height);
}

QStringList QuickOpenList::shownTexts(qsizetype index) const
{
    // The layout is a cache worked out on demand, so this const method casts the const away to
    // bring it up to date.
    const_cast<QuickOpenList *>(this)->relayout();
    if (index < 0 || index >= m_items.size())
        return {};
    const Item &item = m_items[index];
    QStringList out;
    const QList<RowPart> &parts = item.layout.parts();
    const bool isDark = AppLook::current().isDark();
    for (const SuggestionRowLayout::Placed &placed : item.layout.geometry(item.contentWidth, isDark).placed) {
        if (parts[placed.part].pieces[placed.piece].kind != RowPiece::Kind::symbol)
            out.append(placed.shown);
    }
    // The shortcut is not in the layout, since suggestion() drops a command's description, so it
    // is added here, last, as it is painted.
    if (!item.keyHint.isEmpty())
        out.append(item.keyHint);
    return out;
}

QSize QuickOpenList::sizeHint() const
{
    const_cast<QuickOpenList *>(this)->relayout();
    // The height follows the content up to kMaxHeight, and the rest is reached by scrolling.
    return QSize(560, std::min(kMaxHeight, int(std::ceil(contentHeight()))));
}

// The kind comes first so that a session and a folder with equal ids still get different keys.
QString QuickOpenList::rowKey(const QuickOpenRow &row)
{
    return QString::number(int(row.kind)) + u':' + row.id;
}

// Keys are not stored but built again for each row during the search, and if two rows shared a key
// the first would be found.
qsizetype QuickOpenList::indexOfRow(const QString &rowID) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (rowKey(m_rows[i]) == rowID)
            return i;
    }
    return -1;
}

QStringList QuickOpenList::accessibleRowIDs() const
{
    QStringList ids;
    ids.reserve(m_rows.size());
    for (const QuickOpenRow &row : m_rows)
        ids.append(rowKey(row));
    return ids;
}

QString QuickOpenList::accessibleRowName(const QString &rowID) const
{
    return shownTexts(indexOfRow(rowID)).join(QStringLiteral(", "));
}

QRect QuickOpenList::accessibleRowRect(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    if (index < 0)
        return {};
    const_cast<QuickOpenList *>(this)->relayout();
    // Rounded outwards, so the whole row lies inside the integer rectangle.
    return rowRect(index).toAlignedRect();
}

std::optional<bool> QuickOpenList::accessibleRowCurrent(const QString &rowID) const
{
    const qsizetype index = indexOfRow(rowID);
    // Without the test for 0 or more, an unknown row's -1 would match a highlight of -1 and be
    // reported as current.
    return index >= 0 && index == m_highlighted;
}

bool QuickOpenList::accessibleRowOpens(const QString &rowID) const
{
    return onClicked && indexOfRow(rowID) >= 0;
}

void QuickOpenList::accessibleRowOpen(const QString &rowID)
{
    // Looked up again at the time of the press, as the row may have left the list since its key
    // was handed out.
    const qsizetype index = indexOfRow(rowID);
    if (index >= 0 && onClicked)
        onClicked(index);
}

void QuickOpenList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
    // relayout() returns early when only the height changed, yet the scroll range and page step
    // depend on the height, so they are set here too.
    updateScrollRange();
}

void QuickOpenList::scrollContentsBy(int, int)
{
    // Rows are placed from the scroll value while painting, so a repaint is all that scrolling
    // needs.
    viewport()->update();
}

void QuickOpenList::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const double y = event->position().y() + verticalScrollBar()->value();
    // Finds the first item that starts below the click; the one before it is the candidate. With
    // items at 6, 34 and 62, a click at 40 stops at the third and gives index 1. A click above the
    // first item finds no candidate.
    const auto it = std::upper_bound(
        m_items.cbegin(), m_items.cend(), y, [](double value, const Item &item) { return value < item.y; });
    if (it == m_items.cbegin())
        return;
    const qsizetype index = std::distance(m_items.cbegin(), it) - 1;
    // The candidate may end above the click, as happens in the empty space below the last row.
    if (y < m_items[index].y + m_items[index].height && onClicked)
        onClicked(index);
}

void QuickOpenList::paintEvent(QPaintEvent *event)
{
    relayout();
    const AppLook &look = AppLook::current();
    const bool isDark = look.isDark();
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // Read after relayout(), because a shorter range set there can lower the scroll value.
    const double top = verticalScrollBar()->value();
    const double width = rowWidth();
    if (m_header) {
        m_header->paint(painter, QPointF(kPadding + kHeaderPaddingX, kPadding + kHeaderPaddingTop - top),
            std::max(0.0, width - 2 * kHeaderPaddingX), isDark);
    } else if (m_noMatches) {
        painter.setFont(appFont(TextStyle::body));
        painter.setPen(AppPalette::system(SystemColor::secondaryLabel, isDark));
        painter.drawText(QRectF(kPadding + kHeaderPaddingX, kPadding + kHeaderPaddingTop - top,
                             width - 2 * kHeaderPaddingX, QFontMetricsF(painter.font()).height()),
            Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("No matches"));
    }

    // Moved into content coordinates to be compared with the items' y, so that only rows touching
    // the area to repaint are drawn.
    const QRectF dirty = QRectF(event->rect()).translated(0, top);
    const auto first = std::upper_bound(
        m_items.cbegin(), m_items.cend(), dirty.top(), [](double value, const Item &item) { return value < item.y; });
    const QMargins pad = RowChrome::kKeyboardRowPadding;
    const QFont hintFont = KeyHintText::hintFont();
    // Starts one item early, since a row that begins above the area can still reach into it.
    for (auto it = first == m_items.cbegin() ? first : first - 1; it != m_items.cend(); ++it) {
        if (it->y > dirty.bottom())
            break;
        const qsizetype index = std::distance(m_items.cbegin(), it);
        const QRectF row(kPadding, it->y - top, width, it->height);
        RowChrome::paintKeyboardRow(painter, row, index == m_highlighted, look.accent());
        if (!it->keyHint.isEmpty()) {
            painter.setFont(hintFont);
            painter.setPen(AppPalette::system(SystemColor::tertiaryLabel, isDark));
            // Measured and rounded as in relayout(), so the shortcut fits the space kept free for
            // it beside the text.
            const double hintWidth = std::ceil(QFontMetricsF(hintFont).horizontalAdvance(it->keyHint));
            painter.drawText(QRectF(row.right() - pad.right() - hintWidth, row.top(), hintWidth, row.height()),
                Qt::AlignRight | Qt::AlignVCenter, it->keyHint);
        }
        // The row is taller than its layout by the padding and the rounding, and the difference is
        // split evenly: a layout of 21.4 in a row of 30 starts 4.3 down.
        const double content = it->contentWidth;
        const double height = it->layout.height(content, isDark);
        it->layout.paint(
            painter, QPointF(row.left() + pad.left(), row.top() + (row.height() - height) / 2), content, isDark);
    }
}

} // namespace halvery

/*
 * Shows a table as one text view per cell, inside a child grid that slides sideways when the table
 * is wider than the widget. setTable builds the cell texts, fits the number of views to them and
 * calls layoutCells, as a resize does later. Positions and heights come from placement, which asks
 * measure for cell sizes and keeps recent results. Mouse and key events of the cells pass through
 * eventFilter, which turns a drag across cells into one selection. m_cells and m_views run in
 * parallel, indexed by row times column count plus column.
 */
#include "ui/markdown/ChatMarkdownTableView.h"

#include "store/prefs/AppPreferences.h"
#include "ui/kit/Clipboard.h"
#include "ui/markdown/ChatMarkdownBody.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/MarkdownTextView.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QMenu>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvery {

// The cells' parent: draws the rules and moves sideways when the table scrolls.
class ChatMarkdownTableView::Grid : public QWidget
{
public:
    using QWidget::QWidget;
    // In the grid's own coordinates, so scrolling moves the widget and leaves the rules as they
    // are. New rules show after an update(), which layoutCells calls.
    QList<QRectF> rules;
    QColor color;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        for (const QRectF &r : std::as_const(rules))
            painter.fillRect(r, color);
    }
};

ChatMarkdownTableView::ChatMarkdownTableView(QWidget *parent)
    : QWidget(parent)
    , m_grid(new Grid(this))
{
    // A narrower view wraps its cells into more lines, so the policy announces a height that
    // depends on the width.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The grid is a child of this widget and the cell views are children of the grid, so Qt deletes
// them.
ChatMarkdownTableView::~ChatMarkdownTableView() = default;

// Finds where each cell starts in the text that match positions count in, with one separator
// between cells and between rows. A header of "ab" and "c" gives 0 and 3 and is 4 long, so the
// first body row starts at 5; a row of "x" and "" gives 5 and 7, and the next row starts at 8. A
// null cell counts as empty, and an empty row still moves the start by one.
ChatMarkdownTableView::CellOffsets ChatMarkdownTableView::cellOffsets(const ChatMarkdownTable &table)
{
    CellOffsets out;
    auto rowOffsets = [](const QList<AttributedTextPtr> &row, int start, int *length) {
        QList<int> offsets;
        int at = start;
        for (qsizetype i = 0; i < row.size(); ++i) {
            offsets << at;
            at += (row[i] ? row[i]->length() : 0) + 1;
        }
        *length = row.isEmpty() ? 0 : at - start - 1;
        return offsets;
    };
    int length = 0;
    out.header = rowOffsets(table.header, 0, &length);
    int start = length + 1;
    for (const QList<AttributedTextPtr> &row : table.rows) {
        out.rows << rowOffsets(row, start, &length);
        start += length + 1;
    }
    return out;
}

// The locations that come back from ChatMarkdownBody::matches are used as positions within the
// cell. A null cell, or one without a match, is returned as the same shared pointer.
AttributedTextPtr ChatMarkdownTableView::attributed(
    const AttributedTextPtr &cell, const QList<FindTextMatch> &matches, int offset, const MarkdownColors &colors)
{
    const int length = cell ? cell->length() : 0;
    const QList<FindTextMatch> inside = ChatMarkdownBody::matches(matches, offset, length);
    if (inside.isEmpty() || !cell)
        return cell;
    // The text is shared with the table, so the colours go into a copy.
    AttributedText copy = *cell;
    for (const FindTextMatch &m : inside) {
        copy.modify(m.location, m.length, [&](TextAttributes &a) {
            a.background = m.isCurrent ? colors.findCurrentMatch : colors.findMatch;
            a.foreground = m.isCurrent ? colors.findCurrentMatchText : colors.findMatchText;
        });
    }
    return makeShared(std::move(copy));
}

// One device pixel in layout units, but at least half a unit: a ratio of 1 gives 1, and 2 and 3
// both give 0.5. The floor of 0.01 keeps a zero ratio from being a divisor.
double ChatMarkdownTableView::hairline(double devicePixelRatio)
{
    return std::max(0.5, 1.0 / std::max(devicePixelRatio, 0.01));
}

// Sets only the alignment and keeps the rest of each paragraph style. A null cell becomes an empty
// text, which is why measure can dereference the entries of m_cells without a check.
static AttributedTextPtr aligned(const AttributedTextPtr &text, ChatMarkdownTable::Alignment alignment)
{
    AttributedText copy = text ? *text : AttributedText();
    Qt::Alignment a = Qt::AlignLeft;
    if (alignment == ChatMarkdownTable::Alignment::center)
        a = Qt::AlignHCenter;
    else if (alignment == ChatMarkdownTable::Alignment::trailing)
        a = Qt::AlignRight;
    copy.modify(0, copy.length(), [a](TextAttributes &attrs) {
        ParagraphStyle p = attrs.paragraph.value_or(ParagraphStyle {});
        p.alignment = a;
        attrs.paragraph = p;
    });
    return makeShared(std::move(copy));
}

// The header decides the column count: longer body rows lose their extra cells and shorter ones
// are padded with empty texts. Views are reused where possible, while the scroll offset and a drag
// in progress are dropped because they belong to the old cells.
void ChatMarkdownTableView::setTable(const ChatMarkdownTable &table, const QList<FindTextMatch> &matches,
    bool isSelectable, double spacingUnit, ChatMarkdownLook look, const MarkdownColors &colors,
    const MarkdownMouseConfig &mouse)
{
    m_table = table;
    m_colors = colors;
    m_layout.columns = int(table.header.size());
    m_layout.columnSpacing = spacingUnit;
    // With a spacing unit of 15 the rows are 6 apart in the chat look and 7 otherwise, and the
    // minimum column width is 75.
    m_layout.rowSpacing = look == ChatMarkdownLook::chat ? spacingUnit * 0.4 : spacingUnit * 7.0 / 15.0;
    m_layout.minimumColumnWidth = spacingUnit * 5;
    // Taken from the whole table, so cells that are cut from a long row still count towards the
    // positions after them.
    const CellOffsets offsets = cellOffsets(table);
    auto alignmentOf = [&](int column) {
        return column < table.alignments.size() ? table.alignments[column] : ChatMarkdownTable::Alignment::leading;
    };
    // Both caches depend on the cells and on m_layout, so they must be empty before layoutCells
    // asks for a placement.
    m_cells.clear();
    m_narrowest.clear();
    m_placements.clear();
    for (int c = 0; c < m_layout.columns; ++c)
        m_cells << aligned(attributed(table.header[c], matches, offsets.header[c], colors), alignmentOf(c));
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        for (int c = 0; c < m_layout.columns; ++c) {
            if (c < table.rows[r].size())
                m_cells << aligned(attributed(table.rows[r][c], matches, offsets.rows[r][c], colors), alignmentOf(c));
            else
                m_cells << makeShared(AttributedText());
        }
    }
    while (m_views.size() > m_cells.size())
        delete m_views.takeLast();
    while (m_views.size() < m_cells.size()) {
        m_views << new MarkdownTextView(m_grid);
        // Installed once, at creation; a reused view keeps its filter. The show() below is needed
        // because a child added to a visible parent starts hidden.
        m_views.last()->installEventFilter(this);
        m_views.last()->show();
    }
    m_isSelectable = isSelectable;
    m_pressCell = -1;
    m_spanning = false;
    for (qsizetype i = 0; i < m_cells.size(); ++i) {
        m_views[i]->setColors(colors);
        MarkdownTextBlock { m_cells[i], {}, isSelectable, true, true, false, std::nullopt }.refresh(m_views[i], mouse);
    }
    m_grid->color = colors.separator;
    m_scrollX = 0;
    layoutCells();
    updateGeometry();
}

// Must run after a change of cells, spacing or width. Each text is centred in the height of its
// slot: a text 20 high in a slot 40 high starts 10 lower.
void ChatMarkdownTableView::layoutCells()
{
    const BoardTableLayout::Placement p = placement(layoutWidthFor(width()));
    for (qsizetype i = 0; i < m_views.size() && i < p.cells.size(); ++i) {
        const QRectF slot = p.cells[i];
        const double h = MarkdownTextLayout::fittedSize(m_cells[i], slot.width(), true).height();
        m_views[i]->setGeometry(QRectF(slot.x(), slot.y() + (slot.height() - h) / 2, slot.width(), h).toRect());
    }
    // The heights include the header. Four rows give the header rule and row rules 0 and 1, three
    // columns give column rules 0 and 1, and a lone header gets no rule below it.
    const int rows = int(p.heights.size());
    QList<TableRule> rules;
    if (rows >= 2)
        rules << TableRule { TableRule::Kind::header, 0 };
    for (int i = 0; i <= rows - 3; ++i)
        rules << TableRule { TableRule::Kind::row, i };
    for (int i = 0; i <= m_layout.columns - 2; ++i)
        rules << TableRule { TableRule::Kind::column, i };
    const double hair = hairline(devicePixelRatioF());
    const auto rects = p.rules(
        rules, [hair](const TableRule &r) { return r.kind == TableRule::Kind::header ? 2 * hair : hair; },
        m_layout.rowSpacing, m_layout.columnSpacing);
    m_grid->rules = rects.values();
    m_grid->setGeometry(int(-m_scrollX), 0, int(std::ceil(p.size.width())), int(std::ceil(p.size.height())));
    m_grid->update();
}

// Works run by run because each run can have its own font, with the application font where none is
// set. The result is rounded up so the column is not a fraction too narrow for the word.
static double widestWord(const AttributedText &text)
{
    double widest = 0;
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    for (const AttributedText::Run &run : text.runs()) {
        const QFontMetricsF metrics(run.attributes.font.value_or(QGuiApplication::font()));
        const QStringList words = text.text().mid(run.start, run.length).split(kSpaces, Qt::SkipEmptyParts);
        for (const QString &w : words)
            widest = std::max(widest, metrics.horizontalAdvance(w));
    }
    return std::ceil(widest);
}

// The width selects the question: none asks for the natural size, zero or less for the widest word
// (with height 0), and a positive one for the size when fitted to it.
QSizeF ChatMarkdownTableView::measure(int index, std::optional<double> width) const
{
    const AttributedTextPtr &cell = m_cells.at(index);
    if (!width)
        return MarkdownTextLayout::naturalSize(cell);
    if (*width <= 0) {
        // Filled for all cells at the first such question; a size other than that of m_cells means
        // it is not filled yet.
        if (m_narrowest.size() != m_cells.size()) {
            m_narrowest.clear();
            for (const AttributedTextPtr &c : m_cells)
                m_narrowest << widestWord(*c);
        }
        return QSizeF(m_narrowest.at(index), 0);
    }
    return MarkdownTextLayout::fittedSize(cell, *width, true);
}

// Looks up the exact width among at most four results and moves a hit to the front: asking for 500
// when 0, 500 and 1e6 are held leaves 500, 0, 1e6. A new result pushes out the one unused for
// longest.
BoardTableLayout::Placement ChatMarkdownTableView::placement(double offered) const
{
    for (qsizetype i = 0; i < m_placements.size(); ++i) {
        if (m_placements[i].first == offered) {
            if (i > 0)
                m_placements.move(i, 0);
            return m_placements.first().second;
        }
    }
    BoardTableLayout::Placement p = m_layout.place(
        offered, int(m_cells.size()), [this](int i, std::optional<double> w) { return measure(i, w); });
    m_placements.prepend({ offered, p });
    if (m_placements.size() > 4)
        m_placements.removeLast();
    return p;
}

// If the narrowest layout is 420 wide, an offer of 600 is kept, while 300 becomes 0, which selects
// the 420 layout and leaves 120 to scroll. Layout, height and scroll range must all use this
// width, or they would disagree.
double ChatMarkdownTableView::layoutWidthFor(double offered) const
{
    const double ideal = placement(0).size.width();
    return ideal <= offered ? offered : 0.0;
}

// The huge offer keeps the available width from narrowing the columns.
QSize ChatMarkdownTableView::sizeHint() const
{
    const BoardTableLayout::Placement p = placement(1e6);
    return QSize(int(std::ceil(p.size.width())), int(std::ceil(p.size.height())));
}

// Zero lets a parent make the view narrower than its grid; the rest is reached by scrolling.
QSize ChatMarkdownTableView::minimumSizeHint() const
{
    return QSize(0, 0);
}

int ChatMarkdownTableView::heightForWidth(int width) const
{
    return int(std::ceil(placement(layoutWidthFor(width)).size.height()));
}

// The scroll range changes with the width, so the old offset could lie outside it.
void ChatMarkdownTableView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_scrollX = 0;
    layoutCells();
}

// Handles sideways movement, or vertical movement with Shift held. Other events are ignored so
// that they travel on to the parent, which can then scroll vertically.
void ChatMarkdownTableView::wheelEvent(QWheelEvent *event)
{
    const BoardTableLayout::Placement p = placement(layoutWidthFor(width()));
    const double overflow = p.size.width() - width();
    if (overflow <= 0) {
        event->ignore();
        return;
    }
    QPoint delta = event->angleDelta();
    int dx = delta.x() != 0 ? delta.x() : ((event->modifiers() & Qt::ShiftModifier) ? delta.y() : 0);
    if (dx == 0) {
        event->ignore();
        return;
    }
    // A wheel step of 120 moves the grid by 60. With an overflow of 90, two steps towards the end
    // reach 60 and then 90.
    m_scrollX = std::clamp(m_scrollX - dx / 2.0, 0.0, overflow);
    m_grid->move(int(-m_scrollX), 0);
}

// A cell 300 to the side scores 300, but one a single unit above or below scores 10000. A tie
// keeps the lower index, and -1 means there are no cells.
int ChatMarkdownTableView::cellNear(QPointF gridPoint) const
{
    int best = -1;
    double bestDistance = 0;
    for (int i = 0; i < m_views.size(); ++i) {
        const QRectF r = m_views[i]->geometry();
        const double dx = std::max({ r.left() - gridPoint.x(), 0.0, gridPoint.x() - r.right() });
        const double dy = std::max({ r.top() - gridPoint.y(), 0.0, gridPoint.y() - r.bottom() });
        // Rows first: a point beside a row belongs to it.
        const double distance = dy * 10'000 + dx;
        if (best < 0 || distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return best;
}

// Pairs compare by cell, then by position, so a backward drag is turned round. Pressed at 7 in
// cell 4 and now at 3 in cell 2, it selects cell 2 from 3 to its end, cell 3 whole and cell 4 up
// to 7. Cells outside the span are cleared, so a shrinking drag leaves nothing behind.
void ChatMarkdownTableView::selectSpan(int cell, int position)
{
    std::pair from { m_pressCell, m_pressPosition };
    std::pair to { cell, position };
    if (to < from)
        std::swap(from, to);
    for (int i = 0; i < m_views.size(); ++i) {
        MarkdownTextView *view = m_views[i];
        const int length = view->appliedText() ? view->appliedText()->length() : 0;
        if (i < from.first || i > to.first) {
            view->clearSelection();
            continue;
        }
        const int start = i == from.first ? from.second : 0;
        const int end = i == to.first ? to.second : length;
        view->setSelectedRange(start, std::max(0, end - start));
    }
}

// A cell without a selection adds neither text nor separator, so a span that starts in mid-row has
// no leading tabs.
QString ChatMarkdownTableView::selectedText() const
{
    QString out;
    int lastRow = -1;
    const int columns = std::max(1, m_layout.columns);
    for (int i = 0; i < m_views.size(); ++i) {
        if (m_views[i]->selectedRange().second <= 0)
            continue;
        const int row = i / columns;
        if (lastRow >= 0)
            out += row != lastRow ? u'\n' : u'\t';
        out += m_views[i]->selectedCopyText();
        lastRow = row;
    }
    return out;
}

// Returning true keeps an event from the cell. While the button is held Qt sends moves to the
// pressed cell, even over another one, so points are mapped to the grid and then into the target
// cell.
bool ChatMarkdownTableView::eventFilter(QObject *watched, QEvent *event)
{
    auto *view = qobject_cast<MarkdownTextView *>(watched);
    const int cell = view ? int(m_views.indexOf(view)) : -1;
    if (cell < 0 || !m_isSelectable)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        m_pressCell = -1;
        m_spanning = false;
        // A press with Shift or on a link leaves m_pressCell at -1, so the moves that follow stay
        // with the cell.
        if (mouse->button() == Qt::LeftButton && !(mouse->modifiers() & Qt::ShiftModifier)
            && !view->linkAt(mouse->position())) {
            for (MarkdownTextView *other : std::as_const(m_views)) {
                if (other != view)
                    other->clearSelection();
            }
            m_pressCell = cell;
            m_pressPosition = view->cursorPosition(mouse->position());
            m_pressAt = view->mapTo(m_grid, mouse->position());
        }
        break; // the cell takes the press too
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressCell < 0 || !(mouse->buttons() & Qt::LeftButton))
            break;
        const QPointF at = view->mapTo(m_grid, mouse->position());
        const int over = cellNear(at);
        if (!m_spanning && (over == m_pressCell || over < 0))
            break; // inside its own cell the cell selects by itself
        // Stays set until the release, so a drag that returns to its first cell is still handled
        // here and the other cells are cleared.
        m_spanning = true;
        MarkdownTextView *target = m_views[over];
        selectSpan(over, target->cursorPosition(target->mapFrom(m_grid, at)));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        m_pressCell = -1;
        if (!std::exchange(m_spanning, false))
            break;
        if (AppPreferences::shared()->copyOnSelect()) {
            const QString text = selectedText();
            if (!text.isEmpty())
                Clipboard::copyText(text);
        }
        return true;
    }
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (!key->matches(QKeySequence::Copy))
            break;
        // With fewer than two cells selected, Copy is left to the cell.
        int selected = 0;
        for (const MarkdownTextView *v : std::as_const(m_views))
            selected += v->selectedRange().second > 0 ? 1 : 0;
        if (selected < 2)
            break;
        Clipboard::copyText(selectedText());
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void ChatMarkdownTableView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    // The text is captured when the menu is built, so replacing the table while the menu is open
    // does not change what is copied.
    menu.addAction(tr("Copy Table"), this, [text = m_table.plainText()] { Clipboard::copyText(text); });
    menu.exec(event->globalPos());
}

} // namespace halvery

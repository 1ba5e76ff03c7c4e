/*
 * Builds the scrolling list of a subagent run's steps and handles its layout, painting, input and
 * accessibility. setSteps matches new steps to existing cells by key, carries selection, hover and
 * focus over to the new row numbers, and hands estimated heights to the base list. layoutCells
 * then measures the rows near the view and corrects those heights. Painting, hit testing and
 * carets read positions from the same heights, so cells must be laid out first. Mouse, keyboard
 * and assistive presses meet in press, which measures the row again because activating a button
 * can change its height.
 */
#include "ui/subagents/SubagentRunSteps.h"

#include "store/app/AppStore.h"
#include "store/find/FindTypes.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/subagents/SubagentRunText.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/kit/Clipboard.h"
#include "ui/subagents/NestedRunRow.h"
#include "ui/subagents/SubagentPromptCard.h"
#include "ui/subagents/SubagentStepCell.h"
#include "ui/subagents/SubagentToolStep.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace halvery {

namespace {

// Overscan above and below the view, laid out ahead of scrolling.
constexpr double kOverscan = 200;
// Time between repaints while a row in view animates: 50 ms gives 20 repaints a second.
constexpr int kAnimationMs = 50;

// The kind of cell a step is drawn by.
QString reuseKind(const SubagentStep &step)
{
    // setSteps compares a cell's stored kind with this name to decide whether the cell can be
    // kept, and picks the class to build from the same strings. A name changed only here would
    // fall through to SubagentStepCell there.
    switch (step.kind) {
    case SubagentStep::Kind::tool:
        return QStringLiteral("subagentTool");
    case SubagentStep::Kind::nested:
        return QStringLiteral("subagentNested");
    case SubagentStep::Kind::prompt:
    case SubagentStep::Kind::received:
        return QStringLiteral("subagentPrompt");
    case SubagentStep::Kind::text:
    case SubagentStep::Kind::report:
    case SubagentStep::Kind::stats:
        break;
    }
    return QStringLiteral("subagentStep");
}

} // namespace

SubagentRunSteps::SubagentRunSteps(Clock &clock, QWidget *parent)
    : VirtualRowList(clock, parent)
{
    // A static initialiser runs once per process, so further lists do not install the
    // accessibility factory again. The name must match the class's qualified name.
    static const bool listed = [] {
        AccessibleRowList::install("halvery::SubagentRunSteps", QStringLiteral("Steps"));
        return true;
    }();
    Q_UNUSED(listed);
    setObjectName(QStringLiteral("subagent.steps"));
    setAccessibleName(QStringLiteral("Steps"));
    setFocusPolicy(Qt::StrongFocus);
    setInsets(kMargin, kMargin);
    // Without tracking, Qt sends move events only while a button is held, and hover states and
    // tooltips would not work.
    viewport()->setMouseTracking(true);
    m_animation.setInterval(kAnimationMs);
    connect(&m_animation, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

// Defined here because the header only forward-declares ChatRowCell, and unique_ptr needs the
// complete type to delete the cells.
SubagentRunSteps::~SubagentRunSteps() = default;

QString SubagentRunSteps::callID(const ChatItem &item)
{
    return item.tool ? item.tool->useId : item.id;
}

// Keeps the children whose parentToolUseId is this item's call id, in their given order. Deeper
// descendants carry another parent id and are left out, so a nested run needs a call of its own.
QList<ChatItem> SubagentRunSteps::shownChildren(const ChatItem &item, const QList<ChatItem> &children)
{
    const QString id = callID(item);
    QList<ChatItem> direct;
    for (const ChatItem &child : children) {
        if (child.parentToolUseId == id)
            direct.append(child);
    }
    return SubagentRunText::shownChildren(direct, SubagentRunText::report(item));
}

// Takes the look and find state as they are now. Later changes to either reach the rows only
// through a new environment passed to setSteps.
ChatCellEnvironment SubagentRunSteps::environment(AppStore *store, ShellState *shell)
{
    const AppLook &look = AppLook::current();
    ChatCellEnvironment env;
    env.store = store;
    env.shell = shell;
    env.typography = look.typography();
    env.animationsEnabled = look.animationsEnabled();
    env.accent = look.accent();
    env.isDark = look.isDark();
    // Stays null without a store; paintRow then takes the time from the list's own clock.
    env.clock = store ? &store->clock() : nullptr;
    if (shell) {
        const FindBarState &find = shell->find();
        // The find bar can be open for another pane, and its query must not light up matches here.
        if (find.isShown() && find.paneInUse() == FindPane::chat) {
            env.findHighlight.query = find.query();
            env.findHighlight.current = find.current();
        }
    }
    return env;
}

// Works in two halves: it first prepares cells, keys and heights for the new steps while the old
// row data is still in place, then swaps them in and translates what was stored by row number.
// Reading the old keys after the swap would attach selection, hover and focus to the wrong steps.
void SubagentRunSteps::setSteps(const QList<SubagentStep> &steps, const QString &sessionID, bool sessionIsWorking,
    const ChatCellEnvironment &environment)
{
    std::unordered_map<QString, std::unique_ptr<ChatRowCell>> kept;
    // These are raw pointers into m_cells, whose cells are about to be moved or destroyed.
    m_rowCells.clear();
    QStringList keys;
    QList<double> heights;
    heights.reserve(steps.size());
    // m_width is -1 until the first layoutCells, so before that no cell's height is taken over.
    const bool sameWidth = m_width >= 0;
    QHash<QString, int> seen;
    for (const SubagentStep &step : steps) {
        // A repeated id (a server that sent one item twice) gets a cell of its own.
        QString id = step.id();
        // The count is kept under the original id: steps a, b, a get the keys a, b and a#1. Keys
        // must be unique because cells, focus and accessible rows are looked up by them.
        if (const int repeats = seen[id]++; repeats > 0)
            id += u'#' + QString::number(repeats);
        std::unique_ptr<ChatRowCell> made;
        if (auto it = m_cells.find(id); it != m_cells.end())
            made = std::move(it->second);
        // A row that changed kind gets a cell of its kind.
        const QString kind = reuseKind(step);
        if (made && made->reuseKind() != kind)
            made.reset();
        if (!made) {
            if (kind == QLatin1String("subagentTool"))
                made = std::make_unique<SubagentToolStep>(kind);
            else if (kind == QLatin1String("subagentNested"))
                made = std::make_unique<NestedRunRow>(kind);
            else if (kind == QLatin1String("subagentPrompt"))
                made = std::make_unique<SubagentPromptCard>(kind);
            else
                made = std::make_unique<SubagentStepCell>(kind);
        }
        // Tool steps also need to know whether the session is working. The other three classes
        // built above share the SubagentStepRow interface, which the static_cast relies on.
        if (auto *tool = dynamic_cast<SubagentToolStep *>(made.get()))
            tool->show(step, sessionIsWorking, sessionID, environment);
        else
            static_cast<SubagentStepRow *>(made.get())->show(step, sessionID, environment);
        // The same formula as cellWidth, written out because m_steps still holds the old rows
        // here. The two must agree, or kept layouts would be taken for outdated ones.
        const double width = std::max(1.0, containerWidth() - 2 * kMargin - indent(step));
        // A cell that still has a layout at this width gives its real height; otherwise an
        // estimate stands in until measure replaces it.
        heights.append(sameWidth && made->hasLayout() && made->laidOutWidth() == width ? made->height() + kSpacing
                                                                                       : estimate(step));
        m_rowCells.push_back(made.get());
        keys.append(id);
        kept.emplace(id, std::move(made));
    }
    // Rows that left take their selection, focus and hover with them.
    const auto idAt = [this](int row) { return row >= 0 && row < m_rowKeys.size() ? m_rowKeys[row] : QString(); };
    const QString anchorID = idAt(m_selection.anchor().row);
    const QString cursorID = idAt(m_selection.cursor().row);
    const QString hoverID = idAt(m_hoverRow);
    const QString focusID = m_focus ? idAt(m_focus->first) : QString();
    // Cells not moved into kept belong to steps that left, and are destroyed by this assignment.
    m_cells = std::move(kept);
    m_steps = steps;
    m_rowKeys = std::move(keys);
    m_sessionID = sessionID;
    m_sessionIsWorking = sessionIsWorking;
    m_environment = environment;
    // Both ends move to the new rows of their steps: with one step inserted above, an anchor in
    // row 2 becomes row 3. If either step is gone, the whole selection is dropped, since a range
    // with one end has no meaning.
    if (!m_selection.isEmpty()) {
        TextSpanCaret anchor = m_selection.anchor();
        TextSpanCaret cursor = m_selection.cursor();
        anchor.row = rowOfKey(anchorID);
        cursor.row = rowOfKey(cursorID);
        if (anchor.row < 0 || cursor.row < 0)
            m_selection = TextSpanSelection {};
        else
            m_selection.set(anchor, cursor);
    }
    m_hoverRow = hoverID.isEmpty() ? -1 : rowOfKey(hoverID);
    // The remembered press is a row number, which may now name another step, so releasing the
    // mouse must not activate a button there.
    m_pressRow = -1;
    m_pressButton = -1;
    if (m_focus) {
        const int row = rowOfKey(focusID);
        m_focus = row >= 0 ? std::optional(std::pair { row, m_focus->second }) : std::nullopt;
    }
    beginMutation();
    resetHeights(std::move(heights));
    endMutation();
    layoutCells();
    // A reveal may have been waiting for one of these rows. It runs after the new steps and
    // heights are in place, because it looks up the row and scrolls by its position.
    tryReveal();
    viewport()->update();
}

// Compares plain step ids, so a repeated id answers its first row. rowOfKey tells repeats apart.
int SubagentRunSteps::rowOf(const QString &stepID) const
{
    for (int row = 0; row < m_steps.size(); ++row) {
        if (m_steps[row].id() == stepID)
            return row;
    }
    return -1;
}

// An empty key stands for "no row" in setSteps and must not match anything.
int SubagentRunSteps::rowOfKey(const QString &key) const
{
    return key.isEmpty() ? -1 : int(m_rowKeys.indexOf(key));
}

int SubagentRunSteps::rowOfAnchor(const QString &anchor) const
{
    for (int row = 0; row < m_steps.size(); ++row) {
        if (m_steps[row].findAnchor() == anchor)
            return row;
    }
    return -1;
}

ChatRowCell *SubagentRunSteps::cell(int row) const
{
    return row >= 0 && row < int(m_rowCells.size()) ? m_rowCells[size_t(row)] : nullptr;
}

// Kept at 1 or more so that deep nesting in a narrow panel cannot produce a zero or negative
// width. In a 400-point container, a step at depth 2 gets 400 - 24 - 24 = 352, starting at 12 + 24
// = 36.
double SubagentRunSteps::cellWidth(int row) const
{
    return std::max(1.0, containerWidth() - 2 * kMargin - indent(m_steps[row]));
}

double SubagentRunSteps::cellLeft(int row) const
{
    return kMargin + indent(m_steps[row]);
}

// Stored row heights include the gap below the cell, so kSpacing is taken off to get the cell
// itself. Rows outside the list give an empty rectangle.
QRectF SubagentRunSteps::rowRect(int row) const
{
    if (row < 0 || row >= m_steps.size())
        return {};
    return QRectF(cellLeft(row), topInset() + rowTop(row) - offset(), cellWidth(row), rowHeight(row) - kSpacing);
}

int SubagentRunSteps::laidOutRows() const
{
    int count = 0;
    for (int row = 0; row < m_steps.size(); ++row) {
        const ChatRowCell *c = cell(row);
        count += c->hasLayout() && c->laidOutWidth() == cellWidth(row) ? 1 : 0;
    }
    return count;
}

double SubagentRunSteps::estimate(const SubagentStep &step) const
{
    // Line height is 1.4 times the body size, rounded up: a size of 13 gives 19. Before the first
    // setSteps there is no environment and 18 is used.
    const double line = m_environment ? std::ceil(m_environment->bodySize() * 1.4) : 18;
    // Assumes about 7 points a character, and at least 20 characters a line. A 724-point container
    // at depth 0 gives 700 / 7 = 100 characters.
    const double chars = std::max(20.0, (containerWidth() - 2 * kMargin - indent(step)) / 7);
    // Wrapped lines plus one for each line break: 250 characters with one break at 100 a line make
    // 3 + 1 = 4 lines. With a line height of 18, a text step is then estimated at 4 * 18 + 16 + 6
    // = 94. Empty text counts as one line.
    const double lines
        = std::ceil(std::max<qsizetype>(1, step.text.shown().size()) / chars) + step.text.shown().count(u'\n');
    switch (step.kind) {
    case SubagentStep::Kind::nested:
    case SubagentStep::Kind::tool:
    case SubagentStep::Kind::stats:
        return line + 6 + kSpacing;
    case SubagentStep::Kind::prompt:
    case SubagentStep::Kind::received:
        // The text part is capped at 140, so a long prompt does not reserve its full length.
        return std::min(lines * line, 140.0) + 40 + kSpacing;
    case SubagentStep::Kind::report:
    case SubagentStep::Kind::text:
        break;
    }
    return lines * line + 16 + kSpacing;
}

bool SubagentRunSteps::measure(int row)
{
    ChatRowCell *c = cell(row);
    if (!c)
        return false;
    const double height = c->layOut(cellWidth(row)) + kSpacing;
    // Differences this small count as no change; otherwise rounding could keep the passes in
    // layoutCells running.
    if (std::abs(height - rowHeight(row)) < 0.001)
        return false;
    // A row above the view that grows or shrinks moves the offset with it, so
    // what the view shows stays in place.
    const double top = rowTop(row);
    // With the offset at 300, a row at 100 that grows from 50 to 80 moves the offset to 330, and
    // the rows in view keep their place. The old height must be read before setRowHeight replaces
    // it.
    const double delta = height - rowHeight(row);
    setRowHeight(row, height);
    if (top + 0.001 < offset())
        m_offset += delta;
    return true;
}

void SubagentRunSteps::layoutCells()
{
    // The flag stops a nested call from starting a second layout while one is running. With no
    // rows there is nothing to measure, but the animation timer still has to be brought up to
    // date.
    if (m_isLaying || m_steps.isEmpty()) {
        updateAnimation();
        return;
    }
    m_isLaying = true;
    const double width = containerWidth();
    if (width != m_width) {
        // A new width: every row is measured again as it comes into view.
        m_width = width;
        QList<double> heights;
        for (int row = 0; row < m_steps.size(); ++row) {
            const ChatRowCell *c = cell(row);
            heights.append(c->hasLayout() && c->laidOutWidth() == cellWidth(row) ? c->height() + kSpacing
                                                                                 : estimate(m_steps[row]));
        }
        resetHeights(std::move(heights));
    }
    // Heights settle in a few passes: a measured row can bring others into view.
    for (int pass = 0; pass < 4; ++pass) {
        bool changed = false;
        // Taken anew on each pass, because measured heights and a shifted offset change which rows
        // are in range. A pass without changes ends the loop early.
        const auto [first, last] = visibleRange(kOverscan);
        for (int row = first; row >= 0 && row <= last; ++row)
            changed = measure(row) || changed;
        if (!changed)
            break;
    }
    // Measuring may have shortened the content or moved the offset, so it is brought back into
    // range before the scroll bar shows it.
    m_offset = std::clamp(m_offset, 0.0, maxOffset());
    syncScrollBar();
    m_isLaying = false;
    updateAnimation();
    viewport()->update();
}

void SubagentRunSteps::updateAnimation()
{
    bool animates = false;
    // Uses no overscan: a row outside the view must not keep the repaint timer running.
    const auto [first, last] = visibleRange(0);
    for (int row = first; row >= 0 && row <= last && !animates; ++row)
        animates = cell(row)->animates();
    if (animates && isVisible() && !m_animation.isActive())
        m_animation.start();
    else if (!animates)
        m_animation.stop();
}

void SubagentRunSteps::paintRow(QPainter &painter, int row, const QRectF &)
{
    const ChatRowCell *c = cell(row);
    if (!c || !c->hasLayout())
        return;
    // Only the horizontal indent is added; vertically, the cell is painted from the painter's
    // current origin.
    painter.translate(cellLeft(row), 0);
    const double now = m_environment && m_environment->clock ? m_environment->clock->nowMs() : m_clock.nowMs();
    // The selection's part of each of the row's texts.
    SubagentStepRow::Ranges ranges;
    ChatRowCell::Selection first;
    // One range is added per text, including texts with nothing selected, so that a range's index
    // stays the index of its text. The first one with a length is also kept for cells that take a
    // single selection.
    if (m_selection.spans(row)) {
        const QList<const ChatTextElement *> texts = c->texts();
        for (int i = 0; i < texts.size(); ++i) {
            const int length = texts[i]->text() ? texts[i]->text()->length() : 0;
            ranges.append(m_selection.rangeIn(row, i, length));
            if (first.element < 0 && ranges.last().second > 0)
                first = { i, ranges.last().first, ranges.last().second };
        }
    }
    if (const auto *stepRow = dynamic_cast<const SubagentStepRow *>(c))
        stepRow->paintRanges(painter, now, ranges);
    else
        c->paint(painter, now, first); // a tool call shows the selection in its first covered text
}

void SubagentRunSteps::resizeEvent(QResizeEvent *event)
{
    VirtualRowList::resizeEvent(event);
    layoutCells();
}

SubagentRunSteps::Hit SubagentRunSteps::hitAt(QPointF viewportPoint) const
{
    Hit hit;
    hit.row = rowAtViewport(viewportPoint);
    hit.cell = cell(hit.row);
    // A cell without a layout has no positions to test, so it counts as no hit. Callers can then
    // rely on a non-null cell being laid out.
    if (!hit.cell || !hit.cell->hasLayout()) {
        hit.row = -1;
        hit.cell = nullptr;
        return hit;
    }
    hit.local = viewportPoint - rowRect(hit.row).topLeft();
    return hit;
}

void SubagentRunSteps::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        VirtualRowList::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    const Hit hit = hitAt(event->position());
    m_pressRow = -1;
    m_pressButton = -1;
    m_pressLink.reset();
    const bool hadSelection = !m_selection.isEmpty();
    const ChatRowCell::Hit inside = hit.cell ? hit.cell->hitTest(hit.local) : ChatRowCell::Hit {};
    // A press on a button only remembers it; mouseReleaseEvent activates it if the pointer is
    // still there. It also clears the selection, so no drag starts from a button.
    if (inside.button >= 0) {
        m_pressRow = hit.row;
        m_pressButton = inside.button;
        m_selection = TextSpanSelection {};
    } else if (const std::optional<TextSpanCaret> caret = caretAt(event->position())) {
        // A press anywhere else places the caret; Shift extends the selection to it.
        m_pressLink = inside.link;
        m_selection.press(event->position(), *caret, event->modifiers() & Qt::ShiftModifier);
    } else {
        m_selection = TextSpanSelection {};
    }
    if (hadSelection || !m_selection.isEmpty())
        viewport()->update();
    event->accept();
}

void SubagentRunSteps::mouseMoveEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position());
    // While text is being dragged over, hover, cursor and tooltips are left alone. Once the drag
    // moves the selection, the link is dropped so that release does not open it.
    if (m_selection.isDragging() && (event->buttons() & Qt::LeftButton)) {
        if (const std::optional<TextSpanCaret> caret = caretAt(event->position());
            caret && m_selection.drag(event->position(), *caret)) {
            m_pressLink.reset();
            viewport()->update();
        }
        return;
    }
    // The cell being left must forget its pointer and hovered button, or it would go on showing
    // them after the pointer has moved to another row.
    if (m_hoverRow != hit.row) {
        if (ChatRowCell *old = cell(m_hoverRow)) {
            old->hoveredButton = -1;
            old->setPointer(std::nullopt);
        }
        m_hoverRow = hit.row;
        viewport()->update();
    }
    if (!hit.cell) {
        viewport()->unsetCursor();
        return;
    }
    const ChatRowCell::Hit inside = hit.cell->hitTest(hit.local);
    bool repaint = hit.cell->setPointer(hit.local);
    if (hit.cell->hoveredButton != inside.button) {
        hit.cell->hoveredButton = inside.button;
        repaint = true;
    }
    viewport()->setCursor(inside.cursor);
    if (!inside.help.isEmpty())
        QToolTip::showText(event->globalPosition().toPoint(), inside.help, viewport());
    if (repaint)
        viewport()->update();
}

void SubagentRunSteps::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        VirtualRowList::mouseReleaseEvent(event);
        return;
    }
    const bool dragged = m_selection.release();
    const Hit hit = hitAt(event->position());
    // Activates only when released over the same button of the same row, so sliding off cancels
    // the press.
    if (m_pressButton >= 0 && hit.row == m_pressRow && hit.cell
        && hit.cell->hitTest(hit.local).button == m_pressButton) {
        press(m_pressRow, m_pressButton);
    } else if (m_pressLink && !dragged) {
        const QUrl url = *m_pressLink;
        // The environment's handler takes precedence; without one, the link is opened through
        // ChatLinks for this window.
        if (m_environment && m_environment->openURL)
            m_environment->openURL(url);
        else
            ChatLinks::open(url, window());
    }
    m_pressRow = -1;
    m_pressButton = -1;
    m_pressLink.reset();
    viewport()->update();
    event->accept();
}

void SubagentRunSteps::leaveEvent(QEvent *event)
{
    VirtualRowList::leaveEvent(event);
    if (ChatRowCell *old = cell(m_hoverRow)) {
        old->hoveredButton = -1;
        old->setPointer(std::nullopt);
    }
    m_hoverRow = -1;
    viewport()->update();
}

void SubagentRunSteps::press(int row, int button)
{
    ChatRowCell *c = cell(row);
    if (!c)
        return;
    // The step may open another run: the panel may replace these rows meanwhile.
    const QPointer<SubagentRunSteps> guard(this);
    // Taken before activating, since row numbers may differ afterwards. The step is then looked up
    // by this id.
    const QString id = m_steps[row].id();
    c->activate(button);
    // The QPointer turns null if activating destroyed this list, and its members must not be
    // touched after that.
    if (!guard)
        return;
    const int now = rowOf(id);
    if (auto *tool = dynamic_cast<SubagentToolStep *>(cell(now)))
        tool->refresh();
    // The step may have left the list. If it is still there, its new height is recorded first and
    // the rows around it are settled after.
    if (now >= 0) {
        beginMutation();
        measure(now);
        endMutation();
        layoutCells();
    }
}

QRectF SubagentRunSteps::textRect(int row, int text) const
{
    const ChatRowCell *c = cell(row);
    // value gives null for an index outside the list, so an unknown text yields an empty rectangle
    // just as a missing layout does.
    const ChatTextElement *element = c && c->hasLayout() ? c->texts().value(text) : nullptr;
    if (!element)
        return {};
    return QRectF(element->origin, QSizeF(element->width(), element->height())).translated(rowRect(row).topLeft());
}

std::optional<TextSpanCaret> SubagentRunSteps::caretAt(QPointF viewportPoint) const
{
    if (m_steps.isEmpty())
        return std::nullopt;
    int row = rowAtViewport(viewportPoint);
    if (row < 0) {
        // Above the first row or below the last.
        if (viewportPoint.y() < topInset() - offset())
            return TextSpanCaret { 0, 0, 0 };
        row = int(m_steps.size()) - 1;
    }
    const ChatRowCell *c = cell(row);
    const QList<const ChatTextElement *> texts = c && c->hasLayout() ? c->texts() : QList<const ChatTextElement *> {};
    if (texts.isEmpty())
        return TextSpanCaret { row, 0, 0 };
    const QPointF local = viewportPoint - rowRect(row).topLeft();
    // With texts at heights 8 to 28 and 34 to 54, a point at 30 falls in the gap and gives the
    // start of the second text. A point at 60 passes both and gives the end of the second.
    for (int i = 0; i < texts.size(); ++i) {
        const ChatTextElement *text = texts[i];
        if (local.y() < text->origin.y())
            return TextSpanCaret { row, i, 0 };
        if (local.y() < text->origin.y() + text->height())
            return TextSpanCaret { row, i, text->cursorPosition(local) };
    }
    const ChatTextElement *last = texts.last();
    return TextSpanCaret { row, int(texts.size()) - 1, last->text() ? last->text()->length() : 0 };
}

QString SubagentRunSteps::selectedText() const
{
    if (m_selection.isEmpty())
        return {};
    // Puts the ends in reading order, so a selection dragged upwards copies the same text as one
    // dragged downwards.
    const auto [from, to] = m_selection.ordered();
    QStringList rows;
    for (int row = std::max(0, from.row); row <= to.row && row < m_steps.size(); ++row) {
        const ChatRowCell *c = cell(row);
        if (!c)
            continue;
        QStringList parts;
        const QList<const ChatTextElement *> texts = c->texts();
        for (int i = 0; i < texts.size(); ++i) {
            if (!texts[i]->text())
                continue;
            const auto [start, length] = m_selection.rangeIn(row, i, texts[i]->text()->length());
            if (length > 0)
                parts << TextSelection::copyText(*texts[i]->text(), start, length);
        }
        // Rows with no selected text add nothing, so they leave no extra empty lines in the copy.
        if (!parts.isEmpty())
            rows << parts.join(u'\n');
    }
    return rows.join(QStringLiteral("\n\n"));
}

void SubagentRunSteps::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        Clipboard::copyText(text);
}

// Moves the focus mark from the old button to the new one, scrolls to it and tells assistive
// technology. A given stop must name an existing row, since its cell is used without a check; an
// empty stop just clears the mark.
void SubagentRunSteps::setFocusStop(std::optional<std::pair<int, int>> stop)
{
    if (m_focus)
        if (ChatRowCell *old = cell(m_focus->first))
            old->focusedButton = -1;
    m_focus = stop;
    if (m_focus) {
        ChatRowCell *c = cell(m_focus->first);
        c->focusedButton = m_focus->second;
        // Bring the focused button into view.
        const QRectF rect = c->buttons().value(m_focus->second).rect.translated(0, rowTop(m_focus->first));
        // Scrolls only as far as needed: at offset 100 with a 400-point view, a button ending at
        // 530 moves the offset to 130.
        if (rect.top() < offset())
            setOffset(rect.top());
        else if (rect.bottom() > offset() + containerHeight())
            setOffset(rect.bottom() - containerHeight());
        AccessibleRowList::partFocused(
            this, m_rowKeys.value(m_focus->first), QStringLiteral("button.") + QString::number(m_focus->second));
    }
    viewport()->update();
}

bool SubagentRunSteps::focusNextPrevChild(bool next)
{
    if (!hasFocus())
        return VirtualRowList::focusNextPrevChild(next);
    // Returning true keeps the focus inside the list. When no button is left, the base class moves
    // it on to another widget.
    if (stepFocus(next))
        return true;
    return VirtualRowList::focusNextPrevChild(next);
}

bool SubagentRunSteps::stepFocus(bool next)
{
    // The stops in order: each row's buttons, rows measured as they are reached.
    int row = m_focus ? m_focus->first : (next ? 0 : int(m_steps.size()) - 1);
    int button = m_focus ? m_focus->second + (next ? 1 : -1) : (next ? 0 : -1);
    while (row >= 0 && row < m_steps.size()) {
        measure(row);
        // Going forward, an index equal to the count means the row is used up: from button 1 of a
        // row with two buttons, the search goes on at button 0 of the next. Rows without buttons
        // are passed over.
        const int count = int(cell(row)->buttons().size());
        if (!next && button == -1)
            button = count - 1;
        if (button >= 0 && button < count) {
            setFocusStop(std::pair { row, button });
            return true;
        }
        row += next ? 1 : -1;
        button = next ? 0 : -1;
    }
    setFocusStop(std::nullopt);
    return false;
}

void SubagentRunSteps::focusInEvent(QFocusEvent *event)
{
    VirtualRowList::focusInEvent(event);
    // Entering by Tab starts at the first button and by Backtab at the last, so the previous stop
    // is forgotten first. Focus from a click selects no button.
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        m_focus.reset();
        stepFocus(event->reason() == Qt::TabFocusReason);
    }
}

void SubagentRunSteps::focusOutEvent(QFocusEvent *event)
{
    VirtualRowList::focusOutEvent(event);
    // A popup such as a menu takes the focus only for a while, so the button keeps its mark until
    // the popup closes.
    if (event->reason() != Qt::PopupFocusReason)
        setFocusStop(std::nullopt);
}

void SubagentRunSteps::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copySelection();
        event->accept();
        return;
    }
    if (m_focus && event->modifiers() == Qt::NoModifier) {
        const int row = m_focus->first;
        switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            press(row, m_focus ? m_focus->second : 0);
            event->accept();
            return;
        case Qt::Key_Escape:
            // Only nested run headers handle Escape. On other rows it goes on to the base class.
            if (auto *nested = dynamic_cast<NestedRunRow *>(cell(row))) {
                nested->back();
                event->accept();
                return;
            }
            break;
        default:
            break;
        }
    }
    // Option-arrows step the run panel: the scroll area would take Up and Down with any modifier.
    if (event->modifiers() & Qt::AltModifier) {
        // An ignored key event passes to the parent widget, where the panel can handle it.
        event->ignore();
        return;
    }
    VirtualRowList::keyPressEvent(event);
}

void SubagentRunSteps::centre(int row)
{
    // The row's real height is needed to find its middle; an estimate would put it off centre.
    measure(row);
    // Each move can bring unmeasured rows into view, whose real heights shift this row, so the
    // position is worked out again. A row at 1000 with a height of 106 in a 400-point view gives
    // 1000 + 50 - 200 = 850.
    for (int pass = 0; pass < 3; ++pass) {
        setOffset(rowTop(row) + (rowHeight(row) - kSpacing) / 2 - containerHeight() / 2);
        layoutCells();
    }
}

void SubagentRunSteps::reveal(const QString &anchor, qint64 waitMs)
{
    // Stops the earlier wait, so its timer cannot give up the new anchor. A replaced reveal is not
    // counted in m_reveals.
    m_revealEnd.cancel();
    m_revealAnchor = anchor;
    if (rowOfAnchor(anchor) >= 0) {
        tryReveal();
        return;
    }
    const QPointer<SubagentRunSteps> guard(this);
    // Runs only if setSteps brought no matching row in time. The guard covers a list destroyed
    // during the wait, and giving up counts as an ended reveal too.
    m_revealEnd = m_clock.schedule(waitMs, [guard] {
        if (!guard || !guard->m_revealAnchor)
            return;
        guard->m_revealAnchor.reset();
        ++guard->m_reveals;
    });
}

void SubagentRunSteps::tryReveal()
{
    if (!m_revealAnchor)
        return;
    const int row = rowOfAnchor(*m_revealAnchor);
    if (row < 0)
        return;
    // The request is cleared and its timer cancelled before centring, so that one reveal is
    // counted only once.
    m_revealAnchor.reset();
    m_revealEnd.cancel();
    centre(row);
    ++m_reveals;
}

// Tool and step rows word their own hints, so they are asked first; other cells use the hint
// stored with the button. An unknown row or button gives an empty text.
QString SubagentRunSteps::buttonHint(int row, int button) const
{
    const ChatRowCell *c = cell(row);
    if (const auto *tool = dynamic_cast<const SubagentToolStep *>(c))
        return tool->buttonHint(button);
    if (const auto *stepRow = dynamic_cast<const SubagentStepRow *>(c))
        return stepRow->buttonHint(button);
    if (c) {
        const QList<ChatRowCell::Button> buttons = c->buttons();
        if (button >= 0 && button < buttons.size())
            return buttons[button].hint;
    }
    return {};
}

QStringList SubagentRunSteps::accessibleRowIDs() const
{
    QStringList ids;
    // Without overscan, rows laid out ahead of scrolling are not announced as being in view.
    const auto [first, last] = visibleRange(0);
    for (int row = first; row >= 0 && row <= last && row < m_rowKeys.size(); ++row)
        ids << m_rowKeys[row];
    return ids;
}

QString SubagentRunSteps::accessibleRowName(const QString &rowID) const
{
    const ChatRowCell *c = cell(rowOfKey(rowID));
    return c ? c->accessibleText() : QString();
}

QRect SubagentRunSteps::accessibleRowRect(const QString &rowID) const
{
    return rowRect(rowOfKey(rowID)).toAlignedRect();
}

QList<AccessibleRowPart> SubagentRunSteps::accessibleRowParts(const QString &rowID) const
{
    const int row = rowOfKey(rowID);
    const ChatRowCell *c = cell(row);
    if (!c || !c->hasLayout())
        return {};
    const QPointF origin = rowRect(row).topLeft();
    const QList<ChatRowCell::Button> buttons = c->buttons();
    QList<AccessibleRowPart> parts;
    for (int i = 0; i < buttons.size(); ++i) {
        AccessibleRowPart part;
        // The same "button." form is used by setFocusStop and read back by
        // accessibleRowPartAction, so all three must change together.
        part.identifier = QStringLiteral("button.") + QString::number(i);
        part.name = buttons[i].name;
        part.rect = buttons[i].rect.translated(origin).toAlignedRect();
        // A disabled button is still listed, but offers no press action.
        part.actionName = buttons[i].isEnabled ? QAccessibleActionInterface::pressAction() : QString();
        part.kind = AccessibleRowPart::Kind::button;
        part.hint = buttonHint(row, i);
        part.isFocused = hasFocus() && m_focus == std::pair { row, i };
        parts << part;
    }
    return parts;
}

void SubagentRunSteps::accessibleRowPartAction(const QString &rowID, const QString &identifier)
{
    const int row = rowOfKey(rowID);
    const ChatRowCell *c = cell(row);
    if (!c || !identifier.startsWith(QLatin1String("button.")))
        return;
    bool ok = false;
    // Skips the 7 characters of "button.", so "button.2" gives 2. Text that is not a number, an
    // index out of range or a disabled button does nothing, since the row may have changed after
    // the part was read.
    const int button = identifier.mid(7).toInt(&ok);
    if (ok && button >= 0 && button < c->buttons().size() && c->buttons()[button].isEnabled)
        press(row, button);
}

} // namespace halvery

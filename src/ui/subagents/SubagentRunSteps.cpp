#include "ui/subagents/SubagentRunSteps.h"

#include "store/app/AppStore.h"
#include "store/find/FindTypes.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "store/subagents/SubagentRunText.h"
#include "ui/theme/AppLook.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/kit/Clipboard.h"
#include "ui/subagents/NestedRunRow.h"
#include "ui/subagents/SubagentPromptCard.h"
#include "ui/subagents/SubagentStepCell.h"
#include "ui/subagents/SubagentToolStep.h"

#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QToolTip>

#include <cmath>

namespace halvery {

namespace {

// Overscan above and below the view, laid out ahead of scrolling.
constexpr double kOverscan = 200;
constexpr int kAnimationMs = 50;

// The kind of cell a step is drawn by.
QString reuseKind(const SubagentStep &step)
{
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
    setObjectName(QStringLiteral("subagent.steps"));
    setFocusPolicy(Qt::StrongFocus);
    setInsets(kMargin, kMargin);
    viewport()->setMouseTracking(true);
    m_animation.setInterval(kAnimationMs);
    connect(&m_animation, &QTimer::timeout, viewport(), qOverload<>(&QWidget::update));
}

SubagentRunSteps::~SubagentRunSteps() = default;

QString SubagentRunSteps::callID(const ChatItem &item)
{
    return item.tool ? item.tool->useId : item.id;
}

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
    env.clock = store ? &store->clock() : nullptr;
    if (shell) {
        const FindBarState &find = shell->find();
        if (find.isShown() && find.paneInUse() == FindPane::chat) {
            env.findHighlight.query = find.query();
            env.findHighlight.current = find.current();
        }
    }
    return env;
}

void SubagentRunSteps::setSteps(const QList<SubagentStep> &steps, const QString &sessionID, bool sessionIsWorking,
    const ChatCellEnvironment &environment)
{
    std::unordered_map<QString, std::unique_ptr<ChatRowCell>> kept;
    m_rowCells.clear();
    QList<double> heights;
    heights.reserve(steps.size());
    const bool sameWidth = m_width >= 0;
    QHash<QString, int> seen;
    for (const SubagentStep &step : steps) {
        // A repeated id (a server that sent one item twice) gets a cell of its own.
        QString id = step.id();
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
        if (auto *tool = dynamic_cast<SubagentToolStep *>(made.get()))
            tool->show(step, sessionIsWorking, sessionID, environment);
        else if (auto *nested = dynamic_cast<NestedRunRow *>(made.get()))
            nested->show(step, sessionID, environment);
        else if (auto *prompt = dynamic_cast<SubagentPromptCard *>(made.get()))
            prompt->show(step, sessionID, environment);
        else
            static_cast<SubagentStepCell *>(made.get())->show(step, sessionID, environment);
        const double width = std::max(1.0, containerWidth() - 2 * kMargin - indent(step));
        heights.append(sameWidth && made->hasLayout() && made->laidOutWidth() == width ? made->height() + kSpacing
                                                                                          : estimate(step));
        m_rowCells.push_back(made.get());
        kept.emplace(id, std::move(made));
    }
    // Rows that left take their selection, focus and hover with them.
    const auto idAt = [this](int row) { return row >= 0 && row < m_steps.size() ? m_steps[row].id() : QString(); };
    const QString selectionID = idAt(m_selectionRow);
    const QString hoverID = idAt(m_hoverRow);
    const QString focusID = m_focus ? idAt(m_focus->first) : QString();
    m_cells = std::move(kept);
    m_steps = steps;
    m_sessionID = sessionID;
    m_sessionIsWorking = sessionIsWorking;
    m_environment = environment;
    m_selectionRow = selectionID.isEmpty() ? -1 : rowOf(selectionID);
    if (m_selectionRow < 0)
        m_selectionElement = -1;
    m_hoverRow = hoverID.isEmpty() ? -1 : rowOf(hoverID);
    m_pressRow = -1;
    m_pressButton = -1;
    if (m_focus) {
        const int row = rowOf(focusID);
        m_focus = row >= 0 ? std::optional(std::pair { row, m_focus->second }) : std::nullopt;
    }
    beginMutation();
    resetHeights(std::move(heights));
    endMutation();
    layoutCells();
    tryReveal();
    viewport()->update();
}

int SubagentRunSteps::rowOf(const QString &stepID) const
{
    for (int row = 0; row < m_steps.size(); ++row) {
        if (m_steps[row].id() == stepID)
            return row;
    }
    return -1;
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

double SubagentRunSteps::cellWidth(int row) const
{
    return std::max(1.0, containerWidth() - 2 * kMargin - indent(m_steps[row]));
}

double SubagentRunSteps::cellLeft(int row) const
{
    return kMargin + indent(m_steps[row]);
}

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
    const double line = m_environment ? std::ceil(m_environment->bodySize() * 1.4) : 18;
    const double chars = std::max(20.0, (containerWidth() - 2 * kMargin - indent(step)) / 7);
    const double lines = std::ceil(std::max<qsizetype>(1, step.text.size()) / chars) + step.text.count(u'\n');
    switch (step.kind) {
    case SubagentStep::Kind::nested:
    case SubagentStep::Kind::tool:
    case SubagentStep::Kind::stats:
        return line + 6 + kSpacing;
    case SubagentStep::Kind::prompt:
    case SubagentStep::Kind::received:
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
    if (std::abs(height - rowHeight(row)) < 0.001)
        return false;
    // A row above the view that grows or shrinks moves the offset with it, so
    // what the view shows stays in place.
    const double top = rowTop(row);
    const double delta = height - rowHeight(row);
    setRowHeight(row, height);
    if (top + 0.001 < offset())
        m_offset += delta;
    return true;
}

void SubagentRunSteps::layoutCells()
{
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
        const auto [first, last] = visibleRange(kOverscan);
        for (int row = first; row >= 0 && row <= last; ++row)
            changed = measure(row) || changed;
        if (!changed)
            break;
    }
    m_offset = std::clamp(m_offset, 0.0, maxOffset());
    syncScrollBar();
    m_isLaying = false;
    updateAnimation();
    viewport()->update();
}

void SubagentRunSteps::updateAnimation()
{
    bool animates = false;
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
    ChatRowCell::Selection selection;
    if (row == m_selectionRow && m_selectionElement >= 0) {
        selection.element = m_selectionElement;
        selection.start = std::min(m_selectionAnchor, m_selectionCursor);
        selection.length = std::abs(m_selectionCursor - m_selectionAnchor);
    }
    painter.translate(cellLeft(row), 0);
    const double now = m_environment && m_environment->clock ? m_environment->clock->nowMs() : m_clock.nowMs();
    c->paint(painter, now, selection);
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
    const int oldSelection = m_selectionRow;
    m_selectionRow = -1;
    m_selectionElement = -1;
    if (hit.cell) {
        const ChatRowCell::Hit inside = hit.cell->hitTest(hit.local);
        if (inside.button >= 0) {
            m_pressRow = hit.row;
            m_pressButton = inside.button;
        } else if (inside.element >= 0) {
            m_pressLink = inside.link;
            const ChatTextElement *text = hit.cell->texts().value(inside.element);
            if (text) {
                m_selectionRow = hit.row;
                m_selectionElement = inside.element;
                m_selectionAnchor = m_selectionCursor = text->cursorPosition(hit.local);
                m_selecting = true;
            }
        }
    }
    if (oldSelection >= 0 || m_selectionRow >= 0)
        viewport()->update();
    event->accept();
}

void SubagentRunSteps::mouseMoveEvent(QMouseEvent *event)
{
    const Hit hit = hitAt(event->position());
    if (m_selecting && (event->buttons() & Qt::LeftButton)) {
        if (const ChatTextElement *text = selectionElement()) {
            const QPointF local = event->position() - rowRect(m_selectionRow).topLeft();
            const int cursor = text->cursorPosition(local);
            if (cursor != m_selectionCursor) {
                m_selectionCursor = cursor;
                m_pressLink.reset();
                viewport()->update();
            }
        }
        return;
    }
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
    m_selecting = false;
    const Hit hit = hitAt(event->position());
    if (m_pressButton >= 0 && hit.row == m_pressRow && hit.cell
        && hit.cell->hitTest(hit.local).button == m_pressButton) {
        press(m_pressRow, m_pressButton);
    } else if (m_pressLink && m_selectionCursor == m_selectionAnchor) {
        const QUrl url = *m_pressLink;
        m_selectionRow = -1;
        m_selectionElement = -1;
        if (m_environment && m_environment->openURL)
            m_environment->openURL(url);
        else
            ChatLinks::open(url, window());
    }
    m_pressRow = -1;
    m_pressButton = -1;
    m_pressLink.reset();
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
    const QString id = m_steps[row].id();
    c->activate(button);
    if (!guard)
        return;
    const int now = rowOf(id);
    if (auto *tool = dynamic_cast<SubagentToolStep *>(cell(now)))
        tool->refresh();
    if (now >= 0) {
        beginMutation();
        measure(now);
        endMutation();
        layoutCells();
    }
}

const ChatTextElement *SubagentRunSteps::selectionElement() const
{
    const ChatRowCell *c = cell(m_selectionRow);
    if (!c || m_selectionElement < 0)
        return nullptr;
    return c->texts().value(m_selectionElement);
}

QString SubagentRunSteps::selectedText() const
{
    const ChatTextElement *text = selectionElement();
    if (!text || !text->text() || m_selectionCursor == m_selectionAnchor)
        return {};
    const int start = std::min(m_selectionAnchor, m_selectionCursor);
    return text->text()->text().mid(start, std::abs(m_selectionCursor - m_selectionAnchor));
}

void SubagentRunSteps::copySelection() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        Clipboard::copyText(text);
}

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
        if (rect.top() < offset())
            setOffset(rect.top());
        else if (rect.bottom() > offset() + containerHeight())
            setOffset(rect.bottom() - containerHeight());
    }
    viewport()->update();
}

bool SubagentRunSteps::focusNextPrevChild(bool next)
{
    if (!hasFocus())
        return VirtualRowList::focusNextPrevChild(next);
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
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason) {
        m_focus.reset();
        stepFocus(event->reason() == Qt::TabFocusReason);
    }
}

void SubagentRunSteps::focusOutEvent(QFocusEvent *event)
{
    VirtualRowList::focusOutEvent(event);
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
    VirtualRowList::keyPressEvent(event);
}

void SubagentRunSteps::centre(int row)
{
    measure(row);
    for (int pass = 0; pass < 3; ++pass) {
        setOffset(rowTop(row) + (rowHeight(row) - kSpacing) / 2 - containerHeight() / 2);
        layoutCells();
    }
}

void SubagentRunSteps::reveal(const QString &anchor, qint64 waitMs)
{
    m_revealEnd.cancel();
    m_revealAnchor = anchor;
    if (rowOfAnchor(anchor) >= 0) {
        tryReveal();
        return;
    }
    const QPointer<SubagentRunSteps> guard(this);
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
    m_revealAnchor.reset();
    m_revealEnd.cancel();
    centre(row);
    ++m_reveals;
}

} // namespace halvery

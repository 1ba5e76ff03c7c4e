/*
 * Mounts one session's board as a table list with two jump arrows over it. Changes in the store,
 * the window or the look run applyEnvironment, which rebuilds what the cells draw from; board
 * changes run boardChanged, which also hands new entries to the coordinator, follows the keyboard
 * focus and refreshes the arrows. Scrolling comes back through the coordinator's viewport callback
 * to updateArrows, and the registry's arrow object then has placeArrows show or hide the buttons.
 * The coordinator is shared through the registry and may belong to another pane, so this one must
 * cope with losing it and take the next.
 */
#include "ui/board/list/BoardListPane.h"

#include "store/app/AppStore.h"
#include "store/board/BoardEditMode.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "store/shell/window/FindBarState.h"
#include "ui/board/BoardColumns.h"
#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/find/FindScrollTarget.h"
#include "ui/keys/VimScrollTarget.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/DetailAlerts.h"
#include "ui/kit/SmallViews.h"
#include "ui/shell/ColumnFrameReporter.h"
#include "ui/theme/AppLook.h"

#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace halvery {

BoardListPane::BoardListPane(
    AppStore &store, ShellState &shell, QString sessionID, BoardRegistry &registry, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_shell(shell)
    , m_id(std::move(sessionID))
    , m_registry(&registry)
{
    setObjectName(QStringLiteral("board.list"));
    m_list = new BoardTableList(m_id, nullptr, this, clock);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);

    // The arrows are children of the pane but stay out of the layout, so they float over the list
    // and placeArrows has to position them by hand.
    m_up = new JumpArrowButton(JumpArrowButton::Direction::up, ButtonHelpText::help(ButtonHelp::unseenAbove),
        QStringLiteral("Jump to the update above"), this);
    m_up->setObjectName(QStringLiteral("boardUnseenArrowUp"));
    m_down = new JumpArrowButton(JumpArrowButton::Direction::down, ButtonHelpText::help(ButtonHelp::unseenBelow),
        QStringLiteral("Jump to the update below"), this);
    m_down->setObjectName(QStringLiteral("boardUnseenArrowDown"));
    connect(m_up, &QAbstractButton::clicked, this, [this] {
        if (m_registry)
            m_registry->jump(true, m_id);
    });
    connect(m_down, &QAbstractButton::clicked, this, [this] {
        if (m_registry)
            m_registry->jump(false, m_id);
    });

    BoardUnseenArrows &arrows = registry.arrows(m_id);
    // The arrow object lives in the registry and outlasts this pane, so the callback captures the
    // store weakly and the id by value, never the pane itself.
    QPointer<AppStore> store_(&store);
    const QString id = m_id;
    arrows.onLinesSeen = [store_, id](const QList<qint64> &lines) {
        if (store_)
            store_->boardLinesSeen(id, lines);
    };
    connect(&arrows, &BoardUnseenArrows::changed, this, &BoardListPane::placeArrows);

    // Collapsing a section goes the same way as a new board, because the row that holds the
    // keyboard focus depends on which sections are collapsed.
    connect(&state(), &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::board || field == SessionState::Field::collapsedSectionTitles)
            boardChanged();
        else if (field == SessionState::Field::boardScrollRequest)
            performScrollRequest();
    });
    // A scroll request already present when the pane is made counts as done. Without this, the
    // next boardScrollRequest signal could replay an old jump to the top or bottom.
    m_lastScrollSerial
        = state().boardScrollRequest() ? std::optional<qint64>(state().boardScrollRequest()->serial) : std::nullopt;
    // The Vim and navigation keys scroll the board through the window's requests.
    VimScroller scroller;
    scroller.reading = [this] {
        const ChatScroll::Geometry g = m_list->geometry();
        return VimScroller::Reading { g.visibleMinY, g.containerHeight, g.contentHeight };
    };
    // Translates the chat list's targets into the board's own. A row keeps its position unchanged,
    // since both target types share one Position type.
    scroller.scroll = [this](const ChatListScrollTarget &target) {
        using T = ChatListScrollTarget;
        if (const auto *offset = std::get_if<T::Offset>(&target.value))
            m_list->scroll(BoardListScrollTarget::offset(offset->y));
        else if (const auto *row = std::get_if<T::Row>(&target.value))
            m_list->scroll(BoardListScrollTarget::row(row->id, row->position));
        else if (std::holds_alternative<T::Top>(target.value))
            m_list->scroll(BoardListScrollTarget::top());
        else if (std::holds_alternative<T::Bottom>(target.value))
            m_list->scroll(BoardListScrollTarget::bottom());
        // The chat's find-anchor and anchor targets mean nothing on the board.
    };
    new VimScrollTarget(m_shell, FindPane::board, m_id, std::move(scroller), nullptr, this);
    connect(&m_store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::isReadOnly || field == AppStore::Field::unavailableFeatures)
            applyEnvironment();
    });
    // Delete-edit mode is part of the rows' layout key (their heights are kept per mode).
    m_list->setEditing(BoardEditMode::shared().isEditing(m_id));
    connect(&BoardEditMode::shared(), &BoardEditMode::changed, this,
        [this] { m_list->setEditing(BoardEditMode::shared().isEditing(m_id)); });
    // While a swipe holds the session's board, the list shows the held one.
    connect(&registry.swipeHold(), &BoardSwipeHold::changed, this, &BoardListPane::boardChanged);
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &BoardListPane::applyEnvironment);
    connect(&m_shell.find(), &FindBarState::changed, this, &BoardListPane::applyEnvironment);
    connect(&m_shell, &ShellState::changed, this, &BoardListPane::applyEnvironment);
    // The focus ring moves: the list shows where it went.
    connect(&m_shell.boardKeys(), &BoardKeyboardFocus::changed, m_list->viewport(), [this] {
        m_list->viewport()->update();
        scrollToFocusedRow();
        // A screen reader follows the ring.
        m_list->announceRing();
    });

    // The list area, and the board's text column in it; the upper arrow while it shows.
    m_listFrames = new ColumnFrameReporter(m_list, &m_shell, [list = m_list]() -> ColumnFrameReporter::Frames {
        const QRectF area(list->rect());
        const std::optional<BoardCellEnvironment> &env = list->environment();
        // The reporter is made before the first applyEnvironment, so there may be no environment
        // yet. Then only the outer area is reported, because the text column depends on the
        // typography.
        if (!env)
            return { { QStringLiteral("boardList"), area } };
        const QRectF column = BoardColumns::centered(
            area.width(), area.height(), env->isAlone(), env->boardTypography, 0, QStringLiteral("boardContent"))
                                  .column;
        return { { QStringLiteral("boardList"), area }, { QStringLiteral("boardContent"), column } };
    });
    new ColumnFrameReporter(m_up, &m_shell, QStringLiteral("boardUnseenArrowUp"));
    // Errors floating over the list: its rows keep clear of them.
    connect(&ColumnFrames::of(m_shell), &ColumnFrames::changed, this, [this](const QString &name) {
        if (name == DetailAlerts::kFloatingErrorsFrame)
            keepClearOfErrors();
    });

    // The first fill, in an order that matters: the list gets its environment before the
    // coordinator attaches to it, and boardChanged needs that coordinator to show entries. The
    // arrows are placed last and by hand, because the registry may hold arrow state from an
    // earlier pane that sends no new signal.
    applyEnvironment();
    takeCoordinator();
    boardChanged();
    placeArrows();
    // Find landings on this board, also one made while the pane was hidden or not made yet.
    new FindScrollTarget(
        m_shell, FindPane::board, m_id,
        [this](const QString &anchor, const std::optional<QString> &) { landFind(anchor); }, this);
}

BoardListPane::~BoardListPane()
{
    // A coordinator owned by another pane lives on after this one, so the callback is cleared and
    // the list is detached while both still exist.
    if (m_coordinator)
        m_coordinator->onViewportChanged = nullptr;
    m_list->detach();
}

void BoardListPane::takeCoordinator()
{
    if (!m_registry)
        return;
    // When none lives, the new coordinator becomes a child of this pane and dies with it;
    // otherwise the pane shares the one that another pane made.
    m_coordinator = &m_registry->coordinator(m_id, this);
    m_list->setCoordinator(m_coordinator);
    QPointer<BoardListPane> guard(this);
    m_coordinator->onViewportChanged = [guard](const ChatScroll::Geometry &) {
        if (guard)
            guard->updateArrows();
    };
    // Another window's pane may have made it: when it goes, take the next one.
    connect(m_coordinator, &QObject::destroyed, this, [this] {
        // Queued, so the replacement is made from the event loop once the old owner's teardown is
        // over, not in the middle of it. The inner check skips the work if the pane has a
        // coordinator again by then. A pane destroyed meanwhile drops the queued call.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_coordinator) {
                    takeCoordinator();
                    boardChanged();
                }
            },
            Qt::QueuedConnection);
    });
    m_coordinator->attach(m_list);
}

SessionState &BoardListPane::state() const
{
    return m_store.state(m_id);
}

std::optional<BoardView> BoardListPane::shownBoard() const
{
    // A held board wins even when the live one has moved on. The hold's changed signal runs
    // boardChanged, so the live board comes back as soon as the hold ends.
    if (m_registry) {
        if (std::optional<BoardView> held = m_registry->swipeHold().heldBoard(m_id))
            return held;
    }
    return state().board();
}

// Builds the whole environment afresh on each call instead of patching the old one, so a single
// handler serves every source and no stale field survives. It works without a coordinator or a
// board; the draw fields for the text then keep their defaults.
void BoardListPane::applyEnvironment()
{
    const AppLook *look = &AppLook::current();
    SessionState &st = state();
    BoardCellEnvironment env;
    env.store = &m_store;
    env.shell = &m_shell;
    env.state = &st;
    env.sessionID = m_id;
    env.boardKeys = &m_shell.boardKeys();
    env.sessionLinks = m_registry ? m_registry->sessionLinks() : nullptr;
    if (look) {
        env.typography = look->typography();
        env.isDark = look->isDark();
        env.accent = look->accent();
        env.animationsEnabled = look->animationsEnabled();
    }
    env.opensFilesInEditor = !m_store.unavailableFeatures().contains(QStringLiteral("openFile"));
    env.singlePaneLayout = m_shell.shownPaneMode() != PaneMode::both;
    // Computed only after the typography and the pane mode are filled in, as it starts from the
    // window's typography and adapts it to the pane.
    env.boardTypography = BoardTypography::inPane(env.typography, env.isAlone());
    if (const std::optional<BoardView> board = shownBoard()) {
        env.draw.id = m_id;
        env.draw.updatedAt = board->updatedAt;
        // Empty lines are kept, so an index in this list matches the line's place in the text:
        // "a\n\nb" gives three entries, with "b" at index 2.
        env.draw.boardLines = board->text.split(QLatin1Char('\n'));
        env.draw.changedLines = QSet<qint64>(board->changedLines.cbegin(), board->changedLines.cend());
    }
    // A board showing an earlier snapshot cannot be edited.
    env.draw.isReadOnly = m_store.isReadOnly() || (shownBoard() && shownBoard()->snapshot);
    const FindBarState &find = m_shell.find();
    // Matches are highlighted here only while the find bar is shown and works on the board; a
    // search in another pane leaves the highlight empty.
    if (find.isShown() && find.paneInUse() == FindPane::board) {
        env.findHighlight.query = find.query();
        env.findHighlight.current = find.current();
    }
    m_list->configure(env, kTopInset + m_coveredTop);
    // The reported text column is computed from the list's environment, so it is refreshed after
    // configure. The pointer is still null if this runs before the constructor has made the
    // reporter.
    if (m_listFrames)
        m_listFrames->refresh();
}

void BoardListPane::keepClearOfErrors()
{
    // An error that floats over the top of the list (it comes late, so it
    // moves nothing under the pointer) would cover the board's first rows
    // until dismissed: the list's top inset grows by what it covers, so at
    // the board's top those rows stand below it; read further down, the rows
    // stay where they are and those under the error are a scroll away.
    const ColumnFrames &frames = ColumnFrames::of(m_shell);
    const std::optional<QRectF> errors = frames.frame(DetailAlerts::kFloatingErrorsFrame);
    double covered = 0;
    if (errors && m_list->isVisible()) {
        // The list's rectangle is mapped into its window, to be compared with the reported frame
        // of the errors.
        const QRectF list(QPointF(m_list->mapTo(m_list->window(), QPoint())), QSizeF(m_list->size()));
        // Counts only an error that overlaps the list sideways, reaches below its top edge and
        // starts in its upper half. With the list's top at 100, a height of 600 and an error
        // ending at 140.2, the cover is ceil(40.2) + 6 = 47. The cap at half the height, here 300,
        // leaves room for rows under a tall error.
        if (errors->left() < list.right() && errors->right() > list.left() && errors->bottom() > list.top()
            && errors->top() < list.top() + list.height() / 2)
            covered = std::min(std::ceil(errors->bottom() - list.top()) + kErrorGap, list.height() / 2);
    }
    if (covered == m_coveredTop)
        return;
    const double delta = covered - m_coveredTop;
    // Read before applyEnvironment gives the list its new inset, so the shift starts from where
    // the reader was. At offset 200 a cover growing from 0 to 47 leads to 247, and dismissing the
    // error leads back to 200. At offset 20 the way back would be negative and stops at 0.
    const double offset = m_list->offset();
    m_coveredTop = covered;
    applyEnvironment();
    if (offset >= 1)
        m_list->setOffset(std::max(0.0, offset + delta));
}

void BoardListPane::boardChanged()
{
    SessionState &st = state();
    // Comes before the coordinator check, so the cells' environment stays current even in the
    // moment when no coordinator lives.
    applyEnvironment();
    if (!m_coordinator)
        return;
    // Panes of the same session share one coordinator, which drives one list at a time; the pane
    // handling the change claims it back for its own list.
    if (m_coordinator->list() != m_list)
        m_coordinator->attach(m_list);
    const std::optional<BoardView> board = shownBoard();
    // A tl;dr answer lands in the top row: it comes into view wherever the board was read.
    std::optional<QString> tldrAnswer;
    if (board && board->extras && board->extras->tldr)
        tldrAnswer = board->extras->tldr->text;
    // Compared before the remembered values are overwritten. The first board never scrolls, even
    // with an answer in it; a later change from none to "A" or from "A" to "B" does, while a
    // repeated "B" or a blank answer does not.
    const bool tldrLanded = m_hadBoard && tldrAnswer && !tldrAnswer->trimmed().isEmpty() && tldrAnswer != m_tldrAnswer;
    m_tldrAnswer = tldrAnswer;
    m_hadBoard = m_hadBoard || board.has_value();
    // Without a board the list is emptied. The entries go in before the focus is reconciled and
    // looked up, since scrollToFocusedRow searches the coordinator's entries.
    m_coordinator->update(board ? BoardListEntries::build(*board) : QList<BoardListEntry> {});
    // Keyboard focus follows its element; the list shows it.
    m_shell.boardKeys().reconcile(st);
    scrollToFocusedRow();
    // Runs after the focus scroll, so a newly landed answer has the last word on what is in view.
    if (tldrLanded)
        m_coordinator->scrollToEntry(QStringLiteral("tldr"));
    updateArrows();
}

void BoardListPane::scrollToFocusedRow()
{
    SessionState &st = state();
    const BoardKeyboardFocus &keys = m_shell.boardKeys();
    if (!m_coordinator || !keys.isFocused(st) || !keys.focusedTarget())
        return;
    const BoardFocusTarget target = *keys.focusedTarget();
    const QList<BoardListEntry> &entries = m_coordinator->entries();
    // The target is looked up among the current entries and collapsed sections. A target with no
    // row there leaves the scroll position alone.
    const std::optional<qsizetype> index = boardEntryIndex(target, entries, st.collapsedSectionTitles());
    if (!index || *index < 0 || *index >= entries.size())
        return;
    const QString rowID = entries.at(*index).id();
    // A row laid out shows where its element lies, also inside a row taller than the
    // list; a row out of reach comes into view first.
    if (!m_list->revealFocus(rowID, target)) {
        m_coordinator->scrollToEntry(rowID);
        m_list->revealFocus(rowID, target);
    }
}

void BoardListPane::updateArrows()
{
    if (!m_registry)
        return;
    // The lookups hold weak pointers and answer with nothing once the list or the coordinator is
    // gone, so those rows count as not found.
    QPointer<BoardListCoordinator> coordinator = m_coordinator;
    QPointer<BoardTableList> list = m_list;
    m_registry->arrows(m_id).update(
        shownBoard(), m_list->geometry(),
        [list](const QString &rowID) { return list ? list->frame(rowID) : std::nullopt; },
        [coordinator](qint64 block) { return coordinator ? coordinator->rowID(block) : std::nullopt; });
}

void BoardListPane::placeArrows()
{
    if (!m_registry)
        return;
    const BoardUnseenArrows &arrows = m_registry->arrows(m_id);
    const int x = width() - JumpArrowButton::kSize - kArrowMargin;
    // The upper arrow sits 10 + 8 = 18 below the pane's top, and the lower one keeps 8 from the
    // bottom. Raising them afterwards keeps both above the list, their sibling.
    m_up->setGeometry(x, int(kTopInset) + kArrowMargin, JumpArrowButton::kSize, JumpArrowButton::kSize);
    m_down->setGeometry(
        x, height() - JumpArrowButton::kSize - kArrowMargin, JumpArrowButton::kSize, JumpArrowButton::kSize);
    m_up->setVisible(arrows.aboveRowID().has_value());
    m_down->setVisible(arrows.belowRowID().has_value());
    m_up->raise();
    m_down->raise();
}

void BoardListPane::performScrollRequest()
{
    const std::optional<BoardScrollRequest> &request = state().boardScrollRequest();
    // The serial tells a new request from a repeated signal, so asking for the top twice scrolls
    // twice, but one request scrolls once.
    if (!request || request->serial == m_lastScrollSerial)
        return;
    m_lastScrollSerial = request->serial;
    m_list->scroll(request->target == BoardScrollRequest::Target::top ? BoardListScrollTarget::top()
                                                                      : BoardListScrollTarget::bottom());
}

void BoardListPane::landFind(const QString &anchor)
{
    if (!m_coordinator)
        return;
    // The block lines come from the shown board, held or live, so they match the rows on screen.
    // With no board the list is empty and the coordinator is still told of the landing.
    QList<qint64> blockLines;
    if (const std::optional<BoardView> board = shownBoard()) {
        for (const BoardBlock &block : board->blocks)
            blockLines.append(block.line);
    }
    m_coordinator->landFind(anchor, blockLines);
}

void BoardListPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeArrows();
    // The cover depends on the list's place and is capped by its height, so a resize can change it
    // even when the errors stay put.
    keepClearOfErrors();
}

} // namespace halvery

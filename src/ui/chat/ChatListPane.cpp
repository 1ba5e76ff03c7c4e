#include "ui/chat/ChatListPane.h"

#include "store/images/ChatImageCache.h"
#include "ui/chat/rows/ChatImageSheet.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>

#include <algorithm>

#include "store/app/AppStore.h"
#include "store/session/ChatMemos.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/FindBarState.h"
#include "ui/chat/ChatColumn.h"
#include "ui/chat/TurnCostCaption.h"
#include "ui/chat/list/ChatFoldAllSignal.h"
#include "ui/chat/list/ChatListCoordinator.h"
#include "ui/chat/list/ChatListEntries.h"
#include "ui/chat/list/ChatListModel.h"
#include "ui/chat/list/ChatListView.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/rows/ChatRowReveal.h"
#include "ui/chat/rows/ReplyActionRow.h"
#include "ui/chat/rows/WorkingStatus.h"
#include "ui/find/FindScrollTarget.h"
#include "ui/keys/VimScrollTarget.h"
#include "ui/kit/ButtonHelp.h"
#include "ui/kit/FocusReturn.h"
#include "ui/kit/SmallViews.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {
constexpr int kButtonBottom = 8;
// Room left between the last line of the chat and a button floating under it.
constexpr int kButtonGap = 6;

bool isWorking(const SessionState &st)
{
    return st.info() && st.info()->status == SessionStatus::working;
}

bool showsTurnCost(const SessionState &st)
{
    const AppPreferences &prefs = *st.preferences();
    return prefs.defaults().boolValue(QStringLiteral("showTurnCost"), true) && prefs.nerdMode();
}

QString labelStyle(SystemColor color, bool isDark)
{
    return QStringLiteral("color: %1; background: transparent;")
        .arg(AppPalette::system(color, isDark).name(QColor::HexArgb));
}
} // namespace

ChatListPane::ChatListPane(
    AppStore &store, ShellState &shell, QString sessionID, ChatColumnSpanSink onSpan, QWidget *parent, Clock &clock)
    : QWidget(parent)
    , m_store(store)
    , m_shell(shell)
    , m_id(std::move(sessionID))
    , m_onSpan(std::move(onSpan))
    , m_clock(clock)
{
    setObjectName(QStringLiteral("chat.listPane"));
    installHooks();
    // The session's chat memos stay while a pane shows it.
    ChatMemos::addView(state(), this);
    m_coordinator = new ChatListCoordinator(m_id, &clock, this);
    // The Vim and navigation keys scroll the chat through the window's requests.
    VimScroller scroller;
    scroller.reading = [this] {
        const Reading r = reading();
        return VimScroller::Reading { r.offset, r.viewportHeight, r.contentHeight };
    };
    scroller.scroll = [this](const ChatListScrollTarget &target) { perform(target); };
    new VimScrollTarget(
        m_shell, FindPane::chat, m_id, std::move(scroller), [this] { return jumpToTop(); }, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_savedCopy = new QWidget(this);
    m_savedCopy->setObjectName(QStringLiteral("chat.savedCopy"));
    m_savedCopy->setAutoFillBackground(true);
    auto *savedLayout = new QHBoxLayout(m_savedCopy);
    savedLayout->setContentsMargins(6, 4, 6, 4);
    m_savedCopyLabel = new QLabel(m_savedCopy);
    m_savedCopyLabel->setAlignment(Qt::AlignCenter);
    savedLayout->addWidget(m_savedCopyLabel);
    m_savedCopy->hide();
    layout->addWidget(m_savedCopy);

    m_list = new ChatListView(m_id, m_coordinator, this, clock);
    layout->addWidget(m_list, 1);

    // The session's opened chat image shows in a sheet over the window.
    new ChatImageSheetPresenter(state(), &m_store.imageCache(), this);
    // Thumbnails are sized from their images: an image that arrives (or fails) lays the rows
    // out again, once per turn of the event loop however many arrive.
    const auto imagesChanged = [this] {
        if (std::exchange(m_imagesChangePending, true))
            return;
        QPointer<ChatListPane> self(this);
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            self->m_imagesChangePending = false;
            ++self->m_imageRevision;
            self->applyEnvironment();
        });
    };
    connect(&m_store.imageCache(), &ChatImageCache::revisionChanged, this, imagesChanged);
    connect(&m_store.imageCache(), &ChatImageCache::failedIDsChanged, this, imagesChanged);

    m_empty = new QWidget(this);
    m_empty->setObjectName(QStringLiteral("chat.empty"));
    m_empty->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setAlignment(Qt::AlignCenter);
    m_emptyTitle = new QLabel(m_empty);
    m_emptyTitle->setAlignment(Qt::AlignCenter);
    m_emptyDetail = new QLabel(m_empty);
    m_emptyDetail->setAlignment(Qt::AlignCenter);
    m_emptyDetail->setWordWrap(true);
    emptyLayout->addWidget(m_emptyTitle);
    emptyLayout->addWidget(m_emptyDetail);
    m_empty->hide();

    m_newMessages = new QPushButton(QStringLiteral("New messages"), this);
    m_newMessages->setObjectName(QStringLiteral("chat.newMessages"));
    m_newMessages->setCursor(Qt::PointingHandCursor);
    hoverHelp(m_newMessages, ButtonHelp::newMessages);
    m_newMessages->hide();
    connect(m_newMessages, &QPushButton::clicked, this, &ChatListPane::pressNewMessages);

    m_jumpToBottom = new JumpArrowButton(JumpArrowButton::Direction::down,
        ButtonHelpText::help(ButtonHelp::jumpToLatest), QStringLiteral("Jump to bottom"), this);
    m_jumpToBottom->setObjectName(QStringLiteral("chat.jumpToBottom"));
    m_jumpToBottom->hide();
    connect(m_jumpToBottom, &QAbstractButton::clicked, this, [this] { m_coordinator->jumpToBottom(); });
    const auto toComposer = [this] { state().incrementEditorFocusRequest(); };
    m_newMessagesFocus = new FocusReturn(m_newMessages, toComposer);
    m_jumpToBottomFocus = new FocusReturn(m_jumpToBottom, toComposer);

    connect(m_coordinator, &ChatListCoordinator::showsNewMessagesChanged, this, &ChatListPane::updateOverlays);
    connect(m_coordinator, &ChatListCoordinator::showsJumpToBottomChanged, this, &ChatListPane::updateOverlays);
    connect(m_coordinator, &ChatListCoordinator::isPinnedChanged, this, &ChatListPane::watch);
    QPointer<ChatListPane> guard(this);
    AppStore *storePtr = &m_store;
    m_coordinator->onReachedTop = [guard, storePtr] {
        if (guard)
            loadEarlierPage(*storePtr, guard->m_id);
    };

    SessionState &st = state();
    connect(&st, &SessionState::changed, this, [this](SessionState::Field field) {
        using F = SessionState::Field;
        switch (field) {
        case F::earlierRows:
            scheduleRefresh();
            resolvePendingTop();
            break;
        case F::chat:
        case F::info:
        case F::turnOpen:
        case F::expandedChatItemIDs:
        case F::fullResultItemIDs:
        case F::foldRevision:
        case F::sentPromptCount:
        case F::earlierRequest:
        case F::isTopPending:
        case F::newChatDividerItemID:
            scheduleRefresh();
            break;
        case F::cachedAt:
        case F::isLoaded:
            updateOverlays();
            break;
        default:
            break;
        }
    });
    connect(&m_store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::connection || field == AppStore::Field::isReadOnly)
            scheduleRefresh();
    });
    connect(&ChatFoldAllSignal::shared(), &ChatFoldAllSignal::sequenceChanged, this, [this] {
        if (ChatFoldAllSignal::shared().state() == &state())
            m_coordinator->foldAllStarted();
    });
    connect(&ChatRowReveal::shared(), &ChatRowReveal::sequenceChanged, this, [this] {
        const ChatRowReveal &reveal = ChatRowReveal::shared();
        if (reveal.sessionID() == m_id && reveal.rowID())
            revealRow(*reveal.rowID());
    });
    connect(&LookNotifier::instance(), &LookNotifier::changed, this, &ChatListPane::applyEnvironment);
    connect(&m_shell.find(), &FindBarState::changed, this, &ChatListPane::applyEnvironment);

    applyEnvironment();
    refresh();
    resolvePendingTop();
    // Find landings in this chat, also one made while this pane was hidden.
    new FindScrollTarget(
        m_shell, FindPane::chat, m_id,
        [this](const QString &anchor, const std::optional<QString> &row) { scrollToFind(anchor, row); }, this);
}

void ChatListPane::installHooks()
{
    // The session states group, carry and open rows through the chat list's rules and
    // know what a working session does; the app installs these at start-up already.
    static const bool installed = [] {
        ChatListModel::install();
        WorkingStatus::installHook();
        ReplyActionRow::loadSymbols();
        return true;
    }();
    Q_UNUSED(installed);
}

ChatListPane::~ChatListPane()
{
    m_list->detach();
}

SessionState &ChatListPane::state() const
{
    return m_store.state(m_id);
}

void ChatListPane::applyEnvironment()
{
    const AppLook &look = AppLook::current();
    ChatCellEnvironment env;
    env.store = &m_store;
    env.shell = &m_shell;
    env.typography = look.typography();
    env.animationsEnabled = look.animationsEnabled();
    env.accent = look.accent();
    env.isDark = look.isDark();
    env.singlePaneLayout = m_shell.shownPaneMode() != PaneMode::both;
    env.imageRevision = m_imageRevision;
    const FindBarState &find = m_shell.find();
    if (find.isShown() && find.paneInUse() == FindPane::chat) {
        env.findHighlight.query = find.query();
        env.findHighlight.current = find.current();
    }
    QPointer<ChatListPane> guard(this);
    AppStore *storePtr = &m_store;
    env.onShowEarlier = [guard, storePtr] {
        if (guard)
            loadEarlierPage(*storePtr, guard->m_id);
    };
    m_list->configure(env, 0);
    // Setting a style sheet polishes the widget again even when the sheet is the same, and
    // this runs whenever an image of the chat arrives.
    const auto restyle = [](QWidget *widget, const QString &sheet) {
        if (widget->styleSheet() != sheet)
            widget->setStyleSheet(sheet);
    };
    restyle(m_savedCopy,
        QStringLiteral("background: %1;").arg(AppPalette::system(SystemColor::controlBackground, env.isDark).name()));
    m_savedCopyLabel->setFont(look.font(TextStyle::caption));
    restyle(m_savedCopyLabel, labelStyle(SystemColor::secondaryLabel, env.isDark));
    m_emptyTitle->setFont(look.font(TextStyle::title3, FontWeight::semibold));
    restyle(m_emptyTitle, labelStyle(SystemColor::secondaryLabel, env.isDark));
    m_emptyDetail->setFont(look.font(TextStyle::callout));
    restyle(m_emptyDetail, labelStyle(SystemColor::tertiaryLabel, env.isDark));
    reportSpan();
}

ChatListPane::ListInput ChatListPane::makeInput() const
{
    SessionState &st = state();
    // The grouping follows "splitToolRunsByAPICall" through the session's rows.
    const QList<ChatRowModel> &rows = st.chatRows();
    const quint64 generation = st.chatRowsGeneration();
    ListInput input;
    input.dividerRowID = ChatListEntries::dividerRowID(st.newChatDividerItemID(), st.chat(), rows);
    std::optional<ShowEarlierModel> earlier;
    if (st.earlierRows() >= 1) {
        ShowEarlierModel model;
        model.count = st.earlierRows();
        if (st.earlierRequest())
            model.action = ShowEarlierModel::Action::loading;
        else if (m_store.connection().isOnline() && !m_store.isReadOnly())
            model.action = ShowEarlierModel::Action::load;
        else
            model.action = ShowEarlierModel::Action::unavailable;
        earlier = model;
    }
    // The rows the grouping left as they were since the builder's last rows need no comparing.
    const qsizetype sameRows = m_builtGeneration ? st.chatRowsUnchangedSince(*m_builtGeneration) : 0;
    m_entryBuilder.update(rows, st.hasQueuedItems() ? ChatRows::queuedItems(st.chat()) : QList<ChatItem>(),
        input.dividerRowID, st.expandedChatItemIDs(), st.fullResultItemIDs(), isWorking(st), showsTurnCost(st),
        st.turnOpen(), m_store.isReadOnly(), earlier, sameRows);
    m_builtGeneration = generation;
    input.chatCount = st.chat().size();
    input.foldRevision = st.foldRevision();
    input.sentPromptCount = st.sentPromptCount();
    input.earlierRows = st.earlierRows();
    input.isTopPending = st.isTopPending();
    return input;
}

void ChatListPane::scheduleRefresh()
{
    if (m_refreshScheduled)
        return;
    m_refreshScheduled = true;
    QPointer<ChatListPane> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard] {
            if (guard && guard->m_refreshScheduled)
                guard->refreshInSteps();
        },
        Qt::QueuedConnection);
}

void ChatListPane::refresh()
{
    m_refreshScheduled = false;
    if (takeInput(makeInput()))
        m_handOnPending = true;
    handOn();
}

bool ChatListPane::takeInput(ListInput input)
{
    // One walk over the entries both share, from the first one the builds since the last
    // take may have changed; only the rest is compared.
    const QList<ChatListEntry> &built = m_entryBuilder.entries();
    const qsizetype kept = std::min(m_sharedWithBuilt, m_entryBuilder.takeKeptEntries());
    const qsizetype shared = ChatListEntry::sharedPrefix(m_entries, built, kept);
    const bool entriesChanged = m_entries.size() != built.size()
        || !std::equal(m_entries.cbegin() + shared, m_entries.cend(), built.cbegin() + shared);
    m_sharedWithBuilt = entriesChanged ? built.size() : shared;
    if (entriesChanged)
        ChatListEntry::assign(m_entries, built, shared);
    else if (m_input == input)
        return false;
    m_input = std::move(input);
    return true;
}

void ChatListPane::refreshInSteps()
{
    m_refreshScheduled = false;
    // A page of earlier rows or a whole new chat: grouping its rows, building
    // their entries and laying them out would not fit in one frame together,
    // so each takes a turn of the event loop. The list keeps showing the last
    // input it took until then.
    const bool grouped = std::exchange(m_rowsGrouped, false);
    if (!grouped) {
        const qsizetype shown = m_input ? m_input->chatCount : 0;
        if (qAbs(state().chat().size() - shown) >= kRowsPerStep) {
            (void)state().chatRows();
            m_rowsGrouped = true;
            m_entriesAhead = 0;
            m_entriesToPrepare = {};
            m_preparingTurns = 0;
            nextTurn(&ChatListPane::refreshInSteps);
            return;
        }
    } else {
        // The entries are built a slice of leading rows a turn: each slice is the
        // builder's build of the rows so far, which shares every entry the slices
        // before it built, and is never handed on. An update arriving between
        // slices is just part of the rows the next slice sees.
        SessionState &st = state();
        const QList<ChatRowModel> &rows = st.chatRows();
        const qsizetype built = m_entriesAhead;
        if (m_entriesToPrepare.isEmpty() && built < rows.size()) {
            m_entriesAhead += kEntriesPerTurn;
            takeRowsAhead(rows);
            m_builtGeneration.reset(); // the builder's rows are a slice of its own
            const QList<ChatListEntry> entries
                = m_entryBuilder.build(m_rowsAhead, {}, std::nullopt, st.expandedChatItemIDs(), st.fullResultItemIDs(),
                    isWorking(st), showsTurnCost(st), st.turnOpen(), m_store.isReadOnly(), std::nullopt);
            m_entriesToPrepare = entries.mid(std::min(built, entries.size()));
        }
        if (!m_entriesToPrepare.isEmpty()) {
            prepareEntriesAhead(rows.size());
            m_rowsGrouped = true;
            nextTurn(&ChatListPane::refreshInSteps);
            return;
        }
    }
    m_rowsAhead = {};
    m_entriesToPrepare = {};
    if (takeInput(makeInput()))
        m_handOnPending = true;
    if (m_handOnPending && (grouped || m_entryBuilder.lastBuiltRows() >= kRowsPerStep)) {
        // The list's diff takes this turn, not the one that hands the entries on.
        m_coordinator->prepareDiff(m_entries);
        nextTurn(&ChatListPane::handOn);
        return;
    }
    handOn();
}

void ChatListPane::takeRowsAhead(const QList<ChatRowModel> &rows)
{
    // Copies of one row share their id and items.
    const auto shares = [](const ChatRowModel &a, const ChatRowModel &b) {
        return a.kind == b.kind && a.id.constData() == b.id.constData() && a.id.size() == b.id.size()
            && a.items.constData() == b.items.constData() && a.items.size() == b.items.size()
            && a.children.constData() == b.children.constData() && a.children.size() == b.children.size();
    };
    const qsizetype to = std::min(m_entriesAhead, rows.size());
    qsizetype kept = 0;
    while (kept < m_rowsAhead.size() && kept < to && shares(m_rowsAhead.at(kept), rows.at(kept)))
        ++kept;
    m_rowsAhead.remove(kept, m_rowsAhead.size() - kept);
    // Room for every row at once: one allocation, whose pages the turns fill.
    if (m_rowsAhead.capacity() < rows.size())
        m_rowsAhead.reserve(rows.size());
    for (qsizetype i = kept; i < to; ++i)
        m_rowsAhead.append(rows.at(i));
}

void ChatListPane::prepareEntriesAhead(qsizetype rows)
{
    // Their heights and index too, so the list's turn only looks them up. A
    // long reply or tool run costs far more to measure than a short row, so
    // the turn stops when its time is spent. The list and the coordinator
    // make room for all of them in different turns (a few milliseconds each
    // in a fresh process).
    QElapsedTimer spent;
    spent.start();
    qsizetype done = 0;
    while (done < m_entriesToPrepare.size() && (done == 0 || spent.elapsed() < kPrepareBudgetMs)) {
        const QList<ChatListEntry> group = m_entriesToPrepare.mid(done, kRowsPreparedAtOnce);
        m_list->prepareHeights(group, m_preparingTurns == 0 && done == 0 ? rows : 0);
        m_coordinator->prepareRows(group, m_preparingTurns == 1 && done == 0 ? rows : 0);
        done += group.size();
    }
    m_entriesToPrepare.remove(0, done);
    ++m_preparingTurns;
}

void ChatListPane::nextTurn(void (ChatListPane::*step)())
{
    QPointer<ChatListPane> guard(this);
    QMetaObject::invokeMethod(
        this,
        [guard, step] {
            if (guard)
                (guard->*step)();
        },
        Qt::QueuedConnection);
}

void ChatListPane::handOn()
{
    if (std::exchange(m_handOnPending, false)) {
        m_coordinator->update(m_entries, m_input->chatCount, m_input->foldRevision, m_input->sentPromptCount,
            m_input->earlierRows, m_input->isTopPending);
    }
    watch();
    updateOverlays();
    // The input just handed on is current (any change since would have
    // scheduled a refresh, which the pending top then waits for).
    if (std::exchange(m_topAfterRefresh, false))
        settlePendingTop(false);
}

void ChatListPane::watch()
{
    state().setIsChatWatching(m_isOnScreen && m_coordinator->isPinned());
}

void ChatListPane::updateOverlays()
{
    SessionState &st = state();
    const bool isEmpty = st.chat().isEmpty();
    if (isEmpty) {
        if (st.isLoaded()) {
            m_emptyTitle->setText(QStringLiteral("No messages yet"));
            m_emptyDetail->setText(QStringLiteral("Your messages and the session's replies show up here."));
            m_emptyDetail->show();
        } else {
            m_emptyTitle->setText(QStringLiteral("Loading…"));
            m_emptyDetail->hide();
        }
    }
    m_empty->setVisible(isEmpty);
    if (st.cachedAt()) {
        m_savedCopyLabel->setText(SavedCopyCaption::text(*st.cachedAt() / 1000.0));
        m_savedCopy->show();
    } else {
        m_savedCopy->hide();
    }
    if (m_coordinator->showsNewMessages())
        m_newMessages->show();
    else
        m_newMessagesFocus->hide();
    if (!m_coordinator->showsNewMessages() && m_coordinator->showsJumpToBottom())
        m_jumpToBottom->show();
    else
        m_jumpToBottomFocus->hide();
    placeOverlays();
}

void ChatListPane::placeOverlays()
{
    const QRect listRect = m_list->QWidget::geometry();
    m_empty->setGeometry(listRect);
    m_empty->raise();
    m_newMessages->adjustSize();
    const QSize size = m_newMessages->sizeHint();
    // The end of the chat scrolls to above the buttons, and no row is drawn under them.
    m_list->setBottomReserve(kButtonBottom + std::max(size.height(), JumpArrowButton::kSize) + kButtonGap);
    m_newMessages->setGeometry(listRect.center().x() - size.width() / 2,
        listRect.bottom() - kButtonBottom - size.height(), size.width(), size.height());
    m_newMessages->raise();
    m_jumpToBottom->setGeometry(listRect.center().x() - JumpArrowButton::kSize / 2,
        listRect.bottom() - kButtonBottom - JumpArrowButton::kSize, JumpArrowButton::kSize, JumpArrowButton::kSize);
    m_jumpToBottom->raise();
}

void ChatListPane::pressNewMessages()
{
    const std::optional<qsizetype> divider = m_coordinator->dividerIndex();
    const std::optional<qsizetype> first = m_coordinator->firstVisibleEntryIndex();
    // A divider the reader already sees is reached: on to the end, as the
    // jump-to-bottom arrow goes (the list may not scroll it any higher).
    if (!divider || !first || *first >= *divider || m_coordinator->isDividerInView())
        m_coordinator->jumpToBottom();
    else
        m_coordinator->jumpToDivider(*divider);
}

void ChatListPane::revealRow(const QString &rowID)
{
    ChatListPlatformList *list = m_coordinator->list();
    if (!list)
        return;
    const std::optional<ChatVisibleRow> frame = list->frame(rowID);
    const ChatScroll::Geometry g = list->geometry();
    if (frame && frame->maxY > g.visibleMinY && frame->minY < g.visibleMaxY)
        return;
    m_coordinator->perform(ChatListScrollTarget::row(rowID, ChatListScrollTarget::Position::center));
    std::optional<double> expected;
    if (const std::optional<ChatVisibleRow> after = list->frame(rowID))
        expected = after->maxY - after->minY;
    revealCheck(rowID, expected, kRevealChecks);
}

void ChatListPane::revealCheck(QString rowID, std::optional<double> expected, int remaining)
{
    if (remaining <= 0)
        return;
    QPointer<ChatListPane> guard(this);
    m_revealCheck = m_clock.schedule(kRevealIntervalMs, [guard, rowID, expected, remaining] {
        if (!guard)
            return;
        ChatListPlatformList *list = guard->m_coordinator->list();
        if (!list)
            return;
        const std::optional<ChatVisibleRow> frame = list->frame(rowID);
        if (!frame)
            return;
        if (!expected || frame->maxY - frame->minY != *expected) {
            const ChatScroll::Geometry g = list->geometry();
            if (frame->minY < g.visibleMinY || frame->maxY > g.visibleMaxY)
                guard->m_coordinator->perform(ChatListScrollTarget::row(rowID, ChatListScrollTarget::Position::center));
            return;
        }
        guard->revealCheck(rowID, expected, remaining - 1);
    });
}

bool ChatListPane::jumpToTop()
{
    if (m_store.jumpChatToTop(m_id))
        return true;
    refresh();
    m_coordinator->perform(ChatListScrollTarget::top());
    return false;
}

void ChatListPane::resolvePendingTop()
{
    settlePendingTop(true);
}

void ChatListPane::settlePendingTop(bool refreshFirst)
{
    SessionState &st = state();
    if (!st.isTopPending() || st.earlierRows() != 0)
        return;
    // The rows just loaded reach the list with the refresh in flight (the
    // store may still be applying them): the top is the top after it.
    if (m_refreshScheduled || m_rowsGrouped || m_handOnPending) {
        m_topAfterRefresh = true;
        return;
    }
    if (refreshFirst)
        refresh();
    m_coordinator->perform(ChatListScrollTarget::top());
    st.resolvePendingTop();
}

void ChatListPane::loadEarlierPage(AppStore &store, const QString &id)
{
    SessionState &st = store.state(id);
    if (st.earlierRows() > 0 && !st.earlierRequest() && store.connection().isOnline() && !store.isReadOnly())
        store.loadEarlier(id);
}

void ChatListPane::scrollToFind(const QString &anchor, const std::optional<QString> &firstItemID)
{
    if (firstItemID) {
        bool listed = false;
        for (const QString &value : m_coordinator->firstItemIDByRowID()) {
            if (value == *firstItemID) {
                listed = true;
                break;
            }
        }
        if (!listed) {
            m_coordinator->pendingFind = ChatListCoordinator::PendingFind { anchor, *firstItemID };
            return;
        }
    }
    m_coordinator->pendingFind.reset();
    m_coordinator->perform(ChatListScrollTarget::findAnchor(anchor));
}

ChatListPane::Reading ChatListPane::reading() const
{
    ChatListPlatformList *list = m_coordinator->list();
    if (!list)
        return {};
    const ChatScroll::Geometry g = list->geometry();
    return { g.visibleMinY, g.containerHeight, g.contentHeight };
}

void ChatListPane::perform(const ChatListScrollTarget &target)
{
    m_coordinator->perform(target);
}

void ChatListPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlays();
    reportSpan();
}

void ChatListPane::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    reportSpan();
}

void ChatListPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_isOnScreen = true;
    resolvePendingTop();
    watch();
    placeOverlays();
    reportSpan();
}

void ChatListPane::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_isOnScreen = false;
    watch();
}

void ChatListPane::reportSpan()
{
    if (!m_onSpan)
        return;
    // The span is measured in the session screen's coordinates.
    QWidget *screen = this;
    while (screen->parentWidget() && screen->objectName() != u"session.screen")
        screen = screen->parentWidget();
    const QPoint inScreen = m_list->mapTo(screen, QPoint(0, 0));
    const ChatColumn::Span span = ChatColumn::span(
        inScreen.x(), m_list->width(), m_list->mapToGlobal(QPoint(0, 0)).x(), AppLook::current().typography());
    if (m_span == span.span)
        return;
    m_span = span.span;
    m_onSpan(span.span);
}

} // namespace halvery

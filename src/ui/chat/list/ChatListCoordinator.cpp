/*
 * Decides where the chat list stands whenever its entries, heights or scroll position change. New
 * entries come in through update, which diffs them, hands them to the list and then picks a single
 * place to settle: the divider, a remembered place, the end or the row held so far. The list
 * reports back through geometryChanged, userScrolling and rowHeightsChanged, which hold that place
 * or take up a new one. m_scroll, m_anchor, m_foldAnchor, m_pendingRestore and m_awaitsDividerTop
 * are rival claims on the position, so a path that scrolls first drops the claims that could pull
 * the list away again.
 */
#include "ui/chat/list/ChatListCoordinator.h"

#include "net/Clock.h"
#include "ui/chat/list/ChatListDiff.h"
#include "ui/chat/list/ChatListPlatformList.h"
#include "ui/chat/list/ChatRows.h"
#include "ui/chat/list/ChatScrollMemory.h"

#include <QtCore/QMetaObject>

#include <cmath>

namespace halvery {

namespace {

// Ending this close to the end still counts as being at the end.
constexpr double kNearEnd = ChatScroll::kNearEnd;
// Differences up to this are left alone, so tiny corrections do not set off scroll after scroll.
constexpr double kSlack = ChatScroll::kSlack;
// Frames of the divider are asked for by this id, so it has to be the one the list knows the
// divider by.
const QString kDividerID = QStringLiteral("new-divider");
// The rest of such an anchor is an item id: "find-c:42" belongs to the item "42".
const QString kFindPrefix = QStringLiteral("find-c:");

} // namespace

ChatListCoordinator::ChatListCoordinator(QString sessionID, Clock *clock, QObject *parent)
    : QObject(parent)
    , m_sessionID(std::move(sessionID))
    , m_clock(clock)
{
}

ChatListCoordinator::~ChatListCoordinator() = default;

double ChatListCoordinator::nowMs() const
{
    // Monotonic time, so a change of the wall clock neither stretches nor cuts the fold hold
    // measured with it.
    return double((m_clock ? *m_clock : Clock::system()).monotonicMs());
}

ChatScroll::Geometry ChatListCoordinator::listGeometry() const
{
    // Without a list, the last reported geometry stands in.
    return m_list ? m_list->geometry() : m_lastGeometry;
}

void ChatListCoordinator::scrollList(const ChatListScrollTarget &target)
{
    if (m_list)
        m_list->scroll(target);
}

void ChatListCoordinator::pinToEnd()
{
    // Changes state only; the callers scroll to the bottom themselves. Forgetting the count also
    // takes back the notice of new messages.
    m_scroll.isPinned = true;
    m_scroll.isAwaitingBottom = true;
    m_scroll.countWhenUnpinned.reset();
    m_scroll.isUserScrolling = false;
}

void ChatListCoordinator::unpin()
{
    // A list already off the end keeps its first count. Left at 40 items and unpinned again at 45,
    // it still counts from 40, so the five new ones stay announced.
    if (!m_scroll.isPinned)
        return;
    m_scroll.isPinned = false;
    m_scroll.countWhenUnpinned = m_chatCount;
}

bool ChatListCoordinator::hasRowEntry(const QString &id) const
{
    // Only rows are indexed, so the divider's id answers false.
    return m_firstItemIDByRowID.contains(id);
}

// ---------------------------------------------------------------- updates

void ChatListCoordinator::prepareDiff(const QList<ChatListEntry> &entries)
{
    // Copies of both lists are kept with the diff, so their arrays stay alive and takePreparedDiff
    // can tell by address whether it still applies.
    m_preparedDiff = PreparedDiff { m_entries, entries, ChatListDiff::between(m_entries, entries) };
}

ChatListDiff ChatListCoordinator::takePreparedDiff(const QList<ChatListEntry> &entries, qsizetype shared)
{
    // A list changed since shares its array with the prepared copy no more.
    const auto same = [](const QList<ChatListEntry> &a, const QList<ChatListEntry> &b) {
        // No entry is compared. As the prepared copy holds on to its array, another list cannot
        // turn up at the same address by chance.
        return a.constData() == b.constData() && a.size() == b.size();
    };
    // Taken out whether it fits or not, so a diff is used once at most. This also lets go of the
    // shared copy of m_entries before update changes that list in place.
    if (const std::optional<PreparedDiff> prepared = std::exchange(m_preparedDiff, std::nullopt);
        prepared && same(prepared->from, m_entries) && same(prepared->to, entries))
        return prepared->diff;
    return ChatListDiff::between(m_entries, entries, shared);
}

// After the entries are applied the first matching case wins: a divider among the first rows
// listed, a remembered place, a new prompt (to the end), an unpinned list (its held row), and last
// a pinned list following the end.
void ChatListCoordinator::update(const QList<ChatListEntry> &entries, qint64 chatCount, qint64 foldRevision,
    std::optional<qint64> sentPromptCount, qint64 earlierRows, bool isTopPending)
{
    // Items an earlier page puts in front are not new messages: the count
    // taken when the list left the end grows with them.
    if (m_scroll.countWhenUnpinned && earlierRows < m_earlierRows && chatCount > m_chatCount)
        *m_scroll.countWhenUnpinned += std::min(chatCount - m_chatCount, m_earlierRows - earlierRows);
    // Stored only now, as the adjustment above needs the former values. Left at 100 items, with
    // earlier rows going from 50 to 20 and the count from 100 to 133, the mark grows by min(33,
    // 30) to 130, so three items count as new.
    m_chatCount = chatCount;
    m_foldRevision = foldRevision;
    // A changed number of earlier rows ends the wait, so reaching the top can ask for the next
    // page.
    if (earlierRows != m_earlierRows)
        m_awaitsEarlierPage = false;
    m_earlierRows = earlierRows;
    m_isTopPending = isTopPending;
    // Any change from a known count is a new prompt. With no former count, as on the first update,
    // there is nothing to compare and the list does not jump to the end.
    const bool noNewPrompt = !m_sentPromptCount || m_sentPromptCount == sentPromptCount;
    m_sentPromptCount = sentPromptCount;
    endFoldHoldIfExpired();

    // The entries both lists share (equal without comparing) are passed over by the diff.
    const qsizetype same = ChatListEntry::sharedPrefix(m_entries, entries);
    ChatListDiff diff = takePreparedDiff(entries, same);
    std::optional<ChatListAnchor> remembered;
    // Memory is read only until entries have been applied once. A place without an anchor leaves
    // `remembered` empty, and the later cases decide.
    if (!m_hasEntries) {
        if (const auto place = ChatScrollMemory::place(m_sessionID); place && place->anchor())
            remembered = *place->anchor();
        diff.reloadsAll = true;
    }
    const bool lacksRows
        = std::none_of(entries.cbegin(), entries.cend(), [](const ChatListEntry &e) { return e.isRow(); });

    // Runs on each way out of update. A find comes after a waiting top jump and so has the last
    // word; it stays pending over further updates until its item is listed. m_hasListedRows is set
    // only here, since the divider case has to see its former value.
    const auto finish = [&] {
        if (m_waitsToScrollTop && m_isTopPending && m_earlierRows == 0)
            scrollTopNow();
        if (pendingFind && m_listedFirstItemIDs.contains(pendingFind->firstItemID)) {
            const QString anchor = pendingFind->anchor;
            pendingFind.reset();
            perform(ChatListScrollTarget::findAnchor(anchor));
        }
        if (!lacksRows)
            m_hasListedRows = true;
        refreshButtons();
    };
    // The claims go before the scroll: a pending restore left in place would take over at the next
    // geometry report.
    const auto followEnd = [&] {
        m_pendingRestore.reset();
        m_anchor.reset();
        scrollList(ChatListScrollTarget::bottom());
    };

    // With nothing to apply, a new prompt still takes the list to the end.
    if (diff.isEmpty()) {
        if (noNewPrompt)
            return finish();
        pinToEnd();
        m_awaitsDividerTop = false;
        followEnd();
        return finish();
    }

    const bool wasPinned = m_scroll.isPinned;
    std::optional<ChatListAnchor> held;
    // Captured while the list still shows the old rows; after the apply their frames would be the
    // new ones. m_anchor stands in when no row is in view.
    if (m_hasEntries && !wasPinned) {
        held = captureAnchor();
        if (!held)
            held = m_anchor;
    }
    if (entries.size() != m_entries.size())
        m_awaitsEarlierPage = false;
    // The list is the coordinator's own and changes in place from the first entry
    // that differs, so a streamed change neither copies nor lets go of every entry.
    // Only a held row that may have left needs the whole list it was in.
    const QList<ChatListEntry> oldTail = m_entries.mid(same);
    const QList<ChatListEntry> old = wasPinned ? QList<ChatListEntry>() : m_entries;
    ChatListEntry::assign(m_entries, entries, same);
    m_hasEntries = true;
    // Needs the new m_entries, and has to be done before the list applies them, since reports made
    // during the apply may look rows up.
    updateRowIndex(oldTail, same);
    // The rows a top jump waited for: `finish` scrolls there.
    m_scrollsTopAfterApply = m_waitsToScrollTop && m_isTopPending && m_earlierRows == 0;
    applyEntries(m_entries, diff, !wasPinned);
    m_scrollsTopAfterApply = false;

    // Only the first update that brings rows jumps to the divider, and it goes before a remembered
    // place. Later updates leave the reader where they are.
    if (!lacksRows && !m_hasListedRows) {
        if (const auto divider = dividerIndex()) {
            jumpToDivider(*divider);
            return finish();
        }
    }
    if (remembered) {
        restore(*remembered);
        return finish();
    }
    if (!noNewPrompt) {
        pinToEnd();
        m_awaitsDividerTop = false;
        followEnd();
        return finish();
    }
    if (!wasPinned) {
        restoreHeldRow(held, old);
        return finish();
    }
    // Reloaded rows alone do not scroll here. If their heights change, rowHeightsChanged brings a
    // pinned list back to the end.
    const bool onlyReloads = !diff.reloadsAll && diff.inserted.isEmpty() && diff.removed.isEmpty();
    if (m_pendingRestore || m_scroll.isUserScrolling || onlyReloads)
        return finish();
    pinToEnd();
    m_awaitsDividerTop = false;
    followEnd();
    finish();
}

void ChatListCoordinator::applyEntries(
    const QList<ChatListEntry> &entries, const ChatListDiff &diff, bool holdsReadings)
{
    // While this is set, geometryChanged only records what it is told. Otherwise it could take
    // m_anchor from rows that have shifted but are not yet put back by restoreHeldRow.
    m_holdsReadings = holdsReadings;
    if (m_list)
        m_list->apply(entries, diff);
    m_holdsReadings = false;
}

void ChatListCoordinator::follow(ChatScroll::Scroll action)
{
    // No action leaves the held places alone; any other gives them up for the end, whether the
    // scroll happens now or later.
    if (action == ChatScroll::Scroll::none)
        return;
    m_awaitsDividerTop = false;
    m_pendingRestore.reset();
    m_anchor.reset();
    if (action == ChatScroll::Scroll::toBottom) {
        scrollList(ChatListScrollTarget::bottom());
        return;
    }
    // After the layout pass now running: a later turn of the event loop.
    QMetaObject::invokeMethod(
        this,
        [guard = QPointer<ChatListCoordinator>(this)] {
            if (guard)
                guard->scrollList(ChatListScrollTarget::bottom());
        },
        Qt::QueuedConnection);
}

// ---------------------------------------------------------------- scroll requests

bool ChatListCoordinator::perform(const ChatListScrollTarget &target)
{
    // A requested scroll overrules the holds. Left in place, a fold row, the divider or a pending
    // restore would pull the list back at the next report.
    m_foldAnchor.reset();
    m_foldAnchorExpiry.reset();
    m_awaitsDividerTop = false;
    m_pendingRestore.reset();
    m_scroll.holdsRowThroughFoldAll = false;

    if (const auto *offset = std::get_if<ChatListScrollTarget::Offset>(&target.value)) {
        const ChatScroll::Geometry g = listGeometry();
        const double maxOffset = std::max(0.0, g.contentHeight - g.containerHeight);
        m_scroll.isAwaitingBottom = false;
        m_scroll.followsEndThroughFoldAll = false;
        // An offset close enough to the largest one pins the list. With 2000 of content in a
        // container of 600 the largest is 1400, so asking for 1400 pins. Content shorter than the
        // container has 0 as its largest offset, so any offset from 0 up pins too.
        if (maxOffset - offset->y <= kNearEnd) {
            m_scroll.isPinned = true;
            m_scroll.countWhenUnpinned.reset();
        } else {
            unpin();
        }
        scrollList(target);
    } else if (std::holds_alternative<ChatListScrollTarget::Row>(target.value)
        || std::holds_alternative<ChatListScrollTarget::FindAnchor>(target.value)
        || std::holds_alternative<ChatListScrollTarget::Anchor>(target.value)) {
        m_scroll.isAwaitingBottom = false;
        m_scroll.followsEndThroughFoldAll = false;
        unpin();
        // Set before scrolling, so the requested place is the one held even if no capture follows.
        if (const auto *anchor = std::get_if<ChatListScrollTarget::Anchor>(&target.value))
            m_anchor = anchor->anchor;
        scrollList(target);
    } else if (std::holds_alternative<ChatListScrollTarget::Top>(target.value)) {
        // The real top is not listed yet. The request is noted, false tells the caller nothing
        // moved, and a later update scrolls once no earlier rows remain.
        if (m_isTopPending && m_earlierRows > 0) {
            m_waitsToScrollTop = true;
            return false;
        }
        scrollTopNow();
    } else {
        pinToEnd();
        m_anchor.reset();
        scrollList(ChatListScrollTarget::bottom());
    }
    refreshButtons();
    return true;
}

void ChatListCoordinator::scrollTopNow()
{
    // Also reached from update, perhaps long after perform was called, so it drops the divider
    // wait and the end-following itself.
    m_waitsToScrollTop = false;
    m_awaitsDividerTop = false;
    m_scroll.isAwaitingBottom = false;
    m_scroll.followsEndThroughFoldAll = false;
    unpin();
    m_anchor.reset();
    scrollList(ChatListScrollTarget::top());
}

void ChatListCoordinator::jumpToBottom()
{
    // Pinned before scrolling, so a report caused by the scroll is judged as one of a list at its
    // end and does not capture a row to hold.
    pinToEnd();
    m_awaitsDividerTop = false;
    m_pendingRestore.reset();
    m_anchor.reset();
    scrollList(ChatListScrollTarget::bottom());
    refreshButtons();
}

std::optional<qsizetype> ChatListCoordinator::dividerIndex() const
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (std::holds_alternative<ChatListEntry::NewDivider>(m_entries.at(i).value()))
            return i;
    }
    return std::nullopt;
}

std::optional<qsizetype> ChatListCoordinator::firstVisibleEntryIndex() const
{
    if (!m_list)
        return std::nullopt;
    const double visibleMinY = m_list->geometry().visibleMinY;
    const QList<ChatVisibleRow> rows = m_list->visibleRows();
    for (const ChatVisibleRow &row : rows) {
        if (!(row.maxY > visibleMinY))
            continue;
        for (qsizetype i = 0; i < m_entries.size(); ++i) {
            if (m_entries.at(i).id() == row.id)
                return i;
        }
        // Only the first row in view is looked up. If the entries lack it, there is no index,
        // rather than that of a row further down.
        return std::nullopt;
    }
    return std::nullopt;
}

bool ChatListCoordinator::isDividerInView() const
{
    if (!m_list || !dividerIndex())
        return false;
    const std::optional<ChatVisibleRow> frame = m_list->frame(kDividerID);
    const ChatScroll::Geometry g = m_list->geometry();
    // A divider that merely touches an edge of the visible area is not in view.
    return frame && frame->maxY > g.visibleMinY && frame->minY < g.visibleMaxY;
}

void ChatListCoordinator::jumpToDivider(qsizetype index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    m_scroll.isAwaitingBottom = false;
    m_scroll.followsEndThroughFoldAll = false;
    m_scroll.holdsRowThroughFoldAll = false;
    unpin();
    m_anchor.reset();
    // Heights that change later can move the divider away from the top, so rowHeightsChanged
    // checks again through settleDividerTop until it rests there.
    m_awaitsDividerTop = true;
    scrollList(ChatListScrollTarget::row(m_entries.at(index).id(), ChatListScrollTarget::Position::top));
    followIfDividerEndsTheChat();
    refreshButtons();
}

bool ChatListCoordinator::followIfDividerEndsTheChat()
{
    const std::optional<ChatVisibleRow> frame
        = m_list && dividerIndex() ? m_list->frame(kDividerID) : std::optional<ChatVisibleRow>();
    if (!frame)
        return false;
    const ChatScroll::Geometry g = m_list->geometry();
    // The largest offset the list can scroll to. With content of 1000 and a container of 600 it is
    // 400, so a divider at 700 cannot come to the top (kSlack aside). If the view is also near the
    // end, the list is pinned instead of holding a row.
    const double largest = std::max(0.0, g.contentHeight - g.containerHeight);
    if (!(frame->minY > largest + kSlack) || g.contentHeight - g.visibleMaxY > kNearEnd)
        return false;
    pinToEnd();
    m_awaitsDividerTop = false;
    m_pendingRestore.reset();
    m_anchor.reset();
    scrollList(ChatListScrollTarget::bottom());
    refreshButtons();
    return true;
}

void ChatListCoordinator::refreshButtons()
{
    // All three values are worked out before the first signal, and each is stored before its own.
    // A slot that calls back in therefore finds the flag up to date and does not set off the same
    // signal again.
    const bool pinned = m_scroll.isPinned;
    const bool newMessages = !pinned && m_scroll.countWhenUnpinned && *m_scroll.countWhenUnpinned < m_chatCount;
    // Stays false until a container height has been reported, as every chat would otherwise seem
    // to reach below the view.
    const bool jump = m_lastGeometry.containerHeight > 0
        && std::max(0.0, m_lastGeometry.contentHeight - m_lastGeometry.visibleMaxY) > kNearEnd;
    if (m_isPinned != pinned) {
        m_isPinned = pinned;
        Q_EMIT isPinnedChanged(pinned);
    }
    if (m_showsNewMessages != newMessages) {
        m_showsNewMessages = newMessages;
        Q_EMIT showsNewMessagesChanged(newMessages);
    }
    if (m_showsJumpToBottom != jump) {
        m_showsJumpToBottom = jump;
        Q_EMIT showsJumpToBottomChanged(jump);
    }
}

// ---------------------------------------------------------------- list reports

void ChatListCoordinator::geometryChanged(const ChatScroll::Geometry &g)
{
    if (m_holdsReadings) {
        m_lastGeometry = g;
        refreshButtons();
        return;
    }
    // The former report is kept for comparing, and the new one stored at once because
    // applyPendingRestore reads it.
    const ChatScroll::Geometry old = std::exchange(m_lastGeometry, g);
    endFoldHoldIfExpired();
    // A pending restore goes before everything else. Returning here also keeps rememberPlace from
    // writing a passing position over the place still to be restored.
    if (m_pendingRestore) {
        applyPendingRestore();
        refreshButtons();
        return;
    }
    const ChatScroll::Scroll action = m_scroll.geometryChanged(old, g, m_chatCount, m_foldRevision);
    if (old.contentHeight == g.contentHeight) {
        // Same content and same container means the list merely moved, so the row now at the top
        // becomes the held one. After a resize the former anchor is kept, as the rows may have
        // moved under the reader.
        if (old.containerHeight == g.containerHeight && old.containerWidth == g.containerWidth && !m_scroll.isPinned
            && !m_foldAnchor) {
            if (auto captured = captureAnchor())
                m_anchor = std::move(captured);
        }
    } else if (!restoreFoldRow()) {
        // Covers content that shrank so far that the old top no longer exists. With a container of
        // 600 and content going from 1500 to 1200, the largest offset is 600; a top of 900 is
        // lost, and the row in m_anchor is put back.
        const double largest = std::max(0.0, g.contentHeight - g.containerHeight);
        if (!m_scroll.isPinned && g.contentHeight < old.contentHeight && !m_scroll.isUserScrolling
            && old.visibleMinY > largest + kSlack)
            restoreHeldRow(std::nullopt, {});
    }
    follow(action);
    if (m_scroll.isUserScrolling && m_earlierRows > 0 && g.containerHeight > 0 && g.visibleMinY < g.containerHeight
        && !m_awaitsEarlierPage) {
        // Asked for when the user scrolls to within one container height of the top. The flag is
        // set before the call, since the callback may lead straight to an update that clears it.
        m_awaitsEarlierPage = true;
        if (onReachedTop)
            onReachedTop();
    }
    rememberPlace(g);
    refreshButtons();
}

void ChatListCoordinator::rememberPlace(const ChatScroll::Geometry &g)
{
    // The report that follows a restoring scroll is skipped, so the remembered place is not
    // replaced by what that scroll happened to show.
    if (m_isRestoring) {
        m_isRestoring = false;
        return;
    }
    if (!m_list || !(m_list->geometry().containerHeight > 0) || !(g.contentHeight > 0))
        return;
    // Off the end the row is remembered, at the end just that fact. A pinned list still short of
    // the end stores nothing, as it is on its way there.
    if (!m_scroll.isPinned) {
        auto anchor = captureAnchor();
        if (!anchor)
            anchor = m_anchor;
        if (anchor)
            ChatScrollMemory::remember(ChatScrollMemory::Place::row(*anchor), m_sessionID);
    } else if (g.contentHeight - g.visibleMaxY <= kNearEnd) {
        ChatScrollMemory::remember(ChatScrollMemory::Place::atEnd(), m_sessionID);
    }
}

void ChatListCoordinator::userScrolling(bool isScrolling)
{
    if (isScrolling) {
        // Only the start of a scroll allows another page request; repeated reports of the same
        // scroll do not.
        if (!m_scroll.isUserScrolling)
            m_awaitsEarlierPage = false;
        m_foldAnchor.reset();
        m_foldAnchorExpiry.reset();
        m_awaitsDividerTop = false;
        m_pendingRestore.reset();
        m_isRestoring = false;
        m_scroll.isUserScrolling = true;
        m_scroll.followsEndThroughFoldAll = false;
        m_scroll.isAwaitingBottom = false;
        m_scroll.holdsRowThroughFoldAll = false;
    } else {
        m_scroll.isUserScrolling = false;
        // Height changes during the scroll were left unsettled by rowHeightsChanged, so the place
        // is settled now.
        settleAfterChange(std::nullopt);
    }
    refreshButtons();
}

void ChatListCoordinator::rowHeightsChanged(const QStringList &rowIDs)
{
    if (!m_list)
        return;
    endFoldHoldIfExpired();
    std::optional<ChatListAnchor> held;
    // Taken before heightsChanged moves the rows, so it describes what the reader was looking at.
    if (!m_scroll.isPinned) {
        held = captureAnchor();
        if (!held)
            held = m_anchor;
    }
    m_list->heightsChanged(rowIDs);
    // While the user scrolls, nothing is corrected. If settleDividerTop has scrolled, going back
    // to the held row would undo it.
    if (m_scroll.isUserScrolling || settleDividerTop())
        return;
    settleAfterChange(held);
}

void ChatListCoordinator::listHeldItsPlace()
{
    // A pinned list holds its end and a fold hold its own row, so neither renews m_anchor. A
    // failed capture keeps the former one.
    if (!m_list || m_scroll.isPinned || m_foldAnchor)
        return;
    if (auto captured = captureAnchor())
        m_anchor = std::move(captured);
}

void ChatListCoordinator::settleAfterChange(const std::optional<ChatListAnchor> &held)
{
    // One hold acts, in this order: the fold row, the held row, the end. The last scrolls only if
    // the list ends more than kSlack below the view.
    if (m_foldAnchor) {
        restoreFoldRow();
    } else if (!m_scroll.isPinned) {
        restoreHeldRow(held, {});
    } else if (m_lastGeometry.contentHeight - m_lastGeometry.visibleMaxY > kSlack) {
        pinToEnd();
        m_awaitsDividerTop = false;
        m_pendingRestore.reset();
        m_anchor.reset();
        scrollList(ChatListScrollTarget::bottom());
    }
}

// ---------------------------------------------------------------- holding places

std::optional<ChatListAnchor> ChatListCoordinator::captureAnchor() const
{
    if (!m_list)
        return std::nullopt;
    return ChatListAnchor::capture(m_list->visibleRows(), m_list->geometry().visibleMinY,
        [this](const QString &rowID) { return callAnchorOffsets(rowID); });
}

ChatInnerOffsets ChatListCoordinator::callAnchorOffsets(const QString &rowID) const
{
    const auto index = m_runIndexByID.constFind(rowID);
    // The cast gives null both without a list and for a list that offers no inner anchors; either
    // way the row is held by its gap alone.
    const auto *inner = dynamic_cast<const ChatListInnerAnchors *>(m_list);
    if (index == m_runIndexByID.cend() || !inner)
        return {};
    // The stored position is used directly, so m_runIndexByID has to be kept in step with
    // m_entries.
    const ChatListEntry::Row *run = m_entries.at(index.value()).asRow();
    if (!run)
        return {};
    // Only the anchors of the run's own calls.
    const auto isCallAnchor = [run](const QString &anchor) {
        if (!anchor.startsWith(kFindPrefix))
            return false;
        const QStringView id = QStringView(anchor).mid(kFindPrefix.size());
        return std::any_of(
            run->model.items.cbegin(), run->model.items.cend(), [id](const ChatItem &item) { return item.id == id; });
    };
    ChatInnerOffsets offsets = inner->anchorOffsets(rowID);
    // Erasing returns the next entry, so the iterator moves on by itself only past those that are
    // kept.
    for (auto it = offsets.begin(); it != offsets.end();) {
        if (isCallAnchor(it.key()))
            ++it;
        else
            it = offsets.erase(it);
    }
    return offsets;
}

std::optional<ChatListAnchor> ChatListCoordinator::anchorToHold(
    const std::optional<ChatListAnchor> &candidate, const QList<ChatListEntry> &after) const
{
    if (!candidate)
        return std::nullopt;
    // A row still listed keeps its gap and inner anchor. `after` is the list as it was before the
    // change, needed only to find neighbours of a row that left.
    if (hasRowEntry(candidate->rowID))
        return candidate;
    const auto fresh = [](const QString &id) { return ChatListAnchor { id, 0, std::nullopt, 0 }; };
    if (after.isEmpty())
        return std::nullopt;
    qsizetype k = -1;
    for (qsizetype i = 0; i < after.size(); ++i) {
        if (after.at(i).id() == candidate->rowID) {
            k = i;
            break;
        }
    }
    if (k >= 0) {
        const auto survives = [&](qsizetype i) {
            const ChatListEntry::Row *row = after.at(i).asRow();
            return row && hasRowEntry(row->model.id);
        };
        // The nearest surviving row below is tried first, then the nearest above. If B is held in
        // A B C D and both B and C leave, D is taken; if D leaves too, A. The new row starts with
        // a gap of 0, so it lands at the visible top.
        for (qsizetype i = k + 1; i < after.size(); ++i) {
            if (survives(i))
                return fresh(after.at(i).id());
        }
        for (qsizetype i = k - 1; i >= 0; --i) {
            if (survives(i))
                return fresh(after.at(i).id());
        }
    }
    // The old list did not know the row, or none of its neighbours survived: hold the first row
    // there is.
    for (const ChatListEntry &entry : m_entries) {
        if (entry.isRow())
            return fresh(entry.id());
    }
    return std::nullopt;
}

void ChatListCoordinator::restoreHeldRow(
    const std::optional<ChatListAnchor> &fallback, const QList<ChatListEntry> &replacingRows)
{
    if (m_foldAnchor && restoreFoldRow())
        return;
    if (!m_list)
        return;
    // A place captured by the caller goes before m_anchor. Without a frame for the row nothing is
    // scrolled, and m_anchor stays as it was.
    const auto anchor = anchorToHold(fallback ? fallback : m_anchor, replacingRows);
    if (!anchor)
        return;
    const auto frame = m_list->frame(anchor->rowID);
    if (!frame)
        return;
    m_anchor = anchor;
    double y = frame->minY + anchor->gapFromVisibleTop;
    if (anchor->innerAnchor) {
        const ChatInnerOffsets offsets = callAnchorOffsets(anchor->rowID);
        // Makes up for growth inside the row above the reading spot. With the row now at 500, a
        // gap of 40 and the inner anchor moved from 20 to 50, the top goes to 570 instead of 540.
        // An inner anchor that is gone leaves the plain gap.
        if (const auto found = offsets.constFind(*anchor->innerAnchor); found != offsets.cend())
            y += found.value() - anchor->innerOffset;
    }
    y = std::max(0.0, y);
    if (std::abs(y - m_list->geometry().visibleMinY) > kSlack)
        m_list->scroll(ChatListScrollTarget::offset(y));
}

void ChatListCoordinator::prepareRows(const QList<ChatListEntry> &entries, qsizetype expected)
{
    // Gathers rows over several calls, ahead of the update that lists them. The entries are kept
    // too, since takePreparedRows recognises a prepared row by its shared data.
    PreparedRows &p = m_prepared;
    // Room for the whole change, reserved while little is in it: growing by
    // doubling would rehash thousands of rows in one of the later turns.
    if (p.firstItemIDByRowID.capacity() < expected) {
        p.entries.reserve(expected);
        p.firstItemIDByRowID.reserve(expected);
        p.listedFirstItemIDs.reserve(expected);
    }
    for (const ChatListEntry &entry : entries) {
        const ChatListEntry::Row *row = entry.asRow();
        if (!row)
            continue;
        p.entries.append(entry);
        const QString first = ChatRows::firstItemID(row->model);
        p.firstItemIDByRowID.insert(row->model.id, first);
        p.listedFirstItemIDs.insert(first);
    }
}

bool ChatListCoordinator::takePreparedRows(qsizetype from, qsizetype to)
{
    // Emptied whatever comes of it, so rows prepared for one change are not used for a later one.
    PreparedRows prepared = std::exchange(m_prepared, {});
    if (prepared.entries.isEmpty())
        return false;
    QList<bool> listed(prepared.entries.size(), false);
    QList<qsizetype> unprepared;
    qsizetype found = 0;
    qsizetype next = 0; // the prepared row expected next
    for (qsizetype i = from; i < to; ++i) {
        const ChatListEntry &entry = m_entries.at(i);
        if (!entry.isRow())
            continue;
        // Both sides are walked in order. A prepared row that is no longer listed stops the
        // matching, so the rows after it count as unprepared.
        const ChatListEntry *expected = next < prepared.entries.size() ? &prepared.entries.at(next) : nullptr;
        if (expected && entry.isSharedWith(*expected)) {
            listed[next++] = true;
            ++found;
            continue;
        }
        // A row built again since it was prepared takes its place; any other joins.
        if (expected && entry.id() == expected->id())
            ++next;
        unprepared << i;
    }
    // Mostly prepared, or building afresh is as cheap.
    if (found < 2 * unprepared.size())
        return false;
    // Prepared rows that are not listed after all (rebuilt or gone) leave;
    // the rows not prepared and those kept on either side join.
    for (qsizetype k = 0; k < listed.size(); ++k) {
        if (listed.at(k))
            continue;
        const ChatRowModel &model = prepared.entries.at(k).asRow()->model;
        prepared.firstItemIDByRowID.remove(model.id);
        prepared.listedFirstItemIDs.remove(ChatRows::firstItemID(model));
    }
    // Joining comes after the removals: a row built again has the id of its prepared version, and
    // in the other order it would be taken out once more.
    const auto join = [&](qsizetype i) {
        const ChatListEntry::Row *row = m_entries.at(i).asRow();
        if (!row)
            return;
        const QString first = ChatRows::firstItemID(row->model);
        prepared.firstItemIDByRowID.insert(row->model.id, first);
        prepared.listedFirstItemIDs.insert(first);
    };
    for (const qsizetype i : std::as_const(unprepared))
        join(i);
    for (qsizetype i = 0; i < from; ++i)
        join(i);
    for (qsizetype i = to; i < m_entries.size(); ++i)
        join(i);
    m_firstItemIDByRowID = std::move(prepared.firstItemIDByRowID);
    m_listedFirstItemIDs = std::move(prepared.listedFirstItemIDs);
    // Positions are known only now that the whole list is in place, so runs are indexed here and
    // not in prepareRows.
    m_runIndexByID.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        const ChatListEntry::Row *row = m_entries.at(i).asRow();
        if (row && row->model.kind == ChatRowModel::Kind::toolRun)
            m_runIndexByID.insert(row->model.id, i);
    }
    return true;
}

void ChatListCoordinator::updateRowIndex(const QList<ChatListEntry> &oldTail, qsizetype from)
{
    // Entries both arrays start with keep their places: only the rest is
    // taken out and put back. So do those both end with (the rows an earlier
    // page goes in front of): their tool runs only move by the page's size.
    // The old array is the new one's first `from` entries and `oldTail`.
    const qsizetype oldSize = from + oldTail.size();
    // Only valid from `from` on; the entries before that are not in oldTail.
    const auto oldAt = [&](qsizetype i) -> const ChatListEntry & { return oldTail.at(i - from); };
    const qsizetype common = std::min(oldSize, m_entries.size());
    qsizetype same = from;
    while (same < common && oldAt(same) == m_entries.at(same))
        ++same;
    qsizetype sameEnd = 0;
    // The bound keeps an entry already counted at the front from being counted at the end as well.
    while (sameEnd < common - same && oldAt(oldSize - 1 - sameEnd) == m_entries.at(m_entries.size() - 1 - sameEnd))
        ++sameEnd;
    // With 5 old and 8 new entries, 2 alike in front and 3 at the end, entry 2 is where the old
    // middle ends and 5 where the new one does, so the common end moves by 3.
    const qsizetype oldEnd = oldSize - sameEnd;
    const qsizetype newEnd = m_entries.size() - sameEnd;
    if (takePreparedRows(same, newEnd))
        return;
    // Old rows go out before new ones come in, because a changed row usually keeps its id and
    // would otherwise be removed right after being added.
    for (qsizetype i = same; i < oldEnd; ++i) {
        const ChatListEntry::Row *row = oldAt(i).asRow();
        if (!row)
            continue;
        m_listedFirstItemIDs.remove(ChatRows::firstItemID(row->model));
        m_firstItemIDByRowID.remove(row->model.id);
        m_runIndexByID.remove(row->model.id);
    }
    // Done between removal and insertion: the positions from oldEnd on then belong to the common
    // end alone. New runs put in earlier could be moved by mistake.
    if (const qsizetype moved = newEnd - oldEnd; moved != 0 && sameEnd > 0) {
        if (sameEnd < m_runIndexByID.size()) {
            // A short common end (the working row after a streamed change): only the runs
            // indexed there move, found by their entries instead of visiting every run.
            for (qsizetype i = oldEnd; i < oldSize; ++i) {
                const ChatListEntry::Row *row = oldAt(i).asRow();
                if (!row || row->model.kind != ChatRowModel::Kind::toolRun)
                    continue;
                // Moves a run only if the index points at this very entry, so an id met twice is
                // not shifted for the wrong one.
                if (const auto it = m_runIndexByID.find(row->model.id); it != m_runIndexByID.end() && it.value() == i)
                    it.value() += moved;
            }
        } else {
            for (auto it = m_runIndexByID.begin(); it != m_runIndexByID.end(); ++it) {
                if (it.value() >= oldEnd)
                    it.value() += moved;
            }
        }
    }
    // A page of thousands of rows: room for all of them at once, not a rehash per doubling.
    if (newEnd - same > m_firstItemIDByRowID.size()) {
        m_firstItemIDByRowID.reserve(m_entries.size());
        m_listedFirstItemIDs.reserve(m_entries.size());
    }
    for (qsizetype i = same; i < newEnd; ++i) {
        const ChatListEntry::Row *row = m_entries.at(i).asRow();
        if (!row)
            continue;
        const QString first = ChatRows::firstItemID(row->model);
        m_firstItemIDByRowID.insert(row->model.id, first);
        m_listedFirstItemIDs.insert(first);
        if (row->model.kind == ChatRowModel::Kind::toolRun)
            m_runIndexByID.insert(row->model.id, i);
    }
}

// ---------------------------------------------------------------- fold-all holds

void ChatListCoordinator::foldAllStarted()
{
    // A list at its end keeps following it through the fold. Otherwise the row at the bottom edge
    // is held, as rows above it are about to change height.
    if (m_scroll.isPinned && !m_scroll.isUserScrolling) {
        m_foldAnchor.reset();
        m_foldAnchorExpiry.reset();
        m_scroll.followsEndThroughFoldAll = true;
        m_scroll.holdsRowThroughFoldAll = false;
        return;
    }
    m_scroll.followsEndThroughFoldAll = false;
    m_scroll.holdsRowThroughFoldAll = true;
    const double visibleMaxY = listGeometry().visibleMaxY;
    m_foldAnchor = ChatRowAnchor::bottomRow(rowFrames(), visibleMaxY, toolRowIDs());
    // Height changes of one fold may come in several reports, so the hold lasts for a while
    // instead of ending with the first.
    m_foldAnchorExpiry = nowMs() + double(kFoldHoldMs);
}

QHash<QString, ChatRowFrame> ChatListCoordinator::rowFrames() const
{
    QHash<QString, ChatRowFrame> frames;
    if (!m_list)
        return frames;
    // Covers only the rows in view, so a fold hold picks a row the reader can see.
    const QList<ChatVisibleRow> rows = m_list->visibleRows();
    for (const ChatVisibleRow &row : rows)
        frames.insert(row.id, ChatRowFrame { row.minY, row.maxY });
    return frames;
}

QSet<QString> ChatListCoordinator::toolRowIDs() const
{
    QSet<QString> ids;
    for (const ChatListEntry &entry : m_entries) {
        const ChatListEntry::Row *row = entry.asRow();
        if (!row)
            continue;
        const ChatRowModel &model = row->model;
        // Every kind but a plain item counts as a tool row; a plain item counts only if its first
        // item is a tool. One without items does not.
        if (model.kind != ChatRowModel::Kind::item
            || (!model.items.isEmpty() && model.items.first().kind == ChatItemKind::tool))
            ids.insert(model.id);
    }
    return ids;
}

void ChatListCoordinator::endFoldHoldIfExpired()
{
    // There is no timer: the hold runs out at the first call after its time, so code that depends
    // on it calls this first.
    if (!m_foldAnchorExpiry || nowMs() < *m_foldAnchorExpiry)
        return;
    m_foldAnchor.reset();
    m_foldAnchorExpiry.reset();
    m_scroll.holdsRowThroughFoldAll = false;
}

bool ChatListCoordinator::restoreFoldRow()
{
    endFoldHoldIfExpired();
    // True means the fold hold is in force, even if its row has no frame just now, so callers do
    // not restore another row instead.
    if (!m_foldAnchor || !m_list)
        return false;
    if (const auto frame = m_list->frame(m_foldAnchor->rowID)) {
        const ChatScroll::Geometry g = m_list->geometry();
        // Puts the row back at its old distance from the bottom edge. With a gap of 20, a
        // container of 300 and the row's end moved from 1000 to 400, the top goes to 120.
        const double y = std::max(0.0, m_foldAnchor->gapBelowRow + frame->maxY - g.containerHeight);
        if (std::abs(y - g.visibleMinY) > kSlack)
            m_list->scroll(ChatListScrollTarget::offset(y));
    }
    return true;
}

// ---------------------------------------------------------------- divider and restores

bool ChatListCoordinator::settleDividerTop()
{
    if (!m_awaitsDividerTop)
        return false;
    const auto divider = dividerIndex();
    const auto frame = m_list && divider ? m_list->frame(kDividerID) : std::nullopt;
    if (!frame) {
        m_awaitsDividerTop = false;
        return false;
    }
    const ChatScroll::Geometry g = m_list->geometry();
    // Capped at the largest offset, since a divider near the end cannot reach the top and would be
    // scrolled to again and again.
    const double target = std::min(frame->minY, std::max(0.0, g.contentHeight - g.containerHeight));
    if (std::abs(target - g.visibleMinY) > kSlack) {
        m_list->scroll(ChatListScrollTarget::row(kDividerID, ChatListScrollTarget::Position::top));
        // True tells rowHeightsChanged that the list was just scrolled. The wait goes on, and the
        // next height change checks once more.
        return true;
    }
    m_awaitsDividerTop = false;
    followIfDividerEndsTheChat();
    return false;
}

void ChatListCoordinator::restore(const ChatListAnchor &anchor)
{
    if (hasRowEntry(anchor.rowID)) {
        if (m_list && m_list->geometry().containerHeight > 0 && m_list->frame(anchor.rowID)) {
            m_pendingRestore.reset();
            // Set before the scroll, so the report it causes is already recognised by
            // rememberPlace.
            m_isRestoring = true;
            perform(ChatListScrollTarget::anchor(anchor));
        } else {
            // The row is listed but has no frame yet; each geometry report tries again through
            // applyPendingRestore.
            m_pendingRestore = anchor;
        }
        return;
    }
    // The remembered row is gone, so the chat opens at its end.
    m_pendingRestore.reset();
    m_isRestoring = false;
    pinToEnd();
    m_awaitsDividerTop = false;
    m_anchor.reset();
    scrollList(ChatListScrollTarget::bottom());
}

void ChatListCoordinator::applyPendingRestore()
{
    if (!(m_lastGeometry.containerHeight > 0) || !m_pendingRestore)
        return;
    // A copy, because restore empties m_pendingRestore and then still uses the anchor it was
    // given.
    const ChatListAnchor pending = *m_pendingRestore;
    // Waits only for a row that is still listed. One that has left goes on to restore, which falls
    // back to the end instead of waiting forever.
    if (hasRowEntry(pending.rowID) && !(m_list && m_list->frame(pending.rowID)))
        return; // not laid out yet
    restore(pending);
}

} // namespace halvery

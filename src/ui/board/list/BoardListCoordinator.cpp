/*
 * Turns each new entry array into the smallest change the attached list can show, while block rows
 * keep their ids and the reader keeps their place. update() gives ids by matching against the
 * shown rows, then apply() diffs and hands the result to the list, unless a user scroll is
 * running; the end of that scroll applies what waited. The reading place lives in the registry's
 * scroll memory: geometryChanged() writes it, and attaching or a first real layout reads it back.
 * A find stays pending until its row has a frame and, inside a block, an offset, so several
 * methods end by trying it again. Calls into the list can come back here or detach it, so m_list
 * is tested again after them.
 */
#include "ui/board/list/BoardListCoordinator.h"

#include "ui/board/list/BoardListPlatformList.h"
#include "ui/board/list/BoardRegistry.h"

#include <QtCore/QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace halvery {

namespace {

// In points: a correction of half a point or less is not worth a scroll, so rounding in row frames
// does not set off scroll after scroll.
constexpr double kSkippedMove = 0.5;
const QString kProgressRow = QStringLiteral("progress");
const QString kTodosRow = QStringLiteral("todos");
constexpr QLatin1StringView kProgressAnchor("find-b:progress");
constexpr QLatin1StringView kTodoAnchorPrefix("find-b:todo:");
constexpr QLatin1StringView kTldrAnchorPrefix("find-b:tldr:");
const QString kTldrRow = QStringLiteral("tldr");

QString defaultRowID(qint64 index)
{
    return QStringLiteral("block-%1").arg(index);
}

// Longest matching trusts contentHash() to agree wherever this answers true; blocks whose hashes
// differ are never compared by content there.
bool matches(const BoardListEntry *a, const BoardListEntry *b)
{
    return a->sameContent(*b);
}

} // namespace

QList<std::pair<qsizetype, qsizetype>> BoardBlockMatch::longestCommon(
    const QList<const BoardListEntry *> &old, const QList<const BoardListEntry *> &now)
{
    QList<std::pair<qsizetype, qsizetype>> pairs;
    // The blocks both lists start with pair first, as the walk below would pair them.
    qsizetype start = 0;
    while (start < old.size() && start < now.size() && matches(now.at(start), old.at(start))) {
        pairs.append({ start, start });
        ++start;
    }
    const qsizetype a = old.size() - start;
    const qsizetype b = now.size() - start;
    // One list is used up, so every possible pair is already found. This also covers an empty
    // `old` or `now`.
    if (a == 0 || b == 0)
        return pairs;
    // Hashes first: content is compared only where they agree.
    QList<size_t> oldHash(a);
    QList<size_t> nowHash(b);
    for (qsizetype i = 0; i < a; ++i)
        oldHash[i] = old.at(start + i)->contentHash();
    for (qsizetype j = 0; j < b; ++j)
        nowHash[j] = now.at(start + j)->contentHash();
    // `i` counts old blocks and `j` new ones, both from `start`. The hash test comes first as it
    // is cheap, and the content test settles two blocks that share a hash by chance.
    const auto same = [&](qsizetype i, qsizetype j) {
        return oldHash.at(i) == nowHash.at(j) && matches(old.at(start + i), now.at(start + j));
    };
    // A common end pairs in place too, as the walk would pair it, when none
    // of its blocks' content stands anywhere before it in either list: then
    // every cell before it counts the same end, and the walk through them
    // takes the same steps. One block edited in a long board leaves a table
    // of one cell.
    qsizetype end = 0;
    while (end < a && end < b && same(a - 1 - end, b - 1 - end))
        ++end;
    if (end > 0) {
        QSet<size_t> ending;
        ending.reserve(end);
        for (qsizetype t = 0; t < end; ++t)
            ending.insert(oldHash.at(a - 1 - t));
        const auto before = [&](const QList<size_t> &hashes, qsizetype count) {
            return std::any_of(hashes.cbegin(), hashes.cbegin() + count, [&](size_t h) { return ending.contains(h); });
        };
        // Trimming would change the answer here. With old [X, A] and new [A, Y, A], the walk pairs
        // the first new A with the old A, while a trimmed end would pair the last one. So the end
        // is given up and the full table decides.
        if (before(oldHash, a - end) || before(nowHash, b - end)) {
            end = 0;
        } else {
            // This goes one level deep: the middle lists differ at their first and last blocks, or
            // one is empty, so the inner call trims nothing more.
            const QList<std::pair<qsizetype, qsizetype>> middle
                = longestCommon(old.mid(start, a - end), now.mid(start, b - end));
            for (const auto &[u, k] : middle)
                pairs.append({ start + u, start + k });
            // Counting `t` down keeps the pairs ascending, after those of the middle.
            for (qsizetype t = end; t > 0; --t)
                pairs.append({ start + b - t, start + a - t });
            return pairs;
        }
    }
    const qsizetype row = b + 1;
    // cell(i, j) holds the length of the longest common subsequence of old blocks from `i` and new
    // blocks from `j`. The extra row and column stay 0 and stand for a used-up list, so the fill
    // needs no bounds tests.
    QList<qint32> table((a + 1) * row, 0);
    const auto cell = [&](qsizetype i, qsizetype j) -> qint32 & { return table[i * row + j]; };
    // Filled from the end, since a cell reads the ones below, to the right and diagonally after
    // it.
    for (qsizetype i = a - 1; i >= 0; --i) {
        for (qsizetype j = b - 1; j >= 0; --j)
            cell(i, j) = same(i, j) ? cell(i + 1, j + 1) + 1 : std::max(cell(i + 1, j), cell(i, j + 1));
    }
    qsizetype k = 0;
    qsizetype u = 0;
    while (u < b && k < a) {
        if (same(k, u)) {
            pairs.append({ start + u, start + k });
            ++u;
            ++k;
        } else if (cell(k + 1, u) < cell(k, u + 1)) {
            // The new block is skipped only when that keeps a strictly longer match. For old [A,
            // B] and new [B, A] both ways keep 1, so old A is skipped and B pairs with B.
            ++u;
        } else {
            ++k;
        }
    }
    return pairs;
}

QList<std::pair<qsizetype, qsizetype>> BoardBlockMatch::inOrder(
    const QList<const BoardListEntry *> &old, const QList<const BoardListEntry *> &now)
{
    // The blocks both lists start and end with pair first: an edit in a long
    // board hashes only the blocks between them.
    qsizetype start = 0;
    while (start < old.size() && start < now.size() && matches(now.at(start), old.at(start)))
        ++start;
    qsizetype endOld = old.size();
    qsizetype endNow = now.size();
    // Stopping at `start` keeps a block from pairing twice: with old [A] and new [A, A] the old A
    // is taken by the common start, and the second new A stays unpaired.
    while (endOld > start && endNow > start && matches(now.at(endNow - 1), old.at(endOld - 1))) {
        --endOld;
        --endNow;
    }
    QList<std::pair<qsizetype, qsizetype>> pairs;
    for (qsizetype i = 0; i < start; ++i)
        pairs.append({ i, i });
    // Positions of the old middle blocks by hash, ascending within each list, which lets the
    // cursors below move forward only.
    QHash<size_t, QList<qsizetype>> byHash;
    byHash.reserve(endOld - start);
    for (qsizetype k = start; k < endOld; ++k)
        byHash[old.at(k)->contentHash()].append(k);
    QHash<size_t, qsizetype> cursor;
    // One before the middle, so that its first old block can still be taken.
    qsizetype after = start - 1;
    for (qsizetype u = start; u < endNow && !byHash.isEmpty(); ++u) {
        const size_t hash = now.at(u)->contentHash();
        const auto found = byHash.constFind(hash);
        if (found == byHash.cend())
            continue;
        const QList<qsizetype> &candidates = found.value();
        qsizetype &next = cursor[hash];
        // Old blocks at or before the last pair are passed over to keep the pairs in order. That
        // can pair fewer than the table would: for old [A, B, C] and new [C, A, B], C takes old 2
        // and leaves nothing for A and B.
        while (next < candidates.size()
            && (candidates.at(next) <= after || !matches(old.at(candidates.at(next)), now.at(u))))
            ++next;
        if (next < candidates.size()) {
            after = candidates.at(next);
            pairs.append({ u, after });
            ++next;
        }
    }
    for (qsizetype t = 0; t < now.size() - endNow; ++t)
        pairs.append({ endNow + t, endOld + t });
    return pairs;
}

BoardListCoordinator::BoardListCoordinator(QString sessionID, BoardRegistry &registry, QObject *parent)
    : QObject(parent)
    , m_sessionID(std::move(sessionID))
    , m_registry(&registry)
{
    registry.add(this);
}

BoardListCoordinator::~BoardListCoordinator()
{
    // A hold must not outlive the scroll that opened it.
    if (m_holdsBoard && m_registry)
        m_registry->swipeHold().end(m_sessionID);
}

std::optional<QString> BoardListCoordinator::pendingFindRow() const
{
    return m_pendingFind ? std::optional(m_pendingFind->rowID) : std::nullopt;
}

// ------------------------------------------------------------ row ids

QList<BoardListEntry> BoardListCoordinator::assigningRowIDs(const QList<BoardListEntry> &entries)
{
    // Ids come from the rows on screen, not from m_entries, which may hold an update still waiting
    // for a scroll to end.
    QList<const BoardListEntry *> oldBlocks;
    // Read only: the shown entries share their data with the list's.
    for (const BoardListEntry &entry : std::as_const(m_shownEntries)) {
        if (entry.as<BoardListBlock>())
            oldBlocks.append(&entry);
    }
    QList<const BoardListEntry *> newBlocks;
    QList<qsizetype> positions;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).as<BoardListBlock>()) {
            newBlocks.append(&entries.at(i));
            positions.append(i);
        }
    }
    QList<std::pair<qsizetype, qsizetype>> pairs;
    if (!oldBlocks.isEmpty() && !newBlocks.isEmpty()) {
        // The product is taken in 64 bits. 1000 old by 1000 new blocks is exactly the limit and
        // still uses the table; one block more goes to the linear pairing.
        const bool small = qint64(oldBlocks.size()) * qint64(newBlocks.size()) <= kMaxMatchCells;
        pairs = small ? BoardBlockMatch::longestCommon(oldBlocks, newBlocks)
                      : BoardBlockMatch::inOrder(oldBlocks, newBlocks);
    }
    std::sort(pairs.begin(), pairs.end());
    // A closing pair just past both ends, so that the loop below also handles the blocks after the
    // last real pair. It names no blocks itself, hence the `p + 1` test.
    pairs.append({ newBlocks.size(), oldBlocks.size() });

    QList<std::optional<QString>> inherited(newBlocks.size());
    const auto rowIDOf = [](const BoardListEntry *entry) { return entry->as<BoardListBlock>()->rowID; };
    qsizetype nextNew = 0;
    qsizetype nextOld = 0;
    for (qsizetype p = 0; p < pairs.size(); ++p) {
        const auto [u, k] = pairs.at(p);
        // Unpaired blocks between two pairs inherit by position, so an edited block keeps its row.
        // Old [A, B, C] and new [A, B2, C] give a run of 1, and B2 takes B's id; for old [A, C]
        // and new [A, B, C] the run is 0 and B needs an id of its own.
        const qsizetype run = std::min(u - nextNew, k - nextOld);
        for (qsizetype t = 0; t < run; ++t)
            inherited[nextNew + t] = rowIDOf(oldBlocks.at(nextOld + t));
        if (p + 1 < pairs.size())
            inherited[u] = rowIDOf(oldBlocks.at(k));
        nextNew = u + 1;
        nextOld = k + 1;
    }

    QList<BoardListEntry> result = entries;
    for (qsizetype n = 0; n < newBlocks.size(); ++n) {
        const BoardListBlock &given = *newBlocks.at(n)->as<BoardListBlock>();
        QString id;
        if (inherited.at(n)) {
            // A shown block's id: it was noted as used when it was given.
            id = *inherited.at(n);
        } else {
            // A block new to the list is named after its index. If the name was ever given out,
            // even to a row since removed, it takes a serial one: a new block with index 1 becomes
            // \"block-n1\" when \"block-1\" is used and the serial stands at 0.
            id = defaultRowID(given.index);
            if (m_usedBlockRowIDs.contains(id))
                id = QStringLiteral("block-n%1").arg(++m_freshRowSerial);
            m_usedBlockRowIDs.insert(id);
        }
        // Only entries whose id differs are rebuilt. `given` points into `entries`, not `result`,
        // so replacing an element here leaves it valid.
        if (id != given.rowID) {
            BoardListBlock block = given;
            block.rowID = id;
            result[positions.at(n)] = BoardListEntry { std::move(block) };
        }
    }
    return result;
}

// ------------------------------------------------------------ updates

void BoardListCoordinator::update(const QList<BoardListEntry> &entries)
{
    // Taken in even during a scroll, so that rowID() and landFind() know the newest blocks; only
    // the showing waits for userScrolling(false).
    m_entries = assigningRowIDs(entries);
    if (m_isUserScrolling)
        return;
    apply(m_entries);
}

void BoardListCoordinator::apply(const QList<BoardListEntry> &entries)
{
    m_entries = entries;
    // Must run before m_shownEntries is replaced, as it looks up where the saved row used to
    // stand.
    remapSavedAnchor(m_shownEntries, entries);
    ChatListDiff diff = ChatListDiff::between(m_shownEntries, entries);
    if (diff.isEmpty() && !m_awaitsAttachRestore)
        return;
    m_shownEntries = entries;
    // With no list the shown entries still move on, so later updates inherit ids from them;
    // attach() loads the list in full.
    if (!m_list)
        return;
    const bool restores = m_awaitsAttachRestore;
    // A list attached while there were no entries has been given no rows yet, so it takes
    // everything and then the saved place.
    diff.reloadsAll = diff.reloadsAll || restores;
    m_list->apply(entries, diff);
    if (restores) {
        m_awaitsAttachRestore = false;
        restoreAnchor();
    }
    if (!m_list)
        return;
    viewportChanged(m_list->geometry());
    applyPendingFind();
}

void BoardListCoordinator::restoreAnchor()
{
    if (!m_list)
        return;
    const std::optional<ChatListAnchor> saved
        = m_registry ? m_registry->scrollMemory().listAnchor(m_sessionID) : std::nullopt;
    // While this is set geometryChanged() saves no anchor; otherwise a position reported midway
    // through the scroll would overwrite the place being restored.
    m_isAttaching = true;
    m_list->scroll(saved ? BoardListScrollTarget::anchor(*saved) : BoardListScrollTarget::top());
    m_isAttaching = false;
}

void BoardListCoordinator::remapSavedAnchor(const QList<BoardListEntry> &old, const QList<BoardListEntry> &now)
{
    if (!m_registry)
        return;
    BoardScrollMemory &memory = m_registry->scrollMemory();
    const std::optional<ChatListAnchor> saved = memory.listAnchor(m_sessionID);
    if (!saved)
        return;
    const auto hasID = [&](const BoardListEntry &e) { return e.id() == saved->rowID; };
    if (std::any_of(now.cbegin(), now.cend(), hasID))
        return;
    const auto at = std::find_if(old.cbegin(), old.cend(), hasID);
    if (at == old.cend())
        return;
    if (now.isEmpty()) {
        memory.removeListAnchor(m_sessionID);
        return;
    }
    // The saved row is gone, so the row now at its index takes over, or the last one: a row
    // removed from index 4 of a board that now has 3 rows maps to index 2. The gap is kept and the
    // other fields are cleared.
    const qsizetype index = std::min<qsizetype>(at - old.cbegin(), now.size() - 1);
    memory.setListAnchor(m_sessionID, ChatListAnchor { now.at(index).id(), saved->gapFromVisibleTop, std::nullopt, 0 });
}

// ------------------------------------------------------------ list side

void BoardListCoordinator::attach(BoardListPlatformList *list)
{
    m_list = list;
    if (!list)
        return;
    // With nothing to scroll to yet, the restore is left to the first apply().
    if (m_entries.isEmpty()) {
        m_awaitsAttachRestore = true;
        return;
    }
    m_awaitsAttachRestore = false;
    m_shownEntries = m_entries;
    ChatListDiff reload;
    reload.reloadsAll = true;
    list->apply(m_entries, reload);
    restoreAnchor();
    if (m_list)
        viewportChanged(m_list->geometry());
}

void BoardListCoordinator::detach(BoardListPlatformList *list)
{
    // A list that leaves after another has attached must not unbind its successor.
    if (m_list == list)
        m_list = nullptr;
}

std::optional<ChatListAnchor> BoardListCoordinator::captureAnchor(double visibleMinY) const
{
    if (!m_list)
        return std::nullopt;
    return ChatListAnchor::capture(
        m_list->visibleRows(), visibleMinY, [](const QString &) { return ChatInnerOffsets {}; });
}

void BoardListCoordinator::geometryChanged(const ChatScroll::Geometry &geometry)
{
    const double previousHeight = m_lastGeometry.containerHeight;
    const double previousWidth = m_lastGeometry.containerWidth;
    // Stored before any scroll below, so that a nested call compares with this geometry and does
    // not take the same change for a new one.
    m_lastGeometry = geometry;
    if (m_isAttaching) {
        viewportChanged(geometry);
        return;
    }
    // A previous width of 0 means nothing was laid out before, which is no change of width.
    const bool widthChanged = previousWidth > 0 && previousWidth != geometry.containerWidth;
    // Read before the capture further down replaces it.
    const std::optional<ChatListAnchor> saved
        = m_registry ? m_registry->scrollMemory().listAnchor(m_sessionID) : std::nullopt;
    const std::optional<ChatVisibleRow> savedRow = saved && m_list ? m_list->frame(saved->rowID) : std::nullopt;
    ChatScroll::Geometry reported = geometry;
    if (previousHeight == 0 && geometry.containerHeight > 0 && savedRow) {
        // The first real layout: put the remembered place back.
        const double target = std::max(0.0, savedRow->minY + saved->gapFromVisibleTop);
        if (std::abs(target - geometry.visibleMinY) > kSkippedMove)
            m_list->scroll(BoardListScrollTarget::offset(target));
        if (widthChanged && m_list)
            m_list->scroll(BoardListScrollTarget::anchor(*saved));
        // The scrolls above may have moved the viewport, so the list is asked again; an answer
        // without height is ignored in favour of the geometry passed in.
        if (m_list) {
            const ChatScroll::Geometry now = m_list->geometry();
            if (now.containerHeight > 0)
                reported = now;
        }
    } else {
        const std::optional<ChatListAnchor> captured = captureAnchor(geometry.visibleMinY);
        if (captured && m_registry)
            m_registry->scrollMemory().setListAnchor(m_sessionID, *captured);
        // Rows wrap anew at another width, so the old offset would show other content; scrolling
        // to the anchor row keeps the place.
        if (widthChanged && m_list) {
            if (const std::optional<ChatListAnchor> place = captured ? captured : saved)
                m_list->scroll(BoardListScrollTarget::anchor(*place));
        }
    }
    viewportChanged(reported);
    applyPendingFind();
}

void BoardListCoordinator::userScrolling(bool isScrolling)
{
    if (isScrolling == m_isUserScrolling)
        return;
    m_isUserScrolling = isScrolling;
    Q_EMIT userScrollingChanged(isScrolling);
    if (isScrolling) {
        if (!m_holdsBoard && liveBoard && m_registry) {
            if (const std::optional<BoardView> board = liveBoard()) {
                m_registry->swipeHold().begin(m_sessionID, *board);
                m_holdsBoard = true;
            }
        }
        return;
    }
    // Applying runs outside callbacks, which may delete this coordinator. In that case the
    // destructor ends the hold, as m_holdsBoard is still set.
    QPointer<BoardListCoordinator> self(this);
    apply(m_entries);
    if (!self)
        return;
    // The hold ends only after the waiting entries have been applied.
    if (m_holdsBoard) {
        m_holdsBoard = false;
        if (m_registry)
            m_registry->swipeHold().end(m_sessionID);
    }
}

void BoardListCoordinator::rowHeightsChanged(const QStringList &rowIDs)
{
    if (!m_list)
        return;
    // Captured before the list learns the new heights. With the anchor row at 500 and the viewport
    // top at 520 the gap is 20; if a row above grows by 100, the row stands at 600 and the target
    // becomes 620.
    const std::optional<ChatListAnchor> anchor = captureAnchor(m_list->geometry().visibleMinY);
    m_list->heightsChanged(rowIDs);
    if (!m_list)
        return;
    // A waiting find takes precedence over the reading place.
    if (m_pendingFind) {
        applyPendingFind();
    } else if (anchor) {
        if (const std::optional<ChatVisibleRow> row = m_list->frame(anchor->rowID)) {
            const double target = std::max(0.0, row->minY + anchor->gapFromVisibleTop);
            if (std::abs(target - m_list->geometry().visibleMinY) > kSkippedMove)
                m_list->scroll(BoardListScrollTarget::offset(target));
        }
    }
    if (m_list)
        viewportChanged(m_list->geometry());
}

void BoardListCoordinator::findAnchorsReported(const QString &rowID)
{
    if (m_pendingFind && m_pendingFind->rowID == rowID)
        applyPendingFind();
}

void BoardListCoordinator::viewportChanged(const ChatScroll::Geometry &geometry)
{
    if (onViewportChanged)
        onViewportChanged(geometry);
}

// ------------------------------------------------------------ finds and rows

std::optional<QString> BoardListCoordinator::rowID(qint64 blockIndex) const
{
    for (const BoardListEntry &entry : m_entries) {
        if (const auto *block = entry.as<BoardListBlock>(); block && block->index == blockIndex)
            return block->rowID;
    }
    return std::nullopt;
}

std::optional<QString> BoardListCoordinator::rowID(const QString &findAnchor, const QList<qint64> &blockLines) const
{
    if (const std::optional<qint64> block = BoardListEntries::block(findAnchor, blockLines))
        return rowID(*block);
    if (findAnchor == kProgressAnchor)
        return kProgressRow;
    // The tl;dr's answers land on the tl;dr row.
    if (findAnchor.startsWith(kTldrAnchorPrefix)
        && std::any_of(
            m_entries.begin(), m_entries.end(), [](const BoardListEntry &e) { return e.as<BoardListTldr>(); }))
        return kTldrRow;
    if (findAnchor.startsWith(kTodoAnchorPrefix)) {
        const QStringView rest = QStringView(findAnchor).mid(kTodoAnchorPrefix.size());
        if (!rest.isEmpty() && rest.front().isDigit() && rest.front().unicode() < 128)
            return kTodosRow;
    }
    return std::nullopt;
}

void BoardListCoordinator::landFind(const QString &anchor, const QList<qint64> &blockLines)
{
    const qint64 sequence = ++m_lastFindSequence;
    const std::optional<QString> row = rowID(anchor, blockLines);
    if (!row) {
        // A target without a row also drops the find that was still waiting, so the list does not
        // jump to an outdated hit later.
        m_pendingFind.reset();
        return;
    }
    if (*row == kProgressRow) {
        // The progress line is pinned above the list, always in view.
        m_pendingFind.reset();
        if (m_registry)
            m_registry->findLanding().setLast({ sequence, anchor, *row, true });
        return;
    }
    // Only hits inside a block wait for an offset from the cell; for other rows the row's top is
    // centred.
    const bool inBlock = BoardListEntries::block(anchor, blockLines).has_value();
    m_pendingFind = PendingFind { anchor, *row, inBlock, sequence, false };
    applyPendingFind();
}

void BoardListCoordinator::applyPendingFind()
{
    if (!m_pendingFind || !m_list)
        return;
    PendingFind &find = *m_pendingFind;
    const std::optional<ChatVisibleRow> row = m_list->frame(find.rowID);
    if (!row)
        return;
    const auto *anchors = dynamic_cast<const BoardListFindAnchors *>(m_list);
    double offset = 0;
    if (find.needsOffset) {
        const std::optional<double> reported
            = anchors ? anchors->findAnchorOffset(find.rowID, find.anchor) : std::nullopt;
        if (reported) {
            // An offset beyond the row's own height cannot belong to its present layout.
            if (*reported > row->maxY - row->minY) {
                // Reported at another layout of the row: once the row is in, its cell
                // reports again.
                if (!find.rowScrollIssued && !m_list->liveRowIDs().contains(find.rowID)) {
                    find.rowScrollIssued = true;
                    m_list->scroll(BoardListScrollTarget::row(find.rowID, BoardListScrollTarget::Position::center));
                }
                return; // the row is not measured in full yet
            }
            offset = *reported;
        } else {
            if (find.rowScrollIssued || m_list->liveRowIDs().contains(find.rowID))
                return; // its cell will report
            // Set before the scroll, which may lead straight back here; the row is brought in once
            // per find, and then its cell's report is awaited.
            find.rowScrollIssued = true;
            m_list->scroll(BoardListScrollTarget::row(find.rowID, BoardListScrollTarget::Position::center));
            return;
        }
    }
    const ChatScroll::Geometry geometry = m_list->geometry();
    const double largest = std::max(0.0, geometry.contentHeight - geometry.containerHeight);
    // Centres the hit within the scroll range. With 2000 points of content, a viewport of 600 and
    // a hit at 1000, the target is 700; a hit at 1950 would give 1650 and is held to 1400.
    const double target = std::max(0.0, offset + row->minY - geometry.containerHeight * 0.5);
    // Copied because `find` refers into m_pendingFind, which is cleared before the scroll so that
    // a nested call does not land the same hit twice.
    const PendingFind landed = find;
    m_pendingFind.reset();
    m_list->scroll(BoardListScrollTarget::offset(std::min(largest, target)));
    if (!m_list || !anchors || !m_registry || !anchors->rowIndex(landed.rowID))
        return;
    const ChatScroll::Geometry after = m_list->geometry();
    const double hit = offset + row->minY;
    // The hit is placed by the row's frame from before the scroll and tested against the viewport
    // after it, both edges included.
    const bool onScreen = after.containerHeight > 0 && hit >= after.visibleMinY && hit <= after.visibleMaxY;
    m_registry->findLanding().setLast({ landed.sequence, landed.anchor, landed.rowID, onScreen });
}

bool BoardListCoordinator::scrollToEntry(const QString &id)
{
    if (!m_list)
        return false;
    const std::optional<ChatVisibleRow> row = m_list->frame(id);
    const ChatScroll::Geometry geometry = m_list->geometry();
    if (!row || geometry.containerHeight <= 0)
        return false;
    if (geometry.visibleMinY <= row->minY && row->maxY <= geometry.visibleMaxY)
        return true;
    const bool tall = row->maxY - row->minY >= geometry.containerHeight;
    // A row above the viewport, or one at least as tall as it, is aligned at its top; one below is
    // aligned at its bottom. With a viewport of 600, a row from 1700 to 1800 below it scrolls to
    // 1200.
    const double target = tall || row->minY < geometry.visibleMinY ? row->minY : row->maxY - geometry.containerHeight;
    m_list->scroll(BoardListScrollTarget::offset(target));
    return true;
}

} // namespace halvery

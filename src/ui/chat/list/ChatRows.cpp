/*
 * Turns a session's flat item list into chat rows in one forward pass and keeps those rows current
 * as items change. Grouper holds the rules: it collects tool calls in an open run and flushes that
 * run as a row when something ends it. group() runs it over the whole chat, while regroup() cuts
 * the rows back to a safe point and runs it over the tail. Each row has a matching entry in the
 * starts list, and regroup() relies on the two staying in step. The other functions serve what is
 * drawn inside a row, such as merged lines, summaries and cost shares.
 */
#include "ui/chat/list/ChatRows.h"

#include "store/diagnostics/PerfSignpost.h"

#include "store/session/ChatRowRegrouping.h"
#include "store/session/SessionState.h"
#include "ui/chat/rows/ChatRowCost.h"
#include "ui/tools/ToolRow.h"

#include <QtCore/QSet>

#include <algorithm>
#include <limits>

namespace halvery {

namespace {

const QString kBoardFolder = QStringLiteral("/.claude/state/board/");

bool isSet(const std::optional<bool> &flag)
{
    return flag.value_or(false);
}

bool startsSubagent(const ChatItem &item)
{
    return item.subagent && item.tool;
}

// Whether a hidden item carries a cost share worth passing on.
bool carriesCostShare(const ChatItem &item)
{
    return ChatCardCost::of(item).has_value();
}

// Holds references to the caller's lists, so it must not outlive them. Transcripts are collected
// once and kept, so an instance serves one state of the items.
class Grouper
{
public:
    Grouper(const QList<ChatItem> &items, bool showsHidden, bool splitByAPICall, QList<ChatRowModel> &rows,
        QList<qsizetype> &starts, QList<qsizetype> *transcriptRows = nullptr)
        : m_items(items)
        , m_showsHidden(showsHidden)
        , m_split(splitByAPICall)
        , m_rows(rows)
        , m_starts(starts)
        , m_transcriptRows(transcriptRows)
    {
    }

    // Groups the items from `from` on after the rows already there; `from` is
    // where a row begins, so no run is open before it.
    void run(qsizetype from)
    {
        // Only a whole grouping sizes the lists; regrouping a tail keeps their growth geometric.
        // A long chat's rows get the room its items have (a decoded chat's room to grow), so
        // the first item streamed in after a load does not move every row.
        if (from == 0) {
            const qsizetype room = std::max(m_items.size(), m_items.capacity());
            m_rows.reserve(room);
            m_starts.reserve(room);
        }
        for (qsizetype i = from; i < m_items.size(); ++i) {
            const ChatItem &item = m_items.at(i);
            // Items left out here do not end a run: two tool calls with a queued item between them
            // still share one.
            if (item.parentToolUseId || isSet(item.queued) || isSet(item.removed))
                continue;
            if (!item.hidden) {
                if (startsSubagent(item)) {
                    // The open run is flushed first so that rows keep chat order, with the earlier
                    // calls above the subagent.
                    flush();
                    append(ChatRowModel { ChatRowModel::Kind::subagentRun, item.id, { item },
                               children().value(item.tool->useId) },
                        i);
                } else if (item.kind == ChatItemKind::tool) {
                    // The check and flush come before m_runStart is set, because flush() files the
                    // old run under the old start.
                    if (closesRunBefore(item))
                        flush();
                    if (m_run.isEmpty())
                        m_runStart = i;
                    m_run.append(item);
                } else {
                    flush();
                    append(ChatRowModel { ChatRowModel::Kind::item, item.id, { item }, {} }, i);
                }
            } else if (m_showsHidden) {
                // A shown hidden item never closes a run. One call followed by one hidden item
                // therefore makes two entries, and flush() builds a tool run from them.
                if (!m_run.isEmpty())
                    m_run.append(item);
                else
                    append(ChatRowModel { ChatRowModel::Kind::item, item.id, { item }, {} }, i);
            } else if (!m_run.isEmpty() && carriesCostShare(item)) {
                // The share goes to a copy that replaces the run's last call, leaving the
                // session's item as it was. With no run open, the share is not passed on.
                m_run.last() = ChatRows::addingCallShare(m_run.last(), item);
            }
        }
        // A run that reaches the end of the chat has nothing after it to close it.
        flush();
    }

    // The first row whose transcript refreshTranscripts() changed (the row count when none).
    [[nodiscard]] qsizetype firstRefreshed() const { return std::min(m_firstRefreshed, m_rows.size()); }

    // Gives the subagent runs among the first `count` rows the transcripts
    // the items hold now: those the list of them names when there is one (a
    // long chat's rows are not all read for the few runs among them).
    void refreshTranscripts(qsizetype count)
    {
        if (m_transcriptRows) {
            for (const qsizetype r : std::as_const(*m_transcriptRows)) {
                if (r < count)
                    refreshTranscript(r);
            }
            return;
        }
        for (qsizetype r = 0; r < count; ++r)
            refreshTranscript(r);
    }

private:
    void refreshTranscript(qsizetype r)
    {
        // Reading through a const reference keeps a shared row list from being detached, and so
        // copied, just for a look.
        const ChatRowModel &row = std::as_const(m_rows).at(r);
        if (row.kind != ChatRowModel::Kind::subagentRun || row.items.isEmpty() || !row.items.first().tool)
            return;
        const QList<ChatItem> now = children().value(row.items.first().tool->useId);
        // Written only on a real difference, so an unchanged transcript leaves the row alone and
        // does not lower the count regroup() returns.
        if (!(now == row.children)) {
            m_rows[r].children = now;
            m_firstRefreshed = std::min(m_firstRefreshed, r);
        }
    }

    const QHash<QString, QList<ChatItem>> &children()
    {
        // Built on the first request and then shared by refreshTranscripts() and run(), so a chat
        // without subagent rows skips the collecting.
        if (!m_children) {
            m_children.emplace();
            // Without a single transcript item there is nothing to collect.
            const bool any = std::any_of(m_items.cbegin(), m_items.cend(),
                [](const ChatItem &item) { return item.parentToolUseId.has_value(); });
            if (any)
                *m_children = ChatRows::subagentItems(m_items);
        }
        return *m_children;
    }

    void append(ChatRowModel row, qsizetype start)
    {
        // Taken before the row is appended, when the row count is still the new row's index.
        if (m_transcriptRows && row.kind == ChatRowModel::Kind::subagentRun)
            m_transcriptRows->append(m_rows.size());
        m_rows.append(std::move(row));
        m_starts.append(start);
    }

    bool closesRunBefore(const ChatItem &item) const
    {
        // Walks back over hidden items to the latest visible call, which alone decides. A cost on
        // it ends the run; otherwise splitting needs message ids on both calls, and they must
        // differ. A call of message A, a hidden item and a call of message B split only when
        // m_split is set.
        for (auto it = m_run.crbegin(); it != m_run.crend(); ++it) {
            if (it->hidden)
                continue;
            if (it->cost)
                return true;
            return m_split && it->messageId && item.messageId && *it->messageId != *item.messageId;
        }
        return false;
    }

    void flush()
    {
        if (m_run.isEmpty())
            return;
        // A lone entry becomes a plain item row under its own id. When a second call joins, the
        // row's id changes, say from "t1" to "run-t1".
        if (m_run.size() == 1) {
            const ChatItem &only = m_run.first();
            append(ChatRowModel { ChatRowModel::Kind::item, only.id, m_run, {} }, m_runStart);
        } else {
            append(ChatRowModel { ChatRowModel::Kind::toolRun, QStringLiteral("run-") + m_run.first().id, m_run, {} },
                m_runStart);
        }
        m_run = {};
    }

    const QList<ChatItem> &m_items;
    const bool m_showsHidden;
    const bool m_split;
    QList<ChatRowModel> &m_rows;
    QList<qsizetype> &m_starts;
    QList<qsizetype> *m_transcriptRows;
    // The maximum stands for no changed row; firstRefreshed() caps it at the row count.
    qsizetype m_firstRefreshed = std::numeric_limits<qsizetype>::max();
    QList<ChatItem> m_run;
    qsizetype m_runStart = 0;
    // An unset optional means not collected yet, as opposed to an empty map, which means there are
    // no transcripts.
    std::optional<QHash<QString, QList<ChatItem>>> m_children;
};

} // namespace

QString ToolLine::summary() const
{
    return ChatRows::lineSummary(items.first());
}

QList<ChatRowModel> ChatRows::group(const QList<ChatItem> &items, bool showsHidden, bool splitByAPICall)
{
    return PerfSignpost::measure("chat rows", [&] {
        QList<ChatRowModel> rows;
        QList<qsizetype> starts;
        Grouper(items, showsHidden, splitByAPICall, rows, starts).run(0);
        return rows;
    });
}

qsizetype ChatRows::regroup(const QList<ChatItem> &items, qsizetype unchanged, bool showsHidden, bool splitByAPICall,
    QList<ChatRowModel> &rows, QList<qsizetype> &starts, QList<ChatRowModel> *dropped, QList<qsizetype> *transcriptRows)
{
    // Lists out of step cannot say where a row began, so everything is grouped anew.
    if (starts.size() != rows.size())
        unchanged = 0;
    unchanged = std::clamp<qsizetype>(unchanged, 0, items.size());
    // The last row that began before the first changed item may take more
    // items (a run growing, a hidden item's cost share): it is built again.
    qsizetype keep = std::lower_bound(starts.cbegin(), starts.cend(), unchanged) - starts.cbegin();
    // Steps back to the row that began before the change. With starts 0, 3, 5, 9 and 6 unchanged
    // items, the search gives 3, so 2 rows are kept and grouping resumes at item 5.
    if (keep > 0)
        --keep;
    // Read before the starts are cut below; it falls back to 0 only when there are none.
    const qsizetype from = keep < starts.size() ? starts.at(keep) : 0;
    if (dropped) {
        dropped->clear();
        // The rows are moved out, not copied, and their emptied places are removed just below.
        for (qsizetype r = keep; r < rows.size(); ++r)
            dropped->append(std::move(rows[r]));
    }
    if (keep == 0) {
        rows.clear();
        starts.clear();
    } else {
        rows.resize(keep);
        starts.resize(keep);
    }
    if (transcriptRows) {
        // The indices ascend, so those of the removed rows are all at the end. They must go before
        // run() appends the new ones.
        while (!transcriptRows->isEmpty() && transcriptRows->constLast() >= keep)
            transcriptRows->removeLast();
    }
    qsizetype untouched = keep;
    PerfSignpost::measure("chat rows", [&] {
        Grouper grouper(items, showsHidden, splitByAPICall, rows, starts, transcriptRows);
        // Transcript items may arrive after the run that started them.
        grouper.refreshTranscripts(keep);
        // With 8 rows kept and a new transcript in row 3, the result is 3: rows from there on may
        // differ from what the caller had.
        untouched = std::min(keep, grouper.firstRefreshed());
        // With no row kept the pass starts at 0, not at the first row's start: items before it may
        // have been left out, such as a queued one, and may now need a row.
        grouper.run(keep == 0 ? 0 : from);
    });
    return untouched;
}

// Works in two steps: items are first sorted by their direct parent, then each parent's list is
// built with nested lists spliced in.
QHash<QString, QList<ChatItem>> ChatRows::subagentItems(const QList<ChatItem> &items)
{
    QHash<QString, QList<ChatItem>> byParent;
    QStringList parents; // first-seen order
    for (const ChatItem &item : items) {
        if (!item.parentToolUseId)
            continue;
        auto found = byParent.find(*item.parentToolUseId);
        if (found == byParent.end()) {
            parents.append(*item.parentToolUseId);
            found = byParent.insert(*item.parentToolUseId, {});
        }
        found->append(item);
    }
    QHash<QString, QList<ChatItem>> result;
    result.reserve(byParent.size());
    // Collects one parent's list with the ids on the current path; the result
    // map doubles as the memo.
    std::function<QList<ChatItem>(const QString &, QSet<QString> &)> collect
        = [&](const QString &parent, QSet<QString> &visiting) -> QList<ChatItem> {
        // A parent already reached through another's nesting is taken from the map, so its list is
        // built once.
        if (const auto known = result.constFind(parent); known != result.cend())
            return known.value();
        QList<ChatItem> list;
        const QList<ChatItem> own = byParent.value(parent);
        list.reserve(own.size());
        for (const ChatItem &child : own) {
            list.append(child);
            // Ids on the current path are not entered again. If A starts B and B starts A, A's
            // list is the start of B followed by the start of A, and the recursion ends there.
            if (child.subagent && child.tool && !visiting.contains(child.tool->useId)) {
                const QString nested = child.tool->useId;
                visiting.insert(nested);
                list.append(collect(nested, visiting));
                // Removed on the way back, so the set holds the current path and not everything
                // seen.
                visiting.remove(nested);
            }
        }
        result.insert(parent, list);
        return list;
    };
    // First-seen order makes the outcome independent of hash order, which matters when parents
    // form a cycle.
    for (const QString &parent : std::as_const(parents)) {
        QSet<QString> visiting { parent };
        (void)collect(parent, visiting);
    }
    return result;
}

QList<ToolLine> ChatRows::mergeIdentical(const QList<ChatItem> &items)
{
    QList<ToolLine> lines;
    QString lastSummary;
    for (const ChatItem &item : items) {
        if (item.hidden) {
            lines.append(ToolLine { { item } });
            continue;
        }
        const QString summary = lineSummary(item);
        // A hidden item keeps a line to itself and blocks merging across it: "ls", "ls", a hidden
        // item and "ls" give three lines, the first holding two calls.
        if (!lines.isEmpty() && !lines.last().items.first().hidden && lastSummary == summary) {
            lines.last().items.append(item);
            continue;
        }
        lines.append(ToolLine { { item } });
        lastSummary = summary;
    }
    return lines;
}

QList<ChatItem> ChatRows::queuedItems(const QList<ChatItem> &items)
{
    QList<ChatItem> queued;
    for (const ChatItem &item : items) {
        if (isSet(item.queued) && !isSet(item.removed))
            queued.append(item);
    }
    return queued;
}

QString ChatRows::countedText(const QString &text, qint64 count)
{
    if (count < 2)
        return text;
    return text + QLatin1Char(' ') + QString::number(count) + QLatin1Char('x');
}

ChatItem ChatRows::addingCallShare(const ChatItem &item, const ChatItem &other)
{
    ChatItem copy = item;
    QList<TurnCost> shares;
    if (item.callCost)
        shares.append(*item.callCost);
    if (other.callCost)
        shares.append(*other.callCost);
    if (const auto sum = TurnCost::sum(shares))
        copy.callCost = *sum;
    else
        copy.callCost.reset();
    // A missing cost counts as 0 only when the other is present: 0.02 and none give 0.02, while
    // none and none stay unset.
    if (item.costUsd || other.costUsd)
        copy.costUsd = item.costUsd.value_or(0) + other.costUsd.value_or(0);
    else
        copy.costUsd.reset();
    return copy;
}

// Also the key mergeIdentical() compares by, so consecutive edits of different board files fold
// into one line.
QString ChatRows::lineSummary(const ChatItem &item)
{
    if (isBoardEdit(item))
        return QStringLiteral("Updated the board");
    // A call the server sent without a summary goes by the title its header
    // shows, so an Edit and a Bash call never merge as "identical".
    if (item.text.trimmed().isEmpty())
        return ToolRow::headerTitle(item);
    return item.text;
}

bool ChatRows::isBoardEdit(const ChatItem &item)
{
    return item.text.contains(kBoardFolder);
}

// For a tool run this is the first call's id, without the "run-" that its row id carries.
QString ChatRows::firstItemID(const ChatRowModel &row)
{
    return row.items.isEmpty() ? row.id : row.items.first().id;
}

bool ChatRows::holdsItem(const ChatRowModel &row, const QString &itemID)
{
    for (const ChatItem &item : row.items) {
        if (item.id == itemID)
            return true;
    }
    // One level is enough, because subagentItems() has already flattened nested transcripts into
    // this list.
    for (const ChatItem &child : row.children) {
        if (child.id == itemID)
            return true;
    }
    return false;
}

// Sets both hooks together, so whole groupings and updates follow the same Grouper rules.
void ChatRows::install()
{
    SessionState::extensionHooks().groupRows = &ChatRows::group;
    ChatRowRegrouping::hook() = &ChatRows::regroup;
}

} // namespace halvery

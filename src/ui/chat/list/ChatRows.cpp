#include "ui/chat/list/ChatRows.h"

#include "store/session/SessionState.h"
#include "ui/chat/rows/ChatRowCost.h"

#include <QtCore/QSet>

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

class Grouper
{
public:
    Grouper(const QList<ChatItem> &items, bool showsHidden, bool splitByAPICall)
        : m_items(items)
        , m_showsHidden(showsHidden)
        , m_split(splitByAPICall)
    {
    }

    QList<ChatRowModel> run()
    {
        m_rows.reserve(m_items.size());
        bool childrenKnown = false;
        for (const ChatItem &item : m_items) {
            if (item.parentToolUseId || isSet(item.queued) || isSet(item.removed))
                continue;
            if (!item.hidden) {
                if (startsSubagent(item)) {
                    flush();
                    if (!childrenKnown) {
                        m_children = ChatRows::subagentItems(m_items);
                        childrenKnown = true;
                    }
                    m_rows.append(ChatRowModel {
                        ChatRowModel::Kind::subagentRun, item.id, { item }, m_children.value(item.tool->useId) });
                } else if (item.kind == ChatItemKind::tool) {
                    if (closesRunBefore(item))
                        flush();
                    m_run.append(item);
                } else {
                    flush();
                    m_rows.append(ChatRowModel { ChatRowModel::Kind::item, item.id, { item }, {} });
                }
            } else if (m_showsHidden) {
                if (!m_run.isEmpty())
                    m_run.append(item);
                else
                    m_rows.append(ChatRowModel { ChatRowModel::Kind::item, item.id, { item }, {} });
            } else if (!m_run.isEmpty() && carriesCostShare(item)) {
                m_run.last() = ChatRows::addingCallShare(m_run.last(), item);
            }
        }
        flush();
        return std::move(m_rows);
    }

private:
    bool closesRunBefore(const ChatItem &item) const
    {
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
        if (m_run.size() == 1) {
            const ChatItem &only = m_run.first();
            m_rows.append(ChatRowModel { ChatRowModel::Kind::item, only.id, m_run, {} });
        } else {
            m_rows.append(
                ChatRowModel { ChatRowModel::Kind::toolRun, QStringLiteral("run-") + m_run.first().id, m_run, {} });
        }
        m_run = {};
    }

    const QList<ChatItem> &m_items;
    const bool m_showsHidden;
    const bool m_split;
    QList<ChatRowModel> m_rows;
    QList<ChatItem> m_run;
    QHash<QString, QList<ChatItem>> m_children;
};

} // namespace

QString ToolLine::summary() const
{
    return ChatRows::lineSummary(items.first());
}

QList<ChatRowModel> ChatRows::group(const QList<ChatItem> &items, bool showsHidden, bool splitByAPICall)
{
    return Grouper(items, showsHidden, splitByAPICall).run();
}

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
        if (const auto known = result.constFind(parent); known != result.cend())
            return known.value();
        QList<ChatItem> list;
        const QList<ChatItem> own = byParent.value(parent);
        list.reserve(own.size());
        for (const ChatItem &child : own) {
            list.append(child);
            if (child.subagent && child.tool && !visiting.contains(child.tool->useId)) {
                const QString nested = child.tool->useId;
                visiting.insert(nested);
                list.append(collect(nested, visiting));
                visiting.remove(nested);
            }
        }
        result.insert(parent, list);
        return list;
    };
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
    if (item.costUsd || other.costUsd)
        copy.costUsd = item.costUsd.value_or(0) + other.costUsd.value_or(0);
    else
        copy.costUsd.reset();
    return copy;
}

QString ChatRows::lineSummary(const ChatItem &item)
{
    if (isBoardEdit(item))
        return QStringLiteral("Updated the board");
    return item.text;
}

bool ChatRows::isBoardEdit(const ChatItem &item)
{
    return item.text.contains(kBoardFolder);
}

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
    for (const ChatItem &child : row.children) {
        if (child.id == itemID)
            return true;
    }
    return false;
}

void ChatRows::install()
{
    SessionState::extensionHooks().groupRows = &ChatRows::group;
}

} // namespace halvery

/*
 * Implements the list entry as a handle on an immutable shared value, so copying an entry copies a
 * pointer and not a row. Identity and view kind are read by visiting the value's alternatives.
 * Content comparison is kept apart from the cheaper sharing test, on which sharedPrefix and assign
 * rely to leave the common front of two lists alone and replace just the tail.
 */
#include "ui/chat/list/ChatListEntry.h"

#include "ui/tools/BashToolText.h"

#include <algorithm>

namespace halvery {

namespace {

// Visitor for the entry's alternatives. It has no catch-all, so a newly added alternative does not
// compile until each visit handles it.
template <class... Fs> struct EntryOverloaded : Fs...
{
    using Fs::operator()...;
};

} // namespace

// Both constructors set m_value, which the visits below dereference without a check.
ChatListEntry::ChatListEntry()
{
    // Default entries (of a resized list) share one empty value.
    static const std::shared_ptr<const Value> empty = std::make_shared<const Value>();
    m_value = empty;
}

ChatListEntry::ChatListEntry(Value value)
    : m_value(std::make_shared<const Value>(std::move(value)))
{
}

QString ChatListEntry::id() const
{
    // std::visit needs one return type from all the lambdas, hence the spelled-out QString. The
    // queued prefix keeps a waiting prompt apart from a row with the same item id. The fixed ids
    // are unique only while a list holds at most one entry of each such kind.
    return std::visit(EntryOverloaded {
                          [](const Earlier &) { return QStringLiteral("earlier"); },
                          [](const Row &row) -> QString { return row.model.id; },
                          [](const Working &) { return QStringLiteral("working"); },
                          [](const Queued &queued) -> QString { return QStringLiteral("queued-") + queued.item->id; },
                          [](const NewDivider &) { return QStringLiteral("new-divider"); },
                      },
        *m_value);
}

QString ChatListEntry::reuseKind() const
{
    return std::visit(EntryOverloaded {
                          [](const Earlier &) { return QStringLiteral("earlier"); },
                          [](const Row &row) -> QString {
                              switch (row.model.kind) {
                              case ChatRowModel::Kind::toolRun:
                                  return QStringLiteral("toolRun");
                              case ChatRowModel::Kind::subagentRun:
                                  return QStringLiteral("subagentRun");
                              case ChatRowModel::Kind::item:
                                  break;
                              }
                              // An item row without items falls back to the notice kind, which
                              // also guards the first() below.
                              if (row.model.items.isEmpty())
                                  return QStringLiteral("notice");
                              const ChatItem &item = row.model.items.first();
                              switch (item.kind) {
                              case ChatItemKind::person:
                                  return QStringLiteral("person");
                              case ChatItemKind::claude:
                                  return QStringLiteral("reply");
                              case ChatItemKind::tool:
                                  // Depends on the context as well as the item, so expanding a
                                  // finished Bash row changes its kind while its id stays the
                                  // same.
                                  return isNativeBashRow(item, row.context) ? QStringLiteral("tool.bash.native")
                                                                            : QStringLiteral("tool");
                              case ChatItemKind::notice:
                              case ChatItemKind::unknown:
                                  break;
                              }
                              return QStringLiteral("notice");
                          },
                          [](const Working &) { return QStringLiteral("working"); },
                          [](const Queued &) { return QStringLiteral("person"); },
                          [](const NewDivider &) { return QStringLiteral("divider"); },
                      },
        *m_value);
}

bool ChatListEntry::equalValues(const ChatListEntry &other) const
{
    // Compares contents, so two separately built entries can be equal here and still end a shared
    // prefix.
    return *m_value == *other.m_value;
}

qsizetype ChatListEntry::sharedPrefix(const QList<ChatListEntry> &a, const QList<ChatListEntry> &b, qsizetype known)
{
    const qsizetype common = std::min(a.size(), b.size());
    // Lists on the same buffer need no walk.
    if (a.constData() == b.constData())
        return common;
    // `known` is trusted in release builds; the assertion checks it in debug builds. With sizes 10
    // and 7, known 5, entry 5 shared and entry 6 not, the result is 6.
    qsizetype same = std::clamp<qsizetype>(known, 0, common);
    Q_ASSERT(std::equal(a.cbegin(), a.cbegin() + same, b.cbegin(),
        [](const ChatListEntry &x, const ChatListEntry &y) { return x.isSharedWith(y); }));
    while (same < common && a.at(same).isSharedWith(b.at(same)))
        ++same;
    return same;
}

void ChatListEntry::assign(QList<ChatListEntry> &list, const QList<ChatListEntry> &now)
{
    if (list.constData() == now.constData() && list.size() == now.size())
        return;
    assign(list, now, sharedPrefix(list, now));
}

void ChatListEntry::assign(QList<ChatListEntry> &list, const QList<ChatListEntry> &now, qsizetype shared)
{
    if (list.constData() == now.constData() && list.size() == now.size())
        return;
    const qsizetype same = shared;
    // `shared` must be the exact prefix length; a smaller number trips this even though the copy
    // would come out the same.
    Q_ASSERT(same == sharedPrefix(list, now));
    // Cuts the list back to the shared front before the new tail is appended. If 4999 entries are
    // shared and the new list has 5001, two are appended, and a list short of room reserves 6251.
    if (list.size() > same)
        list.resize(same);
    // Long lists keep a quarter of room to grow, as the chat does.
    if (list.capacity() < now.size())
        list.reserve(now.size() >= 1024 ? now.size() + now.size() / 4 : now.size());
    for (qsizetype i = same; i < now.size(); ++i)
        list.append(now.at(i));
}

bool ChatListEntry::isNativeBashRow(const ChatItem &item, const ChatRowContext &context)
{
    // The tool is tested before its name, result and input are read. A command without a result
    // yet, or one that is collapsed, keeps the plain tool kind.
    return context.expandedIDs.contains(item.id) && item.tool && item.tool->name == QLatin1String("Bash")
        && item.tool->result && !BashToolText::asksForBackground(item.tool->input) && !item.script;
}

} // namespace halvery

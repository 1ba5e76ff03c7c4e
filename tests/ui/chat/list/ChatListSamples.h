#pragma once

// A small notation for chats and rows in the chat list tests.
//
// A chat is a space-separated list of items: an id whose first letter gives
// the kind, then flags. Kinds: p person, c reply, t tool call, n notice, h
// hidden (a thinking item), s a tool call that starts a subagent (its use id
// is "u" and its id). Flags: $ a turn cost, % a call cost share of $0.5, @x
// message id x, ^y a transcript item of the subagent started by item y,
// ? queued, ! removed.
//
// Rows print as: an item's id; a tool run as "run-a[a,b]"; a subagent run as
// "s{x,y}".

#include "store/session/SessionStateTypes.h"
#include "ui/chat/list/ChatListEntry.h"

#include <QtCore/QStringList>

namespace halvery::test {

inline TurnCost turnCost(double total)
{
    TurnCost cost;
    cost.totalUsd = total;
    return cost;
}

inline ChatItem parseItem(const QString &token)
{
    ChatItem item;
    const QChar kind = token.at(0);
    qsizetype i = 1;
    while (i < token.size() && (token.at(i).isLetterOrNumber() || token.at(i) == QLatin1Char('-')))
        ++i;
    item.id = token.left(i);
    item.at = 1'700'000'000'000.0;
    item.text = item.id;
    switch (kind.unicode()) {
    case 'p':
        item.kind = ChatItemKind::person;
        break;
    case 'c':
        item.kind = ChatItemKind::claude;
        break;
    case 'n':
        item.kind = ChatItemKind::notice;
        break;
    case 'h':
        item.kind = ChatItemKind::notice;
        item.hidden = ChatHiddenKind::thinking;
        break;
    case 's':
    case 't': {
        item.kind = ChatItemKind::tool;
        ToolCall call;
        call.useId = QStringLiteral("u") + item.id;
        call.name = QStringLiteral("Read");
        call.input = QStringLiteral("{}");
        item.tool = call;
        item.text = QStringLiteral("Read ") + item.id;
        if (kind == QLatin1Char('s')) {
            call.name = QStringLiteral("Task");
            item.tool = call;
            item.subagent = SubagentRun {};
        }
        break;
    }
    default:
        item.kind = ChatItemKind::unknown;
    }
    while (i < token.size()) {
        const QChar flag = token.at(i++);
        const auto word = [&] {
            const qsizetype start = i;
            while (i < token.size() && token.at(i).isLetterOrNumber())
                ++i;
            return token.mid(start, i - start);
        };
        switch (flag.unicode()) {
        case '$':
            item.cost = turnCost(1);
            break;
        case '%':
            item.callCost = turnCost(0.5);
            break;
        case '@':
            item.messageId = word();
            break;
        case '^':
            item.parentToolUseId = QStringLiteral("u") + word();
            break;
        case '?':
            item.queued = true;
            break;
        case '!':
            item.removed = true;
            break;
        default:
            break;
        }
    }
    return item;
}

inline QList<ChatItem> parseChat(const QString &text)
{
    QList<ChatItem> items;
    for (const QString &token : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        items.append(parseItem(token));
    return items;
}

inline QString ids(const QList<ChatItem> &items)
{
    QStringList out;
    for (const ChatItem &item : items)
        out.append(item.id);
    return out.join(QLatin1Char(','));
}

inline QString describe(const QList<ChatRowModel> &rows)
{
    QStringList out;
    for (const ChatRowModel &row : rows) {
        switch (row.kind) {
        case ChatRowModel::Kind::item:
            out.append(row.id);
            break;
        case ChatRowModel::Kind::toolRun:
            out.append(row.id + QLatin1Char('[') + ids(row.items) + QLatin1Char(']'));
            break;
        case ChatRowModel::Kind::subagentRun:
            out.append(row.id + QLatin1Char('{') + ids(row.children) + QLatin1Char('}'));
            break;
        }
    }
    return out.join(QLatin1Char(' '));
}

inline ChatRowModel rowOf(const ChatItem &item)
{
    return ChatRowModel { ChatRowModel::Kind::item, item.id, { item }, {} };
}

inline ChatListEntry plainRow(const ChatItem &item)
{
    return ChatListEntry::row(rowOf(item), {}, {});
}

} // namespace halvery::test

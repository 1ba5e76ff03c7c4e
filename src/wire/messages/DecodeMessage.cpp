#include "wire/messages/DecodeMessage.h"

#include <QtCore/QSet>

namespace halvery {

Q_LOGGING_CATEGORY(lcWireMessages, "io.corbelt.quorvane.net")

namespace {

// A session's chat grows row by row once it is held. A list decoded to its
// exact size would be copied whole by the first row appended to it, into
// memory the process never touched: at 10,000 rows that first append costs
// hundreds of page faults on the thread that applies it. The room is made
// here, where large frames are decoded off that thread; it costs a quarter
// of the list's own size, at most kChatRoomRows rows (the rows' texts are not
// part of it): a turn streams far fewer rows than that.
void makeRoomToGrow(QList<ChatItem> &items)
{
    if (items.size() >= kChatRoomFrom)
        items.reserve(chatCapacityFor(items.size()));
}

// The items of one model call name the same call and its cost, and tools are
// few: equal values share one copy instead of each item holding its own.
void shareRepeatedValues(QList<ChatItem> &items)
{
    QSet<QString> toolNames;
    const QString *messageId = nullptr;
    const QString *parentToolUseId = nullptr;
    const SharedOptional<TurnCost> *callCost = nullptr;
    for (ChatItem &item : items) {
        if (item.callCost) {
            if (callCost && *item.callCost == **callCost)
                item.callCost = *callCost;
            callCost = &item.callCost;
        }
        if (item.messageId) {
            if (messageId && *item.messageId == *messageId)
                item.messageId = *messageId;
            messageId = &*item.messageId;
        }
        if (item.parentToolUseId) {
            if (parentToolUseId && *item.parentToolUseId == *parentToolUseId)
                item.parentToolUseId = *parentToolUseId;
            parentToolUseId = &*item.parentToolUseId;
        }
        if (item.tool) {
            const auto known = toolNames.constFind(item.tool->name);
            if (known == toolNames.cend())
                toolNames.insert(item.tool->name);
            else if (!known->isSharedWith(item.tool->name))
                item.tool->name = *known;
        }
    }
}

void shapeChat(QList<ChatItem> &items)
{
    shareRepeatedValues(items);
    makeRoomToGrow(items);
}

} // namespace

std::optional<ServerToApp> decodeMessage(const QByteArray &frame)
{
    try {
        ServerToApp message = wire::decodeJson<ServerToApp>(frame);
        if (auto *chat = std::get_if<ServerToApp::Chat>(&message.value))
            shapeChat(chat->items);
        else if (auto *tail = std::get_if<ServerToApp::ChatTail>(&message.value))
            shapeChat(tail->tail.items);
        else if (auto *page = std::get_if<ServerToApp::ChatPage>(&message.value))
            shapeChat(page->page.items); // the rows already loaded join it too
        return message;
    } catch (const wire::DecodeError &e) {
        qCCritical(lcWireMessages, "Skipped undecodable message (%ld bytes): %s", long(frame.size()),
            qUtf8Printable(e.description()));
    }
    return std::nullopt;
}

} // namespace halvery

#include "wire/messages/DecodeMessage.h"

namespace halvery {

Q_LOGGING_CATEGORY(lcWireMessages, "io.corbelt.quorvane.net")

namespace {

// A session's chat grows row by row once it is held. A list decoded to its
// exact size would be copied whole by the first row appended to it, into
// memory the process never touched: at 10,000 rows that first append costs
// hundreds of page faults on the thread that applies it. The room is made
// here, where large frames are decoded off that thread; the room costs a
// quarter of the list's own size (the rows' texts are not part of it).
void makeRoomToGrow(QList<ChatItem> &items)
{
    if (items.size() >= kChatRoomFrom)
        items.reserve(items.size() + items.size() / 4);
}

} // namespace

std::optional<ServerToApp> decodeMessage(const QByteArray &frame)
{
    try {
        ServerToApp message = wire::decodeJson<ServerToApp>(frame);
        if (auto *chat = std::get_if<ServerToApp::Chat>(&message.value))
            makeRoomToGrow(chat->items);
        else if (auto *tail = std::get_if<ServerToApp::ChatTail>(&message.value))
            makeRoomToGrow(tail->tail.items);
        else if (auto *page = std::get_if<ServerToApp::ChatPage>(&message.value))
            makeRoomToGrow(page->page.items); // the rows already loaded join it too
        return message;
    } catch (const wire::DecodeError &e) {
        qCCritical(lcWireMessages, "Skipped undecodable message (%ld bytes): %s", long(frame.size()),
            qUtf8Printable(e.description()));
    }
    return std::nullopt;
}

} // namespace halvery

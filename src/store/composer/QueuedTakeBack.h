#pragma once

// Asking the server to hand back the prompts waiting in a session's queue,
// which the composer does on the recall key in an empty draft or with the
// caret at the draft's start.

#include <QtCore/QString>

namespace halvery {

class AppStore;

namespace QueuedTakeBack {

// Sends "queued.takeBack" for the session and returns true when all hold:
// the session exists and has not ended, the store is writable, no suggestion
// popup is shown, the draft is empty or its caret is exactly at its start,
// and a prompt of the chat is queued and not removed. Otherwise sends nothing
// and returns false. True once the message was handed to the store, even
// when the connection is down (the message source's affair). The draft is
// left alone: the server returns the prompts, which the store puts in the
// composer once their bubbles have left the chat.
bool takeBack(AppStore &store, const QString &sessionID, bool isPopupShown);

} // namespace QueuedTakeBack

} // namespace halvery

/*
 * Prunes the stored offsets in a single pass, continuing from the iterator that erase returns;
 * waitingAnchor is left untouched.
 */
#include "ui/chat/list/ChatFindAnchorOffsets.h"

namespace halvery {

void ChatFindAnchorOffsets::keepRows(const std::function<bool(const QString &rowID)> &keep)
{
    for (auto it = byRow.begin(); it != byRow.end();) {
        if (keep(it.key()))
            ++it;
        else
            it = byRow.erase(it);
    }
}

} // namespace halvery

/*
 * Forwards to two installers in a fixed order with no guard here, so repeat calls rely on theirs.
 */
#include "ui/chat/list/ChatListModel.h"

#include "ui/chat/list/ChatDetailExpansion.h"
#include "ui/chat/list/ChatRows.h"

namespace halvery::ChatListModel {

void install()
{
    ChatRows::install();
    ChatDetailExpansion::install();
}

} // namespace halvery::ChatListModel

#include "ui/chat/list/ChatDetailExpansion.h"

#include "store/session/SessionState.h"

namespace halvery::ChatDetailExpansion {

const ChatDetailIDs &chatDetailIDs(SessionState &state)
{
    static const ChatDetailIDs none;
    (void)state;
    return none;
}
QStringList toolRunIDs(SessionState &) { return {}; }
QStringList openableHiddenChatItemIDs(const SessionState &) { return {}; }
bool isOpenableHidden(const ChatItem &) { return false; }
const QList<ChatItem> &panelToolItems(SessionState &, const std::optional<QString> &)
{
    static const QList<ChatItem> none;
    return none;
}
PanelDetailIDs panelDetailIDs(SessionState &, const std::optional<QString> &, bool) { return {}; }
QSet<QString> everyPanelToolID(const SessionState &) { return {}; }
bool hasClosedToolRun(SessionState &, const std::optional<QString> &) { return false; }
bool hasClosedChatDetail(SessionState &, const std::optional<QString> &) { return false; }
void setAllToolRunsExpanded(SessionState &, bool, const std::optional<QString> &) { }
void setAllChatDetailsExpanded(SessionState &, bool, const std::optional<QString> &) { }
void endExpandModes(SessionState &) { }
void carryOpenRowIDs(SessionState &) { }
void install() { }

} // namespace halvery::ChatDetailExpansion

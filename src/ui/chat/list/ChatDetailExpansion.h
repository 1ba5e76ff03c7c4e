#pragma once

// A session's fold state as a whole: everything that can be opened in the
// chat and in the run panel, expand-all and collapse-all of tool runs and of
// all details (with their expand modes), and keeping rows open when
// regrouping gives them a new id. Free functions on a session state; main
// thread only.

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace halvery {

class SessionState;
struct ChatDetailIDs;
struct ChatItem;

namespace ChatDetailExpansion {

// Runs, tool lines, results and openable hidden items of the chat (memoised).
[[nodiscard]] const ChatDetailIDs &chatDetailIDs(SessionState &state);
[[nodiscard]] QStringList toolRunIDs(SessionState &state);
[[nodiscard]] QStringList openableHiddenChatItemIDs(const SessionState &state);
// Whether a hidden item has something to show when opened.
[[nodiscard]] bool isOpenableHidden(const ChatItem &item);

// The tool items of the run open in the panel (memoised).
[[nodiscard]] const QList<ChatItem> &panelToolItems(SessionState &state, const std::optional<QString> &openID);
struct PanelDetailIDs
{
    QStringList rows;
    QStringList results;
    bool operator==(const PanelDetailIDs &) const = default;
};
[[nodiscard]] PanelDetailIDs panelDetailIDs(
    SessionState &state, const std::optional<QString> &panelID, bool includesResults);
[[nodiscard]] QSet<QString> everyPanelToolID(const SessionState &state);

[[nodiscard]] bool hasClosedToolRun(SessionState &state, const std::optional<QString> &panelID);
[[nodiscard]] bool hasClosedChatDetail(SessionState &state, const std::optional<QString> &panelID);
void setAllToolRunsExpanded(SessionState &state, bool expand, const std::optional<QString> &panelID);
void setAllChatDetailsExpanded(SessionState &state, bool expand, const std::optional<QString> &panelID);
void endExpandModes(SessionState &state);

// After a chat change: an open row's openness passes to the row now holding
// its first item.
void carryOpenRowIDs(SessionState &state);

// Installs carrying and arrival opening into every session state.
void install();

} // namespace ChatDetailExpansion

} // namespace halvery

#pragma once

// The session menu's two commands that open or close many chat details at once: all tool
// calls, or all tool calls with their full results and the other foldable details. For the
// front window's selected session (and its run panel when the panel shows a run of that
// session) a command tells whether it is enabled, whether it will expand or collapse, its
// title, and what it changes when chosen. Nothing is stored: every call reads the session
// state afresh.

#include <QtCore/QString>

#include <optional>

namespace halvery {

class SessionState;
class SubagentPanelModel;

enum class ExpandAllCommand { toolRuns, chatDetails };

namespace ExpandAll {

struct State
{
    bool isEnabled = false;
    bool collapses = false;
    bool operator==(const State &) const = default;
};

// Disabled and expanding without a session state; otherwise enabled while there is
// something to open or close, collapsing while the session opens new items by itself or
// nothing it covers is closed.
[[nodiscard]] State state(ExpandAllCommand command, SessionState *session, const std::optional<QString> &panelID);
// Expands or collapses (the opposite of what state() reported as collapsing).
void perform(ExpandAllCommand command, SessionState *session, const std::optional<QString> &panelID);

// "Expand all tool calls", "Collapse all tool calls and results", ...
[[nodiscard]] QString phoneTitle(ExpandAllCommand command, bool collapses);
// The menu title: every word but "and" capitalised ("Expand All Tool Calls and Results").
[[nodiscard]] QString macTitle(ExpandAllCommand command, bool collapses);

// The panel's open run when the panel serves `sessionID`; none otherwise.
[[nodiscard]] std::optional<QString> panelID(const SubagentPanelModel &panel, const std::optional<QString> &sessionID);

} // namespace ExpandAll

} // namespace halvery

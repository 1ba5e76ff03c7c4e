#pragma once

// The subagent strip's content for one session: one row per subagent run the
// session's chat holds, in chat order (newest last).

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class AppStore;

struct SubagentStripRow
{
    QString id; // the run's tool-use id (the chat item's id when it has no tool call)
    QString itemID; // the chat item that started the run
    QString title; // the run's description, else the item's text
    bool isRunning = false;
    bool operator==(const SubagentStripRow &) const = default;
};

struct SubagentStripContent
{
    QList<SubagentStripRow> rows;
    bool operator==(const SubagentStripContent &) const = default;
};

namespace SubagentStrip {
// `now` (ms since 1970) is the time the rows are built for.
[[nodiscard]] SubagentStripContent content(AppStore &store, const QString &sessionID, double now);
} // namespace SubagentStrip

} // namespace halvery

#pragma once

// The slice of a session's fold state that concerns one chat row: which of the row's own
// items (and, for a tool run, the run itself) are open, which tool results show in full,
// and whether the row shows something that depends on the session working. The chat list
// builds one per row whenever it builds its entries; rows compare contexts to skip
// repainting, so a context holds nothing of other rows.
//
// Also the row expansion rule: where a row item reads and writes its open state.

#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace halvery {

class AppStore;
struct ChatRowModel;

struct ChatRowContext
{
    QSet<QString> expandedIDs;
    QSet<QString> fullResultIDs;
    bool isWorking = false;

    bool operator==(const ChatRowContext &) const = default;

    // The context of `row`, from the session's open set, its full-result set and whether
    // it works. A single item works when it is an error notice or a tool call without a
    // result; a tool run when one of its calls lacks a result; a subagent run never (and
    // its sets stay empty). A run's own id is looked up among the open ids only.
    [[nodiscard]] static ChatRowContext make(const ChatRowModel &row, const QSet<QString> &expanded,
        const QSet<QString> &fullResults, bool sessionIsWorking);

    // The same context narrowed to the given item ids (a child of a tool run).
    [[nodiscard]] ChatRowContext narrowed(const QSet<QString> &ids) const;
};

// Whether a row item is open, and how it opens or closes:
// - without a session id, the view's own flag decides and takes the change;
// - with one, the context (when the row has one) is read, else the session state's open
//   set; a change always goes to the session state (the context follows when the chat
//   list rebuilds it).
namespace ChatRowExpansion {

[[nodiscard]] bool isExpanded(const QString &itemID, const QString &sessionID,
    const std::optional<ChatRowContext> &context, AppStore *store, bool localFlag);

// Writes `expanded`: to the session state when there is a session id and a store, else
// to `localFlag`.
void setExpanded(const QString &itemID, const QString &sessionID, AppStore *store, bool &localFlag, bool expanded);

// Sets the opposite of the current open state.
void toggle(const QString &itemID, const QString &sessionID, const std::optional<ChatRowContext> &context,
    AppStore *store, bool &localFlag);

} // namespace ChatRowExpansion

} // namespace halvery

#pragma once

// One row of a run's steps as the run panel lists them: the nesting of runs
// inside runs flattened into rows, each with its depth (12 points of indent a
// level). A level lists the run's shown children (a nested run as its header
// followed by its own level one deeper, a received message as a prompt card,
// a tool call in the tool rows' fold form, any other item as Markdown), then
// the run's report and its statistics line.

#include "net/text/MarkedText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace halvery {

struct SubagentStep
{
    enum class Kind { prompt, nested, received, tool, text, report, stats };

    Kind kind = Kind::text;
    int depth = 0;
    // The child for nested, received, tool and text rows; the run's own item
    // for its prompt, report and statistics.
    ChatItem item;
    // The prompt, message or report (Markdown, marked again where it is
    // rendered: pass its source there), or the statistics line.
    MarkedText text;
    MarkedText label; // "Prompt", the sender, "Result" or "Error"
    bool isError = false;

    bool operator==(const SubagentStep &) const = default;

    // Unique among the rows of one list.
    [[nodiscard]] QString id() const;
    // The find key of the row's text ("c:" + id, a report's + ":report"), if it has one.
    [[nodiscard]] std::optional<QString> findKey() const;
    // The find anchor the row carries ("find-" + the item's key).
    [[nodiscard]] std::optional<QString> findAnchor() const;

    // The rows of a run: its prompt first when `withPrompt`, then its level.
    // A nested run already listed above itself is not listed again.
    [[nodiscard]] static QList<SubagentStep> rows(
        const ChatItem &run, const QList<ChatItem> &children, bool withPrompt);
};

} // namespace halvery

#pragma once

// What a passage of flowed board text is and what the passage menu does with
// it: the text of the row under a right-click, the menu's gates from the
// board and the draw context, and the chosen action carried out through the
// store (quote, expand, ask) or the clipboard (copy, copy a command).

#include "store/board/BoardRows.h"
#include "wire/board/BoardView.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <optional>

namespace halvery {

class AppStore;

struct PassageMenuAction
{
    enum class Kind { copyCommand, expand, superAsk, copy, quote, ask };
    Kind kind = Kind::copy;
    QString command {}; // copyCommand only
    bool operator==(const PassageMenuAction &) const = default;
};

struct FlowPassage
{
    QString text;
    QStringList commands;
    bool operator==(const FlowPassage &) const = default;
};

// One entry of the passage menu.
struct PassageMenuEntry
{
    PassageMenuAction action;
    QString title;
    bool isEnabled = true;
    std::optional<QString> disabledReason; // shown as the entry's tooltip
    bool operator==(const PassageMenuEntry &) const = default;
};

namespace BoardFlowPassages {

// The passage menu in order: quote, expand (with extras), super ask (when
// shown), ask (when side questions can be asked), the commands, copy.
[[nodiscard]] QList<PassageMenuEntry> passageMenuEntries(
    bool hasExtras, bool canAsk, bool isReadOnly, bool showsSuperAsk, const QStringList &commands);

// The passage of a row: a paragraph's or item's text, a pick title; none for
// nested sections, copy boxes, command runs and media.
[[nodiscard]] std::optional<QString> passageText(const BoardRow &row);
// The passage of a row with the slash commands an item writes as inline code.
[[nodiscard]] std::optional<FlowPassage> passage(const BoardRow &row);
// Extras are offered while the session's board has them and the draw context is writable.
[[nodiscard]] bool canExtras(const std::optional<BoardView> &board, bool isReadOnly);
// Side questions besides need the board to allow them.
[[nodiscard]] bool canAsk(const std::optional<BoardView> &board, bool isReadOnly);

// Carries out an action on the passage text `text`. The source of a request is
// `source`, else the passage last resolved under a click, else the text itself.
// `copy` puts a text on the clipboard.
void perform(const PassageMenuAction &action, const QString &text, const std::optional<QString> &source,
    const std::optional<QString> &clickedPassageText, AppStore &store, const QString &sessionID,
    const std::function<void(const QString &)> &copy);

} // namespace BoardFlowPassages

} // namespace halvery

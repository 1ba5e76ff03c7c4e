#pragma once

// The keys of the composer's editor, as one table: each row names a key, the
// condition under which it applies and its action, and ends the key press
// handled (consumed) or ignored (the editor's own editing, and the window's
// keys, get it). Rows of one key are tried in order; the first whose
// condition holds applies.
//
// Modifiers as the desktop has them: Command is Ctrl, Control is Meta,
// Option is Alt. Return and Enter are one key; Backtab is Shift+Tab.

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>

class QKeyEvent;

namespace halvery {

struct ComposerKeyActions
{
    qint64 matchCount = 0;
    bool hasPermissionCard = false;
    std::function<void(bool allow)> answerPermission;
    std::function<void(int step)> moveHighlight;
    std::function<void()> acceptHighlighted;
    std::function<bool()> recallOlderPrompt;
    std::function<bool()> recallNewerPrompt;
    std::function<void()> escape;
    std::function<bool()> toggleLastSent;
    std::function<void()> cyclePermissionMode;
    std::function<void()> openModelMenu;
    std::function<void()> openEffortMenu;
    std::function<void()> send;
};

namespace ComposerKeys {

enum class Key { escape, p, o, up, down, tab, returnKey };

// One press as the table sees it.
struct Press
{
    Key key = Key::escape;
    bool command = false; // Ctrl
    bool control = false; // Meta
    bool option = false; // Alt
    bool shift = false;
};

struct Row
{
    Key key;
    // For the tables of shortcuts and of tests: "Tab, no Shift, no matches".
    QString description;
    std::function<bool(const Press &, const ComposerKeyActions &)> applies;
    // Returns whether the press was handled.
    std::function<bool(const Press &, const ComposerKeyActions &)> act;
};

[[nodiscard]] const QList<Row> &table();
// The press a key event makes, or none for keys the table does not name.
[[nodiscard]] std::optional<Press> press(const QKeyEvent &event);
// Runs the first applying row; false when none applies or its action
// ignored the press.
bool handle(const Press &press, const ComposerKeyActions &actions);
bool handle(const QKeyEvent &event, const ComposerKeyActions &actions);
// Option+P and Option+O: claimed before menu mnemonics see them.
[[nodiscard]] bool claimsShortcut(const QKeyEvent &event);

} // namespace ComposerKeys

} // namespace halvery

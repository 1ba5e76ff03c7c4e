/*
 * Reduces a key event to a Press and lets the first matching table row decide what becomes of it.
 * press maps the key and its modifiers, handle walks the table and returns the verdict of the row
 * it ran, and claimsShortcut examines the same Press without running an action. Row order carries
 * the logic: for one key, the narrow conditions stand ahead of the row that applies in every case,
 * so moving a row changes what the key does.
 */
#include "ui/composer/ComposerKeys.h"

#include <QtGui/QKeyEvent>

#include <optional>

namespace halvery::ComposerKeys {

namespace {

bool exactlyOption(const Press &p)
{
    return p.option && !p.command && !p.control && !p.shift;
}

bool always(const Press &, const ComposerKeyActions &)
{
    return true;
}

// The key is consumed even when no callback is set, so it does not reach the editor instead.
bool handled(const std::function<void()> &action)
{
    if (action)
        action();
    return true;
}

// Here the callback decides. A missing one counts as ignored, so Up without a recall action keeps
// its usual meaning in the editor.
bool ask(const std::function<bool()> &action)
{
    return action && action();
}

} // namespace

const QList<Row> &table()
{
    // Built on the first call and shared from then on; the lambdas capture nothing and get their
    // state through the arguments. With matchCount 2, Shift+Tab stops at the first tab row and is
    // ignored, while plain Tab fails both Shift rows and accepts the highlighted match.
    static const QList<Row> rows {
        { Key::escape, QStringLiteral("Escape"), always,
            [](const Press &, const ComposerKeyActions &a) { return handled(a.escape); } },
        { Key::p, QStringLiteral("Option+P"),
            [](const Press &p, const ComposerKeyActions &) { return exactlyOption(p); },
            [](const Press &, const ComposerKeyActions &a) { return handled(a.openModelMenu); } },
        { Key::p, QStringLiteral("P, other modifiers"), always,
            [](const Press &, const ComposerKeyActions &) { return false; } },
        { Key::o, QStringLiteral("Option+O"),
            [](const Press &p, const ComposerKeyActions &) { return exactlyOption(p); },
            [](const Press &, const ComposerKeyActions &a) { return handled(a.openEffortMenu); } },
        { Key::o, QStringLiteral("O, other modifiers"), always,
            [](const Press &, const ComposerKeyActions &) { return false; } },
        { Key::up, QStringLiteral("Up, with matches"),
            [](const Press &, const ComposerKeyActions &a) { return a.matchCount >= 1; },
            [](const Press &, const ComposerKeyActions &a) {
                if (a.moveHighlight)
                    a.moveHighlight(-1);
                // Handled even without a callback, so the caret stays put while matches are up.
                return true;
            } },
        { Key::up, QStringLiteral("Up, no matches"), always,
            [](const Press &, const ComposerKeyActions &a) { return ask(a.recallOlderPrompt); } },
        { Key::down, QStringLiteral("Down, with matches"),
            [](const Press &, const ComposerKeyActions &a) { return a.matchCount >= 1; },
            [](const Press &, const ComposerKeyActions &a) {
                if (a.moveHighlight)
                    a.moveHighlight(1);
                return true;
            } },
        { Key::down, QStringLiteral("Down, no matches"), always,
            [](const Press &, const ComposerKeyActions &a) { return ask(a.recallNewerPrompt); } },
        { Key::tab, QStringLiteral("Shift+Tab, with matches"),
            [](const Press &p, const ComposerKeyActions &a) { return p.shift && a.matchCount != 0; },
            [](const Press &, const ComposerKeyActions &) { return false; } },
        { Key::tab, QStringLiteral("Shift+Tab, no matches"),
            [](const Press &p, const ComposerKeyActions &) { return p.shift; },
            [](const Press &, const ComposerKeyActions &a) { return handled(a.cyclePermissionMode); } },
        { Key::tab, QStringLiteral("Tab, with matches"),
            [](const Press &, const ComposerKeyActions &a) { return a.matchCount >= 1; },
            [](const Press &, const ComposerKeyActions &a) { return handled(a.acceptHighlighted); } },
        { Key::tab, QStringLiteral("Tab, no matches"), always,
            [](const Press &, const ComposerKeyActions &a) { return ask(a.toggleLastSent); } },
        { Key::returnKey, QStringLiteral("Command+Return, permission waiting"),
            [](const Press &p, const ComposerKeyActions &a) { return a.hasPermissionCard && p.command; },
            [](const Press &p, const ComposerKeyActions &a) {
                // Shift turns the answer round: Command+Return passes true, Command+Shift+Return
                // passes false. The row has to precede the Shift+Return row, which would otherwise
                // leave the second one to the editor.
                if (a.answerPermission)
                    a.answerPermission(!p.shift);
                return true;
            } },
        { Key::returnKey, QStringLiteral("Control+Return or Shift+Return"),
            [](const Press &p, const ComposerKeyActions &) { return p.control || p.shift; },
            [](const Press &, const ComposerKeyActions &) { return false; } },
        { Key::returnKey, QStringLiteral("Return, with matches"),
            [](const Press &, const ComposerKeyActions &a) { return a.matchCount >= 1; },
            [](const Press &, const ComposerKeyActions &a) { return handled(a.acceptHighlighted); } },
        { Key::returnKey, QStringLiteral("Return"), always,
            [](const Press &, const ComposerKeyActions &a) { return handled(a.send); } },
    };
    return rows;
}

std::optional<Press> press(const QKeyEvent &event)
{
    Press p;
    const Qt::KeyboardModifiers m = event.modifiers();
    p.command = m & Qt::ControlModifier;
    p.control = m & Qt::MetaModifier;
    p.option = m & Qt::AltModifier;
    p.shift = m & Qt::ShiftModifier;
    const QString text = event.text();
    switch (event.key()) {
    case Qt::Key_Escape:
        p.key = Key::escape;
        return p;
    case Qt::Key_Up:
        p.key = Key::up;
        return p;
    case Qt::Key_Down:
        p.key = Key::down;
        return p;
    case Qt::Key_Tab:
        p.key = Key::tab;
        return p;
    case Qt::Key_Backtab:
        p.key = Key::tab;
        // Set by hand, so the Shift+Tab rows match even if the event carries no Shift modifier.
        p.shift = true;
        return p;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        p.key = Key::returnKey;
        return p;
    case Qt::Key_P:
        p.key = Key::p;
        return p;
    case Qt::Key_O:
        p.key = Key::o;
        return p;
    default:
        break;
    }
    // Option on some layouts types the character instead of the letter.
    if (text == QStringLiteral("\u03C0")) {
        // The modifiers stay as reported, so a layout that types this character without Option
        // ends at the row that ignores the press.
        p.key = Key::p;
        return p;
    }
    if (text == QStringLiteral("\u00F8")) {
        p.key = Key::o;
        return p;
    }
    return std::nullopt;
}

bool handle(const Press &press, const ComposerKeyActions &actions)
{
    for (const Row &row : table()) {
        // The first applying row is final: when its action returns false, later rows of the same
        // key are not tried.
        if (row.key == press.key && row.applies(press, actions))
            return row.act(press, actions);
    }
    return false;
}

bool handle(const QKeyEvent &event, const ComposerKeyActions &actions)
{
    const std::optional<Press> p = press(event);
    return p && handle(*p, actions);
}

// Does not look at the actions, so the shortcut is claimed whether or not a menu callback is set.
bool claimsShortcut(const QKeyEvent &event)
{
    const std::optional<Press> p = press(event);
    return p && (p->key == Key::p || p->key == Key::o) && exactlyOption(*p);
}

} // namespace halvery::ComposerKeys

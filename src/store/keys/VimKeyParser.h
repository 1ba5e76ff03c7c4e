#pragma once

// The Vim-style key grammar of a window: one typed character (or Escape) at
// a time, at most one command out, with the one-key prefix "g" kept for the
// two-key sequences "gg" and "gi". Pure values; nothing here fails.

#include "store/shell/ShellTypes.h"

#include <QtCore/QString>

#include <optional>

namespace halvery {

// What the parser is fed: one typed character exactly as typed, or Escape.
struct VimKeyInput
{
    bool isEscape = false;
    QString character;

    [[nodiscard]] static VimKeyInput escape() { return { true, {} }; }
    [[nodiscard]] static VimKeyInput typed(const QString &character) { return { false, character }; }
    bool operator==(const VimKeyInput &) const = default;
};

// A command of the Vim keys. Counts are signed steps: +1 is down, towards the
// end of the content.
struct VimCommand
{
    enum class Kind {
        scrollLine,
        scrollHalfPage,
        scrollPage,
        focusPane,
        scrollTop,
        scrollBottom,
        find,
        focusComposer,
        escape
    };

    Kind kind = Kind::escape;
    int count = 0; // the scroll steps only
    FindPane pane = FindPane::chat; // focusPane only

    [[nodiscard]] static VimCommand scrollLine(int count) { return { Kind::scrollLine, count }; }
    [[nodiscard]] static VimCommand scrollHalfPage(int count) { return { Kind::scrollHalfPage, count }; }
    [[nodiscard]] static VimCommand scrollPage(int count) { return { Kind::scrollPage, count }; }
    [[nodiscard]] static VimCommand focusPane(FindPane pane) { return { Kind::focusPane, 0, pane }; }
    [[nodiscard]] static VimCommand of(Kind kind) { return { kind }; }
    // One of the five commands that scroll a pane.
    [[nodiscard]] bool isScroll() const;
    bool operator==(const VimCommand &) const = default;
};

class VimKeyParser
{
public:
    // Takes one input and returns the command it completes, if any. Every
    // call clears the prefix first; only a "g" that completes nothing sets it.
    std::optional<VimCommand> feed(const VimKeyInput &input);

    [[nodiscard]] const std::optional<QString> &pending() const { return m_pending; }
    bool operator==(const VimKeyParser &) const = default;

private:
    std::optional<QString> m_pending;
};

} // namespace halvery

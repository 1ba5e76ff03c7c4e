#pragma once

// The timing of a double Escape: two Escapes within half a second (bound
// included) form a pair. Times are key event timestamps in milliseconds. The
// key routing and the double-Escape monitor both write the one shared
// instance, so it does not matter which of them sees an Escape first: a
// press at the time already recorded never pairs with itself.

#include <QtCore/QtGlobal>

#include <optional>

namespace halvery {

class EscapeSequence
{
public:
    static constexpr qint64 kPairWindowMs = 500;

    // What an Escape did before its timing is looked at.
    enum class Press {
        findBarShown, // the find bar is open and handles this Escape itself
        snapshotLeft, // this Escape took the board back from an earlier snapshot
        chatToComposer, // this Escape moves the caret from the chat list to the composer
        plain,
    };
    enum class Outcome { ignored, handled, pair };

    [[nodiscard]] static EscapeSequence &shared();

    Outcome press(Press kind, qint64 atMs);

    [[nodiscard]] const std::optional<qint64> &lastPress() const { return m_lastPress; }
    void setLastPress(std::optional<qint64> atMs) { m_lastPress = atMs; }

private:
    std::optional<qint64> m_lastPress;
};

} // namespace halvery

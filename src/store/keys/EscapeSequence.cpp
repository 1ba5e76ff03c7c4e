/*
 * Sorts each Escape by its kind first and lets only plain presses reach the timing, which compares
 * the press with the time kept in m_lastPress.
 */
#include "store/keys/EscapeSequence.h"

namespace halvery {

EscapeSequence &EscapeSequence::shared()
{
    static EscapeSequence sequence;
    return sequence;
}

EscapeSequence::Outcome EscapeSequence::press(Press kind, qint64 atMs)
{
    switch (kind) {
    case Press::findBarShown:
        return Outcome::ignored;
    case Press::snapshotLeft:
        m_lastPress.reset();
        return Outcome::handled;
    case Press::chatToComposer:
        m_lastPress = atMs;
        return Outcome::ignored;
    case Press::plain:
        break;
    }
    if (!m_lastPress) {
        m_lastPress = atMs;
        return Outcome::ignored;
    }
    const qint64 since = atMs - *m_lastPress;
    if (since == 0) // the same event seen twice
        return Outcome::ignored;
    // With 1000 recorded, 1500 pairs and 1501 starts afresh. Clearing the record keeps a third
    // quick press from pairing with the second.
    if (since > 0 && since <= kPairWindowMs) {
        m_lastPress.reset();
        return Outcome::pair;
    }
    m_lastPress = atMs;
    return Outcome::ignored;
}

} // namespace halvery

/*
 * Moves keyboard focus between the composer and the rows of draft picks. Focus is remembered by
 * answer id rather than by row index, and moveFocus and removeFocused look that id up again in the
 * state's current picks, so edits made elsewhere do not shift it to a neighbouring row. Both act
 * only for the state that toggleFocus stored. When focus goes back to the composer, dropFocus runs
 * first and the editor is asked for focus after it.
 */
#include "store/shell/window/PicksTrayModel.h"

#include "store/board/Picks.h"
#include "store/session/SessionState.h"

#include <algorithm>

namespace halvery {

SessionState *PicksTrayModel::focusedState() const
{
    return m_focusedState.data();
}

void PicksTrayModel::setFocusedAnswer(const std::optional<QString> &answer)
{
    if (m_focusedAnswer == answer)
        return;
    m_focusedAnswer = answer;
    Q_EMIT changed();
}

void PicksTrayModel::setTrayFocused(bool focused)
{
    if (m_isTrayFocused == focused)
        return;
    m_isTrayFocused = focused;
    Q_EMIT changed();
}

bool PicksTrayModel::isFocusedOn(const SessionState &state) const
{
    return m_isTrayFocused && m_focusedState == &state;
}

void PicksTrayModel::toggleFocus(SessionState &state)
{
    if (isFocusedOn(state)) {
        dropFocus();
        state.incrementEditorFocusRequest();
        return;
    }
    if (state.draftPicks().isEmpty())
        return;
    // The fields are written directly, so that one changed() announces the complete new focus.
    m_focusedState = &state;
    m_sessionID = state.info() ? std::optional<QString>(state.info()->id) : std::nullopt;
    m_isTrayFocused = true;
    m_focusedAnswer = state.draftPicks().first().answer;
    Q_EMIT changed();
}

void PicksTrayModel::moveFocus(int step, SessionState &state)
{
    const QList<Pick> picks = state.draftPicks();
    if (!isFocusedOn(state) || picks.isEmpty())
        return;
    const qsizetype n = picks.size();
    // Used when the focused answer is missing or no longer among the picks: with three picks, +1
    // gives 0 and -1 gives 2.
    qsizetype target = step >= 1 ? step - 1 : n + step;
    if (m_focusedAnswer) {
        const auto at = std::find_if(picks.cbegin(), picks.cend(), [&](const Pick &p) { return p.answer == *m_focusedAnswer; });
        if (at != picks.cend())
            target = (at - picks.cbegin()) + step;
    }
    setFocusedAnswer(picks.at(std::clamp<qsizetype>(target, 0, n - 1)).answer);
}

void PicksTrayModel::removeFocused(SessionState &state)
{
    if (!isFocusedOn(state) || !m_focusedAnswer)
        return;
    const QList<Pick> picks = state.draftPicks();
    const auto at = std::find_if(picks.cbegin(), picks.cend(), [&](const Pick &p) { return p.answer == *m_focusedAnswer; });
    if (at == picks.cend())
        return;
    const qsizetype i = at - picks.cbegin();
    const QList<Pick> left = togglePick(picks, *m_focusedAnswer);
    state.setDraftPicks(left);
    if (!left.isEmpty()) {
        // With A, B, C and C focused, i is 2 and two picks are left, so min(2, 1) selects B.
        setFocusedAnswer(left.at(std::min(i, left.size() - 1)).answer);
        return;
    }
    dropFocus();
    state.incrementEditorFocusRequest();
}

void PicksTrayModel::dropFocus()
{
    if (!m_isTrayFocused && !m_focusedAnswer && !m_focusedState && !m_sessionID)
        return;
    m_isTrayFocused = false;
    m_focusedAnswer.reset();
    m_focusedState = nullptr;
    m_sessionID.reset();
    Q_EMIT changed();
}

std::optional<QString> PicksTrayModel::openFocusedComment()
{
    if (!m_isTrayFocused || !m_focusedAnswer)
        return std::nullopt;
    // Copied first, because dropFocus() resets the member.
    const std::optional<QString> answer = m_focusedAnswer;
    dropFocus();
    return answer;
}

} // namespace halvery

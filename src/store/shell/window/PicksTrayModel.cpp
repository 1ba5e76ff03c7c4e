#include "store/shell/window/PicksTrayModel.h"

#include "store/session/SessionState.h"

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

void PicksTrayModel::toggleFocus(SessionState &state)
{
    if (m_isTrayFocused && m_focusedState == &state) {
        dropFocus();
        state.incrementEditorFocusRequest();
        return;
    }
    if (state.draftPicks().isEmpty())
        return;
    m_isTrayFocused = true;
    m_focusedState = &state;
    m_focusedAnswer = state.draftPicks().first().answer;
    Q_EMIT changed();
}

void PicksTrayModel::dropFocus()
{
    if (!m_isTrayFocused && !m_focusedAnswer && !m_focusedState)
        return;
    m_isTrayFocused = false;
    m_focusedAnswer.reset();
    m_focusedState = nullptr;
    Q_EMIT changed();
}

std::optional<QString> PicksTrayModel::openFocusedComment()
{
    if (!m_isTrayFocused || !m_focusedAnswer)
        return std::nullopt;
    const std::optional<QString> answer = m_focusedAnswer;
    dropFocus();
    return answer;
}

} // namespace halvery

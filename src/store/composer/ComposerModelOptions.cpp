/*
 * Holds the open list and its highlighted row in the session's state and decides how a change
 * travels. requestModelEffortChange sends it or parks it as the pending change;
 * confirmModelEffortChange takes the parked one out and sends it. The first confirmation is
 * remembered in the state, and later requests then skip the card. Both paths end in
 * sendModelEffortChange, which does no checks of its own.
 */
#include "store/composer/ComposerModel.h"

// The model and effort lists of the options row: opening and closing them,
// and a change that goes out at once or waits for the confirmation card.

#include "store/app/AppStore.h"
#include "store/composer/ModelEffortChoices.h"
#include "store/session/SessionState.h"

namespace halvery {

bool ComposerModel::canChangeModelAndEffort() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    return info && info->status != SessionStatus::ended && !m_store.isReadOnly();
}

bool ComposerModel::hasNoConversation() const
{
    const std::optional<SessionInfo> &info = m_state.info();
    // A session that does not say whether it had a turn counts as having had one, so the change is
    // confirmed first.
    return info && info->noTurnYet.value_or(false) && !info->lastReplyAt;
}

qint64 ComposerModel::initialOptionsHighlight(OptionsPopover popover) const
{
    const std::optional<SessionInfo> &info = m_state.info();
    if (!info)
        return 0;
    if (popover == OptionsPopover::effortChoices) {
        if (!info->effort)
            return 0;
        // indexOf gives -1 for an effort that is not in the list; the first row is then
        // highlighted.
        return std::max<qint64>(0, ModelEffortChoices::effortChoices().indexOf(*info->effort));
    }
    const QString current = ModelEffortChoices::pickerModel(info->model);
    return std::max<qint64>(0, ModelEffortChoices::modelChoices(current).indexOf(current));
}

void ComposerModel::openOptionsPopover(OptionsPopover popover, bool allowsPopover) const
{
    if (!allowsPopover || !canChangeModelAndEffort())
        return;
    m_state.setOptionsPopover(popover);
    m_state.setOptionsHighlight(initialOptionsHighlight(popover));
}

void ComposerModel::openEffortMenu(bool allowsPopover) const
{
    openOptionsPopover(OptionsPopover::effortChoices, allowsPopover);
}

void ComposerModel::closeOptionsPopover(bool returnFocus) const
{
    m_state.setOptionsPopover(std::nullopt);
    m_state.setOptionsHighlight(std::nullopt);
    if (returnFocus)
        m_state.incrementEditorFocusRequest();
}

void ComposerModel::requestModelEffortChange(const ModelEffortChange &change) const
{
    if (!canChangeModelAndEffort())
        return;
    const std::optional<SessionInfo> &info = m_state.info();
    if (!info)
        return;
    // The list closes before the comparison below, so picking the value already in use just closes
    // it. An unset effort equals no choice, and the change goes on.
    m_state.setOptionsPopover(std::nullopt);
    m_state.setOptionsHighlight(std::nullopt);
    if (const auto *effort = std::get_if<EffortLevel>(&change.value)) {
        if (info->effort && *info->effort == *effort)
            return;
    } else if (std::get<QString>(change.value) == ModelEffortChoices::pickerModel(info->model)) {
        // Compared in the picker's form of the model, the same form initialOptionsHighlight looks
        // up.
        return;
    }
    if (m_state.hasConfirmedModelEffortChange() || hasNoConversation())
        sendModelEffortChange(change);
    else
        m_state.setPendingModelEffortChange(change);
}

void ComposerModel::confirmModelEffortChange() const
{
    const std::optional<ModelEffortChange> change = m_state.pendingModelEffortChange();
    if (!change)
        return;
    // Unparked before the check, so that a change which is no longer allowed, say because the
    // session has ended meanwhile, does not stay waiting.
    m_state.setPendingModelEffortChange(std::nullopt);
    if (!canChangeModelAndEffort())
        return;
    m_state.setHasConfirmedModelEffortChange(true);
    sendModelEffortChange(*change);
}

void ComposerModel::sendModelEffortChange(const ModelEffortChange &change) const
{
    if (const auto *effort = std::get_if<EffortLevel>(&change.value))
        m_store.setEffort(m_id, *effort);
    else
        m_store.setModel(m_id, std::get<QString>(change.value));
}

} // namespace halvery

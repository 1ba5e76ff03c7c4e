/*
 * Each setter stores the new value before it signals, so slots read the current state.
 */
#include "store/pairing/PairingLinkState.h"

namespace halvery {

PairingLinkState &PairingLinkState::shared()
{
    // Never deleted, so it stays valid for code that runs during process exit.
    static PairingLinkState *instance = new PairingLinkState;
    return *instance;
}

void PairingLinkState::setPending(std::optional<PairingOffer> offer)
{
    if (offer == m_pending)
        return;
    m_pending = std::move(offer);
    Q_EMIT pendingChanged();
}

void PairingLinkState::setConfirmShown(bool shown)
{
    if (shown == m_isConfirmShown)
        return;
    m_isConfirmShown = shown;
    Q_EMIT isConfirmShownChanged();
}

} // namespace halvery

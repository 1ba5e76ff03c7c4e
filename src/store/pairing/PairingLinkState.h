#pragma once

#include "net/relay/PairingOffer.h"

#include <QtCore/QObject>

#include <optional>

namespace halvery {

// The offer of the last opened pairing link that waits for the user's
// confirmation, and whether a confirmation sheet for it is on screen.
// GUI thread only.
class PairingLinkState : public QObject
{
    Q_OBJECT
public:
    explicit PairingLinkState(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    // The one instance of the process.
    static PairingLinkState &shared();

    [[nodiscard]] const std::optional<PairingOffer> &pending() const { return m_pending; }
    // Storing a value equal to the current one notifies nobody.
    void setPending(std::optional<PairingOffer> offer);

    [[nodiscard]] bool isConfirmShown() const { return m_isConfirmShown; }
    void setConfirmShown(bool shown);

Q_SIGNALS:
    void pendingChanged();
    void isConfirmShownChanged();

private:
    std::optional<PairingOffer> m_pending;
    bool m_isConfirmShown = false;
};

} // namespace halvery

#pragma once

// The pairing model's calls of a server's HTTP API.

#include "net/api/PairingRecords.h"

#include <QCoro/QCoroTask>

namespace halvery {

class PairingAPI
{
public:
    virtual ~PairingAPI() = default;

    // `platform` is the device's platform word.
    virtual QCoro::Task<PairingGrant> pair(QString code, QString name, QString platform) = 0;
    virtual QCoro::Task<PairingCode> pairingCode() = 0;
    virtual QCoro::Task<RelayStatusInfo> relayStatus() = 0;
    virtual QCoro::Task<RelayPairingOfferInfo> relayPairingOffer() = 0;
    virtual QCoro::Task<QList<PairedDevice>> devices() = 0;
    virtual QCoro::Task<TailscaleStatus> tailscale() = 0;
    virtual QCoro::Task<void> removeDevice(QString id) = 0;
};

} // namespace halvery

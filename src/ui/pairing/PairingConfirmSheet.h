#pragma once

// The confirmation before pairing with the server behind a pairing link.
// Besides the name the link gives, it shows what the link cannot fake
// unnoticed: the relay host it goes through and a short fingerprint of the
// server's key. "Cancel" is the default button; "Pair" must be chosen.
// Closing it any way drops the pending offer.

#include "net/relay/PairingOffer.h"

#include <QtWidgets/QDialog>

#include <QCoro/QCoroTask>

#include <functional>

class QLabel;
class QPushButton;

namespace halvery {

class ServerConnection;
class WideButtonLabel;

class PairingConfirmSheet : public QDialog
{
    Q_OBJECT
public:
    using PairRelay = std::function<QCoro::Task<ServerConnection *>(PairingOffer)>;
    // Wide enough for the window title in the desktop's title bar, beside its
    // buttons; the captions then wrap less.
    static constexpr int kMinimumWidth = 420;

    PairingConfirmSheet(PairingOffer offer, PairRelay pairRelay, QWidget *parent = nullptr);

    [[nodiscard]] const PairingOffer &offer() const { return m_offer; }
    [[nodiscard]] bool isPairing() const { return m_isPairing; }
    // One attempt at a time; success clears the pending offer and closes.
    QCoro::Task<void> pair();

    // The expiry line: "Code expires at 14:05" (the time alone).
    static QString expiryText(double expiresAtMs);

protected:
    void done(int result) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    PairingOffer m_offer;
    PairRelay m_pairRelay;
    QLabel *m_error;
    QPushButton *m_pair;
    bool m_isPairing = false;
};

} // namespace halvery

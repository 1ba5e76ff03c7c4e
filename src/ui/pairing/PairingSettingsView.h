#pragma once

// The "Pairing" section of a server's page. Unpaired (or refused): the code
// form (exactly six ASCII digits; "Pair" stays disabled until then) or, for
// a server reached through the relay, a request to scan a new QR code.
// Paired: the devices paired with the server, with "Remove" for all but this
// one, and the relay QR block.

#include "net/ServerEntry.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace halvery {

class AppStore;
class Clock;
class PairingModel;
class RelayPairingQRModel;
class RelayPairingQRView;
struct PairedDeviceRow;

class PairingSettingsView : public QWidget
{
    Q_OBJECT
public:
    PairingSettingsView(AppStore &store, PairingModel *pairing, std::optional<ServerEntry> entry, Clock &clock,
        QWidget *parent = nullptr);
    ~PairingSettingsView() override;

    void setServerPlatform(const std::optional<QString> &platform);
    // Pairs with the code in the field (six digits, one attempt at a time).
    QCoro::Task<void> pair();
    QCoro::Task<void> reloadDevices();
    // Removes a device after the user confirms (or at once when `confirmed`).
    void remove(const PairedDeviceRow &device, bool confirmed = false);

    [[nodiscard]] RelayPairingQRModel &relayQR() const { return *m_relayQR; }

private:
    void refresh();
    void rebuildDevices();
    [[nodiscard]] bool showsForm() const;
    QCoro::Task<void> loadRelayStatus();

    AppStore &m_store;
    PairingModel *m_pairing;
    std::optional<ServerEntry> m_entry;
    Clock &m_clock;
    std::optional<QString> m_platform;
    std::unique_ptr<RelayPairingQRModel> m_relayQR;
    QWidget *m_form;
    QLabel *m_qrPrompt;
    QWidget *m_codeRow;
    QLineEdit *m_code;
    QPushButton *m_pair;
    QLabel *m_pairingProgress;
    QLabel *m_pairError;
    QLabel *m_hint;
    QWidget *m_paired;
    QLabel *m_listError;
    QVBoxLayout *m_devices;
    RelayPairingQRView *m_relayView;
    bool m_isPairing = false;
    std::optional<QString> m_pairErrorText;
    std::optional<QString> m_listErrorText;
    QString m_reloadKey;
    int m_relayStatusRequests = 0;
    QPointer<QMessageBox> m_removeQuestion;
};

} // namespace halvery

#pragma once

// "Pair over the internet": a button that asks the server for a relay
// pairing offer, then the offer's QR code with its m:ss countdown, the copy
// button and, when the server is not on the relay yet, a caution line.

#include "net/ServerEntry.h"

#include <QtWidgets/QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;

namespace halvery {

class Clock;
class PairingModel;
class RelayPairingQRModel;

class RelayPairingQRView : public QWidget
{
    Q_OBJECT
public:
    RelayPairingQRView(RelayPairingQRModel &model, PairingModel *pairing, std::optional<ServerEntry> entry,
        Clock &clock, QWidget *parent = nullptr);

    // Redraws from the model at the clock's time (also once a second).
    void refresh();
    // Puts plain text on the clipboard (the system clipboard by default).
    std::function<void(const QString &)> copyText;

private:
    RelayPairingQRModel &m_model;
    PairingModel *m_pairing;
    std::optional<ServerEntry> m_entry;
    Clock &m_clock;
    QLabel *m_title;
    QPushButton *m_newCode;
    QLabel *m_progress;
    QLabel *m_image;
    QLabel *m_scanHint;
    QLabel *m_expiry;
    QPushButton *m_copy;
    QLabel *m_notConnected;
    QLabel *m_error;
    QTimer *m_tick;
    QUrl m_imageURL;
};

} // namespace halvery

#pragma once

// "Scan QR code" without a camera: the user pastes the pairing link the computer
// shows. A usable relay pairing is handed on and the sheet closes; anything
// else shows why and the sheet stays.

#include "ui/kit/TitledSheet.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace halvery {

class Clock;
struct PairingOffer;

class PairingScannerSheet : public TitledSheet
{
    Q_OBJECT
public:
    PairingScannerSheet(Clock &clock, std::function<void(const PairingOffer &)> onPair, QWidget *parent = nullptr);

    // Classifies the text: hands a relay pairing on and closes (true), or
    // shows the refusal and stays (false).
    bool accept(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    Clock &m_clock;
    std::function<void(const PairingOffer &)> m_onPair;
    QLineEdit *m_field;
    QPushButton *m_pair;
    QLabel *m_error;
};

} // namespace halvery

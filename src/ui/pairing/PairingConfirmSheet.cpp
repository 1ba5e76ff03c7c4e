/*
 * Asks the user to confirm a pairing offer and runs the pairing when "Pair" is pressed. The
 * constructor lays out the offer's details; pair() then awaits the callable it was given and
 * either shows the failure and lets the user try again, or accepts the dialog. Accepting and
 * rejecting both go through done(), which drops the pending offer from the shared link state. That
 * state is also told when the sheet appears and disappears.
 */
#include "ui/pairing/PairingConfirmSheet.h"

#include "net/ServerError.h"
#include "store/pairing/PairingLinkState.h"
#include "store/pairing/RelayPairingError.h"
#include "ui/pairing/PairingTexts.h"
#include "ui/servers/FormText.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace halvery {

QString PairingConfirmSheet::expiryText(double expiresAtMs)
{
    // Only a time a date can hold is converted; a parsed offer always is one.
    constexpr double kLatestMs = 253'402'300'799'000.0; // 9999-12-31 23:59:59 UTC
    // The check comes before the cast because converting NaN, infinity or a value too large for
    // qint64 is undefined in C++. Such input is shown as midnight; other times are given in the
    // local time zone.
    const QTime time = std::isfinite(expiresAtMs) && std::abs(expiresAtMs) <= kLatestMs
        ? QDateTime::fromMSecsSinceEpoch(qint64(expiresAtMs)).time()
        : QTime(0, 0);
    // The time of day alone, in the short form without seconds.
    QString format = QLocale().timeFormat(QLocale::ShortFormat);
    // Turns a pattern such as "HH:mm:ss" into "HH:mm"; a pattern without that part stays
    // unchanged.
    format.remove(QLatin1String(":ss"));
    return QStringLiteral("Code expires at ") + QLocale().toString(time, format);
}

PairingConfirmSheet::PairingConfirmSheet(PairingOffer offer, PairRelay pairRelay, QWidget *parent)
    : QDialog(parent)
    , m_offer(std::move(offer))
    , m_pairRelay(std::move(pairRelay))
{
    setObjectName(QStringLiteral("pairingConfirm"));
    setWindowTitle(QStringLiteral("Pair with this computer?"));
    setMinimumWidth(kMinimumWidth);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Pair with this computer?"), this);
    title->setFont(appFont(TextStyle::headline));
    layout->addWidget(title);
    // The name is optional in the offer; without it the row is left out and the relay and key
    // still identify the computer.
    if (m_offer.macName) {
        QLabel *name = formCaption(*m_offer.macName, TextTone::primary, this, false);
        name->setObjectName(QStringLiteral("pairingConfirm.name"));
        name->setFont(appFont(TextStyle::callout, FontWeight::semibold));
        layout->addWidget(name);
    }
    layout->addWidget(formCaption(
        QStringLiteral("Pair only if you asked the computer to show its pairing code."), TextTone::secondary, this));
    QLabel *relay = formCaption(QStringLiteral("Relay: ") + m_offer.route.host, TextTone::primary, this, false);
    relay->setObjectName(QStringLiteral("pairingConfirm.relay"));
    layout->addWidget(relay);
    QLabel *key = formCaption(QStringLiteral("Server key: ") + PairingTexts::keyFingerprint(m_offer.route.serverKey),
        TextTone::primary, this, false);
    key->setObjectName(QStringLiteral("pairingConfirm.fingerprint"));
    layout->addWidget(key);
    QLabel *expiry = formCaption(expiryText(m_offer.expiresAt), TextTone::secondary, this, false);
    expiry->setObjectName(QStringLiteral("pairingConfirm.expiry"));
    layout->addWidget(expiry);
    // Created empty and hidden; pair() fills it after a failed attempt and hides it when the next
    // one starts.
    m_error = formCaption(QString(), TextTone::error, this);
    m_error->setObjectName(QStringLiteral("pairingConfirm.error"));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addSpacing(16);

    m_pair = new QPushButton(QStringLiteral("Pair"), this);
    m_pair->setObjectName(QStringLiteral("pairingConfirm.pair"));
    // Return must not pair: the user chooses "Pair" on purpose.
    m_pair->setAutoDefault(false);
    m_pair->setDefault(false);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("pairingConfirm.cancel"));
    // As the default button, Cancel is what Return triggers.
    cancel->setDefault(true);
    layout->addWidget(m_pair);
    layout->addWidget(cancel);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_pair, &QPushButton::clicked, this, [this] { pair(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

QCoro::Task<void> PairingConfirmSheet::pair()
{
    // Turns away a second call while one attempt is running, and an empty callable, which would
    // throw when called.
    if (m_isPairing || !m_pairRelay)
        co_return;
    // The sheet can be destroyed during the await, so this pointer is tested before any member is
    // used again.
    QPointer<PairingConfirmSheet> self(this);
    m_isPairing = true;
    m_pair->setEnabled(false);
    m_pair->setText(QStringLiteral("Pairing…"));
    m_error->hide();
    // The handlers write only to this local, not to the sheet, because they run before the test
    // that it still exists.
    std::optional<QString> failure;
    try {
        co_await m_pairRelay(m_offer);
    } catch (const RelayPairingError &e) {
        failure = e.message();
    } catch (...) {
        failure = userFacingMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // The button is restored for both outcomes, so after a failure "Pair" can be pressed again.
    m_isPairing = false;
    m_pair->setEnabled(true);
    m_pair->setText(QStringLiteral("Pair"));
    if (failure) {
        m_error->setText(*failure);
        m_error->show();
        co_return;
    }
    accept();
}

// accept() and reject() both end here. The secrets are compared so that closing this sheet does
// not remove a different offer that has become pending since.
void PairingConfirmSheet::done(int result)
{
    // Any way of closing drops the offer; a running attempt finishes by itself.
    if (PairingLinkState::shared().pending() && PairingLinkState::shared().pending()->secret == m_offer.secret)
        PairingLinkState::shared().setPending(std::nullopt);
    QDialog::done(result);
}

void PairingConfirmSheet::showEvent(QShowEvent *event)
{
    PairingLinkState::shared().setConfirmShown(true);
    QDialog::showEvent(event);
}

// The counterpart of showEvent(): the shared flag is set only while the sheet is on screen,
// however it gets hidden.
void PairingConfirmSheet::hideEvent(QHideEvent *event)
{
    PairingLinkState::shared().setConfirmShown(false);
    QDialog::hideEvent(event);
}

} // namespace halvery

/*
 * Turns a pasted pairing link into a PairingOffer for the caller's callback. Enter in the field
 * and the "Pair" button both end in accept(), which classifies the text at the clock's current
 * time. A refusal is written into the error line; an accepted offer goes to the callback, and then
 * the dialog closes. The button only checks that there is some text, so the real validation is in
 * accept() alone.
 */
#include "ui/pairing/PairingScannerSheet.h"

#include "net/Clock.h"
#include "net/relay/ScannedPairing.h"
#include "ui/servers/FormText.h"

#include <QtCore/QLoggingCategory>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcScanner, "io.corbelt.quorvane.pairing-scanner")
}

PairingScannerSheet::PairingScannerSheet(
    Clock &clock, std::function<void(const PairingOffer &)> onPair, QWidget *parent)
    : TitledSheet(QStringLiteral("Scan QR code"), parent)
    , m_clock(clock)
    , m_onPair(std::move(onPair))
{
    setObjectName(QStringLiteral("pairingScanner"));
    setMinSize(QSize(460, 560));
    setDoneIsDefaultAction(false);
    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(formCaption(
        QStringLiteral("This device cannot scan codes. Paste the link from the computer instead."), TextTone::secondary,
        content));
    layout->addWidget(new QLabel(QStringLiteral("Pairing link"), content));
    m_field = new QLineEdit(content);
    m_field->setObjectName(QStringLiteral("pairingScanner.link"));
    m_field->setPlaceholderText(QStringLiteral("halvery://pair?..."));
    layout->addWidget(m_field);
    auto *row = new QHBoxLayout;
    m_pair = new QPushButton(QStringLiteral("Pair"), content);
    m_pair->setObjectName(QStringLiteral("pairingScanner.pair"));
    // The field starts empty and emits no textChanged for that, so the button has to be disabled
    // by hand.
    m_pair->setEnabled(false);
    row->addWidget(m_pair);
    row->addStretch();
    layout->addLayout(row);
    m_error = formCaption(QString(), TextTone::error, content);
    m_error->setObjectName(QStringLiteral("pairingScanner.error"));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch();
    setContent(content);

    // Three spaces keep the button disabled; "abc" enables it and is left for accept() to judge.
    connect(m_field, &QLineEdit::textChanged, this,
        [this](const QString &text) { m_pair->setEnabled(!text.trimmed().isEmpty()); });
    // Enter ignores the button's state, so accept() can also receive empty or blank text.
    connect(m_field, &QLineEdit::returnPressed, this, [this] { accept(m_field->text()); });
    connect(m_pair, &QPushButton::clicked, this, [this] { accept(m_field->text()); });
}

bool PairingScannerSheet::accept(const QString &text)
{
    const ScannedPairing scanned = ScannedPairing::classify(text, m_clock.nowMs());
    if (const auto *failure = std::get_if<ScannedPairing::Failure>(&scanned.value)) {
        qCInfo(lcScanner) << "Add Server scan: code rejected (invalid); the sheet stays open";
        m_error->setText(failure->message);
        m_error->show();
        return false;
    }
    qCInfo(lcScanner) << "Add Server scan: code accepted (relay); dismissing the sheet";
    // std::get throws if the value is not a Relay, so another alternative would need its own
    // branch before this line.
    const PairingOffer offer = std::get<ScannedPairing::Relay>(scanned.value).offer;
    if (m_onPair)
        m_onPair(offer);
    // The overload taking a QString hides QDialog::accept(), so the base class has to be named to
    // close the dialog.
    QDialog::accept();
    return true;
}

void PairingScannerSheet::showEvent(QShowEvent *event)
{
    TitledSheet::showEvent(event);
    qCInfo(lcScanner) << "Add Server scanner sheet appeared";
}

void PairingScannerSheet::hideEvent(QHideEvent *event)
{
    TitledSheet::hideEvent(event);
    qCInfo(lcScanner) << "Add Server scanner sheet disappeared";
}

} // namespace halvery

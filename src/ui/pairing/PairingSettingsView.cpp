/*
 * Shows either the code form or the list of paired devices, depending on the state of the
 * PairingModel, which may be null. refresh() is the centre: it derives the widgets' visibility and
 * texts from the model and this view's own fields, and starts new loads when the pairing or
 * connection state changes. The coroutines store their outcome in those fields and call refresh()
 * again instead of touching widgets separately. Device rows are built apart from that, by
 * rebuildDevices(), when the model reports a changed list. After each wait the coroutines check
 * that the view still exists.
 */
#include "ui/pairing/PairingSettingsView.h"

#include "net/Clock.h"
#include "net/ServerError.h"
#include "net/api/PairingRecords.h"
#include "store/app/AppStore.h"
#include "store/pairing/PairingCodeInput.h"
#include "store/pairing/PairingModel.h"
#include "store/pairing/RelayPairingQRModel.h"
#include "ui/kit/KeptTextLabel.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/pairing/PairingTexts.h"
#include "ui/pairing/RelayPairingQRView.h"
#include "ui/servers/FormText.h"

#include <QtCore/QPointer>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

PairingSettingsView::PairingSettingsView(
    AppStore &store, PairingModel *pairing, std::optional<ServerEntry> entry, Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_pairing(pairing)
    , m_entry(std::move(entry))
    , m_clock(clock)
    , m_relayQR(std::make_unique<RelayPairingQRModel>())
{
    setObjectName(QStringLiteral("pairing"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(formHeader(QStringLiteral("Pairing"), this));

    m_form = new QWidget(this);
    auto *form = new QVBoxLayout(m_form);
    form->setContentsMargins(0, 0, 0, 0);
    m_qrPrompt = formCaption(QStringLiteral("Scan a new QR code from the computer"), TextTone::secondary, m_form);
    m_qrPrompt->setObjectName(QStringLiteral("pairing.qrPrompt"));
    form->addWidget(m_qrPrompt);
    m_codeRow = new QWidget(m_form);
    auto *row = new QHBoxLayout(m_codeRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new KeptTextLabel(QStringLiteral("Pairing code"), m_codeRow));
    m_code = new QLineEdit(m_codeRow);
    m_code->setObjectName(QStringLiteral("pairing.code"));
    m_code->setPlaceholderText(QStringLiteral("6-digit code"));
    // Longer than a code on purpose: a limit of 6 would cut a pasted "12 34-56" to "12 34-" and
    // leave only four digits after filtering.
    m_code->setMaxLength(64);
    QFont digits = m_code->font();
    digits.setStyleHint(QFont::Monospace);
    m_code->setFont(digits);
    row->addWidget(m_code, 1);
    m_pairingProgress = formCaption(QStringLiteral("Pairing…"), TextTone::secondary, m_codeRow, false);
    row->addWidget(m_pairingProgress);
    m_pair = new QPushButton(QStringLiteral("Pair"), m_codeRow);
    m_pair->setObjectName(QStringLiteral("pairing.pair"));
    row->addWidget(m_pair);
    form->addWidget(m_codeRow);
    m_pairError = formCaption(QString(), TextTone::red, m_form);
    m_pairError->setObjectName(QStringLiteral("pairing.error"));
    form->addWidget(m_pairError);
    m_hint = formCaption(QString(), TextTone::primary, m_form);
    m_hint->setObjectName(QStringLiteral("pairing.hint"));
    form->addWidget(m_hint);
    layout->addWidget(m_form);

    m_paired = new QWidget(this);
    auto *paired = new QVBoxLayout(m_paired);
    paired->setContentsMargins(0, 0, 0, 0);
    m_listError = formCaption(QString(), TextTone::secondary, m_paired);
    m_listError->setObjectName(QStringLiteral("pairing.listError"));
    paired->addWidget(m_listError);
    m_devices = new QVBoxLayout;
    paired->addLayout(m_devices);
    m_relayView = new RelayPairingQRView(*m_relayQR, m_pairing, m_entry, m_clock, m_paired);
    paired->addWidget(m_relayView);
    layout->addWidget(m_paired);

    // The field keeps only ASCII digits, six at most (pasted "12 34-56" gives 123456).
    connect(m_code, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString kept = PairingCodeInput::digits(text);
        // setText() moves the cursor to the end, so the text is rewritten only if something was
        // filtered out. It does not emit textEdited, so this handler does not call itself.
        if (kept != text)
            m_code->setText(kept);
        refresh();
    });
    // textEdited covers typing only; this also catches changes made by code, such as clearing the
    // field after pairing.
    connect(m_code, &QLineEdit::textChanged, this, &PairingSettingsView::refresh);
    // Enter works even while the button is disabled, so pair() repeats the button's checks. The
    // returned task can be dropped: a QCoro coroutine starts at once and runs on without it.
    connect(m_code, &QLineEdit::returnPressed, this, [this] { pair(); });
    connect(m_pair, &QPushButton::clicked, this, [this] { pair(); });
    if (m_pairing) {
        m_relayQR->follow(*m_pairing);
        for (auto signal : { &PairingModel::isPairedChanged, &PairingModel::needsPairingChanged })
            connect(m_pairing, signal, this, &PairingSettingsView::refresh);
        connect(m_pairing, &PairingModel::devicesChanged, this, &PairingSettingsView::rebuildDevices);
    }
    // Of the store's fields only the connection matters here, because its online state is part of
    // the reload key in refresh().
    connect(&m_store, &AppStore::changed, this, [this](AppStore::Field field) {
        if (field == AppStore::Field::connection)
            refresh();
    });
    // m_reloadKey is still empty and matches no real key, so this first call also starts the first
    // loads.
    refresh();
    // The model may already hold devices, for which no devicesChanged would arrive.
    rebuildDevices();
}

// Defined here, where RelayPairingQRModel is a complete type; the unique_ptr could not delete it
// from the header's forward declaration.
PairingSettingsView::~PairingSettingsView() = default;

void PairingSettingsView::setServerPlatform(const std::optional<QString> &platform)
{
    m_platform = platform;
    refresh();
}

bool PairingSettingsView::showsForm() const
{
    // needsPairing() outweighs isPaired(): a pairing that is stored but has to be renewed shows
    // the form again.
    return !m_pairing || !m_pairing->isPaired() || m_pairing->needsPairing();
}

// Can be called at any time and repeatedly, since it sets everything from the current state. It is
// not purely visual, though: a changed key at the end starts requests, and those call back into
// it.
void PairingSettingsView::refresh()
{
    const bool form = showsForm();
    const bool qr = PairingTexts::asksForQRCode(m_entry);
    m_form->setVisible(form);
    m_paired->setVisible(!form);
    m_qrPrompt->setVisible(qr);
    m_codeRow->setVisible(!qr);
    m_hint->setVisible(!qr);
    m_hint->setText(PairingTexts::unpairedHint(m_platform));
    m_pairingProgress->setVisible(m_isPairing);
    // The same three conditions as at the start of pair(); keep them in step, or the button would
    // be enabled for a click that does nothing.
    m_pair->setEnabled(PairingCodeInput::isComplete(m_code->text()) && !m_isPairing && m_pairing);
    m_pairError->setVisible(m_pairErrorText.has_value());
    m_pairError->setText(m_pairErrorText.value_or(QString()));
    m_listError->setVisible(m_listErrorText.has_value());
    m_listError->setText(m_listErrorText.value_or(QString()));

    // The device list and the relay status load on display, after pairing,
    // when the server accepts or refuses the pairing, and when the
    // connection comes online: the relay's QR block shows as soon as a code
    // has paired (an unpaired server refuses to tell its relay status, and
    // the block stayed away until Settings opened again).
    const QString key = QStringLiteral("%1-%2-%3")
                            .arg(m_pairing && m_pairing->isPaired())
                            .arg(m_pairing && m_pairing->needsPairing())
                            .arg(m_store.connection().isOnline());
    if (key != m_reloadKey) {
        // Stored before the loads start: reloadDevices() calls refresh() when it ends, and with
        // the old key still in place that would start another round. Pairing while online turns
        // "0-0-1" into "1-0-1" and loads once; typing a digit leaves the key alone and loads
        // nothing. A failed load likewise waits for the next change of key.
        m_reloadKey = key;
        reloadDevices();
        loadRelayStatus();
    }
}

void PairingSettingsView::rebuildDevices()
{
    // takeAt() only detaches the item from the layout, so the row widget and the item each need
    // their own delete.
    while (QLayoutItem *item = m_devices->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!m_pairing)
        return;
    // Read once, so that the times in all rows are relative to the same moment.
    const double now = m_clock.nowMs();
    for (const PairedDeviceRow &device : m_pairing->devices()) {
        auto *row = new QWidget(m_paired);
        row->setObjectName(QStringLiteral("pairing.device.") + device.id);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 2, 0, 2);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(formCaption(device.name.shown(), TextTone::primary, row, false));
        texts->addWidget(formCaption(PairingTexts::deviceDetail(device, now).shown(), TextTone::secondary, row, false));
        h->addLayout(texts);
        h->addStretch();
        if (device.isCurrent) {
            h->addWidget(formCaption(QStringLiteral("This device"), TextTone::secondary, row, false));
        } else {
            auto *remove = new QPushButton(QStringLiteral("Remove"), row);
            remove->setObjectName(QStringLiteral("pairing.remove.") + device.id);
            // The row is captured by copy because the model's list can change before the click.
            // The explicit this-> is needed as the local button hides the method of the same name.
            connect(remove, &QPushButton::clicked, this, [this, device] { this->remove(device); });
            h->addWidget(remove);
        }
        m_devices->addWidget(row);
    }
}

QCoro::Task<void> PairingSettingsView::pair()
{
    const QString code = PairingCodeInput::digits(m_code->text());
    // Covers calls that bypass the button, such as Enter, and a second attempt while one is
    // running.
    if (!PairingCodeInput::isComplete(code) || m_isPairing || !m_pairing)
        co_return;
    // The view can be destroyed while the server is answering; the pointer then turns null, and no
    // member may be touched.
    QPointer<PairingSettingsView> self(this);
    m_isPairing = true;
    m_pairErrorText.reset();
    refresh();
    std::optional<QString> failure;
    try {
        co_await m_pairing->pair(code);
    } catch (...) {
        // The text has to be made inside the handler, where current_exception() still refers to
        // the caught error.
        failure = userFacingMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // Reset before the field is cleared, because clear() runs refresh() through textChanged.
    m_isPairing = false;
    m_pairErrorText = failure;
    // After a failure the code stays in the field, so it can be corrected or sent again.
    if (!failure)
        m_code->clear();
    refresh();
}

QCoro::Task<void> PairingSettingsView::reloadDevices()
{
    // The negation of showsForm(): while the form is up, no device list is requested.
    if (!m_pairing || !m_pairing->isPaired() || m_pairing->needsPairing())
        co_return;
    QPointer<PairingSettingsView> self(this);
    std::optional<QString> failure;
    try {
        co_await m_pairing->reloadDevices();
    } catch (...) {
        failure = userFacingMessage(std::current_exception());
    }
    if (!self)
        co_return;
    // A success stores an empty value and so removes an earlier message. The rows themselves are
    // updated through devicesChanged.
    m_listErrorText = failure;
    refresh();
}

// Runs in two passes: the first asks and returns, and the answer calls it again with confirmed
// set, which sends the request.
void PairingSettingsView::remove(const PairedDeviceRow &device, bool confirmed)
{
    if (!m_pairing)
        return;
    if (!confirmed) {
        // One question at a time. The box deletes itself on closing, which turns this QPointer
        // null and allows the next question.
        if (m_removeQuestion)
            return;
        // A sheet over the view's window; the answer comes back while the view lives.
        const QString name = device.name.isEmpty() ? QStringLiteral("this device") : device.name.shown();
        auto *box = new QMessageBox(QMessageBox::Warning, QStringLiteral("Remove %1?").arg(name),
            QStringLiteral("Remove %1?").arg(name), QMessageBox::Cancel, this);
        box->setObjectName(QStringLiteral("pairing.confirmRemove"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setInformativeText(
            QStringLiteral("It loses access to the server at once and has to pair again with a new code."));
        QPushButton *removeButton = box->addButton(QStringLiteral("Remove"), QMessageBox::DestructiveRole);
        removeButton->setObjectName(QStringLiteral("pairing.confirmRemove.remove"));
        box->button(QMessageBox::Cancel)->setObjectName(QStringLiteral("pairing.confirmRemove.cancel"));
        box->setDefaultButton(QMessageBox::Cancel);
        // Only a click on the added button counts, so Cancel or Escape removes nothing. The device
        // is copied into the handler because the caller's reference may be gone by the time the
        // user answers.
        connect(box, &QMessageBox::finished, this, [this, box, removeButton, device] {
            if (box->clickedButton() == removeButton)
                remove(device, true);
        });
        m_removeQuestion = box;
        SheetPresentation::open(box);
        return;
    }
    // The lambda captures nothing and takes its values as parameters, since these are copied into
    // the coroutine's frame. Captures would die with the temporary lambda at the first wait, and
    // the device reference can end with the closing box.
    [](QPointer<PairingSettingsView> self, QPointer<PairingModel> pairing, QString id) -> QCoro::Task<void> {
        if (!pairing)
            co_return;
        std::optional<QString> failure;
        try {
            co_await pairing->remove(id);
        } catch (...) {
            failure = userFacingMessage(std::current_exception());
        }
        if (!self)
            co_return;
        // A failed removal shares the error line with a failed list load; a success clears it.
        self->m_listErrorText = failure;
        self->refresh();
    }(this, m_pairing, device.id);
}

QCoro::Task<void> PairingSettingsView::loadRelayStatus()
{
    if (!m_pairing)
        co_return;
    QPointer<PairingSettingsView> self(this);
    // Only the last request's answer counts.
    const int asked = ++m_relayStatusRequests;
    std::optional<RelayStatusInfo> status;
    try {
        // A failure leaves status empty, and that empty value is still handed to the model below.
        status = co_await m_pairing->relayStatus();
    } catch (...) {
    }
    // If request 1 is still open when the connection comes online and starts request 2, the
    // counter is 2 and the late answer 1 is dropped. self is tested first because the counter is a
    // member of the view.
    if (self && asked == m_relayStatusRequests)
        m_relayQR->setStatus(status);
}

} // namespace halvery

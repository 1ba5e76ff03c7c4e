/*
 * Turns what the user types or scans into a server entry in the hub. PairingLinks::classify()
 * sorts the text first: a pairing link goes to pair(), other text is parsed as an address and
 * probed by add(). Both are coroutines that raise a busy flag, call update(), wait, and check that
 * the form still exists before touching it again. The visible state is derived in update() from
 * the text, the two flags and m_addError, so a change to one of these must be followed by a call
 * to it. A success ends in the added signal.
 */
#include "ui/servers/AddServerView.h"

#include "net/Clock.h"
#include "net/ServerAddressInput.h"
#include "net/ServerError.h"
#include "net/relay/PairingLinks.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/pairing/RelayPairingError.h"
#include "store/prefs/ServerSettings.h"
#include "ui/kit/SheetPresentation.h"
#include "ui/pairing/PairingScannerSheet.h"
#include "ui/servers/FormText.h"
#include "ui/sheets/SheetParts.h"

#include <QtWidgets/QFormLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

namespace halvery {

namespace {

// Rethrows the stored exception to pick the text by type: a RelayPairingError brings its own
// message, and the rest goes through userFacingMessage(). The pointer must not be null, which
// holds in pair() because it is taken inside a catch block.
QString pairingFailureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const RelayPairingError &e) {
        return e.message();
    } catch (...) {
        return userFacingMessage(error);
    }
}

} // namespace

// Names the default ports, not m_ports, so setProbePorts() does not change this text.
// QList::value() yields 0 for a missing entry where indexing would be out of range.
QString AddServerView::footerCaption()
{
    const QList<int> &ports = ServerAddressInput::defaultPorts();
    return QStringLiteral("The server's address, for example %1. Without a port, the app tries ports %2 and %3.")
        .arg(ServerSettings::exampleAddressString())
        .arg(ports.value(0))
        .arg(ports.value(1));
}

AddServerView::AddServerView(ServerHub &hub, Clock &clock, const std::optional<QString> &introCaption, QWidget *parent)
    : QWidget(parent)
    , m_hub(hub)
    , m_clock(clock)
    , m_ports(ServerAddressInput::defaultPorts())
{
    setObjectName(QStringLiteral("addServer"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(10);
    layout->addWidget(formHeader(QStringLiteral("Add Server"), this));

    auto *form = new QFormLayout;
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("addServer.name"));
    m_url = new QLineEdit(this);
    m_url->setObjectName(QStringLiteral("addServer.url"));
    m_url->setPlaceholderText(ServerSettings::exampleAddressString());
    form->addRow(formRowLabel(QStringLiteral("Name"), m_name), m_name);
    form->addRow(formRowLabel(QStringLiteral("Server URL"), m_url), m_url);
    layout->addLayout(form);

    // The status line; while the default ports are probed a small spinner leads it.
    auto *statusRow = new QHBoxLayout;
    statusRow->setSpacing(8);
    m_probeSpinner = new SheetSpinner(12, this);
    m_probeSpinner->setObjectName(QStringLiteral("addServer.probeSpinner"));
    m_probeSpinner->hide();
    m_status = formCaption(QString(), TextTone::error, this);
    m_status->setObjectName(QStringLiteral("addServer.status"));
    statusRow->addWidget(m_probeSpinner, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_status, 1);
    layout->addLayout(statusRow);
    if (introCaption)
        layout->addWidget(formCaption(*introCaption, TextTone::secondary, this));
    layout->addWidget(formCaption(footerCaption(), TextTone::secondary, this));

    auto *row = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Add"), this);
    m_add->setObjectName(QStringLiteral("addServer.add"));
    m_spinner = new SheetSpinner(12, this);
    m_spinner->setObjectName(QStringLiteral("addServer.pairingSpinner"));
    m_spinner->setAccessibleName(QStringLiteral("Pairing…"));
    m_spinner->hide();
    auto *paste = new QPushButton(QStringLiteral("Paste Pairing Link…"), this);
    paste->setObjectName(QStringLiteral("addServer.pasteLink"));
    row->addWidget(m_add);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);
    row->addWidget(paste);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();

    // An edit drops the last failure, since that spoke about the earlier text, and judges the new
    // text at once.
    connect(m_url, &QLineEdit::textChanged, this, [this] {
        m_addError.reset();
        update();
    });
    connect(m_url, &QLineEdit::returnPressed, this, [this] { add(); });
    connect(m_add, &QPushButton::clicked, this, [this] { add(); });
    // The sheet may hand over an offer with the address field empty. pair() takes the offer by
    // value, so its copy lives in the coroutine and the sheet's reference need not outlast the
    // call.
    connect(paste, &QPushButton::clicked, this, [this] {
        auto *sheet = new PairingScannerSheet(
            m_clock, [this](const PairingOffer &offer) { pair(offer); }, this);
        sheet->setAttribute(Qt::WA_DeleteOnClose);
        SheetPresentation::open(sheet);
    });
    // Comes last because it writes to the label, button and spinners created above.
    update();
}

// A link that is recognised but refused gives false straight away and is not tried as an address.
// The answer holds for the clock reading passed in, so add() classifies the text again.
bool AddServerView::canAdd() const
{
    const PairingLinks::Input input = PairingLinks::classify(m_url->text(), m_clock.nowMs());
    if (std::holds_alternative<PairingLinks::Pairing>(input.value))
        return true;
    if (std::holds_alternative<PairingLinks::PairingError>(input.value))
        return false;
    return ServerAddressInput::parse(m_url->text()).has_value();
}

// The first match wins: a running probe, a refused link, text that does not parse, then the last
// failure. An empty field gets no complaint about its address, so a failed pairing begun from the
// sheet can still show its reason here.
QString AddServerView::statusText() const
{
    if (m_isResolving)
        return probingStatusText();
    const QString text = m_url->text();
    const PairingLinks::Input input = PairingLinks::classify(text, m_clock.nowMs());
    if (const auto *refused = std::get_if<PairingLinks::PairingError>(&input.value))
        return pairingOfferErrorText(refused->error);
    if (!text.isEmpty() && !std::holds_alternative<PairingLinks::Pairing>(input.value)
        && !ServerAddressInput::parse(text))
        return QStringLiteral("Enter a server address, for example %1.").arg(ServerSettings::exampleAddressString());
    return m_addError.value_or(QString());
}

// Hides QWidget::update() inside this class: a plain update() call here brings the widgets in line
// with the state and does not just ask for a repaint.
void AddServerView::update()
{
    const QString status = statusText();
    m_status->setText(status);
    m_status->setVisible(!status.isEmpty());
    setTone(m_status, m_isResolving ? TextTone::secondary : TextTone::error);
    m_add->setEnabled(canAdd() && !m_isResolving && !m_isPairing);
    m_spinner->setVisible(m_isPairing);
    m_probeSpinner->setVisible(m_isResolving);
}

QCoro::Task<void> AddServerView::add()
{
    // Taken before the first wait. If the form is destroyed meanwhile, self turns null while the
    // coroutine still resumes, and reading a member then would be invalid.
    QPointer<AddServerView> self(this);
    const PairingLinks::Input input = PairingLinks::classify(m_url->text(), m_clock.nowMs());
    if (const auto *pairing = std::get_if<PairingLinks::Pairing>(&input.value)) {
        co_await pair(pairing->offer);
        co_return;
    }
    const std::optional<ServerAddressInput> address = ServerAddressInput::parse(m_url->text());
    // Return reaches this method even when the button is disabled, so the conditions are checked
    // again here.
    if (!address || m_isResolving)
        co_return;
    // Set before the wait, so a second Return during the probe ends at the check above.
    m_isResolving = true;
    m_addError.reset();
    update();
    // Answers set through setAnswers() replace the health probe. The chosen function is a local,
    // so it lives in the coroutine until resolve() is done.
    const ServerAddressInput::Answers answers
        = m_answers ? ServerAddressInput::Answers(m_answers) : ServerAddressInput::healthProbe(m_clock);
    const ServerAddressInput::Resolution resolution = co_await ServerAddressInput::resolve(*address, answers, m_ports);
    if (!self)
        co_return;
    if (const auto *error = std::get_if<ServerAddressError>(&resolution)) {
        m_addError = nothingAnsweredText(*error);
    } else {
        // The name as it reads now: edits made during the probe count.
        ServerConnection *added = m_hub.add(m_name->text().trimmed(), std::get<QUrl>(resolution));
        if (added) {
            m_addedEntryID = added->entry().id;
        }
    }
    // The flag is cleared and the form redrawn before the signal, so a slot connected to added
    // finds isResolving() false.
    m_isResolving = false;
    update();
    if (m_addedEntryID)
        Q_EMIT added(*m_addedEntryID);
}

// Follows the same pattern as add(), but collects the outcome in locals and writes it to the
// members only once the form is known to exist.
QCoro::Task<void> AddServerView::pair(PairingOffer offer)
{
    // The sheet can deliver an offer while another pairing runs; the later one is dropped.
    if (m_isPairing)
        co_return;
    QPointer<AddServerView> self(this);
    m_isPairing = true;
    m_addError.reset();
    update();
    std::optional<QString> entryID;
    std::optional<QString> failure;
    try {
        ServerConnection *added = nullptr;
        if (m_pairRelay) {
            // An override from setPairRelay() comes first; the hub's own context is only asked for
            // without one, and its absence is reported as a failure.
            added = co_await m_pairRelay(std::move(offer));
        } else if (auto context = m_hub.ownRelayPairingContext()) {
            added = co_await PairingModel::pairRelay(std::move(offer), std::move(*context));
        } else {
            failure = QStringLiteral("Pairing through the relay is not available.");
        }
        if (added)
            entryID = added->entry().id;
    } catch (...) {
        // Becomes text inside the handler, using no member, so this works even if the form is
        // already gone.
        failure = pairingFailureText(std::current_exception());
    }
    if (!self)
        co_return;
    m_isPairing = false;
    // Assigned in both outcomes: a success carries no failure and so leaves the status line
    // without one.
    m_addError = failure;
    m_addedEntryID = entryID;
    update();
    if (entryID)
        Q_EMIT added(*entryID);
}

} // namespace halvery

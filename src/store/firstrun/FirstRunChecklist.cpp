/*
 * Turns a server's setup status, the login item state, the paired devices and the diagnostics
 * consent into five checklist rows, and can keep them current by polling. The row functions are
 * pure: each maps one input to a badge, label and caption, so the same input gives an equal row. A
 * refresh reads the source, stores what came back, signals each changed value and hands the new
 * rows to setRows, which signals only a real difference. Monitoring repeats refreshes one after
 * another, and a generation number ends a loop that was stopped or replaced.
 */
#include "store/firstrun/FirstRunChecklist.h"

#include "store/hub/ServerHub.h"

#include <QtCore/QPointer>

namespace halvery {

namespace {

const QString kChecking = QStringLiteral("Checking");
const QString kUpdatesOnItsOwn = QStringLiteral("This updates on its own.");
const QString kServerOffline = QStringLiteral("Server offline");
const QString kStartTheServer = QStringLiteral("Start the server on this computer; this row updates on its own.");

ChecklistRow row(ChecklistRowID id, ChecklistBadgeKind kind, const QString &label, const QString &caption)
{
    return ChecklistRow { id, FirstRunChecklist::title(id), kind, label, caption };
}

ChecklistRow checking(ChecklistRowID id)
{
    return row(id, ChecklistBadgeKind::checking, kChecking, kUpdatesOnItsOwn);
}

// The state is looked at before the value, so a read that has not happened yet shows as checking
// and not as an offline server. Past that, no value means the read failed, and the engine's
// sign-in only matters once it is installed.
ChecklistRow engineRow(const StatusRead<SetupStatus> &setup)
{
    using K = ChecklistBadgeKind;
    const auto id = ChecklistRowID::engine;
    if (setup.state == StatusRead<SetupStatus>::State::notRead)
        return checking(id);
    if (!setup.value)
        return row(id, K::missing, kServerOffline, kStartTheServer);
    if (!setup.value->engine.installed)
        return row(id, K::missing, QStringLiteral("Not found"), QStringLiteral("The session engine is missing on this computer."));
    if (setup.value->engine.signedIn)
        return row(id, K::done, QStringLiteral("Signed in"), QStringLiteral("Sessions run with this account."));
    return row(id, K::missing, QStringLiteral("Signed out"), QStringLiteral("Sign in once in a terminal with this command."));
}

ChecklistRow loginItemRow(LoginItemState state)
{
    using K = ChecklistBadgeKind;
    const auto id = ChecklistRowID::loginItem;
    switch (state) {
    case LoginItemState::notUsed:
        return row(id, K::notUsed, QStringLiteral("Not used"), QStringLiteral("This build runs its server as a separate service."));
    case LoginItemState::enabled:
        return row(id, K::done, QStringLiteral("Allowed"), QStringLiteral("The server starts whenever you log in."));
    case LoginItemState::requiresApproval:
        return row(id, K::missing, QStringLiteral("Needs approval"),
            QStringLiteral("Allow it in your desktop's settings for apps that start at login."));
    case LoginItemState::notRegistered:
        break;
    }
    // The last enumerator breaks out of the switch to this return, so every path yields a row,
    // even for a value outside the enum. The other switches here end the same way.
    return row(id, K::missing, QStringLiteral("Not registered"),
        QStringLiteral("Open the app once so it registers the login item."));
}

ChecklistRow relayRow(const StatusRead<SetupStatus> &setup)
{
    using K = ChecklistBadgeKind;
    const auto id = ChecklistRowID::relay;
    if (setup.state == StatusRead<SetupStatus>::State::notRead)
        return checking(id);
    if (!setup.value)
        return row(id, K::missing, kServerOffline, kStartTheServer);
    const std::optional<RelayStatusInfo> &relay = setup.value->relay;
    // No relay information and a disabled relay give the same row. Its kind is notUsed, which
    // isComplete accepts, so running without the relay does not hold the checklist open.
    if (!relay || !relay->enabled)
        return row(id, K::notUsed, QStringLiteral("Off"), QStringLiteral("This server runs without the Halvery relay."));
    if (relay->connected)
        return row(id, K::done, QStringLiteral("Connected"),
            QStringLiteral("Your phone reaches this computer through the Halvery relay."));
    // Trimming makes an error of blanks alone count as none: "  " becomes empty and the general
    // caption is shown, while " timeout " is shown as "timeout".
    const QString error = relay->lastError.value_or(QString()).trimmed();
    return row(id, K::missing, QStringLiteral("Not connected"),
        error.isEmpty() ? QStringLiteral("Check this computer's internet connection; this row updates on its own.") : error);
}

ChecklistRow iphoneRow(const StatusRead<QList<PairedDevice>> &devices)
{
    using K = ChecklistBadgeKind;
    using S = StatusRead<QList<PairedDevice>>::State;
    const auto id = ChecklistRowID::iphone;
    if (devices.state == S::failed)
        return row(id, K::missing, kServerOffline, kStartTheServer);
    if (devices.state == S::notRead)
        return checking(id);
    // The list is dereferenced without a check, which relies on the two returns above having dealt
    // with the states that carry none. An empty list falls through to "Not paired". With the
    // platforms "iPhone" and "ipad", the first is passed over for its capital and the second gives
    // "Paired".
    for (const PairedDevice &device : *devices.value) {
        // Exact: another letter case is not a phone.
        if (device.platform == QLatin1String("iphone") || device.platform == QLatin1String("ipad"))
            return row(id, K::done, QStringLiteral("Paired"), QStringLiteral("Your phone can open this computer's sessions."));
    }
    return row(id, K::missing, QStringLiteral("Not paired"), QStringLiteral("Open Settings > Pairing to pair your phone."));
}

} // namespace

QString rawValue(ChecklistRowID id)
{
    switch (id) {
    case ChecklistRowID::engine:
        return QStringLiteral("engine");
    case ChecklistRowID::loginItem:
        return QStringLiteral("loginItem");
    case ChecklistRowID::relay:
        return QStringLiteral("relay");
    case ChecklistRowID::iphone:
        return QStringLiteral("iphone");
    case ChecklistRowID::diagnostics:
        break;
    }
    return QStringLiteral("diagnostics");
}

QString rawValue(ChecklistBadgeKind kind)
{
    switch (kind) {
    case ChecklistBadgeKind::checking:
        return QStringLiteral("checking");
    case ChecklistBadgeKind::done:
        return QStringLiteral("done");
    case ChecklistBadgeKind::missing:
        return QStringLiteral("missing");
    case ChecklistBadgeKind::notUsed:
        break;
    }
    return QStringLiteral("notUsed");
}

FirstRunChecklist::FirstRunChecklist(
    std::shared_ptr<FirstRunStatusSource> source, ShareDiagnosticsConsent *consent, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_source(std::move(source))
    , m_consent(consent)
    , m_clock(clock)
{
    // The first four rows wait for a refresh, but the consent is read locally, so its row is right
    // from the start.
    m_rows = { checking(ChecklistRowID::engine), checking(ChecklistRowID::loginItem), checking(ChecklistRowID::relay),
        checking(ChecklistRowID::iphone), diagnosticsRow(diagnosticsAnswer()) };
}

FirstRunChecklist::~FirstRunChecklist()
{
    m_pollTimer.cancel();
}

QString FirstRunChecklist::title(ChecklistRowID id)
{
    switch (id) {
    case ChecklistRowID::engine:
        return QStringLiteral("Anthropic account");
    case ChecklistRowID::loginItem:
        return QStringLiteral("Server at login");
    case ChecklistRowID::relay:
        return QStringLiteral("Halvery relay");
    case ChecklistRowID::iphone:
        return QStringLiteral("Phone paired");
    case ChecklistRowID::diagnostics:
        break;
    }
    return QStringLiteral("Usage and crash reports");
}

// Either answer counts as done, a refusal included; only an open question is missing and keeps the
// checklist incomplete.
ChecklistRow FirstRunChecklist::diagnosticsRow(DiagnosticsAnswer answer)
{
    using K = ChecklistBadgeKind;
    const auto id = ChecklistRowID::diagnostics;
    switch (answer) {
    case DiagnosticsAnswer::notUsed:
        return row(id, K::notUsed, QStringLiteral("Not used"), kShortConsent);
    case DiagnosticsAnswer::notAnswered:
        return row(id, K::missing, QStringLiteral("Not answered"), kShortConsent);
    case DiagnosticsAnswer::sharing:
        return row(id, K::done, QStringLiteral("Sharing"), kLongConsent);
    case DiagnosticsAnswer::notSharing:
        break;
    }
    return row(id, K::done, QStringLiteral("Not sharing"), kLongConsent);
}

QList<ChecklistRow> FirstRunChecklist::rows(const StatusRead<SetupStatus> &setup, LoginItemState loginItem,
    const StatusRead<QList<PairedDevice>> &devices, DiagnosticsAnswer diagnostics)
{
    // Same order as ChecklistRowID and as the constructor's initial rows. setRows compares lists
    // by position, so a different order would count as a change.
    return { engineRow(setup), loginItemRow(loginItem), relayRow(setup), iphoneRow(devices),
        diagnosticsRow(diagnostics) };
}

bool FirstRunChecklist::isComplete() const
{
    for (const ChecklistRow &r : m_rows) {
        if (r.kind != ChecklistBadgeKind::done && r.kind != ChecklistBadgeKind::notUsed)
            return false;
    }
    return true;
}

DiagnosticsAnswer FirstRunChecklist::diagnosticsAnswer() const
{
    if (!m_consent)
        return DiagnosticsAnswer::notUsed;
    if (!m_consent->hasAnsweredShareDiagnostics())
        return DiagnosticsAnswer::notAnswered;
    return m_consent->shareDiagnostics() ? DiagnosticsAnswer::sharing : DiagnosticsAnswer::notSharing;
}

void FirstRunChecklist::setRows(QList<ChecklistRow> rows)
{
    // Polling mostly brings equal rows; returning here spares listeners a signal for each round.
    if (rows == m_rows)
        return;
    m_rows = std::move(rows);
    Q_EMIT rowsChanged();
}

namespace {

// The source is taken by value so that the coroutine's frame shares ownership while suspended. A
// thrown error becomes a failed read, so one failing request still leaves refresh able to build
// the other rows.
QCoro::Task<StatusRead<SetupStatus>> readSetup(std::shared_ptr<FirstRunStatusSource> source)
{
    try {
        co_return StatusRead<SetupStatus>::of(co_await source->setupStatus());
    } catch (...) {
        co_return StatusRead<SetupStatus>::failed();
    }
}

QCoro::Task<StatusRead<QList<PairedDevice>>> readDevices(std::shared_ptr<FirstRunStatusSource> source)
{
    try {
        co_return StatusRead<QList<PairedDevice>>::of(co_await source->devices());
    } catch (...) {
        co_return StatusRead<QList<PairedDevice>>::failed();
    }
}

} // namespace

QCoro::Task<void> FirstRunChecklist::refresh()
{
    QPointer<FirstRunChecklist> self(this);
    // A local copy, because this object may be destroyed while the coroutine is suspended, and
    // m_source with it.
    const std::shared_ptr<FirstRunStatusSource> source = m_source;
    // Both requests start now and run together; the login item is read
    // while they run.
    QCoro::Task<StatusRead<SetupStatus>> setupTask = readSetup(source);
    QCoro::Task<StatusRead<QList<PairedDevice>>> devicesTask = readDevices(source);
    const LoginItemState loginItem = co_await source->loginItem();
    const StatusRead<SetupStatus> setup = co_await std::move(setupTask);
    const StatusRead<QList<PairedDevice>> devices = co_await std::move(devicesTask);
    // Checked after the last await and before any member is touched.
    if (!self)
        co_return;
    if (m_loginItem != loginItem) {
        m_loginItem = loginItem;
        Q_EMIT loginItemChanged();
    }
    // A read without a value clears the stored one, so losing the server is signalled too. The
    // rows are replaced last: a listener to this signal still finds the previous rows.
    if (m_setup != setup.value) {
        m_setup = setup.value;
        Q_EMIT setupChanged();
    }
    if (m_devices != devices.value) {
        m_devices = devices.value;
        Q_EMIT devicesChanged();
    }
    setRows(rows(setup, loginItem, devices, diagnosticsAnswer()));
}

void FirstRunChecklist::startMonitoring()
{
    if (m_monitoring)
        return;
    m_monitoring = true;
    // A new number for each start. If polling starts as 5, a stop makes it 6 and a restart 7; a
    // refresh begun under 5 then ends without scheduling, so two loops never run side by side.
    poll(++m_generation);
}

void FirstRunChecklist::stopMonitoring()
{
    m_monitoring = false;
    // A refresh already under way still finishes and updates the rows; it just schedules no
    // successor.
    ++m_generation;
    m_pollTimer.cancel();
}

void FirstRunChecklist::poll(quint64 generation)
{
    QPointer<FirstRunChecklist> self(this);
    QCoro::connect(refresh(), this, [self, generation] {
        // The next refresh starts one second after this one ended.
        if (!self || !self->m_monitoring || self->m_generation != generation)
            return;
        // Kept in a member so that stopMonitoring and the destructor can cancel the wait. The
        // callback repeats the checks, since monitoring may have changed during the interval.
        self->m_pollTimer = self->m_clock.schedule(kPollIntervalMs, [self, generation] {
            if (self && self->m_monitoring && self->m_generation == generation)
                self->poll(generation);
        });
    });
}

void FirstRunChecklist::answerDiagnostics(bool share)
{
    if (!m_consent)
        return;
    m_consent->answerShareDiagnostics(share);
    // Edited as a copy: changing m_rows in place would make setRows see no difference and send no
    // signal. The answer is read back from the consent after being stored, and the other rows stay
    // as they are without a new request.
    QList<ChecklistRow> updated = m_rows;
    for (ChecklistRow &r : updated) {
        if (r.id == ChecklistRowID::diagnostics)
            r = diagnosticsRow(diagnosticsAnswer());
    }
    setRows(std::move(updated));
}

} // namespace halvery

/*
 * Keeps what the pairing settings show for one server: whether a token is stored, whether pairing
 * is needed, and the device list. Every request builds its API object through m_makeAPI for the
 * URL current at that moment. Token changes and authorization reports travel through the
 * process-wide DeviceTokenEvents, so models for the same server stay in step. Coroutines hold a
 * QPointer to the model or copies of its members, because the model may be destroyed while they
 * wait.
 */
#include "store/pairing/PairingModel.h"

#include "net/api/ServerClient.h"
#include "net/http/DirectHTTPTransport.h"
#include "net/relay/RelayRoute.h"
#include "store/app/StoreLog.h"
#include "store/pairing/PairingCodeInput.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QVariant>

#include <stdexcept>

namespace halvery {

namespace {

// Takes the token by value so that it lives in the coroutine's own frame.
QCoro::Task<std::optional<QString>> givenToken(QString token)
{
    co_return token;
}

} // namespace

PairingModel::PairingModel(
    ServerURL serverURL, KeychainTokenStore tokens, MakeAPI makeAPI, DeviceName deviceName, QObject *parent)
    : QObject(parent)
    , m_serverURL(std::move(serverURL))
    , m_tokens(tokens)
    , m_makeAPI(std::move(makeAPI))
    , m_deviceName(std::move(deviceName))
{
    auto &events = DeviceTokenEvents::instance();
    connect(&events, &DeviceTokenEvents::didChange, this, &PairingModel::noteTokenChanged);
    // Reports may come from any thread and always take effect later.
    connect(&events, &DeviceTokenEvents::authorizationReported, this, &PairingModel::onAuthorizationReported,
        Qt::QueuedConnection);
    refreshPaired();
}

PairingModel::~PairingModel() = default;

void PairingModel::setNeedsPairing(bool needs)
{
    if (m_needsPairing == needs)
        return;
    m_needsPairing = needs;
    Q_EMIT needsPairingChanged();
}

void PairingModel::setDevices(QList<PairedDevice> devices)
{
    QList<PairedDeviceRow> rows;
    rows.reserve(devices.size());
    for (const PairedDevice &device : std::as_const(devices))
        rows.append(PairedDeviceRow::of(device));
    // Rows are compared, not devices, so a change in something a row does not hold signals
    // nothing.
    if (m_devices == rows)
        return;
    m_devices = std::move(rows);
    Q_EMIT devicesChanged();
}

void PairingModel::noteTokenChanged()
{
    ++m_tokenRevision;
    Q_EMIT tokenRevisionChanged();
    refreshPaired();
}

QCoro::Task<void> PairingModel::refreshPaired()
{
    // Fire and forget: readIsPaired() drops its result when a newer read
    // started meanwhile.
    co_await readIsPaired();
}

QCoro::Task<bool> PairingModel::readIsPaired()
{
    QPointer<PairingModel> self(this);
    // Numbers the reads so that only the latest may change m_isPaired. If read 1 ends after read 2
    // has started, 1 no longer equals the counter and the flag stays, though the caller still gets
    // the result of read 1.
    const quint64 read = ++m_pairedReads;
    const QUrl url = m_serverURL();
    const KeychainTokenStore tokens = m_tokens;
    const std::optional<QString> token = co_await tokens.tokenFor(url);
    const bool paired = token.has_value();
    if (self && read == self->m_pairedReads && self->m_isPaired != paired) {
        self->m_isPaired = paired;
        Q_EMIT self->isPairedChanged();
    }
    co_return paired;
}

void PairingModel::onAuthorizationReported(const QUrl &url, bool authorized)
{
    // Accounts are compared rather than URLs, because the token is stored by account: two URLs
    // with the same account mean the same pairing.
    if (DeviceToken::account(url) != DeviceToken::account(m_serverURL()))
        return;
    // Equal values mean the flag contradicts the report: needing pairing while authorized, or not
    // needing it while refused.
    if (m_needsPairing == authorized)
        setNeedsPairing(!authorized);
}

void PairingModel::reportAuthorization(bool authorized, const QUrl &url)
{
    DeviceTokenEvents::instance().reportAuthorization(url, authorized);
}

QCoro::Task<void> PairingModel::pair(QString code)
{
    // Other characters are dropped before sending, so "123 456" goes out as "123456". A shorter
    // code is not stopped here; only one without digits is.
    const QString digits = PairingCodeInput::digits(code);
    // Nothing to send: no request (the server would only refuse it).
    if (digits.isEmpty())
        throw std::invalid_argument("Enter the 6-digit pairing code.");
    QPointer<PairingModel> self(this);
    const QUrl url = m_serverURL();
    // The steps after the first await work on these copies, so the token is still stored, or the
    // device revoked, when the model is destroyed meanwhile.
    const MakeAPI makeAPI = m_makeAPI;
    const std::shared_ptr<PairingAPI> api = makeAPI(url, std::nullopt);
    const QString name = m_deviceName();
    const KeychainTokenStore tokens = m_tokens;

    auto pairing = api->pair(digits, name, QString::fromLatin1(kPlatform));
    const PairingGrant grant = co_await pairing;
    // The exception is carried out of the handler because co_await is not allowed inside a catch
    // block, and the clean-up has to wait for the server.
    std::exception_ptr failure;
    try {
        auto writing = tokens.write(grant.token, DeviceToken::account(url));
        co_await writing;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The server holds a device this client cannot use: it goes again.
        if (!grant.deviceId.isEmpty()) {
            try {
                // The new token was not stored, so the request has to carry it explicitly. If this
                // fails too, it is only logged and the caller gets the storage error.
                auto revoking = makeAPI(url, grant.token)->removeDevice(grant.deviceId);
                co_await revoking;
            } catch (const std::exception &error) {
                qCCritical(lcStore, "Pairing: the server did not remove the unusable device: %s", error.what());
            }
        }
        std::rethrow_exception(failure);
    }
    // Posted before the check on `self`, since other models need the news even when this one is
    // gone.
    DeviceTokenEvents::instance().postDidChange();
    if (!self)
        co_return;
    // Counted here as well as by the notification (which every live model,
    // this one included, receives).
    ++self->m_tokenRevision;
    Q_EMIT self->tokenRevisionChanged();
    self->setNeedsPairing(false);
}

QCoro::Task<PairingCode> PairingModel::requestCode()
{
    // The local pointer holds the API object in the coroutine frame until the answer is in; the
    // other request methods rely on the same.
    const std::shared_ptr<PairingAPI> api = m_makeAPI(m_serverURL(), std::nullopt);
    co_return co_await api->pairingCode();
}

void PairingModel::noteCodeUsed()
{
    ++m_codeUsedRevision;
    Q_EMIT codeUsedRevisionChanged();
    // Nobody awaits this task, so an error could reach no caller; hence the variant that swallows
    // errors.
    reloadQuietly(QPointer<PairingModel>(this));
}

QCoro::Task<void> PairingModel::reloadQuietly(QPointer<PairingModel> model)
{
    try {
        if (model)
            co_await model->reloadDevices();
    } catch (...) {
        // The list keeps its previous content.
    }
}

QCoro::Task<void> PairingModel::reloadDevices()
{
    QPointer<PairingModel> self(this);
    const std::shared_ptr<PairingAPI> api = m_makeAPI(m_serverURL(), std::nullopt);
    QList<PairedDevice> devices = co_await api->devices();
    // A failed request throws before this point, so the old list stays.
    if (self)
        self->setDevices(std::move(devices));
}

QCoro::Task<void> PairingModel::remove(QString deviceID)
{
    QPointer<PairingModel> self(this);
    const std::shared_ptr<PairingAPI> api = m_makeAPI(m_serverURL(), std::nullopt);
    // An error from the removal reaches the caller, one from the reload after it does not: once
    // the server has removed the device, the call succeeds.
    auto removing = api->removeDevice(deviceID);
    co_await removing;
    auto reloading = reloadQuietly(self);
    co_await reloading;
}

QCoro::Task<TailscaleStatus> PairingModel::tailscaleStatus()
{
    const std::shared_ptr<PairingAPI> api = m_makeAPI(m_serverURL(), std::nullopt);
    co_return co_await api->tailscale();
}

QCoro::Task<RelayStatusInfo> PairingModel::relayStatus()
{
    const std::shared_ptr<PairingAPI> api = m_makeAPI(m_serverURL(), std::nullopt);
    co_return co_await api->relayStatus();
}

QCoro::Task<RelayPairingOfferInfo> PairingModel::relayOffer()
{
    const std::shared_ptr<PairingAPI> api = m_makeAPI(m_serverURL(), std::nullopt);
    co_return co_await api->relayPairingOffer();
}

QString PairingModel::buildName()
{
    // Reading the property by name works without the GUI library. A plain core application does
    // not have it, the variant is then not a string, and the fixed name is used.
    if (const auto *app = QCoreApplication::instance()) {
        // A GUI application's display name (its application name unless set).
        const QVariant display = app->property("applicationDisplayName");
        if (display.typeId() == QMetaType::QString && !display.toString().isEmpty())
            return display.toString();
    }
    return QStringLiteral("Halvery");
}

QString PairingModel::machineName(const HostNameSource &names)
{
    // Trimming only tests for a blank name; the name is returned as it is.
    if (const auto pretty = names.prettyHostName(); pretty && !pretty->trimmed().isEmpty())
        return *pretty;
    QString host = names.hostName();
    // "studio.local" becomes "studio"; the suffix has six characters.
    if (host.endsWith(QLatin1String(".local")))
        host.chop(6);
    return host;
}

QString PairingModel::defaultDeviceName()
{
    return machineName() + QStringLiteral(", ") + buildName();
}

PairingModel::MakeAPI PairingModel::defaultMakeAPI(SecretStore &secrets, Clock &clock, HubClientLookup hubs)
{
    // The secrets and the clock are captured by reference and must outlive the returned function.
    return [&secrets, &clock, hubs = std::move(hubs)](
               QUrl url, std::optional<QString> bearer) -> std::shared_ptr<PairingAPI> {
        ServerClient::Hooks hooks = ServerClient::defaultHooks(secrets);
        // An explicit token bypasses the hub lookup, whose client would not use it, and its
        // refusal is not reported, so it cannot change the pairing state.
        if (bearer) {
            hooks.token = [token = *bearer](QUrl) { return givenToken(token); };
            hooks.onUnauthorized = [](QUrl) {};
        } else if (hubs) {
            // Without a known client for the URL, a new one is built below.
            if (auto known = hubs(url))
                return known;
        }
        // The leading dot limits the match to names under the placeholder domain. Such a host gets
        // the unpaired transport instead of a direct connection.
        const QString suffix = u'.' + QLatin1String(RelayRoute::kPlaceholderDomain);
        if (!url.host().isEmpty() && url.host().toLower().endsWith(suffix)) {
            auto unpaired = std::make_shared<UnpairedRelayTransport>();
            return ServerClient::create(url, unpaired, unpaired, std::move(hooks));
        }
        return ServerClient::createDirect(
            url, ServerClient::kRequestTimeoutMs, ServerClient::kCompactTimeoutMs, std::move(hooks), clock);
    };
}

MarkedText platformTitle(const QString &platform)
{
    // Matching is exact and case-sensitive: "mac" gives "Mac", while "MAC" falls through to the
    // marked text at the end.
    if (platform == u"mac")
        return u"Mac";
    if (platform == u"iphone")
        return u"iPhone";
    if (platform == u"ipad")
        return u"iPad";
    if (platform == u"local")
        return u"Command line";
    if (platform == u"linux")
        return u"Linux";
    return MarkedText::name(platform);
}

PairedDeviceRow PairedDeviceRow::of(const PairedDevice &device)
{
    return { device.id, MarkedText::name(device.name), platformTitle(device.platform), device.lastSeenAt,
        device.isCurrent };
}

} // namespace halvery

// What the controller does when a main window appears (the start-up
// sequence with automatic pairing with the server on this machine) and how
// it opens session links.

#include "store/app/AppController.h"

#include "net/api/PairingRecords.h"
#include "net/api/ServerClient.h"
#include "net/local/EmbeddedServer.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/links/SessionLinks.h"
#include "store/pairing/PairingModel.h"
#include "store/prefs/DefaultsStore.h"
#include "store/shell/WindowRegistry.h"

namespace halvery {

namespace {

// The pairing model of the local server's entry, as automatic pairing sees it.
class ModelPairingTarget final : public EmbeddedServer::PairingTarget
{
public:
    explicit ModelPairingTarget(PairingModel &model)
        : m_model(&model)
    {
    }
    bool isPaired() const override { return m_model && m_model->isPaired(); }
    bool needsPairing() const override { return m_model && m_model->needsPairing(); }
    QCoro::Task<void> pair(QString code) override
    {
        if (!m_model)
            throw std::runtime_error("The server was removed.");
        co_await m_model->pair(std::move(code));
    }

private:
    QPointer<PairingModel> m_model;
};

} // namespace

void AppController::startConnection()
{
    if (!m_hub)
        return;
    const QList<ServerConnection *> connections = m_hub->connections();
    // The updater starts once and ignores later calls.
    if (m_services.startUpdater)
        m_services.startUpdater();
    // The checklist comes once, at the first start-up that has a server of
    // the user's own: the demo's sample server has nothing to set up, and
    // showing it there would use up the one showing.
    if (m_services.showFirstRun && !m_isDemo && !connections.isEmpty()
        && !m_services.defaults->boolean(kFirstRunChecklistShownKey, false)) {
        m_services.defaults->setValue(kFirstRunChecklistShownKey, true);
        m_services.showFirstRun(connections.first()->store());
    }
    if (m_services.registerLoginItem)
        m_services.registerLoginItem();
    if (m_services.checkServerRestart)
        m_services.checkServerRestart();
    if (!connections.isEmpty())
        QCoro::connect(pairWithLocalServer(connections.first()), this, [] {});
    m_hub->startAll();
}

QCoro::Task<void> AppController::pairWithLocalServer(QPointer<ServerConnection> connection)
{
    if (!connection || !connection->pairing() || !EmbeddedServer::isEmbedded(connection->entry().url))
        co_return;
    ++m_pairingRuns;
    QPointer<AppController> self(this);
    QPointer<PairingModel> pairing(connection->pairing());
    const QUrl url = connection->entry().url;
    // The cached answer may predate a token stored since.
    co_await pairing->readIsPaired();
    if (!self || !pairing)
        co_return;
    EmbeddedServerIdentity *identity = m_services.identity;
    Clock *clock = m_clock;
    // The local token goes only to the server that proved it holds it, and
    // only to this machine's loopback address (isEmbedded above).
    EmbeddedServer::PairingCodeRequest requestCode
        = [identity, clock](QUrl serverURL, QString token) -> QCoro::Task<QString> {
        ServerClient::Hooks hooks;
        hooks.token = [token](QUrl) -> QCoro::Task<std::optional<QString>> { co_return token; };
        hooks.allowsToken = [identity](QUrl target) { return identity->allowsToken(std::move(target), false); };
        const std::shared_ptr<ServerClient> client = ServerClient::createDirect(
            serverURL, ServerClient::kRequestTimeoutMs, ServerClient::kCompactTimeoutMs, std::move(hooks), *clock);
        const PairingCode code = co_await client->pairingCode();
        co_return code.code;
    };
    ModelPairingTarget target(*pairing);
    // Silent at every outcome: the store's own banners tell the state.
    co_await EmbeddedServer::pairIfNeeded(target, url, *identity, std::move(requestCode), m_services.pairingAttempts,
        m_services.pairingIntervalMs, *clock);
}

// ---------------------------------------------------------------- session links

bool AppController::openLink(const QUrl &url)
{
    if (url.scheme().compare(QLatin1String("halvery"), Qt::CaseInsensitive) != 0
        || url.host().compare(QLatin1String("session"), Qt::CaseInsensitive) != 0)
        return false;
    const QStringList parts = url.path().split(u'/', Qt::SkipEmptyParts);
    if (parts.size() != 1 || !sessionLinkOpener)
        return false;
    sessionLinkOpener(parts.first());
    return true;
}

std::optional<SessionKey> AppController::findSession(const QString &id) const
{
    if (!m_hub)
        return std::nullopt;
    for (ServerConnection *c : m_hub->connections()) {
        if (c->store().session(id))
            return SessionKey { c->entry().id, id };
    }
    for (ServerConnection *c : m_hub->connections()) {
        for (const SessionInfo &info : c->store().sessions()) {
            if (info.sessionId == id)
                return SessionKey { c->entry().id, info.id };
        }
    }
    return std::nullopt;
}

void AppController::openSessionByID(const QString &id, int triesLeft)
{
    if (const std::optional<SessionKey> key = findSession(id)) {
        if (ServerConnection *c = connection(key->server))
            m_windows->route(*key, c->store());
        if (openMainWindowIfClosed)
            openMainWindowIfClosed();
        return;
    }
    if (triesLeft > 0) {
        // The servers may not have listed their sessions yet.
        QPointer<AppController> self(this);
        m_openRetries[id] = m_clock->schedule(100, [self, id, triesLeft] {
            if (self)
                self->openSessionByID(id, triesLeft - 1);
        });
        return;
    }
    if (AppStore *store = selectedStore(m_windows->current()))
        store->showError(SessionLinkOpener::unknownSessionText(id));
}

} // namespace halvery

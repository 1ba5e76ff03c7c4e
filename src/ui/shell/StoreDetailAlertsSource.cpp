/*
 * Answers the alert cards' questions by reading the store, pairing, shell and controller at the
 * moment of the call, so no alert state is cached here. The constructor wires the signals of those
 * models to one changed signal, after which listeners read the values again. Card actions go the
 * other way, into the store, the shell or the controller. The store is held weakly: once it is
 * gone, its queries answer false or nullopt and its actions do nothing.
 */
#include "ui/shell/StoreDetailAlertsSource.h"

#include "store/app/AppController.h"
#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/pairing/PairingModel.h"
#include "store/shell/ShellState.h"

namespace halvery {

StoreDetailAlertsSource::StoreDetailAlertsSource(
    AppController &controller, AppStore &store, ShellState &shell, QObject *parent)
    : DetailAlertsSource(parent)
    , m_controller(controller)
    , m_store(&store)
    , m_shell(shell)
{
    // Only the fields the cards read are passed on; other store changes would make the cards
    // refresh for nothing.
    connect(&store, &AppStore::changed, this, [this](AppStore::Field field) {
        switch (field) {
        case AppStore::Field::isReadOnly:
        case AppStore::Field::cachedAt:
        case AppStore::Field::lastError:
        case AppStore::Field::errorRetry:
        case AppStore::Field::sessions:
            Q_EMIT changed();
            break;
        default:
            break;
        }
    });
    connect(&controller, &AppController::isDemoChanged, this, &DetailAlertsSource::changed);
    // The subscription moves to the newly selected session before listeners are told, so its later
    // errors are already being followed when they read.
    connect(&shell, &ShellState::selectionChanged, this, [this] {
        followSelectedState();
        Q_EMIT changed();
    });
    if (PairingModel *model = pairing())
        connect(model, &PairingModel::needsPairingChanged, this, &DetailAlertsSource::changed);
    // A session may already be selected at construction, and no selectionChanged would arrive for
    // it.
    followSelectedState();
}

PairingModel *StoreDetailAlertsSource::pairing() const
{
    ServerConnection *c = m_store ? m_controller.connection(m_store->entryID()) : nullptr;
    return c ? c->pairing() : nullptr;
}

void StoreDetailAlertsSource::followSelectedState()
{
    // Without this disconnect, selecting A, then B, then A again would leave two connections to A,
    // and one error would emit changed twice.
    if (m_followed)
        disconnect(m_followed, nullptr, this, nullptr);
    m_followed = nullptr;
    const std::optional<QString> id = selectedID();
    // With nothing selected, or a selection on another server, m_followed stays null and no
    // session is followed.
    if (!id || !m_store)
        return;
    m_followed = &m_store->state(*id);
    connect(m_followed, &SessionState::changed, this, [this](SessionState::Field field) {
        if (field == SessionState::Field::errorMessage)
            Q_EMIT changed();
    });
}

bool StoreDetailAlertsSource::isReadOnly() const
{
    return m_store && m_store->isReadOnly();
}

bool StoreDetailAlertsSource::needsPairing() const
{
    const PairingModel *model = pairing();
    return model && model->needsPairing();
}

std::optional<QDateTime> StoreDetailAlertsSource::cachedAt() const
{
    if (!m_store || !m_store->cachedAt())
        return std::nullopt;
    // The stored number counts milliseconds since the Unix epoch: 60000 is one minute past it.
    return QDateTime::fromMSecsSinceEpoch(qint64(*m_store->cachedAt()));
}

bool StoreDetailAlertsSource::isDemo() const
{
    return m_controller.isDemo();
}

std::optional<QString> StoreDetailAlertsSource::lastError() const
{
    return m_store ? m_store->lastError() : std::nullopt;
}

bool StoreDetailAlertsSource::hasErrorRetry() const
{
    return m_store && bool(m_store->errorRetry());
}

std::optional<QString> StoreDetailAlertsSource::selectedID() const
{
    // Only a session of this store's server.
    if (!m_store || m_shell.selectedServerID() != m_store->entryID())
        return std::nullopt;
    return m_shell.selectedID();
}

std::optional<QString> StoreDetailAlertsSource::sessionError(const QString &sessionID) const
{
    return m_store ? m_store->sessionError(sessionID) : std::nullopt;
}

void StoreDetailAlertsSource::retry()
{
    if (m_store && m_store->errorRetry()) {
        // The local copy keeps the callable alive until it returns, even if running it makes the
        // store replace or drop its own.
        const std::function<void()> retry = m_store->errorRetry();
        retry();
    }
}

void StoreDetailAlertsSource::dismissError()
{
    if (m_store)
        m_store->clearError();
}

void StoreDetailAlertsSource::dismissSessionError(const QString &sessionID)
{
    if (m_store)
        m_store->dismissSessionError(sessionID);
}

void StoreDetailAlertsSource::openServerSettings()
{
    if (!m_store)
        return;
    // The page is chosen before the settings are shown, so they open on this server's page.
    m_shell.setSettingsPage(SettingsPage::server(m_store->entryID()));
    m_shell.setShowsSettings(true);
}

void StoreDetailAlertsSource::leaveDemo()
{
    // After the click: leaving rebuilds the hub, and with it the window's
    // views, this banner's included.
    QPointer<AppController> controller(&m_controller);
    // The queued call captures a guarded controller and not this source, which may be gone by the
    // time the event loop runs it.
    QMetaObject::invokeMethod(
        &m_controller,
        [controller] {
            if (controller)
                controller->setDemo(false);
        },
        Qt::QueuedConnection);
}

} // namespace halvery

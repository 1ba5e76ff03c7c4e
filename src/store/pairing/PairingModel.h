#pragma once

// The pairing state of one server connection and the pairing operations
// against that server: pairing this client by a code, asking for a new code,
// listing and removing paired devices, the relay status and a relay pairing
// offer, the Tailscale address. Also whether this client holds a device
// token for the server (isPaired) and whether the server refused it
// (needsPairing). Relay pairing, which adds a relayed server from a pairing
// offer, is a static operation of the same type.
//
// GUI thread only. The device token itself stays in the token store; the
// model keeps only whether one is there.

#include "net/DeviceToken.h"
#include "net/api/PairingAPI.h"
#include "net/relay/PairingOffer.h"
#include "net/relay/RelayChannel.h"
#include "store/hub/HostNameSource.h"
#include "store/pairing/PairedDeviceRow.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <functional>
#include <memory>

namespace halvery {

class Clock;
class RelayChannels;
class SecretStore;
class ServerConnection;

class PairingModel : public QObject
{
    Q_OBJECT
public:
    // The server's current base URL, asked afresh at every use.
    using ServerURL = std::function<QUrl()>;
    // Builds the client for one pairing call (a new one for every call);
    // with a bearer, the client sends that token instead of the stored one.
    using MakeAPI = std::function<std::shared_ptr<PairingAPI>(QUrl, std::optional<QString> bearer)>;
    using DeviceName = std::function<QString()>;

    // The platform word this client pairs with.
    static constexpr const char *kPlatform = "linux";

    PairingModel(ServerURL serverURL, KeychainTokenStore tokens, MakeAPI makeAPI,
        DeviceName deviceName = &PairingModel::defaultDeviceName, QObject *parent = nullptr);
    ~PairingModel() override;

    // The server refused this client's device token.
    [[nodiscard]] bool needsPairing() const { return m_needsPairing; }
    void setNeedsPairing(bool needs);
    // The devices paired with the server, in the server's order.
    [[nodiscard]] const QList<PairedDeviceRow> &devices() const { return m_devices; }
    // Counts the server's reports that a pairing code was used.
    [[nodiscard]] qint64 codeUsedRevision() const { return m_codeUsedRevision; }
    // Counts device-token changes seen by this model.
    [[nodiscard]] qint64 tokenRevision() const { return m_tokenRevision; }

    // Whether the token store held a non-empty token for the server at the
    // last read. The store is read when the model starts and after every
    // token change (isPairedChanged follows); readIsPaired() reads now.
    [[nodiscard]] bool isPaired() const { return m_isPaired; }
    QCoro::Task<bool> readIsPaired();

    // Pairs this client by a pairing code: only the code's numeric
    // characters are sent. Stores the granted token, announces it and clears
    // needsPairing. Throws the server's failure or KeychainError; when the
    // token cannot be stored, the server is first asked to remove the
    // device it granted, so no unusable device stays paired.
    QCoro::Task<void> pair(QString code);
    QCoro::Task<PairingCode> requestCode();
    // The server reported a used pairing code: counts it and reloads the
    // device list in the background (a failed reload is ignored).
    void noteCodeUsed();
    QCoro::Task<void> reloadDevices();
    // Unpairs a device, then reloads the list (a failed reload is ignored).
    QCoro::Task<void> remove(QString deviceID);
    QCoro::Task<TailscaleStatus> tailscaleStatus();
    QCoro::Task<RelayStatusInfo> relayStatus();
    QCoro::Task<RelayPairingOfferInfo> relayOffer();

    // Records whether a server accepted this client's token; every model of
    // that server (same token account) follows. Callable from any thread;
    // the models update later on their own thread.
    static void reportAuthorization(bool authorized, const QUrl &url);

    // The app's display name; "Halvery" when the application names none.
    [[nodiscard]] static QString buildName();
    // This computer's name: the pretty host name, else the host name without
    // a ".local" suffix.
    [[nodiscard]] static QString machineName(const HostNameSource &names = HostNameSource::system());
    // machineName() + ", " + buildName().
    [[nodiscard]] static QString defaultDeviceName();

    // Looks up the pairing client of a server that a live hub holds (the
    // connection whose entry's URL has the URL's token account); nothing
    // when no hub has it.
    using HubClientLookup = std::function<std::shared_ptr<PairingAPI>(QUrl)>;
    // The usual MakeAPI: a hub's client for the server when a hub has it;
    // for an unknown relayed server a client that answers "not paired"; else
    // a direct client (15 s, compaction 300 s) with the stored token. A
    // client with a bearer is always a new one.
    [[nodiscard]] static MakeAPI defaultMakeAPI(SecretStore &secrets, Clock &clock, HubClientLookup hubs = {});

    // ---- relay pairing

    // Builds a new, unregistered channel for a route in a mode.
    using ChannelFactory = std::function<std::shared_ptr<RelayChannel>(const RelayRoute &, RelayChannel::Mode)>;
    // Adds (or reuses) the hub's entry for a relayed server and returns its
    // connection: the servers hub's addRelay(name, route).
    using AddRelayServer = std::function<QCoro::Task<ServerConnection *>(QString name, RelayRoute route)>;

    struct RelayPairingContext
    {
        RelayChannels &channels; // the shared registry: its key storage, adopt, repairing
        KeychainTokenStore tokens;
        Clock &clock;
        AddRelayServer addRelay;
        ChannelFactory makeChannel; // empty: channels.makeChannel
        DeviceName deviceName = &PairingModel::defaultDeviceName;
    };

    static constexpr qint64 kRelayPairingTimeoutMs = 15'000;

    // Pairs with the server of an offer through its relay room: a fresh key,
    // a pairing-mode channel, api/pair over it, key and token stored, the
    // channel switched to device mode and registered for the room, the
    // server added to the hub. Throws RelayPairingError, or KeychainError
    // when key or token cannot be stored (then nothing of the attempt stays:
    // the key is deleted and the server is asked to forget the device).
    static QCoro::Task<ServerConnection *> pairRelay(PairingOffer offer, RelayPairingContext context);

Q_SIGNALS:
    void needsPairingChanged();
    void devicesChanged();
    void codeUsedRevisionChanged();
    void tokenRevisionChanged();
    void isPairedChanged();

private:
    void setDevices(QList<PairedDevice> devices);
    void noteTokenChanged();
    void onAuthorizationReported(const QUrl &url, bool authorized);
    QCoro::Task<void> refreshPaired();
    static QCoro::Task<void> reloadQuietly(QPointer<PairingModel> model);

    ServerURL m_serverURL;
    KeychainTokenStore m_tokens;
    MakeAPI m_makeAPI;
    DeviceName m_deviceName;

    bool m_needsPairing = false;
    QList<PairedDeviceRow> m_devices;
    qint64 m_codeUsedRevision = 0;
    qint64 m_tokenRevision = 0;
    bool m_isPaired = false;
    quint64 m_pairedReads = 0;
};

// The display name of a paired device's platform ("mac" reads "Mac",
// "local" reads "Command line"; unknown words as they are, marked).
[[nodiscard]] MarkedText platformTitle(const QString &platform);

} // namespace halvery

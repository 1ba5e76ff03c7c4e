#pragma once

// The root object of the program, made once at start-up: it owns the window
// registry, the relay channels and the servers hub (one connection stack
// per configured server, built by the live factory wrapped by the demo
// switch), and wires what lives for the whole process: the draft flush at
// quit, notification routing, session links and pane-memory upkeep. Every
// main window calls startConnection() when it appears; each step is safe to
// repeat. It also switches demo mode, opens a routine from a notification
// and answers which store a window works with.
//
// Building the hub waits for the relay channels of the saved relay servers
// (their keys are read from the secret store), so construction is followed
// by build(). Main thread only.

#include "net/Clock.h"
#include "net/ServerEntry.h"
#include "store/app/RoutineKey.h"
#include "store/session/SessionKey.h"
#include "store/shell/ShellTypes.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class AppIconBadge;
class AppStore;
class DefaultsStore;
class EmbeddedServerIdentity;
class KeychainTokenStore;
class NotificationRouter;
class Preferences;
class PushTransport;
class SubagentFoldedSessions;
class RelayChannels;
class RelayKeyStorage;
class SecretStore;
class ServerConnection;
class ServerHub;
class ShellState;
class WaitingNotificationCenter;
class WindowRegistry;

class AppController : public QObject
{
    Q_OBJECT
public:
    // What the controller is built on. Every pointer is optional: none means
    // the live service of the process. What is given must outlive the
    // controller.
    struct Services
    {
        DefaultsStore *defaults = nullptr; // server list, consent, checklist flag
        Preferences *preferences = nullptr; // stores' preferences, notification rules
        SecretStore *secrets = nullptr; // device tokens and relay keys
        // The desktop's remote-notification service; none: the platform's
        // (Linux has none, so no push arrives and no push key is kept).
        PushTransport *pushTransport = nullptr;
        WaitingNotificationCenter *center = nullptr;
        // Where notification clicks and the show-or-not decision go; none:
        // the controller's own.
        NotificationRouter *router = nullptr;
        std::shared_ptr<AppIconBadge> badge;
        Clock *clock = nullptr;
        EmbeddedServerIdentity *identity = nullptr;
        // Whether the application is active (the notifiers and the on-screen
        // test read it); none: never.
        std::function<bool()> isAppActive;
        // The snapshot folder of an entry; none: the app's folders.
        std::function<QString(const QString &entryID, bool isFirst)> snapshotDirectory;
        // The demo's fixtures and preferences; none: the bundled fixtures
        // and the demo's own preferences file.
        std::optional<QString> demoFixtures;
        Preferences *demoDefaults = nullptr;
        // Start-up steps owned by other parts of the app; none skips them.
        std::function<void()> startUpdater;
        std::function<void()> registerLoginItem;
        std::function<void()> checkServerRestart;
        std::function<void(AppStore &firstStore)> showFirstRun;
        // Automatic pairing with the server on this machine.
        int pairingAttempts = 30;
        qint64 pairingIntervalMs = 1000;
        // Hook the draft flush into quitting and SIGTERM.
        bool installsQuitFlush = true;
        // Build the hub in demo mode (the command line asked for it).
        bool startsInDemo = false;
    };

    static inline const QString kFirstRunChecklistShownKey = QStringLiteral("firstRunChecklistShown");

    explicit AppController(Services services, QObject *parent = nullptr);
    ~AppController() override;

    // Registers the relay channels of the saved relay servers, then builds
    // the hub (which starts every store and notifier). Call once.
    QCoro::Task<void> build();
    [[nodiscard]] bool isBuilt() const { return m_hub != nullptr; }

    [[nodiscard]] ServerHub &hub() const { return *m_hub; }
    [[nodiscard]] WindowRegistry &windows() const { return *m_windows; }
    [[nodiscard]] RelayChannels &relayChannels() const { return *m_relayChannels; }
    [[nodiscard]] Clock &clock() const { return *m_clock; }
    [[nodiscard]] NotificationRouter &router() const { return *m_services.router; }
    [[nodiscard]] WaitingNotificationCenter &notificationCenter() const { return *m_services.center; }
    [[nodiscard]] bool isDemo() const { return m_isDemo; }
    // The sessions whose subagent strip the user folded, one set for every
    // window (stored with the app's preferences, not in demo mode).
    [[nodiscard]] SubagentFoldedSessions &subagentFolds();

    // The start-up sequence every main window runs when it appears.
    void startConnection();
    // Holds back the keyring work no window waits for (the push keys' pass
    // over the server list) until releaseStartWork(): the app's start calls
    // it before build() and releases once its first window has painted.
    void holdStartWork();
    void releaseStartWork();
    // Shows a routine in the current window, waiting up to 2 s for one.
    void showRoutine(const RoutineKey &key);
    // Turns demo mode on or off: clears every window's selection and
    // rebuilds the hub, so the first server becomes the demo stack (or its
    // own stack again).
    void setDemo(bool on);
    // The store a window works with: its selected server's, else the first
    // server's; none without servers.
    [[nodiscard]] AppStore *selectedStore(const ShellState *shell) const;
    // A file the disk writer could not write (settings, the login item):
    // told in the current window's store, where errors show.
    void reportWriteFailure(const QString &text);
    [[nodiscard]] ServerConnection *connection(const QString &entryID) const;

    // The mouse back/forward buttons over `window` (none: no window):
    // navigates that window's history, else the current window's. True when
    // it handled the press.
    bool handleNavigationButton(NavigationDirection direction, const QObject *window);

    // A `halvery://session/<id>` link (the id is a server's session id or
    // the agent's session id). Other links are refused: false.
    bool openLink(const QUrl &url);
    // Replaces how a session link's id is opened (the session links feature
    // installs its own); the default finds the session now or within 10 s.
    std::function<void(const QString &sessionID)> sessionLinkOpener;

    // Opens a main window when none is open (set by the app's windows).
    std::function<void()> openMainWindowIfClosed;

    // The automatic pairing runs started (tests).
    [[nodiscard]] int pairingRuns() const { return m_pairingRuns; }

Q_SIGNALS:
    void isDemoChanged(bool isDemo);
    // The hub was built or rebuilt; the connections changed.
    void hubChanged();

private:
    void makeHub();
    void wireNotifications();
    void watchStores();
    void prunePaneMemory();
    QCoro::Task<void> pairWithLocalServer(QPointer<ServerConnection> connection);
    void showRoutineWhenCurrent(const RoutineKey &key, int triesLeft);
    void openSessionByID(const QString &id, int triesLeft);
    [[nodiscard]] std::optional<SessionKey> findSession(const QString &id) const;

    Services m_services;
    std::unique_ptr<SubagentFoldedSessions> m_subagentFolds;
    Clock *m_clock;
    std::unique_ptr<DefaultsStore> m_ownDefaults;
    std::unique_ptr<SecretStore> m_ownSecrets;
    // What notification routing and push keep for the controller's life.
    struct Notifications;
    std::unique_ptr<Notifications> m_notifications;
    std::unique_ptr<WindowRegistry> m_windows;
    std::unique_ptr<KeychainTokenStore> m_tokens;
    std::unique_ptr<RelayKeyStorage> m_relayKeys;
    std::unique_ptr<RelayChannels> m_relayChannels;
    std::unique_ptr<ServerHub> m_hub;
    bool m_isDemo = false;
    int m_pairingRuns = 0;
    bool m_prunePending = false;
    std::map<QString, TimerHandle> m_openRetries; // by the session id a link names
    TimerHandle m_routineRetry;
};

} // namespace halvery

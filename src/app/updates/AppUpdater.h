#pragma once

// Self-update of AppImage builds. Linux has no self-update framework, so the
// updater reads the appcast itself: it runs only when the app runs from an
// AppImage it may replace and this build was configured with the updates'
// public key (a .deb or source build leaves updates to the package manager).
// Checks run on demand and, with "automaticallyChecksForUpdates" on, once a
// day; they only announce the newest Linux build above this one.
// installUpdate() ("Update to X…") downloads it beside the app, checks its
// length, its Ed25519 signature (which names its build) and that it is newer
// than this build before the app is replaced, asks first when the server
// on this computer has live sessions (or cannot say), replaces the AppImage
// and starts it again. GUI thread only.

#include "app/updates/Appcast.h"
#include "app/updates/UpdatePolicy.h"
#include "net/Clock.h"
#include "net/local/EmbeddedServerHealthProbe.h"

#include <QtCore/QObject>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace halvery {

class DefaultsStore;
class UpdateDownload;

class AppUpdater : public QObject
{
    Q_OBJECT
public:
    static inline const QString kFeedURLKey = QStringLiteral("updateFeedURL");
    static inline const QString kConfirmedBuildKey = QStringLiteral("confirmedUpdateBuild");
    static inline const QString kAutomaticChecksKey = QStringLiteral("automaticallyChecksForUpdates");
    static constexpr qint64 kCheckIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr qint64 kFeedTimeoutMs = 60'000;
    static constexpr qint64 kDownloadTimeoutMs = 30 * 60'000;
    static constexpr qint64 kHealthTimeoutMs = 2000;

    enum class Phase { idle, checking, downloading, installing };

    struct Config
    {
        QString appImagePath; // the running AppImage; empty: not an AppImage build
        QString publicKey; // base64; empty: no self-update
        QUrl defaultFeedURL;
        QString shortVersion;
        QString build;
        DefaultsStore *defaults = nullptr;
        Clock *clock = nullptr; // none: the system clock
        // The local server's health (live sessions); none when it does not answer.
        std::function<QCoro::Task<std::optional<EmbeddedServerHealth>>()> health;
        // Asks the user and calls `answer` once: true for "Install and Relaunch",
        // false for "Later" or a question that went unanswered. It may answer
        // at once or later.
        std::function<void(const UpdateInstallPrompt &, std::function<void(bool)> answer)> confirm;
        // Starts the replaced AppImage once this process ends; false when it
        // could not be started.
        std::function<bool(const QString &path)> relaunch;
        std::function<void()> quit;
    };

    explicit AppUpdater(Config config, QObject *parent = nullptr);
    ~AppUpdater() override;

    // Starts the updater once: only with an AppImage and a valid key.
    void start();
    // Whether the updater runs (the menu item and updates page exist only then).
    [[nodiscard]] bool isRunning() const { return m_running; }
    [[nodiscard]] bool canCheckForUpdates() const { return m_running && m_phase == Phase::idle; }
    [[nodiscard]] Phase phase() const { return m_phase; }

    [[nodiscard]] const std::optional<QString> &availableVersion() const { return m_availableVersion; }
    [[nodiscard]] const std::optional<double> &lastCheckDate() const { return m_lastCheckMs; }
    [[nodiscard]] const std::optional<AppcastItem> &availableItem() const { return m_item; }
    [[nodiscard]] QString currentVersion() const;
    [[nodiscard]] const QUrl &feedURL() const { return m_feedURL; }
    // The last failure of a check or an install, for the updates page.
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }
    [[nodiscard]] QString statusText() const;
    // The menu item: "Update to X…" while an update is known, else "Check for Updates…".
    [[nodiscard]] QString menuTitle() const;

    [[nodiscard]] bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // Reads the feed now.
    QCoro::Task<void> checkForUpdates();
    // Downloads, verifies and installs the announced update.
    QCoro::Task<void> installUpdate();
    // What the menu item does: install when an update is known, else check.
    void runMenuItem();

Q_SIGNALS:
    void changed();

private:
    void setPhase(Phase phase);
    void scheduleCheck(qint64 delayMs);
    void fail(const QString &text);
    // Writes the verified update over the app and starts it.
    void replaceAndRelaunch(UpdateDownload &download);

    Config m_config;
    Clock &m_clock;
    QByteArray m_key;
    QUrl m_feedURL;
    bool m_running = false;
    Phase m_phase = Phase::idle;
    std::optional<QString> m_availableVersion;
    std::optional<AppcastItem> m_item;
    std::optional<double> m_lastCheckMs;
    std::optional<QString> m_lastError;
    TimerHandle m_nextCheck;
};

} // namespace halvery

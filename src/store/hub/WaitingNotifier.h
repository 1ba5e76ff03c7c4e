#pragma once

// The waiting-session notifier of one server. Once started it takes the
// store's waiting-due hook: a due wait becomes a desktop notification unless
// the store is offline, pushes already cover waits, the session is on
// screen while the app is active, or the notification rules refuse it. It
// withdraws delivered notifications whose wait has ended or whose session
// the user is looking at, keeps the server's share of the launcher badge at
// the number of its sessions waiting for a permission answer, and tells the
// server which of its sessions are on screen.
//
// It watches the store (sessions, read-only flag, hello, connection), the
// window registry and each window's selection, and runs one wait-change
// check per event-loop turn after any of them changed. Main thread only.

#include "platform/AppIconBadge.h"
#include "platform/WaitingNotificationCenter.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class AppStore;
class Preferences;
struct WaitingDue;

class WaitingNotifier : public QObject
{
    Q_OBJECT
public:
    // (entry id, server id) of a delivered notification to the entry it
    // belongs to.
    using ResolveEntry
        = std::function<std::optional<QString>(const std::optional<QString> &, const std::optional<QString> &)>;

    struct Setup
    {
        AppStore *store = nullptr;
        QString entryID;
        // The owner of a delivered notification that names no known entry.
        QString defaultEntryID;
        WaitingNotificationCenter *center = nullptr;
        // Whether the application is active; none: never.
        std::function<bool()> isAppActive;
        std::shared_ptr<AppIconBadge> badge;
        ResolveEntry resolveEntry;
        // Where the notification rules are read, afresh each time.
        Preferences *rules = nullptr;
    };

    explicit WaitingNotifier(Setup setup, QObject *parent = nullptr);
    ~WaitingNotifier() override;

    // Begins work; a second call while running does nothing.
    void start();
    // Ends work and sets the badge share to 0; leaves delivered
    // notifications in place.
    void stop();
    [[nodiscard]] bool isStarted() const { return m_running; }
    [[nodiscard]] const QString &entryID() const { return m_setup.entryID; }
    [[nodiscard]] const QString &defaultEntryID() const { return m_setup.defaultEntryID; }
    [[nodiscard]] const Setup &setup() const { return m_setup; }
    [[nodiscard]] bool isAppActive() const { return m_setup.isAppActive && m_setup.isAppActive(); }

    // Sessions notified whose wait has not cleared yet.
    [[nodiscard]] const QSet<QString> &sentSessionIDs() const { return m_sentSessionIDs; }
    [[nodiscard]] qint64 shownBadgeCount() const { return m_shownBadgeCount; }
    [[nodiscard]] bool isSweeping() const { return m_sweeping; }
    // Sweep passes made (tests).
    [[nodiscard]] int sweepPasses() const { return m_sweepPasses; }

    // One due wait (the store's hook calls this).
    void handle(const WaitingDue &due);
    // The application became active (reports and sweeps) or inactive (reports).
    void applicationActiveChanged(bool active);

    // Entry id, session id and the whole milliseconds of `waitingSince`,
    // joined by "/"; a `waitingSince` with no whole 64-bit form is written
    // as its decimal text.
    [[nodiscard]] static QString identifier(const QString &entryID, const QString &sessionId, double waitingSince);
    // The longest title and body a notification carries (a server's text
    // is cut to them, then its hidden characters are marked).
    static constexpr qsizetype kMaxTitleLength = 200;
    static constexpr qsizetype kMaxBodyLength = 1000;

    // The wait key of one session for the sweep's change check.
    [[nodiscard]] static QString waitKey(const QString &id, const QString &attention, std::optional<double> waitingSince,
        bool onScreen);

private:
    QCoro::Task<void> send(WaitingDue due, bool sound);
    [[nodiscard]] bool pushCoversWaits() const;
    [[nodiscard]] bool rulesAllow(const WaitingDue &due) const;
    [[nodiscard]] bool isOnScreen(const QString &sessionId) const;
    void observe();
    void watchWindows();
    void scheduleCheck();
    void sweepIfWaitsChanged();
    void sweepDelivered();
    QCoro::Task<void> runSweeps(quint64 generation);
    // One pass; false when the sweep ends.
    QCoro::Task<bool> sweepPass(quint64 generation);
    void reportViewing();
    void showBadge(qint64 count);

    Setup m_setup;
    QPointer<AppStore> m_store;
    QSet<QString> m_sentSessionIDs;
    // Identifiers whose send is under way.
    QSet<QString> m_sending;
    bool m_running = false;
    bool m_checkPending = false;
    bool m_sweeping = false;
    bool m_needsAnotherSweep = false;
    quint64 m_sweepGeneration = 0;
    int m_sweepPasses = 0;
    std::optional<QSet<QString>> m_lastSweptKeys;
    qint64 m_shownBadgeCount = 0;
    QList<QMetaObject::Connection> m_watches;
    QList<QMetaObject::Connection> m_windowWatches;
};

} // namespace halvery

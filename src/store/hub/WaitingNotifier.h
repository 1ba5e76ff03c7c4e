#pragma once

// The waiting-session notifier of one server: once started it takes the
// store's waiting-due callback and shows a desktop notification for each due
// session the notification rules allow, keeping the server's share of the
// app icon badge at the number of notifications it shows. Stopping it gives
// the callback back, withdraws nothing and sets its badge share to 0.

#include "platform/AppIconBadge.h"
#include "platform/WaitingNotificationCenter.h"

#include <QtCore/QPointer>
#include <QtCore/QSet>

#include <functional>
#include <memory>
#include <optional>

namespace halvery {

class AppStore;
class Preferences;
struct WaitingDue;

class WaitingNotifier
{
public:
    // (entry id, server id) to the entry id a notification opens.
    using ResolveEntry
        = std::function<std::optional<QString>(const std::optional<QString> &, const std::optional<QString> &)>;

    struct Setup
    {
        AppStore *store = nullptr;
        QString entryID;
        QString defaultEntryID;
        WaitingNotificationCenter *center = nullptr;
        std::function<bool()> isAppActive;
        std::shared_ptr<AppIconBadge> badge;
        ResolveEntry resolveEntry;
        // Where the notification rules are read, each time one is due.
        Preferences *rules = nullptr;
    };

    explicit WaitingNotifier(Setup setup);
    ~WaitingNotifier();

    // Begins watching; a second call does nothing.
    void start();
    void stop();
    [[nodiscard]] bool isStarted() const { return m_started; }
    [[nodiscard]] const QString &entryID() const { return m_setup.entryID; }
    [[nodiscard]] const QString &defaultEntryID() const { return m_setup.defaultEntryID; }
    [[nodiscard]] const Setup &setup() const { return m_setup; }
    [[nodiscard]] qint64 shownCount() const { return m_shown.size(); }

    // Handles one due session (the store's callback calls this).
    void handle(const WaitingDue &due);

    // The identifier of a wait the server named none for: entry id, session
    // id and the whole milliseconds of `waitingSince`, joined by "/", so
    // each wait of a session gets its own notification.
    [[nodiscard]] static QString identifier(const QString &entryID, const QString &sessionId, double waitingSince);

private:
    Setup m_setup;
    QPointer<AppStore> m_store;
    bool m_started = false;
    QSet<QString> m_shown;
};

} // namespace halvery

#include "store/hub/WaitingNotifier.h"

#include "store/app/AppStore.h"
#include "store/prefs/AppPreferences.h"

#include <cmath>

namespace halvery {

namespace {

std::optional<NotificationKind> kindOf(SessionAttention attention)
{
    switch (attention) {
    case SessionAttention::permission:
        return NotificationKind::permission;
    case SessionAttention::input:
        return NotificationKind::input;
    case SessionAttention::done:
        return NotificationKind::done;
    }
    return std::nullopt;
}

} // namespace

WaitingNotifier::WaitingNotifier(Setup setup)
    : m_setup(std::move(setup))
    , m_store(m_setup.store)
{
}

WaitingNotifier::~WaitingNotifier()
{
    stop();
}

void WaitingNotifier::start()
{
    if (m_started || !m_store)
        return;
    m_started = true;
    // The callback lives in the store and may outlast this notifier only if
    // stop() was skipped; it is taken back in stop().
    m_store->onWaitingDue = [this](const WaitingDue &due) { handle(due); };
}

void WaitingNotifier::stop()
{
    if (!m_started)
        return;
    m_started = false;
    if (m_store)
        m_store->onWaitingDue = nullptr;
    m_shown.clear();
    if (m_setup.badge)
        m_setup.badge->setCount(0);
}

void WaitingNotifier::handle(const WaitingDue &due)
{
    if (!m_started || !m_store || !m_setup.center)
        return;
    const PushRules rules = m_setup.rules ? AppPreferences::pushRules(*m_setup.rules) : PushRules {};
    if (rules.delayMinutes <= 0)
        return;
    const std::optional<SessionInfo> session = m_store->session(due.id);
    if (session && session->attention) {
        const std::optional<NotificationKind> kind = kindOf(*session->attention);
        if (kind && !rules.allows(*kind, session->cwd))
            return;
    }
    std::optional<QString> entry = m_setup.entryID;
    if (m_setup.resolveEntry)
        entry = m_setup.resolveEntry(m_setup.entryID, std::nullopt);
    WaitingNotification notification;
    notification.id = due.notificationId.value_or(identifier(m_setup.entryID, due.id, due.waitingSince));
    notification.title = due.title;
    notification.body = due.body;
    notification.sound = rules.sound;
    notification.entryID = entry.value_or(m_setup.defaultEntryID);
    notification.sessionID = due.id;
    m_setup.center->post(notification);
    m_shown.insert(notification.id);
    if (m_setup.badge)
        m_setup.badge->setCount(m_shown.size());
}

QString WaitingNotifier::identifier(const QString &entryID, const QString &sessionId, double waitingSince)
{
    const double whole = std::trunc(waitingSince) + 0.0; // no "-0"
    const QString ms = std::isfinite(whole) ? QString::number(whole, 'f', 0) : QStringLiteral("0");
    return entryID + u'/' + sessionId + u'/' + ms;
}

} // namespace halvery

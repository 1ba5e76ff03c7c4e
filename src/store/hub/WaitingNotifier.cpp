/*
 * Posts a desktop notification when a session's wait falls due, and takes delivered ones back once
 * the wait is over or its session is on screen. The store's hook leads to handle(), which filters
 * the wait and hands it to send(). Changes to the store, the windows or the selection lead through
 * scheduleCheck() to sweepIfWaitsChanged(), which updates the badge, reports what is viewed and
 * starts a sweep when the set of waits differs. Awaits can outlive the object or a stop(), so
 * coroutines recheck a weak pointer, and sweeps a generation counter too.
 */
#include "store/hub/WaitingNotifier.h"

#include "store/app/AppStore.h"
#include "store/hub/ApprovalQueue.h"
#include "store/prefs/AppPreferences.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "net/text/HiddenMarks.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QGuiApplication>

#include <cmath>

namespace halvery {

namespace {

Q_LOGGING_CATEGORY(lcNotifier, "quorvane.notifier")

QString attentionName(const std::optional<SessionAttention> &attention)
{
    if (!attention)
        return {};
    switch (*attention) {
    case SessionAttention::permission:
        return QStringLiteral("permission");
    case SessionAttention::input:
        return QStringLiteral("input");
    case SessionAttention::done:
        return QStringLiteral("done");
    }
    return {};
}

// The done case leaves the switch and shares the final return with values outside the enum.
NotificationKind kindOf(SessionAttention attention)
{
    switch (attention) {
    case SessionAttention::permission:
        return NotificationKind::permission;
    case SessionAttention::input:
        return NotificationKind::input;
    case SessionAttention::done:
        break;
    }
    return NotificationKind::done;
}

QByteArray shortID(const QString &id)
{
    return id.left(8).toUtf8();
}

} // namespace

WaitingNotifier::WaitingNotifier(Setup setup, QObject *parent)
    : QObject(parent)
    , m_setup(std::move(setup))
    , m_store(m_setup.store)
{
}

WaitingNotifier::~WaitingNotifier()
{
    // A notifier replaced while running gives up its share of the badge;
    // the store's hook holds it weakly and does nothing once it is gone.
    if (m_running && m_setup.badge)
        m_setup.badge->setCount(0);
}

// ---------------------------------------------------------------- lifecycle

void WaitingNotifier::start()
{
    if (m_running || !m_store)
        return;
    m_running = true;
    QPointer<WaitingNotifier> self(this);
    // The hook is stored in the store, which may outlive this notifier, hence the weak pointer.
    m_store->onWaitingDue = [self](const WaitingDue &due) {
        if (self)
            self->handle(due);
    };
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        m_watches.append(connect(app, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { applicationActiveChanged(state == Qt::ApplicationActive); }));
    }
    observe();
    sweepIfWaitsChanged();
}

void WaitingNotifier::stop()
{
    if (!m_running)
        return;
    m_running = false;
    if (m_store)
        m_store->onWaitingDue = nullptr;
    for (const QMetaObject::Connection &c : std::as_const(m_watches))
        disconnect(c);
    for (const QMetaObject::Connection &c : std::as_const(m_windowWatches))
        disconnect(c);
    m_watches.clear();
    m_windowWatches.clear();
    // A sweep under way ends at its next step.
    ++m_sweepGeneration;
    // A sweep from the old generation returns without clearing this flag, so it is cleared here;
    // otherwise a later start() could not sweep.
    m_sweeping = false;
    m_needsAnotherSweep = false;
    // Reset together with the badge, or showBadge() would skip a count equal to the one shown
    // before the stop.
    m_shownBadgeCount = 0;
    if (m_setup.badge)
        m_setup.badge->setCount(0);
}

void WaitingNotifier::applicationActiveChanged(bool active)
{
    if (!m_running)
        return;
    // Viewing is reported on both activation and deactivation. Coming to the front also sweeps
    // directly, without comparing wait keys.
    reportViewing();
    if (active)
        sweepDelivered();
}

// ---------------------------------------------------------------- one due wait

void WaitingNotifier::handle(const WaitingDue &due)
{
    if (!m_running || !m_store || !m_setup.center)
        return;
    // One reason is enough to stay silent: a read-only store, push delivering the waits, the
    // session on screen, or the user's rules.
    if (m_store->isReadOnly() || pushCoversWaits() || isOnScreen(due.id) || !rulesAllow(due))
        return;
    const bool sound = m_setup.rules ? AppPreferences::pushRules(*m_setup.rules).sound : PushRules {}.sound;
    QCoro::connect(send(due, sound), this, [] {});
}

bool WaitingNotifier::pushCoversWaits() const
{
    // A token alone is not enough: a server that lists "push" as unavailable leaves the waits to
    // this notifier.
    return m_store->pushToken().has_value() && !m_store->unavailableFeatures().contains(QStringLiteral("push"));
}

bool WaitingNotifier::isOnScreen(const QString &sessionId) const
{
    // A session shown in a window counts as on screen only while the app is active.
    return m_store && m_store->windows().shownSessionIDs(m_setup.entryID).contains(sessionId) && isAppActive();
}

bool WaitingNotifier::rulesAllow(const WaitingDue &due) const
{
    const PushRules rules = m_setup.rules ? AppPreferences::pushRules(*m_setup.rules) : PushRules {};
    // A delay below one minute, such as 0, turns these notifications off.
    if (rules.delayMinutes < 1)
        return false;
    const std::optional<SessionInfo> session = m_store->session(due.id);
    // Without a known session or attention there is no kind to test against the rules, so the wait
    // is let through.
    if (!session || !session->attention)
        return true;
    return rules.allows(kindOf(*session->attention), session->cwd);
}

QCoro::Task<void> WaitingNotifier::send(WaitingDue due, bool sound)
{
    QPointer<WaitingNotifier> self(this);
    WaitingNotificationCenter *center = m_setup.center;
    const QString id = due.notificationId.value_or(identifier(m_setup.entryID, due.id, due.waitingSince));
    // Two sends of one wait overlapping would both post it.
    if (m_sending.contains(id))
        co_return;
    // Entered before the first await, so a second send of the same wait sees it. Each exit with
    // the object still alive must remove the id again, or that wait could not be sent later.
    m_sending.insert(id);

    const QList<DeliveredWaitNotification> delivered = co_await center->deliveredWaits();
    if (!self)
        co_return;
    for (const DeliveredWaitNotification &d : delivered) {
        // The notification center already shows this wait; posting is skipped.
        if (d.identifier == id) {
            m_sending.remove(id);
            co_return;
        }
    }
    const NotificationAuthorization authorization = co_await center->ensureAuthorization();
    if (!self)
        co_return;
    qCInfo(lcNotifier, "send session %s authorization %s", shortID(due.id).constData(),
        qUtf8Printable(authorizationName(authorization)));
    // The store is tested again because it may have been destroyed during the awaits.
    if (authorization != NotificationAuthorization::granted || !m_store) {
        m_sending.remove(id);
        co_return;
    }
    const std::optional<QString> serverId = m_store->hello() ? m_store->hello()->serverId : std::nullopt;
    // The desktop shows the server's words as they come: each character that
    // would make them read otherwise shows as a mark, and what shows is cut
    // to its length (marks included).
    const QString title = HiddenMarks::revealedThenCapped(due.title, kMaxTitleLength);
    const QString body = HiddenMarks::revealedThenCapped(due.body, kMaxBodyLength);
    const bool posted
        = co_await center->post(id, title, body, due.id, due.waitingSince, m_setup.entryID, serverId, sound);
    if (!self)
        co_return;
    qCInfo(lcNotifier, "send session %s posted %d", shortID(due.id).constData(), int(posted));
    m_sending.remove(id);
    if (posted)
        m_sentSessionIDs.insert(due.id);
}

QString WaitingNotifier::identifier(const QString &entryID, const QString &sessionId, double waitingSince)
{
    // Only a value with a whole 64-bit form is truncated; anything else
    // (infinite, not a number, too large) is written as it stands.
    constexpr double kLimit = 9'223'372'036'854'775'808.0; // 2^63
    QString ms;
    // For example, entry "a", session "b" and 1234.9 give "a/b/1234". The same wait thus gets the
    // same identifier each time, which the duplicate checks in send() rely on.
    if (std::isfinite(waitingSince) && waitingSince > -kLimit && waitingSince < kLimit)
        ms = QString::number(qint64(std::trunc(waitingSince)));
    else if (std::isfinite(waitingSince))
        ms = QString::number(waitingSince, 'f', 0);
    else
        ms = QString::number(waitingSince);
    return entryID + u'/' + sessionId + u'/' + ms;
}

QString WaitingNotifier::waitKey(
    const QString &id, const QString &attention, std::optional<double> waitingSince, bool onScreen)
{
    // The key changes with the session, its attention, the start of its wait or its visibility,
    // for example "s1|input|1234|true". Seventeen digits keep two different doubles apart; a
    // missing start is written as 0.
    return id + u'|' + attention + u'|' + QString::number(waitingSince.value_or(0), 'g', 17) + u'|'
        + (onScreen ? QStringLiteral("true") : QStringLiteral("false"));
}

// ---------------------------------------------------------------- observation

void WaitingNotifier::observe()
{
    AppStore *store = m_store.data();
    m_watches.append(connect(store, &AppStore::changed, this, [this](AppStore::Field field) {
        switch (field) {
        case AppStore::Field::sessions:
        case AppStore::Field::isReadOnly:
        case AppStore::Field::hello:
        case AppStore::Field::connection:
            scheduleCheck();
            break;
        default:
            break;
        }
    }));
    WindowRegistry *windows = &store->windows();
    m_watches.append(connect(windows, &WindowRegistry::windowsChanged, this, [this] {
        // A new window needs its own selection watch, so the watches are rebuilt whenever the set
        // of windows changes.
        watchWindows();
        scheduleCheck();
    }));
    m_watches.append(connect(windows, &WindowRegistry::currentChanged, this, &WaitingNotifier::scheduleCheck));
    watchWindows();
}

void WaitingNotifier::watchWindows()
{
    // Old watches go first; windows that stay open would otherwise be connected twice.
    for (const QMetaObject::Connection &c : std::as_const(m_windowWatches))
        disconnect(c);
    m_windowWatches.clear();
    if (!m_store || !m_running)
        return;
    for (ShellState *window : m_store->windows().windows())
        m_windowWatches.append(connect(window, &ShellState::selectionChanged, this, &WaitingNotifier::scheduleCheck));
}

void WaitingNotifier::scheduleCheck()
{
    if (m_checkPending)
        return;
    // A burst of changes leads to one check, run from the event loop. The flag is cleared before
    // the check, so a change made during it queues another.
    m_checkPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_checkPending = false;
            if (m_running)
                sweepIfWaitsChanged();
        },
        Qt::QueuedConnection);
}

void WaitingNotifier::showBadge(qint64 count)
{
    if (count == m_shownBadgeCount)
        return;
    m_shownBadgeCount = count;
    if (m_setup.badge)
        m_setup.badge->setCount(count);
}

void WaitingNotifier::sweepIfWaitsChanged()
{
    if (!m_store)
        return;
    const bool readOnly = m_store->isReadOnly();
    // A read-only store shows no badge; otherwise the count is that of the approval queue.
    showBadge(readOnly ? 0 : ApprovalQueue::waiting(m_store->sessions()).size());
    reportViewing();
    if (readOnly)
        return;
    const QSet<QString> shown = m_store->windows().shownSessionIDs(m_setup.entryID);
    const bool active = isAppActive();
    QSet<QString> keys;
    for (const SessionInfo &session : m_store->sessions()) {
        keys.insert(waitKey(session.id, attentionName(session.attention), session.waitingSince,
            active && shown.contains(session.id)));
        // Once a session no longer asks for attention, its record of a sent notification is
        // dropped.
        if (!session.attention)
            m_sentSessionIDs.remove(session.id);
    }
    // Changes that touch no wait, attention or visibility stop here, which spares a query to the
    // notification center. The first check has no earlier set and goes on to sweep.
    if (m_lastSweptKeys && *m_lastSweptKeys == keys)
        return;
    m_lastSweptKeys = std::move(keys);
    sweepDelivered();
}

void WaitingNotifier::reportViewing()
{
    if (!m_store)
        return;
    const WindowRegistry &windows = m_store->windows();
    const QSet<QString> shown = windows.shownSessionIDs(m_setup.entryID);
    m_store->sendDeviceViewing(QStringList(shown.cbegin(), shown.cend()), isAppActive(),
        windows.currentSessionID(m_setup.entryID));
}

// ---------------------------------------------------------------- sweeps

void WaitingNotifier::sweepDelivered()
{
    if (!m_setup.center)
        return;
    if (m_sweeping) {
        // One sweep runs at a time; a request during it is remembered and served by another pass.
        m_needsAnotherSweep = true;
        return;
    }
    m_sweeping = true;
    QCoro::connect(runSweeps(m_sweepGeneration), this, [] {});
}

QCoro::Task<void> WaitingNotifier::runSweeps(quint64 generation)
{
    QPointer<WaitingNotifier> self(this);
    bool again = true;
    while (again) {
        const bool goOn = co_await sweepPass(generation);
        // After a stop() the sweeping flag may belong to a newer run, so an outdated one leaves it
        // alone.
        if (!self || m_sweepGeneration != generation)
            co_return;
        again = goOn && m_needsAnotherSweep;
    }
    m_sweeping = false;
}

QCoro::Task<bool> WaitingNotifier::sweepPass(quint64 generation)
{
    QPointer<WaitingNotifier> self(this);
    WaitingNotificationCenter *center = m_setup.center;
    // Cleared before the await, so a request that arrives while the list is being fetched causes
    // another pass.
    m_needsAnotherSweep = false;
    ++m_sweepPasses;
    const QList<DeliveredWaitNotification> delivered = co_await center->deliveredWaits();
    // Returning false ends the loop in runSweeps() even if another pass was requested.
    if (!self || m_sweepGeneration != generation || !m_store || m_store->isReadOnly())
        co_return false;

    const QSet<QString> shown = m_store->windows().shownSessionIDs(m_setup.entryID);
    const bool active = isAppActive();
    QStringList removing;
    for (const DeliveredWaitNotification &d : delivered) {
        // A notification is matched to a server entry through the resolver, or by its recorded
        // entry id without one. If neither gives an entry it counts as the default entry's, and
        // those of other entries are left alone.
        const std::optional<QString> resolved
            = m_setup.resolveEntry ? m_setup.resolveEntry(d.entryId, d.serverId) : d.entryId;
        if (resolved.value_or(m_setup.defaultEntryID) != m_setup.entryID)
            continue;
        if (!d.sessionId)
            continue;
        if (active && shown.contains(*d.sessionId)) {
            removing.append(d.identifier);
            continue;
        }
        const std::optional<SessionInfo> session = m_store->session(d.sessionId);
        // A session the store does not know proves nothing about its wait, so the notification
        // stays.
        if (!session)
            continue;
        const double t = d.waitingSince.value_or(d.deliveredAt);
        bool ended = !session->attention || !session->waitingSince;
        // With a recorded start, a different start means another wait. Without one, delivery time
        // stands in: delivered at 500, a wait since 400 may be the same one, while a wait since
        // 600 began later, so the notified one has ended.
        if (!ended)
            ended = d.waitingSince ? *session->waitingSince != t : !(*session->waitingSince <= t);
        // A notification newer than the session's last update stays, since that session data may
        // predate the wait. With t at 900, an update at 800 keeps it and one at 950 lets it be
        // removed.
        if (ended && !(t > session->updatedAt))
            removing.append(d.identifier);
    }
    if (!removing.isEmpty())
        center->removeDelivered(removing);
    co_return true;
}

} // namespace halvery

/*
 * Shows, lists and withdraws notifications for waiting sessions, once over D-Bus and once in a
 * plain list. In the D-Bus centre a post first asks the delegate, then learns the service's
 * capabilities, then sends Notify, and only a successful reply adds a record. Those records are
 * the shared state: listing, withdrawing, clicks and close signals work on them, matched by
 * identifier on the app's side and by numeric id on the service's. The calls are coroutines, so
 * the records, or the centre itself, can change during a co_await; code that touches members
 * afterwards checks a QPointer first and looks indexes up again.
 */
#include "platform/WaitingNotificationCenter.h"

#include <QtCore/QLoggingCategory>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusServiceWatcher>

#include <QCoro/QCoroDBusPendingCall>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcNotifier, "quorvane.notifier")

// NotificationClosed reasons: 1 expired, 2 dismissed by the user, 3 closed
// by CloseNotification. An expired notification stays listed by desktops.
constexpr uint kClosedExpired = 1;
} // namespace

QString authorizationName(NotificationAuthorization authorization)
{
    // There is no default case, so a compiler that checks enum switches can point here when an
    // enumerator is added.
    switch (authorization) {
    case NotificationAuthorization::granted:
        return QStringLiteral("granted");
    case NotificationAuthorization::denied:
        return QStringLiteral("denied");
    case NotificationAuthorization::undetermined:
        break;
    }
    return QStringLiteral("undetermined");
}

// ---------------------------------------------------------------- user info

namespace WaitUserInfo {

std::optional<QString> text(const QVariantMap &userInfo, const QString &key)
{
    const auto found = userInfo.constFind(key);
    // The type is compared instead of converting, because QVariant would turn a number into text:
    // 42 stored as an int reads as absent, not as "42".
    if (found == userInfo.cend() || found->typeId() != QMetaType::QString)
        return std::nullopt;
    return found->toString();
}

std::optional<double> number(const QVariantMap &userInfo, const QString &key)
{
    const auto found = userInfo.constFind(key);
    if (found == userInfo.cend())
        return std::nullopt;
    switch (found->typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return found->toDouble();
    default:
        return std::nullopt;
    }
}

QVariantMap make(
    const QString &sessionId, double waitingSince, const QString &entryId, const std::optional<QString> &serverId)
{
    QVariantMap info;
    info.insert(kSessionId, sessionId);
    info.insert(kWaitingSince, waitingSince);
    info.insert(kEntryId, entryId);
    // An unknown server leaves the key out instead of storing empty text, so that text() later
    // gives none and not an empty id.
    if (serverId)
        info.insert(kServerId, *serverId);
    return info;
}

std::optional<DeliveredWaitNotification> delivered(
    const QString &identifier, const QVariantMap &userInfo, double deliveredAt)
{
    DeliveredWaitNotification wait;
    wait.sessionId = text(userInfo, kSessionId);
    wait.batchId = text(userInfo, kBatchId);
    // Either id is enough: a map with only "batchId" gives a wait whose sessionId is none. Empty
    // text counts as present, since only absence or another type gives none.
    if (!wait.sessionId && !wait.batchId)
        return std::nullopt;
    wait.identifier = identifier;
    wait.waitingSince = number(userInfo, kWaitingSince);
    wait.deliveredAt = deliveredAt;
    wait.entryId = text(userInfo, kEntryId);
    wait.serverId = text(userInfo, kServerId);
    return wait;
}

} // namespace WaitUserInfo

// ---------------------------------------------------------------- system centre

SystemWaitingNotificationCenter::SystemWaitingNotificationCenter(QDBusConnection bus, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_clock(clock)
{
    // Without a bus there are no signals to hear and m_watcher stays null. Calls made later still
    // go through m_bus and come back as error replies, so they end as denied or not posted.
    if (!m_bus.isConnected())
        return;
    // The slots are found by their text signature at run time and must match the signal's D-Bus
    // arguments, two uint32 here, or nothing is delivered.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
        SLOT(onNotificationClosed(uint, uint)));
    m_bus.connect(
        kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this, SLOT(onActionInvoked(uint, QString)));
    // A new owner of the name knows none of the ids we hold.
    m_watcher = new QDBusServiceWatcher(kService, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, [this] { forgetAll(); });
}

SystemWaitingNotificationCenter::~SystemWaitingNotificationCenter()
{
    if (m_bus.isConnected()) {
        m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
            SLOT(onNotificationClosed(uint, uint)));
        m_bus.disconnect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
            SLOT(onActionInvoked(uint, QString)));
    }
}

SystemWaitingNotificationCenter &SystemWaitingNotificationCenter::shared()
{
    // Kept for the whole process: notifiers and routing refer to it until exit.
    static auto *center = new SystemWaitingNotificationCenter(QDBusConnection::sessionBus(), Clock::system());
    return *center;
}

QCoro::Task<NotificationAuthorization> SystemWaitingNotificationCenter::ensureAuthorization()
{
    const QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetServerInformation"));
    // The centre may be destroyed while the reply is awaited, so from there on members are reached
    // only through this pointer. Any error reply, a timeout included, counts as denied;
    // undetermined is not returned here.
    QPointer<SystemWaitingNotificationCenter> self(this);
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        if (self)
            self->reportAbsent(reply.errorMessage());
        co_return NotificationAuthorization::denied;
    }
    if (self)
        self->m_absenceReported = false;
    co_return NotificationAuthorization::granted;
}

void SystemWaitingNotificationCenter::reportAbsent(const QString &message)
{
    // Said once while the service stays away, not at every waiting session.
    if (m_absenceReported)
        return;
    m_absenceReported = true;
    qCInfo(lcNotifier, "No notification service: %s", qUtf8Printable(message));
}

QCoro::Task<std::optional<QStringList>> SystemWaitingNotificationCenter::capabilities()
{
    // Only a successful answer is cached. After a failure the next notification asks again, and a
    // change of the service's owner empties the cache through forgetAll().
    if (m_capabilities)
        co_return m_capabilities;
    QPointer<SystemWaitingNotificationCenter> self(this);
    const QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("GetCapabilities"));
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    const QStringList capabilities = reply.arguments().constFirst().toStringList();
    if (self)
        self->m_capabilities = capabilities;
    co_return capabilities;
}

// The texts are taken by value because the coroutine can outlive the caller's statement, and
// references would dangle after the first co_await.
QCoro::Task<bool> SystemWaitingNotificationCenter::post(QString identifier, QString title, QString body,
    QString sessionId, double waitingSince, QString entryId, std::optional<QString> serverId, bool sound)
{
    QPointer<SystemWaitingNotificationCenter> self(this);
    const QVariantMap userInfo = WaitUserInfo::make(sessionId, waitingSince, entryId, serverId);
    // Desktops show whatever is posted: the app decides first, as it would
    // for a notification arriving while it is in front.
    if (WaitingNotificationDelegate *d = delegate()) {
        // Expired notifications are in this list too, since their records are kept until they are
        // withdrawn, replaced or closed for another reason.
        QStringList delivered;
        for (const Record &record : std::as_const(m_records))
            delivered.append(record.identifier);
        const bool present = co_await d->willPresent(identifier, userInfo, false, delivered);
        if (!self || !present)
            co_return false;
    }
    // Looked up only after the delegate has answered, as records can go while it decides. An id of
    // 0 asks the service for a new notification; with "a" recorded under 7, posting "a" again
    // sends 7 and the shown one is updated.
    const qsizetype existing = indexOfIdentifier(identifier);
    const quint32 replaces = existing >= 0 ? m_records.at(existing).serviceID : 0;
    // The list holds pairs of key and label. "default" is the key the notification specification
    // gives to a click on the notification itself.
    QStringList actions;
    actions << QStringLiteral("default") << QStringLiteral("Open");
    const std::optional<quint32> id = co_await notify(replaces, title, body, actions, sound);
    if (!id)
        co_return false;
    // The service has already taken the notification, so the answer is true even though no record
    // can be kept.
    if (!self)
        co_return true;
    m_absenceReported = false;
    Record record;
    record.identifier = identifier;
    record.serviceID = *id;
    record.userInfo = userInfo;
    record.threadID = entryId + u'/' + sessionId;
    record.deliveredAt = m_clock.nowMs();
    // A repeat replaces the earlier one, in place and under the same id.
    const qsizetype again = indexOfIdentifier(identifier);
    if (again >= 0)
        m_records.removeAt(again);
    // A service may hand out an id again. If "a" expired under 7 and "b" now gets 7, the record of
    // "a" must go, or indexOfService(7) would find it first and a click on "b" would open the
    // session of "a".
    const qsizetype stale = indexOfService(record.serviceID);
    if (stale >= 0)
        m_records.removeAt(stale);
    m_records.append(record);
    co_return true;
}

QCoro::Task<std::optional<quint32>> SystemWaitingNotificationCenter::notify(
    quint32 replaces, QString title, QString body, QStringList actions, bool sound)
{
    QPointer<SystemWaitingNotificationCenter> self(this);
    const std::optional<QStringList> caps = co_await capabilities();
    if (!self)
        co_return std::nullopt;
    // A service without this capability shows the body as plain text, where entities would appear
    // literally. The title is not escaped, because the specification allows markup in the body
    // only.
    if (caps && caps->contains(QStringLiteral("body-markup")))
        body = escapeMarkup(body);

    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kDesktopEntry);
    if (sound)
        hints.insert(QStringLiteral("sound-name"), kSoundName);
    else
        hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The order and the exact integer types form the D-Bus signature of Notify: the replaced id is
    // unsigned, the timeout signed. A timeout of -1 leaves the expiry to the service.
    call << kAppName << replaces << kAppIcon << title << body << actions << hints << qint32(-1);
    const QDBusPendingCall pending = m_bus.asyncCall(call);
    const QDBusMessage reply = co_await pending;
    if (reply.type() == QDBusMessage::ErrorMessage || reply.arguments().isEmpty()) {
        // These three names mean that nobody is there to answer, an ordinary state that is logged
        // once by reportAbsent(). Any other failure is logged each time.
        const QString error = reply.errorName();
        if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
            || error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
            || error == QLatin1String("org.freedesktop.DBus.Error.Disconnected")) {
            if (self)
                self->reportAbsent(reply.errorMessage());
        } else {
            qCCritical(lcNotifier, "Posting a notification failed: %s", qUtf8Printable(reply.errorMessage()));
        }
        co_return std::nullopt;
    }
    if (self)
        self->m_absenceReported = false;
    co_return reply.arguments().constFirst().toUInt();
}

QCoro::Task<bool> SystemWaitingNotificationCenter::postTest(QString title, QString body, bool sound)
{
    // Not recorded: it is no wait, and a click on it has nothing to open.
    const std::optional<quint32> id = co_await notify(0, title, body, QStringList(), sound);
    co_return id.has_value();
}

QCoro::Task<QList<DeliveredWaitNotification>> SystemWaitingNotificationCenter::deliveredWaits()
{
    QList<DeliveredWaitNotification> out;
    for (const Record &record : std::as_const(m_records)) {
        if (auto wait = WaitUserInfo::delivered(record.identifier, record.userInfo, record.deliveredAt))
            out.append(*wait);
    }
    co_return out;
}

void SystemWaitingNotificationCenter::removeDelivered(const QStringList &identifiers)
{
    for (const QString &identifier : identifiers) {
        const qsizetype index = indexOfIdentifier(identifier);
        if (index < 0)
            continue;
        // The id is read before the record goes, and the record goes even when the bus is down.
        // CloseNotification is sent without waiting for its reply; the closed signal that follows
        // finds no record and changes nothing.
        const quint32 id = m_records.at(index).serviceID;
        m_records.removeAt(index);
        if (!m_bus.isConnected())
            continue;
        QDBusMessage call
            = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
        call << id;
        m_bus.asyncCall(call);
    }
}

std::optional<quint32> SystemWaitingNotificationCenter::serviceID(const QString &identifier) const
{
    const qsizetype index = indexOfIdentifier(identifier);
    if (index < 0)
        return std::nullopt;
    return m_records.at(index).serviceID;
}

QString SystemWaitingNotificationCenter::escapeMarkup(const QString &text)
{
    QString out;
    out.reserve(text.size());
    // One pass over the input, so the "&" of an entity just written is not escaped a second time:
    // "a&b" becomes "a&amp;b".
    for (const QChar c : text) {
        if (c == u'&')
            out += QStringLiteral("&amp;");
        else if (c == u'<')
            out += QStringLiteral("&lt;");
        else if (c == u'>')
            out += QStringLiteral("&gt;");
        else
            out += c;
    }
    return out;
}

void SystemWaitingNotificationCenter::onNotificationClosed(uint id, uint reason)
{
    if (reason == kClosedExpired)
        return;
    // An id without a record, such as that of a test notification, is ignored.
    const qsizetype index = indexOfService(id);
    if (index >= 0)
        m_records.removeAt(index);
}

void SystemWaitingNotificationCenter::onActionInvoked(uint id, const QString &actionKey)
{
    Q_UNUSED(actionKey) // any action counts as a click
    const qsizetype index = indexOfService(id);
    if (index < 0)
        return;
    // Copied out because removeDelivered() drops the record before the delegate is called. A
    // second action signal for the same id then finds nothing, so the delegate hears of one click.
    const QVariantMap userInfo = m_records.at(index).userInfo;
    // A clicked notification has done its work. Not every server closes it
    // by itself (dunst keeps it shown), so the app does.
    removeDelivered({ m_records.at(index).identifier });
    if (WaitingNotificationDelegate *d = delegate())
        d->didReceive(userInfo);
}

qsizetype SystemWaitingNotificationCenter::indexOfService(quint32 id) const
{
    // At most one record holds a given id, because post() removes an older holder before it
    // appends.
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).serviceID == id)
            return i;
    }
    return -1;
}

qsizetype SystemWaitingNotificationCenter::indexOfIdentifier(const QString &identifier) const
{
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_records.at(i).identifier == identifier)
            return i;
    }
    return -1;
}

// Runs when the service goes away as well as when another takes over. Old ids sent to a new
// service could replace or close notifications that are not the app's, and its capabilities may
// differ.
void SystemWaitingNotificationCenter::forgetAll()
{
    m_records.clear();
    m_capabilities.reset();
}

// ---------------------------------------------------------------- in-memory centre

QCoro::Task<NotificationAuthorization> MemoryWaitingNotificationCenter::ensureAuthorization()
{
    co_return authorization;
}

QCoro::Task<bool> MemoryWaitingNotificationCenter::post(QString identifier, QString title, QString body,
    QString sessionId, double waitingSince, QString entryId, std::optional<QString> serverId, bool sound)
{
    // The delegate is not asked and a repeated identifier does not replace the earlier post, so
    // both stay in the list.
    posts.append(Post { std::move(identifier), std::move(title), std::move(body), std::move(sessionId), waitingSince,
        std::move(entryId), std::move(serverId), sound, m_clock->nowMs() });
    co_return true;
}

QCoro::Task<QList<DeliveredWaitNotification>> MemoryWaitingNotificationCenter::deliveredWaits()
{
    ++deliveredCalls;
    QList<DeliveredWaitNotification> out;
    out.reserve(posts.size());
    for (const Post &p : std::as_const(posts)) {
        DeliveredWaitNotification wait;
        wait.identifier = p.identifier;
        wait.sessionId = p.sessionId;
        wait.waitingSince = p.waitingSince;
        wait.deliveredAt = p.postedAt;
        wait.entryId = p.entryId;
        wait.serverId = p.serverId;
        out.append(wait);
    }
    co_return out;
}

QCoro::Task<bool> MemoryWaitingNotificationCenter::postTest(QString title, QString body, bool sound)
{
    Post post;
    post.title = std::move(title);
    post.body = std::move(body);
    post.sound = sound;
    post.postedAt = m_clock->nowMs();
    // Kept apart from posts, so that deliveredWaits() and click() do not find it.
    tests.append(post);
    co_return true;
}

void MemoryWaitingNotificationCenter::removeDelivered(const QStringList &identifiers)
{
    // The call is noted even when no post matches. Every post with a listed identifier goes,
    // repeats included.
    removals.append(identifiers);
    posts.removeIf([&identifiers](const Post &p) { return identifiers.contains(p.identifier); });
}

bool MemoryWaitingNotificationCenter::click(const QString &identifier)
{
    // Searched from the end so that the newest of several posts with one identifier is used. The
    // post stays in the list after the click.
    for (qsizetype i = posts.size() - 1; i >= 0; --i) {
        const Post &p = posts.at(i);
        if (p.identifier != identifier)
            continue;
        // The map is built before the delegate runs and p is not read afterwards, so the delegate
        // may change posts.
        if (WaitingNotificationDelegate *d = delegate())
            d->didReceive(WaitUserInfo::make(p.sessionId, p.waitingSince, p.entryId, p.serverId));
        return true;
    }
    return false;
}

} // namespace halvery

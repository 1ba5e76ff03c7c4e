/*
 * Stores secrets in the desktop keyring through qtkeychain jobs, or in a hash map for the
 * in-memory store, behind the same coroutine interface. A keyring call passes two gates before it
 * creates a job: it waits while the store is held, then gives up if the session bus does not
 * answer. runJob turns the job's finished signal into something to co_await, and the job's error
 * code is then mapped to a result, a return code or a KeychainError. Reads and removals report
 * failures by value, writes by throwing.
 */
#include "platform/SecretStore.h"

#include "platform/SessionBusReach.h"

#include <QtCore/QLoggingCategory>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <utility>

namespace halvery {

KeychainError::KeychainError(int status, QString message)
    : m_status(status)
    , m_message(std::move(message))
{
}

QString KeychainError::errorDescription() const
{
    const QString detail = m_message.isEmpty() ? QStringLiteral("status %1").arg(m_status) : m_message;
    return QStringLiteral("Could not save the pairing in the keyring (") + detail + QStringLiteral(").");
}

// The text is kept in m_what so that the returned pointer outlives this call; a later what() on
// the same object replaces it.
const char *KeychainError::what() const noexcept
{
    m_what = errorDescription().toUtf8();
    return m_what.constData();
}

namespace {

// Runs a keychain job and resumes once it has finished. The job lives on the
// heap and deletes itself later (its own auto-delete): the coroutine resumes
// inside the job's "finished" signal, so a job that died with the coroutine's
// frame would be freed while it is still emitting.
template <class Job> QCoro::Task<Job *> runJob(Job *job)
{
    job->setAutoDelete(true);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    co_return job;
}

// The null character between the parts keeps pairs apart that would otherwise join to the same
// text, such as "ab" with "c" and "a" with "bc".
QString key(const QString &service, const QString &account)
{
    return service + QChar(0) + account;
}

} // namespace

// Suspends a call while the store is held.
struct SystemSecretStore::HeldCall
{
    SystemSecretStore &store;
    bool await_ready() const noexcept { return !store.m_held; }
    // The handle waits in the list until release() resumes it; the flag is not checked again on
    // resuming.
    void await_suspend(std::coroutine_handle<> call) { store.m_waiting.push_back(call); }
    void await_resume() const noexcept { }
};

SystemSecretStore::SystemSecretStore(ServiceProbe serviceRunning, BusCheck busReachable)
    : m_serviceRunning(std::move(serviceRunning))
    , m_busReachable(std::move(busReachable))
{
}

bool SystemSecretStore::sharedBus()
{
    return SessionBusReach::shared().reachable();
}

void SystemSecretStore::hold()
{
    m_held = true;
}

void SystemSecretStore::release()
{
    // The flag falls and the list is emptied before the first resume, so a resumed call that holds
    // the store again and starts new calls does not change the vector being walked.
    m_held = false;
    // A resumed call may start others: they find the store released.
    const std::vector<std::coroutine_handle<>> waiting = std::exchange(m_waiting, {});
    for (const std::coroutine_handle<> call : waiting)
        call.resume();
}

bool SystemSecretStore::secretServiceRunning()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    static const QStringList names { QStringLiteral("org.freedesktop.secrets"), QStringLiteral("org.kde.kwalletd5"),
        QStringLiteral("org.kde.kwalletd6") };
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    for (const QString &name : names) {
        if (bus.interface()->isServiceRegistered(name).value())
            return true;
        if (activatable.isValid() && activatable.value().contains(name))
            return true;
    }
    return false;
}

QCoro::Task<SecretStore::ReadResult> SystemSecretStore::read(QString service, QString account)
{
    co_await HeldCall { *this };
    if (!busReachable())
        co_return ReadResult { ReadStatus::Failed, {}, int(QKeychain::NoBackendAvailable) };
    auto *job = new QKeychain::ReadPasswordJob(service);
    job->setKey(account);
    // The job deletes itself once control is back in the event loop, so its results are read
    // before the next suspension.
    co_await runJob(job);
    switch (job->error()) {
    case QKeychain::NoError:
        co_return ReadResult { ReadStatus::Found, job->binaryData(), 0 };
    // A missing entry is a normal answer, kept apart from a keyring that failed.
    case QKeychain::EntryNotFound:
        co_return ReadResult { ReadStatus::NotFound, {}, 0 };
    default:
        co_return ReadResult { ReadStatus::Failed, {}, int(job->error()) };
    }
}

QCoro::Task<void> SystemSecretStore::write(SecretItem item)
{
    co_await HeldCall { *this };
    if (!busReachable())
        throw KeychainError(int(QKeychain::NoBackendAvailable), QString::fromLatin1(kNoServiceMessage));
    auto *job = new QKeychain::WritePasswordJob(item.service);
    job->setKey(item.account);
    job->setBinaryData(item.data);
    co_await runJob(job);
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError)
        co_return;
    const QString text = job->errorString();
    // The probe runs only when the error does not already say that there is no backend, and an
    // unset probe leaves the job's own text in place.
    const bool noService = error == QKeychain::NoBackendAvailable || (m_serviceRunning && !m_serviceRunning());
    throw KeychainError(int(error), noService ? QString::fromLatin1(kNoServiceMessage) : text);
}

QCoro::Task<int> SystemSecretStore::remove(QString service, QString account)
{
    co_await HeldCall { *this };
    if (!busReachable())
        co_return int(QKeychain::NoBackendAvailable);
    auto *job = new QKeychain::DeletePasswordJob(service);
    job->setKey(account);
    co_await runJob(job);
    const QKeychain::Error error = job->error();
    if (error == QKeychain::NoError || error == QKeychain::EntryNotFound)
        co_return 0;
    co_return int(error);
}

QCoro::Task<SecretStore::ReadResult> MemorySecretStore::read(QString service, QString account)
{
    // Tested before the lookup, so it hides items that are stored.
    if (failReads)
        co_return ReadResult { ReadStatus::Failed, {}, *failReads };
    const auto it = m_items.constFind(key(service, account));
    if (it == m_items.constEnd())
        co_return ReadResult { ReadStatus::NotFound, {}, 0 };
    co_return ReadResult { ReadStatus::Found, it->data, 0 };
}

QCoro::Task<void> MemorySecretStore::write(SecretItem item)
{
    // Counts attempts, so a write that failWrites refuses is included.
    ++writeCount;
    if (failWrites)
        throw KeychainError(*failWrites, QString());
    const QString k = key(item.service, item.account);
    auto it = m_items.find(k);
    if (it != m_items.end()) {
        it->data = item.data; // an update keeps the label
    } else {
        m_items.insert(k, std::move(item));
    }
    co_return;
}

// Neither failure switch applies to removal, and an absent item also gives 0.
QCoro::Task<int> MemorySecretStore::remove(QString service, QString account)
{
    m_items.remove(key(service, account));
    co_return 0;
}

std::optional<SecretItem> MemorySecretStore::item(const QString &service, const QString &account) const
{
    const auto it = m_items.constFind(key(service, account));
    if (it == m_items.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace halvery

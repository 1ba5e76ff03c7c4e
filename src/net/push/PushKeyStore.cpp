/*
 * Keeps push keys by key id, in the secret store or in a map. KeychainPushKeyStore spreads its
 * state over one item per key and one index item. Both write and remove change the key item first
 * and the index second, so when the first step fails the index stays as it was. allKids reads just
 * the index. A failed key write is thrown to the caller, while failed reads, removals and index
 * writes are logged.
 */
#include "net/push/PushKeyStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutexLocker>

#include <algorithm>

namespace halvery {

namespace {
Q_LOGGING_CATEGORY(lcPush, "io.corbelt.quorvane.push")
} // namespace

// The text for what() is built here because what() is noexcept and returns a pointer that must
// stay valid as long as the exception. It holds the status but not the message.
PushKeyStoreError::PushKeyStoreError(int status, QString message)
    : m_status(status)
    , m_message(std::move(message))
    , m_what(QByteArrayLiteral("push key store status ") + QByteArray::number(status))
{
}

QString PushKeyStoreError::errorDescription() const
{
    // Status 5 without a message gives "(status 5)"; with a message, that text takes its place and
    // the number is left out.
    const QString detail = m_message.isEmpty() ? QStringLiteral("status ") + QString::number(m_status) : m_message;
    return QStringLiteral("Could not save the push key in the keyring (") + detail + QStringLiteral(").");
}

const char *PushKeyStoreError::what() const noexcept
{
    return m_what.constData();
}

// ---------------------------------------------------------------- secret store

QString KeychainPushKeyStore::defaultService()
{
    return QStringLiteral("io.corbelt.quorvane.push-key.") + kPushAppID;
}

// Holds a pointer to the secret store without owning it, so that store must outlive this object
// and its running coroutines.
KeychainPushKeyStore::KeychainPushKeyStore(SecretStore &secrets, QString service)
    : m_secrets(&secrets)
    , m_service(std::move(service))
{
}

QCoro::Task<std::optional<QByteArray>> KeychainPushKeyStore::key(QString kid)
{
    SecretStore *secrets = m_secrets;
    const SecretStore::ReadResult result = co_await secrets->read(m_service, kid);
    // Callers get nothing both for an absent key and for a failed read; only the log tells them
    // apart.
    switch (result.status) {
    case SecretStore::ReadStatus::NotFound:
        co_return std::nullopt;
    case SecretStore::ReadStatus::Failed:
        qCCritical(lcPush, "Push key read failed: %d", result.error);
        co_return std::nullopt;
    case SecretStore::ReadStatus::Found:
        break;
    }
    co_return result.data;
}

QCoro::Task<void> KeychainPushKeyStore::write(QByteArray key, QString kid)
{
    SecretStore *secrets = m_secrets;
    const QString service = m_service;
    SecretItem item { service, kid, key, kLabel };
    try {
        co_await secrets->write(std::move(item));
    } catch (const KeychainError &error) {
        // Translated so that callers deal with this store's own error type. It leaves before the
        // index is touched, so an id is not listed for a key that was not saved.
        throw PushKeyStoreError(error.status());
    }
    std::optional<QStringList> kids = co_await readIndex();
    QStringList list = kids.value_or(QStringList());
    // Replacing the key of an id already listed needs no index write.
    if (!list.contains(kid)) {
        list.append(kid);
        co_await writeIndex(list);
    }
}

QCoro::Task<void> KeychainPushKeyStore::remove(QString kid)
{
    SecretStore *secrets = m_secrets;
    const int status = co_await secrets->remove(m_service, kid);
    if (status != 0) {
        qCCritical(lcPush, "Push key delete failed: %d", status);
        // The id stays listed, since its key may still be stored and a later removal must be able
        // to find it.
        co_return;
    }
    std::optional<QStringList> kids = co_await readIndex();
    // removeAll returns how many entries it took out, so an index that is unreadable or does not
    // name the id is not rewritten.
    if (kids && kids->removeAll(kid) > 0)
        co_await writeIndex(*kids);
}

QCoro::Task<QStringList> KeychainPushKeyStore::allKids()
{
    const std::optional<QStringList> kids = co_await readIndex();
    co_return kids.value_or(QStringList());
}

QCoro::Task<std::optional<QStringList>> KeychainPushKeyStore::readIndex()
{
    SecretStore *secrets = m_secrets;
    const SecretStore::ReadResult result = co_await secrets->read(m_service, kIndexAccount);
    // No index item yet means an empty list, whereas nullopt means that the list is unknown.
    // remove relies on this difference.
    if (result.status == SecretStore::ReadStatus::NotFound)
        co_return QStringList();
    if (result.status == SecretStore::ReadStatus::Failed) {
        qCCritical(lcPush, "Push key list failed: %d", result.error);
        co_return std::nullopt;
    }
    const QJsonDocument document = QJsonDocument::fromJson(result.data);
    // Malformed JSON gives a null document, which is no array either, so this covers both cases.
    // The read itself succeeded, hence the 0 in the log in place of an error code.
    if (!document.isArray()) {
        qCCritical(lcPush, "Push key list failed: %d", 0);
        co_return std::nullopt;
    }
    QStringList kids;
    for (const QJsonValue &value : document.array()) {
        if (value.isString())
            kids.append(value.toString());
    }
    std::sort(kids.begin(), kids.end());
    co_return kids;
}

QCoro::Task<void> KeychainPushKeyStore::writeIndex(QStringList kids)
{
    SecretStore *secrets = m_secrets;
    // Sorted and freed of repeats before saving: b, a, b is stored as ["a","b"].
    std::sort(kids.begin(), kids.end());
    kids.removeDuplicates();
    SecretItem item { m_service, kIndexAccount,
        QJsonDocument(QJsonArray::fromStringList(kids)).toJson(QJsonDocument::Compact),
        QStringLiteral("Halvery push key list") };
    try {
        co_await secrets->write(std::move(item));
    } catch (const KeychainError &error) {
        // The keys stay; a key missing from the list is not removed by a
        // later sync until the list is written again.
        qCCritical(lcPush, "Push key list write failed: %d", error.status());
    }
}

// ---------------------------------------------------------------- in memory

QCoro::Task<std::optional<QByteArray>> InMemoryPushKeyStore::key(QString kid)
{
    // The coroutines of this class do not suspend while they hold the lock, so it is released on
    // the thread that took it.
    const QMutexLocker locker(&m_lock);
    const auto found = m_keys.constFind(kid);
    if (found == m_keys.cend())
        co_return std::nullopt;
    co_return *found;
}

QCoro::Task<void> InMemoryPushKeyStore::write(QByteArray key, QString kid)
{
    const QMutexLocker locker(&m_lock);
    m_keys.insert(kid, key);
    co_return;
}

QCoro::Task<void> InMemoryPushKeyStore::remove(QString kid)
{
    const QMutexLocker locker(&m_lock);
    m_keys.remove(kid);
    co_return;
}

QCoro::Task<QStringList> InMemoryPushKeyStore::allKids()
{
    const QMutexLocker locker(&m_lock);
    // QMap keeps its keys in order, which gives the sorted list that the interface promises.
    co_return m_keys.keys();
}

QMap<QString, QByteArray> InMemoryPushKeyStore::snapshot() const
{
    const QMutexLocker locker(&m_lock);
    // Returns a copy taken under the lock, so later writes do not show in it.
    return m_keys;
}

} // namespace halvery

#pragma once

// Symmetric push keys by key id. The live store keeps one secret-store item
// per key (service "io.corbelt.quorvane.push-key." + the app id, account =
// key id); the secret store cannot list its items, so one more item holds
// the sorted key ids and is rewritten at every write and removal. The
// in-memory store guards its map with a mutex and may be used from any
// thread. Key bytes never reach a log.

#include "platform/SecretStore.h"

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>

namespace halvery {

// The app's identifier: the push topic and the suffix of the push-key service.
inline const QString kPushAppID = QStringLiteral("io.corbelt.quorvane");

// A push key could not be saved; `status` is the secret store's code.
class PushKeyStoreError : public std::exception
{
public:
    explicit PushKeyStoreError(int status, QString message = {});
    [[nodiscard]] int status() const { return m_status; }
    // "Could not save the push key in the keyring (<message or status n>)."
    [[nodiscard]] QString errorDescription() const;
    // The plain description, for logs.
    const char *what() const noexcept override;

private:
    int m_status;
    QString m_message;
    QByteArray m_what;
};

class PushKeyStore
{
public:
    virtual ~PushKeyStore() = default;
    // The key stored under `kid`, or none (absent, or a failed read, logged).
    virtual QCoro::Task<std::optional<QByteArray>> key(QString kid) = 0;
    // Stores the key, replacing any; throws PushKeyStoreError.
    virtual QCoro::Task<void> write(QByteArray key, QString kid) = 0;
    // Deletes the key; an absent one is no error; failures are logged.
    virtual QCoro::Task<void> remove(QString kid) = 0;
    // Every stored key id, sorted; empty when none or unreadable (logged).
    virtual QCoro::Task<QStringList> allKids() = 0;
};

class KeychainPushKeyStore final : public PushKeyStore
{
public:
    static inline const QString kLabel = QStringLiteral("Halvery push key");
    // The item that lists the key ids (a key id is 22 characters).
    static inline const QString kIndexAccount = QStringLiteral("kid-index");
    [[nodiscard]] static QString defaultService();

    explicit KeychainPushKeyStore(SecretStore &secrets, QString service = defaultService());

    QCoro::Task<std::optional<QByteArray>> key(QString kid) override;
    QCoro::Task<void> write(QByteArray key, QString kid) override;
    QCoro::Task<void> remove(QString kid) override;
    QCoro::Task<QStringList> allKids() override;

private:
    QCoro::Task<std::optional<QStringList>> readIndex();
    QCoro::Task<void> writeIndex(QStringList kids);

    SecretStore *m_secrets;
    QString m_service;
};

class InMemoryPushKeyStore final : public PushKeyStore
{
public:
    QCoro::Task<std::optional<QByteArray>> key(QString kid) override;
    QCoro::Task<void> write(QByteArray key, QString kid) override;
    QCoro::Task<void> remove(QString kid) override;
    QCoro::Task<QStringList> allKids() override;

    // Direct access for tests.
    [[nodiscard]] QMap<QString, QByteArray> snapshot() const;

private:
    mutable QMutex m_lock;
    QMap<QString, QByteArray> m_keys;
};

} // namespace halvery

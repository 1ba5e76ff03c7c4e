#pragma once

// The system's secret store (the Secret Service over D-Bus), reached through
// a small interface so tests can use an in-memory store. Items are keyed by
// a service and an account, as generic passwords are.

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <optional>
#include <vector>

namespace halvery {

// A secret could not be saved. `status` is the store's own error code.
class KeychainError : public std::exception
{
public:
    KeychainError(int status, QString message);
    bool operator==(const KeychainError &other) const { return m_status == other.m_status; }

    [[nodiscard]] int status() const { return m_status; }
    // "Could not save the pairing in the keyring (<message>)." where the
    // message is the store's text, or "status <n>" when it gives none.
    [[nodiscard]] QString errorDescription() const;
    const char *what() const noexcept override;

private:
    int m_status;
    QString m_message;
    mutable QByteArray m_what;
};

struct SecretItem
{
    QString service;
    QString account;
    QByteArray data;
    QString label; // set only when the item is created
};

class SecretStore
{
public:
    enum class ReadStatus { Found, NotFound, Failed };
    struct ReadResult
    {
        ReadStatus status = ReadStatus::NotFound;
        QByteArray data;
        int error = 0; // the store's error code when Failed
    };

    virtual ~SecretStore() = default;

    virtual QCoro::Task<ReadResult> read(QString service, QString account) = 0;
    // Replaces the data of an existing item, or creates it with the label.
    // Throws KeychainError when the store refuses.
    virtual QCoro::Task<void> write(SecretItem item) = 0;
    // Deletes the item. Returns the error code of a failure, 0 on success or
    // when there was nothing to delete.
    virtual QCoro::Task<int> remove(QString service, QString account) = 0;
};

// The desktop's secret service through qtkeychain. There is no plain-text
// fallback: when no secret service runs, writes fail visibly, saying so
// (qtkeychain itself reports only "Unknown error" then).
class SystemSecretStore final : public SecretStore
{
public:
    // Whether a secret service is on the session bus (or can be started by
    // it); asked only to word a failure.
    using ServiceProbe = std::function<bool()>;
    // Whether the session bus answers (SessionBusReach): without it no call
    // reaches the keyring's library, which would start a process to launch a
    // bus on every call, and each fails at once as it would there.
    using BusCheck = std::function<bool()>;
    explicit SystemSecretStore(ServiceProbe serviceRunning = secretServiceRunning, BusCheck busReachable = sharedBus);
    [[nodiscard]] static bool sharedBus();

    // The message of a failed write when no secret service is running.
    static constexpr const char *kNoServiceMessage = "no secret service is running";
    // The Secret Service (or KWallet) on the session bus, running or
    // activatable.
    [[nodiscard]] static bool secretServiceRunning();

    QCoro::Task<ReadResult> read(QString service, QString account) override;
    QCoro::Task<void> write(SecretItem item) override;
    QCoro::Task<int> remove(QString service, QString account) override;

    // While held, calls wait before they reach the keyring: its first call
    // loads the secret service's libraries and opens the session bus, which
    // a window's first paint need not wait for. Releasing lets the waiting
    // calls go on, in the order they came. Calls still waiting when the
    // store is destroyed never go on.
    void hold();
    void release();

private:
    struct HeldCall;
    [[nodiscard]] bool busReachable() const { return !m_busReachable || m_busReachable(); }

    ServiceProbe m_serviceRunning;
    BusCheck m_busReachable;
    bool m_held = false;
    std::vector<std::coroutine_handle<>> m_waiting;
};

// Secrets in memory, for tests and demo mode. `failWrites` makes every write
// throw KeychainError with that status; `failReads` makes reads fail.
class MemorySecretStore final : public SecretStore
{
public:
    QCoro::Task<ReadResult> read(QString service, QString account) override;
    QCoro::Task<void> write(SecretItem item) override;
    QCoro::Task<int> remove(QString service, QString account) override;

    [[nodiscard]] std::optional<SecretItem> item(const QString &service, const QString &account) const;
    [[nodiscard]] int count() const { return int(m_items.size()); }

    std::optional<int> failWrites;
    std::optional<int> failReads;
    int writeCount = 0;

private:
    QHash<QString, SecretItem> m_items;
};

} // namespace halvery

#pragma once

// One Halvery per user session. The first process listens on a local socket
// in a folder only the user can reach; a later one hands its arguments
// (links, --demo) and what its launcher gave it (the startup id or
// activation token the running one brings its window forward with) to it
// and exits. Both ends check that the other is the same user. A socket left
// by a process that died is replaced.

#include "platform/WindowActivation.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>

class QLocalServer;

namespace halvery {

class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `socketPath` none: "halvery.socket" in the user's runtime folder, or in
    // a folder of the user's own under the cache; empty when neither is
    // private (then nothing listens and nothing is handed over).
    explicit SingleInstance(QString socketPath = {}, QObject *parent = nullptr);
    ~SingleInstance() override;

    [[nodiscard]] static QString defaultSocketPath();
    // The socket in `runtimeFolder` when this user owns it with mode 0700,
    // else in a 0700 folder made under `cacheFolder`, else empty.
    [[nodiscard]] static QString socketPathIn(const QString &runtimeFolder, const QString &cacheFolder);
    [[nodiscard]] const QString &socketPath() const { return m_path; }

    // Hands `arguments` and the start's `startup` token to a running
    // instance; true when one took them.
    [[nodiscard]] bool handOver(
        const QStringList &arguments, const StartupToken &startup = {}, int timeoutMs = 2000) const;
    // Starts listening as the running instance; false when another one
    // answers on the socket or the socket cannot be made.
    bool listen();

    // The most arguments and bytes one hand-over may carry.
    static constexpr int kMaximumArguments = 64;
    static constexpr qint64 kMaximumBytes = 64 * 1024;

Q_SIGNALS:
    // Arguments another process handed over, with its start's token.
    void argumentsReceived(const QStringList &arguments, const halvery::StartupToken &startup);

private:
    void accept();

    QString m_path;
    QLocalServer *m_server = nullptr;
};

} // namespace halvery

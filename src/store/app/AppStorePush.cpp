// The push test: one waiting test per store, resumed exactly once by the
// first of the server's answer, the timeout or a newer test.

#include "store/app/AppStore.h"

#include "store/app/StoreLog.h"

namespace halvery {

QCoro::Task<std::optional<PushTestResult>> AppStore::sendPushTest(qint64 timeoutMs)
{
    if (!m_pushToken)
        co_return PushTestResult { false,
            QStringLiteral("No push token yet: allow notifications for Halvery in Settings.") };
    if (!m_connection.isOnline())
        co_return PushTestResult { false, QStringLiteral("The server is offline. Reconnect and try again.") };
    send(AppToServer { AppToServer::PushTest { *m_pushToken } });

    // An earlier test still waiting gives up now, so its caller is not left hanging.
    resolvePushTest(std::nullopt);
    auto waiter = std::make_shared<Completion<std::optional<PushTestResult>>>();
    m_pushTestWaiter = waiter;
    QPointer<AppStore> self(this);
    m_pushTestTimeout = m_clock.schedule(timeoutMs, [self] {
        if (self)
            self->resolvePushTest(std::nullopt);
    });
    // Nothing of the store is touched after the wait: the store may be gone.
    const std::optional<PushTestResult> result = co_await waiter->wait();
    co_return result;
}

void AppStore::resolvePushTest(const std::optional<PushTestResult> &result)
{
    if (result)
        m_lastPushTestResult = result;
    m_pushTestTimeout.cancel();
    const auto waiter = std::exchange(m_pushTestWaiter, nullptr);
    if (!waiter)
        return; // a late or unsolicited answer
    waiter->resolve(result);
}

} // namespace halvery

/*
 * Starts a session through the store, then records its server in the hub.
 */
#include "store/newsession/NewSessionStart.h"

#include "store/hub/ServerHub.h"

namespace halvery::NewSessionStart {

QCoro::Task<std::optional<SessionInfo>> run(QPointer<AppStore> store, QPointer<ShellState> window, QString cwd,
    AppStore::StartChoices choices, std::optional<QString> prompt, QPointer<ServerHub> hub, QString entryID)
{
    if (!store)
        co_return std::nullopt;
    std::optional<SessionInfo> started;
    try {
        QCoro::Task<std::optional<SessionInfo>> call = prompt
            ? store->start(std::move(cwd), *prompt, window)
            : store->start(std::move(cwd), std::move(choices), window);
        started = co_await std::move(call);
    } catch (...) {
        // The store has shown the failure; the last-used server stays.
        co_return std::nullopt;
    }
    // The hub may have gone during the await, so it is tested only now. A start that gave no
    // session leaves the last-used server alone too.
    if (started && hub)
        hub->setLastUsedEntryID(entryID);
    co_return started;
}

} // namespace halvery::NewSessionStart

/*
 * Picks a server by trying candidates in order of preference and taking the first that is still
 * listed. pickedConnection gathers the hub's entry ids, lets initial choose one and maps that id
 * back to its connection.
 */
#include "store/newsession/NewSessionServerChoice.h"

#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"

namespace halvery::NewSessionServerChoice {

std::optional<QString> initial(
    const std::optional<QString> &prefill, const std::optional<QString> &lastUsed, const QStringList &entries)
{
    // With prefill "b", last used "c" and entries "a", "c", the unlisted "b" is passed over and
    // "c" is returned; were "c" unlisted too, it would be "a".
    if (prefill && entries.contains(*prefill))
        return prefill;
    if (lastUsed && entries.contains(*lastUsed))
        return lastUsed;
    if (entries.isEmpty())
        return std::nullopt;
    return entries.first();
}

ServerConnection *pickedConnection(
    const ServerHub &hub, const std::optional<QString> &picked, const std::optional<QString> &requested)
{
    const auto &connections = hub.connections();
    if (connections.empty())
        return nullptr;
    QStringList entries;
    for (ServerConnection *c : connections)
        entries.append(c->entry().id);
    // A choice made in the sheet hides the opener's, even once it is gone.
    const std::optional<QString> prefill = picked ? picked : requested;
    const std::optional<QString> id = initial(prefill, hub.lastUsedEntryID(), entries);
    for (ServerConnection *c : connections) {
        if (id && c->entry().id == *id)
            return c;
    }
    return connections.front();
}

} // namespace halvery::NewSessionServerChoice

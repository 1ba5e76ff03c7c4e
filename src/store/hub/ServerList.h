#pragma once

// The persisted list of servers: one JSON array under "serverURL.servers",
// in list order. The servers hub is its only writer at run time.

#include "net/ServerEntry.h"

#include <QtCore/QList>

namespace halvery {

class DefaultsStore;

namespace ServerList {

inline constexpr const char *kServersKey = "serverURL.servers";
inline constexpr const char *kLastUsedKey = "serverURL.servers.lastUsed";

// The stored list; absent or undecodable data gives an empty list.
[[nodiscard]] QList<ServerEntry> saved(const DefaultsStore &defaults);
// Stores the list; when it cannot be encoded the stored value stays.
void save(const QList<ServerEntry> &entries, DefaultsStore &defaults);
// The list the hub starts from. Only when nothing was ever stored is one
// entry made (for the legacy or default local address) and saved at once;
// a stored empty or unreadable list gives no servers.
[[nodiscard]] QList<ServerEntry> load(DefaultsStore &defaults);

// A fresh entry id.
[[nodiscard]] QString newEntryID();

} // namespace ServerList
} // namespace halvery

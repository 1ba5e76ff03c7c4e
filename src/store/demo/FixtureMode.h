#pragma once

// The demo stack: sample sessions from fixture files bundled with the app
// (Qt resources under ":/fixture-mode/store"), served by a fixture message
// source and a fixture API to an ordinary AppStore. Each stack caches in a
// fresh private temporary folder that goes away with the stack.

#include "net/Clock.h"
#include "net/ServerEntry.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

namespace halvery {

class FixtureMessageSource;
class Preferences;
class ServerConnection;
class WindowRegistry;

namespace FixtureMode {

// The bundled fixture folder; nothing when the app carries none.
[[nodiscard]] std::optional<QString> bundledDirectory();
// Its "store" subfolder, which holds the fixture files.
[[nodiscard]] std::optional<QString> bundledStoreDirectory();
// A new folder name in the system temporary folder:
// "quorvane-fixture-mode-" + a new upper-case UUID. Not created here.
[[nodiscard]] QString freshCacheDirectory();
// The name prefix of those folders.
inline constexpr const char *kCacheFolderPrefix = "quorvane-fixture-mode-";

// The session list of the folder's sessions file; empty when the file is
// missing, undecodable or holds another kind of message.
[[nodiscard]] QList<SessionInfo> readSessions(const QString &directory, double shiftMs = 0);

// The message source of the demo stack made last, while it exists.
[[nodiscard]] FixtureMessageSource *currentSource();

// Builds a demo stack: fixture source, fixture API, snapshot cache in a
// fresh private folder (removed when the connection is dropped) and a store
// over them. Without a folder the bundled fixtures are read; without those
// every read fails and the demo is empty. Without an entry a default one
// ("fixture", the configured server address) is used. The returned
// connection is not marked as a demo.
[[nodiscard]] std::unique_ptr<ServerConnection> makeStack(const std::optional<ServerEntry> &entry,
    WindowRegistry &windows, const std::optional<QString> &directory, Preferences &defaults,
    Clock &clock = Clock::system());

// Used by the source itself to clear currentSource() when it goes.
void forgetSource(const FixtureMessageSource *source);

} // namespace FixtureMode

} // namespace halvery

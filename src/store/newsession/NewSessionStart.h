#pragma once

// Every start made from the new-session sheet (Start, Return on a stop, the
// scratch and routine rows): the store's start with the launch choices (or
// a first prompt), its pending-start registration and window opening, its
// banner "Could not start the session: …" on failure; then, once a session
// has started, the server is remembered as the last used.

#include "store/app/AppStore.h"

#include <QtCore/QPointer>

namespace halvery {

class ServerHub;

namespace NewSessionStart {

// The folder of sessions started without one; the server expands "~".
inline const QString kScratchFolder = QStringLiteral("~/code/.qv-scratch");
// The first prompt of a new routine's session.
inline const QString kRoutinePrompt = QStringLiteral("/plinthkit:routine");

// Runs the start; nobody needs to await it. With a prompt the choices are
// not sent. Gives the new session, or none (read-only store, failure: the
// store has shown the banner).
QCoro::Task<std::optional<SessionInfo>> run(QPointer<AppStore> store, QPointer<ShellState> window, QString cwd,
    AppStore::StartChoices choices, std::optional<QString> prompt, QPointer<ServerHub> hub, QString entryID);

} // namespace NewSessionStart

} // namespace halvery

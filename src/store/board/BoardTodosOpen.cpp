/*
 * Reads and writes one boolean per session in the preferences; a write that changes the value then
 * emits from the one shared notifier, with the session id.
 */
#include "store/board/BoardTodosOpen.h"

#include "store/prefs/Preferences.h"

namespace halvery {

QString BoardTodosOpen::key(const QString &sessionID)
{
    return QStringLiteral("boardTodosOpen.") + sessionID;
}

bool BoardTodosOpen::isOpen(const Preferences &preferences, const QString &sessionID)
{
    return preferences.boolValue(key(sessionID), false);
}

void BoardTodosOpen::setOpen(Preferences &preferences, const QString &sessionID, bool open)
{
    // A session never stored reads as false, so folding it again neither writes nor emits.
    if (isOpen(preferences, sessionID) == open)
        return;
    preferences.setValue(key(sessionID), open);
    Q_EMIT notifier().changed(sessionID);
}

BoardTodosOpen &BoardTodosOpen::notifier()
{
    // Never deleted, so no destructor runs during exit.
    static BoardTodosOpen *instance = new BoardTodosOpen;
    return *instance;
}

} // namespace halvery

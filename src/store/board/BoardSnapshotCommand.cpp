/*
 * Decides which history steps a board allows and turns each into a message to the server.
 * perform() asks isEnabled() about the store's current board before sending, so callers need no
 * check of their own. The name functions convert commands to strings and back.
 */
#include "store/board/BoardSnapshotCommand.h"

#include "store/app/AppStore.h"
#include "store/session/SessionState.h"
#include "wire/messages/AppToServer.h"

namespace halvery::BoardSnapshotCommands {

QString rawValue(BoardSnapshotCommand command)
{
    switch (command) {
    case BoardSnapshotCommand::earlier:
        return QStringLiteral("earlier");
    case BoardSnapshotCommand::later:
        return QStringLiteral("later");
    case BoardSnapshotCommand::apply:
        return QStringLiteral("apply");
    case BoardSnapshotCommand::current:
        return QStringLiteral("current");
    }
    // Reached only for a value outside the enumerators.
    return {};
}

// Searches through rawValue(), so both directions share one set of names. A command must be listed
// in `all` to be found; matching is case-sensitive.
std::optional<BoardSnapshotCommand> fromRawValue(const QString &raw)
{
    for (BoardSnapshotCommand command : all) {
        if (rawValue(command) == raw)
            return command;
    }
    return std::nullopt;
}

bool isEnabled(BoardSnapshotCommand command, const std::optional<BoardView> &board, bool isReadOnly)
{
    if (isReadOnly || !board)
        return false;
    switch (command) {
    case BoardSnapshotCommand::earlier:
        return board->undo && board->undo->canUndo;
    case BoardSnapshotCommand::later:
        return board->undo && board->undo->canRedo;
    case BoardSnapshotCommand::apply:
        return board->snapshot && board->snapshot->canApply;
    case BoardSnapshotCommand::current:
        // Returning needs only a shown snapshot, even one that cannot be applied.
        return board->snapshot.has_value();
    }
    return false;
}

// The two history steps have their own message types, while the snapshot actions go out as presses
// of named board elements. True means the message was handed to the store, not that the server
// acted on it.
bool perform(BoardSnapshotCommand command, AppStore &store, const QString &id)
{
    if (!isEnabled(command, store.state(id).board(), store.isReadOnly()))
        return false;
    switch (command) {
    case BoardSnapshotCommand::earlier:
        store.send(AppToServer { AppToServer::BoardUndo { id } });
        break;
    case BoardSnapshotCommand::later:
        store.send(AppToServer { AppToServer::BoardRedo { id } });
        break;
    case BoardSnapshotCommand::apply:
        store.send(AppToServer { AppToServer::BoardPress { id, QStringLiteral("snapshot-apply") } });
        break;
    case BoardSnapshotCommand::current:
        store.send(AppToServer { AppToServer::BoardPress { id, QStringLiteral("snapshot-current") } });
        break;
    }
    return true;
}

} // namespace halvery::BoardSnapshotCommands

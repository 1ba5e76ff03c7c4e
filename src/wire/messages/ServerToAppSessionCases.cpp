// The JSON forms of the server messages about one session: its list entry,
// commands, board and chat pages. Its turns, permissions, runs and draft:
// ServerToAppTurnCases.cpp; the rest: ServerToAppServerCases.cpp.

#include "wire/messages/ServerToApp.h"

#include "wire/coding/WireRecordCodec.h"

auto halvery::server_to_app::Hello::wireFields()
{
    using namespace wire;
    using T = Hello;
    // The record's fields lie beside "type" in the message object, so none of them may take that
    // key.
    return std::make_tuple(flat(&T::hello));
}

auto halvery::server_to_app::Sessions::wireFields()
{
    using namespace wire;
    using T = Sessions;
    // The list stands under a required key: having no sessions is sent as an empty array, not by
    // leaving the key out.
    return std::make_tuple(req("sessions", &T::sessions));
}

auto halvery::server_to_app::Routines::wireFields()
{
    using namespace wire;
    using T = Routines;
    return std::make_tuple(req("routines", &T::routines));
}

auto halvery::server_to_app::Session::wireFields()
{
    using namespace wire;
    using T = Session;
    // This carries one entry under the singular key, where Sessions carries the list.
    return std::make_tuple(req("session", &T::session));
}

auto halvery::server_to_app::Commands::wireFields()
{
    using namespace wire;
    using T = Commands;
    return std::make_tuple(req("id", &T::id), req("commands", &T::commands));
}

auto halvery::server_to_app::Board::wireFields()
{
    using namespace wire;
    using T = Board;
    // There is no `id` beside the board here, unlike in BoardNone, which has nothing but an `id`.
    return std::make_tuple(req("board", &T::board));
}

auto halvery::server_to_app::BoardNone::wireFields()
{
    using namespace wire;
    using T = BoardNone;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::server_to_app::ChatPage::wireFields()
{
    using namespace wire;
    using T = ChatPage;
    // The page is flattened, so its keys are read from the message object itself and there is no
    // `page` key.
    return std::make_tuple(flat(&T::page));
}

HALVERY_WIRE_CODEC(halvery::server_to_app::Hello)
HALVERY_WIRE_CODEC(halvery::server_to_app::Sessions)
HALVERY_WIRE_CODEC(halvery::server_to_app::Routines)
HALVERY_WIRE_CODEC(halvery::server_to_app::Session)
HALVERY_WIRE_CODEC(halvery::server_to_app::Commands)
HALVERY_WIRE_CODEC(halvery::server_to_app::Board)
HALVERY_WIRE_CODEC(halvery::server_to_app::BoardNone)
HALVERY_WIRE_CODEC(halvery::server_to_app::ChatPage)

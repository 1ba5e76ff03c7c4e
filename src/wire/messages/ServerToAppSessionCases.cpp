// The JSON forms of the server messages about one session: its list entry,
// chat, board, permissions, runs and draft. The rest: ServerToAppServerCases.cpp.

#include "wire/messages/ServerToApp.h"

#include "wire/coding/WireRecordCodec.h"

auto halvery::server_to_app::Hello::wireFields()
{
    using namespace wire;
    using T = Hello;
    return std::make_tuple(flat(&T::hello));
}

auto halvery::server_to_app::Sessions::wireFields()
{
    using namespace wire;
    using T = Sessions;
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
    return std::make_tuple(flat(&T::page));
}

auto halvery::server_to_app::PromptRestored::wireFields()
{
    using namespace wire;
    using T = PromptRestored;
    return std::make_tuple(req("id", &T::id), req("text", &T::text),
        def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::SessionForked::wireFields()
{
    using namespace wire;
    using T = SessionForked;
    return std::make_tuple(req("id", &T::id), req("session", &T::session), req("text", &T::text),
        def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::SessionBranched::wireFields()
{
    using namespace wire;
    using T = SessionBranched;
    return std::make_tuple(req("id", &T::id), req("session", &T::session));
}

auto halvery::server_to_app::Permission::wireFields()
{
    using namespace wire;
    using T = Permission;
    return std::make_tuple(req("request", &T::request));
}

auto halvery::server_to_app::PermissionClosed::wireFields()
{
    using namespace wire;
    using T = PermissionClosed;
    return std::make_tuple(req("id", &T::id), req("requestId", &T::requestId));
}

auto halvery::server_to_app::TurnEnded::wireFields()
{
    using namespace wire;
    using T = TurnEnded;
    return std::make_tuple(req("id", &T::id), req("isError", &T::isError));
}

auto halvery::server_to_app::Run::wireFields()
{
    using namespace wire;
    using T = Run;
    return std::make_tuple(req("run", &T::run));
}

auto halvery::server_to_app::Runs::wireFields()
{
    using namespace wire;
    using T = Runs;
    return std::make_tuple(req("id", &T::id), req("runs", &T::runs));
}

auto halvery::server_to_app::Draft::wireFields()
{
    using namespace wire;
    using T = Draft;
    return std::make_tuple(req("id", &T::id), req("text", &T::text), req("updatedAt", &T::updatedAt),
        opt("clientId", &T::clientId), def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::DraftAppend::wireFields()
{
    using namespace wire;
    using T = DraftAppend;
    return std::make_tuple(req("id", &T::id), req("text", &T::text), req("updatedAt", &T::updatedAt));
}

HALVERY_WIRE_CODEC(halvery::server_to_app::Hello)
HALVERY_WIRE_CODEC(halvery::server_to_app::Sessions)
HALVERY_WIRE_CODEC(halvery::server_to_app::Routines)
HALVERY_WIRE_CODEC(halvery::server_to_app::Session)
HALVERY_WIRE_CODEC(halvery::server_to_app::Commands)
HALVERY_WIRE_CODEC(halvery::server_to_app::Board)
HALVERY_WIRE_CODEC(halvery::server_to_app::BoardNone)
HALVERY_WIRE_CODEC(halvery::server_to_app::ChatPage)
HALVERY_WIRE_CODEC(halvery::server_to_app::PromptRestored)
HALVERY_WIRE_CODEC(halvery::server_to_app::SessionForked)
HALVERY_WIRE_CODEC(halvery::server_to_app::SessionBranched)
HALVERY_WIRE_CODEC(halvery::server_to_app::Permission)
HALVERY_WIRE_CODEC(halvery::server_to_app::PermissionClosed)
HALVERY_WIRE_CODEC(halvery::server_to_app::TurnEnded)
HALVERY_WIRE_CODEC(halvery::server_to_app::Run)
HALVERY_WIRE_CODEC(halvery::server_to_app::Runs)
HALVERY_WIRE_CODEC(halvery::server_to_app::Draft)
HALVERY_WIRE_CODEC(halvery::server_to_app::DraftAppend)

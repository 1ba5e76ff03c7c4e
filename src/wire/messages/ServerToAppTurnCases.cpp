// The JSON forms of the server messages about a session's turns: a prompt
// given back, forks and branches, permission requests, turn ends, runs and
// the draft.

#include "wire/messages/ServerToApp.h"

#include "wire/coding/WireRecordCodec.h"

auto halvery::server_to_app::PromptRestored::wireFields()
{
    using namespace wire;
    using T = PromptRestored;
    // Absent lists read as empty and empty lists are not written. A message with just `id` and
    // `text` decodes to two empty lists and encodes to the same two keys again.
    return std::make_tuple(req("id", &T::id), req("text", &T::text),
        def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::SessionForked::wireFields()
{
    using namespace wire;
    using T = SessionForked;
    // `id` stands beside the nested `session`, so the two are separate values. The text and its
    // attachments follow the same rules as in PromptRestored.
    return std::make_tuple(req("id", &T::id), req("session", &T::session), req("text", &T::text),
        def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::SessionBranched::wireFields()
{
    using namespace wire;
    using T = SessionBranched;
    // Unlike a fork, a branch carries no text or attachments.
    return std::make_tuple(req("id", &T::id), req("session", &T::session));
}

auto halvery::server_to_app::Permission::wireFields()
{
    using namespace wire;
    using T = Permission;
    // The request is nested whole and the message has no `id` of its own; PermissionClosed, in
    // contrast, names what it closes by two keys at the top level.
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
    // `isError` is required, so an ordinary end has to say false explicitly; leaving it out does
    // not mean success.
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
    // The list comes with the `id` it belongs to, while the single Run above has no key beside
    // `run`.
    return std::make_tuple(req("id", &T::id), req("runs", &T::runs));
}

auto halvery::server_to_app::Draft::wireFields()
{
    using namespace wire;
    using T = Draft;
    // `clientId` may be absent, and empty attachment lists are left out when written. The smallest
    // draft therefore has `id`, `text` and `updatedAt`, and an empty text must still be sent as a
    // string.
    return std::make_tuple(req("id", &T::id), req("text", &T::text), req("updatedAt", &T::updatedAt),
        opt("clientId", &T::clientId), def("images", &T::images, QList<ChatImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::server_to_app::DraftAppend::wireFields()
{
    using namespace wire;
    using T = DraftAppend;
    // These are exactly the three required keys of Draft, so the tag alone separates an append
    // from a small whole draft. Mixing up the two would replace text instead of extending it, or
    // the reverse.
    return std::make_tuple(req("id", &T::id), req("text", &T::text), req("updatedAt", &T::updatedAt));
}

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

// The JSON forms of the commands about one session: subscribing, prompts,
// queued prompts, tasks, renames, rewinds, forks, drafts, seen marks, answers.

#include "wire/messages/AppToServer.h"

#include "wire/coding/WireRecordCodec.h"

// Pairs each JSON key with the member it fills; the codec at the end of the file is built from
// this tuple. The same pattern repeats for every command below.
auto halvery::app_to_server::FeatureUsed::wireFields()
{
    using namespace wire;
    using T = FeatureUsed;
    // The one command here without an "id", since it is not tied to a session.
    return std::make_tuple(req("key", &T::key));
}

auto halvery::app_to_server::Subscribe::wireFields()
{
    using namespace wire;
    using T = Subscribe;
    // A subscription naming only the session is complete; "tailRows" may be left out.
    return std::make_tuple(req("id", &T::id), opt("tailRows", &T::tailRows));
}

auto halvery::app_to_server::Unsubscribe::wireFields()
{
    using namespace wire;
    using T = Unsubscribe;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::ChatPage::wireFields()
{
    using namespace wire;
    using T = ChatPage;
    // "before" is required because a page is placed relative to an item; the server's page message
    // carries a "before" of its own, naming the item it precedes.
    return std::make_tuple(req("id", &T::id), req("before", &T::before), opt("rows", &T::rows));
}

auto halvery::app_to_server::Prompt::wireFields()
{
    using namespace wire;
    using T = Prompt;
    // A missing "images" or "files" reads as an empty list, and an empty list is not written. A
    // prompt with text alone therefore goes out with just "id", "picks" and "text" beside its tag.
    return std::make_tuple(req("id", &T::id), req("picks", &T::picks), req("text", &T::text),
        def("images", &T::images, QList<PromptImage> {}, Enc::OmitEmpty),
        def("files", &T::files, QList<ChatFile> {}, Enc::OmitEmpty));
}

auto halvery::app_to_server::Interrupt::wireFields()
{
    using namespace wire;
    using T = Interrupt;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::TakeBackQueued::wireFields()
{
    using namespace wire;
    using T = TakeBackQueued;
    // Only the session is named, so the message cannot single out one of several queued prompts.
    // The same holds for SendQueuedNow.
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::SendQueuedNow::wireFields()
{
    using namespace wire;
    using T = SendQueuedNow;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::StopTask::wireFields()
{
    using namespace wire;
    using T = StopTask;
    return std::make_tuple(req("id", &T::id), req("taskId", &T::taskId));
}

auto halvery::app_to_server::BackgroundTask::wireFields()
{
    using namespace wire;
    using T = BackgroundTask;
    // Unlike StopTask, which must name its task, this command is valid with the session id alone.
    return std::make_tuple(req("id", &T::id), opt("toolUseId", &T::toolUseId));
}

auto halvery::app_to_server::WatchScriptOutput::wireFields()
{
    using namespace wire;
    using T = WatchScriptOutput;
    return std::make_tuple(req("id", &T::id), req("taskId", &T::taskId));
}

auto halvery::app_to_server::UnwatchScriptOutput::wireFields()
{
    using namespace wire;
    using T = UnwatchScriptOutput;
    // Takes the same pair of keys as WatchScriptOutput, so a watch is ended by repeating the ids
    // that began it.
    return std::make_tuple(req("id", &T::id), req("taskId", &T::taskId));
}

auto halvery::app_to_server::SessionRename::wireFields()
{
    using namespace wire;
    using T = SessionRename;
    return std::make_tuple(req("id", &T::id), req("name", &T::name));
}

auto halvery::app_to_server::SessionGenerateName::wireFields()
{
    using namespace wire;
    using T = SessionGenerateName;
    return std::make_tuple(req("id", &T::id));
}

auto halvery::app_to_server::SessionRewind::wireFields()
{
    using namespace wire;
    using T = SessionRewind;
    // "itemId" is the point in the chat to rewind to, so a message without it fails to decode.
    return std::make_tuple(req("id", &T::id), req("itemId", &T::itemId));
}

auto halvery::app_to_server::SessionFork::wireFields()
{
    using namespace wire;
    using T = SessionFork;
    // Needs the same session and item pair as a rewind; only "board" may be absent.
    return std::make_tuple(req("id", &T::id), req("itemId", &T::itemId), opt("board", &T::board));
}

auto halvery::app_to_server::DraftSet::wireFields()
{
    using namespace wire;
    using T = DraftSet;
    // The lists are optional here, not defaulted as in Prompt, so a draft that says nothing about
    // images stays distinct from one whose image list is empty. Switching them to def() would lose
    // that difference.
    return std::make_tuple(req("id", &T::id), req("text", &T::text), req("clientId", &T::clientId),
        opt("images", &T::images), opt("files", &T::files), opt("baseUpdatedAt", &T::baseUpdatedAt));
}

auto halvery::app_to_server::SessionSeen::wireFields()
{
    using namespace wire;
    using T = SessionSeen;
    // Either mark can be sent without the other, as only the session id is required.
    return std::make_tuple(
        req("id", &T::id), opt("boardUpdatedAt", &T::boardUpdatedAt), opt("waitingSince", &T::waitingSince));
}

auto halvery::app_to_server::BoardSeen::wireFields()
{
    using namespace wire;
    using T = BoardSeen;
    // "boardUpdatedAt" is required here, though optional in SessionSeen: the lines are always sent
    // with the board time they belong to.
    return std::make_tuple(req("id", &T::id), req("lines", &T::lines), req("boardUpdatedAt", &T::boardUpdatedAt));
}

auto halvery::app_to_server::PermissionAnswer::wireFields()
{
    using namespace wire;
    using T = PermissionAnswer;
    // "requestId" picks out the request within the session, the same pair of ids that
    // PermissionClosed carries.
    return std::make_tuple(
        req("id", &T::id), req("requestId", &T::requestId), req("behavior", &T::behavior), opt("message", &T::message));
}

auto halvery::app_to_server::SessionSet::wireFields()
{
    using namespace wire;
    using T = SessionSet;
    // Each setting is optional, so one message can carry a single change, for example "id" and
    // "effort" with the other three keys absent.
    return std::make_tuple(req("id", &T::id), opt("model", &T::model), opt("permissionMode", &T::permissionMode),
        opt("effort", &T::effort), opt("board", &T::board));
}

// These lines must stay below the definitions above: wireFields() has a deduced return type, which
// cannot be used before its body has been seen. A new command needs both its field list and a line
// here.
HALVERY_WIRE_CODEC(halvery::app_to_server::FeatureUsed)
HALVERY_WIRE_CODEC(halvery::app_to_server::Subscribe)
HALVERY_WIRE_CODEC(halvery::app_to_server::Unsubscribe)
HALVERY_WIRE_CODEC(halvery::app_to_server::ChatPage)
HALVERY_WIRE_CODEC(halvery::app_to_server::Prompt)
HALVERY_WIRE_CODEC(halvery::app_to_server::Interrupt)
HALVERY_WIRE_CODEC(halvery::app_to_server::TakeBackQueued)
HALVERY_WIRE_CODEC(halvery::app_to_server::SendQueuedNow)
HALVERY_WIRE_CODEC(halvery::app_to_server::StopTask)
HALVERY_WIRE_CODEC(halvery::app_to_server::BackgroundTask)
HALVERY_WIRE_CODEC(halvery::app_to_server::WatchScriptOutput)
HALVERY_WIRE_CODEC(halvery::app_to_server::UnwatchScriptOutput)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionRename)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionGenerateName)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionRewind)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionFork)
HALVERY_WIRE_CODEC(halvery::app_to_server::DraftSet)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionSeen)
HALVERY_WIRE_CODEC(halvery::app_to_server::BoardSeen)
HALVERY_WIRE_CODEC(halvery::app_to_server::PermissionAnswer)
HALVERY_WIRE_CODEC(halvery::app_to_server::SessionSet)

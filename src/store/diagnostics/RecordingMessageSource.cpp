/*
 * Wraps a message source and records the case name of each message passing through, leaving the
 * message itself unchanged. Outgoing messages are noted in send() on their way to the inner
 * source. Incoming ones go through the forward() coroutine, which reads the inner stream and
 * yields into m_messages. The coroutine works on Shared, which it co-owns, because it can still be
 * suspended when the wrapper is destroyed.
 */
#include "store/diagnostics/RecordingMessageSource.h"

#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"
#include "store/diagnostics/PerfContext.h"

#include <array>

namespace halvery {

namespace {

// Case names in the order of ServerToApp::Variant.
constexpr std::array kInboundNames = { "hello", "sessions", "routines", "session", "commands", "board", "boardNone",
    "chat", "chatTail", "chatPage", "promptRestored", "sessionForked", "sessionBranched", "permission",
    "permissionClosed", "turnEnded", "run", "runs", "draft", "draftAppend", "limits", "awake", "toolSummaries",
    "diagnostics", "noticesHidden", "sidebarOrder", "boardConfig", "mcpServers", "hooksListing", "pushDelay",
    "pushTestResult", "scriptOutput", "waitingDue", "error", "unknown", "pairingCodeUsed" };
// Checks the count only. A new case must be put at the same position in both lists, since two
// swapped names still compile and label messages wrongly.
static_assert(kInboundNames.size() == std::variant_size_v<ServerToApp::Variant>);

// Case names in the order of AppToServer::Variant.
constexpr std::array kOutboundNames = { "featureUsed", "subscribe", "unsubscribe", "chatPage", "prompt", "interrupt",
    "takeBackQueued", "sendQueuedNow", "stopTask", "backgroundTask", "watchScriptOutput", "unwatchScriptOutput",
    "sessionRename", "sessionGenerateName", "sessionRewind", "sessionFork", "draftSet", "sessionSeen", "boardSeen",
    "permissionAnswer", "sessionSet", "boardDelete", "boardUndo", "boardRedo", "boardPress", "boardInput",
    "boardSelection", "boardOpenFile", "boardOpenLink", "boardConfigGet", "boardConfigSet", "mcpServersGet",
    "hooksListingGet", "mcpReconnect", "awakeSet", "toolSummariesSet", "diagnosticsSet", "noticesHide",
    "sidebarOrderSet", "pushRegister", "pushUnregister", "deviceViewing", "pushTest", "pushDelaySet", "macIdle",
    "noticesReset" };
// Again the count alone is checked; the order has to be kept by hand.
static_assert(kOutboundNames.size() == std::variant_size_v<AppToServer::Variant>);

// The same monotonic time the tracker stamps its actions with, so entries from both can be
// compared.
quint64 uptimeNs(const Clock &clock)
{
    return perfUptimeNs(clock);
}

} // namespace

// What the forwarding task reads; `alive` turns false when the wrapper goes,
// so a late resumption touches nothing of it.
struct RecordingMessageSource::Shared
{
    // Guards `out` and `clock`, which are plain pointers: `out` points at a member of the wrapper
    // and is valid only while this is true.
    bool alive = true;
    AsyncStream<ServerToApp> *out = nullptr;
    std::shared_ptr<PerfContext> context;
    std::function<void()> noteActivity;
    Clock *clock = nullptr;
};

RecordingMessageSource::RecordingMessageSource(std::unique_ptr<MessageSource> inner,
    std::shared_ptr<PerfContext> context, std::function<void()> noteActivity, Clock &clock)
    : m_context(std::move(context))
    , m_noteActivity(std::move(noteActivity))
    , m_clock(clock)
    , m_shared(std::make_shared<Shared>())
    , m_inner(std::move(inner))
{
    // Shared must be complete before forward() is called, because a QCoro task runs at once up to
    // its first suspension. The coroutine keeps its own reference to Shared, and the returned task
    // is not kept.
    m_shared->out = &m_messages;
    m_shared->context = m_context;
    m_shared->noteActivity = m_noteActivity;
    m_shared->clock = &m_clock;
    forward(m_inner->messages(), m_shared);
}

RecordingMessageSource::~RecordingMessageSource()
{
    // Cleared before anything that can resume forward(), which would otherwise go on to use
    // m_messages during destruction.
    m_shared->alive = false;
    m_messages.finish();
    // The inner source goes now; ending its stream resumes the forwarding
    // task, which sees the wrapper gone and returns.
    m_inner.reset();
}

bool RecordingMessageSource::send(const AppToServer &message)
{
    // Recorded before sending, so the attempt is noted even when the inner source returns false.
    // Both the context and the callback may be empty.
    if (m_context)
        m_context->record(QStringLiteral("out ") + caseName(message), uptimeNs(m_clock));
    if (m_noteActivity)
        m_noteActivity();
    return m_inner->send(message);
}

QString RecordingMessageSource::caseName(const ServerToApp &message)
{
    // The variant's index picks the name, so index 0 gives "hello". at() throws for an index
    // outside the list, such as that of a valueless variant.
    return QString::fromLatin1(kInboundNames.at(message.value.index()));
}

QString RecordingMessageSource::caseName(const AppToServer &message)
{
    return QString::fromLatin1(kOutboundNames.at(message.value.index()));
}

QCoro::Task<void> RecordingMessageSource::forward(AsyncStream<ServerToApp> &in, std::shared_ptr<Shared> shared)
{
    while (true) {
        std::optional<ServerToApp> message = co_await in.next();
        // Has to be the first test after each resumption: the wrapper may have gone while the
        // coroutine was suspended.
        if (!shared->alive)
            co_return;
        // An empty result means the inner stream ended; the end is passed on so that readers of
        // the wrapper stop too.
        if (!message) {
            shared->out->finish();
            co_return;
        }
        // The name is taken before the message is moved away below. Recording first also means the
        // action is already listed when a reader handles the message.
        if (shared->context)
            shared->context->record(
                QStringLiteral("in ") + RecordingMessageSource::caseName(*message), uptimeNs(*shared->clock));
        if (shared->noteActivity)
            shared->noteActivity();
        shared->out->yield(std::move(*message));
    }
}

} // namespace halvery

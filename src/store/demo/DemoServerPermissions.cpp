// The demo server's permission requests: the full request a subscriber gets
// for a session that waits, and what an answer does to the call it holds.

#include "store/demo/DemoServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace halvery {

namespace {

// What the held call prints once allowed. The demo runs nothing, so a
// command says so, as the board's commands do.
QString allowedResult(const ToolCall &call)
{
    if (call.name == QLatin1String("Bash"))
        return QStringLiteral("The demo runs no commands: on your own computer the output shows here.");
    return QStringLiteral("Done.");
}

// The agent's word after the allowed call, naming what ran.
QString allowedReply(const ToolCall &call)
{
    const QJsonObject input = QJsonDocument::fromJson(call.input.toUtf8()).object();
    const QString command = input.value(QLatin1String("command")).toString().trimmed();
    if (!command.isEmpty())
        return QStringLiteral("Done: `%1` went through.").arg(command);
    return QStringLiteral("Done: the %1 call went through.").arg(call.name);
}

} // namespace

ChatItem *DemoServer::heldCall(const QString &id)
{
    const std::optional<SessionInfo> info = session(id);
    if (!info || !info->permission)
        return nullptr;
    QList<ChatItem> &chat = chatOf(id);
    // The latest call of the asked tool that has no result yet.
    for (qsizetype i = chat.size() - 1; i >= 0; --i) {
        ChatItem &item = chat[i];
        if (item.kind == ChatItemKind::tool && item.tool && !item.tool->result
            && item.tool->name == info->permission->toolName)
            return &item;
    }
    return nullptr;
}

std::optional<PermissionRequest> DemoServer::permissionRequest(const QString &id)
{
    const std::optional<SessionInfo> info = session(id);
    const ChatItem *call = heldCall(id);
    if (!info || !info->permission || !call)
        return std::nullopt;
    PermissionRequest request;
    request.id = id;
    request.requestId = info->permission->requestId;
    request.toolName = info->permission->toolName;
    request.title = info->permission->title;
    request.input = call->tool->input;
    request.at = info->waitingSince.value_or(call->at);
    return request;
}

void DemoServer::answerPermission(const AppToServer::PermissionAnswer &answer)
{
    std::optional<SessionInfo> info = session(answer.id);
    if (!info || !info->permission || info->permission->requestId != answer.requestId)
        return; // not the request the session waits on: nothing to close
    const double now = nowMs();
    announce(ServerToApp { ServerToApp::PermissionClosed { answer.id, answer.requestId } });

    QList<ChatItem> changed;
    if (ChatItem *call = heldCall(answer.id)) {
        const bool allowed = answer.behavior == PermissionBehavior::allow;
        ToolCall tool = *call->tool;
        tool.result = allowed ? allowedResult(tool) : QStringLiteral("The user refused this tool call.");
        tool.isError = !allowed;
        tool.resultAt = now;
        call->tool = tool;
        changed.append(*call);
        if (allowed) {
            // The turn goes on to its end with the agent's word on the call.
            ChatItem reply;
            reply.id = call->id + QStringLiteral("-reply");
            reply.at = now + 1;
            reply.kind = ChatItemKind::claude;
            reply.text = allowedReply(tool);
            chatOf(answer.id).append(reply);
            changed.append(reply);
        }
    }
    if (!changed.isEmpty())
        announce(ServerToApp { ServerToApp::Chat { answer.id, changed, false } });

    // The row's line under the title showed what waited; with the answer it
    // shows the session's last prompt again, as for every other session.
    const QList<ChatItem> &chat = chatOf(answer.id);
    const auto lastPrompt = std::find_if(chat.crbegin(), chat.crend(),
        [](const ChatItem &item) { return item.kind == ChatItemKind::person && !item.text.trimmed().isEmpty(); });
    if (lastPrompt != chat.crend())
        info->preview = titleOf(lastPrompt->text);
    info->permission.reset();
    info->waitingSince.reset();
    info->waitingReason.reset();
    info->attention.reset();
    if (info->status == SessionStatus::permission)
        info->status = SessionStatus::idle;
    info->updatedAt = now + 2;
    if (!changed.isEmpty())
        info->lastReplyAt = now + 1;
    update(*info);
    announce(ServerToApp { ServerToApp::TurnEnded { answer.id, false } });
    // With the turn over, the prompts that waited for it run.
    if (const QList<ChatItem> queued = queuedPrompts(answer.id); !queued.isEmpty())
        reply(answer.id, queued);
}

} // namespace halvery

// The demo server's answers inside one session: prompts and the queue,
// background tasks and their output, rewinds and the composer draft.

#include "store/demo/DemoServer.h"

#include "store/demo/FixtureMessageSource.h"
#include "store/session/SessionStateTypes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace halvery {

namespace {

// A prompt of the user's that waits in the session's queue.
bool waitsInQueue(const ChatItem &item)
{
    return item.kind == ChatItemKind::person && item.queued.value_or(false) && !item.removed.value_or(false);
}

bool stillRuns(SubagentState state)
{
    return state == SubagentState::running || state == SubagentState::waiting;
}

// A tool call the agent waits on: no result yet, not a background script,
// not a subagent that runs in the background or has ended.
bool runsInForeground(const ChatItem &item)
{
    if (item.kind != ChatItemKind::tool || !item.tool || item.tool->result || item.script)
        return false;
    return !item.subagent || (!item.subagent->isBackground && stillRuns(item.subagent->state));
}

// What a call sent to the background runs, as its task is described: a
// command's own description or text, else the tool's name.
QString taskDescriptionOf(const ToolCall &tool)
{
    const QJsonObject input = QJsonDocument::fromJson(tool.input.toUtf8()).object();
    for (const char *key : { "description", "command" }) {
        if (const QString text = input.value(QLatin1String(key)).toString().trimmed(); !text.isEmpty())
            return text;
    }
    return tool.name;
}

// What the sample session's background scripts have printed.
const QHash<QString, QString> &sampleScriptOutputs()
{
    static const QHash<QString, QString> outputs {
        { QStringLiteral("bq7x2k"),
            QStringLiteral("\n> demo-app@1.4.0 test:watch\n> vitest --watch settings\n\n"
                           " DEV  v2.1.4 /Users/fixture/code/demo-app\n\n"
                           " \u2713 src/settings/SettingsPage.test.tsx (6 tests) 412ms\n"
                           " \u2713 src/settings/theme.test.ts (4 tests) 38ms\n\n"
                           " Test Files  2 passed (2)\n      Tests  10 passed (10)\n\n"
                           " PASS  Waiting for file changes...\n") },
        { QStringLiteral("c81d9a"),
            QStringLiteral("\n> demo-app@1.4.0 lint\n> eslint src\n\n"
                           "/Users/fixture/code/demo-app/src/settings/ThemeToggle.tsx\n"
                           "  12:7   error  'setTheme' is assigned a value but never used  no-unused-vars\n"
                           "  18:22  error  Missing return type on function  explicit-function-return-type\n\n"
                           "\u2716 2 problems (2 errors, 0 warnings)\n") },
    };
    return outputs;
}

// What a command the demo sent to the background prints (the sample's test run).
QString backgroundOutput()
{
    return QStringLiteral("\n \u2713 src/settings/SettingsPage.test.tsx (6 tests) 398ms\n"
                          " \u2713 src/settings/theme.test.ts (4 tests) 41ms\n\n"
                          " Test Files  2 passed (2)\n      Tests  10 passed (10)\n");
}

} // namespace

// ---------------------------------------------------------------- chat

QList<ChatItem> DemoServer::fixtureChat(const QString &id) const
{
    if (!m_directory)
        return {};
    QString name;
    if (id == FixtureMessageSource::kMainSessionID)
        name = FixtureMessageSource::kChatFile;
    else if (id == FixtureMessageSource::kEndedSessionID)
        name = FixtureMessageSource::kEndedChatFile;
    else if (!id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'))
        && QFile::exists(QDir(*m_directory).filePath(FixtureMessageSource::chatFileOf(id))))
        name = FixtureMessageSource::chatFileOf(id);
    if (name.isEmpty())
        return {};
    const std::optional<ServerToApp> message = FixtureMessageSource::readMessage(*m_directory, name, m_timeShiftMs);
    if (const auto *chat = message ? std::get_if<ServerToApp::Chat>(&message->value) : nullptr)
        return chat->items;
    if (const auto *tail = message ? std::get_if<ServerToApp::ChatTail>(&message->value) : nullptr)
        return tail->tail.items;
    return {};
}

QList<ChatItem> &DemoServer::chatOf(const QString &id)
{
    auto it = m_chats.find(id);
    if (it == m_chats.end())
        it = m_chats.insert(id, fixtureChat(id));
    return *it;
}

std::optional<QList<ChatItem>> DemoServer::changedChat(const QString &id) const
{
    const auto it = m_chats.constFind(id);
    return it == m_chats.cend() ? std::nullopt : std::optional<QList<ChatItem>>(*it);
}

std::optional<ServerToApp::Draft> DemoServer::draft(const QString &id) const
{
    const auto it = m_drafts.constFind(id);
    if (it == m_drafts.cend() || (it->text.isEmpty() && it->images.isEmpty() && it->files.isEmpty()))
        return std::nullopt;
    return *it;
}

QList<ChatItem> DemoServer::queuedPrompts(const QString &id)
{
    QList<ChatItem> out;
    for (const ChatItem &item : chatOf(id)) {
        if (waitsInQueue(item))
            out.append(item);
    }
    return out;
}

void DemoServer::answerPrompt(const AppToServer::Prompt &prompt)
{
    // The prompt comes back as the user's own chat item, followed by the
    // fixture's answer, so the store confirms the send as with a server.
    ChatItem echo;
    echo.id = QStringLiteral("fixture-prompt-") + QString::number(m_promptCount + 1);
    echo.at = nowMs();
    echo.kind = ChatItemKind::person;
    echo.text = prompt.text;
    if (!prompt.files.isEmpty())
        echo.files = prompt.files;
    // Every image the prompt carried comes back with it, by the id the app
    // gives its bytes.
    if (!prompt.images.isEmpty()) {
        QList<ChatImage> images;
        for (const PromptImage &image : prompt.images) {
            const QString imageID = DraftImage::imageID(image.data);
            images.append(ChatImage { imageID, image.mediaType });
            if (keepImage)
                keepImage(imageID, QByteArray::fromBase64(image.data.toLatin1()));
        }
        echo.images = images;
    }
    // The composer's draft went out with the prompt.
    m_drafts.remove(prompt.id);
    // A session in the middle of a turn keeps the prompt in its queue, as a
    // server does: it runs when the turn ends (an interrupt, an answered
    // permission, Send Now), after what waited before it.
    if (const std::optional<SessionInfo> info = session(prompt.id);
        info && (info->status == SessionStatus::working || info->status == SessionStatus::permission)) {
        ++m_promptCount; // the next prompt's echo has an id of its own
        echo.queued = true;
        chatOf(prompt.id).append(echo);
        announce(ServerToApp { ServerToApp::Chat { prompt.id, { echo }, false } });
        return;
    }
    // What waited in the queue joins this turn, ahead of the new prompt.
    QList<ChatItem> prompts = queuedPrompts(prompt.id);
    prompts.append(echo);
    reply(prompt.id, prompts);
}

void DemoServer::reply(const QString &id, const QList<ChatItem> &prompts)
{
    const std::optional<ServerToApp> answer = m_directory
        ? FixtureMessageSource::readMessage(*m_directory, FixtureMessageSource::kPromptAnswerFile)
        : std::nullopt;
    const auto *chat = answer ? std::get_if<ServerToApp::Chat>(&answer->value) : nullptr;
    if (!chat)
        return;
    const qint64 n = ++m_promptCount;
    const QString suffix = QStringLiteral("-") + QString::number(n);
    const double now = nowMs();
    QList<ChatItem> &held = chatOf(id);
    QList<ChatItem> items;
    for (ChatItem prompt : prompts) {
        prompt.queued.reset(); // it reaches the agent now
        const auto kept
            = std::find_if(held.begin(), held.end(), [&prompt](const ChatItem &item) { return item.id == prompt.id; });
        if (kept != held.end())
            *kept = prompt;
        else
            held.append(prompt);
        items.append(std::move(prompt));
    }
    for (qsizetype i = 0; i < chat->items.size(); ++i) {
        ChatItem item = chat->items.at(i);
        item.id += suffix;
        item.at = now + double(i + 1);
        held.append(item);
        items.append(std::move(item));
    }
    const double repliedAt = now + double(chat->items.size());
    announce(ServerToApp { ServerToApp::Chat { id, std::move(items), false } });

    // Nothing runs after the answer: the session goes idle, so its row and
    // composer stop showing work that will never finish, and the reply has
    // just written its prompt cache.
    const std::optional<SessionInfo> listed = session(id);
    if (!listed)
        return;
    SessionInfo info = *listed;
    if (info.status == SessionStatus::working || info.status == SessionStatus::idle) {
        info.status = SessionStatus::idle;
        info.workingSince.reset();
    }
    info.noTurnYet.reset();
    info.updatedAt = repliedAt + 1;
    info.lastReplyAt = repliedAt;
    info.cacheTouchedAt = repliedAt;
    if (!info.cacheTtlSeconds || *info.cacheTtlSeconds <= 0)
        info.cacheTtlSeconds = 300;
    const auto lastText = std::find_if(
        prompts.crbegin(), prompts.crend(), [](const ChatItem &p) { return !p.text.trimmed().isEmpty(); });
    if (lastText != prompts.crend()) {
        info.preview = titleOf(lastText->text);
        // A session named by nobody yet is named by its first prompt.
        if (info.title.isEmpty())
            info.title = *info.preview;
    }
    update(info);
}

// ---------------------------------------------------------------- queue

void DemoServer::takeBackQueued(const QString &id)
{
    QList<ChatItem> taken = queuedPrompts(id);
    if (taken.isEmpty())
        return;
    QList<ChatItem> &held = chatOf(id);
    QStringList texts;
    QList<ChatImage> images;
    QList<ChatFile> files;
    for (ChatItem &item : taken) {
        item.removed = true;
        std::replace_if(
            held.begin(), held.end(), [&item](const ChatItem &h) { return h.id == item.id; }, item);
        if (!item.text.trimmed().isEmpty())
            texts.append(item.text);
        if (item.images)
            images.append(*item.images);
        if (item.files)
            files.append(*item.files);
    }
    announce(ServerToApp { ServerToApp::Chat { id, taken, false } });
    // The prompts go back to the composer they came from.
    announce(ServerToApp { ServerToApp::PromptRestored { id, texts.join(QStringLiteral("\n\n")), images, files } });
}

void DemoServer::sendQueuedNow(const QString &id)
{
    const std::optional<SessionInfo> info = session(id);
    const QList<ChatItem> queued = queuedPrompts(id);
    if (!info || queued.isEmpty())
        return;
    // The running turn stops and the queued prompts run in its place.
    if (info->status == SessionStatus::working)
        announce(ServerToApp { ServerToApp::TurnEnded { id, false } });
    reply(id, queued);
}

// ---------------------------------------------------------------- tasks

void DemoServer::stopTask(const QString &id, const QString &taskId)
{
    std::optional<SessionInfo> info = session(id);
    if (!info)
        return;
    QList<BackgroundTask> tasks = info->background.value_or(QList<BackgroundTask>());
    std::optional<QString> useID;
    for (const BackgroundTask &task : std::as_const(tasks)) {
        if (task.taskId == taskId)
            useID = task.toolUseId;
    }
    const double now = nowMs();
    QList<ChatItem> changed;
    for (ChatItem &item : chatOf(id)) {
        const bool named = (item.script && item.script->taskId == taskId)
            || (item.workflow && item.workflow->taskId == taskId) || (useID && item.tool && item.tool->useId == *useID);
        if (!named)
            continue;
        bool stopped = false;
        if (item.script && stillRuns(item.script->state)) {
            item.script->state = SubagentState::stopped;
            item.script->endedAt = now;
            stopped = true;
        }
        if (item.subagent && stillRuns(item.subagent->state)) {
            item.subagent->state = SubagentState::stopped;
            item.subagent->endedAt = now;
            stopped = true;
        }
        if (item.workflow && item.workflow->state == WorkflowRunState::running) {
            item.workflow->state = WorkflowRunState::stopped;
            item.workflow->endedAt = now;
            for (WorkflowAgent &agent : item.workflow->agents) {
                if (agent.state == WorkflowAgentState::running || agent.state == WorkflowAgentState::queued)
                    agent.state = WorkflowAgentState::stopped;
            }
            stopped = true;
        }
        if (stopped)
            changed.append(item);
    }
    const qsizetype before = tasks.size();
    tasks.removeIf([&taskId](const BackgroundTask &task) { return task.taskId == taskId; });
    if (!changed.isEmpty())
        announce(ServerToApp { ServerToApp::Chat { id, changed, false } });
    if (tasks.size() != before) {
        info->background = tasks.isEmpty() ? std::nullopt : std::optional<QList<BackgroundTask>>(tasks);
        info->updatedAt = now;
        update(*info);
    }
}

void DemoServer::backgroundTask(const QString &id, const std::optional<QString> &toolUseId)
{
    std::optional<SessionInfo> info = session(id);
    if (!info || info->status != SessionStatus::working)
        return;
    const double now = nowMs();
    QList<BackgroundTask> tasks = info->background.value_or(QList<BackgroundTask>());
    QList<ChatItem> changed;
    for (ChatItem &item : chatOf(id)) {
        if (!runsInForeground(item) || (toolUseId && item.tool->useId != *toolUseId))
            continue;
        if (item.workflow) {
            // A workflow runs as a task of its own already: its call returns.
            item.tool->result = QStringLiteral("Workflow running in the background.");
            item.tool->resultAt = now;
            changed.append(item);
            continue;
        }
        BackgroundTask task;
        task.taskId = QStringLiteral("demo-task-%1").arg(++m_taskCount);
        task.toolUseId = item.tool->useId;
        if (item.subagent) {
            // A subagent goes on by itself; the agent no longer waits for it.
            item.subagent->isBackground = true;
            task.kind = BackgroundTaskKind::agent;
            task.description = item.subagent->description;
            task.startedAt = item.subagent->startedAt;
        } else {
            // A command goes on as a background script, its call answered at once.
            ScriptRun script;
            script.taskId = task.taskId;
            item.script = script;
            item.tool->result = QStringLiteral("Command running in the background with ID: ") + task.taskId;
            item.tool->isError = false;
            item.tool->resultAt = now;
            task.kind = BackgroundTaskKind::script;
            task.description = taskDescriptionOf(*item.tool);
            task.startedAt = item.at;
            m_taskOutputs.insert(task.taskId, backgroundOutput());
        }
        tasks.append(task);
        changed.append(item);
    }
    if (changed.isEmpty())
        return;
    announce(ServerToApp { ServerToApp::Chat { id, changed, false } });
    info->background = tasks;
    info->updatedAt = now;
    update(*info);
}

void DemoServer::watchScriptOutput(const QString &id, const QString &taskId)
{
    ScriptOutputChunk chunk;
    chunk.id = id;
    chunk.taskId = taskId;
    chunk.reset = true;
    if (const auto own = m_taskOutputs.constFind(taskId); own != m_taskOutputs.cend())
        chunk.text = *own;
    else
        chunk.text = sampleScriptOutputs().value(taskId);
    // A script the demo knows nothing of has no output to give.
    chunk.available = !chunk.text.isEmpty();
    announce(ServerToApp { ServerToApp::ScriptOutput { chunk } });
}

// ---------------------------------------------------------------- rewind

void DemoServer::rewind(const QString &id, const QString &itemId)
{
    std::optional<SessionInfo> info = session(id);
    if (!info)
        return;
    QList<ChatItem> &held = chatOf(id);
    const auto at
        = std::find_if(held.cbegin(), held.cend(), [&itemId](const ChatItem &item) { return item.id == itemId; });
    if (at == held.cend())
        return;
    const ChatItem target = *at;
    // The chat goes back to just before the item; what followed is gone,
    // the queue with it.
    held.erase(at, held.cend());
    announce(ServerToApp { ServerToApp::Chat { id, held, true } });
    // A prompt rewound to goes back to the composer, to be sent again or changed.
    if (target.kind == ChatItemKind::person) {
        announce(ServerToApp { ServerToApp::PromptRestored {
            id, target.text, target.images.value_or(QList<ChatImage>()), target.files.value_or(QList<ChatFile>()) } });
    }
    const auto lastPrompt = std::find_if(held.crbegin(), held.crend(),
        [](const ChatItem &item) { return item.kind == ChatItemKind::person && !item.text.trimmed().isEmpty(); });
    info->preview = lastPrompt != held.crend() ? std::optional<QString>(titleOf(lastPrompt->text)) : std::nullopt;
    if (info->status == SessionStatus::working) {
        info->status = SessionStatus::idle;
        info->workingSince.reset();
    }
    info->updatedAt = nowMs();
    update(*info);
}

// ---------------------------------------------------------------- draft

void DemoServer::setDraft(const AppToServer::DraftSet &set)
{
    if (!session(set.id))
        return;
    ServerToApp::Draft kept = m_drafts.value(set.id, ServerToApp::Draft { set.id, QString(), 0, std::nullopt, {}, {} });
    kept.text = set.text;
    kept.clientId = set.clientId;
    kept.updatedAt = std::max(nowMs(), kept.updatedAt + 1);
    // Lists left out are unchanged since the app's last exchange.
    if (set.images) {
        kept.images.clear();
        for (const PromptImage &image : *set.images) {
            const QString imageID = DraftImage::imageID(image.data);
            kept.images.append(ChatImage { imageID, image.mediaType });
            if (keepImage)
                keepImage(imageID, QByteArray::fromBase64(image.data.toLatin1()));
        }
    }
    if (set.files)
        kept.files = *set.files;
    m_drafts.insert(set.id, kept);
    // Every client of the session hears of it; the writer knows its own by the id.
    announce(ServerToApp { kept });
}

// ---------------------------------------------------------------- messages

bool DemoServer::applyChatAction(const AppToServer &message)
{
    using A = AppToServer;
    if (const auto *take = std::get_if<A::TakeBackQueued>(&message.value)) {
        takeBackQueued(take->id);
    } else if (const auto *now = std::get_if<A::SendQueuedNow>(&message.value)) {
        sendQueuedNow(now->id);
    } else if (const auto *stop = std::get_if<A::StopTask>(&message.value)) {
        stopTask(stop->id, stop->taskId);
    } else if (const auto *background = std::get_if<A::BackgroundTask>(&message.value)) {
        backgroundTask(background->id, background->toolUseId);
    } else if (const auto *watch = std::get_if<A::WatchScriptOutput>(&message.value)) {
        watchScriptOutput(watch->id, watch->taskId);
    } else if (const auto *rewound = std::get_if<A::SessionRewind>(&message.value)) {
        rewind(rewound->id, rewound->itemId);
    } else if (const auto *draftSet = std::get_if<A::DraftSet>(&message.value)) {
        setDraft(*draftSet);
    } else {
        return false;
    }
    return true;
}

} // namespace halvery

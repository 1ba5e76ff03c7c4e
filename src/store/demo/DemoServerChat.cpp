// The demo server's answers inside one session: prompts and the queue,
// rewinds and the composer draft.

#include "store/demo/DemoServer.h"

#include "store/demo/FixtureMessageSource.h"
#include "store/session/SessionStateTypes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <algorithm>

namespace halvery {

namespace {

// A prompt of the user's that waits in the session's queue.
bool waitsInQueue(const ChatItem &item)
{
    return item.kind == ChatItemKind::person && item.queued.value_or(false) && !item.removed.value_or(false);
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

#include "store/demo/FixtureMessageSource.h"

#include "wire/messages/DecodeMessage.h"
#include "store/demo/FixtureMode.h"
#include "wire/coding/WireCoding.h"
#include "store/app/StoreLog.h"
#include "store/session/SessionStateTypes.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>
#include <functional>

namespace halvery {

namespace {

std::optional<QByteArray> readFile(const QString &directory, const QString &name)
{
    QFile file(QDir(directory).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcStore) << "Demo fixture not found:" << name;
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

FixtureMessageSource::FixtureMessageSource(QString directory, std::optional<SnapshotCache> cache, Clock &clock)
    : m_directory(std::move(directory))
    , m_cache(std::move(cache))
    , m_clock(clock)
    , m_timeShiftMs(timeShiftFor(clock.nowMs()))
{
}

FixtureMessageSource::~FixtureMessageSource()
{
    FixtureMode::forgetSource(this);
}

double FixtureMessageSource::timeShiftFor(double nowMs)
{
    return std::isfinite(nowMs) && nowMs > 0 ? nowMs - kFixturesWrittenAtMs : 0.0;
}

void FixtureMessageSource::shiftTimes(QJsonObject &object, double shiftMs)
{
    const auto isTimeKey = [](const QString &key) {
        return key == QLatin1String("at") || key.endsWith(QLatin1String("At")) || key.endsWith(QLatin1String("Since"));
    };
    const std::function<void(QJsonValue &)> shiftValue = [&](QJsonValue &value) {
        if (value.isObject()) {
            QJsonObject inner = value.toObject();
            shiftTimes(inner, shiftMs);
            value = inner;
        } else if (value.isArray()) {
            QJsonArray array = value.toArray();
            for (qsizetype i = 0; i < array.size(); ++i) {
                QJsonValue element = array.at(i);
                shiftValue(element);
                array.replace(i, element);
            }
            value = array;
        }
    };
    for (auto it = object.begin(); it != object.end(); ++it) {
        QJsonValue value = it.value();
        if (value.isDouble() && isTimeKey(it.key())) {
            if (value.toDouble() > 0)
                it.value() = value.toDouble() + shiftMs;
            continue;
        }
        if (value.isObject() || value.isArray()) {
            shiftValue(value);
            it.value() = value;
        }
    }
}

std::optional<ServerToApp> FixtureMessageSource::readMessage(
    const QString &directory, const QString &name, double shiftMs)
{
    const std::optional<QByteArray> bytes = readFile(directory, name);
    if (!bytes)
        return std::nullopt;
    if (shiftMs == 0)
        return decodeMessage(*bytes);
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return decodeMessage(*bytes); // decoded (or refused) as it stands
    QJsonObject root = document.object();
    shiftTimes(root, shiftMs);
    return decodeMessage(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

void FixtureMessageSource::serve(const QString &name)
{
    if (std::optional<ServerToApp> message = readMessage(m_directory, name, m_timeShiftMs))
        m_messages.yield(std::move(*message));
}

QString FixtureMessageSource::chatFileOf(const QString &id)
{
    return QStringLiteral("fixture-mode-chat-%1.json").arg(id);
}

void FixtureMessageSource::start()
{
    m_connection.yield(ConnectionState::online());
    for (const QString &name : { kHelloFile, kSessionsFile, kRoutinesFile, kLimitsFile })
        serve(name);
}

bool FixtureMessageSource::send(const AppToServer &message)
{
    m_sent.append(message);
    if (const auto *subscribe = std::get_if<AppToServer::Subscribe>(&message.value)) {
        const QString id = subscribe->id;
        if (id == kMainSessionID) {
            for (const QString &name : { kBoardFile, kCommandsFile, kChatFile })
                serve(name);
        } else if (id == kEndedSessionID) {
            serve(kEndedChatFile);
        } else if (!id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'))
            && QFile::exists(QDir(m_directory).filePath(chatFileOf(id)))) {
            // Another sample session with a chat of its own.
            serve(chatFileOf(id));
        } else {
            // A session without a chat opens empty rather than loading for good.
            m_messages.yield(ServerToApp { ServerToApp::Chat { id, {}, true } });
        }
        if (id == kExpiredCacheSessionID && expiredCacheSessionHasCache())
            m_messages.yield(ServerToApp { ServerToApp::Draft { id, kExpiredCacheDraft, 0, std::nullopt, {}, {} } });
        if (id != kMainSessionID) {
            // Every sample session offers the sample commands, so "/" suggests
            // in whichever session the user tries it.
            const std::optional<ServerToApp> commands = readMessage(m_directory, kCommandsFile);
            if (const auto *list = commands ? std::get_if<ServerToApp::Commands>(&commands->value) : nullptr)
                m_messages.yield(ServerToApp { ServerToApp::Commands { id, list->commands } });
            m_messages.yield(ServerToApp { ServerToApp::BoardNone { id } });
        }
    } else if (const auto *press = std::get_if<AppToServer::BoardPress>(&message.value)) {
        if (press->id == kMainSessionID && boardExtras() && m_extras->press(press->key))
            serveExtras();
    } else if (const auto *input = std::get_if<AppToServer::BoardInput>(&message.value)) {
        if (input->id == kMainSessionID && boardExtras() && m_extras->input(input->key, input->text))
            serveExtras();
    } else if (const auto *prompt = std::get_if<AppToServer::Prompt>(&message.value)) {
        answerPrompt(*prompt);
    } else if (const auto *get = std::get_if<AppToServer::BoardConfigGet>(&message.value)) {
        if (const BoardConfigView *config = boardConfig(get->scope.value_or(BoardConfigScope::global)))
            m_messages.yield(ServerToApp { ServerToApp::BoardConfig { *config } });
    } else if (const auto *set = std::get_if<AppToServer::BoardConfigSet>(&message.value)) {
        applyBoardConfig(*set);
    }
    return true;
}

void FixtureMessageSource::answerPrompt(const AppToServer::Prompt &prompt)
{
    // The prompt comes back as the user's own chat item, followed by the
    // fixture's answer, so the store confirms the send as with a server.
    const std::optional<ServerToApp> answer = readMessage(m_directory, kPromptAnswerFile);
    const auto *chat = answer ? std::get_if<ServerToApp::Chat>(&answer->value) : nullptr;
    if (!chat)
        return;
    const qint64 n = ++m_promptCount;
    const QString suffix = QStringLiteral("-") + QString::number(n);
    const double now = m_clock.nowMs();
    QList<ChatItem> items;
    ChatItem echo;
    echo.id = QStringLiteral("fixture-prompt") + suffix;
    echo.at = now;
    echo.kind = ChatItemKind::person;
    echo.text = prompt.text;
    if (!prompt.files.isEmpty())
        echo.files = prompt.files;
    // Every image the prompt carried comes back with it, by the id the app
    // gives its bytes.
    if (!prompt.images.isEmpty()) {
        QList<ChatImage> images;
        for (const PromptImage &image : prompt.images) {
            const QString id = DraftImage::imageID(image.data);
            images.append(ChatImage { id, image.mediaType });
            if (keepImage)
                keepImage(id, QByteArray::fromBase64(image.data.toLatin1()));
        }
        echo.images = images;
    }
    items.append(echo);
    for (qsizetype i = 0; i < chat->items.size(); ++i) {
        ChatItem item = chat->items.at(i);
        item.id += suffix;
        item.at = now + double(i + 1);
        items.append(std::move(item));
    }
    m_messages.yield(ServerToApp { ServerToApp::Chat { prompt.id, std::move(items), false } });

    // Nothing runs after the answer: a working sample session goes idle, so
    // its row and composer stop showing work that will never finish.
    const std::optional<ServerToApp> list = readMessage(m_directory, kSessionsFile, m_timeShiftMs);
    const auto *sessions = list ? std::get_if<ServerToApp::Sessions>(&list->value) : nullptr;
    if (!sessions)
        return;
    for (const SessionInfo &listed : sessions->sessions) {
        if (listed.id != prompt.id || listed.status != SessionStatus::working)
            continue;
        SessionInfo info = listed;
        info.status = SessionStatus::idle;
        info.workingSince = std::nullopt;
        info.updatedAt = now + double(chat->items.size() + 1);
        m_messages.yield(ServerToApp { ServerToApp::Session { std::move(info) } });
    }
}

BoardConfigView *FixtureMessageSource::boardConfig(BoardConfigScope scope)
{
    if (const auto kept = m_boardConfigs.find(scope); kept != m_boardConfigs.end())
        return &kept->second;
    const std::optional<ServerToApp> message = readMessage(m_directory, kBoardConfigFile);
    const auto *answer = message ? std::get_if<ServerToApp::BoardConfig>(&message->value) : nullptr;
    if (!answer)
        return nullptr;
    BoardConfigView config = answer->config;
    config.scope = scope;
    if (scope == BoardConfigScope::global) {
        config.path = QStringLiteral("/Users/fixture/.claude/board.json");
        config.projectRoot.reset();
        config.projectName.reset();
        config.projectOverrides = 0;
    }
    return &m_boardConfigs.emplace(scope, std::move(config)).first->second;
}

void FixtureMessageSource::applyBoardConfig(const AppToServer::BoardConfigSet &set)
{
    BoardConfigView *config = boardConfig(set.scope.value_or(BoardConfigScope::global));
    if (!config)
        return;
    for (QList<BoardConfigSetting> *list : { &config->settings, &config->prompts }) {
        for (BoardConfigSetting &setting : *list) {
            if (const auto value = set.values.constFind(setting.key); value != set.values.cend()) {
                setting.value = *value;
                setting.isSet = true;
            } else if (set.cleared.contains(setting.key)) {
                setting.value = setting.inherited; // what the scope falls back to
                setting.isSet = false;
            }
        }
    }
    m_messages.yield(ServerToApp { ServerToApp::BoardConfig { *config } });
}

std::optional<ServerToApp> FixtureMessageSource::boardWithTldr() const
{
    const std::optional<QByteArray> bytes = readFile(m_directory, kBoardFile);
    if (!bytes)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*bytes);
    if (!document.isObject())
        return std::nullopt;
    QJsonObject root = document.object();
    shiftTimes(root, m_timeShiftMs);
    if (!root.value(QLatin1String("board")).isObject())
        return std::nullopt;
    QJsonObject board = root.value(QLatin1String("board")).toObject();
    if (!board.value(QLatin1String("extras")).isObject())
        return std::nullopt;
    QJsonObject extras = board.value(QLatin1String("extras")).toObject();

    extras.insert(QLatin1String("canTldr"), false);
    extras.insert(QLatin1String("tldr"), wire::encodeRecord(DemoBoardExtras::tldr()));
    board.insert(QLatin1String("extras"), extras);
    const QJsonValue updatedAt = board.value(QLatin1String("updatedAt"));
    board.insert(QLatin1String("updatedAt"), updatedAt.isDouble() ? updatedAt.toDouble() + 1 : 1.0);
    root.insert(QLatin1String("board"), board);
    return decodeMessage(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

DemoBoardExtras *FixtureMessageSource::boardExtras()
{
    if (!m_extras) {
        const std::optional<ServerToApp> base = readMessage(m_directory, kBoardFile, m_timeShiftMs);
        const auto *board = base ? std::get_if<ServerToApp::Board>(&base->value) : nullptr;
        if (!board || !board->board.extras)
            return nullptr;
        m_extras.emplace(*board->board.extras);
    }
    return &*m_extras;
}

void FixtureMessageSource::serveExtras()
{
    std::optional<ServerToApp> message = readMessage(m_directory, kBoardFile, m_timeShiftMs);
    auto *board = message ? std::get_if<ServerToApp::Board>(&message->value) : nullptr;
    if (!board || !m_extras)
        return;
    board->board.extras = m_extras->extras();
    // Each answer is a newer board.
    board->board.updatedAt += double(++m_extrasRevision);
    m_messages.yield(std::move(*message));
    // A tidy or an answer that runs finishes a moment later, unless stopped before.
    if (m_extras->isRunning()) {
        m_finishExtras = m_clock.schedule(kExtrasRunMs, [this] {
            if (m_extras && m_extras->finishRunning())
                serveExtras();
        });
    }
}

bool FixtureMessageSource::expiredCacheSessionHasCache() const
{
    const std::optional<ServerToApp> message = readMessage(m_directory, kSessionsFile, m_timeShiftMs);
    const auto *list = message ? std::get_if<ServerToApp::Sessions>(&message->value) : nullptr;
    if (!list)
        return false;
    for (const SessionInfo &info : list->sessions) {
        if (info.id == kExpiredCacheSessionID)
            return info.cacheTtlSeconds.has_value();
    }
    return false;
}

} // namespace halvery

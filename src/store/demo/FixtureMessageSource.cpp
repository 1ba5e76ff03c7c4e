/*
 * Turns fixture files and the demo server's state into one stream of messages, m_messages. File
 * content passes through readMessage, which moves the times before decoding; what the server says
 * by itself arrives through the outlet set in the constructor. start() yields the opening
 * messages, and send() then picks the answer: a subscribe is served in place, board actions go
 * through answerBoard to the server's board, settings stay in m_boardConfigs, and the rest goes to
 * the server. The server is shared and may live longer, so the callbacks that capture this source
 * are taken back in the destructor.
 */
#include "store/demo/FixtureMessageSource.h"

#include "store/app/StoreLog.h"
#include "store/demo/FixtureMode.h"
#include "store/session/SessionStateTypes.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/DecodeMessage.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>
#include <functional>

namespace halvery {

namespace {

std::optional<QByteArray> readFile(const QString &directory, const QString &name)
{
    QFile file(QDir(directory).filePath(name));
    // Only a file that can't be opened gives nullopt; an empty one gives an empty array and is
    // left to the decoder.
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcStore) << "Demo fixture not found:" << name;
        return std::nullopt;
    }
    return file.readAll();
}

} // namespace

// The initialisers depend on the order in which the header declares the members: the server made
// here reads m_directory, and the time shift is asked of m_server. Moving those declarations would
// use a member before it is set.
FixtureMessageSource::FixtureMessageSource(
    QString directory, std::optional<SnapshotCache> cache, Clock &clock, std::shared_ptr<DemoServer> server)
    : m_directory(std::move(directory))
    , m_cache(std::move(cache))
    , m_clock(clock)
    , m_server(server ? std::move(server) : std::make_shared<DemoServer>(m_directory, clock))
    , m_timeShiftMs(m_server->timeShiftMs())
{
    m_server->setOutlet([this](ServerToApp message) { m_messages.yield(std::move(message)); });
    // Looks up this source's own keepImage at the time of the call, so it may be set or replaced
    // after construction; while it is unset the image is dropped.
    m_server->keepImage = [this](const QString &id, const QByteArray &bytes) {
        if (keepImage)
            keepImage(id, bytes);
    };
}

FixtureMessageSource::~FixtureMessageSource()
{
    // The server may outlive the source (the demo API holds it too).
    m_server->setOutlet({});
    m_server->keepImage = {};
    FixtureMode::forgetSource(this);
}

double FixtureMessageSource::timeShiftFor(double nowMs)
{
    // A clock 60000 ms past the written moment gives 60000, one before it gives a negative shift.
    // A clock that is not finite or not above zero leaves the times as written.
    return std::isfinite(nowMs) && nowMs > 0 ? nowMs - kFixturesWrittenAtMs : 0.0;
}

void FixtureMessageSource::shiftTimes(QJsonObject &object, double shiftMs)
{
    // The match is case-sensitive: "updatedAt" and "waitingSince" are times, "format" is not.
    const auto isTimeKey = [](const QString &key) {
        return key == QLatin1String("at") || key.endsWith(QLatin1String("At")) || key.endsWith(QLatin1String("Since"));
    };
    // Handles the containers and leaves plain values alone, so a bare number in an array never
    // moves. Qt's JSON values are copies, which is why each changed object or array is written
    // back to its parent.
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
    // With a shift of 500, {"at": 1000, "list": [5, {"startedAt": 2000}]} becomes 1500, 5 and
    // 2500. A time of zero or below keeps its value.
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
    // The decoder takes bytes, so the shifted object is written out again and goes through the
    // same decoding as an unshifted file.
    return decodeMessage(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

void FixtureMessageSource::serve(const QString &name)
{
    if (std::optional<ServerToApp> message = readMessage(m_directory, name, m_timeShiftMs))
        m_messages.yield(std::move(*message));
}

QString FixtureMessageSource::chatFileOf(const QString &id)
{
    // The id goes into the name unchanged, so send() looks for path separators before it builds a
    // name from it.
    return QStringLiteral("fixture-mode-chat-%1.json").arg(id);
}

void FixtureMessageSource::start()
{
    // The connection is reported online before the first message is yielded.
    m_connection.yield(ConnectionState::online());
    for (const QString &name : { kHelloFile, kSessionsFile, kRoutinesFile, kLimitsFile }) {
        // The sessions and routines files must be readable even though the server's lists replace
        // theirs, because they supply the message that carries the list; without the file that
        // message is skipped.
        std::optional<ServerToApp> message = readMessage(m_directory, name, m_timeShiftMs);
        if (!message)
            continue;
        // The lists are the server's as they stand now, after what the user changed.
        if (auto *sessions = std::get_if<ServerToApp::Sessions>(&message->value))
            sessions->sessions = m_server->sessions();
        else if (auto *routines = std::get_if<ServerToApp::Routines>(&message->value))
            routines->routines = m_server->routines();
        m_messages.yield(std::move(*message));
    }
}

bool FixtureMessageSource::send(const AppToServer &message)
{
    // Recorded ahead of the branches below, so sent() also holds messages that get no answer.
    m_sent.append(message);
    if (const auto *subscribe = std::get_if<AppToServer::Subscribe>(&message.value)) {
        const QString id = subscribe->id;
        if (id == kMainSessionID) {
            // The server's board is preferred since it carries the user's changes; the file serves
            // only when the server has none.
            if (m_server->board())
                serveBoard();
            else
                serve(kBoardFile);
            serve(kCommandsFile);
        }
        // The chat as the demo changed it (answered, rewound, its queue
        // taken back), else as the fixture wrote it; a session without a
        // chat of its own opens empty rather than loading for good.
        if (std::optional<QList<ChatItem>> changed = m_server->changedChat(id))
            m_messages.yield(ServerToApp { ServerToApp::Chat { id, std::move(*changed), true } });
        else if (id == kMainSessionID)
            serve(kChatFile);
        else if (id == kEndedSessionID)
            serve(kEndedChatFile);
        else if (!id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\'))
            && QFile::exists(QDir(m_directory).filePath(chatFileOf(id))))
            serve(chatFileOf(id));
        else
            m_messages.yield(ServerToApp { ServerToApp::Chat { id, {}, true } });
        // The request the session waits on, whole, so its card can be answered.
        if (std::optional<PermissionRequest> request = m_server->permissionRequest(id))
            m_messages.yield(ServerToApp { ServerToApp::Permission { std::move(*request) } });
        // The draft the server keeps for the session.
        if (std::optional<ServerToApp::Draft> draft = m_server->draft(id))
            m_messages.yield(ServerToApp { std::move(*draft) });
        if (id != kMainSessionID) {
            // Every sample session offers the sample commands, so "/" suggests
            // in whichever session the user tries it.
            const std::optional<ServerToApp> commands = readMessage(m_directory, kCommandsFile);
            // The file's list is sent again under this session's id. Only the commands are taken
            // from it, so no time shift is passed.
            if (const auto *list = commands ? std::get_if<ServerToApp::Commands>(&commands->value) : nullptr)
                m_messages.yield(ServerToApp { ServerToApp::Commands { id, list->commands } });
            m_messages.yield(ServerToApp { ServerToApp::BoardNone { id } });
        }
        return true;
    }
    // Must come before the chain below: a board action it has dealt with would otherwise also
    // reach the server's apply().
    if (answerBoard(message))
        return true;
    if (const auto *prompt = std::get_if<AppToServer::Prompt>(&message.value)) {
        m_server->answerPrompt(*prompt);
    } else if (const auto *get = std::get_if<AppToServer::BoardConfigGet>(&message.value)) {
        if (const BoardConfigView *config = boardConfig(get->scope.value_or(BoardConfigScope::global)))
            m_messages.yield(ServerToApp { ServerToApp::BoardConfig { *config } });
    } else if (const auto *set = std::get_if<AppToServer::BoardConfigSet>(&message.value)) {
        applyBoardConfig(*set);
    } else {
        m_server->apply(message);
    }
    return true;
}

bool FixtureMessageSource::answerBoard(const AppToServer &message)
{
    // Gives the session id for the six board actions and an empty id for other messages, which
    // therefore never match the main session.
    const auto sessionOf = [](const auto &m) -> QString {
        using T = std::decay_t<decltype(m)>;
        if constexpr (
            std::is_same_v<T,
                AppToServer::
                    BoardPress> || std::is_same_v<T, AppToServer::BoardInput> || std::is_same_v<T, AppToServer::BoardDelete> || std::is_same_v<T, AppToServer::BoardUndo> || std::is_same_v<T, AppToServer::BoardRedo> || std::is_same_v<T, AppToServer::BoardSelection>)
            return m.id;
        else
            return QString();
    };
    // A board action for another session also returns false here and ends up in the server's
    // apply().
    if (std::visit(sessionOf, message.value) != kMainSessionID)
        return false;
    DemoBoard *board = m_server->board();
    if (!board)
        return true; // no sample board: nothing to answer
    const double now = m_clock.nowMs();
    // The board says whether the action changed it. If not, nothing is yielded, yet the message
    // still counts as answered.
    bool changed = false;
    if (const auto *press = std::get_if<AppToServer::BoardPress>(&message.value))
        changed = board->press(press->key, now);
    else if (const auto *input = std::get_if<AppToServer::BoardInput>(&message.value))
        changed = board->input(input->key, input->text);
    else if (const auto *remove = std::get_if<AppToServer::BoardDelete>(&message.value))
        changed = board->remove(remove->target, now);
    else if (std::holds_alternative<AppToServer::BoardUndo>(message.value))
        changed = board->earlier();
    else if (std::holds_alternative<AppToServer::BoardRedo>(message.value))
        changed = board->later();
    else if (const auto *selection = std::get_if<AppToServer::BoardSelection>(&message.value))
        changed = board->select(selection->text);
    if (changed)
        serveBoard();
    return true;
}

void FixtureMessageSource::serveBoard()
{
    DemoBoard *board = m_server->board();
    if (!board)
        return;
    m_messages.yield(ServerToApp { ServerToApp::Board { board->shown() } });
    // A tidy or an answer that runs finishes a moment later, unless stopped before.
    if (board->isRunning()) {
        // The callback captures this source, so its handle is kept in a member and not dropped
        // here. After the delay the board is asked for afresh, and nothing is served if
        // finishRunning() reports no change.
        m_finishExtras = m_clock.schedule(kExtrasRunMs, [this] {
            DemoBoard *running = m_server->board();
            if (running && running->finishRunning(m_clock.nowMs()))
                serveBoard();
        });
    }
}

BoardConfigView *FixtureMessageSource::boardConfig(BoardConfigScope scope)
{
    // The file is read for the first successful request of a scope; later ones get the kept copy
    // with the user's changes. A failed read is not remembered, so the next request tries again.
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
    // The returned pointer stays valid when the other scope is added, as a std::map does not move
    // its entries.
    return &m_boardConfigs.emplace(scope, std::move(config)).first->second;
}

void FixtureMessageSource::applyBoardConfig(const AppToServer::BoardConfigSet &set)
{
    BoardConfigView *config = boardConfig(set.scope.value_or(BoardConfigScope::global));
    if (!config)
        return;
    // Settings and prompts are treated alike. A key both set and cleared ends up set, and a key
    // found in neither list is ignored.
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
    // The whole view is served again, even when no key matched.
    m_messages.yield(ServerToApp { ServerToApp::BoardConfig { *config } });
}

// Edits the JSON and decodes last, so the result passes the same decoder as a served board. A file
// without a board object, or a board without extras, gives nullopt.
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
    // The nested objects are copies, so they go back from the inside out: extras into board, then
    // board into root.
    board.insert(QLatin1String("extras"), extras);
    const QJsonValue updatedAt = board.value(QLatin1String("updatedAt"));
    // One above the shifted time, so 5000 becomes 5001 and the result counts as newer than the
    // plain board; without a numeric time it is 1.
    board.insert(QLatin1String("updatedAt"), updatedAt.isDouble() ? updatedAt.toDouble() + 1 : 1.0);
    root.insert(QLatin1String("board"), board);
    return decodeMessage(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

bool FixtureMessageSource::expiredCacheSessionHasCache() const
{
    // Reads the fixture and not the server's current list. False can therefore also mean that the
    // file is missing or the session is not listed.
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

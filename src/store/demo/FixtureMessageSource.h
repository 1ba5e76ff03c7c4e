#pragma once

// The live message source of the demo stack. In place of a WebSocket it
// reads fixture files, each holding one server message in the live wire
// format, from the fixture folder and yields them as if a server had sent
// them. It hands the app's messages to the demo server (DemoServer), which
// answers them as a server would (a subscribe with the sample chat and
// board, a prompt with the sample answer, a board delete with the changed
// board), and yields what that server says, also when the demo API changed
// it. It records every message it is given. Fixture problems are quiet: a
// missing or undecodable file yields nothing and the demo lacks that part.

#include "net/Clock.h"
#include "net/socket/MessageSource.h"
#include "store/cache/SnapshotCache.h"
#include "store/demo/DemoServer.h"
#include "wire/messages/AppToServer.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QJsonObject>

#include <functional>
#include <map>
#include <optional>

namespace halvery {

class FixtureMessageSource final : public MessageSource
{
public:
    // The sample sessions the source knows; the fixture files use these ids.
    static inline const QString kMainSessionID = QStringLiteral("4b1f6c9e-2d7a-4e53-9a8b-0c5d1e7f3a21");
    static inline const QString kEndedSessionID = QStringLiteral("9e0a7d34-51c2-4f86-b7d1-3a6c8e2f4b90");
    static inline const QString kExpiredCacheSessionID = QStringLiteral("b3f6d1c4-9e2a-4a85-96d7-0e4b8c2a1f58");

    static inline const QString kHelloFile = QStringLiteral("server-hello.json");
    static inline const QString kSessionsFile = QStringLiteral("fixture-mode-sessions.json");
    static inline const QString kRoutinesFile = QStringLiteral("fixture-mode-routines.json");
    static inline const QString kLimitsFile = QStringLiteral("server-limits.json");
    static inline const QString kBoardFile = QStringLiteral("fixture-mode-board.json");
    // How long the demo's tidy and side-question answers run.
    static constexpr qint64 kExtrasRunMs = 1500;
    static inline const QString kCommandsFile = QStringLiteral("server-commands.json");
    static inline const QString kChatFile = QStringLiteral("fixture-mode-chat.json");
    static inline const QString kEndedChatFile = QStringLiteral("fixture-mode-chat-ended.json");
    // The board settings of the sample project (a "board.config" message);
    // the global scope is made from it.
    static inline const QString kBoardConfigFile = QStringLiteral("fixture-mode-board-config.json");
    // The reply to any prompt: a "chat" message whose items follow the echo.
    static inline const QString kPromptAnswerFile = QStringLiteral("fixture-mode-prompt-answer.json");

    static inline const QString kExpiredCacheDraft = QStringLiteral("Also rename the build scripts");

    // The moment the fixtures' times were written against. A demo started
    // later moves every time by the difference, so a session that was
    // "working for 40 s" then is working for 40 s now.
    static constexpr double kFixturesWrittenAtMs = 1765607200000.0;
    // How far a demo started at `nowMs` moves the fixtures' times (back for a
    // clock set before that moment, as in tests).
    [[nodiscard]] static double timeShiftFor(double nowMs);
    // Moves every time in a fixture by `shiftMs`: the numbers named "at", or
    // ending in "At" or "Since", that are later than the epoch.
    static void shiftTimes(QJsonObject &object, double shiftMs);

    // `cache` is the demo's snapshot cache, held here for the life of the
    // stack; the source itself neither reads nor writes it. Without a demo
    // server the source makes its own over the same folder.
    FixtureMessageSource(QString directory, std::optional<SnapshotCache> cache, Clock &clock = Clock::system(),
        std::shared_ptr<DemoServer> server = nullptr);
    ~FixtureMessageSource() override;

    AsyncStream<ServerToApp> &messages() override { return m_messages; }
    AsyncStream<ConnectionState> &connection() override { return m_connection; }
    // Records the message and answers it; the demo is always online.
    bool send(const AppToServer &message) override;
    // Goes online and serves the hello, session list, routines and limits;
    // a second call serves them again.
    void start() override;
    // Does nothing: the streams stay open.
    void stop() override { }

    [[nodiscard]] const QString &directory() const { return m_directory; }
    [[nodiscard]] const std::optional<SnapshotCache> &cache() const { return m_cache; }
    [[nodiscard]] const QList<AppToServer> &sent() const { return m_sent; }
    [[nodiscard]] DemoServer &server() const { return *m_server; }
    // Where the images of a prompt go, by id, so the echoed bubble can show
    // them (the demo's sessions API serves them).
    std::function<void(const QString &id, const QByteArray &bytes)> keepImage;

    // The sample board with a finished tl;dr (what "explain" is answered with).
    [[nodiscard]] std::optional<ServerToApp> boardWithTldr() const;
    // Whether the listed expired-cache session has a cache lifetime.
    [[nodiscard]] bool expiredCacheSessionHasCache() const;

    // One fixture file decoded as a live frame, its times moved by
    // `shiftMs`; nothing when it is missing, unreadable or undecodable.
    [[nodiscard]] static std::optional<ServerToApp> readMessage(
        const QString &directory, const QString &name, double shiftMs = 0);
    // How far this source moves the fixtures' times (fixed at its making).
    [[nodiscard]] double timeShiftMs() const { return m_timeShiftMs; }

    // The chat file of a sample session other than the main and ended ones.
    [[nodiscard]] static QString chatFileOf(const QString &id);

private:
    void serve(const QString &name);
    // The sample board as the demo server holds it, served as a newer board;
    // what runs on it (a tidy, an answer) finishes a moment later.
    void serveBoard();
    // Answers a message about the main sample session's board; false for
    // any other message.
    bool answerBoard(const AppToServer &message);
    // Board settings live in memory for the demo: asked for, they are served;
    // set or cleared, they change and are served again.
    [[nodiscard]] BoardConfigView *boardConfig(BoardConfigScope scope);
    void applyBoardConfig(const AppToServer::BoardConfigSet &set);

    AsyncStream<ServerToApp> m_messages;
    AsyncStream<ConnectionState> m_connection;
    QString m_directory;
    std::optional<SnapshotCache> m_cache;
    Clock &m_clock;
    QList<AppToServer> m_sent;
    std::shared_ptr<DemoServer> m_server;
    TimerHandle m_finishExtras; // the running extras' end, cancelled with the source
    double m_timeShiftMs = 0;
    std::map<BoardConfigScope, BoardConfigView> m_boardConfigs;
};

} // namespace halvery

/*
 * Stands up the assembled app in the test process and plays the server it talks to. The
 * constructor works in a fixed order: server and its handlers, the stored address and token, then
 * controller, windows, features and periphery. From then on a frame from the app reaches `answer`,
 * which picks sample files, has `fixture` move their times, and sends them back over the socket.
 * Several things touched here belong to the whole process (shared preferences, board registry,
 * view factories, open diffs), so they are reset or put back between one app and the next.
 */
#include "WalkApp.h"

#include "AccessibleWalk.h"

#include "app/AppViews.h"
#include "net/DeviceToken.h"
#include "store/demo/FixtureMessageSource.h"
#include "store/demo/FixtureMode.h"
#include "store/hub/ServerList.h"
#include "store/prefs/AppPreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "ui/board/ChangedFileDiffs.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/shell/RootView.h"
#include "ui/shell/ShellViewFactories.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtWidgets/QApplication>

namespace halvery::test {

namespace {

const QByteArray kWalkToken = QByteArrayLiteral("walk-token");

} // namespace

// Callers must check `isReady()` first: when no port can be had, this returns with `controller`
// and `window` still null, and `store()` and `shell()` have nothing to work on.
WalkApp::WalkApp(Options options)
{
    // Every app of the walk on one port: what shows the server's address
    // reads the same in each.
    static quint16 port = 0;
    // The first app finds `port` at 0 and goes straight to `listen()`. A later one tries the
    // remembered port first and takes another only if that fails, which is then the one
    // remembered.
    if (!(port && server.listen(port)) && !server.listen())
        return;
    port = server.port();
    // Read before the controller exists, so this app's own requests all fall after the baseline.
    m_httpBegunAtStart = walk::httpRequestsBegun(server.baseUrl());
    // The chat's images, as the server keeps them.
    const QByteArray image = [] {
        QFile file(QDir(FixtureMode::bundledStoreDirectory().value_or(QString()))
                       .filePath(QStringLiteral("fixture-mode-image.png")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // The image is captured by value because the handler runs long after the constructor has
    // returned.
    server.setHandler([image](const TestSessionServer::Request &request) -> std::optional<TestSessionServer::Reply> {
        if (request.method == "GET" && request.path.startsWith("/api/images/"))
            return TestSessionServer::Reply::raw(image, "image/png");
        if (request.method == "GET" && request.path == "/api/model-proxy")
            return TestSessionServer::Reply::json(QJsonObject { { QStringLiteral("enabled"), false },
                { QStringLiteral("baseUrl"), QStringLiteral("http://127.0.0.1:4000") },
                { QStringLiteral("startCommand"), QString() }, { QStringLiteral("agentsFile"), QString() } });
        return std::nullopt;
    });
    // The server and the app's secrets must hold the same token. The app's copy is filed under an
    // account derived from the entry's URL, so the URL has to be final before the token is
    // written.
    server.setToken(kWalkToken);
    ServerEntry entry;
    entry.id = kServer;
    entry.url = server.baseUrl();
    ServerList::save({ entry }, f.defaults);
    QCoro::waitFor(
        KeychainTokenStore(f.secrets).write(QString::fromLatin1(kWalkToken), DeviceToken::account(entry.url)));
    // A start after the first: the set-up window shows only when asked for.
    f.defaults.setValue(AppController::kFirstRunChecklistShownKey, !options.firstRun);
    // The app's preferences of this app alone: what one walk sets (a switch
    // of Settings) is not where the next app starts.
    m_sharedPreferences = AppPreferences::shared();
    AppPreferences::setShared(std::make_shared<AppPreferences>(
        std::make_shared<Preferences>(f.dir.filePath(QStringLiteral("app-preferences.json")))));
    // Worked out once, so every sample file moves by the same amount and times in different files
    // keep their distances. `fixture` needs it, hence before any socket opens.
    m_shiftMs = FixtureMessageSource::timeShiftFor(f.clock.nowMs());
    QObject::connect(
        &server, &TestSessionServer::frameReceived, &server, [this](const QByteArray &frame) { answer(frame); });
    // Runs at every opening of a socket, so a reconnecting app gets the lists again.
    QObject::connect(&server, &TestSessionServer::socketOpened, &server, [this] {
        for (const QString &name : { FixtureMessageSource::kHelloFile, FixtureMessageSource::kSessionsFile,
                 FixtureMessageSource::kRoutinesFile, FixtureMessageSource::kLimitsFile })
            send(fixture(name));
        // The server's switches, so its page offers them.
        send(wire::encodeJson(ServerToApp { ServerToApp::Awake { AwakeState { true, false } } }));
        send(wire::encodeJson(ServerToApp { ServerToApp::ToolSummaries { true } }));
    });

    // The boards' registry outlives an app (the reading places it keeps): each app
    // of the walk starts with one of its own.
    delete &appBoards();
    // Which changed files' diffs are open is the process's too: all start closed, as diffs.
    for (const char *path : { "src/theme/config.ts", "src/settings/SettingsPage.tsx", "docs/dark-mode.md" }) {
        // The last path is the file `answer` adds to the sample board.
        ChangedFileDiffs::shared().setOpen(false, kWorking, QString::fromLatin1(path));
        ChangedFileDiffs::shared().setMode(ChangedFileDiffMode::diff, kWorking, QString::fromLatin1(path));
    }
    registerAppViews(ShellViewFactories::shared());
    AppController::Services services = f.services(false);
    // `periphery` is looked up when the call comes, not now: it is built after the controller, and
    // a call before that does nothing.
    services.showFirstRun = [this](AppStore &first) {
        if (periphery)
            periphery->showFirstRun(first);
    };
    f.controller = std::make_unique<AppController>(services);
    controller = f.controller.get();
    QCoro::waitFor(controller->build());
    // Each object from here on takes references to earlier ones, so the order of construction is
    // fixed and the destructor runs it backwards.
    windows = std::make_unique<AppWindows>(*controller, f.splits);
    appearance = std::make_unique<StoredAppearancePreferences>(
        std::make_shared<Preferences>(f.dir.filePath(QStringLiteral("look.json"))));
    features = std::make_unique<AppFeatures>(*controller, *windows, *appearance);
    AppPeriphery::Services peripheral;
    peripheral.defaults = &f.defaults;
    peripheral.secrets = &f.secrets;
    peripheral.runner = &runner;
    peripheral.isAppActive = [] { return true; };
    periphery = std::make_unique<AppPeriphery>(*controller, features->menus(), peripheral);
    window = windows->openWindow(std::nullopt);
    window->resize(1400, 860);
    if (!QTest::qWaitForWindowExposed(window))
        return;
    QApplication::setActiveWindow(window);
    // Ready means the session list has made the trip over the socket; if three sessions don't
    // arrive in time, `m_ready` stays false.
    m_ready = TestSessionServer::waitFor([this] { return store().sessions().size() >= 3; });
}

// Users go before what they refer to: periphery holds the features' menus, features hold the
// windows, and all of them hold the controller. Preferences are put back only if some were saved,
// which is not so after a failed listen.
WalkApp::~WalkApp()
{
    periphery.reset();
    features.reset();
    windows.reset();
    f.controller.reset();
    delete &appBoards();
    ShellViewFactories::shared() = {};
    if (m_sharedPreferences)
        AppPreferences::setShared(m_sharedPreferences);
}

// Empty when the folder or file can't be read. A file that opens but isn't a JSON object gives
// `{}` instead, which is not empty.
QByteArray WalkApp::fixture(const QString &name) const
{
    const std::optional<QString> folder = FixtureMode::bundledStoreDirectory();
    QFile file(QDir(folder.value_or(QString())).filePath(name));
    if (!folder || !file.open(QIODevice::ReadOnly))
        return {};
    QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
    FixtureMessageSource::shiftTimes(root, m_shiftMs);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

void WalkApp::answer(const QByteArray &frame)
{
    const QJsonObject message = QJsonDocument::fromJson(frame).object();
    if (message.value(QStringLiteral("type")).toString() != QLatin1String("subscribe"))
        return;
    const QString id = message.value(QStringLiteral("id")).toString();
    // As the demo's server answers: the session's chat, and for the working
    // session its board and commands.
    QString chat = FixtureMessageSource::chatFileOf(id);
    // These two sessions have chat files of their own, which replace the one derived from the id.
    if (id == FixtureMessageSource::kMainSessionID)
        chat = FixtureMessageSource::kChatFile;
    else if (id == FixtureMessageSource::kEndedSessionID)
        chat = FixtureMessageSource::kEndedChatFile;
    const QByteArray chatMessage = fixture(chat);
    if (!chatMessage.isEmpty()) {
        send(chatMessage);
    } else {
        // A session without a readable chat file still gets a reply, with no items. `open` returns
        // false for such a session, since it waits for a chat that isn't empty.
        send(wire::encodeJson(ServerToApp { ServerToApp::Chat { id, {}, true } }));
    }
    if (id == FixtureMessageSource::kMainSessionID) {
        // The sample board, with a Markdown file among its changed files (its
        // diff shows as a diff or rendered).
        QJsonObject board = QJsonDocument::fromJson(fixture(FixtureMessageSource::kBoardFile)).object();
        QJsonObject view = board.value(QStringLiteral("board")).toObject();
        QJsonArray files = view.value(QStringLiteral("changedFiles")).toArray();
        // The counts match the lines below: two start with `+`, one with `-`, and the heading is
        // unchanged context.
        files.append(QJsonObject { { QStringLiteral("path"), QStringLiteral("docs/dark-mode.md") },
            { QStringLiteral("added"), 2 }, { QStringLiteral("removed"), 1 },
            { QStringLiteral("diffs"),
                QJsonArray { QJsonArray { QStringLiteral(" # Dark mode"), QStringLiteral("-The page is light."),
                    QStringLiteral("+The page follows the **system** look."),
                    QStringLiteral("+Or the one chosen.") } } } });
        // Qt's JSON getters return copies, so the longer list must be put back into the view, and
        // the view into the board, or the added file would be lost.
        view.insert(QStringLiteral("changedFiles"), files);
        board.insert(QStringLiteral("board"), view);
        send(QJsonDocument(board).toJson(QJsonDocument::Compact));
        send(fixture(FixtureMessageSource::kCommandsFile));
        send(fixture(FixtureMessageSource::kBoardConfigFile));
    }
}

// Selecting makes the app subscribe, and `answer` replies while the wait runs the event loop. A
// session already selected isn't selected again; the wait then just checks what has loaded.
bool WalkApp::open(const QString &id)
{
    if (shell().selectedID() != std::optional<QString>(id))
        store().select(id, shell());
    SessionState &state = store().state(id);
    // Only `kWorking` waits for a board, so it must be the same session as the one `answer` sends
    // a board for.
    return TestSessionServer::waitFor(
        [&] { return state.isLoaded() && !state.chat().isEmpty() && (id != kWorking || state.isBoardLoaded()); });
}

} // namespace halvery::test

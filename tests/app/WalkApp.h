#pragma once

// The app as main() assembles it (views, menus, features, periphery) against
// the loopback test session server, which serves the demo's sample sessions,
// chats, board and routines as a server would: the lists when the socket
// opens, a session's chat, board and commands when the app subscribes to it.
// Every request and frame the app sends reaches that server, where the
// accessible walk reads them.

#include "app/AppFeatures.h"
#include "app/AppPeriphery.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "net/local/ProcessRunner.h"
#include "store/prefs/AppearancePreferences.h"
#include "support/TestSessionServer.h"
#include "ui/shell/ShellFixture.h"

#include <memory>

namespace halvery {
class AppPreferences;
}

namespace halvery::test {

struct WalkAppOptions
{
    // The "Set Up Halvery" window shows at the start, as at a first start.
    bool firstRun = false;
};

class WalkApp
{
public:
    // The demo's sessions the walk uses.
    static inline const QString kWorking = QStringLiteral("4b1f6c9e-2d7a-4e53-9a8b-0c5d1e7f3a21");
    static inline const QString kIdle = QStringLiteral("b3f6d1c4-9e2a-4a85-96d7-0e4b8c2a1f58");
    static inline const QString kServer = QStringLiteral("live");

    using Options = WalkAppOptions;

    explicit WalkApp(Options options = {});
    ~WalkApp();
    WalkApp(const WalkApp &) = delete;
    WalkApp &operator=(const WalkApp &) = delete;

    // Whether the app stands: its window shown, the server's sessions listed.
    [[nodiscard]] bool isReady() const { return m_ready; }
    [[nodiscard]] AppStore &store() const { return f.store(); }
    [[nodiscard]] ShellState &shell() const { return window->shell(); }
    // Selects a session and waits for its chat (and the working session's board).
    bool open(const QString &id);
    // The HTTP requests the process had begun when this app was made.
    [[nodiscard]] qint64 httpBegunAtStart() const { return m_httpBegunAtStart; }
    // Sends a server message (JSON) on the live socket.
    void send(const QByteArray &json) { server.sendText(json); }
    // One fixture file of the demo as the server would send it, its times
    // moved to the app's clock.
    [[nodiscard]] QByteArray fixture(const QString &name) const;

    TestSessionServer server;
    ShellFixture f;
    AppController *controller = nullptr;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<StoredAppearancePreferences> appearance;
    std::unique_ptr<AppFeatures> features;
    MemoryProcessRunner runner;
    std::unique_ptr<AppPeriphery> periphery;
    MainWindow *window = nullptr;

private:
    void answer(const QByteArray &frame);

    std::shared_ptr<AppPreferences> m_sharedPreferences;
    double m_shiftMs = 0;
    qint64 m_httpBegunAtStart = 0;
    bool m_ready = false;
};

} // namespace halvery::test

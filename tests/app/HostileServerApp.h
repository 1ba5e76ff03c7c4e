#pragma once

// The assembled app against the loopback test server, whose every string
// holds direction controls and zero-width characters ("hostile text"): the
// server's name, its sessions (a plain one, one running subagents and
// scripts, one waiting on the user, one whose turn failed, one to archive),
// a session's slash commands, its chat and permission request and its board,
// and the HTTP answers a screen asks for (paired devices, a routine's files
// and runs, a folder's neighbours, listing, defaults, past sessions and
// agents, the chat of a workflow's agent). `expectMarked` walks every window
// on screen: no widget text, placeholder, tooltip, window title, accessible
// text, nor any text painted (each window rendered onto a surface that keeps
// what is drawn as text) may hold one of the characters raw, and each word
// asked for must show, marked.

#include "app/AppFeatures.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/prefs/AppearancePreferences.h"
#include "support/TestNotificationServer.h"
#include "support/TestSessionServer.h"
#include "ui/shell/ShellFixture.h"
#include "wire/chat/ChatItem.h"
#include "wire/coding/WireCoding.h"
#include "wire/session/SessionInfo.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class QAccessibleInterface;
class QWidget;

namespace halvery::test {

// What each server string holds: an override, an isolate and its pop, a
// zero-width space, a word joiner and the Arabic letter mark.
[[nodiscard]] QString hostileText(const char *word);
// How a surface shows its word once marked.
[[nodiscard]] QString hostileShown(const char *word);
// Whether a text holds one of the characters raw. (The pop of an isolate is
// left out: a name the app isolates ends in its own.)
[[nodiscard]] bool holdsHostileRaw(const QString &text);

struct MarkedTextFound
{
    QStringList texts; // every text found, to look for the marked words
    QStringList raw; // where a raw hidden character was found
};
void markedTextTake(MarkedTextFound &found, const QString &where, const QString &text);
// Every text a window shows: its widgets' texts, its accessible tree, what
// it paints.
void markedTextWalk(MarkedTextFound &found, QWidget *window);
// The first accessible node, depth first, whose name ends with `end`.
[[nodiscard]] QAccessibleInterface *markedTextFindNamed(QAccessibleInterface *node, const QString &end, int depth = 0);

[[nodiscard]] QString markedTextJson(const QJsonObject &object);
template <class T> [[nodiscard]] QJsonValue markedTextWire(const T &record)
{
    return QJsonDocument::fromJson(wire::encodeJson(record)).object();
}

// A session with subagent runs, a workflow and background scripts, and the
// chat that runs them.
[[nodiscard]] SessionInfo markedTextRunsSession();
[[nodiscard]] QList<ChatItem> markedTextRunsChat();

class HostileServerApp
{
public:
    HostileServerApp();
    ~HostileServerApp();

    // Starts the server and the app, with one window on the first session;
    // false (the test failed or skipped) when it cannot.
    bool start();

    // Waits until every word shows marked on some screen, or until a raw
    // character turns up; then nothing may be raw, and nothing missing.
    // False once the test failed. Each window is written out as a PNG.
    bool expectMarked(
        const char *phase, const QList<const char *> &words, const std::function<void(MarkedTextFound &)> &more = {});

    [[nodiscard]] AppStore &store() const { return f.store(); }
    void send(const QByteArray &json) { server.sendText(json); }

    TestSessionServer server;
    TestNotificationServer notifications;
    std::unique_ptr<SystemWaitingNotificationCenter> center;
    ShellFixture f;
    AppController *controller = nullptr;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<StoredAppearancePreferences> appearance;
    std::unique_ptr<AppFeatures> features;
    MainWindow *window = nullptr;
    // The session of the first screen, its folder, and New Session's picked folder.
    SessionInfo info;
    QString pickedFolder;

private:
    int m_phases = 0;
    bool m_started = false;
    bool m_registered = false;
};

} // namespace halvery::test

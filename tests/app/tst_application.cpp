// The application end to end: the real controller, hub and windows against
// the loopback test session server (listing, routing, automatic pairing
// with the server on this machine), in demo mode (switching, rendering),
// and the window rules: activation, pending sessions, mouse navigation.

#include "app/AppViews.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "net/DeviceToken.h"
#include "net/local/EmbeddedServer.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "net/local/ServerIdentityProof.h"
#include "platform/WaitingNotificationCenter.h"
#include "store/StoreSamples.h"
#include "store/app/RoutineKey.h"
#include "store/board/BoardActionCommand.h"
#include "store/hub/ServerList.h"
#include "store/newsession/NewSessionKeyboardModel.h"
#include "store/notify/NotificationRouter.h"
#include "store/notify/PushTransport.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "store/subagents/SubagentFoldedSessions.h"
#include "support/TestMain.h"
#include "support/TestNotificationService.h"
#include "support/TestSessionServer.h"
#include "ui/board/list/BoardElement.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/list/BoardListScrollTarget.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/board/pane/BoardPane.h"
#include "ui/board/pane/BoardTopRow.h"
#include "ui/board/pane/BoardTopRowButton.h"
#include "ui/newsession/FolderColumnView.h"
#include "ui/newsession/NewSessionSheet.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/ShellFixture.h"
#include "ui/shell/ShellViewFactories.h"
#include "ui/sidebar/SidebarListView.h"
#include "ui/tools/ExpandAllCommand.h"
#include "wire/coding/WireCoding.h"
#include "wire/messages/ServerToApp.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtGui/QMouseEvent>
#include <QtGui/QNativeGestureEvent>
#include <QtGui/QPointingDevice>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

using namespace halvery;
using namespace halvery::test;

namespace {

// Only the id and the url are set; other fields keep their defaults. The id is the server half of
// a session key, so an entry with id live makes its session s2 reachable as { live, s2 }, and the
// url is what the device token's account is derived from.
ServerEntry entry(const QString &id, const QUrl &url)
{
    ServerEntry e;
    e.id = id;
    e.url = url;
    return e;
}

// Packs the ids, in the order given, into one Sessions message encoded as the wire format has it.
// A call names the server's whole list, not an addition to it: the pane memory test relies on an
// id that is left out counting as unlisted.
QByteArray sessionsMessage(const QStringList &ids)
{
    QList<SessionInfo> list;
    for (const QString &id : ids)
        list.append(sampleInfo(id));
    return wire::encodeJson(ServerToApp { ServerToApp::Sessions { list } });
}

// Takes the top left pixel as the background and samples every second pixel in both directions, so
// one sample stands for about four pixels. More than 200 samples must differ, which a few stray
// pixels do not reach. An empty image runs neither loop and gives false.
bool applicationHasContent(const QImage &image)
{
    const QColor background = image.pixelColor(0, 0);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // The differences of the three channels are added up. Against a background of (255,
            // 255, 255) the colour (230, 235, 240) gives 25 + 20 + 15 = 60 and does not count; one
            // step darker in any channel does. Faint shading and antialiasing noise therefore stay
            // below the threshold.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    return differing > 200;
}

// Sends a press with no release. sendEvent delivers before it returns, so a caller can check the
// selection or the focus rings on its next line without waiting. The widget must be large enough
// to contain the point (5, 5).
void press(QWidget *widget, Qt::MouseButton button)
{
    QMouseEvent event(
        QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// A remote-notification service that is there, as another desktop's would be.
class AvailablePushTransport final : public PushTransport
{
public:
    // Authorized from the start, so the controller meets a working push service without ask()
    // having run first.
    [[nodiscard]] Status status() const override { return Status::authorized; }
    QCoro::Task<bool> ask() override { co_return true; }
    void registerForRemote() override { }
};

// A Qt message handler is a plain function pointer and cannot carry captured state, so the log and
// the handler to forward to live at file level. The log outlasts a data row, and the test clears
// it before each one.
QStringList g_pushKeyLog;
QtMessageHandler g_previousHandler = nullptr;

// Keeps the texts that start with "Push key" and forwards every message, kept or not. The
// forwarding matters: the test library's own handler sits behind this one, and
// QTest::ignoreMessage is only satisfied by messages that reach it.
void recordPushKeyLog(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("Push key")))
        g_pushKeyLog.append(text);
    g_previousHandler(type, context, text);
}

} // namespace

// Each test builds its own ShellFixture and, where it needs windows, an AppWindows after it, so
// that the windows are destroyed before the controller and the stores they show. What is static,
// such as the demo flag, the view factories and the app's pane memory, is shared by all tests in
// the process and carries over unless a test or cleanup() resets it.
class ApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also when a failed check has
    // returned early. The demo flag is static, so a test that ends with demo mode on would
    // otherwise hand it to the next one.
    void cleanup() { DemoMode::setActive(false); }

    void listsAndRoutesTheServersSessions()
    {
        // Declared before the fixture, so the server is still there while the controller and its
        // connection are torn down.
        TestSessionServer server;
        QVERIFY(server.listen());
        server.setToken(QByteArrayLiteral("device-token"));
        ShellFixture f;
        ServerList::save({ entry(QStringLiteral("live"), server.baseUrl()) }, f.defaults);
        // The token has to be in the store before the controller is built, because the hub
        // connects from there on with what it finds. The account is derived from the server's base
        // URL, which holds the port that listen() obtained, so listen() comes first as well.
        QCoro::waitFor(KeychainTokenStore(f.secrets).write(
            QStringLiteral("device-token"), DeviceToken::account(server.baseUrl())));
        AppController &controller = f.build(false);
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->minimumSize(), QSize(560, 480));
        QCOMPARE(window->windowTitle(), QStringLiteral("Halvery"));
        QCOMPARE(controller.windows().current(), &window->shell());
        QCOMPARE(window->shell().defaultServerID(), std::optional<QString>("live"));

        // The hub connects and the store lists what the server sends.
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        // Sent only after the socket count has reached 1: a message goes to the sockets open at
        // that moment, and without one nobody would receive the list.
        server.sendText(sessionsMessage({ "s1", "s2" }));
        AppStore &store = f.store();
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs().size() == 2; }));
        QCOMPARE(window->rootView()->detail()->shows(), SessionDetail::Shows::placeholder);

        // A request to show a session reaches the current window.
        QCOMPARE(
            controller.windows().route(SessionKey { "live", "s2" }, store), WindowRegistry::ShowRoute::currentWindow);
        // Routing to a current window selects the session in the same call, so the selection, the
        // detail and the title are checked with no wait. Without any window the same call answers
        // nextWindow instead, as the pending session test shows.
        QCOMPARE(window->shell().selectedKey(), std::optional<SessionKey>(SessionKey { "live", "s2" }));
        QCOMPARE(window->sessionKey(), window->shell().selectedKey());
        QVERIFY(window->rootView()->detail()->sessionScreen());
        QCOMPARE(window->windowTitle(), QStringLiteral("Session s2"));
        // A title that would read otherwise shows its marks in the window's
        // title, and a right-to-left one is kept from the product's name beside it.
        const QList<std::pair<QString, QString>> titles {
            { QStringLiteral("slow \u202Eexe.tnemyap"), QStringLiteral("slow \u27E8U+202E\u27E9exe.tnemyap") },
            { QStringLiteral("a \u2067b\u2069"), QStringLiteral("a \u27E8U+2067\u27E9b\u27E8U+2069\u27E9") },
            { QStringLiteral("ma\u2060in"), QStringLiteral("ma\u27E8U+2060\u27E9in") },
            { QStringLiteral("Ba\u200Bsh"), QStringLiteral("Ba\u27E8U+200B\u27E9sh") },
            { QStringLiteral("\u05E9\u05DC\u05D5\u05DD"), QStringLiteral("\u200E\u05E9\u05DC\u05D5\u05DD\u200E") },
        };
        // Each round sends the whole list again with only the selected session's title changed. An
        // invisible or direction-changing character is replaced by its code in angle brackets, so
        // ma, U+2060, in becomes ma⟨U+2060⟩in, while plain Hebrew text is kept and enclosed in a
        // U+200E on both sides.
        for (const auto &[title, shown] : titles) {
            QList<SessionInfo> list { sampleInfo(QStringLiteral("s1")), sampleInfo(QStringLiteral("s2")) };
            list[1].title = title;
            server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Sessions { list } }));
            // The expected titles all differ, so the wait cannot be satisfied by the title left
            // from the round before.
            QVERIFY2(TestSessionServer::waitFor([&] { return window->windowTitle() == shown; }),
                qPrintable(window->windowTitle()));
        }
        // A long title is cut to the window title's cap after marking (a page
        // of zero-width spaces gave a title of 24,000 characters), between two
        // character clusters: an accent or an emoji family stays with its letter.
        const QString letters(MainWindow::kTitleLimit - 3, u'a');
        // With L for the limit, the accent row has L - 3 letters, then a, e and its accent. The
        // ellipsis takes one unit and leaves L - 1, which would end between e and the accent, so
        // the cut goes back to before the e: L - 2 units and the ellipsis. The emoji family has 8
        // units; its first figure alone would fit into the two left, but the family is one cluster
        // and is dropped whole.
        const QList<std::tuple<QString, QString, QString>> long_ {
            { QStringLiteral("a\u200B").repeated(1500), QStringLiteral("a\u27E8U+200B"),
                QStringLiteral("zero-width spaces between letters") },
            { letters + QStringLiteral("ae\u0301e\u0301"), letters + QStringLiteral("a\u2026"),
                QStringLiteral("an accent at the cap") },
            { letters + QStringLiteral("\U0001F469\u200D\U0001F469\u200D\U0001F467"),
                letters + QStringLiteral("\u2026"), QStringLiteral("an emoji family at the cap") },
        };
        for (const auto &[title, shown, what] : long_) {
            QList<SessionInfo> list { sampleInfo(QStringLiteral("s1")), sampleInfo(QStringLiteral("s2")) };
            list[1].title = title;
            server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Sessions { list } }));
            // Tells two kinds of expectation apart. An expected text that ends in the ellipsis
            // must match exactly; one that does not is only the required beginning, as in the
            // zero-width row, whose 1500 pairs grow to 9 units each, 13,500 in all. Both kinds
            // must end in the ellipsis and keep within the limit.
            const auto cut = [&, shown = shown] {
                const QString t = window->windowTitle();
                return t.size() <= MainWindow::kTitleLimit && t.endsWith(QChar(0x2026))
                    && (t == shown || (!shown.endsWith(QChar(0x2026)) && t.startsWith(shown)));
            };
            QVERIFY2(TestSessionServer::waitFor(cut),
                qPrintable(what + QStringLiteral(": ") + QString::number(window->windowTitle().size())));
        }
        // Its live updates are asked for.
        QVERIFY(TestSessionServer::waitFor([&] {
            // frames() holds what the server has received so far, and other messages may come
            // before or after the subscription. The search therefore runs over all of them on each
            // try instead of expecting a position.
            for (const QByteArray &frame : server.frames()) {
                if (frame.contains("\"subscribe\"") && frame.contains("\"s2\""))
                    return true;
            }
            return false;
        }));
        // A link to a session opens it too, by the agent's id as well.
        QVERIFY(controller.openLink(QUrl(QStringLiteral("HALVERY://session/agent-s1"))));
        // The link names agent-s1 and the selection ends up as s1, so the link's id was matched
        // against the agent's id and turned into the session's own. The scheme in capitals is
        // accepted too.
        QCOMPARE(window->shell().selectedID(), std::optional<QString>("s1"));
        QVERIFY(!controller.openLink(QUrl(QStringLiteral("halvery://board/s1"))));

        // A routine shown in the window names it as the routine's screen
        // titles itself, and follows a new name; back to no routine, to the product.
        RoutineInfo routine;
        routine.id = QStringLiteral("r1");
        // The emphasis marks are part of the name as sent but not of the title: **Nightly**
        // dependency check is expected as Nightly dependency check.
        routine.name = QStringLiteral("**Nightly** dependency check");
        routine.folder = QStringLiteral("/home/u/app");
        routine.path = QStringLiteral("/home/u/app/.routines/nightly.md");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Routines { { routine } } }));
        // The routine must be in the store before it is selected, because the title is read right
        // after the selection and comes from the stored name.
        QVERIFY(TestSessionServer::waitFor([&] { return store.routines().size() == 1; }));
        window->shell().selectRoutine(RoutineKey { QStringLiteral("live"), QStringLiteral("r1") });
        QCOMPARE(window->rootView()->detail()->shows(), SessionDetail::Shows::routine);
        QCOMPARE(window->windowTitle(), QStringLiteral("Nightly dependency check"));
        // The id stays r1, so this is the routine already shown under a new name, and the title
        // has to change without a new selection. The U+2060 in it shows that routine names get the
        // same marking as session titles.
        routine.name = QStringLiteral("Weekly ma\u2060in check");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Routines { { routine } } }));
        QVERIFY2(TestSessionServer::waitFor(
                     [&] { return window->windowTitle() == QStringLiteral("Weekly ma\u27E8U+2060\u27E9in check"); }),
            qPrintable(window->windowTitle()));
        window->shell().selectRoutine(std::nullopt);
        QCOMPARE(window->windowTitle(), QStringLiteral("Halvery"));
    }

    // One click on a session whose board is new and which waits: the board
    // and the wait it shows are each marked seen in a message of their own,
    // each with its one mark.
    void aClickSendsEachSeenMarkInAMessage()
    {
        TestSessionServer server;
        QVERIFY(server.listen());
        server.setToken(QByteArrayLiteral("device-token"));
        ShellFixture f;
        ServerList::save({ entry(QStringLiteral("live"), server.baseUrl()) }, f.defaults);
        QCoro::waitFor(KeychainTokenStore(f.secrets).write(
            QStringLiteral("device-token"), DeviceToken::account(server.baseUrl())));
        // The views the app mounts, as main() registers them; gone again after.
        registerAppViews(ShellViewFactories::shared());
        // The factories are shared by the whole process. The guard clears them on an early return
        // too, and as it is declared before the windows it runs after they are gone, so no open
        // window loses its factories.
        const auto unregister = qScopeGuard([] { ShellViewFactories::shared() = {}; });
        AppController &controller = f.build(false);
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        window->resize(1180, 760);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));
        SessionInfo waiting = sampleInfo("s1");
        // The two times differ by far more than the tolerance of a double comparison, so the check
        // at the end would notice a mark that carried the wait's time in place of the board's.
        waiting.waitingSince = 1'765'600'000'000.0;
        waiting.boardUpdatedAt = 1'766'000'100'000.0;
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Sessions { { waiting, sampleInfo("s2") } } }));
        AppStore &store = f.store();
        QVERIFY(TestSessionServer::waitFor([&] { return store.sessionIDs().size() == 2; }));
        // Reads all frames anew on each call, so the result only grows during the test. A frame
        // that is not a JSON object parses to an empty one, has no type and is passed over.
        const auto seen = [&] {
            QList<QJsonObject> out;
            for (const QByteArray &frame : server.frames()) {
                const QJsonObject message = QJsonDocument::fromJson(frame).object();
                if (message.value("type").toString() == QStringLiteral("session.seen"))
                    out << message;
            }
            return out;
        };
        // Receiving the list marks nothing as seen; the marks found later therefore come from the
        // click.
        QVERIFY(seen().isEmpty());

        auto *list = window->findChild<SidebarListView *>();
        QVERIFY(list);
        // The sidebar need not have a row for s1 as soon as the store does. Each try rebuilds the
        // list at once, and an empty rectangle means that the row is not laid out yet; clicking
        // before that would hit nothing.
        QVERIFY(TestSessionServer::waitFor([&] {
            list->rebuildNow();
            return !list->rowRect(QStringLiteral("s1")).isEmpty();
        }));
        const QRect row = list->rowRect(QStringLiteral("s1"));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 40, row.center().y()));
        QCOMPARE(window->shell().selectedID(), std::optional<QString>("s1"));
        QVERIFY(TestSessionServer::waitFor([&] { return seen().size() == 2; }));
        // Everything sent before a later message has arrived once it has.
        store.setModel(QStringLiteral("s1"), QStringLiteral("m"));
        QVERIFY(TestSessionServer::waitFor([&] {
            return std::any_of(server.frames().cbegin(), server.frames().cend(),
                [](const QByteArray &frame) { return frame.contains("\"session.set\""); });
        }));
        // Read again after the later message has arrived. The wait above ended at two marks and
        // could not tell whether a third was on its way; by now it would be in the list and the
        // count would be 3.
        const QList<QJsonObject> marks = seen();
        QCOMPARE(marks.size(), 2);
        QSet<QString> keys;
        for (const QJsonObject &mark : marks) {
            QCOMPARE(mark.value("id").toString(), QStringLiteral("s1"));
            const bool board = mark.contains("boardUpdatedAt");
            const bool wait = mark.contains("waitingSince");
            // Exactly one of the two times may be present: a message with both fails, and so does
            // one with neither.
            QVERIFY(board != wait);
            keys << (board ? QStringLiteral("board") : QStringLiteral("wait"));
        }
        // Two marks of the same kind would pass the checks in the loop but leave a set with one
        // element.
        QCOMPARE(keys, (QSet<QString> { QStringLiteral("board"), QStringLiteral("wait") }));
        // The order in which the two marks are sent is not part of what is tested, so the board's
        // mark is looked up before its time is compared.
        QCOMPARE(marks.first().contains("boardUpdatedAt") ? marks.first().value("boardUpdatedAt").toDouble()
                                                          : marks.last().value("boardUpdatedAt").toDouble(),
            *waiting.boardUpdatedAt);
    }

    void paneMemoryKeepsEveryServersChoices()
    {
        // The pane memory is app-wide and keyed by session id: one server's
        // list must not erase the choices made in another server's sessions.
        TestSessionServer first;
        TestSessionServer second;
        QVERIFY(first.listen() && second.listen());
        ShellFixture f;
        ServerList::save(
            { entry(QStringLiteral("a"), first.baseUrl()), entry(QStringLiteral("b"), second.baseUrl()) }, f.defaults);
        // The two servers listen on different ports, so their accounts differ and each needs a
        // token of its own before the controller is built.
        for (TestSessionServer *server : { &first, &second }) {
            server->setToken(QByteArrayLiteral("device-token"));
            QCoro::waitFor(KeychainTokenStore(f.secrets).write(
                QStringLiteral("device-token"), DeviceToken::account(server->baseUrl())));
        }
        // This memory belongs to the process, not to the fixture. The choices go in before the
        // controller exists, as if left by an earlier run; the id gone is in neither server's list
        // and is the one that must disappear.
        PaneModeMemory &memory = PaneModeMemory::forApp();
        const PaneChoice chat { PaneMode::chat, false };
        for (const char *id : { "a-1", "b-1", "gone" })
            memory.choose(chat, QString::fromLatin1(id));
        AppController &controller = f.build(false);
        // The folds belong to the controller, unlike the pane memory, so they can be filled only
        // once it is built. That is still early enough, as no server has sent a list yet.
        SubagentFoldedSessions &folds = controller.subagentFolds();
        for (const char *id : { "a-1", "b-1", "gone" })
            folds.setFolded(QString::fromLatin1(id), true);
        // The connections follow the order of the saved server list, so position 0 is server a and
        // position 1 is server b.
        AppStore &storeA = controller.hub().connections().at(0)->store();
        AppStore &storeB = controller.hub().connections().at(1)->store();
        QVERIFY(
            TestSessionServer::waitFor([&] { return first.openSocketCount() == 1 && second.openSocketCount() == 1; }));

        // Only the first server has listed: nothing goes yet.
        first.sendText(sessionsMessage({ "a-1" }));
        QVERIFY(TestSessionServer::waitFor([&] { return storeA.serverListApplied(); }));
        // At this point b-1 and gone look alike: neither is in the one list received. Both must
        // stay, since the second server could still name either of them.
        QVERIFY(memory.choices().contains("b-1") && memory.choices().contains("gone"));
        QVERIFY(folds.contains("b-1") && folds.contains("gone"));

        // Both have: what neither lists goes, both servers' choices stay. (The
        // prune runs after the list is applied, in a later turn of the loop.)
        second.sendText(sessionsMessage({ "b-1" }));
        QVERIFY(TestSessionServer::waitFor([&] { return storeB.serverListApplied(); }));
        QVERIFY(TestSessionServer::waitFor([&] { return !memory.choices().contains("gone"); }));
        // The wait above has seen gone removed, so the prune has run. Had it also dropped a choice
        // of one of the servers, the value read here would be missing.
        QCOMPARE(memory.choices().value("a-1"), chat);
        QCOMPARE(memory.choices().value("b-1"), chat);
        // The folded strips follow the same union.
        QCOMPARE(folds.ids(), (QSet<QString> { QStringLiteral("a-1"), QStringLiteral("b-1") }));
    }

    void controllerAnswers()
    {
        ShellFixture f;
        // Servers nobody answers; the first is on this machine but not on
        // the session server's port, so it is never paired automatically.
        ServerList::save({ entry(QStringLiteral("first"), QUrl(QStringLiteral("http://127.0.0.1:9"))),
                             entry(QStringLiteral("second"), QUrl(QStringLiteral("http://localhost:13220"))) },
            f.defaults);
        QList<AppStore *> checklists;
        AppController::Services services = f.services(false);
        // Records which store the checklist is asked for instead of showing anything, so that both
        // the number of calls and the server can be compared. It is set before the services are
        // handed to the controller.
        services.showFirstRun = [&checklists](AppStore &store) { checklists.append(&store); };
        f.controller = std::make_unique<AppController>(services);
        AppController &controller = *f.controller;
        QCoro::waitFor(controller.build());
        AppStore *first = &controller.hub().connections().at(0)->store();
        AppStore *second = &controller.hub().connections().at(1)->store();

        // The checklist comes once, with the first server's store; nothing
        // pairs: the first entry is not the local session server, the second
        // is not first.
        controller.startConnection();
        controller.startConnection();
        // One entry after two starts: the second start must not show the checklist again.
        QCOMPARE(checklists, QList<AppStore *> { first });
        QCOMPARE(controller.pairingRuns(), 0);

        // The store a window works with.
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        // With no window the first server's store is used. A window that has a session selected
        // gets that session's server, and a server id that is not in the list, such as removed,
        // falls back to the first again.
        QCOMPARE(controller.selectedStore(nullptr), first);
        shell.select(QStringLiteral("x"), QStringLiteral("second"));
        QCOMPARE(controller.selectedStore(&shell), second);
        shell.select(QStringLiteral("x"), QStringLiteral("removed"));
        QCOMPARE(controller.selectedStore(&shell), first);

        // A session is on screen for notifications only while the app is active.
        shell.select(QStringLiteral("s1"), QStringLiteral("first"));
        controller.windows().add(&shell);
        NotificationRouter &router = controller.router();
        const SessionKey shown { QStringLiteral("first"), QStringLiteral("s1") };
        QVERIFY(router.isSessionOnScreen(shown));
        QVERIFY(!router.isSessionOnScreen(SessionKey { QStringLiteral("first"), QStringLiteral("s2") }));
        // Only the app's state changes here; the window and its selection stay as they were, so
        // the changed answer comes from the app no longer being active.
        f.appActive = false;
        QVERIFY(!router.isSessionOnScreen(shown));
        // The shell is a local object that the registry knows by address, so it is taken out
        // before it goes out of scope. Here it also leaves no window open, which the routine
        // request below needs.
        controller.windows().remove(&shell);

        // A routine waits up to 2 s for a window to become current.
        const RoutineKey routine { QStringLiteral("first"), QStringLiteral("r1") };
        controller.showRoutine(routine);
        // The fixture's clock moves only when told to, so no real time passes. The window becomes
        // current at 1500 ms, within the 2000 ms, and the further 100 ms give the waiting request
        // its turn to notice: it is served at 1600 ms at the latest.
        f.clock.advance(1500);
        controller.windows().add(&shell);
        controller.windows().setCurrent(&shell);
        f.clock.advance(100);
        QCOMPARE(shell.shownRoutine(), std::optional<RoutineKey>(routine));
        ShellState late(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        controller.windows().remove(&shell);
        controller.showRoutine(routine);
        // 2100 ms is past the limit, so the request has been given up before the window named late
        // appears. The extra 1000 ms afterwards would bring out a request that was still waiting.
        f.clock.advance(2100);
        controller.windows().add(&late);
        controller.windows().setCurrent(&late);
        f.clock.advance(1000);
        QVERIFY(!late.shownRoutine());
        controller.windows().remove(&late);
    }

    // Push keys open what the desktop's push service delivers: without such
    // a service nothing asks the keyring for them, so a keyring that cannot
    // be reached (no session bus) logs no push key failure at start.
    void pushKeysAreAskedForOnlyWithAPushService_data()
    {
        QTest::addColumn<bool>("service");
        QTest::newRow("no push service") << false;
        QTest::newRow("a push service") << true;
    }
    void pushKeysAreAskedForOnlyWithAPushService()
    {
        QFETCH(bool, service);
        ShellFixture f;
        // Makes the keyring's reads fail with code 5, the number that ends the logged text. A read
        // that should not happen thus leaves a trace in the log.
        f.secrets.failReads = 5;
        AvailablePushTransport transport;
        AppController::Services services = f.services(false);
        if (service) {
            services.pushTransport = &transport;
            // The message must be announced before it is logged. Qt Test also fails the test if an
            // announced message never comes, so it is announced only in the row where it is
            // expected.
            QTest::ignoreMessage(QtCriticalMsg, "Push key list failed: 5");
        }
        g_pushKeyLog.clear();
        // Installed before the controller is created, so that whatever construction and build()
        // log is caught. The guard after it puts the former handler back on every way out.
        g_previousHandler = qInstallMessageHandler(recordPushKeyLog);
        const auto restore = qScopeGuard([] { qInstallMessageHandler(g_previousHandler); });
        f.controller = std::make_unique<AppController>(services);
        QCoro::waitFor(f.controller->build());
        // Lets work that the build left for the event loop run before the log is judged; without
        // it, a late read of the keys could be missed.
        QCoreApplication::processEvents();
        // Compares the presence of the message with the row's flag, so one line demands it with a
        // service and forbids it without. The row without a service is then held to more: no text
        // starting with "Push key" at all.
        QCOMPARE(g_pushKeyLog.contains(QStringLiteral("Push key list failed: 5")), service);
        if (!service)
            QCOMPARE(g_pushKeyLog, QStringList());
    }

    void aDueWaitIsADesktopNotificationWhoseClickOpensAWindow()
    {
        TestDBusDaemon bus;
        QString why;
        // A machine that cannot start a bus daemon skips the test rather than failing it, as that
        // says nothing about the app.
        if (!bus.start(&why))
            QSKIP(qPrintable(QStringLiteral("no test bus: ") + why));
        TestNotificationService service(bus.connect(QStringLiteral("service")));
        QVERIFY(service.registerOnBus());
        TestSessionServer server;
        QVERIFY(server.listen());
        server.setToken(QByteArrayLiteral("device-token"));
        // Declared ahead of the fixture but filled after it. It needs the fixture's clock to be
        // created, while the controller inside the fixture uses it through centerOverride and so
        // has to be destroyed first.
        std::unique_ptr<SystemWaitingNotificationCenter> center;
        ShellFixture f;
        center = std::make_unique<SystemWaitingNotificationCenter>(bus.connect(QStringLiteral("app")), f.clock);
        f.centerOverride = center.get();
        ServerList::save({ entry(QStringLiteral("live"), server.baseUrl()) }, f.defaults);
        QCoro::waitFor(KeychainTokenStore(f.secrets).write(
            QStringLiteral("device-token"), DeviceToken::account(server.baseUrl())));
        AppController &controller = f.build(false);
        AppWindows windows(controller, f.splits);
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() == 1; }));

        SessionInfo waiting = sampleInfo(QStringLiteral("s1"));
        waiting.attention = SessionAttention::permission;
        // The due message below carries the same id and the same 1500, so it speaks of the very
        // wait that the list has already announced.
        waiting.waitingSince = 1500;
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::Sessions { { waiting } } }));
        QVERIFY(TestSessionServer::waitFor([&] { return f.store().sessions().size() == 1; }));
        // The badge shows that the app has taken the wait into account; the due message is sent
        // only after that.
        QVERIFY(TestSessionServer::waitFor([&] { return f.badge->count == 1; }));
        WaitingDue due;
        due.id = QStringLiteral("s1");
        due.waitingSince = 1500;
        due.title = QStringLiteral("Session s1 is waiting");
        due.body = QStringLiteral("Allow Bash?");
        server.sendText(wire::encodeJson(ServerToApp { ServerToApp::WaitingDue { due } }));
        QVERIFY(TestSessionServer::waitFor([&] { return service.notifies.size() == 1; }));
        QCOMPARE(service.notifies[0].appName, QStringLiteral("Halvery"));
        QCOMPARE(service.notifies[0].summary, QStringLiteral("Session s1 is waiting"));
        QCOMPARE(service.notifies[0].body, QStringLiteral("Allow Bash?"));
        // Still no window after the notification has appeared, so the window found after the click
        // was opened by the click.
        QVERIFY(windows.windows().isEmpty());

        // The click opens a main window showing the session; once it is on
        // screen the notification is withdrawn.
        service.invoke(service.notifies[0].id, QStringLiteral("default"));
        QVERIFY(TestSessionServer::waitFor([&] { return windows.windows().size() == 1; }));
        QCOMPARE(
            windows.windows().first()->shell().selectedKey(), std::optional<SessionKey>(SessionKey { "live", "s1" }));
        // The whole list is compared: one close call, for the id that was shown. Closing another
        // notification would not satisfy it.
        QVERIFY(
            TestSessionServer::waitFor([&] { return service.closeCalls == QList<uint> { service.notifies[0].id }; }));
    }

    void demoSessionsAreNeverOnScreenForNotifications()
    {
        ShellFixture f;
        AppController &controller = f.build(true);
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        const QString id = f.store().sessions().first().id;
        shell.select(id, f.store().entryID());
        controller.windows().add(&shell);
        // The set-up matches the one in controllerAnswers, where a selected session in a
        // registered window counts as on screen. The different answer here comes from demo mode.
        QVERIFY(!controller.router().isSessionOnScreen(SessionKey { f.store().entryID(), id }));
        controller.windows().remove(&shell);
    }

    void pairsWithTheServerOnThisMachine()
    {
        TestSessionServer server;
        // The server on this machine is recognised by its fixed port, so any free port will not
        // do. If another program holds this one, the test is skipped.
        if (!server.listen(EmbeddedServer::kPort))
            QSKIP("port 13220 is in use on this machine");
        const QString localToken = QStringLiteral("local-token");
        const QString tokenPath = EmbeddedServer::localTokenPath();
        QVERIFY(QDir().mkpath(QFileInfo(tokenPath).absolutePath()));
        QFile file(tokenPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(localToken.toUtf8());
        // Closing writes out what is buffered, so the app reads the complete token when pairing
        // starts.
        file.close();
        QStringList order;
        server.setHandler([&](const TestSessionServer::Request &request) -> std::optional<TestSessionServer::Reply> {
            const std::optional<QByteArray> auth = request.header("Authorization");
            if (request.path == "/api/identity-proof") {
                // Notes whether the proof request came with an Authorization header. The request
                // has to come without one, since at that point the server has not shown who it is.
                order << (auth ? QStringLiteral("proof with a token") : QStringLiteral("proof"));
                // The proof is the HMAC-SHA256 of the nonce with the local token as the key, in
                // hex. A server can compute it only if it knows the token, and the token itself
                // crosses the connection in neither direction.
                const QString nonce = QJsonDocument::fromJson(request.body).object().value("nonce").toString();
                const QByteArray proof
                    = QMessageAuthenticationCode::hash(nonce.toUtf8(), localToken.toUtf8(), QCryptographicHash::Sha256);
                return TestSessionServer::Reply::json(QJsonObject { { "proof", QString::fromLatin1(proof.toHex()) } });
            }
            if (request.path == "/api/pairing-code") {
                order << QStringLiteral("code");
                // The header is optional, and a missing one is unequal to any text. A request
                // without it gets the 401 just like one with the wrong token.
                if (auth != "Bearer " + localToken.toUtf8())
                    return TestSessionServer::Reply::error(401, QStringLiteral("unauthorized"));
                return TestSessionServer::Reply::json(QJsonObject { { "code", "123456" }, { "expiresAt", 1.9e12 } });
            }
            if (request.path == "/api/pair") {
                order << QStringLiteral("pair");
                return TestSessionServer::Reply::json(QJsonObject { { "token", "granted" }, { "deviceId", "d1" } });
            }
            return std::nullopt;
        });

        ShellFixture f;
        const QUrl url(QStringLiteral("http://127.0.0.1:13220"));
        ServerList::save({ entry(QStringLiteral("local"), url) }, f.defaults);
        // The real identity check takes the place of the fixture's, so that the proof is asked for
        // over HTTP and the handler above sees it.
        EmbeddedServerIdentity identity(url);
        AppController::Services services = f.services(false);
        services.identity = &identity;
        f.controller = std::make_unique<AppController>(services);
        QCoro::waitFor(f.controller->build());
        AppWindows windows(*f.controller, f.splits);
        QVERIFY(QTest::qWaitForWindowExposed(windows.openWindow(std::nullopt)));

        // Paired silently: the granted token is stored for the server.
        QVERIFY(TestSessionServer::waitFor([&] {
            return QCoro::waitFor(KeychainTokenStore(f.secrets).read(DeviceToken::account(url)))
                == std::optional<QString>("granted");
        }));
        // The local token went out only after the server proved it holds it.
        QVERIFY(order.indexOf("proof") >= 0 && order.indexOf("proof") < order.indexOf("code"));
        // For the sequence proof, code, pair the positions are 0, 1 and 2. A missing entry gives
        // -1, so a pairing that never asked for pair fails here as well: 1 < -1 is false.
        QVERIFY(order.indexOf("code") < order.indexOf("pair"));
        QVERIFY(!order.contains("proof with a token"));
        QCOMPARE(f.controller->pairingRuns(), 1);
        QVERIFY(TestSessionServer::waitFor([&] { return server.openSocketCount() >= 1; }));
        server.sendText(sessionsMessage({ "local-1" }));
        QVERIFY(TestSessionServer::waitFor([&] { return f.store().sessionIDs() == QStringList { "local-1" }; }));

        // A second window runs the start-up again: paired now, nothing asked.
        const qsizetype asked = order.size();
        windows.openWindow(std::nullopt);
        // Nothing is expected to happen, so there is no condition to wait for. The fixed pause
        // gives a mistaken second pairing time to reach the handler and lengthen the list.
        QTest::qWait(100);
        QCOMPARE(order.size(), asked);
        QFile::remove(tokenPath);
    }

    void demoModeRendersTheWindow_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void demoModeRendersTheWindow()
    {
        QFETCH(bool, dark);
        ShellFixture f(dark);
        f.look->applyToApplication();
        // The views the app mounts, as main() registers them.
        registerAppViews(ShellViewFactories::shared());
        AppController &controller = f.build(true);
        QVERIFY(controller.isDemo());
        QVERIFY(controller.hub().connections().first()->isDemo());
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        window->resize(1180, 760);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The pictures go to the folder named by the environment variable, or to one under the
        // temporary directory, so they can be looked at after the run.
        const QString folder = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output")
            + QStringLiteral("/app");
        QVERIFY(QDir().mkpath(folder));
        const QString look = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // The check macros return from the enclosing function, which is this lambda. A failed
        // picture is recorded as a failure, but the test goes on to the states after it.
        const auto render = [&](const QString &state) {
            const QImage image = window->grab().toImage();
            // The grabbed image is measured in device pixels. On a screen with a ratio of 2 it is
            // 2360 by 1520, and the division brings it back to the 1180 by 760 the window was
            // given.
            QCOMPARE(image.size() / image.devicePixelRatio(), QSize(1180, 760));
            QVERIFY2(applicationHasContent(image), qPrintable(state + QStringLiteral(" renders empty")));
            QVERIFY(image.save(folder + QStringLiteral("/main-window-%1-%2.png").arg(state, look)));
        };
        // Nothing selected yet: the placeholder.
        QCOMPARE(window->rootView()->detail()->shows(), SessionDetail::Shows::placeholder);
        render(QStringLiteral("placeholder"));
        const QString id = f.store().sessions().first().id;
        f.store().select(id, window->shell());
        QVERIFY(window->rootView()->detail()->sessionScreen());
        // The sample session's chat arrives through the demo source.
        QVERIFY(QTest::qWaitFor([&] { return f.store().state(id).isLoaded(); }, halvery::test::kEventuallyMs));
        // The chat being loaded does not mean that it is laid out and painted. The short pause
        // lets the event loop do that before the picture is taken.
        QTest::qWait(50);
        render(QStringLiteral("session"));
        // Every run of tool calls open, each call with its own header.
        ExpandAll::perform(ExpandAllCommand::toolRuns, &f.store().state(id), std::nullopt);
        QTest::qWait(50);
        render(QStringLiteral("session-runs-open"));
        ExpandAll::perform(ExpandAllCommand::toolRuns, &f.store().state(id), std::nullopt);
        // The narrowest window the app allows, with the sidebar shown.
        window->resize(window->minimumSize().expandedTo(QSize(560, 480)));
        QTest::qWait(50);
        {
            // Grabbed here and not through render(), which insists on 1180 by 760. The block
            // limits the two images to this step.
            const QImage image = window->grab().toImage();
            QVERIFY(applicationHasContent(image));
            QVERIFY(image.save(folder + QStringLiteral("/main-window-narrow-%1.png").arg(look)));
            // The user shows the sidebar again at that width.
            window->rootView()->sidebarToggle()->click();
            // A longer pause than for the other pictures, so that the sidebar has come to rest
            // before the grab. The second click at the end of the block toggles it once more,
            // before the window is widened again.
            QTest::qWait(400);
            const QImage withSidebar = window->grab().toImage();
            QVERIFY(applicationHasContent(withSidebar));
            QVERIFY(withSidebar.save(folder + QStringLiteral("/main-window-narrow-sidebar-%1.png").arg(look)));
            window->rootView()->sidebarToggle()->click();
        }
        window->resize(1180, 760);
        QTest::qWait(50);
        // The session's board list is mounted in the board pane and shows the demo board.
        auto *board = window->findChild<BoardTableList *>(QStringLiteral("board.scroll"));
        QVERIFY(board);
        // This wait also ends while the session has no board at all. The later wait for the pane's
        // content requires the board, so the two together rule that case out.
        QVERIFY(QTest::qWaitFor(
            [&] { return !f.store().state(id).board() || !board->entries().isEmpty(); }, halvery::test::kEventuallyMs));
        // Above the list, the board's top row with its history steps, commands and gear.
        auto *pane = window->findChild<BoardPane *>(QStringLiteral("board.view"));
        QVERIFY(pane);
        QVERIFY(pane->topRow()->isVisibleTo(pane));
        QVERIFY(pane->topRow()->settingsButton()->isVisibleTo(pane));
        QVERIFY(QTest::qWaitFor([&] { return f.store().state(id).board() && pane->body() == BoardPane::Body::content; },
            halvery::test::kEventuallyMs));
        // The app registers the element views the board's rows draw blocks with.
        for (const BoardListEntry &entry : board->entries()) {
            // The first block found is enough to show that a view is registered for blocks; the
            // loop stops there. A board without any block would pass without checking one.
            if (entry.as<BoardListBlock>()) {
                QVERIFY(BoardElements::make(entry, BoardCellEnvironment {}, {}));
                break;
            }
        }
        // And the side cards: the tidy result, the top threads and the extras strip.
        for (const BoardListEntry &card : { BoardListEntry { BoardListTidy {} }, BoardListEntry { BoardListThreads {} },
                 BoardListEntry { BoardListExtrasStrip {} } })
            QVERIFY(BoardElements::make(card, BoardCellEnvironment {}, {}));
        // The tl;dr command asks the demo for a tl;dr: its card heads the list, drawn by the tl;dr strip.
        QVERIFY(BoardActionCommands::perform(BoardActionCommand::tldr, f.store(), id));
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The entries are read afresh on each try, because the list changes when the tl;dr
                // arrives. The cell is a further step: it can still be null, or have no element,
                // when the entry is already there, and that counts as not yet.
                if (board->entries().isEmpty() || !board->entries().first().as<BoardListTldr>())
                    return false;
                const BoardListCellContent *cell = board->cell(board->entries().first().id());
                return cell && cell->element() && cell->element()->shownTexts().contains(QStringLiteral("tl;dr"));
            },
            halvery::test::kEventuallyMs));
        // The thread anchored in the demo's second block shows as a card there, with its follow-up field.
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const BoardListEntry &entry : board->entries()) {
                    const BoardListBlock *block = entry.as<BoardListBlock>();
                    // Stays null for an entry that is not a block and for a block without threads,
                    // so only a block with a thread can satisfy the condition below.
                    const BoardListCellContent *cell
                        = block && !block->threads.isEmpty() ? board->cell(entry.id()) : nullptr;
                    if (cell && cell->element()
                        && cell->element()->shownTexts().contains(
                            QStringLiteral("Add the Appearance section with the toggle")))
                        return true;
                    // A block with threads may have no cell while it is out of view. The try
                    // scrolls to it and reports failure; a following try then finds the cell. The
                    // scroll comes after the check, so a card already shown ends the wait without
                    // moving the list.
                    if (block && !block->threads.isEmpty())
                        board->scroll(BoardListScrollTarget::row(entry.id()));
                }
                return false;
            },
            halvery::test::kEventuallyMs));
    }

    void demoSwitch()
    {
        ShellFixture f;
        // A live server nobody answers: port 9 on the loopback.
        ServerList::save({ entry(QStringLiteral("first"), QUrl(QStringLiteral("http://127.0.0.1:9"))),
                             entry(QStringLiteral("second"), QUrl(QStringLiteral("http://127.0.0.1:9/b"))) },
            f.defaults);
        AppController &controller = f.build(false);
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Selects a session of the server that demo mode is about to replace, so that the switch
        // has a selection to clear.
        window->shell().select(QStringLiteral("x"), QStringLiteral("first"));
        int rebuilt = 0;
        connect(&controller, &AppController::hubChanged, this, [&rebuilt] { ++rebuilt; });

        controller.setDemo(true);
        controller.setDemo(true);
        // Two calls, one rebuild: setting the mode it already has does nothing, so windows are not
        // given new contents for it.
        QCOMPARE(rebuilt, 1);
        QVERIFY(!window->shell().selectedID());
        // Only the first connection becomes a demo; the second stays live even while the mode is
        // on.
        QVERIFY(controller.hub().connections().at(0)->isDemo());
        QVERIFY(!controller.hub().connections().at(1)->isDemo());
        QVERIFY(QTest::qWaitFor([&] { return !f.store().sessions().isEmpty(); }, halvery::test::kEventuallyMs));
        // The window replaces its root view when the hub changes. The test waits until there is
        // one and until it works with the new store, not the one from before the switch.
        QTRY_VERIFY(window->rootView() && window->rootView()->store() == &f.store());

        controller.setDemo(false);
        QVERIFY(!controller.hub().connections().at(0)->isDemo());
        // The saved list has survived demo mode: the first connection is live again under the id
        // it was saved with.
        QCOMPARE(controller.hub().connections().at(0)->entry().id, QStringLiteral("first"));
        // The contents the switches retired wait for the next turn inside the
        // window: none stands alone, to outlive the window and the stores.
        const QWidgetList widgets = QApplication::allWidgets();
        // A widget without a parent is its own window(). A retired root view that had been
        // detached would therefore report a window other than this one, while one that waits
        // inside the window does not.
        QVERIFY(std::none_of(widgets.begin(), widgets.end(),
            [window](QWidget *w) { return dynamic_cast<RootView *>(w) && w->window() != window; }));
    }

    void windowsFollowActivation()
    {
        ShellFixture f;
        AppController &controller = f.build(true);
        AppWindows windows(controller, f.splits);
        MainWindow *first = windows.openWindow(std::nullopt);
        // Waits for active, not merely exposed, as elsewhere: what is tested follows from
        // activation, and opening the second window too early would blur which one had it.
        QVERIFY(QTest::qWaitForWindowActive(first));
        MainWindow *second = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowActive(second));
        QCOMPARE(controller.windows().current(), &second->shell());
        QVERIFY(second->shell().isAttended());
        QVERIFY(!first->shell().isAttended());

        // Bringing the first to the front makes it current and attended.
        first->shell().bringToFront();
        QVERIFY(QTest::qWaitForWindowActive(first));
        QCOMPARE(controller.windows().current(), &first->shell());
        QVERIFY(first->shell().isAttended());
        QVERIFY(!second->shell().isAttended());

        // Closing the current window makes the last remaining one current.
        first->close();
        // No wait: the registry has already moved on when close() returns.
        QCOMPARE(controller.windows().current(), &second->shell());
    }

    void pendingSessionWaitsForAWindowWithoutOne()
    {
        ShellFixture f;
        AppController &controller = f.build(true);
        const QList<SessionInfo> sessions = f.store().sessions();
        // The test needs two different sessions, one that is tapped and one that a window is
        // opened for; with the same one for both, the checks below could not tell them apart.
        QVERIFY(sessions.size() >= 2);
        const SessionKey tapped { f.store().entryID(), sessions.at(0).id };
        const SessionKey own { f.store().entryID(), sessions.at(1).id };
        // A notification tap while no window is open waits.
        QCOMPARE(controller.windows().route(tapped, f.store()), WindowRegistry::ShowRoute::nextWindow);
        // Created only after the request was routed. The waiting session is kept by the
        // controller's window registry, so it does not depend on AppWindows having existed at the
        // time.
        AppWindows windows(controller, f.splits);
        // A window opened for a session of its own leaves it waiting…
        MainWindow *presenting = windows.openWindow(own);
        QVERIFY(QTest::qWaitForWindowExposed(presenting));
        QCOMPARE(presenting->shell().selectedKey(), std::optional<SessionKey>(own));
        QCOMPARE(controller.windows().pendingSession, std::optional<SessionKey>(tapped));
        // …for the next window without one.
        MainWindow *next = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(next));
        // The new window has taken the waiting session, and the check after it shows that it was
        // taken out of the registry. A third window would start without one.
        QCOMPARE(next->shell().selectedKey(), std::optional<SessionKey>(tapped));
        QVERIFY(!controller.windows().pendingSession);
    }

    void mouseButtonsStepTheHistory()
    {
        ShellFixture f;
        AppController &controller = f.build(true);
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QList<SessionInfo> sessions = f.store().sessions();
        // The two selections leave a history of session 0, then session 1, with the window at its
        // end. Back thus leads to 0 and forward to 1, after which there is nothing further.
        f.store().select(sessions.at(0).id, window->shell());
        f.store().select(sessions.at(1).id, window->shell());
        press(window->rootView(), Qt::BackButton);
        QCOMPARE(window->shell().selectedID(), std::optional<QString>(sessions.at(0).id));
        press(window->rootView(), Qt::ForwardButton);
        QCOMPARE(window->shell().selectedID(), std::optional<QString>(sessions.at(1).id));
        // Nothing further forward: the press is not taken.
        QVERIFY(!controller.handleNavigationButton(NavigationDirection::forward, window));
        // Any press turns keyboard focus rings off, in the pressed window only.
        MainWindow *other = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(other));
        // The rings are switched on in both windows, so that the one not pressed can show that it
        // kept its setting.
        window->shell().setFocusRingsFromKeyboard(true);
        other->shell().setFocusRingsFromKeyboard(true);
        QVERIFY(window->shell().focusRingsFromKeyboard() && other->shell().focusRingsFromKeyboard());
        press(window->rootView(), Qt::LeftButton);
        QVERIFY(!window->shell().focusRingsFromKeyboard());
        QVERIFY(other->shell().focusRingsFromKeyboard());
        press(other->rootView(), Qt::RightButton);
        QVERIFY(!other->shell().focusRingsFromKeyboard());
    }

    void horizontalSwipesStepTheHistory_data()
    {
        QTest::addColumn<double>("dx");
        // The expected direction travels as an int because a row must also be able to say none;
        // the comparison turns an empty result into the same -1.
        QTest::addColumn<int>("direction"); // -1: none
        QTest::newRow("positive goes back") << 1.0 << int(NavigationDirection::back);
        QTest::newRow("negative goes forward") << -1.0 << int(NavigationDirection::forward);
        QTest::newRow("zero does nothing") << 0.0 << -1;
    }
    void horizontalSwipesStepTheHistory()
    {
        QFETCH(double, dx);
        QFETCH(int, direction);
        // A gesture made by hand: the value is 0 and only the delta carries dx. The direction
        // therefore has to come from the sign of the delta's horizontal part.
        const QNativeGestureEvent swipe(
            Qt::SwipeNativeGesture, QPointingDevice::primaryPointingDevice(), 0, {}, {}, {}, 0, QPointF(dx, 0));
        const std::optional<NavigationDirection> got = AppWindows::swipeDirection(swipe);
        QCOMPARE(got ? int(*got) : -1, direction);
        // The same delta in a zoom gesture must give no direction in any row, so the kind of
        // gesture is examined as well as the movement.
        const QNativeGestureEvent zoom(
            Qt::ZoomNativeGesture, QPointingDevice::primaryPointingDevice(), 0, {}, {}, {}, 0, QPointF(dx, 0));
        QVERIFY(!AppWindows::swipeDirection(zoom));
    }

    // Ctrl+N's sheet in demo mode: the window mounts the new-session body,
    // the keyboard enters its folder column, and Ctrl+W closes it.
    void newSessionSheetFromTheWindow()
    {
        ShellFixture f;
        registerAppViews(ShellViewFactories::shared());
        AppController &controller = f.build(true);
        AppWindows windows(controller, f.splits);
        MainWindow *window = windows.openWindow(std::nullopt);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        window->shell().setShowsNewSession(true);
        // Looked up right after the flag is set, so the sheet is created within that call. It is
        // found as a descendant of the main window although it stands in a window of its own,
        // whose object name is checked below.
        auto *sheet = window->findChild<NewSessionSheet *>();
        QVERIFY(sheet);
        QVERIFY(window->shell().isNewSessionSheetUp());
        QVERIFY(sheet->window()->objectName() == QStringLiteral("sheet.newSession"));
        QVERIFY(sheet->enterList());
        // Entering the list lands on the scratch stop, and one step down leads to the routine
        // stop. Both presses act on the model directly, with no key event and no need for the
        // sheet to be active yet.
        QCOMPARE(sheet->keyboard().focusedStop(), std::optional(NewSessionStop::scratch()));
        QVERIFY(sheet->press(NewSessionKey::down));
        QCOMPARE(sheet->keyboard().focusedStop(), std::optional(NewSessionStop::routine()));
        // The offscreen platform does not move the application's active
        // window to a window-modal sheet on its own.
        QApplication::setActiveWindow(sheet->window());
        QVERIFY(QTest::qWaitForWindowActive(sheet->window()));
        // The shortcut goes to the folder column, a widget inside the sheet, so it must work from
        // where the keyboard focus is and close the sheet, not the main window.
        QTest::keyClick(sheet->column(), Qt::Key_W, Qt::ControlModifier);
        QCoreApplication::processEvents();
        // Two separate states have to end: the request to show the sheet and the record that it is
        // up. The events processed just before let the closing finish.
        QVERIFY(!window->shell().showsNewSession());
        QVERIFY(!window->shell().isNewSessionSheetUp());
    }
};

// The class carries Q_OBJECT and is defined in a .cpp file, so the code moc generates for it has
// to be included at the end of this same file, after the class; without it the test would not
// link.
HALVERY_TEST(ApplicationTest);

#include "tst_application.moc"

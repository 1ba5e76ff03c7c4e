// The "Set Up Halvery" window: renders of every row state, light and dark,
// under $HALVERY_TEST_OUTPUT/firstrun; the fixes each row offers; Done
// versus Skip on Return; Escape and Ctrl+W; the pairing code and its error;
// one showing at a time, and a fresh checklist after closing.

#include "net/ServerError.h"
#include "store/firstrun/FirstRunChecklist.h"
#include "store/hub/ServerHub.h"
#include "support/AwaitTask.h"
#include "support/TestChild.h"
#include "support/TestMain.h"
#include "ui/firstrun/ChecklistBadge.h"
#include "ui/firstrun/FirstRunChecklistView.h"
#include "ui/firstrun/FirstRunWindowController.h"
#include "ui/session/SessionViewFixture.h"

#include <QtCore/QThread>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <xcb/xcb.h>

#include <cstdlib>

using namespace halvery;
using namespace halvery::test;

namespace {

class ScriptedSource final : public FirstRunStatusSource
{
public:
    QCoro::Task<SetupStatus> setupStatus() override
    {
        ++reads;
        if (!setup)
            throw ServerError::unreachable();
        co_return SetupStatus(*setup);
    }
    QCoro::Task<QList<PairedDevice>> devices() override
    {
        if (!deviceList)
            throw ServerError::unreachable();
        co_return QList<PairedDevice>(*deviceList);
    }
    QCoro::Task<LoginItemState> loginItem() override { co_return login; }

    std::optional<SetupStatus> setup;
    std::optional<QList<PairedDevice>> deviceList;
    LoginItemState login = LoginItemState::notRegistered;
    int reads = 0;
};

class Consent final : public ShareDiagnosticsConsent
{
public:
    bool shareDiagnostics() const override { return value; }
    bool hasAnsweredShareDiagnostics() const override { return answered; }
    void answerShareDiagnostics(bool enabled) override
    {
        value = enabled;
        answered = true;
    }
    bool value = false;
    bool answered = false;
};

SetupStatus missingSetup()
{
    SetupStatus s;
    s.engine.installed = false;
    s.engine.signedIn = false;
    s.engine.signInCommand = QStringLiteral("claude login");
    RelayStatusInfo relay;
    relay.enabled = true;
    relay.connected = false;
    relay.lastError = QStringLiteral("The relay refused this room.");
    s.relay = relay;
    return s;
}

SetupStatus doneSetup()
{
    SetupStatus s;
    s.engine.installed = true;
    s.engine.signedIn = true;
    RelayStatusInfo relay;
    relay.enabled = true;
    relay.connected = true;
    s.relay = relay;
    return s;
}

// The services of a checklist shown over `main` in an active app, its
// server set up.
FirstRunWindowController::Services servicesOver(QWidget &main, VirtualClock &clock)
{
    FirstRunWindowController::Services services;
    services.clock = &clock;
    services.makeSource = [](const QUrl &) {
        auto source = std::make_shared<ScriptedSource>();
        source->setup = doneSetup();
        return source;
    };
    services.isAppActive = [] { return true; };
    services.owner = [&main] { return &main; };
    return services;
}

QList<PairedDevice> phones()
{
    PairedDevice d;
    d.id = QStringLiteral("p");
    d.platform = QStringLiteral("iphone");
    return { d };
}

struct ViewFixture
{
    VirtualClock clock { 1'800'000'000'000.0 };
    std::shared_ptr<ScriptedSource> source = std::make_shared<ScriptedSource>();
    Consent consent;
    FirstRunChecklist checklist { source, &consent, clock };
    int closes = 0;
    int registrations = 0;
    QList<QUrl> opened;
    std::optional<PairingCode> nextCode;
    std::unique_ptr<FirstRunChecklistView> view;

    FirstRunChecklistView &make()
    {
        FirstRunChecklistView::Actions actions;
        actions.openURL = [this](const QUrl &url) { opened.append(url); };
        actions.downloadPage = QUrl(QStringLiteral("https://example.com/download"));
        actions.registerLoginItem = [this]() -> QCoro::Task<void> {
            ++registrations;
            source->login = LoginItemState::enabled;
            co_return;
        };
        actions.requestCode = [this]() -> QCoro::Task<PairingCode> {
            if (!nextCode)
                throw ServerError::http(500, QStringLiteral("broken"));
            co_return PairingCode(*nextCode);
        };
        actions.privacyPolicy = QUrl(QStringLiteral("https://example.com/privacy"));
        actions.close = [this] { ++closes; };
        view = std::make_unique<FirstRunChecklistView>(checklist, std::move(actions), clock);
        return *view;
    }
    template <class T> T *find(const QString &name) const { return view->findChild<T *>(name); }
};

void renderTo(QWidget &widget, const QString &name, bool dark)
{
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget));
    QCoreApplication::processEvents();
    const QPixmap pixmap = widget.grab();
    QCOMPARE(pixmap.size(), QSize(FirstRunChecklistView::kWidth, FirstRunChecklistView::kHeight));
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/firstrun");
    QVERIFY(QDir().mkpath(dir));
    const QString file = dir + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    QVERIFY2(pixmap.save(file), qPrintable(file));
    QVERIFY2(hasViewContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
}

} // namespace

class FirstRunWindowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersEveryRowState_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void rendersEveryRowState()
    {
        QFETCH(bool, dark);
        LookFixture look(dark);
        {
            ViewFixture f;
            renderTo(f.make(), QStringLiteral("checking"), dark);
            QCOMPARE(f.view->closeButton()->text(), QStringLiteral("Skip"));
            QCOMPARE(
                f.find<ChecklistBadge>(QStringLiteral("firstRun.engine.badge"))->kind(), ChecklistBadgeKind::checking);
        }
        {
            ViewFixture f;
            f.source->setup = missingSetup();
            f.source->deviceList = QList<PairedDevice> {};
            f.make();
            await(f.checklist.refresh());
            f.nextCode = PairingCode { QStringLiteral("482913"), f.clock.nowMs() + 4 * 60'000 };
            await(f.view->requestPairingCode());
            renderTo(*f.view, QStringLiteral("missing"), dark);
            QCOMPARE(f.view->closeButton()->text(), QStringLiteral("Skip"));
            // The fixes of missing rows, and the extras below them.
            QVERIFY(f.find<QPushButton>(QStringLiteral("firstRun.openDownloadPage")));
            QVERIFY(f.find<QPushButton>(QStringLiteral("firstRun.startAtLogin")));
            QVERIFY(f.find<QPushButton>(QStringLiteral("firstRun.pairIPhone")));
            QVERIFY(f.find<QPushButton>(QStringLiteral("firstRun.share")));
            QVERIFY(f.find<QPushButton>(QStringLiteral("firstRun.dontShare")));
            // The sign-in command also shows under "Not found".
            QVERIFY(f.find<QWidget>(QStringLiteral("firstRun.signInCommand")));
            QCOMPARE(f.find<QLabel>(QStringLiteral("firstRun.pairCode"))->text(), QStringLiteral("482913"));
            QCOMPARE(f.find<QLabel>(QStringLiteral("firstRun.pairExpiry"))->text(), QStringLiteral("Expires in 4:00"));
            QVERIFY(f.find<QLabel>(QStringLiteral("firstRun.privacyPolicy")));
            QCOMPARE(f.find<QLabel>(QStringLiteral("firstRun.relay.caption"))->text(),
                QStringLiteral("The relay refused this room."));
            // The code line counts down every minute.
            f.clock.advance(60'000);
            QCOMPARE(f.find<QLabel>(QStringLiteral("firstRun.pairExpiry"))->text(), QStringLiteral("Expires in 3:00"));
        }
        {
            ViewFixture f;
            f.source->setup = doneSetup();
            f.source->deviceList = phones();
            f.source->login = LoginItemState::notUsed;
            f.consent.answered = true;
            f.make();
            await(f.checklist.refresh());
            renderTo(*f.view, QStringLiteral("done"), dark);
            QCOMPARE(f.view->closeButton()->text(), QStringLiteral("Done"));
            QVERIFY(!f.find<QPushButton>(QStringLiteral("firstRun.share")));
            QVERIFY(!f.find<QWidget>(QStringLiteral("firstRun.signInCommand")));
        }
    }

    void fixesAndKeys()
    {
        LookFixture look;
        ViewFixture f;
        f.source->setup = missingSetup();
        // The device request fails: no "Pair Phone".
        f.make();
        f.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.view.get()));
        await(f.checklist.refresh());
        QVERIFY(!f.find<QPushButton>(QStringLiteral("firstRun.pairIPhone")));

        f.find<QPushButton>(QStringLiteral("firstRun.openDownloadPage"))->click();
        QCOMPARE(f.opened, QList<QUrl> { QUrl(QStringLiteral("https://example.com/download")) });
        // "Start at Login" registers, then the row reads again at once.
        const int reads = f.source->reads;
        f.find<QPushButton>(QStringLiteral("firstRun.startAtLogin"))->click();
        spinUntil([&] { return f.source->reads == reads + 1; });
        QCOMPARE(f.registrations, 1);
        QCOMPARE(f.checklist.rows()[1].label, QStringLiteral("Allowed"));
        QVERIFY(!f.find<QPushButton>(QStringLiteral("firstRun.startAtLogin")));
        // The consent answer updates its row at once.
        f.find<QPushButton>(QStringLiteral("firstRun.share"))->click();
        QVERIFY(f.consent.answered && f.consent.value);
        QCOMPARE(f.checklist.rows()[4].label, QStringLiteral("Sharing"));

        // A failed code request shows its text; it stays after the row is done.
        f.source->deviceList = QList<PairedDevice> {};
        await(f.checklist.refresh());
        f.find<QPushButton>(QStringLiteral("firstRun.pairIPhone"))->click();
        spinUntil([&] { return f.view->pairError().has_value(); });
        QCOMPARE(f.find<QLabel>(QStringLiteral("firstRun.pairError"))->text(),
            QStringLiteral("The server had a problem (500). Try again."));
        f.source->deviceList = phones();
        await(f.checklist.refresh());
        QVERIFY(f.find<QLabel>(QStringLiteral("firstRun.pairError")));

        // Return presses Skip (not complete); Escape and Ctrl+W close too.
        QCOMPARE(f.view->closeButton()->text(), QStringLiteral("Skip"));
        f.view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.view.get()));
        QTest::keyClick(f.view.get(), Qt::Key_Return);
        QCOMPARE(f.closes, 1);
        QTest::keyClick(f.view.get(), Qt::Key_Escape);
        QCOMPARE(f.closes, 2);
        QTest::keyClick(f.view.get(), Qt::Key_W, Qt::ControlModifier);
        QCOMPARE(f.closes, 3);
    }

    // Over the main window it belongs to: a window of its own that the
    // desktop keeps above that one, centred on it, inside the screen.
    void standsOverItsMainWindow_data()
    {
        QTest::addColumn<QPoint>("mainAt");
        QTest::newRow("main window in the middle") << QPoint(60, 40);
        QTest::newRow("main window near the bottom right") << QPoint(400, 300);
    }
    void standsOverItsMainWindow()
    {
        QFETCH(QPoint, mainAt);
        LookFixture look;
        VirtualClock clock;
        QWidget main;
        const QRect free = main.screen()->availableGeometry();
        main.setGeometry(QRect(free.topLeft() + mainAt, QSize(700, 560)));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        {
            FirstRunWindowController controller(servicesOver(main, clock));
            controller.show(QUrl(QStringLiteral("http://127.0.0.1:13220")), nullptr, nullptr, true);
            QWidget *window = controller.window();
            QVERIFY(window && window->isVisible() && window->isWindow());
            QCOMPARE(window->parentWidget(), &main);
            QVERIFY(window->windowHandle() && window->windowHandle()->transientParent() == main.windowHandle());
            // A dialog of the main window: the type an X11 desktop is told it stands over.
            QCOMPARE(window->windowHandle()->type(), Qt::Dialog);
            QCOMPARE(window->size(), QSize(520, 620));
            const QRect placed = window->frameGeometry();
            // Inside the screen's free area as far as it fits, its top edge first.
            QVERIFY(placed.top() >= free.top());
            QVERIFY(placed.left() >= free.left() && placed.right() <= free.right());
            if (placed.height() <= free.height())
                QVERIFY(placed.bottom() <= free.bottom());
            // Centred over the main window where the screen lets it.
            const QRect mainFrame = main.frameGeometry();
            if (mainFrame.center().x() - placed.width() / 2 >= free.left()
                && mainFrame.center().x() + placed.width() / 2 <= free.right())
                QVERIFY(std::abs(placed.center().x() - mainFrame.center().x()) <= 1);
        }
        // The controller gone first, the main window after it: nothing left behind.
        QVERIFY(main.findChildren<QWidget *>(QStringLiteral("firstRunWindow")).isEmpty());
    }

    // Where no window manager places it (offscreen here, or a bare X server),
    // the app places it: opened with a main window not shown yet, it stands
    // centred over that window once it is moved into place and shown, and
    // stays put when the main window moves later. (Under a window manager,
    // see centresOverItsMainWindowUnderAWindowManager.)
    void centresOverItsMainWindowOncePlaced()
    {
        LookFixture look;
        VirtualClock clock;
        QWidget main;
        const QRect free = main.screen()->availableGeometry();
        QVERIFY(free.width() >= 600);
        main.setGeometry(QRect(free.topLeft(), QSize(300, 200))); // not placed yet
        FirstRunWindowController controller(servicesOver(main, clock));
        controller.show(QUrl(QStringLiteral("http://127.0.0.1:13220")), nullptr, nullptr, true);
        QWidget *window = controller.window();
        QVERIFY(window && window->isVisible());

        // The desktop places the main window, then shows it.
        const int centreX = free.center().x() + 20;
        main.setGeometry(QRect(centreX - 350, free.top() + 30, 700, 400));
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        const auto centre = [&] { return window->frameGeometry().center().x(); };
        QVERIFY2(std::abs(centre() - main.frameGeometry().center().x()) <= 1,
            qPrintable(QStringLiteral("%1 against %2").arg(centre()).arg(main.frameGeometry().center().x())));

        // Placed once: a later move of the main window is the user's own.
        const int placedAt = centre();
        main.move(main.pos() + QPoint(-30, 10));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(centre(), placedAt);
    }

    // At the app's first start, under a window manager (openbox, as on a
    // desktop): the main window shows, the window manager places it, and the
    // checklist that opens right after stands centred over where it was
    // placed (before, it stood centred over where the main window was before
    // the window manager moved it: at 329,70 over a main window at 210,128).
    // Run in a child on the xcb platform over a virtual display of its own
    // with openbox managing it.
    void centresOverItsMainWindowUnderAWindowManager()
    {
        HALVERY_RUN_UNDER_OPENBOX(QSize(1280, 800));
        LookFixture look;
        VirtualClock clock;
        QWidget main;
        main.setWindowTitle(QStringLiteral("Halvery"));
        // The app's first window: as wide as the screen allows, so openbox
        // moves it to the screen's centre.
        main.resize(1180, 760);
        FirstRunWindowController controller(servicesOver(main, clock));
        // As the app starts: the main window shows, and its first turn of the
        // event loop after that opens the checklist.
        main.show();
        QTimer::singleShot(0, &main, [&controller] {
            controller.show(QUrl(QStringLiteral("http://127.0.0.1:13220")), nullptr, nullptr, true);
            // The app's first turn is long (its first paint, a busy machine):
            // the window manager's answers wait for the next turn together.
            QThread::msleep(400);
        });
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QTRY_VERIFY(controller.window() && controller.window()->isVisible());
        QWidget *window = controller.window();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const auto centredOffBy = [&] {
            const QPoint off = window->frameGeometry().center() - main.frameGeometry().center();
            return std::max(std::abs(off.x()), std::abs(off.y()));
        };
        const auto where = [&] {
            return QStringLiteral("checklist at %1,%2 %3x%4 over a main window at %5,%6 %7x%8")
                .arg(window->frameGeometry().x())
                .arg(window->frameGeometry().y())
                .arg(window->frameGeometry().width())
                .arg(window->frameGeometry().height())
                .arg(main.frameGeometry().x())
                .arg(main.frameGeometry().y())
                .arg(main.frameGeometry().width())
                .arg(main.frameGeometry().height());
        };
        // The window manager places it: the app gives no place of its own
        // (USPosition, PPosition), which would pin it where the app last knew
        // the main window; that report may reach it after the window shows.
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11 && x11->connection());
        xcb_connection_t *connection = x11->connection();
        xcb_get_property_reply_t *hints = xcb_get_property_reply(connection,
            xcb_get_property(
                connection, 0, xcb_window_t(window->winId()), XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 0, 1),
            nullptr);
        const quint32 flags = hints && xcb_get_property_value_length(hints) >= 4
            ? *static_cast<const quint32 *>(xcb_get_property_value(hints))
            : 0;
        std::free(hints);
        constexpr quint32 kUserPosition = 1, kProgramPosition = 4;
        QVERIFY2(!(flags & (kUserPosition | kProgramPosition)), qPrintable(QString::number(flags, 16)));
        // Centred within the frame's rounding, and inside the screen.
        QVERIFY2(QTest::qWaitFor([&] { return centredOffBy() <= 2; }, kEventuallyMs), qPrintable(where()));
        QVERIFY(window->screen()->availableGeometry().contains(window->frameGeometry()));
        // It stays there: the window manager has placed both.
        for (int turn = 0; turn < 20; ++turn)
            QTest::qWait(10);
        QVERIFY2(centredOffBy() <= 2, qPrintable(where()));
    }

    // On an X display the window names its main window in WM_TRANSIENT_FOR,
    // which a window manager reads to keep it over that window and centred
    // on it. The check runs in a child of this test on a virtual display.
    void namesItsMainWindowOnX11()
    {
        HALVERY_RUN_ON_XCB();
        auto *x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
        QVERIFY(x11 && x11->connection());
        LookFixture look;
        VirtualClock clock;
        QWidget main;
        main.resize(300, 200);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        FirstRunWindowController controller(servicesOver(main, clock));
        controller.show(QUrl(QStringLiteral("http://127.0.0.1:13220")), nullptr, nullptr, true);
        QWidget *window = controller.window();
        QVERIFY(window && window->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        xcb_connection_t *connection = x11->connection();
        const xcb_get_property_cookie_t cookie = xcb_get_property(
            connection, 0, xcb_window_t(window->winId()), XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
        xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
        QVERIFY(reply);
        const bool named = xcb_get_property_value_length(reply) == int(sizeof(xcb_window_t))
            && *static_cast<const xcb_window_t *>(xcb_get_property_value(reply)) == xcb_window_t(main.winId());
        std::free(reply);
        QVERIFY2(named, "WM_TRANSIENT_FOR does not name the main window");
    }

    void oneShowingAtATime()
    {
        LookFixture look;
        VirtualClock clock;
        QList<std::shared_ptr<ScriptedSource>> sources;
        QList<QUrl> asked;
        FirstRunWindowController::Services services;
        services.clock = &clock;
        services.makeSource = [&](const QUrl &url) {
            asked.append(url);
            auto source = std::make_shared<ScriptedSource>();
            source->setup = doneSetup();
            sources.append(source);
            return source;
        };
        services.isAppActive = [] { return false; };
        FirstRunWindowController controller(services);
        const QUrl first(QStringLiteral("http://127.0.0.1:13220"));
        controller.show(first, nullptr, nullptr, true);
        QWidget *window = controller.window();
        QVERIFY(window && window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Set Up Halvery"));
        QCOMPARE(window->size(), QSize(520, 620));
        // The app is not active: the window comes forward without activating.
        QVERIFY(window->testAttribute(Qt::WA_ShowWithoutActivating));
        spinUntil([&] { return sources[0]->reads == 1; });
        FirstRunChecklist *checklist = controller.checklist();
        QVERIFY(checklist && checklist->isMonitoring());

        // Another server while it shows: the first stays.
        controller.show(QUrl(QStringLiteral("http://other.example:1")), nullptr, nullptr, true);
        QCOMPARE(controller.checklist(), checklist);
        QCOMPARE(asked.size(), 1);
        clock.advance(1000);
        QCOMPARE(sources[0]->reads, 2);

        // Escape closes: polling stops, the next showing starts over.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        QTest::keyClick(controller.view(), Qt::Key_Escape);
        QVERIFY(!controller.checklist());
        QVERIFY(!window->isVisible());
        clock.advance(5000);
        QCOMPARE(sources[0]->reads, 2);
        controller.show(first, nullptr, nullptr, false);
        QCOMPARE(controller.window(), window);
        QCOMPARE(asked.size(), 2);
        QVERIFY(controller.checklist()->isMonitoring());
        spinUntil([&] { return sources[1]->reads == 1; });
        // The title bar's close button ends the showing too.
        window->close();
        QVERIFY(!controller.checklist());
    }
};

HALVERY_TEST(FirstRunWindowTest);
#include "tst_firstrunwindow.moc"

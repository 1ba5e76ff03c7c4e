/*
 * Feeds a store from two sides. Routines, sessions and the hello are yielded into the scripted
 * source and drained, while file and run lists are canned HTTP replies that the store has to ask
 * for. A test therefore sets its replies first, starts the load through the store or a widget,
 * calls `settle`, and then looks at the store or counts the requests. The sample builders give
 * plain values that a test changes before feeding them in.
 */
#pragma once

// A started store whose HTTP calls go to the loopback session server, a
// window's shell state, routines and sessions fed as the server would, and
// PNG renders under $HALVERY_TEST_OUTPUT/routines.

#include "../session/SessionViewFixture.h"
#include "net/api/ServerClient.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/shell/ShellState.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTimeZone>

namespace halvery::test {

// A fixed zone keeps expected clock texts the same on machines in other zones.
inline const QTimeZone kRoutineZone(QByteArrayLiteral("Europe/Berlin"));

// Milliseconds since the epoch as a double, the form run times take. Noon on 10 June 2025 is 10:00
// UTC, as Berlin is two hours ahead in summer. Whole milliseconds of this size fit a double
// exactly, so tests may compare them with ==.
inline double berlin(int y, int mo, int d, int h, int mi)
{
    return double(QDateTime(QDate(y, mo, d), QTime(h, mi), kRoutineZone).toMSecsSinceEpoch());
}

// The name carries Markdown marks on purpose-built text, and `script` is set, so the routine has a
// gate until a test resets it.
inline RoutineInfo sampleRoutine(const QString &id = QStringLiteral("r1"))
{
    RoutineInfo r;
    r.id = id;
    r.name = QStringLiteral("Nightly **tidy**");
    r.folder = QStringLiteral("/home/u/app");
    r.path = QStringLiteral("/home/u/app/.routines/nightly/routine.md");
    r.schedule = QStringLiteral("0 3 * * *");
    r.scheduleText = QStringLiteral("Every day at 3:00");
    r.enabled = true;
    r.script = QStringLiteral("./gate.sh --check");
    return r;
}

// No session (`nullopt`) and an empty session id are different inputs, and tests use both.
inline RoutineRun sampleRun(double at, RoutineRunResult result, RoutineRunTrigger trigger = RoutineRunTrigger::schedule,
    std::optional<QString> session = std::nullopt)
{
    RoutineRun r;
    r.at = at;
    r.result = result;
    r.trigger = trigger;
    r.sessionId = std::move(session);
    return r;
}

inline QByteArray runJson(const RoutineRun &run)
{
    return wire::encodeJson(run);
}

struct RoutineServer
{
    using Reply = TestSessionServer::Reply;

    // The server has to listen before `baseUrl()` is read for the client. The shell joins the
    // windows before the store starts, and going online comes last.
    RoutineServer()
    {
        listening = server.listen();
        AppStore::Config config;
        config.api = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, httpClock);
        f = std::make_unique<StoreFixture>(config);
        f->windows.add(&shell);
        f->store->start();
        f->goOnline();
    }

    void routines(const QList<RoutineInfo> &list)
    {
        f->source.yield(ServerToApp { ServerToApp::Routines { list } });
        f->drain();
    }
    void unavailable(const QStringList &features)
    {
        ServerHello hello;
        hello.serverVersion = QStringLiteral("1");
        hello.unavailable = features;
        f->source.yield(ServerToApp { ServerToApp::Hello { hello } });
        f->drain();
    }
    void sessions(const QList<SessionInfo> &list)
    {
        f->source.yield(ServerToApp { ServerToApp::Sessions { list } });
        f->drain();
    }
    void files(const QString &id, const QByteArray &json)
    {
        // The id goes into the path as it stands, so use ids that need no percent-encoding.
        server.setReply("GET", "/api/routines/" + id.toUtf8() + "/files", Reply::raw(json, "application/json"));
    }
    void runs(const QString &id, const QList<RoutineRun> &list)
    {
        // The comma goes in front of every entry but the first: two runs give {"runs":[a,b]}, and
        // an empty list gives {"runs":[]}.
        QByteArray body = "{\"runs\":[";
        for (qsizetype i = 0; i < list.size(); ++i)
            body += (i ? "," : "") + runJson(list[i]);
        body += "]}";
        server.setReply("GET", "/api/routines/" + id.toUtf8() + "/runs", Reply::raw(body, "application/json"));
    }
    [[nodiscard]] int count(const QByteArray &method, const QByteArray &path) const
    {
        // Adds one for each request whose method and path both match exactly.
        int n = 0;
        for (const auto &r : server.requests())
            n += r.method == method && r.path == path;
        return n;
    }
    // Until the store's loads of `id` are no longer loading.
    void settle(const QString &id)
    {
        // An id without an entry counts as done, so start the load before calling this or it has
        // nothing to wait for. The entries are looked up afresh on each pass, since events handled
        // in between can change them.
        spinUntil([&] {
            const auto files = f->store->routineFileLoads().constFind(id);
            const auto runs = f->store->routineRunLoads().constFind(id);
            const bool filesDone
                = files == f->store->routineFileLoads().cend() || files->kind != RoutineFilesLoad::Kind::loading;
            const bool runsDone
                = runs == f->store->routineRunLoads().cend() || runs->kind != RoutineRunsLoad::Kind::loading;
            return filesDone && runsDone;
        });
        QCoreApplication::processEvents();
    }

    TestSessionServer server;
    bool listening = false;
    VirtualClock httpClock;
    // The screens' clock: noon in Berlin on a Tuesday.
    VirtualClock clock { berlin(2025, 6, 10, 12, 0) };
    ShellState shell;
    // Declared last, so it is destroyed first, while the server, the clocks and the shell it was
    // given still exist.
    std::unique_ptr<StoreFixture> f;
};

// Shows `widget` at `size`, saves routines/<name>-<appearance>.png, checks
// the size and that something shows.
inline void renderRoutineView(QWidget *widget, const QString &name, QSize size)
{
    // A failed check leaves this helper only; the calling test goes on after it.
    widget->resize(size);
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    const QPixmap pixmap = widget->grab();
    // A pixmap's size is in device pixels, so this holds at a scale factor of 1.
    QCOMPARE(pixmap.size(), size);
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/routines");
    QVERIFY(QDir().mkpath(dir));
    // The appearance is part of the file name, so a dark and a light run keep separate images:
    // "list" becomes list-dark.png or list-light.png.
    const QString appearance = AppLook::current().isDark() ? QStringLiteral("dark") : QStringLiteral("light");
    const QString file = dir + u'/' + name + u'-' + appearance + QStringLiteral(".png");
    QVERIFY2(pixmap.save(file), qPrintable(file));
    QVERIFY2(hasViewContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
}

} // namespace halvery::test

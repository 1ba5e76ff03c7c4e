// A session's status light: the derivation table with its marks, the long
// texts (waiting and background summaries) and the titles.

#include "store/sidebar/StatusLight.h"
#include "support/TestMain.h"
#include "wire/session/SessionInfo.h"

#include <QtTest/QTest>

using namespace halvery;

Q_DECLARE_METATYPE(halvery::StatusLight)

namespace {

SessionInfo session(SessionStatus status)
{
    SessionInfo s;
    s.id = QStringLiteral("s1");
    s.status = status;
    return s;
}

BackgroundTask task(BackgroundTaskKind kind)
{
    BackgroundTask t;
    t.kind = kind;
    return t;
}

} // namespace

class StatusLightTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void derivation_data()
    {
        QTest::addColumn<SessionInfo>("info");
        QTest::addColumn<bool>("unseenBoard");
        QTest::addColumn<bool>("unseenWait");
        QTest::addColumn<StatusLight>("expected");

        QTest::newRow("starting") << session(SessionStatus::starting) << false << false
                                  << StatusLight(StatusLight::working);
        QTest::newRow("working") << session(SessionStatus::working) << false << false
                                 << StatusLight(StatusLight::working);
        QTest::newRow("permission") << session(SessionStatus::permission) << false << false
                                    << StatusLight(StatusLight::permission);
        QTest::newRow("queued") << session(SessionStatus::queued) << false << false << StatusLight(StatusLight::queued);
        QTest::newRow("idle") << session(SessionStatus::idle) << false << false << StatusLight(StatusLight::idle);

        SessionInfo ended = session(SessionStatus::ended);
        ended.archivedAt = 5;
        ended.finishedAt = 4;
        QTest::newRow("ended stays ended when archived and finished")
            << ended << true << true << StatusLight(StatusLight::ended);
        SessionInfo unknown = session(SessionStatus::unknown);
        unknown.finishedAt = 4;
        QTest::newRow("unknown status is ended") << unknown << false << false << StatusLight(StatusLight::ended);

        SessionInfo archivedWorking = session(SessionStatus::working);
        archivedWorking.archivedAt = 1;
        QTest::newRow("archived working stays working")
            << archivedWorking << false << false << StatusLight(StatusLight::working);
        SessionInfo archivedPermission = session(SessionStatus::permission);
        archivedPermission.archivedAt = 1;
        QTest::newRow("archived permission stays")
            << archivedPermission << false << false << StatusLight(StatusLight::permission);
        SessionInfo archivedWaiting = session(SessionStatus::idle);
        archivedWaiting.archivedAt = 1;
        archivedWaiting.attention = SessionAttention::input;
        QTest::newRow("archived idle is archived whatever its attention")
            << archivedWaiting << false << false << StatusLight(StatusLight::archived);

        SessionInfo finishedWorking = session(SessionStatus::working);
        finishedWorking.finishedAt = 1;
        QTest::newRow("finished working is finished")
            << finishedWorking << false << false << StatusLight(StatusLight::finished);
        SessionInfo finishedDone = session(SessionStatus::idle);
        finishedDone.finishedAt = 1;
        finishedDone.attention = SessionAttention::done;
        QTest::newRow("finished done stays done") << finishedDone << false << true << StatusLight(StatusLight::done);

        SessionInfo backgroundInput = session(SessionStatus::idle);
        backgroundInput.attention = SessionAttention::input;
        backgroundInput.background = QList<BackgroundTask> { task(BackgroundTaskKind::agent) };
        QTest::newRow("background wins over input")
            << backgroundInput << false << false << StatusLight(StatusLight::background);
        SessionInfo emptyBackground = session(SessionStatus::idle);
        emptyBackground.background = QList<BackgroundTask> {};
        QTest::newRow("empty background list is idle")
            << emptyBackground << false << false << StatusLight(StatusLight::idle);

        SessionInfo input = session(SessionStatus::idle);
        input.attention = SessionAttention::input;
        QTest::newRow("input is waiting") << input << false << false << StatusLight(StatusLight::waiting);

        SessionInfo done = session(SessionStatus::idle);
        done.attention = SessionAttention::done;
        QTest::newRow("done, nothing unseen") << done << false << false << StatusLight(StatusLight::idle);
        QTest::newRow("done, wait unseen") << done << false << true << StatusLight(StatusLight::done);
        QTest::newRow("done, board unseen") << done << true << false << StatusLight(StatusLight::done);

        SessionInfo plain = session(SessionStatus::idle);
        QTest::newRow("no attention, wait unseen is idle") << plain << false << true << StatusLight(StatusLight::idle);
        QTest::newRow("no attention, board unseen is done") << plain << true << false << StatusLight(StatusLight::done);

        SessionInfo continues = session(SessionStatus::idle);
        continues.turnEnd = TurnEnd::continues;
        QTest::newRow("continues") << continues << true << false << StatusLight(StatusLight::continuing);
        SessionInfo permissionAttention = continues;
        permissionAttention.attention = SessionAttention::permission;
        QTest::newRow("permission attention falls through")
            << permissionAttention << false << false << StatusLight(StatusLight::continuing);
    }
    void derivation()
    {
        QFETCH(SessionInfo, info);
        QFETCH(bool, unseenBoard);
        QFETCH(bool, unseenWait);
        QFETCH(StatusLight, expected);
        QCOMPARE(int(StatusLight(info, unseenBoard, unseenWait).value()), int(expected.value()));
    }

    void texts()
    {
        SessionInfo waiting = session(SessionStatus::idle);
        waiting.attention = SessionAttention::input;
        const StatusLight light(waiting, false, false);
        QCOMPARE(light.title(), QStringLiteral("Waiting for you"));
        QCOMPARE(light.text(waiting).shown(), QStringLiteral("Waiting for you"));
        waiting.waitingReason = QStringLiteral("  <tag>\n </tag>  ");
        QCOMPARE(light.text(waiting).shown(), QStringLiteral("Waiting for you"));
        waiting.waitingReason = QStringLiteral("Pick a **colour**\n  for the  button");
        QCOMPARE(light.text(waiting).shown(), QStringLiteral("Waiting for you: Pick a colour for the button"));
        // The server's reason reads as it is: an override shows as its mark.
        waiting.waitingReason = QStringLiteral("Open invoice\u202Efdp.exe");
        QCOMPARE(light.text(waiting).shown(), QStringLiteral("Waiting for you: Open invoice\u27E8U+202E\u27E9fdp.exe"));
        QCOMPARE(light.text(waiting).source(), QStringLiteral("Waiting for you: Open invoice\u202Efdp.exe"));

        QCOMPARE(StatusLight::backgroundSummary({}).shown(), QStringLiteral("Working in the background"));
        QCOMPARE(StatusLight::backgroundSummary({ task(BackgroundTaskKind::agent) }).shown(),
            QStringLiteral("1 agent running"));
        QCOMPARE(StatusLight::backgroundSummary({ task(BackgroundTaskKind::script), task(BackgroundTaskKind::agent),
                                                    task(BackgroundTaskKind::script) })
                     .shown(),
            QStringLiteral("2 scripts, 1 agent running"));
        QCOMPARE(StatusLight::backgroundSummary({ task(BackgroundTaskKind::script) }).shown(),
            QStringLiteral("1 script running"));

        SessionInfo background = session(SessionStatus::idle);
        background.background
            = QList<BackgroundTask> { task(BackgroundTaskKind::agent), task(BackgroundTaskKind::agent) };
        const StatusLight bg(background, false, false);
        QCOMPARE(bg.title(), QStringLiteral("Working in the background"));
        QCOMPARE(bg.text(background).shown(), QStringLiteral("2 agents running"));

        const QStringList titles { "Working", "Needs permission", "Waiting for you", "Done", "Continues by itself",
            "Working in the background", "Idle", "Queued", "Ended", "Archived", "Finished" };
        for (int i = 0; i < StatusLight::kCount; ++i) {
            const StatusLight l(static_cast<StatusLight::Value>(i));
            QCOMPARE(l.title(), titles[i]);
            if (l != StatusLight::waiting && l != StatusLight::background)
                QCOMPARE(l.text(session(SessionStatus::idle)).shown(), titles[i]);
        }
    }
};

HALVERY_TEST(StatusLightTest);

#include "tst_statuslight.moc"

// The recording wrapper: messages pass through unchanged while each one, in
// either direction, is noted under its case name with the monotonic time.

#include "store/ScriptedSource.h"
#include "store/diagnostics/PerfContext.h"
#include "store/diagnostics/RecordingMessageSource.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::test;

// Each test wraps a scripted source in the recorder and looks at three places afterwards: what
// comes out of the wrapper, which actions the context holds, and how often the activity callback
// ran. Time comes from a virtual clock, so time stamps can be compared exactly.
class RecordingSourceTest : public QObject
{
    Q_OBJECT

    struct Rig
    {
        Rig()
        {
            auto scripted = std::make_unique<ScriptedSource>();
            // The raw pointer has to be taken before the move below, which leaves scripted null.
            // From then on the wrapper owns the source, so inner must not be used once recording
            // is reset.
            inner = scripted.get();
            recording = std::make_unique<RecordingMessageSource>(
                std::move(scripted), context, [this] { ++activity; }, clock);
        }
        QStringList names() const
        {
            QStringList out;
            for (const PerfContext::Action &a : context->recent())
                out.append(a.name);
            return out;
        }
        VirtualClock clock;
        std::shared_ptr<PerfContext> context = std::make_shared<PerfContext>();
        ScriptedSource *inner = nullptr;
        // Declared after the clock and the context, so it is destroyed before both.
        std::unique_ptr<RecordingMessageSource> recording;
        int activity = 0;
    };

private Q_SLOTS:
    void recordsBothDirectionsAndPassesThrough()
    {
        Rig rig;
        // The clock is advanced in milliseconds while actions are stamped in nanoseconds: 1500
        // becomes 1,500,000,000 in the check below.
        rig.clock.advance(1500);
        const ServerToApp chat { ServerToApp::Chat { "s", {}, false } };
        rig.inner->yield(chat);
        rig.inner->yield(ServerToApp { ServerToApp::PairingCodeUsed {} });
        QVERIFY(rig.recording->messages().tryNext() == chat);
        QVERIFY(std::holds_alternative<ServerToApp::PairingCodeUsed>(rig.recording->messages().tryNext()->value));

        // Without this the scripted source refuses the send, as the offline test shows.
        rig.inner->online = true;
        const AppToServer prompt { AppToServer::Prompt { "s", {}, "hi", {}, {} } };
        QVERIFY(rig.recording->send(prompt));
        QVERIFY(rig.inner->sent == QList<AppToServer> { prompt });

        QCOMPARE(rig.names(), (QStringList { "in chat", "in pairingCodeUsed", "out prompt" }));
        QCOMPARE(rig.context->recent().first().atNs, quint64(1500) * 1'000'000u);
        // Two messages in and one out: the callback runs once for each message, whatever its
        // direction.
        QCOMPARE(rig.activity, 3);
    }

    // A refused send returns false and leaves nothing in the inner source, yet it still counts as
    // an action and as activity.
    void offlineSendIsStillRecorded()
    {
        Rig rig;
        QVERIFY(!rig.recording->send(AppToServer { AppToServer::Unsubscribe { "s" } }));
        QCOMPARE(rig.names(), QStringList { "out unsubscribe" });
        QCOMPARE(rig.activity, 1);
        QVERIFY(rig.inner->sent.isEmpty());
    }

    void connectionIsTheInnerStreamAndCallsPassThrough()
    {
        Rig rig;
        // Compares addresses: the wrapper hands out the inner stream object itself, so connection
        // states are neither copied nor recorded.
        QCOMPARE(&rig.recording->connection(), &rig.inner->connection());
        rig.inner->setState(ConnectionState::online());
        QVERIFY(rig.recording->connection().tryNext() == ConnectionState::online());
        rig.recording->start();
        rig.recording->stop();
        rig.recording->start();
        QCOMPARE(rig.inner->starts, 2);
        QCOMPARE(rig.inner->stops, 1);
        QVERIFY(rig.context->recent().isEmpty());
        QCOMPARE(rig.activity, 0);
    }

    // A message queued before the end must still come out, so it is taken first and the finished
    // state is checked after it.
    void endingTheInnerStreamEndsTheWrapper()
    {
        Rig rig;
        rig.inner->yield(ServerToApp { ServerToApp::BoardNone { "s" } });
        rig.inner->messages().finish();
        QVERIFY(rig.recording->messages().tryNext().has_value());
        QVERIFY(rig.recording->messages().isFinished());
    }

    void droppingTheWrapperWhileWaiting()
    {
        Rig rig;
        rig.recording.reset(); // the forwarding task is parked on the inner stream
        QCOMPARE(rig.activity, 0);
    }

    void caseNames_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("name");
        // The type tag alone does not give the name: the first row has the tag "chat" but the name
        // "chatTail". A tag that is not known decodes to a case of its own instead of failing.
        QTest::newRow("chat tail") << R"({"type":"chat","id":"s","items":[],"reset":true,"earlierRows":3})"
                                   << "chatTail";
        QTest::newRow("board none") << R"({"type":"board.none","id":"s"})"
                                    << "boardNone";
        QTest::newRow("unknown tag") << R"({"type":"something.new"})"
                                     << "unknown";
        QTest::newRow("hello") << R"({"type":"hello","serverVersion":"1","sdkVersion":"2"})"
                               << "hello";
    }
    void caseNames()
    {
        QFETCH(QString, json);
        QFETCH(QString, name);
        QCOMPARE(RecordingMessageSource::caseName(wire::decodeJson<ServerToApp>(json.toUtf8())), name);
    }

    void outboundCaseNames()
    {
        QCOMPARE(RecordingMessageSource::caseName(AppToServer { AppToServer::BoardPress { "s", "explain" } }),
            QStringLiteral("boardPress"));
        QCOMPARE(RecordingMessageSource::caseName(AppToServer { AppToServer::FeatureUsed {} }),
            QStringLiteral("featureUsed"));
    }

    void contextRingKeepsTheNewest()
    {
        PerfContext context(3);
        // Five actions go into a ring of three, each with its index as its time, so 0 and 1 are
        // pushed out and 2, 3, 4 remain, oldest first.
        for (int i = 0; i < 5; ++i)
            context.record(QString::number(i), quint64(i));
        QList<quint64> times;
        for (const PerfContext::Action &a : context.recent())
            times.append(a.atNs);
        QCOMPARE(times, (QList<quint64> { 2, 3, 4 }));
    }
};

HALVERY_TEST(RecordingSourceTest);
#include "tst_recordingsource.moc"

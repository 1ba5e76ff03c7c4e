#include "net/relay/RelayChannelError.h"
#include "net/relay/RelayStreams.h"
#include "support/AwaitTask.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::frame;
using namespace halvery::test;

namespace {
struct Table
{
    std::shared_ptr<RelayStreams> streams = std::make_shared<RelayStreams>();
    QList<ChannelFrame> sent;
    RelayStreams::Send send = [this](const ChannelFrame &f) { sent.append(f); };
};
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = 1024 * 1024;
} // namespace

class RelayStreamsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void streamLimit()
    {
        Table t;
        QList<std::shared_ptr<RelayStream>> open;
        for (int i = 0; i < 64; ++i)
            open.append(t.streams->openRequest("GET", "/", {}, true, t.send));
        QCOMPARE(open.first()->id, quint32(1));
        QCOMPARE(t.sent.size(), 64);
        auto refused = t.streams->openRequest("GET", "/", {}, true, t.send);
        QVERIFY(refused->ended);
        QCOMPARE(t.sent.size(), 64);
        open.first()->end();
        auto next = t.streams->openWebSocket("/ws", {}, t.send);
        QVERIFY(!next->ended);
        QCOMPARE(next->id, quint32(66));
        QVERIFY(t.sent.last().as<WsOpen>());
    }

    // Credit goes back as readers consume: received bytes alone grant
    // nothing, so the window bounds what waits unread.
    void creditGrants()
    {
        Table t;
        auto s = t.streams->openRequest("GET", "/", {}, true, t.send);
        t.sent.clear();
        QCOMPARE(t.streams->receive(Data { s->id, false, QByteArray(MiB - 1, 'a') }, t.send), std::nullopt);
        QCOMPARE(t.streams->receive(Data { s->id, false, QByteArray(MiB, 'a') }, t.send), std::nullopt);
        QVERIFY(t.sent.isEmpty());
        QCOMPARE(s->unconsumed, 2 * MiB - 1);
        // Bytes nobody will read count at once; below 1 MiB without fin they
        // wait for more.
        (void)t.streams->receive(Data { 99, false, QByteArray(2, 'a') }, t.send);
        QVERIFY(t.sent.isEmpty());
        // Consumed: the whole owed amount in one grant once it reaches 1 MiB.
        t.streams->consumed(*s, MiB - 1, false, t.send);
        QCOMPARE(t.sent, QList<ChannelFrame> { ChannelFrame(Window { quint32(MiB + 1) }) });
        // The end of a body returns what is owed at once.
        (void)t.streams->receive(Data { s->id, true, QByteArray(10, 'a') }, t.send);
        QCOMPARE(t.sent.size(), 1);
        t.streams->consumed(*s, 10, true, t.send);
        QCOMPARE(t.sent.last(), ChannelFrame(Window { 10 }));
        // A reader that leaves its stream: what it had not read is credited,
        // once; a late report of it grants nothing more.
        t.streams->abandon(*s, t.send);
        QCOMPARE(t.sent.last(), ChannelFrame(Window { quint32(MiB) }));
        QVERIFY(s->ended);
        t.streams->consumed(*s, MiB, true, t.send);
        QCOMPARE(t.sent.size(), 3);
    }

    void windowOverrun()
    {
        Table t;
        QCOMPARE(t.streams->receive(Data { 1, false, QByteArray(4 * MiB, 'a') }, t.send), std::nullopt);
        // Credit was granted for those; more than 4 MiB beyond it is refused.
        QCOMPARE(t.streams->receive(Data { 1, false, QByteArray(4 * MiB + 1, 'a') }, t.send),
            QStringLiteral("flow_control"));
        QCOMPARE(t.streams->receive(Request { 1, true, "GET", "/", {} }, t.send), QStringLiteral("bad_frame"));
    }

    void senderWaitsForCredit()
    {
        Table t;
        auto s = t.streams->openRequest("POST", "/", {}, false, t.send);
        QVERIFY(await(t.streams->acquireWindow(4 * MiB - 100 * KiB)));
        auto body
            = start(t.streams->sendBody(s, RelayStream::BodyKind::data, QByteArray(600 * KiB, 'b'), true, t.send));
        spinUntil([&] { return t.sent.size() == 1; }, 1000); // nothing fits yet
        QTest::qWait(10);
        QVERIFY(!body->done);
        t.streams->credit(quint32(256 * KiB)); // 3.9 MiB in flight - 0.25 MiB: fits
        QTest::qWait(10);
        t.streams->credit(quint32(4 * MiB));
        result(body);
        QList<int> sizes;
        for (const ChannelFrame &f : t.sent) {
            if (const auto *d = f.as<Data>())
                sizes.append(int(d->body.size()) * (d->fin ? -1 : 1));
        }
        QCOMPARE(sizes, (QList<int> { 256 * KiB, 256 * KiB, -88 * KiB }));
        QVERIFY(s->outgoingDone);
    }

    void keptChunksHoldTheirBytes()
    {
        // A sender that keeps the frames keeps what they carry, after the
        // body itself is gone.
        Table t;
        auto s = t.streams->openRequest("POST", "/", {}, false, t.send);
        QByteArray body(600 * KiB, Qt::Uninitialized);
        for (qsizetype i = 0; i < body.size(); ++i)
            body[i] = char(i * 7 / 5);
        const QByteArray expected = body;
        result(start(t.streams->sendBody(s, RelayStream::BodyKind::data, std::move(body), true, t.send)));
        QByteArray joined;
        for (const ChannelFrame &f : t.sent) {
            if (const auto *d = f.as<Data>())
                joined += d->body;
        }
        QCOMPARE(joined, expected);
    }

    void responseBeforeUploadEnds()
    {
        Table t;
        auto s = t.streams->openRequest("POST", "/", {}, false, t.send);
        (void)t.streams->receive(Response { s->id, true, 200, {} }, t.send);
        QVERIFY(s->incomingEnded);
        QVERIFY(!s->ended);
        t.streams->finishOutgoing(*s);
        QVERIFY(s->ended);
    }

    void failReleasesEveryone()
    {
        Table t;
        auto s = t.streams->openRequest("GET", "/", {}, false, t.send);
        auto done = t.streams->openRequest("GET", "/", {}, true, t.send);
        done->end();
        QVERIFY(await(t.streams->acquireWindow(4 * MiB)));
        auto waiting = start(t.streams->acquireWindow(1));
        t.streams->fail(std::make_exception_ptr(RelayChannelError::closed(1000)));
        QCOMPARE(result(waiting), false);
        const auto error = thrown<RelayChannelError>(
            [&] { await([](auto frames) -> QCoro::Task<void> { (void)co_await frames->next(); }(s->frames)); });
        QCOMPARE(error, RelayChannelError::closed(1000));
        auto late = t.streams->openRequest("GET", "/", {}, true, t.send);
        QVERIFY(late->ended);
    }
};

HALVERY_TEST(RelayStreamsTest);
#include "tst_relaystreams.moc"

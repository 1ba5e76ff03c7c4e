/*
 * Pins the channel's frame format in both directions: frames must encode to exact bytes, and bytes
 * must decode to an exact frame or be refused. A frame starts with six bytes, namely a kind, flags
 * and a four byte big-endian stream id, and the rest is JSON, raw bytes or a binary number,
 * depending on the kind. The tables spell the head in hex and append the body, and the slots run
 * them through tryDecode, which turns a refusal into an empty optional. Writing has one fixed
 * form, while reading tolerates some variation, so the two have separate tables. The last slots
 * cover JSON string escaping and the equality of the error types.
 */
#include "net/relay/ChannelFrame.h"
#include "net/relay/RelayChannelError.h"
#include "support/TestMain.h"

using namespace halvery;
using namespace halvery::frame;

// Needed for frames to travel in data columns and inside the QVariant of the reading table.
Q_DECLARE_METATYPE(halvery::ChannelFrame)

namespace {
// Only ChannelFrameError counts as a refusal. Another exception passes through and fails the test,
// so a row expecting a refusal also checks the type of the error.
std::optional<ChannelFrame> tryDecode(const QByteArray &bytes)
{
    try {
        return ChannelFrame::decode(bytes);
    } catch (const ChannelFrameError &) {
        return std::nullopt;
    }
}
// fromHex skips characters that are not hex digits, so a typing slip here shortens the bytes
// without a warning.
QByteArray hex(const char *h)
{
    return QByteArray::fromHex(h);
}
} // namespace

class ChannelFrameTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Frames written to exact bytes; each also reads back to itself.
    void encoding_data()
    {
        QTest::addColumn<ChannelFrame>("frame");
        QTest::addColumn<QByteArray>("bytes");
        // 01 is the kind, the next 01 the flag for the end of the stream, and 00000001 the stream
        // id. The JSON is compared byte for byte, so key order and the lack of spaces are part of
        // the format.
        QTest::newRow("request")
            << ChannelFrame(Request { 1, true, "GET", "/api/sessions", { { "Accept", "application/json" } } })
            << (hex("010100000001")
                   + R"({"method":"GET","path":"/api/sessions","headers":[["Accept","application/json"]]})");
        QTest::newRow("response") << ChannelFrame(Response { 2, false, -1, {} })
                                  << (hex("020000000002") + R"({"status":-1,"headers":[]})");
        QTest::newRow("data fin empty") << ChannelFrame(Data { 7, true, {} }) << hex("030100000007");
        // An absent message leaves its key out altogether; it is not written as null.
        QTest::newRow("reset no message") << ChannelFrame(Reset { 3, ChannelResetCode::tooLarge, {} })
                                          << (hex("040000000003") + R"({"code":"too_large"})");
        QTest::newRow("reset message") << ChannelFrame(Reset { 3, ChannelResetCode::upstreamError, QString("x") })
                                       << (hex("040000000003") + R"({"code":"upstream_error","message":"x"})");
        // The window frame has no stream, so its id is zero. 65536 follows as the four bytes 00 01
        // 00 00.
        QTest::newRow("window") << ChannelFrame(Window { 65536 }) << hex("05000000000000010000");
        QTest::newRow("wsOpen") << ChannelFrame(WsOpen { 4, "/ws", { { "a", "b" }, { "c", "" } } })
                                << (hex("100000000004") + R"({"path":"/ws","headers":[["a","b"],["c",""]]})");
        QTest::newRow("wsOpened") << ChannelFrame(WsOpened { 4, 403, QString("no") })
                                  << (hex("110000000004") + R"({"status":403,"error":"no"})");
        QTest::newRow("wsText") << ChannelFrame(WsText { 5, true, "hi" }) << (hex("120100000005") + "hi");
        QTest::newRow("wsBinary") << ChannelFrame(WsBinary { 5, false, "\x01" }) << hex("13000000000501");
        // The close code is binary, not JSON: 1000 is 03e8 in two bytes, and the reason follows as
        // plain text.
        QTest::newRow("wsClose") << ChannelFrame(WsClose { 6, 1000, "suspended" })
                                 << (hex("14000000000603e8") + "suspended");
        QTest::newRow("wsClose empty reason") << ChannelFrame(WsClose { 6, 1001, "" }) << hex("14000000000603e9");
        QTest::newRow("wsPing") << ChannelFrame(WsPing { 8, "p" }) << (hex("150000000008") + "p");
        QTest::newRow("wsPong") << ChannelFrame(WsPong { 8, {} }) << hex("160000000008");
        QTest::newRow("error") << ChannelFrame(frame::Error { "flow_control", {} })
                               << (hex("7f0000000000") + R"({"code":"flow_control"})");
        // An unknown frame keeps only its kind and stream id, so it is written with zero flags and
        // no body.
        QTest::newRow("unknown") << ChannelFrame(Unknown { 0x42, 9 }) << hex("420000000009");
    }
    void encoding()
    {
        QFETCH(ChannelFrame, frame);
        QFETCH(QByteArray, bytes);
        // Compared as hex text so that a failure prints something readable.
        QCOMPARE(frame.encoded().toHex(), bytes.toHex());
        const auto back = tryDecode(bytes);
        QVERIFY(back);
        QVERIFY(*back == frame);
    }

    // What the reader makes of bytes written by someone else.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QVariant>("expected"); // invalid: refused
        auto f = [](ChannelFrame fr) { return QVariant::fromValue(fr); };
        // One byte short of the six byte head.
        QTest::newRow("five bytes") << hex("0300000007") << QVariant();
        // A kind the reader does not know is no error: it yields an Unknown frame, here and for
        // 0x80 below.
        QTest::newRow("kind 0") << hex("000000000000") << f(Unknown { 0, 0 });
        QTest::newRow("unknown drops body") << (hex("80ff00000003") + "xyz") << f(Unknown { 0x80, 3 });
        // With all flag bits set the frame still reads as the end of the stream, so the extra bits
        // do not cause a refusal.
        QTest::newRow("data flags ff") << hex("03ff00000007") << f(Data { 7, true, {} });
        QTest::newRow("ping flags ignored") << hex("15ff00000007") << f(WsPing { 7, {} });
        // A window is valid only with stream id 0, and its body must be exactly four bytes, as the
        // two rows after this show.
        QTest::newRow("window stream 1") << hex("05000000000100010000") << QVariant();
        QTest::newRow("window 3 bytes") << hex("050000000000000100") << QVariant();
        QTest::newRow("window 5 bytes") << hex("0500000000000001000000") << QVariant();
        // A close body needs two bytes for the code alone.
        QTest::newRow("wsClose 1 byte") << hex("14000000000103") << QVariant();
        // Two bytes of code and 124 of reason make 126, one over the 125 that WebSocket allows in
        // a control frame. The next row, with 123, just fits.
        QTest::newRow("wsClose 126 bytes") << (hex("14000000000103e8") + QByteArray(124, 'a')) << QVariant();
        QTest::newRow("wsClose 125 bytes")
            << (hex("14000000000103e8") + QByteArray(123, 'a')) << f(WsClose { 1, 1000, QString(123, u'a') });
        // The byte ff cannot occur in UTF-8, so the reason is refused rather than repaired.
        QTest::newRow("wsClose bad utf8") << hex("14000000000103e8ff") << QVariant();
        // Reset codes are a closed set, so an unfamiliar one is refused, whereas the code of an
        // error frame is free text.
        QTest::newRow("reset gone") << (hex("040000000001") + R"({"code":"gone"})") << QVariant();
        // Reading wants exactly two strings in a header. Writing is more lenient:
        // headerEntriesOnWriting shows longer and shorter entries being brought to two.
        QTest::newRow("three-string header")
            << (hex("010000000001") + R"({"method":"G","path":"/","headers":[["a","b","c"]]})") << QVariant();
        QTest::newRow("number header") << (hex("010000000001") + R"({"method":"G","path":"/","headers":[["a",1]]})")
                                       << QVariant();
        QTest::newRow("status as text") << (hex("020000000001") + R"({"status":"200","headers":[]})") << QVariant();
        QTest::newRow("missing path") << (hex("100000000001") + R"({"headers":[]})") << QVariant();
        QTest::newRow("not json") << (hex("110000000001") + "status") << QVariant();
        // Key order, spacing and extra keys are free on reading, although the writer sticks to one
        // form.
        QTest::newRow("free order, spaces, extra keys")
            << (hex("020100000001") + R"( { "headers" : [ ], "x":1, "status" : 200 } )")
            << f(Response { 1, true, 200, {} });
        // A text that cannot be written back as it came.
        QTest::newRow("lone surrogate in path")
            << (hex("100000000001") + R"({"path":"/\ud800","headers":[]})") << QVariant();
        QTest::newRow("lone surrogate in header")
            << (hex("020000000001") + R"({"status":200,"headers":[["a","\udc00x"]]})") << QVariant();
        QTest::newRow("lone surrogate in message")
            << (hex("7f0000000000") + R"({"code":"c","message":"\ud83d"})") << QVariant();
        // The two halves together form one character, U+1F600, whose UTF-8 bytes are f0 9f 98 80.
        QTest::newRow("surrogate pair kept") << (hex("7f0000000000") + R"({"code":"\ud83d\ude00"})")
                                             << f(frame::Error { QString::fromUtf8("\xf0\x9f\x98\x80"), {} });
        // The 9 is lost on purpose in the expected frame, which has no field for a stream id.
        QTest::newRow("error drops stream id")
            << (hex("7f0000000009") + R"({"code":"c","message":"m"})") << f(frame::Error { "c", QString("m") });
        const QByteArray start = "{\"code\":\"c\",\"message\":\"";
        const QByteArray end = "\"}";
        // The text around the message takes 23 + 2 = 25 bytes, so 65512 letters make 65537, one
        // over the limit. okHead has one letter fewer and lands on 65536, which is still allowed.
        const QByteArray bigHead = start + QByteArray(65537 - start.size() - end.size(), 'a') + end;
        const QByteArray okHead = start + QByteArray(65536 - start.size() - end.size(), 'a') + end;
        QTest::newRow("head 65537") << (hex("7f0000000000") + bigHead) << QVariant();
        QTest::newRow("head 65536") << (hex("7f0000000000") + okHead)
                                    << f(frame::Error { "c", QString(65536 - 25, u'a') });
        // The limit holds for JSON bodies, not for data: the same 65537 bytes pass here.
        QTest::newRow("data 65537") << (hex("030000000001") + QByteArray(65537, 'b'))
                                    << f(Data { 1, false, QByteArray(65537, 'b') });
    }
    void reading()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QVariant, expected);
        const auto frame = tryDecode(bytes);
        // An invalid variant is the table's mark for bytes that must be refused.
        if (!expected.isValid()) {
            QVERIFY(!frame);
        } else {
            QVERIFY(frame);
            QVERIFY(*frame == expected.value<ChannelFrame>());
        }
    }

    // The writer always produces pairs: a third string is dropped, a missing value becomes empty,
    // and an empty entry becomes two empty strings.
    void headerEntriesOnWriting()
    {
        const ChannelFrame f(Request { 1, false, "POST", "/", { { "a", "b", "c" }, { "solo" }, {} } });
        QVERIFY(f.encoded().endsWith(R"("headers":[["a","b"],["solo",""],["",""]]})"));
    }

    void escaping_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("controls") << QStringLiteral("\b\t\n\f\r") << QByteArray("\"\\b\\t\\n\\f\\r\"");
        QTest::newRow("quote and backslash") << QStringLiteral("a\"b\\") << QByteArray("\"a\\\"b\\\\\"");
        QTest::newRow("mixed") << QString::fromUtf8("\t\"\x01\xc3\xa9") << QByteArray("\"\\t\\\"\\u0001\xc3\xa9\"");
        QTest::newRow("unit separator") << QStringLiteral("\x1f") << QByteArray("\"\\u001f\"");
        // Neither needs escaping in JSON, so both are written as they are.
        QTest::newRow("slash and del") << QString::fromUtf8("/\x7f") << QByteArray("\"/\x7f\"");
    }
    // Checks the exact bytes first, then sends the same text through a whole frame as its path, so
    // what the writer escapes the reader must also undo.
    void escaping()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, json);
        QCOMPARE(ChannelFrame::jsonString(text), json);
        // Ordinary JSON readers read it back.
        const auto back = tryDecode(ChannelFrame(WsOpen { 1, text, {} }).encoded());
        QVERIFY(back);
        QCOMPARE(back->as<WsOpen>()->path, text);
    }

    // Equality covers the details as well as the kind: the close code and the reason must match
    // too. Tests that compare a caught error with an expected one depend on that.
    void errorsCompare()
    {
        QVERIFY(RelayChannelError::closed(1000) != RelayChannelError::closed(1006));
        QVERIFY(RelayChannelError::closed(1006) == RelayChannelError::closed(1006));
        QVERIFY(RelayChannelError(RelayChannelError::Kind::timeout) != RelayChannelError::closed(1006));
        QVERIFY(
            RelayStreamError::reset(ChannelResetCode::tooLarge) == RelayStreamError::reset(ChannelResetCode::tooLarge));
        QVERIFY(RelayStreamError::websocketClosed(1000, "a") != RelayStreamError::websocketClosed(1000, "b"));
    }
};

HALVERY_TEST(ChannelFrameTest);
#include "tst_channelframe.moc"

/*
 * Plays the responding end of an encrypted relay channel, driven by the Qt event loop. After
 * connectToRelay(), onBinary() takes the first binary message as the handshake and decrypts later
 * ones into frames for handleFrame(), which assembles requests, calls the handler and answers.
 * Reply bodies and WebSocket text queue in m_pending and leave through flushPending() as the
 * client grants credit, while other frames go straight through sendFrame(). The text notices
 * handled in onText() reset the channel for the next client.
 */
#include "support/TestServerEndpoint.h"

#include "net/relay/Base64URL.h"
#include "support/Eventually.h"
#include "support/TestRelay.h"
#include "support/TestWebSocket.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>

namespace halvery::test {

using namespace frame;

namespace {
// Body bytes sent but not yet credited stay within this window, which 16 full chunks of kChunk
// fill.
constexpr qint64 kWindow = 4 * 1024 * 1024;
constexpr qint64 kChunk = 256 * 1024;
} // namespace

TestServerEndpoint::TestServerEndpoint(TestRelay &relay, QString roomId, QObject *parent)
    : QObject(parent)
    , m_relay(relay)
    , m_roomId(std::move(roomId))
    , m_staticKey(NoiseIK::PrivateKey::generate())
{
}

TestServerEndpoint::~TestServerEndpoint()
{
    if (m_socket)
        m_socket->abort();
}

bool TestServerEndpoint::connectToRelay()
{
    m_socket = new TestWebSocket(m_relay.serverURL(m_roomId), this);
    TestWebSocket::Handlers handlers;
    handlers.binary = [this](QByteArray message) { onBinary(std::move(message)); };
    handlers.text = [this](QByteArray text) { onText(QString::fromUtf8(text)); };
    m_socket->setHandlers(std::move(handlers));
    QDeadlineTimer deadline(halvery::test::kEventuallyMs);
    // Connected once the relay has taken this end into the room, too: a
    // client that comes right after must find it there.
    while ((!m_socket->isOpen() || !m_relay.hasServer(m_roomId)) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return m_socket->isOpen() && m_relay.hasServer(m_roomId);
}

RelayRoute TestServerEndpoint::route() const
{
    return RelayRoute { m_relay.host(), m_roomId, Base64URL::encode(m_staticKey.publicKey()) };
}

void TestServerEndpoint::prepareRequestBody(qsizetype bytes)
{
    m_spareBody = QByteArray(bytes, '\0');
}

void TestServerEndpoint::onText(const QString &text)
{
    // Noise keys, open streams and credit belong to one client's channel. Dropping the responder
    // and the transport lets onBinary() take the next message as a new handshake.
    if (text == QLatin1String("phone-open") || text == QLatin1String("phone-closed")) {
        m_responder.reset();
        m_transport.reset();
        m_open.clear();
        m_webSockets.clear();
        m_held.clear();
        m_pending.clear();
        m_sent = m_credited = m_received_bytes = m_creditsGiven = 0;
    }
}

void TestServerEndpoint::sendRaw(const QByteArray &bytes)
{
    if (m_socket)
        m_socket->sendBinary(bytes);
}

void TestServerEndpoint::onBinary(QByteArray message)
{
    // The responder stays set after a failed, silent or refused handshake, so without a transport
    // further messages are dropped until onText() resets the channel.
    if (!m_transport) {
        if (m_responder)
            return; // a second handshake message: ignore
        ++m_handshakes;
        m_responder = std::make_unique<NoiseResponder>(
            m_staticKey, NoiseIK::PrivateKey::generate(), NoiseIK::prologue(m_roomId));
        try {
            m_lastPayload = m_responder->readMessage1(message);
        } catch (const NoiseIK::Error &) {
            m_socket->sendText("close 4034 bad handshake");
            return;
        }
        if (handshake == Handshake::Silent)
            return;
        const bool known = knownDevices.isEmpty() || knownDevices.contains(m_responder->initiatorStatic());
        if (handshake == Handshake::CloseWithCode || !known) {
            m_socket->sendText(QStringLiteral("close %1 refused").arg(known ? closeCode : 4030).toUtf8());
            return;
        }
        sendRaw(m_responder->writeMessage2(message2Payload));
        // Noise derives the transport keys once message 2 is written, so this order matters.
        // Setting m_transport turns later messages to the decrypting path.
        m_transport = m_responder->transport();
        return;
    }
    ChannelFrame frame = frame::Unknown {};
    try {
        // Opened in the buffer it was read into; the frame's body stays there.
        m_transport->receive->decryptInPlace(message);
        frame = ChannelFrame::decode(std::move(message));
    } catch (const std::exception &) {
        m_socket->sendText("close 1002 undecryptable");
        return;
    }
    // Recorded before handling, so a request handler already finds the frame in framesReceived();
    // the signal comes after handling.
    if (keepRecords)
        m_received.append(frame);
    handleFrame(frame);
    Q_EMIT frameReceived(frame);
}

void TestServerEndpoint::sendFrame(const ChannelFrame &frame)
{
    if (!m_transport)
        return;
    // Sealed with room in front for the frame header (the body is not
    // joined to its header first).
    const auto parts = frame.encodedParts();
    QByteArray sealed = parts
        ? m_transport->send->encrypt({ QByteArrayView(parts->first), parts->second }, TestWebSocket::kFrontRoom)
        : m_transport->send->encrypt({ QByteArrayView(frame.encoded()) }, TestWebSocket::kFrontRoom);
    if (m_socket)
        m_socket->sendBinary(std::move(sealed));
}

void TestServerEndpoint::flushPending()
{
    // Frames leave strictly in queue order: the first one that does not fit stops the loop, even
    // if a smaller one waits behind it. With a 10 MiB body and a fresh window, 16 chunks go out at
    // once and 24 wait; a Window of 1 MiB then lets four more go.
    while (!m_pending.empty()) {
        const ChannelFrame &f = m_pending.front().frame;
        qint64 size = 0;
        if (const auto *d = f.as<Data>())
            size = d->body.size();
        else if (const auto *t = f.as<WsText>())
            size = t->body.size();
        if (m_sent - m_credited + size > kWindow)
            return;
        m_sent += size;
        sendFrame(f);
        m_pending.pop_front();
    }
}

void TestServerEndpoint::sendBody(quint32 streamID, const QByteArray &body, bool fin, bool text)
{
    if (body.isEmpty()) {
        m_pending.push_back(
            { text ? ChannelFrame(WsText { streamID, fin, {} }) : ChannelFrame(Data { streamID, fin, {} }), {} });
    }
    for (qsizetype offset = 0; offset < body.size(); offset += kChunk) {
        // A view of the body, which the entry holds on to: not copied.
        const qsizetype size = std::min<qsizetype>(kChunk, body.size() - offset);
        const QByteArray chunk = QByteArray::fromRawData(body.constData() + offset, size);
        // A body of 600 KiB is cut into 256, 256 and 88 KiB, and the third chunk alone carries
        // fin.
        const bool last = fin && offset + size == body.size();
        m_pending.push_back({ text ? ChannelFrame(WsText { streamID, last, chunk })
                                   : ChannelFrame(Data { streamID, last, chunk }),
            body });
    }
    flushPending();
}

void TestServerEndpoint::answer(quint32 streamID, const Reply &reply)
{
    m_held.removeAll(streamID);
    // The response head needs no credit. It ends the stream itself when there is no body;
    // otherwise the last Data frame does.
    sendFrame(Response { streamID, reply.body.isEmpty(), reply.status, reply.headers });
    if (!reply.body.isEmpty())
        sendBody(streamID, reply.body, true, false);
}

void TestServerEndpoint::handleFrame(const ChannelFrame &frame)
{
    // Credit what the client sent us, as the client does.
    const QByteArray *body = nullptr;
    bool fin = false;
    if (const auto *d = frame.as<Data>()) {
        body = &d->body;
        fin = d->fin;
    } else if (const auto *t = frame.as<WsText>()) {
        body = &t->body;
        fin = t->fin;
    }
    if (body) {
        m_received_bytes += body->size();
        const qint64 owed = m_received_bytes - m_creditsGiven;
        // Credit is returned in steps of at least 1 MiB, so four 256 KiB frames bring one Window;
        // a frame with fin settles any smaller rest. Bytes count even when their stream is no
        // longer open.
        if ((fin && owed > 0) || owed >= 1024 * 1024) {
            sendFrame(Window { quint32(owed) });
            m_creditsGiven += owed;
        }
    }

    if (const auto *r = frame.as<frame::Request>()) {
        m_open[r->streamID] = Request { r->streamID, r->method, r->path, r->headers, {} };
        if (!r->fin)
            return;
    } else if (const auto *d = frame.as<Data>()) {
        auto it = m_open.find(d->streamID);
        if (it == m_open.end())
            return;
        // A null body means that this is the request's first Data frame. The exchange leaves the
        // spare null, so two open requests cannot share it, and resize(0) keeps the memory.
        if (it->second.body.isNull() && !m_spareBody.isNull()) {
            // The last request's buffer, already grown to its size.
            it->second.body = std::exchange(m_spareBody, {});
            it->second.body.resize(0);
        }
        it->second.body.append(d->body);
        if (!d->fin)
            return;
    } else if (const auto *w = frame.as<Window>()) {
        m_credited += w->increment;
        flushPending();
        return;
    } else if (const auto *o = frame.as<WsOpen>()) {
        sendFrame(WsOpened { o->streamID, webSocketStatus, std::nullopt });
        if (webSocketStatus == 101)
            m_webSockets.append(o->streamID);
        return;
    } else if (const auto *t = frame.as<WsText>()) {
        // Joined as bytes and decoded at fin, since a UTF-8 character may be split between two
        // frames.
        m_wsBuffer += t->body;
        if (t->fin) {
            m_wsTexts.append(QString::fromUtf8(m_wsBuffer));
            m_wsBuffer.clear();
        }
        return;
    } else if (const auto *c = frame.as<WsClose>()) {
        // A stream closed by closeWebSockets() has already left the list, so the client's
        // answering WsClose is not echoed again.
        if (m_webSockets.removeAll(c->streamID) > 0)
            sendFrame(WsClose { c->streamID, c->code, c->reason });
        return;
    } else if (const auto *reset = frame.as<Reset>()) {
        m_open.erase(reset->streamID);
        m_held.removeAll(reset->streamID);
        return;
    } else {
        return;
    }

    // A complete request.
    const quint32 id = frame.streamID();
    Request request = std::move(m_open[id]);
    m_open.erase(id);
    if (keepRecords)
        m_requests.append(request);
    Reply reply = handler ? handler(request)
                          : Reply { 404, { { "content-type", "application/json" } }, "{\"error\":\"no handler\"}" };
    // While a record or a copy kept by the handler shares the body, isDetached() is false and the
    // buffer stays with them; otherwise it serves a later request.
    if (!request.body.isNull() && request.body.isDetached())
        m_spareBody = std::move(request.body);
    // The stream stays in m_held until answer() is called for it, the client resets it or the
    // channel is reset.
    if (reply.hold) {
        m_held.append(id);
        return;
    }
    answer(id, reply);
}

void TestServerEndpoint::sendWebSocketText(const QString &text)
{
    // Goes through sendBody(), so the text counts against the window and may wait for credit.
    for (quint32 id : m_webSockets)
        sendBody(id, text.toUtf8(), true, true);
}

void TestServerEndpoint::closeWebSockets(quint16 code, const QString &reason)
{
    for (quint32 id : std::exchange(m_webSockets, {}))
        sendFrame(WsClose { id, code, reason });
}

} // namespace halvery::test

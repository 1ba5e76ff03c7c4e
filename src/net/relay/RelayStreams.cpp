/*
 * Runs many streams over one channel, with a flow window in each direction that all streams share.
 * receive() counts incoming body bytes and hands frames to the stream's collector or its queue;
 * grant() gives the peer credit once bytes are consumed. Outgoing bodies pass through sendBody(),
 * which cuts them into chunks and waits in acquireWindow() until credit() makes room. A stream
 * ends when both directions are finished, or at once on a reset, a close or fail().
 * ResponseCollector gathers a response body up to a limit, avoiding copies where it can.
 */
#include "net/relay/RelayStreams.h"

#include <sys/mman.h>

namespace halvery {

using namespace frame;

namespace {

// The body length a response head announces, if it does.
std::optional<qint64> announcedLength(const HeaderList &headers)
{
    // Names match in any case and spaces around the value are dropped: "Content-Length" with " 42
    // " gives 42. A negative or unreadable value is passed over and the search goes on.
    for (const QStringList &entry : headers) {
        if (entry.size() == 2 && entry[0].compare(QLatin1String("content-length"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = entry[1].trimmed().toLongLong(&ok);
            if (ok && length >= 0)
                return length;
        }
    }
    return std::nullopt;
}

// Fresh memory for a body of `length` bytes, handed out by the system in one
// call rather than one page fault per 4 KiB as the frames fill it (each a
// trip into the kernel, which on a virtual machine costs more than the copy).
// A large body asks for huge pages too.
void reserveFresh(QByteArray &body, qint64 length)
{
    constexpr quintptr kPage = 4096;
    constexpr quintptr kHugePage = 2 * 1024 * 1024;
    body.reserve(length);
    const quintptr start = quintptr(body.data());
    if (length >= qint64(2 * kHugePage)) {
        // Rounded inwards, so that only whole huge pages inside the buffer are named. For 4 MiB
        // starting at address 1 MiB, the range is 2 MiB to 4 MiB.
        const quintptr from = (start + kHugePage - 1) & ~(kHugePage - 1);
        const quintptr to = (start + quintptr(length)) & ~(kHugePage - 1);
        if (to > from)
            madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    }
    // Pages the allocator already holds stay as they are (populating
    // touches none of their bytes); failure (an older kernel) only costs the
    // faults.
    const quintptr from = start & ~(kPage - 1);
    // Rounded outwards to cover the partly used pages at both ends: 5000 bytes at address 5000
    // give 4096 to 12288.
    const quintptr to = (start + quintptr(length) + kPage - 1) & ~(kPage - 1);
    madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
}

// Bytes [offset, offset + length) of `whole` as an array that shares its
// buffer: no copy, and whoever keeps it keeps the buffer alive like any other
// copy of `whole` (a change to either detaches it first).
QByteArray sharedPart(const QByteArray &whole, qsizetype offset, qsizetype length)
{
    // The caller keeps offset + length within `whole`. The part need not end in a null byte: what
    // follows it is the next byte of `whole`.
    QByteArray part = whole;
    auto &data = part.data_ptr();
    data.setBegin(data.data() + offset);
    data.size = length;
    return part;
}

} // namespace

void ResponseCollector::reserveBody(qint64 length)
{
    // A body in one frame keeps that frame's buffer instead.
    if (length <= RelayStreams::kChunk)
        return;
    QByteArray spare = std::exchange(m_spare, {});
    // The spare buffer is reused only when nobody else holds it; writing into a shared one would
    // force a new allocation.
    if (spare.capacity() >= length && spare.isDetached()) {
        spare.truncate(0);
        auto &data = spare.data_ptr();
        // Bytes once removed from the front left free space there. Moving the beginning back puts
        // the whole capacity behind it, where the body grows.
        data.setBegin(data.data() - data.freeSpaceAtBegin());
        m_body = std::move(spare);
        return;
    }
    reserveFresh(m_body, length);
}

// False means that the frame was not taken in, and receive() then queues it on the stream. Once
// the limit is passed, each later frame is refused too.
bool ResponseCollector::take(const ChannelFrame &f)
{
    if (m_overLimit)
        return false;
    if (const auto *r = f.as<Response>()) {
        if (const auto length = announcedLength(r->headers)) {
            // An announced length over the limit is refused before any of the body arrives.
            if (*length > m_maximum) {
                m_overLimit = true;
                return false;
            }
            // Room is made only while the body is empty, as replacing m_body later would lose
            // bytes.
            if (m_received == 0)
                reserveBody(*length);
        }
        m_head = *r;
        return true;
    }
    const auto *d = f.as<Data>();
    if (!d)
        return false;
    const qint64 size = d->body.size();
    // With a limit of 100 and 90 received, a frame of 11 bytes is refused and m_received stays 90.
    if (m_received + size > m_maximum) {
        m_overLimit = true;
        return false;
    }
    m_received += size;
    if (size > 0) {
        // The bytes may already lie right behind m_body, written through destinationFor(). With
        // 100 bytes held and 50 written there, growing the size to 150 is all that is left to do.
        // Once a chunk has been set aside, later frames must become chunks too, or the order would
        // be lost.
        if (m_chunks.isEmpty() && d->body.constData() == m_body.constData() + m_body.size()
            && m_body.data_ptr().freeSpaceAtEnd() >= size)
            m_body.resize(m_body.size() + size); // opened there already
        else if (m_chunks.isEmpty() && m_body.size() + size <= m_body.capacity())
            m_body.append(QByteArrayView(d->body));
        else
            m_chunks.append(d->body);
    }
    return true;
}

// Returns where the next `size` body bytes may be written, or null when the caller must use a
// buffer of its own. The bytes count only when take() gets their frame, and the pointer holds only
// until m_body changes.
char *ResponseCollector::destinationFor(qint64 size)
{
    // Only into room the buffer has after its bytes: nothing is moved.
    if (m_overLimit || size <= 0 || m_received + size > m_maximum || !m_chunks.isEmpty() || !m_body.isDetached()
        || m_body.data_ptr().freeSpaceAtEnd() < size)
        return nullptr;
    return m_body.data() + m_body.size();
}

QByteArray ResponseCollector::takeBody()
{
    // A single frame is handed over in its own buffer, without a copy.
    if (m_chunks.size() == 1 && m_body.isEmpty())
        return std::exchange(m_chunks, {}).front();
    if (m_chunks.isEmpty())
        return std::exchange(m_body, {});
    // The announced length was wrong or missing: one buffer, one copy.
    QByteArray joined(m_received, Qt::Uninitialized);
    // m_body goes first: nothing is added to it after the first chunk. m_received is the sum of
    // all the pieces, so they fill the buffer exactly.
    char *cursor = joined.data();
    if (!m_body.isEmpty()) {
        memcpy(cursor, m_body.constData(), size_t(m_body.size()));
        cursor += m_body.size();
    }
    for (const QByteArray &chunk : std::as_const(m_chunks)) {
        memcpy(cursor, chunk.constData(), size_t(chunk.size()));
        cursor += chunk.size();
    }
    m_body = {};
    m_chunks = {};
    return joined;
}

// When the channel is closed or kStreamLimit streams are live, the caller gets a stream that has
// already ended, and no frame is sent. Ids come from one rising counter.
std::shared_ptr<RelayStream> RelayStreams::open(const std::function<ChannelFrame(quint32)> &prepare, const Send &send)
{
    const quint32 id = ++m_highestID;
    auto stream = std::make_shared<RelayStream>(id);
    int live = 0;
    for (const auto &[key, s] : m_streams)
        live += s->ended ? 0 : 1;
    // Registered before the opening frame goes out, so that any answer finds the stream.
    m_streams[id] = stream;
    if (m_closed || live >= kStreamLimit) {
        stream->end();
        return stream;
    }
    send(prepare(id));
    return stream;
}

std::shared_ptr<RelayStream> RelayStreams::openRequest(
    const QString &method, const QString &path, const HeaderList &headers, bool fin, const Send &send)
{
    return open([&](quint32 id) { return ChannelFrame(Request { id, fin, method, path, headers }); }, send);
}

std::shared_ptr<RelayStream> RelayStreams::openWebSocket(
    const QString &path, const HeaderList &headers, const Send &send)
{
    return open([&](quint32 id) { return ChannelFrame(WsOpen { id, path, headers }); }, send);
}

std::shared_ptr<RelayStream> RelayStreams::stream(quint32 id) const
{
    const auto it = m_streams.find(id);
    return it == m_streams.end() ? nullptr : it->second;
}

// Closes the receiving half. Whichever of this and finishOutgoing() comes second ends the stream.
void RelayStreams::finishIncoming(RelayStream &stream)
{
    if (stream.incomingEnded)
        return;
    stream.incomingEnded = true;
    if (stream.outgoingDone)
        stream.end();
}

void RelayStreams::finishOutgoing(RelayStream &stream)
{
    if (stream.outgoingDone)
        return;
    stream.outgoingDone = true;
    if (stream.incomingEnded)
        stream.end();
}

char *RelayStreams::bodyDestination(quint32 streamID, qint64 size)
{
    // The same window test as in receive(), so a frame that will be refused is not written into
    // the body. Nothing is counted here; that happens when the frame reaches receive().
    if (m_closed || m_creditsSent + kWindow < m_bytesReceived + size)
        return nullptr;
    const auto s = stream(streamID);
    if (!s || s->ended || s->incomingEnded || !s->collector)
        return nullptr;
    return s->collector->destinationFor(size);
}

// A returned text names a breach of the protocol; nullopt means that the frame was handled or
// ignored.
std::optional<QString> RelayStreams::receive(const ChannelFrame &f, const Send &send)
{
    if (m_closed)
        return std::nullopt;
    auto live = [&](quint32 id) -> std::shared_ptr<RelayStream> {
        auto s = stream(id);
        return s && !s->ended ? s : nullptr;
    };
    auto deliver = [](RelayStream &s, const ChannelFrame &fr) {
        if (!s.incomingEnded)
            s.frames->push(fr);
    };

    // Streams are opened from this side only, so an opening frame from the peer is a breach.
    if (f.as<Request>() || f.as<WsOpen>())
        return QStringLiteral("bad_frame");

    if (const auto *r = f.as<Response>()) {
        if (auto s = live(r->streamID)) {
            const bool wasEnded = s->incomingEnded;
            if (wasEnded || !s->collector || !s->collector->take(f))
                deliver(*s, f);
            if (r->fin && !wasEnded)
                finishIncoming(*s);
        }
        return std::nullopt;
    }

    const QByteArray *body = nullptr;
    bool fin = false;
    if (const auto *d = f.as<Data>()) {
        body = &d->body;
        fin = d->fin;
    } else if (const auto *t = f.as<WsText>()) {
        body = &t->body;
        fin = t->fin;
    } else if (const auto *b = f.as<WsBinary>()) {
        body = &b->body;
        fin = b->fin;
    }
    if (body) {
        const qint64 n = body->size();
        // Example: with no credit sent yet and kWindow bytes received, one more byte is too many.
        if (m_creditsSent + kWindow < m_bytesReceived + n)
            return QStringLiteral("flow_control");
        // Counted before the stream is looked up, because the peer has spent window on these bytes
        // either way. Bytes for an ended or unknown stream are credited straight back, or the
        // shared window would shrink for all streams.
        m_bytesReceived += n;
        auto s = live(f.streamID());
        if (!s || s->incomingEnded) {
            grant(n, fin, send); // nobody reads these
            return std::nullopt;
        }
        if (s->collector && s->collector->take(f)) {
            // Taken in at once: the server may send as much again.
            grant(n, fin, send);
        } else {
            // Booked before the frame is queued, since consumed() credits no more than
            // `unconsumed`. The credit follows when the reader reports the bytes or abandons the
            // stream.
            s->unconsumed += n;
            deliver(*s, f);
        }
        // On WebSocket frames `fin` ends a message, not the stream.
        if (f.as<Data>() && fin)
            finishIncoming(*s);
        return std::nullopt;
    }

    if (f.as<Reset>() || f.as<WsClose>()) {
        if (auto s = live(f.streamID())) {
            // Queued before the stream ends: deliver() drops frames once the incoming side is
            // finished.
            deliver(*s, f);
            s->end();
        }
        return std::nullopt;
    }
    if (const auto *w = f.as<Window>()) {
        credit(w->increment);
        return std::nullopt;
    }
    if (const auto *o = f.as<WsOpened>()) {
        if (auto s = live(o->streamID)) {
            deliver(*s, f);
            if (o->status != 101)
                s->end();
        }
        return std::nullopt;
    }
    if (f.as<WsPing>() || f.as<WsPong>()) {
        if (auto s = stream(f.streamID()); s && !s->incomingEnded)
            deliver(*s, f);
        return std::nullopt;
    }
    if (const auto *u = f.as<Unknown>()) {
        if (u->streamID != 0) {
            send(Reset { u->streamID, ChannelResetCode::badFrame, std::nullopt });
            if (auto s = live(u->streamID))
                s->end();
        }
        return std::nullopt;
    }
    return std::nullopt; // error frames are ignored
}

// Small credits are saved up until kCreditThreshold, except at the end of a message, when no
// further bytes may come to reach it. With 350 bytes consumed and 200 credited, the end of a
// message sends a Window of 150.
void RelayStreams::grant(qint64 bytes, bool endOfMessage, const Send &send)
{
    m_bytesConsumed += bytes;
    const qint64 owed = m_bytesConsumed - m_creditsSent;
    if ((endOfMessage && owed > 0) || owed >= kCreditThreshold) {
        send(Window { quint32(owed) });
        m_creditsSent += owed;
    }
}

void RelayStreams::consumed(RelayStream &stream, qint64 bytes, bool endOfMessage, const Send &send)
{
    // Bytes of an abandoned stream were credited when it was left.
    bytes = std::min(bytes, stream.unconsumed);
    if (m_closed || bytes <= 0)
        return;
    stream.unconsumed -= bytes;
    grant(bytes, endOfMessage, send);
}

void RelayStreams::abandon(RelayStream &stream, const Send &send)
{
    stream.frames->discard();
    stream.end();
    // Set to zero so that a late consumed() cannot credit the same bytes twice.
    const qint64 unread = std::exchange(stream.unconsumed, 0);
    if (!m_closed && unread > 0)
        grant(unread, true, send);
}

// Serves waiting senders in order and stops at the first that does not fit, even if a later one
// would.
void RelayStreams::credit(quint32 increment)
{
    m_bytesCredited += increment;
    while (!m_waiters.empty()) {
        const Waiter &first = m_waiters.front();
        if ((m_bytesSent - m_bytesCredited) + first.size > kWindow)
            break;
        m_bytesSent += first.size;
        // The result is copied out because pop_front() destroys `first`. The bytes are booked and
        // the entry is gone before resolve(), so a resumed sender finds the counters and the queue
        // up to date.
        auto result = first.result;
        m_waiters.pop_front();
        result->resolve(true);
    }
}

// True means that the bytes are already booked as sent; false means that the channel has closed.
// With kWindow - 10 bytes in flight, a request for 20 waits until 10 more are credited.
QCoro::Task<bool> RelayStreams::acquireWindow(qint64 size)
{
    if (m_closed)
        co_return false;
    if ((m_bytesSent - m_bytesCredited) + size <= kWindow) {
        m_bytesSent += size;
        co_return true;
    }
    auto result = relay::AsyncResult<bool>::make();
    m_waiters.push_back({ size, result });
    co_return co_await result->wait();
}

QCoro::Task<void> RelayStreams::sendBody(
    std::shared_ptr<RelayStream> stream, RelayStream::BodyKind kind, QByteArray body, bool fin, Send send)
{
    // Keeps this object alive while the coroutine waits for window.
    auto self = shared_from_this();
    auto makeFrame = [&](QByteArray chunk, bool last) -> ChannelFrame {
        switch (kind) {
        case RelayStream::BodyKind::data:
            return Data { stream->id, last, std::move(chunk) };
        case RelayStream::BodyKind::wsText:
            return WsText { stream->id, last, std::move(chunk) };
        case RelayStream::BodyKind::wsBinary:
            break;
        }
        return WsBinary { stream->id, last, std::move(chunk) };
    };
    if (m_closed || stream->ended)
        co_return;
    // An empty body needs no window. It is sent only with `fin`, as an empty frame that marks the
    // end.
    if (body.isEmpty()) {
        if (fin) {
            send(makeFrame(QByteArray(), true));
            if (kind == RelayStream::BodyKind::data)
                finishOutgoing(*stream);
        }
        co_return;
    }
    qsizetype offset = 0;
    while (offset < body.size()) {
        if (m_closed || stream->ended)
            co_return;
        const qsizetype chunk = std::min<qsizetype>(body.size() - offset, kChunk);
        const bool granted = co_await acquireWindow(chunk);
        // The wait may have lasted long enough for the channel or the stream to end.
        if (!granted || m_closed || stream->ended)
            co_return;
        // A body of two and a half chunks goes out as three frames, and only the third carries
        // `fin`.
        const bool last = fin && offset + chunk == body.size();
        send(makeFrame(sharedPart(body, offset, chunk), last));
        offset += chunk;
    }
    if (fin && kind == RelayStream::BodyKind::data)
        finishOutgoing(*stream);
}

void RelayStreams::fail(std::exception_ptr error)
{
    // Set before the waiters wake, so that a resumed sender stops instead of asking for window
    // again.
    m_closed = true;
    // The list is moved out first, so that whatever the woken senders do to m_waiters cannot
    // disturb this loop.
    for (auto &w : std::exchange(m_waiters, {}))
        w.result->resolve(false);
    for (auto &[id, s] : m_streams) {
        // Streams that ended earlier are not ended again with this error.
        if (!s->ended) {
            s->incomingEnded = true;
            s->end(error);
        }
    }
}

} // namespace halvery

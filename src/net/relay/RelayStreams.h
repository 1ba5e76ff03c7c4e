#pragma once

// The stream table of one relay connection: numbers the client's streams,
// routes incoming frames to them, ends them when both directions are done,
// and runs the connection-wide credit window in both directions.
//
// Credit for received body bytes goes back to the server as the streams'
// readers consume them (not as they arrive), so the 4 MiB window bounds what
// waits in memory for a slow reader; bytes nobody will read (for an unknown
// or ended stream, or a stream its reader left) are credited at once.

#include "net/relay/ChannelFrame.h"
#include "net/relay/RelayAsync.h"

#include <QCoro/QCoroTask>

#include <map>

namespace halvery {

// Takes a response's head and body as their frames arrive, so a body of many
// frames is assembled without waking its reader for each one: the reader
// wakes when the stream ends, or when a frame goes past `maximum` (that frame
// is queued for it instead, and `overLimit` is set). With an announced length
// the body is made that size up front and each frame's body is copied in,
// its buffer free again at once; without one, the frames' bodies are kept as
// they came and joined once at the end. A body in one frame is not copied.
class ResponseCollector
{
public:
    explicit ResponseCollector(qint64 maximum)
        : m_maximum(maximum)
    {
    }

    // A buffer to assemble the body in when it is large enough (its memory
    // already mapped), rather than a fresh one. Nobody else may hold it.
    void offerBuffer(QByteArray buffer) { m_spare = std::move(buffer); }
    // Whether the frame was taken (a response head or data).
    bool take(const ChannelFrame &frame);
    // Where a data frame's body of `size` bytes can be opened straight into
    // the body being assembled, when `take` would copy it there; null
    // otherwise. A frame whose body is then a view of exactly that place is
    // taken without a copy.
    [[nodiscard]] char *destinationFor(qint64 size);
    [[nodiscard]] bool overLimit() const { return m_overLimit; }
    [[nodiscard]] const std::optional<frame::Response> &head() const { return m_head; }
    // The whole body, once.
    [[nodiscard]] QByteArray takeBody();

private:
    const qint64 m_maximum;
    bool m_overLimit = false;
    std::optional<frame::Response> m_head;
    void reserveBody(qint64 length);

    QByteArray m_body;
    QByteArray m_spare;
    QList<QByteArray> m_chunks;
    qint64 m_received = 0;
};

class RelayStream
{
public:
    enum class BodyKind { data, wsText, wsBinary };

    explicit RelayStream(quint32 id)
        : id(id)
    {
    }

    const quint32 id;
    // The frames received for this stream, in order; one reader.
    const std::shared_ptr<relay::AsyncQueue<ChannelFrame>> frames = std::make_shared<relay::AsyncQueue<ChannelFrame>>();
    bool ended = false;
    bool incomingEnded = false;
    bool outgoingDone = false;
    // Body bytes waiting in `frames`: the server gets credit for them only
    // once the reader takes them (RelayStreams::consumed).
    qint64 unconsumed = 0;
    // Set by a request's reader: its response goes here rather than into
    // `frames` (which then carry only the end, a reset or a refused frame).
    std::shared_ptr<ResponseCollector> collector;

    // Called once when the stream ends (set by a reader that waits for
    // something else meanwhile).
    std::function<void()> onEnd;

    // Marks the stream ended and finishes its frames (once).
    void end(std::exception_ptr error = nullptr)
    {
        if (ended)
            return;
        ended = true;
        frames->finish(std::move(error));
        if (auto handler = std::exchange(onEnd, {}))
            handler();
    }
};

class RelayStreams : public std::enable_shared_from_this<RelayStreams>
{
public:
    using Send = std::function<void(const ChannelFrame &)>;
    // Where the body of a data frame for `streamID` can be opened in place
    // (ResponseCollector::destinationFor) when receiving it would copy it
    // into that stream's response; null when it would do anything else.
    [[nodiscard]] char *bodyDestination(quint32 streamID, qint64 size);

    static constexpr qint64 kWindow = 4 * 1024 * 1024;
    static constexpr qint64 kCreditThreshold = 1024 * 1024;
    static constexpr qint64 kChunk = 256 * 1024;
    static constexpr int kStreamLimit = 64;

    std::shared_ptr<RelayStream> openRequest(
        const QString &method, const QString &path, const HeaderList &headers, bool fin, const Send &send);
    std::shared_ptr<RelayStream> openWebSocket(const QString &path, const HeaderList &headers, const Send &send);
    [[nodiscard]] std::shared_ptr<RelayStream> stream(quint32 id) const;

    // Handles one incoming frame; gives the error code text when the peer
    // broke the protocol ("bad_frame", "flow_control").
    std::optional<QString> receive(const ChannelFrame &frame, const Send &send);

    // Sends a body in chunks under the window; returns quietly when the
    // stream or the table ends meanwhile.
    QCoro::Task<void> sendBody(
        std::shared_ptr<RelayStream> stream, RelayStream::BodyKind kind, QByteArray body, bool fin, Send send);
    QCoro::Task<bool> acquireWindow(qint64 size);
    void credit(quint32 increment);
    // The reader of `stream` consumed `bytes` of body (one frame's, or one
    // WebSocket message's); `endOfMessage` when they end a body or message,
    // which returns the credit at once rather than in 1 MiB steps.
    void consumed(RelayStream &stream, qint64 bytes, bool endOfMessage, const Send &send);
    // The reader leaves `stream`: it ends, its unread frames are dropped and
    // everything it had not consumed is credited.
    void abandon(RelayStream &stream, const Send &send);
    void fail(std::exception_ptr error);
    // Finishes the client's direction; ends the stream when the server's is done.
    void finishOutgoing(RelayStream &stream);

    [[nodiscard]] bool isClosed() const { return m_closed; }
    [[nodiscard]] qint64 bytesInFlight() const { return m_bytesSent - m_bytesCredited; }

private:
    std::shared_ptr<RelayStream> open(const std::function<ChannelFrame(quint32)> &prepare, const Send &send);
    void finishIncoming(RelayStream &stream);
    void grant(qint64 bytes, bool endOfMessage, const Send &send);

    std::map<quint32, std::shared_ptr<RelayStream>> m_streams;
    quint32 m_highestID = 0;
    bool m_closed = false;
    qint64 m_bytesSent = 0;
    qint64 m_bytesCredited = 0;
    qint64 m_bytesReceived = 0;
    qint64 m_bytesConsumed = 0;
    qint64 m_creditsSent = 0;
    struct Waiter
    {
        qint64 size;
        std::shared_ptr<relay::AsyncResult<bool>> result;
    };
    std::deque<Waiter> m_waiters;
};

} // namespace halvery

#pragma once

// The stream table of one relay connection: numbers the client's streams,
// routes incoming frames to them, ends them when both directions are done,
// and runs the connection-wide credit window in both directions.

#include "net/relay/ChannelFrame.h"
#include "net/relay/RelayAsync.h"

#include <QCoro/QCoroTask>

#include <map>

namespace halvery {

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

    // Marks the stream ended and finishes its frames (once).
    void end(std::exception_ptr error = nullptr)
    {
        if (ended)
            return;
        ended = true;
        frames->finish(std::move(error));
    }
};

class RelayStreams : public std::enable_shared_from_this<RelayStreams>
{
public:
    using Send = std::function<void(const ChannelFrame &)>;

    static constexpr qint64 kWindow = 4 * 1024 * 1024;
    static constexpr qint64 kCreditThreshold = 1024 * 1024;
    static constexpr qint64 kChunk = 256 * 1024;
    static constexpr int kStreamLimit = 64;

    std::shared_ptr<RelayStream> openRequest(const QString &method, const QString &path, const HeaderList &headers,
                                             bool fin, const Send &send);
    std::shared_ptr<RelayStream> openWebSocket(const QString &path, const HeaderList &headers, const Send &send);
    [[nodiscard]] std::shared_ptr<RelayStream> stream(quint32 id) const;

    // Handles one incoming frame; gives the error code text when the peer
    // broke the protocol ("bad_frame", "flow_control").
    std::optional<QString> receive(const ChannelFrame &frame, const Send &send);

    // Sends a body in chunks under the window; returns quietly when the
    // stream or the table ends meanwhile.
    QCoro::Task<void> sendBody(std::shared_ptr<RelayStream> stream, RelayStream::BodyKind kind, QByteArray body,
                               bool fin, Send send);
    QCoro::Task<bool> acquireWindow(qint64 size);
    void credit(quint32 increment);
    void fail(std::exception_ptr error);
    // Finishes the client's direction; ends the stream when the server's is done.
    void finishOutgoing(RelayStream &stream);

    [[nodiscard]] bool isClosed() const { return m_closed; }
    [[nodiscard]] qint64 bytesInFlight() const { return m_bytesSent - m_bytesCredited; }

private:
    std::shared_ptr<RelayStream> open(const std::function<ChannelFrame(quint32)> &prepare, const Send &send);
    void finishIncoming(RelayStream &stream);

    std::map<quint32, std::shared_ptr<RelayStream>> m_streams;
    quint32 m_highestID = 0;
    bool m_closed = false;
    qint64 m_bytesSent = 0;
    qint64 m_bytesCredited = 0;
    qint64 m_bytesReceived = 0;
    qint64 m_creditsSent = 0;
    struct Waiter
    {
        qint64 size;
        std::shared_ptr<relay::AsyncResult<bool>> result;
    };
    std::deque<Waiter> m_waiters;
};

} // namespace halvery

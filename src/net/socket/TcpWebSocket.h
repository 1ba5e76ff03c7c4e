#pragma once

// A WebSocket client over a TCP or TLS socket, for connections that move
// large messages. A message is read straight from the socket into the one
// buffer it is handed on in (no joining of fragments into a second buffer, no
// text conversion); a message sent with room in front of it is masked where
// it lies and handed to the socket without a copy. Message buffers come from
// the thread's BufferPool, and a frame the system took whole goes back to it.
//
// Reading is done in slices: one call reads at most kReadSliceBytes and
// leaves the rest for the thread's next turn, so a message of megabytes never
// holds the thread for the whole of its arrival.
//
// Lives on one thread. The handlers may delete the socket.

#include "net/Clock.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtNetwork/QAbstractSocket>

#include <functional>
#include <optional>
#include <utility>

class QTcpSocket;

namespace halvery {

class TcpWebSocket final : public QObject
{
    Q_OBJECT
public:
    // The room a sender leaves in front of a message (QByteArray free space
    // at its beginning) so that the frame header goes there without a copy.
    static constexpr qsizetype kHeaderRoom = 14;
    // How long a close waits for the peer's close before dropping the socket.
    static constexpr qint64 kCloseWaitMs = 5'000;
    // The most one turn of the thread reads before the rest waits for the
    // next turn.
    static constexpr qint64 kReadSliceBytes = 128 * 1024;

    enum class Kind { text, binary };

    struct Handlers
    {
        std::function<void()> opened;
        // A whole message; a text message as UTF-8, already checked.
        std::function<void(Kind, QByteArray)> message;
        std::function<void(QByteArray)> pong;
        // Once, when the connection is over (closed, refused or failed).
        std::function<void()> ended;
    };

    using HeaderFields = QList<std::pair<QByteArray, QByteArray>>;

    TcpWebSocket(Clock &clock, Handlers handlers, QObject *parent = nullptr);
    ~TcpWebSocket() override;

    void setMaximumMessageSize(qint64 bytes) { m_maximumMessageSize = bytes; }
    [[nodiscard]] qint64 maximumMessageSize() const { return m_maximumMessageSize; }

    // Connects to a ws:// or wss:// URL and sends the opening handshake with
    // `headers` added.
    void open(const QUrl &url, const HeaderFields &headers = {});

    [[nodiscard]] bool isOpen() const { return m_state == State::open; }
    [[nodiscard]] bool hasEnded() const { return m_state == State::ended; }

    // Sends one message; false when the connection cannot carry it. A write
    // the system refuses ends the connection (`ended` follows in the next
    // turn, as for any end a write brings).
    bool send(Kind kind, QByteArray payload);
    bool ping(QByteArray payload);
    // Starts the closing handshake (or drops a connection still opening).
    void close(quint16 code, const QByteArray &reason = {});
    // Drops the connection at once; `ended` still runs.
    void abort();
    // Drops the connection at once and runs no handler any more.
    void abortSilently();

    // The first close code sent or received, and its reason.
    [[nodiscard]] std::optional<int> closeCode() const { return m_closeCode; }
    [[nodiscard]] QByteArray closeReason() const { return m_closeReason; }
    // Whether the close came from the peer.
    [[nodiscard]] bool closedByPeer() const { return m_closedByPeer; }
    // The HTTP status of a refused opening handshake.
    [[nodiscard]] std::optional<int> refusedStatus() const { return m_refusedStatus; }
    [[nodiscard]] QAbstractSocket::SocketError error() const { return m_error; }
    [[nodiscard]] QString errorString() const { return m_errorString; }

private:
    enum class State { idle, connecting, handshaking, open, closing, ended };
    enum Opcode : quint8 { continuation = 0, text = 1, binary = 2, closeFrame = 8, pingFrame = 9, pongFrame = 10 };

    void onConnected();
    void onReadyRead();
    // Reads on in the thread's next turn (once, however often asked).
    void continueReadingLater();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    // Each returns false when nothing more can be read now.
    bool readHandshake();
    bool readFrameHeader();
    bool readPayload();
    // Reads up to `size` bytes: first what the handshake reply was followed
    // by, then from the socket. 0 when nothing is there now, -1 once the
    // connection is over.
    qint64 pull(char *to, qint64 size);
    void frameComplete();
    void handleControl(quint8 opcode, const QByteArray &payload);
    bool writeFrame(quint8 opcode, QByteArray payload);
    void failConnection(int code, const char *reason);
    void fail(QAbstractSocket::SocketError error, const QString &text);
    void end();
    void reportEnded();

    Clock &m_clock;
    Handlers m_handlers;
    QTcpSocket *m_socket = nullptr;
    bool m_tls = false;
    State m_state = State::idle;
    QByteArray m_key;
    QByteArray m_requestText;
    qint64 m_maximumMessageSize = 16 * 1024 * 1024;

    // Bytes read past the handshake reply.
    QByteArray m_pending;
    // Bytes read in the running slice, and whether a later slice is queued.
    qint64 m_sliceRead = 0;
    bool m_readQueued = false;
    // The frame being read: its header as far as it came, then its payload.
    uchar m_head[kHeaderRoom] = {};
    qsizetype m_headSize = 0;
    quint8 m_opcode = 0;
    bool m_fin = false;
    qint64 m_remaining = 0;
    // A data message being read (its frames land one after the other), and
    // a control frame's payload.
    QByteArray m_message;
    quint8 m_messageOpcode = 0;
    bool m_inMessage = false;
    QByteArray m_control;

    std::optional<int> m_closeCode;
    QByteArray m_closeReason;
    bool m_closedByPeer = false;
    bool m_broken = false;
    bool m_silent = false;
    // A frame is being written: an end it brings is reported later.
    bool m_writing = false;
    std::optional<int> m_refusedStatus;
    QAbstractSocket::SocketError m_error = QAbstractSocket::UnknownSocketError;
    QString m_errorString;
    TimerHandle m_closeTimer;
};

} // namespace halvery

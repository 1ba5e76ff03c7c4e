#pragma once

// One end of a WebSocket over a TCP (or TLS) socket, for the test peers: the
// relay's end of a connection it accepted (server role) or a server end's
// connection to the relay (client role). Framing as the WebSocket protocol
// has it: the client masks what it sends, the server never does; each side
// refuses the other's frames when they break that, or a reserved bit, an
// opcode, a control frame's size, a fragment's order or UTF-8 in text.
//
// Built to move large messages cheaply: a frame's payload is read from the
// socket straight into the buffer the message is handed on in (only headers
// and small frames pass through a small staging buffer), unmasked as it
// arrives, and every message comes with kFrontRoom bytes free in front of
// it, so a relay that forwards it puts its envelope and the next frame
// header there without a copy. Everything the socket holds is read in one
// turn of the event loop.
//
// Handlers may close the socket but must not delete it (deleteLater does).

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <functional>
#include <optional>

class QTcpSocket;

namespace halvery::test {

class TestWebSocket final : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kFrontRoom = 16;
    static constexpr qint64 kMaxMessageSize = 64 * 1024 * 1024;

    struct Handlers
    {
        // Server role: the upgrade request's path; the status returned
        // answers it (101 accepts, anything else refuses and ends).
        std::function<int(const QString &path)> upgrade;
        std::function<void()> opened;
        // A whole binary message, kFrontRoom bytes free in front of it.
        std::function<void(QByteArray message)> binary;
        // A whole text message, as UTF-8 (checked).
        std::function<void(QByteArray message)> text;
        // Once, when the connection is over.
        std::function<void()> ended;
    };

    // The server end of an accepted connection (taken over as a child);
    // reads the upgrade request from it in a later turn of the event loop.
    explicit TestWebSocket(QTcpSocket *accepted, QObject *parent = nullptr);
    // The client end: dials a ws:// or wss:// URL and asks for the upgrade.
    explicit TestWebSocket(const QUrl &url, QObject *parent = nullptr);
    ~TestWebSocket() override;

    // Set before the event loop runs again (handlers may name the socket).
    void setHandlers(Handlers handlers) { m_handlers = std::move(handlers); }

    [[nodiscard]] bool isOpen() const { return m_state == State::open; }
    [[nodiscard]] bool hasEnded() const { return m_state == State::ended; }
    // The upgrade request's path (server role).
    [[nodiscard]] const QString &path() const { return m_path; }
    [[nodiscard]] QTcpSocket *socket() const { return m_socket; }

    // Sends one message in one frame. A payload that leaves room in front of
    // it (QByteArray free space) gets its header there; a client's payload
    // is masked where it lies.
    void sendBinary(QByteArray payload);
    void sendText(const QByteArray &utf8);
    // Sends a close frame and ends the connection.
    void close(quint16 code, const QString &reason = {});
    void abort();

    // The first close code sent or received, and its reason.
    [[nodiscard]] std::optional<int> closeCode() const { return m_closeCode; }
    [[nodiscard]] QString closeReason() const { return m_closeReason; }

private:
    enum class State { handshaking, open, closing, ended };
    enum class Role { server, client };

    void attach();
    void onReadyRead();
    // Reads up to `size` bytes: 0 when nothing is there now, -1 once the
    // connection is over.
    qint64 receive(char *to, qint64 size);
    // Reads more into the staging buffer; false when nothing came.
    bool stage();
    bool readHandshake();
    bool readServerHandshake(const QByteArray &head);
    bool readClientHandshake(const QByteArray &head);
    // Reads a frame header out of the staged bytes; false until one is whole.
    bool takeHeader();
    // Copies / reads the running frame's payload; false when nothing came.
    bool readPayload();
    void payloadArrived(char *at, qint64 size);
    void frameComplete();
    void handleControl(quint8 opcode, const QByteArray &payload);
    void writeFrame(quint8 opcode, QByteArray payload);
    void failConnection(quint16 code, const char *reason);
    void end();

    Role m_role;
    Handlers m_handlers;
    QTcpSocket *m_socket = nullptr;
    int m_descriptor = -1; // read from directly (an accepted TCP socket)
    State m_state = State::handshaking;
    QString m_path;
    QByteArray m_key;
    QByteArray m_head; // the handshake as far as it came

    // Headers and small frames are read here first.
    QByteArray m_staged;
    qsizetype m_stagedFrom = 0;
    qsizetype m_stagedTo = 0;

    // The running frame.
    quint8 m_opcode = 0;
    bool m_fin = false;
    bool m_masked = false;
    uchar m_mask[4] = {};
    qint64 m_done = 0; // payload bytes of the frame so far (the mask's phase)
    qint64 m_left = 0;
    char *m_target = nullptr;
    // The message being assembled (continuations append) and a control
    // frame's payload.
    QByteArray m_message;
    quint8 m_messageOpcode = 0;
    bool m_inMessage = false;
    QByteArray m_control;
    bool m_broken = false;

    std::optional<int> m_closeCode;
    QString m_closeReason;
};

} // namespace halvery::test

#pragma once

// A relay service on loopback for tests. Rooms have a server end
// (/v1/rooms/<room>/server) and one client end (/v1/rooms/<room>/phone).
// Binary messages from the client end lose their 0x10 envelope on the way to
// the server end and get one on the way back. The client's text "ping" is
// answered with "pong" (unless `answerPings` is off).
//
// To the server end the relay says "phone-open" and "phone-closed" as text;
// the server end may say "close <code> <reason>" to close the client end.
//
// Upgrades of the client end are refused with 503 while the room has no
// server end, with 429 while it has a client, or with `refuseNext`.

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

#include <optional>

class QSslConfiguration;
class QTcpServer;

namespace halvery::test {

class TestWebSocket;

class TestRelay : public QObject
{
    Q_OBJECT
public:
    explicit TestRelay(QObject *parent = nullptr);
    ~TestRelay() override;

    // Serves wss instead, presenting the configuration's certificate, on
    // every address of this machine; routes name `host` (an address or name
    // the certificate holds, not loopback, so clients dial wss). The server
    // end still connects to 127.0.0.1. Call before listen().
    void useTls(const QSslConfiguration &configuration, const QString &host);
    bool listen();
    [[nodiscard]] quint16 port() const;
    // "127.0.0.1:<port>" (or the TLS host), as a relay route's host.
    [[nodiscard]] QString host() const;
    [[nodiscard]] QUrl serverURL(const QString &roomId) const;
    // Whether a server end has joined the room.
    [[nodiscard]] bool hasServer(const QString &roomId) const;

    // The next client-end upgrade is answered with this HTTP status.
    std::optional<int> refuseNext;
    bool answerPings = true;

    // Closes the room's client end with a close code.
    void closePhone(const QString &roomId, int code, const QString &reason = {});
    // Resets the room's client end (an RST, as a relay that dies sends).
    void resetPhone(const QString &roomId);
    // Sends raw binary / text to the client end (no envelope added).
    void sendRawToPhone(const QString &roomId, const QByteArray &bytes);
    void sendTextToPhone(const QString &roomId, const QString &text);
    [[nodiscard]] bool hasPhone(const QString &roomId) const;
    [[nodiscard]] int phoneConnections() const { return m_phoneConnections; }
    [[nodiscard]] int pingsSeen() const { return m_pings; }
    // The close code the last client end closed with (its own close frame).
    [[nodiscard]] std::optional<int> lastPhoneCloseCode() const { return m_lastPhoneCloseCode; }
    [[nodiscard]] QString lastPhoneCloseReason() const { return m_lastPhoneCloseReason; }

Q_SIGNALS:
    void phoneOpened(const QString &roomId);
    void phoneClosed(const QString &roomId);

private:
    struct Room
    {
        QPointer<TestWebSocket> server;
        QPointer<TestWebSocket> phone;
    };
    // Which room and end a connection asked for.
    struct End
    {
        QString roomId;
        bool server = false;
    };
    void onTcpConnection();
    // The status an upgrade to `path` is answered with (101 admits it).
    int admit(const QString &path, End &end);
    void joined(TestWebSocket *ws, const End &end);
    void fromServer(const End &end, QByteArray message);
    void fromPhone(const End &end, QByteArray message);
    void ended(TestWebSocket *ws, const End &end);

    QTcpServer *m_tcp;
    std::optional<QString> m_tlsHost;
    QHash<QString, Room> m_rooms;
    int m_phoneConnections = 0;
    int m_pings = 0;
    std::optional<int> m_lastPhoneCloseCode;
    QString m_lastPhoneCloseReason;
};

} // namespace halvery::test

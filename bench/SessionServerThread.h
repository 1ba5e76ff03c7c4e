#pragma once

// The test session server on a thread of its own, so that its sending is no
// work of the thread a benchmark measures.

#include "support/TestSessionServer.h"

#include <QtCore/QSemaphore>
#include <QtCore/QThread>
#include <QtCore/QUrl>

namespace halvery::bench {

class SessionServerThread : public QThread
{
public:
    SessionServerThread()
    {
        start();
        m_ready.acquire();
    }
    ~SessionServerThread() override
    {
        quit();
        wait();
    }
    [[nodiscard]] QUrl url() const { return m_url; }
    [[nodiscard]] int openSockets() const { return m_open.loadAcquire(); }
    // Sends one text frame to every open socket, from the server's thread.
    void send(const QByteArray &frame)
    {
        QMetaObject::invokeMethod(m_server, [server = m_server, frame] { server->sendText(frame); });
    }

protected:
    void run() override
    {
        test::TestSessionServer server;
        server.listen();
        QObject::connect(&server, &test::TestSessionServer::socketOpened, [this] { m_open.ref(); });
        m_server = &server;
        m_url = server.baseUrl();
        m_ready.release();
        exec();
    }

private:
    QSemaphore m_ready;
    QUrl m_url;
    test::TestSessionServer *m_server = nullptr;
    QAtomicInt m_open;
};

} // namespace halvery::bench

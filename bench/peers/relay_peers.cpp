// The relay and the server's end of a channel as a process of their own, for
// bench_relay_process: the test relay on loopback and a server end in its
// room that answers GET with a body of the size given as the first argument
// and POST with the size of the body it received. Prints the room's route as
// one line ("route <host> <room> <server key>") once the server end is in the
// room, then serves until it is ended.
//
// The relay runs on a thread of its own once the server end is in its room:
// a relay and a server's end never share a thread where users meet them (the
// relay is a service elsewhere, the server's end runs on the computer), and
// on one thread each would wait for the other's work.

#include "support/TestRelay.h"
#include "support/TestServerEndpoint.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <cstdio>

#include <malloc.h>

using namespace halvery;

int main(int argc, char **argv)
{
    // Buffers of a transfer are taken and given back by the hundred: they are
    // kept in the heap (not mapped and unmapped one by one, and the heap not
    // handed back to the system between transfers), so that their pages are
    // not faulted in again for each.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    const qint64 size = argc > 1 ? QByteArray(argv[1]).toLongLong() : 32 * 1024 * 1024;
    test::TestRelay relay;
    if (!relay.listen())
        return 1;
    test::TestServerEndpoint endpoint(relay, QStringLiteral("AAECAwQFBgcICQoLDA0ODw"));
    if (!endpoint.connectToRelay())
        return 1;
    // Transfer after transfer: nothing is kept for a test to look at.
    endpoint.keepRecords = false;
    endpoint.prepareRequestBody(size);
    const QByteArray payload(size, 'p');
    endpoint.handler = [payload](const test::TestServerEndpoint::Request &request) {
        if (request.method == QLatin1String("POST"))
            return test::TestServerEndpoint::Reply { 200, {}, QByteArray::number(request.body.size()), false };
        return test::TestServerEndpoint::Reply { 200,
            { { QStringLiteral("content-length"), QString::number(payload.size()) } }, payload, false };
    };
    const RelayRoute route = endpoint.route();
    // From here on the endpoint asks nothing of the relay: the two only speak
    // over their WebSocket.
    QThread relayThread;
    relayThread.setObjectName(QStringLiteral("relay"));
    relay.moveToThread(&relayThread);
    relayThread.start();
    std::printf("route %s %s %s\n", qPrintable(route.host), qPrintable(route.roomId), qPrintable(route.serverKey));
    std::fflush(stdout);
    const int status = QCoreApplication::exec();
    relayThread.quit();
    relayThread.wait();
    return status;
}

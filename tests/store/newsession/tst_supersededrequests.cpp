// Lookups that a newer one replaced, or that nobody waits for any more, stop
// their requests at once: over a relay on loopback, the stream of the "@"
// file lookup, the folder browser's listing and the folder's agents is reset
// with "cancelled" instead of staying open until the server answers.

#include "net/api/ServerClient.h"
#include "net/relay/RelayFixture.h"
#include "net/relay/RelayHTTPTransport.h"
#include "store/composer/MentionSource.h"
#include "store/newsession/FolderAgentsModel.h"
#include "store/newsession/FolderBrowserModel.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

// Each value is one row of the test below. The newer and other values replace a running request
// with a second one, while the rest end it with nothing to follow. Values that share a starting
// request share a branch of the switch.
enum class Case {
    newerFileQuery,
    mentionsEnd,
    newerListing,
    browserReset,
    browserEnds,
    otherAgentsFolder,
    agentsCancelled,
    agentsEnd
};

// A server behind a relay that answers nothing.
struct RelayedServer
{
    // Declared first and so destroyed last: the transport and the client are built on this
    // fixture's channel, clock and endpoint and go before it.
    RelayFixture f;
    std::shared_ptr<RelayHTTPTransport> transport;
    std::shared_ptr<ServerClient> client;

    RelayedServer()
    {
        // A held reply leaves its stream open, so a request cannot finish by being answered while
        // the test waits for the reset.
        f.endpoint.handler = [](const TestServerEndpoint::Request &) {
            TestServerEndpoint::Reply reply;
            reply.hold = true;
            return reply;
        };
        transport = std::make_shared<RelayHTTPTransport>(f.channel, 15'000, f.clock);
        ServerClient::Hooks hooks;
        // Both hooks are coroutines without captures, and they take the URL by value, so nothing
        // they use can dangle if they are suspended.
        hooks.token = [](QUrl) -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); };
        hooks.allowsToken = [](QUrl) -> QCoro::Task<bool> { co_return true; };
        // The same transport fills both transport arguments, so requests of either kind go through
        // the relay.
        client = ServerClient::create(f.endpoint.route().syntheticURL(), transport, transport, hooks);
    }

    // The stream of the first request whose path (with its query) begins
    // with `prefix`, once it has arrived.
    quint32 streamOf(const QString &prefix)
    {
        // Filled by the predicate with the earliest matching request in the endpoint's list. The
        // dereference at the end relies on the wait having found one.
        std::optional<quint32> found;
        f.until([&] {
            for (const TestServerEndpoint::Request &r : f.endpoint.requests()) {
                // The path includes the query, so the prefix tells the endpoints apart:
                // "/api/folders?path=" matches neither "/api/folders/files?path=" nor
                // "/api/folders/agents?path=". A prefix ending in "query=ma" would also match
                // "query=mai", which is why the callers look up the stream before they send the
                // newer request.
                if (r.path.startsWith(prefix)) {
                    found = r.streamID;
                    return true;
                }
            }
            return false;
        });
        return *found;
    }
    [[nodiscard]] QList<quint32> resetStreams() const
    {
        // Streams appear in the order their resets arrived, and a stream reset twice appears
        // twice. Resets with another code are left out, so a stream that ended for a different
        // reason does not count as cancelled.
        QList<quint32> out;
        for (const ChannelFrame &frame : f.endpoint.framesReceived()) {
            if (const frame::Reset *r = frame.as<frame::Reset>(); r && r->code == ChannelResetCode::cancelled)
                out.append(r->streamID);
        }
        return out;
    }
};

FolderEntry folder(const QString &path)
{
    // The name is the part after the last slash: "/code" gives "code".
    FolderEntry entry;
    entry.path = path;
    entry.name = path.section(u'/', -1);
    return entry;
}

} // namespace

// The data table keeps its values in QVariant, which needs the enum as a metatype. The macro
// specializes a Qt template and has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Case)

class SupersededRequestsTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void supersededRequestResetsItsStream_data()
    {
        QTest::addColumn<Case>("what");
        QTest::newRow("@ files, a newer query") << Case::newerFileQuery;
        QTest::newRow("@ files, the source ends") << Case::mentionsEnd;
        QTest::newRow("folder listing, a newer listing") << Case::newerListing;
        QTest::newRow("folder listing, back to the start") << Case::browserReset;
        QTest::newRow("folder listing, the sheet ends") << Case::browserEnds;
        QTest::newRow("folder agents, another folder") << Case::otherAgentsFolder;
        QTest::newRow("folder agents, cancelled") << Case::agentsCancelled;
        QTest::newRow("folder agents, the sheet ends") << Case::agentsEnd;
    }
    // Each row starts one request, waits until the server has it and notes its stream, then
    // replaces or ends the request and waits for the reset of that stream.
    void supersededRequestResetsItsStream()
    {
        QFETCH(Case, what);
        RelayedServer s;
        // The three owners are held by pointer so that the rows about an ending can destroy one in
        // the middle of the test. The server is declared before them and outlives them.
        auto mentions = std::make_unique<MentionSource>(s.client, 120, s.f.clock);
        auto browser = std::make_unique<FolderBrowserModel>();
        auto agents = std::make_unique<FolderAgentsModel>();

        quint32 stale = 0;
        switch (what) {
        case Case::newerFileQuery:
        case Case::mentionsEnd:
            mentions->refresh(QStringLiteral("/p"), QStringLiteral("ma"), 0, QStringLiteral("s"));
            // The clock moves by the same 120 that the source was built with. Without this step
            // the lookup for "ma" could still be waiting when the stream is looked up.
            s.f.clock.advance(120);
            stale = s.streamOf(QStringLiteral("/api/folders/files?path=%2Fp&query=ma"));
            // The test does not advance the clock after this second refresh, so the reset of the
            // old stream must not depend on the new query's delay running out.
            if (what == Case::newerFileQuery)
                mentions->refresh(QStringLiteral("/p"), QStringLiteral("mai"), 0, QStringLiteral("s"));
            else
                mentions.reset();
            break;
        case Case::newerListing:
        case Case::browserReset:
        case Case::browserEnds:
            browser->loadEntries(s.client);
            stale = s.streamOf(QStringLiteral("/api/folders?path="));
            if (what == Case::newerListing) {
                // Going down into a folder and loading are separate calls. The second load is the
                // newer listing that takes the place of the one for the starting folder.
                browser->descend(folder(QStringLiteral("/code")));
                browser->loadEntries(s.client);
                QVERIFY(browser->isLoading());
            } else if (what == Case::browserReset) {
                // This is the model's own method: the object lives on and goes back to its start.
                browser->reset();
            } else {
                // This is the pointer's reset, with a dot instead of an arrow: it destroys the
                // model while its listing is still open.
                browser.reset();
            }
            break;
        case Case::otherAgentsFolder:
        case Case::agentsCancelled:
        case Case::agentsEnd:
            agents->load(s.client, QStringLiteral("/a"), nullptr);
            stale = s.streamOf(QStringLiteral("/api/folders/agents?path=%2Fa"));
            if (what == Case::otherAgentsFolder)
                agents->load(s.client, QStringLiteral("/b"), nullptr);
            else if (what == Case::agentsCancelled)
                agents->cancel();
            else
                agents.reset();
            break;
        }
        // The reset travels over the relay, so it has to be waited for. The equality check after
        // it is stricter than the wait: it also fails if another stream, such as that of the newer
        // request, was cancelled too.
        s.f.until([&] { return s.resetStreams().contains(stale); });
        QCOMPARE(s.resetStreams(), QList<quint32> { stale });
        // The newer request (when there is one) still runs.
        if (what == Case::newerListing)
            QVERIFY(browser->isLoading());
        // The end of the replaced load for "/a" must not clear the loading state that now belongs
        // to "/b".
        if (what == Case::otherAgentsFolder)
            QVERIFY(agents->isLoading());
        // Here the check goes by the query text: "mai" has to stay in place for "/p" after the
        // lookup for "ma" has been torn down.
        if (what == Case::newerFileQuery)
            QCOMPARE(mentions->fileTaskQuery(QStringLiteral("/p")), std::optional<QString>(QStringLiteral("mai")));
    }
};

HALVERY_TEST(SupersededRequestsTest);
#include "tst_supersededrequests.moc"

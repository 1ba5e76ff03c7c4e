/*
 * Tests the check that a local server must pass before it is handed the local token. The client
 * posts a random nonce, and the server has to return the HMAC-SHA256 of it, keyed with the token,
 * which shows that it knows the token without either side sending it. Responder plays the server
 * on a loopback port, and Identity points the real EmbeddedServerIdentity at it. The tests ask
 * about the embedded server's address while the proof requests go to the responder, so no server
 * is needed on the real port. Health probe and pairing are then run on top of the same pair.
 */
#include "net/local/EmbeddedServer.h"
#include "net/local/EmbeddedServerHealthProbe.h"
#include "net/local/EmbeddedServerIdentity.h"
#include "net/local/ServerIdentityProof.h"
#include "support/LoopbackHttpServer.h"
#include "support/TestMain.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMessageAuthenticationCode>
#include <QtCore/QTemporaryDir>

#include <QCoro/QCoroTask>

using namespace halvery;
using namespace halvery::test;

namespace {
const QString kLocalToken = QStringLiteral("local-secret-token");
const QString kProofPath = QStringLiteral("/api/identity-proof");

// The message is the nonce's hex text as UTF-8, not the bytes it encodes. The result is 64
// lower-case hex digits.
QString hmacHex(const QString &key, const QString &message)
{
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(message.toUtf8(), key.toUtf8(), QCryptographicHash::Sha256).toHex());
}

// The local server's side of the proof, with ways to get it wrong.
struct Responder
{
    // Right and Upper must be accepted, the others refused. Status201 and Fails still carry the
    // correct proof, so there the status code alone has to cause the refusal.
    enum class Mode { Right, Upper, Short, Status201, WrongKey, Fails };
    LoopbackHttpServer http;
    Mode mode = Mode::Right;

    Responder()
    {
        // The handler reads `mode` at each request, so a test can change the server's behaviour
        // between two calls. It captures `this`, so the Responder has to stay where it was built.
        http.route("POST", kProofPath, [this](const RecordedRequest &request) {
            const QString nonce = QJsonDocument::fromJson(request.body).object().value("nonce").toString();
            QString proof = hmacHex(mode == Mode::WrongKey ? QStringLiteral("other") : kLocalToken, nonce);
            int status = 200;
            switch (mode) {
            case Mode::Upper:
                proof = proof.toUpper();
                break;
            case Mode::Short:
                proof.chop(1);
                break;
            case Mode::Status201:
                status = 201;
                break;
            case Mode::Fails:
                status = 500;
                break;
            // Right and WrongKey need nothing more here, since the key was already chosen above.
            default:
                break;
            }
            return CannedReply::json(QJsonDocument(QJsonObject { { "proof", proof } }).toJson(), status);
        });
    }
    // Counts proof requests only; health requests to the same server are left out.
    int requests() const { return http.count(kProofPath); }
};

struct Identity
{
    // Counts how often the identity asks for the token. Like `token`, it is declared before
    // `identity`, so both are initialised before the reader that uses them is handed over.
    int tokenReads = 0;
    // Resetting this makes the reader report that there is no local token.
    std::optional<QString> token = kLocalToken;
    EmbeddedServerIdentity identity;
    explicit Identity(const QUrl &serverURL)
        : identity(serverURL, [this] {
            ++tokenReads;
            return token;
        })
    {
    }
};

class FakePairing final : public EmbeddedServer::PairingTarget
{
public:
    bool paired = false;
    QStringList codes;
    bool isPaired() const override { return paired; }
    bool needsPairing() const override { return false; }
    // Pairing succeeds at once and flips `paired`, so a second attempt on the same object finds
    // nothing to do. The code is taken by value, so the coroutine owns its copy.
    QCoro::Task<void> pair(QString code) override
    {
        codes.append(code);
        paired = true;
        co_return;
    }
};
} // namespace

Q_DECLARE_METATYPE(Responder::Mode)

class IdentityProofTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hex()
    {
        const QString nonce = ServerIdentityProof::makeNonce();
        // 64 hex digits are 32 random bytes.
        QCOMPARE(nonce.size(), 64);
        QCOMPARE(nonce, nonce.toLower());
        QVERIFY(nonce != ServerIdentityProof::makeNonce());
        // The explicit length is needed because the data starts with a zero byte; without it the
        // array would end there and be empty.
        QCOMPARE(ServerIdentityProof::hexString(QByteArray("\x00\xab\xff", 3)), QStringLiteral("00abff"));
        QCOMPARE(ServerIdentityProof::dataFromHex(QStringLiteral("00ABfF")), QByteArray("\x00\xab\xff", 3));
        // An empty string is valid hex for no bytes. It differs from nullopt, which marks input
        // that cannot be decoded: an odd number of digits, or characters that are not hex.
        QCOMPARE(ServerIdentityProof::dataFromHex(QString()), QByteArray());
        QCOMPARE(ServerIdentityProof::dataFromHex(QStringLiteral("abc")), std::nullopt);
        QCOMPARE(ServerIdentityProof::dataFromHex(QStringLiteral("zz")), std::nullopt);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("proof");
        QTest::addColumn<bool>("expected");
        // Must be the same nonce that matches() below passes in, or even the right proof would
        // fail.
        const QString nonce = QString(64, u'a');
        const QString right = hmacHex(kLocalToken, nonce);
        QTest::newRow("right, lower case") << right << true;
        QTest::newRow("right, upper case") << right.toUpper() << true;
        QTest::newRow("63 characters") << right.left(63) << false;
        QTest::newRow("65 characters") << right + u'0' << false;
        // Still 64 characters long, so the length alone cannot reject it.
        QTest::newRow("not hex") << QString(right).replace(0, 1, u'g') << false;
        QTest::newRow("other key") << hmacHex(QStringLiteral("other"), nonce) << false;
    }
    void matches()
    {
        QFETCH(QString, proof);
        QFETCH(bool, expected);
        QCOMPARE(ServerIdentityProof::matches(proof, kLocalToken, QString(64, u'a')), expected);
    }

    void proofAgainstResponder_data()
    {
        QTest::addColumn<Responder::Mode>("mode");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("right") << Responder::Mode::Right << true;
        QTest::newRow("upper-case hex") << Responder::Mode::Upper << true;
        QTest::newRow("63 characters") << Responder::Mode::Short << false;
        QTest::newRow("status 201") << Responder::Mode::Status201 << false;
        QTest::newRow("wrong key") << Responder::Mode::WrongKey << false;
        QTest::newRow("server error") << Responder::Mode::Fails << false;
    }
    void proofAgainstResponder()
    {
        QFETCH(Responder::Mode, mode);
        QFETCH(bool, allowed);
        Responder responder;
        responder.mode = mode;
        Identity local(responder.http.baseURL());
        // Only an answer with status 200 and a wrong proof is logged as critical; 201 and 500 are
        // refused without that message. The expectation has to be set before the call, and the
        // test fails if the message does not come.
        if (mode == Responder::Mode::WrongKey || mode == Responder::Mode::Short)
            QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("answered a wrong identity proof"));
        QCOMPARE(QCoro::waitFor(local.identity.allowsToken(EmbeddedServer::url(), false)), allowed);
        QCOMPARE(local.identity.matched(), allowed);
        // One request in every row: a failed proof is not retried by the identity itself.
        QCOMPARE(responder.requests(), 1);
        const RecordedRequest &request = responder.http.requests().first();
        // The proof request must not give the token away: it has no authorization header, and its
        // body holds nothing but the nonce.
        QVERIFY(!request.hasHeader("authorization"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(QJsonDocument::fromJson(request.body).object().keys(), QStringList { "nonce" });
    }

    // None of these is the embedded address: they differ in host or port, or use the IPv6
    // loopback. They are allowed without a request and without even reading the token.
    void otherServersNeedNoProof()
    {
        Responder responder;
        Identity local(responder.http.baseURL());
        for (const char *url :
            { "https://mac.example.com:13220", "http://localhost:8080", "http://[::1]:13220", "http://localhost" })
            QVERIFY(QCoro::waitFor(local.identity.allowsToken(QUrl(url), false)));
        QCOMPARE(local.tokenReads, 0);
        QCOMPARE(responder.requests(), 0);
    }

    void noTokenSendsNothing()
    {
        Responder responder;
        Identity local(responder.http.baseURL());
        local.token.reset();
        // Without a token there is nothing to check a proof against, so the answer is no before a
        // request is made.
        QVERIFY(!QCoro::waitFor(local.identity.allowsToken(EmbeddedServer::url(), false)));
        QCOMPARE(responder.requests(), 0);
    }

    void concurrentCallersShareOneProof()
    {
        Responder responder;
        Identity local(responder.http.baseURL());
        // QCoro tasks start running when they are created, so all ten calls are under way before
        // the first is awaited. Every second one asks for a fresh proof, and those too join the
        // one in flight.
        std::vector<QCoro::Task<bool>> callers;
        for (int i = 0; i < 10; ++i)
            callers.push_back(local.identity.allowsToken(QUrl("http://127.0.0.1:13220"), i % 2 == 0));
        for (auto &caller : callers)
            QVERIFY(QCoro::waitFor(std::move(caller)));
        QCOMPARE(responder.requests(), 1);

        // Remembered: no request without `fresh`, a new proof with it.
        QVERIFY(QCoro::waitFor(local.identity.allowsToken(EmbeddedServer::url(), false)));
        QCOMPARE(responder.requests(), 1);
        QVERIFY(QCoro::waitFor(local.identity.allowsToken(EmbeddedServer::url(), true)));
        QCOMPARE(responder.requests(), 2);
    }

    // A success is forgotten when the connection drops or the server
    // restarts: whatever answers on the port next must prove itself.
    void resetForgetsTheProof()
    {
        Responder responder;
        Identity local(responder.http.baseURL());
        QVERIFY(QCoro::waitFor(local.identity.allowsToken(EmbeddedServer::url(), false)));
        local.identity.reset();
        QVERIFY(!local.identity.matched());
        responder.mode = Responder::Mode::WrongKey; // an impostor took the port
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("answered a wrong identity proof"));
        QVERIFY(!QCoro::waitFor(local.identity.allowsToken(EmbeddedServer::url(), false)));
        // The second request shows that reset() dropped the remembered success; otherwise the call
        // would have been allowed without asking.
        QCOMPARE(responder.requests(), 2);

        // A reset while a proof runs: its callers get the answer, but it is
        // not remembered.
        responder.mode = Responder::Mode::Right;
        // The task is already running when reset() is called on the next line, because creating it
        // starts it.
        auto running = local.identity.allowsToken(EmbeddedServer::url(), false);
        local.identity.reset();
        QVERIFY(QCoro::waitFor(std::move(running)));
        QVERIFY(!local.identity.matched());
    }

    void healthProbeSendsOnlyAVerifiedToken()
    {
        Responder responder;
        responder.http.reply(
            "GET", QStringLiteral("/api/health"), CannedReply::json("{\"live\":2,\"bundleVersion\":\"1.0 (5)\"}"));
        Identity local(responder.http.baseURL());
        VirtualClock clock;
        const auto health = QCoro::waitFor(EmbeddedServerHealthProbe::fetch(2000, local.identity, clock));
        QCOMPARE(health, (EmbeddedServerHealth { 2, QStringLiteral("1.0 (5)") }));
        // The proof request comes first, so the last one recorded is the health request, now
        // carrying the token.
        QCOMPARE(responder.http.requests().last().header("authorization"), "Bearer " + kLocalToken.toUtf8());

        // The identity has just matched, yet the probe is expected to ask again and notice the
        // wrong key. The health is still fetched, only without the token.
        responder.mode = Responder::Mode::WrongKey;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("answered a wrong identity proof"));
        QVERIFY(QCoro::waitFor(EmbeddedServerHealthProbe::fetch(2000, local.identity, clock)));
        QVERIFY(!responder.http.requests().last().hasHeader("authorization"));

        // This reply lacks `live`, so the probe reports no health at all, even though the proof
        // succeeds.
        responder.http.reply("GET", QStringLiteral("/api/health"), CannedReply::json("{\"bundleVersion\":\"1.0\"}"));
        responder.mode = Responder::Mode::Right;
        QCOMPARE(QCoro::waitFor(EmbeddedServerHealthProbe::fetch(2000, local.identity, clock)), std::nullopt);
    }

    void pairsWithTheVerifiedToken()
    {
        Responder responder;
        Identity local(responder.http.baseURL());
        FakePairing pairing;
        QList<QString> tokensUsed;
        // Records the token it is handed, so the test can check that it is the verified one. The
        // captures are references, so the lambda and the list must outlive the pairing task.
        auto pairingCode = [&](QUrl, QString token) -> QCoro::Task<QString> {
            tokensUsed.append(token);
            co_return QStringLiteral("482913");
        };
        VirtualClock clock;
        QVERIFY(QCoro::waitFor(EmbeddedServer::pairIfNeeded(
            pairing, EmbeddedServer::url(), local.identity, pairingCode, 30, 1000, clock)));
        QCOMPARE(pairing.codes, QStringList { "482913" });
        QCOMPARE(tokensUsed, QList<QString> { kLocalToken });
        // Paired already, or not the local server: nothing to do.
        QVERIFY(!QCoro::waitFor(EmbeddedServer::pairIfNeeded(
            pairing, EmbeddedServer::url(), local.identity, pairingCode, 30, 1000, clock)));
        // Still the one request from the first call: the second stops before it asks for a proof.
        QCOMPARE(responder.requests(), 1);
    }

    void pairingGivesUpAfterTheAttempts()
    {
        Responder responder;
        responder.mode = Responder::Mode::Fails;
        Identity local(responder.http.baseURL());
        FakePairing pairing;
        int codeRequests = 0;
        // Counts its calls so the test can show that it never runs: without a proof no pairing
        // code is requested.
        auto pairingCode = [&](QUrl, QString) -> QCoro::Task<QString> {
            ++codeRequests;
            co_return QString();
        };
        VirtualClock clock;
        // The last numbers are the attempts and the pause between them in milliseconds, as the
        // loop below steps through them.
        auto task = EmbeddedServer::pairIfNeeded(
            pairing, EmbeddedServer::url(), local.identity, pairingCode, 30, 1000, clock);
        // Each round waits for the request and then for the pause to be scheduled before moving
        // the clock. Advancing earlier would pass by a timer not yet set, and the next attempt
        // would not come. The 30 rounds take 30 seconds of virtual time only.
        for (int attempt = 1; attempt <= 30; ++attempt) {
            QTRY_COMPARE(responder.requests(), attempt);
            QTRY_COMPARE(clock.nextDueIn(), qint64(1000)); // each failure waits a second
            clock.advance(1000);
        }
        QVERIFY(!QCoro::waitFor(std::move(task)));
        QCOMPARE(responder.requests(), 30);
        QCOMPARE(codeRequests, 0);
        QVERIFY(pairing.codes.isEmpty());
    }

    void embeddedAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("embedded");
        // Host names ignore letter case, and a path of just a slash changes nothing.
        QTest::newRow("capitals, trailing slash") << "http://LOCALHOST:13220/" << true;
        QTest::newRow("IPv4 loopback") << "http://127.0.0.1:13220" << true;
        QTest::newRow("other port") << "http://localhost:8080" << false;
        // Without a port the URL means HTTP's default 80, not 13220.
        QTest::newRow("no port") << "http://localhost" << false;
        QTest::newRow("IPv6 loopback") << "http://[::1]:13220" << false;
    }
    void embeddedAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, embedded);
        QCOMPARE(EmbeddedServer::isEmbedded(QUrl(url)), embedded);
    }

    void tokenFile()
    {
        QTemporaryDir dir;
        // WriteOnly truncates, so each call replaces the previous content, and the file is closed
        // when the lambda returns.
        const auto write = [&](const QByteArray &text) {
            QFile file(dir.filePath("local-token"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        write("abc123\n");
        QCOMPARE(EmbeddedServer::readLocalToken(dir.filePath("local-token")), QStringLiteral("abc123"));
        // A file with nothing but white space counts as no token, just like a missing file.
        write(" \n\t");
        QCOMPARE(EmbeddedServer::readLocalToken(dir.filePath("local-token")), std::nullopt);
        QCOMPARE(EmbeddedServer::readLocalToken(dir.filePath("missing")), std::nullopt);
        // Only the end of the path is checked, as what comes before it depends on the user's
        // environment.
        QVERIFY(EmbeddedServer::localTokenPath().endsWith(QStringLiteral("/quorvane-beta/local-token")));
    }
};

HALVERY_TEST(IdentityProofTest);

#include "tst_identityproof.moc"

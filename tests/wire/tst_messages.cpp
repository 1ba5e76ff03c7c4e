/*
 * Checks the messages exchanged between app and server. One group of tests makes sure that every
 * case of both message variants has a case file that decodes; the others cover frames that are
 * skipped, the two forms of a chat message, memory shared between decoded items, and the exact
 * text of encoded messages. The directions differ on unknown tags: a ServerToApp message keeps the
 * tag, an AppToServer message is refused.
 */
#include "wire/messages/AppToServer.h"
#include "wire/messages/DecodeMessage.h"
#include "support/TestMain.h"
#include "wire/WireCases.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>

#include <set>

using namespace halvery;
using namespace halvery::test;

static const WireCaseTypes messagesTypes {
    { "ServerToApp", &roundTrip<ServerToApp> },
    { "AppToServer", &roundTrip<AppToServer> },
    { "ChatPage", &roundTrip<ChatPage> },
    { "Pick", &roundTrip<Pick> },
    { "PromptImage", &roundTrip<PromptImage> },
};

namespace {

// The variant indices of the messages of `record` that the case folder
// decodes successfully.
template <class M> std::set<size_t> casesCovered(const QString &record)
{
    // The environment variable takes precedence over the folder compiled in, so the same binary
    // can run against another set of cases.
    QString dir = qEnvironmentVariable("HALVERY_WIRE_CASES");
    if (dir.isEmpty())
        dir = QStringLiteral(HALVERY_WIRE_CASES_DIR);
    // A set, because several files may cover the same case.
    std::set<size_t> covered;
    const QDir folder(dir);
    for (const QString &name : folder.entryList({ QStringLiteral("*.json") }, QDir::Files)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A file that isn't a JSON object gives an empty one, whose record name is empty, so the
        // next check passes over it.
        const QJsonObject testCase = QJsonDocument::fromJson(file.readAll()).object();
        if (testCase.value(QLatin1String("record")).toString() != record)
            continue;
        try {
            // The index is added only after the decode succeeds. A file whose input is meant to
            // fail therefore covers nothing.
            covered.insert(wire::Codec<M>::decode(testCase.value(QLatin1String("input"))).value.index());
        } catch (const wire::DecodeError &) {
        }
    }
    return covered;
}

// Lists the uncovered variant indices: with four cases and {0, 2} covered it gives "1,3". An empty
// string means full coverage.
template <class M> QString missingCases(const std::set<size_t> &covered)
{
    QStringList missing;
    for (size_t i = 0; i < std::variant_size_v<typename M::Variant>; ++i) {
        if (!covered.count(i))
            missing << QString::number(i);
    }
    return missing.join(QLatin1Char(','));
}

} // namespace

class MessagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyCaseHasACaseFile()
    {
        // Comparing with an empty string makes a failure print the missing indices. They follow
        // the order of the variant's alternatives, so a newly added message needs a case file
        // before this passes.
        QCOMPARE(missingCases<ServerToApp>(casesCovered<ServerToApp>(QStringLiteral("ServerToApp"))), QString());
        QCOMPARE(missingCases<AppToServer>(casesCovered<AppToServer>(QStringLiteral("AppToServer"))), QString());
    }

    void decodeMessageSkipsBadFrames_data()
    {
        QTest::addColumn<QByteArray>("frame");
        QTest::newRow("not json") << QByteArray("{\"type\":");
        QTest::newRow("not an object") << QByteArray("[1]");
        QTest::newRow("no type") << QByteArray(R"({"id":"s"})");
        // The tag is known but its id is missing, so this fails on a field and not on the tag.
        QTest::newRow("missing key") << QByteArray(R"({"type":"board.none"})");
        QTest::newRow("bad nested record") << QByteArray(R"({"type":"session","session":{"id":1}})");
    }
    void decodeMessageSkipsBadFrames()
    {
        QFETCH(QByteArray, frame);
        // Must be registered before the call. QTest fails the test if the message never comes, so
        // this also checks that the skip is logged with the frame's size, 8 bytes for the first
        // row, and some reason after it.
        QTest::ignoreMessage(QtCriticalMsg,
            QRegularExpression(QStringLiteral("^Skipped undecodable message \\(%1 bytes\\): .+").arg(frame.size())));
        QCOMPARE(decodeMessage(frame), std::nullopt);
    }

    void decodeMessageReadsFrames()
    {
        const auto message = decodeMessage(R"({"type":"board.none","id":"s1"})");
        QVERIFY(message);
        QCOMPARE(std::get<ServerToApp::BoardNone>(message->value).id, QStringLiteral("s1"));
        // Tags are case-sensitive, so this one is unknown. Its id is a number, which would fail
        // for board.none, but the fields of an unknown message aren't checked.
        const auto unknown = decodeMessage(R"({"type":"Board.none","id":5})");
        QCOMPARE(unknown->type(), QStringLiteral("Board.none"));
        // Just the tag survives: encoding an unknown message again drops its other keys.
        QCOMPARE(wire::encodeJson(*unknown), QByteArray(R"({"type":"Board.none"})"));
    }

    void chatTailForm()
    {
        // A number in earlierRows selects the tail form. With null, as in the second frame below,
        // the same tag gives an ordinary chat.
        const auto tail = decodeMessage(R"({"type":"chat","id":"s","items":[],"reset":true,"earlierRows":40})");
        const auto *t = std::get_if<ServerToApp::ChatTail>(&tail->value);
        QVERIFY(t);
        QCOMPARE(t->tail.earlierRows, 40);
        QCOMPARE(tail->type(), QStringLiteral("chat"));
        const auto chat = decodeMessage(R"({"type":"chat","id":"s","items":[],"reset":true,"earlierRows":null})");
        QVERIFY(std::holds_alternative<ServerToApp::Chat>(chat->value));
    }

    // Items of one model call share its id and cost, tools share their name;
    // a long chat gets room for the rows streamed next, at most 1,024 rows.
    void decodedChatSharesRepeatedValuesAndHasRoom()
    {
        // Builds a chat in which two neighbouring rows share a message id: i / 2 gives msg_0 for
        // rows 0 and 1, and msg_1 for row 2. The cost and tool name are the same in all rows.
        const auto frame = [](int count) -> QByteArray {
            QByteArray items;
            for (int i = 0; i < count; ++i) {
                items += (i ? "," : "")
                    + QStringLiteral(
                        R"({"id":"i%1","at":%1,"kind":"tool","text":"","messageId":"msg_%2",)"
                        R"("callCost":{"totalUsd":0.5,"contextUsd":0,"cacheWriteUsd":0,"outputUsd":0},"tool":{"useId":"u%1","name":"Bash","input":"{}"}})")
                          .arg(i)
                          .arg(i / 2)
                          .toUtf8();
            }
            return R"({"type":"chat","id":"s","reset":true,"items":[)" + items + "]}";
        };
        // Three rows are the fewest that give one pair from the same call and one row from
        // another.
        const auto message = decodeMessage(frame(3));
        QVERIFY(message && std::holds_alternative<ServerToApp::Chat>(message->value));
        const QList<ChatItem> &items = std::get<ServerToApp::Chat>(message->value).items;
        QCOMPARE(items.size(), 3);
        // Equal text isn't enough here: isSharedWith is true only if both strings use the same
        // buffer.
        QVERIFY(items[0].messageId->isSharedWith(*items[1].messageId));
        QCOMPARE(*items[2].messageId, QStringLiteral("msg_1"));
        // Rows 0 and 2 belong to different calls, so tool names are shared across the chat and not
        // just within a call.
        QVERIFY(items[0].tool->name.isSharedWith(items[2].tool->name));
        // Compares addresses, so two equal copies of the cost would fail.
        QVERIFY(&*items[0].callCost == &*items[1].callCost);
        QCOMPARE(items[2].callCost->totalUsd, 0.5);

        // The two sizes test both sides of the limit. At 20,000 rows a quarter would be 5,000, so
        // the cap applies and at most kChatRoomRows + 16 rows of room are allowed.
        for (const qsizetype rows : { kChatRoomFrom, qsizetype(20'000) }) {
            const auto chat = decodeMessage(frame(int(rows)));
            QVERIFY(chat && std::holds_alternative<ServerToApp::Chat>(chat->value));
            const qsizetype capacity = std::get<ServerToApp::Chat>(chat->value).items.capacity();
            QVERIFY2(capacity > rows && capacity <= rows + std::min(rows / 4 + 16, kChatRoomRows + 16),
                qPrintable(QString::number(capacity)));
        }
    }

    void nonFiniteNumbersFailToEncode()
    {
        // JSON has no NaN or infinity, so encoding must throw in both directions instead of
        // writing a substitute.
        AppToServer seen { AppToServer::SessionSeen { QStringLiteral("s"), qQNaN(), std::nullopt } };
        QVERIFY_THROWS_EXCEPTION(wire::EncodeError, wire::encodeJson(seen));
        ServerToApp draft { ServerToApp::DraftAppend { QStringLiteral("s"), QStringLiteral("x"), qInf() } };
        QVERIFY_THROWS_EXCEPTION(wire::EncodeError, wire::encodeJson(draft));
    }

    void appToServerUnknownTag()
    {
        // The capital letter makes the tag unknown. Unlike in a ServerToApp message, that is an
        // error here, with the path pointing at the tag's key.
        try {
            (void)wire::decodeJson<AppToServer>(R"({"type":"Prompt","id":"s","picks":[],"text":""})");
            QFAIL("decoded");
        } catch (const wire::DecodeError &e) {
            QCOMPARE(e.path(), QStringLiteral("type"));
            QCOMPARE(e.reason(), QStringLiteral("Unknown AppToServer type Prompt"));
        }
    }

    void appToServerEncoding()
    {
        // Keys come out sorted, not in the order of the fields. The empty pick list is still
        // written, while the last two fields, left empty, are omitted.
        AppToServer prompt { AppToServer::Prompt { QStringLiteral("s"), {}, QStringLiteral("hi"), {}, {} } };
        QCOMPARE(wire::encodeJson(prompt), QByteArray(R"({"id":"s","picks":[],"text":"hi","type":"prompt"})"));
        // Here an empty optional is written as null instead of being left out, so the two kinds of
        // optional field must not be mixed up.
        AppToServer selection { AppToServer::BoardSelection { QStringLiteral("s"), std::nullopt } };
        QCOMPARE(wire::encodeJson(selection), QByteArray(R"({"id":"s","text":null,"type":"board.selection"})"));
        QCOMPARE(prompt.type(), QStringLiteral("prompt"));
        // the encoder writes tailRows as given; raising and capping it is the store's job
        AppToServer subscribe { AppToServer::Subscribe { QStringLiteral("s"), 5000 } };
        QCOMPARE(wire::encodeJson(subscribe), QByteArray(R"({"id":"s","tailRows":5000,"type":"subscribe"})"));
        // The wire name differs from the enumerator's spelling, so renaming one must not change
        // the other.
        QCOMPARE(wire::encodeJson(AppToServer::featureUsed(FeatureKey::compactCopySummary)),
            QByteArray(R"({"key":"compact.copy_summary","type":"feature.used"})"));
        QCOMPARE(wire::encodeJson(AppToServer::noticesHide(NoticeKind::compactCopied)),
            QByteArray(R"({"kind":"compact-copied","type":"notices.hide"})"));
        // "pinned" isn't a known kind. The message still decodes, and knownKinds() drops that
        // entry while keeping the others in order.
        const auto hidden = decodeMessage(R"({"type":"notices.hidden","kinds":["deleted","pinned","archived"]})");
        QCOMPARE(std::get<ServerToApp::NoticesHidden>(hidden->value).knownKinds(),
            QList<NoticeKind>({ NoticeKind::deleted, NoticeKind::archived }));
    }
};

HALVERY_TEST(MessagesTest);

#include "tst_messages.moc"

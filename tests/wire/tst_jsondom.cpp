// Reading from text (`decodeJson`, through the parsed document) gives the
// same records and the same errors as reading Qt's QJsonValue, including
// where the two parsers differ on their own: text only Qt's reader accepts,
// keys given twice, integers at the edges of 64 bits, escaped keys.

#include "support/TestMain.h"
#include "wire/chat/ChatItem.h"
#include "wire/messages/ServerToApp.h"

using namespace halvery;

namespace {

// Gives the record with an empty error, or no record with the error text. Only DecodeError is
// caught; another exception would escape and fail the test.
template <class T> std::pair<std::optional<T>, QString> readFromText(const QByteArray &text)
{
    try {
        return { wire::decodeJson<T>(text), {} };
    } catch (const wire::DecodeError &e) {
        return { std::nullopt, e.description() };
    }
}

// The same pair as above, but the text first becomes a QJsonValue and the codec reads that. The
// parse is inside the try block too, so malformed text is reported as an error text like a bad
// field.
template <class T> std::pair<std::optional<T>, QString> readFromValue(const QByteArray &text)
{
    try {
        return { wire::Codec<T>::decode(wire::parseJson(text)), {} };
    } catch (const wire::DecodeError &e) {
        return { std::nullopt, e.description() };
    }
}

} // namespace

class JsonDomTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsQtReader_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("decodes");
        // The extra text goes in just before the closing brace, so it has to start with a comma.
        // The declared return type makes the result a real QByteArray, even where Qt's string
        // builder would give an expression that refers to temporaries.
        const auto item = [](const char *extra) -> QByteArray {
            return QByteArray("{\"id\":\"i1\",\"at\":1.5,\"kind\":\"person\",\"text\":\"hello\"") + extra + "}";
        };
        QTest::newRow("plain") << item("") << true;
        // The repeated keys come after the first ones, so a reader that stops at the first match
        // would give "hello" and person instead.
        QTest::newRow("key given twice: the last wins") << item(",\"text\":\"second\",\"kind\":\"claude\"") << true;
        // The escape stands for the letter i, so the key is "id". Comparing raw key bytes would
        // miss it and report a missing key.
        QTest::newRow("escaped key") << QByteArray("{\"\\u0069d\":\"i1\",\"at\":1,\"kind\":\"person\",\"text\":\"x\"}")
                                     << true;
        // a lone surrogate: simdjson refuses it, Qt's reader takes it
        QTest::newRow("lone surrogate") << item(",\"sender\":\"a\\ud800b\"") << true;
        // This is 2^53 + 1, which a double can't hold exactly. It must decode, and to the same
        // number on both paths.
        QTest::newRow("integer past 2^53") << item(",\"workedMs\":9007199254740993") << true;
        // As a double, 2^63 - 1 becomes 2^63, one past the largest signed 64-bit value, so it is
        // refused.
        QTest::newRow("largest integer rounds past range") << item(",\"workedMs\":9223372036854775807") << false;
        // 2^64 - 1 fits an unsigned 64-bit integer but not a signed one.
        QTest::newRow("unsigned integer") << item(",\"workedMs\":18446744073709551615") << false;
        QTest::newRow("integer past 64 bits") << item(",\"workedMs\":123456789012345678901234567890") << false;
        // What counts is the value and not the spelling: 1e3 is the whole number 1000 and is
        // accepted, while 1.5 in the next row is refused.
        QTest::newRow("integer written as a double") << item(",\"workedMs\":1e3") << true;
        QTest::newRow("fraction for an integer") << item(",\"workedMs\":1.5") << false;
        QTest::newRow("negative zero") << item(",\"workedMs\":-0,\"costUsd\":-0.0") << true;
        // A double ends near 1.8e308, so this has no finite value.
        QTest::newRow("huge exponent") << item(",\"costUsd\":1e400") << false;
        // The bad value is in a nested record, so both readers have to give the same path to it
        // and the same reason.
        QTest::newRow("wrong type names the key")
            << item(",\"tool\":{\"useId\":\"t\",\"name\":\"Bash\",\"input\":5}") << false;
        QTest::newRow("null for a required key")
            << QByteArray("{\"id\":null,\"at\":1,\"kind\":\"person\",\"text\":\"x\"}") << false;
        QTest::newRow("malformed") << QByteArray("{\"id\":\"i1\",") << false;
        QTest::newRow("scalar root") << QByteArray("5") << false;
        // The object is complete before the extra letter, so a parser that stops at the end of the
        // root value would wrongly accept this.
        QTest::newRow("trailing garbage") << QByteArray(item("") + "x") << false;
        // The byte 0xff never occurs in UTF-8. Unlike the lone surrogate, which is written as a
        // plain ASCII escape, this makes the text itself invalid.
        QTest::newRow("invalid UTF-8") << item(",\"sender\":\"\xff\"") << false;
    }

    void sameAsQtReader()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, decodes);
        const auto [fromText, textError] = readFromText<ChatItem>(text);
        const auto [fromValue, valueError] = readFromValue<ChatItem>(text);
        // The expected outcome is checked on the text path only; the two comparisons below carry
        // it over to the other path.
        QCOMPARE(fromText.has_value(), decodes);
        // When both reads fail, the records are both empty and compare equal, so only the error
        // texts can show a difference.
        QCOMPARE(textError, valueError);
        QVERIFY(fromText == fromValue);
    }

    // A whole frame: the chat tail form read by hand, a tagged case, an
    // unknown tag, and a missing tag.
    void messagesSameAsQtReader_data()
    {
        // There is no column for the outcome: a row may decode or fail, as long as both paths
        // agree on it.
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("chat") << QByteArray("{\"type\":\"chat\",\"id\":\"s\",\"reset\":false,\"items\":[{\"id\":\"a\","
                                            "\"at\":1,\"kind\":\"person\",\"text\":\"x\"}]}");
        QTest::newRow("chat tail")
            << QByteArray(
                   "{\"type\":\"chat\",\"id\":\"s\",\"reset\":true,\"earlierRows\":4,\"earlierPrompts\":[\"p\"],")
                + QByteArray("\"items\":[{\"id\":\"a\",\"at\":1,\"kind\":\"claude\",\"text\":\"x\"}],")
                + QByteArray("\"earlierRuns\":[{\"id\":\"b\",\"at\":0,\"kind\":\"person\",\"text\":\"y\"}]}");
        // The row count is a string here. Both readers must treat the frame alike, although the
        // tail form is chosen by this very key.
        QTest::newRow("chat tail with a bad row count")
            << QByteArray("{\"type\":\"chat\",\"id\":\"s\",\"reset\":true,\"earlierRows\":\"4\",\"items\":[]}");
        // The item lacks all required keys but its id, so both paths must also agree on which one
        // they report first.
        QTest::newRow("bad item") << QByteArray(
            "{\"type\":\"chat\",\"id\":\"s\",\"reset\":false,\"items\":[{\"id\":\"a\"}]}");
        QTest::newRow("unknown tag") << QByteArray("{\"type\":\"someday\",\"x\":[1,{\"y\":null}]}");
        QTest::newRow("missing tag") << QByteArray("{\"id\":\"s\"}");
        QTest::newRow("tag not a string") << QByteArray("{\"type\":3}");
    }

    void messagesSameAsQtReader()
    {
        QFETCH(QByteArray, text);
        const auto [fromText, textError] = readFromText<ServerToApp>(text);
        const auto [fromValue, valueError] = readFromValue<ServerToApp>(text);
        QCOMPARE(textError, valueError);
        QVERIFY(fromText == fromValue);
    }

    // One parser serves a thread; a big text gets one of its own. Reading
    // many texts of both kinds in turn keeps every result intact.
    void parsersAreReused()
    {
        // A row takes roughly 100 bytes, so 4000 of them come to about 400,000, well past the
        // 262,144 checked below.
        QByteArray big = "{\"type\":\"chat\",\"id\":\"s\",\"reset\":false,\"items\":[";
        for (int i = 0; i < 4000; ++i)
            big += (i ? "," : "") + QByteArray("{\"id\":\"r") + QByteArray::number(i)
                + "\",\"at\":1,\"kind\":\"tool\",\"text\":\"\",\"tool\":{\"useId\":\"u\",\"name\":\"Bash\",\"input\":"
                  "\"ls -la /tmp\"}}";
        big += "]}";
        // Makes sure the text still counts as big if the row above is ever shortened.
        QVERIFY(big.size() > 256 * 1024);
        const QByteArray small = "{\"id\":\"i1\",\"at\":1,\"kind\":\"person\",\"text\":\"hello\"}";
        // From the second round on, each read follows earlier reads of both sizes, so state left
        // over from one text would show up in the next.
        for (int round = 0; round < 3; ++round) {
            const auto message = wire::decodeJson<ServerToApp>(big);
            // The pointer refers into `message`, which has to outlive it. It is null if the frame
            // decoded as another case.
            const auto *chat = std::get_if<ServerToApp::Chat>(&message.value);
            QVERIFY(chat);
            QCOMPARE(chat->items.size(), 4000);
            // The last id shows that the whole array was read, not just its start.
            QCOMPARE(chat->items.last().id, QStringLiteral("r3999"));
            QCOMPARE(wire::decodeJson<ChatItem>(small).text, QStringLiteral("hello"));
        }
    }
};

HALVERY_TEST(JsonDomTest);

#include "tst_jsondom.moc"

// The JSON text written for outgoing messages is byte for byte what Qt's own
// writer makes of the same value: escapes, UTF-8, lone surrogates, numbers,
// key order, and a long string field written straight from the record.

#include "support/TestMain.h"
#include "wire/messages/AppToServer.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRandomGenerator>

using namespace halvery;

namespace {

QByteArray qtWriter(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray { value }).toJson(QJsonDocument::Compact).chopped(1).mid(1);
}

} // namespace

class JsonWriterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void matchesQtWriter_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("escapes") << QJsonValue(QStringLiteral("q\"b\\s/\b\f\n\r\t\x01\x1f\x7f end"));
        QTest::newRow("utf8") << QJsonValue(QStringLiteral("é€ 😀 ÿ߿ࠀ￿"));
        QTest::newRow("lone surrogates") << QJsonValue(QStringView(u"a\xd800"
                                                                   u"b\xdc00"
                                                                   u"c\xdbff")
                                                           .toString());
        QTest::newRow("high at end") << QJsonValue(QStringView(u"x\xd83d").toString());
        QTest::newRow("numbers") << QJsonValue(QJsonArray { 0, -1, qint64(1) << 53, std::numeric_limits<qint64>::min(),
            0.5, -0.0, 1e18, 1e21, 1e-7, 1700000000123.5, 3.0, 0.1 + 0.2 });
        QTest::newRow("nested") << QJsonValue(QJsonObject { { "z", QJsonArray {} }, { "a", QJsonObject {} },
            { "é\n", QJsonArray { true, false, QJsonValue(), "s" } } });
        QTest::newRow("scalar") << QJsonValue(QStringLiteral("just a string"));
        QTest::newRow("null") << QJsonValue();
    }
    void matchesQtWriter()
    {
        QFETCH(QJsonValue, value);
        QCOMPARE(wire::compactJson(value), qtWriter(value));
    }

    // Random text of every kind of UTF-16 unit, short and long.
    void matchesQtWriterOnRandomText()
    {
        QRandomGenerator random(31);
        for (int round = 0; round < 200; ++round) {
            const int size = round < 150 ? int(random.bounded(80)) : int(random.bounded(20000));
            QString s(size, Qt::Uninitialized);
            for (int i = 0; i < size; ++i) {
                const quint32 pick = random.bounded(100);
                s[i] = QChar(char16_t(pick < 70 ? 0x20 + random.bounded(0x60)
                        : pick < 80             ? random.bounded(0x20)
                        : pick < 90             ? 0xd800 + random.bounded(0x800)
                                                : random.bounded(0x10000)));
            }
            const QJsonValue value(QJsonObject { { s, s } });
            QCOMPARE(wire::compactJson(value), qtWriter(value));
        }
    }

    // A message with long strings (a draft's images) encodes to the same text
    // as through Qt's writer, each image in its place.
    void largeStringFieldsEncodeIdentically()
    {
        QList<PromptImage> images;
        for (int i = 0; i < 3; ++i) {
            QString data(wire::kLargeJsonString + 1000 * i, QLatin1Char('A' + i));
            data[7] = u'+';
            data[100] = u'/';
            images.append(PromptImage { ImageMediaType::png, data });
        }
        images[1].data[5] = u'"'; // not Base64, but it must still come out escaped
        const AppToServer message = app_to_server::DraftSet { QStringLiteral("s1"), QStringLiteral("see \"these\""),
            QStringLiteral("c1"), images, QList<ChatFile> {}, 1700000000123.5 };
        const QByteArray fast = wire::encodeJson(message);
        QCOMPARE(fast, qtWriter(wire::Codec<AppToServer>::encode(message)));
        QCOMPARE(wire::decodeJson<AppToServer>(fast), message);
        // room left in front takes a frame header without moving the text
        QByteArray framed = wire::encodeJson(message, 16);
        QCOMPARE(framed, fast);
        const char *text = framed.constData();
        framed.prepend(QByteArrayView("0123456789abcd"));
        QCOMPARE(framed.constData() + 14, text);
        // outside an encode, the value holds the strings themselves
        const QJsonValue value = wire::Codec<QString>::encode(images[0].data);
        QCOMPARE(value.toString(), images[0].data);
    }

    void nonFiniteNumbersAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(wire::EncodeError, (void)wire::compactJson(QJsonArray { qInf() }));
    }
};

HALVERY_TEST(JsonWriterTest);

#include "tst_jsonwriter.moc"

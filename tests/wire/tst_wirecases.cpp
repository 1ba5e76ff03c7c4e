// Runs every case file of the wire cases folder (tests/wire/cases, or the
// folder named by HALVERY_WIRE_CASES). A case file is one JSON object:
//   {"record": "<type>", "input": <JSON>, "expect": <JSON>}
// where expect is the re-encoded form (compared as JSON values), or
//   {"record": "<type>", "input": <JSON>, "expect": {"error": true}}
// when decoding or encoding must fail. Without "expect" the input itself is
// the expected re-encoded form.

#include "support/TestMain.h"
#include "wire/WireCases.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>

using namespace halvery;
using namespace halvery::test;

// One test function runs once per case file, so each file passes or fails under its own name.
class WireCaseRunner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cases_data()
    {
        QTest::addColumn<QString>("path");
        QString dir = qEnvironmentVariable("HALVERY_WIRE_CASES");
        if (dir.isEmpty())
            dir = QStringLiteral(HALVERY_WIRE_CASES_DIR);
        const QDir folder(dir);
        // Takes files directly in the folder, not in subfolders, and sorts them by name so the
        // rows run in a stable order.
        const QStringList files = folder.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name);
        // Without this check a wrong path would produce no rows and so test no case.
        QVERIFY2(!files.isEmpty(), qPrintable(QStringLiteral("no case files in %1").arg(dir)));
        for (const QString &file : files)
            QTest::newRow(qPrintable(file)) << folder.filePath(file);
    }

    void cases()
    {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
        // An array at the top level parses without error, so the object check is separate.
        QVERIFY2(parseError.error == QJsonParseError::NoError && doc.isObject(),
                 qPrintable(QStringLiteral("not a case object: %1").arg(parseError.errorString())));
        const QJsonObject testCase = doc.object();
        // A missing or non-string record reads as an empty string and is then looked up like any
        // other name.
        const QString record = testCase.value(QLatin1String("record")).toString();
        const auto type = wireCaseTypes().constFind(record);
        QVERIFY2(type != wireCaseTypes().constEnd(), qPrintable(QStringLiteral("unknown record \"%1\"").arg(record)));
        // Needed because value() returns an undefined value for a missing key instead of failing.
        QVERIFY2(testCase.contains(QLatin1String("input")), "case has no input");
        const QJsonValue input = testCase.value(QLatin1String("input"));
        const QJsonValue expect = testCase.contains(QLatin1String("expect")) ? testCase.value(QLatin1String("expect")) : input;
        // The error form must be an object with exactly one key, "error", set to the boolean true.
        // {"error": true, "id": 1} is therefore an ordinary expected value.
        const bool expectError = expect.isObject() && expect.toObject().size() == 1
                                 && expect.toObject().value(QLatin1String("error")) == QJsonValue(true);

        QString problem;
        QJsonValue encoded;
        QString failure;
        try {
            // A failure can arrive in two ways: as an exception, kept in failure, or as text the
            // round trip writes to problem.
            encoded = (*type)(input, &problem);
        } catch (const wire::DecodeError &e) {
            failure = QStringLiteral("decode failed: ") + e.description();
        } catch (const wire::EncodeError &e) {
            failure = QStringLiteral("encode failed: ") + e.reason();
        }
        // Checked before the expected-error branch, so a reported problem fails the case even when
        // an error is expected.
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        if (expectError) {
            // Success leaves failure empty, and the message then shows what was encoded instead.
            QVERIFY2(!failure.isEmpty(), qPrintable(QStringLiteral("expected a failure, got %1")
                                                        .arg(QString::fromUtf8(wire::compactJson(encoded)))));
            // An expected failure has no encoded value to compare.
            return;
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QVERIFY2(wire::jsonEquals(encoded, expect),
                 qPrintable(QStringLiteral("\n   encoded: %1\n  expected: %2")
                                .arg(QString::fromUtf8(wire::compactJson(encoded)),
                                     QString::fromUtf8(wire::compactJson(expect)))));
    }
};

HALVERY_TEST(WireCaseRunner);
HALVERY_TEST_MAIN()

#include "tst_wirecases.moc"

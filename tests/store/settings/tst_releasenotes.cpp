// Release notes parsing and dates, and the acknowledgements decoding.

#include "store/settings/Acknowledgements.h"
#include "store/settings/ReleaseNotes.h"
#include "support/TestMain.h"

#include <QtCore/QTemporaryDir>

using namespace halvery;

namespace {

// Flattens releases into one line so that a table row can state the whole result: number, rest of
// the heading in parentheses, then title=line|line, with commas between sections and semicolons
// between releases. An empty list gives an empty string.
QString summary(const QList<Release> &releases)
{
    QStringList out;
    for (const Release &r : releases) {
        QStringList sections;
        for (const ReleaseSection &s : r.sections)
            sections.append(s.title + u'=' + s.lines.join(u'|'));
        out.append(QString::number(r.number) + u'(' + r.date + u')' + sections.join(u','));
    }
    return out.join(u';');
}

} // namespace

class ReleaseNotesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no release heading") << QStringLiteral("### Linux\n- a\n") << QString();
        QTest::newRow("heading with date") << QStringLiteral("## 12 (2026-01-03)\n### Linux\n- a\n- b\n")
                                           << QStringLiteral("12(2026-01-03)Linux=a|b");
        // Release 2 goes together with its empty section: a release left without sections does not
        // reach the result.
        QTest::newRow("section without entries dropped")
            << QStringLiteral("## 2\n### Linux\n## 1\n### Server\n- s\n") << QStringLiteral("1()Server=s");
        QTest::newRow("entries before the first section ignored")
            << QStringLiteral("## 3\n- stray\n### Linux\n- kept\n") << QStringLiteral("3()Linux=kept");
        // An invalid heading still closes the release before it. Otherwise "lost" would be added
        // to release 1.
        QTest::newRow("invalid heading hides what follows")
            << QStringLiteral("## 1\n### Linux\n- one\n## Next\n### Linux\n- lost\n") << QStringLiteral("1()Linux=one");
        // The sort has to be stable, or the two releases numbered 2 could swap. The text after the
        // number is kept as the date, even when it is a word.
        QTest::newRow("oldest first comes out newest first, equal numbers in file order")
            << QStringLiteral("## 1\n### A\n- x\n## 2 first\n### B\n- y\n## 2 second\n### C\n- z\n")
            << QStringLiteral("2(first)B=y;2(second)C=z;1()A=x");
        QTest::newRow("indented entries count, hyphen without space does not")
            << QStringLiteral("## 4\n  ### Linux\n\t- yes \n-no\n* star\n") << QStringLiteral("4()Linux=yes");
        // The number ends at the first character that is no digit, so 1 is the number and ".2.0"
        // lands in the date field.
        QTest::newRow("version-like heading") << QStringLiteral("## 1.2.0\n### L\n- a\n") << QStringLiteral("1(.2.0)L=a");
        QTest::newRow("zero is no release") << QStringLiteral("## 0\n### L\n- a\n") << QString();
        // These are Arabic-Indic digits. QChar::isDigit would accept them, so the number has to be
        // read with a test for ASCII digits.
        QTest::newRow("non-ASCII digits") << QStringLiteral("## ١٢\n### L\n- a\n") << QString();
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(summary(ReleaseNotes::parse(text)), expected);
    }

    // The section titled like the platform moves to the front and the others keep their file
    // order; with no such section the order is unchanged.
    void platformFirstAndNewest()
    {
        const QList<Release> releases
            = ReleaseNotes::parse(QStringLiteral("## 1\n### Server\n- s\n### Linux\n- l\n### Other\n- o\n"));
        QStringList titles;
        for (const ReleaseSection &s : releases.first().sectionsPlatformFirst(QStringLiteral("Linux")))
            titles.append(s.title);
        QCOMPARE(titles, QStringList({ "Linux", "Server", "Other" }));
        titles.clear();
        for (const ReleaseSection &s : releases.first().sectionsPlatformFirst(QStringLiteral("macOS")))
            titles.append(s.title);
        QCOMPARE(titles, QStringList({ "Server", "Linux", "Other" }));

        QString many;
        for (int i = 1; i <= 14; ++i)
            many += QStringLiteral("## %1\n### L\n- x\n").arg(i);
        // The text lists the releases oldest first, and parse has turned them round by now. Ten of
        // fourteen leaves 14 down to 5.
        const QList<Release> newest = ReleaseNotes::newest(ReleaseNotes::parse(many), 10);
        QCOMPARE(newest.size(), 10);
        QCOMPARE(newest.first().number, 14);
        QCOMPARE(newest.last().number, 5);
    }

    // A valid day loses its year and its leading zero, and a time follows after a comma. Text that
    // is no real date comes back unchanged, so month 13 shows as written.
    void displayDate_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");
        QTest::newRow("day and time") << QStringLiteral("2026-01-03 14:05") << QStringLiteral("Jan 3, 14:05");
        QTest::newRow("day") << QStringLiteral("2026-01-03") << QStringLiteral("Jan 3");
        QTest::newRow("month 13") << QStringLiteral("2026-13-03") << QStringLiteral("2026-13-03");
        QTest::newRow("day 40") << QStringLiteral("2026-01-40") << QStringLiteral("2026-01-40");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("words") << QStringLiteral("soon") << QStringLiteral("soon");
    }
    void displayDate()
    {
        QFETCH(QString, date);
        QFETCH(QString, shown);
        QCOMPARE(ReleaseNotes::displayDate(date), shown);
    }

    // Loading tells two cases apart: a file that can't be read gives no value, and a readable file
    // without releases gives an empty list. latestNumber has no value in either case.
    void loading()
    {
        QTemporaryDir dir;
        QVERIFY(!ReleaseNotes::load(dir.filePath(QStringLiteral("missing.md"))));
        QVERIFY(!ReleaseNotes::latestNumber(dir.filePath(QStringLiteral("missing.md"))));
        const QString empty = dir.filePath(QStringLiteral("empty.md"));
        QFile file(empty);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("no releases here\n");
        // Closing flushes the buffered text; load opens the file by path and could otherwise find
        // it empty.
        file.close();
        QCOMPARE(ReleaseNotes::load(empty), std::optional(QList<Release> {}));
        QVERIFY(!ReleaseNotes::latestNumber(empty));
        const QString bad = dir.filePath(QStringLiteral("bad.md"));
        QFile badFile(bad);
        QVERIFY(badFile.open(QIODevice::WriteOnly));
        // The bytes ff and fe cannot occur in UTF-8, so the whole file is refused, although its
        // headings are well formed.
        badFile.write("## 1\n### L\n- \xff\xfe\n");
        badFile.close();
        QVERIFY(!ReleaseNotes::load(bad));
    }

    // Decoding is all or nothing: one entry with a missing key or a value of the wrong type
    // empties the list, even beside a good entry. An unknown part is no error. An id is part and
    // name joined, so "app" and "zlib" give "appzlib".
    void acknowledgements_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("ids");
        const QByteArray zlib = R"({"name":"zlib","version":"1.3","source":"https://zlib.net","part":"app","licenseText":"L"})";
        QTest::newRow("one app entry") << QByteArray(R"({"entries":[)" + zlib + "]}") << QStringList { "appzlib" };
        QTest::newRow("unknown part is kept")
            << QByteArray(R"({"entries":[{"name":"x","version":"1","source":"s","part":"tool","licenseText":"L"}]})")
            << QStringList { "toolx" };
        QTest::newRow("a missing key empties the list")
            << QByteArray(R"({"entries":[)" + zlib + R"(,{"name":"y","version":"1","source":"s","part":"app"}]})")
            << QStringList {};
        QTest::newRow("another type") << QByteArray(R"({"entries":[{"name":1,"version":"1","source":"s","part":"app","licenseText":"L"}]})")
                                      << QStringList {};
        QTest::newRow("malformed") << QByteArray("{\"entries\":[") << QStringList {};
        QTest::newRow("no entries key") << QByteArray("{}") << QStringList {};
    }
    void acknowledgements()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, ids);
        QStringList decoded;
        for (const Acknowledgement &a : Acknowledgements::decode(json))
            decoded.append(a.id());
        QCOMPARE(decoded, ids);
    }
};

HALVERY_TEST(ReleaseNotesTest);
#include "tst_releasenotes.moc"

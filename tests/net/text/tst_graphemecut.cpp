// Where a capped text is cut: between grapheme clusters as Unicode's own
// test file (Debian's unicode-data, scripts/deps.sh) places them.

#include "net/text/GraphemeCut.h"
#include "support/TestMain.h"

#include <QtCore/QFile>
#include <QtTest/QTest>

using namespace halvery;

namespace {

// Boundaries are offsets in UTF-16 units, in rising order, with the start and the end of the text
// among them. The rule's text is kept to name the case when a check fails.
struct BreakCase
{
    QString text;
    QList<qsizetype> boundaries;
    QString line;
};

// GraphemeBreakTest.txt: "÷ 0020 × 0308 ÷" per line, ÷ where a cluster ends.
QList<BreakCase> graphemeBreakCases()
{
    QFile file(QStringLiteral("/usr/share/unicode/auxiliary/GraphemeBreakTest.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<BreakCase> out;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine());
        // Cuts off the trailing remark; lines that hold nothing else become empty and are skipped.
        const QString rule = line.section(u'#', 0, 0).trimmed();
        if (rule.isEmpty())
            continue;
        BreakCase one;
        one.line = rule;
        for (const QString &token : rule.split(u' ', Qt::SkipEmptyParts)) {
            // The mark stands for the length built so far. "÷ 0020 × 0308 ÷" gives 0 before the
            // first character and 2 after the second.
            if (token == QStringLiteral("\u00F7")) {
                one.boundaries.append(one.text.size());
            } else if (token != QStringLiteral("\u00D7")) {
                const char32_t c = char32_t(token.toUInt(nullptr, 16));
                // Code points above U+FFFF take two units, so each one moves the boundaries after
                // it by 2.
                if (QChar::requiresSurrogates(c))
                    one.text += QChar(QChar::highSurrogate(c)) + QChar(QChar::lowSurrogate(c));
                else
                    one.text += QChar(char16_t(c));
            }
        }
        out.append(one);
    }
    return out;
}

} // namespace

class GraphemeCutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Every case of Unicode's grapheme break test: the boundaries, and each
    // cap's cut at the last of them that fits.
    void unicodeBreakTest()
    {
        const QList<BreakCase> cases = graphemeBreakCases();
        if (cases.isEmpty())
            QFAIL("no /usr/share/unicode/auxiliary/GraphemeBreakTest.txt: install unicode-data (scripts/deps.sh)");
        // A file that opens but is cut short or parsed wrongly would otherwise pass with a handful
        // of cases.
        QVERIFY(cases.size() > 500);
        for (const BreakCase &one : cases) {
            QVERIFY2(GraphemeCut::boundaries(one.text) == one.boundaries, qPrintable(one.line));
            // Runs one past the end: there headEnd() must stay at the text's length and
            // isBoundary() must say no.
            for (qsizetype limit = 0; limit <= one.text.size() + 1; ++limit) {
                qsizetype expected = 0;
                for (const qsizetype at : one.boundaries) {
                    if (at <= limit)
                        expected = at;
                }
                QVERIFY2(GraphemeCut::headEnd(one.text, limit) == expected, qPrintable(one.line));
                QCOMPARE(GraphemeCut::isBoundary(one.text, limit),
                    limit <= one.text.size() && one.boundaries.contains(limit));
            }
            // Boundary 0 is the start, so the entry at index count is where that many clusters
            // end, and zero clusters end at 0.
            for (qsizetype count = 0; count < one.boundaries.size(); ++count)
                QVERIFY2(GraphemeCut::clustersEnd(one.text, count) == one.boundaries.at(count), qPrintable(one.line));
        }
    }

    void capped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("limit");
        QTest::addColumn<QString>("units");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("clusters");
        const QString france = QStringLiteral("\U0001F1EB\U0001F1F7");
        QTest::newRow("fits") << QStringLiteral("abc") << qsizetype(3) << QStringLiteral("abc") << qsizetype(3)
                              << QStringLiteral("abc");
        // The unit limit includes the ellipsis, the cluster count does not: 4 units give "abc…", 4
        // clusters give "abcd…".
        QTest::newRow("plain") << QStringLiteral("abcdef") << qsizetype(4) << QStringLiteral("abc\u2026")
                               << qsizetype(4) << QStringLiteral("abcd\u2026");
        // A flag is one cluster of 4 units. Of 8 units the ellipsis takes one, and the 7 left hold
        // one whole flag, not two.
        QTest::newRow("flags") << france.repeated(3) << qsizetype(8) << france + QChar(0x2026) << qsizetype(2)
                               << france.repeated(2) + QChar(0x2026);
        QTest::newRow("accents") << QStringLiteral("e\u0301e\u0301e\u0301") << qsizetype(4)
                                 << QStringLiteral("e\u0301\u2026") << qsizetype(1) << QStringLiteral("e\u0301\u2026");
        // The joined emoji is a single cluster of 2 + 1 + 2 = 5 units. With 2 units left beside
        // the ellipsis no cluster fits, so the ellipsis stands alone.
        QTest::newRow("nothing fits") << QStringLiteral("\U0001F469\u200D\U0001F4BBx") << qsizetype(3)
                                      << QStringLiteral("\u2026") << qsizetype(0) << QStringLiteral("\u2026");
    }
    void capped()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, limit);
        QFETCH(QString, units);
        QFETCH(qsizetype, count);
        QFETCH(QString, clusters);
        QCOMPARE(GraphemeCut::capped(text, limit), units);
        // The ellipsis counts towards the limit; the floor of 1 leaves room for it if the limit is
        // 0.
        QVERIFY(GraphemeCut::capped(text, limit).size() <= std::max<qsizetype>(limit, 1));
        QCOMPARE(GraphemeCut::cappedClusters(text, count), clusters);
    }
};

HALVERY_TEST(GraphemeCutTest);
#include "tst_graphemecut.moc"

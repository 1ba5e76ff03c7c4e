// Hidden characters: every bidirectional control and default-ignorable code
// point (and the line and paragraph separators) shows as a mark; visible text,
// joined emoji aside, stays as it is.

#include "store/text/HiddenMarks.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

namespace {

QString fromPoints(std::initializer_list<char32_t> points)
{
    QString out;
    // Unit by unit: fromUcs4 would take a U+FEFF for a byte order mark.
    for (const char32_t c : points) {
        if (QChar::requiresSurrogates(c))
            out += QChar(QChar::highSurrogate(c)) + QChar(QChar::lowSurrogate(c));
        else
            out += QChar(char16_t(c));
    }
    return out;
}

} // namespace

class HiddenMarksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        const auto row = [](const char *name, char32_t c, const char *mark) {
            QTest::newRow(name) << fromPoints({ U'm', U'a', c, U'i', U'n' })
                                << QStringLiteral("ma\u27E8U+%1\u27E9in").arg(QLatin1String(mark));
        };
        row("right-to-left override", 0x202E, "202E");
        row("Arabic letter mark", 0x061C, "061C");
        row("left-to-right mark", 0x200E, "200E");
        row("first strong isolate", 0x2068, "2068");
        row("word joiner", 0x2060, "2060");
        row("byte order mark", 0xFEFF, "FEFF");
        row("soft hyphen", 0x00AD, "00AD");
        row("Mongolian vowel separator", 0x180E, "180E");
        row("line separator", 0x2028, "2028");
        row("paragraph separator", 0x2029, "2029");
        row("tag begin", 0xE0001, "E0001");
        row("tag letter", 0xE0041, "E0041");
        row("cancel tag", 0xE007F, "E007F");
        row("Hangul filler", 0x3164, "3164");
        row("zero-width space", 0x200B, "200B");
        QTest::newRow("plain") << QStringLiteral("make test") << QStringLiteral("make test");
        QTest::newRow("visible non-Latin") << QString::fromUtf8("ls café/日本語 \u05D0") << QString::fromUtf8("ls café/日本語 \u05D0");
        QTest::newRow("emoji outside the planes' hidden ranges") << fromPoints({ 0x1F600 }) << fromPoints({ 0x1F600 });
        QTest::newRow("lone surrogate kept") << QString(QChar(0xD800)) + u'x' << QString(QChar(0xD800)) + u'x';
    }
    void marks()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(HiddenMarks::revealed(text), shown);
    }

    // A long text from a peer is cut before it is marked, a surrogate pair whole.
    void capsBeforeMarking()
    {
        const QString tagged = fromPoints({ 0xE0041 });
        const QString shown = HiddenMarks::revealedCapped(QString(100, u'a') + tagged + QString(60000, u'b'), 102);
        QCOMPARE(shown, QString(100, u'a') + QStringLiteral("\u27E8U+E0041\u27E9\u2026"));
        QCOMPARE(HiddenMarks::revealedCapped(QString(100, u'a') + tagged, 101), QString(100, u'a') + QChar(0x2026));
    }
};

HALVERY_TEST(HiddenMarksTest);
#include "tst_hiddenmarks.moc"

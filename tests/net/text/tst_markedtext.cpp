// A marked text shows what each marking step makes of the text it was made
// from and keeps that text exactly; the app's own words and texts joined
// stay marked as a whole.

#include "net/text/HiddenMarks.h"
#include "net/text/MarkedText.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

class MarkedTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void markingSteps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("override") << QStringLiteral("invoice\u202Efdp.exe");
        QTest::newRow("zero-width and joiner") << QStringLiteral("ma\u200Bke \u2060it");
        QTest::newRow("emoji sequence") << QStringLiteral("fix \u2764\uFE0F and \U0001F469\u200D\U0001F4BB");
        QTest::newRow("control in a command") << QStringLiteral("rm -rf \x1B[2J /tmp/x");
        QTest::newRow("plain") << QStringLiteral("Find callers");
        QTest::newRow("empty") << QString();
    }
    // Each step shows what its marking function makes of the text and keeps
    // the text as it came.
    void markingSteps()
    {
        QFETCH(QString, text);
        const MarkedText name = MarkedText::name(text);
        const MarkedText prose = MarkedText::prose(text);
        const MarkedText command = MarkedText::command(text);
        const MarkedText capped = MarkedText::capped(text, 10);
        const MarkedText isolated = MarkedText::isolatedName(text);
        QCOMPARE(name.shown(), HiddenMarks::revealed(text));
        QCOMPARE(prose.shown(), HiddenMarks::revealedProse(text));
        QCOMPARE(command.shown(), HiddenMarks::revealedCommand(text));
        QCOMPARE(capped.shown(), HiddenMarks::revealedThenCapped(text, 10));
        QCOMPARE(isolated.shown(), HiddenMarks::isolatedName(text));
        for (const MarkedText &marked : { name, prose, command, capped, isolated })
            QCOMPARE(marked.source(), text);
        QCOMPARE(name.isEmpty(), text.isEmpty());
    }

    // The app's words, a server's name and a number joined: the server's
    // part shows marked, the whole is kept as written; a join puts the
    // separator between every two parts only.
    void joined()
    {
        const QString reason = QStringLiteral("invoice\u202Efdp.exe");
        const MarkedText summary = u"Waiting for you: " + MarkedText::name(reason) + u".";
        QCOMPARE(summary.shown(), QStringLiteral("Waiting for you: invoice\u27E8U+202E\u27E9fdp.exe."));
        QCOMPARE(summary.source(), QStringLiteral("Waiting for you: ") + reason + u'.');
        MarkedText appended = u"Stop ";
        appended += MarkedText::name(reason);
        QCOMPARE(appended.shown(), QStringLiteral("Stop invoice\u27E8U+202E\u27E9fdp.exe"));

        const MarkedText parts = MarkedText::joined({ u"a", MarkedText::name(reason), u"b" }, u" · ");
        QCOMPARE(parts.shown(), QStringLiteral("a · invoice\u27E8U+202E\u27E9fdp.exe · b"));
        QCOMPARE(MarkedText::joined({}, u", ").shown(), QString());
        QCOMPARE(MarkedText::joined({ u"one" }, u", ").shown(), QStringLiteral("one"));
        QCOMPARE(shownTexts({ u"x", MarkedText::name(reason) }),
            (QStringList { QStringLiteral("x"), QStringLiteral("invoice\u27E8U+202E\u27E9fdp.exe") }));
    }

    // Texts that show alike but came from different texts are not equal
    // (a copy takes the source).
    void equality()
    {
        QCOMPARE(MarkedText::name(QStringLiteral("a")), MarkedText(u"a"));
        QVERIFY(
            MarkedText::name(QStringLiteral("a\u200Bb")) != MarkedText::name(QStringLiteral("a\u27E8U+200B\u27E9b")));
        QCOMPARE(MarkedText::name(QStringLiteral("a\u200Bb")).shown(),
            MarkedText::name(QStringLiteral("a\u27E8U+200B\u27E9b")).shown());
    }
};

HALVERY_TEST(MarkedTextTest);
#include "tst_markedtext.moc"

// The title of a passage's pending card, case by case.

#include "support/TestMain.h"

#include "store/board/PassageCardTitle.h"

using namespace halvery;

// Each row is one passage and the exact title expected from it.
class PassageCardTitleTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titles_data()
    {
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("title");
        const QString e = QStringLiteral("e\u0301"); // one character of two code points
        // A title may have 48 characters. At 49 it is cut to 47 plus the ellipsis, which makes 48
        // again.
        QTest::newRow("48 kept") << QString(48, u'x') << QString(48, u'x');
        QTest::newRow("49 cut") << QString(49, u'x') << QString(47, u'x') + QChar(0x2026);
        // Length is counted in visible characters, so these 98 code points count as 49 and the cut
        // never parts a letter from its accent.
        QTest::newRow("graphemes counted") << e.repeated(49) << e.repeated(47) + QChar(0x2026);
        QTest::newRow("letter lead") << "a. x" << "x";
        QTest::newRow("number lead") << "1) x" << "x";
        QTest::newRow("upper-case letter kept") << "A. x" << "A. x";
        QTest::newRow("emoji and bold") << QStringLiteral("- \U0001F680 **Deploy** the app today")
                                        << "Deploy the app today";
        // The variation selector after the sign has to go with it, or an invisible character would
        // lead the title.
        QTest::newRow("emoji with selector") << QStringLiteral("\u26A0\uFE0F careful now") << "careful now";
        // A mark is dropped at the start of the passage but kept further in, where it is part of
        // the sentence.
        QTest::newRow("marks") << QStringLiteral("\u2713 done \u2715 x") << QStringLiteral("done \u2715 x");
        QTest::newRow("hourglass") << QStringLiteral("\u23F3 waiting") << "waiting";
        QTest::newRow("links keep their text") << "[the docs](https://x.y/z) say so" << "the docs say so";
        QTest::newRow("strike and backticks") << "~~no~~ run `npm test`" << "no run npm test";
        // Underscores inside a word are not emphasis, unlike those around whole words in the next
        // row.
        QTest::newRow("snake_case stays") << "rename snake_case_name now" << "rename snake_case_name now";
        QTest::newRow("underscore marks") << "__bold__ and _it_" << "bold and it";
        // List leads are removed line by line before the lines are joined, and blank lines and
        // double spaces shrink to one space.
        QTest::newRow("lines joined") << "- one\n  - two\n\n3. three  four" << "one two three four";
        QTest::newRow("bullets") << QStringLiteral("\u2022 dot\n\u25E6 ring") << "dot ring";
        QTest::newRow("blank") << " \n\t " << "";
    }
    void titles()
    {
        QFETCH(QString, passage);
        QFETCH(QString, title);
        QCOMPARE(passageCardTitle(passage), title);
    }

    void pictographsByProperty()
    {
        // This system's PCRE2 knows the property; the spelled-out blocks stand in otherwise.
        qInfo() << "Extended_Pictographic by property:" << PassageTitlePatterns::usesPictographProperty();
        // Two pictographs in a row must both go, whichever pattern is in use.
        QCOMPARE(passageCardTitle(QStringLiteral("\U0001F9EA\U0001F9EA tests")), QStringLiteral("tests"));
    }
};

HALVERY_TEST(PassageCardTitleTest);
#include "tst_passagecardtitle.moc"

// Hidden characters: every bidirectional control and default-ignorable code
// point (and the line and paragraph separators) shows as a mark; visible text,
// joined emoji aside, stays as it is.

#include "store/text/HiddenMarks.h"
#include "support/TestMain.h"

#include <QtTest/QTest>

using namespace halvery;

namespace {

// Turns code points into UTF-16. A point above U+FFFF becomes two units, so 0xE0041 gives U+DB40
// U+DC41 and adds 2 to size(); the caps and ranges tested below count such units, not characters.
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
        // Puts the character between "ma" and "in", so a result that swallows or moves a
        // neighbouring letter fails as well. The expected digits are passed as text instead of
        // being worked out from c, which checks the formatting independently: 0x202E must give
        // "ma⟨U+202E⟩in".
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
        // The number is padded with zeros to four digits: 0xAD shows as 00AD, not AD.
        row("soft hyphen", 0x00AD, "00AD");
        row("Mongolian vowel separator", 0x180E, "180E");
        row("line separator", 0x2028, "2028");
        row("paragraph separator", 0x2029, "2029");
        // Points above U+FFFF take two units in the text but must give one mark with all five
        // digits, not one mark for each surrogate.
        row("tag begin", 0xE0001, "E0001");
        row("tag letter", 0xE0041, "E0041");
        row("cancel tag", 0xE007F, "E007F");
        row("Hangul filler", 0x3164, "3164");
        row("zero-width space", 0x200B, "200B");
        QTest::newRow("plain") << QStringLiteral("make test") << QStringLiteral("make test");
        // The Hebrew letter at the end must come back bare: revealed() adds no isolates around
        // right-to-left text, which is left to isolatedName().
        QTest::newRow("visible non-Latin") << QString::fromUtf8("ls café/日本語 \u05D0") << QString::fromUtf8("ls café/日本語 \u05D0");
        QTest::newRow("emoji outside the planes' hidden ranges") << fromPoints({ 0x1F600 }) << fromPoints({ 0x1F600 });
        // U+D800 followed by "x" is no pair. It has to pass through unchanged, neither dropped nor
        // joined with the letter after it.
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
        // The limit counts units of the input, not of the result. 100 letters and the two units of
        // the tag make exactly 102, so the tag survives and only the b's go. The shown text is
        // then 100 + 9 + 1 = 110 units long, the last being the ellipsis that tells of the cut.
        const QString shown = HiddenMarks::revealedCapped(QString(100, u'a') + tagged + QString(60000, u'b'), 102);
        QCOMPARE(shown, QString(100, u'a') + QStringLiteral("\u27E8U+E0041\u27E9\u2026"));
        // A limit of 101 falls between the two halves of the tag. The whole pair is dropped,
        // leaving 100 letters and the ellipsis, and no half pair.
        QCOMPARE(HiddenMarks::revealedCapped(QString(100, u'a') + tagged, 101), QString(100, u'a') + QChar(0x2026));
    }

    // Prose keeps its emoji whole; any other hidden character, a lone joiner
    // or selector included, shows as its mark.
    void proseKeepsEmoji_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // For text that must come back unit for unit, hidden joiners, selectors and tags included.
        const auto same = [](const char *name, const QString &text) { QTest::newRow(name) << text << text; };
        same("emoji presentation", QStringLiteral("\u26A0\uFE0F careful"));
        same("joined emoji", fromPoints({ 0x1F469, 0x200D, 0x1F4BB }));
        // The joiner's left neighbour here is the selector U+FE0F, not the emoji itself, so
        // deciding whether to keep it means looking back past the selector. The next row does the
        // same with a skin tone.
        same("joined after a selector", fromPoints({ 0x1F3F3, 0xFE0F, 0x200D, 0x1F308 }));
        same("joined after a skin tone", fromPoints({ 0x1F468, 0x1F3FD, 0x200D, 0x1F4BB }));
        // The selector after a digit is kept only because U+20E3 follows; the row without the
        // keycap below expects a mark for the same two characters.
        same("keycap", fromPoints({ U'1', 0xFE0F, 0x20E3 }));
        // Tags stay hidden only as a complete run: U+1F3F4 before them and U+E007F at the end. The
        // last two rows each take one of these away.
        same("flag of tags", fromPoints({ 0x1F3F4, 0xE0067, 0xE0062, 0xE0073, 0xE0063, 0xE0074, 0xE007F }));
        QTest::newRow("right-to-left override") << QStringLiteral("a\u202Eb") << QStringLiteral("a\u27E8U+202E\u27E9b");
        QTest::newRow("isolate") << QStringLiteral("a\u2066b") << QStringLiteral("a\u27E8U+2066\u27E9b");
        QTest::newRow("word joiner") << QStringLiteral("ma\u2060in") << QStringLiteral("ma\u27E8U+2060\u27E9in");
        QTest::newRow("zero-width space") << QStringLiteral("a\u200Bb") << QStringLiteral("a\u27E8U+200B\u27E9b");
        QTest::newRow("joiner between letters") << QStringLiteral("a\u200Db") << QStringLiteral("a\u27E8U+200D\u27E9b");
        QTest::newRow("selector after a letter")
            << QStringLiteral("ma\uFE0Fin") << QStringLiteral("ma\u27E8U+FE0F\u27E9in");
        QTest::newRow("selector after a digit, no keycap")
            << QStringLiteral("1\uFE0F") << QStringLiteral("1\u27E8U+FE0F\u27E9");
        QTest::newRow("tags without the flag")
            << fromPoints({ U'a', 0xE0041, 0xE007F }) << QStringLiteral("a\u27E8U+E0041\u27E9\u27E8U+E007F\u27E9");
        // Without the closing U+E007F the tag is marked, while the flag before it, being visible,
        // stays. The end of the run must therefore be found before its first tag can be kept.
        QTest::newRow("unended flag tags")
            << fromPoints({ 0x1F3F4, 0xE0041 }) << fromPoints({ 0x1F3F4 }) + QStringLiteral("\u27E8U+E0041\u27E9");
    }
    void proseKeepsEmoji()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(HiddenMarks::revealedProse(text), shown);
    }

    // A name shown beside other text is marked, and isolated when it holds
    // right-to-left text; for a window title, left-to-right marks guard it.
    void namesKeepTheirDirectionToThemselves_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("isolated");
        QTest::addColumn<QString>("title");
        // An override is not right-to-left text by itself. Once it is marked only left-to-right
        // letters remain, so neither form adds anything around the name.
        QTest::newRow("right-to-left override")
            << QStringLiteral("slow \u202Eexe.tnemyap") << QStringLiteral("slow \u27E8U+202E\u27E9exe.tnemyap")
            << QStringLiteral("slow \u27E8U+202E\u27E9exe.tnemyap");
        // Isolates that come with the name are marked like other hidden characters, so a stray
        // U+2069 in it cannot close an isolate put around it.
        QTest::newRow("isolates") << QStringLiteral("a\u2067b\u2069")
                                  << QStringLiteral("a\u27E8U+2067\u27E9b\u27E8U+2069\u27E9")
                                  << QStringLiteral("a\u27E8U+2067\u27E9b\u27E8U+2069\u27E9");
        QTest::newRow("word joiner") << QStringLiteral("ma\u2060in") << QStringLiteral("ma\u27E8U+2060\u27E9in")
                                     << QStringLiteral("ma\u27E8U+2060\u27E9in");
        QTest::newRow("zero-width space") << QStringLiteral("Ba\u200Bsh") << QStringLiteral("Ba\u27E8U+200B\u27E9sh")
                                          << QStringLiteral("Ba\u27E8U+200B\u27E9sh");
        // The same name gets U+2068 and U+2069 around it in one form and U+200E on both sides in
        // the other. The closing character comes after the " 1", keeping the digit with the Hebrew
        // word.
        QTest::newRow("Hebrew") << QStringLiteral("\u05E9\u05DC\u05D5\u05DD 1")
                                << QStringLiteral("\u2068\u05E9\u05DC\u05D5\u05DD 1\u2069")
                                << QStringLiteral("\u200E\u05E9\u05DC\u05D5\u05DD 1\u200E");
        // Marking comes before wrapping: the override inside shows as a mark, while the added
        // controls stay real. In the other order they would be marked too.
        QTest::newRow("Arabic with an override")
            << QStringLiteral("\u0645\u202E") << QStringLiteral("\u2068\u0645\u27E8U+202E\u27E9\u2069")
            << QStringLiteral("\u200E\u0645\u27E8U+202E\u27E9\u200E");
        QTest::newRow("plain") << QStringLiteral("lighthouse") << QStringLiteral("lighthouse")
                               << QStringLiteral("lighthouse");
    }
    void namesKeepTheirDirectionToThemselves()
    {
        QFETCH(QString, name);
        QFETCH(QString, isolated);
        QFETCH(QString, title);
        QCOMPARE(HiddenMarks::isolatedName(name), isolated);
        QCOMPARE(HiddenMarks::guardedTitle(name), title);
    }

    // A range found in a text (a search's match) lands on the same letters
    // of the shown text, and over the whole mark of a hidden character it
    // covers; the shown text is the one revealed (or revealedProse) gives.
    void rangesLandOnTheShownText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("prose");
        // Start and length count UTF-16 units of the original text, while "covered" is what the
        // mapped range must cut out of the shown text.
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<qsizetype>("length");
        QTest::addColumn<QString>("covered");
        // The override at index 1 grows from one unit to the eight of "⟨U+202E⟩", so start 2 maps
        // to 1 + 8 = 9 and the count stays 4.
        QTest::newRow("after an override")
            << QStringLiteral("a\u202Esync") << false << qsizetype(2) << qsizetype(4) << QStringLiteral("sync");
        // The five units of the range become 2 + 8 + 2 = 12, since the mark inside it counts in
        // full.
        QTest::newRow("over a word joiner") << QStringLiteral("ma\u2060in x") << false << qsizetype(0) << qsizetype(5)
                                            << QStringLiteral("ma\u27E8U+2060\u27E9in");
        QTest::newRow("ending on a zero-width space") << QStringLiteral("ab\u200B") << true << qsizetype(1)
                                                      << qsizetype(2) << QStringLiteral("b\u27E8U+200B\u27E9");
        QTest::newRow("between isolates")
            << QStringLiteral("\u2068main\u2069 x") << true << qsizetype(1) << qsizetype(4) << QStringLiteral("main");
        // The two emoji and their joiner take 2 + 1 + 2 = 5 units and keep that length. Only the
        // zero-width space at index 5 grows, so "go" moves from 6 to 5 + 8 = 13.
        QTest::newRow("after an emoji kept whole") << QStringLiteral("\U0001F469\u200D\U0001F4BB\u200Bgo") << true
                                                   << qsizetype(6) << qsizetype(2) << QStringLiteral("go");
        QTest::newRow("plain") << QStringLiteral("lighthouse") << false << qsizetype(5) << qsizetype(5)
                               << QStringLiteral("house");
        // Start 2 and length 9 reach to 11 in a text of three units; the range must end with the
        // text and still give its last letter.
        QTest::newRow("past the end") << QStringLiteral("a\u202Eb") << false << qsizetype(2) << qsizetype(9)
                                      << QStringLiteral("b");
        QTest::newRow("empty") << QString() << true << qsizetype(0) << qsizetype(3) << QString();
    }
    void rangesLandOnTheShownText()
    {
        QFETCH(QString, text);
        QFETCH(bool, prose);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, length);
        QFETCH(QString, covered);
        const HiddenMarks::Shown shown
            = prose ? HiddenMarks::revealedProseMapped(text) : HiddenMarks::revealedMapped(text);
        // The mapped form must give the same text as the plain one, or its ranges would point into
        // a text other than the one displayed.
        QCOMPARE(shown.text, prose ? HiddenMarks::revealedProse(text) : HiddenMarks::revealed(text));
        const auto [at, count] = shown.range(start, length);
        QCOMPARE(shown.text.mid(at, count), covered);
    }
};

HALVERY_TEST(HiddenMarksTest);
#include "tst_hiddenmarks.moc"

// Slash commands at the caret: the token, the matching order and its limit,
// completion texts and carets, and the plug-in namespace split.

#include "store/composer/ComposerSuggestion.h"
#include "store/composer/SlashCompletion.h"
#include "support/TestMain.h"

#include <QtCore/QTextBoundaryFinder>
#include <QtTest/QTest>

using namespace halvery;

namespace {

CommandInfo command(const QString &name, const QString &description = QString())
{
    return CommandInfo { name, description, QString(), std::nullopt };
}

// Keeps the order and any duplicates of the names, which the rows about sorting and equal names
// depend on.
QList<CommandInfo> commands(const QStringList &names)
{
    QList<CommandInfo> out;
    for (const QString &name : names)
        out.append(command(name));
    return out;
}

QStringList names(const QList<CommandInfo> &list)
{
    QStringList out;
    for (const CommandInfo &c : list)
        out.append(c.name);
    return out;
}

} // namespace

class SlashCompletionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Character positions agree with the grapheme boundaries of the whole text.
    void characters_data()
    {
        // Several literals below are split after a hex escape. An escape takes in all hex digits
        // that follow, so an "a" or "b" directly behind it would become part of the number.
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << "plain /text";
        QTest::newRow("combining marks") << QString::fromUtf8("e\xCC\x81" "a\xCC\x81\xCC\x82 x");
        QTest::newRow("mark first") << QString::fromUtf8("\xCC\x81" "abc");
        // A line break of CR and LF is one character, so this text has 4 characters in 6 code
        // units.
        QTest::newRow("CR LF") << "a\r\nb\r\n";
        QTest::newRow("CR LF then a mark") << QString::fromUtf8("a\r\n\xCC\x81" "b");
        QTest::newRow("emoji sequences") << QString::fromUtf8("\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB "
                                                              "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87"
                                                              "\xAB\xF0\x9F\x87\xB7 \xF0\x9F\x91\x8D\xF0\x9F"
                                                              "\x8F\xBD!");
        QTest::newRow("joiner before a sign") << QString::fromUtf8("\xE2\x80\x8D\xC2\xA9x");
        QTest::newRow("Hangul jamo") << QString::fromUtf8("\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8 ok");
        // The marks join into a single character of 600 code units, followed by the four letters
        // of "tail": 5 characters in all.
        QTest::newRow("long complex run") << QString::fromUtf8("\xCC\x81").repeated(600) + "tail";
    }
    void characters()
    {
        QFETCH(QString, text);
        // The finder reports only boundaries after the start, so 0 is put in by hand. The last
        // boundary is the end of the text, which makes the list one longer than the number of
        // characters.
        QList<qsizetype> starts { 0 };
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        while (finder.toNextBoundary() > 0)
            starts << finder.position();
        const DraftCharacters chars(text);
        QCOMPARE(chars.count(), starts.size() - 1);
        // Runs up to and including the end position, which must map to the length of the text.
        for (qsizetype p = 0; p < starts.size(); ++p)
            QCOMPARE(chars.utf16(p), starts[p]);
        // Each code unit inside a character maps to that character and not to the next. In
        // "a\r\nb\r\n" the characters start at 0, 1, 3 and 4, so units 1 and 2 both give position
        // 1.
        for (qsizetype p = 0; p + 1 < starts.size(); ++p) {
            for (qsizetype u = starts[p]; u < starts[p + 1]; ++u)
                QCOMPARE(chars.position(u), p);
        }
        QCOMPARE(chars.position(text.size()), chars.count());
    }

    void token_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("caret"); // -1: absent
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("end");
        QTest::addColumn<QString>("query");
        // With no caret given the end of the draft counts. The slash is the 8th character, so the
        // range is 7 to 11.
        QTest::newRow("after a word") << "please /com" << qint64(-1) << true << qint64(7) << qint64(11) << "com";
        // A slash opens a token only at the start of the draft or after white space, so paths and
        // fractions are left alone.
        QTest::newRow("inside a word") << "please/com" << qint64(-1) << false << qint64(0) << qint64(0) << "";
        QTest::newRow("caret before the slash") << "/com" << qint64(0) << false << qint64(0) << qint64(0) << "";
        QTest::newRow("caret after a following space") << "/com " << qint64(5) << false << qint64(0) << qint64(0) << "";
        // Range and query end at different places: the query stops at the caret and gives "com",
        // while the range covers the whole word, 0 to 8, so that a completion replaces "compact"
        // and not just its first part.
        QTest::newRow("rest of the word in range")
            << "/compact now" << qint64(4) << true << qint64(0) << qint64(8) << "com";
        QTest::newRow("lone slash") << "/" << qint64(-1) << true << qint64(0) << qint64(1) << "";
        // A caret past the end is pulled back to the end, here from 99 to 5.
        QTest::newRow("caret beyond the end") << "x /co" << qint64(99) << true << qint64(2) << qint64(5) << "co";
        QTest::newRow("after a line break") << "hi\n/re" << qint64(-1) << true << qint64(3) << qint64(6) << "re";
        // Characters, not code units: the emoji and the accented letter are one each.
        QTest::newRow("graphemes") << QString::fromUtf8("\xF0\x9F\x91\x8D e\xCC\x81 /co") << qint64(-1) << true
                                   << qint64(4) << qint64(7) << "co";
        QTest::newRow("empty draft") << "" << qint64(-1) << false << qint64(0) << qint64(0) << "";
    }
    void token()
    {
        QFETCH(QString, draft);
        QFETCH(qint64, caret);
        QFETCH(bool, found);
        const auto token = slashToken(draft, caret < 0 ? std::nullopt : std::optional<qint64>(caret));
        QCOMPARE(token.has_value(), found);
        // Rows without a token stop here, since the code below reads through the optional.
        if (!found)
            return;
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        QFETCH(QString, query);
        // The extra parentheses keep the comma inside the braces from being taken for a separator
        // of macro arguments.
        QCOMPARE(token->range, (CharacterRange { start, end }));
        QCOMPARE(token->query, query);
    }

    void matches_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<QStringList>("commands");
        QTest::addColumn<QStringList>("expected");
        // Capitals come before small letters in code point order, so "Review" leads. "__secret" is
        // missing because names of that form are hidden.
        QTest::newRow("lone slash: all, code point order")
            << "/" << QStringList { "compact", "Review", "cost", "__secret", "clear" }
            << QStringList { "Review", "clear", "compact", "cost" };
        // "open" and "output" begin with the query and come first; "compact" and "cost" merely
        // contain it. Each group is sorted by itself, and "clear", which has no o, is dropped.
        QTest::newRow("prefix group, then substring group")
            << "/o" << QStringList { "cost", "output", "compact", "open", "clear" }
            << QStringList { "open", "output", "compact", "cost" };
        QTest::newRow("case ignored") << "/COM" << QStringList { "compact", "cost" } << QStringList { "compact" };
        QTest::newRow("stable among equal names")
            << "/c" << QStringList { "cost", "clear", "cost" } << QStringList { "clear", "cost", "cost" };
        QTest::newRow("hidden even when typed whole") << "/__secret" << QStringList { "__secret" } << QStringList {};
        QStringList nine;
        // Nine names that all match, one more than the limit of 8, so that the row with 9 and the
        // row with 8 test both sides of it.
        for (int i = 1; i <= 9; ++i)
            nine << QStringLiteral("run%1").arg(i);
        QTest::newRow("9 matches give 8") << "/run" << nine << nine.mid(0, 8);
        QTest::newRow("8 matches stay 8") << "/run" << nine.mid(0, 8) << nine.mid(0, 8);
        QTest::newRow("no token") << "a/c" << QStringList { "clear" } << QStringList {};
    }
    void matches()
    {
        QFETCH(QString, draft);
        QFETCH(QStringList, commands);
        QFETCH(QStringList, expected);
        // The `::` is needed because the fetched variable of the same name hides the helper
        // function.
        QCOMPARE(names(slashMatches(draft, std::nullopt, ::commands(commands))), expected);
    }

    void removedDescriptions()
    {
        // The description must begin with exactly "(removed)" to hide a command. A leading space
        // or the word in another form does not count.
        const QList<CommandInfo> list { command("gone", "(removed) old"), command("kept", "Removed in 2.0"),
            command("spaced", " (removed)") };
        QCOMPARE(names(slashMatches("/", std::nullopt, list)), (QStringList { "kept", "spaced" }));
    }

    void completion_data()
    {
        QTest::addColumn<QString>("draft");
        QTest::addColumn<qint64>("caret");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("newCaret");
        // The whole word 0 to 8 is replaced, and the space already behind it serves as the
        // separator. The caret goes past that space, to 9.
        QTest::newRow("following space reused") << "/compact now" << qint64(4) << "compact"
                                                << "/compact now" << qint64(9);
        // A line break does not serve as the separator: a space is added before it, and the caret
        // stays on the command's line at 9.
        QTest::newRow("line break kept") << "/com\nx" << qint64(4) << "compact"
                                         << "/compact \nx" << qint64(9);
        QTest::newRow("review over /rev foo") << "/rev foo" << qint64(4) << "review"
                                              << "/review foo" << qint64(8);
        // With nothing to replace, "/clear " with its space is added at the end: 6 characters and
        // 7 more put the caret at 13.
        QTest::newRow("no token: appended") << "hello " << qint64(6) << "clear"
                                            << "hello /clear " << qint64(13);
        QTest::newRow("mid-draft token") << "a /co b" << qint64(5) << "cost"
                                         << "a /cost b" << qint64(8);
        // The caret counts characters of the completed text: a name that
        // starts with a combining mark or a joiner merges with the "/".
        QTest::newRow("name opens with a combining mark")
            << "/r" << qint64(2) << QString(QChar(0x0301)) + "review" << QString("/") + QChar(0x0301) + "review "
            << qint64(8);
        // The joiner merges with the slash, so the result counts x, space, slash, g, o and space:
        // 6 characters in 7 code units.
        QTest::newRow("name opens with a joiner")
            << "x /r" << qint64(4) << QString(QChar(0x200D)) + "go" << QString("x /") + QChar(0x200D) + "go "
            << qint64(6);
    }
    void completion()
    {
        QFETCH(QString, draft);
        QFETCH(qint64, caret);
        QFETCH(QString, name);
        const CommandInfo c = command(name);
        // Text and caret come from two separate calls with the same input. The caret is a position
        // in the completed text, so both must apply the same replacement.
        QTEST(slashCompletionText(c, draft, caret), "text");
        QTEST(slashCompletionCaret(c, draft, caret), "newCaret");
    }

    void splitName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("nameSpace"); // empty: none
        QTest::addColumn<QString>("shortName");
        QTest::newRow("plugin") << "plugin:review"
                                << "plugin"
                                << "review";
        // The split is at the first colon, so any further one stays in the short name.
        QTest::newRow("two colons") << "a:b:c"
                                    << "a"
                                    << "b:c";
        QTest::newRow("none") << "review"
                              << ""
                              << "review";
        // An empty part on either side of the colon means no split: the full name, colon included,
        // is the short name.
        QTest::newRow("leading colon") << ":review"
                                       << ""
                                       << ":review";
        QTest::newRow("trailing colon") << "review:"
                                        << ""
                                        << "review:";
    }
    void splitName()
    {
        QFETCH(QString, name);
        QFETCH(QString, nameSpace);
        QFETCH(QString, shortName);
        const CommandNameParts parts = splitCommandName(name);
        QCOMPARE(parts.nameSpace.value_or(QString()), nameSpace);
        // Checked separately because `value_or` above would let a namespace that is present but
        // empty pass for none.
        QCOMPARE(parts.nameSpace.has_value(), !nameSpace.isEmpty());
        QCOMPARE(parts.shortName, shortName);
    }

    void suggestionIdentity()
    {
        // A file and a folder can have the same path. The prefix in the id and the comparison by
        // kind keep the two suggestions apart.
        const ComposerSuggestion file(FolderFile { "/p/a", "a", false });
        const ComposerSuggestion folder(FolderEntry { "/p/a", "a", false });
        QCOMPARE(file.id(), QStringLiteral("file:/p/a"));
        QCOMPARE(folder.id(), QStringLiteral("folder:/p/a"));
        QVERIFY(!(file == folder));
        QCOMPARE(ComposerSuggestion(command("x")), ComposerSuggestion(command("x")));
        // Equality looks at the content and not just the name, so a changed description makes a
        // different suggestion.
        QVERIFY(!(ComposerSuggestion(command("x")) == ComposerSuggestion(command("x", "d"))));
        QCOMPARE(ComposerSuggestion(SessionMention { "s1", "t", "/f", 1, true }).id(), QStringLiteral("session:s1"));
    }
};

HALVERY_TEST(SlashCompletionTest);
#include "tst_slashcompletion.moc"

// The header, subcommand and colour texts of Bash calls.

#include "support/TestMain.h"

#include "ui/markdown/AttributedText.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/BashToolText.h"
#include "ui/tools/bash/BashCommandText.h"

#include <QtTest/QTest>

using namespace halvery;

namespace {

// Stands for a missing optional in the tables, both for the session folder going in and for the
// folder coming out. An empty string would not do, as it is a value of its own.
const QString kNone = QStringLiteral("<none>");

// Turns the letters ESC into the real escape character, so that tables stay readable. It replaces
// each occurrence, so sample text cannot hold those three letters for themselves.
QString esc(const char *text)
{
    return QString::fromUtf8(text).replace(QStringLiteral("ESC"), QString(QChar(0x1B)));
}

// "text|colour code|b|d" per run, for comparing styled runs in a table.
QStringList describe(const BashToolText::AnsiText &styled)
{
    QStringList out;
    for (const BashToolText::AnsiRun &run : styled.runs) {
        // Each arg call fills the lowest marker left, so sample text must not contain one such as
        // %2. Colour code 0 stands for no colour: bold green "PASS" reads "PASS|32|b" and plain
        // text "just text|0".
        out << QStringLiteral("%1|%2%3%4")
                   .arg(styled.text.mid(run.start, run.length))
                   .arg(run.colorCode)
                   .arg(run.bold ? QStringLiteral("|b") : QString())
                   .arg(run.dim ? QStringLiteral("|d") : QString());
    }
    return out;
}

} // namespace

// Follows a Bash command from its raw text to what is drawn: first the plain texts and runs that
// BashToolText derives, then the fonts and colours put on them. The table tests compare plain
// strings; the later ones look up attributes at a character index, so their indexes depend on the
// exact sample text.
class BashCommandTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void headerCommand_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("header");
        // Sixty characters is the longest header shown whole. With 61, the first 57 are kept and
        // three full stops added, which makes 60 again.
        const QString sixty(60, u'x');
        // Blank lines are skipped, and the line that is found is trimmed.
        QTest::newRow("first non-empty line") << "\n\n  npm test  \nnext"
                                              << "npm test";
        QTest::newRow("61 characters") << sixty + u'y' << sixty.left(57) + QStringLiteral("...");
        QTest::newRow("60 characters") << sixty << sixty;
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("CR LF") << "make\r\nls"
                               << "make";
        // Characters, not code units: 61 flags are 122 code units each.
        QTest::newRow("graphemes") << QString(QStringLiteral("🇫🇷")).repeated(61)
                                   << QString(QStringLiteral("🇫🇷")).repeated(57) + QStringLiteral("...");
        // These sixty letters take 120 code units but stay whole, because a letter and its
        // combining accent count as one character.
        QTest::newRow("61 e-acute, decomposed")
            << QString(QStringLiteral("e\u0301")).repeated(60) << QString(QStringLiteral("e\u0301")).repeated(60);
    }
    void headerCommand()
    {
        QFETCH(QString, command);
        QFETCH(QString, header);
        QCOMPARE(BashToolText::headerCommand(command), header);
    }

    void headerLine_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("folder");
        const QString ann = QStringLiteral("/Users/ann/app");
        // Changing to the folder the session is already in tells the reader nothing, so the cd is
        // dropped and no folder is reported.
        QTest::newRow("the session folder") << "cd /Users/ann/app && npm test" << ann << "npm test" << kNone;
        // A target below the session folder is shown relative to it, without the final slash:
        // "/Users/ann/app/web/" gives "web".
        QTest::newRow("inside it") << "cd /Users/ann/app/web/ && npm run build" << ann << "npm run build"
                                   << "web";
        // Outside the session folder the path is kept, with its quotes removed and the home folder
        // shortened.
        QTest::newRow("quoted elsewhere") << "cd '/Users/ann/other dir' && ls" << ann << "ls"
                                          << "~/other dir";
        QTest::newRow("double quoted") << "cd \"src dir\" ; ls" << ann << "ls"
                                       << "src dir";
        // The target of "cd -" is not known from the text, so the command is left whole.
        QTest::newRow("dash") << "cd - && ls" << ann << "cd - && ls" << kNone;
        QTest::newRow("empty quotes") << "cd '' && ls" << ann << "cd '' && ls" << kNone;
        QTest::newRow("no space after ;") << "cd /tmp;ls" << ann << "cd /tmp;ls" << kNone;
        // After "||" the rest runs when the cd fails, so it would be wrong to show it as running
        // in that folder.
        QTest::newRow("or") << "cd /tmp || ls" << ann << "cd /tmp || ls" << kNone;
        QTest::newRow("root") << "cd / && ls" << ann << "ls"
                              << "/";
        QTest::newRow("no session folder") << "cd src && make" << kNone << "make"
                                           << "src";
        // One cd is taken off; a second one stays in the command.
        QTest::newRow("only the first cd") << "cd a && cd b && make" << kNone << "cd b && make"
                                           << "a";
        // Outside quotes the backslash is kept in the folder, just as it was typed.
        QTest::newRow("escaped space") << "cd my\\ dir && ls" << kNone << "ls"
                                       << "my\\ dir";
        // The folder comes from the cd, and what follows is cut to its first line as for any
        // header.
        QTest::newRow("rest spans lines") << "cd a && make\nmake install" << kNone << "make"
                                          << "a";
        QTest::newRow("CR LF rest") << "cd a && make\r\nmake install" << kNone << "make"
                                    << "a";
        // Anchored at the very end: a final line feed is trimmed, not matched by the anchor.
        QTest::newRow("final line feed") << "cd a && make\n"
                                         << kNone << "make"
                                         << "a";
        // Unicode white space separates like a space.
        QTest::newRow("no-break space") << QStringLiteral("cd\u00A0a &&\u2003make") << kNone << "make"
                                        << "a";
        // There is no separator after the run of 40 backslashes, so nothing may match. A pattern
        // able to divide the run in many ways would try them all before failing, and this row
        // would then take very long.
        QTest::newRow("backslash run") << "cd " + QString(40, u'\\') + "x" << kNone << "cd " + QString(40, u'\\') + "x"
                                       << kNone;
    }
    void headerLine()
    {
        QFETCH(QString, command);
        QFETCH(QString, session);
        QFETCH(QString, header);
        QFETCH(QString, folder);
        // The marker has to become a real nullopt here, or it would be taken for the path of a
        // session folder.
        const BashHeaderLine line
            = BashToolText::headerLine(command, session == kNone ? std::nullopt : std::optional<QString>(session));
        QCOMPARE(line.command, header);
        QCOMPARE(line.folder.value_or(kNone), folder);
    }

    void split_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("parts");
        // The separator stays with the part before it, after one space.
        QTest::newRow("and") << "cd app && npm test" << QStringList { "cd app &&", "npm test" };
        QTest::newRow("semicolon space") << "make; make install" << QStringList { "make ;", "make install" };
        // A semicolon splits when white space follows it, so "a;b" stays in one piece.
        QTest::newRow("semicolon alone") << "a;b" << QStringList { "a;b" };
        QTest::newRow("quoted") << "echo 'x && y' && ls" << QStringList { "echo 'x && y' &&", "ls" };
        // Separators inside parentheses, braces or quotes belong to the inner command and do not
        // split.
        QTest::newRow("subshell") << "(cd a && make) && ls" << QStringList { "(cd a && make) &&", "ls" };
        QTest::newRow("group") << "{ a; b; } && c" << QStringList { "{ a; b; } &&", "c" };
        // The brace of an expansion must be closed again in the count, or the semicolon after it
        // would seem to be inside a group.
        QTest::newRow("expansion") << "echo ${HOME}; ls" << QStringList { "echo ${HOME} ;", "ls" };
        // Pipes, "||" and a single "&" keep both sides together in one part.
        QTest::newRow("pipe") << "a | b" << QStringList { "a | b" };
        QTest::newRow("or") << "a || b" << QStringList { "a || b" };
        QTest::newRow("background") << "a & b" << QStringList { "a & b" };
        // The backslash and line end of a continued line are dropped with the blanks around them,
        // which leaves "a" directly before its separator.
        QTest::newRow("continuation") << "a \\\n  && b" << QStringList { "a &&", "b" };
        QTest::newRow("CR LF continuation") << "a \\\r\n  && b" << QStringList { "a &&", "b" };
        // A separator with no command before it becomes a part by itself, so no typed text is
        // lost.
        QTest::newRow("leading and") << "&& ls" << QStringList { "&&", "ls" };
        QTest::newRow("empty part") << "a; ; b" << QStringList { "a ;", ";", "b" };
        // An escaped semicolon is plain text; the two spaces after it are kept as well.
        QTest::newRow("escaped separator") << "echo a\\;  b && c" << QStringList { "echo a\\;  b &&", "c" };
        QTest::newRow("double quotes hold backticks")
            << "echo \"`a && b`\" && c" << QStringList { "echo \"`a && b`\" &&", "c" };
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("blank") << "  \n\t" << QStringList {};
    }
    void split()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, parts);
        QCOMPARE(BashToolText::splitCommands(command), parts);
        QCOMPARE(BashToolText::splitCommands(command), parts); // from the cache
    }

    void colours_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("red then reset") << esc("ESC[31merrorESC[0m ok") << QStringList { "error|31", " ok|0" };
        // The sequence is also read when the escape character itself is missing and just the
        // bracket part is left.
        QTest::newRow("no ESC, bold green") << esc("[1;32mPASS[0m") << QStringList { "PASS|32|b" };
        // Code 22 ends the dim run, but as no text follows, no empty run is added.
        QTest::newRow("dim") << esc("ESC[2mdimESC[22m") << QStringList { "dim|0|d" };
        // A sequence without a number is not read as a colour, so all of it stays in the text.
        QTest::newRow("no number stays") << esc("ESC[mtext") << QStringList { esc("ESC[mtext|0") };
        // The background code is taken out of the text and sets no colour.
        QTest::newRow("background ignored") << esc("ESC[44mtext") << QStringList { "text|0" };
        // The numbers are read one by one: 38 and 5 change nothing, and 31 sets the colour.
        QTest::newRow("extended colour") << esc("ESC[38;5;31mx") << QStringList { "x|31" };
        // Code 39 clears the colour alone; bold lasts until it is reset itself.
        QTest::newRow("39 keeps bold") << esc("ESC[1;31ma ESC[39mb") << QStringList { "a |31|b", "b|0|b" };
        // Sequences ending in a letter other than "m" are not colour codes and stay in the text.
        QTest::newRow("cursor codes stay") << esc("ESC[2Kdone") << QStringList { esc("ESC[2Kdone|0") };
        QTest::newRow("plain") << "just text" << QStringList { "just text|0" };
        QTest::newRow("empty") << "" << QStringList {};
    }
    void colours()
    {
        QFETCH(QString, output);
        QFETCH(QStringList, runs);
        QCOMPARE(describe(BashToolText::ansiRuns(output)), runs);
    }

    // Colours are resolved when the text is built: a dim run follows the primary colour
    // it is given, and a colour code takes the terminal table's colour.
    void attributedColours()
    {
        QFont font(QStringLiteral("Monospace"), 10);
        const QColor primary(Qt::white);
        const AttributedText text
            = BashToolText::ansiAttributed(esc("ESC[2mdimESC[0mESC[1;31mred"), { font, Qt::gray, primary });
        QCOMPARE(text.text(), QStringLiteral("dimred"));
        QColor dim = primary;
        // Dim is the primary colour at 60 percent opacity, not the grey that is passed as the base
        // colour.
        dim.setAlphaF(0.6f);
        QCOMPARE(text.attributesAt(0).foreground, dim);
        // Index 3 is the first letter of "red", since the escapes leave no characters behind and
        // "dim" takes up 0 to 2.
        QCOMPARE(text.attributesAt(3).foreground, AppPalette::ansiColor(31));
        QVERIFY(text.attributesAt(3).font->bold());
        QVERIFY(!text.attributesAt(0).font->bold());
    }

    // The colour escapes are read before the marking: what they leave (an
    // escape that sets no colour, hidden characters) shows as marks in the
    // colour of the run it stands in.
    void attributedMarksWhatTheEscapesLeave()
    {
        QFont font(QStringLiteral("Monospace"), 10);
        // Red covers everything up to the reset, including the marks. Two equal hidden characters
        // in a row share one mark with a count, "× 2", while carriage return and line feed stay
        // unmarked.
        const AttributedText text = BashToolText::ansiAttributed(
            esc("ESC[31mre\u200Bd ESC[2Jok\u200B\u200BESC[0m\r\ndone\u202E"), { font, Qt::gray, Qt::white });
        QCOMPARE(text.text(),
            QStringLiteral(
                "re\u27E8U+200B\u27E9d \u27E8U+001B\u27E9[2Jok\u27E8U+200B \u00D7 2\u27E9\r\ndone\u27E8U+202E\u27E9"));
        const QColor red = *AppPalette::ansiColor(31);
        QCOMPARE(text.attributesAt(0).foreground, red);
        QCOMPARE(text.attributesAt(3).foreground, red); // the mark
        QCOMPARE(text.attributesAt(14).foreground, red); // the escape's mark
        // The first "n" is in "done", after the reset, so it has the base colour again.
        QCOMPARE(text.attributesAt(int(text.text().indexOf(u'n'))).foreground, QColor(Qt::gray));
    }

    void headerText()
    {
        const BashTextColors colors = BashTextColors::make(false, Qt::blue);
        const QFont font(QStringLiteral("Sans"), 12);
        const BashHeaderLine line { QStringLiteral("npm run build"), QStringLiteral("web") };
        // The first word is bold in the label colour, the rest of the command takes the secondary
        // colour, and the folder follows a middle dot. Index 4 is the "r" of "run".
        AttributedText text = BashCommandText::attributed(line, false, font, colors);
        QCOMPARE(text.text(), QStringLiteral("npm run build · web"));
        QVERIFY(text.attributesAt(0).font->bold());
        QCOMPARE(text.attributesAt(0).foreground, colors.label);
        QVERIFY(!text.attributesAt(4).font->bold());
        QCOMPARE(text.attributesAt(4).foreground, colors.secondary);
        QColor folder = colors.secondary;
        // The factor multiplies the opacity the secondary colour already has and does not replace
        // it.
        folder.setAlphaF(folder.alphaF() * 0.6f);
        QCOMPARE(text.attributesAt(text.length() - 1).foreground, folder);
        // With the flag set, both parts of the command turn red, but the folder keeps its faded
        // colour.
        text = BashCommandText::attributed(line, true, font, colors);
        QCOMPARE(text.attributesAt(0).foreground, colors.red);
        QCOMPARE(text.attributesAt(4).foreground, colors.red);
        QCOMPARE(text.attributesAt(text.length() - 1).foreground, folder);
    }

    void commandLines()
    {
        const BashTextColors colors = BashTextColors::make(false, Qt::blue);
        const QFont font(QStringLiteral("Monospace"), 10);
        // White space has no first word to make bold; the text comes back unchanged.
        const AttributedText blank = BashCommandText::commandLine(QStringLiteral("  "), font, colors);
        QCOMPARE(blank.text(), QStringLiteral("  "));
        QVERIFY(!blank.attributesAt(0).font->bold());
        // The counter runs for the whole process, so the test compares a difference. It is read
        // after the blank line, to leave that call out.
        const quint64 before = BashCommandText::highlightCount();
        const AttributedText git = BashCommandText::commandLine(QStringLiteral("git commit -m fix"), font, colors);
        QVERIFY(git.attributesAt(0).font->bold());
        QVERIFY(git.attributesAt(2).font->bold());
        QVERIFY(!git.attributesAt(4).font->bold());
        QCOMPARE(git, BashCommandText::commandLine(QStringLiteral("git commit -m fix"), font, colors));
        // Two equal calls raise the count by one, so the second result was reused. This holds as
        // long as no earlier test highlights the same command with the same font and colours.
        QCOMPARE(BashCommandText::highlightCount(), before + 1);
    }

    // Bidirectional and zero-width controls in a command show as marks, in
    // its header and in its command lines.
    void hiddenControlsShowAsMarks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        // Unmarked, the override would make "gnp.sh" read from right to left as "hs.png", and a
        // script would look like a picture.
        QTest::newRow("override") << QString::fromUtf8("cat \u202Egnp.sh") << QString::fromUtf8("cat \u27E8U+202E\u27E9gnp.sh");
        QTest::newRow("pop isolate") << QString::fromUtf8("x\u2069") << QString::fromUtf8("x\u27E8U+2069\u27E9");
        // Without a mark this looks exactly like "rm a", although the shell would see another
        // word.
        QTest::newRow("zero-width joiner") << QString::fromUtf8("r\u200Dm a") << QString::fromUtf8("r\u27E8U+200D\u27E9m a");
        QTest::newRow("byte order mark") << QString::fromUtf8("ma\uFEFFke") << QString::fromUtf8("ma\u27E8U+FEFF\u27E9ke");
        QTest::newRow("soft hyphen") << QString::fromUtf8("rm\u00AD x") << QString::fromUtf8("rm\u27E8U+00AD\u27E9 x");
        QTest::newRow("none") << QStringLiteral("ls -la") << QStringLiteral("ls -la");
    }
    void hiddenControlsShowAsMarks()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        const BashTextColors colors = BashTextColors::make(false, Qt::blue);
        const QFont font(QStringLiteral("Monospace"), 10);
        QCOMPARE(BashCommandText::commandLine(command, font, colors).text(), shown);
        // With no folder the header is the command alone, without the middle dot, so both calls
        // can share one expected text.
        QCOMPARE(BashCommandText::attributed(BashHeaderLine { command, std::nullopt }, false, font, colors).text(), shown);
    }
};

HALVERY_TEST(BashCommandTextTest);
#include "BashCommandTextTest.moc"

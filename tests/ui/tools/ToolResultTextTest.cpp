/*
 * Checks how a tool's result and input become something to show: the layout chosen for a result,
 * grep rows and their groups, path lists, input lines, line chunks and coloured listings. Most
 * checks are tables of rows, and the describe helpers turn nested results into one string, so a
 * failure shows the whole difference. Where a compute function has a partner without that prefix,
 * the partner is called twice and must agree with it. Later sections test alone the parts that the
 * layout rows use together, such as grepGroups, pathList and MarkdownListing::strip.
 */
#include "support/TestMain.h"

#include "ui/markdown/SyntaxHighlighter.h"
#include "ui/tools/MarkdownListing.h"
#include "ui/tools/ToolResultText.h"
#include "wire/chat/ChatItem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>

using namespace halvery;
namespace RT = halvery::ToolResultText;

namespace {

// An empty result stands for a call that is still running. The useId is the same for every row, so
// a layout remembered by that id alone would return an earlier row's answer and fail in layouts().
ToolCall call(const QString &name, const QString &input, std::optional<QString> result, bool isError = false)
{
    ToolCall c;
    c.useId = QStringLiteral("u1");
    c.name = name;
    c.input = input;
    c.result = std::move(result);
    if (isError)
        c.isError = true;
    return c;
}

// "markdown:<text>", "grouped:<path>=<rows>;...", "paths:a|b", "plain" or "listing".
QString describe(const RT::Layout &layout)
{
    // Tries the alternatives of the variant one by one; whatever is none of the four reads as
    // "plain". A listing is named without its content, which listings() checks instead.
    if (const auto *m = std::get_if<RT::Layout::Markdown>(&layout.value))
        return QStringLiteral("markdown:") + m->text;
    if (const auto *g = std::get_if<RT::Layout::Grouped>(&layout.value)) {
        QStringList groups;
        for (const RT::GrepGroup &group : g->groups) {
            QStringList rows;
            // A match reads "3:foo" and a context row "4-bar", as in grep's own output. A row
            // without a number would show -1.
            for (const RT::GrepRow &row : group.rows)
                rows << QString::number(row.lineNumber.value_or(-1)) + (row.isContext ? u'-' : u':') + row.text;
            groups << group.path.value_or(QStringLiteral("(none)")) + u'=' + rows.join(u',');
        }
        return QStringLiteral("grouped:") + groups.join(u';');
    }
    if (const auto *p = std::get_if<RT::Layout::Paths>(&layout.value))
        return QStringLiteral("paths:") + p->paths.join(u'|');
    if (std::holds_alternative<RT::Layout::Listing>(layout.value))
        return QStringLiteral("listing");
    return QStringLiteral("plain");
}

// Puts the separator between lines but not after the last: lines(3) has three lines and two line
// feeds. A row that needs a final one adds it itself.
QString lines(int count, const QString &prefix = QStringLiteral("line "), const QString &end = QStringLiteral("\n"))
{
    QStringList out;
    for (int i = 1; i <= count; ++i)
        out << prefix + QString::number(i);
    return out.join(end);
}

int lineFeeds(const AttributedText &text)
{
    return int(text.text().count(u'\n'));
}

} // namespace

class ToolResultTextTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layouts_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<std::optional<QString>>("result");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("expected");
        // Puts the path into the JSON as it is, so it must not hold quotes or backslashes.
        const auto read
            = [](const char *path) { return QStringLiteral(R"({"file_path":"%1"})").arg(QLatin1String(path)); };
        // A numbered file as Read returns it: padded number, arrow, text. The second line has a
        // prefix and nothing else, and must survive as the blank line in "# Notes\n\n- one".
        const QString numbered = QStringLiteral("     1\u2192# Notes\n     2\u2192\n     3\u2192- one");
        QTest::newRow("read markdown") << "Read" << read("/Users/ann/notes.md") << std::optional(numbered) << false
                                       << "markdown:# Notes\n\n- one";
        // Front matter is dropped only when a second "---" closes it. In the next row the rule
        // stands alone and stays part of the text.
        QTest::newRow("read front matter")
            << "Read" << read("a.md") << std::optional<QString>("---\ntitle: x\n---\n# Body") << false
            << "markdown:# Body";
        QTest::newRow("read lone rule") << "Read" << read("a.md") << std::optional<QString>("---\n# Body") << false
                                        << "markdown:---\n# Body";
        // The same text as in the first row; the path alone decides between markdown and a
        // listing.
        QTest::newRow("read swift") << "Read" << read("main.swift") << std::optional(numbered) << false << "listing";
        QTest::newRow("read makefile") << "Read" << read("Makefile") << std::optional<QString>("all:") << false
                                       << "listing";
        QTest::newRow("read unknown language")
            << "Read" << read("a.xyz") << std::optional<QString>("x") << false << "listing";
        // The input breaks off after the path, yet the .md ending is still found and the number
        // prefix removed.
        QTest::newRow("read cut input") << "Read"
                                        << "{\"file_path\": \"/x/notes.md\", \"li"
                                        << std::optional<QString>("     1\u2192# A") << false << "markdown:# A";
        // An error is shown plain even though the path asks for markdown; the next row does the
        // same to a result that would pass as a path.
        QTest::newRow("error") << "Read" << read("notes.md") << std::optional<QString>("boom") << true << "plain";
        QTest::newRow("error glob") << "Glob"
                                    << "{}" << std::optional<QString>("/a/b") << true << "plain";
        // Nothing but white space must not end up as an empty list of paths.
        QTest::newRow("blank result") << "Glob"
                                      << "{}" << std::optional<QString>(" \n\t\n") << false << "plain";
        QTest::newRow("running") << "Read" << read("a.md") << std::optional<QString>() << false << "plain";
        // Each line is trimmed and blank lines are left out, so four pieces of text give two
        // paths.
        QTest::newRow("glob") << "Glob"
                              << "{}" << std::optional<QString>("src/a.cpp\n  src/b.cpp \n\n") << false
                              << "paths:src/a.cpp|src/b.cpp";
        // Grep without an output_mode lists files, so its message has to be told from a file name:
        // "No files found" has spaces and no slash, while "README.md" in the next row has no
        // space.
        QTest::newRow("grep no files found")
            << "Grep"
            << "{\"pattern\":\"x\"}" << std::optional<QString>("No files found") << false << "plain";
        QTest::newRow("grep bare file name")
            << "Grep"
            << "{\"pattern\":\"x\"}" << std::optional<QString>("README.md") << false << "paths:README.md";
        // The "--" between matches belongs to no group and vanishes. The match and the context
        // line of a.txt share one group, and b.txt opens the next.
        QTest::newRow("grep content") << "Grep"
                                      << "{\"output_mode\":\"content\"}"
                                      << std::optional<QString>("a.txt:3:foo\na.txt-4-bar\n--\nb.txt:9:baz") << false
                                      << "grouped:a.txt=3:foo,4-bar;b.txt=9:baz";
        // Only "3:x" parses, 1 line of 3 and so less than half, and the text is taken for prose.
        QTest::newRow("grep content prose")
            << "Grep"
            << "{\"output_mode\":\"content\"}" << std::optional<QString>("no matches here\nat all\n3:x") << false
            << "plain";
        QTest::newRow("grep count") << "Grep"
                                    << "{\"output_mode\":\"count\"}" << std::optional<QString>("a.txt:3") << false
                                    << "plain";
        // A mode that is not a string counts as not given, so the result is read as a list of
        // files.
        QTest::newRow("grep mode not a string")
            << "Grep"
            << "{\"output_mode\":1}" << std::optional<QString>("a/b.txt") << false << "paths:a/b.txt";
        QTest::newRow("other tool") << "WebFetch"
                                    << "{}" << std::optional<QString>("/a/b") << false << "plain";
        QTest::newRow("name case matters") << "glob"
                                           << "{}" << std::optional<QString>("/a/b") << false << "plain";
    }
    void layouts()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(std::optional<QString>, result);
        QFETCH(bool, isError);
        QFETCH(QString, expected);
        const ToolCall c = call(tool, input, result, isError);
        // The string comparison comes first because its failure is readable; the two below compare
        // whole Layout values, including what describe leaves out.
        QCOMPARE(describe(RT::computeLayout(c)), expected);
        QCOMPARE(RT::layout(c), RT::computeLayout(c)); // through the cache, twice
        QCOMPARE(RT::layout(c), RT::computeLayout(c));
    }

    void grepRows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected"); // path|number|text|match or context, or "none"
        // The number between two colons ends the path, and everything after it is text, further
        // colons included.
        QTest::newRow("match") << "a.txt:3:foo:bar"
                               << "a.txt|3|foo:bar|match";
        QTest::newRow("match without path") << "12:x"
                                            << "|12|x|match";
        // The first "-" is part of the path because no number follows it; "-4-" is the separator.
        QTest::newRow("context") << "a-b.txt-4-bar"
                                 << "a-b.txt|4|bar|context";
        // An empty text is still a row: grep prints blank context lines like this.
        QTest::newRow("context without path") << "7-"
                                              << "|7||context";
        // The colon after "C" has no number behind it, so the split comes at ":5:".
        QTest::newRow("colon in path") << "C:/x:5:y"
                                       << "C:/x|5|y|match";
        // Twenty nines do not fit a qint64, whose largest value has 19 digits. The whole line is
        // refused instead of getting a wrong number.
        QTest::newRow("number too large") << "a:99999999999999999999:x"
                                          << "none";
        QTest::newRow("prose") << "nothing here"
                               << "none";
    }
    void grepRows()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        const auto row = RT::grepRow(line);
        // A missing path prints as an empty field, which is why the rows without path begin with
        // "|".
        const QString got = !row
            ? QStringLiteral("none")
            : QStringList { row->path.value_or(QString()), QString::number(row->row.lineNumber.value_or(-1)),
                  row->row.text, row->row.isContext ? QStringLiteral("context") : QStringLiteral("match") }
                  .join(u'|');
        QCOMPARE(got, expected);
    }

    void grepGrouping()
    {
        // Exactly half of the lines other than "--" parse: still grouped. A file that comes
        // back later opens a second group; rows without path form their own group.
        QVERIFY(RT::grepGroups(QStringLiteral("a:1:x\n--\nprose line\nb:2:y\nmore prose\n"))); // 2 of 4
        QVERIFY(!RT::grepGroups(QStringLiteral("a:1:x\nprose\nmore prose"))); // 1 of 3
        // 4 of 6 lines parse. The prose between the first two rows of "a" is dropped without
        // splitting their group, which leaves a with two rows, one group without path, and a
        // again.
        const auto groups = RT::grepGroups(QStringLiteral("a:1:x\nprose\na:2:y\n5:z\nprose\na:3:w"));
        // QVERIFY leaves the test on failure, so the lines below never read an empty optional.
        QVERIFY(groups);
        QCOMPARE(groups->size(), 3);
        QCOMPARE(groups->at(0).path, std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(groups->at(0).rows.size(), 2);
        QCOMPARE(groups->at(1).path, std::nullopt);
        QCOMPARE(groups->at(2).rows.first().text, QStringLiteral("w"));
        // Separators do not count as lines, so nothing is left to take half of, and there are no
        // groups.
        QVERIFY(!RT::grepGroups(QStringLiteral("--\n--\n")));
        // CR LF output: the CR is part of the line break, not of the text.
        const auto crlf = RT::grepGroups(QStringLiteral("a:1:x\r\na:2:y\r\n"));
        QVERIFY(crlf);
        QCOMPARE(crlf->first().rows.at(0).text, QStringLiteral("x"));

        // Flattening puts a path entry before the rows of its group, but none before a group
        // without path: path, row 1, row 2 makes three. The home folder is shortened to "~" in the
        // path entry.
        const QList<RT::GroupedLine> flat
            = RT::groupedLines(*RT::grepGroups(QStringLiteral("/Users/ann/src/a.c:1:x\n2:y")));
        QCOMPARE(flat.size(), 3);
        QCOMPARE(std::get<RT::GroupedLine::Path>(flat.at(0).value).path, QStringLiteral("~/src/a.c"));
        QCOMPARE(std::get<RT::GrepRow>(flat.at(2).value).lineNumber, std::optional<qint64>(2));
    }

    void inputLines_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected"); // key=value|..., "none" for absence
        // Known keys come first in a fixed order, whatever their order in the input; b follows
        // them and the null is left out.
        QTest::newRow("precedence") << R"({"b":1,"path":"/Users/ann/x","a":null,"command":"ls"})"
                                    << "path=~/x|command=ls|b=1";
        // The input lists the keys backwards, so the expected text spells out the full order, with
        // the unknown key z last.
        QTest::newRow("all precedence keys")
            << R"({"z":"z","description":"d","query":"q","url":"u","command":"c","pattern":"p","path":"a","file_path":"f"})"
            << "file_path=f|path=a|pattern=p|command=c|url=u|query=q|description=d|z=z";
        // Nested values become compact JSON on one line, keys sorted and the slash unescaped.
        QTest::newRow("nested object") << R"({"o":{"y":2,"x":"a/b"}})"
                                       << R"(o={"x":"a/b","y":2})";
        // An empty array, object or string is left out like null.
        QTest::newRow("array and empties") << R"({"a":[1,"x"],"e":[],"f":{},"s":""})"
                                           << R"(a=[1,"x"])";
        // The big number is 2^60 + 1, which a double would round to an even ...976; it has to stay
        // an integer all the way. false is a value, not an empty one, and is kept.
        QTest::newRow("numbers") << R"({"big":1152921504606846977,"f":1.5,"t":true,"z":false})"
                                 << "big=1152921504606846977|f=1.5|t=true|z=false";
        QTest::newRow("home inside text") << R"({"q":"cd /home/bob/x && ls"})"
                                          << "q=cd ~/x && ls";
        // An object without keys gives an empty list, which differs from "none": that is for input
        // that is no object, even if it is valid JSON like the array below.
        QTest::newRow("empty object") << "{}"
                                      << "";
        QTest::newRow("array") << "[1,2]"
                               << "none";
        QTest::newRow("not json") << "{\"cut"
                                  << "none";
    }
    void inputLines()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const auto describe = [](const std::optional<QList<RT::InputLine>> &lines) {
            if (!lines)
                return QStringLiteral("none");
            QStringList out;
            for (const RT::InputLine &line : *lines)
                out << line.key + u'=' + line.value;
            return out.join(u'|');
        };
        QCOMPARE(describe(RT::computeInputLines(input)), expected);
        QCOMPARE(describe(RT::inputLines(input)), expected);
        QCOMPARE(describe(RT::inputLines(input)), expected);
    }

    void groupedDigits_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millions") << qint64(1234567) << "1,234,567";
        QTest::newRow("negative") << qint64(-5) << "-5";
        // The sign takes no part in the counting of digits: commas are placed as for 12345.
        QTest::newRow("negative thousands") << qint64(-12345) << "-12,345";
        QTest::newRow("zero") << qint64(0) << "0";
        QTest::newRow("cut mark") << qint64(1048576) << "1,048,576";
    }
    void groupedDigits()
    {
        QFETCH(qint64, value);
        QFETCH(QString, expected);
        QCOMPARE(RT::groupedDigits(value), expected);
    }

    void lineChunks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("linesPerChunk");
        QTest::newRow("85 lines") << lines(85) << QList<int> { 40, 40, 5 };
        QTest::newRow("80 lines and a final line feed") << lines(80) + u'\n' << QList<int> { 40, 40 };
        QTest::newRow("100 lines") << lines(100) << QList<int> { 40, 40, 20 };
        QTest::newRow("short") << lines(3) << QList<int> { 3 };
        // Even an empty text gives one chunk, holding one empty line.
        QTest::newRow("empty") << QString() << QList<int> { 1 };
        QTest::newRow("CR LF") << lines(85, QStringLiteral("line "), QStringLiteral("\r\n"))
                               << QList<int> { 40, 40, 5 };
    }
    void lineChunks()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, linesPerChunk);
        const QList<AttributedText> chunks = RT::lineChunks(AttributedText(text), 40);
        QList<int> got;
        QStringList joined;
        for (const AttributedText &chunk : chunks) {
            // Chunks do not end in a line feed, so their lines are one more than the feeds between
            // them.
            got << lineFeeds(chunk) + 1;
            QVERIFY(!chunk.text().contains(u'\r'));
            joined << chunk.text();
        }
        QCOMPARE(got, linesPerChunk);
        // No line is lost or doubled: the chunks stacked give the text back.
        QString expected = text;
        // Brings the input to the form of the chunks: single line feeds and no final one. chop(1)
        // takes off just one feed, as only that one is dropped.
        expected.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        if (expected.endsWith(u'\n'))
            expected.chop(1);
        QCOMPARE(joined.join(u'\n'), expected);
    }

    // The text has the lines a, bc, d and e, and the red run begins in the middle of the second.
    // Cut after two lines, the run has to be split, the CR LF at the border has to go, and both
    // parts must stay red.
    void lineChunksKeepAttributes()
    {
        AttributedText text;
        TextAttributes red;
        red.foreground = QColor(Qt::red);
        text.append(QStringLiteral("a\nb"));
        text.append(QStringLiteral("c\r\nd\ne"), red); // a red run across a chunk border
        const QList<AttributedText> chunks = RT::lineChunks(text, 2);
        QCOMPARE(chunks.size(), 2);
        QCOMPARE(chunks.at(0).text(), QStringLiteral("a\nbc"));
        // Positions in "a\nbc": 2 is the uncoloured b, 3 the red c.
        QCOMPARE(chunks.at(0).attributesAt(3).foreground, QColor(Qt::red));
        QCOMPARE(chunks.at(0).attributesAt(2).foreground, std::nullopt);
        QCOMPARE(chunks.at(1).text(), QStringLiteral("d\ne"));
        QCOMPARE(chunks.at(1).runs().size(), 1);
    }

    // Counts line breaks plus one, with CR LF as a single break. Unlike in lineChunks, a final
    // line feed does open another, empty line.
    void lineCount()
    {
        QCOMPARE(RT::lineCount(QString()), 1);
        QCOMPARE(RT::lineCount(QStringLiteral("\n")), 2);
        QCOMPARE(RT::lineCount(QStringLiteral("a\r\nb\r\n")), 3);
    }

    void listings()
    {
        const QString text = QStringLiteral("     1\u2192let x = 1\n     2\u2192\n     3\u2192// note");
        const AttributedText listing = RT::listing(text, QStringLiteral("/src/main.swift"));
        QCOMPARE(listing.text(), text);
        const QColor lineNumber = SyntaxHighlighter::palette().lineNumber;
        // The prefix takes seven characters, five spaces, the digit and the arrow, so position 7
        // is the first letter of "let".
        QCOMPARE(listing.attributesAt(0).foreground, lineNumber);
        QCOMPARE(listing.attributesAt(7).foreground, SyntaxHighlighter::palette().keyword); // "let"
        QCOMPARE(listing.attributesAt(0).font, std::nullopt);
        // A second call with the same text and path has to give an equal listing.
        QCOMPARE(RT::listing(text, QStringLiteral("/src/main.swift")), listing);
        // Without a language only the prefixes are coloured; CR LF ends are not shown.
        const AttributedText plain = RT::listing(QStringLiteral("  1\tlet x\r\n  2\tlet y"), std::nullopt);
        QCOMPARE(plain.text(), QStringLiteral("  1\tlet x\n  2\tlet y"));
        // Position 5 lies inside "let", after two spaces, the digit and the tab: a keyword, but
        // without a path no language is known.
        QCOMPARE(plain.attributesAt(5).foreground, std::nullopt);
        // Text that is not numbered is highlighted as a whole.
        QCOMPARE(RT::listing(QStringLiteral("let x"), QStringLiteral("a.swift")).attributesAt(0).foreground,
            SyntaxHighlighter::palette().keyword);
    }

    void pathLists()
    {
        QCOMPARE(RT::pathList(QStringLiteral("a b/c\nREADME")), std::optional(QStringList { "a b/c", "README" }));
        // A single line that cannot be a path refuses the whole list, although "src/a" would pass.
        // "a b/c" above passes in spite of its space because it has a slash.
        QCOMPARE(RT::pathList(QStringLiteral("src/a\nNo files")), std::nullopt);
        QCOMPARE(RT::pathList(QStringLiteral(" \n\t\n")), std::nullopt);
        QCOMPARE(RT::pathList(QStringLiteral("a\r\nb\r\n")), std::optional(QStringList { "a", "b" }));
    }

    void markdownStrip()
    {
        // The number prefixes have to go before the front matter can be seen, and the closing rule
        // counts even with spaces around it.
        QCOMPARE(MarkdownListing::strip(QStringLiteral("  1\t---\n  2\ttitle: x\n  3\t ---  \n  4\tbody")),
            QStringLiteral("body"));
        QCOMPARE(MarkdownListing::strip(QStringLiteral("---")), QStringLiteral("---"));
        // A number followed by a space is ordinary text; a prefix needs a tab, as above, or an
        // arrow.
        QCOMPARE(
            MarkdownListing::strip(QStringLiteral("text\n12 not a prefix")), QStringLiteral("text\n12 not a prefix"));
    }
};

HALVERY_TEST(ToolResultTextTest);
#include "ToolResultTextTest.moc"

/*
 * Feeds short inputs to the syntax highlighter and compares the styled spans in a compact text
 * form. Rows built in a _data slot are fetched by the slot it is named after. tokens() turns a
 * result into "kind:text" pieces, with kindName() telling the kinds apart by palette colour, so
 * one expected string pins both the class and the exact extent of a span. Unstyled text leaves no
 * trace there, and an empty expected string means that nothing was styled.
 */
#include "support/TestMain.h"

#include "store/diagnostics/PerfSignpost.h"
#include "ui/markdown/SyntaxHighlighter.h"

#include <QtTest/QTest>

using namespace halvery;
namespace SH = halvery::SyntaxHighlighter;

namespace {

// The background is tested first, so a span with one reads "bg" whatever its foreground. A colour
// outside the palette entries tested here gives "?", which shows up in the comparison instead of
// vanishing.
QString kindName(const SH::Span &s)
{
    const SH::Palette &p = SH::palette();
    if (s.background)
        return QStringLiteral("bg");
    if (s.foreground == p.keyword)
        return QStringLiteral("kw");
    if (s.foreground == p.string)
        return QStringLiteral("str");
    if (s.foreground == p.comment)
        return QStringLiteral("com");
    if (s.foreground == p.number)
        return QStringLiteral("num");
    if (s.foreground == p.lineNumber)
        return QStringLiteral("ln");
    return QStringLiteral("?");
}

// "kind:text" for every styled span, joined with " | ".
QString tokens(const SH::Highlighted &h)
{
    QStringList out;
    // Offsets count from the start of the whole text, not of a line, so a span with a wrong start
    // or length shows the wrong characters here.
    for (const SH::Span &s : h.spans)
        out << kindName(s) + u':' + h.text.mid(s.start, s.length);
    return out.join(QStringLiteral(" | "));
}

} // namespace

class SyntaxHighlighterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lines_data()
    {
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        auto add = [](const char *name, const QString &hint, const QString &line, const QString &expected) {
            QTest::newRow(name) << hint << line << expected;
        };
        add("js const", "js", "const a = 'x'; // note", "kw:const | str:'x' | com:// note");
        // The 1 in $a1 belongs to the name and gets no number colour. In the Swift row below, the
        // 0 after the dollar does.
        add("js dollar", "js", "let $a1 = 2", "kw:let | num:2");
        add("swift dollar", "swift", "let x = $0", "kw:let | num:0");
        add("python hash comment", "py", "x = 1 # c", "num:1 | com:# c");
        add("python hash in word", "py", "a#b", "");
        add("bash backtick plain", "sh", "echo `ls` \"$x\"", "str:\"$x\"");
        // A second dot ends a number, so 1.2.3 gives 1.2 and then 3. The exponent and hex forms
        // get no span at all.
        add("numbers", "js", "3.14 1.2.3 1e5 0x1F", "num:3.14 | num:1.2 | num:3");
        add("open block comment", "js", "a /* b", "com:/* b");
        add("closed block comment", "rust", "/* a */ fn", "com:/* a */ | kw:fn");
        add("escaped quote", "js", "\"a\\\"b\" x", "str:\"a\\\"b\"");
        // Keys share the keyword colour, even with a space before the colon, and true shares the
        // number colour. Unlike in the JavaScript row above, sign and exponent belong to the
        // number.
        add("json", "json", "  \"key\" : -1.5e3, \"v\": \"s\", true, NaN",
            "kw:\"key\" | num:-1.5e3 | kw:\"v\" | str:\"s\" | num:true");
        // The value span starts right after the colon, so it keeps the leading space and the
        // semicolon.
        add("css declaration", "css", "  color: red;", "kw:color | str: red;");
        add("css selectors", "css", "a, b {", "kw:a, b {");
        add("css pseudo", "css", "a:hover {", "kw:a | str:hover {");
        add("css comment", "css", "  /* x */", "com:  /* x */");
        add("md heading", "md", "# Title", "kw:# Title");
        add("md code span", "md", "a `b` c", "bg:`b`");
        // The empty pair leaves the whole line plain, including `b`, which is styled in the row
        // above.
        add("md empty pair", "md", "a `` `b`", "");
        add("blank line", "js", "   \t", "");
    }
    void lines()
    {
        QFETCH(QString, hint);
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(tokens(SH::highlightLine(line, SH::language(hint))), expected);
    }

    void commentIsItalicKeywordBold()
    {
        const SH::Highlighted h = SH::highlightLine("return x // y", SH::Language::javaScript);
        QCOMPARE(h.spans.first().intent, SH::Intent::strong);
        QCOMPARE(h.spans.last().intent, SH::Intent::emphasis);
    }

    void wholeTextKeepsLinesAndOffsets()
    {
        // The unclosed comment ends with its line, so the let at offset 12 is a keyword again.
        const SH::Highlighted h = SH::highlight("let a\n\n/* x\nlet b\n", SH::Language::rust);
        QCOMPARE(h.text, QString("let a\n\n/* x\nlet b\n"));
        QCOMPARE(tokens(h), QString("kw:let | com:/* x | kw:let"));
        QVERIFY(SH::highlight("let a", std::nullopt).spans.isEmpty());
    }

    void signpostOnlyWithLanguage()
    {
        // Static, so the lambda can count without a capture. The reset below lets the slot start
        // from zero each time it runs.
        static int count = 0;
        count = 0;
        PerfSignpost::setObserver([](const char *name, qint64) {
            if (qstrcmp(name, "syntax highlight") == 0)
                ++count;
        });
        (void)SH::highlight("x", std::nullopt);
        QCOMPARE(count, 0);
        (void)SH::highlight("x", SH::Language::python);
        QCOMPARE(count, 1);
        // Detaches the observer so that highlighting in later slots is not counted.
        PerfSignpost::setObserver(nullptr);
    }

    void listings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("expected");
        auto add = [](const char *name, const QString &text, const QString &lang, const QString &expected) {
            QTest::newRow(name) << text << lang << expected;
        };
        add("arrow listing", "  1\u2192let a\n  2\u2192", "js", "ln:  1\u2192 | kw:let | ln:  2\u2192");
        add("tab listing plain", "1\tlet a", "", "ln:1\t");
        // The second line has no number prefix, so the text is no listing and its 1 is coloured as
        // an ordinary number.
        add("not a listing", "1\u2192a\nx\n", "js", "num:1");
    }
    void listings()
    {
        QFETCH(QString, text);
        QFETCH(QString, language);
        QFETCH(QString, expected);
        QCOMPARE(tokens(SH::numberedListing(text, SH::languageForPath("f." + language))), expected);
    }

    void lineSplit()
    {
        QVERIFY(!SH::numberedLineSplit("123"));
        QVERIFY(!SH::numberedLineSplit("a\u21921"));
        QCOMPARE(SH::numberedLineSplit(" 12\tx")->prefix, QString(" 12\t"));
    }

    void languages_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("isPath");
        QTest::addColumn<int>("language"); // -1 none
        auto add = [](const char *name, const QString &in, bool path, int lang) {
            QTest::newRow(name) << in << path << lang;
        };
        add("TypeScript hint", "TypeScript", false, int(SH::Language::javaScript));
        add("unknown hint", "cobol", false, -1);
        add("jsonc hint", "jsonc", false, int(SH::Language::json));
        add("dot in folder", "/a.b/file", true, -1);
        add("upper MD", "README.MD", true, int(SH::Language::markdown));
        add("mts", "x.mts", true, int(SH::Language::javaScript));
        add("no dot", "Makefile", true, -1);
    }
    void languages()
    {
        QFETCH(QString, input);
        QFETCH(bool, isPath);
        QFETCH(int, language);
        const auto got = isPath ? SH::languageForPath(input) : SH::language(input);
        // The enum becomes an int so that -1 can stand for no language.
        QCOMPARE(got ? int(*got) : -1, language);
    }
};

HALVERY_TEST(SyntaxHighlighterTest);
#include "SyntaxHighlighterTest.moc"

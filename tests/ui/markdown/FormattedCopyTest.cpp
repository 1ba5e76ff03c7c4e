/*
 * Checks the three forms in which one piece of Markdown is copied: HTML, plain text and RTF. A
 * table of samples fixes the HTML body and the plain text to the character, while the RTF is
 * checked there only by its opening and by single marks in a test of its own.
 */
#include "support/TestMain.h"

#include "ui/markdown/FormattedCopy.h"

#include <QtTest/QTest>

using namespace halvery;

// The html output carries this head and the tail below even when the input holds nothing but
// blanks.
static const QString kHead = QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>\n");
static const QString kTail = QStringLiteral("\n</body></html>");

class FormattedCopyTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void outputs_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("plain");
        auto add = [](const char *name, const QString &md, const QString &body, const QString &plain) {
            QTest::newRow(name) << md << body << plain;
        };
        add("two paragraphs", "one\n\ntwo", "<p>one</p>\n<p><br></p>\n<p>two</p>", "one\n\ntwo");
        add("three markers", "- a\n* b\n+ c", "<ul>\n<li>a</li>\n<li>b</li>\n<li>c</li>\n</ul>", "- a\n- b\n- c");
        // A blank line ends the list and shows as an empty paragraph between two separate lists.
        add("blank splits lists", "- a\n\n- b", "<ul>\n<li>a</li>\n</ul>\n<p><br></p>\n<ul>\n<li>b</li>\n</ul>",
            "- a\n\n- b");
        // The blank line is added in both outputs although the source has none.
        add("paragraph then list", "p\n- a", "<p>p</p>\n<p><br></p>\n<ul>\n<li>a</li>\n</ul>", "p\n\n- a");
        // Headings and numbered lines are not converted; they stay as typed within one paragraph.
        add("numbered and heading", "# T\n1. x", "<p># T\n1. x</p>", "# T\n1. x");
        add("escapes", "a < b & c", "<p>a &lt; b &amp; c</p>", "a < b & c");
        add("link", "[lab](https://a.org/?q=1&r=\"x\")",
            "<p><a href=\"https://a.org/?q=1&amp;r=&quot;x&quot;\">lab</a></p>", "lab");
        // Both kinds of quote are escaped, so an address cannot end the href attribute and start
        // another.
        add("quote breakout", "[x](https://a.org/\"onmouseover='y')",
            "<p><a href=\"https://a.org/&quot;onmouseover=&#39;y&#39;\">x</a></p>", "x");
        // The target ends at the first closing parenthesis, so the second one is left over as
        // text. The scheme is not accepted, and only the label remains.
        add("unsafe scheme", "[x](javascript:alert(1))", "<p>x)</p>", "x)");
        add("code in label", "[`c`](mailto:a@b.org)", "<p><a href=\"mailto:a@b.org\"><code>c</code></a></p>", "c");
        add("unclosed backtick", "a `b", "<p>a `b</p>", "a `b");
        add("unclosed strong", "**a", "<p><em></em>a</p>", "a");
        add("emphasis", "_a_ *b* snake_case_name", "<p><em>a</em> <em>b</em> snake<em>case</em>name</p>",
            "a b snakecasename");
        add("only blanks", "\n  \n\t\n", "", "");
    }
    void outputs()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, body);
        QFETCH(QString, plain);
        const FormattedCopy copy = FormattedCopy::make(markdown);
        QCOMPARE(copy.html, kHead + body + kTail);
        QCOMPARE(copy.plain, plain);
        QVERIFY(copy.rtf.startsWith("{\\rtf1"));
    }

    void rtfCarriesMarks()
    {
        const FormattedCopy copy = FormattedCopy::make("**b** _i_ `c` [l](https://a.org) {x} \u00e9");
        QVERIFY(copy.rtf.contains("{\\b b}"));
        QVERIFY(copy.rtf.contains("{\\i i}"));
        QVERIFY(copy.rtf.contains("{\\f1 c}"));
        QVERIFY(copy.rtf.contains("HYPERLINK \"https://a.org\""));
        QVERIFY(copy.rtf.contains("\\{x\\}"));
        // U+00E9 is 233 in decimal; the question mark is what a reader without Unicode support
        // shows instead.
        QVERIFY(copy.rtf.contains("\\u233?"));
    }
};

HALVERY_TEST(FormattedCopyTest);
#include "FormattedCopyTest.moc"

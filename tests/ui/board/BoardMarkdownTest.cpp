// Inline board Markdown: spans, bare links, commands, path breaks, find texts
// and the shared cache.

#include "support/TestMain.h"
#include "ui/board/BoardMarkdown.h"
#include "ui/board/BoardMarkdownCache.h"
#include "ui/board/BoardPathBreaks.h"

#include <QtTest/QTest>

using namespace halvery;

using Spans = QList<BoardInlineSpan>;
// Declared to the meta-type system because QTest hands the expected spans from the data slot to
// QFETCH inside a QVariant.
Q_DECLARE_METATYPE(Spans)

namespace {

constexpr qint64 B = BoardInlineMarks::bold;
constexpr qint64 I = BoardInlineMarks::italic;
constexpr qint64 C = BoardInlineMarks::code;
constexpr qint64 S = BoardInlineMarks::strikethrough;

// An empty `link` becomes nullopt, not an optional holding an empty QUrl; the two compare unequal,
// so a plain span would otherwise never match.
BoardInlineSpan span(const QString &text, qint64 marks = 0, const QString &link = {})
{
    return { text, { marks }, link.isEmpty() ? std::nullopt : std::optional<QUrl>(QUrl(link)) };
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot named with "_data" first, once, to
// fill the table; the test then runs once per row.
class BoardMarkdownTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void spans_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<Spans>("expected");
        QTest::newRow("empty") << "" << Spans {};
        QTest::newRow("strong then plain") << "**a**b" << Spans { span("a", B), span("b") };
        QTest::newRow("strong and emphasis") << "***a***" << Spans { span("a", B | I) };
        QTest::newRow("underscores") << "_a_ and __b__" << Spans { span("a", I), span(" and "), span("b", B) };
        QTest::newRow("intraword underscore") << "snake_case_name" << Spans { span("snake_case_name") };
        QTest::newRow("nested") << "*a **b** c*" << Spans { span("a ", I), span("b", B | I), span(" c", I) };
        QTest::newRow("strikethrough") << "~~gone~~ ~x~" << Spans { span("gone", S), span(" "), span("x", S) };
        QTest::newRow("code") << "run `make all` now" << Spans { span("run "), span("make all", C), span(" now") };
        QTest::newRow("code keeps stars") << "`*x*`" << Spans { span("*x*", C) };
        // The opening run has two backticks and the closing one has one; runs of unequal length do
        // not pair, so all four characters stay text.
        QTest::newRow("unclosed code") << "``a`" << Spans { span("``a`") };
        // Neighbouring spans with equal marks and equal target become one. In the next row the
        // target is equal but the marks differ, so two spans remain; the link's title appears in
        // neither.
        QTest::newRow("adjacent links merge")
            << "[a](https://x.org)[b](https://x.org)" << Spans { span("ab", 0, "https://x.org") };
        QTest::newRow("link with emphasis")
            << "[**a** b](https://x.org \"t\")" << Spans { span("a", B, "https://x.org"), span(" b", 0, "https://x.org") };
        QTest::newRow("no link without target") << "[a] b" << Spans { span("[a] b") };
        QTest::newRow("bare address and full stop")
            << "see https://example.com/a." << Spans { span("see "), span("https://example.com/a", 0, "https://example.com/a"), span(".") };
        QTest::newRow("bare host") << "see www.example.com" << Spans { span("see www.example.com") };
        QTest::newRow("bare mail") << "mail a@b.org now" << Spans { span("mail a@b.org now") };
        QTest::newRow("mail autolink") << "<a@b.org>" << Spans { span("a@b.org") };
        // A web link whose text is its own bare host is shown as plain text, in line with the bare
        // host above, which gets no link either.
        QTest::newRow("www link to itself") << "[www.x.org](http://www.x.org)" << Spans { span("www.x.org") };
        QTest::newRow("angle autolink") << "<https://x.org/p>" << Spans { span("https://x.org/p", 0, "https://x.org/p") };
        // Code is linked when the whole span is an address. With other words around the address,
        // as in the next row, it stays unlinked code.
        QTest::newRow("code URL") << "`https://x.org/a`" << Spans { span("https://x.org/a", C, "https://x.org/a") };
        QTest::newRow("code with URL inside") << "`curl https://x.org`" << Spans { span("curl https://x.org", C) };
        QTest::newRow("block syntax stays text")
            << "# Title\n- item\n> quote\n1. one" << Spans { span("# Title\n- item\n> quote\n1. one") };
        QTest::newRow("white space kept") << "  a  \n\n    b\t" << Spans { span("  a  \n\n    b\t") };
        QTest::newRow("escapes and entities") << "\\*a\\* &amp; &#65;" << Spans { span("*a* & A") };
        QTest::newRow("lone stars") << "2 * 3 * 4" << Spans { span("2 * 3 * 4") };
    }

    void spans()
    {
        QFETCH(QString, markdown);
        QFETCH(Spans, expected);
        BoardMarkdownCache cache;
        QCOMPARE(cache.inlineSpans(markdown), expected);
    }

    // The injected parser counts its calls and fails each time. `inlineSpans` falls back to the
    // source as one plain span, and `parseInline` then answers from the stored failure, so the
    // count stays 1. A cache that took nullopt for "not parsed yet" would parse again on both
    // calls. A failed parse of empty text gives no spans, not one empty span.
    void failedParsesAreCached()
    {
        int parses = 0;
        BoardMarkdownCache cache([&parses](const QString &) -> std::optional<BoardInlineParse> {
            ++parses;
            return std::nullopt;
        });
        QCOMPARE(cache.inlineSpans("**a**"), Spans { span("**a**") });
        QCOMPARE(cache.parseInline("**a**"), std::nullopt);
        QCOMPARE(parses, 1);
        QVERIFY(BoardMarkdown::spans(std::nullopt, QString()).isEmpty());
    }

    // Filling is checked at the limit and one past it. The entry after `capacity` distinct texts
    // clears both stores and is then kept itself, which leaves a count of 1 in each; entries are
    // not dropped one by one.
    void cacheEmptiesWhole()
    {
        BoardMarkdownCache cache;
        for (int i = 0; i < BoardMarkdownCache::capacity; ++i)
            (void)cache.inlineSpans(QString::number(i));
        QCOMPARE(cache.spansCount(), BoardMarkdownCache::capacity);
        QCOMPARE(cache.parsedCount(), BoardMarkdownCache::capacity);
        (void)cache.inlineSpans(QStringLiteral("next"));
        QCOMPARE(cache.spansCount(), 1);
        QCOMPARE(cache.parsedCount(), 1);
    }

    void plainText()
    {
        QCOMPARE(BoardMarkdown::plainText("**Fix** the `build`"), QStringLiteral("Fix the build"));
        QCOMPARE(BoardMarkdown::plainText(""), QString());
    }

    void commands_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("empty") << "" << QStringList {};
        QTest::newRow("shapes") << "`npm test` `./build.sh release` `~/bin/tool x` `/bin/ls -la`"
                                << QStringList { "npm test", "./build.sh release", "~/bin/tool x", "/bin/ls -la" };
        // One word, a capitalised first word and a leading dash each keep code from counting as a
        // command.
        QTest::newRow("not commands") << "`make` `Foo bar` `-v x`" << QStringList {};
        QTest::newRow("spaces inside") << "`` git status ``" << QStringList { "git status" };
        // A zero-width space is taken out and the rest joined, "git" and "status" giving
        // "gitstatus". The direction mark and the joiner below make the whole span no command
        // instead.
        QTest::newRow("zero-width space") << QString("`git\u200Bstatus x`") << QStringList { "gitstatus x" };
        QTest::newRow("two in order") << "use `git add .` then `git commit -m x`"
                                      << QStringList { "git add .", "git commit -m x" };
        // What is copied must be what is shown.
        QTest::newRow("bidi mark") << QString("`rm -rf \u202Ex`") << QStringList {};
        QTest::newRow("zero-width joiner") << QString("`ls \u200Dx`") << QStringList {};
    }

    void commands()
    {
        QFETCH(QString, markdown);
        QFETCH(QStringList, commands);
        QCOMPARE(BoardMarkdown::inlineCommands(markdown), commands);
    }

    void pathBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("offsets");
        // An offset is the place just after a separator. The slashes at 4 and 10 give 5 and 11;
        // the one at 0 gives none, so no line starts with an empty piece before it.
        QTest::newRow("usr local bin") << "/usr/local/bin" << QList<int> { 5, 11 };
        QTest::newRow("hyphen") << "a-b" << QList<int> { 2 };
        QTest::newRow("tarball") << "x.tar.gz" << QList<int> { 2, 6 };
        QTest::newRow("double slash") << "a//b" << QList<int> {};
        QTest::newRow("spaced") << "a - b" << QList<int> {};
        QTest::newRow("short") << "ab" << QList<int> {};
    }

    void pathBreaks()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, offsets);
        QCOMPARE(BoardPathBreaks::offsets(text), offsets);
        // The samples hold no break characters, so removing breaks must hand the text back
        // unchanged.
        QCOMPARE(BoardPathBreaks::removingBreaks(text), text);
    }

    // Keys start with the block's index: paragraph 0, table 1, rule 2, code 3. The table adds "h"
    // and the column for a heading, or row and column for a cell, so "x" is "1:0:0". The empty
    // cell and the rule give no text, yet the rule still uses up its index, which is why the code
    // has key 3.
    void findTexts()
    {
        const QString markdown = QStringLiteral("Intro text\n\n| A | B |\n|---|---|\n| x |  |\n\n---\n\n```\ncode\n```\n");
        const QList<BoardFindText> texts = BoardMarkdown::findTexts(markdown);
        QStringList keys;
        for (const BoardFindText &t : texts)
            keys << t.key;
        QCOMPARE(keys, (QStringList { "0", "1:h0", "1:h1", "1:0:0", "3" }));
        QCOMPARE(texts.first().text, QStringLiteral("Intro text"));
        QCOMPARE(texts.last().text.trimmed(), QStringLiteral("code"));
    }
};

// The class is declared in a .cpp with Q_OBJECT, so the generated moc source has to be included
// after it, as below.
HALVERY_TEST(BoardMarkdownTest);
#include "BoardMarkdownTest.moc"

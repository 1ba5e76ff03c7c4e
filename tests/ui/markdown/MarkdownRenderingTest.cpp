/*
 * Renders Markdown with the chat and board themes and checks the result: the split into text,
 * code, table and rule segments, their plain text and offsets, and the attributes of single
 * characters. Most cases call the static render function; the link tests go below it to the link
 * detector and the inline walker, and the last ones look at theme keys and the limits of a cache
 * object. Attributes are looked up by offset in the rendered text, so a change to markers or line
 * breaks also moves the positions that these checks use.
 */
#include "MarkdownTestSupport.h"
#include "support/TestMain.h"

#include "ui/board/BoardPathBreaks.h"
#include "ui/markdown/BareLinks.h"
#include "ui/markdown/ChatMarkdownFlowBuilder.h"
#include "ui/markdown/ChatMarkdownInlineWalker.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtTest/QTest>

#include <QtWidgets/QApplication>
#include <cmath>

using namespace halvery;

class MarkdownRenderingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void segments_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QList<int>>("offsets");
        QTest::addColumn<QString>("plainText");
        QTest::addColumn<int>("codeBlocks");
        QTest::addColumn<int>("links");
        auto add = [](const char *name, const QString &md, const QString &kinds, const QList<int> &offsets,
                       const QString &plain, int code,
                       int links) { QTest::newRow(name) << md << kinds << offsets << plain << code << links; };

        add("empty", "", "", QList<int> {}, "", 0, 0);
        add("two paragraphs", "One\n\nTwo", "text", QList<int> { 0 }, "One\nTwo", 0, 0);
        // Offsets count in the joined plain text, where one line break stands between segments.
        // "Hi" and its break take 0 to 2, so the code starts at 3; its five characters and a break
        // put "Bye" at 9.
        add("text code text", "Hi\n\n```js\nlet a\n```\n\nBye", "text,code,text", QList<int> { 0, 3, 9 },
            "Hi\nlet a\nBye", 1, 0);
        // A rule is a segment without text. It sits at 2, and only the line break after it moves
        // "B" on to 3.
        add("rule", "A\n\n---\n\nB", "text,rule,text", QList<int> { 0, 2, 3 }, "A\n\nB", 0, 0);
        // In plain text, cells are joined by tabs and rows by line breaks. A link inside a cell
        // counts towards the total.
        add("only table", "| a | b |\n|---|--:|\n| 1 | [x](https://x.org) |", "table", QList<int> { 0 }, "a\tb\n1\tx",
            0, 1);
        // Fenced and indented code are both code segments, and each counts as a block.
        add("two code blocks", "```\na\n```\n\n    b\n", "code,code", QList<int> { 0, 2 }, "a\nb", 2, 0);
        // Code inside a list stays in the text segment and is not counted as a code block.
        add("code in list is text", "- item\n\n  ```\n  x\n  ```\n", "text", QList<int> { 0 }, "\u2022\titem\nx", 0, 0);
        // The bold part splits the label into two runs, but neighbouring runs with one address are
        // a single link. In the next row other text stands between two equal links, so they count
        // as two.
        add("split link counts once", "[a **b**](https://a.org)", "text", QList<int> { 0 }, "a b", 0, 1);
        add("same link twice", "[a](https://a.org) and [a](https://a.org)", "text", QList<int> { 0 }, "a and a", 0, 2);
        add("bare link", "see https://example.com/x.", "text", QList<int> { 0 }, "see https://example.com/x.", 0, 1);
        add("smart punctuation", "\"quoted\" -- and... done", "text", QList<int> { 0 },
            "\u201Cquoted\u201D \u2013 and\u2026 done", 0, 0);
        add("soft break", "one\ntwo", "text", QList<int> { 0 }, "one\ntwo", 0, 0);
        // The placeholder takes the title first, then the source, then the word "Image". The
        // alternative text is not used: "x" gives way to "src.png".
        add("image", "![alt](pic.png \"Title\") ![x](src.png) ![]()", "text", QList<int> { 0 },
            "[Title] [src.png] [Image]", 0, 0);
        // The first number sets the start of the list, so numbering does not fall back to 1.
        add("ordered from 3", "3. a\n4. b\n5. c", "text", QList<int> { 0 }, "3.\ta\n4.\tb\n5.\tc", 0, 0);
        add("tasks", "- [x] done\n- [ ] open\n- plain", "text", QList<int> { 0 },
            "\u2611\tdone\n\u2610\topen\n\u2022\tplain", 0, 0);
        // The bullet alternates with depth, so the third level has the same sign as the first.
        add("nested bullets", "- a\n  - b\n    - c", "text", QList<int> { 0 }, "\u2022\ta\n\u25E6\tb\n\u2022\tc", 0, 0);
        // An item's own paragraphs are shown before its nested list, so "p2" moves ahead of "n"
        // although it follows it in the source.
        add("item paragraphs before nested list", "- p1\n\n  - n\n\n  p2", "text", QList<int> { 0 },
            "\u2022\tp1\np2\n\u25E6\tn", 0, 0);
        // Within a quote a rule cannot be a segment of its own, so it is drawn as a line of 14 box
        // characters in the text.
        add("rule in quote", "> a\n>\n> ---", "text", QList<int> { 0 }, "a\n" + QString(14, QChar(0x2500)), 0, 0);
        // The Unicode line separator is turned into an ordinary line break.
        add("line separator", QString("a\u2028b"), "text", QList<int> { 0 }, "a\nb", 0, 0);
        // Blocks that show nothing inside items leave no line break; an empty
        // quote between blocks still keeps its paragraph break.
        add("blocks showing nothing in items",
            "- a\n\n  <div>x</div>\n\n  b\n- ***\n- c\n\n  ***\n\n  d\n- \n  <!-- c -->\n", "text", QList<int> { 0 },
            "\u2022\ta\nb\n\u2022\t\n\u2022\tc\nd\n\u2022\t", 0, 0);
        add("empty quotes", "- x\n\n  > \n\n  y\n\n>\n\n> > \n> > z", "text", QList<int> { 0 }, "\u2022\tx\ny\n\nz", 0,
            0);
    }
    void segments()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, kinds);
        QFETCH(QList<int>, offsets);
        QFETCH(QString, plainText);
        QFETCH(int, codeBlocks);
        QFETCH(int, links);
        const ChatMarkdownRendering r = ChatMarkdownCache::render(markdown, test::chatTheme());
        QCOMPARE(test::kinds(r), kinds);
        QList<int> got;
        for (const ChatMarkdownSegment &s : r.segments)
            got << s.utf16Offset;
        QCOMPARE(got, offsets);
        QCOMPARE(r.plainText, plainText);
        QCOMPARE(r.codeBlockCount, codeBlocks);
        QCOMPARE(r.linkCount, links);
    }

    // Nesting beyond what the renderer follows shows the deeper content as
    // plain text: no stack overflow, work linear in the input.
    void deepNesting_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("innermost");
        // Each item is indented two spaces more than the one before and so becomes its child. The
        // indents alone add up to about 25 million characters, which makes repeated passes over
        // the input costly at once.
        QString lists;
        for (int d = 0; d < 5000; ++d)
            lists += QString(2 * d, u' ') + QStringLiteral("- item %1\n").arg(d);
        QTest::newRow("17,000 quotes") << QString(">").repeated(17'000) + " deep"
                                       << "deep";
        QTest::newRow("5,000 lists") << lists << "item 4999";
        // Each repeat opens two levels, one emphasis and one strong, so this nests 10,000 deep.
        // Alternating the two keeps the marks from merging into one long run.
        QTest::newRow("5,000 emphases") << QString("*a **b ").repeated(5000) + "x" + QString("** a*").repeated(5000)
                                        << "x";
        QTest::newRow("a list in every item") << QString("- ").repeated(4000) + "x"
                                              << "x";
        QTest::newRow("quotes in a list item") << "- " + QString(">").repeated(17'000) + " deep"
                                               << "deep";
        QTest::newRow("lists in a quote") << "> " + QString("- ").repeated(4000) + "x"
                                          << "x";
    }
    void deepNesting()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, innermost);
        const ChatMarkdownRendering r = ChatMarkdownCache::render(markdown, test::chatTheme());
        QVERIFY(r.plainText.contains(innermost));
        // The limit of four times the input catches text or markers that are repeated for every
        // level.
        QVERIFY(r.plainText.size() < 4 * markdown.size());
        const AttributedTextPtr text = r.segments.first().text()->text;
        // Quote depth is recorded on each run, so the deepest run tells how far the renderer
        // followed the nesting. The bullet check further down counts both signs, because they
        // alternate with depth.
        int deepestQuote = 0;
        for (const AttributedText::Run &run : text->runs())
            deepestQuote = std::max(deepestQuote, run.attributes.quoteDepth);
        QVERIFY(deepestQuote <= ChatMarkdownFlowBuilder::kMaxNesting);
        // Markers stop where the nesting is cut.
        QVERIFY(r.plainText.count(QChar(0x2022)) + r.plainText.count(QChar(0x25E6))
            <= ChatMarkdownFlowBuilder::kMaxNesting);
    }

    void codeLanguages_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("code");
        auto add = [](const char *name, const QString &md, const QString &language, const QString &code) {
            QTest::newRow(name) << md << language << code;
        };
        // Only the first word after the fence is the language; the rest is dropped.
        add("word", "```python extra words\nx = 1\n```", "python", "x = 1");
        // Just the final line break is removed, so the blank line in the code survives as "x" and
        // one break.
        add("no info", "```\nx\n\n```", "", "x\n");
        add("indented", "    x", "", "x");
        add("empty", "```js\n```", "js", "");
    }
    void codeLanguages()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, language);
        QFETCH(QString, code);
        const ChatMarkdownRendering r = ChatMarkdownCache::render(markdown, test::chatTheme());
        QCOMPARE(r.segments.size(), 1);
        const ChatMarkdownCodeBlock &block = r.segments[0].code()->block;
        // A missing language and an empty one compare equal here, which lets the rows use an empty
        // string for both.
        QCOMPARE(block.language.value_or(QString()), language);
        QCOMPARE(block.code, code);
        QCOMPARE(block.highlighted->text(), code);
        // Empty code has no runs to look at, so the clipping flag is checked only where a first
        // run exists.
        QVERIFY(block.highlighted->runs().isEmpty() || block.highlighted->runs()[0].attributes.paragraph->clips);
    }

    void paragraphBreaksAndStyles()
    {
        // With a size of 10 the spacings are easy to read: 7.5 is 0.75 of it in chat, and the
        // board's 8.0 is 0.8.
        const ChatMarkdownTheme chat = test::chatTheme(10);
        const ChatMarkdownRendering r = ChatMarkdownCache::render("a\nb\nc\n\nd", chat);
        const AttributedText &t = *r.segments[0].text()->text;
        QCOMPARE(t.text(), QString("a\nb\nc\nd"));
        // In "a\nb\nc\nd" the break at 5 separates two Markdown paragraphs, while the one at 1
        // only separates lines of the same paragraph. The flag keeps that difference, which the
        // rendered text alone no longer shows.
        QVERIFY(t.attributesAt(5).copyParagraphBreak);
        QVERIFY(!t.attributesAt(1).copyParagraphBreak);
        // Soft-broken lines are laid out as paragraphs of their own, so "a" has no space after it
        // and only "c", the last line of its block, gets the full distance.
        QCOMPARE(t.attributesAt(0).paragraph->spacingAfter, 0.0);
        QCOMPARE(t.attributesAt(4).paragraph->spacingAfter, 7.5);
        QCOMPARE(t.attributesAt(6).paragraph->spacingAfter, 7.5); // chat keeps the last spacing

        const ChatMarkdownRendering board = ChatMarkdownCache::render("a\n\nb", test::boardTheme(10));
        // Unlike chat, the board drops the space after the last paragraph and keeps it between
        // paragraphs.
        QCOMPARE(board.segments[0].text()->text->attributesAt(2).paragraph->spacingAfter, 0.0);
        QCOMPARE(board.segments[0].text()->text->attributesAt(0).paragraph->spacingAfter, 8.0);
    }

    // A list ends with a paragraph's distance to the next block, ordered or
    // not, at the top of a reply or inside a quote; its items stay close.
    void listEndsWithParagraphSpacing_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::newRow("ordered") << QStringLiteral("1. one\n2. two\n\nNext");
        QTest::newRow("bullets") << QStringLiteral("- one\n- two\n\nNext");
        QTest::newRow("nested last") << QStringLiteral("1. one\n   - inner\n\nNext");
        QTest::newRow("tasks then quote") << QStringLiteral("- [x] one\n- [ ] two\n\n> Next");
        QTest::newRow("in a quote") << QStringLiteral("> 1. one\n> 2. two\n>\n> Next");
        QTest::newRow("paragraph") << QStringLiteral("one two\n\nNext");
    }
    void listEndsWithParagraphSpacing()
    {
        QFETCH(QString, markdown);
        const ChatMarkdownTheme chat = test::chatTheme(10);
        const ChatMarkdownRendering r = ChatMarkdownCache::render(markdown, chat);
        const AttributedText &t = *r.segments[0].text()->text;
        const int next = int(t.text().indexOf(QStringLiteral("Next")));
        // Guards the lookup below: a missing "Next" would give -1 and a negative offset.
        QVERIFY(next > 1);
        // The character before "Next" is the line break, so two back is the last character of the
        // preceding block.
        QCOMPARE(t.attributesAt(next - 2).paragraph->spacingAfter, 7.5);
        // Rows that start with a number or a bullet are checked for the closer spacing between
        // items. The task and paragraph rows start with other characters and skip this.
        if (t.text().startsWith(u'1') || t.text().startsWith(u'\u2022'))
            QCOMPARE(t.attributesAt(0).paragraph->spacingAfter, chat.listItemSpacing());
    }

    // A list item's text starts at its hanging column, the marker's distance
    // the same at every depth: nested lists hang like top-level ones.
    void nestedItemsHangLikeTopLevelOnes_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("board");
        QTest::newRow("bullets") << QStringLiteral("- top\n  - nested\n    - deeper") << false;
        QTest::newRow("bullets in ordered") << QStringLiteral("1. one\n   - inner\n     - deeper") << false;
        QTest::newRow("in a quote") << QStringLiteral("> - top\n>   - nested") << false;
        QTest::newRow("board") << QStringLiteral("- top\n  - nested\n    - deeper") << true;
    }
    void nestedItemsHangLikeTopLevelOnes()
    {
        QFETCH(QString, markdown);
        QFETCH(bool, board);
        const ChatMarkdownRendering r
            = ChatMarkdownCache::render(markdown, board ? test::boardTheme(13) : test::chatTheme(13));
        const AttributedTextPtr &text = r.segments[0].text()->text;
        // The width leaves ample room for these short lines, so none of them wraps and the first
        // rectangle of a range describes its whole line.
        const TextLayoutStack stack(text, 600);
        const QStringList lines = text->text().split(u'\n');
        QList<double> gaps;
        int start = 0;
        for (const QString &line : lines) {
            // Every rendered item is a marker, a tab and the text, so the tab separates the two
            // ranges that are measured.
            const int tab = int(line.indexOf(u'\t'));
            QVERIFY2(tab > 0, qPrintable(line));
            const QRectF marker = stack.rangeRects(start, tab).first();
            const QRectF first = stack.rangeRects(start + tab + 1, 1).first();
            // The head indent is where wrapped lines begin. Text on the first line has to start at
            // the same column, or a long item would look ragged.
            const double column = text->attributesAt(start + tab + 1).paragraph->headIndent;
            QVERIFY2(std::abs(first.left() - column) < 0.5,
                qPrintable(
                    QStringLiteral("%1 starts at %2, its column is %3").arg(line).arg(first.left()).arg(column)));
            gaps << first.left() - marker.right();
            // The extra 1 steps over the line break that split() removed, which keeps start an
            // offset into the full text.
            start += int(line.size()) + 1;
        }
        // The gaps run from the marker's right edge to the text and are compared with that of the
        // first line, so a nested item that hangs differently from its parent fails.
        for (double gap : gaps)
            QVERIFY2(std::abs(gap - gaps.first()) < 2.5,
                qPrintable(QStringLiteral("gaps %1, %2").arg(gap).arg(gaps.first())));
    }

    void headingsAndQuotes()
    {
        const ChatMarkdownTheme chat = test::chatTheme(10);
        // The code block pushes the heading into the second segment. There it is still first in
        // its own flow and gets no space above, while the later heading does.
        const ChatMarkdownRendering r = ChatMarkdownCache::render("```\nx\n```\n# H\n\npara\n\n## Two", chat);
        const AttributedText &t = *r.segments[1].text()->text;
        QCOMPARE(t.attributesAt(0).paragraph->spacingBefore, 0.0); // first in its flow
        // A first-level heading is 1.5 times the base size of 10.
        QCOMPARE(t.attributesAt(0).font->pixelSize(), 15);
        QCOMPARE(t.attributesAt(t.length() - 1).paragraph->spacingBefore, 7.5);

        const ChatMarkdownRendering q = ChatMarkdownCache::render("> outer\n>\n> > inner", chat);
        const AttributedText &qt = *q.segments[0].text()->text;
        QCOMPARE(qt.text(), QString("outer\ninner"));
        // The break between two quote levels does not count as a paragraph break when copied.
        QVERIFY(!qt.attributesAt(5).copyParagraphBreak);
        QCOMPARE(qt.attributesAt(0).quoteDepth, 1);
        // Each quote level indents by 12, so the inner text, whose offset 7 is checked below,
        // stands at 24.
        QCOMPARE(qt.attributesAt(0).paragraph->headIndent, 12.0);
        QCOMPARE(qt.attributesAt(7).quoteDepth, 2);
        QCOMPARE(qt.attributesAt(7).paragraph->headIndent, 24.0);
        QCOMPARE(qt.attributesAt(7).foreground, chat.colors.secondaryLabel);

        // A table inside a quote does not become a table segment; it remains text with its pipes.
        const ChatMarkdownRendering table = ChatMarkdownCache::render("> | a |\n> |---|\n> | b |", chat);
        QVERIFY(table.segments[0].text()->text->text().contains(u'|'));
    }

    void tableAlignments()
    {
        const ChatMarkdownRendering r
            = ChatMarkdownCache::render("| a | b | c | d |\n|---|:-:|--:|:--|\n| 1 | 2 |", test::chatTheme());
        const ChatMarkdownTable &t = r.segments[0].table()->table;
        using A = ChatMarkdownTable::Alignment;
        // A column without colons is leading, just like one with a colon on the left.
        QCOMPARE(t.alignments, (QList<A> { A::leading, A::center, A::trailing, A::leading }));
        QVERIFY(t.header[0]->attributesAt(0).font->weight() >= QFont::Bold);
    }

    void bareLinks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("links");
        auto add = [](const char *name, const QString &text, const QStringList &links) {
            QTest::newRow(name) << text << links;
        };
        add("full stop", "go to https://a.org/x.", QStringList { "https://a.org/x" });
        // A closing parenthesis belongs to the address if its opening one is in the address too.
        // In the next row the opening one stands before the link, so the closing one is left out.
        add("wiki parens", "https://en.wikipedia.org/wiki/Foo_(bar)",
            QStringList { "https://en.wikipedia.org/wiki/Foo_(bar)" });
        add("in parens", "(see https://a.org/x)", QStringList { "https://a.org/x" });
        add("?!", "https://a.org?!", QStringList { "https://a.org" });
        add("no scheme", "www.example.com", QStringList {});
        // An address without a host is passed over, and the search goes on to the next one.
        add("no host", "http://:80 then https://b.org", QStringList { "https://b.org" });
        add("two", "https://a.org, https://b.org", QStringList { "https://a.org", "https://b.org" });
    }
    void bareLinks()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, links);
        QStringList got;
        for (const BareLinks::Link &l : BareLinks::detect(text))
            got << text.mid(l.start, l.length);
        QCOMPARE(got, links);
    }

    void inlineLinksByLook()
    {
        const ChatMarkdownTheme chat = test::chatTheme();
        const ChatMarkdownTheme board = test::boardTheme();
        const QString text = QStringLiteral("see /home/me/file.txt or https://a.org.");
        // In this text the path covers offsets 4 to 20, "or" starts at 22 and the address at 25.
        // Offsets 5, 22 and 26 therefore probe the path, plain text and the address, and the last
        // character is the full stop.
        const AttributedText c = ChatMarkdownInlineWalker(chat, chat.baseFont, Qt::black).autolinked(text);
        QCOMPARE(c.text(), text);
        QVERIFY(!c.attributesAt(5).link);
        QVERIFY(c.attributesAt(26).underline);
        QVERIFY(!c.attributesAt(text.size() - 1).link);
        // The board also links file paths, but without an underline; chat leaves them as plain
        // text.
        const AttributedText b = ChatMarkdownInlineWalker(board, board.baseFont, Qt::black).autolinked(text);
        QCOMPARE(b.attributesAt(5).link, QUrl::fromLocalFile("/home/me/file.txt"));
        QVERIFY(!b.attributesAt(5).underline);
        QVERIFY(!b.attributesAt(22).link);
        QCOMPARE(b.attributesAt(26).link, QUrl("https://a.org"));
        // A path that holds an address: the overlapping link is dropped, the text is not repeated.
        const QString overlap = QStringLiteral("/x/https://a.org/y");
        const AttributedText o = ChatMarkdownInlineWalker(board, board.baseFont, Qt::black).autolinked(overlap);
        QCOMPARE(o.text(), overlap);
    }

    void inlineCodeBreaksAndLinks()
    {
        ChatMarkdownTheme board = test::boardTheme();
        // With this set, a zero-width space follows each slash, underscore and dot in inline code,
        // so a long path can wrap there.
        board.breaksCodePaths = true;
        const ChatMarkdownRendering r = ChatMarkdownCache::render("`path/to/file_name.txt` and `/a/b`", board);
        const AttributedText &t = *r.segments[0].text()->text;
        QVERIFY(t.text().startsWith(QString("path/\u200Bto/\u200Bfile_\u200Bname.\u200Btxt")));
        QCOMPARE(BoardPathBreaks::removingBreaks(t.text()), QString("path/to/file_name.txt and /a/b"));
        // The target has to be built from the path without these added characters, or it would
        // name a different file.
        QCOMPARE(t.attributesAt(t.length() - 1).link, QUrl::fromLocalFile("/a/b"));
        QVERIFY(t.attributesAt(0).background);
    }

    // Whatever part of a text holds a hidden character (prose, inline code,
    // a code block, a table, a link's text), it shows as a mark, emoji whole;
    // a code block's copy keeps the code as written.
    void hiddenCharactersShowAsMarks_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<QString>("shown");
        QTest::newRow("prose") << QStringLiteral("Saved invoice\u202Efdp.exe")
                               << QStringLiteral("Saved invoice\u27E8U+202E\u27E9fdp.exe");
        QTest::newRow("inline code") << QStringLiteral("run `ma\u2060ke` next")
                                     << QStringLiteral("run ma\u27E8U+2060\u27E9ke next");
        QTest::newRow("code block") << QStringLiteral("```\nls \u2066a\u2069\n```")
                                    << QStringLiteral("ls \u27E8U+2066\u27E9a\u27E8U+2069\u27E9");
        QTest::newRow("table") << QStringLiteral("| a |\n|---|\n| b\u200Bc |")
                               << QStringLiteral("b\u27E8U+200B\u27E9c");
        QTest::newRow("link text") << QStringLiteral("[x\u061Cy](https://a.org)")
                                   << QStringLiteral("x\u27E8U+061C\u27E9y");
        // The joiner between two emoji is left alone, because a mark in its place would break the
        // one picture into two.
        QTest::newRow("emoji") << QStringLiteral("\U0001F469\u200D\U0001F4BB done")
                               << QStringLiteral("\U0001F469\u200D\U0001F4BB done");
    }
    void hiddenCharactersShowAsMarks()
    {
        QFETCH(QString, markdown);
        QFETCH(QString, shown);
        const ChatMarkdownRendering r = ChatMarkdownCache::render(markdown, test::chatTheme());
        QVERIFY2(r.plainText.contains(shown), qPrintable(r.plainText));
        for (const ChatMarkdownSegment &segment : r.segments) {
            // Only the code block row yields a code segment, so the literal expected from
            // copyText() is that row's source.
            if (const auto *code = segment.code()) {
                QCOMPARE(code->block.code, shown);
                QCOMPARE(code->block.copyText(), QStringLiteral("ls \u2066a\u2069"));
                QVERIFY(code->block.highlighted->text().contains(shown));
            }
        }
    }

    // The strike is added to what the code run already has; replacing its attributes would lose
    // the background at offset 2, where the "b" stands.
    void strikethroughKeepsCode()
    {
        const ChatMarkdownRendering r = ChatMarkdownCache::render("~~a `b`~~", test::chatTheme());
        const AttributedText &t = *r.segments[0].text()->text;
        QVERIFY(t.attributesAt(0).strikethrough);
        QVERIFY(t.attributesAt(2).strikethrough);
        QVERIFY(t.attributesAt(2).background);
    }

    void themeKeys()
    {
        ChatMarkdownTheme a = test::boardTheme();
        a.strongBaseFont.reset();
        const QStringList fields = a.cacheKey().split(u'|');
        // split() keeps empty parts, so eight fields with two empty ones prove that unset values
        // still hold their place. If they were left out, the keys of two different themes could
        // come out the same.
        QCOMPARE(fields.size(), 8);
        QCOMPARE(fields[0], QString("board"));
        QCOMPARE(fields[3], QString());
        QCOMPARE(fields[4], QString());
        QCOMPARE(fields[6], QString("13.0"));
        ChatMarkdownTheme b = a;
        b.linkColorOverride = QColor::fromRgbF(0.1f, 0.2f, 0.3f);
        // The link colour has to be part of the key, or a rendering cached with one colour would
        // be returned for another.
        QVERIFY(a.cacheKey() != b.cacheKey());
        ChatMarkdownTheme c = a;
        // A difference of one millionth cannot be seen and must not create a second cache entry.
        c.linkColorOverride = QColor::fromRgbF(0.100001f, 0.2f, 0.3f);
        QCOMPARE(b.cacheKey(), c.cacheKey());
        ChatMarkdownTheme red = test::chatTheme();
        red.tone = MarkdownTextTone::red;
        QCOMPARE(red.textColor(), red.colors.label);
        QCOMPARE(a.headingSpacingBefore(3), 0.0);
        // A fifth-level heading keeps the base size.
        QCOMPARE(test::chatTheme(10).headingFont(5).pixelSize(), 10);
    }

    void cacheSharesByKey()
    {
        ChatMarkdownCache cache(2048);
        const ChatMarkdownRendering one = cache.rendering("x", test::chatTheme());
        (void)cache.rendering("x", test::chatTheme());
        QCOMPARE(cache.count(), 1);
        (void)cache.rendering("x", test::boardTheme());
        // The same text with another theme needs its own entry, because fonts and colours are part
        // of a rendering.
        QCOMPARE(cache.count(), 2);
        const ChatMarkdownRendering sep = cache.rendering(QString("a\u2028b"), test::chatTheme());
        // The two spellings of the line break render alike, but the text is keyed as it was given.
        // They take one entry each, which brings the count from 2 to 4.
        QCOMPARE(sep, cache.rendering("a\nb", test::chatTheme()));
        QCOMPARE(cache.count(), 4);
    }

    // Renderings are kept within the cache's bytes, and within its count.
    void cacheKeepsWithinItsBytes()
    {
        // The text is long enough that twenty renderings exceed the byte limit, yet short enough
        // that more than one fits.
        const QString body = QStringLiteral("A paragraph with **bold** words and `code` that goes on. ").repeated(20);
        const qint64 limit = 64 * 1024;
        ChatMarkdownCache cache(2048, limit);
        // The number in front makes every text a new key; otherwise a single entry would be
        // reused.
        for (int i = 0; i < 20; ++i)
            (void)cache.rendering(QString::number(i) + body, test::chatTheme());
        // The upper bound shows that entries were dropped, the lower one that the cache does not
        // simply empty itself when it is full.
        QVERIFY(cache.count() > 1 && cache.count() < 20);
        QVERIFY(cache.bytes() <= limit);
        // With texts of a single character it is the count of 4 that sets the limit, not the
        // bytes.
        ChatMarkdownCache few(4, limit);
        for (int i = 0; i < 10; ++i)
            (void)few.rendering(QString::number(i), test::chatTheme());
        QCOMPARE(few.count(), 4);
    }
};

HALVERY_TEST(MarkdownRenderingTest);
// Fonts and text layout need a running GUI application object, so a plain core application would
// not do.
HALVERY_TEST_MAIN_WITH(QApplication)
#include "MarkdownRenderingTest.moc"

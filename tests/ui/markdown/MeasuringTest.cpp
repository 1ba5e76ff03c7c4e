/*
 * Checks that the cached measuring in MarkdownTextLayout gives the sizes, baselines and line
 * rectangles that a TextLayoutStack built from scratch gives, and that it gets them with little
 * layout work. The helpers at the top build the texts; the tests measure them at chosen widths and
 * compare the results. Work is judged by the counters TextLayoutStack::buildCount() and
 * relineCount(), read before and after a call, so a layout built for comparison must stay outside
 * the counted stretch. The measuring cache is shared between the tests and is emptied before each
 * one. Line limits, quote bars, partial layouts and drawing are checked in the same manner on
 * small texts.
 */
#include "MarkdownTestSupport.h"
#include "support/RealisticSessions.h"
#include "support/TestMain.h"

#include "ui/markdown/MarkdownTextLineLimit.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

using namespace halvery;

namespace {

// Each call makes a new shared object even for equal contents. The cache tests depend on this: to
// hit an entry they must ask again with the same pointer, not with an equal text. A fractional
// size is cut to whole pixels.
AttributedTextPtr plainText(const QString &text, double spacingAfter = 0, double size = 13)
{
    TextAttributes a;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(int(size));
    a.font = font;
    a.foreground = Qt::black;
    ParagraphStyle p;
    p.spacingAfter = spacingAfter;
    a.paragraph = p;
    return makeShared(AttributedText(text, a));
}

// 71 characters with a trailing space, four times over: 284 characters and no line break, so at
// the widths used here every extra line comes from wrapping.
const QString kLong
    = QStringLiteral("The quick brown fox jumps over the lazy dog and keeps running far away ").repeated(4);

// The texts of rendered Markdown, as the chat measures them: paragraphs,
// highlighted code and table cells.
QList<AttributedTextPtr> renderedTexts(const QString &markdown)
{
    QList<AttributedTextPtr> out;
    for (const ChatMarkdownSegment &s : ChatMarkdownCache::render(markdown, test::chatTheme()).segments) {
        if (const auto *t = s.text())
            out << t->text;
        else if (const auto *c = s.code(); c && c->block.highlighted)
            out << c->block.highlighted;
        else if (const auto *table = s.table()) {
            out << table->table.header;
            for (const QList<AttributedTextPtr> &row : table->table.rows)
                out << row;
        }
    }
    // Null entries are dropped here because the tests dereference every text they are handed.
    out.removeIf([](const AttributedTextPtr &t) { return !t; });
    return out;
}

// Texts built run by run: each part in its font, with one paragraph style.
AttributedTextPtr styledText(const QList<std::pair<QString, QFont>> &parts, const ParagraphStyle &style = {})
{
    AttributedText text;
    for (const auto &[chars, font] : parts) {
        TextAttributes a;
        a.font = font;
        text.append(chars, a);
    }
    // Set once all the runs are in, over the whole text, so that the runs differ in font alone and
    // share one paragraph style.
    text.setParagraphStyle(style);
    return makeShared(text);
}

QFont sized(const QString &family, int pixels, bool bold = false, bool italic = false)
{
    QFont font(family);
    // Pixel sizes keep the metrics independent of the screen's logical resolution, which point
    // sizes would be scaled by.
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setItalic(italic);
    return font;
}

// Texts whose lines break in every way: the realistic replies of the
// benchmarks, and texts made for what the line breaker must follow exactly
// or leave to a layout.
QList<AttributedTextPtr> measuredTexts(const QString &kind)
{
    const QFont sans = sized(QStringLiteral("DejaVu Sans"), 13);
    const QFont bold = sized(QStringLiteral("DejaVu Sans"), 13, true);
    const QFont italic = sized(QStringLiteral("DejaVu Sans"), 13, false, true);
    const QFont mono = sized(QStringLiteral("DejaVu Sans Mono"), 12);
    const QFont heading = sized(QStringLiteral("DejaVu Sans"), 21, true);
    if (kind == u"realistic replies") {
        bench::RealisticSessions sessions(7);
        QList<AttributedTextPtr> out;
        for (int i = 0; i < 5; ++i)
            out << renderedTexts(sessions.reply());
        return out;
    }
    if (kind == u"markdown") {
        return renderedTexts(QStringLiteral(
            "# A heading that is long enough to wrap over lines\n\n"
            "Some *italic words end in f or j: stiff, Raj, chef, buff* and **bold ones ending in f: cliff** then "
            "`code_span(with, args)` and [a link to somewhere](https://example.com/a/long/path) and more.\n\n"
            "- a list item with enough words to wrap at narrow widths, *emphasis*, `code`\n"
            "  - a nested item, also long enough to wrap around at a narrow width\n"
            "> a quote that goes on for a while so that it wraps, with **bold** and *italic* words\n\n"
            "1. state-of-the-art, well-known, up-to-date: hyphens break lines too\n"
            "2. paths/like/this/one.cpp and https://example.com/x?y=1&z=2 and 1,234,567.89\n"));
    }
    // The first word is 34 letters three times over, 102 characters without a space. Narrow widths
    // leave no word boundary to break at, so the break has to fall inside the word.
    if (kind == u"long words") {
        return { styledText({ { QStringLiteral("Supercalifragilisticexpialidocious").repeated(3)
                                    + QStringLiteral(" short words after it, then ")
                                    + QStringLiteral("pneumonoultramicroscopicsilicovolcanoconiosis"),
            sans } }) };
    }
    if (kind == u"tabs") {
        ParagraphStyle style;
        // A repeat holds four tabs, one more than the three explicit stops, so a line that has
        // passed 150 goes on to the default interval of 28. Both kinds of stop are then met in one
        // text.
        style.tabStops = { 40, 90, 150 };
        style.defaultTabInterval = 28;
        return { styledText({ { QStringLiteral("•\tname\tsize\tdate and a description that wraps\tend ").repeated(3)
                                    + QStringLiteral("last"),
            sans } },
            style) };
    }
    // Fonts change inside words as well as between them: the italic "stiff" runs straight into a
    // bold "f", and "glued" into "together" with no space. A break opportunity can therefore not
    // be taken from the end of a run, and the 21 pixel heading makes the line it lands on taller
    // than its neighbours.
    if (kind == u"mixed fonts") {
        return { styledText({ { QStringLiteral("Plain words then "), sans }, { QStringLiteral("bold words"), bold },
            { QStringLiteral(" and "), sans }, { QStringLiteral("code_spans()"), mono },
            { QStringLiteral(" with "), sans }, { QStringLiteral("A Large Heading Run"), heading },
            { QStringLiteral(" and italic stiff"), italic }, { QStringLiteral("f"), bold },
            { QStringLiteral(" words "), sans }, { QStringLiteral("glued"), bold },
            { QStringLiteral("together"), italic }, { QStringLiteral(" at the end of it all."), sans } }),
            // Glyphs reaching far past their advance.
            styledText({ { QStringLiteral("stiff chef buff Raj fjord if of staff ").repeated(4).trimmed(),
                sized(QStringLiteral("DejaVu Serif"), 24, false, true) } }) };
    }
    // Four separate texts, because spaces act differently by place: leading and inner runs of
    // spaces, spaces that end a paragraph, a paragraph of nothing but spaces, and characters that
    // allow, forbid or force a break without looking like a plain space.
    if (kind == u"spaces") {
        return { styledText({ { QStringLiteral("  leading spaces, then  two   three    four     spaces between words "
                                               "and a no-break\u00a0space and\u00a0more\u00a0of\u00a0them."),
                                  sans } }),
            styledText({ { QStringLiteral("Trailing spaces end this paragraph   "), sans } }),
            styledText({ { QStringLiteral("       "), sans } }),
            styledText({ { QStringLiteral("A soft\u00adhyphen in hy\u00adphen\u00adated words, and zero\u200bwidth "
                                          "spaces and a line\u2028separator."),
                sans } }) };
    }
    if (kind == u"paragraphs") {
        ParagraphStyle first;
        first.firstLineHeadIndent = 20;
        first.headIndent = 10;
        // A fractional indent, like the 7.5 further down, puts line ends off the whole points, so
        // a rounding slip in the arithmetic of the line breaker shows up as an unequal width.
        first.tailIndent = -15.5;
        first.spacingAfter = 6;
        first.lineSpacing = 2;
        ParagraphStyle centered;
        centered.alignment = Qt::AlignHCenter;
        centered.spacingBefore = 4;
        centered.headIndent = 7.5;
        ParagraphStyle right;
        right.alignment = Qt::AlignRight;
        ParagraphStyle fixedEnd;
        // Positive, so lines end 150 from the left whether the layout is 200 or 400 wide, while
        // the -15.5 above moves with the right edge.
        fixedEnd.tailIndent = 150;
        ParagraphStyle clipped;
        clipped.clips = true;
        ParagraphStyle justified;
        justified.alignment = Qt::AlignJustify;
        AttributedText text;
        TextAttributes a;
        a.font = sans;
        const QString words
            = QStringLiteral("Several paragraphs with spacing and indents break into lines. ").repeated(3).trimmed();
        // The first style comes back at the end of the list, so its spacing is met both at the top
        // of the text and after a paragraph of default style.
        for (const ParagraphStyle &style : { first, centered, right, fixedEnd, clipped, ParagraphStyle {}, first }) {
            const int at = text.length();
            text.append(words + QStringLiteral("\n"), a);
            // The range takes in the newline just appended, so a paragraph and its terminator
            // carry the same style.
            text.setParagraphStyle(at, text.length() - at, style);
        }
        // Starting with a newline makes an empty paragraph in the first style, which still has a
        // height and spacing. The words after it end without a newline, so the text also covers a
        // last paragraph that has no terminator.
        const int at = text.length();
        text.append(QStringLiteral("\n") + words, a);
        text.setParagraphStyle(at, text.length() - at, first);
        // Justified words are measured as a text of their own, with a single paragraph and no
        // neighbours whose spacing could mix in.
        AttributedText alone;
        alone.append(words, a);
        alone.setParagraphStyle(justified);
        return { makeShared(text), makeShared(alone) };
    }
    if (kind == u"cjk") {
        return { styledText({ { QStringLiteral("日本語の文章は単語の間に空白がなく、どの文字の間でも改行できます。"
                                               "中文也是这样，每个汉字之间都可以换行。Mixed with Latin words too, "
                                               "and かなカナ, 漢字 and（括弧）「引用」。")
                                    .repeated(2),
            sans } }) };
    }
    if (kind == u"emoji") {
        return { styledText({ { QStringLiteral("Great work 👍 on the parser 🎉🎉🎉 and the family 👨‍👩‍👧 of tests ❤️ "
                                               "with flags 🇩🇪🇫🇷 and skin tones 👋🏽 done ✅.")
                                    .repeated(3),
            sans } }) };
    }
    if (kind == u"rtl") {
        return { styledText({ { QStringLiteral("שלום עולם, זהו טקסט בעברית עם מילים רבות. "
                                               "مرحبا بالعالم هذا نص عربي طويل. Mixed English words. ")
                                    .repeated(2),
            sans } }),
            styledText({ { QStringLiteral("English first, then עברית in the middle, then English again. ").repeated(3),
                sans } }) };
    }
    // An unknown kind gives an empty list. The callers check for that first, so a misspelled row
    // name fails instead of passing with nothing measured.
    return {};
}

} // namespace

// QtTest finds the private slots through the meta-object: a slot ending in _data supplies the rows
// for the test of the same name, and QFETCH must name the columns and types declared there.
// Because the class has Q_OBJECT and is defined in a .cpp file, its .moc file is included at the
// very end.
class MeasuringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init() before every test function and again before every data row. Without it,
    // entries from an earlier test would turn expected builds into hits and upset the checks on
    // the number of cached texts.
    void init() { MarkdownTextLayout::clearCache(); }

    void oneLayoutPerHalfPoint()
    {
        const AttributedTextPtr text = plainText(kLong);
        const quint64 before = TextLayoutStack::buildCount();
        const QSizeF a = MarkdownTextLayout::fittedSize(text, 300.1, false);
        const QSizeF b = MarkdownTextLayout::fittedSize(text, 300.2, false);
        // 300.1 and 300.2 lie in the same half point, which starts at 300.0, so the second
        // question is answered from the first and the counter moves by one.
        QCOMPARE(TextLayoutStack::buildCount() - before, quint64(1));
        QCOMPARE(a, b);
        // The shared width has to be rounded down. Rounding up to 300.5 could report a text wider
        // than the space that was offered.
        QVERIFY(a.width() <= 300.0);
        // The same contents in another object are measured on their own.
        (void)MarkdownTextLayout::fittedSize(plainText(kLong), 300.1, false);
        QCOMPARE(TextLayoutStack::buildCount() - before, quint64(2));
    }

    void fittedWidthNeverExceedsLayoutWidth()
    {
        const AttributedTextPtr text = plainText(QStringLiteral("Supercalifragilisticexpialidocious"));
        QVERIFY(MarkdownTextLayout::fittedSize(text, 40, false).width() <= 40);
        // Shows that the check above means something: the word really is wider than 40 when
        // unwrapped, so staying within 40 takes a break inside it.
        QVERIFY(MarkdownTextLayout::naturalSize(text).width() > 40);
    }

    void trimmingDropsSpacingAfter()
    {
        const AttributedTextPtr text = plainText(QStringLiteral("one line"), 20);
        const double full = MarkdownTextLayout::fittedSize(text, 400, false).height();
        const double trimmed = MarkdownTextLayout::fittedSize(text, 400, true).height();
        // The spacing is 20 and the heights are rounded up to whole points, so the check asks for
        // 19 and leaves one point for rounding.
        QVERIFY2(full >= trimmed + 19, qPrintable(QString("%1 vs %2").arg(full).arg(trimmed)));
    }

    void fullCacheDropsTheLeastRecentlyUsed()
    {
        // Holding the pointers keeps the texts alive and lets the same objects be asked for again
        // later.
        QList<AttributedTextPtr> keep;
        for (int i = 0; i < MarkdownTextLayout::kCacheLimit; ++i) {
            keep << plainText(QString::number(i));
            (void)MarkdownTextLayout::naturalSize(keep.last());
        }
        QCOMPARE(MarkdownTextLayout::cacheCount(), MarkdownTextLayout::kCacheLimit);
        (void)MarkdownTextLayout::naturalSize(keep.first()); // used again: now the most recent
        (void)MarkdownTextLayout::naturalSize(plainText(QStringLiteral("x")));
        QCOMPARE(MarkdownTextLayout::cacheCount(), MarkdownTextLayout::kCacheLimit);
        // Text 0 was used again, which made text 1 the oldest, and the extra text pushed text 1
        // out. Counting starts after that, so the next question about text 0 must add nothing and
        // the one about text 1 must add exactly one build.
        const quint64 before = TextLayoutStack::buildCount();
        (void)MarkdownTextLayout::naturalSize(keep.first());
        QCOMPARE(TextLayoutStack::buildCount(), before);
        (void)MarkdownTextLayout::naturalSize(keep.at(1)); // the one that left
        QCOMPARE(TextLayoutStack::buildCount(), before + 1);
    }

    // Long texts are kept by their estimated bytes: fewer than the count
    // allows, within the bytes, the least recently used leaving first.
    void fullCacheKeepsWithinItsBytes()
    {
        const QString body = kLong.repeated(40);
        // The "000 " prefix has the length of the numbered prefixes below, so this one estimate
        // stands for every text in the loop and the division gives the exact number that fits.
        const qint64 each = MarkdownTextLayout::estimatedBytes(*plainText(QStringLiteral("000 ") + body));
        const int fits = int(MarkdownTextLayout::kCacheBytes / each);
        // Makes sure the byte limit is the one at work. If the count limit were reached first, the
        // checks below would repeat the previous test.
        QVERIFY(fits > 1 && fits < MarkdownTextLayout::kCacheLimit);
        QList<AttributedTextPtr> keep;
        // Two texts more than fit, so exactly two must leave. If 10 fit, texts 0 to 11 are
        // measured, 0 and 1 leave, and 2 to 11 stay.
        for (int i = 0; i < fits + 2; ++i) {
            // Zero padding to three digits keeps all the texts equally long, so that their
            // estimates agree, while the number makes their contents differ.
            keep << plainText(QStringLiteral("%1 ").arg(i, 3, 10, QLatin1Char('0')) + body);
            (void)MarkdownTextLayout::naturalSize(keep.last());
        }
        QCOMPARE(MarkdownTextLayout::cacheCount(), fits);
        QVERIFY(MarkdownTextLayout::cacheBytes() <= MarkdownTextLayout::kCacheBytes);
        // The newest text and the oldest survivor are asked for first and must both be hits. Text
        // 1 then costs one build, which places the edge of what was kept exactly between 1 and 2.
        const quint64 before = TextLayoutStack::buildCount();
        (void)MarkdownTextLayout::naturalSize(keep.last());
        (void)MarkdownTextLayout::naturalSize(keep.at(2));
        QCOMPARE(TextLayoutStack::buildCount(), before);
        (void)MarkdownTextLayout::naturalSize(keep.at(1)); // the last one to leave
        QCOMPARE(TextLayoutStack::buildCount(), before + 1);
    }

    void rangeRectsAreCached()
    {
        const AttributedTextPtr text = plainText(kLong);
        const quint64 before = TextLayoutStack::buildCount();
        // Asking about no ranges gives no rectangles but still makes the entry for the text, as
        // the count of one shows.
        QVERIFY(MarkdownTextLayout::rangeRects({}, text, 200).isEmpty());
        QCOMPARE(MarkdownTextLayout::cacheCount(), 1);
        const auto rects = MarkdownTextLayout::rangeRects({ { 0, 100 } }, text, 200);
        QVERIFY(rects.size() == 1 && rects[0].size() >= 2); // wraps over several lines
        // Read after the first real answer, so breaking the lines once for width 200 is allowed
        // and doing it again for the repeated question is not.
        const quint64 relines = TextLayoutStack::relineCount();
        QCOMPARE(MarkdownTextLayout::rangeRects({ { 0, 100 } }, text, 200), rects);
        QCOMPARE(TextLayoutStack::buildCount() - before, quint64(1));
        QCOMPARE(TextLayoutStack::relineCount(), relines);
    }

    // A new width breaks the shaped text into lines again, with the result of
    // a layout made from scratch at that width.
    void newWidthKeepsTheShapedText_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<double>("width");
        QTest::newRow("paragraphs") << QStringLiteral("One **two** three `four`.\n\n") + kLong << 180.0;
        QTest::newRow("list") << QStringLiteral("- a long item ") + kLong + QStringLiteral("\n  - nested") << 240.0;
        QTest::newRow("quote") << QStringLiteral("> quoted ") + kLong << 150.5;
        // The width cannot hold the first word, so the limit on the fitted width and the breaks
        // inside a word are both exercised.
        QTest::newRow("narrower than a word") << QStringLiteral("Supercalifragilisticexpialidocious words") << 30.0;
    }
    void newWidthKeepsTheShapedText()
    {
        QFETCH(QString, markdown);
        QFETCH(double, width);
        const AttributedTextPtr text
            = ChatMarkdownCache::render(markdown, test::chatTheme()).segments.first().text()->text;
        (void)MarkdownTextLayout::naturalSize(text);
        // The natural size above has already paid for the one build. The two sizes and the
        // baseline that follow may break lines again but must not shape the text again.
        const quint64 builds = TextLayoutStack::buildCount();
        const QSizeF fitted = MarkdownTextLayout::fittedSize(text, width, false);
        const QSizeF trimmed = MarkdownTextLayout::fittedSize(text, width, true);
        const double baseline = MarkdownTextLayout::lastBaseline(text, width);
        QCOMPARE(TextLayoutStack::buildCount(), builds);
        // Built after the counter has been compared, since this layout would be counted as well.
        const TextLayoutStack fresh(text, width);
        // The width is rounded up and then limited to the width asked for: a usage of 150.2 at
        // width 150.5 rounds to 151 and comes back as 150.5. The height is rounded up without a
        // limit.
        QCOMPARE(fitted,
            QSizeF(std::min(std::ceil(fresh.usageSize().width()), width), std::ceil(fresh.usageSize().height())));
        QCOMPARE(trimmed.height(), std::ceil(std::min(fresh.usageSize().height(), fresh.lastLineBottom())));
        QCOMPARE(baseline, fresh.lastBaseline());
        // And back: the natural size again without a new layout.
        TextLayoutStack stack(text, width);
        // Going from a width back to none must undo the wrapping completely, so both the size and
        // the number of lines are compared with a text that was never wrapped.
        stack.setWidth(std::nullopt);
        const TextLayoutStack natural(text, std::nullopt);
        QCOMPARE(stack.usageSize(), natural.usageSize());
        QCOMPARE(stack.lineCount(), natural.lineCount());
    }

    // A negative tail indent keeps every line that far from the right edge; a
    // positive one ends lines that far from the left; without wrapping neither counts.
    void tailIndentInsetsLines_data()
    {
        QTest::addColumn<double>("tailIndent");
        QTest::addColumn<double>("lineEnd");
        QTest::newRow("none") << 0.0 << 300.0;
        // A negative indent is added to the layout width: 300 - 44 = 256. The positive row below
        // replaces the width, so its lines end at 200.
        QTest::newRow("44 from the right") << -44.0 << 256.0;
        QTest::newRow("78 from the right") << -78.0 << 222.0;
        QTest::newRow("200 from the left") << 200.0 << 200.0;
    }
    void tailIndentInsetsLines()
    {
        QFETCH(double, tailIndent);
        QFETCH(double, lineEnd);
        AttributedText text(kLong);
        ParagraphStyle style;
        // Both head indents are 10, so first and wrapped lines share one left edge and a single
        // bound holds for all of them.
        style.headIndent = 10;
        style.firstLineHeadIndent = 10;
        style.tailIndent = tailIndent;
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(13);
        text.modify(0, text.length(), [&](TextAttributes &a) { a.font = font; });
        text.setParagraphStyle(style);
        const AttributedTextPtr shared = makeShared(text);
        const TextLayoutStack stack(shared, 300.0);
        QVERIFY(stack.lineCount() > 2);
        for (const QRectF &line : stack.rangeRects(0, shared->length()))
            QVERIFY(line.left() >= 10);
        // The widest line ends near the end, never past it.
        const double widest = stack.usageSize().width();
        // The upper bound allows half a point of rounding. The lower one keeps lines that break
        // far too early from passing, with 40 points left for a next word that did not fit. For
        // the -44 row the widest line must lie above 216 and at most 256.5.
        QVERIFY2(widest <= lineEnd + 0.5 && widest > lineEnd - 40, qPrintable(QString::number(widest)));
        const TextLayoutStack unwrapped(shared, std::nullopt);
        QCOMPARE(unwrapped.lineCount(), 1);
        // Equal texts but for the tail indent are different texts to measure.
        ParagraphStyle other = style;
        // If equality ignored the tail indent, two styles that wrap differently would be taken for
        // one.
        other.tailIndent = tailIndent - 1;
        QVERIFY(!(other == style));
    }

    // Where a text's lines break at other widths is worked out from its
    // first layout; every width it answers is answered with what a layout
    // from scratch at that width gives, to the last bit. Widths swept up,
    // down and at random, each text first measured at the sweep's first
    // width (the realistic replies also at a width at which most fit
    // unwrapped).
    void brokenLinesMeasureTheSame_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        // The width of the one measurement made before a sweep, which is the layout that later
        // answers are worked out from.
        QTest::addColumn<double>("firstAt");
        // Whether most widths are answered without a layout.
        QTest::addColumn<bool>("mostlyBroken");
        QTest::newRow("realistic replies") << QStringLiteral("realistic replies") << 240.0 << 560.0 << 560.0 << true;
        QTest::newRow("realistic replies, first fitting")
            << QStringLiteral("realistic replies") << 240.0 << 560.0 << 2000.0 << true;
        QTest::newRow("markdown") << QStringLiteral("markdown") << 60.0 << 420.0 << 420.0 << false;
        QTest::newRow("long words") << QStringLiteral("long words") << 20.0 << 300.0 << 300.0 << false;
        QTest::newRow("tabs") << QStringLiteral("tabs") << 40.0 << 320.0 << 320.0 << false;
        QTest::newRow("mixed fonts") << QStringLiteral("mixed fonts") << 60.0 << 400.0 << 400.0 << false;
        QTest::newRow("spaces") << QStringLiteral("spaces") << 10.0 << 300.0 << 300.0 << false;
        QTest::newRow("paragraphs") << QStringLiteral("paragraphs") << 60.0 << 400.0 << 400.0 << false;
        QTest::newRow("cjk") << QStringLiteral("cjk") << 60.0 << 400.0 << 400.0 << false;
        QTest::newRow("emoji") << QStringLiteral("emoji") << 60.0 << 400.0 << 400.0 << false;
        QTest::newRow("rtl") << QStringLiteral("rtl") << 60.0 << 400.0 << 400.0 << false;
    }
    void brokenLinesMeasureTheSame()
    {
        QFETCH(QString, kind);
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(double, firstAt);
        QFETCH(bool, mostlyBroken);
        const QList<AttributedTextPtr> texts = measuredTexts(kind);
        QVERIFY(!texts.isEmpty());
        QList<double> widths;
        // Steps of 0.5 are exact in binary, so the sum does not drift and the last width is
        // included: 240 to 560 gives 641 widths. They also match the half points the cache works
        // in, so no width is rounded before it is measured.
        for (double w = from; w <= to; w += 0.5)
            widths << w;
        // What layouts from scratch give, per text and width.
        QList<QList<MarkdownTextLayout::Measures>> fresh;
        for (const AttributedTextPtr &text : texts) {
            QList<MarkdownTextLayout::Measures> at;
            for (double w : std::as_const(widths)) {
                // Each reference is built at its own width and never reused for another, so
                // nothing carries over from a neighbouring width. All are made before any counting
                // starts.
                const TextLayoutStack stack(text, w);
                at << MarkdownTextLayout::Measures { stack.usageSize(), stack.lastLineBottom() };
            }
            fresh << at;
        }
        // The orders hold indexes and not widths, because the same index looks up both the width
        // and the reference made for it.
        QList<qsizetype> up(widths.size());
        std::iota(up.begin(), up.end(), 0);
        QList<qsizetype> down(up.crbegin(), up.crend());
        QList<qsizetype> shuffled = up;
        // The fixed seed makes the shuffled order repeat from run to run, so a failure can be
        // reproduced.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(11));
        qint64 questions = 0;
        qint64 layouts = 0;
        for (const QList<qsizetype> &order : { up, down, shuffled }) {
            // Without clearing, the second and third order would find the answers the first one
            // left behind, and their measuring would go untested.
            MarkdownTextLayout::clearCache();
            for (const AttributedTextPtr &text : texts)
                (void)MarkdownTextLayout::fittedSize(text, firstAt, false);
            for (qsizetype w : order) {
                for (qsizetype t = 0; t < texts.size(); ++t) {
                    // Builds and relines are added together because either one means the answer
                    // was not worked out from the known breaks. The first measurement of each text
                    // comes before this and is not counted.
                    const quint64 before = TextLayoutStack::buildCount() + TextLayoutStack::relineCount();
                    const MarkdownTextLayout::Measures m = MarkdownTextLayout::fittedMeasures(texts[t], widths[w]);
                    const QSizeF trimmed = MarkdownTextLayout::fittedSize(texts[t], widths[w], true);
                    layouts += qint64(TextLayoutStack::buildCount() + TextLayoutStack::relineCount() - before);
                    ++questions;
                    const MarkdownTextLayout::Measures &f = fresh[t][w];
                    // The trimmed height leaves out what follows the last line: a usage of 52.3
                    // with the last line ending at 46.1 gives 47. A bottom of 0 means there is
                    // none to trim to, and the full usage height is used; taking the minimum there
                    // would give 0.
                    const QSizeF rounded(std::min(std::ceil(f.usage.width()), widths[w]),
                        std::ceil(f.lastLineBottom > 0 ? std::min(f.usage.height(), f.lastLineBottom)
                                                       : f.usage.height()));
                    // Width and height are compared as plain doubles because QSizeF's own
                    // comparison is fuzzy and would let the last bits differ. The message prints
                    // 17 significant digits, enough to tell any two doubles apart.
                    if (m.usage.width() != f.usage.width() || m.usage.height() != f.usage.height()
                        || m.lastLineBottom != f.lastLineBottom || trimmed != rounded)
                        QFAIL(qPrintable(QStringLiteral("text %1 at %2: %3x%4 / %5 measured, %6x%7 / %8 laid out")
                                             .arg(t)
                                             .arg(widths[w])
                                             .arg(m.usage.width(), 0, 'g', 17)
                                             .arg(m.usage.height(), 0, 'g', 17)
                                             .arg(m.lastLineBottom, 0, 'g', 17)
                                             .arg(f.usage.width(), 0, 'g', 17)
                                             .arg(f.usage.height(), 0, 'g', 17)
                                             .arg(f.lastLineBottom, 0, 'g', 17)));
                }
            }
        }
        qInfo("%s: %lld questions, %lld layouts", qPrintable(kind), questions, layouts);
        // Fewer than one question in ten may need a layout: 1000 questions allow at most 99. The
        // other kinds hold texts that may be left to a layout, so for them the results count and
        // not the work.
        if (mostlyBroken)
            QVERIFY2(layouts * 10 < questions,
                qPrintable(QStringLiteral("%1 questions, %2 layouts").arg(questions).arg(layouts)));
    }

    // A text measured unwrapped and then given a width keeps its lines only where
    // breaking them again would change nothing: every line then measures, sits and
    // spans its characters as in a layout made at that width.
    void unwrappedTextGivenAWidth_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : { "realistic replies", "markdown", "long words", "tabs", "mixed fonts", "spaces",
                 "paragraphs", "cjk", "emoji", "rtl" })
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void unwrappedTextGivenAWidth()
    {
        QFETCH(QString, kind);
        const QList<AttributedTextPtr> texts = measuredTexts(kind);
        QVERIFY(!texts.isEmpty());
        for (qsizetype t = 0; t < texts.size(); ++t) {
            const AttributedTextPtr &text = texts[t];
            const double natural = TextLayoutStack(text, std::nullopt).usageSize().width();
            // The widths sit on both sides of the natural one. At or above it the unwrapped lines
            // may be kept; one point below it they must be broken again. The exact natural width
            // is the boundary, where an error in the comparison would show.
            for (const double width : { natural + 40, natural + 1, natural, natural - 1, natural / 2 }) {
                // A text with a natural width of 0 would give 0, -1 and 0 for the last three
                // widths, and those are skipped.
                if (width <= 0)
                    continue;
                // Made anew for every width, so each one starts from an unwrapped layout and not
                // from lines already broken at the previous width.
                TextLayoutStack stack(text, std::nullopt);
                stack.setWidth(width);
                const TextLayoutStack fresh(text, width);
                const QString where = QStringLiteral("text %1 at %2 (natural %3)").arg(t).arg(width).arg(natural);
                QVERIFY2(stack.lineCount() == fresh.lineCount(), qPrintable(where));
                QVERIFY2(stack.usageSize() == fresh.usageSize(), qPrintable(where));
                QVERIFY2(stack.lastLineBottom() == fresh.lastLineBottom(), qPrintable(where));
                QVERIFY2(stack.rangeRects(0, text->length()) == fresh.rangeRects(0, text->length()), qPrintable(where));
            }
        }
    }

    // A text laid out from its end leaves the paragraphs above the points it fills without
    // a layout where their height is whole points (a code block's lines): the lines laid
    // out sit as far from the end as in the whole layout, and nothing reaches the others.
    void layOutFromTheEnd_data()
    {
        QTest::addColumn<AttributedTextPtr>("text");
        QTest::addColumn<double>("width"); // 0: unwrapped
        QTest::addColumn<bool>("partial");
        QStringList lines;
        for (int i = 0; i < 60; ++i)
            lines << QStringLiteral("    const int value%1 = compute(\"step %1\", %1 * 7); // the %1th").arg(i);
        const ChatMarkdownRendering code
            = ChatMarkdownCache::render(QStringLiteral("```cpp\n%1\n```").arg(lines.join(u'\n')), test::chatTheme());
        // A failure here leaves the function before any row is added, so the code pointer below is
        // not used when the rendering came out differently.
        QVERIFY(code.segments.size() == 1 && code.segments[0].code());
        QTest::newRow("highlighted code") << code.segments[0].code()->block.highlighted << 0.0 << true;
        QTest::newRow("unwrapped lines, whole spacings") << plainText(lines.join(u'\n'), 2) << 0.0 << true;
        QStringList paragraphs;
        for (int i = 0; i < 12; ++i)
            paragraphs << kLong;
        // Wrapped lines or spacings of a fraction of a point: laid out whole.
        QTest::newRow("wrapped paragraphs") << plainText(paragraphs.join(u'\n'), 2) << 300.0 << false;
        QTest::newRow("fractional spacings") << plainText(lines.join(u'\n'), 9.75) << 0.0 << false;
    }
    void layOutFromTheEnd()
    {
        QFETCH(AttributedTextPtr, text);
        QFETCH(double, width);
        QFETCH(bool, partial);
        // The column holds a plain double, so 0 stands for no width and is turned into an empty
        // optional here.
        const std::optional<double> w = width > 0 ? std::optional<double>(width) : std::nullopt;
        const TextLayoutStack whole(text, w);
        // The third argument is how many points to fill, counted up from the end of the text.
        const TextLayoutStack end(text, w, 120.0);
        QCOMPARE(end.isPartial(), partial);
        const int length = int(text->length());
        // When the heights are not whole points the limit must have no effect, and the result has
        // to equal the whole layout in every respect. The checks after the return hold for partial
        // layouts alone.
        if (!partial) {
            QCOMPARE(end.lineCount(), whole.lineCount());
            QCOMPARE(end.usageSize(), whole.usageSize());
            QCOMPARE(end.rangeRects(0, length), whole.rangeRects(0, length));
            return;
        }
        QVERIFY(end.lineCount() < whole.lineCount());
        // The end: the heights differ by whole points, the lines laid out are placed alike.
        const double shift = whole.lastLineBottom() - end.lastLineBottom();
        QCOMPARE(shift, std::round(shift));
        const QList<QRectF> laid = end.rangeRects(0, length);
        // One rectangle for each line laid out: the whole text is asked for, yet the paragraphs
        // left out contribute nothing.
        QCOMPARE(laid.size(), end.lineCount());
        QVERIFY(end.lastLineBottom() - laid.first().top() >= 120.0 - 1);
        const QList<QRectF> all = whole.rangeRects(0, length);
        // Paired from the end, since the partial list lacks the first lines. With 8 lines out of
        // 60, laid[7] is compared with all[59] and laid[0] with all[52].
        for (qsizetype i = 1; i <= laid.size(); ++i)
            QCOMPARE(laid[laid.size() - i].translated(0, shift), all[all.size() - i]);
        // Nothing above the lines laid out is hit, selected or found.
        for (const QPointF point : { QPointF(4, -2), QPointF(4, 1), QPointF(4, laid.first().top() - 1) }) {
            QVERIFY(!end.characterIndex(point) || point.y() >= laid.first().top());
            const int at = end.cursorPosition(point);
            QVERIFY2(end.rangeRects(at, 0).size() == 1, qPrintable(QStringLiteral("caret %1").arg(at)));
        }
        QVERIFY(end.rangeRects(0, 10).isEmpty());
        QVERIFY(!end.glyphContains(QPointF(4, 1), 0));
        // A partial layout has not shaped every paragraph, so it offers nothing from which breaks
        // at other widths could be worked out.
        QVERIFY(!end.lineBreaker());
    }

    void baselines()
    {
        const AttributedTextPtr text = plainText(QStringLiteral("a\nb"));
        const double first = MarkdownTextLayout::firstBaseline(text);
        const double last = MarkdownTextLayout::lastBaseline(text, 300);
        QVERIFY(first > 0 && last > first);
        // An empty text reports 0 instead of the baseline its font would give.
        QCOMPARE(MarkdownTextLayout::firstBaseline(plainText(QString())), 0.0);
    }

    void quoteBars()
    {
        const ChatMarkdownRendering nested = ChatMarkdownCache::render("> a\n>\n> > b", test::chatTheme());
        const TextLayoutStack stack(nested.segments[0].text()->text, 400.0);
        const QList<QRectF> bars = MarkdownTextLayout::quoteBarRects(stack);
        // The outer bar runs beside both paragraphs and the inner one beside "b" alone, 12 points
        // further right, so the first is the taller.
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].x(), 0.0);
        QCOMPARE(bars[1].x(), 12.0);
        QVERIFY(bars[0].height() > bars[1].height());
        // Both quotes are at the same level with a plain paragraph between them, and they must
        // give two bars instead of one that runs on past the plain text.
        const ChatMarkdownRendering split = ChatMarkdownCache::render("> a\n\nplain\n\n> b", test::chatTheme());
        const TextLayoutStack two(split.segments[0].text()->text, 400.0);
        QCOMPARE(MarkdownTextLayout::quoteBarRects(two).size(), 2);
    }

    // A text taller than the image it is drawn into shows there what a larger image shows,
    // at the edges too (glyphs reaching out of their lines), moved by its origin or the painter.
    void drawsWhatTheImageShows_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<bool>("translated");
        QTest::newRow("origin") << 1.0 << false;
        QTest::newRow("painter moved") << 1.0 << true;
        QTest::newRow("two device pixels a point") << 2.0 << true;
    }
    void drawsWhatTheImageShows()
    {
        QFETCH(double, ratio);
        QFETCH(bool, translated);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(22);
        TextAttributes a;
        a.font = font;
        a.foreground = Qt::black;
        AttributedText text;
        // Accents on capitals, descenders and cedillas reach towards or past the edges of their
        // lines, so leaving out a line whose box is just outside the image would cut off visible
        // ink.
        for (int i = 0; i < 24; ++i)
            text.append(QStringLiteral("\u00c5ngstr\u00f6m \u00c9tude gjpqy %1 fjord \u0136\u0123\n").arg(i), a);
        const TextLayoutStack stack(makeShared(text), 260.0);
        const int width = 280;
        // 40 more than the text needs: the origin puts 20 above it, which leaves 20 below.
        const int height = int(std::ceil(stack.usageSize().height())) + 40;
        const auto draw = [&](QImage &image, double shift) {
            // The ratio is set before the painter starts on the image, so that drawing is scaled
            // by it. The image itself is created with the size already multiplied by the ratio.
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            QPainter painter(&image);
            if (translated) {
                painter.translate(0, shift);
                stack.draw(&painter, QPointF(4, 20), {});
            } else {
                stack.draw(&painter, QPointF(4, 20 + shift), {});
            }
        };
        QImage whole(QSize(width, height) * ratio, QImage::Format_ARGB32_Premultiplied);
        draw(whole, 0);
        // Windows whose edges cut through lines, between lines and near the ends.
        for (const int top : { 3, 101, 230, 317, height - 90 }) {
            QImage part(QSize(width, 70) * ratio, QImage::Format_ARGB32_Premultiplied);
            draw(part, -top);
            // copy() works in device pixels, so the top is scaled as well: the window at 101
            // starts at row 202 when the ratio is 2.
            const QImage expected = whole.copy(QRect(QPoint(0, top) * ratio, part.size()));
            QVERIFY2(part == expected, qPrintable(QStringLiteral("window at %1").arg(top)));
        }
    }

    void lineLimit()
    {
        const AttributedTextPtr text = plainText(kLong);
        // At least three lines at this width, so the limit of one line below really has to cut.
        QVERIFY(MarkdownTextLineLimit::lineCount(text, 200) >= 3);
        const MarkdownTextLineLimit::Fit fit = MarkdownTextLineLimit::fit(text, 1, 200);
        QVERIFY(fit.isCut);
        QVERIFY(fit.text->text().endsWith(QChar(0x2026)));
        // The ellipsis has to fit on the line too; a cut that only counted the remaining words
        // could push it onto a second one.
        QCOMPARE(MarkdownTextLineLimit::lineCount(fit.text, 200), 1);
        QCOMPARE(fit.text->attributesAt(fit.text->length() - 1).font, text->attributesAt(0).font);
        // Cached: the same object comes back.
        QCOMPARE(MarkdownTextLineLimit::fit(text, 1, 200).text, fit.text);
        // 284 characters do not come near 50 lines at width 200, so nothing is cut and the text
        // comes back as the same object, without a copy.
        const MarkdownTextLineLimit::Fit whole = MarkdownTextLineLimit::fit(text, 50, 200);
        QVERIFY(!whole.isCut);
        QCOMPARE(whole.text, text);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("text");
        // Counted in UTF-16 units from the start of the text; the cut may move back from there but
        // not forward.
        QTest::addColumn<int>("prefix");
        QTest::addColumn<QString>("expected");
        auto add
            = [](const char *name, const QString &t, int p, const QString &e) { QTest::newRow(name) << t << p << e; };
        // The prefix of 6 takes in both spaces, the newline and the zero-width space, and all four
        // go before the ellipsis is added. The no-break space in the next row stays.
        add("spaces trimmed", "ab  \n\u200Bcd", 6, "ab\u2026");
        add("no-break space kept", "ab\u00A0cd", 3, "ab\u00A0\u2026");
        add("nothing left", "  x", 2, "\u2026");
        // The cut falls between user-perceived characters.
        add("flag kept whole", QStringLiteral("a\U0001F1EB\U0001F1F7b"), 3, "a\u2026");
        // A prefix of 2 would part the "e" from its combining accent, so both are left out.
        add("accent kept with its letter", QStringLiteral("ae\u0301b"), 2, "a\u2026");
    }
    void candidates()
    {
        QFETCH(QString, text);
        QFETCH(int, prefix);
        QFETCH(QString, expected);
        QCOMPARE(MarkdownTextLineLimit::candidate(*plainText(text), prefix)->text(), expected);
    }

    void limitedRendering()
    {
        const ChatMarkdownRendering r
            = ChatMarkdownCache::render("para one\n\n```\ncode\n```\n\npara two", test::chatTheme());
        const ChatMarkdownRendering limited = MarkdownTextLineLimit::limited(r, 3, 400);
        // The code block is left out although three lines are allowed, and both paragraphs stay.
        QCOMPARE(test::kinds(limited), QString("text,text"));
        // Offsets are worked out again for the segments that remain: 8 units of "para one" and one
        // between the segments make 9. The number of code blocks still describes the full
        // rendering.
        QCOMPARE(limited.segments[1].utf16Offset, 9);
        QCOMPARE(limited.codeBlockCount, 1);
        QCOMPARE(limited.segments[0].text()->text, r.segments[0].text()->text); // same object when it fits
        // A limit of 0 lines or a width of 0 means no limiting, and the rendering comes back
        // unchanged.
        QCOMPARE(MarkdownTextLineLimit::limited(r, 0, 400), r);
        QCOMPARE(MarkdownTextLineLimit::limited(r, 2, 0), r);
        // The first paragraph uses up the single line, so the second is dropped as a whole segment
        // and no empty one is left in its place.
        const ChatMarkdownRendering one = MarkdownTextLineLimit::limited(r, 1, 400);
        QCOMPARE(test::kinds(one), QString("text"));
    }
};

HALVERY_TEST(MeasuringTest);
#include "MeasuringTest.moc"

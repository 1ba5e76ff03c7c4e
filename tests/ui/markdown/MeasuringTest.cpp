#include "MarkdownTestSupport.h"
#include "support/TestMain.h"

#include "ui/markdown/MarkdownTextLineLimit.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtTest/QTest>

#include <cmath>

using namespace halvery;

namespace {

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

const QString kLong
    = QStringLiteral("The quick brown fox jumps over the lazy dog and keeps running far away ").repeated(4);

} // namespace

class MeasuringTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { MarkdownTextLayout::clearCache(); }

    void oneLayoutPerHalfPoint()
    {
        const AttributedTextPtr text = plainText(kLong);
        const quint64 before = TextLayoutStack::buildCount();
        const QSizeF a = MarkdownTextLayout::fittedSize(text, 300.1, false);
        const QSizeF b = MarkdownTextLayout::fittedSize(text, 300.2, false);
        QCOMPARE(TextLayoutStack::buildCount() - before, quint64(1));
        QCOMPARE(a, b);
        QVERIFY(a.width() <= 300.0);
        // The same contents in another object are measured on their own.
        (void)MarkdownTextLayout::fittedSize(plainText(kLong), 300.1, false);
        QCOMPARE(TextLayoutStack::buildCount() - before, quint64(2));
    }

    void fittedWidthNeverExceedsLayoutWidth()
    {
        const AttributedTextPtr text = plainText(QStringLiteral("Supercalifragilisticexpialidocious"));
        QVERIFY(MarkdownTextLayout::fittedSize(text, 40, false).width() <= 40);
        QVERIFY(MarkdownTextLayout::naturalSize(text).width() > 40);
    }

    void trimmingDropsSpacingAfter()
    {
        const AttributedTextPtr text = plainText(QStringLiteral("one line"), 20);
        const double full = MarkdownTextLayout::fittedSize(text, 400, false).height();
        const double trimmed = MarkdownTextLayout::fittedSize(text, 400, true).height();
        QVERIFY2(full >= trimmed + 19, qPrintable(QString("%1 vs %2").arg(full).arg(trimmed)));
    }

    void fullCacheDropsTheLeastRecentlyUsed()
    {
        QList<AttributedTextPtr> keep;
        for (int i = 0; i < MarkdownTextLayout::kCacheLimit; ++i) {
            keep << plainText(QString::number(i));
            (void)MarkdownTextLayout::naturalSize(keep.last());
        }
        QCOMPARE(MarkdownTextLayout::cacheCount(), MarkdownTextLayout::kCacheLimit);
        (void)MarkdownTextLayout::naturalSize(keep.first()); // used again: now the most recent
        (void)MarkdownTextLayout::naturalSize(plainText(QStringLiteral("x")));
        QCOMPARE(MarkdownTextLayout::cacheCount(), MarkdownTextLayout::kCacheLimit);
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
        const qint64 each = MarkdownTextLayout::estimatedBytes(*plainText(QStringLiteral("000 ") + body));
        const int fits = int(MarkdownTextLayout::kCacheBytes / each);
        QVERIFY(fits > 1 && fits < MarkdownTextLayout::kCacheLimit);
        QList<AttributedTextPtr> keep;
        for (int i = 0; i < fits + 2; ++i) {
            keep << plainText(QStringLiteral("%1 ").arg(i, 3, 10, QLatin1Char('0')) + body);
            (void)MarkdownTextLayout::naturalSize(keep.last());
        }
        QCOMPARE(MarkdownTextLayout::cacheCount(), fits);
        QVERIFY(MarkdownTextLayout::cacheBytes() <= MarkdownTextLayout::kCacheBytes);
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
        QVERIFY(MarkdownTextLayout::rangeRects({}, text, 200).isEmpty());
        QCOMPARE(MarkdownTextLayout::cacheCount(), 1);
        const auto rects = MarkdownTextLayout::rangeRects({ { 0, 100 } }, text, 200);
        QVERIFY(rects.size() == 1 && rects[0].size() >= 2); // wraps over several lines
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
        QTest::newRow("narrower than a word") << QStringLiteral("Supercalifragilisticexpialidocious words") << 30.0;
    }
    void newWidthKeepsTheShapedText()
    {
        QFETCH(QString, markdown);
        QFETCH(double, width);
        const AttributedTextPtr text
            = ChatMarkdownCache::render(markdown, test::chatTheme()).segments.first().text()->text;
        (void)MarkdownTextLayout::naturalSize(text);
        const quint64 builds = TextLayoutStack::buildCount();
        const QSizeF fitted = MarkdownTextLayout::fittedSize(text, width, false);
        const QSizeF trimmed = MarkdownTextLayout::fittedSize(text, width, true);
        const double baseline = MarkdownTextLayout::lastBaseline(text, width);
        QCOMPARE(TextLayoutStack::buildCount(), builds);
        const TextLayoutStack fresh(text, width);
        QCOMPARE(fitted,
            QSizeF(std::min(std::ceil(fresh.usageSize().width()), width), std::ceil(fresh.usageSize().height())));
        QCOMPARE(trimmed.height(), std::ceil(std::min(fresh.usageSize().height(), fresh.lastLineBottom())));
        QCOMPARE(baseline, fresh.lastBaseline());
        // And back: the natural size again without a new layout.
        TextLayoutStack stack(text, width);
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
        QVERIFY2(widest <= lineEnd + 0.5 && widest > lineEnd - 40, qPrintable(QString::number(widest)));
        const TextLayoutStack unwrapped(shared, std::nullopt);
        QCOMPARE(unwrapped.lineCount(), 1);
        // Equal texts but for the tail indent are different texts to measure.
        ParagraphStyle other = style;
        other.tailIndent = tailIndent - 1;
        QVERIFY(!(other == style));
    }

    void baselines()
    {
        const AttributedTextPtr text = plainText(QStringLiteral("a\nb"));
        const double first = MarkdownTextLayout::firstBaseline(text);
        const double last = MarkdownTextLayout::lastBaseline(text, 300);
        QVERIFY(first > 0 && last > first);
        QCOMPARE(MarkdownTextLayout::firstBaseline(plainText(QString())), 0.0);
    }

    void quoteBars()
    {
        const ChatMarkdownRendering nested = ChatMarkdownCache::render("> a\n>\n> > b", test::chatTheme());
        const TextLayoutStack stack(nested.segments[0].text()->text, 400.0);
        const QList<QRectF> bars = MarkdownTextLayout::quoteBarRects(stack);
        QCOMPARE(bars.size(), 2);
        QCOMPARE(bars[0].x(), 0.0);
        QCOMPARE(bars[1].x(), 12.0);
        QVERIFY(bars[0].height() > bars[1].height());
        const ChatMarkdownRendering split = ChatMarkdownCache::render("> a\n\nplain\n\n> b", test::chatTheme());
        const TextLayoutStack two(split.segments[0].text()->text, 400.0);
        QCOMPARE(MarkdownTextLayout::quoteBarRects(two).size(), 2);
    }

    void lineLimit()
    {
        const AttributedTextPtr text = plainText(kLong);
        QVERIFY(MarkdownTextLineLimit::lineCount(text, 200) >= 3);
        const MarkdownTextLineLimit::Fit fit = MarkdownTextLineLimit::fit(text, 1, 200);
        QVERIFY(fit.isCut);
        QVERIFY(fit.text->text().endsWith(QChar(0x2026)));
        QCOMPARE(MarkdownTextLineLimit::lineCount(fit.text, 200), 1);
        QCOMPARE(fit.text->attributesAt(fit.text->length() - 1).font, text->attributesAt(0).font);
        // Cached: the same object comes back.
        QCOMPARE(MarkdownTextLineLimit::fit(text, 1, 200).text, fit.text);
        const MarkdownTextLineLimit::Fit whole = MarkdownTextLineLimit::fit(text, 50, 200);
        QVERIFY(!whole.isCut);
        QCOMPARE(whole.text, text);
    }

    void candidates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("prefix");
        QTest::addColumn<QString>("expected");
        auto add
            = [](const char *name, const QString &t, int p, const QString &e) { QTest::newRow(name) << t << p << e; };
        add("spaces trimmed", "ab  \n\u200Bcd", 6, "ab\u2026");
        add("no-break space kept", "ab\u00A0cd", 3, "ab\u00A0\u2026");
        add("nothing left", "  x", 2, "\u2026");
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
        QCOMPARE(test::kinds(limited), QString("text,text"));
        QCOMPARE(limited.segments[1].utf16Offset, 9);
        QCOMPARE(limited.codeBlockCount, 1);
        QCOMPARE(limited.segments[0].text()->text, r.segments[0].text()->text); // same object when it fits
        QCOMPARE(MarkdownTextLineLimit::limited(r, 0, 400), r);
        QCOMPARE(MarkdownTextLineLimit::limited(r, 2, 0), r);
        const ChatMarkdownRendering one = MarkdownTextLineLimit::limited(r, 1, 400);
        QCOMPARE(test::kinds(one), QString("text"));
    }
};

HALVERY_TEST(MeasuringTest);
#include "MeasuringTest.moc"

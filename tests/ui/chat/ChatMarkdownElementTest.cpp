// A reply's Markdown element: table cells measure as the shared measurer does, a tall
// table's rules are even lines, and a rendering given again keeps the layouts of what it
// shows unchanged.

#include "support/TestMain.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/rows/ChatMarkdownElement.h"
#include "ui/markdown/ChatMarkdownCache.h"
#include "ui/markdown/MarkdownTestSupport.h"
#include "ui/markdown/MarkdownTextLayout.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <cmath>

using namespace halvery;

namespace {

const QString kElementReply = QStringLiteral(
    "The parser drops the **last token** when the input ends without a newline; see `parse.cpp`.\n\n"
    "| File | Change | Lines |\n|:--|:-:|--:|\n"
    "| src/parse.cpp | keeps the last token even when the input has no final newline | 12 |\n"
    "| tests/parse_test.cpp | a case for it | 30 |\n\n"
    "```cpp\nwhile (pos < input.size())\n    tokens << next();\n```\n\n"
    "The tests pass.");

} // namespace

class ChatMarkdownElementTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cellsMeasureAsTheMeasurer()
    {
        const QList<AttributedTextPtr> texts {
            makeShared(AttributedText(QStringLiteral("keeps the last token even when the input has no final newline"),
                TextAttributes { test::chatTheme().baseFont, {}, {}, {}, {}, false, false, 0, false, {} })),
            makeShared(AttributedText(QStringLiteral("12"))),
            makeShared(AttributedText(QStringLiteral("a\nb c d e f g h"))),
        };
        for (const AttributedTextPtr &text : texts) {
            ChatTextElement cell(text, true);
            QCOMPARE(cell.naturalSize(), MarkdownTextLayout::naturalSize(text));
            for (double width : { 1.0, 37.3, 80.0, 151.75, 600.0 })
                QCOMPARE(cell.fittedSize(width), MarkdownTextLayout::fittedSize(text, width, true));
            // Measuring leaves no stale lines behind: the next layout is at its own width.
            QCOMPARE(cell.layOut(90), ChatTextElement(text, true).layOut(90));
        }
    }

    // A column's narrowest width is its widest word, read off the cell's shaped layout:
    // words end at whitespace and at a change of font, each measured in its own font.
    void widestWordIsMeasuredPerRun()
    {
        QFont bold = test::chatTheme().baseFont;
        bold.setBold(true);
        QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        mono.setPointSizeF(18);
        const auto measured = [](const QList<std::pair<QString, QFont>> &words) {
            double widest = 0;
            for (const auto &[word, font] : words)
                widest = std::max(widest, QFontMetricsF(font).horizontalAdvance(word));
            return std::ceil(widest);
        };
        AttributedText mixed(QStringLiteral("short "), TextAttributes {});
        mixed.append(AttributedText(QStringLiteral("boldest"), TextAttributes { bold, {}, {}, {}, {}, false, false, 0, false, {} }));
        mixed.append(AttributedText(QStringLiteral("tail\nwide_identifier_name x"), TextAttributes { mono, {}, {}, {}, {}, false, false, 0, false, {} }));
        const QFont plain = QGuiApplication::font();
        const QList<std::pair<AttributedText, QList<std::pair<QString, QFont>>>> cases {
            { AttributedText(QStringLiteral("")), {} },
            { AttributedText(QStringLiteral("   ")), {} },
            { AttributedText(QStringLiteral("a  bb\tccc")), { { QStringLiteral("ccc"), plain } } },
            { mixed, { { QStringLiteral("boldest"), bold }, { QStringLiteral("wide_identifier_name"), mono } } },
        };
        for (const auto &[text, words] : cases) {
            ChatTextElement cell(makeShared(AttributedText(text)), true);
            (void)cell.naturalSize();
            const double widest = cell.widestWord();
            QVERIFY2(std::abs(widest - measured(words)) <= 1, qPrintable(text.text()));
            // Without the natural size first it lays out on its own.
            QCOMPARE(ChatTextElement(makeShared(AttributedText(text)), true).widestWord(), widest);
        }
    }

    // A table too wide even with every column at its narrowest is placed at its narrowest
    // whatever the width offered (it scrolls sideways by what it lacks); one that fits
    // at its natural widths does not scroll.
    void tableTooWideKeepsItsNarrowestColumns()
    {
        const ChatMarkdownTheme theme = test::chatTheme();
        const QString word = QStringLiteral("an_identifier_far_too_long_to_break_anywhere_at_all");
        const QString words = QStringLiteral("short words that wrap at any width offered to them ").repeated(3);
        ChatMarkdownElement element;
        element.setRendering(
            ChatMarkdownCache::render(
                QStringLiteral("| Name | Notes |\n|--|--|\n| %1 | %2 |\n").arg(word, words.trimmed()), theme),
            {}, theme.colors, 13);
        const auto contentWidth = [&element](double width) {
            element.layOut(width);
            const auto scroller = element.scrollerAt(QPointF(1, element.partTop(0) + 1));
            return scroller ? scroller->largest + width : 0.0;
        };
        const double narrow = contentWidth(300);
        QVERIFY(narrow > 300);
        QCOMPARE(contentWidth(350), narrow);
        QCOMPARE(contentWidth(5000), 0.0);
    }

    // A tall table's rule between its columns is one even line from its top to its bottom,
    // wherever between two pixels the row lies.
    void tallTableRuleIsOneEvenLine_data()
    {
        QTest::addColumn<double>("offset");
        for (const double offset : { 0.0, 0.25, 0.5, 0.75 })
            QTest::addRow("%.2f", offset) << offset;
    }
    void tallTableRuleIsOneEvenLine()
    {
        QFETCH(double, offset);
        const ChatMarkdownTheme theme = test::chatTheme();
        // One row, its cell wrapped into many lines: the rule between the columns crosses
        // no other rule below the header's.
        const QString table = QStringLiteral("| Step | Result |\n|--|--|\n| one | %1 |\n")
                                  .arg(QStringLiteral("a result that wraps onto many lines ").repeated(24).trimmed());
        ChatMarkdownElement element;
        element.setRendering(ChatMarkdownCache::render(table, theme), {}, theme.colors, 13);
        const double height = element.layOut(420);
        QVERIFY(height > 200);
        QImage image(420, int(std::ceil(height)) + 2, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            painter.translate(0, offset);
            element.paint(painter, theme.colors, {});
        }
        // The longest run of one colour other than the background down any column of pixels.
        int longest = 0;
        for (int x = 0; x < image.width(); ++x) {
            int run = 0;
            QRgb last = 0;
            for (int y = 0; y < image.height(); ++y) {
                const QRgb pixel = image.pixel(x, y);
                run = pixel == qRgb(255, 255, 255) ? 0 : pixel == last ? run + 1 : 1;
                last = pixel;
                longest = std::max(longest, run);
            }
        }
        QVERIFY2(longest >= height * 0.7, qPrintable(QStringLiteral("%1 of %2 lines").arg(longest).arg(height)));
    }

    void renderingAgainKeepsLayouts()
    {
        const ChatMarkdownTheme theme = test::chatTheme();
        ChatMarkdownElement element;
        element.setRendering(ChatMarkdownCache::render(kElementReply, theme), {}, theme.colors, 13);
        const double height = element.layOut(420);
        QVERIFY(height > 0);

        // The same reply rendered anew (new text objects, equal contents): nothing is laid out again.
        quint64 before = ChatTextElement::layoutCount();
        element.setRendering(ChatMarkdownCache::render(kElementReply, theme), {}, theme.colors, 13);
        QCOMPARE(element.layOut(420), height);
        QCOMPARE(ChatTextElement::layoutCount(), before);

        // A reply that grew by a paragraph lays out only what changed: the last paragraph.
        before = ChatTextElement::layoutCount();
        element.setRendering(
            ChatMarkdownCache::render(kElementReply + QStringLiteral(" All 214 of them."), theme), {}, theme.colors, 13);
        const double grown = element.layOut(420);
        QCOMPARE(ChatTextElement::layoutCount(), before + 1);
        ChatMarkdownElement fresh;
        fresh.setRendering(
            ChatMarkdownCache::render(kElementReply + QStringLiteral(" All 214 of them."), theme), {}, theme.colors, 13);
        QCOMPARE(grown, fresh.layOut(420));

        // Another width lays everything out again, as a fresh element does.
        QCOMPARE(element.layOut(300), fresh.layOut(300));
    }
};

HALVERY_TEST(ChatMarkdownElementTest);
#include "ChatMarkdownElementTest.moc"

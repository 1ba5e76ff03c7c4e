// A row's Markdown line shaped only as far as the row shows it: what a narrow
// row shows at its start is what the line laid out whole shows there (long
// styled lines, right-to-left lines, lines whose start draws nothing), and
// the row still ends it with "…".

#include "SidebarViewsSupport.h"
#include "support/TestMain.h"
#include "ui/sidebar/SidebarMarkdownLine.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtTest/QTest>

using namespace halvery;
using namespace halvery::test;

namespace {

constexpr int kRow = 240;
constexpr int kHeight = 22;

QString repeated(const QString &part, int times)
{
    QString out;
    for (int i = 0; i < times; ++i)
        out += part;
    return out;
}

QImage render(const QString &markdown, const QFont &font, double rowWidth)
{
    QImage image(kRow, kHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    SidebarMarkdownLine::paint(p, QRectF(0, 0, rowWidth, kHeight), markdown, font, Qt::black, false);
    return image;
}

int inkedColumns(const QImage &image, int from, int to)
{
    int inked = 0;
    for (int x = from; x < to; ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 160) {
                ++inked;
                break;
            }
        }
    }
    return inked;
}

} // namespace

class SidebarMarkdownLineTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startShowsAsTheWholeLine_data()
    {
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<bool>("cut");
        QTest::newRow("long, styled") << repeated(
            QStringLiteral("Reading **the sync** engine's `queue()` and *its* drains, "), 40) << true;
        QTest::newRow("long, a pair of surrogates at every step")
            << repeated(QStringLiteral("\U0001D49C\U0001D49E x "), 300) << true;
        QTest::newRow("long, marks on every letter")
            << repeated(QStringLiteral("e\u0301\u0323a\u0300 "), 300) << true;
        QTest::newRow("right to left") << repeated(QStringLiteral("שלום עולם **מודגש** ואז עוד מילים "), 40) << true;
        QTest::newRow("left to right with a right-to-left word at its end")
            << repeated(QStringLiteral("plain words of a reply "), 40) + QStringLiteral("שלום") << true;
        // Nothing drawn for hundreds of characters, then words: the row
        // shows the words, whole.
        QTest::newRow("a start that draws nothing")
            << QStringLiteral("a") + QString(500, QChar(0x200B)) + QStringLiteral(" the tail shows") << false;
        QTest::newRow("short") << QStringLiteral("Done: `make` passed.") << false;
    }
    void startShowsAsTheWholeLine()
    {
        QFETCH(QString, markdown);
        QFETCH(bool, cut);
        LookFixture look(false);
        const QFont font = AppLook::current().typography().font(TextStyle::caption);
        // The narrow row first (the line's first paint), then one wide
        // enough for the whole line, seen through the same pixels.
        const QImage narrow = render(markdown, font, kRow);
        const QImage whole = render(markdown, font, 100'000);
        // Up to where the cut may fall: the ellipsis, and before it at most
        // a wide character that is left out whole.
        const QFontMetricsF metrics(font);
        const int compared = kRow - int(std::ceil(metrics.horizontalAdvance(QStringLiteral("…MM"))));
        QCOMPARE(narrow.copy(0, 0, compared, kHeight), whole.copy(0, 0, compared, kHeight));
        QVERIFY(inkedColumns(narrow, 0, compared) > 0);
        // A cut line ends with "…"; one that fits has nothing after it.
        if (cut)
            QVERIFY(inkedColumns(narrow, compared, kRow) > 0);
        if (markdown.endsWith(QStringLiteral("the tail shows")))
            QVERIFY(inkedColumns(narrow, 20, compared) > 20);
    }
};

HALVERY_TEST(SidebarMarkdownLineTest);

#include "tst_sidebarmarkdownline.moc"

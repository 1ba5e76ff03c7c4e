// The geometry of the native Bash cell: fonts, bands, output boxes, caps, the card's
// width and the footer, and layouts built off the GUI thread at the same time (the cell's,
// and the heights of opened tool runs of Bash calls the chat list prepares).

#include "support/TestMain.h"

#include "ui/chat/list/ChatRowPreparation.h"
#include "ui/theme/AppTypography.h"
#include "ui/tools/bash/BashToolCellLayout.h"

#include <QtCore/QThreadPool>
#include <QtGui/QFontMetricsF>
#include <QtTest/QTest>

#include <cmath>

using namespace halvery;

namespace {

using Layout = BashToolCellLayout;

// Joins with a line break between lines and none at the end, so 21 lines hold 20 breaks. The fold
// and cap tests rely on that: a break after the last line could be counted as one more line.
QString bashLines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("line %1").arg(i);
    return out.join(u'\n');
}

// Leaving out `result` gives a call with no result yet, which differs from a result that is an
// empty string. The header test uses the first, the "empty success" and "empty error" rows the
// second.
Layout::Content content(const QString &command, std::optional<QString> result = std::nullopt, bool isError = false)
{
    Layout::Content c;
    c.command = command;
    c.result = std::move(result);
    c.isError = isError;
    return c;
}

// Makes the fonts from the same body size the layout gets, so the two can't disagree. A caller
// that changes `body` alone changes both.
Layout make(const Layout::Content &c, double width = 700, double body = 13)
{
    return Layout(c, width, body, BashToolCellFonts::make(body, {}));
}

} // namespace

// Qt Test runs each private slot as a test. A slot named like another plus `_data` fills a table
// instead, and its partner then runs once per row, reading the columns through QFETCH by name.
class BashToolCellLayoutTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The expected sizes follow body × 10/13 for code and captions and body × 12/13 for the
    // header, rounded to whole numbers. A body of 26 gives 20 and 24, and a body of 0 counts as
    // 13.
    void fonts_data()
    {
        QTest::addColumn<double>("body");
        QTest::addColumn<int>("small");
        QTest::addColumn<int>("large");
        QTest::newRow("default") << 13.0 << 10 << 12;
        QTest::newRow("unset") << 0.0 << 10 << 12;
        QTest::newRow("half goes up") << 13.65 << 11 << 13; // 10.5 and 12.6
        // 0.5 scales to about 0.38 and 0.46, which would both round to 0; the sizes stop at 1.
        QTest::newRow("tiny") << 0.5 << 1 << 1;
        QTest::newRow("large") << 26.0 << 20 << 24;
    }
    void fonts()
    {
        QFETCH(double, body);
        QFETCH(int, small);
        QFETCH(int, large);
        const BashToolCellFonts fonts = BashToolCellFonts::make(body, {});
        QCOMPARE(BashToolCellFonts::size(fonts.code), double(small));
        QCOMPARE(BashToolCellFonts::size(fonts.caption), double(small));
        QCOMPARE(fonts.caption2, fonts.caption);
        QCOMPARE(BashToolCellFonts::size(fonts.header), double(large));
        QVERIFY(AppTypography::isMonospaced(fonts.code));
    }

    // A command of blanks alone has no subcommands, so the cell is just its header. The 28 added
    // to the header's height is 6 above the card, 6 below it and 16 inside it.
    void headerAloneAndFooter()
    {
        const Layout bare = make(content(QStringLiteral("  ")));
        QVERIFY(bare.subCommands.isEmpty());
        QVERIFY(!bare.commandFrame && !bare.outputFrame && !bare.footerHairlineFrame);
        QCOMPARE(bare.rowHeight, bare.headerFrame.height() + 28);
        // The exit text is "failed" even where there is no output box to show it in, so code that
        // reads it has to look at the frames first.
        QCOMPARE(bare.output.exitText, QStringLiteral("failed")); // no result
        QCOMPARE(bare.cardFrame.top(), 6.0);
        QCOMPARE(bare.rowHeight, bare.cardFrame.bottom() + 6);

        Layout::Content withFooter = content(QStringLiteral("ls"), QStringLiteral("a"));
        const double plain = make(withFooter).rowHeight;
        withFooter.footer = ChatCardFooter {};
        const Layout footed = make(withFooter);
        QCOMPARE(footed.rowHeight, plain + 37);
        QVERIFY(footed.footerHairlineFrame && footed.footerLineFrame && footed.footerTimeFrame);
        // The line and the time share the hairline's width with no gap between them.
        QCOMPARE(
            footed.footerLineFrame->width() + footed.footerTimeFrame->width(), footed.footerHairlineFrame->width());
        withFooter.footer.reset();
        // `hasFooter` without a footer's content keeps the same 37 of height and the same place
        // for the time, so the row doesn't change height when the content comes.
        withFooter.hasFooter = true;
        const Layout reserved = make(withFooter);
        QCOMPARE(reserved.rowHeight, plain + 37);
        QCOMPARE(reserved.footerTimeFrame, footed.footerTimeFrame);
    }

    void outputBox_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("showsAll");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("capped");
        QTest::addColumn<bool>("hasBox");
        QTest::addColumn<QString>("exitText");
        // Unless all lines are shown, 20 lines fit and the rest are counted as hidden: 21 lines
        // hide 1, 25 hide 5.
        QTest::newRow("20 lines") << bashLines(20) << false << false << 0 << false << true << "failed";
        QTest::newRow("21 lines") << bashLines(21) << false << false << 1 << false << true << "failed";
        // CR LF has to count as one break. The 25 lines hide 5 just as they would with plain line
        // feeds, and outputBox() checks that no carriage return is left in the visible text.
        QTest::newRow("25 CR LF lines") << bashLines(25).replace(u'\n', QStringLiteral("\r\n")) << false << false << 5
                                        << false << true << "failed";
        // With all lines shown nothing is hidden, and the cap takes over from the fold: 40 lines
        // still fit, 41 are capped.
        QTest::newRow("40 lines, all") << bashLines(40) << false << true << 0 << false << true << "failed";
        QTest::newRow("41 lines, all") << bashLines(41) << false << true << 0 << true << true << "failed";
        QTest::newRow("41 CR LF lines, all")
            << bashLines(41).replace(u'\n', QStringLiteral("\r\n")) << false << true << 0 << true << true << "failed";
        // An empty result gets a box only for an error, where the box has the exit line to show.
        QTest::newRow("empty success") << "" << false << false << 0 << false << false << "failed";
        QTest::newRow("empty error") << "" << true << false << 0 << false << true << "failed";
        // The exit code's line moves into the exit text and out of the visible text. Here nothing
        // is left, so the box has an exit line but no text frame.
        QTest::newRow("exit code only") << "Exit code 2" << true << false << 0 << false << true << "exit code 2";
        QTest::newRow("exit code CR LF") << "Exit code 1\r\nout" << true << false << 0 << false << true
                                         << "exit code 1";
    }
    void outputBox()
    {
        QFETCH(QString, result);
        QFETCH(bool, isError);
        QFETCH(bool, showsAll);
        QFETCH(int, hidden);
        QFETCH(bool, capped);
        QFETCH(bool, hasBox);
        QFETCH(QString, exitText);
        Layout::Content c = content(QStringLiteral("make"), result, isError);
        c.showsAllLines = showsAll;
        const Layout l = make(c);
        QCOMPARE(l.output.hidden, qsizetype(hidden));
        QCOMPARE(l.output.isCapped, capped);
        QCOMPARE(l.output.exitText, exitText);
        QVERIFY(!l.output.visibleText.contains(u'\r'));
        QCOMPARE(bool(l.outputFrame), hasBox);
        // The exit line needs both a box and an error. Rows without an error expect "failed" as
        // exit text and still no frame for it.
        QCOMPARE(bool(l.outputExitFrame), hasBox && isError);
        QCOMPARE(bool(l.outputDividerFrame), hidden > 0);
        QCOMPARE(bool(l.outputShowMoreFrame), hidden > 0);
        QCOMPARE(bool(l.outputTextFrame), !l.output.visibleText.isEmpty());
        // The text frame is what shows, the content height is what the text needs. They are equal
        // until the cap. In the 41-line rows the content is a single line over, so the margin of
        // 10 has to stay below the height of one code line.
        if (l.outputTextFrame) {
            QVERIFY(l.outputFrame->contains(*l.outputTextFrame));
            if (capped)
                QVERIFY(l.outputTextContentHeight > l.outputTextFrame->height() + 10);
            else
                QCOMPARE(l.outputTextFrame->height(), l.outputTextContentHeight);
        }
    }

    // Forty lines show at the height of the cap; more scroll within it.
    void capHeight()
    {
        Layout::Content c = content(QStringLiteral("cat log"), bashLines(40));
        c.showsAllLines = true;
        const Layout forty = make(c);
        c.result = bashLines(200);
        const Layout capped = make(c);
        QVERIFY(capped.output.isCapped);
        QCOMPARE(capped.outputTextFrame->height(), forty.outputTextFrame->height());
        QCOMPARE(capped.rowHeight, forty.rowHeight);
        // Wider code lines make more lines: a narrow row is taller.
        c.result = QString(2000, u'x');
        // Compares the content heights, since the frame's height is held by the cap and could be
        // equal at both widths.
        QVERIFY(make(c, 300).outputTextContentHeight > make(c, 900).outputTextContentHeight);
    }

    // A width of 20 is less than the 32 the card's side margins take, so the card would be -12
    // wide. Widths stop at 0, and the text's width at 1, so it is still laid out in a positive
    // width.
    void narrowRow()
    {
        Layout::Content c = content(QStringLiteral("ls"), QStringLiteral("a\nb"));
        const Layout l = make(c, 20);
        QCOMPARE(l.cardFrame.width(), 0.0);
        QCOMPARE(l.headerFrame.width(), 0.0);
        QCOMPARE(l.outputFrame->width(), 0.0);
        QCOMPARE(l.outputTextFrame->width(), 1.0);
        // At this width the height doesn't follow the number of lines: two folded lines give the
        // height of one, and fifty shown in full give 0.
        QCOMPARE(l.outputTextFrame->height(), BashToolCellFonts::lineHeight(l.fonts.code));
        c.result = bashLines(50);
        c.showsAllLines = true;
        QCOMPARE(make(c, 20).outputTextFrame->height(), 0.0);
    }

    // Layouts one after another in other fonts each measure in their own fonts.
    void followsTheFonts()
    {
        Layout::Content c = content(QStringLiteral("cd app && make"), bashLines(300), true);
        c.showsAllLines = true;
        QList<Layout> firsts;
        // The order is 13, 26, 13, 26, so each size is also measured right after the other. A
        // measure kept from the previous font would make the second round differ from the first.
        for (int round = 0; round < 2; ++round) {
            for (const double body : { 13.0, 26.0 }) {
                const Layout l = make(c, 700, body);
                QCOMPARE(l.commandHeadIndent,
                    std::ceil(QFontMetricsF(l.fonts.code).horizontalAdvance(QStringLiteral("$ h"))));
                QCOMPARE(l.outputExitFrame->height(), BashToolCellFonts::lineHeight(l.fonts.caption2));
                // `cd app` and `make` take a line each, with 4 between them.
                QCOMPARE(l.commandTextFrame->height(), BashToolCellFonts::lineHeight(l.fonts.code) * 2 + 4);
                if (round == 0)
                    firsts << l;
                else
                    QCOMPARE(l.rowHeight, firsts.at(body == 13.0 ? 0 : 1).rowHeight);
            }
        }
        // Both outputs are capped at the same number of lines, so the frames differ by line height
        // alone. The code font goes from 10 to 20, which leaves ample room above a factor of 1.5.
        QVERIFY(firsts.at(1).outputTextFrame->height() > firsts.at(0).outputTextFrame->height() * 1.5);
    }

    // The card grows to 780 and is then centred: in a row of 2000 it starts at 610. In a narrower
    // row it keeps 16 free on each side, which leaves 368 of 400.
    void cardWidth()
    {
        const Layout l = make(content(QStringLiteral("ls")), 2000, 14);
        QCOMPARE(l.cardFrame.width(), 780.0);
        QCOMPARE(l.cardFrame.left(), (2000 - 780) / 2.0);
        const Layout narrow = make(content(QStringLiteral("ls")), 400);
        QCOMPARE(narrow.cardFrame.left(), 16.0);
        QCOMPARE(narrow.cardFrame.width(), 400 - 32.0);
    }

    // The open button takes its room from the title and leaves the menu button where it was. The
    // title gives up 28 and ends 8 before the button.
    void openButton()
    {
        Layout::Content c = content(QStringLiteral("ls"), QStringLiteral("a"));
        const Layout plain = make(c);
        c.showsOpenOutput = true;
        const Layout open = make(c);
        QCOMPARE(open.menuFrame, plain.menuFrame);
        QCOMPARE(open.titleFrame.right(), plain.titleFrame.right() - 28);
        // Without an open button its frame falls together with the menu's, so `openFrame` alone
        // doesn't tell whether the button shows.
        QCOMPARE(plain.openFrame, plain.menuFrame);
        QCOMPARE(open.titleFrame.right(), open.openFrame.left() - 8);
    }

    // `&&` and `;` both split the command, which gives three lines with two gaps of 4. The boxes
    // then follow from the top: command, its cut note, output, its cut note, 4 apart, with 8 below
    // the last.
    void subcommandsAndCuts()
    {
        Layout::Content c = content(QStringLiteral("cd app && npm test; make"), QStringLiteral("ok"));
        // Setting the values is enough to get the notes; both texts are far shorter than 100 and
        // 2000 characters.
        c.inputCutAt = 100;
        c.resultCutAt = 2000;
        const Layout l = make(c);
        QCOMPARE(l.subCommands.size(), 3);
        const double lh = BashToolCellFonts::lineHeight(l.fonts.code);
        QCOMPARE(l.commandTextFrame->height(), 3 * lh + 8);
        QCOMPARE(l.inputCutFrame->top(), l.commandFrame->bottom() + 4);
        QCOMPARE(l.outputFrame->top(), l.inputCutFrame->bottom() + 4);
        QCOMPARE(l.resultCutFrame->top(), l.outputFrame->bottom() + 4);
        QCOMPARE(l.cardFrame.bottom(), l.resultCutFrame->bottom() + 8);
        QVERIFY(l.commandHeadIndent > 0);
    }

    // Layouts built on pool threads while the GUI thread builds the same ones agree.
    void offThread()
    {
        QList<Layout::Content> contents;
        // The contents mix the cases: 5 to 44 lines of output, every third call an error, and
        // every second one shown in full. That puts some below the fold, some above it and some
        // over the cap.
        for (int i = 0; i < 40; ++i) {
            Layout::Content c = content(QStringLiteral("cd app && make -j%1; ls").arg(i),
                QStringLiteral("\x1b[1;3%1mline\x1b[0m\n").arg(i % 8).repeated(5 + i), i % 3 == 0);
            c.showsAllLines = i % 2 == 0;
            contents << c;
        }
        // Each call makes its own fonts, so a pool thread doesn't use font objects made on the GUI
        // thread. The contents are shared and just read.
        const auto heights = [&contents] {
            QList<double> out;
            const BashToolCellFonts fonts = BashToolCellFonts::make(13, {});
            for (const Layout::Content &c : contents)
                out << Layout(c, 640, 13, fonts).rowHeight;
            return out;
        };
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        QList<double> results[4];
        for (QList<double> &result : results)
            pool.start([&result, &heights] { result = heights(); });
        // Has to come before waitForDone(), or the GUI thread would start only after the pool had
        // finished and nothing would overlap. The wait has to come before the results are read,
        // since the jobs write into this function's locals.
        const QList<double> here = heights();
        pool.waitForDone();
        for (const QList<double> &result : results)
            QCOMPARE(result, here);
    }

    // Twelve opened runs of six calls each. Their calls differ in being opened, in having their
    // full result and, in a working run, in having a result at all.
    void runHeightsOffThread()
    {
        ChatRowPreparationRequest request;
        request.sessionID = QStringLiteral("s");
        request.width = 640;
        for (int r = 0; r < 12; ++r) {
            ChatRowPreparationRow row;
            row.rowID = QStringLiteral("run-%1").arg(r);
            row.isRun = true;
            row.isWorking = r % 3 == 0;
            // The run's own ID opens the run; the IDs of its items, added below, open single calls
            // within it.
            row.expandedIDs.insert(row.rowID);
            for (int i = 0; i < 6; ++i) {
                ChatItem item;
                item.id = QStringLiteral("%1-%2").arg(r).arg(i);
                item.kind = ChatItemKind::tool;
                ToolCall call;
                call.name = QStringLiteral("Bash");
                call.input = QStringLiteral("{\"command\":\"cd app && make -j%1; ls\"}").arg(i);
                // The last call of a working run has no result. In runs 3 and 9 that call is
                // opened too, so an opened call without output is measured as well.
                if (i != 5 || !row.isWorking)
                    call.result = QStringLiteral("\x1b[1;3%1mline\x1b[0m\n").arg(i % 8).repeated(5 + 4 * i);
                item.tool = call;
                row.items << item;
                if ((r + i) % 2 == 0)
                    row.expandedIDs.insert(item.id);
                if (i % 3 == 0)
                    row.fullResultIDs.insert(item.id);
            }
            request.rows << row;
        }
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        ChatRowPreparation::Heights results[4];
        for (ChatRowPreparation::Heights &result : results)
            pool.start([&result, &request] { result = ChatRowPreparation::prepare(request); });
        const ChatRowPreparation::Heights here = ChatRowPreparation::prepare(request);
        pool.waitForDone();
        // Without this check five empty results would be equal and the test would pass.
        QCOMPARE(here.size(), 12);
        for (const ChatRowPreparation::Heights &result : results)
            QCOMPARE(result, here);
    }
};

HALVERY_TEST(BashToolCellLayoutTest);
#include "BashToolCellLayoutTest.moc"

// The painted Bash views in virtual time: running and moved lines, the header's second
// line and buttons, the output block's exit line and show-more, the details' parts, the
// widget host's clock and keys, the running-line buttons, and renders of every form.

#include "support/TestMain.h"

#include "net/Clock.h"
#include "ui/session/CaptionButtons.h"
#include "ui/theme/AppPalette.h"
#include "ui/tools/bash/BashElementHost.h"
#include "ui/tools/bash/BashToolDetails.h"
#include "ui/tools/bash/BashToolHeader.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtGui/QClipboard>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <cmath>

using namespace halvery;

namespace {

// The current time in milliseconds for these tests. Starts are given as offsets from it, so the
// texts don't depend on the real clock.
constexpr double kNow = 1'700'000'000'000.0;

// Each line sets its own colour and resets it, so the escape codes have to be taken out of what is
// shown but don't change the number of lines.
QString outputLines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QStringLiteral("\x1b[3%1mline %2\x1b[0m").arg(1 + i % 6).arg(i);
    return out.join(u'\n');
}

// Marks a button without an action as "(off)", so one comparison covers the names, their order and
// which of them can be used.
QStringList names(const BashElement &element)
{
    QStringList out;
    for (const BashElement::Button &b : element.buttons())
        out << b.name + (b.action ? QString() : QStringLiteral(" (off)"));
    return out;
}

BashViewStyle style(bool dark = false)
{
    BashViewStyle s;
    s.isDark = dark;
    s.accent = AppPalette::color(PaletteColor::accentBlue, dark);
    return s;
}

// Takes the top left pixel as the background. That holds in renders(), which draws its elements 10
// in from the corner; an element painted over the corner could be taken for background.
bool hasContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

} // namespace

class BashToolViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Shows the two largest units and drops the rest: 42.5 s is 42s, 7,380 s is 2h 03m and 100,800
    // s is 28 hours, or 1d 4h. Minutes and seconds after a larger unit have two digits, hours
    // after days don't. A start in the future counts as 0s.
    void runningText_data()
    {
        QTest::addColumn<double>("startedAt"); // 0: none
        QTest::addColumn<bool>("isMoved");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("text");
        QTest::newRow("no start") << 0.0 << false << false << "running";
        QTest::newRow("42 s") << kNow - 42'500 << false << false << "running 42s";
        QTest::newRow("a minute") << kNow - 65'000 << false << false << "running 1m 05s";
        QTest::newRow("hours") << kNow - 7'380'000 << false << false << "running 2h 03m";
        QTest::newRow("days") << kNow - 100'800'000 << false << false << "running 1d 4h";
        QTest::newRow("future start") << kNow + 5'000 << false << false << "running 0s";
        QTest::newRow("moved, listed") << kNow - 3'000 << true << true << "background 3s";
        // A moved call that is no longer listed loses its time, though its start is known.
        QTest::newRow("moved, no longer listed") << kNow - 3'000 << true << false << "background";
        QTest::newRow("moved, no start") << 0.0 << true << true << "background";
    }
    void runningText()
    {
        QFETCH(double, startedAt);
        QFETCH(bool, isMoved);
        QFETCH(bool, listed);
        QFETCH(QString, text);
        RunningCallLine line;
        if (startedAt > 0)
            line.startedAt = startedAt;
        line.isMoved = isMoved;
        line.movedTaskIsListed = listed;
        QCOMPARE(line.text(kNow), text);
        // Only a line that shows a time repaints each second.
        QCOMPARE(line.ticks(), text.contains(QRegularExpression(QStringLiteral("\\d"))));
    }

    // Takes one header through its states and lays it out again after each change, before its
    // buttons are read.
    void headerLines()
    {
        int stops = 0;
        BashToolHeader header;
        header.command = QStringLiteral("cd /home/ann/app/web && npm run build");
        header.sessionFolder = QStringLiteral("/home/ann/app");
        header.onStopTurn = [&] { ++stops; };
        header.onBackground = [] {};
        header.onShowMoved = [] {};
        header.startedAt = kNow;
        const double finished = header.layOut(400, style());
        // The callbacks and the start are set already, but without a running or moved call they
        // bring neither a second line nor buttons.
        QVERIFY(!header.runningLine());
        QVERIFY(header.buttons().isEmpty());
        // The leading `cd` is taken off the command and shown after it as a folder relative to the
        // session's.
        QCOMPARE(header.commandText().text()->text(), QStringLiteral("npm run build · web"));

        header.isRunning = true;
        QVERIFY(header.layOut(400, style()) > finished);
        QCOMPARE(names(header), QStringList({ "Stop turn", "Background" }));
        QVERIFY(header.activate(0));
        QCOMPARE(stops, 1);
        // While the request is under way the button stays in its place, renamed and without an
        // action, and the header asks to be animated. Once hidden it is gone from the list, so
        // indexes after it would shift.
        header.backgroundState = BackgroundButtonState::working;
        header.layOut(400, style());
        QCOMPARE(names(header), QStringList({ "Stop turn", "Working (off)" }));
        QVERIFY(header.animates());
        header.backgroundState = BackgroundButtonState::hidden;
        header.layOut(400, style());
        QCOMPARE(names(header), QStringList({ "Stop turn" }));

        // Moved, even while running: the moved line, never Stop turn or Background.
        header.isMoved = true;
        header.movedTaskIsListed = true;
        header.layOut(400, style());
        QVERIFY(header.runningLine()->isMoved);
        QCOMPARE(names(header), QStringList({ "Show" }));
    }

    // The count suffix keeps its room; the command is cut first.
    void headerSuffix()
    {
        BashToolHeader header;
        header.command = QStringLiteral("grep -rn something-long across/a/very/long/path/that/does/not/fit");
        header.countSuffix = QStringLiteral("3x");
        header.layOut(220, style());
        QVERIFY(header.commandText().text()->text().endsWith(QStringLiteral("…")));
        // The half pixel allows for fractional text widths. The check on the width below is needed
        // too, as a suffix squeezed to nothing would also end within 220.
        QVERIFY(header.suffixRect().right() <= 220.5);
        QVERIFY(header.suffixRect().width() > 5);
    }

    void outputBlock()
    {
        BashOutputBlock block;
        bool all = false;
        block.output = outputLines(21);
        block.onShowAllLines = [&] { all = true; };
        block.layOut(500, style());
        QCOMPARE(block.hidden(), qsizetype(1));
        QCOMPARE(block.shownText().count(u'\n'), 19);
        QCOMPARE(names(block), QStringList({ "Show 1 more lines" }));
        // The button just calls its callback. The block stays folded until `showsAllLines` is set
        // and it is laid out again, so whoever owns the block has to do both.
        QVERIFY(block.activate(0));
        QVERIFY(all);
        block.showsAllLines = true;
        block.layOut(500, style());
        QCOMPARE(block.hidden(), qsizetype(0));
        QCOMPARE(block.shownText().count(u'\n'), 20);
        // The show-more callback is still set; its button goes because no line is hidden any more.
        QVERIFY(names(block).isEmpty());

        // A copy button exists only while there is something to call for the text.
        block.onCopy = [] { return QStringLiteral("copied"); };
        block.layOut(500, style());
        QCOMPARE(names(block), QStringList({ "Copy output" }));
    }

    // Blocks laid out one after another in other fonts measure their captions in their own.
    void outputBlockFollowsTheFonts()
    {
        // The second round measures 13 again after 26, so caption metrics kept from an earlier
        // block would show up as a wrong width or height.
        for (int round = 0; round < 2; ++round) {
            for (const double body : { 13.0, 26.0 }) {
                BashViewStyle s = style();
                s.typography.baseSize = body;
                BashOutputBlock block;
                block.isError = true;
                block.output = outputLines(25);
                block.onShowAllLines = [] {};
                block.layOut(500, s);
                const QFontMetricsF caption(s.font(TextStyle::caption));
                const QRectF showMore = block.buttons().constLast().rect;
                QCOMPARE(
                    showMore.width(), std::ceil(caption.horizontalAdvance(QStringLiteral("Show 5 more lines"))) + 2);
                QCOMPARE(showMore.height(), std::ceil(caption.height()));
            }
        }
    }

    // For rows without output the exit text is left empty, and details() doesn't compare it. The
    // "blank command" row expects "failed" although the call succeeded: the text is there, but it
    // belongs to no error.
    void details_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("result"); // "<none>": no result
        QTest::addColumn<bool>("isError");
        QTest::addColumn<bool>("hasCommand");
        QTest::addColumn<bool>("hasOutput");
        QTest::addColumn<QString>("exitText");
        QTest::newRow("exit code alone") << "make"
                                         << "Exit code 2" << true << true << true << "exit code 2";
        QTest::newRow("failed without code") << "make"
                                             << "boom" << true << true << true << "failed";
        QTest::newRow("empty success") << "true"
                                       << "" << false << true << false << "";
        QTest::newRow("no result") << "sleep 5"
                                   << "<none>" << false << true << false << "";
        QTest::newRow("blank command") << "  "
                                       << "out" << false << false << true << "failed";
    }
    void details()
    {
        QFETCH(QString, command);
        QFETCH(QString, result);
        QFETCH(bool, isError);
        QFETCH(bool, hasCommand);
        QFETCH(bool, hasOutput);
        QFETCH(QString, exitText);
        BashToolDetails details;
        details.command = command;
        if (result != u"<none>")
            details.result = result;
        details.isError = isError;
        details.layOut(500, style());
        QCOMPARE(bool(details.commandBlock()), hasCommand);
        QCOMPARE(bool(details.outputBlock()), hasOutput);
        if (hasOutput) {
            QCOMPARE(details.outputBlock()->exitText(), exitText);
            // With an exit code alone the block is there for its exit line and shows no text.
            QCOMPARE(details.outputBlock()->showsText(), result != u"Exit code 2");
        }
    }

    // The notes come from the two values being set, not from the length of the texts, which are
    // short here. Together they have to add more than 20 to the height.
    void detailsCutNotes()
    {
        BashToolDetails details;
        details.command = QStringLiteral("cat big.json");
        details.result = QStringLiteral("{}");
        const double plain = details.layOut(500, style());
        details.inputCutAt = 12'000;
        details.resultCutAt = 1'234'567;
        QVERIFY(details.layOut(500, style()) > plain + 20);
        QCOMPARE(BashToolDetails::cutText(1'234'567), QStringLiteral("Cut at 1,234,567 characters"));
    }

    // The host repaints on its clock once a second while a clock shows, and its buttons
    // take Tab and Space.
    void hostInVirtualTime()
    {
        // Time moves only through advance(), so the test needs no waiting and its texts are exact.
        VirtualClock clock(kNow);
        int stops = 0;
        auto line = std::make_unique<RunningCallLine>();
        // The start lies 5 s ahead, so the line first shows 0s; after 9 s it has run for 4.
        line->startedAt = kNow + 5'000;
        line->onStopTurn = [&] { ++stops; };
        // The host takes over the element, and `line` is empty from here on. The test reaches it
        // through host.element(), and the cast below holds because this very object was handed in.
        BashElementHost host(std::move(line), nullptr, clock);
        host.setObjectName(QStringLiteral("bash.runningLine"));
        host.resize(400, host.heightForWidth(400));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto &running = static_cast<RunningCallLine &>(host.element());
        QCOMPARE(running.text(clock.nowMs()), QStringLiteral("running 0s"));
        clock.advance(9'000);
        QCOMPARE(running.text(clock.nowMs()), QStringLiteral("running 4s"));
        // Nine seconds should give about nine ticks; one fewer is allowed.
        QVERIFY(host.ticks() >= 8);
        // Focus that comes by Tab goes to the first button, and Space then presses it. The click
        // below goes through the button's rectangle, which is in the host's coordinates.
        host.setFocus(Qt::TabFocusReason);
        QCOMPARE(running.focusedButton, 0);
        QTest::keyClick(&host, Qt::Key_Space);
        QCOMPARE(stops, 1);
        QTest::mouseClick(&host, Qt::LeftButton, {}, running.buttons().at(0).rect.center().toPoint());
        QCOMPARE(stops, 2);
        host.hide();
        // The count is read after hiding, so a tick still due on a visible host can't blur the
        // check that a hidden one stands still.
        const int ticks = host.ticks();
        clock.advance(5'000);
        QCOMPARE(host.ticks(), ticks);
    }

    // A copy button confirms the copy with a check mark and the name "Copied" for a
    // moment of the host's clock.
    void copyButtonsConfirm_data()
    {
        // The index of the button in the details' list: with both callbacks set, copying the
        // command comes first and copying the output second.
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copied");
        QTest::newRow("command") << 0 << "Copy command"
                                 << "npm test";
        QTest::newRow("output") << 1 << "Copy output"
                                << "12 passed";
    }
    void copyButtonsConfirm()
    {
        QFETCH(int, button);
        QFETCH(QString, name);
        QFETCH(QString, copied);
        VirtualClock clock(kNow);
        auto details = std::make_unique<BashToolDetails>();
        details->command = QStringLiteral("npm test");
        details->result = QStringLiteral("12 passed");
        details->onCopyCommand = [] { return QStringLiteral("npm test"); };
        details->onCopyOutput = [] { return QStringLiteral("12 passed"); };
        BashElementHost host(std::move(details), nullptr, clock);
        host.resize(400, host.heightForWidth(400));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        BashElement &element = host.element();
        QCOMPARE(element.buttons().at(button).name, name);
        // Empties the clipboard so that text left from the row before can't pass for this copy.
        QGuiApplication::clipboard()->clear();
        const QPoint at = element.buttons().at(button).rect.center().toPoint();
        QTest::mouseMove(&host, at);
        QTest::mouseClick(&host, Qt::LeftButton, {}, at);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        QCOMPARE(element.buttons().at(button).name, QStringLiteral("Copied"));
        QVERIFY(element.isCopied(button));
        // The confirmation lasts 1,500 ms. One check falls 1 ms before the end and one exactly on
        // it, so a change to the duration in either direction fails.
        clock.advance(1'499);
        // repaint() paints at once instead of waiting for the event loop, so each check follows a
        // paint at the clock's present time.
        host.repaint();
        QVERIFY(element.isCopied(button));
        clock.advance(1);
        host.repaint();
        QVERIFY(!element.isCopied(button));
        QCOMPARE(element.buttons().at(button).name, name);
    }

    void backgroundButtonStates()
    {
        // The window is declared first so that the button is destroyed before it. The other way
        // round the window would delete its child, which lives on the stack.
        QWidget window;
        BackgroundCallsButton button(
            QStringLiteral("Background"), BackgroundButtonState::idle, TextStyle::caption, &window);
        // A child widget counts as visible only once its window is shown, so the check on
        // `isVisible` needs this.
        window.show();
        QVERIFY(button.isVisible());
        QVERIFY(button.isEnabled());
        const int idleWidth = button.sizeHint().width();
        button.setState(BackgroundButtonState::working);
        QVERIFY(!button.isEnabled());
        // The size hint follows the state, so a layout around the button has to expect it to
        // shrink while working.
        QVERIFY(button.sizeHint().width() < idleWidth);
        button.setState(BackgroundButtonState::hidden);
        QVERIFY(!button.isVisible());
    }

    void renders()
    {
        // The images go to the folder named in the environment, or to the temporary folder if none
        // is set.
        const QString dir
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
            + QStringLiteral("/bash");
        QVERIFY(QDir().mkpath(dir));
        // Holds a function instead of an element, so the dark pass starts from a new element and
        // not from one already laid out and painted in light colours.
        struct View
        {
            QString name;
            std::function<std::unique_ptr<BashElement>()> make;
        };
        // The callbacks do nothing but have to be set, since a button without one would be missing
        // from the image or drawn as off.
        const auto header = [](bool running, bool moved, bool error) {
            auto h = std::make_unique<BashToolHeader>();
            h->command = QStringLiteral("cd web && npm run build -- --mode production");
            h->isRunning = running;
            h->isMoved = moved;
            h->movedTaskIsListed = true;
            h->isError = error;
            // 42 s before the time passed to paint(), so the running line shows the same text in
            // each run.
            h->startedAt = kNow - 42'000;
            h->countSuffix = QStringLiteral("3x");
            h->onStopTurn = [] {};
            h->onBackground = [] {};
            h->onShowMoved = [] {};
            return h;
        };
        const auto details = [](const QString &result, bool error, bool all) {
            auto d = std::make_unique<BashToolDetails>();
            d->command = QStringLiteral("cd app && npm test; make lint");
            d->result = result;
            d->isError = error;
            d->showsAllLines = all;
            d->onCopyCommand = [] { return QString(); };
            d->onCopyOutput = [] { return QString(); };
            d->onShowAllLines = [] {};
            return d;
        };
        // The functions refer to `header` and `details` above, so the list must not outlive them.
        const QList<View> views {
            { QStringLiteral("header-running"), [&] { return header(true, false, false); } },
            { QStringLiteral("header-moved"), [&] { return header(true, true, false); } },
            { QStringLiteral("header-error"), [&] { return header(false, false, true); } },
            { QStringLiteral("details-short"),
                [&] { return details(QStringLiteral("\x1b[32m✓\x1b[0m 12 passed"), false, false); } },
            { QStringLiteral("details-error"),
                [&] { return details(QStringLiteral("Exit code 2\n\x1b[1;31mFAIL\x1b[0m a.test"), true, false); } },
            { QStringLiteral("details-folded"), [&] { return details(outputLines(30), false, false); } },
            { QStringLiteral("details-all"), [&] { return details(outputLines(30), false, true); } },
            { QStringLiteral("details-copied"),
                [&] {
                    auto d = details(QStringLiteral("12 passed"), false, false);
                    // Marks the second button, Copy output, as copied directly, without a click or
                    // a clock.
                    d->copiedButtons = { 1 };
                    return d;
                } },
        };
        for (const bool dark : { false, true }) {
            for (const View &view : views) {
                std::unique_ptr<BashElement> element = view.make();
                element->isHovered = true;
                // Laying out comes before painting: it sets the places that paint() uses and gives
                // the height the image needs.
                const double height = element->layOut(480, style(dark));
                QVERIFY2(height > 10, qPrintable(view.name));
                // Leaves 10 on each side of the 480 wide element, and the same above and below.
                // Rounding the height up keeps a fractional last row within the image.
                QImage image(QSize(500, int(std::ceil(height)) + 20), QImage::Format_ARGB32_Premultiplied);
                // A new QImage holds undefined pixels, so without this both the picture and the
                // check for content would depend on chance.
                image.fill(AppPalette::system(SystemColor::windowBackground, dark));
                {
                    // The block ends the painter before the image is read and saved.
                    QPainter painter(&image);
                    element->paint(painter, QPointF(10, 10), kNow);
                }
                QVERIFY2(hasContent(image), qPrintable(view.name));
                QVERIFY(image.save(QStringLiteral("%1/%2-%3.png").arg(dir, view.name, dark ? "dark" : "light")));
            }
        }
    }
};

HALVERY_TEST(BashToolViewsTest);
#include "BashToolViewsTest.moc"

/*
 * Drives the markdown views the way a user would and checks their sizes, selections, clicks,
 * clipboard text and pixels. Most tests render a source string through ChatMarkdownCache, hand the
 * resulting segment to a text, code or table view, and then send it mouse, wheel or key events.
 * The helpers above the class build a shown view and turn a character index back into a mouse
 * position. Some tests touch state shared by the whole process, namely the clipboard, the view
 * registry, the link opener and the app preferences, so those put known values in first or undo
 * their changes. Time limits run on a VirtualClock or on event timestamps.
 */
#include "MarkdownTestSupport.h"
#include "support/TestMain.h"

#include "net/Clock.h"
#include "ui/board/BoardTableLayout.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/markdown/ChatMarkdownBody.h"
#include "ui/markdown/ChatMarkdownCodeBlockView.h"
#include "ui/markdown/ChatMarkdownTableView.h"
#include "ui/markdown/MarkdownLinkOpener.h"
#include "ui/markdown/MarkdownTextLayout.h"
#include "ui/markdown/MarkdownTextView.h"
#include "ui/markdown/MarkdownTextViewRegistry.h"
#include "ui/markdown/TextLayoutStack.h"

#include <QtCore/QDir>

#include "store/prefs/AppPreferences.h"
#include "ui/kit/CopyCornerButton.h"
#include <QtGui/QClipboard>

#include "ui/markdown/TextSelection.h"
#include <QtCore/QTemporaryDir>
#include <QtGui/QStyleHints>
#include <QtGui/QWheelEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <atomic>
#include <thread>

using namespace halvery;

namespace {

// Takes the first segment only, so the markdown has to start with something that renders as text.
// An empty rendering has no element 0, and a leading code block or table has no text part to read.
AttributedTextPtr rendered(const QString &markdown, const ChatMarkdownTheme &theme = test::chatTheme())
{
    return ChatMarkdownCache::render(markdown, theme).segments.at(0).text()->text;
}

// A text view laid out at a width, ready for mouse events.
std::unique_ptr<MarkdownTextView> shownView(const AttributedTextPtr &text, int width = 400)
{
    auto view = std::make_unique<MarkdownTextView>();
    view->apply(text, {}, true, true);
    // The height follows from the applied text and the width, so apply comes before this and the
    // view ends up exactly as high as its wrapped lines.
    view->resize(width, view->heightForWidth(width));
    view->show();
    return view;
}

// Lays the view's text out again at its current width and returns the centre of one character's
// box. The point is right only while the view keeps that width, and the index must name a
// character with a box, since first() needs at least one rectangle.
QPointF pointOf(const MarkdownTextView &view, int index)
{
    const TextLayoutStack stack(view.appliedText(), double(view.width()));
    const QRectF r = stack.rangeRects(index, 1).first();
    return r.center();
}

// Holds headings, inline styles, nested and task lists, nested quotes, an aligned table,
// highlighted code and a rule, so one picture shows them together. It ends in a plain paragraph,
// which lets rendersOnWorkerThreads append digits without changing the structure.
const QString kSample = QStringLiteral(
    "# Release notes\n\n"
    "Halvery renders **Markdown** with _emphasis_, `inline code`, ~~strike~~ and links such as "
    "https://example.com/docs.\n\n"
    "## Lists\n\n"
    "1. First item\n2. Second item with a longer text that wraps onto another line in a narrow column\n"
    "   - nested bullet\n     - deeper bullet\n3. Third\n\n"
    "- [x] done task\n- [ ] open task\n\n"
    "> A quoted paragraph.\n>\n> > A nested quote with *style*.\n\n"
    "| Name | Count | Note |\n|:-----|------:|:----:|\n| alpha | 1 | first |\n| beta | 22 | a longer cell that wraps "
    "|\n\n"
    "```swift\nlet greeting = \"Hello\" // say hi\nfunc add(_ a: Int) -> Int { return a + 42 }\n```\n\n"
    "---\n\nThe end.");

// A left-button mouse event at a given time (QTest spaces its clicks too far apart
// for a triple click).
void sendTimedMouse(QWidget *widget, QEvent::Type type, QPoint at, quint64 timestamp)
{
    // The held buttons describe the state after the event: a release of the only button leaves
    // none down, while a press or double click reports the left one.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, widget->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    event.setTimestamp(timestamp);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. The class is declared in a .cpp file, so the moc include at the
// end is what brings in its meta-object code.
class MarkdownViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void renderSamples_data()
    {
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("chat-600") << int(MarkdownText::Look::chat) << 600 << false;
        QTest::newRow("board-600") << int(MarkdownText::Look::board) << 600 << false;
        QTest::newRow("chat-320") << int(MarkdownText::Look::chat) << 320 << false;
        QTest::newRow("chat-dark-600") << int(MarkdownText::Look::chat) << 600 << true;
    }
    void renderSamples()
    {
        QFETCH(int, look);
        QFETCH(int, width);
        QFETCH(bool, dark);
        QWidget frame;
        frame.setAutoFillBackground(true);
        QPalette pal = frame.palette();
        // The frame paints the background behind the text, so the dark row needs a dark window
        // colour to go with its dark text colours.
        pal.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : Qt::white);
        frame.setPalette(pal);
        auto *text = new MarkdownText(kSample, MarkdownText::Look(look), &frame);
        if (dark)
            text->setColors(MarkdownColors::dark());
        text->setFindKey(QStringLiteral("reply"));
        // The match id repeats the key set on the line before, which ties the current match to
        // this text.
        text->setFindHighlight(FindHighlight { QStringLiteral("item"), FindMatchID { QStringLiteral("reply"), 1 } });
        const int height = text->heightForWidth(width);
        // Only a lower bound, because the exact height depends on the font and the width of the
        // row.
        QVERIFY(height > 300);
        // Leaves a 12 pixel margin on every side: a 600 wide text sits in a 624 wide frame.
        frame.resize(width + 24, height + 24);
        text->setGeometry(12, 12, width, height);
        frame.show();
        QApplication::processEvents();
        const QImage image = frame.grab().toImage();
        const QString dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(dir);
        // The row's tag goes into the file name, so the rows do not overwrite each other's
        // picture.
        QVERIFY(image.save(dir + QStringLiteral("/markdown-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()))));
        // The body keeps one widget for each segment of the rendering it shows.
        QCOMPARE(text->body()->segmentWidgets().size(), text->shownRendering().segments.size());
    }

    // Four threads use one cache at the same time. Thread t cycles through t + 2 different
    // sources, so thread 0 alternates between suffixes 0 and 1 while thread 3 goes through 0 to 4.
    // All four ask for suffixes 0 and 1, which makes hits and misses on the same key overlap.
    void rendersOnWorkerThreads()
    {
        ChatMarkdownCache cache(64);
        const ChatMarkdownTheme theme = test::chatTheme();
        std::vector<std::thread> threads;
        std::atomic<int> segments { 0 };
        // The thread number is captured by value because the loop variable changes and goes out of
        // scope while the threads run.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                for (int i = 0; i < 20; ++i)
                    segments += int(cache.rendering(kSample + QString::number(i % (t + 2)), theme).segments.size());
            });
        for (std::thread &thread : threads)
            thread.join();
        // The appended digit only lengthens the last paragraph, so each of the 80 renderings must
        // have as many segments as the bare sample.
        QCOMPARE(segments.load(), 4 * 20 * int(ChatMarkdownCache::render(kSample, theme).segments.size()));
    }

    void copyWidensParagraphBreaks()
    {
        auto view = shownView(rendered(QStringLiteral("First para\n\nSecond para")));
        view->setSelectedRange(0, view->appliedText()->length());
        QCOMPARE(view->selectedCopyText(), QString("First para\n\nSecond para"));
        // The shown text has a single break character between paragraphs. "First para" fills 0 to
        // 9, so three characters from 10 are the break, "S" and "e", and the break widens to two
        // newlines when copied.
        view->setSelectedRange(10, 3);
        QCOMPARE(view->selectedCopyText(), QString("\n\nSe"));
        view->setSelectedRange(0, 0);
        QCOMPARE(view->selectedCopyText(), QString());
        ChatMarkdownTheme board = test::boardTheme();
        // With this switch on, the copied text still has to be the bare path, so nothing added to
        // help long paths wrap may reach the clipboard.
        board.breaksCodePaths = true;
        auto paths = shownView(rendered(QStringLiteral("`a/b/c`"), board));
        paths->setSelectedRange(0, paths->appliedText()->length());
        QCOMPARE(paths->selectedCopyText(), QString("a/b/c"));
        // copy() must put the same text on the clipboard that selectedCopyText() returns.
        paths->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a/b/c"));
    }

    // The shown text of the first paragraph is "go here now". Index 4 falls inside the link, which
    // covers 3 to 6, and index 1 is the "o" of "go".
    void clicks()
    {
        auto view = shownView(rendered(QStringLiteral("go [here](https://a.org) now\n\nsecond")));
        QList<QUrl> opened;
        int plain = 0;
        QList<int> characters;
        view->onOpenURL = [&](const QUrl &u, const QString &) { opened << u; };
        view->onPlainClick = [&] { ++plain; };
        view->onCharacterClick = [&](int i) { characters << i; };
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, pointOf(*view, 4).toPoint());
        QCOMPARE(opened, QList<QUrl> { QUrl("https://a.org") });
        // A click on a link runs the link action alone. Adding both counts checks in one step that
        // neither of the other two callbacks ran.
        QCOMPARE(plain + characters.size(), 0);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, pointOf(*view, 1).toPoint());
        QCOMPARE(characters, QList<int> { 1 });
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, view->height() + 50 > 0 ? view->height() - 1 : 0));
        QCOMPARE(view->linkTarget(pointOf(*view, 4)), QString("https://a.org"));
        // Two pixels from the right edge the point is past the end of the short line. There is no
        // link there, yet characterIndex still answers with an index, so the two lookups treat
        // empty space differently.
        QVERIFY(!view->linkTarget(QPointF(view->width() - 2, pointOf(*view, 4).y())));
        QVERIFY(view->characterIndex(QPointF(view->width() - 2, pointOf(*view, 4).y())).has_value());
    }

    // A double click selects a word, a third click soon after selects its paragraph and
    // runs no click action; a later click is a plain click again.
    void tripleClickSelectsAParagraph()
    {
        auto view = shownView(rendered(QStringLiteral("First para\n\nSecond para of words")));
        int clicks = 0;
        view->onCharacterClick = [&](int) { ++clicks; };
        // "First para" and its break take 0 to 10, so "Second" starts at 11 and index 13 is its
        // "c".
        const QPoint at = pointOf(*view, 13).toPoint();
        const quint64 t = 1'000'000;
        sendTimedMouse(view.get(), QEvent::MouseButtonPress, at, t);
        sendTimedMouse(view.get(), QEvent::MouseButtonRelease, at, t + 10);
        // Qt delivers the second press as a double click event, while the third arrives as an
        // ordinary press. The view has to recognise the third one itself, here 100 ms after the
        // double click at the same spot.
        sendTimedMouse(view.get(), QEvent::MouseButtonDblClick, at, t + 100);
        sendTimedMouse(view.get(), QEvent::MouseButtonRelease, at, t + 110);
        QCOMPARE(view->selectedCopyText(), QStringLiteral("Second"));
        // Taken after the double click, so the comparison below covers the third click alone.
        const int before = clicks;
        sendTimedMouse(view.get(), QEvent::MouseButtonPress, at, t + 200);
        sendTimedMouse(view.get(), QEvent::MouseButtonRelease, at, t + 210);
        QCOMPARE(view->selectedCopyText(), QStringLiteral("Second para of words"));
        QCOMPARE(clicks, before);
        // One millisecond past the system's double click interval, counted from the last release,
        // so this press starts a new sequence and the paragraph selection goes away.
        const quint64 later = t + 210 + quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 1;
        sendTimedMouse(view.get(), QEvent::MouseButtonPress, at, later);
        sendTimedMouse(view.get(), QEvent::MouseButtonRelease, at, later + 10);
        QCOMPARE(view->selectedRange().second, 0);
    }

    void paragraphRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("paragraph");
        // In this text the break is at 7. Index 2 lies before it and index 10 is the "r" of
        // "three", so the two rows pick different paragraphs from the same string.
        QTest::newRow("first") << "one two\nthree" << 2 << "one two";
        QTest::newRow("last") << "one two\nthree" << 10 << "three";
        // U+2029 separates paragraphs just as a newline does: it sits at 3, and the second
        // paragraph starts at 4.
        QTest::newRow("paragraph separator") << QStringLiteral("a b\u2029c d") << 4 << "c d";
        // Index 7 equals the length of the text, one past the last character, and still belongs to
        // the last paragraph.
        QTest::newRow("at the end") << "one\ntwo" << 7 << "two";
        // The newlines are at 3 and 4. Index 4 is the second one, and the paragraph it ends is
        // empty.
        QTest::newRow("on a break") << "one\n\ntwo" << 4 << "";
    }
    void paragraphRanges()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(QString, paragraph);
        const auto [start, length] = TextSelection::paragraphRange(text, index);
        // The range leaves out the break itself, as the expected strings show.
        QCOMPARE(text.mid(start, length), paragraph);
    }

    void dragSelectsAndClearsOthers()
    {
        auto first = shownView(rendered(QStringLiteral("alpha beta gamma")));
        auto second = shownView(rendered(QStringLiteral("delta epsilon")));
        first->setSelectedRange(0, 5);
        // Pressing three pixels left of the first character's centre puts the caret before it, so
        // the selection starts at 0.
        QTest::mousePress(second.get(), Qt::LeftButton, {}, pointOf(*second, 0).toPoint() - QPoint(3, 0));
        QTest::mouseMove(second.get(), pointOf(*second, 8).toPoint());
        QTest::mouseRelease(second.get(), Qt::LeftButton, {}, pointOf(*second, 8).toPoint());
        // Selecting in one view clears the selection in the other, although the two share no
        // parent widget.
        QCOMPARE(first->selectedRange().second, 0);
        // The release lands on the centre of character 8, where the caret may fall on either side,
        // so the check asks for a minimum length and not an exact one.
        QVERIFY(second->selectedRange().second >= 7);
        // The text is the same object as before. Only the third argument differs from what
        // shownView passed, and turning it off drops the selection.
        second->apply(second->appliedText(), {}, false, true);
        QCOMPARE(second->selectedRange().second, 0);
    }

    void applySkipsUnchangedText()
    {
        auto view = shownView(rendered(QStringLiteral("some text")));
        // Lets the first paint happen before the count is read, so its layout is not mistaken for
        // one caused by apply.
        QApplication::processEvents();
        const int passes = view->layoutPasses();
        // A separate object with equal content, which shows that apply compares the text and not
        // just the pointer.
        const AttributedTextPtr copy = makeShared(AttributedText(*view->appliedText()));
        view->apply(copy, {}, true, true);
        QVERIFY(view->appliedText() != copy); // the first object stays, so caches keep hitting
        // Highlighting the first four characters, "some", changes the matches but not the text.
        // The view has to repaint, yet the number of layout passes must stay where it was.
        view->apply(copy, { FindTextMatch { 0, 4, true } }, true, true);
        QCOMPARE(view->appliedMatches().size(), 1);
        view->repaint();
        QCOMPARE(view->layoutPasses(), passes);
    }

    void hoverReportsChanges()
    {
        auto view = shownView(rendered(QStringLiteral("hover me")));
        QList<std::optional<int>> reports;
        view->onCharacterHover = [&](std::optional<int> i) { reports << i; };
        const QPoint onE = pointOf(*view, 1).toPoint();
        QTest::mouseMove(view.get(), onE);
        // One pixel further is still the same character, so it adds no report. The second leave
        // event below adds none either, which leaves exactly two reports: 1, then no character.
        QTest::mouseMove(view.get(), onE + QPoint(1, 0));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view.get(), &leave);
        QApplication::sendEvent(view.get(), &leave);
        QCOMPARE(reports, (QList<std::optional<int>> { 1, std::nullopt }));
    }

    void blockSizing()
    {
        const AttributedTextPtr text = rendered(QStringLiteral("one short line"));
        const QSizeF natural = MarkdownTextLayout::naturalSize(text);
        MarkdownTextBlock block { text, {}, true, true, false, false, std::nullopt };
        QCOMPARE(block.sizeThatFits(std::nullopt), natural);
        // An infinite width is treated like no width at all. Otherwise the block would claim to be
        // infinitely wide.
        QCOMPARE(block.sizeThatFits(qInf()), natural);
        QCOMPARE(block.sizeThatFits(400).width(), 400.0);
        // Up to here the block fills the 400 it is offered. With fitsWidth it takes only the width
        // its text needs.
        block.fitsWidth = true;
        QCOMPARE(block.sizeThatFits(400).width(), natural.width());
        QCOMPARE(block.sizeThatFits(400).height(), natural.height());
        block.wrapsLines = false;
        // Without wrapping the offered width no longer matters: even 0 gives the natural size.
        QCOMPARE(block.sizeThatFits(0), natural);
    }

    void linkOpenerPolicy()
    {
        QList<QUrl> desktop;
        // Replaces the real desktop opener, so the test records the links and starts no browser or
        // mail program.
        MarkdownLinkOpener::shared().setDesktopOpener([&](const QUrl &u) { desktop << u; });
        QSignalSpy app(&MarkdownLinkOpener::shared(), &MarkdownLinkOpener::appLinkRequested);
        for (const char *u : { "https://a.org", "http://b.org", "mailto:x@y.org", "file:///etc/passwd",
                 "quorvane-command:/compact", "javascript:alert(1)" })
            MarkdownLinkOpener::shared().open(QUrl(QString::fromLatin1(u)));
        // The web and mail links go to the desktop. The file, command and javascript links are not
        // opened there but are announced through appLinkRequested, so each of the six takes
        // exactly one of the two ways.
        QCOMPARE(desktop.size(), 3);
        QCOMPARE(app.count(), 3);
        // The shared opener outlives this function, and the first lambda refers to a local list,
        // so it has to be replaced before the list is gone.
        MarkdownLinkOpener::shared().setDesktopOpener([](const QUrl &) {});
    }

    void registry()
    {
        MarkdownTextView view;
        MarkdownTextViewRegistry::registerView(&view, QStringLiteral("k1"));
        QCOMPARE(MarkdownTextViewRegistry::views("k1"), QList<MarkdownTextView *> { &view });
        // A view is listed under one key at a time, so registering it again moves it from k1 to
        // k2.
        MarkdownTextViewRegistry::registerView(&view, QStringLiteral("k2"));
        QVERIFY(MarkdownTextViewRegistry::views("k1").isEmpty());
        QCOMPARE(MarkdownTextViewRegistry::views("k2").size(), 1);
        // Registering without a key takes the view out of the registry.
        MarkdownTextViewRegistry::registerView(&view, std::nullopt);
        QVERIFY(MarkdownTextViewRegistry::views("k2").isEmpty());
        {
            MarkdownTextView gone;
            MarkdownTextViewRegistry::registerView(&gone, QStringLiteral("k3"));
        }
        // The view was destroyed at the end of the inner block. Its entry has to go with it, or
        // the registry would hand out a dangling pointer.
        QVERIFY(MarkdownTextViewRegistry::views("k3").isEmpty());
    }

    void timedWait()
    {
        VirtualClock clock;
        MarkdownTextView view;
        MarkdownTextViewRegistry::registerView(&view, QStringLiteral("ready"));
        std::optional<bool> immediate, registered, registered2, timedOut, cancelled;
        // The view is already registered, so the wait is settled at once and the callback runs as
        // soon as it is attached, with no clock step.
        auto t1 = MarkdownTextViewRegistry::waitForView(QStringLiteral("ready"), 1000, clock);
        t1.then([&](bool r) { immediate = r; });
        QCOMPARE(immediate, std::optional<bool>(true));

        auto t2 = MarkdownTextViewRegistry::waitForView(QStringLiteral("later"), 1000, clock);
        t2.then([&](bool r) { registered = r; });
        auto t3 = MarkdownTextViewRegistry::waitForView(QStringLiteral("later"), 1000, clock);
        t3.then([&](bool r) { registered2 = r; });
        QCOMPARE(MarkdownTextViewRegistry::waiterCount("later"), 2);
        clock.advance(500);
        MarkdownTextView late;
        // A single registration settles both waiters on the key with true, within the call and
        // halfway through their limit of 1000.
        MarkdownTextViewRegistry::registerView(&late, QStringLiteral("later"));
        QCOMPARE(registered, std::optional<bool>(true));
        QCOMPARE(registered2, std::optional<bool>(true));
        QCOMPARE(MarkdownTextViewRegistry::waiterCount("later"), 0);

        auto t4 = MarkdownTextViewRegistry::waitForView(QStringLiteral("never"), 1000, clock);
        t4.then([&](bool r) { timedOut = r; });
        // The limit is exact: nothing happens at 999, and the next millisecond settles the wait
        // with false.
        clock.advance(999);
        QVERIFY(!timedOut);
        clock.advance(1);
        QCOMPARE(timedOut, std::optional<bool>(false));
        QCOMPARE(MarkdownTextViewRegistry::waiterCount("never"), 0);

        auto guard = std::make_unique<QObject>();
        // The last argument ties the wait to an object's lifetime. When that object is destroyed,
        // the wait ends with false and its waiter is removed, without the clock moving.
        auto t5 = MarkdownTextViewRegistry::waitForView(QStringLiteral("never"), 1000, clock, guard.get());
        t5.then([&](bool r) { cancelled = r; });
        guard.reset();
        QCOMPARE(cancelled, std::optional<bool>(false));
        QCOMPARE(MarkdownTextViewRegistry::waiterCount("never"), 0);
        clock.advance(2000); // the cap after the cancellation does nothing
    }

    void segmentMatches()
    {
        const ChatMarkdownRendering r = ChatMarkdownCache::render("0123456789\n\n```\nabcdef\n```", test::chatTheme());
        // Ten digits and one separator come before the code, so the code segment starts at offset
        // 11.
        QCOMPARE(r.segments[1].utf16Offset, 11);
        const auto split
            = ChatMarkdownBody::segmentMatches({ FindTextMatch { 8, 6, true }, FindTextMatch { 10, 1, false } }, r);
        // The first match covers 8 to 13 of the whole text. Characters 8 and 9 stay in the
        // paragraph, 10 is the separator, and 11 to 13 become 0 to 2 of the code. The second match
        // covers only the separator, so it appears in neither list.
        QCOMPARE(split[0], (QList<FindTextMatch> { FindTextMatch { 8, 2, true } }));
        QCOMPARE(split[1], (QList<FindTextMatch> { FindTextMatch { 0, 3, true } }));
    }

    void tableOffsetsAndLayout()
    {
        const ChatMarkdownRendering r
            = ChatMarkdownCache::render("| ab | c |\n|---|---|\n| d | efg |\n| h |", test::chatTheme());
        const ChatMarkdownTable &table = r.segments[0].table()->table;
        // cmark-gfm pads a short row with empty cells.
        QCOMPARE(table.plainText(), QString("ab\tc\nd\tefg\nh\t"));
        const ChatMarkdownTableView::CellOffsets offsets = ChatMarkdownTableView::cellOffsets(table);
        // Offsets count into the plain text above, where a tab or newline adds one after each
        // cell. "ab" starts at 0 and "c" at 3, then "d" at 5 and "efg" at 7. "h" is at 11 and the
        // empty cell after it at 13.
        QCOMPARE(offsets.header, (QList<int> { 0, 3 }));
        QCOMPARE(offsets.rows, (QList<QList<int>> { { 5, 7 }, { 11, 13 } }));
        // The match covers 5 to 7: "d", the tab and the "e" of "efg". This cell starts at 7, so
        // only its first character gets the background.
        const AttributedTextPtr coloured = ChatMarkdownTableView::attributed(
            table.rows[0][1], { FindTextMatch { 5, 3, true } }, offsets.rows[0][1], MarkdownColors::light());
        QCOMPARE(coloured->attributesAt(0).background, MarkdownColors::light().findCurrentMatch);
        QVERIFY(!coloured->attributesAt(1).background);
        QCOMPARE(ChatMarkdownTableView::hairline(1), 1.0);
        QCOMPARE(ChatMarkdownTableView::hairline(2), 0.5);
        // The thickness does not keep shrinking: 3 gives the same half as 2, not a third.
        QCOMPARE(ChatMarkdownTableView::hairline(3), 0.5);

        BoardTableLayout layout { 2, 14, 5.6, 70 };
        // Four cells in reading order make two rows of two columns. The widest cells are 100 in
        // the first column and 300 in the second, which are the widths expected when there is room
        // for both.
        const QList<QSizeF> natural { { 100, 20 }, { 300, 20 }, { 50, 20 }, { 200, 20 } };
        auto measure = [&](int i, std::optional<double> w) {
            if (!w)
                return natural[i];
            // Stands in for real text. Without a width a cell reports its natural size, at zero or
            // less it reports a narrowest width of 40, and otherwise it wraps: a 300 wide cell
            // offered 150 takes two lines and is 40 high.
            return *w <= 0 ? QSizeF(40, 20)
                           : QSizeF(std::min(*w, natural[i].width()), 20 * std::ceil(natural[i].width() / *w));
        };
        QCOMPARE(layout.columnWidths(1000, 4, measure), (QList<double> { 100, 300 }));
        const QList<double> narrowed = layout.columnWidths(314, 4, measure);
        // Of the 314 offered, 14 go to the gap between the two columns, which leaves 300 for cells
        // that would like 400. The first column may shrink no further than 70, and the column with
        // wider content stays the wider one.
        QCOMPARE(narrowed[0] + narrowed[1], 300.0);
        QVERIFY(narrowed[0] >= 70 && narrowed[1] > narrowed[0]);
        const auto placement = layout.place(1000, 4, measure);
        const auto rules = placement.rules(
            { TableRule { TableRule::Kind::header, 0 }, TableRule { TableRule::Kind::column, 0 },
                TableRule { TableRule::Kind::row, 0 } },
            [](const TableRule &) { return 1.0; }, 5.6, 14);
        QCOMPARE(rules.size(), 2); // two rows: a header rule and a column rule, no row rule
        // The first column ends at 100 and the gap of 14 has its middle at 107. A rule 1 wide
        // centred there starts at 106.5.
        QCOMPARE(rules.value(TableRule { TableRule::Kind::column, 0 }).x(), 106.5);
    }

    // A drag from one cell into another selects across the cells in reading order, as
    // one selection, and Copy copies it whole.
    void tableSelectsAcrossCells()
    {
        const ChatMarkdownRendering r
            = ChatMarkdownCache::render("| Name | Count |\n|---|---|\n| alpha | 1 |\n| beta | 22 |", test::chatTheme());
        ChatMarkdownTableView table;
        table.setTable(r.segments[0].table()->table, {}, true, 14, ChatMarkdownLook::chat, MarkdownColors::light());
        table.resize(400, table.heightForWidth(400));
        table.show();
        // Positions are mapped through global coordinates below, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        const QList<MarkdownTextView *> cells = table.cellViews();
        // Header cells come first, then the body row by row, so index 2 is the first cell of the
        // first body row and index 5 the last cell of the second.
        QCOMPARE(cells.size(), 6);
        MarkdownTextView *from = cells[2]; // "alpha"
        MarkdownTextView *to = cells[5]; // "22"
        // Just inside a character's leading edge: the caret goes before it.
        const auto before = [](const MarkdownTextView &view, int index) {
            const TextLayoutStack stack(view.appliedText(), double(view.width()));
            const QRectF r = stack.rangeRects(index, 1).first();
            return QPointF(r.left() + 1, r.center().y()).toPoint();
        };
        const QPoint start = before(*from, 2);
        // During a drag the widget that took the press keeps receiving the moves, so the end point
        // is expressed in that widget's coordinates. The extra 8 pixels carry the caret past the
        // second digit.
        const QPoint end = from->mapFromGlobal(to->mapToGlobal(pointOf(*to, 1).toPoint() + QPoint(8, 0)));
        QTest::mousePress(from, Qt::LeftButton, {}, start);
        // A short move inside the first cell starts the drag there before it crosses into another
        // cell.
        QTest::mouseMove(from, start + QPoint(4, 0));
        QTest::mouseMove(from, end);
        QTest::mouseRelease(from, Qt::LeftButton, {}, end);
        // Cells are joined by tabs and rows by newlines. The caret started before character 2 of
        // "alpha", so the first cell contributes "pha", and the cells between the two ends are
        // taken whole.
        QCOMPARE(table.selectedText(), QStringLiteral("pha\t1\nbeta\t22"));
        QCOMPARE(cells[0]->selectedRange().second, 0);
        // The key goes to a single cell, which must still copy the whole selection of the table
        // and not just its own part.
        from->setFocus();
        QTest::keyClick(from, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("pha\t1\nbeta\t22"));
        // A drag inside one cell stays that cell's own selection.
        QTest::mousePress(cells[4], Qt::LeftButton, {}, before(*cells[4], 0));
        QTest::mouseMove(cells[4], pointOf(*cells[4], 3).toPoint() + QPoint(6, 0));
        QTest::mouseRelease(cells[4], Qt::LeftButton, {}, pointOf(*cells[4], 3).toPoint() + QPoint(6, 0));
        QCOMPARE(table.selectedText(), QStringLiteral("beta"));
    }

    void codeBlockButton()
    {
        const ChatMarkdownRendering r
            = ChatMarkdownCache::render("```\none line\n```\n\n```\na\nb\n```", test::chatTheme());
        VirtualClock clock;
        ChatMarkdownCodeBlockView one(nullptr, clock);
        one.setBlock(r.segments[0].code()->block, {}, true, std::nullopt, {}, MarkdownColors::light());
        one.resize(300, one.heightForWidth(300));
        one.show();
        QVERIFY(one.isOneLine());
        QVERIFY(!one.isCopyButtonShown());
        one.setRowHover(true);
        QVERIFY(one.isCopyButtonShown());
        // In a one-line block the button, 30 high, is centred vertically.
        QCOMPARE(one.copyButton()->y(), (one.height() - 30) / 2);
        one.copyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("one line"));
        one.setRowHover(false);
        QVERIFY(one.isCopyButtonShown()); // the copied state lasts 1.5 seconds
        // Only the copied state kept the button visible, as the row is no longer hovered, so it
        // hides once that state ends.
        clock.advance(1500);
        QVERIFY(!one.isCopyButtonShown());
        ChatMarkdownCodeBlockView two;
        two.setBlock(r.segments[1].code()->block, {}, true, std::nullopt, {}, MarkdownColors::light());
        two.resize(300, two.heightForWidth(300));
        two.show();
        QVERIFY(!two.isOneLine());
        // With more than one line the button sits at the top of the block.
        QCOMPARE(two.copyButton()->y(), 0);
    }

    // Narrower than its longest line, a code block is as high as its padded
    // code, shows no scroll bar over the last line and scrolls sideways.
    void codeBlockAtNarrowWidth_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void codeBlockAtNarrowWidth()
    {
        QFETCH(bool, dark);
        const ChatMarkdownRendering r = ChatMarkdownCache::render(
            "```cpp\nint main() { return compute_the_answer_to_everything(42, \"a long argument\"); }\nreturn 0;\n```",
            test::chatTheme());
        const MarkdownColors colors = dark ? MarkdownColors::dark() : MarkdownColors::light();
        ChatMarkdownCodeBlockView view;
        view.setBlock(r.segments[0].code()->block, {}, true, std::nullopt, {}, colors);
        // The expected height comes from the unwrapped text plus the padding above and below.
        // Getting the same value for 160 and 2000 shows that the code does not wrap.
        const int padded = int(MarkdownTextLayout::naturalSize(r.segments[0].code()->block.highlighted).height())
            + 2 * ChatMarkdownCodeBlockView::kPadding;
        QCOMPARE(view.heightForWidth(160), padded);
        QCOMPARE(view.heightForWidth(2000), padded);
        view.resize(160, view.heightForWidth(160));
        view.show();
        QApplication::processEvents();
        QVERIFY(!view.scrollArea()->horizontalScrollBar()->isVisible());
        QVERIFY(!view.scrollArea()->verticalScrollBar()->isVisible());
        // The padding below the last line is the panel's fill, as above the
        // first: nothing covers it.
        const QImage image = view.grab().toImage();
        // A grabbed image is measured in device pixels, so this comparison assumes a device pixel
        // ratio of 1.
        QCOMPARE(image.size(), QSize(160, padded));
        QCOMPARE(image.pixel(80, padded - 4), image.pixel(80, 4));
        const QString dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(dir);
        QVERIFY(image.save(dir + QStringLiteral("/code-block-narrow-%1.png").arg(dark ? "dark" : "light")));
        // Sideways wheel and Shift with the wheel scroll the code.
        QScrollBar *bar = view.scrollArea()->horizontalScrollBar();
        // The code is wider than the view and can scroll, although its scroll bar is not shown.
        QVERIFY(bar->maximum() > 0);
        const QPointF at(40, 20);
        QWheelEvent sideways(
            at, view.mapToGlobal(at), {}, QPoint(-120, 0), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Wheel events are sent to the viewport, the part of a scroll area that receives them in
        // normal use.
        QApplication::sendEvent(view.scrollArea()->viewport(), &sideways);
        QVERIFY(bar->value() > 0);
        // Back to the start, so the next check cannot pass on the position left by the first
        // event.
        bar->setValue(0);
        // The wheel movement here is purely vertical, so only the Shift key can make it scroll
        // sideways.
        QWheelEvent shifted(
            at, view.mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.scrollArea()->viewport(), &shifted);
        QVERIFY(bar->value() > 0);
    }

    // The current find match in a code block reads as dark text on the
    // match colour, whatever the code's own colours, in both looks.
    void currentMatchInACodeBlock_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        // Two languages in two colour sets make four rows.
        for (const char *language : { "swift", "" }) {
            QTest::addRow("light %s", language) << false << QString::fromLatin1(language);
            QTest::addRow("dark %s", language) << true << QString::fromLatin1(language);
        }
    }
    void currentMatchInACodeBlock()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        const QString code = QStringLiteral("let greeting = \"Hello\" // say hi\nreturn greeting");
        const ChatMarkdownRendering r = ChatMarkdownCache::render(
            QStringLiteral("```") + language + u'\n' + code + QStringLiteral("\n```"), test::chatTheme());
        const MarkdownColors colors = dark ? MarkdownColors::dark() : MarkdownColors::light();
        const int at = int(code.indexOf(QStringLiteral("greeting")));
        ChatMarkdownCodeBlockView view;
        // The first "greeting" starts at 4, after "let ", and is 8 long. The second one, on the
        // next line, is left unmarked.
        view.setBlock(r.segments[0].code()->block, { FindTextMatch { at, 8, true } }, true, std::nullopt, {}, colors);
        view.resize(400, view.heightForWidth(400));
        view.show();
        QApplication::processEvents();
        const QImage image = view.grab().toImage();
        const QString dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath());
        QDir().mkpath(dir);
        QVERIFY(image.save(dir
            + QStringLiteral("/code-block-find-%1%2.png")
                  .arg(dark ? "dark" : "light", language.isEmpty() ? "" : "-swift")));
        const QColor match = colors.findCurrentMatch;
        // Compares the sum of the three channel differences with the limit: differences of 5, 4
        // and 3 add up to 12 and still count as near for the fill.
        const auto near = [](const QColor &a, const QColor &b, int within) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
                <= within;
        };
        // The match's box: its fill, and inside it glyph pixels that are dark.
        int fill = 0;
        int ink = 0;
        QRect box;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (near(image.pixelColor(x, y), match, 12)) {
                    ++fill;
                    // Joining one-pixel rectangles grows the box to the smallest one that holds
                    // every fill pixel. An empty rectangle joined with another gives the other, so
                    // the first pixel needs no special case.
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        // Also stops the test before the box is used if the match colour was hardly painted at
        // all.
        QVERIFY2(fill > 40, qPrintable(QString::number(fill)));
        // The outermost rows and columns are left out, because the edge of the highlight may be
        // blended with the panel. bottom() is the last row inside the box: for 10 to 20, rows 11
        // to 19 are read.
        for (int y = box.top() + 1; y < box.bottom(); ++y) {
            for (int x = box.left() + 1; x < box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // The limit is wider than the one used to find the fill, so pixels only faintly
                // tinted by a glyph's edge are not judged as text.
                if (near(c, match, 60))
                    continue;
                ++ink;
                // Any pixel that is not the fill is the text or its edge, darker than the fill.
                QVERIFY2(c.lightnessF() < match.lightnessF() - 0.05, qPrintable(c.name()));
            }
        }
        // Without enough text pixels the loop above would have checked nothing and passed.
        QVERIFY(ink > 10);
    }

    // Copying on select follows the app's preference.
    void copyOnSelectReadsThePreferences()
    {
        QTemporaryDir dir;
        const auto previous = AppPreferences::shared();
        // The preferences live in a file inside the temporary directory, so the test neither reads
        // nor changes the user's own.
        auto preferences
            = std::make_shared<AppPreferences>(std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json"))));
        AppPreferences::setShared(preferences);
        auto view = shownView(rendered(QStringLiteral("alpha beta gamma")));
        const auto drag = [&] {
            // Each drag starts without a selection, so the second run does not build on the first.
            view->clearSelection();
            QTest::mousePress(view.get(), Qt::LeftButton, {}, pointOf(*view, 0).toPoint() - QPoint(3, 0));
            QTest::mouseMove(view.get(), pointOf(*view, 8).toPoint());
            QTest::mouseRelease(view.get(), Qt::LeftButton, {}, pointOf(*view, 8).toPoint());
        };
        // A known text on the clipboard makes it visible that the first drag copied nothing, as
        // the new preferences have copy on select off.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        drag();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        // Switched on after the view was made, so the view has to look the preference up when the
        // selection is made and not keep an early value.
        preferences->setCopyOnSelect(true);
        drag();
        // Characters 0 to 7 are "alpha be". The drag ends on the centre of character 8, which may
        // or may not be included, so only the start is compared.
        QVERIFY(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("alpha be")));
        // The shared preferences outlive this test. Left in place, they would still point into the
        // temporary directory that is removed on return.
        AppPreferences::setShared(previous);
    }

    void emptyAndLinkedMarkdownText()
    {
        MarkdownText empty(QString {});
        // Empty markdown gives no segments and takes no height.
        QCOMPARE(empty.heightForWidth(300), 0);
        QVERIFY(empty.shownRendering().segments.isEmpty());

        MarkdownText text(QStringLiteral("open [the docs](https://a.org/docs)"));
        QList<QUrl> opened;
        MarkdownMouseConfig mouse;
        mouse.openUrl = [&](const QUrl &u, const QString &) { opened << u; };
        text.setMouseConfig(mouse);
        text.resize(400, text.heightForWidth(400));
        text.show();
        QApplication::processEvents();
        // A single paragraph is one segment, and its widget is the text view that receives the
        // click.
        auto *view = qobject_cast<MarkdownTextView *>(text.body()->segmentWidgets().first());
        QVERIFY(view);
        // The shown text is "open the docs", so index 7 is the "e" of "the", inside the link.
        QTest::mouseClick(view, Qt::LeftButton, {}, pointOf(*view, 7).toPoint());
        QCOMPARE(opened, QList<QUrl> { QUrl("https://a.org/docs") });
    }

    void wideTableScrolls()
    {
        const ChatMarkdownRendering r = ChatMarkdownCache::render(
            "| " + QString("averyveryverylongunbreakableword | ").repeated(4) + "\n|" + QString("---|").repeated(4),
            test::chatTheme());
        ChatMarkdownTableView view;
        view.setTable(r.segments[0].table()->table, {}, true, 13, ChatMarkdownLook::chat, MarkdownColors::light());
        const int narrowHeight = view.heightForWidth(200);
        QVERIFY(narrowHeight > 0);
        QCOMPARE(narrowHeight, view.heightForWidth(100)); // both lay out at the narrowest layout and scroll
        // The size hint is not squeezed to the widths tried above.
        QVERIFY(view.sizeHint().width() > 200);
        QCOMPARE(view.cellViews().size(), 4);
    }

    void tableCellsSelectAndLink()
    {
        const ChatMarkdownRendering r
            = ChatMarkdownCache::render("| a | b |\n|---|---|\n| [x](https://x.org) | plain |", test::chatTheme());
        QList<QUrl> opened;
        MarkdownMouseConfig mouse;
        mouse.openUrl = [&](const QUrl &u, const QString &) { opened << u; };
        ChatMarkdownTableView view;
        // The table's plain text counts "a", tab, "b", newline, "x" and tab before "plain", which
        // therefore starts at 6. The match covers its first three letters, and the last check
        // reads the background from the cell's own character 0.
        view.setTable(r.segments[0].table()->table, { FindTextMatch { 6, 3, true } }, true, 13, ChatMarkdownLook::chat,
            MarkdownColors::light(), mouse);
        view.resize(300, view.heightForWidth(300));
        view.show();
        QApplication::processEvents();
        // The two header cells come first, so the body row starts at index 2.
        MarkdownTextView *link = view.cellViews().at(2);
        QTest::mouseClick(link, Qt::LeftButton, {}, pointOf(*link, 0).toPoint());
        QCOMPARE(opened, QList<QUrl> { QUrl("https://x.org") });
        MarkdownTextView *plain = view.cellViews().at(3);
        plain->setSelectedRange(0, 5);
        QCOMPARE(plain->selectedCopyText(), QString("plain"));
        QCOMPARE(plain->appliedText()->attributesAt(0).background, MarkdownColors::light().findCurrentMatch);
    }

    void lineLimitedMarkdownText()
    {
        MarkdownText text(QStringLiteral("A long reply that certainly needs several lines when it is shown in a narrow "
                                         "column of only two hundred points.\n\n```\ncode\n```"));
        text.setLineLimit(1);
        text.resize(200, 100);
        text.show();
        QApplication::processEvents();
        // The source has a paragraph and a code block. One line uses up the limit within the
        // paragraph, so the code block is dropped from the shown rendering and the cut text ends
        // in an ellipsis.
        QCOMPARE(text.shownRendering().segments.size(), 1);
        QVERIFY(text.shownRendering().plainText.endsWith(QChar(0x2026)));
    }
};

HALVERY_TEST(MarkdownViewsTest);
#include "MarkdownViewsTest.moc"

// The board's delete glyphs and side cards: the glyph's hit area and what a
// click sends (or refuses) on a live board, a read-only store and a snapshot;
// the tl;dr strip's header tap per look; thread cards (the run-end fold, a
// follow-up held and sent); the btw row's keys; the extras strip's one open
// row; and renders of every card, light and dark.

#include "BoardListRead.h"
#include "platform/DesktopColorScheme.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/SessionState.h"
#include "support/RenderChecks.h"
#include "support/ScopedLook.h"
#include "support/TestMain.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/blocks/BoardBlockPaint.h"
#include "ui/board/blocks/BoardTodosElement.h"
#include "ui/board/cards/BoardCardViews.h"
#include "ui/board/cards/BoardExtrasStripView.h"
#include "ui/board/cards/DeleteGlyph.h"
#include "ui/board/cards/DeleteGlyphButton.h"
#include "ui/board/cards/ExtraResultRow.h"
#include "ui/board/cards/SeenReporter.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/cards/ThreadCard.h"
#include "ui/board/cards/ThreadFollowUpEditor.h"
#include "ui/board/cards/ThreadViewStates.h"
#include "ui/board/cards/TldrStrip.h"
#include "ui/board/list/BoardSpinner.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/board/list/BoardUnseenArrows.h"
#include "ui/board/pane/BtwInputSlot.h"
#include "ui/kit/SideChip.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace halvery;
using namespace halvery::test;

namespace {

// Puts a live store on a scripted source with one session, "s", and forgets everything sent while
// doing so, so a case can compare the whole list of sent messages with what its own clicks caused.
// Tests build an environment with env(), hand it to an element, press a control and read
// sentJson(). An environment holds plain pointers to the store and the session state, so it must
// not outlive the fixture that made it.
struct CardsFixture : StoreFixture
{
    explicit CardsFixture(SessionInfo info = sampleInfo(QStringLiteral("s")))
    {
        // Thread folds and follow-up drafts are looked up by session id through a static call, and
        // these tests share the id "s". Without this reset a draft or fold from an earlier case
        // would show up in the next.
        ThreadViewStates::clearAll();
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        drain();
        // Drops whatever connecting and listing the sessions sent; otherwise the exact comparisons
        // of sentJson() would include start-up messages.
        source.sent.clear();
    }
    SessionState &state() { return store->state(QStringLiteral("s")); }
    // Builds an environment for the live, writable case; a test that wants a snapshot sets
    // draw.isReadOnly on its copy, and one that wants a read-only store calls goOffline().
    BoardCellEnvironment env(bool dark = false)
    {
        BoardCellEnvironment e;
        e.store = store.get();
        e.state = &state();
        e.sessionID = QStringLiteral("s");
        e.draw.id = QStringLiteral("s");
        // Twenty filler lines, so the line numbers the samples use (3, 4, 6, 7) all fall inside
        // the board.
        e.draw.boardLines = QStringList(20, QStringLiteral("x"));
        e.typography.baseSize = 0;
        e.isDark = dark;
        return e;
    }
    // The messages sent, as their JSON.
    QStringList sentJson() const
    {
        // Keeps the order of sending, which the tests compare too.
        QStringList out;
        for (const AppToServer &m : source.sent)
            out.append(QString::fromUtf8(wire::encodeJson(m)));
        return out;
    }
    // Delivers a board carrying the given extras as if the server had sent it, then forgets the
    // messages that followed. Clearing comes after drain() so that answers to the board itself are
    // not counted as the test's own.
    void boardWithExtras(BoardExtras extras)
    {
        BoardView b;
        b.id = QStringLiteral("s");
        b.updatedAt = 1;
        b.text = QStringLiteral("# Plan");
        b.extras = std::move(extras);
        source.yield(ServerToApp { ServerToApp::Board { b } });
        drain();
        source.sent.clear();
    }
};

// Presses the control named `name` of a painted layout; false when it has none.
template <class Element> bool press(Element &element, const QString &name, QPointF offset = {})
{
    // Finds the control by its painted name but runs the action that hitTest gives for that spot,
    // so painting and hit testing have to agree for a press to succeed. The element must have been
    // laid out first.
    const auto rect = element.paintedLayout().targetRect(name);
    if (!rect)
        return false;
    const BoardElementHit hit = element.hitTest(rect->center() + offset);
    // A control can be painted and still take no click; that counts as not pressed, the same as a
    // missing one.
    if (!hit.action)
        return false;
    // The action may change what the element shows. Its painted layout is then out of date, so a
    // caller lays the element out again before it looks for a renamed control.
    hit.action();
    return true;
}

// Lays the element out at the given width and paints it at twice the pixel density with a margin
// of 16 units on each side. A card 520 wide gives an image 552 units, or 1104 pixels, across. The
// margin lets ink that strays outside the card be seen. Hover state set on the element beforehand
// has to survive this new layout, which the hover tests rely on.
QImage render(BoardElement &element, double width, bool dark)
{
    const double height = element.layOut(width);
    QImage image(QSize(int(width) + 32, int(height) + 32) * 2, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the painter works in layout units rather than in pixels.
    image.setDevicePixelRatio(2);
    image.fill(dark ? QColor(30, 30, 30) : Qt::white);
    QPainter painter(&image);
    painter.translate(16, 16);
    element.paint(painter);
    return image;
}

// Compares against the corner pixel, which lies in the margin and so has the background colour.
// Stepping by two pixels looks at one sample per layout unit in a doubled image.
bool cardsHaveContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

// Takes the folder from the environment variable when it is set, else from the temporary
// directory, and creates it, because QImage::save does not make missing folders.
QString outputFolder()
{
    const QString folder = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output")
        + QStringLiteral("/board");
    QDir().mkpath(folder);
    return folder;
}

// The title is fixed to the tl;dr's; tests for the tidy card set their own afterwards, as it
// becomes part of a control's name.
ExtraResult result(ExtraRunState state, const QString &text, bool open)
{
    ExtraResult r;
    r.state = state;
    r.title = QStringLiteral("tl;dr");
    r.text = text;
    r.isOpen = open;
    return r;
}

// An empty text leaves the answer's text at its default instead of assigning an empty string,
// which is how a running answer is made here.
ThreadAnswer answer(qint64 index, const QString &question, ExtraRunState state, bool open, const QString &text = {})
{
    ThreadAnswer a;
    a.index = index;
    a.question = question;
    a.state = state;
    a.isOpen = open;
    if (!text.isEmpty())
        a.text = text;
    return a;
}

// The action keys contain the thread id: for "T" they are "t-T-detail" and "t-T-summary". Tests
// that press an action expect exactly such a key in the message.
BoardThread makeThread(const QString &id, QList<ThreadAnswer> answers)
{
    BoardThread t;
    t.id = id;
    t.title = QStringLiteral("Thread ") + id;
    t.answers = std::move(answers);
    t.canFollowUp = true;
    t.actions = { "t-" + id + "-detail", "t-" + id + "-summary" };
    return t;
}

// Compared as text, so the keys stand in the order the encoder writes them, which is alphabetical
// at both levels.
const QString kDeleteTodo3 = QStringLiteral(R"({"id":"s","target":{"kind":"todo","line":3},"type":"board.delete"})");

} // namespace

// Qt Test runs each private slot as a case. Where a slot has a twin ending in _data, the twin runs
// first and the slot is then run once per row, reading the row's values with QFETCH.
class BoardCardsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void hitAreaAndCross()
    {
        // A side shorter than the minimum grows equally both ways: (44 - 20) / 2 = 12, so the area
        // starts at -12 and is 44 wide and high. The last argument limits the growth downwards,
        // and infinity means no limit.
        QCOMPARE(MinimumHitArea::rect(QRectF(0, 0, 20, 20), 44, qInf()), QRectF(-12, -12, 44, 44));
        // With a room of 4 below, the height is 12 + 20 + 4 = 36; the growth upwards and sideways
        // is unchanged.
        QCOMPARE(MinimumHitArea::rect(QRectF(0, 0, 20, 20), 44, 4), QRectF(-12, -12, 44, 36));
        // A negative room counts as none: 12 + 20 + 0 = 32. The area does not shrink below the
        // glyph itself.
        QCOMPARE(MinimumHitArea::rect(QRectF(0, 0, 20, 20), 44, -1), QRectF(-12, -12, 44, 32));
        // Both sides already exceed 44, so the rectangle comes back as it was.
        QCOMPARE(MinimumHitArea::rect(QRectF(0, 0, 50, 60), 44, qInf()), QRectF(0, 0, 50, 60));
        // The cross fits a centred square of the shorter side: in a box of 20 by 10 that is 10 by
        // 10, starting at x = (20 - 10) / 2 = 5. Its first stroke runs left to right and ends in
        // the lower right corner.
        const QPainterPath cross = DeleteCross::path(QRectF(0, 0, 20, 10));
        QCOMPARE(cross.boundingRect(), QRectF(5, 0, 10, 10));
        QCOMPARE(cross.elementAt(0).x, 5.0);
        QCOMPARE(cross.elementAt(1).x, 15.0);
        QCOMPARE(cross.elementAt(1).y, 10.0);
    }

    void glyphClickDeletes_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("live board") << "live" << QStringList { kDeleteTodo3 };
        QTest::newRow("read-only store") << "read-only" << QStringList {};
        QTest::newRow("snapshot shown") << "snapshot" << QStringList {};
    }
    // The same click is tried in three modes. The glyph keeps its hit area and its action in each;
    // the refusal happens when the action runs, and it leaves a log line as its trace.
    void glyphClickDeletes()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, sent);
        CardsFixture f;
        BoardCellEnvironment env = f.env();
        // A snapshot on a store that is still online: the flag on the drawing alone has to stop
        // the delete. The expected message is registered before the click, and Qt Test fails the
        // case if it does not arrive.
        if (mode == "snapshot") {
            env.draw.isReadOnly = true;
            QTest::ignoreMessage(QtInfoMsg, "delete ignored: the board shows a snapshot session s");
        } else if (mode == "read-only") {
            // Here the store is offline and the drawing is flagged too, yet the expected log line
            // gives the read-only session as the reason, not the snapshot.
            f.goOffline();
            env.draw.isReadOnly = true;
            // Matched by pattern because the text between the reason and the session id is not
            // pinned by this case.
            QTest::ignoreMessage(
                QtInfoMsg, QRegularExpression("^delete ignored: the session is read-only .*session s$"));
        }
        BoardTodosElement todos(
            BoardListTodos { { TodoItem { QStringLiteral("Write it"), TodoState::pending, 3 } } }, env);
        todos.layOut(400);
        const auto hitRect = todos.paintedLayout().targetRect(DeleteGlyph::targetName());
        QVERIFY(hitRect);
        const double s = env.bodySize();
        // The glyph's frame is at least 1.5 S wide; the hit area reaches 0.35 S beyond it.
        QVERIFY(hitRect->width() >= (1.5 + 0.7) * s - 0.01);
        // 0.3 S to the left of the drawn frame still takes the click.
        const QPointF outside(hitRect->left() + 0.05 * s, hitRect->center().y());
        const BoardElementHit hit = todos.hitTest(outside);
        // Checked in every mode, so a read-only glyph that lost its action would fail here rather
        // than pass by sending nothing.
        QVERIFY(hit.action);
        QCOMPARE(hit.help, QStringLiteral("Delete"));
        hit.action();
        QCOMPARE(f.sentJson(), sent);
        // Left of the grown area nothing is hit.
        QVERIFY(todos.hitTest(QPointF(hitRect->left() - 1, hitRect->center().y())).name != DeleteGlyph::targetName());
    }

    // Blocks, sections and plain list items delete through their markers.
    void blockMarkersDelete()
    {
        CardsFixture f;
        ListItem item { 4, QString(), QStringLiteral("1."), true, false, std::nullopt, QStringLiteral("Read the issue"),
            {}, false, false, std::nullopt };
        BoardBlock block;
        block.line = 2;
        block.segments = { SegmentView { SegmentMarkdown { 3, { ListRun { ListRunList { { item }, false } } } } },
            SegmentView { SegmentSection {
                6, QStringLiteral("Notes"), { ListRun { ListRunText { QStringLiteral("x"), 7, false } } } } } };
        // The 1 after the block's name is what the messages carry as "block":1; the block's own
        // line, 2, does not appear in them.
        BoardBlockElement element(BoardListBlock { QStringLiteral("block-1"), 1, false, block, {} }, f.env(), [] {});
        element.layOut(500);
        // The glyphs share one target name, so they are told apart by index: 0 is the block's
        // marker, 1 the list item's and 2 the section's.
        for (int i = 0; i < 3; ++i) {
            const auto rect = element.paintedLayout().targetRect(DeleteGlyph::targetName(), i);
            QVERIFY(rect);
            element.hitTest(rect->center()).action();
        }
        // An item is named by its line, while a section is named by its block and its place among
        // the segments: the list is segment 0, the section segment 1.
        QCOMPARE(f.sentJson(),
            (QStringList { R"({"id":"s","target":{"block":1,"kind":"block"},"type":"board.delete"})",
                R"({"id":"s","target":{"kind":"item","line":4},"type":"board.delete"})",
                R"({"id":"s","target":{"block":1,"kind":"section","segment":1},"type":"board.delete"})" }));
    }

    // A pick option's marker is its delete glyph: a click there deletes the item and picks nothing.
    void optionMarkersDeleteWithoutPicking()
    {
        CardsFixture f;
        // Differs from a plain list item by the filled option field, "1", which makes it something
        // that can be picked.
        ListItem option { 4, QString(), QStringLiteral("1."), true, false, QStringLiteral("1"),
            QStringLiteral("Ship it"), {}, false, false, std::nullopt };
        BoardBlock block;
        block.line = 2;
        block.segments = { SegmentView { SegmentMarkdown { 3, { ListRun { ListRunList { { option }, false } } } } } };
        BoardBlockElement element(BoardListBlock { QStringLiteral("block-1"), 1, false, block, {} }, f.env(), [] {});
        element.layOut(500);
        // The block's "#" first, then the option's marker.
        const auto marker = element.paintedLayout().targetRect(DeleteGlyph::targetName(), 1);
        QVERIFY(marker);
        // The marker lies on the option's row, so the name is checked as well: the glyph has to
        // win over the row's own pick.
        const BoardElementHit hit = element.hitTest(marker->center());
        QCOMPARE(hit.name, DeleteGlyph::targetName());
        hit.action();
        QCOMPARE(f.sentJson(), QStringList { R"({"id":"s","target":{"kind":"item","line":4},"type":"board.delete"})" });
        // An empty draft shows that the click did not also fall through to the option.
        QVERIFY(f.state().draftPicks().isEmpty());
        // Hovering the marker shows the badge in its place.
        const QImage before = render(element, 500, false);
        element.hover(marker->center());
        QVERIFY(render(element, 500, false) != before);
    }

    // Answers keep their blocks: a heading, a list, a code box and a link, none shown as Markdown marks.
    void answersShowTheirBlocks()
    {
        CardsFixture f;
        // Holds one of each block kind whose marks the reader must not see, and just one link, so
        // whichever link the search below finds is the right one.
        const QString markdown = QStringLiteral(
            "## Steps\n\n1. Read [the notes](https://example.com/notes)\n2. Write the view\n\n```\nmake check\n```\n\n"
            "- one\n- two");
        BoardThread thread = makeThread("T", { answer(0, "How?", ExtraRunState::done, true, markdown) });
        ThreadListElement card({ thread }, f.env(), [] {});
        const double height = card.layOut(500);
        // Joined into one text so that a mark is found wherever the card put it.
        const QString shown = card.shownTexts().join(QLatin1Char('\n'));
        QVERIFY2(!shown.contains(QStringLiteral("## ")) && !shown.contains(QStringLiteral("```"))
                && !shown.contains(QStringLiteral("- one")) && !shown.contains(QStringLiteral("[the notes]")),
            qPrintable(shown));
        // Absent marks alone would also be true of an empty card, so the content itself is looked
        // for as well.
        QVERIFY(shown.contains(QStringLiteral("Steps")) && shown.contains(QStringLiteral("make check")));
        // The same text inline would be a few lines; with its blocks it is much taller.
        BoardThread plain = makeThread("P", { answer(0, "How?", ExtraRunState::done, true, QStringLiteral("Steps")) });
        ThreadListElement short_({ plain }, f.env(), [] {});
        // Compares with the same card holding one word, which cancels out the height of header and
        // buttons. The margin of five body sizes scales with the font.
        QVERIFY(height > short_.layOut(500) + 5 * f.env().bodySize());
        // The link is a click target.
        std::optional<QUrl> link;
        for (double y = 0; y < height && !link; y += 2)
            for (double x = 0; x < 500 && !link; x += 3)
                link = card.hitTest(QPointF(x, y)).link;
        QCOMPARE(link, std::optional<QUrl>(QUrl(QStringLiteral("https://example.com/notes"))));
    }

    // A running card's spinner turns with the list's clock, one frame at a time, and
    // nothing is scheduled once no spinner is in view.
    void spinnersTurnOnlyWhileOneIsInView()
    {
        CardsFixture f;
        BoardCardViews::install();
        // Time moves when the test advances it, so frames come at known moments and nothing waits
        // on a real timer.
        VirtualClock clock;
        BoardTableList list(QStringLiteral("s"), nullptr, nullptr, clock);
        list.resize(520, 300);
        list.show();
        list.configure(f.env(), 10);
        list.apply({ BoardListEntry { BoardListTidy { result(ExtraRunState::running, QString(), false) } } },
            ChatListDiff { {}, {}, {}, true });
        // Applying entries alone is not enough for the grab below; the cells are laid out
        // explicitly instead of waiting for the event loop.
        list.layoutCells();
        // Grabbing paints the viewport, and it is this paint that schedules the first spinner
        // frame, so the check for a scheduled frame has to follow it.
        const QImage first = list.viewport()->grab().toImage();
        QVERIFY(list.isSpinnerFrameScheduled());
        // Each frame repaints, and the paint asks for the next one.
        clock.advance(BoardSpinner::kTurnMs / 4);
        const QImage turned = list.viewport()->grab().toImage();
        QVERIFY(turned != first);
        QVERIFY(list.isSpinnerFrameScheduled());
        // Finished: the next paint draws no spinner and schedules nothing.
        list.apply(
            { BoardListEntry { BoardListTidy { result(ExtraRunState::done, QStringLiteral("Tidied."), false) } } },
            ChatListDiff { {}, {}, {}, true });
        list.layoutCells();
        // Lets the frame that was scheduled while the card still ran come due. Otherwise that old
        // request would still be pending and the check below would see it.
        clock.advance(BoardSpinner::kFrameMs);
        (void)list.viewport()->grab();
        QVERIFY(!list.isSpinnerFrameScheduled());
        // With animations off the ring stands still and asks for no frames.
        BoardCellEnvironment still = f.env();
        still.animationsEnabled = false;
        list.configure(still, 10);
        list.apply({ BoardListEntry { BoardListTidy { result(ExtraRunState::running, QString(), false) } } },
            ChatListDiff { {}, {}, {}, true });
        list.layoutCells();
        (void)list.viewport()->grab();
        // The card is running here, unlike in the step before, so it is the setting alone that
        // keeps the frame from being scheduled.
        QVERIFY(!list.isSpinnerFrameScheduled());
    }

    void glyphHoverShowsTheBadge_data()
    {
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("live board") << false;
        QTest::newRow("snapshot") << true;
    }
    // Renders the row before, during and after a hover and compares whole images, so any leftover
    // of the badge counts as a difference.
    void glyphHoverShowsTheBadge()
    {
        QFETCH(bool, snapshot);
        CardsFixture f;
        BoardCellEnvironment env = f.env();
        env.draw.isReadOnly = snapshot;
        env.draw.changedLines = { 3 };
        BoardTodosElement todos(
            BoardListTodos { { TodoItem { QStringLiteral("Write it"), TodoState::pending, 3 } } }, env);
        const QImage before = render(todos, 300, false);
        // The rectangle is read after render(), which has laid the element out. It is dereferenced
        // for the snapshot too, where the glyph is still painted.
        const QRectF hitRect = *todos.paintedLayout().targetRect(DeleteGlyph::targetName());
        todos.hover(hitRect.center());
        const QImage hovered = render(todos, 300, false);
        // The badge replaces the glyph on a live board; on a snapshot nothing changes.
        QCOMPARE(hovered != before, !snapshot);
        // No point means the pointer has left; the row must return to exactly its first picture.
        todos.hover(std::nullopt);
        QCOMPARE(render(todos, 300, false), before);
        // Pictures are written for the live board alone, as the snapshot has no hovered look to
        // show.
        if (!snapshot) {
            QVERIFY(hovered.save(outputFolder() + QStringLiteral("/board-delete-glyph-hover.png")));
            QVERIFY(before.save(outputFolder() + QStringLiteral("/board-delete-glyph.png")));
        }
    }

    // "open" is the result's own state as the board gives it, and "expanded" is the session's
    // local fold. A tap on a closed strip has to ask the server; a tap on an open one just changes
    // the local fold.
    void tldrHeaderTap_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("expanded");
        QTest::addColumn<bool>("hasToggle");
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("expandedAfter");
        const int done = int(ExtraRunState::done);
        const QString press = R"({"id":"s","key":"explain-toggle","type":"board.press"})";
        QTest::newRow("running") << int(ExtraRunState::running) << "x" << true << true << false << QStringList {}
                                 << true;
        // Opening sends the toggle and also expands the strip locally, so expanded goes from false
        // to true.
        QTest::newRow("closed with text")
            << done << "Now\nNext\n- a" << false << false << true << QStringList { press } << true;
        // Starts expanded and stays so: the tap on a closed strip sets the local fold to open
        // rather than flipping it. An empty text does not take the toggle away.
        QTest::newRow("closed, empty") << done << "" << false << true << true << QStringList { press } << true;
        // Already open on the board, so the tap folds locally, true to false, and sends nothing.
        // The next row is the way back.
        QTest::newRow("open, more, expanded")
            << done << "Now\nNext\n- a" << true << true << true << QStringList {} << false;
        QTest::newRow("open, more, folded")
            << done << "Now\nNext\n- a" << true << false << true << QStringList {} << true;
        // With one line of text there is nothing to fold, so the header is no control at all and
        // the expansion keeps its value.
        QTest::newRow("open, first line only") << done << "Now" << true << true << false << QStringList {} << true;
    }
    void tldrHeaderTap()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(bool, open);
        QFETCH(bool, expanded);
        QFETCH(bool, hasToggle);
        QFETCH(QStringList, sent);
        QFETCH(bool, expandedAfter);
        CardsFixture f;
        // Set before the strip is built and laid out, since the fold is read from the session's
        // state.
        f.state().setIsTldrExpanded(expanded);
        TldrStripElement strip(result(ExtraRunState(state), text, open), f.env(), [] {});
        strip.layOut(500);
        // For rows without a toggle the press must report failure, which press() does when no
        // control of that name is painted.
        QCOMPARE(press(strip, QStringLiteral("tl;dr")), hasToggle);
        QCOMPARE(f.sentJson(), sent);
        QCOMPARE(f.state().isTldrExpanded(), expandedAfter);
    }

    void tldrClosedOnReadOnlyLogs()
    {
        CardsFixture f;
        f.goOffline();
        QTest::ignoreMessage(QtInfoMsg, "fold ignored: the session is read-only session s");
        // Calls the tap handler directly, without a painted strip. The result is closed because
        // that is the path that would send a message and so has to be refused.
        TldrStripElement::headerTap(*f.store, QStringLiteral("s"), result(ExtraRunState::done, "x", false));
        QVERIFY(f.source.sent.isEmpty());
    }

    void tldrButtonsAndFindKeys()
    {
        CardsFixture f;
        ExtraResult r = result(ExtraRunState::done, "**Now:** Writing\nDone\n- read\nNext\n- test", true);
        // The state stays "done" while the refresh runs, so the old answer remains on show beside
        // the spinner.
        r.isRefreshing = true;
        r.cost = QStringLiteral("$0.01");
        TldrStripElement strip(r, f.env(), [] {});
        strip.layOut(500);
        // Refreshing: the spinner stands in for Ask again; the answer stays.
        QVERIFY(!strip.paintedLayout().targetRect(QStringLiteral("Ask tl;dr again")));
        QVERIFY(strip.shownTexts().contains(QStringLiteral("Asking tl;dr again")));
        QCOMPARE(strip.findAnchors().keys().size(), 3); // done, now, next; the cost has none
        // The anchors are numbered from 0 under the "find-b:tldr:" prefix.
        QVERIFY(strip.findAnchors().contains(QStringLiteral("find-b:tldr:0")));
        // Dropping remains possible during a refresh, though asking again is not.
        QVERIFY(press(strip, QStringLiteral("Drop tl;dr")));
        QCOMPARE(f.sentJson(), QStringList { R"({"id":"s","key":"explain-drop","type":"board.press"})" });
    }

    // While the tl;dr refreshes its spinner is read as a busy indicator, not
    // as an entry to pick.
    void tldrRefreshingReadsAsBusy()
    {
        CardsFixture f;
        ExtraResult r = result(ExtraRunState::done, "Done", true);
        r.isRefreshing = true;
        TldrStripElement::install();
        // Goes through the list's kind registration rather than an element made by hand, so what
        // is read is what the list exposes. Each part is text of the form "role: name".
        Listed listed(BoardListEntry { BoardListTldr { r } }, f.env(), BoardElements::kindOf<BoardListTldr>);
        const QStringList parts = listed.parts();
        QVERIFY2(parts.contains(QStringLiteral("busy: Asking tl;dr again")), qPrintable(parts.join(u'|')));
        // The check above would still pass if the spinner were listed twice, once as busy and once
        // as an item; this rules that out.
        QVERIFY2(parts.filter(QStringLiteral("item: ")).isEmpty(), qPrintable(parts.join(u'|')));
        QVERIFY(listed.identifiers().contains(QStringLiteral("tldr.refreshing")));
    }

    // On a read-only store the card's buttons stay where they are read,
    // disabled; on a live one the same buttons are enabled.
    void readOnlyCardButtonsStayDisabled_data()
    {
        QTest::addColumn<bool>("running");
        QTest::newRow("done") << false;
        QTest::newRow("running") << true;
    }
    void readOnlyCardButtonsStayDisabled()
    {
        QFETCH(bool, running);
        const ExtraResult r = result(running ? ExtraRunState::running : ExtraRunState::done, "Done", true);
        TldrStripElement::install();
        QStringList live;
        {
            // The live fixture ends with this block, before the read-only one is made, since both
            // use the same session id. The parts are plain strings and outlive it.
            CardsFixture f;
            Listed listed(BoardListEntry { BoardListTldr { r } }, f.env(), BoardElements::kindOf<BoardListTldr>);
            live = listed.parts();
        }
        TldrStripElement::install();
        CardsFixture f;
        f.goOffline();
        QVERIFY(f.store->isReadOnly());
        Listed listed(BoardListEntry { BoardListTldr { r } }, f.env(), BoardElements::kindOf<BoardListTldr>);
        const QStringList readOnly = listed.parts();
        const QStringList buttons = live.filter(QRegularExpression(QStringLiteral("^button: ")));
        // Guards the comparison below: if the live card listed no such button, there would be
        // nothing to turn off and equal lists would prove little.
        QVERIFY2(
            buttons.contains(running ? QStringLiteral("button: Stop tl;dr") : QStringLiteral("button: Drop tl;dr")),
            qPrintable(live.join(u'|')));
        // The expectation is derived from the live card: "button: Drop tl;dr" becomes "button
        // (off): Drop tl;dr" and every other part stays. Comparing whole lists also holds the
        // buttons to their order.
        QStringList expected = live;
        for (QString &part : expected)
            part.replace(QRegularExpression(QStringLiteral("^button: ")), QStringLiteral("button (off): "));
        QCOMPARE(readOnly, expected);
    }

    void tidyCardPresses()
    {
        CardsFixture f;
        ExtraResult r = result(ExtraRunState::done, "Removed 1:\n- b", false);
        r.title = QStringLiteral("Tidy");
        r.isStale = true;
        ExtraResultElement card(ExtraKind::tidy(), r, f.env());
        card.layOut(500);
        // The fold control is named after the result's title, "Tidy", whereas the two below take
        // the name of the kind, "tidy board".
        QVERIFY(press(card, QStringLiteral("Show Tidy")));
        QVERIFY(press(card, QStringLiteral("Ask tidy board again")));
        QVERIFY(press(card, QStringLiteral("Drop tidy board")));
        // One press can send two messages: asking again is followed by the usage note, so three
        // presses give four entries.
        QCOMPARE(f.sentJson(),
            (QStringList { R"({"id":"s","key":"cleanup-toggle","type":"board.press"})",
                R"({"id":"s","key":"cleanup-again","type":"board.press"})",
                R"({"key":"board.tidy","type":"feature.used"})", // asking again counts as a tidy
                R"({"id":"s","key":"cleanup-drop","type":"board.press"})" }));
        // While it runs, the card offers Stop in place of Drop and shows its progress line
        // although the result holds text.
        ExtraResultElement running(ExtraKind::tidy(), result(ExtraRunState::running, "x", false), f.env());
        running.layOut(500);
        QVERIFY(running.shownTexts().contains(QStringLiteral("Tidying the board…")));
        QVERIFY(!running.paintedLayout().targetRect(QStringLiteral("Drop tidy board")));
        f.source.sent.clear();
        QVERIFY(press(running, QStringLiteral("Stop tidy board")));
        QCOMPARE(f.sentJson(), QStringList { R"({"id":"s","key":"cleanup-cancel","type":"board.press"})" });
        // Read-only: the buttons take no clicks.
        f.goOffline();
        // Built with a fresh environment after going offline. The same result had a Drop button
        // above, so its absence comes from the store alone.
        ExtraResultElement readOnly(ExtraKind::tidy(), r, f.env());
        readOnly.layOut(500);
        QVERIFY(!readOnly.paintedLayout().targetRect(QStringLiteral("Drop tidy board")));
    }

    // A fold made while an answer runs is kept locally, because nothing may be sent yet. The
    // finished answer would arrive open, so the first layout that sees it done sends the toggle
    // and clears the local fold.
    void threadRunEndPressesOnce()
    {
        CardsFixture f;
        BoardThread running = makeThread("T", { answer(0, "Why?", ExtraRunState::running, true) });
        {
            ThreadListElement card({ running }, f.env(), [] {});
            card.layOut(500);
            QVERIFY(card.shownTexts().contains(QStringLiteral("Answering…")));
            // Folding while it runs sends nothing.
            QVERIFY(press(card, QStringLiteral("Why?")));
            QVERIFY(f.source.sent.isEmpty());
            QVERIFY(ThreadViewStates::forSession("s").thread("T").isFoldedWhileRunning);
            // Scrolled away and back: the fold stays.
            ThreadListElement again({ running }, f.env(), [] {});
            again.layOut(500);
            QVERIFY(!again.shownTexts().contains(QStringLiteral("Answering…")));
        }
        // The answer's index is 3, yet the expected key says 0, because the first answer in a
        // thread goes by 0 whatever its index is.
        BoardThread finished = makeThread("T", { answer(3, "Why?", ExtraRunState::done, true, "Because.") });
        ThreadListElement done({ finished }, f.env(), [] {});
        done.layOut(500);
        // The changed width forces a second layout. A toggle sent twice would open the answer
        // again, so exactly one message is expected.
        done.layOut(501);
        QCOMPARE(f.sentJson(), QStringList { R"({"id":"s","key":"t-T-0-toggle","type":"board.press"})" });
        QVERIFY(!ThreadViewStates::forSession("s").thread("T").isFoldedWhileRunning);
        // Later answers use their own index; the first uses 0.
        f.source.sent.clear();
        // Indexes 5 and 3 tell the two rules apart: the first answer sends 0, not 5, and the
        // second sends its own 3.
        BoardThread two = makeThread("T",
            { answer(5, "Why?", ExtraRunState::done, true, "A"), answer(3, "And?", ExtraRunState::done, true, "B") });
        ThreadListElement both({ two }, f.env(), [] {});
        both.layOut(500);
        QVERIFY(press(both, QStringLiteral("Ask again")));
        QVERIFY(f.sentJson().constLast().contains("t-T-0-again"));
        // Both answers have a control of this name, so the second is taken by index; press() would
        // take the first.
        const auto later = both.paintedLayout().targetRect(QStringLiteral("Ask again"), 1);
        QVERIFY(later);
        both.hitTest(later->center()).action();
        QCOMPARE(f.sentJson().constLast(), QStringLiteral(R"({"id":"s","key":"t-T-3-again","type":"board.press"})"));
        // Thread actions carry no answer number, just the thread's id and the action:
        // "t-T-detail".
        QVERIFY(press(both, QStringLiteral("More detail")));
        QCOMPARE(f.sentJson().constLast(), QStringLiteral(R"({"id":"s","key":"t-T-detail","type":"board.press"})"));
    }

    // The draft lives in ThreadViewStates, and both ways of sending, the card's and the live
    // field's, read it from there. It is cleared when sent and left alone when there is nothing to
    // send.
    void followUpSendsTrimmedAndHeldKeepsText()
    {
        CardsFixture f;
        BoardThread t = makeThread("T", { answer(0, "Why?", ExtraRunState::done, true, "Because.") });
        ThreadViewStates::forSession("s").thread("T").followUp = QStringLiteral("  ");
        ThreadCard::sendFollowUp(*f.store, "s", t);
        QVERIFY(f.source.sent.isEmpty());
        QCOMPARE(ThreadViewStates::forSession("s").thread("T").followUp, QStringLiteral("  ")); // blank stays
        ThreadViewStates::forSession("s").thread("T").followUp = QStringLiteral("\n And then? \n");
        // Surrounding spaces and line breaks are cut off, so "\n And then? \n" goes out as "And
        // then?".
        ThreadCard::sendFollowUp(*f.store, "s", t);
        QCOMPARE(f.sentJson(),
            QStringList { R"({"id":"s","key":"t-T-follow-up","text":"And then?","type":"board.input"})" });
        QVERIFY(ThreadViewStates::forSession("s").thread("T").followUp.isEmpty());
        // The live field over the card writes the same state, and Return sends.
        f.boardWithExtras([&] {
            // The editor is given the thread's id rather than the thread, so the store's board has
            // to contain thread "T" before it opens.
            BoardExtras e;
            e.canBtw = true;
            e.threads = { t };
            return e;
        }());
        QWidget viewport;
        viewport.resize(600, 400);
        viewport.show();
        // Key handling depends on focus, so the window is made active before the field opens.
        QApplication::setActiveWindow(&viewport);
        int changes = 0;
        SideQuestionField *field
            = ThreadFollowUpEditor::open(&viewport, QRectF(10, 10, 400, 30), *f.store, "s", "T", [&] { ++changes; });
        QVERIFY(field);
        // The draft was emptied by the send above, so the field starts blank and its button off;
        // typing turns it on.
        QVERIFY(!field->askChip()->isEnabled());
        QTest::keyClicks(field->lineEdit(), QStringLiteral("more?"));
        QVERIFY(field->askChip()->isEnabled());
        // The draft is updated while typing, before anything is sent, so it would survive the
        // field being closed.
        QCOMPARE(ThreadViewStates::forSession("s").thread("T").followUp, QStringLiteral("more?"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(f.sentJson().constLast(),
            QStringLiteral(R"({"id":"s","key":"t-T-follow-up","text":"more?","type":"board.input"})"));
        QVERIFY(changes > 0);
    }

    void btwRowKeys()
    {
        // The cache times must be in the session info when the fixture is built, as that is when
        // the session is delivered to the store.
        SessionInfo info = sampleInfo(QStringLiteral("s"));
        info.cacheTouchedAt = 1000.0; // the prompt cache ran out long ago
        info.cacheTtlSeconds = 300;
        CardsFixture f(info);
        BoardExtras e;
        // The row needs both this permission from the board and the open flag in the session's
        // state before it shows.
        e.canBtw = true;
        f.boardWithExtras(e);
        f.state().setIsBtwInputOpen(true);
        BtwInputSlot slot(*f.store, QStringLiteral("s"));
        slot.resize(500, 60);
        slot.show();
        QApplication::setActiveWindow(&slot);
        QVERIFY(slot.isVisible());
        // Escape empties, closes, and is taken before any shortcut.
        QTest::keyClicks(slot.field(), QStringLiteral("draft"));
        // One Escape does both: it discards the draft and closes the row, even with text in the
        // field.
        QTest::keyClick(slot.field(), Qt::Key_Escape);
        QVERIFY(slot.field()->text().isEmpty());
        QVERIFY(!f.state().isBtwInputOpen());
        // A blank question just closes.
        f.state().setIsBtwInputOpen(true);
        QTest::keyClicks(slot.field(), QStringLiteral("   "));
        QVERIFY(!slot.question()->askChip()->isEnabled());
        QTest::keyClick(slot.field(), Qt::Key_Return);
        QVERIFY(!f.state().isBtwInputOpen());
        QVERIFY(f.source.sent.isEmpty());
        // Held for the cache confirmation: the text and the row stay.
        f.state().setIsBtwInputOpen(true);
        QTest::keyClicks(slot.field(), QStringLiteral(" why? "));
        QTest::keyClick(slot.field(), Qt::Key_Return);
        QVERIFY(f.source.sent.isEmpty());
        // The question is held rather than sent, because sending with a cache that has run out
        // asks for confirmation first. The text keeps its outer spaces, as nothing has been
        // trimmed or taken from the field yet.
        QVERIFY(f.state().pendingCacheSend());
        QCOMPARE(slot.field()->text(), QStringLiteral(" why? "));
        QVERIFY(f.state().isBtwInputOpen());
    }

    void extrasStripOneOpenRow()
    {
        // The rule is a plain function of the open row and the pressed one: with none open the
        // pressed row opens, another pressed row replaces the open one, and pressing the open row
        // closes it.
        QCOMPARE(
            BoardExtrasStripView::pressed(std::nullopt, BoardExtraSlot::tidy), std::optional(BoardExtraSlot::tidy));
        QCOMPARE(BoardExtrasStripView::pressed(BoardExtraSlot::tidy, BoardExtraSlot::threads),
            std::optional(BoardExtraSlot::threads));
        QCOMPARE(BoardExtrasStripView::pressed(BoardExtraSlot::tidy, BoardExtraSlot::tidy), std::nullopt);
        CardsFixture f;
        BoardExtras e;
        e.tidy = result(ExtraRunState::done, "Removed 2:\n- section \"A\"\n- section \"B\"", true);
        // The callback writes here, so it holds what the strip last reported as its open row, with
        // nothing for none.
        std::optional<BoardExtraSlot> open;
        BoardExtrasStripView strip(
            BoardListExtrasStrip { e, { makeThread("T", {}) } }, f.env(), [] {},
            [&](std::optional<BoardExtraSlot> slot) { open = slot; });
        strip.layOut(500);
        // The closed row sums the result up: two list entries that each begin with "section" are
        // shown as "Removed 2 sections".
        QVERIFY(strip.shownTexts().contains(QStringLiteral("Removed 2 sections")));
        QVERIFY(press(strip, QStringLiteral("Show Tidy board")));
        QCOMPARE(open, std::optional(BoardExtraSlot::tidy));
        // The press changed the open row, and with it the control's name from Show to Hide, so the
        // strip is laid out again before the new name is looked up.
        strip.layOut(500);
        QVERIFY(strip.paintedLayout().targetRect(QStringLiteral("Hide Tidy board")));
        // Opens the threads row, labelled "btw", while tidy is open; the check after the next
        // layout shows that tidy has closed by itself.
        QVERIFY(press(strip, QStringLiteral("Show btw")));
        QCOMPARE(open, std::optional(BoardExtraSlot::threads));
        strip.layOut(500);
        QVERIFY(strip.paintedLayout().targetRect(QStringLiteral("Show Tidy board")));
        QVERIFY(press(strip, QStringLiteral("Hide btw")));
        QCOMPARE(open, std::nullopt);
    }

    // The reporter remembers what it has reported for a board version, so repeated paints do not
    // report the same lines again. Its result says whether there was anything new to pass on.
    void seenReporterReportsNewLinesAndVersions()
    {
        CardsFixture f;
        BoardView b;
        b.id = QStringLiteral("s");
        b.updatedAt = 10;
        b.text = QStringLiteral("<status>Working</status>\n# Plan");
        f.source.yield(ServerToApp { ServerToApp::Board { b } });
        f.drain();
        BoardUnseenArrows arrows;
        SeenReporter reporter;
        BoardDrawContext draw;
        draw.id = QStringLiteral("s");
        draw.updatedAt = 10;
        QVERIFY(!reporter.report({}, draw, *f.store, arrows)); // no lines, nothing reported
        QVERIFY(reporter.report({ 0 }, draw, *f.store, arrows));
        QVERIFY(!reporter.report({ 0 }, draw, *f.store, arrows)); // shown again: nothing new
        draw.updatedAt = 11;
        QVERIFY(reporter.report({ 0 }, draw, *f.store, arrows)); // a new board version reports again
        QVERIFY(reporter.report({ 0, 40 }, draw, *f.store, arrows)); // a line beyond the text goes to the store
        // The message does not have to leave at once, so time is advanced and the queue drained
        // before looking for it.
        f.clock.advance(500);
        f.drain();
        QVERIFY(f.sentJson().join(u'|').contains(QStringLiteral("board.seen")));
    }

    // The status line's glyph deletes on a live board; on a snapshot its
    // click is ignored; on a read-only store (from the start or once the
    // server goes) it stays in the tree, disabled, and a click does nothing.
    void statusGlyphDeletes_data()
    {
        QTest::addColumn<bool>("snapshot");
        QTest::addColumn<int>("offline"); // 0 online, 1 before the glyph is made, 2 after
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("live") << false << 0
                              << QStringList { R"({"id":"s","target":{"kind":"progress"},"type":"board.delete"})" };
        QTest::newRow("snapshot") << true << 0 << QStringList {};
        QTest::newRow("read-only store") << false << 1 << QStringList {};
        QTest::newRow("store turns read-only") << false << 2 << QStringList {};
    }
    void statusGlyphDeletes()
    {
        QFETCH(bool, snapshot);
        QFETCH(int, offline);
        QFETCH(QStringList, sent);
        CardsFixture f;
        // Going offline before or after the glyph exists are separate cases: the first tests how
        // it is set up, the second that it follows the store's change.
        if (offline == 1)
            f.goOffline();
        DeleteGlyphButton glyph(*f.store, QStringLiteral("#"));
        glyph.setTarget(QStringLiteral("s"), BoardTarget { BoardTarget::Progress {} });
        // The snapshot flag does not disable the glyph. It stays enabled, without a badge, and its
        // click is refused with a log line.
        glyph.setReadOnly(snapshot);
        glyph.resize(glyph.sizeHint());
        glyph.show();
        if (offline == 2)
            f.goOffline();
        const bool readOnlyStore = offline != 0;
        // Read as "Delete", its hint the glyph; its hover help says "Delete".
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&glyph);
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Delete"));
        QCOMPARE(read->text(QAccessible::Description), QStringLiteral("#"));
        // The accessible state and the widget's own must agree, so that a screen reader also hears
        // the button as disabled.
        QCOMPARE(read->state().disabled, readOnlyStore);
        QCOMPARE(glyph.isEnabled(), !readOnlyStore);
        QCOMPARE(glyph.toolTip(), QStringLiteral("Delete"));
        // The hover is sent as an event, so the result does not depend on where the real pointer
        // is.
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QApplication::sendEvent(&glyph, &enter);
        QCOMPARE(glyph.showsBadge(), !snapshot && !readOnlyStore);
        // Expected for the snapshot alone. A disabled widget gets no mouse clicks from Qt, so on a
        // read-only store there is no refusal to log.
        if (snapshot)
            QTest::ignoreMessage(QtInfoMsg, "delete ignored: the board shows a snapshot session s");
        // Messages from before the click are not cleared here, so the comparison takes just those
        // added after this count.
        const qsizetype before = f.sentJson().size();
        QTest::mouseClick(&glyph, Qt::LeftButton);
        QCOMPARE(f.sentJson().mid(before), sent);
    }

    void cardRenders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void cardRenders()
    {
        QFETCH(bool, dark);
        MemoryAppearancePreferences appearance;
        // Keeps the spinners of the running cards still, so a picture does not depend on when it
        // was taken.
        appearance.setAnimationsEnabled(false);
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        const ScopedLook current(look);
        CardsFixture f;
        const BoardCellEnvironment env = f.env(dark);
        const QString suffix = dark ? QStringLiteral("dark") : QStringLiteral("light");
        // Renders, checks and stores one card. A failed check inside returns from this function
        // and not from the test, so the remaining cards are still rendered and saved.
        const auto save = [&](BoardElement &element, const QString &name, double width) {
            const QImage image = render(element, width, dark);
            QVERIFY2(image.height() > 40, qPrintable(name));
            QVERIFY2(cardsHaveContent(image), qPrintable(name));
            QVERIFY(image.save(outputFolder() + QStringLiteral("/board-card-%1-%2.png").arg(name, suffix)));
            // Nothing is drawn outside the box the card was laid out in.
            const QRectF box(16, 16, width, image.height() / image.devicePixelRatio() - 32);
            // The background must be the same colour that render() fills with, or the whole image
            // would count as ink. The box is the card without its margins, and up to 3 units
            // beyond it are tolerated on each side.
            const QRectF drawn = inkBox(image, dark ? QColor(30, 30, 30) : QColor(Qt::white));
            QVERIFY2(box.adjusted(-3, -3, 3, 3).contains(drawn),
                qPrintable(name
                    + QStringLiteral(" drawn in %1,%2 %3x%4")
                          .arg(drawn.x())
                          .arg(drawn.y())
                          .arg(drawn.width())
                          .arg(drawn.height())));
        };
        ExtraResult tldr = result(ExtraRunState::done,
            "**Now:** Writing the card views\n**Done:**\n- Read the design notes\n**Next:**\n- Tests\n- Renders", true);
        tldr.ageText = QStringLiteral("(03m ago)");
        tldr.cost = QStringLiteral("$0.002");
        tldr.note = ExtraResultNote { QStringLiteral("board changed since"), false };
        TldrStripElement open(tldr, env, [] {});
        save(open, QStringLiteral("tldr-open"), 520);
        // A copy, so the closed strip differs from the open one just by its fold and the stale
        // mark.
        ExtraResult closed = tldr;
        closed.isOpen = false;
        closed.isStale = true;
        TldrStripElement folded(closed, env, [] {});
        save(folded, QStringLiteral("tldr-closed"), 520);
        TldrStripElement running(result(ExtraRunState::running, "", false), env, [] {});
        save(running, QStringLiteral("tldr-running"), 520);
        // For a failed run the text holds the reason.
        ExtraResult failed = result(ExtraRunState::failed, "The fork could not start", true);
        TldrStripElement failing(failed, env, [] {});
        save(failing, QStringLiteral("tldr-failed"), 520);
        ExtraResult tidy = result(ExtraRunState::done, "Removed 2 finished sections and shortened the plan.", true);
        tidy.title = QStringLiteral("v Tidied");
        tidy.ageText = QStringLiteral("1m ago");
        tidy.cost = QStringLiteral("$0.01");
        ExtraResultElement tidyCard(ExtraKind::tidy(), tidy, env);
        save(tidyCard, QStringLiteral("tidy"), 520);
        // Asked about a marked passage without a question of its own, so the card has the passage
        // and not a question to show.
        BoardThread passage = makeThread("P", { answer(0, "", ExtraRunState::running, true) });
        passage.passage = QStringLiteral("Add the Appearance section with the toggle");
        // Puts a finished answer with several kinds of block next to a failed one without text, in
        // the same thread.
        BoardThread asked = makeThread("Q",
            { answer(0, "Does the toggle need a shortcut?", ExtraRunState::done, true,
                  "Not for now: **no** shortcuts on that page yet.\n\n"
                  "- the menu has one\n- the sheet has none\n\n```\nctrl+shift+a\n```"),
                answer(1, "And later?", ExtraRunState::failed, true) });
        asked.answers[0].cost = QStringLiteral("$0.004");
        // Written to the shared state before the list is made, because the card reads the unsent
        // draft from there.
        ThreadViewStates::forSession("s").thread("Q").followUp = QStringLiteral("What about the menu?");
        BoardThread summarized = makeThread("S", { answer(0, "q", ExtraRunState::done, true, "a") });
        summarized.summary = result(ExtraRunState::done, "It needs no shortcut yet.", true);
        summarized.summary->title = QStringLiteral("short version");
        summarized.actions = { "t-S-summary-add", "t-S-summary-sonnet" };
        ThreadListElement threads({ passage, asked, summarized }, env, [] {});
        save(threads, QStringLiteral("threads"), 560);
        BoardExtras extras;
        extras.tidy = tidy;
        // No callback is given. The press below therefore also shows that the strip opens its row
        // by itself and copes with having no one to tell.
        BoardExtrasStripView strip(BoardListExtrasStrip { extras, { asked, passage } }, env, [] {}, {});
        save(strip, QStringLiteral("extras-strip"), 520);
        QVERIFY(press(strip, QStringLiteral("Show Tidy board")));
        // Saving lays the strip out again, so the row opened by the press appears in this second
        // picture.
        save(strip, QStringLiteral("extras-strip-open"), 520);
        // The btw row with the side-question field.
        f.boardWithExtras([] {
            BoardExtras e;
            e.canBtw = true;
            return e;
        }());
        f.state().setIsBtwInputOpen(true);
        BtwInputSlot slot(*f.store, QStringLiteral("s"));
        // Uses the slot's own preferred height, so text that gets cut off points to the size hint
        // and not to a number chosen here.
        slot.resize(520, slot.sizeHint().height());
        slot.show();
        QTest::keyClicks(slot.field(), QStringLiteral("why blue?"));
        const QImage row = slot.grab().toImage();
        QVERIFY(row.height() >= 30);
        QVERIFY2(clippedTexts(slot).isEmpty(), qPrintable(clippedTexts(slot).join(QStringLiteral(" | "))));
        QVERIFY(cardsHaveContent(row));
        QVERIFY(row.save(outputFolder() + QStringLiteral("/board-card-btw-%1.png").arg(suffix)));
    }
};

HALVERY_TEST(BoardCardsTest);
#include "BoardCardsTest.moc"

// Pick rows that stand alone in a block and the pending card of a passage
// request under the text it was taken from: a click picks and asks for the
// composer's focus a turn later, the quick send sends, a snapshot board
// refuses; a link in an option's body opens; the card's phases, its close and
// "Try again", the live question field;
// an expand that the board answers clears the card; renders in each state.

#include "net/Clock.h"
#include "platform/DesktopColorScheme.h"
#include "store/FakeSessionsAPI.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/SessionState.h"
#include "support/RenderChecks.h"
#include "support/ScopedLook.h"
#include "support/TestMain.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/board/picks/PassagePendingCard.h"
#include "ui/board/picks/PassageQuestionHost.h"
#include "ui/board/picks/PickRowPaint.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

using namespace halvery;
using namespace halvery::test;

namespace {

using A = AppToServer;
using Kind = PassageRequest::Kind;
using Phase = PassageRequest::Phase;

// Builds blocks with one paragraph and two options, puts a passage request into a session's state
// and checks what a BoardBlockElement then lays out, draws and offers to clicks. Most slots need
// no window: PicksShown scans the element with hitTest and the slot runs the hit's action itself.
// Two slots put the block into a real BoardTableList, because mouse gestures and the live question
// field need widgets. Results are read back from the SessionState and from the messages the
// scripted source has recorded. An element is laid out again after a state change before its new
// content is looked up.
const QString kOption = QStringLiteral("Keep the **nightly** job");
const QString kParagraph = QStringLiteral("The suite takes twelve minutes on CI.");

// A store that is online with one session "s" and its board. The two messages are only queued by
// yield; drain lets the store take them in, so state() is filled before a slot starts.
struct PicksFixture : StoreFixture
{
    PicksFixture()
        : StoreFixture(config())
    {
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo(QStringLiteral("s")) } } });
        source.yield(ServerToApp { ServerToApp::Board { board() } });
        drain();
        // Drops what the start-up sent, so a slot that counts messages, such as the single
        // "prompt" of the quick send, sees its own alone.
        source.sent.clear();
    }
    static AppStore::Config config()
    {
        AppStore::Config c;
        c.api = std::make_shared<FakeSessionsAPI>();
        return c;
    }
    // The fixture's board has updatedAt 10; a slot that yields a later one raises it to 11 and
    // then 12. Extras are set in each case, so callers may write through the optional without a
    // check.
    static BoardView board(QList<BoardThread> threads = {})
    {
        BoardView b;
        b.id = QStringLiteral("s");
        b.updatedAt = 10;
        b.text = QStringLiteral("x\ny\nz");
        BoardExtras extras;
        extras.canBtw = true;
        extras.threads = std::move(threads);
        b.extras = extras;
        return b;
    }
    SessionState &state() { return store->state(QStringLiteral("s")); }
    // The environment holds plain pointers into the fixture's store, so the fixture has to outlive
    // every element built from it.
    BoardCellEnvironment env(bool dark = false)
    {
        BoardCellEnvironment e;
        e.store = store.get();
        e.state = &state();
        e.sessionID = QStringLiteral("s");
        e.draw.id = QStringLiteral("s");
        e.isDark = dark;
        return e;
    }
};

ListItem option(const QString &text, qint64 line, const QString &answer, bool isCheck = false)
{
    ListItem i;
    i.line = line;
    i.marker = QStringLiteral("%1.").arg(line);
    i.isOrdered = true;
    i.text = text;
    i.answer = answer;
    i.isCheck = isCheck;
    return i;
}

// A paragraph and two options; the rows the passage request names stand alone.
BoardBlock picksBlock(bool checks = false)
{
    BoardBlock b;
    b.line = 0;
    b.segments << SegmentView { SegmentMarkdown { 0,
        { ListRun { ListRunText { kParagraph, 0, false } },
            ListRun {
                ListRunList { { option(kOption, 2, QStringLiteral("A"), checks),
                                  option(QStringLiteral("Run `npm test` on save"), 3, QStringLiteral("B"), checks) },
                    true } } } } };
    return b;
}

// One element with its layout width. The change callback captures this, so an object must stay
// where it was built. The counter is declared before the element and is therefore set to 0 before
// any callback could run.
struct PicksShown
{
    int changes = 0;
    BoardBlockElement element;
    double width;
    PicksShown(const BoardBlock &block, const BoardCellEnvironment &env, double w = 520)
        : element(BoardListBlock { QStringLiteral("block-0"), 0, false, block, {} }, env, [this] { ++changes; })
        , width(w)
    {
        element.layOut(width);
    }
    // Passes through another width so that neither call repeats the width before it: from 520 it
    // goes to 521 and back to 520. It ends at the old width, so the same grid of points still
    // fits.
    void relayOut()
    {
        element.layOut(width + 1);
        element.layOut(width);
    }
    // Scans from the top down and from left to right, and returns the first point with that name.
    // The steps are 2 down and 3 across, and only the top 600 points are covered, so a smaller or
    // lower target counts as absent. The result lies one point further in than the hit: a first
    // hit at (30, 40) gives (31, 41).
    std::optional<QPointF> find(const QString &name) const
    {
        for (double y = 0; y < 600; y += 2)
            for (double x = 0; x < width; x += 3)
                if (element.hitTest(QPointF(x, y)).name == name)
                    return QPointF(x + 1, y + 1);
        return std::nullopt;
    }
    [[nodiscard]] bool shows(const QString &text) const { return element.shownTexts().contains(text); }
};

// The same string serves as the text and as its source. By default that is option A, so the card
// belongs to an option unless a slot passes kParagraph.
PassageRequest request(Kind kind, Phase phase, const QString &source = kOption)
{
    PassageRequest r;
    r.kind = kind;
    r.text = source;
    r.sourceText = source;
    r.phase = phase;
    r.generation = 1;
    return r;
}

// Compares every third pixel with the top left corner, so a picture in one flat colour gives
// false. The image must not be empty, since the corner is read first.
bool picksHaveContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

// Each test slot builds its own PicksFixture, so no session state passes from one to the next. The
// element kind registered by BoardBlockElement::install is shared by the whole process, though,
// and the two slots that install it also uninstall it.
class BoardPicksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void standAloneOptionPicksAndFocusesTheComposer()
    {
        PicksFixture f;
        // The request names option A, and that makes its row stand alone; otherwise the row would
        // be part of the flowed text.
        f.state().setPassageRequest(request(Kind::expand, Phase::starting));
        PicksShown shown(picksBlock(), f.env());
        const std::optional<QPointF> onA = shown.find(QStringLiteral("board.pick.A"));
        QVERIFY(onA);
        // Both requests are counters, so the slot compares them with their values before the
        // click.
        const qint64 caret = f.state().draftCaretRequest();
        const qint64 focus = f.state().editorFocusRequest();
        shown.element.hitTest(*onA).action();
        QCOMPARE(f.state().draftPicks(), (QList<Pick> { Pick { QStringLiteral("A"), QString() } }));
        QCOMPARE(f.state().draftCaretRequest(), caret + 1);
        // This has to be checked before events are processed: the click raises the caret counter
        // at once, but the focus counter only in the next turn of the event loop.
        QCOMPARE(f.state().editorFocusRequest(), focus);
        QCoreApplication::processEvents();
        QCOMPARE(f.state().editorFocusRequest(), focus + 1);
        // Picked, the row shows its quick send, which sends the pick now.
        shown.relayOut();
        QCOMPARE(shown.element.hitTest(*onA).help, QStringLiteral("Remove pick"));
        const std::optional<QPointF> send = shown.find(QStringLiteral("board.pick.send"));
        QVERIFY(send);
        QCOMPARE(shown.element.hitTest(*send).help, PickRowPaint::quickSendHelp());
        QVERIFY(PickRowPaint::quickSendHelp().startsWith(QStringLiteral("Pick and send (")));
        // The hit is taken while the row is picked, because only then is the quick send there to
        // be found. Its action is run further down, after the pick is gone.
        const BoardElementHit sendHit = shown.element.hitTest(*send);
        // Removing a pick moves no focus.
        shown.element.hitTest(*onA).action();
        QCoreApplication::processEvents();
        QCOMPARE(f.state().editorFocusRequest(), focus + 1);
        QVERIFY(f.state().draftPicks().isEmpty());
        // The quick send picks the answer again and sends the draft at once.
        sendHit.action();
        // The draft had no pick left, so the one prompt shows that the action put the answer back
        // and sent it in a single step.
        QCOMPARE(f.source.sentTypes().count(QStringLiteral("prompt")), 1);
    }

    // An option standing alone shows its own body lines under its text, inside its pick area.
    void standAloneOptionShowsItsBody()
    {
        PicksFixture f;
        f.state().setPassageRequest(request(Kind::expand, Phase::starting));
        const QString bodyText = QStringLiteral("It keeps the nightly numbers for a week.");
        BoardBlock block = picksBlock();
        // std::get throws when the variant holds something else, so this line also relies on run 1
        // of picksBlock being the list.
        auto &list = std::get<ListRun::List>(std::get<SegmentMarkdown>(block.segments[0].value).runs[1].value);
        list.items[0].inner << ListRun { ListRunText { bodyText, 3, false } };
        list.items[1].line = 4;
        PicksShown plain(picksBlock(), f.env());
        PicksShown withBody(block, f.env());
        QVERIFY(withBody.shows(bodyText));
        QVERIFY(!plain.shows(bodyText));
        // layOut returns the height. More than 15 points of growth means that the body got a line
        // of its own and was not squeezed into the option's.
        QVERIFY(withBody.element.layOut(withBody.width) > plain.element.layOut(plain.width) + 15);
        // A missing anchor gives -1, which fails the next check, as find never returns a y below
        // 1.
        const double bodyTop = withBody.element.findAnchors().value(QStringLiteral("find-b:l:3"), -1);
        QVERIFY(bodyTop > withBody.find(QStringLiteral("board.pick.A"))->y());
        QCOMPARE(withBody.element.hitTest(QPointF(120, bodyTop + 6)).name, QStringLiteral("board.pick.A"));
    }

    // A link in an option's body opens; elsewhere in the body a click picks.
    void linkInAnOptionsBodyOpens()
    {
        PicksFixture f;
        f.state().setPassageRequest(request(Kind::expand, Phase::starting));
        BoardBlock block = picksBlock();
        auto &list = std::get<ListRun::List>(std::get<SegmentMarkdown>(block.segments[0].value).runs[1].value);
        list.items[0].inner << ListRun { ListRunText {
            QStringLiteral("The numbers are in [the nightly log](https://example.com/nightly) for a week."), 3,
            false } };
        list.items[1].line = 4;
        PicksShown shown(block, f.env());
        const double bodyTop = shown.element.findAnchors().value(QStringLiteral("find-b:l:3"), -1);
        QVERIFY(bodyTop > 0);
        std::optional<BoardElementHit> link;
        // Walks along the body's first line, 6 points below its top, until a hit carries a link.
        // The name alone would not tell, since the option's area covers the body too.
        for (double x = 0; x < shown.width && !link; x += 2) {
            const BoardElementHit hit = shown.element.hitTest(QPointF(x, bodyTop + 6));
            if (hit.link)
                link = hit;
        }
        QVERIFY(link);
        QCOMPARE(link->link->toString(), QStringLiteral("https://example.com/nightly"));
        // The link's hit has no action, so a click on it opens the link without toggling the
        // option around it.
        QVERIFY(!link->action);
        QCOMPARE(shown.element.hitTest(QPointF(120, bodyTop + 6)).name, QStringLiteral("board.pick.A"));
    }

    // In the board list only a plain click toggles an option: one click without
    // modifiers, released within 2 points of its press.
    void plainClickRulesInTheList_data()
    {
        // The number selects a case in the slot's switch, so the rows and the cases have to change
        // together.
        QTest::addColumn<int>("gesture");
        QTest::addColumn<bool>("toggles");
        QTest::newRow("plain click") << 0 << true;
        QTest::newRow("released 2 points away") << 1 << true;
        QTest::newRow("released 5 points away") << 2 << false;
        QTest::newRow("with Ctrl") << 3 << false;
        QTest::newRow("with Shift") << 4 << false;
        // The first click toggles as a plain click of its own; the second never toggles back.
        QTest::newRow("double click") << 5 << true;
    }
    void plainClickRulesInTheList()
    {
        QFETCH(int, gesture);
        QFETCH(bool, toggles);
        PicksFixture f;
        // Registers the element that the list's cells use for a BoardListBlock. It is taken out
        // again at the end of the slot.
        BoardBlockElement::install();
        VirtualClock clock;
        BoardRegistry registry;
        BoardRowHeightCache cache;
        BoardListCoordinator coordinator(QStringLiteral("s"), registry);
        BoardTableList list(QStringLiteral("s"), &coordinator, nullptr, clock, &cache);
        list.resize(600, 400);
        list.show();
        list.configure(f.env(), 10);
        coordinator.attach(&list);
        coordinator.update(
            { BoardListEntry { BoardListBlock { QStringLiteral("block-0"), 0, false, picksBlock(), {} } } });
        // The cell is looked up only after the events have run, as the list was shown and filled
        // just before.
        QApplication::processEvents();
        BoardListCellContent *cell = list.cell(QStringLiteral("block-0"));
        QVERIFY(cell && cell->element());
        std::optional<QPointF> at;
        for (double y = 0; y < cell->height() && !at; y += 2)
            for (double x = 300; x < 560 && !at; x += 4)
                if (cell->hitTest(QPointF(x, y)).name == QStringLiteral("board.pick.A")
                    && cell->hitTest(QPointF(x + 5, y)).name == QStringLiteral("board.pick.A"))
                    at = QPointF(x, y);
        QVERIFY(at);
        // The hit point counts from the cell's corner, while mouse events count from the
        // viewport's. With the row at (0, 40), a hit at (300, 12) is pressed at (300, 52).
        const QPoint press = (list.rowRect(QStringLiteral("block-0")).topLeft() + *at).toPoint();
        QWidget *viewport = list.viewport();
        switch (gesture) {
        case 0:
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, press);
            break;
        case 1:
        case 2:
            QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, press);
            // Only x moves: 2 points still count as a click, 5 do not.
            QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, press + QPoint(gesture == 1 ? 2 : 5, 0));
            break;
        case 3:
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, press);
            break;
        case 4:
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, press);
            break;
        case 5: {
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, press);
            // The second press of a double click arrives as an event type of its own, followed by
            // a normal release. Both are sent by hand, after a complete first click.
            QMouseEvent second(QEvent::MouseButtonDblClick, press, viewport->mapToGlobal(press), Qt::LeftButton,
                Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &second);
            QMouseEvent release(QEvent::MouseButtonRelease, press, viewport->mapToGlobal(press), Qt::LeftButton,
                Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &release);
            break;
        }
        }
        // Beside the option's characters the toggle runs after the click's own handling.
        QCoreApplication::processEvents();
        // For the double click, one pick means exactly one toggle: a second one would have removed
        // it and left 0.
        QCOMPARE(f.state().draftPicks().size(), toggles ? 1 : 0);
        BoardElements::uninstall(BoardElements::kindOf<BoardListBlock>);
    }

    void snapshotBoardRefusesPicksAndSends()
    {
        PicksFixture f;
        f.state().setPassageRequest(request(Kind::expand, Phase::starting));
        // With A already picked, a board that can be edited would show the quick send too, so both
        // checks below mean something.
        f.state().setDraftPicks({ Pick { QStringLiteral("A"), QString() } });
        BoardCellEnvironment env = f.env();
        // The flag is set on the copy of the environment, before the element is built from it; the
        // session state stays as it was.
        env.draw.isReadOnly = true;
        PicksShown shown(picksBlock(), env);
        QVERIFY(!shown.find(QStringLiteral("board.pick.A")));
        QVERIFY(!shown.find(QStringLiteral("board.pick.send")));
    }

    void cardShowsEachPhase_data()
    {
        QTest::addColumn<PassageRequest>("pending");
        QTest::addColumn<QString>("shown");
        PassageRequest waking = request(Kind::ask, Phase::starting);
        // Three of the rows have the phase starting, and the card tells them apart by other
        // fields: an expand reads "Expanding…", while an ask reads "Waking the session…" only with
        // isWaking set.
        waking.isWaking = true;
        PassageRequest answering = request(Kind::ask, Phase::waiting);
        answering.question = QStringLiteral("why?");
        PassageRequest failed = request(Kind::superAsk, Phase::failed);
        failed.failureText = QStringLiteral("Super Ask did not start: the board could not find this passage.");
        QTest::newRow("expanding") << request(Kind::expand, Phase::starting) << "Expanding\u2026";
        QTest::newRow("waking") << waking << "Waking the session\u2026";
        QTest::newRow("answering") << answering << "Answering\u2026";
        QTest::newRow("spinner alone") << request(Kind::ask, Phase::starting) << "";
        QTest::newRow("typing") << request(Kind::ask, Phase::typing) << "Ask about this passage";
        QTest::newRow("failed") << failed << failed.failureText;
    }
    void cardShowsEachPhase()
    {
        QFETCH(PassageRequest, pending);
        QFETCH(QString, shown);
        PicksFixture f;
        f.state().setPassageRequest(pending);
        PicksShown block(picksBlock(), f.env());
        QVERIFY(block.shows(QStringLiteral("Keep the nightly job"))); // the card's title
        QVERIFY(block.shows(shown));
        QVERIFY(block.find(QStringLiteral("board.passage.close")));
        // Close is there in all phases, "Try again" only after a failure and the field only while
        // typing. Comparing with the phase checks presence and absence in one line.
        QCOMPARE(bool(block.find(QStringLiteral("board.passage.tryAgain"))), pending.phase == Phase::failed);
        QCOMPARE(bool(block.find(QStringLiteral("board.passage.field"))), pending.phase == Phase::typing);
    }

    void cardUnderTheParagraphItWasTakenFrom()
    {
        PicksFixture f;
        PicksShown without(picksBlock(), f.env());
        // Measured before the request is set. Both elements read the same session state, so a
        // later layout of this one could include the card as well.
        const double plain = without.element.layOut(520);
        f.state().setPassageRequest(request(Kind::expand, Phase::starting, kParagraph));
        PicksShown with(picksBlock(), f.env());
        QVERIFY(with.element.layOut(520) > plain + 30);
        QVERIFY(with.shows(QStringLiteral("Expanding\u2026")));
        // The paragraph's card sits under it, above the options.
        QVERIFY(with.find(QStringLiteral("board.passage.close"))->y() < with.find(QStringLiteral("board.pick.A"))->y());
    }

    void closeAndTryAgain()
    {
        PicksFixture f;
        // Started through the store and not set into the state, so that the store's own timeout
        // runs. No board answers, and moving the fixture's clock by the full timeout turns the
        // request to failed.
        f.store->startPassageRequest(QStringLiteral("s"), Kind::expand, kOption, kOption, std::nullopt);
        f.clock.advance(AppStore::kPassageTimeoutMs);
        QCOMPARE(f.state().passageRequest()->phase, Phase::failed);
        PicksShown shown(picksBlock(), f.env());
        QVERIFY(shown.shows(QStringLiteral("Expand did not start: the board did not answer.")));
        // Leaves only what "Try again" sends, so the whole list can be compared: one selection
        // with the option's text.
        f.source.sent.clear();
        shown.element.hitTest(*shown.find(QStringLiteral("board.passage.tryAgain"))).action();
        QCOMPARE(f.state().passageRequest()->phase, Phase::starting);
        QCOMPARE(f.source.sent, (QList<AppToServer> { A { A::BoardSelection { "s", kOption } } }));
        // The card was laid out as failed. It is laid out again for the starting phase before its
        // close button is looked up.
        shown.relayOut();
        shown.element.hitTest(*shown.find(QStringLiteral("board.passage.close"))).action();
        QVERIFY(!f.state().passageRequest());
        // Closing also tells the board to drop its selection, which is sent as a selection without
        // text.
        QCOMPARE(f.source.sent.last(), (A { A::BoardSelection { "s", std::nullopt } }));
    }

    void readOnlyCardOffersNoButtons()
    {
        PicksFixture f;
        PassageRequest failed = request(Kind::ask, Phase::failed);
        failed.failureText = QStringLiteral("Ask did not start: x.");
        f.state().setPassageRequest(failed);
        // Being offline is what takes the buttons away here: the environment is not marked
        // read-only, and a failed card would otherwise offer both.
        f.goOffline();
        PicksShown shown(picksBlock(), f.env());
        QVERIFY(!shown.find(QStringLiteral("board.passage.close")));
        QVERIFY(!shown.find(QStringLiteral("board.passage.tryAgain")));
    }

    // In the board list a live question field lies over the card's drawn field
    // and takes the keyboard as it appears; it follows the list's scrolling,
    // keeps its text while scrolled out of view, sends on Return (not blank)
    // and closes the card on Escape.
    void questionFieldSendsOrCloses()
    {
        PicksFixture f;
        BoardBlockElement::install();
        // The guard also runs when a failed check leaves the slot early. It is declared before the
        // list, so the list is destroyed first and the element kind is uninstalled after it.
        const auto uninstall = qScopeGuard([] { BoardElements::uninstall(BoardElements::kindOf<BoardListBlock>); });
        VirtualClock clock;
        BoardRegistry registry;
        BoardRowHeightCache cache;
        BoardListCoordinator coordinator(QStringLiteral("s"), registry);
        QWidget window;
        BoardTableList list(QStringLiteral("s"), &coordinator, &window, clock, &cache);
        list.resize(600, 260);
        window.resize(600, 260);
        window.show();
        // A widget has keyboard focus only in the active window, and the focus checks below depend
        // on that.
        QApplication::setActiveWindow(&window);
        list.configure(f.env(), 10);
        coordinator.attach(&list);
        QList<BoardListEntry> entries;
        entries.append(BoardListEntry { BoardListBlock { QStringLiteral("block-0"), 0, false, picksBlock(), {} } });
        for (int i = 1; i < 8; ++i) {
            BoardBlock filler;
            filler.line = 10 * i;
            filler.segments << SegmentView { SegmentMarkdown { 10 * i,
                { ListRun { ListRunText { QStringLiteral("Filler %1: the list keeps its rows while the session writes "
                                                         "more of the board below the cards.")
                                              .arg(i),
                    10 * i, false } } } } };
            entries.append(
                BoardListEntry { BoardListBlock { QStringLiteral("block-%1").arg(i), i, true, filler, {} } });
        }
        coordinator.update(entries);
        QApplication::processEvents();
        QVERIFY(!list.passageQuestion()->field());

        f.store->startPassageRequest(QStringLiteral("s"), Kind::ask, kParagraph, kParagraph, std::nullopt);
        // Unlike an expand, an ask first waits for its question, so it begins in typing and not in
        // starting.
        QCOMPARE(f.state().passageRequest()->phase, Phase::typing);
        // The field appears in a later turn of the event loop, so this waits for it; the focus is
        // waited for in the same way.
        QTRY_VERIFY(list.passageQuestion()->field());
        SideQuestionField *field = list.passageQuestion()->field();
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        // Over the drawn field of the first block's card.
        const QList<BoardNamedFrame> named = list.namedFramesInView();
        const auto drawn = std::find_if(named.cbegin(), named.cend(),
            [](const BoardNamedFrame &n) { return n.name == QStringLiteral("boardPassageField"); });
        QVERIFY(drawn != named.cend());
        // The drawn frame has fractions and a widget does not. toAlignedRect rounds outwards: a
        // left edge of 16.5 with a width of 100 becomes 16 with a width of 101.
        QCOMPARE(field->geometry(), drawn->frame.toAlignedRect());
        QVERIFY(list.rowRect(QStringLiteral("block-0")).contains(drawn->frame));
        {
            const QImage image = window.grab().toImage();
            // The grabbed image is in device pixels. At a ratio of 2 it is 1200x520, which divided
            // by the ratio gives the window's 600x260.
            QCOMPARE(image.size() / image.devicePixelRatio(), QSize(600, 260));
            const QString folder
                = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output") + "/board";
            QVERIFY(QDir().mkpath(folder));
            QVERIFY(image.save(folder + QStringLiteral("/board-passage-question-live.png")));
        }
        // It moves with the list, and stays with its text while out of view.
        QTest::keyClicks(field->lineEdit(), QStringLiteral("   "));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        // Return on three spaces sends nothing: the request is still waiting for its question.
        QCOMPARE(f.state().passageRequest()->phase, Phase::typing);
        field->lineEdit()->clear();
        // The blanks at both ends are there on purpose. Scrolling must keep them in the field,
        // while the question sent later has them trimmed.
        QTest::keyClicks(field->lineEdit(), QStringLiteral(" why twelve? "));
        const int top = field->y();
        list.scroll(BoardListScrollTarget::offset(10));
        QApplication::processEvents();
        // The list was at its top, so an offset of 10 moves the field up by exactly 10 points.
        QCOMPARE(list.passageQuestion()->field()->y(), top - 10);
        list.scroll(BoardListScrollTarget::bottom());
        for (int turn = 0; turn < 6; ++turn)
            QApplication::processEvents();
        // Out of view, the field may be either gone or hidden; the slot accepts both.
        QVERIFY(!list.passageQuestion()->field() || !list.passageQuestion()->field()->isVisible());
        list.scroll(BoardListScrollTarget::top());
        for (int turn = 0; turn < 6; ++turn)
            QApplication::processEvents();
        // Fetched again, since the earlier pointer need not be the field that is shown after
        // scrolling back.
        field = list.passageQuestion()->field();
        QVERIFY(field && field->isVisible());
        QCOMPARE(field->text(), QStringLiteral(" why twelve? "));
        // The focus has to come back by itself, without a click, or the Return that follows would
        // not reach the field through normal typing.
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        QCOMPARE(f.state().passageRequest()->question, std::optional<QString>(QStringLiteral("why twelve?")));
        QCOMPARE(f.state().passageRequest()->phase, Phase::starting);
        QTRY_VERIFY(!list.passageQuestion()->field());

        // Escape closes the card and drops the board's selection.
        f.store->startPassageRequest(QStringLiteral("s"), Kind::ask, kParagraph, kParagraph, std::nullopt);
        QTRY_VERIFY(list.passageQuestion()->field());
        field = list.passageQuestion()->field();
        // The earlier request ended with text in its field; a new request must start with an empty
        // one.
        QCOMPARE(field->text(), QString());
        QTRY_VERIFY(field->lineEdit()->hasFocus());
        // Escape must send a single message, so everything from the ask before it is cleared
        // first.
        f.source.sent.clear();
        QTest::keyClick(field->lineEdit(), Qt::Key_Escape);
        QVERIFY(!f.state().passageRequest());
        QCOMPARE(f.source.sent, (QList<AppToServer> { A { A::BoardSelection { "s", std::nullopt } } }));
        QTRY_VERIFY(!list.passageQuestion()->field());
    }

    // Expand from the passage menu: one "explain-selection" press once the board
    // located the passage; the answer thread ends the request and the card goes.
    void expandRunsToTheAnswerThread()
    {
        PicksFixture f;
        f.store->startPassageRequest(QStringLiteral("s"), Kind::expand, kParagraph, kParagraph, std::nullopt);
        PicksShown shown(picksBlock(), f.env());
        QVERIFY(shown.shows(QStringLiteral("Expanding\u2026")));
        // The second board is newer than the fixture's, 11 against 10, and reports the passage as
        // selected. Only this answer sets off the press.
        BoardView placed = PicksFixture::board();
        placed.updatedAt = 11;
        placed.extras->selection = BoardSelection { kParagraph, true };
        f.source.yield(ServerToApp { ServerToApp::Board { placed } });
        f.drain();
        QCOMPARE(
            f.source.sentOf<A::BoardPress>(), (QList<A::BoardPress> { A::BoardPress { "s", "explain-selection" } }));
        BoardThread thread;
        thread.id = QStringLiteral("t1");
        // The thread names the same passage as the request, and that is how the answer is matched
        // to it.
        thread.passage = kParagraph;
        BoardView answered = PicksFixture::board({ thread });
        answered.updatedAt = 12;
        f.source.yield(ServerToApp { ServerToApp::Board { answered } });
        f.drain();
        QVERIFY(!f.state().passageRequest());
        QCOMPARE(f.source.sent.last(), (A { A::BoardSelection { "s", std::nullopt } }));
        // Still one press after the second board, so taking in the answer has not asked for the
        // explanation again.
        QCOMPARE(f.source.sentOf<A::BoardPress>().size(), 1);
        // The element reported the changes through its callback but is not laid out by it;
        // relayOut does that, and only then is the card gone.
        QVERIFY(shown.changes > 0);
        shown.relayOut();
        QVERIFY(!shown.shows(QStringLiteral("Expanding\u2026")));
        QVERIFY(!shown.find(QStringLiteral("board.passage.close")));
    }

    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("phase");
        QTest::addColumn<bool>("checks");
        QTest::newRow("light typing") << false << int(Phase::typing) << false;
        QTest::newRow("dark typing") << true << int(Phase::typing) << true;
        QTest::newRow("light failed") << false << int(Phase::failed) << true;
        QTest::newRow("dark failed") << true << int(Phase::failed) << false;
        QTest::newRow("light waiting") << false << int(Phase::waiting) << false;
        QTest::newRow("dark waiting") << true << int(Phase::waiting) << true;
    }
    void renders()
    {
        QFETCH(bool, dark);
        QFETCH(int, phase);
        QFETCH(bool, checks);
        MemoryAppearancePreferences appearance;
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        // Puts the look in force for this slot. It is declared after the look it refers to and so
        // ends before it.
        const ScopedLook current(look);
        PicksFixture f;
        PassageRequest pending = request(Kind::ask, Phase(phase));
        // Both texts are set for every phase, and the card shows the one its phase calls for.
        pending.question = QStringLiteral("why?");
        pending.failureText = QStringLiteral("Ask did not start: the board could not find this passage.");
        f.state().setPassageRequest(pending);
        f.state().setDraftPicks({ Pick { QStringLiteral("A"), QString() } });
        const int width = 560;
        // 16 points of margin on each side leave 528 of the 560 for the element.
        PicksShown shown(picksBlock(checks), f.env(dark), width - 32);
        const double height = shown.element.layOut(width - 32);
        QVERIFY(height > 100);
        // Two pixels per point: a height of 200 gives 560x232 points, so 1120x464 pixels. With the
        // ratio set, the painter goes on working in points.
        QImage image(QSize(width, int(height) + 32) * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        // inkBox below gets the same colour as its background; if the two differed, the whole
        // image would count as drawn.
        image.fill(dark ? QColor(30, 30, 30) : Qt::white);
        {
            QPainter painter(&image);
            painter.translate(16, 16);
            shown.element.paint(painter);
        }
        QVERIFY(picksHaveContent(image));
        const QString folder = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output")
            + QStringLiteral("/board");
        QVERIFY(QDir().mkpath(folder));
        // Indexed by the number of the phase, so the order has to follow the values of the Phase
        // enum.
        const char *names[] = { "failed", "starting", "typing", "waiting" };
        QVERIFY(image.save(folder
            + QStringLiteral("/board-picks-%1-%2.png").arg(QLatin1String(names[phase]), dark ? "dark" : "light")));
        // Nothing is drawn outside the element's box.
        const QRectF drawn = inkBox(image, dark ? QColor(30, 30, 30) : QColor(Qt::white));
        // The element's box starts at (16, 16) in the image, and 3 points of slack are allowed
        // around it, so ink may reach from x 13 to x 547.
        QVERIFY2(QRectF(16, 16, width - 32, height).adjusted(-3, -3, 3, 3).contains(drawn),
            qPrintable(QStringLiteral("drawn in %1,%2 %3x%4")
                           .arg(drawn.x())
                           .arg(drawn.y())
                           .arg(drawn.width())
                           .arg(drawn.height())));
        // The option the pending question stands on is drawn on its own, the other in the
        // flowed text; they line up: the same marker in the same place, the texts in one column.
        const double lineHeight = f.env(dark).bodySize() * 1.2;
        QList<QList<InkRun>> options;
        for (const BoardAccessiblePart &part : shown.element.accessibleParts()) {
            if (part.identifier.startsWith(QStringLiteral("board.pick.")))
                options << firstLineRuns(image, part.frame.translated(16, 16), lineHeight);
        }
        QCOMPARE(options.size(), 2);
        for (const QList<InkRun> &runs : std::as_const(options)) {
            // Run 0 is the marker and run 1 the start of the text. Checking the counts first keeps
            // the indexing below in range.
            QVERIFY(runs.size() >= 2 && options.first().size() >= 2);
            QVERIFY2(std::abs(runs[0].left - options.first()[0].left) <= 2, "markers apart");
            QVERIFY2(std::abs(runs[1].left - options.first()[1].left) <= 2, "texts apart");
        }
    }
};

HALVERY_TEST(BoardPicksTest);
#include "BoardPicksTest.moc"

/*
 * Drives the board list from two levels: a bare list on its own coordinator, and a whole pane on a
 * store with one session. Entries go to the coordinator, which hands them to the attached list;
 * the tests then read back row rectangles, offsets, cached heights, cells and signals. Timed
 * behaviour runs on a virtual clock, so a test moves time itself, while layout and window work
 * needs the event loop to run before it is checked. The board builders number their lines and
 * blocks with care, because focus order, anchors and unseen changes all refer to those numbers.
 * The later tests show real windows, send keys, save pictures and listen to accessibility events.
 */
#include "ui/board/list/BoardTableList.h"
#include "BoardFlowSamples.h"
#include "BoardListSamples.h"
#include "platform/DesktopColorScheme.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/PaneModeMemory.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "support/ScopedLook.h"
#include "support/ScreenReaderOn.h"
#include "support/TestChild.h"
#include "support/TestMain.h"
#include "ui/board/blocks/BoardBlockViews.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/list/BoardListPane.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/keys/AppKeyFilters.h"
#include "ui/keys/VimKeyMonitor.h"
#include "ui/kit/SmallViews.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtGui/QAccessible>
#include <QtGui/QImage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

// Each call gives an equal value as long as the store is the same; the equality test relies on
// this when it compares a changed copy with a fresh one. The session ID matches the one the list
// fixtures use. Without a store the environment carries a null pointer.
BoardCellEnvironment environment(AppStore *store = nullptr)
{
    BoardCellEnvironment env;
    env.store = store;
    env.sessionID = QStringLiteral("s");
    env.typography.baseSize = 0;
    return env;
}

// The text depends on the index alone, so a longer result starts with the same entries as a
// shorter one: going from 40 to 41 is a plain append, and cutting 30 to 20 a plain removal at the
// end. Rows are then looked up as "block-0", "block-1" and so on.
QList<BoardListEntry> manyBlocks(int count)
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(
            QStringLiteral("Block %1: a line of board text that is long enough to wrap once or twice in a narrow "
                           "list, with more words after it.")
                .arg(i));
    return blocks(texts);
}

// A list on its own coordinator, shown at a size.
struct ListFixture
{
    // The order of the members matters. The coordinator takes the registry, and the list takes the
    // coordinator, the clock and the cache, so the list is built last and destroyed first, while
    // everything it points to is still alive.
    VirtualClock clock;
    BoardRegistry registry;
    BoardRowHeightCache cache;
    BoardListCoordinator coordinator { QStringLiteral("s"), registry };
    BoardTableList list { QStringLiteral("s"), &coordinator, nullptr, clock, &cache };

    // Passing std::nullopt skips configure, which leaves the list without an environment.
    // Otherwise the list gets the environment and a top inset of 10, the number that the row
    // positions in the tests build on.
    explicit ListFixture(QSize size = QSize(600, 400), std::optional<BoardCellEnvironment> env = environment())
    {
        list.resize(size);
        list.show();
        if (env)
            list.configure(*env, 10);
        // Attached last, so that the first update reaches a list that already has its size and, if
        // given, its environment.
        coordinator.attach(&list);
    }
    // Sends the event straight to the viewport, and the list has handled it when this returns. The
    // same dy serves as pixel and angle delta; a negative one scrolls towards the end. The event
    // has no scroll phase, so nothing in it says when the scroll is over and the list has to find
    // that out by time.
    void wheel(int dy)
    {
        QWheelEvent event(QPointF(100, 100), QPointF(100, 100), QPoint(0, dy), QPoint(0, dy), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list.viewport(), &event);
    }
};

// The base class is built before these members and outlives them, so the store and its source are
// ready in the constructor body. The memory and the clock come before the shell, which keeps
// pointers to both.
struct PaneFixture : StoreFixture
{
    VirtualClock paneClock;
    PaneModeMemory memory;
    ShellState shell { &memory, ShellState::kTitleSearchDebounceMs, &paneClock };
    BoardRegistry registry;

    PaneFixture()
    {
        // The store has to be started and online before the source yields the session list, and
        // drain lets the store take it in. After that the session "s" is known, and a test can set
        // its board and open panes on it.
        store->start();
        goOnline();
        source.yield(ServerToApp { ServerToApp::Sessions { { sampleInfo(QStringLiteral("s")) } } });
        drain();
    }
};

// A fixture board: tl;dr, todos, a changed block, more blocks, changed files.
BoardView fixtureBoard(int blockCount = 6, int edit = 0)
{
    QStringList lines { QStringLiteral("Status: building"), QStringLiteral("- [x] Read the issue"),
        QStringLiteral("- [ ] Write the list") };
    BoardView b;
    b.progress = QStringLiteral("building");
    b.todos = { TodoItem { QStringLiteral("Read the issue"), TodoState::done, 1 },
        TodoItem { QStringLiteral("Write the list"), TodoState::progress, 2 } };
    for (int i = 0; i < blockCount; ++i) {
        const qint64 line = lines.size();
        // An edit above zero lengthens block 1 only, and on the same line. No line number changes,
        // so two boards that differ only in the edit have the same blocks at the same places, and
        // just one of them reads differently.
        const QString text = QStringLiteral("Step %1: the board list keeps its rows and its place while the session "
                                            "writes; see /work/src/step%1.cpp for the details.")
                                 .arg(i)
            + (i == 1 && edit > 0 ? QStringLiteral(" Edited %1.").arg(edit) : QString());
        lines << text << QString();
        b.blocks.append(paragraphBlock(text, line));
    }
    b.text = lines.join(QLatin1Char('\n'));
    b.changedLines = { 5, qint64(lines.size() - 2) };
    BoardExtras extras;
    ExtraResult tldr;
    tldr.title = QStringLiteral("tl;dr");
    tldr.text = QStringLiteral("The session is building the board list: rows, heights and arrows.");
    tldr.state = ExtraRunState::done;
    extras.tldr = tldr;
    b.extras = extras;
    // The file name at the end of this path is what the render test looks for in the "files" row.
    b.changedFiles = { ChangedFileView { QStringLiteral("/work/src/ui/board/list/BoardTableList.cpp"), 12, 3,
        { { QStringLiteral(" context"), QStringLiteral("-old line"), QStringLiteral("+new line") } } } };
    return b;
}

// Blocks of one paragraph with, after the sixth, a block of thirty list items
// that is taller than the list: every block and item is a keyboard stop.
BoardView walkBoard()
{
    QStringList lines;
    BoardView b;
    for (int i = 0; i < 12; ++i) {
        const qint64 line = lines.size();
        const QString text = QStringLiteral("Block %1 of the walk: a paragraph long enough to take two lines of the "
                                            "list, so that a few blocks fill it.")
                                 .arg(i);
        lines << text << QString();
        b.blocks.append(paragraphBlock(text, line));
        if (i != 5)
            continue;
        // Added once, right after paragraph 5, so it has index 6 and the later paragraphs move up
        // by one: the last of the 13 blocks has index 12, not 11.
        BoardBlock tall;
        tall.line = lines.size();
        ListRunList list;
        for (int k = 0; k < 30; ++k) {
            // The item takes its line number before its source is appended, so the number is that
            // of its own line. The first item shares its line with the block as a whole.
            ListItem item;
            item.line = lines.size();
            item.marker = QStringLiteral("-");
            item.text = QStringLiteral("Item %1 of a long list").arg(k);
            item.source = QStringLiteral("- ") + item.text;
            lines << item.source;
            list.items.append(item);
        }
        lines << QString();
        tall.segments.append(SegmentView { SegmentMarkdown { tall.line, { ListRun { list } } } });
        b.blocks.append(tall);
    }
    b.text = lines.join(QLatin1Char('\n'));
    return b;
}

// Thirty-two todos, more than the list shows at once, above four blocks: every
// todo and block is a keyboard stop.
BoardView todoWalkBoard()
{
    QStringList lines;
    BoardView b;
    for (int i = 0; i < 32; ++i) {
        const QString text = QStringLiteral("To-do %1 of a long plan").arg(i);
        b.todos.append(TodoItem { text, i < 3 ? TodoState::done : TodoState::pending, qint64(lines.size()) });
        lines << QStringLiteral("- [ ] ") + text;
    }
    lines << QString();
    for (int i = 0; i < 4; ++i) {
        const qint64 line = lines.size();
        const QString text = QStringLiteral("Block %1 under the to-do list.").arg(i);
        lines << text << QString();
        b.blocks.append(paragraphBlock(text, line));
    }
    b.text = lines.join(QLatin1Char('\n'));
    return b;
}

// True as soon as one sampled pixel differs from the top left one, so an image of a single flat
// colour gives false. Every third pixel in both directions is looked at, which is quick but can
// miss a lone dot. The image needs at least one pixel, because the corner is read before the
// loops.
bool tableHasContent(const QImage &image)
{
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            if (image.pixel(x, y) != first)
                return true;
        }
    }
    return false;
}

// The app's element views for the rows, installed until the guard goes.
[[nodiscard]] auto blockViewsInstalled()
{
    // The views are registered for the whole process, not for one list. The caller has to keep the
    // returned guard in a variable: a dropped guard would take the views away again at once.
    // Declare it before the pane, so that the pane goes first.
    BoardBlockViews::install();
    return qScopeGuard([] {
        BoardElements::uninstall(BoardElements::kindOf<BoardListBlock>);
        BoardElements::uninstall(BoardElements::kindOf<BoardListTodos>);
    });
}

} // namespace

// Lets the test data tables hold an environment, as their columns store values as QVariant. The
// macro specialises a template of Qt, so it has to stand at global scope, outside the unnamed
// namespace.
Q_DECLARE_METATYPE(BoardCellEnvironment)

class BoardTableListTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsAre44UntilConfigured()
    {
        ListFixture f(QSize(600, 400), std::nullopt);
        f.coordinator.update(manyBlocks(3));
        // With no environment the list has nothing to measure text with, so each row takes the
        // default height. Configuring it afterwards measures the rows that are already there,
        // without another update.
        QCOMPARE(f.list.heightOf(QStringLiteral("block-1")), BoardTableList::kDefaultRowHeight);
        f.list.configure(environment(), 10);
        QVERIFY(f.list.heightOf(QStringLiteral("block-1")) != BoardTableList::kDefaultRowHeight);
        // The first row sits right under the top inset.
        QCOMPARE(f.list.rowRect(QStringLiteral("block-0")).top(), 10.0);
    }

    // Wheel events 0.1 s apart are one scroll, ending 0.2 s after the last.
    void wheelScrollingEnds200msAfterTheLastEvent()
    {
        ListFixture f;
        f.coordinator.update(manyBlocks(40));
        // The signal fires once when the scroll begins and once when it ends, so a count of 1
        // means that it is still going on, however many wheel events came.
        QSignalSpy scrolling(&f.coordinator, &BoardListCoordinator::userScrollingChanged);
        f.wheel(-120);
        f.clock.advance(100);
        f.wheel(-120);
        f.clock.advance(100);
        f.wheel(-120);
        QCOMPARE(scrolling.count(), 1);
        // The events came at 0, 100 and 200 ms, so the end is due at 400. At 399 nothing more may
        // have been told, and the next millisecond brings the second signal, with false.
        f.clock.advance(199);
        QCOMPARE(scrolling.count(), 1);
        f.clock.advance(1);
        QCOMPARE(scrolling.count(), 2);
        QCOMPARE(scrolling.last().first().toBool(), false);
        QVERIFY(f.list.offset() > 0);
    }

    void anUpdateDuringADragWaitsForTheRelease()
    {
        ListFixture f;
        f.coordinator.update(manyBlocks(40));
        // Holding the slider down stands for a drag of the scroll bar. The update that comes
        // meanwhile is kept back, and the release alone applies it: the 41st entry appears without
        // a further call to update.
        f.list.verticalScrollBar()->setSliderDown(true);
        f.coordinator.update(manyBlocks(41));
        QCOMPARE(f.list.entries().size(), 40);
        f.list.verticalScrollBar()->setSliderDown(false);
        QCOMPARE(f.list.entries().size(), 41);
    }

    void measuredHeightsRoundUpAndReNoteOnlyWhenOff()
    {
        ListFixture f;
        f.coordinator.update(manyBlocks(3));
        // Runs the work the update left behind, so that no height is pending before the test
        // reports its own.
        QApplication::processEvents();
        const QString id = QStringLiteral("block-1");
        const BoardListEntry entry = f.list.entries().at(1);
        const double shown = f.list.heightOf(id);
        const double width = f.list.viewport()->width();
        // Heights are rounded up to whole points before they are compared. If the row shows 60, a
        // measured 59.2 becomes 60 again, so nothing is noted and the cache keeps 60.
        f.list.cellMeasured(id, entry, width, shown - 0.8);
        QVERIFY(f.list.pendingHeightIDs().isEmpty());
        const BoardRowHeightKey key { entry.contentHash(), BoardRowHeightKey::keyWidth(width),
            f.list.environment()->typographyKey(), f.list.environment()->layoutKey(false) };
        QCOMPARE(f.cache.height(key, entry), std::optional(shown));
        // Now 60.6 becomes 61, one more than shown: the row is noted as pending, and the cache
        // takes the new height at once.
        f.list.cellMeasured(id, entry, width, shown + 0.6);
        QCOMPARE(f.list.pendingHeightIDs(), QStringList { id });
        QCOMPARE(f.cache.height(key, entry), std::optional(shown + 1));
        // Another width is cached under that width only.
        static_cast<void>(f.list.pendingHeightIDs());
        const BoardRowHeightKey other { entry.contentHash(), BoardRowHeightKey::keyWidth(width - 100),
            key.typographyKey, key.layoutKey };
        // A late measurement from a narrower layout. It is stored for that width, but the row on
        // screen is not noted because of it, so the pending list stays as it was.
        f.list.cellMeasured(id, entry, width - 100, 300);
        QCOMPARE(f.cache.height(other, entry), std::optional(300.0));
        QCOMPARE(f.list.pendingHeightIDs(), QStringList { id });
    }

    void aDiffMovingTheViewportReportsOnce()
    {
        ListFixture f;
        f.coordinator.update(manyBlocks(30));
        // At the very end, the removal of rows makes the content shorter than the offset allows,
        // so the list has to change its rows and its offset in one update.
        f.list.scroll(BoardListScrollTarget::bottom());
        const int before = f.list.geometryReports();
        QList<BoardListEntry> fewer = manyBlocks(30).mid(0, 20);
        f.coordinator.update(fewer);
        // Both changes go out as one report. A report for the rows and another for the corrected
        // offset would show observers a state in between, with the offset past the end.
        QCOMPARE(f.list.geometryReports(), before + 1);
    }

    // A block rewritten in place takes its new height and text at once: the rows
    // above keep their places, those below move by the difference.
    void aBlockEditedInPlaceResizesOnlyItsRow()
    {
        ListFixture f;
        QStringList texts;
        for (int i = 0; i < 6; ++i)
            texts << QStringLiteral("Step %1: a short line.").arg(i);
        f.coordinator.update(blocks(texts));
        QApplication::processEvents();
        const QString edited = QStringLiteral("block-2");
        const QRectF above = f.list.rowRect(QStringLiteral("block-1"));
        const QRectF before = f.list.rowRect(edited);
        const double belowTop = f.list.rowRect(QStringLiteral("block-3")).top();
        // Only the added sentence is repeated three times, as the call binds to the literal and
        // not to the whole text. The row keeps its ID, since the block keeps its index, so the
        // update is a change of one row and not a removal and an insertion.
        texts[2] += QStringLiteral(" Rewritten: the parser keeps the last token, and the list shows every word of this "
                                   "longer text over several lines in a narrow column of the board.")
                        .repeated(3);
        f.coordinator.update(blocks(texts));
        QApplication::processEvents();
        const QRectF after = f.list.rowRect(edited);
        QVERIFY(after.height() > before.height() + 20);
        QCOMPARE(after.top(), before.top());
        QCOMPARE(f.list.rowRect(QStringLiteral("block-1")), above);
        // Rows are stacked without gaps in the bookkeeping: if the edited row grows from 40 to
        // 140, the next one starts exactly 100 lower.
        QCOMPARE(f.list.rowRect(QStringLiteral("block-3")).top(), belowTop + after.height() - before.height());
        QCOMPARE(f.list.entries().at(2), blocks(texts).at(2));
    }

    void scrollTargetsStayInTheContent()
    {
        ListFixture f;
        f.coordinator.update(manyBlocks(2));
        f.list.scroll(BoardListScrollTarget::bottom());
        // Two blocks do not fill a list 400 high, so zero is the only offset there is, whatever
        // the target asks for.
        QCOMPARE(f.list.offset(), 0.0);
        f.list.scroll(BoardListScrollTarget::row(QStringLiteral("block-0"), BoardListScrollTarget::Position::center));
        QCOMPARE(f.list.offset(), 0.0);
        f.coordinator.update(manyBlocks(40));
        // To centre the first row the list would have to scroll above its start, so the offset has
        // to be held at zero or more.
        f.list.scroll(BoardListScrollTarget::row(QStringLiteral("block-0"), BoardListScrollTarget::Position::center));
        QVERIFY(f.list.offset() >= 0);
        // An unknown row leaves the offset.
        f.list.scroll(BoardListScrollTarget::offset(120));
        f.list.scroll(BoardListScrollTarget::row(QStringLiteral("nothing")));
        QCOMPARE(f.list.offset(), 120.0);
    }

    void aNewTopInsetKeepsTheTopLine()
    {
        ListFixture f;
        f.coordinator.update(manyBlocks(40));
        f.list.scroll(BoardListScrollTarget::offset(300));
        const double top = f.list.geometry().visibleMinY;
        // Only the inset changes here; the environment is the list's own, passed back in.
        f.list.configure(*f.list.environment(), 40);
        QCOMPARE(f.list.geometry().visibleMinY, top);
        // A row's top in the viewport is the inset plus its place in the content, less the offset.
        // For the first row that is 40 + 0 - 300 = -260, which holds only if the offset stayed at
        // 300 while the inset grew.
        QCOMPARE(f.list.rowRect(QStringLiteral("block-0")).top(), 40 - 300.0);
    }

    // Assistive technology reads the rows in view, each valued by its row id.
    void rowsAreAccessibleByRowID()
    {
        ListFixture f;
        f.coordinator.update(manyBlocks(3));
        QApplication::processEvents();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&f.list);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 3);
        QAccessibleInterface *row = list->child(1);
        QVERIFY(row);
        // The value carries the row ID and the name carries the text, so tools can find a row by a
        // stable key while a reader speaks its words.
        QCOMPARE(row->text(QAccessible::Value), QStringLiteral("block-1"));
        QVERIFY(row->text(QAccessible::Name).startsWith(QStringLiteral("Block 1:")));
        QCOMPARE(list->indexOfChild(row), 1);
    }

    void duplicateIDsUseTheFirst()
    {
        ListFixture f;
        QList<BoardListEntry> entries = manyBlocks(3);
        entries.append(entries.at(0));
        // Applied to the list directly, so that the repeated ID reaches it as it is. The entry at
        // index 3 has the same ID as the one at index 0.
        f.list.apply(entries, ChatListDiff { {}, {}, {}, true });
        // The frame is in content coordinates, where the first row starts at 0; rowRect would add
        // the top inset. Had the later entry won, both the frame and the index would be those of
        // the last row.
        QCOMPARE(f.list.frame(QStringLiteral("block-0"))->minY, 0.0);
        QCOMPARE(f.list.rowIndex(QStringLiteral("block-0")), std::optional<qsizetype>(0));
    }

    void singlePaneColumn()
    {
        BoardCellEnvironment env = environment();
        env.singlePaneLayout = true;
        const QRectF column = BoardListCellContent::column(1000, env);
        // The width is 13 * 390 / 7 + 12, about 736.29, and the column is centred in the 1000
        // points, from about 131.86 to 868.14. The division does not come out even, hence the
        // small tolerance.
        QVERIFY(std::abs(column.width() - (13 * 390 / 7.0 + 32 - 20)) < 0.01);
        QVERIFY(std::abs(column.center().x() - 500) < 0.01);
        env.singlePaneLayout = false;
        // Without the single pane layout the column fills the width less 16 on either side: 1000 -
        // 32 = 968.
        QCOMPARE(BoardListCellContent::column(1000, env), QRectF(16, 0, 968, 0));
    }

    void environmentEquality_data()
    {
        QTest::addColumn<BoardCellEnvironment>("other");
        QTest::addColumn<bool>("equal");
        // Each row below starts again from this base and changes one field, so a failing row names
        // the field that the comparison treats wrongly.
        const BoardCellEnvironment base = environment();
        QTest::newRow("same") << base << true;
        BoardCellEnvironment e = base;
        // The pointer is just a value that differs from the base; nothing here follows it.
        e.sessionLinks = reinterpret_cast<SessionLinkOpener *>(0x10);
        QTest::newRow("the link opener takes no part") << e << true;
        e = base;
        e.isDark = true;
        QTest::newRow("colour scheme") << e << false;
        e = base;
        e.accent = Qt::red;
        QTest::newRow("accent") << e << false;
        e = base;
        e.animationsEnabled = false;
        QTest::newRow("animations") << e << false;
        e = base;
        e.findHighlight.query = QStringLiteral("x");
        QTest::newRow("find highlight") << e << false;
        e = base;
        e.draw.changedLines = { 3 };
        QTest::newRow("drawing context") << e << false;
        e = base;
        e.boardTypography.measureOverride = 500;
        QTest::newRow("board typography") << e << false;
        e = base;
        e.boardAloneColumn = true;
        QTest::newRow("alone column") << e << false;
    }
    void environmentEquality()
    {
        QFETCH(BoardCellEnvironment, other);
        // Compares the result with the "equal" column of the current data row.
        QTEST(environment() == other, "equal");
    }

    // A block's divider comes first, 12 points above it; the todos' divider below them.
    void dividersPerKind()
    {
        BoardListCellContent cell;
        // The line number, 4, is part of the anchor's name, which is how the test finds the place
        // where the block's text starts.
        BoardListEntry first = blockEntry(0, QStringLiteral("text"), 4);
        cell.configure(first, environment());
        cell.layOut(400);
        QCOMPARE(cell.findAnchors().value(QStringLiteral("find-b:l:4")), BoardListCellContent::kVerticalPadding);
        const double plain = cell.height();
        std::get<BoardListBlock>(first.value).hasDivider = true;
        cell.configure(first, environment());
        cell.layOut(400);
        // The anchor moves down by 13 and the height grows by the same 13, so all of the added
        // space lies above the text and none below it.
        QCOMPARE(cell.findAnchors().value(QStringLiteral("find-b:l:4")), BoardListCellContent::kVerticalPadding + 13);
        QCOMPARE(cell.height(), plain + 13);
        cell.configure(todosEntry(1), environment());
        cell.layOut(400);
        QCOMPARE(cell.findAnchors().value(QStringLiteral("find-b:todo:0")), BoardListCellContent::kVerticalPadding);
    }

    // Heights are keyed by the board typography and the layout mode.
    void heightKeys()
    {
        BoardCellEnvironment env = environment();
        QCOMPARE(env.typographyKey(), QStringLiteral("|15.0|640.0|large"));
        env.boardTypography.typography.family = QStringLiteral("Serif");
        env.boardTypography.measureOverride = 693.5;
        // The key joins the font family, the size, the column measure and a last part that stays
        // the same here. A change to the family or the measure gives a new key, so heights cached
        // for the old look are not found and the rows are measured again.
        QCOMPARE(env.typographyKey(), QStringLiteral("Serif|15.0|693.5|large"));
        // The first part is the argument of the call and the second is the read-only flag of the
        // drawing context, as the next two checks show by changing one at a time.
        QCOMPARE(env.layoutKey(false), QStringLiteral("false|false"));
        env.draw.isReadOnly = true;
        QCOMPARE(env.layoutKey(false), QStringLiteral("false|true"));
        QCOMPARE(env.layoutKey(true), QStringLiteral("true|true"));
    }

    void aReusedCellKeepsNothing()
    {
        BoardListCellContent cell;
        cell.configure(blockEntry(0, QStringLiteral("text")), environment());
        QVERIFY(cell.layOut(400) > 0);
        QVERIFY(!cell.findAnchors().isEmpty());
        // A pooled cell may next be given to any other row, so the entry, the height, the anchors
        // and the texts all have to go, or the old row would show through in searches and layout.
        cell.reset();
        QVERIFY(!cell.entry());
        QCOMPARE(cell.height(), 0.0);
        QVERIFY(cell.findAnchors().isEmpty());
        QVERIFY(cell.shownTexts().isEmpty());
        // In the list, scrolled far away, cells go back to the pool.
        ListFixture f;
        f.coordinator.update(manyBlocks(80));
        f.list.scroll(BoardListScrollTarget::bottom());
        // Only rows in or near the view have a cell, and for the others the list returns null.
        // Code that asks for a cell has to check for that.
        QVERIFY(!f.list.cell(QStringLiteral("block-0")));
        QVERIFY(f.list.cell(QStringLiteral("block-79")));
    }

    void aReadOnlyStoreOpensNoFileOnTheServer()
    {
        // Declared before the list, since the list's environment holds a plain pointer to the
        // store and must not outlive it.
        StoreFixture store;
        store.store->start();
        store.goOnline();
        ListFixture f(QSize(600, 400), environment(store.store.get()));
        f.coordinator.update(blocks({ QStringLiteral("see /tmp/x/y.txt for it") }));
        QApplication::processEvents();
        BoardListCellContent *cell = f.list.cell(QStringLiteral("block-0"));
        QVERIFY(cell);
        std::optional<QPointF> at;
        // Looks for the link in steps of two points over the cell, as its place depends on the
        // font. Both loops also stop on the first hit, so the point kept is the leftmost one
        // found.
        for (double x = 0; x < 600 && !at; x += 2) {
            for (double y = 0; y < cell->height() && !at; y += 2) {
                if (cell->hitTest(QPointF(x, y)).link)
                    at = QPointF(x, y);
            }
        }
        QVERIFY(at);
        QCOMPARE(cell->hitTest(*at).help, QStringLiteral("/tmp/x/y.txt"));
        // The hit test works in the cell's own coordinates. Adding the row's top left corner gives
        // the viewport point that a real click needs.
        const QPoint point = (f.list.rowRect(QStringLiteral("block-0")).topLeft() + *at).toPoint();
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(store.source.sentOf<app_to_server::BoardOpenLink>().size(), 1);
        // The same click at the same point now sends nothing, so the count stays at 1.
        store.goOffline();
        QTest::mouseClick(f.list.viewport(), Qt::LeftButton, Qt::NoModifier, point);
        QCOMPARE(store.source.sentOf<app_to_server::BoardOpenLink>().size(), 1);
    }

    // The pane mounts the list on the session's board and shows the arrows.
    // Two windows show the session: they share its coordinator, and the one left keeps a live list.
    void aPaneOutlivesTheOneThatMadeTheCoordinator()
    {
        PaneFixture f;
        f.store->state(QStringLiteral("s")).setBoard(fixtureBoard(4));
        // Both panes are made without a parent and deleted by hand, because the test is about the
        // order in which they go.
        auto *first = new BoardListPane(*f.store, f.shell, QStringLiteral("s"), f.registry, f.paneClock);
        auto *second = new BoardListPane(*f.store, f.shell, QStringLiteral("s"), f.registry, f.paneClock);
        QCOMPARE(second->coordinator(), first->coordinator());
        delete first;
        // Waits with the event loop running, for up to a second, since the second pane need not
        // have its coordinator back the moment the first is deleted.
        QVERIFY(QTest::qWaitFor([&] { return second->coordinator() != nullptr; }, 1000));
        // The cast gives both sides the same pointer type, which QCOMPARE needs.
        QCOMPARE(second->coordinator()->list(), static_cast<BoardListPlatformList *>(second->list()));
        f.store->state(QStringLiteral("s")).setBoard(fixtureBoard(5));
        QCOMPARE(second->list()->entries().size(), qsizetype(5 + 3));
        delete second;
    }

    void paneRenders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light 480") << false << 480;
        QTest::newRow("dark 480") << true << 480;
        QTest::newRow("light 1000") << false << 1000;
        QTest::newRow("dark 1000") << true << 1000;
    }
    void paneRenders()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        // The look is in place before the pane is built and outlives it. Animations are off so
        // that each grab shows the final state and not a step on the way.
        MemoryAppearancePreferences appearance;
        appearance.setAnimationsEnabled(false);
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        const ScopedLook current(look);
        PaneFixture f;
        f.store->state(QStringLiteral("s")).setBoard(fixtureBoard(40));
        BoardListPane pane(*f.store, f.shell, QStringLiteral("s"), f.registry, f.paneClock);
        pane.resize(width, 420);
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane));
        QApplication::processEvents();
        BoardTableList *list = pane.list();
        QCOMPARE(list->objectName(), QStringLiteral("board.scroll"));
        QVERIFY(list->entries().size() >= 10);

        // Scrolled into the middle: changed rows above and below raise both arrows.
        const auto middle = f.registry.coordinator(QStringLiteral("s"))->rowID(15);
        QVERIFY(middle);
        list->scroll(BoardListScrollTarget::row(*middle));
        QApplication::processEvents();
        // The session edits a block the reader has passed: it is unseen again.
        f.store->state(QStringLiteral("s")).setBoard(fixtureBoard(40, 1));
        QApplication::processEvents();
        const BoardUnseenArrows &arrows = f.registry.arrows(QStringLiteral("s"));
        // The edit is in block 1, above the view. Below, the last block's line is in the changed
        // lines: 40 blocks make 83 lines, and 81 = 3 + 2 * 39. The test asks only that both
        // directions have a row, not which one.
        QVERIFY(arrows.aboveRowID());
        QVERIFY(arrows.belowRowID());
        QVERIFY(pane.arrowUp()->isVisible());
        QVERIFY(pane.arrowDown()->isVisible());
        // Measured in the pane: the arrow sits 8 points under the top inset, so it stays clear of
        // whatever covers that strip.
        QCOMPARE(pane.arrowUp()->geometry().top(), int(BoardListPane::kTopInset) + 8);
        // The pictures go to the folder named by the environment variable, or to a folder in the
        // temporary directory when it is not set.
        const QString folder = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output")
            + QStringLiteral("/board");
        QVERIFY(QDir().mkpath(folder));
        const QImage image = pane.grab().toImage();
        // A grab is in device pixels. At a ratio of 2 a pane 480 wide gives 960 pixels, and the
        // division brings that back to 480.
        QCOMPARE(image.size() / image.devicePixelRatio(), QSize(width, 420));
        QVERIFY(tableHasContent(image));
        QVERIFY(image.save(folder + QStringLiteral("/board-list-%1-%2.png").arg(dark ? "dark" : "light").arg(width)));
        list->scroll(BoardListScrollTarget::top());
        QApplication::processEvents();
        const QImage top = pane.grab().toImage();
        QVERIFY(tableHasContent(top));
        QVERIFY(top.save(folder + QStringLiteral("/board-list-top-%1-%2.png").arg(dark ? "dark" : "light").arg(width)));
        // The end of the board: the changed files as their view paints them.
        list->scroll(BoardListScrollTarget::bottom());
        QApplication::processEvents();
        // This row has a cell only once the list is scrolled to the end, so the check has to come
        // after the scroll and the event loop.
        QVERIFY(list->cell(QStringLiteral("files")));
        QVERIFY(list->cell(QStringLiteral("files"))
                    ->shownTexts()
                    .join(u' ')
                    .contains(QStringLiteral("BoardTableList.cpp")));
        const QImage bottom = pane.grab().toImage();
        QVERIFY(tableHasContent(bottom));
        QVERIFY(
            bottom.save(folder + QStringLiteral("/board-list-end-%1-%2.png").arg(dark ? "dark" : "light").arg(width)));
    }

    // Walking the board with the keys (Focus Board, then Down to the last stop,
    // then Up to the first) keeps the focus ring on screen: the list scrolls to
    // each element the focus moves to, inside a block or a to-do list taller
    // than the list too.
    void keyboardWalkKeepsTheRingInView_data()
    {
        QTest::addColumn<bool>("todos");
        QTest::addColumn<int>("stops");
        QTest::addColumn<qint64>("lastBlock");
        QTest::addColumn<bool>("dark");
        QTest::newRow("a long list in the blocks") << false << 12 + 1 + 30 << qint64(12) << false;
        QTest::newRow("a long to-do list") << true << 32 + 4 << qint64(3) << false;
        QTest::newRow("a long to-do list, dark") << true << 32 + 4 << qint64(3) << true;
    }
    void keyboardWalkKeepsTheRingInView()
    {
        QFETCH(bool, todos);
        QFETCH(int, stops);
        QFETCH(qint64, lastBlock);
        QFETCH(bool, dark);
        MemoryAppearancePreferences appearance;
        appearance.setAnimationsEnabled(false);
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        const ScopedLook current(look);
        // The rows draw the app's element views.
        const auto uninstall = blockViewsInstalled();
        PaneFixture f;
        const QString id = QStringLiteral("s");
        SessionState &state = f.store->state(id);
        state.setBoard(todos ? todoWalkBoard() : walkBoard());
        // The call that toggles the keyboard focus names no session, so the session has to be
        // selected in the shell first.
        f.shell.select(id, QStringLiteral("srv"));
        // The window owns the pane and is declared after the fixture, so it is destroyed first,
        // while the store and the shell that the pane refers to still exist.
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *pane = new BoardListPane(*f.store, f.shell, id, f.registry, f.paneClock, &window);
        layout->addWidget(pane);
        new VimKeyMonitor(f.shell, *f.store, &window);
        window.resize(600, 420);
        window.show();
        window.activateWindow();
        // Keys are sent to the window as a user would press them, so it has to be active before
        // the walk starts.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
        // What Ctrl+Shift+B runs.
        f.shell.toggleBoardKeyboardFocus(*f.store);
        BoardKeyboardFocus &keys = f.shell.boardKeys();
        QVERIFY(keys.isFocused(state));
        BoardTableList *list = pane->list();
        // Finds the visible row whose cell knows the focused target and moves that frame from cell
        // to viewport coordinates. No such row means that the ring is off screen, which counts as
        // a failure. A target has to be focused when this is called, as the optional is read
        // without a check.
        const auto ringInView = [&]() -> bool {
            const BoardFocusTarget target = *keys.focusedTarget();
            for (const ChatVisibleRow &row : list->visibleRows()) {
                const BoardListCellContent *c = list->cell(row.id);
                const std::optional<QRectF> frame = c ? c->focusFrame(target) : std::nullopt;
                if (!frame)
                    continue;
                // Whole, or from its top when it is taller than the list.
                const QRectF shown = frame->translated(list->rowRect(row.id).topLeft());
                const int height = list->viewport()->height();
                // With a list 420 high, a frame of 600 passes if its top lies from 0 to just under
                // 20; a frame that fits has to be inside completely.
                return shown.top() >= 0 && (shown.bottom() <= height || (shown.height() > height && shown.top() < 20));
            }
            return false;
        };
        QVERIFY(ringInView());
        const BoardFocusTarget first = *keys.focusedTarget();
        // Checks the count before walking. The loops press a fixed number of keys, so a board with
        // more or fewer stops would otherwise fail later, and less clearly.
        QCOMPARE(boardFocusOrder(*state.board(), {}).size(), qsizetype(stops));
        // Starts at 1 because the toggle has already put the ring on the first stop: 43 stops take
        // 42 presses.
        for (int i = 1; i < stops; ++i) {
            QTest::keyClick(&window, Qt::Key_Down);
            QApplication::processEvents();
            QVERIFY2(ringInView(), qPrintable(QStringLiteral("stop %1").arg(i)));
            if (todos && keys.focusedTarget() == BoardFocusTarget::todo(31)) {
                // The ring round the last to-do, scrolled into view.
                const QImage shot = window.grab().toImage();
                QVERIFY(tableHasContent(shot));
                const QString folder
                    = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output")
                    + QStringLiteral("/board");
                QVERIFY(QDir().mkpath(folder));
                QVERIFY(
                    shot.save(folder + QStringLiteral("/board-last-todo-ring-%1.png").arg(dark ? "dark" : "light")));
            }
        }
        QCOMPARE(keys.focusedTarget(), std::optional(BoardFocusTarget::block(lastBlock)));
        QVERIFY(list->offset() > 0);
        // And back up through the long list to the first stop.
        for (int i = stops - 2; i >= 0; --i) {
            // The ring is on the last stop, stops - 1, so the first press up leads to stops - 2,
            // and the same number of presses as on the way down ends at stop 0.
            QTest::keyClick(&window, Qt::Key_Up);
            QApplication::processEvents();
            QVERIFY2(ringInView(), qPrintable(QStringLiteral("back at stop %1").arg(i)));
        }
        QCOMPARE(keys.focusedTarget(), std::optional(first));
    }

    // While the board holds the keyboard ring, each element the ring moves to
    // is told to assistive technology as the focused part of its row, named by
    // what it reads: a todo, a block, an option (its own pickable part), a list
    // item. Run with a screen reader's buses, where Qt's accessibility is on.
    void ringIsToldToAssistiveTechnology()
    {
        HALVERY_RUN_WITH_SCREEN_READER();
        const auto uninstall = blockViewsInstalled();
        PaneFixture f;
        const QString id = QStringLiteral("s");
        SessionState &state = f.store->state(id);
        BoardView board;
        // The Markdown stars are there on purpose: the name told to the reader has to be the plain
        // words, "Read the issue".
        board.todos = { TodoItem { QStringLiteral("Read the **issue**"), TodoState::done, 20 },
            TodoItem { QStringLiteral("Write the list"), TodoState::pending, 21 } };
        board.blocks = { flowBlock() };
        board.text = QStringLiteral("How should the suite run?");
        state.setBoard(board);
        f.shell.select(id, QStringLiteral("srv"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *pane = new BoardListPane(*f.store, f.shell, id, f.registry, f.paneClock, &window);
        layout->addWidget(pane);
        // Destroyed before the window it was given, as it is declared after it.
        AppKeyFilters filters(window, f.shell, *f.store);
        window.resize(600, 420);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QApplication::processEvents();
        BoardTableList *list = pane->list();

        // Started after the window is up but before the ring is switched on, so the event for the
        // very first stop is heard as well.
        ScreenReaderOn reader;
        QString why;
        QVERIFY2(reader.start(&why), qPrintable(why));
        // Keeps the focus events alone; a moving ring and a scrolling list can cause others that
        // say nothing about the focus.
        const auto focusTold = [&reader] {
            QList<ScreenReaderOn::Heard> told;
            for (const ScreenReaderOn::Heard &heard : std::as_const(reader.heard)) {
                if (heard.type == QAccessible::Focus)
                    told.append(heard);
            }
            return told;
        };

        // What Ctrl+Shift+B runs, then Down through the board.
        f.shell.toggleBoardKeyboardFocus(*f.store);
        const QList<std::pair<QString, QAccessible::Role>> expected {
            { QStringLiteral("Read the issue"), QAccessible::StaticText },
            { QStringLiteral("Write the list"), QAccessible::StaticText },
            { QStringLiteral("How should the suite run? See https://example.com/ci for the setup."),
                QAccessible::StaticText },
            { QStringLiteral("Keep the nightly job"), QAccessible::ListItem },
            { QStringLiteral("Run npm test --watch while editing\nIt reruns the changed suites only."),
                QAccessible::ListItem },
            { QStringLiteral("A plain note that wraps onto a second line when the column is narrow enough"),
                QAccessible::StaticText },
        };
        for (qsizetype i = 0; i < expected.size(); ++i) {
            if (i > 0)
                QTest::keyClick(&window, Qt::Key_Down);
            QApplication::processEvents();
            const QString step = QStringLiteral("stop %1").arg(i);
            const QList<ScreenReaderOn::Heard> told = focusTold();
            QVERIFY2(!told.isEmpty(), qPrintable(step));
            // The last focus event is the one that counts, since that is where a listener ends up
            // if several arrive for one step.
            const ScreenReaderOn::Heard last = told.last();
            QCOMPARE(last.name, expected.at(i).first);
            QCOMPARE(last.role, expected.at(i).second);
            // The rectangle heard is in screen coordinates, so the viewport is mapped there too.
            // Touching it is enough here; whether the ring is shown whole is checked by the
            // keyboard walk.
            QVERIFY2(last.state.focused && last.isWithin(list), qPrintable(step));
            // Where the ring is drawn, on screen.
            const QRect shown(list->viewport()->mapToGlobal(QPoint(0, 0)), list->viewport()->size());
            QVERIFY2(shown.intersects(last.rect), qPrintable(step));
            // Emptied after each step, so that a stop which tells nothing fails and cannot pass on
            // the event of the stop before.
            reader.heard.clear();
        }
    }
};

// The include that follows brings in the generated meta-object code. It is needed because the
// class with Q_OBJECT is declared in a source file and not in a header, and it has to come after
// the class.
HALVERY_TEST(BoardTableListTest);
#include "BoardTableListTest.moc"

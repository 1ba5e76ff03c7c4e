// The subagent strip above the composer, offscreen in virtual time: its list
// height in lines, the keys it handles and passes on, the header's fold and
// unfold, stops asked for (and not while read-only), chevrons that keep their
// width, the clock that ticks only while something runs without rebuilding
// the content, the focused row kept in view, the shared pulse frames, and
// renders folded and open, narrow and wide, light and dark.

#include "../composer/ComposerTestLook.h"
#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/ColumnFrames.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"
#include "ui/composer/ComposerSlots.h"
#include "ui/kit/Symbols.h"
#include "ui/status/WorkingIndicator.h"
#include "ui/status/WorkingPulseFrames.h"
#include "ui/subagents/StripLinePainter.h"
#include "ui/subagents/SubagentStateGlyph.h"
#include "ui/subagents/SubagentStripList.h"
#include "ui/subagents/SubagentStripView.h"
#include "ui/theme/AppPalette.h"
#include "wire/coding/WireCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QAccessible>
#include <QtGui/QBackingStore>
#include <QtGui/QPaintEvent>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

const QString kStripSession = QStringLiteral("S");
constexpr double kStripStart = 1'700'000'000'000.0;

QJsonObject stripToolOf(const QString &use, const QString &name)
{
    return { { QStringLiteral("useId"), use }, { QStringLiteral("name"), name },
        { QStringLiteral("input"), QStringLiteral("{}") } };
}

// A subagent run item: its call `use`, started at `kStart` + `at` s.
QJsonObject stripRunItem(
    const QString &use, const QString &state, double at, const QString &parent = {}, const QString &title = {})
{
    QJsonObject run { { QStringLiteral("agentType"), QStringLiteral("Explore") },
        { QStringLiteral("description"), title.isEmpty() ? QString(QStringLiteral("Look at ") + use) : title },
        { QStringLiteral("state"), state }, { QStringLiteral("startedAt"), kStripStart + at * 1000 },
        { QStringLiteral("model"), QStringLiteral("claude-sonnet-4-5-20250929") },
        { QStringLiteral("contextTokens"), 24000 }, { QStringLiteral("totalUsd"), 0.12 } };
    if (state != QStringLiteral("running") && state != QStringLiteral("waiting"))
        run.insert(QStringLiteral("endedAt"), kStripStart + (at + 65) * 1000);
    QJsonObject tool = stripToolOf(use, QStringLiteral("Agent"));
    if (run.contains(QStringLiteral("endedAt")))
        tool.insert(QStringLiteral("result"), QStringLiteral("Done."));
    QJsonObject o { { QStringLiteral("id"), QString(QStringLiteral("i-") + use) },
        { QStringLiteral("at"), kStripStart + at * 1000 }, { QStringLiteral("kind"), QStringLiteral("tool") },
        { QStringLiteral("text"), QString() }, { QStringLiteral("tool"), tool }, { QStringLiteral("subagent"), run } };
    if (!parent.isEmpty())
        o.insert(QStringLiteral("parentToolUseId"), parent);
    return o;
}

QJsonObject stripScriptItem(const QString &task, const QString &state, double at, const QString &summary = {})
{
    QJsonObject script { { QStringLiteral("taskId"), task }, { QStringLiteral("state"), state } };
    if (state != QStringLiteral("running")) {
        script.insert(QStringLiteral("endedAt"), kStripStart + (at + 20) * 1000);
        script.insert(QStringLiteral("exitCode"), state == QStringLiteral("failed") ? 1 : 0);
        script.insert(QStringLiteral("hasOutput"), true);
    }
    if (!summary.isEmpty())
        script.insert(QStringLiteral("runSummary"),
            QJsonObject { { QStringLiteral("text"), summary }, { QStringLiteral("callCount"), 0 } });
    return { { QStringLiteral("id"), QString(QStringLiteral("i-") + task) },
        { QStringLiteral("at"), kStripStart + at * 1000 }, { QStringLiteral("kind"), QStringLiteral("tool") },
        { QStringLiteral("text"), QString(QStringLiteral("npm run ") + task) },
        { QStringLiteral("tool"), stripToolOf(QString(QStringLiteral("b-") + task), QStringLiteral("Bash")) },
        { QStringLiteral("script"), script } };
}

QJsonObject stripWorkflowItem(const QString &task, double at)
{
    const double t = kStripStart + at * 1000;
    const QJsonArray phases { QJsonObject { { QStringLiteral("index"), 0 },
                                  { QStringLiteral("title"), QStringLiteral("Read") },
                                  { QStringLiteral("state"), QStringLiteral("done") } },
        QJsonObject { { QStringLiteral("index"), 1 }, { QStringLiteral("title"), QStringLiteral("Review") },
            { QStringLiteral("state"), QStringLiteral("running") } } };
    const QJsonArray agents {
        QJsonObject { { QStringLiteral("index"), 0 }, { QStringLiteral("label"), QStringLiteral("Read the diff") },
            { QStringLiteral("phaseIndex"), 0 }, { QStringLiteral("state"), QStringLiteral("done") },
            { QStringLiteral("startedAt"), t }, { QStringLiteral("durationMs"), 42000 } },
        QJsonObject { { QStringLiteral("index"), 1 },
            { QStringLiteral("label"), QStringLiteral("Check accessibility") }, { QStringLiteral("phaseIndex"), 1 },
            { QStringLiteral("state"), QStringLiteral("running") }, { QStringLiteral("startedAt"), t },
            { QStringLiteral("hasTranscript"), true }, { QStringLiteral("agentId"), QStringLiteral("ag1") } },
        QJsonObject { { QStringLiteral("index"), 2 }, { QStringLiteral("label"), QStringLiteral("Check naming") },
            { QStringLiteral("phaseIndex"), 1 }, { QStringLiteral("state"), QStringLiteral("queued") } }
    };
    const QJsonObject run { { QStringLiteral("taskId"), task },
        { QStringLiteral("name"), QStringLiteral("Review the change") },
        { QStringLiteral("state"), QStringLiteral("running") }, { QStringLiteral("startedAt"), t },
        { QStringLiteral("phases"), phases }, { QStringLiteral("agents"), agents } };
    return { { QStringLiteral("id"), QString(QStringLiteral("i-") + task) }, { QStringLiteral("at"), t },
        { QStringLiteral("kind"), QStringLiteral("tool") }, { QStringLiteral("text"), QString() },
        { QStringLiteral("tool"), stripToolOf(QString(QStringLiteral("w-") + task), QStringLiteral("Workflow")) },
        { QStringLiteral("workflow"), run } };
}

QJsonObject personItem(double at)
{
    return { { QStringLiteral("id"), QString(QStringLiteral("p") + QString::number(at)) },
        { QStringLiteral("at"), kStripStart + at * 1000 }, { QStringLiteral("kind"), QStringLiteral("person") },
        { QStringLiteral("text"), QStringLiteral("Go") } };
}

BackgroundTask task(const QString &id, BackgroundTaskKind kind, const QString &use, double at)
{
    BackgroundTask t;
    t.taskId = id;
    t.kind = kind;
    t.description = QStringLiteral("npm run ") + id;
    t.toolUseId = use;
    t.startedAt = kStripStart + at * 1000;
    return t;
}

// A store with one working session, a window and its strip.
struct StripFixture
{
    StripFixture()
    {
        f.windows.add(&shell);
        f.store->start();
        f.goOnline();
        info = sampleInfo(kStripSession);
        info.status = SessionStatus::working;
        setInfo();
    }
    void setInfo()
    {
        f.source.yield(ServerToApp { ServerToApp::Sessions { { info } } });
        f.drain();
    }
    void chat(const QJsonArray &items)
    {
        QList<ChatItem> list;
        for (const QJsonValue &v : items)
            list.append(wire::decodeValue<ChatItem>(v.toObject()));
        f.source.yield(ServerToApp { ServerToApp::Chat { kStripSession, list, true } });
        f.drain();
    }
    static QList<ChatItem> decoded(const QJsonArray &items)
    {
        QList<ChatItem> list;
        for (const QJsonValue &v : items)
            list.append(wire::decodeValue<ChatItem>(v.toObject()));
        return list;
    }
    // A session load that sends the newest `items` and, of the `earlierRows`
    // rows before them, only the runs.
    void tail(const QJsonArray &items, qint64 earlierRows, const QJsonArray &runs)
    {
        f.source.yield(ServerToApp {
            ServerToApp::ChatTail { ChatTail { kStripSession, decoded(items), earlierRows, {}, decoded(runs) } } });
        f.drain();
    }
    void merge(const QJsonArray &items)
    {
        f.source.yield(ServerToApp { ServerToApp::Chat { kStripSession, decoded(items), false } });
        f.drain();
    }
    // The state of the strip row `id`, current or earlier.
    std::optional<SubagentState> rowState(const QString &id) const
    {
        const SubagentStripContent &content = view->content();
        for (const QList<SubagentStripRow> *rows : { &content.shown(), &content.earlier() })
            for (const SubagentStripRow &row : *rows)
                if (row.id == id)
                    return row.state;
        return std::nullopt;
    }
    SubagentStripView &strip(int width = 420)
    {
        if (!view) {
            host = std::make_unique<QWidget>();
            auto *layout = new QVBoxLayout(host.get());
            layout->setContentsMargins(8, 8, 8, 8);
            view = new SubagentStripView(*f.store, shell, kStripSession, host.get());
            layout->addWidget(view);
            layout->addStretch();
            host->resize(width, 220);
            host->show();
            QApplication::setActiveWindow(host.get());
            QCoreApplication::processEvents();
        }
        return *view;
    }
    SubagentPanelModel &model() { return shell.subagents(); }
    SubagentStripList &list() { return *view->list(); }
    // Clicks a part of a line of the list.
    void clickLine(const QString &rowID, double x)
    {
        const int index = list().indexOf(rowID);
        QVERIFY2(index >= 0, qPrintable(rowID));
        const QRectF rect = list().lineRect(index);
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, QPointF(x, rect.center().y()).toPoint());
    }
    void clickStop(const QString &rowID)
    {
        const int index = list().indexOf(rowID);
        clickLine(rowID, list().layoutOf(index).stop.center().x());
    }
    void clickHeader() { QTest::mouseClick(view, Qt::LeftButton, {}, view->headerRect().center().toPoint()); }

    StoreFixture f;
    ShellState shell;
    SessionInfo info;
    std::unique_ptr<QWidget> host;
    SubagentStripView *view = nullptr;
};

} // namespace

class StripTest : public QObject
{
    Q_OBJECT

private:
    ComposerTestLook m_look;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_look.install(QStringLiteral("subagents"))); }
    void cleanupTestCase() { m_look.uninstall(); }

    // The list is min(lines, 5) × 24 points: a script with a summary counts
    // two lines, a script under a folded agent row none.
    void listHeightInLines_data()
    {
        QTest::addColumn<QJsonArray>("items");
        QTest::addColumn<QStringList>("runningScripts");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("height");
        QJsonArray seven;
        for (int i = 0; i < 7; ++i)
            seven.append(stripRunItem(QStringLiteral("a%1").arg(i), QStringLiteral("running"), i));
        QTest::newRow("seven runs") << seven << QStringList() << 7 << 120;
        QTest::newRow("two runs") << QJsonArray { stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1),
            stripRunItem(QStringLiteral("b"), QStringLiteral("done"), 2) }
                                  << QStringList() << 2 << 48;
        QTest::newRow("a script with a summary") << QJsonArray { stripScriptItem(
            QStringLiteral("t1"), QStringLiteral("running"), 1, QStringLiteral("2 tests failed")) }
                                                 << QStringList { QStringLiteral("t1") } << 2 << 48;
    }
    void listHeightInLines()
    {
        QFETCH(QJsonArray, items);
        QFETCH(QStringList, runningScripts);
        QFETCH(int, lines);
        QFETCH(int, height);
        StripFixture s;
        QList<BackgroundTask> background;
        for (const QString &id : runningScripts)
            background.append(task(id, BackgroundTaskKind::script, QStringLiteral("b-") + id, 1));
        s.info.background = background;
        s.setInfo();
        s.chat(items);
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents(); // the default fold of the session
        QVERIFY(strip.isVisible());
        QVERIFY(strip.isListOpen());
        QCOMPARE(StripLines::lineCount(s.list().lines()), lines);
        QCOMPARE(s.list().height(), height);
        QTRY_COMPARE(strip.height(), strip.sizeHint().height());
    }

    void scriptsUnderAFoldedRowCountNothing()
    {
        StripFixture s;
        s.info.background
            = QList<BackgroundTask> { task(QStringLiteral("k1"), BackgroundTaskKind::agent, QStringLiteral("a"), 0),
                  task(QStringLiteral("t1"), BackgroundTaskKind::script, QStringLiteral("b-t1"), 2) };
        s.info.background->last().parentTaskId = QStringLiteral("k1");
        s.setInfo();
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1),
            stripScriptItem(QStringLiteral("t1"), QStringLiteral("running"), 2) });
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        QCOMPARE(StripLines::lineCount(s.list().lines()), 2);
        // The chevron folds the script away; the list shrinks to one line.
        s.clickLine(QStringLiteral("a"), s.list().layoutOf(0).chevron.center().x());
        QCOMPARE(StripLines::lineCount(s.list().lines()), 1);
        QCOMPARE(s.list().height(), 24);
        QVERIFY(s.model().isStripFocused());
        QTRY_VERIFY(strip.hasFocus());
    }

    // Each key as the table has it: handled or passed on.
    void keys()
    {
        StripFixture s;
        QJsonArray items;
        for (int i = 0; i < 7; ++i)
            items.append(stripRunItem(QStringLiteral("a%1").arg(i), QStringLiteral("running"), i));
        s.chat(items);
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        strip.setFocus();

        // Down from nothing focuses the first row; the seventh row scrolls into view.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &down);
        QVERIFY(down.isAccepted());
        QVERIFY(s.model().focusedRowID().has_value());
        for (int i = 0; i < 8; ++i)
            QTest::keyClick(&strip, Qt::Key_Down);
        QCOMPARE(s.model().focusedRowID(), std::optional<QString>(QStringLiteral("a6")));
        const QRectF last = s.list().lineRect(6);
        QVERIFY(last.top() >= 0 && last.bottom() <= s.list().viewport()->height());
        QVERIFY(s.list().scrollOffset() > 0);

        // Return opens the focused run.
        QTest::keyClick(&strip, Qt::Key_Return);
        QCOMPARE(s.model().openRunID(), std::optional<QString>(QStringLiteral("a6")));

        // Right and Left while the model drives another session pass.
        s.model().setSessionID(QStringLiteral("other"));
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &right);
        QVERIFY(!right.isAccepted());

        // Escape closes and hands the keyboard to the composer, always handled.
        s.model().open(QStringLiteral("a1"), kStripSession);
        const qint64 requests = s.f.store->state(kStripSession).editorFocusRequest();
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &escape);
        QVERIFY(escape.isAccepted());
        QVERIFY(!s.model().openRunID());
        QTRY_COMPARE(s.f.store->state(kStripSession).editorFocusRequest(), requests + 1);
    }

    // A run in the part of a long chat not loaded yet: the session load brings
    // it after the chat, and later updates change only the earlier runs. The
    // strip follows both.
    void followsRunsOfTheUnloadedPart()
    {
        StripFixture s;
        SubagentStripView &strip = s.strip();
        s.tail({ personItem(100), stripRunItem(QStringLiteral("now"), QStringLiteral("running"), 101) }, 400,
            { stripRunItem(QStringLiteral("old"), QStringLiteral("running"), 1) });
        QCOMPARE(s.rowState(QStringLiteral("old")), std::optional(SubagentState::running));
        s.merge({ stripRunItem(QStringLiteral("old"), QStringLiteral("done"), 1) });
        QCOMPARE(s.rowState(QStringLiteral("old")), std::optional(SubagentState::done));
        QCOMPARE(s.rowState(QStringLiteral("now")), std::optional(SubagentState::running));
        QVERIFY(strip.isVisible());
    }

    // Each shown line's figure columns report their frame as "stripTime:" and
    // the row id (a workflow run: its carrying item's id), its controls theirs;
    // a line out of view reports nothing; a scroll moves them.
    void reportsTimeFrames()
    {
        StripFixture s;
        QJsonArray items { stripWorkflowItem(QStringLiteral("wf"), 0) };
        for (int i = 0; i < 6; ++i)
            items.append(stripRunItem(QStringLiteral("a%1").arg(i), QStringLiteral("running"), i + 1));
        s.chat(items);
        s.strip();
        QCoreApplication::processEvents();
        const ColumnFrames &frames = ColumnFrames::of(s.shell);
        const auto expected = [&](const QString &rowID) {
            const int index = s.list().indexOf(rowID);
            const QRectF columns = s.list().layoutOf(index).columns.translated(
                s.list().lineRect(index).topLeft() + s.list().viewport()->geometry().topLeft());
            return QRectF(s.list().mapTo(s.host.get(), columns.topLeft()), columns.size());
        };
        QWidget *host = s.host.get();
        const auto part = [&](const QString &name) {
            const std::optional<QRectF> frame = frames.frame(name);
            return frame ? std::optional(QRectF(s.list().viewport()->mapFrom(host, frame->topLeft()), frame->size()))
                         : std::nullopt;
        };
        // The workflow run's heading leads the list; its subagents' lines follow.
        QCOMPARE(
            frames.frame(QStringLiteral("stripTime:w-wf")), std::optional(expected(QStringLiteral("workflowrun:wf"))));
        QCOMPARE(frames.frame(QStringLiteral("subagentStrip")),
            std::optional(QRectF(s.view->mapTo(host, QPoint()), QSizeF(s.view->size()))));
        for (const QString &name :
            { QStringLiteral("stripOpenTap:workflowrun:wf"), QStringLiteral("stripStop:workflowrun:wf") })
            QVERIFY2(part(name) && !part(name)->isEmpty(), qPrintable(name));
        const QRectF heading = s.list().lineRect(s.list().indexOf(QStringLiteral("workflowrun:wf")));
        QVERIFY(part(QStringLiteral("stripOpenTap:workflowrun:wf"))->right()
            <= part(QStringLiteral("stripStop:workflowrun:wf"))->left());
        QVERIFY(heading.contains(part(QStringLiteral("stripStop:workflowrun:wf"))->center()));
        const int last = int(s.list().indexOf(QStringLiteral("a5")));
        QVERIFY(s.list().lineRect(last).top() >= s.list().viewport()->height());
        QVERIFY(!frames.frame(QStringLiteral("stripTime:a5")));

        // Scrolled until "a0" is the last line shown, then until it is the first.
        const auto scrollBy = [&](double pixels) {
            QScrollBar *bar = s.list().verticalScrollBar();
            bar->setValue(bar->value() + int(std::lround(pixels)));
        };
        const int a0 = s.list().indexOf(QStringLiteral("a0"));
        scrollBy(s.list().lineRect(a0).bottom() - s.list().viewport()->height());
        QVERIFY(!frames.frame(QStringLiteral("stripTime:w-wf")));
        QCOMPARE(frames.frame(QStringLiteral("stripTime:a0")), std::optional(expected(QStringLiteral("a0"))));
        // Each subagent row's open target and "Background" slot: a click at the
        // middle of the reported open target opens the run.
        for (const QString &name : { QStringLiteral("stripOpenTap:a0"), QStringLiteral("stripBackground:a0") })
            QVERIFY2(part(name) && !part(name)->isEmpty(), qPrintable(name));
        QVERIFY(!frames.frame(QStringLiteral("stripStop:a0")));
        const QRectF open = *part(QStringLiteral("stripOpenTap:a0"));
        const QRectF background = *part(QStringLiteral("stripBackground:a0"));
        const QRectF line = s.list().lineRect(a0);
        QVERIFY(line.contains(open.center()) && line.contains(background.center()));
        QVERIFY(open.right() <= background.left());
        QTest::mouseClick(s.list().viewport(), Qt::LeftButton, {}, open.center().toPoint());
        QCOMPARE(s.model().openRunID(), std::optional<QString>(QStringLiteral("a0")));

        const double top = frames.frame(QStringLiteral("stripTime:a0"))->top();
        const double openTop = frames.frame(QStringLiteral("stripOpenTap:a0"))->top();
        scrollBy(s.list().lineRect(a0).top());
        QVERIFY(frames.frame(QStringLiteral("stripTime:a0"))->top() < top);
        QVERIFY(frames.frame(QStringLiteral("stripOpenTap:a0"))->top() < openTop);
        QCOMPARE(frames.frame(QStringLiteral("stripTime:a4")), std::optional(expected(QStringLiteral("a4"))));
    }

    void shutListPassesUpAndDown()
    {
        StripFixture s;
        // Only earlier entries: the header shows, the list stays shut.
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("done"), 1), personItem(100) });
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        QVERIFY(strip.isVisible());
        QVERIFY(!strip.isListOpen());
        for (const int key : { int(Qt::Key_Up), int(Qt::Key_Down) }) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QCoreApplication::sendEvent(&strip, &press);
            QVERIFY(!press.isAccepted());
        }
        // Return focuses the strip through the model, which unfolds it.
        QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(&strip, &ret);
        QVERIFY(ret.isAccepted());
        QVERIFY(strip.isListOpen());
        QVERIFY(s.model().isStripFocused());
    }

    void headerFoldsAndUnfolds()
    {
        StripFixture s;
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1) });
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        QVERIFY(strip.isListOpen());
        QCOMPARE(strip.headerHelp().left(18), QStringLiteral("Hide the subagents"));
        const qint64 requests = s.f.store->state(kStripSession).editorFocusRequest();
        s.clickHeader();
        QVERIFY(!strip.isListOpen());
        QVERIFY(s.model().foldedSessions().contains(kStripSession));
        QTRY_COMPARE(s.f.store->state(kStripSession).editorFocusRequest(), requests + 1);
        QTRY_COMPARE(strip.height(), 2 + 24 + 2);
        QVERIFY(strip.headerHelp().startsWith(QStringLiteral("Show the subagents (")));

        s.clickHeader();
        QVERIFY(strip.isListOpen());
        QVERIFY(s.model().isStripFocused());
        QCOMPARE(s.model().focusedRowID(), std::optional<QString>(QStringLiteral("a")));
        QTRY_VERIFY(strip.hasFocus());
    }

    // A chevron without scripts under it keeps its width: rows line up.
    void invisibleChevronsKeepTheirWidth()
    {
        StripFixture s;
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1),
            stripRunItem(QStringLiteral("b"), QStringLiteral("running"), 2, QStringLiteral("a")) });
        s.strip();
        QCoreApplication::processEvents();
        const StripLineLayout &top = s.list().layoutOf(s.list().indexOf(QStringLiteral("a")));
        const StripLineLayout &nested = s.list().layoutOf(s.list().indexOf(QStringLiteral("b")));
        QCOMPARE(top.chevron.width(), 16.0);
        QCOMPARE(top.body.left(), top.chevron.right() + 6);
        QCOMPARE(nested.chevron.left() - top.chevron.left(), 12.0);
        QCOMPARE(nested.columns.right(), top.columns.right());
        // Clicking the invisible chevron does nothing.
        const auto lines = s.list().lines();
        s.clickLine(QStringLiteral("a"), top.chevron.center().x());
        QCOMPARE(s.list().lines(), lines);
        QVERIFY(!s.model().openRunID());
    }

    // Assistive technology reads the header as a button valued by the fold
    // state that folds and unfolds, and each line's controls as buttons that
    // do what a click does: open a row, unfold a workflow, ask for a stop.
    void readByAssistiveTechnology()
    {
        StripFixture s;
        s.info.background
            = QList<BackgroundTask> { task(QStringLiteral("k1"), BackgroundTaskKind::agent, QStringLiteral("a"), 0) };
        s.setInfo();
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1, {}, QStringLiteral("Find callers")),
            stripWorkflowItem(QStringLiteral("wf"), 2) });
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        QAccessibleInterface *heading = QAccessible::queryAccessibleInterface(strip.heading());
        QVERIFY(heading);
        QCOMPARE(heading->role(), QAccessible::Button);
        QVERIFY(heading->text(QAccessible::Name).startsWith(QStringLiteral("Subagents")));
        QVERIFY(heading->state().expandable && heading->state().expanded);
        heading->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!strip.isListOpen());
        QVERIFY(heading->state().collapsed && !heading->state().expanded);
        heading->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(strip.isListOpen());

        const auto names = [&](const QString &row) {
            QStringList out;
            for (const AccessibleRowPart &part : s.list().accessibleRowParts(row))
                out << part.identifier + u'=' + part.name;
            return out;
        };
        const QStringList agent = names(QStringLiteral("a"));
        QVERIFY2(agent.contains(QStringLiteral("stop=Stop subagent")), qPrintable(agent.join(u',')));
        QVERIFY(agent.first().startsWith(QStringLiteral("open=")));
        s.list().accessibleRowPartAction(QStringLiteral("a"), QStringLiteral("stop"));
        QVERIFY(s.model().pendingStop());
        s.model().setPendingStop(std::nullopt);
        s.list().accessibleRowPartAction(QStringLiteral("a"), QStringLiteral("open"));
        QCOMPARE(s.model().openRunID(), std::optional<QString>(QStringLiteral("a")));

        QVERIFY(names(QStringLiteral("workflowrun:wf")).first().startsWith(QStringLiteral("open=")));
        const std::optional<bool> open = s.list().accessibleRowExpanded(QStringLiteral("workflowrun:wf"));
        QVERIFY(open);
        s.list().accessibleRowPartAction(QStringLiteral("workflowrun:wf"), QStringLiteral("open"));
        QCOMPARE(s.list().accessibleRowExpanded(QStringLiteral("workflowrun:wf")), std::optional<bool>(!*open));
    }

    // The lines that fold and unfold what they head (the header, a workflow
    // run, a phase with agents, the earlier line) are read as expandable and
    // expanded or collapsed, a state the desktop's reader passes on (not as
    // value text); pressing them flips it. A phase without agents folds nothing.
    void foldStatesAreRead_data()
    {
        QTest::addColumn<QString>("rowID");
        QTest::addColumn<int>("expanded"); // -1: not expandable
        QTest::newRow("header") << "heading" << 1;
        QTest::newRow("running workflow run") << "workflowrun:wf" << 1;
        QTest::newRow("done phase") << "workflowphase:wf:0" << 0;
        QTest::newRow("running phase") << "workflowphase:wf:1" << 1;
        QTest::newRow("phase without agents") << "workflowphase:wf:2" << -1;
        QTest::newRow("earlier line") << "earlier" << 0;
    }
    void foldStatesAreRead()
    {
        QFETCH(QString, rowID);
        QFETCH(int, expanded);
        StripFixture s;
        QJsonObject workflow = stripWorkflowItem(QStringLiteral("wf"), 101);
        {
            QJsonObject run = workflow.value(QStringLiteral("workflow")).toObject();
            QJsonArray phases = run.value(QStringLiteral("phases")).toArray();
            phases.append(
                QJsonObject { { QStringLiteral("index"), 2 }, { QStringLiteral("title"), QStringLiteral("Report") },
                    { QStringLiteral("state"), QStringLiteral("pending") } });
            run.insert(QStringLiteral("phases"), phases);
            workflow.insert(QStringLiteral("workflow"), run);
        }
        s.chat({ stripRunItem(QStringLiteral("old"), QStringLiteral("done"), 1), personItem(100), workflow });
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        QVERIFY(strip.isListOpen());
        // The interface the reader sees for the line, and its pressable part.
        QAccessibleInterface *line = nullptr;
        QAccessibleInterface *press = nullptr;
        if (rowID == u"heading") {
            line = press = QAccessible::queryAccessibleInterface(strip.heading());
        } else {
            const int index = s.list().indexOf(rowID);
            QVERIFY2(index >= 0, qPrintable(rowID));
            s.list().scrollToLine(index);
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&s.list());
            QVERIFY(list);
            const QString name = s.list().accessibleRowName(rowID);
            for (int i = 0; i < list->childCount() && !line; ++i) {
                if (list->child(i)->text(QAccessible::Name) == name)
                    line = list->child(i);
            }
            QVERIFY2(line, qPrintable(name));
            for (int i = 0; i < line->childCount(); ++i) {
                if (line->child(i)->text(QAccessible::Name) == name && line->child(i)->role() == QAccessible::Button)
                    press = line->child(i);
            }
        }
        QVERIFY(line);
        QCOMPARE(line->text(QAccessible::Value), QString());
        const auto reads = [](QAccessibleInterface *element) {
            const QAccessible::State state = element->state();
            if (!state.expandable)
                return -1;
            if (state.expanded == state.collapsed)
                return -2;
            return state.expanded ? 1 : 0;
        };
        QCOMPARE(reads(line), expanded);
        if (expanded < 0) {
            QVERIFY(!press);
            return;
        }
        QVERIFY(press);
        QCOMPARE(reads(press), expanded);
        press->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCoreApplication::processEvents();
        // The list was built again: the line is read afresh.
        if (rowID != u"heading") {
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&s.list());
            const QString name = s.list().accessibleRowName(rowID);
            line = nullptr;
            for (int i = 0; i < list->childCount() && !line; ++i) {
                if (list->child(i)->text(QAccessible::Name) == name)
                    line = list->child(i);
            }
            QVERIFY(line);
        }
        QCOMPARE(reads(line), 1 - expanded);
    }

    // A subagent row's own parts as the reader has them: "Fold this agent"
    // while scripts run under it (it folds them), "Background" while its run
    // is in the foreground of the turn and the row is not nested (it moves
    // the run), each a button that does what a click does.
    void agentRowParts_data()
    {
        QTest::addColumn<QString>("rowID");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("with a script under it") << "a" << QStringList { "open", "fold", "background", "stop" };
        QTest::newRow("nested") << "n" << QStringList { "open" };
        QTest::newRow("in the background") << "g" << QStringList { "open" };
        QTest::newRow("in the foreground") << "f" << QStringList { "open", "background" };
    }
    void agentRowParts()
    {
        QFETCH(QString, rowID);
        QFETCH(QStringList, parts);
        StripFixture s;
        s.info.background
            = QList<BackgroundTask> { task(QStringLiteral("k1"), BackgroundTaskKind::agent, QStringLiteral("a"), 0),
                  task(QStringLiteral("t1"), BackgroundTaskKind::script, QStringLiteral("b-t1"), 2) };
        s.info.background->last().parentTaskId = QStringLiteral("k1");
        s.setInfo();
        QJsonObject moved = stripRunItem(QStringLiteral("g"), QStringLiteral("running"), 5);
        {
            QJsonObject run = moved.value(QStringLiteral("subagent")).toObject();
            run.insert(QStringLiteral("isBackground"), true);
            moved.insert(QStringLiteral("subagent"), run);
        }
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1),
            stripScriptItem(QStringLiteral("t1"), QStringLiteral("running"), 2),
            stripRunItem(QStringLiteral("n"), QStringLiteral("running"), 3, QStringLiteral("a")),
            stripRunItem(QStringLiteral("f"), QStringLiteral("running"), 4), moved });
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        QVERIFY(strip.isListOpen());
        const int index = s.list().indexOf(rowID);
        QVERIFY2(index >= 0, qPrintable(rowID));
        s.list().scrollToLine(index);
        const QString rowName = s.list().accessibleRowName(rowID);
        const auto row = [&]() -> QAccessibleInterface * {
            QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&s.list());
            for (int i = 0; list && i < list->childCount(); ++i) {
                if (list->child(i)->text(QAccessible::Name) == rowName)
                    return list->child(i);
            }
            return nullptr;
        };
        QAccessibleInterface *read = row();
        QVERIFY2(read, qPrintable(rowName));
        QStringList found;
        QAccessibleInterface *fold = nullptr;
        QAccessibleInterface *background = nullptr;
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface *part = read->child(i);
            QCOMPARE(part->role(), QAccessible::Button);
            QVERIFY(part->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            const QString name = part->text(QAccessible::Name);
            if (name == u"Fold this agent") {
                found << QStringLiteral("fold");
                fold = part;
            } else if (name == u"Background") {
                found << QStringLiteral("background");
                background = part;
            } else if (name == u"Stop subagent") {
                found << QStringLiteral("stop");
            } else {
                QCOMPARE(name, rowName);
                found << QStringLiteral("open");
            }
        }
        QCOMPARE(found, parts);
        if (fold) {
            // Pressed, it folds the script under the row away, and back.
            QVERIFY(s.list().indexOf(QStringLiteral("script:t1")) >= 0);
            fold->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(s.list().indexOf(QStringLiteral("script:t1")), -1);
            QVERIFY(s.model().isStripFocused());
            read = row();
            QVERIFY(read);
            fold = read->child(int(found.indexOf(QStringLiteral("fold"))));
            QCOMPARE(fold->text(QAccessible::Name), QStringLiteral("Fold this agent"));
            fold->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QVERIFY(s.list().indexOf(QStringLiteral("script:t1")) >= 0);
            read = row();
            QVERIFY(read);
            background = found.contains(QStringLiteral("background"))
                ? read->child(int(found.indexOf(QStringLiteral("background"))))
                : nullptr;
        }
        if (background) {
            // Pressed, it moves the run to the background once: the part goes while the move runs.
            QCOMPARE(background->text(QAccessible::Name), QStringLiteral("Background"));
            background->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
            QCOMPARE(s.f.source.sentOf<AppToServer::BackgroundTask>(),
                (QList<AppToServer::BackgroundTask> { AppToServer::BackgroundTask { kStripSession, rowID } }));
            QCoreApplication::processEvents();
            QStringList after;
            for (const AccessibleRowPart &part : s.list().accessibleRowParts(rowID))
                after << part.identifier;
            QVERIFY2(!after.contains(QStringLiteral("background")), qPrintable(after.join(u',')));
        } else {
            QVERIFY(s.f.source.sentOf<AppToServer::BackgroundTask>().isEmpty());
        }
    }

    void stopsAskAndReadOnlyDisablesThem()
    {
        StripFixture s;
        s.info.background
            = QList<BackgroundTask> { task(QStringLiteral("k1"), BackgroundTaskKind::agent, QStringLiteral("a"), 0) };
        s.setInfo();
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1, {}, QStringLiteral("Find callers")) });
        s.strip();
        QCoreApplication::processEvents();
        s.clickStop(QStringLiteral("a"));
        QVERIFY(s.model().pendingStop());
        QCOMPARE(s.model().pendingStop()->taskId, QStringLiteral("k1"));
        QCOMPARE(s.model().pendingStop()->title.shown(), QStringLiteral("Stop agent Explore \"Find callers\"?"));
        QCOMPARE(s.model().pendingStop()->message, QStringLiteral("The agent stops now and does not finish its task."));
        s.model().setPendingStop(std::nullopt);

        s.f.goOffline();
        QVERIFY(s.f.store->isReadOnly());
        s.clickStop(QStringLiteral("a"));
        QVERIFY(!s.model().pendingStop());
    }

    // Times tick every second while something runs, every minute otherwise,
    // and a tick never rebuilds the content.
    void clockTicks()
    {
        StripFixture s;
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1) });
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        QCOMPARE(strip.tickInterval(), 1000);
        const quint64 rebuilds = strip.rebuildCount();
        const quint64 ticks = strip.tickCount();
        s.f.clock.advance(3000);
        QCOMPARE(strip.tickCount(), ticks + 3);
        QCOMPARE(strip.rebuildCount(), rebuilds);

        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("done"), 1) });
        QCOMPARE(strip.tickInterval(), 60'000);
        const quint64 idle = strip.tickCount();
        s.f.clock.advance(59'000);
        QCOMPARE(strip.tickCount(), idle);
        s.f.clock.advance(1000);
        QCOMPARE(strip.tickCount(), idle + 1);
    }

    // A tick repaints the times alone: no title is drawn again.
    void clockTickRepaintsTheFiguresAlone()
    {
        StripFixture s;
        s.chat({ stripRunItem(QStringLiteral("a"), QStringLiteral("running"), 1),
            stripRunItem(QStringLiteral("b"), QStringLiteral("running"), 2) });
        SubagentStripView &strip = s.strip();
        // Whatever the first show left to paint is painted first.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        strip.list()->viewport()->repaint();
        struct Paints : QObject
        {
            QRegion region;
            bool eventFilter(QObject *, QEvent *event) override
            {
                if (event->type() == QEvent::Paint)
                    region += static_cast<QPaintEvent *>(event)->region();
                return false;
            }
        } paints;
        strip.list()->viewport()->installEventFilter(&paints);
        s.f.clock.advance(strip.tickInterval());
        QTRY_VERIFY(!paints.region.isEmpty());
        for (const QString &id : { QStringLiteral("a"), QStringLiteral("b") }) {
            const int index = s.list().indexOf(id);
            const StripLineLayout &layout = s.list().layoutOf(index);
            const QPointF at = s.list().lineRect(index).topLeft();
            QVERIFY(!layout.title.isEmpty());
            QVERIFY2(!paints.region.intersects(layout.title.translated(at).toAlignedRect()), qPrintable(id));
            QVERIFY(paints.region.intersects(layout.columns.translated(at).toAlignedRect()));
        }
    }

    // A chat change repaints only what changed, from layouts kept by row: what the window
    // shows afterwards is what a fresh paint of the strip shows, and each shown line's
    // layout is the one its new content makes.
    void changedRowsShowTheirNewLook_data()
    {
        QTest::addColumn<QJsonArray>("change");
        QTest::newRow("a title renamed") << QJsonArray { stripRunItem(
            QStringLiteral("b"), QStringLiteral("running"), 2, {}, QStringLiteral("Measure the contrast")) };
        QTest::newRow("a run finished") << QJsonArray { stripRunItem(
            QStringLiteral("b"), QStringLiteral("done"), 2, {}, QStringLiteral("Check the contrast")) };
        QTest::newRow("a script grows a summary, the lines below move") << QJsonArray { stripScriptItem(
            QStringLiteral("t1"), QStringLiteral("running"), 1, QStringLiteral("2 lint errors in **Toggle.tsx**")) };
    }
    void changedRowsShowTheirNewLook()
    {
        QFETCH(QJsonArray, change);
        StripFixture s;
        s.info.background = QList<BackgroundTask> { task(
            QStringLiteral("t1"), BackgroundTaskKind::script, QStringLiteral("b-t1"), 1) };
        s.setInfo();
        s.chat({ stripRunItem(
                     QStringLiteral("a"), QStringLiteral("running"), 0, {}, QStringLiteral("Find every colour")),
            stripScriptItem(QStringLiteral("t1"), QStringLiteral("running"), 1),
            stripRunItem(QStringLiteral("b"), QStringLiteral("running"), 2, {}, QStringLiteral("Check the contrast")),
            stripRunItem(
                QStringLiteral("c"), QStringLiteral("running"), 3, {}, QStringLiteral("Run the page tests")) });
        SubagentStripView &strip = s.strip();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        // The pixels the window shows: the backing store's image (offscreen).
        const auto *shown = dynamic_cast<const QImage *>(s.host->backingStore()->paintDevice());
        QVERIFY(shown);
        const QRect area(strip.mapTo(s.host.get(), QPoint()), strip.size());
        const QImage before = shown->copy(area);

        s.merge(change);
        QCoreApplication::processEvents();
        const QImage after = shown->copy(area).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(after != before.convertToFormat(QImage::Format_ARGB32));
        const QImage fresh = s.host->grab().toImage().copy(area).convertToFormat(QImage::Format_ARGB32);
        if (after != fresh) {
            after.save(m_look.pngPath(QStringLiteral("strip-change-shown")));
            fresh.save(m_look.pngPath(QStringLiteral("strip-change-fresh")));
            QFAIL("the window shows something else than the strip paints");
        }
        const StripFonts fonts = StripFonts::current();
        for (int i = 0; i < s.list().lines().size(); ++i) {
            const StripLine &line = s.list().lines()[i];
            const StripLineLayout made = StripLinePainter::layOut(line, s.list().viewport()->width(), fonts);
            const StripLineLayout &kept = s.list().layoutOf(i);
            QCOMPARE(kept.titleText, made.titleText);
            QCOMPARE(kept.summaryText, made.summaryText);
            QCOMPARE(kept.columns, made.columns);
        }
    }

    // A reveal opens the run through the model; the strip unfolds and shows the row.
    void revealedRowComesIntoView()
    {
        StripFixture s;
        QJsonArray items;
        for (int i = 0; i < 9; ++i)
            items.append(stripRunItem(QStringLiteral("a%1").arg(i), QStringLiteral("running"), i));
        s.chat(items);
        SubagentStripView &strip = s.strip();
        QCoreApplication::processEvents();
        strip.list()->verticalScrollBar()->setValue(0);
        s.model().foldList();
        QVERIFY(!strip.isListOpen());
        s.model().open(QStringLiteral("a8"), kStripSession);
        QVERIFY(strip.isListOpen());
        const QRectF row = s.list().lineRect(s.list().indexOf(QStringLiteral("a8")));
        QCOMPARE(row.bottom(), double(s.list().viewport()->height()));
    }

    // One frame timer for every pulsing host: idle without a visible pulse
    // and with either motion switch off.
    void pulseFrames()
    {
        m_look.prefs.setAnimationsEnabled(true);
        m_look.look->refresh();
        VirtualClock clock;
        auto frames = WorkingPulseFrames::forClock(clock);
        QVERIFY(WorkingPulseFrames::forClock(clock) == frames);
        QWidget host;
        host.show();
        int repaints = 0;
        frames->setPulsing(&host, true, [&repaints] { ++repaints; });
        // A frame at each step of the drawn pulse: two half periods' worth a cycle.
        clock.advance(qint64(2000 * WorkingPulseFrames::kHalfPeriod));
        QCOMPARE(repaints, 2 * WorkingIndicator::kPulseSteps);
        host.hide();
        clock.advance(WorkingPulseFrames::longestFrameGapMs());
        QVERIFY(!frames->isRunning());
        host.show();
        frames->setPulsing(&host, true, [&repaints] { ++repaints; });
        QVERIFY(frames->isRunning());
        frames->setPulsing(&host, false, [&repaints] { ++repaints; });
        clock.advance(WorkingPulseFrames::longestFrameGapMs());
        QVERIFY(!frames->isRunning());

        // The app's preference and the desktop's setting each stop the motion.
        QVERIFY(WorkingPulseFrames::motionAllowed());
        m_look.scheme.setAllowsAnimations(false);
        QVERIFY(!WorkingPulseFrames::motionAllowed());
        frames->setPulsing(&host, true, [&repaints] { ++repaints; });
        QVERIFY(!frames->isRunning());
        m_look.scheme.setAllowsAnimations(true);
        m_look.prefs.setAnimationsEnabled(false);
        m_look.look->refresh();
        QVERIFY(!WorkingPulseFrames::motionAllowed());
        frames->remove(&host);
    }

    // Each state draws its own glyph: a check in green for done, a cross in red
    // for failed, a stop square in the secondary colour for stopped, the working
    // indicator for running and waiting, and the dotted ring for a queued agent
    // whatever its state. Each is compared with that glyph drawn on its own.
    void stateGlyphs_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<QString>("glyph");
        using S = SubagentState;
        QTest::newRow("done") << int(S::done) << false << "checkmark";
        QTest::newRow("failed") << int(S::failed) << false << "xmark";
        QTest::newRow("stopped") << int(S::stopped) << false << "stop.fill";
        QTest::newRow("running") << int(S::running) << false << "indicator";
        QTest::newRow("waiting") << int(S::waiting) << false << "indicator";
        QTest::newRow("queued, waiting") << int(S::waiting) << true << "queued";
        QTest::newRow("queued, running") << int(S::running) << true << "queued";
        QTest::newRow("queued, done") << int(S::done) << true << "queued";
        QTest::newRow("queued, failed") << int(S::failed) << true << "queued";
    }
    void stateGlyphs()
    {
        QFETCH(int, state);
        QFETCH(bool, queued);
        QFETCH(QString, glyph);
        const QRectF frame(0, 0, SubagentStateGlyph::kWidth, SubagentStateGlyph::kWidth);
        const auto draw = [&](const std::function<void(QPainter &)> &paint) {
            QImage image(QSize(14, 14) * 4, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(4);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            paint(painter);
            painter.end();
            return image;
        };
        const auto glyphOf = [&](SubagentState s, bool q) {
            return draw([&](QPainter &p) { SubagentStateGlyph::paint(p, frame, s, q, false, 0, false); });
        };
        const QImage shown = glyphOf(SubagentState(state), queued);
        QImage expected;
        if (glyph == QLatin1String("indicator")) {
            expected = draw([&](QPainter &p) {
                WorkingIndicator::paint(p, frame, AppPalette::color(PaletteColor::amber, false),
                    SubagentStateGlyph::kIndicatorDiameter, true, SubagentStateGlyph::kPulseHalfPeriod, 0, false);
            });
        } else if (glyph == QLatin1String("queued")) {
            // The same ring for every state, in the secondary colour, unlike any other glyph.
            expected = glyphOf(SubagentState::waiting, true);
            const QColor secondary = AppPalette::system(SystemColor::secondaryLabel, false);
            int inked = 0;
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    const QColor pixel = shown.pixelColor(x, y);
                    // Inked where the ring is fully drawn (the colour may be see-through).
                    if (pixel.alpha() < secondary.alpha() * 0.9)
                        continue;
                    ++inked;
                    QVERIFY2(std::abs(pixel.red() - secondary.red()) <= 8
                            && std::abs(pixel.green() - secondary.green()) <= 8
                            && std::abs(pixel.blue() - secondary.blue()) <= 8,
                        qPrintable(pixel.name()));
                }
            }
            QVERIFY(inked > 0);
            for (const SubagentState other :
                { SubagentState::running, SubagentState::done, SubagentState::failed, SubagentState::stopped })
                QVERIFY(shown != glyphOf(other, false));
        } else {
            const QColor color = glyph == QLatin1String("checkmark") ? AppPalette::color(PaletteColor::green, false)
                : glyph == QLatin1String("xmark")                    ? AppPalette::color(PaletteColor::red, false)
                                                  : AppPalette::system(SystemColor::secondaryLabel, false);
            QVERIFY(Symbols::has(glyph));
            expected = draw([&](QPainter &p) { Symbols::paint(p, QRectF(2.5, 2.5, 9, 9), glyph, color); });
        }
        QVERIFY(!expected.isNull());
        QVERIFY2(shown == expected, qPrintable(glyph));
        // Drawn, not empty.
        QVERIFY(shown != draw([](QPainter &) {}));
    }

    // The title gives way last: a narrow strip drops the model name first,
    // then the columns, then the note, and only then cuts the title (before,
    // the title went down to "Fi…" while model, time and cost stayed). The
    // badge, the title and whatever trailing details stay never overlap.
    void narrowRowsGiveWayToTheTitle_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("queued");
        QTest::addColumn<bool>("model");
        QTest::addColumn<bool>("columns");
        QTest::addColumn<bool>("note");
        QTest::addColumn<bool>("wholeTitle");
        QTest::newRow("wide") << 800.0 << false << true << true << false << true;
        QTest::newRow("no room for the model") << 560.0 << false << false << true << false << true;
        QTest::newRow("no room for the columns") << 440.0 << false << false << false << false << true;
        QTest::newRow("no room for the whole title") << 260.0 << false << false << false << false << false;
        QTest::newRow("narrower than the badge") << 90.0 << false << false << false << false << false;
        QTest::newRow("queued, wide") << 800.0 << true << true << true << true << true;
        QTest::newRow("queued, no room for the columns") << 500.0 << true << false << false << true << true;
        QTest::newRow("queued, no room for the note") << 400.0 << true << false << false << false << true;
        QTest::newRow("queued, no room for the whole title") << 260.0 << true << false << false << false << false;
    }
    void narrowRowsGiveWayToTheTitle()
    {
        QFETCH(double, width);
        QFETCH(bool, queued);
        QFETCH(bool, model);
        QFETCH(bool, columns);
        QFETCH(bool, note);
        QFETCH(bool, wholeTitle);
        SubagentStripRow row;
        row.id = QStringLiteral("a");
        row.title = u"Find every colour constant in the app";
        row.agentType = u"general-purpose";
        row.model = u"claude-sonnet-4-5";
        row.stopTaskID = QStringLiteral("k1");
        row.isQueued = queued;
        StripLine line;
        line.kind = StripLine::Kind::agent;
        line.id = row.id;
        line.row = row;
        const StripLineLayout l = StripLinePainter::layOut(line, width, StripFonts::current());
        QCOMPARE(!l.modelText.isEmpty(), model);
        QCOMPARE(!l.columns.isNull(), columns);
        QCOMPARE(!l.noteText.isEmpty(), note);
        QCOMPARE(l.titleText == row.title.shown(), wholeTitle);
        QVERIFY(l.title.left() >= l.badge.right());
        double end = l.noteText.isEmpty() ? l.title.right() : l.note.right();
        if (model) {
            QVERIFY2(l.model.left() >= end, qPrintable(QString::number(l.model.left())));
            end = l.model.right();
        }
        if (columns)
            QVERIFY2(l.columns.left() >= end, qPrintable(QString::number(l.columns.left())));
    }

    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light 420") << false << 420;
        QTest::newRow("dark 420") << true << 420;
        QTest::newRow("light 800") << false << 800;
        QTest::newRow("dark 800") << true << 800;
    }
    void renders()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        m_look.scheme.setPrefersDark(dark);
        m_look.look->refresh();
        StripFixture s;
        s.info.background
            = QList<BackgroundTask> { task(QStringLiteral("k1"), BackgroundTaskKind::agent, QStringLiteral("a"), 0),
                  task(QStringLiteral("t1"), BackgroundTaskKind::script, QStringLiteral("b-t1"), 5),
                  task(QStringLiteral("wf"), BackgroundTaskKind::script, QStringLiteral("w-wf"), 6) };
        s.setInfo();
        s.chat({ stripRunItem(QStringLiteral("e"), QStringLiteral("done"), 0), personItem(1),
            stripRunItem(
                QStringLiteral("a"), QStringLiteral("running"), 2, {}, QStringLiteral("Find every colour constant")),
            stripRunItem(QStringLiteral("b"), QStringLiteral("done"), 3, QStringLiteral("a"),
                QStringLiteral("Check the contrast")),
            stripRunItem(QStringLiteral("c"), QStringLiteral("failed"), 4, {}, QStringLiteral("Run the page tests")),
            stripScriptItem(QStringLiteral("t1"), QStringLiteral("running"), 5),
            stripScriptItem(
                QStringLiteral("t2"), QStringLiteral("failed"), 5, QStringLiteral("2 lint errors in **Toggle.tsx**")),
            stripWorkflowItem(QStringLiteral("wf"), 6) });
        s.f.clock.advance(75'000);
        SubagentStripView &strip = s.strip(width);
        QCoreApplication::processEvents();
        s.model().open(QStringLiteral("a"), kStripSession);
        s.model().setEarlierOpen(true);
        s.model().setStripFocused(true);
        s.model().setFocusedRowID(QStringLiteral("c"));
        QCoreApplication::processEvents();

        const auto save = [&](const QString &name) {
            const QImage image = s.host->grab().toImage();
            QVERIFY(image.save(m_look.pngPath(name)));
            QCOMPARE(strip.width(), width - 16);
            QVERIFY2(hasContent(strip.grab().toImage(), QPoint(1, 1)), qPrintable(name));
        };
        QCOMPARE(s.list().height(), 120);
        save(QStringLiteral("strip-open-%1").arg(width));
        // The workflow at the top.
        s.list().verticalScrollBar()->setValue(
            int(s.list().lineTop(s.list().indexOf(QStringLiteral("workflowrun:wf")))));
        QCoreApplication::processEvents();
        save(QStringLiteral("strip-open-workflow-%1").arg(width));
        // The rest of the list, scrolled to its end.
        s.list().verticalScrollBar()->setValue(s.list().verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        save(QStringLiteral("strip-open-end-%1").arg(width));
        s.model().foldList();
        QCoreApplication::processEvents();
        QTRY_COMPARE(strip.height(), 28);
        save(QStringLiteral("strip-folded-%1").arg(width));
    }
};

HALVERY_TEST(StripTest);
#include "tst_strip.moc"

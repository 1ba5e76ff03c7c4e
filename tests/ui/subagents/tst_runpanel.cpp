// The run panel offscreen in virtual time: the header (places kept without a
// stop or menu entries, read-only stop, the status line's ticks), the copy
// entries, the prompt card's fold, the script output panel (its watch
// messages as sent, the output cases, following, "Copy output"), the host's
// keys and routes, and renders light and dark.

#include "../composer/ComposerTestLook.h"
#include "RunPanelSamples.h"
#include "store/app/ScriptOutputStore.h"
#include "store/find/FindTypes.h"
#include "store/session/SessionState.h"
#include "store/shell/window/FindBarState.h"
#include "store/shell/window/SubagentStrip.h"
#include "support/TestMain.h"
#include "ui/keys/Shortcuts.h"
#include "ui/kit/KitButton.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/subagents/RunPanelHeader.h"
#include "ui/subagents/ScriptOutputPanel.h"
#include "ui/subagents/ScriptOutputView.h"
#include "ui/subagents/SubagentPanelRoute.h"
#include "ui/subagents/SubagentPromptCard.h"
#include "ui/subagents/SubagentRunPanelContent.h"
#include "ui/subagents/SubagentRunPanelHost.h"
#include "ui/subagents/SubagentRunSteps.h"
#include "ui/subagents/SubagentStep.h"
#include "ui/subagents/WorkflowAgentPanel.h"

#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;
using namespace halvery::test::runpanel;

namespace {

// A widget shown in a window of its own, `width` wide.
template <class W> struct Shown
{
    Shown(W *made, int width = 420, int height = 480)
        : widget(made)
    {
        host = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(host.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // From here `host` owns the widget through Qt's parent relation. It is deleted with the
        // host, so callers pass a new one and do not delete it.
        widget->setParent(host.get());
        layout->addWidget(widget);
        host->resize(width, height);
        host->show();
        // Keyboard focus goes to widgets of the active window, so tests that click and type depend
        // on this.
        QApplication::setActiveWindow(host.get());
        // Lets the show and layout events run, so geometry and visibility are settled when the
        // constructor returns.
        QCoreApplication::processEvents();
    }
    std::unique_ptr<QWidget> host;
    W *widget;
};

// A steps list showing one prompt card, `width` wide.
struct PromptList
{
    // Puts one prompt step into a real steps list, because the card's height, its toggle and
    // clicks on it depend on being laid out there.
    PromptList(ShellState &shell, const QString &prompt, int width)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        list = new SubagentRunSteps(clock, window.get());
        layout->addWidget(list);
        window->resize(width, 600);
        window->show();
        QCoreApplication::processEvents();
        SubagentStep step;
        step.kind = SubagentStep::Kind::prompt;
        step.item.id = QStringLiteral("p");
        step.text = MarkedText::prose(prompt);
        step.label = u"Prompt";
        ChatCellEnvironment env = SubagentRunSteps::environment(nullptr, &shell);
        // The environment is built without a store, so the clock is set by hand to the one the
        // list uses.
        env.clock = &clock;
        list->setSteps({ step }, kSession, false, env);
        QCoreApplication::processEvents();
    }
    // Looked up afresh at each call. The result is null if the first row has no cell or a cell of
    // another type.
    [[nodiscard]] SubagentPromptCard *card() const { return dynamic_cast<SubagentPromptCard *>(list->cell(0)); }
    // Declared before `window`: members are destroyed in reverse order, so the clock outlives the
    // list that was given it.
    VirtualClock clock;
    std::unique_ptr<QWidget> window;
    SubagentRunSteps *list = nullptr;
};

// Keeps the script output messages alone, in the order they were sent, so that exact comparisons
// do not depend on other traffic of the store.
QStringList sentJson(const ScriptedSource &source)
{
    QStringList out;
    for (const AppToServer &m : source.sent) {
        const QString type = m.type();
        if (type.startsWith(QLatin1String("script.output")))
            out << QString::fromUtf8(wire::encodeJson(m));
    }
    return out;
}

// The full header of the tests. Two parts are optional: the stop exists when `onStop` is set, the
// menu has entries when `withMenu` is true. Close button and position stay in either case, so that
// two headers can be compared place by place.
RunPanelHeader::Config headerConfig(bool withStop, bool withMenu)
{
    RunPanelHeader::Config c;
    c.badge = u"Explore";
    c.title = u"Find the colour constants";
    c.glyphState = SubagentState::running;
    c.isLive = true;
    c.statusLine = [](double) { return MarkedText(u"running · 1m 05s"); };
    // The entries come from a function called later, hence `withMenu` is captured by value. The
    // key is "k" with or without entries, and menus compare equal by key.
    c.menu = RunPanelMenu { QStringLiteral("k"),
        [withMenu] {
            QList<RunPanelMenuItem> items;
            if (withMenu)
                items << RunPanelMenuItem::copy({ SessionCopyItem::Kind::agentID, QStringLiteral("a1b2c3") });
            return items;
        } };
    if (withStop)
        c.onStop = [] {};
    c.stopLabel = QStringLiteral("Stop");
    c.stopHelp = QStringLiteral("Stop this subagent");
    c.showsClose = true;
    c.onClose = [] {};
    c.position = QStringLiteral("2 of 5");
    return c;
}

} // namespace

// The look is shared by the whole class, while the tests build their own store, window and panel.
class RunPanelTest : public QObject
{
    Q_OBJECT

private:
    ComposerTestLook m_look;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_look.install(QStringLiteral("subagents"))); }
    void cleanupTestCase() { m_look.uninstall(); }
    // Runs before each test and each data row. The colour scheme is shared by the class and
    // following is a static setting of ScriptOutputView, so a dark render or a scrolled output
    // would otherwise leak into the next test.
    void init()
    {
        m_look.scheme.setPrefersDark(false);
        // The look is refreshed after the scheme has changed, so that it takes up the new value
        // before widgets are made.
        m_look.look->refresh();
        ScriptOutputView::setFollowing(true);
    }

    // The title, menu and close button keep their places whether or not a
    // stop (or any menu entry) is offered; a read-only store disables the stop.
    void headerKeepsPlaces_data()
    {
        QTest::addColumn<bool>("withStop");
        QTest::addColumn<bool>("withMenu");
        QTest::newRow("no stop") << false << true;
        QTest::newRow("no menu entries") << true << false;
        QTest::newRow("neither") << false << false;
    }
    // Lays out a full header beside one that lacks parts, in windows of the same size, and
    // compares the rectangles of title, menu, stop and close button.
    void headerKeepsPlaces()
    {
        QFETCH(bool, withStop);
        QFETCH(bool, withMenu);
        PanelFixture s;
        Shown full(new RunPanelHeader(*s.f.store));
        full.widget->setConfig(headerConfig(true, true));
        Shown other(new RunPanelHeader(*s.f.store));
        other.widget->setConfig(headerConfig(withStop, withMenu));
        QCoreApplication::processEvents();
        // A hidden button is compared as well: it must hold the rectangle it would have if shown,
        // or the others would move when a stop comes or goes.
        for (const auto &[a, b] : { std::pair<QWidget *, QWidget *> { full.widget->title(), other.widget->title() },
                 { full.widget->menuButton(), other.widget->menuButton() },
                 { full.widget->stopButton(), other.widget->stopButton() },
                 { full.widget->closeButton(), other.widget->closeButton() } })
            QCOMPARE(b->geometry(), a->geometry());
        QCOMPARE(other.widget->stopButton()->isVisible(), withStop);
        QCOMPARE(other.widget->menuButton()->isVisible(), withMenu);
        QCOMPARE(other.widget->menuButton()->isEnabled(), withMenu);
        // Read-only: shown, not enabled.
        s.f.goOffline();
        // Going offline makes the store read-only. The stop stays visible but disabled, and comes
        // back with the connection without a new config.
        QVERIFY(s.f.store->isReadOnly());
        QCOMPARE(full.widget->stopButton()->isVisible(), true);
        QCOMPARE(full.widget->stopButton()->isEnabled(), false);
        s.f.goOnline();
        QCOMPARE(full.widget->stopButton()->isEnabled(), true);
    }

    // The status line is evaluated every second while live, every minute
    // otherwise, on the store's clock.
    void statusLineTicks_data()
    {
        // At one evaluation a second, 5 s give 5. At one a minute, 59 s give none and 120 s give
        // 2.
        QTest::addColumn<bool>("live");
        QTest::addColumn<int>("advanceMs");
        QTest::addColumn<int>("evaluations");
        QTest::newRow("live, 5 s") << true << 5'000 << 5;
        QTest::newRow("not live, 59 s") << false << 59'000 << 0;
        QTest::newRow("not live, 2 min") << false << 120'000 << 2;
    }
    void statusLineTicks()
    {
        QFETCH(bool, live);
        QFETCH(int, advanceMs);
        QFETCH(int, evaluations);
        PanelFixture s;
        int calls = 0;
        RunPanelHeader::Config c = headerConfig(true, true);
        c.isLive = live;
        // Counts its calls. Both captured variables are declared before the header and so outlive
        // it.
        c.statusLine = [&calls, &s](double now) {
            ++calls;
            return MarkedText::name(QString::number(qint64(now - s.f.clock.nowMs())));
        };
        Shown shown(new RunPanelHeader(*s.f.store));
        shown.widget->setConfig(c);
        QCoreApplication::processEvents();
        // Setting the config and the first layout evaluate the line too, so counting starts from
        // here.
        const int before = calls;
        s.f.clock.advance(advanceMs);
        QCOMPARE(calls - before, evaluations);
        QCOMPARE(shown.widget->tickInterval(), live ? 1000 : 60'000);
    }

    // An attributed title stands in place of the plain one; the back button
    // names its place.
    void headerTitleAndBack()
    {
        // The config still has its plain title, "Find the colour constants", so the check on the
        // shown title proves that the attributed one wins.
        PanelFixture s;
        RunPanelHeader::Config c = headerConfig(false, false);
        c.attributedTitle = AttributedText(QStringLiteral("npm test"));
        // Setting `onBack` is what brings the back button; `backTitle` supplies the name in its
        // label.
        c.onBack = [] {};
        c.backTitle = u"Explore";
        Shown shown(new RunPanelHeader(*s.f.store));
        shown.widget->setConfig(c);
        QCOMPARE(shown.widget->shownTitle(), QStringLiteral("npm test"));
        QVERIFY(shown.widget->backButton()->isVisible());
        QCOMPARE(shown.widget->backButton()->accessibleName(), QStringLiteral("Back to Explore"));
        // The tool tip adds the Escape key to the accessible name, in the form the shortcut
        // catalog gives for this platform.
        QCOMPARE(shown.widget->backButton()->toolTip(),
            QStringLiteral("Back to Explore (%1)").arg(ShortcutCatalog::display(Qt::Key_Escape, 0)));
        QCOMPARE(shown.widget->positionLabel()->text(), QStringLiteral("2 of 5"));
    }

    // What the copy entries put on the clipboard.
    void copyEntries_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("copied");
        // Both references have the same entry id but differ in what is copied: "Fix login" becomes
        // the quoted mention @"Fix login", "agent-x" is copied as it is.
        QTest::newRow("reference with a mention")
            << int(SessionCopyItem::Kind::sessionRef) << QStringLiteral("Fix login") << QStringLiteral("session-ref")
            << QStringLiteral("@\"Fix login\"");
        QTest::newRow("reference without one") << int(SessionCopyItem::Kind::sessionRef) << QStringLiteral("agent-x")
                                               << QStringLiteral("session-ref") << QStringLiteral("agent-x");
        QTest::newRow("agent id") << int(SessionCopyItem::Kind::agentID) << QStringLiteral("a1b2c3d4")
                                  << QStringLiteral("agent-id") << QStringLiteral("a1b2c3d4");
        QTest::newRow("transcript") << int(SessionCopyItem::Kind::agentTranscript) << QStringLiteral("/t/a.jsonl")
                                    << QStringLiteral("agent-transcript") << QStringLiteral("/t/a.jsonl");
    }
    // Runs the entry's action directly, without a menu or header. The kind travels through the
    // table as an int and is cast back here.
    void copyEntries()
    {
        QFETCH(int, kind);
        QFETCH(QString, payload);
        QFETCH(QString, id);
        QFETCH(QString, copied);
        const RunPanelMenuItem item = RunPanelMenuItem::copy({ SessionCopyItem::Kind(kind), payload });
        QCOMPARE(item.id, id);
        item.action();
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }
    void copyOutputWithoutTextCopiesEmptyText()
    {
        // Puts a text there first, so that an empty clipboard afterwards shows the action really
        // wrote and did not just do nothing.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        const RunPanelMenuItem item = RunPanelMenuItem::copyOutput([] { return std::optional<QString>(); });
        QCOMPARE(item.title, QStringLiteral("Copy output"));
        item.action();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        // Menus are equal by key alone.
        QVERIFY((RunPanelMenu { QStringLiteral("a"), [] { return QList<RunPanelMenuItem>(); } })
            == (RunPanelMenu {
                QStringLiteral("a"), [] { return QList<RunPanelMenuItem> { RunPanelMenuItem::copyOutput({}) }; } }));
    }

    // A prompt folds only when strictly taller than the folded height; the
    // toggle flips it, and the choice outlives a new width.
    void promptCardFolds()
    {
        ShellState shell;
        PromptList list(shell, QStringLiteral("Find the tests."), 360);
        SubagentPromptCard *shortCard = list.card();
        QVERIFY(shortCard);
        QCOMPARE(shortCard->foldedHeight(), 120.0); // the default text size
        // At or below the folded height of 120 there is nothing to hide, so the card offers no
        // toggle.
        QVERIFY(shortCard->fullHeight() <= 120);
        QVERIFY(shortCard->buttons().isEmpty());
        QString longText;
        // Thirty paragraphs, far more than 120 high at this width.
        for (int i = 0; i < 30; ++i)
            longText += QStringLiteral("Line %1 of a long prompt.\n\n").arg(i);
        PromptList longList(shell, longText, 360);
        SubagentPromptCard *card = longList.card();
        QVERIFY(card->fullHeight() > 120);
        QVERIFY(card->isFolded());
        QCOMPARE(card->toggleTitle(), QStringLiteral("Show more"));
        const QList<ChatRowCell::Button> buttons = card->buttons();
        QCOMPARE(buttons.size(), 1);
        // The toggle is the last thing in a folded card: the card ends at its lower edge, and it
        // starts below the 120 of text, both paddings and the spacing.
        QCOMPARE(card->height(), buttons.first().rect.bottom());
        QCOMPARE(
            buttons.first().rect.top(), 120 + 2 * SubagentPromptCard::kPaddingV + SubagentPromptCard::kToggleSpacing);
        // Kept from before the click for two uses: the button's rectangle is relative to the card
        // and needs the row's origin added, and the expanded row is compared with this height.
        const QRectF row = longList.list->rowRect(0);
        QTest::mouseClick(
            longList.list->viewport(), Qt::LeftButton, {}, (row.topLeft() + buttons.first().rect.center()).toPoint());
        QVERIFY(!card->isFolded());
        QCOMPARE(card->toggleTitle(), QStringLiteral("Show less"));
        QVERIFY(longList.list->rowRect(0).height() > row.height());
        // A narrower window makes the card lay out its text again. The same card must stay
        // expanded and take the new width, less the margin on both sides.
        longList.window->resize(300, 600);
        QCoreApplication::processEvents();
        QVERIFY(card->isExpanded());
        QCOMPARE(card->laidOutWidth(), longList.list->viewport()->width() - 2 * SubagentRunSteps::kMargin);
    }
    // The fold test at the edge: exactly the folded height stays whole.
    void promptCardEdge_data()
    {
        QTest::addColumn<double>("extra");
        QTest::addColumn<bool>("folds");
        QTest::newRow("120 pt") << 0.0 << false;
        QTest::newRow("121 pt") << 1.0 << true;
    }
    // Asks the fold rule with plain numbers, so no prompt has to be made that is exactly 120 or
    // 121 high.
    void promptCardEdge()
    {
        QFETCH(double, extra);
        QFETCH(bool, folds);
        ShellState shell;
        PromptList list(shell, QStringLiteral("x"), 360);
        QCOMPARE(list.card()->folds(list.card()->foldedHeight() + extra), folds);
    }

    // One watch when shown, none on a redraw; another script moves the watch;
    // going away unwatches and drops the output. Exact messages as sent.
    void scriptPanelWatches()
    {
        PanelFixture s;
        // The use ids b-t1 and b-t2 are those scriptItem() gives to the calls, which ties the
        // tasks to their chat items.
        s.info.background = QList<BackgroundTask> { backgroundTask(QStringLiteral("t1"), BackgroundTaskKind::script,
                                                        QStringLiteral("b-t1")),
            backgroundTask(QStringLiteral("t2"), BackgroundTaskKind::script, QStringLiteral("b-t2")) };
        s.setInfo();
        s.chat({ scriptItem(QStringLiteral("t1"), QStringLiteral("running"), 1),
            scriptItem(QStringLiteral("t2"), QStringLiteral("running"), 2) });
        // A script opens under "script:" and its task id. It is opened before the host exists, so
        // the host has to show it from the start.
        s.model().open(QStringLiteral("script:t1"), kSession);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 500);
        auto *panel = qobject_cast<ScriptOutputPanel *>(host.widget->route()->shown());
        QVERIFY(panel);
        // Compared as text, so the order of the keys counts as well as their values.
        QCOMPARE(sentJson(s.f.source),
            QStringList { QStringLiteral("{\"id\":\"S\",\"taskId\":\"t1\",\"type\":\"script.output.watch\"}") });
        QVERIFY(s.f.store->watchedScripts.contains({ kSession, QStringLiteral("t1") }));
        QCOMPARE(panel->body()->message(), std::optional<QString>(QStringLiteral("No output yet")));
        // A redraw (new chat) sends nothing more.
        s.chat({ scriptItem(QStringLiteral("t1"), QStringLiteral("running"), 1),
            scriptItem(QStringLiteral("t2"), QStringLiteral("running"), 2) });
        // The chat came in again with equal items; a second watch here would mean that the panel
        // watches on each update.
        QCOMPARE(sentJson(s.f.source).size(), 1);
        // Gives t1 some stored output, so that the check after the switch can tell it was dropped.
        s.output(QStringLiteral("t1"), QStringLiteral("PASS a.test.ts\n"));
        s.model().open(QStringLiteral("script:t2"), kSession);
        // Another script reuses the same panel widget. The old script is unwatched before the new
        // one is watched, which the order of the messages below pins down.
        QCOMPARE(host.widget->route()->shown(), panel);
        QCOMPARE(sentJson(s.f.source),
            (QStringList { QStringLiteral("{\"id\":\"S\",\"taskId\":\"t1\",\"type\":\"script.output.watch\"}"),
                QStringLiteral("{\"id\":\"S\",\"taskId\":\"t1\",\"type\":\"script.output.unwatch\"}"),
                QStringLiteral("{\"id\":\"S\",\"taskId\":\"t2\",\"type\":\"script.output.watch\"}") }));
        QVERIFY(!s.f.store->scriptOutputs().output(kSession, QStringLiteral("t1")));
        // Closing: unwatch, out of the watched set, output dropped.
        s.output(QStringLiteral("t2"), QStringLiteral("x\n"));
        host.widget->close();
        // The work done on closing is given a turn of the event loop before the messages are read.
        QCoreApplication::processEvents();
        QCOMPARE(sentJson(s.f.source).last(),
            QStringLiteral("{\"id\":\"S\",\"taskId\":\"t2\",\"type\":\"script.output.unwatch\"}"));
        QVERIFY(s.f.store->watchedScripts.isEmpty());
        QVERIFY(!s.f.store->scriptOutputs().output(kSession, QStringLiteral("t2")));
        // Closing the host also clears the open run in the model, so the window does not hold on
        // to a panel that has gone.
        QVERIFY(!s.model().openRunID());
    }

    // The output part for each case of the stored output.
    void scriptOutputCases_data()
    {
        // An empty `message` stands for no message. The state decides the words for empty output:
        // a finished script "wrote no output", while a running one says "No output yet", as
        // scriptPanelWatches() checks.
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("truncated");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("notice");
        QTest::newRow("finished, empty") << "done"
                                         << "" << false << true << "The script wrote no output" << false;
        // Text had been stored, yet with the file gone the message takes the place of the output.
        QTest::newRow("gone") << "done"
                              << "old" << false << false << "The output file is gone" << false;
        QTest::newRow("truncated") << "running"
                                   << "tail\n"
                                   << true << true << "" << true;
        QTest::newRow("plain") << "running"
                               << "line\n"
                               << false << true << "" << false;
    }
    void scriptOutputCases()
    {
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(bool, truncated);
        QFETCH(bool, available);
        QFETCH(QString, message);
        QFETCH(bool, notice);
        PanelFixture s;
        s.chat({ scriptItem(QStringLiteral("t1"), state, 1) });
        s.model().open(QStringLiteral("script:t1"), kSession);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 500);
        auto *panel = qobject_cast<ScriptOutputPanel *>(host.widget->route()->shown());
        QVERIFY(panel);
        s.output(QStringLiteral("t1"), text, false, truncated, available);
        // A missing message is turned into an empty string to match the table.
        QCOMPARE(panel->body()->message().value_or(QString()), message);
        QCOMPARE(panel->body()->notice().has_value(), notice);
        if (notice)
            QCOMPARE(*panel->body()->notice(), QStringLiteral("Output over 1 MB: showing the last 1 MB."));
        // "Copy output" whenever stored text exists.
        QCoreApplication::processEvents();
        // The offer hangs on the stored text, not on what the body shows: in the "gone" row the
        // message is up, but "old" can still be copied.
        QCOMPARE(panel->header()->menuButton()->isOffered(), !text.isEmpty());
    }

    // The copied text is read from the store when the entry runs. Two chunks arrive one after the
    // other, and the one entry copies both joined.
    void copyOutputTakesTheTextOfTheMoment()
    {
        PanelFixture s;
        s.chat({ scriptItem(QStringLiteral("t1"), QStringLiteral("running"), 1) });
        s.model().open(QStringLiteral("script:t1"), kSession);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 500);
        auto *panel = qobject_cast<ScriptOutputPanel *>(host.widget->route()->shown());
        QVERIFY(!panel->header()->menuButton()->isOffered());
        s.output(QStringLiteral("t1"), QStringLiteral("one\n"));
        // The header takes up the new output in a later turn of the event loop, so this polls
        // until the entry is offered.
        QTRY_VERIFY(panel->header()->menuButton()->isOffered());
        s.output(QStringLiteral("t1"), QStringLiteral("two\n"));
        const QList<RunPanelMenuItem> entries = panel->header()->menuButton()->entries();
        QCOMPARE(entries.size(), 1);
        entries.first().action();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one\ntwo\n"));
    }

    // New output keeps the end in sight while following; after scrolling up
    // it leaves the view where it is.
    void followsTheEnd()
    {
        PanelFixture s;
        s.chat({ scriptItem(QStringLiteral("t1"), QStringLiteral("running"), 1) });
        s.model().open(QStringLiteral("script:t1"), kSession);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 400);
        auto *panel = qobject_cast<ScriptOutputPanel *>(host.widget->route()->shown());
        ScriptOutputView *view = panel->body();
        // Two hundred lines are far more than the 400 high window holds, so there is an end to
        // follow.
        QString lines;
        for (int i = 0; i < 200; ++i)
            lines += QStringLiteral("line %1\n").arg(i);
        s.output(QStringLiteral("t1"), lines);
        QVERIFY(ScriptOutputView::isFollowing());
        QCOMPARE(view->distanceFromEnd(), 0.0);
        // The app's quiet overlay thumb, not a classic bar that is always on.
        QVERIFY(QuietScrollBar::isQuiet(view));
        // The bar itself stays hidden, but its value and range still drive the scrolling, and the
        // test moves the view through them.
        QVERIFY(!view->verticalScrollBar()->isVisible());
        QVERIFY(view->findChild<QuietScroller *>());
        s.output(QStringLiteral("t1"), QStringLiteral("more\n"));
        QCOMPARE(view->distanceFromEnd(), 0.0);
        // Within 16 points of the end still follows.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() - 10);
        // 10 from the end is inside the 16 that still count as the end; the 300 of the next line
        // are outside and switch following off.
        QVERIFY(ScriptOutputView::isFollowing());
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() - 300);
        QVERIFY(!ScriptOutputView::isFollowing());
        // Taken before more text arrives. The range grows with the new line, but the value has to
        // stay put so that the reader keeps the place.
        const int at = view->verticalScrollBar()->value();
        s.output(QStringLiteral("t1"), QStringLiteral("again\n"));
        QCOMPARE(view->verticalScrollBar()->value(), at);
        // Only pieces in view were laid out.
        QVERIFY(view->laidOutChunks() < int(panel->chunks().chunks().size()));
    }

    // Escape goes back, then closes; Option-Up/Down step the open run and
    // are handled even at an end; other arrows pass. The keys go where a
    // click in the shown run left the focus, and whatever kind of panel the
    // run changes to (a subagent's, a script's, a workflow agent's) takes
    // that focus over, so the next key reaches the panel too.
    void hostKeys_data()
    {
        // Each pair must be neighbours in the list of openable runs, as hostKeys() checks first.
        // With subagents the neighbours are script:t1, a, b, ag1, ag2; without them script:t1 lies
        // next to ag1, which the two rows with false need.
        QTest::addColumn<bool>("withSubagents");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::newRow("subagent to subagent") << true << "b"
                                              << "a";
        QTest::newRow("subagent to script") << true << "a"
                                            << "script:t1";
        QTest::newRow("script to subagent") << true << "script:t1"
                                            << "a";
        QTest::newRow("subagent to workflow agent") << true << "b"
                                                    << "workflow:wf:ag1";
        QTest::newRow("workflow agent to subagent") << true << "workflow:wf:ag1"
                                                    << "b";
        QTest::newRow("script to workflow agent") << false << "script:t1"
                                                  << "workflow:wf:ag1";
        QTest::newRow("workflow agent to script") << false << "workflow:wf:ag1"
                                                  << "script:t1";
        QTest::newRow("workflow agent to workflow agent") << true << "workflow:wf:ag2"
                                                          << "workflow:wf:ag1";
    }
    // Opens `to`, then `from` nested in it. Escape leads back to `to`, and Option-arrows step to
    // `from` and again to `to`. After each change the focus must lie in the body now shown,
    // because the next key is sent to it.
    void hostKeys()
    {
        QFETCH(bool, withSubagents);
        QFETCH(QString, from);
        QFETCH(QString, to);
        PanelFixture s;
        s.info.background = QList<BackgroundTask> { backgroundTask(
            QStringLiteral("t1"), BackgroundTaskKind::script, QStringLiteral("b-t1")) };
        s.setInfo();
        QJsonObject workflow = workflowItem(QStringLiteral("wf"), 4, 2);
        {
            // QJsonObject hands out copies, so the agents, the run and the item are each changed
            // and then put back, from the inside out.
            QJsonObject run = workflow.value(QStringLiteral("workflow")).toObject();
            QJsonArray agents = run.value(QStringLiteral("agents")).toArray();
            QJsonObject second = agents.first().toObject();
            second.insert(QStringLiteral("index"), 1);
            second.insert(QStringLiteral("agentId"), QStringLiteral("ag2"));
            second.insert(QStringLiteral("label"), QStringLiteral("Check naming"));
            agents.append(second);
            run.insert(QStringLiteral("agents"), agents);
            workflow.insert(QStringLiteral("workflow"), run);
        }
        QJsonArray chat { scriptItem(QStringLiteral("t1"), QStringLiteral("running"), 3), workflow };
        if (withSubagents) {
            // Prepended in reverse: b first and then a, so that a comes before b in the chat.
            chat.prepend(runItem(QStringLiteral("b"), QStringLiteral("running"), 2));
            chat.prepend(runItem(QStringLiteral("a"), QStringLiteral("running"), 1));
        }
        s.chat(chat);
        const QStringList openable
            = s.model().openableRunIDs(SubagentStrip::content(*s.f.store, kSession, s.f.clock.nowMs()));
        const qsizetype fromAt = openable.indexOf(from);
        const qsizetype toAt = openable.indexOf(to);
        // One Option-arrow moves by one place, so the steps below work for neighbours alone. On
        // failure the whole list is printed.
        QVERIFY2(fromAt >= 0 && std::abs(toAt - fromAt) == 1, qPrintable(openable.join(u',')));
        // Down goes to the next run in the list, Up to the one before. The key follows from the
        // two positions, so the rows work in either direction.
        const Qt::Key towardsTo = toAt > fromAt ? Qt::Key_Down : Qt::Key_Up;
        const Qt::Key towardsFrom = toAt > fromAt ? Qt::Key_Up : Qt::Key_Down;
        // Open from `to`, as a run opened from inside another one.
        s.model().open(to, kSession);
        // Nesting keeps `to` as the place to go back to, which the first Escape relies on.
        s.model().openNested(from);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 500);
        // Another control of the window after the panel, as the sidebar's are.
        auto *other = new QPushButton(QStringLiteral("New Session"), host.host.get());
        // This button can take the focus too. If a panel change dropped the focus, it could land
        // here, which is checked further down.
        host.host->layout()->addWidget(other);
        QCoreApplication::processEvents();
        SubagentPanelRoute *route = host.widget->route();
        // Where the keyboard focus is, when it lies in the shown panel's body.
        const auto inBody = [route]() -> QWidget * {
            // The body may be missing, and the focus may sit on the body itself or on a widget
            // inside it; both of these count.
            QWidget *body = SubagentPanelRoute::body(route->shown());
            QWidget *focus = QApplication::focusWidget();
            return body && focus && (focus == body || body->isAncestorOf(focus)) ? focus : nullptr;
        };
        // Clicks near the lower edge of the body as a user would. Returns null if there is no
        // visible scrolling body or if the click left the focus outside it.
        const auto clickInBody = [&]() -> QWidget * {
            QAbstractScrollArea *body = qobject_cast<QAbstractScrollArea *>(SubagentPanelRoute::body(route->shown()));
            if (!body || !body->isVisible())
                return nullptr;
            QTest::mouseClick(body->viewport(), Qt::LeftButton, {},
                QPoint(body->viewport()->width() / 2, body->viewport()->height() - 4));
            return inBody();
        };
        QCOMPARE(s.model().openRunID(), std::optional<QString>(from));
        QWidget *focus = clickInBody();
        QVERIFY(focus);
        // Escape goes back to the run it was opened from; its panel has the focus.
        QTest::keyClick(focus, Qt::Key_Escape);
        QCOMPARE(s.model().openRunID(), std::optional<QString>(to));
        // Fetched again after each change: the run may be shown by another kind of panel, and then
        // the earlier widget is no longer the one in view.
        focus = inBody();
        QVERIFY2(focus,
            qPrintable(
                QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none")));
        // Option-arrows from there step the open run both ways, the focus following.
        QTest::keyClick(focus, towardsFrom, Qt::AltModifier);
        QCOMPARE(s.model().openRunID(), std::optional<QString>(from));
        focus = inBody();
        QVERIFY(focus);
        QTest::keyClick(focus, towardsTo, Qt::AltModifier);
        QCOMPARE(s.model().openRunID(), std::optional<QString>(to));
        focus = inBody();
        QVERIFY(focus);
        QVERIFY(!other->hasFocus());
        // The host takes Option-Up/Down alone; other arrows stay with the view that has the focus.
        QKeyEvent step(QEvent::KeyPress, towardsFrom, Qt::AltModifier, QString(), true);
        // Sent straight to the host, past the widget with the focus. The event is marked as an
        // auto-repeat, so a held key has to step too.
        QApplication::sendEvent(host.widget, &step);
        QVERIFY(step.isAccepted());
        QCOMPARE(s.model().openRunID(), std::optional<QString>(from));
        // Up without a modifier and Up with Option and Shift must both be left alone; the match is
        // on Option by itself.
        for (const Qt::KeyboardModifiers modifiers :
            { Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::AltModifier | Qt::ShiftModifier) }) {
            QKeyEvent arrow(QEvent::KeyPress, Qt::Key_Up, modifiers);
            QApplication::sendEvent(host.widget, &arrow);
            QVERIFY(!arrow.isAccepted());
        }
        // At the first openable run Option-Up is handled and moves nothing.
        s.model().open(openable.first(), kSession);
        QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::AltModifier);
        QApplication::sendEvent(host.widget, &up);
        // Accepted although nothing moves. If it were ignored, QApplication would pass the key on
        // to the parent widgets.
        QVERIFY(up.isAccepted());
        QCOMPARE(s.model().openRunID(), std::optional<QString>(openable.first()));
        // Without a run to go back to, Escape closes the panel.
        focus = clickInBody();
        QVERIFY(focus);
        // The run was opened with open() and not openNested(), so there is nothing to go back to
        // and this Escape closes.
        QTest::keyClick(focus, Qt::Key_Escape);
        QVERIFY(!s.model().openRunID());
        // The composer is asked for the focus once the panel has gone.
        const qint64 before = s.f.store->state(kSession).editorFocusRequest();
        // The request is counted from after the key press, and it comes in this turn of the event
        // loop, not during the key event itself.
        QCoreApplication::processEvents();
        QCOMPARE(s.f.store->state(kSession).editorFocusRequest(), before + 1);
    }

    // The find bar lands on a text the run does not show yet: the panel waits
    // up to a second for it. A text that comes within the second is centred;
    // one that comes later leaves the body where it is.
    void findRevealWaitsForItsText_data()
    {
        // The panel waits for 1000 ms: 600 falls inside that time, 1200 after it.
        QTest::addColumn<qint64>("arrivesAfterMs");
        QTest::addColumn<bool>("centred");
        QTest::newRow("within the second") << qint64(600) << true;
        QTest::newRow("too late") << qint64(1200) << false;
    }
    void findRevealWaitsForItsText()
    {
        QFETCH(qint64, arrivesAfterMs);
        QFETCH(bool, centred);
        PanelFixture s;
        const QString paragraph
            = QStringLiteral("The palette reads its colours from the theme file and the tokens. ").repeated(4);
        // Builds the whole chat with or without the late text. It goes in before the sixteenth of
        // 30 paragraphs, far enough from both ends that the list can really centre it.
        const auto chat = [&](bool withLate) {
            QJsonArray items { runItem(QStringLiteral("a"), QStringLiteral("running"), 1) };
            for (int i = 0; i < 30; ++i) {
                if (withLate && i == 15)
                    items.append(
                        textItem(QStringLiteral("late"), QStringLiteral("a"), QStringLiteral("The late text."), 2 + i));
                items.append(textItem(QStringLiteral("t%1").arg(i), QStringLiteral("a"), paragraph, 2 + i));
            }
            return items;
        };
        s.chat(chat(false));
        s.model().open(QStringLiteral("a"), kSession);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 400);
        auto *panel = qobject_cast<SubagentRunPanelContent *>(host.widget->route()->shown());
        QVERIFY(panel);
        SubagentRunSteps *list = panel->body();
        // Without this much room to scroll, a centred row and an untouched list could look the
        // same.
        QVERIFY(list->maxOffset() > 1000);
        QCOMPARE(list->offset(), 0.0);
        // The match is named "c:" and the item id. The row carries the same name with "find-"
        // before it as its anchor, which is looked up below.
        s.shell.find().setCurrent(FindMatchID { QStringLiteral("c:late"), 0 });
        s.f.clock.advance(arrivesAfterMs);
        QCoreApplication::processEvents();
        // The counter goes up when a reveal is settled, also when it is given up: 0 while the
        // panel still waits, 1 once the second has run out.
        QCOMPARE(panel->findReveals(), centred ? 0 : 1);
        s.chat(chat(true));
        // Another second passes after the text has arrived. The count stays at 1, so a reveal is
        // neither repeated nor begun anew for a text that came too late.
        s.f.clock.advance(1000);
        QCoreApplication::processEvents();
        QCOMPARE(panel->findReveals(), 1);
        const int row = list->rowOfAnchor(QStringLiteral("find-c:late"));
        // Above 0 means that the row was found and is not the first one, so centring it takes
        // scrolling.
        QVERIFY(row > 0);
        if (!centred) {
            QCOMPARE(list->offset(), 0.0);
            return;
        }
        const QRectF rect = list->rowRect(row);
        // Half the height of the view is its middle; rounding may move the row by 1.
        QVERIFY2(std::abs(rect.center().y() - list->viewport()->height() / 2.0) <= 1,
            qPrintable(QString::number(rect.center().y())));
    }

    // Which panel an open id routes to.
    void routes_data()
    {
        // `panel` is the object name of the widget shown. A script that is not listed gets a
        // widget of its own, "scriptOutput.missing", while an unknown run keeps the subagent panel
        // with a message inside.
        QTest::addColumn<QString>("openID");
        QTest::addColumn<QString>("panel");
        QTest::addColumn<QString>("text");
        QTest::newRow("script") << "script:t1"
                                << "scriptOutput.panel"
                                << "";
        QTest::newRow("script no longer listed") << "script:zz"
                                                 << "scriptOutput.missing"
                                                 << "This script is no longer listed.";
        QTest::newRow("workflow agent") << "workflow:wf:ag1"
                                        << "workflowAgent.panel"
                                        << "";
        QTest::newRow("agent id with #") << "workflow:wf:#4"
                                         << "subagent.panel"
                                         << "This run is no longer in the chat.";
        QTest::newRow("subagent run") << "a"
                                      << "subagent.panel"
                                      << "";
        QTest::newRow("run gone") << "gone"
                                  << "subagent.panel"
                                  << "This run is no longer in the chat.";
    }
    void routes()
    {
        QFETCH(QString, openID);
        QFETCH(QString, panel);
        QFETCH(QString, text);
        PanelFixture s;
        s.chat({ runItem(QStringLiteral("a"), QStringLiteral("running"), 1),
            scriptItem(QStringLiteral("t1"), QStringLiteral("running"), 2), workflowItem(QStringLiteral("wf"), 3, 2) });
        s.model().open(openID, kSession);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 500);
        QWidget *shown = host.widget->route()->shown();
        QVERIFY(shown);
        QCOMPARE(shown->objectName(), panel);
        // The message is either the shown widget itself, as for a missing script, or a label
        // within the subagent panel, so both places are tried.
        if (!text.isEmpty()) {
            QLabel *label = qobject_cast<QLabel *>(shown);
            if (!label)
                label = shown->findChild<QLabel *>(QStringLiteral("subagent.panel.missing"));
            QVERIFY(label && label->isVisible());
            QCOMPARE(label->text(), text);
        }
    }

    // The open run lies in the part of a long chat not loaded yet: the panel
    // finds it once the session load brings it (after the chat) and follows
    // its updates, which change only the earlier runs.
    void followsRunsOfTheUnloadedPart()
    {
        PanelFixture s;
        s.chat({ runItem(QStringLiteral("now"), QStringLiteral("running"), 101) });
        // "old" is not in the chat at this point. Opening it still shows the subagent panel, with
        // its missing message.
        s.model().open(QStringLiteral("old"), kSession);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 500);
        // Looked up at each use, so the checks do not depend on the route keeping the same widget.
        const auto panel = [&] { return qobject_cast<SubagentRunPanelContent *>(host.widget->route()->shown()); };
        QVERIFY(panel() && panel()->missing()->isVisible());
        // The load reports 400 earlier rows without sending them, and passes the run among them in
        // a list of its own. That is enough for the panel to find "old".
        s.tail({ promptItem(QStringLiteral("p"), 100), runItem(QStringLiteral("now"), QStringLiteral("running"), 101) },
            400, { runItem(QStringLiteral("old"), QStringLiteral("running"), 1) });
        QVERIFY(panel() && !panel()->missing()->isVisible());
        QCOMPARE(panel()->header()->config().glyphState, SubagentState::running);
        // The update touches no loaded row, only the earlier run. A panel that listened to the
        // loaded chat alone would go on showing it as running.
        s.merge({ runItem(QStringLiteral("old"), QStringLiteral("done"), 1) });
        QCOMPARE(panel()->header()->config().glyphState, SubagentState::done);
    }

    // The subagent panel: header from the run, back title, position, stop
    // only for a background task, the copy entries.
    void subagentPanel()
    {
        PanelFixture s;
        // The task names the use id "b", which makes b a background run that can be stopped.
        // Nothing names "a", so it has no stop.
        s.info.background = QList<BackgroundTask> { backgroundTask(
            QStringLiteral("k1"), BackgroundTaskKind::agent, QStringLiteral("b")) };
        s.setInfo();
        const QJsonObject ids { { QStringLiteral("agentId"), QStringLiteral("a1b2c3d4") },
            { QStringLiteral("transcriptPath"), QStringLiteral("/t/a.jsonl") } };
        s.chat({ runItem(QStringLiteral("a"), QStringLiteral("running"), 1, {}, QStringLiteral("Look around")),
            runItem(QStringLiteral("b"), QStringLiteral("running"), 2, {}, QString(), ids) });
        s.model().open(QStringLiteral("a"), kSession);
        // Opened from within "a", so the header offers the way back. Its title there is "Explore",
        // the agent type of a, and not a's description.
        s.model().openNested(QStringLiteral("b"));
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 500);
        auto *panel = qobject_cast<SubagentRunPanelContent *>(host.widget->route()->shown());
        QVERIFY(panel);
        RunPanelHeader *header = panel->header();
        // An empty description: the item's text.
        QCOMPARE(header->shownTitle(), QStringLiteral("Explore the code"));
        QCOMPARE(panel->backTitle(), std::optional<QString>(QStringLiteral("Explore")));
        QCOMPARE(header->positionLabel()->text(), QStringLiteral("2 of 2"));
        QVERIFY(header->stopButton()->isVisible());
        QTest::mouseClick(header->stopButton(), Qt::LeftButton);
        // The click does not end the run at once: it leaves a pending stop in the model, with the
        // task to stop and the words of the question.
        QVERIFY(s.model().pendingStop());
        QCOMPARE(s.model().pendingStop()->taskId, QStringLiteral("k1"));
        QCOMPARE(s.model().pendingStop()->message, QStringLiteral("The agent stops now and does not finish its task."));
        QCoreApplication::processEvents();
        QStringList ids2;
        for (const RunPanelMenuItem &item : header->menuButton()->entries())
            ids2 << item.id;
        // The two entries come from the agent id and transcript path given to the run through
        // `extra`.
        QCOMPARE(ids2, (QStringList { QStringLiteral("agent-id"), QStringLiteral("agent-transcript") }));
        // Back to "a": no stop (a foreground run), no back.
        header->backButton()->click();
        QCOMPARE(s.model().openRunID(), std::optional<QString>(QStringLiteral("a")));
        // The same panel widget now shows "a", so the stop and back title of b must be cleared and
        // not left over.
        QVERIFY(!panel->header()->stopButton()->isVisible());
        QVERIFY(!panel->backTitle());
    }

    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Takes three pictures in one window: the run, the run with a selection across two rows, and a
    // script's output.
    void renders()
    {
        QFETCH(bool, dark);
        // The scheme is set before store and widgets are built, so they take up the right colours
        // from the start.
        m_look.scheme.setPrefersDark(dark);
        m_look.look->refresh();
        PanelFixture s;
        s.info.background = QList<BackgroundTask> { backgroundTask(
            QStringLiteral("t1"), BackgroundTaskKind::script, QStringLiteral("b-t1")) };
        s.setInfo();
        // Two levels of runs: x1, x2 and the nested run n belong to a, while x3 belongs to n.
        s.chat({ runItem(QStringLiteral("a"), QStringLiteral("done"), 1),
            textItem(
                QStringLiteral("x1"), QStringLiteral("a"), QStringLiteral("I'll look in **src/ui/theme** first."), 2),
            toolItem(QStringLiteral("x2"), QStringLiteral("a"), QStringLiteral("Grep"),
                QStringLiteral("{\"pattern\":\"#[0-9A-F]{6}\",\"path\":\"src\"}"), 3),
            runItem(QStringLiteral("n"), QStringLiteral("done"), 4, QStringLiteral("a"),
                QStringLiteral("Check the dark palette")),
            toolItem(QStringLiteral("x3"), QStringLiteral("n"), QStringLiteral("Read"),
                QStringLiteral("{\"file_path\":\"/p/src/ui/theme/AppPalette.cpp\"}"), 5),
            scriptItem(QStringLiteral("t1"), QStringLiteral("running"), 6,
                QStringLiteral("cd /p && npm test -- --watch=false")) });
        // The saved picture must have the exact size of the window, so this expects a device pixel
        // ratio of 1. The content check looks 3 above the lower edge, where a panel that stops
        // short of the window would leave a blank.
        const auto save = [&](QWidget *widget, const QString &name) {
            QCoreApplication::processEvents();
            const QImage image = widget->grab().toImage();
            QVERIFY(image.save(m_look.pngPath(name)));
            QCOMPARE(image.size(), QSize(420, 560));
            QVERIFY2(hasContent(image, QPoint(image.width() / 2, image.height() - 3)), qPrintable(name));
        };
        s.model().open(QStringLiteral("a"), kSession);
        Shown host(new SubagentRunPanelHost(*s.f.store, s.shell, kSession), 420, 560);
        save(host.host.get(), QStringLiteral("run-panel-subagent"));
        // A selection dragged from the prompt into the first text below it.
        auto *content = qobject_cast<SubagentRunPanelContent *>(host.widget->route()->shown());
        QVERIFY(content);
        SubagentRunSteps *steps = content->body();
        // The prompt has no chat item of its own: its row is named after the run's item id, with
        // "prompt:" before it.
        const int prompt = steps->rowOf(QStringLiteral("prompt:i-a"));
        const int text = steps->rowOf(QStringLiteral("x1"));
        // Starts 60 inside the prompt's second text and ends 80 inside the first text of the next
        // row, so the drag has to cross from one row into another.
        const QPoint from = (steps->textRect(prompt, 1).topLeft() + QPointF(60, 6)).toPoint();
        const QPoint to = (steps->textRect(text, 0).topLeft() + QPointF(80, 6)).toPoint();
        QTest::mousePress(steps->viewport(), Qt::LeftButton, {}, from);
        QTest::mouseMove(steps->viewport(), to);
        QTest::mouseRelease(steps->viewport(), Qt::LeftButton, {}, to);
        QVERIFY2(steps->selectedText().contains(QStringLiteral("list them.\n\nI")), qPrintable(steps->selectedText()));
        save(host.host.get(), QStringLiteral("run-panel-selection"));
        steps->copySelection();
        // The host follows the model, so the same window changes from the subagent to the script.
        s.model().open(QStringLiteral("script:t1"), kSession);
        // The text carries terminal escapes: 32 is green, 31 red, 1 bold and 0 resets. The last
        // `true` marks the output as truncated, so the picture also shows the notice.
        s.output(QStringLiteral("t1"),
            QStringLiteral("\x1b[32mPASS\x1b[0m src/ui/Toggle.test.tsx\n\x1b[31mFAIL\x1b[0m src/ui/Theme.test.tsx\n  "
                           "\x1b[1mExpected\x1b[0m #1d1d1f\n"),
            false, true);
        save(host.host.get(), QStringLiteral("run-panel-script"));
    }
};

HALVERY_TEST(RunPanelTest);
#include "tst_runpanel.moc"

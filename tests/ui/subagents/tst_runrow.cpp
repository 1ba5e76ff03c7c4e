// A subagent run's chat card: the running-call line for foreground, nested,
// background and finished runs and read-only stores; the header opening the
// run; the trailing time that moves only while the run is active; the title
// falling back to the item's text; and renders light and dark.

#include "../composer/ComposerTestLook.h"
#include "RunPanelSamples.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatListEntry.h"
#include "ui/chat/list/ChatRowCellRegistry.h"
#include "ui/subagents/SubagentRunRow.h"
#include "ui/theme/AppLook.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>

#include <QtTest/QTest>
#include <cmath>

using namespace halvery;
using namespace halvery::test;
using namespace halvery::test::runpanel;

namespace {

// Builds single run cards outside any chat list and checks their state, geometry and drawing
// directly. Apart from the registry check, the tests put runs given as JSON into a fixture's
// store, then have cellFor find the chat item, wrap it in a one-item row, configure a card and lay
// it out. The environment passed along holds pointers into that fixture and the look's values at
// the time of the call. So the store, the clock and the look are set before a card is made, and
// the fixture is declared before the card so that it outlives it.
ChatCellEnvironment environment(PanelFixture &s)
{
    ChatCellEnvironment env;
    env.store = s.f.store.get();
    env.shell = &s.shell;
    env.typography = AppLook::current().typography();
    env.isDark = AppLook::current().isDark();
    env.accent = AppLook::current().accent();
    env.clock = &s.f.clock;
    return env;
}

// Finds the item by its tool call's use id, not by the chat item's own id, and gives null when no
// item matches. The search always reads the chat of kSession; sessionID goes only to the card, so
// a test can pass an empty one and still get the same run, as headerOpensTheRun does.
std::unique_ptr<SubagentRunRow> cellFor(PanelFixture &s, const QString &use, const QString &sessionID = kSession)
{
    const QList<ChatItem> &chat = s.f.store->state(kSession).chat();
    for (const ChatItem &item : chat) {
        if (item.tool && item.tool->useId == use) {
            auto cell = std::make_unique<SubagentRunRow>();
            // The row is built around this one item, so the card gets nothing of its neighbours in
            // the chat.
            cell->configure(ChatListEntry::row(ChatRowModel { ChatRowModel::Kind::subagentRun, item.id, { item }, {} },
                                {}, ChatRowCost::none()),
                sessionID, environment(s));
            // 640 is the default width of these tests. The card has its geometry before it is
            // returned, and a caller that needs another width calls layOut again.
            cell->layOut(640);
            return cell;
        }
    }
    return nullptr;
}

// The card of one run ("a") nine minutes after it began, in a chat of that run
// alone, laid out at `width`.
std::unique_ptr<SubagentRunRow> narrowCard(PanelFixture &s, const QString &state, const QString &agent, int width)
{
    s.chat({ runItem(QStringLiteral("a"), state, 1, {}, QStringLiteral("Find every colour constant in the app"),
        QJsonObject { { QStringLiteral("agentType"), agent } }) });
    // 560'000 ms is 9 min 20 s. The clock moves before the card is made, so the layout and the
    // trailing text the tests later ask for at nowMs() belong to the same moment.
    s.f.clock.advance(560'000);
    std::unique_ptr<SubagentRunRow> cell = cellFor(s, QStringLiteral("a"));
    // Replaces the 640-point layout cellFor has just made; the rects and the badge the tests read
    // afterwards are those of this width.
    cell->layOut(width);
    return cell;
}

} // namespace

// Qt Test runs each private slot as a test, and one with a matching _data slot once per row of
// that table. The class sits in a .cpp file with Q_OBJECT, which is why the generated .moc is
// included at the end.
class RunRowTest : public QObject
{
    Q_OBJECT

private:
    // One look for the whole class: a colour scheme set in one test is still set in the next, so a
    // test that depends on it sets it first or puts light back when done.
    ComposerTestLook m_look;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_look.install(QStringLiteral("subagents"))); }
    void cleanupTestCase() { m_look.uninstall(); }

    void registryMakesTheCard()
    {
        // The key is plain text and has to match the registry's exactly; the cast gives null for a
        // missing cell as well as for one of another type.
        const std::unique_ptr<ChatRowCell> cell = ChatRowCellRegistry::shared().make(QStringLiteral("subagentRun"));
        QVERIFY(dynamic_cast<SubagentRunRow *>(cell.get()));
    }

    // Which runs show the running-call line and with which commands.
    void runningLine_data()
    {
        QTest::addColumn<QJsonObject>("run");
        QTest::addColumn<bool>("readOnly");
        // When this is false the test stops after checking it, so the two columns after it count
        // only for rows that show the line.
        QTest::addColumn<bool>("shows");
        QTest::addColumn<bool>("isMoved");
        QTest::addColumn<bool>("hasCommands");
        QTest::newRow("foreground") << runItem(QStringLiteral("a"), QStringLiteral("running"), 1) << false << true << false << true;
        QTest::newRow("foreground, read-only") << runItem(QStringLiteral("a"), QStringLiteral("running"), 1) << true << true << false << false;
        // The run is still running, but its parent use id "p" is enough to hide the line; no item
        // for "p" is in the chat.
        QTest::newRow("nested in another run") << runItem(QStringLiteral("a"), QStringLiteral("running"), 1, QStringLiteral("p"))
                                               << false << false << false << false;
        QTest::newRow("background") << runItem(QStringLiteral("a"), QStringLiteral("running"), 1, {}, QStringLiteral("Look"),
            QJsonObject { { QStringLiteral("isBackground"), true } }) << false << true << true << false;
        // Being done does not hide the line here: a background run keeps its moved line, while the
        // same state in the foreground, in the next row, shows none.
        QTest::newRow("finished in the background") << runItem(QStringLiteral("a"), QStringLiteral("done"), 1, {}, QStringLiteral("Look"),
            QJsonObject { { QStringLiteral("isBackground"), true } }) << false << true << true << false;
        QTest::newRow("finished") << runItem(QStringLiteral("a"), QStringLiteral("done"), 1) << false << false << false << false;
        // A run that failed in the foreground before its call's result came in is no longer running.
        QJsonObject failed = runItem(QStringLiteral("a"), QStringLiteral("failed"), 1);
        // QJsonObject hands out nested objects as copies, so the call is taken out, changed and
        // inserted again; removing the result from the copy alone would leave the run as it was.
        QJsonObject call = failed.value(QStringLiteral("tool")).toObject();
        call.remove(QStringLiteral("result"));
        failed.insert(QStringLiteral("tool"), call);
        QTest::newRow("failed, its result not in yet") << failed << false << false << false << false;
    }
    void runningLine()
    {
        QFETCH(QJsonObject, run);
        QFETCH(bool, readOnly);
        QFETCH(bool, shows);
        QFETCH(bool, isMoved);
        QFETCH(bool, hasCommands);
        PanelFixture s;
        s.chat({ run });
        // Goes offline after the chat is filled and before the card is made, so the card is
        // configured against a store that is already read-only.
        if (readOnly)
            s.f.goOffline();
        const std::unique_ptr<SubagentRunRow> cell = cellFor(s, QStringLiteral("a"));
        QVERIFY(cell);
        QCOMPARE(cell->showsRunningLine(), shows);
        if (!shows)
            return;
        QCOMPARE(cell->runningLine().isMoved, isMoved);
        // The commands are callbacks, and bool() asks whether one is set without calling it. A
        // foreground run has stop and background but no show-moved; a moved one has only
        // show-moved; a read-only foreground one has none of the three.
        QCOMPARE(bool(cell->runningLine().onStopTurn), hasCommands);
        QCOMPARE(bool(cell->runningLine().onBackground), hasCommands);
        QCOMPARE(bool(cell->runningLine().onShowMoved), isMoved);
    }

    // The header opens the run in the window's panel; without a session nothing opens.
    void headerOpensTheRun()
    {
        PanelFixture s;
        s.chat({ runItem(QStringLiteral("a"), QStringLiteral("done"), 1) });
        const std::unique_ptr<SubagentRunRow> cell = cellFor(s, QStringLiteral("a"));
        QCOMPARE(cell->buttons().first().help, QStringLiteral("Open this run in the panel"));
        // Read on its own: what it does, and the chat's name for it.
        QCOMPARE(cell->buttons().first().hint, QStringLiteral("Opens the subagent's steps"));
        QCOMPARE(cell->buttons().first().identifier, QStringLiteral("chat.subagent"));
        cell->activate(0);
        QCOMPARE(s.model().openRunID(), std::optional<QString>(QStringLiteral("a")));
        QCOMPARE(s.model().sessionID(), std::optional<QString>(kSession));
        // Without this the model would still hold "a" from the first card, and the last check
        // could not tell whether the second card opened anything.
        s.model().close();
        const std::unique_ptr<SubagentRunRow> lone = cellFor(s, QStringLiteral("a"), QString());
        lone->activate(0);
        QVERIFY(!s.model().openRunID());
    }

    // An active run's time moves with the clock and the row animates; a
    // finished one draws its fixed times. An empty description falls back.
    void trailingTime()
    {
        PanelFixture s;
        s.f.clock.advance(0);
        s.chat({ runItem(QStringLiteral("a"), QStringLiteral("running"), 0), runItem(QStringLiteral("b"), QStringLiteral("done"), 0, {}, QString()) });
        const std::unique_ptr<SubagentRunRow> active = cellFor(s, QStringLiteral("a"));
        const std::unique_ptr<SubagentRunRow> done = cellFor(s, QStringLiteral("b"));
        QVERIFY(active->animates());
        QVERIFY(!done->animates());
        // The time is an argument, so the clock need not move: the two moments are 60 s apart for
        // the active run and must read differently, while 495 s make no difference to the finished
        // one.
        QVERIFY(active->trailingText(kStart + 5'000) != active->trailingText(kStart + 65'000));
        QCOMPARE(done->trailingText(kStart + 5'000), done->trailingText(kStart + 500'000));
        QCOMPARE(done->title(), QStringLiteral("Explore the code"));
    }

    // In a narrow chat the first line's parts stand apart: the agent's name
    // gives way (shortened, or left out at the last), the times read whole.
    void narrowRowKeepsItsPartsApart_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("agent");
        QTest::addColumn<bool>("wholeAgent");
        // The column is a QString, yet a plain literal fits: Qt Test turns a const char * into a
        // QString when the row is filled.
        QTest::newRow("running, 640") << 640 << "running"
                                      << "Explore" << true;
        QTest::newRow("running, 320") << 320 << "running"
                                      << "Explore" << false;
        QTest::newRow("failed, 320") << 320 << "failed"
                                     << "test-runner" << false;
        QTest::newRow("done, 320") << 320 << "done"
                                   << "general-purpose" << false;
    }
    void narrowRowKeepsItsPartsApart()
    {
        QFETCH(int, width);
        QFETCH(QString, state);
        QFETCH(QString, agent);
        QFETCH(bool, wholeAgent);
        PanelFixture s;
        const std::unique_ptr<SubagentRunRow> cell = narrowCard(s, state, agent, width);
        const double now = s.f.clock.nowMs();
        const QString trailing = cell->trailingText(now);
        const QFontMetricsF metrics(appFont(TextStyle::callout));
        // The text counts as whole when its rect is at least as wide as the text measured in the
        // callout font. Measuring in another font would make this comparison meaningless.
        QVERIFY2(cell->trailingRect().width() >= metrics.horizontalAdvance(trailing),
            qPrintable(trailing + QStringLiteral(" cut")));
        // Left to right, each part ends before the next begins.
        QList<QRectF> parts { cell->iconRect() };
        // A badge with no text and a title with no width are left out, so the order is checked
        // only among parts that take up room; the icon, the times and the open icon are always in
        // the list.
        if (!cell->shownBadge().isEmpty())
            parts << cell->badgeRect();
        if (cell->titleRect().width() > 0)
            parts << cell->titleRect();
        parts << cell->trailingRect() << cell->openIconRect();
        // Compares each part with the one before it, so five parts give four comparisons. Edges
        // may touch, but an overlap fails and names both parts by their index in the list.
        for (qsizetype i = 1; i < parts.size(); ++i)
            QVERIFY2(parts.at(i - 1).right() <= parts.at(i).left(),
                qPrintable(QStringLiteral("part %1 ends at %2, part %3 starts at %4")
                               .arg(i - 1)
                               .arg(parts.at(i - 1).right())
                               .arg(i)
                               .arg(parts.at(i).left())));
        QVERIFY(parts.last().right() <= width);
        // The name whole, or its start and an ellipsis, or (no room at all) none.
        const QString badge = cell->shownBadge();
        // For a shortened name the last character is cut off and the rest must begin the agent's
        // name: "test-r…" leaves "test-r", which begins "test-runner". A whole name passes in a
        // narrow row too, since how much fits depends on the font.
        if (wholeAgent)
            QCOMPARE(badge, agent);
        else
            QVERIFY2(badge.isEmpty() || badge == agent
                    || (badge.endsWith(QChar(0x2026)) && agent.startsWith(badge.chopped(1))),
                qPrintable(badge));

        for (const bool dark : { false, true }) {
            m_look.scheme.setPrefersDark(dark);
            m_look.look->refresh();
            // A new card for each scheme, because the environment takes its dark flag and accent
            // when the card is made; the one measured above was made before the switch.
            const std::unique_ptr<SubagentRunRow> shown = cellFor(s, QStringLiteral("a"));
            shown->layOut(width);
            // An image has whole pixels, so a fractional height is rounded up: 61.5 becomes 62,
            // and the card's lower edge is not cut off.
            QImage image(width, int(std::ceil(shown->height())), QImage::Format_ARGB32_Premultiplied);
            image.fill(AppPalette::system(SystemColor::windowBackground, dark));
            QPainter painter(&image);
            shown->paint(painter, now, {});
            painter.end();
            const QString name = QStringLiteral("chat-subagent-narrow-%1-%2").arg(state).arg(width);
            QVERIFY(image.save(m_look.pngPath(name)));
        }
        // The look is shared by the whole class, so light is restored for whatever runs next.
        m_look.scheme.setPrefersDark(false);
        m_look.look->refresh();
    }

    // Narrower still, the times give way before the agent's name: the badge shows
    // the name whole or its first letters and an ellipsis, before the state,
    // which reads whole while it can.
    void narrowRowDropsTheTimesBeforeTheName_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("agent");
        // False means only that the state may be cut at this width: the trailing text must still
        // be there and the parts must still stand in order.
        QTest::addColumn<bool>("wholeState");
        QTest::newRow("failed, 280") << 280 << "failed"
                                     << "test-runner" << true;
        QTest::newRow("done, 280") << 280 << "done"
                                   << "general-purpose" << true;
        QTest::newRow("running, 280") << 280 << "running"
                                      << "Explore" << true;
        QTest::newRow("running, 240") << 240 << "running"
                                      << "Explore" << false;
        QTest::newRow("failed, 200") << 200 << "failed"
                                     << "general-purpose" << false;
    }
    void narrowRowDropsTheTimesBeforeTheName()
    {
        QFETCH(int, width);
        QFETCH(QString, state);
        QFETCH(QString, agent);
        QFETCH(bool, wholeState);
        PanelFixture s;
        const std::unique_ptr<SubagentRunRow> cell = narrowCard(s, state, agent, width);
        const QString badge = cell->shownBadge();
        // Stricter than the test above: an empty badge fails, and so does an ellipsis alone. The
        // size check is needed for the latter, since "…" without its last character is empty and
        // every name starts with an empty string.
        QVERIFY2(
            badge == agent || (badge.size() > 1 && badge.endsWith(QChar(0x2026)) && agent.startsWith(badge.chopped(1))),
            qPrintable(QStringLiteral("badge \"%1\"").arg(badge)));
        const QString trailing = cell->trailingText(s.f.clock.nowMs());
        QVERIFY(!trailing.isEmpty());
        if (wholeState)
            QVERIFY2(
                cell->trailingRect().width() >= QFontMetricsF(appFont(TextStyle::callout)).horizontalAdvance(trailing),
                qPrintable(trailing + QStringLiteral(" cut")));
        // The title is not compared at these widths; the order checked is icon, badge, trailing
        // text, open icon.
        QVERIFY(cell->badgeRect().left() >= cell->iconRect().right());
        QVERIFY(cell->badgeRect().right() <= cell->trailingRect().left());
        QVERIFY(cell->trailingRect().right() <= cell->openIconRect().left());
        QVERIFY(cell->openIconRect().right() <= width);
    }

    void renders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void renders()
    {
        QFETCH(bool, dark);
        m_look.scheme.setPrefersDark(dark);
        m_look.look->refresh();
        PanelFixture s;
        QJsonObject failed = runItem(QStringLiteral("c"), QStringLiteral("failed"), 3, {}, QStringLiteral("Run the page tests"));
        // The nested call is a copy again and goes back into the run once the error flag is set,
        // giving a failed card with a summary beside the two running ones.
        QJsonObject tool = failed.value(QStringLiteral("tool")).toObject();
        tool.insert(QStringLiteral("isError"), true);
        failed.insert(QStringLiteral("tool"), tool);
        failed.insert(QStringLiteral("runSummary"), QJsonObject { { QStringLiteral("text"), QStringLiteral("2 tests **failed**") }, { QStringLiteral("callCount"), 3 } });
        s.chat({ runItem(QStringLiteral("a"), QStringLiteral("running"), 1),
            runItem(QStringLiteral("b"), QStringLiteral("running"), 2, {}, QStringLiteral("Watch the build"),
                QJsonObject { { QStringLiteral("isBackground"), true } }),
            failed });
        // Moves 75 s on after the runs are stored and before any card is made, so the cards are
        // laid out and painted at the same time.
        s.f.clock.advance(75'000);
        QImage image(640, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(AppPalette::system(SystemColor::windowBackground, dark));
        QPainter painter(&image);
        double y = 0;
        for (const QString &use : { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") }) {
            const std::unique_ptr<SubagentRunRow> cell = cellFor(s, use);
            // Each card paints from its own origin, so the painter is moved down to y and put back
            // afterwards. Without the restore the shifts would add up: after cards 80 and 60 high,
            // the third would land at 220 instead of 140.
            painter.save();
            painter.translate(0, y);
            cell->paint(painter, s.f.clock.nowMs(), {});
            painter.restore();
            y += cell->height();
        }
        painter.end();
        // The upper bound makes sure all three cards fit into the 300-pixel image, so none is cut
        // off in the saved picture; the lower one catches cards that came out with hardly any
        // height.
        QVERIFY(y > 100 && y < 300);
        QVERIFY(image.save(m_look.pngPath(QStringLiteral("chat-subagent-cards"))));
        QVERIFY(hasContent(image, QPoint(1, 299)));
    }
};

HALVERY_TEST(RunRowTest);
#include "tst_runrow.moc"

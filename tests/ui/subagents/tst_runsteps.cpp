// A run's steps (nested runs with their own steps, received messages, the
// report), the script output's 40-line pieces taken in incrementally, and the
// workflow agent panel against the test session server: its fetch key, a
// refetch per key change, superseded replies dropped, ids sent as one path
// segment each, and the failure row with "Retry".

#include "../composer/ComposerTestLook.h"
#include "RunPanelSamples.h"
#include "net/api/ServerClient.h"
#include "store/app/ScriptOutputStore.h"
#include "store/session/SessionState.h"
#include "support/TestMain.h"
#include "support/TestSessionServer.h"
#include "ui/chat/list/ChatCellStyle.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/chat/rows/ChatCardLayout.h"
#include "ui/subagents/NestedRunRow.h"
#include "ui/subagents/RunPanelHeader.h"
#include "ui/subagents/ScriptOutputChunks.h"
#include "ui/subagents/SubagentPromptCard.h"
#include "ui/subagents/SubagentRunSteps.h"
#include "ui/subagents/SubagentStep.h"
#include "ui/subagents/SubagentToolStep.h"
#include "ui/subagents/WorkflowAgentPanel.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QMap>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;
using namespace halvery::test::runpanel;

namespace {

QList<ChatItem> items(const QJsonArray &array)
{
    QList<ChatItem> out;
    for (const QJsonValue &v : array)
        out.append(wire::decodeValue<ChatItem>(v.toObject()));
    return out;
}

BashToolText::AnsiPaint paint()
{
    return { QFont(QStringLiteral("monospace")), Qt::gray, Qt::black };
}

QString lines(int from, int count)
{
    QString out;
    for (int i = from; i < from + count; ++i)
        out += QStringLiteral("line %1\n").arg(i);
    return out;
}

// Lines "line 0" … up to `count`, red from line `redFrom` until line `redTo`.
QString redLines(int redFrom, int redTo, int count)
{
    QString out;
    for (int i = 0; i < count; ++i) {
        if (i == redFrom)
            out += QStringLiteral("\x1b[31m");
        if (i == redTo)
            out += QStringLiteral("\x1b[0m");
        out += QStringLiteral("line %1\n").arg(i);
    }
    return out;
}

// The text from line `line` on (any colour code before it dropped).
QString cutBefore(const QString &text, int line)
{
    return text.mid(text.indexOf(QStringLiteral("\nline %1\n").arg(line)) + 1);
}

// The colour of each shown line's first character, by the line's number.
QMap<int, QColor> lineColours(const ScriptOutputChunks &chunks)
{
    QMap<int, QColor> out;
    for (const ScriptOutputChunks::Chunk &piece : chunks.chunks()) {
        int at = 0;
        for (const QStringView line : QStringView(piece.text->text()).split(u'\n')) {
            if (line.startsWith(u"line "))
                out.insert(line.mid(5).toInt(), piece.text->attributesAt(at).foreground.value_or(QColor()));
            at += int(line.size()) + 1;
        }
    }
    return out;
}

QByteArray transcript(const QString &text)
{
    return QByteArray(R"({"items":[{"id":"t1","at":1700000000000,"kind":"claude","text":")") + text.toUtf8()
        + R"(","parentToolUseId":"workflow:wf:ag1"}]})";
}

// A steps list of a window's panel, shown `width` × `height`.
struct Steps
{
    Steps(ShellState &shell, const QList<SubagentStep> &rows, int width, int height, AppStore *store = nullptr)
    {
        window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        list = new SubagentRunSteps(clock, window.get());
        layout->addWidget(list);
        window->resize(width, height);
        window->show();
        QApplication::setActiveWindow(window.get());
        QCoreApplication::processEvents();
        ChatCellEnvironment env = SubagentRunSteps::environment(store, &shell);
        env.clock = &clock;
        list->setSteps(rows, kSession, true, env);
        QCoreApplication::processEvents();
    }
    VirtualClock clock;
    std::unique_ptr<QWidget> window;
    SubagentRunSteps *list = nullptr;
};

struct AgentServer
{
    AgentServer()
    {
        listening = server.listen();
        AppStore::Config config;
        config.api = ServerClient::createDirect(server.baseUrl(), 15'000, 300'000, {}, httpClock);
        panel = std::make_unique<PanelFixture>(config);
    }
    QList<TestSessionServer::Request> agentRequests() const
    {
        QList<TestSessionServer::Request> out;
        for (const TestSessionServer::Request &r : server.requests()) {
            if (r.path.contains("/workflows/"))
                out << r;
        }
        return out;
    }
    TestSessionServer server;
    bool listening = false;
    VirtualClock httpClock;
    std::unique_ptr<PanelFixture> panel;
};

} // namespace

class RunStepsTest : public QObject
{
    Q_OBJECT

private:
    ComposerTestLook m_look;

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_look.install(QStringLiteral("subagents"))); }
    void cleanupTestCase() { m_look.uninstall(); }
    void init()
    {
        m_look.scheme.setPrefersDark(false);
        m_look.look->refresh();
    }

    // Only the run's own children are listed at its level; a nested run's
    // items follow its header, 12 points deeper per level.
    void nestedRunsListTheirOwnSteps()
    {
        const QList<ChatItem> chat = items({ runItem(QStringLiteral("a"), QStringLiteral("done"), 1),
            textItem(QStringLiteral("x1"), QStringLiteral("a"), QStringLiteral("First"), 2),
            runItem(QStringLiteral("n"), QStringLiteral("running"), 3, QStringLiteral("a"), QStringLiteral("Nested")),
            textItem(QStringLiteral("x2"), QStringLiteral("n"), QStringLiteral("Inside"), 4),
            runItem(
                QStringLiteral("g"), QStringLiteral("failed"), 5, QStringLiteral("n"), QStringLiteral("Grandchild")),
            textItem(QStringLiteral("x3"), QStringLiteral("g"), QStringLiteral("Deepest"), 6) });
        QCOMPARE(SubagentRunSteps::shownChildren(chat[0], chat).size(), 2);
        using K = SubagentStep::Kind;
        const QList<SubagentStep> rows = SubagentStep::rows(chat[0], chat, true);
        QStringList shape;
        for (const SubagentStep &step : rows)
            shape << QStringLiteral("%1:%2:%3").arg(step.id()).arg(int(step.kind)).arg(step.depth);
        const auto row = [](const QString &id, K kind, int depth) {
            return QStringLiteral("%1:%2:%3").arg(id).arg(int(kind)).arg(depth);
        };
        QCOMPARE(shape,
            (QStringList { row(QStringLiteral("prompt:i-a"), K::prompt, 0), row(QStringLiteral("x1"), K::text, 0),
                row(QStringLiteral("i-n"), K::nested, 0), row(QStringLiteral("x2"), K::text, 1),
                row(QStringLiteral("i-g"), K::nested, 1), row(QStringLiteral("x3"), K::text, 2),
                row(QStringLiteral("report:i-g"), K::report, 2), row(QStringLiteral("stats:i-g"), K::stats, 2),
                row(QStringLiteral("stats:i-n"), K::stats, 1), row(QStringLiteral("report:i-a"), K::report, 0),
                row(QStringLiteral("stats:i-a"), K::stats, 0) }));

        ShellState shell;
        Steps steps(shell, rows, 420, 600);
        SubagentRunSteps &list = *steps.list;
        const auto left = [&](const QString &anchor) { return list.rowRect(list.rowOfAnchor(anchor)).left(); };
        QCOMPARE(left(QStringLiteral("find-c:x1")), 12.0);
        QCOMPARE(left(QStringLiteral("find-c:x2")), 24.0);
        QCOMPARE(left(QStringLiteral("find-c:x3")), 36.0);
        auto *header = dynamic_cast<NestedRunRow *>(list.cell(list.rowOf(QStringLiteral("i-n"))));
        QVERIFY(header);
        QCOMPARE(header->title(), QStringLiteral("Nested"));
        // Tab reaches the nested header, Return opens its run, Escape goes back (handled).
        shell.subagents().open(QStringLiteral("a"), kSession);
        list.setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(list.hasFocus());
        QTest::keyClick(&list, Qt::Key_Tab);
        QVERIFY(list.focusedButton());
        QCOMPARE(list.focusedButton()->first, list.rowOf(QStringLiteral("i-n")));
        QTest::keyClick(&list, Qt::Key_Return);
        QCOMPARE(shell.subagents().openRunID(), std::optional<QString>(QStringLiteral("n")));
        for (int i = 0; i < 2; ++i) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QApplication::sendEvent(&list, &escape);
            QVERIFY(escape.isAccepted());
            QCOMPARE(shell.subagents().openRunID(), std::optional<QString>(QStringLiteral("a")));
        }
        // The next Tab stop is the grandchild's header; a click on a header opens its run.
        QTest::keyClick(&list, Qt::Key_Tab);
        QCOMPARE(list.focusedButton()->first, list.rowOf(QStringLiteral("i-g")));
        const QRectF rect = list.rowRect(list.rowOf(QStringLiteral("i-g")));
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rect.center().toPoint());
        QCOMPARE(shell.subagents().openRunID(), std::optional<QString>(QStringLiteral("g")));
    }

    // A find match on a nested run's title is highlighted on the header; it is
    // the current one when find's current match names the title's key.
    void nestedTitleShowsFindMatches_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("current");
        QTest::newRow("the title's key") << "c:i-n:title" << true;
        QTest::newRow("another key") << "c:x1" << false;
    }
    void nestedTitleShowsFindMatches()
    {
        QFETCH(QString, key);
        QFETCH(bool, current);
        const QList<ChatItem> chat = items({ runItem(QStringLiteral("a"), QStringLiteral("done"), 1),
            runItem(QStringLiteral("n"), QStringLiteral("running"), 3, QStringLiteral("a"),
                QStringLiteral("Look for colours")) });
        ShellState shell;
        Steps steps(shell, SubagentStep::rows(chat[0], chat, true), 420, 400);
        ChatCellEnvironment env = SubagentRunSteps::environment(nullptr, &shell);
        env.clock = &steps.clock;
        env.findHighlight = FindHighlight { QStringLiteral("colour"), FindMatchID { key, 0 } };
        steps.list->setSteps(SubagentStep::rows(chat[0], chat, true), kSession, true, env);
        QCoreApplication::processEvents();
        auto *header = dynamic_cast<NestedRunRow *>(steps.list->cell(steps.list->rowOf(QStringLiteral("i-n"))));
        QVERIFY(header);
        const QList<std::pair<QRectF, bool>> rects = header->titleMatchRects();
        QCOMPARE(int(rects.size()), 1);
        QCOMPARE(rects.first().second, current);
        const QFontMetricsF metrics(ChatCellStyle::font(env, TextStyle::callout));
        QVERIFY(qAbs(rects.first().first.width() - metrics.horizontalAdvance(QStringLiteral("colour"))) < 0.5);
        QVERIFY(rects.first().first.left() > metrics.horizontalAdvance(QStringLiteral("Look for")));
    }

    // The current match on a nested run's title is drawn as the chat draws
    // it: the current match's ink on its fill, readable in either look.
    void nestedTitleCurrentMatchIsReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void nestedTitleCurrentMatchIsReadable()
    {
        QFETCH(bool, dark);
        m_look.scheme.setPrefersDark(dark);
        m_look.look->refresh();
        const QList<ChatItem> chat = items({ runItem(QStringLiteral("a"), QStringLiteral("done"), 1),
            runItem(QStringLiteral("n"), QStringLiteral("running"), 3, QStringLiteral("a"),
                QStringLiteral("Look for colours")) });
        ShellState shell;
        Steps steps(shell, SubagentStep::rows(chat[0], chat, true), 420, 200);
        ChatCellEnvironment env = SubagentRunSteps::environment(nullptr, &shell);
        env.clock = &steps.clock;
        env.findHighlight
            = FindHighlight { QStringLiteral("colour"), FindMatchID { QStringLiteral("c:i-n:title"), 0 } };
        steps.list->setSteps(SubagentStep::rows(chat[0], chat, true), kSession, true, env);
        QCoreApplication::processEvents();
        const int row = steps.list->rowOf(QStringLiteral("i-n"));
        auto *header = dynamic_cast<NestedRunRow *>(steps.list->cell(row));
        QVERIFY(header);
        const QList<std::pair<QRectF, bool>> rects = header->titleMatchRects();
        QCOMPARE(int(rects.size()), 1);
        QVERIFY(rects.first().second);
        const QImage image = steps.window->grab().toImage();
        QVERIFY(image.save(m_look.pngPath(QStringLiteral("run-steps-nested-match"))));
        const QPoint origin = steps.list->viewport()->mapTo(steps.window.get(), QPoint(0, 0));
        const QRect match = rects.first().first.translated(steps.list->rowRect(row).topLeft() + origin).toAlignedRect();
        // The glyphs inside the match: the pixels furthest from its fill.
        const QColor fill = AppPalette::color(PaletteColor::findCurrentMatch, dark);
        const QColor ink = AppPalette::color(PaletteColor::findCurrentMatchText, dark);
        QColor farthest = fill;
        int farthestDistance = 0;
        for (int y = match.top() + 1; y < match.bottom(); ++y) {
            for (int x = match.left() + 1; x < match.right(); ++x) {
                const QColor c = image.pixelColor(
                    x * image.width() / steps.window->width(), y * image.height() / steps.window->height());
                const int distance = std::abs(c.red() - fill.red()) + std::abs(c.green() - fill.green())
                    + std::abs(c.blue() - fill.blue());
                if (distance > farthestDistance) {
                    farthestDistance = distance;
                    farthest = c;
                }
            }
        }
        const int fromInk = std::abs(farthest.red() - ink.red()) + std::abs(farthest.green() - ink.green())
            + std::abs(farthest.blue() - ink.blue());
        QVERIFY2(fromInk < 120, qPrintable(farthest.name()));
    }

    // The report is headed "Result", or "Error" for a failed call; the
    // statistics line closes the run.
    // Assistive technology reads the rows in view by their content; a row's
    // buttons are parts that say what they do, show the keyboard focus and press.
    void stepsAreReadByAssistiveTechnology()
    {
        PanelFixture s;
        s.chat({ runItem(QStringLiteral("a"), QStringLiteral("done"), 1),
            textItem(QStringLiteral("x1"), QStringLiteral("a"), QStringLiteral("First"), 2),
            runItem(QStringLiteral("n"), QStringLiteral("running"), 3, QStringLiteral("a"), QStringLiteral("Nested")),
            toolItem(QStringLiteral("x2"), QStringLiteral("a"), QStringLiteral("Read"),
                QStringLiteral("{\"file_path\":\"/p/src/main.cpp\"}"), 4) });
        s.model().open(QStringLiteral("a"), kSession);
        const QList<ChatItem> &chat = s.f.store->state(kSession).chat();
        Steps steps(s.shell, SubagentStep::rows(chat[0], chat, true), 420, 900, s.f.store.get());
        SubagentRunSteps &list = *steps.list;
        QAccessibleInterface *shown = QAccessible::queryAccessibleInterface(&list);
        QVERIFY(shown);
        QCOMPARE(shown->role(), QAccessible::List);
        QCOMPARE(shown->text(QAccessible::Name), QStringLiteral("Steps"));
        QCOMPARE(shown->childCount(), int(list.steps().size()));
        const auto row = [&](const QString &stepID) -> QAccessibleInterface * {
            QAccessibleInterface *found = shown->child(list.rowOf(stepID));
            return found && found->isValid() ? found : nullptr;
        };
        struct Expected
        {
            QString step;
            QString name;
            QStringList hints; // one per button
        };
        const QList<Expected> table {
            { QStringLiteral("prompt:i-a"),
                QStringLiteral("Prompt: Find every colour constant in **src/ui** and list them."), {} },
            { QStringLiteral("x1"), QStringLiteral("Subagent: First"), {} },
            { QStringLiteral("i-n"), QStringLiteral("Explore subagent: Nested, running"), { NestedRunRow::kHint } },
            { QStringLiteral("x2"), QString(), { QStringLiteral("Shows the details") } },
            { QStringLiteral("report:i-a"), QStringLiteral("Result: Found 12 constants in 4 files."), {} },
        };
        for (const Expected &e : table) {
            QAccessibleInterface *r = row(e.step);
            QVERIFY2(r, qPrintable(e.step));
            QCOMPARE(r->role(), QAccessible::ListItem);
            if (!e.name.isEmpty())
                QCOMPARE(r->text(QAccessible::Name), e.name);
            QCOMPARE(r->rect(),
                QRect(list.viewport()->mapToGlobal(list.rowRect(list.rowOf(e.step)).toAlignedRect().topLeft()),
                    list.rowRect(list.rowOf(e.step)).toAlignedRect().size()));
            QCOMPARE(r->childCount(), int(e.hints.size()));
            for (int i = 0; i < e.hints.size(); ++i) {
                QAccessibleInterface *part = r->child(i);
                QCOMPARE(part->role(), QAccessible::Button);
                QCOMPARE(part->text(QAccessible::Description), e.hints[i]);
                QVERIFY(!part->text(QAccessible::Name).isEmpty());
                QCOMPARE(
                    part->actionInterface()->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
                QCOMPARE(part->parent(), r);
            }
        }
        QVERIFY(row(QStringLiteral("x2"))->text(QAccessible::Name).endsWith(QStringLiteral("collapsed")));
        // Tab focuses the nested header's part; pressing the tool line opens it, pressing the header opens its run.
        list.setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(list.hasFocus());
        QTest::keyClick(&list, Qt::Key_Tab);
        QVERIFY(row(QStringLiteral("i-n"))->child(0)->state().focused);
        QVERIFY(!row(QStringLiteral("x2"))->child(0)->state().focused);
        row(QStringLiteral("x2"))->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(s.f.store->state(kSession).expandedChatItemIDs().contains(QStringLiteral("x2")));
        QStringList hints; // the open call shows more buttons: its fold line now hides the details
        for (int i = 0; i < row(QStringLiteral("x2"))->childCount(); ++i)
            hints << row(QStringLiteral("x2"))->child(i)->text(QAccessible::Description);
        QVERIFY2(hints.contains(QStringLiteral("Hides the details")), qPrintable(hints.join(u'|')));
        row(QStringLiteral("i-n"))->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(s.model().openRunID(), std::optional<QString>(QStringLiteral("n")));
    }

    // One selection across texts and rows: a drag from inside one text to inside
    // another (the report's text, under its heading) covers the rest of the
    // first, every text between and the start of the last; Shift+click extends;
    // a row that leaves takes the selection with it.
    void selectsAcrossTexts()
    {
        const QList<ChatItem> chat = items({ runItem(QStringLiteral("a"), QStringLiteral("done"), 1),
            textItem(QStringLiteral("x1"), QStringLiteral("a"), QStringLiteral("Alpha one"), 2),
            textItem(QStringLiteral("x2"), QStringLiteral("a"), QStringLiteral("Beta two\n\nGamma three"), 3),
            textItem(QStringLiteral("x3"), QStringLiteral("a"), QStringLiteral("Delta four"), 4) });
        // The report row holds two texts: "Result" and the report.
        ShellState shell;
        QList<SubagentStep> rows = SubagentStep::rows(chat[0], chat, false);
        Steps steps(shell, rows, 420, 600);
        SubagentRunSteps &list = *steps.list;
        const int first = list.rowOf(QStringLiteral("x1"));
        const int last = list.rowOf(QStringLiteral("report:i-a"));
        QCOMPARE(list.cell(last)->texts().size(), 2);
        // Points inside a text, `fraction` along its first line.
        const auto at = [&](int row, int text, double fraction) {
            const QRectF r = list.textRect(row, text);
            const double width = list.cell(row)->texts()[text]->usedWidth();
            return QPointF(r.left() + width * fraction, r.top() + 4).toPoint();
        };
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at(first, 0, 0.5));
        QTest::mouseMove(list.viewport(), at(last, 1, 0.5));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at(last, 1, 0.5));
        const QString selected = list.selectedText();
        QVERIFY2(selected.contains(QStringLiteral("one\n\nBeta two\n\nGamma three\n\nDelta four\n\nResult\nFound 12")),
            qPrintable(selected));
        QVERIFY2(!selected.startsWith(QStringLiteral("Alpha")) && !selected.contains(QStringLiteral("files")),
            qPrintable(selected));
        QCOMPARE(list.selection().ordered().first.row, first);
        QCOMPARE(list.selection().ordered().second.row, last);
        // Shift and a drag to the start of the first text move the cursor from the same anchor.
        QTest::mousePress(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(first, 0, 0) + QPoint(6, 0));
        QTest::mouseMove(list.viewport(), at(first, 0, 0));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, Qt::ShiftModifier, at(first, 0, 0));
        QVERIFY2(list.selectedText().startsWith(QStringLiteral("Alpha")), qPrintable(list.selectedText()));
        QVERIFY(!list.selectedText().contains(QStringLiteral("Beta")));
        // Ctrl+C copies it.
        QTest::keyClick(&list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), list.selectedText());
        // A plain click leaves no selection.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at(last, 1, 0.5));
        QVERIFY(list.selectedText().isEmpty());
        // New rows keep a selection whose rows stay; one whose row left is gone.
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, at(first, 0, 0));
        QTest::mouseMove(list.viewport(), at(last, 1, 0.99));
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, at(last, 1, 0.99));
        const QString whole = list.selectedText();
        QVERIFY(whole.startsWith(QStringLiteral("Alpha one")));
        ChatCellEnvironment env = SubagentRunSteps::environment(nullptr, &shell);
        env.clock = &steps.clock;
        list.setSteps(rows, kSession, false, env);
        QCOMPARE(list.selectedText(), whole);
        rows.removeAt(last);
        list.setSteps(rows, kSession, false, env);
        QVERIFY(list.selectedText().isEmpty());
    }
    void reportHeading_data()
    {
        QTest::addColumn<bool>("isError");
        QTest::addColumn<QString>("heading");
        QTest::newRow("result") << false << QStringLiteral("Result");
        QTest::newRow("error") << true << QStringLiteral("Error");
    }
    void reportHeading()
    {
        QFETCH(bool, isError);
        QFETCH(QString, heading);
        QJsonObject run = runItem(QStringLiteral("a"), QStringLiteral("done"), 1);
        QJsonObject tool = run.value(QStringLiteral("tool")).toObject();
        tool.insert(QStringLiteral("isError"), isError);
        run.insert(QStringLiteral("tool"), tool);
        const QList<ChatItem> chat = items({ run });
        ShellState shell;
        Steps steps(shell, SubagentStep::rows(chat[0], chat, false), 420, 300);
        SubagentRunSteps &list = *steps.list;
        const int report = list.rowOfAnchor(QStringLiteral("find-c:i-a:report"));
        QVERIFY(report >= 0);
        QCOMPARE(list.steps()[report].label.shown(), heading);
        const QList<const ChatTextElement *> texts = list.cell(report)->texts();
        QCOMPARE(texts.first()->text()->text(), heading);
        QCOMPARE(list.steps().last().kind, SubagentStep::Kind::stats);
    }

    // A received message is a prompt card labelled with its sender.
    void receivedMessageIsAPromptCard()
    {
        QJsonObject notice { { QStringLiteral("id"), QStringLiteral("m1") }, { QStringLiteral("at"), kStart },
            { QStringLiteral("kind"), QStringLiteral("notice") },
            { QStringLiteral("text"), QStringLiteral("Please also check the icons.") },
            { QStringLiteral("sender"), QStringLiteral("lead") },
            { QStringLiteral("parentToolUseId"), QStringLiteral("a") } };
        const QList<ChatItem> chat = items({ runItem(QStringLiteral("a"), QStringLiteral("running"), 1), notice });
        ShellState shell;
        Steps steps(shell, SubagentStep::rows(chat[0], chat, false), 420, 300);
        auto *card = dynamic_cast<SubagentPromptCard *>(steps.list->cell(steps.list->rowOf(QStringLiteral("m1"))));
        QVERIFY(card);
        QCOMPARE(card->findKey(), std::optional<QString>(QStringLiteral("c:m1")));
        QCOMPARE(card->texts().first()->text()->text(), QStringLiteral("lead"));
    }

    // A tool call is the tool rows' fold line; a click opens it into its
    // details in place (the row grows) and keeps it open in the session.
    void toolChildOpensInPlace()
    {
        PanelFixture s;
        s.chat({ runItem(QStringLiteral("a"), QStringLiteral("running"), 1),
            toolItem(QStringLiteral("x1"), QStringLiteral("a"), QStringLiteral("Read"),
                QStringLiteral("{\"file_path\":\"/p/src/ui/theme/AppPalette.cpp\"}"), 2) });
        const QList<ChatItem> &chat = s.f.store->state(kSession).chat();
        Steps steps(s.shell, SubagentStep::rows(chat[0], chat, false), 420, 400, s.f.store.get());
        SubagentRunSteps &list = *steps.list;
        const int row = list.rowOf(QStringLiteral("x1"));
        auto *tool = dynamic_cast<SubagentToolStep *>(list.cell(row));
        QVERIFY(tool);
        QVERIFY(tool->rowView().row().isInFold);
        QCOMPARE(tool->rowView().cardLayout().input.style, ChatCardLayout::Style::foldLine);
        const double closed = list.rowRect(row).height();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.rowRect(row).topLeft().toPoint() + QPoint(40, 8));
        QVERIFY(tool->rowView().row().isExpanded());
        QVERIFY(list.rowRect(row).height() > closed);
        QVERIFY(s.f.store->state(kSession).expandedChatItemIDs().contains(QStringLiteral("x1")));
    }

    // Rows are laid out as they come into view; the others hold estimates.
    void laysOutOnlyRowsInView()
    {
        QJsonArray json { runItem(QStringLiteral("a"), QStringLiteral("running"), 1) };
        for (int i = 0; i < 200; ++i)
            json.append(textItem(QStringLiteral("t%1").arg(i), QStringLiteral("a"),
                QStringLiteral("Step %1 of the run.").arg(i), 2 + i));
        const QList<ChatItem> chat = items(json);
        ShellState shell;
        Steps steps(shell, SubagentStep::rows(chat[0], chat, false), 420, 400);
        SubagentRunSteps &list = *steps.list;
        QCOMPARE(list.steps().size(), qsizetype(201));
        const int early = list.laidOutRows();
        QVERIFY(early > 5);
        QVERIFY(early < 60);
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        QVERIFY(list.cell(200)->hasLayout());
        QVERIFY(list.laidOutRows() < 120);
    }

    // Appended output remakes only the last piece; output cut at its head
    // keeps the pieces after the cut; anything else starts over.
    void chunksAreTakenInIncrementally()
    {
        ScriptOutputChunks chunks;
        chunks.setText(lines(0, 100), paint());
        QCOMPARE(int(chunks.chunks().size()), 3); // 40 + 40 + 20
        QCOMPARE(chunks.builtChunks(), quint64(3));
        chunks.setText(lines(0, 105), paint());
        QCOMPARE(int(chunks.chunks().size()), 3);
        QCOMPARE(chunks.builtChunks(), quint64(4)); // the last piece only
        chunks.setText(lines(0, 125), paint());
        QCOMPARE(int(chunks.chunks().size()), 4);
        QCOMPARE(chunks.builtChunks(), quint64(6));
        // The head cut by 10 lines: the first piece is made from its rest.
        const quint64 before = chunks.builtChunks();
        chunks.setText(lines(10, 116), paint());
        QCOMPARE(chunks.builtChunks() - before, quint64(2)); // the cut piece and the last; none between
        QCOMPARE(chunks.chunks().front().lineLengths.size(), 30);
        QCOMPARE(chunks.plainText() + u'\n', lines(10, 116));
        // Something else altogether: everything again.
        chunks.setText(QStringLiteral("fresh\n"), paint());
        QCOMPARE(int(chunks.chunks().size()), 1);
        QCOMPARE(chunks.plainText(), QStringLiteral("fresh"));
    }

    // A script's output shows its hidden characters as marks once its colour
    // escapes are read: the escapes set the colours, the override shows as its
    // mark in the colour of the run it was in.
    void chunksShowHiddenCharactersAsMarks()
    {
        ScriptOutputChunks chunks;
        chunks.setText(QStringLiteral("\x1B[31mred\u202Eexe\x1B[0m plain\n"), paint());
        QCOMPARE(chunks.plainText(), QStringLiteral("red\u27E8U+202E\u27E9exe plain"));
        const AttributedText &shown = *chunks.chunks().front().text;
        const qsizetype plain = shown.text().indexOf(QStringLiteral("plain"));
        QVERIFY(shown.attributesAt(0).foreground.has_value());
        QCOMPARE(shown.attributesAt(3).foreground, shown.attributesAt(0).foreground);
        QVERIFY(shown.attributesAt(int(plain)).foreground != shown.attributesAt(0).foreground);
    }

    // Output taken from the store at its cap with its origin: after every chunk the
    // pieces show exactly the text kept, only the cut piece and the new lines made
    // again; a reset starts another generation and shows its own text.
    void chunksFollowTheStoreAtItsCap()
    {
        const QString s = QStringLiteral("s");
        const QString t = QStringLiteral("t");
        ScriptOutputStore store;
        ScriptOutputChunks chunks;
        const auto take = [&] {
            const ScriptOutputStore::Output out = *store.output(s, t);
            chunks.setText(out.text, paint(), ScriptOutputChunks::Origin { out.generation, out.cutUnits });
            return out;
        };
        store.apply({ s, t, lines(0, 90'000), true, false, true });
        take();
        int next = 90'000;
        for (int i = 0; i < 12; ++i) {
            const quint64 built = chunks.builtChunks();
            store.apply({ s, t, lines(next, 2'000), false, false, true });
            next += 2'000;
            const ScriptOutputStore::Output out = take();
            QCOMPARE(chunks.plainText() + u'\n', out.text);
            QVERIFY(chunks.builtChunks() - built <= 2'000 / ScriptOutputChunks::kLinesPerChunk + 3);
        }
        QVERIFY(store.output(s, t)->isTruncated);
        QVERIFY(store.output(s, t)->cutUnits > 0);
        // A reset whose text is what the old one kept from a later line on.
        const QString kept = store.output(s, t)->text;
        store.apply({ s, t, kept.mid(kept.indexOf(u'\n', 5'000) + 1), true, false, true });
        take();
        QCOMPARE(chunks.plainText() + u'\n', store.output(s, t)->text);
        store.apply({ s, t, QStringLiteral("fresh\n"), true, false, true });
        take();
        QCOMPARE(chunks.plainText(), QStringLiteral("fresh"));
    }

    // A colour left open at the end of a piece goes on in the next one, after
    // appends and head cuts just as in the whole text built at once; a cut
    // that drops the code opening the colour ends it.
    void coloursCarryAcrossPieces_data()
    {
        QTest::addColumn<QStringList>("texts"); // taken in turn
        QTest::addColumn<int>("redFrom"); // the lines shown red: [redFrom, redTo)
        QTest::addColumn<int>("redTo");
        QTest::newRow("whole") << QStringList { redLines(39, 70, 100) } << 39 << 70;
        QTest::newRow("appended across a piece's end")
            << QStringList { redLines(39, 70, 40), redLines(39, 70, 50), redLines(39, 70, 100) } << 39 << 70;
        QTest::newRow("cut keeping the opening code")
            << QStringList { redLines(39, 70, 100), cutBefore(redLines(39, 70, 100), 10) } << 39 << 70;
        // Red runs on through the third piece; the cut in the second piece
        // drops its opening code, so the third is made again, plain.
        QTest::newRow("cut dropping the opening code")
            << QStringList { redLines(39, 100, 140), cutBefore(redLines(39, 100, 140), 50) } << 0 << 0;
    }
    void coloursCarryAcrossPieces()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, redFrom);
        QFETCH(int, redTo);
        ScriptOutputChunks chunks;
        for (const QString &text : texts)
            chunks.setText(text, paint());
        ScriptOutputChunks fresh;
        fresh.setText(texts.last(), paint());
        const QMap<int, QColor> shown = lineColours(chunks);
        QCOMPARE(shown, lineColours(fresh));
        QVERIFY(shown.size() >= 40);
        const QColor red = *AppPalette::ansiColor(31);
        for (auto it = shown.cbegin(); it != shown.cend(); ++it)
            QVERIFY2((it.value() == red) == (it.key() >= redFrom && it.key() < redTo),
                qPrintable(QString::number(it.key())));
    }

    // Fetch keys and the status line of an agent.
    void statusLines_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<qint64>("tools");
        QTest::addColumn<QString>("status");
        QTest::newRow("queued") << "queued" << qint64(0) << "queued · 0 tool calls";
        QTest::newRow("one call, failed") << "failed" << qint64(1) << "failed · 1 tool call";
        QTest::newRow("two, stopped") << "stopped" << qint64(2) << "stopped · 2 tool calls";
        QTest::newRow("done shows its time") << "done" << qint64(2) << "done · 2 tool calls · 42s";
    }
    void statusLines()
    {
        QFETCH(QString, state);
        QFETCH(qint64, tools);
        QFETCH(QString, status);
        WorkflowAgentRow agent;
        agent.id = QStringLiteral("workflow:wf:ag1");
        agent.label = u"Check";
        const QHash<QString, WorkflowAgentState> states { { QStringLiteral("queued"), WorkflowAgentState::queued },
            { QStringLiteral("failed"), WorkflowAgentState::failed },
            { QStringLiteral("stopped"), WorkflowAgentState::stopped },
            { QStringLiteral("done"), WorkflowAgentState::done } };
        agent.state = states.value(state);
        agent.toolCount = tools;
        agent.startedAt = kStart;
        agent.durationMs = 42'000;
        QCOMPARE(WorkflowAgentPanel::statusLine(agent, kStart + 60'000).shown(), status);
        const ChatItem item = WorkflowAgentPanel::callItem(agent.id, agent);
        QCOMPARE(item.tool->useId, agent.id);
        QCOMPARE(item.subagent->endedAt.has_value(), state != QStringLiteral("queued"));
        QVERIFY(!item.subagent->transcriptPath && !item.subagent->totalUsd && !item.subagent->contextTokens);
    }

    // "3-running-0" fetches; "4-running-0" fetches again; a reply to the
    // older key is dropped; the agent id goes as one path segment.
    void agentPanelFetchesPerKey()
    {
        AgentServer s;
        QVERIFY(s.listening);
        int served = 0;
        s.server.setHandler([&](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (!r.path.contains("/workflows/"))
                return std::nullopt;
            ++served;
            return TestSessionServer::Reply::raw(
                transcript(served == 1 ? QStringLiteral("old") : QStringLiteral("new")), "application/json");
        });
        PanelFixture &p = *s.panel;
        p.chat({ workflowItem(QStringLiteral("wf"), 1, 3, QStringLiteral("running"), QStringLiteral("a:b/c")) });
        p.model().open(QStringLiteral("workflow:wf:a:b/c"), kSession);
        auto *panel
            = new WorkflowAgentPanel(*p.f.store, p.shell, kSession, QStringLiteral("wf"), QStringLiteral("a:b/c"));
        QCOMPARE(panel->fetchKey(), QStringLiteral("3-running-0"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        window.resize(420, 500);
        window.show();
        QCOMPARE(panel->fetchCount(), 1);
        // The fourth call changes the key before the first reply is read.
        p.chat({ workflowItem(QStringLiteral("wf"), 1, 4, QStringLiteral("running"), QStringLiteral("a:b/c")) });
        QCOMPARE(panel->fetchKey(), QStringLiteral("4-running-0"));
        QCOMPARE(panel->fetchCount(), 2);
        QVERIFY(TestSessionServer::waitFor(
            [&] { return served == 2 && !p.f.store->state(kSession).workflowAgentItems().isEmpty(); }));
        QVERIFY(TestSessionServer::waitFor([&] { return s.agentRequests().size() == 2; }));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        const QList<ChatItem> stored = p.f.store->state(kSession).workflowAgentItems().value(panel->useID());
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored.first().text, QStringLiteral("new"));
        QCOMPARE(s.agentRequests().first().path, QByteArray("/api/sessions/S/workflows/wf/agents/a%3Ab%2Fc/chat"));
        // Re-rendering with the same key fetches nothing.
        p.chat({ workflowItem(QStringLiteral("wf"), 1, 4, QStringLiteral("running"), QStringLiteral("a:b/c")) });
        QCOMPARE(panel->fetchCount(), 2);
    }

    // A workflow in the part of a long chat not loaded yet: the session load
    // brings it after the chat, and its next tool call changes only the
    // earlier runs. The key follows both, and each change fetches.
    void agentPanelFollowsRunsOfTheUnloadedPart()
    {
        AgentServer s;
        QVERIFY(s.listening);
        s.server.setHandler([&](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (!r.path.contains("/workflows/"))
                return std::nullopt;
            return TestSessionServer::Reply::raw(transcript(QStringLiteral("steps")), "application/json");
        });
        PanelFixture &p = *s.panel;
        p.chat({ promptItem(QStringLiteral("p"), 100) });
        auto *panel
            = new WorkflowAgentPanel(*p.f.store, p.shell, kSession, QStringLiteral("wf"), QStringLiteral("ag1"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        window.resize(420, 500);
        window.show();
        QCOMPARE(panel->fetchKey(), QStringLiteral("-1-gone-0"));
        p.tail({ promptItem(QStringLiteral("p"), 100) }, 400, { workflowItem(QStringLiteral("wf"), 1, 3) });
        QCOMPARE(panel->fetchKey(), QStringLiteral("3-running-0"));
        QVERIFY(!panel->missing()->isVisible());
        QCOMPARE(panel->fetchCount(), 1);
        p.merge({ workflowItem(QStringLiteral("wf"), 1, 4) });
        QCOMPARE(panel->fetchKey(), QStringLiteral("4-running-0"));
        QCOMPARE(panel->fetchCount(), 2);
    }

    // A failed fetch shows the failure row over the steps; "Retry" changes
    // the key and fetches again; a success removes the row. A gone agent
    // fetches nothing.
    void agentPanelFailsAndRetries()
    {
        AgentServer s;
        QVERIFY(s.listening);
        bool fail = true;
        s.server.setHandler([&](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (!r.path.contains("/workflows/"))
                return std::nullopt;
            if (fail)
                return TestSessionServer::Reply::error(500, QStringLiteral("boom"));
            return TestSessionServer::Reply::raw(transcript(QStringLiteral("fine")), "application/json");
        });
        PanelFixture &p = *s.panel;
        p.chat({ workflowItem(QStringLiteral("wf"), 1, 4) });
        auto *panel
            = new WorkflowAgentPanel(*p.f.store, p.shell, kSession, QStringLiteral("wf"), QStringLiteral("ag1"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        window.resize(420, 500);
        window.show();
        QVERIFY(TestSessionServer::waitFor([&] { return panel->loadFailed(); }));
        QVERIFY(panel->failureRow() && panel->failureRow()->isVisible());
        fail = false;
        panel->retry();
        QCOMPARE(panel->fetchKey(), QStringLiteral("4-running-1"));
        QVERIFY(panel->failureRow()); // stays while the retry is in flight
        QVERIFY(TestSessionServer::waitFor([&] { return !panel->loadFailed(); }));
        QVERIFY(!panel->failureRow());
        // The menu copies the agent id.
        QCoreApplication::processEvents();
        QCOMPARE(panel->header()->menuButton()->entries().size(), 1);
        // The agent leaves the chat: the message, and no request.
        const int requests = int(s.agentRequests().size());
        p.chat({ runItem(QStringLiteral("a"), QStringLiteral("running"), 1) });
        QCOMPARE(panel->fetchKey(), QStringLiteral("-1-gone-1"));
        QVERIFY(panel->missing()->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(int(s.agentRequests().size()), requests);
    }

    // A workflow agent's transcript shows its steps whatever parent its items
    // name: a server names none (or the call that started the workflow);
    // only the steps of a subagent the agent started sit under that call.
    void agentTranscriptShowsItsSteps_data()
    {
        QTest::addColumn<QString>("parent");
        QTest::newRow("none, as a server sends") << QString();
        QTest::newRow("the workflow's call") << QStringLiteral("toolu_wf");
        QTest::newRow("the panel's use id") << QStringLiteral("workflow:wf:ag1");
    }
    void agentTranscriptShowsItsSteps()
    {
        QFETCH(QString, parent);
        AgentServer s;
        QVERIFY(s.listening);
        s.server.setHandler([&](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (!r.path.contains("/workflows/"))
                return std::nullopt;
            return TestSessionServer::Reply::error(503, QStringLiteral("down"));
        });
        PanelFixture &p = *s.panel;
        p.chat({ workflowItem(QStringLiteral("wf"), 1, 3) });
        QJsonArray transcript { textItem(QStringLiteral("t1"), parent, QStringLiteral("Checking the toggle."), 2),
            toolItem(
                QStringLiteral("t2"), parent, QStringLiteral("Read"), QStringLiteral("{\"file_path\":\"/p/a.ts\"}"), 3),
            toolItem(QStringLiteral("t3"), parent, QStringLiteral("Grep"), QStringLiteral("{\"pattern\":\"aria\"}"), 4),
            runItem(QStringLiteral("sub"), QStringLiteral("done"), 5, parent),
            textItem(QStringLiteral("t4"), QStringLiteral("sub"), QStringLiteral("Inside the subagent."), 6) };
        for (qsizetype i = 0; i < transcript.size(); ++i) {
            QJsonObject item = transcript.at(i).toObject();
            if (item.value(QStringLiteral("parentToolUseId")).toString().isEmpty())
                item.remove(QStringLiteral("parentToolUseId"));
            transcript.replace(i, item);
        }
        p.f.store->state(kSession).setWorkflowAgentItems({ { QStringLiteral("workflow:wf:ag1"), items(transcript) } });
        auto *panel
            = new WorkflowAgentPanel(*p.f.store, p.shell, kSession, QStringLiteral("wf"), QStringLiteral("ag1"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(panel);
        window.resize(420, 500);
        window.show();
        QVERIFY(TestSessionServer::waitFor([&] { return panel->loadFailed(); }));
        QCoreApplication::processEvents();
        QStringList ids;
        for (const SubagentStep &step : panel->body()->steps()) {
            if (step.kind != SubagentStep::Kind::report && step.kind != SubagentStep::Kind::stats)
                ids.append(step.id() + u'@' + QString::number(step.depth));
        }
        QCOMPARE(ids, (QStringList { "t1@0", "t2@0", "t3@0", "i-sub@0", "t4@1" }));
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
        AgentServer s;
        QVERIFY(s.listening);
        s.server.setHandler([&](const TestSessionServer::Request &r) -> std::optional<TestSessionServer::Reply> {
            if (!r.path.contains("/workflows/"))
                return std::nullopt;
            return TestSessionServer::Reply::error(503, QStringLiteral("down"));
        });
        PanelFixture &p = *s.panel;
        p.chat({ workflowItem(QStringLiteral("wf"), 1, 3) });
        QList<ChatItem> fetched = items({ textItem(QStringLiteral("t1"), QStringLiteral("workflow:wf:ag1"),
                                              QStringLiteral("Checking **contrast** of the toggle."), 2),
            toolItem(QStringLiteral("t2"), QStringLiteral("workflow:wf:ag1"), QStringLiteral("Read"),
                QStringLiteral("{\"file_path\":\"/p/src/ui/Toggle.tsx\"}"), 3) });
        p.f.store->state(kSession).setWorkflowAgentItems({ { QStringLiteral("workflow:wf:ag1"), fetched } });
        auto *panel
            = new WorkflowAgentPanel(*p.f.store, p.shell, kSession, QStringLiteral("wf"), QStringLiteral("ag1"));
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(panel);
        window.resize(420, 400);
        window.show();
        QVERIFY(TestSessionServer::waitFor([&] { return panel->loadFailed(); }));
        QCoreApplication::processEvents();
        const QImage image = window.grab().toImage();
        QVERIFY(image.save(m_look.pngPath(QStringLiteral("run-panel-workflow-agent"))));
        QCOMPARE(image.size(), QSize(420, 400));
        QVERIFY(hasContent(image, QPoint(image.width() / 2, image.height() - 3)));
    }
};

HALVERY_TEST(RunStepsTest);
#include "tst_runsteps.moc"

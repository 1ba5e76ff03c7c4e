// Renders a realistic chat (earlier row, prompts, replies with Markdown and code, a tool
// run, the new-messages divider, turn footers, the working row and a queued prompt) to
// PNG under $HALVERY_TEST_OUTPUT/chat, light and dark, 420 and 1000 points wide.

#include "ChatListFixture.h"
#include "ChatRenderCheck.h"
#include "store/prefs/AppPreferences.h"
#include "support/TestMain.h"
#include "ui/theme/AppPalette.h"

#include <QtCore/QDir>

using namespace halvery;
using namespace halvery::test;

namespace {

QList<ChatItem> realisticChat()
{
    const double t0 = 1'700'000'000'000.0;
    QList<ChatItem> chat;
    ChatItem ask = person(QStringLiteral("p1"));
    ask.at = t0;
    ask.text = QStringLiteral("Why does the chat jump when a long reply streams in above the fold?");
    chat << ask;
    ChatItem reply = item(QStringLiteral("r1"));
    reply.at = t0 + 20'000;
    reply.text = QStringLiteral(
        "The list re-tiles rows whose **measured** height differs from the estimate. Two things keep the place:\n\n"
        "1. heights change in one batch, and\n2. the coordinator holds the row at the top of the view.\n\n"
        "```cpp\nlist.heightsChanged(ids); // re-tile\ncoordinator.restoreHeldRow();\n```\n\n"
        "See [the notes](https://example.org/notes) for details.");
    reply.workedMs = 42'000;
    reply.cost = TurnCost { 0.0421, 0.01, 0.002, 0.03, 1200, 830, 45'000, 120 };
    chat << reply;
    ChatItem ask2 = person(QStringLiteral("p2"));
    ask2.at = t0 + 120'000;
    ask2.text = QStringLiteral("Run the tests and fix what fails.");
    chat << ask2;
    for (int i = 0; i < 3; ++i) {
        ChatItem call = toolCall(QStringLiteral("t%1").arg(i), QStringLiteral("use-t%1").arg(i),
            QStringLiteral("ok: %1 tests passed").arg(12 + i));
        call.at = t0 + 130'000 + i * 1000;
        call.text = i == 1 ? QStringLiteral("Read: src/ui/chat/list/ChatListView.cpp")
                           : QStringLiteral("Bash: ctest --output-on-failure -R chat");
        call.tool->name = i == 1 ? QStringLiteral("Read") : QStringLiteral("Bash");
        call.tool->input = QStringLiteral("{\"command\":\"ctest -R chat\"}");
        chat << call;
    }
    ChatItem reply2 = item(QStringLiteral("r2"));
    reply2.at = t0 + 200'000;
    reply2.text = QStringLiteral("All 14 chat tests pass now. The width change keeps the reading place.");
    reply2.workedMs = 90'000;
    reply2.turnOutcome = ChatItemTurnOutcome::worked;
    chat << reply2;
    ChatItem ask3 = person(QStringLiteral("p3"));
    ask3.at = t0 + 260'000;
    ask3.text = QStringLiteral("Now render it in both looks.");
    chat << ask3;
    ChatItem reply3 = item(QStringLiteral("r3"));
    reply3.at = t0 + 262'000;
    reply3.text = QStringLiteral("Rendering the chat at 420 and 1000 points wide…");
    chat << reply3;
    ChatItem queued = person(QStringLiteral("q1"));
    queued.at = t0 + 270'000;
    queued.text = QStringLiteral("And check the dark one twice.");
    queued.queued = true;
    chat << queued;
    return chat;
}

} // namespace

class ChatListRenderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rendersBothLooksAtBothWidths_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("width");
        QTest::newRow("light-420") << false << 420;
        QTest::newRow("dark-420") << true << 420;
        QTest::newRow("light-1000") << false << 1000;
        QTest::newRow("dark-1000") << true << 1000;
    }
    void rendersBothLooksAtBothWidths()
    {
        QFETCH(bool, dark);
        QFETCH(int, width);
        ChatPaneFixture p(dark, QSize(width, 1100));
        AppPreferences::shared()->setNerdMode(true);
        AppLook::current().applyToApplication();
        SessionInfo info = sampleInfo("s");
        info.status = SessionStatus::working;
        p.state().setInfo(info);
        p.state().setEarlierRows(24);
        const QList<ChatItem> chat = realisticChat();
        p.state().setChatItemExpanded(QStringLiteral("run-t0"), true);
        p.state().setNewChatDividerItemID(QStringLiteral("p3"));
        p.setChat(chat);
        p.state().setNewChatDividerItemID(QStringLiteral("p3"));
        p.settle();
        p.list().scroll(ChatListScrollTarget::top());
        p.settle();
        QVERIFY(p.list().frame(QStringLiteral("new-divider")));
        QVERIFY(p.list().frame(QStringLiteral("working")));
        QVERIFY(p.list().frame(QStringLiteral("queued-q1")));

        const QString dir = renderOutputDir(QStringLiteral("chat"));
        const QPixmap pixmap = p.window.grab();
        const QString name = QStringLiteral("chat-list-%1-%2.png").arg(width).arg(dark ? u"dark" : u"light");
        QVERIFY(pixmap.save(dir + u'/' + name));
        QCOMPARE(pixmap.width(), width);
        QVERIFY(pixmap.height() >= 1000);
        const QImage shot = pixmap.toImage();
        QVERIFY2(hasContent(shot, QPoint(shot.width() - 3, shot.height() / 2)),
            qPrintable(name + QStringLiteral(" renders empty")));
    }

    // The jump-to-bottom arrow stands out from the page in both looks, and
    // the end of the chat, where it goes away, leaves the last row whole.
    void jumpArrowStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void jumpArrowStandsOut()
    {
        QFETCH(bool, dark);
        ChatPaneFixture p(dark, QSize(600, 500));
        AppLook::current().applyToApplication();
        p.setChat(conversation(60));
        for (int i = 0; i < 6; ++i) {
            p.wheel(120);
            p.settle();
        }
        auto *arrow = p.listPane().findChild<QWidget *>(QStringLiteral("chat.jumpToBottom"));
        QVERIFY(arrow);
        QTRY_VERIFY(arrow->isVisible());
        const QImage shot = p.window.grab().toImage();
        const QRect at(arrow->mapTo(&p.window, QPoint()), arrow->size());
        QVERIFY(shot.copy(at.adjusted(-40, -20, 40, 8))
                    .save(renderOutputDir(QStringLiteral("chat")) + QStringLiteral("/jump-arrow-")
                        + (dark ? u"dark" : u"light") + QStringLiteral(".png")));
        const auto distance = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // The page beside the disc, the disc's ring and its fill beside the glyph.
        const QColor page = AppPalette::system(SystemColor::windowBackground, dark);
        const QColor ring = shot.pixelColor(at.left(), at.center().y());
        const QColor fill = shot.pixelColor(at.left() + 4, at.center().y());
        QVERIFY2(distance(ring, page) >= 60, qPrintable(ring.name() + u' ' + page.name()));
        QVERIFY2(distance(fill, page) >= 30, qPrintable(fill.name() + u' ' + page.name()));
        p.coordinator().jumpToBottom();
        p.settle();
        QVERIFY(!arrow->isVisible());
        const ChatScroll::Geometry g = p.list().geometry();
        const std::optional<ChatVisibleRow> last = p.list().frame(p.list().entries().last().id());
        QVERIFY(last && last->maxY <= g.visibleMaxY + 0.5);
    }

    // Near the end of the chat the floating buttons stand on a band the rows are not drawn
    // into, so no line of the last bubble or tool row sits under them; at the very end
    // the last row ends above them.
    void bottomButtonsLeaveTheLastLineReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("toolRow");
        QTest::addColumn<bool>("newMessages");
        QTest::newRow("light, over a bubble") << false << false << false;
        QTest::newRow("dark, over a bubble") << true << false << false;
        QTest::newRow("light, over a tool row") << false << true << false;
        QTest::newRow("dark, over a tool row") << true << true << false;
        QTest::newRow("light, new messages over a bubble") << false << false << true;
        QTest::newRow("dark, new messages over a tool row") << true << true << true;
    }
    void bottomButtonsLeaveTheLastLineReadable()
    {
        QFETCH(bool, dark);
        QFETCH(bool, toolRow);
        QFETCH(bool, newMessages);
        ChatPaneFixture p(dark, QSize(600, 500));
        AppLook::current().applyToApplication();
        QList<ChatItem> chat = conversation(20);
        if (toolRow) {
            ChatItem call = toolCall(QStringLiteral("t0"), QStringLiteral("use-t0"),
                QStringLiteral("line 1\nline 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8"));
            call.at = chat.last().at + 1000;
            call.text = QStringLiteral("Bash: ctest --output-on-failure -R chat");
            call.tool->name = QStringLiteral("Bash");
            call.tool->input = QStringLiteral("{\"command\":\"ctest -R chat\"}");
            chat << call;
            p.state().setChatItemExpanded(QStringLiteral("t0"), true);
            p.state().setChatItemExpanded(QStringLiteral("run-t0"), true);
        } else {
            ChatItem ask = person(QStringLiteral("p-last"));
            ask.at = chat.last().at + 1000;
            ask.text = paragraph(3, 8);
            chat << ask;
        }
        p.setChat(chat);
        p.coordinator().jumpToBottom();
        p.settle();
        const auto lastListed = [&] {
            QString id;
            for (const ChatListEntry &entry : p.list().entries()) {
                if (entry.id() != u"working" && !entry.id().startsWith(u"queued-"))
                    id = entry.id();
            }
            return id;
        };
        const QString lastRow = lastListed();
        auto *arrow = p.listPane().findChild<QWidget *>(QStringLiteral("chat.jumpToBottom"));
        auto *more = p.listPane().findChild<QWidget *>(QStringLiteral("chat.newMessages"));
        QVERIFY(arrow && more);
        QWidget *viewport = p.list().viewport();
        const auto inViewport
            = [&](QWidget *w) { return QRect(viewport->mapFrom(&p.window, w->mapTo(&p.window, QPoint())), w->size()); };
        const QRect arrowAt = inViewport(arrow);
        // Wheel up until the last row runs on under the arrow: there its lines would show
        // under the arrow without the band.
        const auto runsUnder = [&] {
            const ChatScroll::Geometry g = p.list().geometry();
            const std::optional<ChatVisibleRow> row = p.list().frame(lastRow);
            const double viewTop = g.visibleMinY - ChatListView::kContentInset;
            return arrow->isVisible() && row && row->minY - viewTop < arrowAt.top() - 20
                && row->maxY - viewTop > arrowAt.bottom() + 4;
        };
        for (int i = 0; i < 20 && !runsUnder(); ++i) {
            p.wheel(20);
            p.settle();
        }
        QVERIFY(runsUnder());
        QWidget *button = arrow;
        if (newMessages) {
            chat << item(QStringLiteral("late"), ChatItemKind::claude, chat.last().at + 1000);
            chat.last().text = QStringLiteral("A late reply.");
            p.setChat(chat);
            QTRY_VERIFY(more->isVisible());
            button = more;
        }
        const QRect buttonAt = inViewport(button);

        const QImage shot = p.window.grab().toImage();
        const QString name
            = QStringLiteral("bottom-button-%1-%2-%3.png")
                  .arg(dark ? u"dark" : u"light", toolRow ? u"tool" : u"bubble", newMessages ? u"new" : u"arrow");
        const QRect band(viewport->mapTo(&p.window, QPoint(0, buttonAt.top() - 4)),
            QSize(viewport->width(), viewport->height() - buttonAt.top() + 4));
        QVERIFY(shot.copy(band.adjusted(0, -80, 0, 0)).save(renderOutputDir(QStringLiteral("chat")) + u'/' + name));
        // Beside and around the button (left of it, right of it short of the scroll bar),
        // the band shows only the page: no glyph of a row.
        const QColor page = AppPalette::system(SystemColor::windowBackground, dark);
        const QRect inWindow(button->mapTo(&p.window, QPoint()), button->size());
        int marked = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x < band.right() - 16; ++x) {
                if (inWindow.adjusted(-2, -2, 2, 2).contains(x, y))
                    continue;
                const QColor c = shot.pixelColor(x, y);
                marked += std::abs(c.red() - page.red()) + std::abs(c.green() - page.green())
                            + std::abs(c.blue() - page.blue())
                        > 12
                    ? 1
                    : 0;
            }
        }
        QVERIFY2(marked == 0, qPrintable(name + QStringLiteral(": %1 pixels of rows under the button").arg(marked)));

        // At the end the last row ends above where the buttons stand.
        p.coordinator().jumpToBottom();
        p.settle();
        const QRect last = p.list().rowRect(lastListed()).toAlignedRect();
        QVERIFY(!last.isEmpty());
        QVERIFY2(last.bottom() < buttonAt.top(),
            qPrintable(QStringLiteral("%1 >= %2").arg(last.bottom()).arg(buttonAt.top())));
    }
};

HALVERY_TEST(ChatListRenderTest);
#include "ChatListRenderTest.moc"

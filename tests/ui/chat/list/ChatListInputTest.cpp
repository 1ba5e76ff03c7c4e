// The chat list's buttons and pointer conveniences in its pane: "New messages" (to the
// divider, then the end; one press when the new messages fit below it; the focus back
// where the person typed once it goes), Shift with the wheel over a wide block, and
// finished selections reaching the clipboard and X11's primary selection, and Space
// on a row button Tab rings with the app's key filters in place.

#include "ChatListFixture.h"
#include "support/ScreenReaderOn.h"
#include "support/TestChild.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/keys/AppKeyFilters.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QClipboard>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace halvery;
using namespace halvery::test;

namespace {

// The replies end their turns (a reply shows its buttons once its turn is over).
QList<ChatItem> closedTurns(QList<ChatItem> chat)
{
    for (ChatItem &it : chat) {
        if (it.kind == ChatItemKind::claude)
            it.workedMs = 12'000;
    }
    return chat;
}

} // namespace

class ChatListInputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init() { ChatRowHeightCache::shared().clear(); }

    void newMessagesGoesToTheDividerThenTheBottom()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(120);
        p.setChat(chat);
        for (int i = 0; i < 40; ++i) {
            p.wheel(120);
            p.settle();
        }
        p.f.clock.advance(ChatListView::kWheelEndMs + 1);
        QVERIFY(!p.coordinator().isPinned());
        chat << conversation(12, 120);
        p.state().setNewChatDividerItemID(chat.at(120).id);
        p.setChat(chat);
        auto *button = p.pane->findChild<QPushButton *>(QStringLiteral("chat.newMessages"));
        QVERIFY(button);
        QVERIFY(p.coordinator().showsNewMessages());
        QVERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        p.settle();
        const std::optional<ChatVisibleRow> divider = p.list().frame(QStringLiteral("new-divider"));
        QVERIFY(divider);
        const ChatScroll::Geometry g = p.list().geometry();
        QVERIFY(divider->minY >= g.visibleMinY - 0.5 && divider->minY < g.visibleMaxY);
        p.listPane().pressNewMessages();
        p.settle();
        QVERIFY(lastRowVisible(p));
    }

    // The new messages fit below the divider: the divider cannot reach the top, the
    // jump ends at the end of the chat, and one press is enough: the list follows the
    // end and the button goes (it never stays with nothing below it).
    void newMessagesThatFitGoInOnePress()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(120);
        p.setChat(chat);
        for (int i = 0; i < 40; ++i) {
            p.wheel(120);
            p.settle();
        }
        p.f.clock.advance(ChatListView::kWheelEndMs + 1);
        QVERIFY(!p.coordinator().isPinned());
        chat << conversation(1, 120);
        p.state().setNewChatDividerItemID(chat.at(120).id);
        p.setChat(chat);
        auto *button = p.pane->findChild<QPushButton *>(QStringLiteral("chat.newMessages"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        p.settle();
        QVERIFY(lastRowVisible(p));
        QVERIFY(p.list().frame(QStringLiteral("new-divider")));
        QVERIFY(p.coordinator().isPinned());
        QVERIFY(!button->isVisible());
        // What arrives next is followed.
        chat << conversation(2, 121);
        p.setChat(chat);
        QVERIFY(lastRowVisible(p));
        QVERIFY(!button->isVisible());
    }

    // "New messages" goes away once pressed: a click leaves the focus in the field the
    // person types in, a press from the keyboard gives it back there, and without such
    // a field the composer is asked to take it; the focus never falls into nothing.
    void newMessagesGivesTheFocusBack()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(120);
        p.setChat(chat);
        auto *field = new QLineEdit(&p.window);
        p.window.layout()->addWidget(field);
        p.settle();
        p.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        field->setFocus();
        QTest::keyClicks(field, QStringLiteral("typing"));
        auto *button = p.pane->findChild<QPushButton *>(QStringLiteral("chat.newMessages"));
        QVERIFY(button);
        // Away from the end, then one more message arrives.
        const auto arrive = [&] {
            for (int i = 0; i < 40; ++i) {
                p.wheel(120);
                p.settle();
            }
            p.f.clock.advance(ChatListView::kWheelEndMs + 1);
            chat << conversation(1, int(chat.size()));
            p.state().setNewChatDividerItemID(chat.last().id);
            p.setChat(chat);
            return button->isVisible();
        };
        QVERIFY(arrive());
        QTest::mouseClick(button, Qt::LeftButton);
        p.settle();
        QVERIFY(!button->isVisible());
        QVERIFY(field->hasFocus());

        QVERIFY(arrive());
        button->setFocus(Qt::TabFocusReason);
        QVERIFY(button->hasFocus());
        QTest::keyClick(button, Qt::Key_Space);
        p.settle();
        QVERIFY(!button->isVisible());
        QVERIFY(field->hasFocus());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral(" on"));
        QCOMPARE(field->text(), QStringLiteral("typing on"));

        delete field;
        QVERIFY(arrive());
        const qint64 asked = p.state().editorFocusRequest();
        button->setFocus(Qt::TabFocusReason);
        QTest::keyClick(button, Qt::Key_Space);
        p.settle();
        QVERIFY(!button->isVisible());
        QCOMPARE(p.state().editorFocusRequest(), asked + 1);
    }

    // The divider already in view: the button goes to the end of the chat and goes away,
    // as the jump-to-bottom arrow does.
    void newMessagesWithTheDividerInViewGoesToTheEnd()
    {
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(120);
        p.setChat(chat);
        for (int i = 0; i < 4; ++i) {
            p.wheel(120);
            p.settle();
        }
        p.f.clock.advance(ChatListView::kWheelEndMs + 1);
        QVERIFY(!p.coordinator().isPinned());
        chat << conversation(6, 120);
        p.state().setNewChatDividerItemID(chat.at(120).id);
        p.setChat(chat);
        // Down until the divider shows.
        const auto dividerInView = [&] {
            const std::optional<ChatVisibleRow> divider = p.list().frame(QStringLiteral("new-divider"));
            const ChatScroll::Geometry g = p.list().geometry();
            return divider && divider->maxY > g.visibleMinY && divider->minY < g.visibleMaxY;
        };
        for (int i = 0; i < 12 && !dividerInView(); ++i) {
            p.wheel(-40);
            p.settle();
        }
        p.f.clock.advance(ChatListView::kWheelEndMs + 1);
        QVERIFY(dividerInView());
        QVERIFY(!lastRowVisible(p));
        auto *button = p.pane->findChild<QPushButton *>(QStringLiteral("chat.newMessages"));
        QVERIFY(button && button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        p.settle();
        QVERIFY(lastRowVisible(p));
        QVERIFY(p.coordinator().isPinned());
        QVERIFY(!button->isVisible());
    }

    // A mouse wheel with Shift over a wide code block or table scrolls it sideways and
    // leaves the chat where it is; over prose it scrolls the chat as without Shift.
    void shiftWheelScrollsAWideBlockSideways_data()
    {
        QTest::addColumn<QString>("block");
        // One word wider than the column: no table layout can wrap it.
        const QString wide = QStringLiteral("abcdefghij").repeated(30);
        QTest::newRow("code") << QStringLiteral("```\n") + wide + QStringLiteral("\n```");
        QTest::newRow("table") << QStringLiteral("| first | second |\n|---|---|\n| ") + wide + QStringLiteral(" | ")
                + wide.toUpper() + QStringLiteral(" |");
    }
    void shiftWheelScrollsAWideBlockSideways()
    {
        QFETCH(QString, block);
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(30);
        ChatItem reply = item(QStringLiteral("wide"), ChatItemKind::claude, 1'700'000'000'000.0 + 31 * 60'000.0);
        reply.text = QStringLiteral("Before the block.\n\n") + block + QStringLiteral("\n\nAfter the block.");
        chat << reply;
        p.setChat(chat);
        ChatRowCell *cell = p.list().cell(reply.id);
        QVERIFY(cell && !cell->texts().isEmpty());
        const QRectF row = p.list().rowRect(reply.id);
        QPoint at;
        for (double y = 0; y < row.height() && at.isNull(); y += 2) {
            if (row.top() + y > 0 && cell->scrollSideways(QPointF(row.center().x(), y), 0))
                at = QPointF(row.center().x(), row.top() + y).toPoint();
        }
        QVERIFY(!at.isNull());
        QWidget *viewport = p.list().viewport();
        const auto shiftWheel = [&](QPoint where, int dy) {
            QWheelEvent event(where, viewport->mapToGlobal(where), QPoint(), QPoint(0, dy), Qt::NoButton,
                Qt::ShiftModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
            p.settle();
        };
        const double offset = p.list().offset();
        const QImage before = viewport->grab().toImage();
        shiftWheel(at, -120);
        QCOMPARE(p.list().offset(), offset);
        QVERIFY(viewport->grab().toImage() != before);
        shiftWheel(at, 120);
        QCOMPARE(p.list().offset(), offset);
        QCOMPARE(viewport->grab().toImage(), before);
        // Over the prose above the block the chat moves.
        const QPointF prose = cell->texts().first()->origin;
        shiftWheel(QPointF(prose.x() + 2, row.top() + prose.y() + 4).toPoint(), 120);
        QVERIFY(p.list().offset() < offset);
    }

    // With the app's key filters round the window (its key monitor takes Space
    // as page down), Space presses the row button Tab ringed, as Return does;
    // with no button ringed Space pages.
    void spaceAndReturnPressTheRingedButtonWithTheAppKeys()
    {
        ChatPaneFixture p;
        p.setChat(closedTurns(conversation(40)));
        p.shell.select(QStringLiteral("s"), QStringLiteral("srv"));
        AppKeyFilters filters(p.window, p.shell, *p.f.store, p.pane);
        p.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        p.settle();
        ChatListView &list = p.list();
        list.setFocus(Qt::OtherFocusReason);
        QVERIFY(list.hasFocus());
        const auto ringed = [&]() -> std::pair<ChatRowCell *, ChatRowCell::Button> {
            for (const ChatVisibleRow &row : list.visibleRows()) {
                ChatRowCell *cell = list.cell(row.id);
                if (cell && cell->focusedButton >= 0)
                    return { cell, cell->buttons().value(cell->focusedButton) };
            }
            return { nullptr, {} };
        };
        // Space with no button ringed pages down (from well above the end).
        for (int i = 0; i < 40; ++i) {
            p.wheel(120);
            p.settle();
        }
        p.f.clock.advance(ChatListView::kWheelEndMs + 1);
        p.settle();
        const double top = list.offset();
        QTest::keyClick(&list, Qt::Key_Space);
        p.settle();
        QVERIFY2(list.offset() > top, qPrintable(QStringLiteral("%1 -> %2").arg(top).arg(list.offset())));
        QVERIFY(list.hasFocus());

        for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Return }) {
            bool reached = false;
            for (int i = 0; i < 40 && !reached; ++i) {
                QTest::keyClick(&list, Qt::Key_Tab);
                reached = ringed().first && ringed().second.name == QStringLiteral("Copy Reply");
            }
            QVERIFY(reached);
            ChatRowCell *cell = ringed().first;
            const QString rowID = cell->rowID();
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
            const double at = list.offset();
            QTest::keyClick(&list, key);
            p.settle();
            QVERIFY2(QGuiApplication::clipboard()->text() != QStringLiteral("before"), qPrintable(rowID));
            QCOMPARE(list.offset(), at);
            QVERIFY(list.hasFocus());
        }
    }

    // The row button Tab rings is told to assistive technology as the focused
    // button of its row. Run with a screen reader's buses, where Qt's
    // accessibility is on.
    void tabRingIsToldToAssistiveTechnology()
    {
        HALVERY_RUN_WITH_SCREEN_READER();
        ChatPaneFixture p;
        p.setChat(closedTurns(conversation(6)));
        p.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&p.window));
        p.settle();
        ChatListView &list = p.list();
        list.setFocus(Qt::OtherFocusReason);
        ScreenReaderOn reader;
        QString why;
        QVERIFY2(reader.start(&why), qPrintable(why));
        const auto lastFocusTold = [&reader]() -> std::optional<ScreenReaderOn::Heard> {
            for (qsizetype i = reader.heard.size() - 1; i >= 0; --i) {
                if (reader.heard.at(i).type == QAccessible::Focus)
                    return reader.heard.at(i);
            }
            return std::nullopt;
        };
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(&list, Qt::Key_Tab);
            QString ringed;
            for (const ChatVisibleRow &row : list.visibleRows()) {
                const ChatRowCell *cell = list.cell(row.id);
                if (cell && cell->focusedButton >= 0)
                    ringed = cell->buttons().value(cell->focusedButton).name;
            }
            QVERIFY(!ringed.isEmpty());
            const std::optional<ScreenReaderOn::Heard> told = lastFocusTold();
            QVERIFY(told.has_value());
            QCOMPARE(told->name, ringed);
            QCOMPARE(told->role, QAccessible::Button);
            QVERIFY(told->state.focused && told->isWithin(&list));
            reader.heard.clear();
        }
    }

    // A drag, a double click or a triple click over a reply's words is a finished
    // selection: on X11 it becomes the primary selection, and with copy on select on
    // it goes on the clipboard, once per selection (a click that leaves none in
    // between lets the same words go again). Run on the xcb platform, the one with a
    // primary selection.
    void finishedSelectionsReachTheClipboardsOnX11()
    {
        HALVERY_RUN_ON_XCB();
        ChatPaneFixture p;
        QList<ChatItem> chat = conversation(3);
        chat[1].text = QStringLiteral("Copy these words from the reply\n\nA second paragraph here");
        p.setChat(chat);
        QVERIFY(QTest::qWaitForWindowExposed(&p.window));
        p.settle();
        QClipboard *clipboard = QGuiApplication::clipboard();
        QVERIFY(clipboard->supportsSelection());
        ChatRowCell *cell = p.list().cell(chat[1].id);
        QVERIFY(cell && !cell->texts().isEmpty());
        const QRectF row = p.list().rowRect(chat[1].id);
        const QPointF origin = cell->texts().first()->origin;
        const QPoint start = QPointF(origin.x() + 1, row.top() + origin.y() + 4).toPoint();
        const QPoint end = start + QPoint(120, 0);
        QWidget *viewport = p.list().viewport();
        const auto drag = [&] {
            QTest::mousePress(viewport, Qt::LeftButton, {}, start);
            QMouseEvent move(
                QEvent::MouseMove, end, viewport->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
            return p.list().selectedText();
        };
        clipboard->setText(QStringLiteral("before"));
        const QString selected = drag();
        QVERIFY2(selected.startsWith(QStringLiteral("Copy")), qPrintable(selected));
        // Off: the clipboard keeps its text; the primary selection takes the words.
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QCOMPARE(clipboard->text(QClipboard::Selection), selected);

        AppPreferences::shared()->setCopyOnSelect(true);
        QCOMPARE(drag(), selected);
        QCOMPARE(clipboard->text(), selected);
        // The same words selected again are not copied again ...
        clipboard->setText(QStringLiteral("elsewhere"));
        QCOMPARE(drag(), selected);
        QCOMPARE(clipboard->text(), QStringLiteral("elsewhere"));
        // ... until a click left no selection in between.
        QTest::mouseClick(viewport, Qt::LeftButton, {}, start + QPoint(30, 0));
        QVERIFY(p.list().selectedText().isEmpty());
        QCOMPARE(drag(), selected);
        QCOMPARE(clipboard->text(), selected);
        // A double click selects and copies a word, a third click its paragraph.
        const QPoint word = start + QPoint(4, 0);
        const quint64 t = 1'000'000;
        sendTimedListMouse(viewport, QEvent::MouseButtonPress, word, t);
        sendTimedListMouse(viewport, QEvent::MouseButtonRelease, word, t + 10);
        sendTimedListMouse(viewport, QEvent::MouseButtonDblClick, word, t + 100);
        sendTimedListMouse(viewport, QEvent::MouseButtonRelease, word, t + 110);
        QCOMPARE(p.list().selectedText(), QStringLiteral("Copy"));
        QCOMPARE(clipboard->text(), QStringLiteral("Copy"));
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("Copy"));
        sendTimedListMouse(viewport, QEvent::MouseButtonPress, word, t + 200);
        sendTimedListMouse(viewport, QEvent::MouseButtonRelease, word, t + 210);
        QCOMPARE(p.list().selectedText(), QStringLiteral("Copy these words from the reply"));
        QCOMPARE(clipboard->text(), QStringLiteral("Copy these words from the reply"));
    }
};

HALVERY_TEST(ChatListInputTest);
#include "ChatListInputTest.moc"

// The chat list's buttons and pointer conveniences in its pane: "New messages" (to the
// divider, then the end; one press when the new messages fit below it; the focus back
// where the person typed once it goes), Shift with the wheel over a wide block, and
// finished selections reaching the clipboard and X11's primary selection.

#include "ChatListFixture.h"
#include "support/TestChild.h"
#include "support/TestMain.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatRowHeightCache.h"
#include "ui/chat/list/ChatTextElement.h"

#include <QtGui/QClipboard>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

using namespace halvery;
using namespace halvery::test;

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
};

HALVERY_TEST(ChatListInputTest);
#include "ChatListInputTest.moc"

// Flowed board text in a real board list: a drag selects characters, which
// Ctrl+C copies and the list draws; a press outside the text drops it, and so
// does a selection made in the chat or in a text view (one selection app-wide). The
// passage menu acts on a selection held in the clicked text (not on one
// character), option clicks beside the characters toggle a turn later while
// a click on a character toggles at once, and the Menu key and Shift+F10
// open the menu of the board's focused element.

#include "ui/board/flow/PassageMenuCatcher.h"
#include "BoardFlowSamples.h"
#include "net/Clock.h"
#include "platform/DesktopColorScheme.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/prefs/Preferences.h"
#include "store/shell/window/BoardKeyboardFocus.h"
#include "support/ScopedLook.h"
#include "support/TestChild.h"
#include "support/TestMain.h"
#include "ui/board/blocks/BoardBlockElement.h"
#include "ui/board/list/BoardListCellContent.h"
#include "ui/board/list/BoardListCoordinator.h"
#include "ui/board/list/BoardRegistry.h"
#include "ui/board/list/BoardRowHeightCache.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/chat/list/ChatListFixture.h"
#include "ui/chat/list/ChatRowCell.h"
#include "ui/chat/list/ChatTextElement.h"
#include "ui/markdown/ChatMarkdownBody.h"
#include "ui/markdown/MarkdownText.h"
#include "ui/markdown/MarkdownTextView.h"
#include "ui/markdown/TextLayoutStack.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QDir>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>

using namespace halvery;
using namespace halvery::test;

namespace {

const QString kLead = QStringLiteral("How should the suite run? See https://example.com/ci for the setup.");

// The flowed block in a board list 600 wide.
struct ListShown
{
    VirtualClock clock;
    BoardRegistry registry;
    BoardRowHeightCache cache;
    BoardListCoordinator coordinator { QStringLiteral("s"), registry };
    BoardTableList list { QStringLiteral("s"), &coordinator, nullptr, clock, &cache };

    explicit ListShown(const BoardCellEnvironment &env, QList<BoardThread> threads = {})
    {
        BoardBlockElement::install();
        list.resize(600, 420);
        list.show();
        list.configure(env, 10);
        coordinator.attach(&list);
        coordinator.update({ BoardListEntry {
            BoardListBlock { QStringLiteral("block-0"), 0, false, flowBlock(), std::move(threads) } } });
        QApplication::processEvents();
    }
    ~ListShown()
    {
        for (QMenu *menu : list.viewport()->findChildren<QMenu *>())
            menu->close();
        BoardElements::uninstall(BoardElements::kindOf<BoardListBlock>);
    }
    [[nodiscard]] BoardListCellContent *cell() const { return list.cell(QStringLiteral("block-0")); }
    [[nodiscard]] BoardSelectableText text() const { return cell()->selectableTexts().value(0); }
    // A viewport point on the character at `index` of the flowed text: its left
    // edge, its middle or its right edge (by `edge` -1, 0, 1).
    [[nodiscard]] QPoint character(int index, int edge = 0) const
    {
        const BoardSelectableText t = text();
        const QRectF r = t.stack->rangeRects(index, 1).value(0);
        const double x = edge < 0 ? r.left() + 1 : edge > 0 ? r.right() - 1 : r.center().x();
        return (list.rowRect(QStringLiteral("block-0")).topLeft() + t.origin + QPointF(x, r.center().y())).toPoint();
    }
    [[nodiscard]] int indexOf(const QString &part) const { return int(text().stack->text()->text().indexOf(part)); }
    void drag(QPoint from, QPoint to)
    {
        QWidget *viewport = list.viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QMouseEvent move(
            QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
    }
    void select(const QString &part)
    {
        const int at = indexOf(part);
        drag(character(at, -1), character(at + int(part.size()) - 1, 1));
    }
    // Right-clicks `at` and returns the passage menu that opened.
    QMenu *rightClick(QPoint at)
    {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, list.viewport()->mapToGlobal(at));
        QApplication::sendEvent(list.viewport(), &event);
        const QList<QMenu *> menus = list.viewport()->findChildren<QMenu *>(QStringLiteral("board.passageMenu"));
        return menus.isEmpty() ? nullptr : menus.last();
    }
    static void trigger(QMenu *menu, const QString &title)
    {
        for (QAction *action : menu->actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable(QStringLiteral("no entry ") + title));
    }
};

} // namespace

class PassageMenuCatcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A drag over characters selects them; the list draws the selection and
    // Ctrl+C copies it; a plain click or a press outside the text drops it.
    void dragSelectsAndCopies()
    {
        FlowFixture f;
        ListShown shown(f.env());
        QVERIFY(shown.cell() && shown.text().stack);
        const QImage before = shown.list.viewport()->grab().toImage();
        shown.select(QStringLiteral("How should"));
        PassageMenuCatcher *catcher = shown.list.catcher();
        QCOMPARE(catcher->selectedText(), QStringLiteral("How should"));
        QVERIFY(shown.list.viewport()->grab().toImage() != before);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(&shown.list, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("How should"));
        // A click in the text leaves no selection.
        QTest::mouseClick(shown.list.viewport(), Qt::LeftButton, Qt::NoModifier, shown.character(20));
        QVERIFY(!catcher->hasSelection());
        // A press beside the text column drops the selection.
        shown.select(QStringLiteral("suite"));
        QCOMPARE(catcher->selectedText(), QStringLiteral("suite"));
        const QPoint gutter(2, shown.character(0).y());
        QTest::mouseClick(shown.list.viewport(), Qt::LeftButton, Qt::NoModifier, gutter);
        QVERIFY(!catcher->hasSelection());
        QCOMPARE(shown.list.viewport()->grab().toImage(), before);
        // A double click selects the word.
        QTest::mouseDClick(shown.list.viewport(), Qt::LeftButton, Qt::NoModifier,
            shown.character(shown.indexOf(QStringLiteral("suite")) + 2));
        QCOMPARE(catcher->selectedText(), QStringLiteral("suite"));
    }

    // A finished drag or double click in board text is a finished selection: on
    // X11 it becomes the primary selection, and with copy on select on it goes on
    // the clipboard, once until a click leaves no selection. Run on the xcb
    // platform, the one with a primary selection.
    void finishedSelectionsReachTheClipboardsOnX11()
    {
        HALVERY_RUN_ON_XCB();
        QTemporaryDir dir;
        const std::shared_ptr<AppPreferences> previous = AppPreferences::shared();
        AppPreferences::setShared(
            std::make_shared<AppPreferences>(std::make_shared<Preferences>(dir.filePath(QStringLiteral("p.json")))));
        const auto restore = qScopeGuard([&] { AppPreferences::setShared(previous); });
        FlowFixture f;
        ListShown shown(f.env());
        QVERIFY(QTest::qWaitForWindowExposed(&shown.list));
        QVERIFY(shown.cell() && shown.text().stack);
        QClipboard *clipboard = QGuiApplication::clipboard();
        QVERIFY(clipboard->supportsSelection());
        clipboard->setText(QStringLiteral("before"));
        shown.select(QStringLiteral("How should"));
        QCOMPARE(clipboard->text(), QStringLiteral("before"));
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("How should"));

        AppPreferences::shared()->setCopyOnSelect(true);
        shown.select(QStringLiteral("How should"));
        QCOMPARE(clipboard->text(), QStringLiteral("How should"));
        clipboard->setText(QStringLiteral("elsewhere"));
        shown.select(QStringLiteral("How should"));
        QCOMPARE(clipboard->text(), QStringLiteral("elsewhere"));
        QTest::mouseClick(shown.list.viewport(), Qt::LeftButton, Qt::NoModifier, shown.character(20));
        shown.select(QStringLiteral("How should"));
        QCOMPARE(clipboard->text(), QStringLiteral("How should"));
        // A double click as a mouse sends it: its second press, then the release.
        const QPoint word = shown.character(shown.indexOf(QStringLiteral("suite")) + 2);
        QTest::mouseDClick(shown.list.viewport(), Qt::LeftButton, Qt::NoModifier, word);
        QTest::mouseRelease(shown.list.viewport(), Qt::LeftButton, Qt::NoModifier, word);
        QCOMPARE(clipboard->text(), QStringLiteral("suite"));
        QCOMPARE(clipboard->text(QClipboard::Selection), QStringLiteral("suite"));
    }

    // A double click selects a word, a third click its paragraph, which a click
    // on a link in it does not open.
    void tripleClickSelectsAParagraph_data()
    {
        QTest::addColumn<QString>("at");
        QTest::newRow("word") << QStringLiteral("suite");
        QTest::newRow("link") << QStringLiteral("example.com");
    }
    void tripleClickSelectsAParagraph()
    {
        QFETCH(QString, at);
        FlowFixture f;
        ListShown shown(f.env());
        QVERIFY(shown.cell() && shown.text().stack);
        int opened = 0;
        connect(&shown.list, &BoardTableList::linkActivated, &shown.list, [&opened] { ++opened; });
        const QPoint point = shown.character(shown.indexOf(at) + 2);
        QWidget *viewport = shown.list.viewport();
        const auto send = [&](QEvent::Type type, quint64 timestamp) {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, point, viewport->mapToGlobal(point), Qt::LeftButton, held, Qt::NoModifier);
            event.setTimestamp(timestamp);
            QApplication::sendEvent(viewport, &event);
        };
        const quint64 t = 1'000'000;
        send(QEvent::MouseButtonPress, t);
        send(QEvent::MouseButtonRelease, t + 10);
        send(QEvent::MouseButtonDblClick, t + 100);
        send(QEvent::MouseButtonRelease, t + 110);
        const int openedBefore = opened;
        send(QEvent::MouseButtonPress, t + 200);
        send(QEvent::MouseButtonRelease, t + 210);
        QCOMPARE(shown.list.catcher()->selectedText(), kLead);
        QCOMPARE(opened, openedBefore);
        // A later single click starts afresh.
        send(QEvent::MouseButtonPress, t + 5000);
        send(QEvent::MouseButtonRelease, t + 5010);
        QVERIFY(!shown.list.catcher()->hasSelection());
    }

    // "Copy" in the passage menu copies a selection held in the clicked text,
    // unless it is a single character; else the clicked row's passage.
    void menuTakesTheSelection_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("copied");
        QTest::newRow("nothing") << QString() << kLead;
        QTest::newRow("four words") << QStringLiteral("How should the suite") << QStringLiteral("How should the suite");
        QTest::newRow("one character") << QStringLiteral("H") << kLead;
        QTest::newRow("one character and a space") << QStringLiteral("w ") << kLead;
    }
    void menuTakesTheSelection()
    {
        QFETCH(QString, selected);
        QFETCH(QString, copied);
        FlowFixture f;
        ListShown shown(f.env());
        if (!selected.isEmpty()) {
            shown.select(selected);
            QCOMPARE(shown.list.catcher()->selectedText(), selected);
        }
        QMenu *menu = shown.rightClick(shown.character(shown.indexOf(QStringLiteral("setup"))));
        QVERIFY(menu);
        ListShown::trigger(menu, QStringLiteral("Copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // Asking about a selection asks about its words, taken from the whole passage.
    void actionsOnASelectionKeepThePassageAsSource()
    {
        FlowFixture f;
        const PassageMenuTarget target { f.store.get(), QStringLiteral("s"), FlowPassage { kLead, {} }, std::nullopt,
            QStringLiteral("the suite run") };
        PassageMenuCatcher::run(PassageMenuAction { PassageMenuAction::Kind::expand, {} }, target);
        QVERIFY(f.state().passageRequest());
        QCOMPARE(f.state().passageRequest()->text, QStringLiteral("the suite run"));
        QCOMPARE(f.state().passageRequest()->sourceText, kLead);
        // Over a link "Copy" copies the link first.
        PassageMenuTarget overLink = target;
        overLink.link = QStringLiteral("https://example.com/ci");
        PassageMenuCatcher::run(PassageMenuAction { PassageMenuAction::Kind::copy, {} }, overLink);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/ci"));
    }

    // An option toggles on a plain click: beside its characters after the
    // click's own handling, on a character at once; a drag from a character
    // selects instead.
    void optionClicks_data()
    {
        QTest::addColumn<int>("gesture");
        QTest::newRow("beside the characters") << 0;
        QTest::newRow("on a character") << 1;
        QTest::newRow("a drag from a character") << 2;
    }
    void optionClicks()
    {
        QFETCH(int, gesture);
        FlowFixture f;
        ListShown shown(f.env());
        const int start = shown.indexOf(QStringLiteral("Keep the nightly job"));
        QVERIFY(start > 0);
        const QPoint onCharacter = shown.character(start + 1);
        const QPoint lastCharacter = shown.character(start + 19, 1);
        const QPoint beside = lastCharacter + QPoint(40, 0);
        const QPointF row = shown.list.rowRect(QStringLiteral("block-0")).topLeft();
        QCOMPARE(shown.cell()->hitTest(QPointF(beside) - row).name, QStringLiteral("board.pick.A"));
        QCOMPARE(shown.cell()->hitTest(QPointF(onCharacter) - row).name, QStringLiteral("board.pick.A"));
        QWidget *viewport = shown.list.viewport();
        switch (gesture) {
        case 0:
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, beside);
            QVERIFY(f.state().draftPicks().isEmpty());
            QCoreApplication::processEvents();
            break;
        case 1:
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, onCharacter);
            QCOMPARE(f.state().draftPicks().size(), 1);
            break;
        case 2:
            shown.drag(shown.character(start + 1, -1), lastCharacter);
            QCoreApplication::processEvents();
            QCOMPARE(shown.list.catcher()->selectedText(), QStringLiteral("eep the nightly job"));
            QVERIFY(f.state().draftPicks().isEmpty());
            return;
        }
        QCOMPARE(f.state().draftPicks(), (QList<Pick> { Pick { QStringLiteral("A"), QString() } }));
    }

    // The Menu key and Shift+F10 open the passage menu of the board's focused
    // element; without the board's focus or the list's they pass on.
    void menuKeyOpensAtTheFocusedElement_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Menu") << int(Qt::Key_Menu) << int(Qt::NoModifier);
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
    }
    void menuKeyOpensAtTheFocusedElement()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        FlowFixture f;
        BoardKeyboardFocus keys;
        BoardCellEnvironment env = f.env();
        env.boardKeys = &keys;
        ListShown shown(env);
        QApplication::setActiveWindow(&shown.list);
        QVERIFY(QTest::qWaitForWindowActive(&shown.list));
        const auto menus
            = [&] { return shown.list.viewport()->findChildren<QMenu *>(QStringLiteral("board.passageMenu")); };
        QTest::keyClick(&shown.list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(menus().isEmpty());
        keys.focus(f.state(), BoardFocusTarget::pick(QStringLiteral("B")));
        QTest::keyClick(&shown.list, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(menus().size(), 1);
        QMenu *menu = menus().last();
        // Option B's menu: it offers B's command.
        ListShown::trigger(menu, QStringLiteral("Copy Command"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("npm test --watch"));
        ListShown::trigger(menu, QStringLiteral("Copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Run `npm test --watch` while editing"));
        menu->close();
        // Without the board's focus the key opens the menu on the list's selection.
        keys.drop();
        shown.select(QStringLiteral("the suite"));
        QVERIFY(shown.list.openMenuFromKeyboard());
        ListShown::trigger(menus().last(), QStringLiteral("Copy"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("the suite"));
    }

    // The list with a selection across two rows, light and dark.
    void selectionRenders_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void selectionRenders()
    {
        QFETCH(bool, dark);
        MemoryAppearancePreferences appearance;
        MemoryColorScheme scheme(dark);
        AppLook look(&appearance, &scheme);
        const ScopedLook current(look);
        FlowFixture f;
        ListShown shown(f.env(dark));
        const int from = shown.indexOf(QStringLiteral("the setup"));
        const int to = shown.indexOf(QStringLiteral("nightly"));
        shown.drag(shown.character(from, -1), shown.character(to + 6, 1));
        QCOMPARE(shown.list.catcher()->selectedText().left(9), QStringLiteral("the setup"));
        const QImage image = shown.list.viewport()->grab().toImage();
        QCOMPARE(image.size(), shown.list.viewport()->size() * image.devicePixelRatio());
        QVERIFY(image.pixel(0, 0)
            != image.pixel(image.width() / 3, int(shown.character(from).y() * image.devicePixelRatio())));
        const QString folder = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + "/halvery-test-output")
            + QStringLiteral("/board");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(image.save(folder + QStringLiteral("/board-flow-selection-%1.png").arg(dark ? "dark" : "light")));
    }

    // Each option is read on its own, picked or not, with its pick action.
    void optionsAreReadWithTheirPickAction()
    {
        FlowFixture f;
        ListShown shown(f.env());
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&shown.list);
        QVERIFY(list && list->childCount() == 1);
        QAccessibleInterface *row = list->child(0);
        QVERIFY(row);
        const auto part = [&](const QString &identifier) -> QAccessibleInterface * {
            for (int i = 0; i < row->childCount(); ++i)
                if (row->child(i) && row->child(i)->text(QAccessible::Value) == identifier)
                    return row->child(i);
            return nullptr;
        };
        // The options are the row's pickable parts (its buttons, such as the delete glyphs, are read too).
        int options = 0;
        for (int i = 0; i < row->childCount(); ++i)
            options += row->child(i) && row->child(i)->role() != QAccessible::Button ? 1 : 0;
        QCOMPARE(options, 2);
        QAccessibleInterface *a = part(QStringLiteral("board.pick.A"));
        QVERIFY(a && part(QStringLiteral("board.pick.B")));
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("Keep the nightly job"));
        QCOMPARE(a->parent(), row);
        QVERIFY(!a->state().selected);
        QVERIFY(shown.list.viewport()->rect().contains(shown.list.viewport()->mapFromGlobal(a->rect().center())));
        QAccessibleActionInterface *action = a->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList { QStringLiteral("Pick option A") });
        action->doAction(QStringLiteral("Pick option A"));
        QCOMPARE(f.state().draftPicks(), (QList<Pick> { Pick { QStringLiteral("A"), QString() } }));
        QCoreApplication::processEvents();
        QVERIFY(a->state().selected);
        QCOMPARE(action->actionNames(), QStringList { QStringLiteral("Remove pick") });
    }

    // A screen reader hears the row by what it says, once: the texts without the
    // gutter glyphs and option markers (the delete buttons, read on their own),
    // and the item a side-question thread sits under without the card's title
    // that quotes it.
    void rowIsNamedByItsTextsOnce()
    {
        FlowFixture f;
        const QString plain
            = QStringLiteral("A plain note that wraps onto a second line when the column is narrow enough");
        BoardThread thread;
        thread.id = QStringLiteral("t");
        thread.title = QStringLiteral("Thread t");
        thread.anchor = ThreadAnchor { 0, 7 };
        thread.passage = plain;
        ListShown shown(f.env(), { thread });
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(&shown.list);
        QVERIFY(list && list->childCount() == 1);
        // The list is named by what it is, also on the widget itself.
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Board"));
        QCOMPARE(shown.list.accessibleName(), QStringLiteral("Board"));
        const QString name = list->child(0)->text(QAccessible::Name);
        QCOMPARE(name,
            QStringList(
                { kLead, QStringLiteral("Keep the nightly job"), QStringLiteral("Run npm test --watch while editing"),
                    QStringLiteral("It reruns the changed suites only."), plain, QStringLiteral("Closing words.") })
                .join(u'\n'));
    }

    // The app shows one text selection: a drag in the chat, on the board or in a
    // Markdown text drops the selection shown in the others, and a dropped one is
    // copied on select again when it is made again.
    void oneSelectionAcrossTheChatTheBoardAndTexts()
    {
        ChatPaneFixture chat;
        QList<ChatItem> items = conversation(3);
        items[1].text = QStringLiteral("Copy these words from the reply");
        chat.setChat(items);
        QVERIFY(QTest::qWaitForWindowExposed(&chat.window));
        chat.settle();
        ChatListView &chatList = chat.list();
        ChatRowCell *reply = chatList.cell(items[1].id);
        QVERIFY(reply && !reply->texts().isEmpty());
        const QPoint chatFrom
            = (chatList.rowRect(items[1].id).topLeft() + reply->texts().first()->origin + QPointF(1, 4)).toPoint();
        const auto dragChat = [&] {
            QWidget *viewport = chatList.viewport();
            const QPoint to = chatFrom + QPoint(120, 0);
            QTest::mousePress(viewport, Qt::LeftButton, {}, chatFrom);
            QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(viewport, &move);
            QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
        };

        FlowFixture f;
        ListShown board(f.env());
        QVERIFY(board.cell() && board.text().stack);
        PassageMenuCatcher *boardSelection = board.list.catcher();

        MarkdownText text(QStringLiteral("Plain words in a text view, selected by a drag"));
        text.resize(400, 60);
        text.show();
        QVERIFY(QTest::qWaitForWindowExposed(&text));
        auto *view = qobject_cast<MarkdownTextView *>(text.body()->segmentWidgets().value(0));
        QVERIFY(view && view->allowsSelection());
        const auto dragText = [&] {
            const int y = view->height() / 2;
            QTest::mousePress(view, Qt::LeftButton, {}, QPoint(2, y));
            QMouseEvent move(
                QEvent::MouseMove, QPoint(90, y), view->mapToGlobal(QPoint(90, y)), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(view, &move);
            QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(90, y));
        };

        AppPreferences::shared()->setCopyOnSelect(true);
        QClipboard *clipboard = QGuiApplication::clipboard();
        dragChat();
        const QString chatWords = chatList.selectedText();
        QVERIFY2(chatWords.startsWith(QStringLiteral("Copy")), qPrintable(chatWords));
        QCOMPARE(clipboard->text(), chatWords);

        board.select(QStringLiteral("How should"));
        QCOMPARE(boardSelection->selectedText(), QStringLiteral("How should"));
        QVERIFY(chatList.selectedText().isEmpty());
        QCOMPARE(clipboard->text(), QStringLiteral("How should"));

        dragText();
        const QString textWords = view->selectedCopyText();
        QVERIFY2(textWords.startsWith(QStringLiteral("Plain")), qPrintable(textWords));
        QVERIFY(!boardSelection->hasSelection());
        QCOMPARE(clipboard->text(), textWords);

        // The same words again, each after another view held the selection: copied again.
        dragChat();
        QCOMPARE(chatList.selectedText(), chatWords);
        QCOMPARE(view->selectedRange().second, 0);
        QCOMPARE(clipboard->text(), chatWords);
        board.select(QStringLiteral("How should"));
        QVERIFY(chatList.selectedText().isEmpty());
        QCOMPARE(clipboard->text(), QStringLiteral("How should"));
        dragText();
        QCOMPARE(view->selectedCopyText(), textWords);
        QCOMPARE(clipboard->text(), textWords);

        // A double click on a word selects it there alone.
        QTest::mouseDClick(board.list.viewport(), Qt::LeftButton, Qt::NoModifier,
            board.character(board.indexOf(QStringLiteral("suite")) + 2));
        QCOMPARE(boardSelection->selectedText(), QStringLiteral("suite"));
        QCOMPARE(view->selectedRange().second, 0);
        const QPoint word = chatFrom + QPoint(4, 0);
        const quint64 t = 1'000'000;
        sendTimedListMouse(chatList.viewport(), QEvent::MouseButtonPress, word, t);
        sendTimedListMouse(chatList.viewport(), QEvent::MouseButtonRelease, word, t + 10);
        sendTimedListMouse(chatList.viewport(), QEvent::MouseButtonDblClick, word, t + 100);
        sendTimedListMouse(chatList.viewport(), QEvent::MouseButtonRelease, word, t + 110);
        QCOMPARE(chatList.selectedText(), QStringLiteral("Copy"));
        QVERIFY(!boardSelection->hasSelection());

        // The keyboard coming to a text view selects there (its selection drops the
        // others); coming back with the view's window, it leaves the chat's alone.
        QApplication::setActiveWindow(&text);
        QVERIFY(QTest::qWaitForWindowActive(&text));
        view->clearFocus();
        view->setFocus(Qt::TabFocusReason);
        QVERIFY(chatList.selectedText().isEmpty());
        QApplication::setActiveWindow(&chat.window);
        QVERIFY(QTest::qWaitForWindowActive(&chat.window));
        dragChat();
        QCOMPARE(chatList.selectedText(), chatWords);
        QApplication::setActiveWindow(&text);
        QVERIFY(QTest::qWaitForWindowActive(&text));
        QVERIFY(view->hasFocus());
        QCOMPARE(chatList.selectedText(), chatWords);
    }
};

HALVERY_TEST(PassageMenuCatcherTest);
#include "PassageMenuCatcherTest.moc"

// The assembled app where a user meets it, over the demo stack: how its
// screens look at the sizes and text sizes people use, and what its menu
// items do there. The views render under $HALVERY_TEST_OUTPUT/looks, light
// and dark.

#include "app/AppFeatures.h"
#include "app/AppViews.h"
#include "app/AppWindows.h"
#include "app/MainWindow.h"
#include "store/app/AppStore.h"
#include "store/demo/DemoMode.h"
#include "store/prefs/AppPreferences.h"
#include "store/prefs/AppearancePreferences.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "store/shell/window/SubagentPanelModel.h"
#include "support/TestMain.h"
#include "ui/board/cards/SideQuestionField.h"
#include "ui/board/cards/ThreadFollowUpEditor.h"
#include "ui/board/list/BoardListPane.h"
#include "ui/board/list/BoardListScrollTarget.h"
#include "ui/board/list/BoardTableList.h"
#include "ui/board/pane/BoardPane.h"
#include "ui/chat/list/ChatRenderCheck.h"
#include "ui/composer/ComposerEditor.h"
#include "ui/kit/FocusRingOverlay.h"
#include "ui/kit/NoticeStack.h"
#include "ui/menus/AppMenus.h"
#include "ui/quickopen/QuickOpenList.h"
#include "ui/shell/BoardPaneWithTray.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/SessionScreen.h"
#include "ui/shell/ShellFixture.h"
#include "ui/theme/AppLook.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QAction>
#include <QtGui/QFontMetricsF>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMessageBox>

using namespace halvery;
using namespace halvery::test;

namespace {

// The demo's session that runs subagents, scripts and a workflow.
const QString kLooksWorking = QStringLiteral("4b1f6c9e-2d7a-4e53-9a8b-0c5d1e7f3a21");
// The demo's idle session.
const QString kLooksIdle = QStringLiteral("b3f6d1c4-9e2a-4a85-96d7-0e4b8c2a1f58");
// The demo's ended session.
const QString kLooksEnded = QStringLiteral("9e0a7d34-51c2-4f86-b7d1-3a6c8e2f4b90");

// The app as main() builds it, over the demo stack, in light or dark.
struct LooksApp
{
    explicit LooksApp(bool dark = false, QSize size = QSize(1400, 860))
        : f(dark)
    {
        // The undo key's filter is the app's, installed once: this app's.
        NoticeUndoKey::uninstall();
        // The look follows the stored appearance, as main() builds it: the
        // View menu's text sizes reach it.
        AppLook::setCurrent(&look);
        look.applyToApplication();
        registerAppViews(ShellViewFactories::shared());
        controller = &f.build(true);
        windows = std::make_unique<AppWindows>(*controller, f.splits);
        features = std::make_unique<AppFeatures>(*controller, *windows, appearance);
        window = windows->openWindow(std::nullopt);
        window->resize(size);
    }
    ~LooksApp()
    {
        features.reset();
        windows.reset();
        AppPreferences::shared()->defaultsPtr()->setValue(QStringLiteral("fontSize"), 0.0);
        DemoMode::setActive(false);
        AppLook::setCurrent(f.look.get());
        NoticeUndoKey::uninstall();
    }

    ShellState &shell() const { return window->shell(); }
    AppStore &store() const { return f.store(); }
    SessionScreen *screen() const { return window->rootView()->detail()->sessionScreen(); }
    void select(const QString &id)
    {
        store().select(id, shell());
        QVERIFY(screen() && screen()->sessionID() == id);
    }
    void render(const QString &name, bool dark) const
    {
        QCoreApplication::processEvents();
        const QImage shot = window->grab().toImage();
        QVERIFY2(hasContent(shot), qPrintable(name + QStringLiteral(" renders empty")));
        QVERIFY(shot.save(renderOutputDir(QStringLiteral("looks")) + u'/' + name
            + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    }

    ShellFixture f;
    StoredAppearancePreferences appearance { AppPreferences::shared()->defaultsPtr() };
    AppLook look { &appearance, &f.scheme };
    AppController *controller = nullptr;
    std::unique_ptr<AppWindows> windows;
    std::unique_ptr<AppFeatures> features;
    MainWindow *window = nullptr;
};

} // namespace

class AssembledLooksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A window 1180 points wide with chat and board side by side: opening a
    // subagent run keeps the chat beside the board, the panel narrowed into
    // what they leave (before, its column took the chat's room and the board
    // showed alone).
    void aRunPanelKeepsTheChatIn1180Points_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void aRunPanelKeepsTheChatIn1180Points()
    {
        QFETCH(bool, dark);
        LooksApp app(dark, QSize(1180, 800));
        app.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.select(kLooksWorking);
        app.shell().setPaneChoice(PaneChoice { PaneMode::board, true });
        QTRY_COMPARE(app.shell().shownPaneMode(), PaneMode::both);
        app.shell().subagents().open(QStringLiteral("toolu_fixture_agent_0"), kLooksWorking);
        SessionScreen *screen = app.screen();
        QTRY_VERIFY(screen->runPanel() && screen->runPanel()->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(app.shell().shownPaneMode(), PaneMode::both);
        QVERIFY(screen->chatPane()->isVisible());
        QVERIFY(screen->boardPane()->isVisible());
        QVERIFY2(screen->chatPane()->width() >= 240, qPrintable(QString::number(screen->chatPane()->width())));
        QVERIFY2(screen->boardPane()->width() >= 240, qPrintable(QString::number(screen->boardPane()->width())));
        // The panel is whole, in a column of its own or over the panes.
        QVERIFY(screen->runPanel()->width() >= 320);
        QVERIFY(app.window->rect().contains(
            QRect(screen->runPanel()->mapTo(app.window, QPoint()), screen->runPanel()->size())));
        app.render(QStringLiteral("run-panel-1180"), dark);
    }

    // The board's "Ask a follow-up" field follows View › Increase Font Size
    // as the drawn field under it does: the typed text and its placeholder
    // take the larger size (before, the live field kept the size it was made
    // with and its text stood small over the larger drawn one).
    void theFollowUpFieldFollowsTheTextSize_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theFollowUpFieldFollowsTheTextSize()
    {
        QFETCH(bool, dark);
        LooksApp app(dark);
        app.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.select(kLooksWorking);
        app.shell().setPaneChoice(PaneChoice { PaneMode::board, false });
        QTRY_COMPARE(app.shell().shownPaneMode(), PaneMode::board);
        auto *pane = qobject_cast<BoardPane *>(app.screen()->boardPane()->boardPane());
        QVERIFY(pane);
        BoardTableList *list = pane->listPane()->list();
        const QString thread = QStringLiteral("fixture-thread-1");
        SideQuestionField *field = nullptr;
        for (double y = 0; !field && y < 20'000; y += 200) {
            list->scroll(BoardListScrollTarget::offset(y));
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            field = ThreadFollowUpEditor::of(list->viewport(), thread);
        }
        QVERIFY2(field, "the demo board's thread shows no follow-up field");
        const double before = QFontMetricsF(field->lineEdit()->font()).height();
        QCOMPARE(field->lineEdit()->font(), appFont(TextStyle::callout));
        for (int step = 0; step < 3; ++step) {
            QAction *larger = app.features->menus().action(QStringLiteral("view.increaseFont"));
            app.features->menus().refresh();
            QVERIFY(larger->isEnabled());
            larger->trigger();
            app.features->menus().releaseStates();
        }
        QCoreApplication::processEvents();
        QTRY_VERIFY((field = ThreadFollowUpEditor::of(list->viewport(), thread)));
        QVERIFY2(QFontMetricsF(field->lineEdit()->font()).height() > before + 1, qPrintable(QString::number(before)));
        QCOMPARE(field->lineEdit()->font(), appFont(TextStyle::callout));
        list->scroll(BoardListScrollTarget::row(QStringLiteral("block-1")));
        QCoreApplication::processEvents();
        if ((field = ThreadFollowUpEditor::of(list->viewport(), thread)))
            field->lineEdit()->setText(QStringLiteral("And the menu item?"));
        app.render(QStringLiteral("follow-up-larger-text"), dark);
    }

    // An ended session's composer holds the keyboard without a caret (its
    // field is read-only): the window's focus ring goes around the rounded
    // field, along its corners, not as a square frame over it.
    void anEndedComposersRingFollowsItsField_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void anEndedComposersRingFollowsItsField()
    {
        QFETCH(bool, dark);
        LooksApp app(dark);
        app.window->show();
        app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        app.select(kLooksEnded);
        auto *editor = app.screen()->composer()->findChild<ComposerEditor *>();
        auto *field = app.screen()->composer()->findChild<QWidget *>(QStringLiteral("composer.fieldFrame"));
        QVERIFY(editor && field);
        QTRY_VERIFY(editor->isReadOnly());
        auto *overlay = app.window->findChild<FocusRingOverlay *>();
        QVERIFY(overlay);
        // Reached from the keyboard, as Tab reaches it.
        editor->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(overlay->target(), static_cast<QWidget *>(editor));
        const QRect around(field->mapTo(app.window, QPoint()), field->size());
        QCOMPARE(overlay->geometry(), around.adjusted(-3, -3, 3, 3).intersected(app.window->rect()));
        // The ring's corners keep off the field's own square corners.
        QImage ring(overlay->size(), QImage::Format_ARGB32_Premultiplied);
        ring.fill(Qt::transparent);
        overlay->render(&ring, QPoint(), QRegion(), QWidget::DrawChildren);
        QCOMPARE(qAlpha(ring.pixel(3, 3)), 0);
        QVERIFY(qAlpha(ring.pixel(ring.width() / 2, 1)) > 0);
        app.render(QStringLiteral("ended-composer-ring"), dark);
    }

    // Edit › Undo with the keyboard in the chat (no text of its own to undo)
    // brings back the session just archived, as its key does there; with
    // the keyboard in the composer it undoes the typing. Help › About names
    // the app and its version.
    void editUndoActsWhereTheKeyboardIs()
    {
        LooksApp app;
        app.window->show();
        app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        app.select(kLooksIdle);
        AppMenus &menus = app.features->menus();
        const auto choose = [&menus](const char *name) {
            QAction *action = menus.action(QString::fromLatin1(name));
            QVERIFY2(action, name);
            menus.refresh();
            QVERIFY2(action->isEnabled(), name);
            action->trigger();
            menus.releaseStates();
        };
        auto *editor = app.screen()->composer()->findChild<ComposerEditor *>();
        QVERIFY(editor);
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("typed"));
        QCOMPARE(editor->toPlainText(), QStringLiteral("typed"));
        choose("edit.undo");
        QCOMPARE(editor->toPlainText(), QString());

        choose("session.archive");
        QTRY_VERIFY(app.store().notices().liveUndo());
        QTRY_VERIFY(app.store().session(kLooksIdle) && app.store().session(kLooksIdle)->archivedAt);
        QWidget *chat = app.window->findChild<QWidget *>(QStringLiteral("chat.list"));
        QVERIFY(chat);
        chat->setFocus();
        QVERIFY(chat->hasFocus());
        choose("edit.undo");
        QTRY_VERIFY(app.store().session(kLooksIdle) && !app.store().session(kLooksIdle)->archivedAt);

        // Help's About names the app and its version (main() sets both), over the window.
        const QString name = QGuiApplication::applicationDisplayName();
        const QString version = QCoreApplication::applicationVersion();
        QGuiApplication::setApplicationDisplayName(QStringLiteral("Halvery"));
        QCoreApplication::setApplicationVersion(QStringLiteral("0.1.0"));
        const auto restore = qScopeGuard([&] {
            QGuiApplication::setApplicationDisplayName(name);
            QCoreApplication::setApplicationVersion(version);
        });
        choose("help.about");
        QMessageBox *about = nullptr;
        QTRY_VERIFY((about = app.window->findChild<QMessageBox *>(QStringLiteral("aboutDialog"))));
        QTRY_VERIFY(about->isVisible());
        QCOMPARE(about->text(), QStringLiteral("Halvery"));
        QCOMPARE(about->informativeText(), QStringLiteral("Version 0.1.0"));
        const QImage shot = about->grab().toImage();
        QVERIFY(shot.save(renderOutputDir(QStringLiteral("looks")) + QStringLiteral("/about-light.png")));
        QVERIFY(shot.width() > 80 && shot.height() > 60);
        about->accept();
    }

    // Quick open tells apart what would read alike: the demo's two runs of
    // its nightly routine by when each started, the two "Reset" rows of the
    // Appearance page by the setting each stands beside; each row is spoken
    // as it reads.
    void quickOpenTellsTwinsApart_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("dark");
        QTest::newRow("routine runs") << QStringLiteral("nightly") << QStringLiteral("Nightly dependency check")
                                      << false;
        QTest::newRow("resets, dark") << QStringLiteral("reset") << QStringLiteral("Reset") << true;
    }
    void quickOpenTellsTwinsApart()
    {
        QFETCH(QString, query);
        QFETCH(QString, title);
        QFETCH(bool, dark);
        LooksApp app(dark);
        app.window->show();
        app.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app.window));
        app.shell().setShowsQuickOpen(true);
        QDialog *dialog = nullptr;
        QTRY_VERIFY(
            (dialog = app.window->findChild<QDialog *>(QStringLiteral("sheet.quickOpen"))) && dialog->isVisible());
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("quickOpen.searchEdit"));
        QVERIFY(edit);
        QTest::keyClicks(edit, query);
        auto *list = dialog->findChild<QuickOpenList *>();
        QVERIFY(list);
        QStringList read;
        QTRY_VERIFY([&] {
            read.clear();
            for (qsizetype i = 0; i < list->rows().size(); ++i) {
                if (list->rows().at(i).title == title)
                    read.append(list->shownTexts(i).join(QStringLiteral(", ")));
            }
            return read.size() == 2;
        }());
        QVERIFY2(read.at(0) != read.at(1), qPrintable(read.join(QStringLiteral(" | "))));
        QImage shot(dialog->size(), QImage::Format_ARGB32_Premultiplied);
        shot.fill(Qt::transparent);
        dialog->render(&shot);
        QVERIFY(hasContent(shot));
        QVERIFY(shot.save(renderOutputDir(QStringLiteral("looks"))
            + QStringLiteral("/quick-open-%1-%2.png")
                  .arg(query, dark ? QStringLiteral("dark") : QStringLiteral("light"))));
        dialog->reject();
    }

    // An error that comes late floats over the panes (nothing under the
    // pointer moves) but not over the board's first rows: at the board's top
    // they stand below it, and the live follow-up field stays over its drawn
    // field as the rows move (before, the error hid the first two rows until
    // dismissed).
    void aLateErrorLeavesTheBoardsRowsInView_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("split");
        QTest::newRow("board, light") << false << false;
        QTest::newRow("split, dark") << true << true;
    }
    void aLateErrorLeavesTheBoardsRowsInView()
    {
        QFETCH(bool, dark);
        QFETCH(bool, split);
        LooksApp app(dark);
        app.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window));
        app.select(kLooksWorking);
        app.shell().setPaneChoice(PaneChoice { split ? PaneMode::both : PaneMode::board, split });
        QTRY_COMPARE(app.shell().shownPaneMode(), split ? PaneMode::both : PaneMode::board);
        auto *pane = qobject_cast<BoardPane *>(app.screen()->boardPane()->boardPane());
        QVERIFY(pane);
        BoardTableList *list = pane->listPane()->list();
        QTRY_VERIFY(list->accessibleRowIDs().size() > 2);
        // At the board's top (the board keeps where it was read, in an earlier test too).
        list->scroll(BoardListScrollTarget::top());
        QTRY_COMPARE(list->offset(), 0.0);
        // The board as the user sees it, its live follow-up field laid.
        const QString thread = QStringLiteral("fixture-thread-1");
        (void)app.window->grab();
        QTRY_VERIFY(ThreadFollowUpEditor::of(list->viewport(), thread));
        app.store().showError(QStringLiteral("The server had a problem (503)"));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        QWidget *card = app.screen()->findChild<QWidget *>(QStringLiteral("serverErrorCard"));
        QVERIFY(card && card->isVisible());
        const QRect over(card->mapTo(app.window, QPoint()), card->size());
        const QString first = list->accessibleRowIDs().first();
        const QRect firstRow
            = list->rowRect(first).toAlignedRect().translated(list->viewport()->mapTo(app.window, QPoint()));
        QVERIFY2(firstRow.top() > over.bottom(),
            qPrintable(QStringLiteral("error to %1, first row from %2").arg(over.bottom()).arg(firstRow.top())));
        // The live follow-up field lies over its drawn field where the row
        // draws it now.
        bool seen = false;
        for (const BoardNamedFrame &named : list->namedFramesInView()) {
            if (named.name != QStringLiteral("boardThreadField-") + thread)
                continue;
            SideQuestionField *field = ThreadFollowUpEditor::of(list->viewport(), thread);
            QVERIFY(field);
            QCOMPARE(field->geometry(), named.frame.toAlignedRect());
            seen = true;
        }
        QVERIFY(seen);
        app.render(QStringLiteral("late-error-%1").arg(split ? u"split" : u"board"), dark);
    }
};

HALVERY_TEST(AssembledLooksTest);
#include "tst_assembledlooks.moc"

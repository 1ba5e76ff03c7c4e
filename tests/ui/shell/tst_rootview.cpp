// The root view of a window: the narrow-window rule and the sidebar toggle,
// requests for the sidebar, the notices' corner, the detail column's states
// and the confirmation dialogs with their texts.

#include "store/app/SessionActions.h"
#include "store/hub/ServerList.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/kit/AlertCard.h"
#include "ui/kit/DetailAlerts.h"
#include "ui/kit/NoticeStack.h"
#include "ui/shell/PaneLayout.h"
#include "ui/shell/RootView.h"
#include "ui/shell/SessionDetail.h"
#include "ui/shell/ShellDialogs.h"
#include "ui/shell/ShellFixture.h"
#include "ui/shell/ShellSheets.h"
#include "ui/shell/WindowChrome.h"

#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

using namespace halvery;
using namespace halvery::test;

// Most of these tests run a real RootView over the controller that ShellFixture builds, push one
// change through the shell state, the store or a mouse click, and then read the result back from
// geometry, visibility and texts. Where a view is needed the order is fixed: fixture, controller,
// ShellState on the fixture's virtual clock, and the RootView last, since it refers to all of
// them. Requests live in the ShellState and the view follows them, so dialogs and sheets are
// checked in both directions: a request opens one, and closing it clears the request. The
// remaining tests call static rules and texts without a fixture. ColumnVisibility is declared a
// metatype for the data columns of toggleTarget.
Q_DECLARE_METATYPE(halvery::ColumnVisibility)

namespace {

// A session counts as archived because archivedAt is set at all; 1.0 is only a filler time.
// dialogTexts resets the field to turn one of these back into a live session.
SessionInfo archived(const QString &id, const QString &cwd)
{
    SessionInfo info;
    info.id = id;
    info.cwd = cwd;
    info.archivedAt = 1.0;
    return info;
}

} // namespace

// Qt Test runs a slot once per row of its _data slot. The class has no members, so nothing carries
// over between slots or rows. Each fixture must go before the next is made: demo mode and the
// current AppLook are process-wide, and the fixture's destructor switches both off.
class RootViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin both edges of the rule. 699 is narrow and 700 is not, so the limit itself
    // belongs to the wide side. Width 0 means there has been no layout yet and must not count as
    // narrow, while the row for 1 shows that this exception covers zero alone.
    void narrowRule_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("narrow");
        QTest::newRow("0: not laid out") << 0.0 << false;
        QTest::newRow("1") << 1.0 << true;
        QTest::newRow("699") << 699.0 << true;
        QTest::newRow("700") << 700.0 << false;
        QTest::newRow("1200") << 1200.0 << false;
    }
    void narrowRule()
    {
        QFETCH(double, width);
        QFETCH(bool, narrow);
        QCOMPARE(PaneLayout::isNarrow(width), narrow);
    }

    // Automatic counts as shown, so toggling it hides the sidebar just as all does. Only
    // detailOnly leads back to all, and the toggle never returns to automatic.
    void toggleTarget_data()
    {
        QTest::addColumn<ColumnVisibility>("current");
        QTest::addColumn<ColumnVisibility>("target");
        QTest::newRow("all") << ColumnVisibility::all << ColumnVisibility::detailOnly;
        QTest::newRow("detail only") << ColumnVisibility::detailOnly << ColumnVisibility::all;
        QTest::newRow("automatic") << ColumnVisibility::automatic << ColumnVisibility::detailOnly;
    }
    void toggleTarget()
    {
        QFETCH(ColumnVisibility, current);
        QFETCH(ColumnVisibility, target);
        QCOMPARE(SidebarToggleButton::target(current), target);
    }

    // The stages share one window and each starts from the state the last one left, so their order
    // matters. Two things are kept apart throughout: the visibility the user chose, and the
    // automatic hiding of a narrow window, which must undo itself without touching that choice.
    void sidebarFollowsTheWidth()
    {
        ShellFixture f;
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        // Declared last, the view is destroyed first, while the shell, store and split fractions
        // it refers to still exist. The same order is kept in the other tests.
        RootView root(controller, f.store(), shell, f.splits);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QVERIFY(shell.isSidebarShown());
        QVERIFY(root.sidebarColumn()->isVisible());
        QVERIFY(root.sidebarColumn()->width() >= PaneLayout::kSidebarMinimum);
        QCOMPARE(root.sidebar()->objectName(), QStringLiteral("sidebar"));
        QCOMPARE(root.sidebarToggle()->toolTip(), QStringLiteral("Show or hide the sidebar"));

        // Narrowed below 700: hidden automatically, and back at 700.
        root.resize(699, 700);
        // No events are processed between the resize and this check. Resizing a visible widget
        // delivers its resize event at once, so the view has to apply the rule inside that event;
        // a deferred update would fail here.
        QVERIFY(!root.sidebarColumn()->isVisible());
        QVERIFY(shell.isWindowNarrow() && !shell.isSidebarShown() && root.isSidebarAutoHidden());
        root.resize(700, 700);
        QVERIFY(root.sidebarColumn()->isVisible());
        QVERIFY(!shell.isWindowNarrow() && shell.isSidebarShown() && !root.isSidebarAutoHidden());

        // Hidden by the user: it stays hidden through narrowing and widening.
        QTest::mouseClick(root.sidebarToggle(), Qt::LeftButton);
        // The click records detailOnly as the user's choice. Going to 650 and back to 1000 may
        // lift only an automatic hiding, so the column has to stay away.
        QCOMPARE(root.columnVisibility(), ColumnVisibility::detailOnly);
        root.resize(650, 700);
        root.resize(1000, 700);
        QVERIFY(!root.sidebarColumn()->isVisible());
        QVERIFY(!shell.isSidebarShown());

        // Narrowed while shown, then shown again by a request: it stays
        // when the window widens.
        QTest::mouseClick(root.sidebarToggle(), Qt::LeftButton);
        // The click before this showed the column at 1000, so 650 hides it automatically. The
        // request then shows it although the window is still under 700, and clears the automatic
        // flag. Widening to 1000 therefore has nothing left to restore and must leave the column
        // visible.
        root.resize(650, 700);
        QVERIFY(root.isSidebarAutoHidden());
        shell.requestSidebarShow();
        QVERIFY(root.sidebarColumn()->isVisible());
        QVERIFY(!root.isSidebarAutoHidden());
        root.resize(1000, 700);
        QVERIFY(root.sidebarColumn()->isVisible());
    }

    // With the sidebar hidden, by the user or by a narrow window, the toggle
    // lies over the window's corner and the demo banner keeps clear of it.
    void toggleKeepsOffTheBanner_data()
    {
        // The two widths reach the hidden sidebar by different routes: 560 is under the limit of
        // 700 and hides it automatically, while 1600 starts with it shown and needs a click.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("560 light") << 560 << false;
        QTest::newRow("560 dark") << 560 << true;
        QTest::newRow("1600 light") << 1600 << false;
        QTest::newRow("1600 dark") << 1600 << true;
    }
    void toggleKeepsOffTheBanner()
    {
        QFETCH(int, width);
        QFETCH(bool, dark);
        ShellFixture f(dark);
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        RootView root(controller, f.store(), shell, f.splits);
        root.resize(width, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QCOMPARE(root.detail()->shows(), SessionDetail::Shows::placeholder);
        // At 560 the sidebar is already hidden and a click would ask for it to be shown, so the
        // toggle is pressed only when the column is up.
        if (shell.isSidebarShown())
            QTest::mouseClick(root.sidebarToggle(), Qt::LeftButton);
        QVERIFY(!root.sidebarColumn()->isVisible());
        QCoreApplication::processEvents();
        auto *alerts = root.detail()->findChild<DetailAlerts *>();
        QVERIFY(alerts && alerts->demoBanner() && alerts->demoBanner()->isVisible());
        const QRect toggle = root.sidebarToggle()->geometry();
        // The banner sits deeper in the widget tree, so its corner is mapped into the root's
        // coordinates before it is compared with the toggle.
        const QRect banner(alerts->demoBanner()->mapTo(&root, QPoint()), alerts->demoBanner()->size());
        // QRect::right() is the last column inside the rectangle, so strictly greater means that
        // no column is shared: a toggle covering 10 to 39 allows a banner from 40 on. The measured
        // position goes into the failure message.
        QVERIFY2(banner.left() > toggle.right(), qPrintable(QStringLiteral("banner at %1").arg(banner.left())));
        // Shown again, the banner takes its usual place.
        QTest::mouseClick(root.sidebarToggle(), Qt::LeftButton);
        // The usual place is checked only if the click really brought the column back. The 16 is
        // measured in the banner's own parent, not in the window.
        if (root.sidebarColumn()->isVisible()) {
            QCoreApplication::processEvents();
            QCOMPARE(alerts->demoBanner()->x(), 16);
        }
    }

    void sidebarRequestShowsTheColumn()
    {
        ShellFixture f;
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        RootView root(controller, f.store(), shell, f.splits);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QTest::mouseClick(root.sidebarToggle(), Qt::LeftButton);
        QVERIFY(!root.sidebarColumn()->isVisible());
        // The keyboard's move to the sidebar zone asks for the column.
        shell.focusZone(FocusZone::sidebar, f.store());
        // The column was hidden by the user's click, not by the width, so the request has to
        // change the stored visibility back to all as well as show the widget.
        QVERIFY(root.sidebarColumn()->isVisible());
        QCOMPARE(root.columnVisibility(), ColumnVisibility::all);
    }

    // A session of another server than the window's is followed in its own
    // server's store: selecting it makes no state for its id in the window's
    // store, and the board's off switch reads that server's session.
    void aSessionOfAnotherServerIsFollowedInItsOwnStore()
    {
        ShellFixture f;
        ServerEntry first;
        first.id = QStringLiteral("first");
        first.url = QUrl(QStringLiteral("http://127.0.0.1:9"));
        ServerEntry second = first;
        second.id = QStringLiteral("second");
        second.url = QUrl(QStringLiteral("http://127.0.0.1:10"));
        // The list must be in the defaults before build, since the controller is given these
        // defaults when it is made. Passing false to build keeps demo mode off, so the saved
        // servers take the first two places in list order and there is no wait for sample
        // sessions.
        ServerList::save({ first, second }, f.defaults);
        AppController &controller = f.build(false);
        AppStore &window = controller.hub().connections().at(0)->store();
        AppStore &other = controller.hub().connections().at(1)->store();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        RootView root(controller, window, shell, f.splits);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        shell.select(QStringLiteral("x"), QStringLiteral("second"));
        QCoreApplication::processEvents();
        // existingState only looks. Asking through state, as is done below for the other store,
        // could itself create the entry whose absence is being tested.
        QVERIFY(!window.existingState(QStringLiteral("x")));
        SessionInfo info;
        info.id = QStringLiteral("x");
        info.boardOff = true;
        // The session's info arrives after it was selected, so isBoardOff has to read the other
        // store's current state and not a value taken at selection. The window's store is checked
        // again afterwards, because that read must not create an entry there either.
        other.state(QStringLiteral("x")).setInfo(info);
        QVERIFY(shell.isBoardOff());
        QVERIFY(!window.existingState(QStringLiteral("x")));
    }

    // The detail column follows the latest selection: nothing selected gives the placeholder, a
    // session replaces it, and a routine then replaces the session. The first sample session can
    // be taken without a check because build has waited for the list to fill.
    void detailStatesAndNotices()
    {
        ShellFixture f;
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        RootView root(controller, f.store(), shell, f.splits);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        QCOMPARE(root.detail()->shows(), SessionDetail::Shows::placeholder);
        const QString id = f.store().sessions().first().id;
        f.store().select(id, shell);
        QCOMPARE(root.detail()->shows(), SessionDetail::Shows::session);
        QVERIFY(root.detail()->sessionScreen());
        shell.selectRoutine(RoutineKey { f.store().entryID(), QStringLiteral("nightly") });
        QCOMPARE(root.detail()->shows(), SessionDetail::Shows::routine);
        QCOMPARE(root.detail()->routineScreen()->objectName(), QStringLiteral("routine.screen"));

        // A notice lies in the bottom-trailing corner, at most 420 wide.
        f.store().showNotice(QStringLiteral("Archived “Session”."));
        QTRY_VERIFY(root.notices()->height() > 0);
        const QRect notices = root.notices()->geometry();
        // QRect::right() and bottom() lie one pixel inside the true edge, hence the + 1. In a
        // window 1000 wide, a right() of 979 would mean an edge at 980 and a margin of 20.
        QCOMPARE(notices.right() + 1, root.width() - PaneLayout::kNoticeMargin);
        QCOMPARE(notices.bottom() + 1, root.height() - PaneLayout::kNoticeMargin);
        QVERIFY(notices.width() <= PaneLayout::kNoticeMaximumWidth);
    }

    // Every notice posted shows at once, at the height its card needs: also
    // one posted after an earlier notice went (its stack hidden meanwhile),
    // when nothing else moves in the window that would place the stack anew.
    void aNoticeShowsWhenPosted()
    {
        ShellFixture f;
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        RootView root(controller, f.store(), shell, f.splits);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        NoticeStack *stack = root.notices();
        // Being visible is not enough: the height must equal what the stack needs at its present
        // width, or wrapped text would be cut off. The width is tested first so that a stack never
        // laid out cannot pass.
        const auto shownWhole = [&] {
            const int w = stack->width();
            return stack->isVisible() && w > 0 && stack->height() > 0 && stack->height() == stack->heightForWidth(w);
        };
        // The first round starts with a stack that has shown nothing, the later two with one
        // hidden by the round before. Each checks twice: straight after posting, so that placing
        // cannot wait for the event loop, and again after events, so that a later layout pass
        // cannot spoil it.
        for (const QString &message : { QStringLiteral("Archived “First”."), QStringLiteral("Archived “Second”."),
                 QStringLiteral("Archived “Third”.") }) {
            f.store().showNotice(message, NoticeAction { QStringLiteral("Undo"), true, [] {} });
            QVERIFY2(shownWhole(), qPrintable(message));
            QCoreApplication::processEvents();
            QVERIFY2(shownWhole(), qPrintable(message));
            QCOMPARE(stack->banners().size(), 1);
            f.store().notices().closeNotice();
            QCoreApplication::processEvents();
            QVERIFY(!stack->isVisible());
        }
    }

    // Archiving the only session of a folder takes its row (and its place in
    // the folder) away; the notice's Undo, clicked then or pressed after the
    // notice has gone, still brings the session back.
    void undoOfAnArchiveBringsTheFoldersOnlySessionBack_data()
    {
        QTest::addColumn<bool>("afterTheNoticeWent");
        QTest::newRow("the notice's button") << false;
        QTest::newRow("after the notice went") << true;
    }
    void undoOfAnArchiveBringsTheFoldersOnlySessionBack()
    {
        QFETCH(bool, afterTheNoticeWent);
        ShellFixture f;
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        RootView root(controller, f.store(), shell, f.splits);
        root.resize(1000, 700);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        AppStore &store = f.store();
        const QString folder = QStringLiteral("/Users/fixture/code/board-notes");
        // Archived sessions can stay in the store's list with archivedAt set, so they are filtered
        // out here. The folder is compared as an exact string.
        const auto liveInFolder = [&] {
            QStringList ids;
            for (const SessionInfo &s : store.sessions()) {
                if (s.cwd == folder && !s.archivedAt)
                    ids.append(s.id);
            }
            return ids;
        };
        // The case depends on the sample data holding exactly one live session in this folder.
        // With a second one the folder would keep its place and the test would prove nothing.
        QCOMPARE(liveInFolder().size(), 1);
        const QString id = liveInFolder().first();
        store.select(id, shell);
        QVERIFY(SessionActions::sidebarVisibleSessionIDs(store, shell).contains(id));

        SessionActions::archiveSessionFromApp(*store.session(id), &store, &shell, true);
        // Archiving finishes through the event loop, so the test waits for both effects together:
        // the session leaving the live ones and the notice appearing. The selection must also have
        // moved off the archived session, which was selected beforehand for this purpose.
        QVERIFY(QTest::qWaitFor([&] { return liveInFolder().isEmpty() && !root.notices()->banners().isEmpty(); }));
        QVERIFY(!SessionActions::sidebarVisibleSessionIDs(store, shell).contains(id));
        QVERIFY(shell.selectedID() != id);
        if (afterTheNoticeWent) {
            // Moving the virtual clock 8000 ms outlasts the notice without any real waiting. The
            // banner is then gone, yet undoNotice still reports success, so the undo has to
            // outlive the card that offered it.
            f.clock.advance(8000);
            QCoreApplication::processEvents();
            QVERIFY(root.notices()->banners().isEmpty());
            QVERIFY(store.undoNotice());
        } else {
            auto *undo = root.notices()->findChild<QAbstractButton *>(QStringLiteral("notice.undo"));
            QVERIFY(undo);
            QCOMPARE(undo->text(), QStringLiteral("Undo"));
            QTest::mouseClick(undo, Qt::LeftButton);
        }
        // Comparing with a list of exactly this id also rules out a duplicate or a different
        // session in the folder.
        QVERIFY(QTest::qWaitFor([&] { return liveInFolder() == QStringList { id }; }));
        QVERIFY(SessionActions::sidebarVisibleSessionIDs(store, shell).contains(id));
    }

    void windowChrome()
    {
        // Any other minimum, larger or smaller, becomes 560 × 480.
        for (const QSize &before : { QSize(900, 700), QSize(100, 100) }) {
            QWidget window;
            window.setMinimumSize(before);
            WindowChrome::apply(window);
            QCOMPARE(window.minimumSize(), QSize(560, 480));
        }
        // Native decorations leave no band: a title-bar row is a padded row.
        QCOMPARE(WindowChrome::kTitleBarBand, 0);
        QWidget row;
        QHBoxLayout layout(&row);
        // The argument sets the top and bottom margins only; the sides are 16 whatever is passed.
        // With a band of 0 nothing is added, so 6 gives 16, 6, 16, 6.
        WindowChrome::padTitleBarRow(layout, 6);
        QCOMPARE(layout.contentsMargins(), QMargins(16, 6, 16, 6));
    }

    void dialogTexts()
    {
        QCOMPARE(ShellDialogs::removeTitle(1), QStringLiteral("Delete this session?"));
        QCOMPARE(ShellDialogs::removeTitle(2), QStringLiteral("Delete 2 sessions?"));
        QCOMPARE(ShellDialogs::removeMessage(1),
            QStringLiteral(
                "It leaves the list. The conversation stays on disk; New Session > Past sessions resumes it."));
        QCOMPARE(ShellDialogs::removeMessage(2),
            QStringLiteral(
                "They leave the list. The conversations stay on disk; New Session > Past sessions resumes them."));
        QList<SessionInfo> sessions { archived("a", "/home/u/app"), archived("b", "/home/u/web"),
            archived("c", "/home/u/web"), archived("d", "/home/u/app") };
        // This leaves a, b and c archived and d live. The app folder holds a and d and so counts
        // 1, while the scope for all folders counts 3. Counting without the archived test would
        // give 2 and 4.
        sessions.last().archivedAt.reset();
        QCOMPARE(ShellDialogs::archivedDeleteTitle(DeleteArchivedScope::folder("/home/u/app"), sessions),
            QStringLiteral("Delete 1 archived session in app?"));
        QCOMPARE(ShellDialogs::archivedDeleteTitle(DeleteArchivedScope::all(), sessions),
            QStringLiteral("Delete 3 archived sessions?"));
        // The root folder has no last component, so its name stays a slash instead of becoming
        // empty.
        QCOMPARE(ShellDialogs::folderName(QStringLiteral("/")), QStringLiteral("/"));
        // A folder written with a closing slash is named by its last component.
        sessions << archived("e", "/home/u/site/");
        QCOMPARE(ShellDialogs::archivedDeleteTitle(DeleteArchivedScope::folder("/home/u/site/"), sessions),
            QStringLiteral("Delete 1 archived session in site?"));
        QCOMPARE(ShellDialogs::folderName(QStringLiteral("/home/u/site//")), QStringLiteral("site"));
        // A folder's name from the server shows its hidden characters as marks.
        sessions << archived("f", QStringLiteral("/home/u/gnp.\u202Eexe"));
        // U+202E shows nothing itself but reverses the text after it, which could disguise a name
        // in a delete question. The title spells it out between angle brackets, while the scope
        // keeps the raw path so that it still matches the session's folder.
        QCOMPARE(ShellDialogs::archivedDeleteTitle(
                     DeleteArchivedScope::folder(QStringLiteral("/home/u/gnp.\u202Eexe")), sessions),
            QStringLiteral("Delete 1 archived session in gnp.\u27E8U+202E\u27E9exe?"));
    }

    void confirmationsClearTheirRequest()
    {
        ShellFixture f;
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        RootView root(controller, f.store(), shell, f.splits);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        // Kept as a copy, so the id can still be looked up after the dialogs have run and the
        // store's list may have changed.
        const SessionInfo session = f.store().sessions().first();

        shell.setRemoveCandidates({ session });
        // The dialog exists as soon as the request is set, with no event loop in between. It is
        // fetched again after each change, because closing it makes removeDialog return null and
        // the old pointer must not be used.
        QMessageBox *box = root.sheets()->removeDialog();
        QVERIFY(box);
        QCOMPARE(box->text(), QStringLiteral("Delete this session?"));
        // The window is wide enough for its whole title beside the title bar's buttons.
        QVERIFY(QTest::qWaitForWindowExposed(box));
        {
            // The title is measured in bold, as title bars often draw it, and with the
            // application's name appended. The extra 120 pixels leave room for the title bar's
            // buttons.
            QFont bold = box->font();
            bold.setBold(true);
            const QString title
                = box->windowTitle() + QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
            QVERIFY2(box->width() >= QFontMetrics(bold).horizontalAdvance(title) + 120,
                qPrintable(QStringLiteral("%1 wide for \"%2\"").arg(box->width()).arg(title)));
        }
        auto *confirm = box->findChild<QPushButton *>(QStringLiteral("dialog.confirm"));
        QCOMPARE(confirm->text(), QStringLiteral("Delete"));
        QCOMPARE(box->buttonRole(confirm), QMessageBox::DestructiveRole);
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("dialog.cancel")), Qt::LeftButton);
        QVERIFY(shell.removeCandidates().isEmpty());
        QVERIFY(!root.sheets()->removeDialog());
        // Cancelling clears the request but must leave the session in the store.
        QVERIFY(f.store().session(session.id));

        // Confirming the bypass dialog switches the session's mode.
        shell.setBypassCandidate(session);
        box = root.sheets()->bypassDialog();
        QCOMPARE(box->text(), QStringLiteral("Use Bypass Permissions?"));
        QCOMPARE(box->informativeText(), QStringLiteral("The session runs tools without asking."));
        QTest::mouseClick(box->findChild<QPushButton *>(QStringLiteral("dialog.confirm")), Qt::LeftButton);
        QVERIFY(!shell.bypassCandidate());

        // A request cleared elsewhere closes its dialog.
        shell.setDeleteArchivedScope(DeleteArchivedScope::all());
        QVERIFY(root.sheets()->archivedDialog());
        shell.setDeleteArchivedScope(std::nullopt);
        QVERIFY(!root.sheets()->archivedDialog());

        // A sheet without its view yet is a named, empty sheet that resets
        // its request when it closes.
        shell.setShowsShortcuts(true);
        QDialog *sheet = root.sheets()->sheet(ShellSheet::shortcuts);
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), QStringLiteral("sheet.shortcuts"));
        // Rejecting is also what Escape does to a QDialog, so this covers closing the sheet from
        // the keyboard.
        sheet->reject();
        QVERIFY(!shell.showsShortcuts());
    }

    // A confirmation holds the window under it: a click there (as the
    // platform delivers it, to the window) cancels the confirmation.
    void clickUnderAConfirmationCancelsIt()
    {
        ShellFixture f;
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        RootView root(controller, f.store(), shell, f.splits);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        const SessionInfo session = f.store().sessions().first();
        shell.setRemoveCandidates({ session });
        QMessageBox *box = root.sheets()->removeDialog();
        QVERIFY(box);
        QVERIFY(QTest::qWaitForWindowExposed(box));
        // Were the box modal, Qt would block input to the window below and the click would never
        // arrive. The confirmation therefore has to be non-modal and notice the click itself.
        QCOMPARE(box->windowModality(), Qt::NonModal);
        // The click goes to the native window and not to a child widget, so it takes the same
        // route through Qt as a real one. Afterwards the session is still in the store, which
        // tells a cancel from a confirm.
        QTest::mouseClick(root.windowHandle(), Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(shell.removeCandidates().isEmpty());
        QVERIFY(!root.sheets()->removeDialog());
        QVERIFY(f.store().session(session.id));
    }

    void newSessionSheetOpensTheParkedSession()
    {
        ShellFixture f;
        AppController &controller = f.build();
        ShellState shell(nullptr, ShellState::kTitleSearchDebounceMs, &f.clock);
        controller.windows().add(&shell);
        RootView root(controller, f.store(), shell, f.splits);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        const QString id = f.store().sessions().first().id;
        shell.setShowsNewSession(true);
        QDialog *sheet = root.sheets()->sheet(ShellSheet::newSession);
        QVERIFY(sheet);
        // The id and its server are parked while the sheet is up, and closing the sheet is what
        // opens them. The parked id must be cleared in the same step, or the next close could
        // select that session again.
        shell.setPendingOpen(id);
        shell.setPendingOpenServer(f.store().entryID());
        sheet->reject();
        QVERIFY(!shell.isNewSessionSheetUp());
        QCOMPARE(shell.selectedID(), std::optional<QString>(id));
        QVERIFY(!shell.pendingOpen());
    }
};

// The test class has Q_OBJECT inside a .cpp file, so the moc output has to be included after the
// class definition for its slots to be found and linked.
HALVERY_TEST(RootViewTest);

#include "tst_rootview.moc"

// Quick open over the demo server: the input a window gets, the highlight's
// clamping, choosing, running each kind of pending target once the palette
// has gone, and the palette itself under keys and clicks, rendered light and
// dark.

#include "SidebarListFixture.h"
#include "SidebarViewsSupport.h"
#include "store/app/AppStore.h"
#include "store/hub/ApprovalQueue.h"
#include "store/hub/ServerConnection.h"
#include "store/session/SessionState.h"
#include "store/shell/ShellState.h"
#include "net/text/HiddenMarks.h"
#include "support/TestMain.h"
#include "ui/quickopen/QuickOpenActions.h"
#include "ui/quickopen/QuickOpenList.h"
#include "ui/quickopen/QuickOpenPalette.h"
#include "ui/shell/ShellFixture.h"
#include "ui/sidebar/SidebarSearchField.h"
#include "ui/theme/AppPalette.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

using namespace halvery;
using namespace halvery::test;
namespace Q = QuickOpenActions;

namespace {

// Adds a window to the shell fixture's controller, so the quick open functions can be called with
// or without a palette widget on screen.
struct QuickOpenFixture : ShellFixture
{
    explicit QuickOpenFixture(bool dark = false)
        : ShellFixture(dark)
    {
        // build has to come first: the controller's window registry and the entry id are both read
        // from what it sets up.
        build();
        controller->windows().add(&window);
        window.setDefaultServerID(entryID());
    }
    // Needs at least one connection, since first() may not be called on an empty list.
    QString entryID() const { return controller->hub().connections().first()->entry().id; }
    // Works the rows out afresh from the hub and the window's present query on each call, so a
    // test can choose from them without a palette.
    QList<QuickOpenRow> rows() const
    {
        return QuickOpenModel::rows(Q::input(controller->hub(), window), window.quickOpenQuery());
    }

    ShellState window;
};

// Sets just the fields the approval queue is tested on. A missing since leaves waitingSince empty,
// which is a different case from 0, and archived gives the session an archive time of 1.
SessionInfo waitingSession(
    const QString &id, std::optional<SessionAttention> attention, std::optional<double> since, bool archived = false)
{
    SessionInfo s;
    s.id = id;
    s.attention = attention;
    s.waitingSince = since;
    if (archived)
        s.archivedAt = 1;
    return s;
}

} // namespace

// Each test builds its own fixture, so no selection, pending target or open sheet carries over
// from one test to the next. A failed QCOMPARE or QVERIFY leaves the function at once, so later
// steps may rely on earlier checks.
class QuickOpenPaletteTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void inputOfAWindow()
    {
        QuickOpenFixture f;
        const QuickOpenInput in = Q::input(f.controller->hub(), f.window);
        QCOMPARE(in.sessions.size(), f.store().sessions().size());
        // With a single server its name would tell rows apart from nothing, so none is asked for.
        QVERIFY(!in.showsServerNames);
        QVERIFY(!in.current);
        QStringList commands;
        for (const QuickOpenInput::Command &c : in.commands)
            commands.append(c.name);
        QCOMPARE(commands.first(), QStringLiteral("newSession"));
        // No session is selected yet, so there is nothing for this command to act on and it is
        // expected to be left out.
        QVERIFY(!commands.contains(QStringLiteral("archiveSession")));
        QVERIFY(!in.commands.first().shortcutText.isEmpty());

        // Selecting through the store changes the window, but not the input already taken, so a
        // second input is built to see the current session and the recents.
        f.store().select(f.store().sessions().first().id, f.window);
        const QuickOpenInput selected = Q::input(f.controller->hub(), f.window);
        QCOMPARE(selected.current, f.window.selectedKey());
        QVERIFY(!selected.recents.isEmpty());
    }

    // The columns are qint64 to match the QFETCH types exactly; Qt Test does not convert between
    // them.
    void highlightClamps_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("step");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("up at the top") << qint64(0) << qint64(-1) << qint64(5) << qint64(0);
        QTest::newRow("down at the bottom") << qint64(4) << qint64(1) << qint64(5) << qint64(4);
        QTest::newRow("down") << qint64(1) << qint64(1) << qint64(5) << qint64(2);
        // Shows that the old position is clamped before the step. With 5 rows, 9 first becomes 4
        // and the step up gives 3; stepping first would give 8 and then 4, and the key press would
        // seem to do nothing.
        QTest::newRow("beyond shrunk rows") << qint64(9) << qint64(-1) << qint64(5) << qint64(3);
        // An empty list has no last row, so the highlight rests at 0 and not at rows - 1, which
        // would be -1.
        QTest::newRow("no rows") << qint64(3) << qint64(1) << qint64(0) << qint64(0);
    }
    void highlightClamps()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, step);
        QFETCH(qint64, rows);
        QFETCH(qint64, expected);
        ShellState window;
        window.setQuickOpenSelection(start);
        Q::moveSelection(step, rows, window);
        QCOMPARE(window.quickOpenSelection(), expected);
    }

    // Choosing and running are two steps. chooseSelected stores the target as pending and hides
    // the palette; runPending later takes the target and acts on it. The test goes through both
    // for a session, then sets the pending target by hand for the other kinds.
    void chooseAndRun()
    {
        QuickOpenFixture f;
        ServerHub &hub = f.controller->hub();
        AppStore &store = f.store();
        const QString entry = f.entryID();

        // Out of range: nothing chosen, the palette stays.
        f.window.toggleQuickOpen();
        QVERIFY(f.window.showsQuickOpen());
        f.window.setQuickOpenSelection(500);
        Q::chooseSelected(f.rows(), f.window);
        QVERIFY(f.window.showsQuickOpen());
        QVERIFY(!f.window.quickOpenPending());

        // A session: chosen, hidden, then selected with its composer focused.
        f.window.setQuickOpenSelection(0);
        // Kept in a variable so the row that is chosen and the key read from it below come from
        // the same list.
        const QList<QuickOpenRow> rows = f.rows();
        QCOMPARE(rows.first().kind, QuickOpenKind::session);
        Q::chooseSelected(rows, f.window);
        QVERIFY(!f.window.showsQuickOpen());
        const SessionKey key = std::get<SessionKey>(rows.first().target.value);
        // The request is a counter, so its value is noted before the run and the check looks for
        // exactly one more. An absolute number would depend on what the store did earlier.
        const qint64 focus = store.state(key.session).editorFocusRequest();
        // The runner is left empty because a session target is carried out without it; command
        // targets are the ones that need it.
        Q::runPending(hub, &store, f.window, {});
        QVERIFY(!f.window.quickOpenPending());
        QCOMPARE(f.window.selectedKey(), std::optional(key));
        // Gives the event loop a turn before the counter is read, so a focus request posted for
        // later has arrived. The selection above is checked without this wait.
        QTest::qWait(1);
        QCOMPARE(store.state(key.session).editorFocusRequest(), focus + 1);

        // A folder: the new-session sheet on it, with its server.
        f.window.setQuickOpenPending(QuickOpenTarget { QuickOpenTarget::Folder { entry, QStringLiteral("/srv/app") } });
        Q::runPending(hub, &store, f.window, {});
        QVERIFY(f.window.showsNewSession());
        QCOMPARE(f.window.newSessionFolder()->path, QStringLiteral("/srv/app"));
        // The target carries a server and a path but no name, so the name is taken from the last
        // part of the path: /srv/app gives app.
        QCOMPARE(f.window.newSessionFolder()->name, QStringLiteral("app"));
        QVERIFY(!f.window.newSessionFolder()->isGitRepo);
        QCOMPARE(f.window.newSessionServerID(), std::optional(entry));
        // Closes the sheet so that it is not still up while the next targets run.
        f.window.setShowsNewSession(false);

        // A settings page.
        f.window.setQuickOpenPending(QuickOpenTarget { SettingsPage::section(QStringLiteral("General")) });
        Q::runPending(hub, &store, f.window, {});
        QVERIFY(f.window.showsSettings());
        QCOMPARE(f.window.settingsPage(), std::optional(SettingsPage::section(QStringLiteral("General"))));

        // A command goes to the runner by name.
        QString ran;
        f.window.setQuickOpenPending(QuickOpenTarget { QuickOpenTarget::Command { QStringLiteral("newSession") } });
        // The runner just records the name, which proves the call reached it without carrying out
        // the command.
        Q::runPending(hub, &store, f.window, [&](const QString &name, AppStore *, ShellState &) { ran = name; });
        QCOMPARE(ran, QStringLiteral("newSession"));

        // Without a store the target is dropped unrun; a gone server does nothing.
        ran.clear();
        f.window.setQuickOpenPending(QuickOpenTarget { QuickOpenTarget::Command { QStringLiteral("settings") } });
        Q::runPending(hub, nullptr, f.window, [&](const QString &name, AppStore *, ShellState &) { ran = name; });
        QVERIFY(ran.isEmpty());
        QVERIFY(!f.window.quickOpenPending());
        // Pairs an unknown server with a session id that does exist, so the lookup must go by the
        // server as well. The pending target is still cleared, or it would be run again later.
        f.window.setQuickOpenPending(QuickOpenTarget { SessionKey { QStringLiteral("gone"), key.session } });
        Q::runPending(hub, &store, f.window, {});
        QVERIFY(!f.window.quickOpenPending());
    }

    // The keys go to the search edit, where the user's focus is, so the palette has to take the
    // arrows and Return from there while letters still reach the text.
    void paletteKeys()
    {
        QuickOpenFixture f;
        f.window.toggleQuickOpen();
        QuickOpenPalette palette(f.controller->hub(), f.window);
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QLineEdit *edit = palette.field()->lineEdit();
        QCOMPARE(edit->objectName(), QStringLiteral("quickOpen.searchEdit"));
        QVERIFY(palette.list()->showsRecentHeader());
        QVERIFY(!palette.rows().isEmpty());

        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Down);
        // The highlight starts at 0, so two presses reach 2. Both the window's selection and the
        // list's own highlight are checked, since the list must follow the window.
        QCOMPARE(f.window.quickOpenSelection(), 2);
        QCOMPARE(palette.list()->highlightedIndex(), 2);
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(f.window.quickOpenSelection(), 1);

        // Spaces keep the recent list; typing brings the highlight back to the top.
        QTest::keyClicks(edit, QStringLiteral("  "));
        QVERIFY(palette.list()->showsRecentHeader());
        QCOMPARE(f.window.quickOpenSelection(), 0);
        // Drops the two spaces first, so that the query is exactly the text typed next.
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("zzzz-nothing-matches"));
        QVERIFY(palette.rows().isEmpty());
        QVERIFY(palette.list()->showsNoMatches());
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(f.window.showsQuickOpen()); // nothing to open

        // Escape closes with nothing pending.
        edit->clear();
        // Puts the highlight on a real row before Escape, so an empty pending target shows that
        // closing did not choose that row.
        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(&palette, Qt::Key_Escape);
        QVERIFY(!f.window.showsQuickOpen());
        QVERIFY(!f.window.quickOpenPending());

        // Return chooses the highlighted row.
        f.window.toggleQuickOpen();
        QTest::keyClick(edit, Qt::Key_Down);
        // Copied before Return, because choosing closes the palette and its rows may change with
        // it.
        const QuickOpenRow second = palette.rows().at(1);
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!f.window.showsQuickOpen());
        QCOMPARE(f.window.quickOpenPending(), std::optional(second.target));
    }

    void clickOpensARow()
    {
        QuickOpenFixture f;
        f.window.toggleQuickOpen();
        QuickOpenPalette palette(f.controller->hub(), f.window);
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QuickOpenList *list = palette.list();
        // Row 2 is clicked below, so fewer than three rows would make rowRect and at(2)
        // meaningless.
        QVERIFY(palette.rows().size() >= 3);
        const QRectF third = list->rowRect(2);
        // The click goes to the viewport, not the list, because rowRect is in the viewport's
        // coordinates. It must both move the highlight and choose the row.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, third.center().toPoint());
        QCOMPARE(f.window.quickOpenSelection(), 2);
        QCOMPARE(f.window.quickOpenPending(), std::optional(palette.rows().at(2).target));
    }

    // A screen reader reads each row as a list item named by its shown texts,
    // the highlighted one selected as the arrows move it, and opens a row
    // through its press action.
    void rowsReadByAssistiveTechnology()
    {
        QuickOpenFixture f;
        f.window.toggleQuickOpen();
        QuickOpenPalette palette(f.controller->hub(), f.window);
        palette.show();
        palette.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QLineEdit *edit = palette.field()->lineEdit();
        // The click gives the edit the keyboard focus. That can arrive late, so the next line
        // retries until it is there.
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTRY_VERIFY(edit->hasFocus());

        QuickOpenList *list = palette.list();
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(list);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::List);
        QVERIFY(palette.rows().size() >= 3);
        QCOMPARE(read->childCount(), int(palette.rows().size()));
        // Reads the state of every child again on each call and returns all selected indexes, so a
        // row that stayed selected after the highlight moved on would show up as an extra entry.
        auto selectedRows = [read] {
            QList<int> out;
            for (int i = 0; i < read->childCount(); ++i) {
                if (read->child(i)->state().selected)
                    out.append(i);
            }
            return out;
        };
        for (int i = 0; i < read->childCount(); ++i) {
            QAccessibleInterface *row = read->child(i);
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(row->text(QAccessible::Name), list->shownTexts(i).join(QStringLiteral(", ")));
            QVERIFY(row->text(QAccessible::Name).contains(list->shownTexts(i).first()));
            QVERIFY(row->state().selectable);
            // Index to child and back must agree, or a screen reader would announce a wrong
            // position in the list.
            QCOMPARE(read->indexOfChild(row), i);
        }
        QCOMPARE(selectedRows(), QList<int> { 0 });
        const QRect firstRow = read->child(0)->rect();
        // Accessible rectangles are in screen coordinates, while rowRect is in the viewport's, so
        // the corner is mapped before the two are compared.
        QCOMPARE(firstRow.topLeft(), list->viewport()->mapToGlobal(list->rowRect(0).toAlignedRect().topLeft()));
        QVERIFY(read->rect().contains(firstRow.center()));

        QTest::keyClick(edit, Qt::Key_Down);
        QTest::keyClick(edit, Qt::Key_Down);
        QCOMPARE(selectedRows(), QList<int> { 2 });
        // Some platforms refuse to activate a test window. The row should count as focused just
        // when the palette is active, so the check compares the two and does not demand focus.
        QVERIFY(read->child(2)->state().focused == palette.isActiveWindow());
        QTest::keyClick(edit, Qt::Key_Up);
        QCOMPARE(selectedRows(), QList<int> { 1 });

        // Typing changes the rows the list reads.
        QTest::keyClicks(edit, QStringLiteral("zzzz-nothing-matches"));
        // The same list interface is asked again without a new query, so its children must come
        // from the present rows and not from those it was first asked about.
        QCOMPARE(read->childCount(), 0);
        edit->clear();
        QCOMPARE(read->childCount(), int(palette.rows().size()));
        QCOMPARE(read->child(0)->text(QAccessible::Name), list->shownTexts(0).join(QStringLiteral(", ")));

        // The press action opens the row.
        QAccessibleActionInterface *action = read->child(1)->actionInterface();
        QVERIFY(action);
        QCOMPARE(action->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
        // Noted before the action, which closes the palette. Row 1 is not the highlighted row by
        // default, so the result shows that the action opens its own row and not the selected one.
        const QuickOpenRow second = palette.rows().at(1);
        action->doAction(QAccessibleActionInterface::pressAction());
        QVERIFY(!f.window.showsQuickOpen());
        QCOMPARE(f.window.quickOpenPending(), std::optional(second.target));
    }

    // Draws the palette with the recent list and with a query, in each look. The saved images are
    // for people to view; the pixel checks catch a blank picture, a missing outline or a footer
    // without a fill.
    void render()
    {
        for (const bool dark : { false, true }) {
            QuickOpenFixture f(dark);
            f.look->applyToApplication();
            f.window.toggleQuickOpen();
            QuickOpenPalette palette(f.controller->hub(), f.window);
            palette.show();
            QVERIFY(QTest::qWaitForWindowExposed(&palette));
            // Set on the window and not by a key, so the event pass below is needed for the
            // palette to take it up and repaint before the grab.
            f.window.setQuickOpenSelection(1);
            QCoreApplication::processEvents();
            const QImage recent = palette.grab().toImage();
            QVERIFY(recent.save(renderPath(QStringLiteral("quick-open-recent"), dark)));
            QCOMPARE(recent.width(), QuickOpenPalette::kWidth);
            QVERIFY(palette.list()->height() <= QuickOpenList::kMaxHeight);
            QVERIFY(inkedPixels(recent) > 2000);
            // The palette lies over the window's own text: an outline bounds it
            // and the key hints' bar has a fill of its own.
            const QColor window = AppPalette::system(SystemColor::windowBackground, dark);
            // Adds up the differences in red, green and blue. Two greys 5 steps apart in each
            // channel give 5 + 5 + 5 = 15 and just count as different, which is low enough for a
            // faint outline.
            const auto apart = [](const QColor &a, const QColor &b) {
                return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue())
                    >= 15;
            };
            const QWidget *footer = palette.findChild<QWidget *>(QStringLiteral("quickOpen.footer"));
            QVERIFY(footer);
            const QRect bar = footer->geometry();
            // The bar must end above the image's last pixel row, which belongs to the outline.
            QVERIFY(bar.bottom() < recent.height() - 1);
            // Samples near the bar's right end at half its height, to meet the fill and not a key
            // hint's letters or the outline.
            QVERIFY2(apart(recent.pixelColor(bar.right() - 4, bar.center().y()), window), "the footer has no fill");
            // One point on the left, bottom and right edge each, in the outermost pixels. The
            // right one is level with the footer, so the footer's fill must not cover the outline.
            for (const QPoint edge : { QPoint(0, recent.height() / 2), QPoint(recent.width() / 2, recent.height() - 1),
                     QPoint(recent.width() - 1, bar.center().y()) })
                QVERIFY2(apart(recent.pixelColor(edge), window), "the palette has no outline");

            palette.field()->lineEdit()->setText(QStringLiteral("se"));
            QCoreApplication::processEvents();
            const QImage query = palette.grab().toImage();
            QVERIFY(query.save(renderPath(QStringLiteral("quick-open-query"), dark)));
            // A lower bar than for the recent list, as a query can leave fewer rows to draw.
            QVERIFY(inkedPixels(query) > 1000);
        }
    }

    // Titles and folders from a server read in the palette as the sidebar
    // shows them: each character that would make them read otherwise is a
    // mark, and a right-to-left name in a row's detail keeps its direction to
    // itself. Queries still find them by their letters.
    void hiddenCharactersShowAsMarks_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shownFolder");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::newRow("right-to-left override")
            << QStringLiteral("light\u202Eesuoh") << QStringLiteral("light\u27E8U+202E\u27E9esuoh")
            << QStringLiteral("slow \u202Eexe.tnemyap") << QStringLiteral("slow \u27E8U+202E\u27E9exe.tnemyap");
        QTest::newRow("isolate") << QStringLiteral("light\u2068house\u2069")
                                 << QStringLiteral("light\u27E8U+2068\u27E9house\u27E8U+2069\u27E9")
                                 << QStringLiteral("slow \u2068b\u2069")
                                 << QStringLiteral("slow \u27E8U+2068\u27E9b\u27E8U+2069\u27E9");
        QTest::newRow("word joiner") << QStringLiteral("light\u2060house")
                                     << QStringLiteral("light\u27E8U+2060\u27E9house")
                                     << QStringLiteral("slow ma\u2060in")
                                     << QStringLiteral("slow ma\u27E8U+2060\u27E9in");
        QTest::newRow("zero-width space")
            << QStringLiteral("light\u200Bhouse") << QStringLiteral("light\u27E8U+200B\u27E9house")
            << QStringLiteral("slow Ba\u200Bsh") << QStringLiteral("slow Ba\u27E8U+200B\u27E9sh");
        QTest::newRow("right-to-left name")
            << QStringLiteral("light \u05D1\u05D9\u05EA") << QStringLiteral("light \u05D1\u05D9\u05EA")
            << QStringLiteral("slow \u05D0") << QStringLiteral("slow \u05D0");
    }
    void hiddenCharactersShowAsMarks()
    {
        QFETCH(QString, folder);
        QFETCH(QString, shownFolder);
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        // SidebarListFixture sets up no look, so one is made here, before the palette, and
        // outlives it.
        LookFixture look;
        // One server is enough, and the row's detail is then the folder alone, as the comparison
        // below expects.
        SidebarListFixture c(false);
        SessionInfo odd = SidebarListFixture::session("odd", QStringLiteral("/srv/") + folder);
        odd.title = title;
        c.feed(0, { odd });
        // Lets the hub take in the fed session before the palette is built over it.
        c.f.drain();
        c.shell.toggleQuickOpen();
        QuickOpenPalette palette(*c.hub, c.shell);
        palette.show();
        QVERIFY(QTest::qWaitForWindowExposed(&palette));
        QuickOpenList *list = palette.list();
        // In the folder's detail a right-to-left name is set apart by an isolate.
        const QString detailFolder
            = HiddenMarks::holdsRightToLeft(shownFolder) ? QChar(0x2068) + shownFolder + QChar(0x2069) : shownFolder;

        // Listed as recent: the title, the folder as its detail.
        QCOMPARE(palette.rows().size(), 1);
        QCOMPARE(list->shownTexts(0), (QStringList { shownTitle, detailFolder }));

        // Found by a word of the title (settings and commands may match too).
        const auto rowOf = [&](QuickOpenKind kind) {
            for (qsizetype i = 0; i < palette.rows().size(); ++i) {
                if (palette.rows().at(i).kind == kind)
                    return i;
            }
            // Spelled as qsizetype because the lambda's return type is deduced and must match that
            // of i. -1 means no row of that kind.
            return qsizetype(-1);
        };
        palette.field()->lineEdit()->setText(QStringLiteral("slow"));
        QCoreApplication::processEvents();
        // Other kinds may match the word as well, but the session has to rank first, which also
        // lets the next line read row 0.
        QCOMPARE(rowOf(QuickOpenKind::session), 0);
        QCOMPARE(list->shownTexts(0), (QStringList { shownTitle, detailFolder }));

        // The folder found by its first letters shows as its header does in
        // the sidebar, its path in the detail marked the same way.
        palette.field()->lineEdit()->setText(QStringLiteral("light"));
        QCoreApplication::processEvents();
        const qsizetype folderRow = rowOf(QuickOpenKind::folder);
        QVERIFY(folderRow >= 0);
        const QStringList shown = list->shownTexts(folderRow);
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown.first(), shownFolder);
        // The row's first text is the bare folder name without an isolate. In the detail the
        // isolate goes round the whole path, /srv/ included, and not just round the name.
        const QString path = QStringLiteral("/srv/") + shownFolder;
        QCOMPARE(shown.last(), HiddenMarks::holdsRightToLeft(path) ? QChar(0x2068) + path + QChar(0x2069) : path);
    }

    void approvalQueue()
    {
        using A = SessionAttention;
        // Covers a tie on time (a and b at 5), a missing time (c), an archived session (x), and d
        // and n, which need no answer. The list is out of order on purpose, so the results must be
        // sorted.
        const QList<SessionInfo> sessions { waitingSession("c", A::permission, std::nullopt),
            waitingSession("b", A::permission, 5), waitingSession("a", A::permission, 5),
            waitingSession("i", A::input, 1), waitingSession("d", A::done, 0),
            waitingSession("x", A::permission, 0, true), waitingSession("n", std::nullopt, 0) };
        auto ids = [](const QList<SessionInfo> &list) {
            QStringList out;
            for (const SessionInfo &s : list)
                out.append(s.id);
            return out;
        };
        // Permission requests that are not archived, longest wait first: a and b share 5 and go by
        // id, and c, without a time, comes last. x is left out although its time of 0 is the
        // earliest.
        QCOMPARE(ids(ApprovalQueue::waiting(sessions)), (QStringList { "a", "b", "c" }));
        // Input requests join in: i has waited since 1 and leads a and b at 5. d and n stay out
        // despite their time of 0.
        QCOMPARE(ids(ApprovalQueue::needsYou(sessions)), (QStringList { "i", "a", "b", "c" }));

        auto entry = [](const char *server, const SessionInfo &s) { return NeedsYouEntry { { server, s.id }, s }; };
        // Takes one list per server and makes a single queue: w at 1, then z and a at 5, then y
        // without a time. The tie goes to server one's z before server two's a, so the session id
        // alone does not decide it.
        const QList<NeedsYouEntry> queue
            = ApprovalQueue::merged({ { entry("one", waitingSession("z", A::input, 5)),
                                          entry("one", waitingSession("y", A::input, std::nullopt)) },
                { entry("two", waitingSession("a", A::input, 5)), entry("two", waitingSession("w", A::input, 1)) } });
        QStringList order;
        for (const NeedsYouEntry &e : queue)
            order.append(e.key.server + u'/' + e.key.session);
        QCOMPARE(order, (QStringList { "two/w", "one/z", "two/a", "one/y" }));

        QCOMPARE(ApprovalQueue::next(std::nullopt, queue), std::optional(SessionKey { "two", "w" }));
        // y is the last entry, so the step wraps round to the first.
        QCOMPARE(ApprovalQueue::next(SessionKey { "one", "y" }, queue), std::optional(SessionKey { "two", "w" }));
        QCOMPARE(ApprovalQueue::next(SessionKey { "one", "z" }, queue), std::optional(SessionKey { "two", "a" }));
        // A current session that is not in the queue starts it from the front, just as having no
        // current session does.
        QCOMPARE(ApprovalQueue::next(SessionKey { "three", "q" }, queue), std::optional(SessionKey { "two", "w" }));
        // mid(0, 1) leaves w alone in the queue. Wrapping round would lead back to the session
        // already shown, so there is no next one.
        QVERIFY(!ApprovalQueue::next(SessionKey { "two", "w" }, queue.mid(0, 1)));
        QVERIFY(!ApprovalQueue::next(std::nullopt, {}));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its moc output has to be included here, after
// the class is defined.
HALVERY_TEST(QuickOpenPaletteTest);
#include "tst_quickopenpalette.moc"

// The new-session sheet offscreen against a session server on loopback:
// recent folders and "Show more", typing from the column, the keyboard
// paths through the column and the browser, the path bar's crumbs, the
// scratch start, the server picker, a listing for a folder already left,
// and renders (light and dark) under $HALVERY_TEST_OUTPUT/newsession.

#include "store/newsession/FolderBrowserModel.h"
#include "store/newsession/NewSessionKeyboardModel.h"
#include "store/newsession/NewSessionServer.h"
#include "store/newsession/TypedFolderModel.h"
#include "store/shell/window/ColumnFrames.h"
#include "support/AwaitTask.h"
#include "support/PaintedTexts.h"
#include "support/TestMain.h"
#include "ui/newsession/FolderColumnLayout.h"
#include "ui/newsession/FolderColumnView.h"
#include "ui/newsession/NewSessionSheet.h"
#include "ui/shell/ShellFixture.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QAccessible>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

using namespace halvery;
using namespace halvery::test;

namespace {

using Kind = FolderColumnRow::Kind;

// Opens a shown, focused and loaded sheet on a server the test owns. Only a reference to the
// server is kept, so the server has to be declared before the Sheet and outlive it. What a test
// sets up on the server or the shell for the first load must also come before this is built,
// because the constructor already waits for that load.
struct Sheet
{
    explicit Sheet(NewSessionServer &s)
        : server(s)
        , sheet(*s.hub, s.f.clock, s.shell, nullptr)
    {
        // The start tests expect this flag to drop once a session starts, so it has to be true
        // beforehand for that check to mean anything.
        s.shell.setShowsNewSession(true);
        sheet.resize(720, 520);
        sheet.show();
        sheet.activateWindow();
        // The result is dropped on purpose: a platform that does not activate the window in time
        // does not fail the test here.
        static_cast<void>(QTest::qWaitForWindowActive(&sheet));
        sheet.findChild<SidebarSearchField *>()->lineEdit()->setFocus();
        settle();
    }
    // Lets the loopback answers land (real time, for I/O only).
    void settle()
    {
        // At least 50 ms of event loop come before isLoading() is asked, since a load that has not
        // begun yet could otherwise pass for one that has ended.
        for (int i = 0; i < 5; ++i) {
            QTest::qWait(10);
            QCoreApplication::processEvents();
        }
        TestSessionServer::waitFor([&] { return !sheet.browser().isLoading(); });
    }
    QList<FolderColumnRow> rows(Kind kind) const
    {
        // Rows are copied in layout order, so first() and last() mean the topmost and the lowest
        // row of the kind, and a list taken before a change stays as it was. No match gives an
        // empty list.
        QList<FolderColumnRow> out;
        for (const FolderColumnRow &row : sheet.column()->layout().rows()) {
            if (row.kind == kind)
                out.append(row);
        }
        return out;
    }
    void key(int key)
    {
        // The key goes to whatever holds focus now, so one run of calls can follow the focus from
        // the search field into the column and back. A failed QVERIFY in a helper returns from the
        // helper only; the test is marked failed but goes on.
        QWidget *target = QApplication::focusWidget();
        QVERIFY(target);
        QTest::keyClick(target, Qt::Key(key));
    }
    void click(const NewSessionStop &stop)
    {
        const qsizetype index = sheet.column()->layout().indexOf(stop);
        QVERIFY(index >= 0);
        // Scrolling has to come before visualRect() is read: that rectangle is in viewport
        // coordinates and moves with the scroll, and a click outside the viewport would miss the
        // row.
        sheet.column()->scrollToStop(stop);
        QTest::mouseClick(sheet.column()->viewport(), Qt::LeftButton, {}, sheet.column()->visualRect(index).center());
    }

    NewSessionServer &server;
    NewSessionSheet sheet;
};

// Tells a drawn sheet from a blank one without a reference picture. The background is sampled at
// the middle of the second row from the bottom, so that spot has to stay empty. Every second pixel
// in both directions is compared, which makes 360 x 260 = 93600 samples for a 720 x 520 picture,
// and more than 200 must differ.
bool sheetHasContent(const QImage &image)
{
    const QColor background = image.pixelColor(image.width() / 2, image.height() - 2);
    int differing = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are summed and must exceed 60. Against white, a grey
            // of 235 gives 3 x 20 = 60 and does not count, while 234 gives 63 and does.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green())
                    + std::abs(c.blue() - background.blue())
                > 60)
                ++differing;
        }
    }
    return differing > 200;
}

// Saves one picture and checks it. The dark argument only picks the file name; the colours come
// from the ShellFixture the caller built, so the two must agree.
void renderSheet(QWidget *widget, const QString &name, bool dark)
{
    AppLook::current().applyToApplication();
    // The grab holds just what the widget paints itself, so it is told to fill its own background.
    // The events are then run so that changes from the new look land before the grab.
    widget->setAutoFillBackground(true);
    QCoreApplication::processEvents();
    const QString dir
        = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
        + QStringLiteral("/newsession");
    QVERIFY(QDir().mkpath(dir));
    const QPixmap pixmap = widget->grab();
    // The picture is written before its size and content are checked, so a failing render can
    // still be looked at on disk.
    QVERIFY(pixmap.save(dir + u'/' + name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"))));
    // A pixmap's size is in device pixels, so this holds only at a scale factor of 1 and for a
    // sheet still at the size the fixture gave it.
    QCOMPARE(pixmap.size(), QSize(720, 520));
    QVERIFY2(sheetHasContent(pixmap.toImage()), qPrintable(name + QStringLiteral(" renders empty")));
}

} // namespace

// The tests share no state: the look, the server and the sheet are locals of each test that needs
// them. Where all three occur they are declared in that order, so the sheet is destroyed first and
// the look last.
class NewSessionSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A folder's row and the path bar paint the server's names with their
    // hidden characters as marks, as the column's rows read them.
    void paintsFolderNamesMarked()
    {
        const QString h = QStringLiteral("x\u202Eexe.\u200Bm");
        const QString marked = QStringLiteral("x\u27E8U+202E\u27E9exe.\u27E8U+200B\u27E9m");
        FolderColumnRow folder;
        folder.kind = Kind::folder;
        folder.setFolder(FolderEntry { QStringLiteral("/srv/") + h, h, false });
        // The path ends in the same name, so with the path shown the check for raw characters
        // covers more than the title.
        folder.showsPath = true;
        FolderColumnRow bar;
        bar.kind = Kind::pathBar;
        bar.crumbs = { MarkedText(u"~"), MarkedText::name(h) };
        FolderColumnLayout layout;
        layout.setRows({ folder, bar });
        // The check wants the whole marked name in the painted text, so the width must leave room
        // for it without shortening.
        layout.setWidth(900);
        for (qsizetype i = 0; i < layout.rows().size(); ++i) {
            PaintedTexts surface;
            {
                // The inner braces end the painter before the surface's texts are read.
                QPainter painter(&surface);
                layout.paint(painter, i, layout.rowRect(i), false, Qt::blue);
            }
            const QString painted = surface.joined();
            QVERIFY2(painted.contains(marked), qPrintable(painted));
            // Finding the marked name is not enough by itself: the raw characters could still be
            // painted elsewhere in the same row.
            QVERIFY2(!painted.contains(QChar(0x202E)) && !painted.contains(QChar(0x200B)), qPrintable(painted));
        }
    }

    // Eight recent folders: five rows and "Show more (3)"; showing more
    // focuses and picks the sixth.
    void recentFolders()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        s.setRecents(8);
        Sheet t(s);
        // The names count from app0, so the five rows shown are app0 to app4, 8 - 5 = 3 stay
        // hidden, and the sixth folder, focused after the click, is app5.
        QCOMPARE(t.sheet.shownRecentFolders().size(), 5);
        QCOMPARE(t.sheet.hiddenRecentCount(), 3);
        const auto more = t.rows(Kind::showMore);
        QCOMPARE(more.size(), 1);
        QCOMPARE(more.first().title, QStringLiteral("Show more (3)"));
        t.click(NewSessionStop::showMore());
        QCOMPARE(t.sheet.shownRecentFolders().size(), 8);
        // Once everything is shown the row goes away; it does not stay with a count of 0.
        QVERIFY(t.rows(Kind::showMore).isEmpty());
        QCOMPARE(t.sheet.keyboard().focusedStop(), std::optional(NewSessionStop::recent("/Users/u/app5")));
        QCOMPARE(s.shell.newSessionFolder()->path, QStringLiteral("/Users/u/app5"));

        // A query filters without a limit; one that matches nothing says so.
        t.sheet.setSearchText(QStringLiteral("zzz"));
        // The recent folders' caption comes first. The browser below can have a caption of its
        // own, which crumbs() reads with last().
        QCOMPARE(t.rows(Kind::caption).first().title, QStringLiteral("No recent folders match"));
        // Upper case still matches app0 to app7, so the filter ignores case, and all eight show
        // without "Show more".
        t.sheet.setSearchText(QStringLiteral("APP"));
        QCOMPARE(t.sheet.shownRecentFolders().size(), 8);
    }

    // The search field, the folder column and its scratch, routine and recent
    // rows report their frames to the window; a scroll moves the rows' frames.
    void reportsFrames()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        s.setRecents(8);
        Sheet t(s);
        // The low height leaves the column more rows than fit, so the scroll at the end of the
        // test has somewhere to go.
        t.sheet.resize(720, 260);
        QCoreApplication::processEvents();
        const ColumnFrames &frames = ColumnFrames::of(s.shell);
        FolderColumnView *column = t.sheet.column();
        // Gives a rectangle of any widget inside the sheet in the sheet's own coordinates, the
        // ones the reported frames use. mapTo() requires the sheet to be an ancestor of that
        // widget.
        const auto inWindow
            = [&](QWidget *w, const QRect &r) { return QRectF(QRect(w->mapTo(&t.sheet, r.topLeft()), r.size())); };
        auto *search = t.sheet.findChild<SidebarSearchField *>();
        QCOMPARE(
            frames.frame(QStringLiteral("newSessionSearchField")), std::optional(inWindow(search, search->rect())));
        // A frame that was not reported becomes an empty rectangle, so the next check fails
        // cleanly where reading an empty optional would not.
        const QRectF whole = frames.frame(QStringLiteral("newSessionFolderColumn")).value_or(QRectF());
        QVERIFY(!whole.isEmpty());
        const struct
        {
            QString name;
            NewSessionStop stop;
        } rows[] = { { QStringLiteral("newSessionScratchRow"), NewSessionStop::scratch() },
            { QStringLiteral("newSessionRoutineRow"), NewSessionStop::routine() },
            { QStringLiteral("newSessionRecentRow:/Users/u/app2"),
                NewSessionStop::recent(QStringLiteral("/Users/u/app2")) } };
        for (const auto &row : rows) {
            const qsizetype index = column->layout().indexOf(row.stop);
            QVERIFY2(index >= 0, qPrintable(row.name));
            // The mapping starts from the viewport and not from the column, because visualRect()
            // is relative to the viewport.
            QCOMPARE(frames.frame(row.name), std::optional(inWindow(column->viewport(), column->visualRect(index))));
            QVERIFY(whole.contains(*frames.frame(row.name)));
        }
        // Copied by value, since the scroll replaces the reported frame. Scrolling down to app4
        // moves app2 up, which makes its top smaller; QTRY_VERIFY keeps polling because the report
        // may need a turn of the event loop.
        const QRectF before = *frames.frame(QStringLiteral("newSessionRecentRow:/Users/u/app2"));
        column->scrollToStop(NewSessionStop::recent(QStringLiteral("/Users/u/app4")));
        QTRY_VERIFY(frames.frame(QStringLiteral("newSessionRecentRow:/Users/u/app2"))->top() < before.top());
    }

    // Assistive technology reads the search field by its prompt.
    void searchFieldIsNamed()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        Sheet t(s);
        QLineEdit *field = t.sheet.findChild<SidebarSearchField *>(QStringLiteral("newSessionSearchField"))->lineEdit();
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(field);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::EditableText);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Search"));
        // The focus comes from the Sheet constructor, which puts it in this field.
        QVERIFY(read->state().focused);
    }

    // Down enters the list on the scratch row; Down picks recent rows as the
    // focus moves; a letter goes back to the search text; Up on the first
    // stop leaves the list.
    void keyboardThroughRecents()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        s.setRecents(2);
        Sheet t(s);
        QVERIFY(t.sheet.findChild<SidebarSearchField *>()->lineEdit()->hasFocus());
        t.key(Qt::Key_Down);
        QVERIFY(t.sheet.column()->hasFocus());
        QVERIFY(t.sheet.keyboard().listHasFocus());
        QCOMPARE(t.sheet.keyboard().focusedStop(), std::optional(NewSessionStop::scratch()));
        // A default button answers Return, which belongs to the focused row while the list has
        // focus, so Start must give up that role.
        QVERIFY(!t.sheet.findChild<QPushButton *>(QStringLiteral("newSessionStart"))->isDefault());
        t.key(Qt::Key_Down);
        t.key(Qt::Key_Down);
        // It takes two presses because one more stop lies between the scratch row and app0.
        QCOMPARE(t.sheet.keyboard().focusedStop(), std::optional(NewSessionStop::recent("/Users/u/app0")));
        // The whole entry is compared, so the flag passed as true has to match as well as the
        // path.
        QCOMPARE(s.shell.newSessionFolder(), std::optional(NewSessionServer::entry("/Users/u/app0", true)));

        // The key is sent to the column directly, which has to pass the letter on to the search
        // text and hand the focus back.
        QTest::keyClick(t.sheet.column(), Qt::Key_A);
        QCOMPARE(t.sheet.searchText(), QStringLiteral("a"));
        QVERIFY(!t.sheet.keyboard().focusedStop());
        QVERIFY(t.sheet.findChild<SidebarSearchField *>()->lineEdit()->hasFocus());
        // With Ctrl held the same key is a shortcut and not text, so the query must stay "a" and
        // not become "aa".
        QTest::keyClick(t.sheet.column(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(t.sheet.searchText(), QStringLiteral("a"));

        // With a query the entry stop is the first row with a path.
        t.key(Qt::Key_Down);
        QCOMPARE(t.sheet.keyboard().focusedStop(), std::optional(NewSessionStop::recent("/Users/u/app0")));
        // Entering at app0 skips the stops above it but does not remove them: two presses climb
        // back over them and the third, on the first stop, leaves the list.
        t.key(Qt::Key_Up);
        t.key(Qt::Key_Up);
        t.key(Qt::Key_Up);
        QVERIFY(!t.sheet.keyboard().focusedStop());
        QVERIFY(t.sheet.findChild<SidebarSearchField *>()->lineEdit()->hasFocus());
    }

    // Right enters a browsed folder (picked, path bar focused), Left leaves
    // it (the folder left is picked and focused in its parent), and Return
    // on the path bar starts there with the launch choices.
    void keyboardThroughBrowser()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        // Listings are stored under the folder they belong to; the one without a path answers the
        // browser while it is at home.
        s.folders.insert(QString(), QJsonArray { NewSessionServer::folder("/Users/u/code", "code", false) });
        s.folders.insert(QStringLiteral("/Users/u/code"),
            QJsonArray { NewSessionServer::folder("/Users/u/code/app", "app", true),
                NewSessionServer::folder("/Users/u/code/lib", "lib", false) });
        Sheet t(s);
        t.sheet.setFocus();
        QVERIFY(t.sheet.enterList());
        t.sheet.focusRow(NewSessionStop::browse(QStringLiteral("/Users/u/code")));
        // press() hands the key to the sheet without a key event and returns whether it was taken,
        // so each step also checks that.
        QVERIFY(t.sheet.press(NewSessionKey::right));
        // The listing of the entered folder has to arrive before Down can find app below the path
        // bar.
        t.settle();
        // The trail holds only the folders entered, not home, so one folder in the trail gives two
        // crumbs, "~" and "code".
        QCOMPARE(t.sheet.browser().trail().size(), 1);
        QCOMPARE(s.shell.newSessionFolder()->path, QStringLiteral("/Users/u/code"));
        QCOMPARE(t.sheet.keyboard().focusedStop(), std::optional(NewSessionStop::pathBar("/Users/u/code")));
        QCOMPARE(shownTexts(t.rows(Kind::pathBar).first().crumbs), (QStringList { "~", "code" }));
        QVERIFY(t.rows(Kind::pathBar).first().isFocused);
        QVERIFY(t.sheet.press(NewSessionKey::down));
        QCOMPARE(s.shell.newSessionFolder()->path, QStringLiteral("/Users/u/code/app"));
        // Left is pressed on the app row, not on the path bar: it leaves the folder being browsed
        // wherever the focus is in its listing.
        QVERIFY(t.sheet.press(NewSessionKey::left));
        t.settle();
        QVERIFY(t.sheet.browser().trail().isEmpty());
        QCOMPARE(s.shell.newSessionFolder()->path, QStringLiteral("/Users/u/code"));
        QCOMPARE(t.sheet.keyboard().focusedStop(), std::optional(NewSessionStop::browse("/Users/u/code")));

        // Into it again by a click; Return on the path bar starts there.
        t.click(NewSessionStop::browse(QStringLiteral("/Users/u/code")));
        t.settle();
        // Set away from the start request's defaults so that the body shows the choice was sent
        // along; scratchStart() checks the opposite.
        s.shell.setNewSessionModel(QStringLiteral("sonnet"));
        QTest::keyClick(t.sheet.column(), Qt::Key_Return);
        // The request reaches the server over loopback some time after the key, so the test waits
        // for it before reading its body.
        QVERIFY(TestSessionServer::waitFor([&] { return !s.starts.isEmpty(); }));
        QCOMPARE(s.starts.first().value("cwd").toString(), QStringLiteral("/Users/u/code"));
        QCOMPARE(s.starts.first().value("model").toString(), QStringLiteral("sonnet"));
        QVERIFY(!s.shell.showsNewSession());
    }

    // The path bar's crumbs: "~" and each folder; a crumb leaves to its level.
    void crumbs()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        Sheet t(s);
        QCOMPARE(shownTexts(t.rows(Kind::pathBar).first().crumbs), QStringList { "~" });
        // At home there is no folder to start in, so the bar carries no stop and the keyboard has
        // nothing to focus there.
        QVERIFY(!t.rows(Kind::pathBar).first().stop);
        QCOMPARE(t.rows(Kind::caption).last().title, QStringLiteral("No folders here"));
        // Descending goes straight to the model and needs no listing of the parent, so three
        // levels can be entered at once before one settle.
        for (const char *path : { "/a", "/a/b", "/a/b/c" })
            t.sheet.browser().descend(NewSessionServer::entry(QString::fromLatin1(path)));
        t.settle();
        QCOMPARE(shownTexts(t.rows(Kind::pathBar).first().crumbs), (QStringList { "~", "a", "b", "c" }));
        const qsizetype bar = t.sheet.column()->layout().indexOf(NewSessionStop::pathBar("/a/b/c"));
        const QRect rect = t.sheet.column()->layout().rowRect(bar);
        const QList<QRectF> crumbs = t.sheet.column()->layout().crumbRects(t.rows(Kind::pathBar).first(), rect);
        // Crumb rectangles are in layout coordinates and clicks in viewport ones, so the point is
        // shifted by the distance between the two row positions. For a row at y 300 in the layout
        // and 120 on screen, a crumb centred at 314 is clicked at 120 - 300 + 314 = 134.
        QTest::mouseClick(t.sheet.column()->viewport(), Qt::LeftButton, {},
            t.sheet.column()->visualRect(bar).topLeft() - rect.topLeft() + crumbs[1].center().toPoint());
        // crumbs[1] is "a", as index 0 is "~". Going there from /a/b/c leaves only /a in the
        // trail, and the child the way led through, /a/b, is picked and focused, just as Left does
        // for a single level.
        QCOMPARE(t.sheet.browser().trail().size(), 1);
        QCOMPARE(s.shell.newSessionFolder()->path, QStringLiteral("/a/b"));
        QCOMPARE(t.sheet.keyboard().focusedStop(), std::optional(NewSessionStop::browse("/a/b")));
    }

    // A screen reader reads the column's rows by what they show and presses
    // them as clicks do: a recent folder is picked, "Show more" shows more, a
    // browsed folder is entered and the path bar's "Up one folder" leaves it,
    // "Start without a folder" starts.
    void columnIsReadAndPressedByAScreenReader()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        s.setRecents(6);
        s.folders.insert(QString(), QJsonArray { NewSessionServer::folder("/Users/u/code", "code", false) });
        Sheet t(s);
        t.sheet.resize(720, 1200);
        QCoreApplication::processEvents();
        QAccessibleInterface *list = QAccessible::queryAccessibleInterface(t.sheet.column());
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Folders"));
        // Rows are looked up afresh by name for each step, because both the rows and their names
        // change: a picked folder gains ", chosen". A missing row is logged by name and comes back
        // as null, which the callers check.
        const auto row = [&](const QString &name) -> QAccessibleInterface * {
            for (int i = 0; i < list->childCount(); ++i) {
                if (QAccessibleInterface *child = list->child(i); child && child->text(QAccessible::Name) == name)
                    return child;
            }
            qWarning() << "no row" << name;
            return nullptr;
        };
        const auto press = [](QAccessibleInterface *read) {
            QVERIFY(read && read->actionInterface());
            QVERIFY(read->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            read->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        QVERIFY(row(QStringLiteral("New Routine, ~/code/.qv-scratch")));
        QVERIFY(row(QStringLiteral("Recent")));
        QVERIFY(row(QStringLiteral("Browse")));

        press(row(QStringLiteral("app1, /Users/u/app1")));
        QCOMPARE(s.shell.newSessionFolder()->path, QStringLiteral("/Users/u/app1"));
        QAccessibleInterface *picked = row(QStringLiteral("app1, /Users/u/app1, chosen"));
        // The choice is told twice, in the name and as the selected state, and both have to follow
        // the press.
        QVERIFY(picked && picked->state().selected);
        // Six folders less the five shown leave 1.
        press(row(QStringLiteral("Show more (1)")));
        QCOMPARE(t.sheet.shownRecentFolders().size(), 6);

        // The name is the title alone here, because this row shows no path, unlike the recent rows
        // with their ", /Users/u/...".
        press(row(QStringLiteral("code")));
        t.settle();
        QCOMPARE(t.sheet.browser().trail().size(), 1);
        QAccessibleInterface *bar = row(QStringLiteral("Folder ~ / code"));
        QVERIFY(bar);
        QCOMPARE(bar->childCount(), 3); // Up one folder, home ("~"), "code"
        QAccessibleInterface *up = bar->child(0);
        QCOMPARE(up->role(), QAccessible::Button);
        QCOMPARE(up->text(QAccessible::Name), QStringLiteral("Up one folder"));
        // The home crumb is read as what its "~" stands for.
        QCOMPARE(bar->child(1)->text(QAccessible::Name), QStringLiteral("Home"));
        press(up);
        t.settle();
        QVERIFY(t.sheet.browser().trail().isEmpty());

        press(row(QStringLiteral("Start without a folder, ~/code/.qv-scratch")));
        QVERIFY(!s.shell.showsNewSession());
        QVERIFY(TestSessionServer::waitFor([&] { return !s.starts.isEmpty(); }));
        QCOMPARE(s.starts.first().value("cwd").toString(), QStringLiteral("~/code/.qv-scratch"));
    }

    // "Start without a folder" sends only the folder and the id, whatever
    // the pickers hold; the sheet goes.
    void scratchStart()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        Sheet t(s);
        // A model and a mode are chosen on purpose: if they leaked into the request, the check of
        // the body's keys below would catch it.
        s.shell.setNewSessionModel(QStringLiteral("opus"));
        s.shell.setNewSessionPermissionMode(PermissionMode::plan);
        t.click(NewSessionStop::scratch());
        // Checked without waiting: the sheet closes when the start is asked for, not when the
        // server has answered.
        QVERIFY(!s.shell.showsNewSession());
        QVERIFY(TestSessionServer::waitFor([&] { return !s.starts.isEmpty(); }));
        const QJsonObject body = s.starts.first();
        const QStringList bodyKeys = body.keys();
        // Compared as sets, so the order does not matter but an extra key fails. The key list has
        // its own variable because both iterators must come from the same list, and each call of
        // keys() makes a new one.
        QCOMPARE(QSet<QString>(bodyKeys.cbegin(), bodyKeys.cend()), (QSet<QString> { "cwd", "id" }));
        QCOMPARE(body.value("cwd").toString(), QStringLiteral("~/code/.qv-scratch"));
        // Comparing the id with its own lower-case form fails as soon as it holds a capital
        // letter.
        QCOMPARE(body.value("id").toString(), body.value("id").toString().toLower());
    }

    // A typed path: the first Return picks it, the second starts there.
    void typedPathReturn()
    {
        ShellFixture look;
        NewSessionServer s;
        QVERIFY(s.listening);
        Sheet t(s);
        QTest::keyClicks(t.sheet.findChild<SidebarSearchField *>()->lineEdit(), QStringLiteral("/srv/site"));
        // The lookup waits kDelayMs after typing on the fixture's clock, which stands still until
        // advanced. Only the answer that follows takes real time, hence the waitFor().
        s.f.clock.advance(TypedFolderModel::kDelayMs);
        QVERIFY(TestSessionServer::waitFor([&] { return t.sheet.typedFolder().found() != nullptr; }));
        QVERIFY(!t.rows(Kind::folder).isEmpty());
        QTest::keyClick(t.sheet.findChild<SidebarSearchField *>()->lineEdit(), Qt::Key_Return);
        QCOMPARE(s.shell.newSessionFolder()->path, QStringLiteral("/srv/site"));
        // The first Return must only pick; a sheet already closed here would mean it had started
        // the session.
        QVERIFY(s.shell.showsNewSession());
        QTest::keyClick(t.sheet.findChild<SidebarSearchField *>()->lineEdit(), Qt::Key_Return);
        QVERIFY(TestSessionServer::waitFor([&] { return !s.starts.isEmpty(); }));
        QCOMPARE(s.starts.first().value("cwd").toString(), QStringLiteral("/srv/site"));
    }

    // Two servers: segments; another server clears the folder and trail
    // and loads its recent folders; read-only disables Start.
    void serverPicker()
    {
        ShellFixture look;
        NewSessionServer s({ QStringLiteral("one"), QStringLiteral("two") });
        QVERIFY(s.listening);
        s.setRecents(1);
        s.shell.setShowsNewSession(true);
        // Chosen before the sheet is built, to check that it opens on the shell's server and not
        // simply on the first.
        s.shell.setNewSessionServerID(QStringLiteral("two"));
        Sheet t(s);
        QCOMPARE(t.sheet.pickedConnection()->entry().id, QStringLiteral("two"));
        auto *one = t.sheet.findChild<QAbstractButton *>(QStringLiteral("newSessionServer.one"));
        QVERIFY(one);
        // A picked folder and a trail are both put in place so that the change of server has
        // something to clear.
        t.sheet.focusRow(NewSessionStop::recent(QStringLiteral("/Users/u/app0")));
        t.sheet.browser().descend(NewSessionServer::entry("/a"));
        // Start is possible first, so its being disabled after the next step comes from server
        // "two" going offline and nothing else.
        QVERIFY(t.sheet.canStart());
        s.f.setOnline(s.hub->connections().at(1), false);
        QVERIFY(!t.sheet.findChild<QPushButton *>(QStringLiteral("newSessionStart"))->isEnabled());
        QTest::mouseClick(one, Qt::LeftButton);
        t.settle();
        QCOMPARE(t.sheet.pickedConnection()->entry().id, QStringLiteral("one"));
        QVERIFY(!s.shell.newSessionFolder());
        QVERIFY(t.sheet.browser().trail().isEmpty());
        // The pick made in the sheet is not written back to the shell: the sheet is on "one" while
        // the shell still holds "two".
        QCOMPARE(s.shell.newSessionServerID(), std::optional<QString>(QStringLiteral("two")));
        // Start stays disabled although the offline server was left, as no folder is picked now.
        QVERIFY(t.sheet.findChild<QPushButton *>(QStringLiteral("newSessionStart"))->isEnabled() == false);
        // A screen reader's toggle on a segment picks its server, as a click does.
        QAccessibleInterface *two = QAccessible::queryAccessibleInterface(
            t.sheet.findChild<QAbstractButton *>(QStringLiteral("newSessionServer.two")));
        QVERIFY(two && two->actionInterface());
        QCOMPARE(two->role(), QAccessible::RadioButton);
        QVERIFY(!two->state().checked);
        // Server "two" is still offline here, and that does not keep it from being picked.
        two->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(t.sheet.pickedConnection()->entry().id, QStringLiteral("two"));
        QVERIFY(two->state().checked);
    }

    // Two servers of one name read apart in the picker as in the sidebar: by
    // how each is reached, the host and, for two on one computer, the port.
    void sameNamedServersAreToldApart_data()
    {
        // An empty twoAt keeps the second server's own address. With different hosts the host is
        // enough; when both are on one.example the port is added, giving 13220 against 13020.
        QTest::addColumn<QString>("twoAt");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("on two computers") << QString() << QStringList { "ONE · one.example", "one · two.example" };
        QTest::newRow("on one computer") << QStringLiteral("http://one.example:13020")
                                         << QStringList { "ONE · one.example:13220", "one · one.example:13020" };
    }
    void sameNamedServersAreToldApart()
    {
        QFETCH(QString, twoAt);
        QFETCH(QStringList, shown);
        ShellFixture look;
        NewSessionServer s({ QStringLiteral("one"), QStringLiteral("two") });
        QVERIFY(s.listening);
        // The first server is shown as "ONE" and the second becomes "one": names that differ only
        // in case count as the same, and each keeps its own spelling.
        s.hub->rename(QStringLiteral("two"), QStringLiteral("one"));
        if (!twoAt.isEmpty())
            s.hub->setURL(QStringLiteral("two"), QUrl(twoAt));
        Sheet t(s);
        QStringList names;
        for (const char *id : { "newSessionServer.one", "newSessionServer.two" }) {
            auto *segment = t.sheet.findChild<QAbstractButton *>(QString::fromLatin1(id));
            QVERIFY(segment);
            names << QAccessible::queryAccessibleInterface(segment)->text(QAccessible::Name);
        }
        QCOMPARE(names, shown);
    }

    // A listing for a folder already left replaces nothing: the newer
    // listing stops it, and it ends writing nothing.
    void staleListingDropped()
    {
        NewSessionServer s;
        QVERIFY(s.listening);
        FolderBrowserModel browser;
        // The answer for /slow is held back, and the test never lifts that, so the first load is
        // still under way when the second begins.
        s.held.insert(QStringLiteral("/slow"));
        s.folders.insert(QStringLiteral("/fast"), QJsonArray { NewSessionServer::folder("/fast/x", "x", false) });
        browser.descend(NewSessionServer::entry("/slow"));
        // start() returns without waiting for the load, and the next check shows that the loading
        // flag is set by then.
        Started<void> slow = start(browser.loadEntries(s.client));
        QVERIFY(browser.isLoading());
        // Back to home first, so that /fast is entered from there and not beneath /slow.
        browser.jump(0);
        browser.descend(NewSessionServer::entry("/fast"));
        await(browser.loadEntries(s.client));
        QCOMPARE(browser.entries(), QList<FolderEntry> { NewSessionServer::entry("/fast/x") });
        QVERIFY(!browser.isLoading());
        // The checks are repeated once the old load has ended, since its end is the moment it
        // could overwrite the entries, touch the loading flag or report being stopped as an error.
        spinUntil([&] { return slow->done; });
        QCOMPARE(browser.entries(), QList<FolderEntry> { NewSessionServer::entry("/fast/x") });
        QVERIFY(!browser.isLoading());
        QVERIFY(!browser.errorMessage());
    }

    // Each look gets a fresh server and sheet, and one sheet is taken through three states, which
    // makes six pictures in all.
    void renders()
    {
        for (const bool dark : { false, true }) {
            // Built before the sheet, so that the sheet is made in the right colours from the
            // start.
            ShellFixture look(dark);
            NewSessionServer s;
            QVERIFY(s.listening);
            s.setRecents(8);
            s.folders.insert(QString(),
                QJsonArray { NewSessionServer::folder("/Users/u/code", "code", false),
                    NewSessionServer::folder("/Users/u/notes", "notes", true) });
            s.folders.insert(QStringLiteral("/Users/u/code"),
                QJsonArray { NewSessionServer::folder("/Users/u/code/app", "app", true) });
            Sheet t(s);
            t.sheet.focusRow(NewSessionStop::recent(QStringLiteral("/Users/u/app1")));
            renderSheet(&t.sheet, QStringLiteral("sheet-recents"), dark);

            QTest::keyClicks(t.sheet.findChild<SidebarSearchField *>()->lineEdit(), QStringLiteral("/Users/u/app3"));
            s.f.clock.advance(TypedFolderModel::kDelayMs);
            QVERIFY(TestSessionServer::waitFor([&] { return t.sheet.typedFolder().found() != nullptr; }));
            renderSheet(&t.sheet, QStringLiteral("sheet-typed-path"), dark);

            // The typed path has to go before the click, which needs the browser's row for code in
            // the list.
            t.sheet.setSearchText(QString());
            t.click(NewSessionStop::browse(QStringLiteral("/Users/u/code")));
            t.settle();
            // The path bar lies below the recent folders, so it is scrolled into view for the
            // picture.
            t.sheet.column()->scrollToStop(NewSessionStop::pathBar(QStringLiteral("/Users/u/code")));
            renderSheet(&t.sheet, QStringLiteral("sheet-browsed"), dark);
        }
    }
};

// The .moc include that follows is needed because a Q_OBJECT class declared in a .cpp file gets
// its meta-object code from there.
HALVERY_TEST(NewSessionSheetTest);

#include "tst_newsessionsheet.moc"

// The session top bar: its layouts (plain, renaming, read-only, board off)
// rendered at two widths in both appearances, the lifecycle button's states,
// and the inline rename field's focus rules in virtual time.

#include "SessionViewFixture.h"

#include "store/ScriptedSource.h"
#include "store/StoreSamples.h"
#include "store/shell/ShellState.h"
#include "store/shell/WindowRegistry.h"
#include "support/RenderChecks.h"
#include "support/TestMain.h"
#include "ui/kit/KitButton.h"
#include "ui/session/PaneSwitch.h"
#include "ui/session/SessionRenameField.h"
#include "ui/session/SessionTitleLine.h"
#include "ui/session/SessionTopBar.h"
#include "ui/shell/ShellFixture.h"

#include <QtCore/QTimer>
#include <QtGui/QAccessible>
#include <QtGui/QClipboard>
#include <QtGui/QWindow>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <QtCore/QDir>
#include <QtWidgets/QLabel>

#include <cmath>
#include <cstdlib>

using namespace halvery;
using namespace halvery::test;

namespace {

// A listed session "s" titled "Fix the parser", shown in a window.
struct BarFixture
{
    // The order matters: the look is applied to the application before the shell is built, and the
    // list is yielded and drained before select(), so that "s" is already in the store when the
    // window picks it.
    explicit BarFixture(bool dark = false)
        : shellFixture(dark)
    {
        shellFixture.look->applyToApplication();
        shellFixture.build(true);
        sf.windows.add(&shell);
        sf.store->start();
        sf.goOnline();
        SessionInfo s = sampleInfo("s");
        s.title = QStringLiteral("Fix the parser");
        s.cwd = QStringLiteral("/work/halvery");
        sf.source.yield(ServerToApp { ServerToApp::Sessions { { s, ended() } } });
        sf.drain();
        sf.store->select(QStringLiteral("s"), shell);
    }
    // The second session, "e". It is static so that a test which sends the list again can put the
    // same entry beside its changed "s".
    static SessionInfo ended()
    {
        SessionInfo e = sampleInfo("e");
        e.status = SessionStatus::ended;
        return e;
    }

    ShellFixture shellFixture;
    StoreFixture sf;
    // Declared before shell, which takes its address: members are built in this order and
    // destroyed in reverse, so the memory outlives the shell that points to it.
    PaneModeMemory memory;
    ShellState shell { &memory, 300 };
};

// WCAG contrast ratio of two opaque colours.
double contrast(const QColor &a, const QColor &b)
{
    // Relative luminance from 0 (black) to 1 (white). Each channel, as a fraction from 0 to 1, is
    // made linear first, and then weighted with green counting most. A mid grey of 0.5 in each
    // channel gives about 0.21, not 0.5.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments does not matter and the result
    // runs from 1 to 21. White on black is 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The strongest contrast a pixel of `area` has with the backdrop at its corner.
double strongestContrast(const QImage &image, const QRect &area)
{
    // The corner pixel stands for the whole ground, so `area` must lie inside the image and its
    // top left pixel must be free of text.
    const QColor backdrop = image.pixelColor(area.topLeft());
    // 1 is the ratio of a colour with itself, so an area with nothing drawn in it returns 1.
    double best = 1;
    // QRect::bottom() and right() name the last row and column inside the rectangle, hence <=.
    // With top 8 and height 32, bottom() is 39. Taking the maximum finds the solid core of a
    // stroke, as the blended pixels at its edges have less contrast.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, contrast(image.pixelColor(x, y), backdrop));
    return best;
}

} // namespace

class TopBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Builds four bars per width. The state is set on the shell or the store before each bar is
    // constructed, so this checks what a new bar picks up, not how a live one changes. The state
    // is then put back, because one fixture serves both widths.
    void renders()
    {
        for (const bool dark : { false, true }) {
            BarFixture x(dark);
            for (const int width : { 700, 1200 }) {
                const QString w = QString::number(width);
                // At 700 this bar meets a fresh fixture, but at 1200 it follows the other three
                // layouts. Its checks therefore also fail if board-off or offline was not undone
                // in the first round.
                auto *plain = new SessionTopBar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
                // The render owns and releases each bar: check it first.
                QVERIFY(!plain->paneControls()->isHidden());
                QVERIFY(plain->lifecycle()->button()->isEnabled());
                QVERIFY(plain->findChild<QWidget *>(QStringLiteral("topBarBack")));
                QVERIFY(plain->findChild<QWidget *>(QStringLiteral("topBarForward")));
                renderView(plain, QStringLiteral("topbar-plain-") + w, QSize(width, 48));

                // Both the text and the session id are set before the bar exists, so its title
                // menu has to come up with the rename field already in place.
                x.shell.setRenameText(QStringLiteral("Fix the parser"));
                x.shell.setRenamingSessionID(QStringLiteral("s"));
                auto *renaming
                    = new SessionTopBar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
                QVERIFY(renaming->titleMenu()->renameField());
                QCOMPARE(renaming->titleMenu()->renameField()->maximumWidth(), SessionRenameField::kMaxWidth);
                renderView(renaming, QStringLiteral("topbar-renaming-") + w, QSize(width, 48));
                // The shell outlives the bar, so without this the board-off and read-only bars
                // would be built while "s" is still being renamed.
                x.shell.cancelRenaming(nullptr);

                x.shell.setIsBoardOff(true);
                auto *boardOff
                    = new SessionTopBar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
                QVERIFY(boardOff->paneControls()->isHidden());
                renderView(boardOff, QStringLiteral("topbar-boardoff-") + w, QSize(width, 48));
                // Needed for the next width, where the plain bar expects its pane controls to be
                // shown.
                x.shell.setIsBoardOff(false);

                // Going offline is what makes the bar read-only: the lifecycle button stays but is
                // disabled, and its tooltip gives the reason.
                x.sf.goOffline();
                auto *readOnly
                    = new SessionTopBar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
                QVERIFY(!readOnly->lifecycle()->button()->isEnabled());
                QVERIFY(readOnly->lifecycle()->button()->toolTip().startsWith(QStringLiteral("Offline")));
                renderView(readOnly, QStringLiteral("topbar-readonly-") + w, QSize(width, 48));
                x.sf.goOnline();
            }
        }
    }

    // A title and folder from the server show each character that would make
    // them read otherwise as a mark, drawn in either look: an override does
    // not turn "payment.exe" around, nor run into the folder beside it.
    void titleAndFolderShowHiddenCharactersAsMarks_data()
    {
        // title and folder are what the server sends, and the two shown columns are what the
        // labels must display. Only the last part of the folder path is displayed, so "/work/" is
        // absent from shownFolder.
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("shownFolder");
        QTest::addColumn<bool>("dark");
        // Four kinds of character in two looks make eight rows. The look is part of the tag, which
        // keeps the tags distinct and, through them, the names of the saved images.
        for (const bool dark : { false, true }) {
            const QByteArray look = dark ? " dark" : " light";
            // A mark is the code point written out as U+ and its hex digits between angle
            // brackets. It takes the exact place of the character, and the text around it keeps
            // its stored order: "exe.tnemyap" is not reversed.
            QTest::newRow(QByteArray("right-to-left override" + look).constData())
                << QStringLiteral("slow \u202Eexe.tnemyap") << QStringLiteral("slow \u27E8U+202E\u27E9exe.tnemyap")
                << QStringLiteral("/work/li\u202Eht") << QStringLiteral("li\u27E8U+202E\u27E9ht") << dark;
            QTest::newRow(QByteArray("isolates" + look).constData())
                << QStringLiteral("a \u2067b\u2069") << QStringLiteral("a \u27E8U+2067\u27E9b\u27E8U+2069\u27E9")
                << QStringLiteral("/work/\u2066x") << QStringLiteral("\u27E8U+2066\u27E9x") << dark;
            QTest::newRow(QByteArray("word joiner" + look).constData())
                << QStringLiteral("push ma\u2060in") << QStringLiteral("push ma\u27E8U+2060\u27E9in")
                << QStringLiteral("/work/hal\u2060very") << QStringLiteral("hal\u27E8U+2060\u27E9very") << dark;
            QTest::newRow(QByteArray("zero-width space" + look).constData())
                << QStringLiteral("Ba\u200Bsh") << QStringLiteral("Ba\u27E8U+200B\u27E9sh")
                << QStringLiteral("/work/\u200Bhalvery") << QStringLiteral("\u27E8U+200B\u27E9halvery") << dark;
        }
    }
    void titleAndFolderShowHiddenCharactersAsMarks()
    {
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        QFETCH(QString, folder);
        QFETCH(QString, shownFolder);
        QFETCH(bool, dark);
        BarFixture x(dark);
        SessionInfo s = sampleInfo("s");
        s.title = title;
        s.cwd = folder;
        // The list is sent again with the same id, so the session the fixture has already selected
        // takes the title and folder under test.
        x.sf.source.yield(ServerToApp { ServerToApp::Sessions { { s, BarFixture::ended() } } });
        x.sf.drain();
        QWidget backdrop;
        // Gives the grabbed image a filled ground behind the bar, against which the drawn text can
        // be told apart.
        backdrop.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&backdrop);
        layout->setContentsMargins(8, 8, 8, 8);
        auto *bar = new SessionTopBar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
        // The layout hands the bar to backdrop as its parent, so it is deleted with backdrop and
        // must not be deleted here.
        layout->addWidget(bar);
        backdrop.resize(1000, 48);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        // Lets pending layout and paint events run, so that the geometry read below is final.
        QCoreApplication::processEvents();
        const auto *titleLabel = bar->findChild<QLabel *>(QStringLiteral("session.title"));
        const auto *folderLabel = bar->findChild<QLabel *>(QStringLiteral("session.title.folder"));
        QVERIFY(titleLabel && folderLabel && folderLabel->isVisible());
        QCOMPARE(titleLabel->text(), shownTitle);
        QCOMPARE(folderLabel->text(), shownFolder);
        // The tooltip and the accessible name hold the full path, and the marks must appear in
        // them too, not only in the short visible text.
        QCOMPARE(folderLabel->toolTip(), QStringLiteral("/work/") + shownFolder);
        QCOMPARE(folderLabel->accessibleName(), QStringLiteral("Folder /work/") + shownFolder);

        // The label rectangles below are used directly as pixel positions in this image, which
        // holds at a device pixel ratio of 1.
        const QImage image = backdrop.grab().toImage();
        const QString dir
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
            + QStringLiteral("/session");
        QVERIFY(QDir().mkpath(dir));
        // Spaces in the tag become hyphens: "isolates dark" is saved as
        // topbar-marks-isolates-dark.png.
        QVERIFY(image.save(dir
            + QStringLiteral("/topbar-marks-%1.png")
                  .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));
        // Each label draws its whole marked text, the marks included.
        for (const QLabel *label : { titleLabel, folderLabel }) {
            // A label's own position is relative to its parent, so it is mapped to backdrop, the
            // widget that was grabbed.
            const QRect area(label->mapTo(&backdrop, QPoint()), label->size());
            const QColor backdropColour = image.pixelColor(area.topLeft());
            const double inked = inkBox(image, backdropColour, area).width();
            // The width the font needs for the whole text on one line. If this is 100, the drawn
            // part must be wider than 85 and at most 102. A label that is cut short or leaves out
            // its marks falls below that, while the slack allows for the blank space a font keeps
            // around its glyphs.
            const double needed = QFontMetricsF(label->font()).horizontalAdvance(label->text());
            QVERIFY2(inked > needed * 0.85 && inked <= needed + 2,
                qPrintable(QStringLiteral("%1: %2 drawn of %3").arg(label->text()).arg(inked).arg(needed)));
        }
        // Selected and copied, each label gives its exact text, not the marks.
        for (QLabel *label : { bar->findChild<QLabel *>(QStringLiteral("session.title")),
                 bar->findChild<QLabel *>(QStringLiteral("session.title.folder")) }) {
            // Without this, a copy that does nothing could leave the text of an earlier copy to be
            // compared.
            QGuiApplication::clipboard()->clear();
            QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(2, label->height() / 2));
            // The selection is counted in shown characters, marks included. The zero-width space
            // title is 5 characters long but is shown as 12, so selecting by the length of the
            // stored title would stop inside the mark.
            label->setSelection(0, int(label->text().size()));
            QTest::keyClick(label, Qt::Key_C, Qt::ControlModifier);
            // mid(6) drops the six characters of "/work/" and leaves the last part of the path
            // with its original hidden character.
            QCOMPARE(QGuiApplication::clipboard()->text(), label == titleLabel ? title : folder.mid(6));
        }
    }

    // The folder after the title ("· halvery ⌄") is secondary text that reads
    // in either look, also when the look changes under a bar already shown.
    void folderPartReads_data()
    {
        // startsDark is the look the bar is built in and endsDark the look it is measured in. The
        // two mixed rows are the ones that change it on screen.
        QTest::addColumn<bool>("startsDark");
        QTest::addColumn<bool>("endsDark");
        QTest::newRow("light") << false << false;
        QTest::newRow("dark") << true << true;
        QTest::newRow("light, then dark") << false << true;
        QTest::newRow("dark, then light") << true << false;
    }
    void folderPartReads()
    {
        QFETCH(bool, startsDark);
        QFETCH(bool, endsDark);
        BarFixture x(startsDark);
        QWidget backdrop;
        backdrop.setAutoFillBackground(true);
        auto *layout = new QVBoxLayout(&backdrop);
        layout->setContentsMargins(8, 8, 8, 8);
        auto *bar = new SessionTopBar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
        layout->addWidget(bar);
        backdrop.resize(700, 48);
        backdrop.show();
        QVERIFY(QTest::qWaitForWindowExposed(&backdrop));
        // The change comes after the bar is on screen, so colours taken once during construction
        // would still be the old ones in the image.
        x.shellFixture.scheme.setPrefersDark(endsDark);
        QCoreApplication::processEvents();
        // Makes sure the switch took place; otherwise a mixed row could pass by measuring the look
        // it started in.
        QCOMPARE(AppLook::current().isDark(), endsDark);

        const QImage image = backdrop.grab().toImage();
        const QString dir = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath()) + QStringLiteral("/session");
        QVERIFY(QDir().mkpath(dir));
        // Only the mixed rows contain a comma and spaces: "light, then dark" becomes
        // "light-then-dark" in the file name.
        const QString row
            = QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral(", then "), QStringLiteral("-then-"));
        QVERIFY(image.save(dir + QStringLiteral("/topbar-folder-") + row + QStringLiteral(".png")));

        const auto *folder = bar->findChild<QLabel *>(QStringLiteral("session.title.folder"));
        QVERIFY(folder && folder->isVisible());
        QCOMPARE(folder->text(), QStringLiteral("halvery"));
        const auto *titleLabel = bar->findChild<QLabel *>(QStringLiteral("session.title"));
        // Contrast is read from the drawn pixels and not from a palette, so it also catches a
        // label that kept the colour of the former look.
        const double title
            = strongestContrast(image, QRect(titleLabel->mapTo(&backdrop, QPoint()), titleLabel->size()));
        const double secondary = strongestContrast(image, QRect(folder->mapTo(&backdrop, QPoint()), folder->size()));
        // The menu's chevron beside it, in the same colour.
        const auto *chevron = bar->titleMenu()->findChild<QLabel *>(QStringLiteral("sessionTitleMenu.chevron"));
        QVERIFY(chevron);
        // The limits below are 3.5 for the folder, which must also stay under the title's own
        // value, and 2.5 for the chevron. Thin strokes are blended with the ground at their edges,
        // so they can measure less than the colour they are drawn in.
        const double mark = strongestContrast(image, QRect(chevron->mapTo(&backdrop, QPoint()), chevron->size()));
        // Readable, and still a step below the title.
        QVERIFY2(secondary >= 3.5 && secondary < title && mark >= 2.5,
            qPrintable(QStringLiteral("folder %1, title %2, chevron %3").arg(secondary).arg(title).arg(mark)));
    }

    // Wide, the title and the lifecycle button share the room beside the
    // centred pane switch; narrow, the button keeps only its own width and
    // the title takes the rest rather than shrinking to its first letter.
    void narrowTitleTakesTheButtonsShare_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("shared");
        QTest::newRow("wide") << 1200 << true;
        QTest::newRow("narrow") << 380 << false;
    }
    void narrowTitleTakesTheButtonsShare()
    {
        QFETCH(int, width);
        QFETCH(bool, shared);
        BarFixture x;
        SessionTopBar bar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
        bar.resize(width, 48);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // These are the widths the layout handed out. lifecycle() is the whole control and not the
        // button() inside it, so it can be wider than what it draws.
        const int title = bar.titleMenu()->width();
        const int button = bar.lifecycle()->width();
        if (shared) {
            // One pixel of difference is allowed because an odd number of pixels cannot be split
            // into two equal whole widths.
            QVERIFY2(std::abs(title - button) <= 1, qPrintable(QStringLiteral("%1 %2").arg(title).arg(button)));
        } else {
            QCOMPARE(button, bar.lifecycle()->sizeHint().width());
            // A lower bound: what the bar's width leaves once the pane switch, the button, a fixed
            // 52 pixels and five gaps are taken off. The title may get more, but not less.
            QVERIFY2(title >= width - bar.paneControls()->width() - button - 52 - 5 * SessionTopBar::kSpacing,
                qPrintable(QString::number(title)));
        }
    }

    // The pane switch stays in every bar a window can have: where the title,
    // its folder and agent do not fit beside it, the title gives way (its
    // shorter layouts, then a cut) and the switch keeps at least its least
    // width. With split view chosen in such a bar, a click on Chat ends it.
    void thePaneSwitchStaysAndTheTitleGivesWay_data()
    {
        // The widths are those of the bar itself, not of the window named in the tag. The agent
        // column also selects the long title, so the row without it keeps "Fix the parser".
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("agent");
        QTest::newRow("560 window with sidebar") << 356 << true;
        QTest::newRow("800 window with sidebar, short title") << 560 << false;
        QTest::newRow("1000 window with sidebar") << 760 << true;
        QTest::newRow("wide") << 1400 << true;
    }
    void thePaneSwitchStaysAndTheTitleGivesWay()
    {
        QFETCH(int, width);
        QFETCH(bool, agent);
        BarFixture x;
        // Copies the stored session so that the fields not changed here stay as they were. The
        // fixture guarantees that "s" exists, which the dereference relies on.
        SessionInfo s = *x.sf.store->session(QStringLiteral("s"));
        if (agent) {
            s.title = QStringLiteral("Add dark mode to the settings page and the onboarding");
            s.agent = QStringLiteral("code-reviewer");
        }
        s.cwd = QStringLiteral("/home/u/projects/halvery-desktop-client");
        x.sf.source.yield(ServerToApp { ServerToApp::Session { s } });
        x.sf.drain();
        SessionTopBar bar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
        bar.resize(width, 48);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QCoreApplication::processEvents();
        QWidget *panes = bar.paneControls();
        QVERIFY(panes->isVisible());
        QVERIFY2(panes->width() >= panes->minimumSizeHint().width(), qPrintable(QString::number(panes->width())));
        const QRect title = bar.titleMenu()->geometry();
        // QRect::right() is the last pixel inside, so the strict comparison still allows the two
        // to touch: a title covering 0 to 99 passes with the switch starting at 100.
        QVERIFY2(title.right() < panes->geometry().left(),
            qPrintable(QStringLiteral("title ends %1, panes start %2").arg(title.right()).arg(panes->x())));
        QVERIFY(panes->geometry().right() < bar.lifecycle()->geometry().left());
        QVERIFY(bar.lifecycle()->geometry().right() < width);
        QVERIFY(title.width() >= bar.titleMenu()->minimumSizeHint().width());
        // The switch narrows only once the title is down to its least width.
        if (panes->width() < panes->sizeHint().width())
            QCOMPARE(title.width(), bar.titleMenu()->minimumSizeHint().width());

        auto *paneSwitch = panes->findChild<PaneModeSwitch *>();
        QVERIFY(paneSwitch);
        // The board with split view on. The click on Chat must change both parts: a switch that
        // only changed the mode would leave chat with split view on and fail the comparison.
        x.shell.setPaneChoice(PaneChoice { PaneMode::board, true });
        QTest::mouseClick(paneSwitch->chatTab(), Qt::LeftButton);
        QCOMPARE(x.shell.paneChoice(), (PaneChoice { PaneMode::chat, false }));
    }

    // A plain click on the title's words, its folder, its agent or the
    // chevron opens the title menu; a drag over the words selects them and
    // opens nothing.
    void aClickOnTheTitleLineOpensTheMenu_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("drag");
        QTest::newRow("the title") << "session.title" << false;
        QTest::newRow("the folder") << "session.title.folder" << false;
        QTest::newRow("the agent") << "session.title.agent" << false;
        QTest::newRow("the chevron") << "sessionTitleMenu.chevron" << false;
        QTest::newRow("a drag over the title") << "session.title" << true;
    }
    void aClickOnTheTitleLineOpensTheMenu()
    {
        QFETCH(QString, part);
        QFETCH(bool, drag);
        BarFixture x;
        SessionInfo s = *x.sf.store->session(QStringLiteral("s"));
        // The fixture's session is given an agent here, as the row that clicks the agent needs
        // that label to exist.
        s.agent = QStringLiteral("reviewer");
        x.sf.source.yield(ServerToApp { ServerToApp::Session { s } });
        x.sf.drain();
        SessionTopBar bar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
        // Wide enough for the folder and the agent to be shown beside the title. In a narrow bar
        // they may give way, and the visibility check below would fail.
        bar.resize(1400, 48);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        auto *target = bar.titleMenu()->findChild<QWidget *>(part);
        QVERIFY(target && target->isVisible());
        QString opened;
        // The menu runs a loop of its own: it is read and closed from inside it.
        QTimer closer;
        closer.setInterval(10);
        // The timer repeats because the menu may open after any tick; until then there is no
        // active popup and a tick does nothing. The name is read before closing. `opened` is
        // declared before the timer, so it outlives the callback that writes to it.
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                opened = popup->objectName();
                popup->close();
            }
        });
        closer.start();
        // Through the window, as the platform sends them: to the widget under the pointer.
        QWindow *window = bar.windowHandle();
        const QPoint at = target->mapTo(&bar, target->rect().center());
        if (drag) {
            // The drag starts 2 pixels inside the left edge and moves 30 pixels to the right in
            // two steps with the button held, so the label sees real movement between press and
            // release.
            const QPoint from = target->mapTo(&bar, QPoint(2, target->height() / 2));
            QTest::mousePress(window, Qt::LeftButton, {}, from);
            QTest::mouseMove(window, from + QPoint(15, 0));
            QTest::mouseMove(window, from + QPoint(30, 0));
            QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(30, 0));
        } else {
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        }
        // The menu opens on the next turn and holds it until closed.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        // An empty `opened` means that no tick ever found a popup, which is what the drag row
        // demands.
        QCOMPARE(opened, drag ? QString() : QStringLiteral("sessionTitle.menu"));
    }

    // A bar at rest asks for no more layouts: sharing its width must not set
    // off another layout request of its own, turn after turn.
    void aBarAtRestLaysOutNoMore()
    {
        BarFixture x;
        SessionTopBar bar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
        bar.resize(900, 48);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // Showing the bar causes layout requests of its own. They are used up here, before
        // counting starts.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        struct Counter : QObject
        {
            int requests = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // Only requests that reach the bar itself are counted, as the filter is installed
                // on it and not on its children.
                if (event->type() == QEvent::LayoutRequest)
                    ++requests;
                // Passes the event on. Swallowing it would keep the bar from laying out, and so
                // would break the very cycle the test looks for.
                return false;
            }
        } counter;
        bar.installEventFilter(&counter);
        // If handling one request posted another, each turn would deliver the next one, so a loop
        // shows up as a count well above zero.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(counter.requests, 0);
    }

    // A screen reader meets the title line as one button that reads the
    // whole line and opens the menu by its default action.
    void theTitleLineIsOneButton()
    {
        BarFixture x;
        SessionInfo s = *x.sf.store->session(QStringLiteral("s"));
        s.agent = QStringLiteral("reviewer");
        x.sf.source.yield(ServerToApp { ServerToApp::Session { s } });
        x.sf.drain();
        SessionTopBar bar(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("s"));
        bar.resize(1400, 48);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        QAccessibleInterface *line = QAccessible::queryAccessibleInterface(bar.titleMenu()->titleRow());
        QVERIFY(line);
        QCOMPARE(line->role(), QAccessible::Button);
        // No children means that the title, folder and agent labels are not met as separate items;
        // their texts have to be in the name of the row instead.
        QCOMPARE(line->childCount(), 0);
        const QString name = line->text(QAccessible::Name);
        QVERIFY2(name.contains(QStringLiteral("Fix the parser"))
                && name.contains(QStringLiteral("Folder /work/halvery"))
                && name.contains(QStringLiteral("Agent reviewer")),
            qPrintable(name));
        QCOMPARE(line->text(QAccessible::Description), QStringLiteral("Opens the copy menu"));
        QAccessibleActionInterface *actions = line->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        QString opened;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&opened] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                opened = popup->objectName();
                popup->close();
            }
        });
        closer.start();
        // The action may open the menu now or on a later turn. The closer handles both, and
        // QTRY_COMPARE keeps the event loop running until a name has been recorded or its time is
        // up.
        actions->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(opened, QStringLiteral("sessionTitle.menu"));
    }

    // A bar can be built for a session that is not the selected one: "e" has ended, so its button
    // is hidden. An archived copy of "s" is then given straight to the control, without passing
    // through the store, to check that the same control changes to its unarchive wording.
    void lifecycleButton()
    {
        BarFixture x;
        SessionTopBar ended(*x.shellFixture.controller, *x.sf.store, x.shell, QStringLiteral("e"));
        QVERIFY(ended.lifecycle()->button()->isHidden());
        SessionInfo archived = *x.sf.store->session(QStringLiteral("s"));
        archived.archivedAt = 5;
        ended.lifecycle()->setSession(archived);
        QCOMPARE(ended.lifecycle()->button()->accessibleName(), QStringLiteral("Unarchive session"));
        QCOMPARE(ended.lifecycle()->button()->toolTip(), QStringLiteral("Unarchive Session"));
    }

    void renameFocusRules()
    {
        BarFixture x;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        // A second widget that can take the focus, which the field needs in order to lose it
        // inside the same window.
        auto *other = new QLineEdit(&window);
        layout->addWidget(other);
        x.shell.setRenameText(QStringLiteral("Fix the parser"));
        x.shell.setRenamingSessionID(QStringLiteral("s"));
        auto *field = new SessionRenameField(*x.sf.store, x.shell, *x.sf.store->session(QStringLiteral("s")), &window);
        layout->addWidget(field);
        window.show();
        window.activateWindow();
        // A widget has keyboard focus only while its window is active, so the focus checks must
        // wait for that.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QVERIFY(field->hasFocus());

        // Two losses before settling are undone on the next turn.
        for (int i = 1; i <= 2; ++i) {
            other->setFocus();
            QCoreApplication::processEvents();
            QVERIFY(field->hasFocus());
            // The count goes up once for each loss that was undone, which proves that the focus
            // really left and came back.
            QCOMPARE(field->refocuses(), i);
        }
        // The text is still unselected at this point; selecting it is part of settling.
        QVERIFY(!field->hasSelectedText());
        // Moves the fixture's virtual clock by exactly the settle delay, so the test does not wait
        // in real time.
        x.sf.clock.advance(SessionRenameField::kSettleDelayMs);
        QVERIFY(field->hasSettled());
        QCOMPARE(field->selectedText(), QStringLiteral("Fix the parser"));
        // After settling a loss ends renaming without saving.
        other->setFocus();
        // Checked without running the event loop in between: after settling, the loss of focus
        // must end renaming at once, not on the next turn.
        QCOMPARE(x.shell.renamingSessionID(), std::nullopt);
        QVERIFY(x.sf.source.sentOf<AppToServer::SessionRename>().isEmpty());
    }

    void renameKeys()
    {
        BarFixture x;
        x.shell.setRenameText(QStringLiteral("Fix the parser"));
        x.shell.setRenamingSessionID(QStringLiteral("s"));
        SessionRenameField field(*x.sf.store, x.shell, *x.sf.store->session(QStringLiteral("s")));
        field.show();
        // The clock has not been advanced, so the field has not settled and its text is not
        // selected. The typed characters are added at the end instead of replacing the title.
        QTest::keyClicks(&field, QStringLiteral(" now"));
        // The shell follows the field as it is typed in, before Return is pressed.
        QCOMPARE(x.shell.renameText(), QStringLiteral("Fix the parser now"));
        QTest::keyClick(&field, Qt::Key_Return);
        QCOMPARE(x.shell.renamingSessionID(), std::nullopt);
        const QList<AppToServer::SessionRename> sent = x.sf.source.sentOf<AppToServer::SessionRename>();
        // Exactly one message: closing the field after Return must not send the rename a second
        // time.
        QCOMPARE(sent.size(), 1);

        // Escape drops the text; the session ending closes the field too.
        x.shell.setRenameText(QStringLiteral("x"));
        x.shell.setRenamingSessionID(QStringLiteral("s"));
        // This field is never shown; the key event is sent to it directly, so it needs no focus.
        SessionRenameField second(*x.sf.store, x.shell, *x.sf.store->session(QStringLiteral("s")));
        QTest::keyClick(&second, Qt::Key_Escape);
        QCOMPARE(x.shell.renamingSessionID(), std::nullopt);
        x.shell.setRenamingSessionID(QStringLiteral("s"));
        SessionRenameField third(*x.sf.store, x.shell, *x.sf.store->session(QStringLiteral("s")));
        SessionInfo working = *x.sf.store->session(QStringLiteral("s"));
        working.status = SessionStatus::working;
        x.sf.source.yield(ServerToApp { ServerToApp::Session { working } });
        x.sf.drain();
        // A status change alone must not end renaming. This rules out a field that closes on any
        // update of its session, which the check after the ended status could not tell apart.
        QCOMPARE(x.shell.renamingSessionID(), std::optional<QString>("s"));
        working.status = SessionStatus::ended;
        x.sf.source.yield(ServerToApp { ServerToApp::Session { working } });
        x.sf.drain();
        QCOMPARE(x.shell.renamingSessionID(), std::nullopt);
    }
};

HALVERY_TEST(TopBarTest);

#include "tst_topbar.moc"

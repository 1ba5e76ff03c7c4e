// The settings sheet and its menu under QTest offscreen: arrow keys between
// the field and the rows, typing, Escape and Return, closing and reopening,
// the remembered size, results landing on tinted rows.

#include "SettingsTestFixture.h"
#include "store/prefs/SettingsFile.h"

#include "net/DeviceToken.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/hub/ServerLights.h"
#include "store/pairing/PairingModel.h"
#include "store/settings/Acknowledgements.h"
#include "store/shell/ShellState.h"
#include "support/TestMain.h"
#include "ui/kit/LaunchOptionRow.h"
#include "ui/settings/SettingsMenu.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/SettingsSheet.h"
#include "ui/sidebar/SidebarSearchField.h"

#include <QtCore/QPointer>
#include <QtGui/QAccessible>
#include <QtGui/QFontMetricsF>
#include <QtGui/QHelpEvent>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolTip>
#include <QtWidgets/QVBoxLayout>

using namespace halvery;
using namespace halvery::test;

namespace {

// The sheet in a window-like dialog, as the shell presents it.
struct Presented
{
    Presented(SettingsTestFixture &f, ShellState &shell, SettingsFile *sizes = nullptr)
    {
        dialog = new QDialog;
        auto *layout = new QVBoxLayout(dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        sheet = new SettingsSheet(f.hub(), f.shell.clock, shell, sizes, dialog);
        layout->addWidget(sheet);
        QObject::connect(dialog, &QDialog::finished, dialog, [&shell] { shell.setShowsSettings(false); });
    }
    ~Presented() { delete dialog; }
    void show()
    {
        dialog->show();
        dialog->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
    }
    QLineEdit *edit() const { return sheet->menu()->searchField()->lineEdit(); }

    QDialog *dialog;
    SettingsSheet *sheet;
};

QString firstServerPage(SettingsTestFixture &f)
{
    return QStringLiteral("server:") + f.hub().connections().first()->entry().id;
}

} // namespace

class SettingsSheetTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A muted folder with a long name keeps Notifications within its window:
    // the window keeps its width, the folder's label is cut in its middle
    // with the whole path in its tooltip and in the toggle's spoken name.
    void longMutedFolderKeepsNotificationsWithinTheWindow()
    {
        const QString path = QStringLiteral("/srv/") + QString(300, u'a') + QStringLiteral("/deep-folder");
        for (bool dark : { false, true }) {
            SettingsTestFixture f(dark);
            PushRules rules = f.hub().notificationRules();
            rules.mutedFolders = { path };
            f.hub().setNotificationRules(rules);
            ShellState shell;
            shell.setSettingsPage(SettingsPage::section(SettingsSection::notifications));
            Presented p(f, shell);
            const QSize size(720, 520);
            render(p.dialog, QStringLiteral("notifications-long-folder"), dark, size);
            QCOMPARE(p.dialog->size(), size);
            QVERIFY2(p.dialog->minimumSizeHint().width() <= size.width(),
                qPrintable(QString::number(p.dialog->minimumSizeHint().width())));
            SettingsPageView *view = p.sheet->pageView();
            QVERIFY(view);
            QCOMPARE(view->page(), SettingsPage::section(SettingsSection::notifications));
            QVERIFY2(view->scrollArea()->widget()->width() <= view->scrollArea()->viewport()->width(),
                qPrintable(QStringLiteral("%1 > %2")
                               .arg(view->scrollArea()->widget()->width())
                               .arg(view->scrollArea()->viewport()->width())));
            QCheckBox *toggle = nullptr;
            for (QCheckBox *box : view->findChildren<QCheckBox *>(QStringLiteral("muted-folder.toggle"))) {
                if (box->property("folderPath") == path)
                    toggle = box;
            }
            QVERIFY(toggle);
            QVERIFY(toggle->isChecked());
            QCOMPARE(toggle->accessibleName(), path);
            auto *label = toggle->parentWidget()->findChild<QLabel *>(QStringLiteral("muted-folder.label"));
            QVERIFY(label);
            const QRect shown(label->mapTo(view, QPoint(0, 0)), label->size());
            QVERIFY2(
                shown.right() < view->scrollArea()->viewport()->width(), qPrintable(QString::number(shown.right())));
            QVERIFY(QFontMetricsF(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width());
            QVERIFY(label->text().startsWith(QStringLiteral("/srv/aaa")));
            QVERIFY(label->text().contains(QChar(0x2026)));
            QVERIFY(label->text().endsWith(QStringLiteral("/deep-folder")));
            QCOMPARE(label->toolTip(), path);
            // A short folder shows whole, without a tooltip.
            for (QLabel *other : view->findChildren<QLabel *>(QStringLiteral("muted-folder.label"))) {
                if (other != label) {
                    QVERIFY(!other->text().contains(QChar(0x2026)));
                    QVERIFY(other->toolTip().isEmpty());
                }
            }
        }
    }

    void arrowsMoveBetweenFieldAndRows()
    {
        SettingsTestFixture f;
        ShellState shell;
        shell.setSettingsPage(SettingsPage::section(SettingsSection::chat));
        shell.setSettingsFocusesSearch(true);
        Presented p(f, shell);
        p.show();
        QTRY_VERIFY(p.edit()->hasFocus());
        QVERIFY(!shell.settingsFocusesSearch());

        // Down from the field opens the first row (the server's page).
        QTest::keyClick(p.edit(), Qt::Key_Down);
        QCOMPARE(p.sheet->menu()->focusedRowID(), std::optional(firstServerPage(f)));
        QCOMPARE(shell.settingsPage()->id(), firstServerPage(f));
        QVERIFY(p.sheet->menu()->list()->hasFocus());
        QCOMPARE(p.sheet->pageView()->page().id(), firstServerPage(f));
        QTest::keyClick(p.sheet->menu()->list(), Qt::Key_Down);
        QCOMPARE(shell.settingsPage(), std::optional(SettingsPage::addServer()));

        // Up twice: the first row, then the field; the page stays.
        QTest::keyClick(p.sheet->menu()->list(), Qt::Key_Up);
        QTest::keyClick(p.sheet->menu()->list(), Qt::Key_Up);
        QVERIFY(p.edit()->hasFocus());
        QVERIFY(!p.sheet->menu()->focusedRowID());
        QCOMPARE(shell.settingsPage()->id(), firstServerPage(f));

        // Down at the last row stays there (no wrap).
        const QStringList ids = p.sheet->menu()->rowIDs();
        for (int i = 0; i <= ids.size() + 1; ++i)
            p.sheet->menu()->press(1);
        QCOMPARE(p.sheet->menu()->focusedRowID(), std::optional(ids.last()));
        QCOMPARE(shell.settingsPage(), std::optional(SettingsPage::section(SettingsSection::acknowledgements)));

        // Ctrl+F goes back to the field and keeps the query.
        shell.setSettingsQuery(QStringLiteral("font"));
        p.sheet->menu()->press(1);
        QVERIFY(p.sheet->menu()->list()->hasFocus());
        QTest::keyClick(p.sheet->menu()->list(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(p.edit()->hasFocus());
        QCOMPARE(shell.settingsQuery(), QStringLiteral("font"));
    }

    // The first click on a row opens its page: a press and a release on the row
    // while the search field has the focus (the press moves the focus to the list).
    void firstClickOnARowOpensIt_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("menu") << QString();
        QTest::newRow("results") << QStringLiteral("font");
    }
    void firstClickOnARowOpensIt()
    {
        QFETCH(QString, query);
        SettingsTestFixture f;
        ShellState shell;
        shell.setSettingsPage(SettingsPage::section(SettingsSection::chat));
        shell.setSettingsQuery(query);
        shell.setSettingsFocusesSearch(true);
        Presented p(f, shell);
        p.show();
        QTRY_VERIFY(p.edit()->hasFocus());
        SettingsMenu *menu = p.sheet->menu();
        const QStringList ids = menu->rowIDs();
        QVERIFY(ids.size() >= 2);
        const QString id = ids.at(1);
        const QRect row = menu->rowRect(id);
        QVERIFY(!row.isEmpty());
        menu->scrollArea()->ensureVisible(row.center().x(), row.center().y());
        // Through the window, as the pointer's events come: the press lands on the row
        // under it, the release on the widget that took the press.
        QWindow *window = p.dialog->windowHandle();
        QVERIFY(window);
        const QPoint at = menu->list()->mapTo(p.dialog, row.center());
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QVERIFY(menu->list()->hasFocus());
        // What the event loop does before the release comes.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        if (query.isEmpty()) {
            QCOMPARE(shell.settingsPage()->id(), id);
        } else {
            QCOMPARE(shell.settingsResultID(), std::optional(id));
        }
        QCOMPARE(p.sheet->pageView()->page().id(), shell.settingsPage()->id());
    }

    void typingDropsTheHighlightAndResultsLandOnTintedRows()
    {
        SettingsTestFixture f;
        ShellState shell;
        Presented p(f, shell);
        p.show();
        p.sheet->menu()->press(1);
        QVERIFY(p.sheet->menu()->focusedRowID());
        QTest::keyClicks(p.edit(), QStringLiteral("rename"));
        QCOMPARE(shell.settingsQuery(), QStringLiteral("rename"));
        QVERIFY(!p.sheet->menu()->focusedRowID());
        // The first result's page opens with its row tinted and at the top.
        QCOMPARE(p.sheet->pageView()->page().id(), firstServerPage(f));
        QCOMPARE(p.sheet->pageView()->highlightedRow(), std::optional(QStringLiteral("name")));
        QWidget *row = p.sheet->pageView()->highlightedWidget();
        QVERIFY(row);
        QWidget *tint = p.sheet->pageView()->findChild<QWidget *>(QStringLiteral("settings.rowTint"));
        QTRY_VERIFY(tint && tint->isVisible());
        QVERIFY(tint->geometry().intersects(QRect(row->mapTo(tint->parentWidget(), QPoint(0, 0)), row->size())));

        // Another result on another page builds a new page view.
        QTest::keyClick(p.edit(), Qt::Key_Down);
        QTest::keyClick(p.sheet->menu()->list(), Qt::Key_Down);
        QVERIFY(shell.settingsResultID());

        // Nothing matches: no page, "No matching settings", the field is the only stop.
        p.edit()->setFocus();
        QTest::keyClicks(p.edit(), QStringLiteral("zzzz"));
        QVERIFY(p.sheet->menu()->showsNoMatch());
        QVERIFY(!p.sheet->pageView());
        p.sheet->menu()->press(1);
        QVERIFY(!p.sheet->menu()->focusedRowID());
    }

    // A page left untouched comes back for a later search as it stood, with the
    // new query's row tinted and in view; a page the user clicked into is built
    // anew when it is shown again.
    void aPageShownAgainLandsOnTheNewResult()
    {
        SettingsTestFixture f;
        ShellState shell;
        Presented p(f, shell);
        p.show();
        p.edit()->setFocus();
        auto search = [&p](const QString &query) {
            p.edit()->clear();
            QTest::keyClicks(p.edit(), query);
            return p.sheet->pageView();
        };
        const SettingsPage chatPage = SettingsPage::section(SettingsSection::chat);
        QPointer<SettingsPageView> chat = search(QStringLiteral("nerd mode"));
        QVERIFY(chat);
        QCOMPARE(chat->page(), chatPage);
        QCOMPARE(search(QStringLiteral("text font"))->page(), SettingsPage::section(SettingsSection::appearance));
        QVERIFY(chat && !chat->isVisible());

        QCOMPARE(search(QStringLiteral("split tool runs")), chat.data());
        QVERIFY(chat->isVisible());
        QCOMPARE(chat->highlightedRow(), std::optional(QStringLiteral("split-tool-runs")));
        QWidget *row = chat->highlightedWidget();
        QVERIFY(row);
        QWidget *viewport = chat->scrollArea()->viewport();
        QTRY_VERIFY(viewport->rect().contains(QRect(row->mapTo(viewport, QPoint(0, 0)), row->size())));
        QWidget *tint = chat->findChild<QWidget *>(QStringLiteral("settings.rowTint"));
        QTRY_VERIFY(tint && tint->isVisible());
        QVERIFY(tint->geometry().intersects(QRect(row->mapTo(tint->parentWidget(), QPoint(0, 0)), row->size())));

        // A press inside the page: its view goes when the page does.
        QTest::mouseClick(chat->content(), Qt::LeftButton, {}, QPoint(2, 2));
        search(QStringLiteral("text font"));
        QVERIFY(!chat);
        SettingsPageView *again = search(QStringLiteral("nerd mode"));
        QVERIFY(again);
        QCOMPARE(again->page(), chatPage);
        QCOMPARE(again->highlightedRow(), std::optional(QStringLiteral("nerd-mode")));
    }

    // While the sheet shows, the loop's idle turns build every page's view
    // ahead, and a search lands on one of those: it shows what a view built
    // for that search shows (same row tinted, same scroll, same pixels).
    void pagesBuiltAheadShowAsBuiltOnDemand_data()
    {
        QTest::addColumn<QString>("query");
        QTest::newRow("server page") << QStringLiteral("rename");
        QTest::newRow("appearance") << QStringLiteral("text font");
        QTest::newRow("sessions") << QStringLiteral("budget");
    }
    void pagesBuiltAheadShowAsBuiltOnDemand()
    {
        QFETCH(QString, query);
        SettingsTestFixture f;
        ShellState aheadShell;
        aheadShell.setSettingsPage(SettingsPage::section(SettingsSection::keyboard));
        Presented ahead(f, aheadShell);
        ahead.dialog->resize(760, 560);
        ahead.show();
        QVERIFY(ahead.sheet->isBuildingAhead());
        QTRY_VERIFY(!ahead.sheet->isBuildingAhead());
        const QStringList pages = ahead.sheet->menu()->rowIDs();
        QCOMPARE(ahead.sheet->findChildren<SettingsPageView *>().size(), pages.size());
        const QList<SettingsPageView *> built = ahead.sheet->findChildren<SettingsPageView *>();
        ahead.edit()->setFocus();
        QTest::keyClicks(ahead.edit(), query);
        SettingsPageView *landed = ahead.sheet->pageView();
        QVERIFY(landed && built.contains(landed));

        // Typed before the loop turns once: the page is built for the search.
        ShellState demandShell;
        demandShell.setSettingsPage(SettingsPage::section(SettingsSection::keyboard));
        Presented demand(f, demandShell);
        demand.dialog->resize(760, 560);
        demand.dialog->show();
        demandShell.setSettingsQuery(query);
        SettingsPageView *fresh = demand.sheet->pageView();
        QCOMPARE(demand.sheet->findChildren<SettingsPageView *>().size(), 2);
        QTRY_VERIFY(!demand.sheet->isBuildingAhead());
        QVERIFY(fresh && fresh == demand.sheet->pageView());
        QCOMPARE(landed->page(), fresh->page());
        QCOMPARE(landed->highlightedRow(), fresh->highlightedRow());
        QVERIFY(landed->highlightedRow());
        QCOMPARE(landed->size(), fresh->size());
        QCOMPARE(landed->scrollArea()->verticalScrollBar()->value(), fresh->scrollArea()->verticalScrollBar()->value());
        const QImage aheadImage = landed->grab().toImage();
        const QImage freshImage = fresh->grab().toImage();
        QCOMPARE(aheadImage, freshImage);
    }

    // The page the sheet opens on is built with the sheet, before it shows:
    // it shows as the same page built later does, and the proxy rows, given
    // more height than they ask for, keep each label centred on its field.
    void theOpeningPageShowsAsOneBuiltLater_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void theOpeningPageShowsAsOneBuiltLater()
    {
        QFETCH(bool, dark);
        SettingsTestFixture f(dark);
        AppLook::current().applyToApplication();
        const SettingsPage server = SettingsPage::server(f.hub().connections().first()->entry().id);
        ShellState openedShell;
        openedShell.setSettingsPage(server);
        Presented opened(f, openedShell);
        opened.dialog->resize(760, 560);
        opened.show();
        SettingsPageView *first = opened.sheet->pageView();
        QVERIFY(first && first->page() == server);
        const QList<LaunchOptionRow *> rows = first->findChildren<LaunchOptionRow *>();
        QVERIFY(rows.size() >= 3);
        for (LaunchOptionRow *row : rows) {
            const auto *field = row->findChild<QLineEdit *>();
            if (!field)
                continue;
            const QRect label(row->label()->mapTo(first, QPoint(0, 0)), row->label()->size());
            const QRect control(field->mapTo(first, QPoint(0, 0)), field->size());
            QVERIFY2(std::abs(label.center().y() - control.center().y()) <= 1,
                qPrintable(row->objectName()
                    + QStringLiteral(": label at %1, field at %2").arg(label.center().y()).arg(control.center().y())));
        }

        ShellState laterShell;
        laterShell.setSettingsPage(SettingsPage::section(SettingsSection::keyboard));
        Presented later(f, laterShell);
        later.dialog->resize(760, 560);
        later.show();
        laterShell.setSettingsPage(server);
        SettingsPageView *rebuilt = later.sheet->pageView();
        QVERIFY(rebuilt && rebuilt->page() == server && rebuilt != first);
        QTRY_VERIFY(!opened.sheet->isBuildingAhead() && !later.sheet->isBuildingAhead());
        QCOMPARE(first->size(), rebuilt->size());
        const QImage firstImage = first->grab().toImage();
        QCOMPARE(firstImage, rebuilt->grab().toImage());
        const QString dir
            = qEnvironmentVariable("HALVERY_TEST_OUTPUT", QDir::tempPath() + QStringLiteral("/halvery-test-output"))
            + QStringLiteral("/settings");
        QDir().mkpath(dir);
        QVERIFY(firstImage.save(dir
            + (dark ? QStringLiteral("/sheet-opened-server-dark.png")
                    : QStringLiteral("/sheet-opened-server-light.png"))));
    }

    // A sheet closed before its pages are all built builds no more of them.
    void aClosedSheetBuildsNoMorePages()
    {
        SettingsTestFixture f;
        ShellState shell;
        Presented p(f, shell);
        p.show();
        QVERIFY(p.sheet->isBuildingAhead());
        p.dialog->reject();
        QVERIFY(!p.sheet->isBuildingAhead());
        const qsizetype built = p.sheet->findChildren<SettingsPageView *>().size();
        QVERIFY(built < p.sheet->menu()->rowIDs().size());
        for (int turn = 0; turn < 40; ++turn)
            QCoreApplication::processEvents();
        QCOMPARE(p.sheet->findChildren<SettingsPageView *>().size(), built);
    }

    // Closing clears the search; the page that leaves the sheet on is not
    // built while it closes (a press dropped the opening page's view), only
    // when the sheet shows again.
    void closingBuildsNoPageUntilShownAgain()
    {
        SettingsTestFixture f;
        ShellState shell;
        Presented p(f, shell);
        p.show();
        QCOMPARE(p.sheet->pageView()->page().id(), firstServerPage(f));
        QTest::mouseClick(p.sheet->pageView()->content(), Qt::LeftButton, {}, QPoint(2, 2));
        p.edit()->setFocus();
        QTest::keyClicks(p.edit(), QStringLiteral("text font"));
        QCOMPARE(p.sheet->pageView()->page(), SettingsPage::section(SettingsSection::appearance));
        const QList<SettingsPageView *> before = p.sheet->findChildren<SettingsPageView *>();

        p.dialog->reject();
        QCOMPARE(shell.settingsQuery(), QString());
        for (SettingsPageView *view : p.sheet->findChildren<SettingsPageView *>())
            QVERIFY2(before.contains(view), "a page view was built while the sheet closed");

        p.show();
        QVERIFY(p.sheet->pageView());
        QCOMPARE(p.sheet->pageView()->page().id(), firstServerPage(f));
        QVERIFY(p.sheet->pageView()->isVisible());
    }

    void escapeClearsThenCloses()
    {
        SettingsTestFixture f;
        ShellState shell;
        shell.setShowsSettings(true);
        shell.setSettingsPage(SettingsPage::section(SettingsSection::appearance));
        Presented p(f, shell);
        p.show();
        p.edit()->setFocus();
        QTest::keyClicks(p.edit(), QStringLiteral("font"));
        shell.setSettingsResultID(QStringLiteral("appearance/font-size"));
        QTest::keyClick(p.edit(), Qt::Key_Escape);
        QCOMPARE(shell.settingsQuery(), QString());
        QVERIFY(!shell.settingsResultID());
        QVERIFY(p.dialog->isVisible());
        QTest::keyClick(p.edit(), Qt::Key_Escape);
        QVERIFY(!p.dialog->isVisible());
        QVERIFY(!shell.showsSettings());
        QCOMPARE(shell.settingsPage(), std::optional(SettingsPage::section(SettingsSection::appearance)));
    }

    void returnPressesDoneOnlyWithoutAQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("closes");
        QTest::newRow("no query") << QString() << true;
        QTest::newRow("blanks only") << QStringLiteral("   ") << true;
        QTest::newRow("a search") << QStringLiteral("chat") << false;
    }
    void returnPressesDoneOnlyWithoutAQuery()
    {
        QFETCH(QString, query);
        QFETCH(bool, closes);
        SettingsTestFixture f;
        ShellState shell;
        shell.setShowsSettings(true);
        Presented p(f, shell);
        p.show();
        p.edit()->setFocus();
        QTest::keyClicks(p.edit(), query);
        QTest::keyClick(p.edit(), Qt::Key_Return);
        QCOMPARE(!p.dialog->isVisible(), closes);
        if (!closes) {
            // The search stays, and Done still closes.
            QCOMPARE(shell.settingsQuery(), query);
            QTest::mouseClick(p.sheet->doneButton(), Qt::LeftButton);
            QVERIFY(!p.dialog->isVisible());
        }
        // Closed however: no search and no highlighted result remain.
        QCOMPARE(shell.settingsQuery(), QString());
        QVERIFY(!shell.settingsResultID());
    }

    // Return in a field of the page is the field's: Add Server's address
    // gets its error and the sheet stays; the name field closes nothing either.
    void returnInAPageFieldStaysOnThePage_data()
    {
        QTest::addColumn<QString>("field");
        QTest::newRow("address") << QStringLiteral("addServer.url");
        QTest::newRow("name") << QStringLiteral("addServer.name");
    }
    void returnInAPageFieldStaysOnThePage()
    {
        QFETCH(QString, field);
        SettingsTestFixture f;
        ShellState shell;
        shell.setShowsSettings(true);
        shell.setSettingsPage(SettingsPage::addServer());
        Presented p(f, shell);
        p.show();
        auto *address = p.sheet->pageView()->findChild<QLineEdit *>(QStringLiteral("addServer.url"));
        auto *edit = p.sheet->pageView()->findChild<QLineEdit *>(field);
        QVERIFY(address && edit);
        QTest::keyClicks(address, QStringLiteral("http://"));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(p.dialog->isVisible());
        QVERIFY(shell.showsSettings());
        QCOMPARE(p.sheet->pageView()->page(), SettingsPage::addServer());
        auto *status = p.sheet->pageView()->findChild<QLabel *>(QStringLiteral("addServer.status"));
        QVERIFY(status && status->isVisible());
        QVERIFY(status->text().startsWith(QStringLiteral("Enter a server address")));
        // Done still closes.
        QTest::mouseClick(p.sheet->doneButton(), Qt::LeftButton);
        QVERIFY(!p.dialog->isVisible());
    }

    // A licence's text takes the keyboard to be read and selected, yet it is
    // no field: Return there presses Done as elsewhere on the page.
    void returnInALicencePressesDone()
    {
        SettingsTestFixture f;
        ShellState shell;
        shell.setShowsSettings(true);
        shell.setSettingsPage(SettingsPage::section(SettingsSection::acknowledgements));
        Presented p(f, shell);
        p.show();
        p.sheet->pageView()->findChild<QPushButton *>(QStringLiteral("licenses"))->click();
        const QList<Acknowledgement> entries = Acknowledgements::load();
        QVERIFY(!entries.isEmpty());
        auto *row = p.sheet->pageView()->findChild<QAbstractButton *>(
            QStringLiteral("acknowledgement.") + entries.first().id());
        QVERIFY(row);
        row->click();
        auto *text = p.sheet->pageView()->findChild<QPlainTextEdit *>(QStringLiteral("acknowledgements.licenseText"));
        QVERIFY(text);
        QTRY_VERIFY(text->isVisible());
        text->setFocus();
        QVERIFY(text->hasFocus());
        QTest::keyClick(text, Qt::Key_Return);
        QVERIFY(!p.dialog->isVisible());
    }

    // An address with a port is added at once, by Return in its field or by
    // Add: the page then shows the new server's page in place of the form,
    // so a second press adds no second server.
    void addingAServerShowsItsPage_data()
    {
        QTest::addColumn<bool>("byReturn");
        QTest::newRow("return") << true;
        QTest::newRow("add button") << false;
    }
    void addingAServerShowsItsPage()
    {
        QFETCH(bool, byReturn);
        SettingsTestFixture f;
        ShellState shell;
        shell.setShowsSettings(true);
        shell.setSettingsPage(SettingsPage::addServer());
        Presented p(f, shell);
        p.show();
        const qsizetype before = f.hub().connections().size();
        auto *address = p.sheet->pageView()->findChild<QLineEdit *>(QStringLiteral("addServer.url"));
        auto *add = p.sheet->pageView()->findChild<QPushButton *>(QStringLiteral("addServer.add"));
        QVERIFY(address && add);
        address->setFocus();
        QTest::keyClicks(address, QStringLiteral("http://127.0.0.1:9"));
        if (byReturn)
            QTest::keyClick(address, Qt::Key_Return);
        else
            QTest::mouseClick(add, Qt::LeftButton);
        QTRY_COMPARE(f.hub().connections().size(), before + 1);
        const QString id = f.hub().connections().last()->entry().id;
        QTRY_VERIFY(p.sheet->pageView()->findChild<QWidget *>(QStringLiteral("serverPage")));
        QVERIFY(p.sheet->pageView()->content()->objectName() == QStringLiteral("serverPage"));
        QTRY_VERIFY(!p.sheet->pageView()->findChild<QLineEdit *>(QStringLiteral("addServer.url")));
        auto *url = p.sheet->pageView()->findChild<QLineEdit *>(QStringLiteral("serverPage.url"));
        QVERIFY(url);
        QTRY_VERIFY(url->isVisible());
        QCOMPARE(url->text(), f.hub().connections().last()->entry().url.toString());
        QVERIFY(p.dialog->isVisible());
        QCOMPARE(f.hub().connections().last()->entry().id, id);
        if (byReturn) {
            // The keyboard stays on the page, and a second Return adds nothing.
            QWidget *focused = QApplication::focusWidget();
            QVERIFY(focused && p.sheet->pageView()->isAncestorOf(focused));
        }
        QCOMPARE(f.hub().connections().size(), before + 1);

        // The menu keeps Add Server chosen over that page; a click on it
        // starts a new, empty form, and what is typed there leaves the added
        // server alone (before, the click did nothing and the typing went
        // to the added server's page).
        const QString name = f.hub().connections().last()->displayName();
        const QRect row = p.sheet->menu()->rowRect(SettingsPage::addServer().id());
        QVERIFY(!row.isEmpty());
        QTest::mouseClick(p.sheet->menu()->list(), Qt::LeftButton, {}, row.center());
        auto *fresh = p.sheet->pageView()->findChild<QLineEdit *>(QStringLiteral("addServer.url"));
        QVERIFY(fresh);
        QVERIFY(fresh->text().isEmpty());
        QVERIFY(!p.sheet->pageView()->findChild<QWidget *>(QStringLiteral("serverPage")));
        auto *newName = p.sheet->pageView()->findChild<QLineEdit *>(QStringLiteral("addServer.name"));
        QVERIFY(newName && newName->text().isEmpty());
        newName->setFocus();
        QTest::keyClicks(newName, QStringLiteral("Another"));
        QCOMPARE(f.hub().connections().last()->displayName(), name);
        QCOMPARE(f.hub().connections().size(), before + 1);
    }

    // A server row's light follows the pairing while the sheet shows: a
    // token granted turns it from "Not paired", a refused one turns it back.
    void aServerRowsLightFollowsThePairing()
    {
        SettingsTestFixture f;
        ServerConnection *c = f.hub().connections().first();
        const QUrl url = c->entry().url;
        c->setPairing(std::make_unique<PairingModel>([url] { return url; }, KeychainTokenStore(f.shell.secrets),
            PairingModel::defaultMakeAPI(f.shell.secrets, f.shell.clock)));
        PairingModel *pairing = c->pairing();
        QCoreApplication::processEvents();
        QVERIFY(!pairing->isPaired());
        ShellState shell;
        Presented p(f, shell);
        p.show();
        const auto light = [&] {
            const QRect row = p.sheet->menu()->rowRect(firstServerPage(f));
            QHelpEvent help(QEvent::ToolTip, row.center(), p.sheet->menu()->list()->mapToGlobal(row.center()));
            QCoreApplication::sendEvent(p.sheet->menu()->list(), &help);
            return QToolTip::text();
        };
        QCOMPARE(light(), QStringLiteral("Not paired"));
        QCoro::waitFor(KeychainTokenStore(f.shell.secrets).write(QStringLiteral("token"), DeviceToken::account(url)));
        DeviceTokenEvents::instance().postDidChange();
        QTRY_VERIFY(pairing->isPaired());
        QCOMPARE(light(), lightText(lightOf(*c)));
        QVERIFY(light() != QStringLiteral("Not paired"));
        pairing->setNeedsPairing(true);
        QCOMPARE(light(), QStringLiteral("Not paired"));
    }

    // A screen reader reads the menu as a list: the group headers, each row
    // by its title (a server row with its light in words, a result with its
    // place), the chosen row selected, and a row's press choosing it as a
    // click does.
    void menuIsReadAsAList()
    {
        SettingsTestFixture f;
        ServerConnection *c = f.hub().connections().first();
        const QUrl url = c->entry().url;
        c->setPairing(std::make_unique<PairingModel>([url] { return url; }, KeychainTokenStore(f.shell.secrets),
            PairingModel::defaultMakeAPI(f.shell.secrets, f.shell.clock)));
        QCoreApplication::processEvents();
        ShellState shell;
        shell.setSettingsPage(SettingsPage::section(SettingsSection::chat));
        Presented p(f, shell);
        p.show();
        QWidget *list = p.sheet->menu()->list();
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(list);
        QVERIFY(menu);
        QCOMPARE(menu->role(), QAccessible::List);
        QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Settings menu"));
        const auto rowNamed = [&](const QString &name) -> QAccessibleInterface * {
            for (int i = 0; i < menu->childCount(); ++i) {
                QAccessibleInterface *row = menu->child(i);
                if (row && row->text(QAccessible::Name) == name)
                    return row;
            }
            return nullptr;
        };
        QVERIFY(rowNamed(QStringLiteral("Servers")));
        QVERIFY(!rowNamed(QStringLiteral("Servers"))->state().selectable);
        QAccessibleInterface *server = rowNamed(c->displayName() + QStringLiteral(", Not paired"));
        QVERIFY(server);
        QCOMPARE(server->role(), QAccessible::ListItem);
        QVERIFY(server->state().selectable && !server->state().selected);
        const QRect serverRow = p.sheet->menu()->rowRect(firstServerPage(f));
        QCOMPARE(server->rect(), QRect(list->mapToGlobal(serverRow.topLeft()), serverRow.size()));
        QAccessibleInterface *chat = rowNamed(QStringLiteral("Chat"));
        QVERIFY(chat && chat->state().selected);

        // The press chooses the row as a click does.
        QAccessibleActionInterface *press = server->actionInterface();
        QVERIFY(press);
        QCOMPARE(press->actionNames(), QStringList { QAccessibleActionInterface::pressAction() });
        press->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(shell.settingsPage()->id(), firstServerPage(f));
        QCOMPARE(p.sheet->pageView()->page().id(), firstServerPage(f));
        QVERIFY(list->hasFocus());
        QVERIFY(server->state().selected && server->state().focused);
        QVERIFY(!chat->state().selected);

        // The keyboard: Down from the field lands on the server row, read as the focused row.
        p.edit()->setFocus();
        shell.setSettingsPage(SettingsPage::section(SettingsSection::chat));
        QVERIFY(!server->state().selected);
        QTest::keyClick(p.edit(), Qt::Key_Down);
        QVERIFY(list->hasFocus());
        QVERIFY(server->state().selected && server->state().focused);

        // While searching, a result is read with the place it is on.
        QTest::keyClicks(p.edit(), QStringLiteral("rename"));
        QVERIFY(!p.sheet->menu()->rowIDs().isEmpty());
        bool placed = false;
        for (int i = 0; i < menu->childCount(); ++i) {
            const QString name = menu->child(i)->text(QAccessible::Name);
            placed = placed || name.endsWith(QStringLiteral(", Servers, ") + c->displayName());
        }
        QVERIFY(placed);
        QTest::keyClicks(p.edit(), QStringLiteral("zzzz"));
        QVERIFY(rowNamed(QStringLiteral("No matching settings")));
        QCOMPARE(menu->childCount(), 1);
    }

    void reopeningShowsTheLastPage()
    {
        SettingsTestFixture f;
        ShellState shell;
        {
            Presented p(f, shell);
            p.show();
            p.sheet->menu()->chooseRow(QStringLiteral("sessions"));
            shell.setSettingsQuery(QStringLiteral("vim"));
            p.dialog->reject();
        }
        QCOMPARE(shell.settingsQuery(), QString());
        Presented again(f, shell);
        again.show();
        QCOMPARE(again.sheet->pageView()->page(), SettingsPage::section(SettingsSection::sessions));
        QCOMPARE(again.edit()->text(), QString());
    }

    void aRemovedHighlightedServerSendsTheNextArrowToTheField()
    {
        SettingsTestFixture f;
        ShellState shell;
        Presented p(f, shell);
        p.show();
        p.sheet->menu()->press(1);
        const QString id = f.hub().connections().first()->entry().id;
        QCOMPARE(p.sheet->menu()->focusedRowID(), std::optional(QStringLiteral("server:") + id));
        f.hub().remove(id);
        QTRY_VERIFY(p.sheet->menu()->rowRect(QStringLiteral("server:") + id).isEmpty());
        // The page falls back to "Add Server".
        QCOMPARE(p.sheet->pageView()->page(), SettingsPage::addServer());
        p.sheet->menu()->press(1);
        QVERIFY(!p.sheet->menu()->focusedRowID());
        QVERIFY(p.edit()->hasFocus());
    }

    void rememberedSizeIsKeptWithinTheLimits()
    {
        SettingsTestFixture f;
        ShellState shell;
        SettingsFile sizes(f.shell.dir.filePath(QStringLiteral("sizes.ini")), SettingsFile::Format::ini);
        sizes.setValue(QStringLiteral("sheetSize.settings"), QStringLiteral("500,300"));
        Presented p(f, shell, &sizes);
        p.show();
        QCOMPARE(p.dialog->size(), QSize(640, 420));
        QCOMPARE(p.dialog->objectName(), QStringLiteral("sheet.settings"));
    }

    void renderSearchingMenu()
    {
        for (bool dark : { false, true }) {
            SettingsTestFixture f(dark);
            ShellState shell;
            shell.setSettingsQuery(QStringLiteral("font"));
            Presented p(f, shell);
            render(p.dialog, QStringLiteral("sheet-search"), dark, QSize(760, 560));
            shell.setSettingsQuery(QString());
            shell.setSettingsPage(SettingsPage::section(SettingsSection::notifications));
            render(p.dialog, QStringLiteral("sheet-menu"), dark, QSize(760, 560));
        }
    }
};

HALVERY_TEST(SettingsSheetTest);
#include "tst_settingssheet.moc"

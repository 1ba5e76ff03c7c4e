// The settings pages over the demo controller's hub: the notification rules
// go through the hub once per change, the sessions page's margin and budget,
// the chat switches, the appearance choices, and every page rendered light
// and dark.

#include "SettingsTestFixture.h"

#include "store/app/AppStore.h"
#include "store/hub/ServerConnection.h"
#include "store/hub/ServerHub.h"
#include "store/session/CostDisplaySettings.h"
#include "store/settings/SettingsPreferences.h"
#include "support/TestMain.h"
#include "ui/kit/SettingsSaveStatusLine.h"
#include "ui/session/CostDisplayToggles.h"
#include "ui/settings/AppearanceSettings.h"
#include "ui/settings/ChatSection.h"
#include "ui/settings/NotificationsSection.h"
#include "ui/settings/SessionsSection.h"
#include "ui/settings/SettingsPageView.h"

#include <QtGui/QAccessible>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QToolButton>

using namespace halvery;
using namespace halvery::test;

namespace {

// Looks through all descendants of root, not just direct children, for an object with this object
// name that casts to T. A wrong type therefore counts as missing too, and the result is then null.
template <class T> T *named(QWidget *root, const char *name)
{
    T *found = root->findChild<T *>(QString::fromUtf8(name));
    // The warning puts the missing name into the test log, which a null pointer alone would not
    // show.
    if (!found)
        qWarning("no %s", name);
    return found;
}

// Reads the item data in display order, so comparing the result checks the order of the choices as
// well as which ones are offered.
QList<qint64> comboValues(QComboBox *box)
{
    QList<qint64> values;
    for (int i = 0; i < box->count(); ++i)
        values.append(box->itemData(i).toLongLong());
    return values;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row. Where a test needs a hub or preferences, it builds
// its fixture before the page, so that a page on the stack is destroyed while the hub it refers to
// still exists.
class SettingsPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void notificationDelayChoicesAndOff()
    {
        SettingsTestFixture f;
        PushRules rules = f.hub().notificationRules();
        // 45 is not among the standard delays, and it is stored before the page exists, so the
        // picker has to offer a value it does not normally list.
        rules.delayMinutes = 45;
        f.hub().setNotificationRules(rules);
        NotificationsSection page(f.hub());
        auto *delay = named<QComboBox>(&page, "notify-when-a-session-waits.picker");
        // The unlisted 45 comes first, ahead of the standard choices. That puts Off, stored as 0,
        // at index 1 for the steps below.
        QCOMPARE(comboValues(delay), QList<qint64>({ 45, 0, 1, 5, 10, 15, 30, 60 }));
        QCOMPARE(delay->itemText(1), QStringLiteral("Off"));
        QCOMPARE(delay->itemText(0), QStringLiteral("45 min"));

        // The spy starts after the setup write and after the page is built, so it counts only the
        // saves that the page's own controls cause.
        QSignalSpy saves(&f.hub(), &ServerHub::notificationRulesRevisionChanged);
        // activated is the signal QComboBox sends for a user's choice. Emitting it runs the page's
        // handler without opening the popup.
        delay->activated(1);
        QCOMPARE(saves.size(), 1);
        QCOMPARE(f.hub().notificationRules().delayMinutes, 0);
        QCOMPARE(named<QLabel>(&page, "notify-when-a-session-waits.caption")->text(),
            QStringLiteral("Waiting notifications are off on this device."));
        // Off disables the switch for a kind of waiting notification, while the sound and the test
        // button stay usable.
        QVERIFY(!named<QCheckBox>(&page, "notify-permission-requests")->isEnabled());
        QVERIFY(named<QCheckBox>(&page, "notify-sound")->isEnabled());
        QVERIFY(named<QPushButton>(&page, "send-test-notification")->isEnabled());

        // The index is looked up by value because it depends on whether 45 is still in front: 10
        // sits at index 4 with it and at index 3 without it.
        delay->activated(delay->findData(QVariant::fromValue<qint64>(10)));
        QCOMPARE(saves.size(), 2);
        // Once a standard delay is saved, the extra 45 is gone from the list.
        QCOMPARE(comboValues(delay), QList<qint64>({ 0, 1, 5, 10, 15, 30, 60 }));

        // Each switch: one save with that one field changed.
        named<QCheckBox>(&page, "notify-finished-turns")->click();
        QCOMPARE(saves.size(), 3);
        // Starts from the copy taken before the page existed and applies just the two changes made
        // since. Comparing the whole struct shows that no other field was altered by either save.
        PushRules expected = rules;
        expected.delayMinutes = 10;
        expected.done = false;
        QCOMPARE(f.hub().notificationRules(), expected);
        named<QCheckBox>(&page, "notify-quiet-while-viewing")->click();
        QCOMPARE(saves.size(), 4);
        QVERIFY(!f.hub().notificationRules().quietWhileViewing);
    }

    void mutedFolders()
    {
        SettingsTestFixture f;
        PushRules rules = f.hub().notificationRules();
        // The same folder is stored twice on purpose: the page must show it as one row, and
        // switching that row off must clear both entries.
        rules.mutedFolders = { QStringLiteral("/srv/old"), QStringLiteral("/srv/old") };
        f.hub().setNotificationRules(rules);
        NotificationsSection page(f.hub());
        const QStringList paths = page.mutedFolderPaths();
        QVERIFY(paths.contains(QStringLiteral("/srv/old")));
        QCOMPARE(paths.count(QStringLiteral("/srv/old")), 1);
        // The expected order is QString's plain comparison, which is case-sensitive and ignores
        // the locale.
        QStringList sorted = paths;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(paths, sorted);
        QVERIFY(paths.size() > 1); // the demo sessions' folders
        for (const QString &path : paths)
            QVERIFY(!path.isEmpty());

        QCheckBox *old = nullptr;
        QCheckBox *demo = nullptr;
        // The folder toggles share one object name, so the folderPath property is what tells them
        // apart. The first one that is not /srv/old serves as the demo folder.
        for (QCheckBox *box : page.findChildren<QCheckBox *>(QStringLiteral("muted-folder.toggle"))) {
            if (box->property("folderPath") == QStringLiteral("/srv/old"))
                old = box;
            else if (!demo)
                demo = box;
        }
        QVERIFY(old && demo);
        QVERIFY(old->isChecked());
        QVERIFY(!demo->isChecked());
        // Off removes every copy; on appends once.
        old->click();
        QVERIFY(!f.hub().notificationRules().mutedFolders.contains(QStringLiteral("/srv/old")));
        const QString demoPath = demo->property("folderPath").toString();
        // Finds the toggle again by its path after the save, so that the click goes to a box the
        // page holds now.
        for (QCheckBox *box : page.findChildren<QCheckBox *>(QStringLiteral("muted-folder.toggle"))) {
            if (box->property("folderPath") == demoPath)
                demo = box;
        }
        demo->click();
        // An exact match of the list proves two things at once: both copies of /srv/old are gone
        // and the demo folder was added a single time.
        QCOMPARE(f.hub().notificationRules().mutedFolders, QStringList { demoPath });
    }

    // No server pushes to this computer (none set up, or no push token on this
    // desktop): the test is shown by the desktop's notification service.
    void testNotificationOnThisComputer_data()
    {
        QTest::addColumn<bool>("withServer");
        QTest::addColumn<bool>("serviceAnswers");
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("error");
        const QString sent = QStringLiteral("Sent through the desktop's notification service");
        QTest::newRow("no server") << false << true << sent << false;
        QTest::newRow("a server without a push token") << true << true << sent << false;
        QTest::newRow("no notification service")
            << true << false << QStringLiteral("No notification service answers on this computer.") << true;
    }
    // Sends a test notification for each combination in the table and checks the result line, its
    // error state and what reached the desktop's notification center.
    void testNotificationOnThisComputer()
    {
        QFETCH(bool, withServer);
        QFETCH(bool, serviceAnswers);
        QFETCH(QString, line);
        QFETCH(bool, error);
        SettingsTestFixture f;
        // Denied authorization plays the part of a desktop without a notification service. It is
        // set before the page is built and the test is sent.
        if (!serviceAnswers)
            f.shell.center.authorization = NotificationAuthorization::denied;
        if (!withServer) {
            // With its one connection removed the hub has no sessions to take folders from, so the
            // muted folder list below must be empty and show its placeholder label.
            f.hub().remove(f.hub().connections().first()->entry().id);
            QVERIFY(f.hub().connections().isEmpty());
        }
        NotificationsSection page(f.hub());
        if (!withServer) {
            QCOMPARE(page.mutedFolderPaths(), QStringList());
            QVERIFY(page.findChild<QLabel *>(QStringLiteral("muted-folders.empty")));
        }
        page.sendTest();
        // The sending finishes later, through the event loop. QTRY_VERIFY keeps that loop running
        // until the flag drops; the result line is read after that.
        QTRY_VERIFY(!page.isSendingPushTest());
        auto *result = named<SettingsSaveStatusLine>(&page, "send-test-notification.result");
        QCOMPARE(result->text(), line);
        QCOMPARE(result->showsError(), error);
        // Exactly one notification reaches the center when the service answers, also in the row
        // where a server is connected. None does when it is denied.
        QCOMPARE(f.shell.center.tests.size(), serviceAnswers ? 1 : 0);
        QVERIFY(named<QPushButton>(&page, "send-test-notification")->isEnabled());
    }

    // The outcome of a test notification belongs to the hub, so it must arrive even if the page
    // that started it is gone.
    void testNotificationOutlivesItsPage()
    {
        SettingsTestFixture f;
        f.hub().remove(f.hub().connections().first()->entry().id);
        auto *page = new NotificationsSection(f.hub());
        page->sendTest();
        // Deleted before the event loop turns again, so the sending is still under way if it needs
        // a later turn. The hub must then finish it without calling into the page.
        delete page;
        QTRY_VERIFY(f.hub().lastPushTest().has_value());
    }

    // An invalid QVariant means that nothing is stored. A stored margin outside the standard list
    // is put in by size, 3 between 2 and 5 and 45 at the end, unlike the notification delay, where
    // the extra value goes first.
    void sessionsMarginAndBudget_data()
    {
        QTest::addColumn<QVariant>("storedMargin");
        QTest::addColumn<QList<qint64>>("choices");
        QTest::newRow("default") << QVariant() << QList<qint64> { 1, 2, 5, 10, 15, 30 };
        QTest::newRow("3") << QVariant(qint64(3)) << QList<qint64> { 1, 2, 3, 5, 10, 15, 30 };
        QTest::newRow("45") << QVariant(qint64(45)) << QList<qint64> { 1, 2, 5, 10, 15, 30, 45 };
    }
    void sessionsMarginAndBudget()
    {
        QFETCH(QVariant, storedMargin);
        QFETCH(QList<qint64>, choices);
        SettingsTestFixture f;
        // Written before the page is built, because the choices are checked right after
        // construction. With no stored value the picker must select 5.
        if (storedMargin.isValid())
            f.prefs().setValue(SettingsPreferences::kCacheWarningMarginKey, storedMargin);
        SessionsSection page(f.hub());
        auto *margin = named<QComboBox>(&page, "cache-warning-margin.picker");
        QCOMPARE(comboValues(margin), choices);
        QCOMPARE(margin->currentData().toLongLong(), storedMargin.isValid() ? storedMargin.toLongLong() : 5);
        auto *budget = named<QLineEdit>(&page, "context-budget.field");
        // The field counts in thousands of tokens: the default of 150000 shows as 150.
        QCOMPARE(budget->text(), QStringLiteral("150"));
    }

    // The typed number is taken as thousands and held between 10 and 2000. So 7 becomes 10000
    // tokens and 5000 becomes 2000000, and the field is rewritten to the value that was kept.
    void budgetCommits_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("below the range") << QStringLiteral("7") << qint64(10000) << QStringLiteral("10");
        QTest::newRow("inside") << QStringLiteral("1999") << qint64(1999000) << QStringLiteral("1999");
        QTest::newRow("above the range") << QStringLiteral("5000") << qint64(2000000) << QStringLiteral("2000");
        // Text that is no number changes nothing: the budget stays at its default and the field
        // shows 150 again.
        QTest::newRow("no number") << QStringLiteral("lots") << qint64(150000) << QStringLiteral("150");
    }
    void budgetCommits()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, stored);
        QFETCH(QString, shown);
        SettingsTestFixture f;
        SessionsSection page(f.hub());
        auto *budget = named<QLineEdit>(&page, "context-budget.field");
        budget->setText(typed);
        // setText does not emit editingFinished, so the commit is called directly.
        page.commitBudget();
        QCOMPARE(SettingsPreferences::contextBudgetTokens(), stored);
        QCOMPARE(budget->text(), shown);
    }

    void storedBudgetShownAtBoundsAndInThousands()
    {
        // Takes tokens and gives thousands: 12345 loses its fraction and becomes 12. A stored
        // value outside the range is shown at the nearest bound, so 5 gives 10 and 9000000 gives
        // 2000.
        QCOMPARE(SessionsSection::shownBudget(12345), 12);
        QCOMPARE(SessionsSection::shownBudget(5), 10);
        QCOMPARE(SessionsSection::shownBudget(9'000'000), 2000);
    }

    void showHiddenNoticesAgain()
    {
        SettingsTestFixture f;
        AppStore &store = f.hub().connections().first()->store();
        SessionsSection page(f.hub());
        auto *button = named<QPushButton>(&page, "show-hidden-notices");
        QVERIFY(!button->isEnabled());
        // Changes the store behind the page's back. The button must follow at once, as no event
        // loop turn comes between this and the next check.
        store.setHiddenNoticeKinds({ NoticeKind::archived });
        QVERIFY(button->isEnabled());
        button->click();
        QVERIFY(store.hiddenNoticeKinds().isEmpty());
        QVERIFY(!button->isEnabled());
    }

    void chatSwitches()
    {
        SettingsTestFixture f;
        ChatSection page;
        // A child widget counts as visible only while its window is shown. Without this, the check
        // that the cost toggles are hidden would pass for the wrong reason and the later one would
        // fail.
        page.show();
        for (const char *key : { "nerd-mode", "copy-on-select", "paste-on-middle-click", "expand-board-updates",
                 "expand-hidden-messages", "split-tool-runs" })
            QVERIFY2(!named<QCheckBox>(&page, key)->isChecked(), key);
        QVERIFY(!page.costToggles()->isVisible());
        named<QCheckBox>(&page, "nerd-mode")->click();
        QVERIFY(f.prefs().boolValue(QStringLiteral("nerdMode"), false));
        QVERIFY(page.costToggles()->isVisible());
        QVERIFY(page.costToggles()->turnCost()->isChecked());
        QVERIFY(page.costToggles()->tokens()->isChecked());
        page.costToggles()->turnCost()->click();
        // Switching the turn cost off disables the token toggle but leaves its stored choice on,
        // as the next check shows.
        QVERIFY(!page.costToggles()->tokens()->isEnabled());
        QVERIFY(CostDisplaySettings::showTurnTokens(f.prefs()));
        // Another page of the same key follows a write at once.
        ChatSection other;
        // The spy listens to the notifier that the pages share. One signal for one click shows
        // that the second page, in updating its own checkbox, writes nothing back.
        QSignalSpy changed(&SettingsPreferences::notifier(), &SettingsPreferences::changed);
        named<QCheckBox>(&page, "split-tool-runs")->click();
        QCOMPARE(changed.size(), 1);
        QVERIFY(named<QCheckBox>(&other, "split-tool-runs")->isChecked());
        QVERIFY(SettingsPreferences::app()->splitToolRunsByAPICall());
    }

    void appearanceDefaultsStepsAndResets()
    {
        SettingsTestFixture f;
        AppearanceSettings page;
        QVERIFY(named<QCheckBox>(&page, "animations")->isChecked());
        QVERIFY(named<QPushButton>(&page, "appearance.system")->isChecked());
        QCOMPARE(named<QComboBox>(&page, "text-font.picker")->currentText(), QStringLiteral("System"));
        QCOMPARE(named<QComboBox>(&page, "code-font.picker")->currentIndex(), 0);
        auto *label = named<QLabel>(&page, "font-size.label");
        auto *reset = named<QPushButton>(&page, "reset-font-size");
        QCOMPARE(label->text(), QStringLiteral("Default (13 pt)"));
        // The page is never shown in this test, so isVisible would be false for every widget.
        // isHidden tells whether the button itself was hidden.
        QVERIFY(reset->isHidden());
        QVERIFY(!named<QPushButton>(&page, "reset-accent-color")->isEnabled());

        named<QToolButton>(&page, "font-size.up")->click();
        // With no size chosen, the first step counts from the default of 13, giving 14 going up
        // and 12 going down.
        QCOMPARE(f.prefs().value(QStringLiteral("fontSize")).toDouble(), 14.0);
        QCOMPARE(label->text(), QStringLiteral("14 pt"));
        QVERIFY(!reset->isHidden());
        reset->click();
        // A size of 0 stands for the default, so the label goes back to naming 13 pt.
        QCOMPARE(f.prefs().value(QStringLiteral("fontSize")).toDouble(), 0.0);
        QCOMPARE(label->text(), QStringLiteral("Default (13 pt)"));
        named<QToolButton>(&page, "font-size.down")->click();
        QCOMPARE(f.prefs().value(QStringLiteral("fontSize")).toDouble(), 12.0);
        f.prefs().setValue(QStringLiteral("fontSize"), 40.0);
        QCOMPARE(AppearanceSettings::sizeLabel(40), QStringLiteral("40 pt"));

        named<QPushButton>(&page, "appearance.dark")->click();
        QCOMPARE(f.prefs().stringValue(QStringLiteral("appearance")), std::optional(QStringLiteral("dark")));
    }

    // The chosen look is the segment drawn chosen (the accent fill), in both schemes;
    // the keys go to the segment a click focused, and an arrow picks the next look.
    void appearanceSegmentsShowTheChoice_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void appearanceSegmentsShowTheChoice()
    {
        QFETCH(bool, dark);
        SettingsTestFixture f(dark);
        AppearanceSettings page;
        render(&page, QStringLiteral("appearance-segments"), dark, QSize(540, 360));
        page.activateWindow();
        // The focus and key checks below need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&page));
        auto *segments = named<QWidget>(&page, "appearance.segments");
        const QColor accent = AppLook::current().accent();
        // Tells whether a segment is drawn in the accent color by sampling one pixel, 5 in from
        // its left edge and halfway down. Each call grabs the row anew, so it sees the state after
        // the latest click or key.
        const auto filled = [&](const char *name) {
            auto *segment = named<QPushButton>(&page, name);
            const QImage image = segments->grab().toImage();
            // geometry() is relative to the parent, so this point fits the grabbed image because
            // the segments are laid out directly in that widget.
            const QPoint inside = segment->geometry().topLeft() + QPoint(5, segment->height() / 2);
            // The grabbed image is in device pixels: at a ratio of 2, the point (5, 12) is read at
            // (10, 24).
            const QColor c = image.pixelColor(inside * image.devicePixelRatio());
            // The differences of the three channels are added up and must stay below 30, which
            // leaves room for small rendering differences. Being off by 10 in each channel already
            // fails.
            return std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green())
                + std::abs(c.blue() - accent.blue())
                < 30;
        };
        QVERIFY(filled("appearance.system"));
        QVERIFY(!filled("appearance.light"));
        QVERIFY(!filled("appearance.dark"));
        auto *system = named<QPushButton>(&page, "appearance.system");
        QCOMPARE(system->focusPolicy(), Qt::StrongFocus); // the one Tab stop
        // The segments that are not chosen take the focus by click but are skipped by Tab.
        QCOMPARE(named<QPushButton>(&page, "appearance.light")->focusPolicy(), Qt::ClickFocus);
        QTest::mouseClick(system, Qt::LeftButton);
        QCOMPARE(QApplication::focusWidget(), system);
        // Right moves from System to Light, and that one key must store the look, repaint both
        // segments and move the focus along.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QCOMPARE(f.prefs().stringValue(QStringLiteral("appearance")), std::optional(QStringLiteral("light")));
        QVERIFY(filled("appearance.light"));
        QVERIFY(!filled("appearance.system"));
        QCOMPARE(QApplication::focusWidget(), named<QPushButton>(&page, "appearance.light"));
    }

    // A screen reader's press or toggle on a segment chooses it as a click
    // does: the look is stored and shown; the segments read as radio buttons.
    void appearanceSegmentsChooseByAccessibleAction_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("press") << QAccessibleActionInterface::pressAction();
        QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
    }
    void appearanceSegmentsChooseByAccessibleAction()
    {
        QFETCH(QString, action);
        SettingsTestFixture f;
        AppearanceSettings page;
        page.show();
        auto *dark = named<QPushButton>(&page, "appearance.dark");
        // Qt owns and caches this interface, so the test does not delete it. The same pointer is
        // asked again after the action and must report the new state.
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(dark);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::RadioButton);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Dark"));
        QVERIFY(read->state().checkable);
        QVERIFY(!read->state().checked);
        QVERIFY(read->actionInterface());
        QVERIFY(read->actionInterface()->actionNames().contains(action));
        read->actionInterface()->doAction(action);
        QCOMPARE(f.prefs().stringValue(QStringLiteral("appearance")), std::optional(QStringLiteral("dark")));
        QVERIFY(read->state().checked);
        // Choosing Dark must also uncheck System, since the segments exclude each other.
        QVERIFY(
            !QAccessible::queryAccessibleInterface(named<QPushButton>(&page, "appearance.system"))->state().checked);
    }

    void appearanceFamiliesAndAccent()
    {
        const QStringList installed { QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma") };
        // Four built-in choices come first, then the installed families. A chosen family that is
        // in neither group gets its own entry at index 4: 4 + 1 + 3 = 8.
        QList<AppearanceSettings::Choice> text = AppearanceSettings::familyChoices(QStringLiteral("Gone"), installed);
        QCOMPARE(text.size(), 8);
        QCOMPARE(text.at(4).first, QStringLiteral("Gone"));
        text = AppearanceSettings::familyChoices(QStringLiteral("beta"), installed);
        // No extra entry is added for a family that is installed, such as beta, or built in, such
        // as Serif, so the count is 4 + 3 = 7.
        QCOMPARE(text.size(), 7);
        text = AppearanceSettings::familyChoices(QStringLiteral("Serif"), installed);
        QCOMPARE(text.size(), 7);
        const QList<AppearanceSettings::Choice> code
            = AppearanceSettings::codeFamilyChoices(QStringLiteral("Gone"), installed, QStringLiteral("Mono"));
        // The code font list begins with a single default entry, an empty family labeled with the
        // name passed in, so a missing family comes at index 1 here.
        QCOMPARE(code.at(0), AppearanceSettings::Choice(QString(), QStringLiteral("Mono")));
        QCOMPARE(code.at(1).first, QStringLiteral("Gone"));

        SettingsTestFixture f;
        // Both values are stored before the page is built. The accent must enable the reset
        // button, and the unknown family must appear and be selected in the picker.
        f.prefs().setValue(QStringLiteral("accentColor"), QStringLiteral("blue"));
        f.prefs().setValue(QStringLiteral("fontFamily"), QStringLiteral("No Such Family Here"));
        AppearanceSettings page;
        auto *picker = named<QComboBox>(&page, "text-font.picker");
        QCOMPARE(picker->itemText(4), QStringLiteral("No Such Family Here"));
        QCOMPARE(picker->currentIndex(), 4);
        QVERIFY(named<QPushButton>(&page, "reset-accent-color")->isEnabled());
        page.pickAccent(QColor(255, 0, 0));
        // The color is stored in upper case, whereas QColor::name() would give #ff0000.
        QCOMPARE(f.prefs().stringValue(QStringLiteral("accentColor")), std::optional(QStringLiteral("#FF0000")));
        named<QPushButton>(&page, "reset-accent-color")->click();
        // Reset leaves the key present with an empty string instead of removing it.
        QCOMPARE(f.prefs().stringValue(QStringLiteral("accentColor")), std::optional(QString()));
        QVERIFY(!named<QPushButton>(&page, "reset-accent-color")->isEnabled());
    }

    void pageViewDispatchAndTitle()
    {
        SettingsTestFixture f;
        // These two sections have no page of their own here, so the view stays without content and
        // falls back to the general title.
        for (SettingsSection section : { SettingsSection::servers, SettingsSection::pairing }) {
            SettingsPageView view(f.hub(), f.shell.clock, SettingsPage::section(section), std::nullopt);
            QVERIFY(!view.content());
            QCOMPARE(view.pageTitle(), QStringLiteral("Settings"));
        }
        SettingsPageView chat(
            f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::chat), QStringLiteral("split-tool-runs"));
        QCOMPARE(chat.pageTitle(), QStringLiteral("Chat"));
        QCOMPARE(chat.highlightedWidget(), chat.findRow(QStringLiteral("split-tool-runs")));
        // The height is kept small so that the highlighted row lies below the fold and the view
        // has to scroll to reach it.
        chat.resize(520, 300);
        chat.show();
        // The scroll position may settle only after the layout has run, so it is awaited instead
        // of read once.
        QTRY_VERIFY(chat.scrollArea()->verticalScrollBar()->value() > 0);
        const int scrolled = chat.scrollArea()->verticalScrollBar()->value();
        // Dropping the highlight must not move the page under the reader, so the scroll position
        // has to stay as it was.
        chat.setHighlightedRow(std::nullopt);
        QCOMPARE(chat.scrollArea()->verticalScrollBar()->value(), scrolled);
        QVERIFY(!chat.highlightedWidget());
        // Two "Reset" rows are distinct targets.
        SettingsPageView look(f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::appearance), std::nullopt);
        QVERIFY(look.findRow(QStringLiteral("reset-font-size")) != look.findRow(QStringLiteral("reset-accent-color")));
        QVERIFY(look.findRow(QStringLiteral("reset-accent-color")));
        // The server page's rows carry their keys too.
        const QString id = f.hub().connections().first()->entry().id;
        SettingsPageView server(f.hub(), f.shell.clock, SettingsPage::server(id), std::nullopt);
        for (const char *key : { "name", "server-url", "reconnect", "remove-server" })
            QVERIFY2(server.findRow(QString::fromUtf8(key)), key);
    }

    void renderPages()
    {
        const QList<SettingsPage> pages { SettingsPage::section(SettingsSection::notifications),
            SettingsPage::section(SettingsSection::sessions), SettingsPage::section(SettingsSection::chat),
            SettingsPage::section(SettingsSection::appearance), SettingsPage::section(SettingsSection::keyboard),
            SettingsPage::addServer() };
        for (bool dark : { false, true }) {
            // Each scheme gets a fixture of its own, created with that scheme before any page is
            // built.
            SettingsTestFixture f(dark);
            // Nerd mode makes the chat page show its cost toggles, so they are part of the
            // rendering too.
            f.prefs().setValue(QStringLiteral("nerdMode"), true);
            for (const SettingsPage &page : pages) {
                SettingsPageView view(f.hub(), f.shell.clock, page, std::nullopt);
                render(&view, QStringLiteral("page-") + page.id(), dark, QSize(540, 500));
            }
            // The server page needs the id of a connection in this fixture's hub, so it cannot be
            // in the list built before the loop. It is opened with its name row highlighted.
            const QString id = f.hub().connections().first()->entry().id;
            SettingsPageView server(f.hub(), f.shell.clock, SettingsPage::server(id), QStringLiteral("name"));
            render(&server, QStringLiteral("page-server"), dark, QSize(540, 500));
        }
    }
};

HALVERY_TEST(SettingsPagesTest);
#include "tst_settingspages.moc"

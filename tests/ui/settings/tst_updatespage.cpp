// The updates page over a stand-in updater: its texts, the button and the
// daily switch acting on the updater, following the updater's changes, and
// renders light and dark under $HALVERY_TEST_OUTPUT/settings.

#include "SettingsTestFixture.h"
#include "store/settings/UpdaterControls.h"
#include "support/TestMain.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/UpdatesSettings.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace halvery;
using namespace halvery::test;

namespace {

// Records what the page asks of it in plain members that a test reads or sets directly. Setting a
// member announces nothing, so a test has to emit changed() itself before it can expect the page
// to follow.
class FakeUpdater final : public UpdaterControls
{
public:
    QString currentVersion() const override { return QStringLiteral("0.4.1"); }
    std::optional<QString> availableVersion() const override { return available; }
    QString statusText() const override { return status; }
    bool canCheckForUpdates() const override { return canCheck; }
    void checkForUpdates() override { ++checks; }
    bool automaticallyChecksForUpdates() const override { return daily; }
    void setAutomaticallyChecksForUpdates(bool on) override { daily = on; }

    std::optional<QString> available;
    QString status = QStringLiteral("Not checked yet.");
    bool canCheck = true;
    bool daily = true;
    int checks = 0;
};

} // namespace

class UpdatesPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsAndActsOnTheUpdater()
    {
        SettingsTestFixture f;
        FakeUpdater updater;
        UpdatesSettings page(updater);
        QCOMPARE(page.versionLabel()->text(), QStringLiteral("0.4.1"));
        QCOMPARE(page.checkButton()->text(), QStringLiteral("Check for Updates…"));
        QCOMPARE(page.statusLine()->text(), QStringLiteral("Not checked yet."));
        QVERIFY(page.dailySwitch()->isChecked());

        // The spy starts after the page is built, so signals sent during construction are not
        // counted. The fake's checkForUpdates() only counts calls, so the one signal expected
        // below comes from elsewhere in the click's path.
        QSignalSpy changed(&updater, &UpdaterControls::changed);
        page.checkButton()->click();
        QCOMPARE(updater.checks, 1);
        QCOMPARE(changed.size(), 1);

        // A check found 2.3: the page follows the updater's announcement.
        updater.available = QStringLiteral("2.3");
        updater.status = QStringLiteral("Version 2.3 is available.");
        Q_EMIT updater.changed();
        QCOMPARE(page.checkButton()->text(), QStringLiteral("Update to 2.3…"));
        QCOMPARE(page.statusLine()->text(), QStringLiteral("Version 2.3 is available."));
        updater.canCheck = false;
        Q_EMIT updater.changed();
        QVERIFY(!page.checkButton()->isEnabled());

        // The switch starts on because daily starts true, so one click must write false. It still
        // reaches the updater while canCheck is false, which disables only the check button.
        page.dailySwitch()->click();
        QVERIFY(!updater.daily);
    }

    void pageOnlyWhileTheUpdaterRuns()
    {
        SettingsTestFixture f;
        FakeUpdater updater;
        bool runs = false;
        // The provider captures the locals by reference, so flipping runs later changes its answer
        // without installing it again. For the same reason it is cleared at the end, before those
        // locals go out of scope.
        SettingsPageSections::appServices().updater = [&]() -> UpdaterControls * { return runs ? &updater : nullptr; };
        SettingsPageView without(f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::updates), std::nullopt);
        QVERIFY(!without.findChild<UpdatesSettings *>());
        runs = true;
        // A second view is built because the test is about what construction finds: the first one
        // saw a null updater and has no updates section.
        SettingsPageView with(f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::updates), std::nullopt);
        QVERIFY(with.findChild<UpdatesSettings *>());
        SettingsPageSections::appServices().updater = {};
    }

    void renders()
    {
        for (bool dark : { false, true }) {
            // Each pass gets its own fixture, updater and view, so nothing built for the light
            // look carries over into the dark one.
            SettingsTestFixture f(dark);
            FakeUpdater updater;
            updater.available = QStringLiteral("2.3");
            updater.status = QStringLiteral("Version 2.3 is available.");
            SettingsPageSections::appServices().updater = [&]() -> UpdaterControls * { return &updater; };
            SettingsPageView view(f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::updates), std::nullopt);
            render(&view, QStringLiteral("page-updates"), dark, QSize(540, 320));
            // The provider refers to this pass's updater, which is destroyed when the loop body
            // ends.
            SettingsPageSections::appServices().updater = {};
        }
    }
};

HALVERY_TEST(UpdatesPageTest);
#include "tst_updatespage.moc"

// The screenshots page over a stand-in hot key: what shows with the switch
// off and on, the default and chosen folders shortened, both error lines in
// order, a cancelled folder choice, and renders light and dark.

#include "SettingsTestFixture.h"
#include "store/settings/ScreenshotControls.h"
#include "support/TestMain.h"
#include "ui/settings/ScreenshotHotkeySettings.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/settings/SettingsPageView.h"

#include <QtTest/QTest>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QPushButton>

using namespace halvery;
using namespace halvery::test;

namespace {

class FakeHotkey final : public ScreenshotControls
{
public:
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override
    {
        enabled = on;
        Q_EMIT changed();
    }
    QString shortcutDisplay() const override { return QStringLiteral("Ctrl+Shift+4"); }
    std::optional<QString> registrationError() const override { return registration; }
    std::optional<QString> captureError() const override { return capture; }
    // Until a folder is chosen this gives the default path, which the page shows as
    // "~/Documents/screenshots".
    QString folderPath() const override { return folder.value_or(QStringLiteral("/home/me/Documents/screenshots")); }
    void chooseFolder(const QString &path) override
    {
        folder = path;
        Q_EMIT changed();
    }
    bool attachesToSession() const override { return attaches; }
    void setAttachesToSession(bool on) override { attaches = on; }

    bool enabled = false;
    bool attaches = true;
    // Empty until chooseFolder() is called, so has_value() tells a test whether the page called it
    // at all.
    std::optional<QString> folder;
    std::optional<QString> registration;
    std::optional<QString> capture;
};

} // namespace

// No test here registers a real hot key or opens a folder dialog.
class ScreenshotsPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void switchShowsTheOptions()
    {
        SettingsTestFixture f;
        FakeHotkey hotkey;
        ScreenshotHotkeySettings page(hotkey);
        QCOMPARE(page.chordLabel()->text(), QStringLiteral("Ctrl+Shift+4"));
        QCOMPARE(page.caption()->text(),
            QStringLiteral("Ctrl+Shift+4 in any app takes a picture of the front Halvery window, saves the image and "
                           "copies it to the clipboard."));
        // The page is never shown, so isVisible() would be false for all its children.
        // isVisibleTo() tells whether a child would show if the page did.
        QVERIFY(!page.options()->isVisibleTo(&page));
        QVERIFY(!page.registrationLine()->isVisibleTo(&page) && !page.captureLine()->isVisibleTo(&page));
        page.enabledSwitch()->click();
        QVERIFY(hotkey.enabled);
        QVERIFY(page.options()->isVisibleTo(&page));
        QCOMPARE(page.folderLabel()->text(), QStringLiteral("~/Documents/screenshots"));
        // The field starts as true, so one click must turn it off.
        page.attachSwitch()->click();
        QVERIFY(!hotkey.attaches);
    }

    void errorsShowRegistrationFirst()
    {
        SettingsTestFixture f;
        FakeHotkey hotkey;
        // Both errors are set before the page is built, because setting them sends no signal. The
        // switch stays off: the lines show regardless.
        hotkey.registration = QStringLiteral("Another app uses Ctrl+Shift+4.");
        hotkey.capture = QStringLiteral("The folder cannot be written.");
        ScreenshotHotkeySettings page(hotkey);
        QVERIFY(page.registrationLine()->isVisibleTo(&page) && page.captureLine()->isVisibleTo(&page));
        QLayout *rows = page.registrationLine()->parentWidget()->layout();
        // Layout indexes follow the order of the rows. A capture line missing from this layout
        // would give -1 and fail.
        QVERIFY(rows->indexOf(page.registrationLine()) < rows->indexOf(page.captureLine()));
    }

    void choosingAFolder_data()
    {
        QTest::addColumn<QString>("picked");
        QTest::addColumn<QString>("shown");
        // An empty path is what the chooser returns on cancel; the label must keep the default
        // folder.
        QTest::newRow("cancelled") << QString() << "~/Documents/screenshots";
        QTest::newRow("under home") << "/home/me/Pictures/shots" << "~/Pictures/shots";
        QTest::newRow("another volume") << "/mnt/data/shots" << "/mnt/data/shots";
    }
    void choosingAFolder()
    {
        QFETCH(QString, picked);
        QFETCH(QString, shown);
        SettingsTestFixture f;
        FakeHotkey hotkey;
        hotkey.enabled = true;
        ScreenshotHotkeySettings page(hotkey);
        QString startedAt;
        // Takes the place of the folder dialog, noting where it would have opened and answering
        // with the row's path.
        page.setFolderChooser([&](QWidget *, const QString &start) {
            startedAt = start;
            return picked;
        });
        page.chooseButton()->click();
        QCOMPARE(startedAt, QStringLiteral("/home/me/Documents/screenshots"));
        // On cancel the page must not call chooseFolder() at all: even an empty path would give
        // the folder a value.
        QCOMPARE(hotkey.folder.has_value(), !picked.isEmpty());
        QCOMPARE(page.folderLabel()->text(), shown);
    }

    void renders()
    {
        for (bool dark : { false, true }) {
            SettingsTestFixture f(dark);
            FakeHotkey hotkey;
            hotkey.enabled = true;
            hotkey.capture = QStringLiteral("The folder cannot be written.");
            // The callback hands out the address of a local, so it is emptied below before the hot
            // key goes out of scope at the end of each turn.
            SettingsPageSections::appServices().screenshots = [&]() -> ScreenshotControls * { return &hotkey; };
            SettingsPageView view(f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::screenshots), std::nullopt);
            // Makes sure the section was built with the hot key's page before its picture is
            // taken.
            QVERIFY(view.findChild<ScreenshotHotkeySettings *>());
            render(&view, QStringLiteral("page-screenshots"), dark, QSize(540, 360));
            SettingsPageSections::appServices().screenshots = {};
        }
    }
};

HALVERY_TEST(ScreenshotsPageTest);
#include "tst_screenshotspage.moc"

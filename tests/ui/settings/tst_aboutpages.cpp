// The keyboard, setup, privacy and about pages, the licence list and page,
// and the what's-new label and sheet over the bundled notes.

#include "SettingsTestFixture.h"

#include "store/hub/ServerHub.h"
#include "store/settings/Acknowledgements.h"
#include "store/settings/ReleaseNotes.h"
#include "store/settings/SettingsPreferences.h"
#include "store/shell/ShellState.h"
#include "store/shell/WhatsNewFlag.h"
#include "support/TestMain.h"
#include "ui/kit/QuietScrollBar.h"
#include "ui/settings/AcknowledgementsView.h"
#include "ui/settings/SettingsPageSections.h"
#include "ui/settings/SettingsPageView.h"
#include "ui/settings/WhatsNew.h"
#include "ui/sidebar/SidebarColumn.h"

#include <QtGui/QAccessible>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtGui/QTextBlock>
#include <QtGui/QTextLayout>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>

using namespace halvery;
using namespace halvery::test;

namespace {

// Drives the settings pages with clicks, keys and accessible presses, then checks both the widgets
// and the stored state behind them. The tests build a SettingsTestFixture first, which swaps in
// temporary preferences and supplies the demo hub and clock that the page views are given. What a
// page needs from the app comes from the callbacks in SettingsPageSections::appServices(), which
// are not part of the fixture, so a test that sets one empties it again. These three entries, one
// for each of three parts, feed the list, licence page and render tests.
const QList<Acknowledgement> kEntries {
    { QStringLiteral("zlib"), QStringLiteral("1.3"), QStringLiteral("https://zlib.net"), QStringLiteral("app"),
        QStringLiteral("Permission is granted to anyone to use this software for any purpose.") },
    { QStringLiteral("left-pad"), QStringLiteral("2.0"), QStringLiteral("the registry"), QStringLiteral("server"),
        QStringLiteral("MIT License") },
    { QStringLiteral("tool"), QStringLiteral("1"), QStringLiteral("x"), QStringLiteral("build"), QStringLiteral("L") },
};

} // namespace

// Each test slot sets up its own state, so one can be run alone by name. Qt Test calls a slot
// ending in _data first and runs the slot of the same name once for each row.
class AboutPagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keyboardVimKeys()
    {
        // Declared before the view so that it is destroyed after it: the view is handed the
        // fixture's hub and clock.
        SettingsTestFixture f;
        SettingsPageView view(f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::keyboard), std::nullopt);
        auto *vim = view.findChild<QCheckBox *>(QStringLiteral("vim-keys"));
        QVERIFY(vim && !vim->isChecked());
        vim->click();
        // The fallback is false, so this passes only if the click stored true.
        QVERIFY(f.prefs().boolValue(QStringLiteral("vimKeys"), false));
    }

    // Clicks the same button twice, with the callback set and then emptied, so the count goes from
    // 0 to 1 and stays there.
    void setupOpensTheChecklistThroughTheApp()
    {
        SettingsTestFixture f;
        int opened = 0;
        SettingsPageSections::appServices().openSetupChecklist = [&] {
            ++opened;
            return true;
        };
        SettingsPageView view(f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::setup), std::nullopt);
        view.findChild<QPushButton *>(QStringLiteral("open-setup-checklist"))->click();
        QCOMPARE(opened, 1);
        // The view was built while the callback was set. The count staying at 1 shows that the
        // page looks the callback up at each click instead of keeping a copy, and that an empty
        // one is allowed.
        SettingsPageSections::appServices().openSetupChecklist = {};
        view.findChild<QPushButton *>(QStringLiteral("open-setup-checklist"))->click();
        QCOMPARE(opened, 1);
    }

    // An empty string stands for "no policy": the test's callback turns it into nullopt, and the
    // page must then have no policy button.
    void privacySwitchReachesTheHub_data()
    {
        QTest::addColumn<QString>("policy");
        QTest::addColumn<bool>("linkShown");
        QTest::newRow("with a policy") << QStringLiteral("https://halvery.app/privacy") << true;
        QTest::newRow("without") << QString() << false;
    }
    void privacySwitchReachesTheHub()
    {
        QFETCH(QString, policy);
        QFETCH(bool, linkShown);
        SettingsTestFixture f;
        SettingsPageSections::appServices().privacyPolicyURL = [policy]() -> std::optional<QUrl> {
            return policy.isEmpty() ? std::nullopt : std::optional(QUrl(policy));
        };
        SettingsPageView view(f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::privacy), std::nullopt);
        // Emptied as soon as the view exists. The policy button checked at the end therefore
        // depends on what the callback returned while the page was being built.
        SettingsPageSections::appServices().privacyPolicyURL = {};
        auto *share = view.findChild<QCheckBox *>(QStringLiteral("share-anonymous-usage-and-crash-reports"));
        QVERIFY(share);
        QCOMPARE(share->isChecked(), f.hub().shareDiagnostics());
        // The starting value is read, not assumed, so the test holds for either. From false, the
        // click must give true, and answering false below must clear the box again.
        const bool before = f.hub().shareDiagnostics();
        share->click();
        QCOMPARE(f.hub().shareDiagnostics(), !before);
        QVERIFY(f.hub().hasAnsweredShareDiagnostics());
        // Goes to the hub directly, past the checkbox, to check the other direction: the box
        // follows the hub, with no turn of the event loop in between.
        f.hub().answerShareDiagnostics(before);
        QCOMPARE(share->isChecked(), before);
        QCOMPARE(view.findChild<QPushButton *>(QStringLiteral("privacy-policy")) != nullptr, linkShown);
    }

    void acknowledgementsList()
    {
        SettingsTestFixture f;
        std::optional<Acknowledgement> opened;
        AcknowledgementsView list(kEntries, [&](const Acknowledgement &a) { opened = a; });
        QVERIFY(list.findChild<QWidget *>(QStringLiteral("acknowledgements.app")));
        QVERIFY(list.findChild<QWidget *>(QStringLiteral("acknowledgements.server")));
        // A row is named by its entry's id, the part followed by the name, so the third entry
        // would be "buildtool". Its part is neither app nor server, and the list leaves it out.
        QVERIFY(!list.findChild<QWidget *>(QStringLiteral("acknowledgement.buildtool")));
        QVERIFY(!list.findChild<QWidget *>(QStringLiteral("acknowledgements.empty")));
        // The whole row opens its licence: a click on its name or its version,
        // Space while it has the keyboard, a screen reader's press. It is read
        // by its name and version, no chevron.
        list.resize(540, 420);
        // The click points below are worked out from the row's width and height, which need a list
        // that is shown and laid out.
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        auto *row = list.findChild<QAbstractButton *>(QStringLiteral("acknowledgement.appzlib"));
        QVERIFY(row);
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(row);
        QVERIFY(read);
        QCOMPARE(read->role(), QAccessible::Button);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("zlib, 1.3"));
        // The row is one button to a screen reader. Labels exposed as children could be read a
        // second time after the name.
        QCOMPARE(read->childCount(), 0);
        // The first click lands 10 pixels from the left edge, on the name; the second 40 pixels
        // from the right edge, by the version.
        const std::function<void()> ways[] = {
            [&] { QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, row->height() / 2)); },
            [&] { QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 40, row->height() / 2)); },
            [&] {
                // Space acts on the button with the keyboard, so focus is given first, as Tab
                // would.
                row->setFocus(Qt::TabFocusReason);
                QTest::keyClick(row, Qt::Key_Space);
            },
            [&] { read->actionInterface()->doAction(QAccessibleActionInterface::pressAction()); },
        };
        for (const auto &way : ways) {
            // Cleared before each way, or the entry left by the previous one would let a dead way
            // pass.
            opened.reset();
            way();
            // Polls because an accessible press may click after a short delay, not inside the
            // call. Until then the empty string keeps the comparison false.
            QTRY_COMPARE(opened ? opened->name : QString(), QStringLiteral("zlib"));
        }

        AcknowledgementsView onlyApp(Acknowledgements::ofPart(kEntries, QStringLiteral("app")), {});
        QVERIFY(!onlyApp.findChild<QWidget *>(QStringLiteral("acknowledgements.server")));
        AcknowledgementsView none({}, {});
        QVERIFY(none.findChild<QWidget *>(QStringLiteral("acknowledgements.empty")));
        // The empty notice depends on the entries given, not on the rows shown: a lone build entry
        // draws no row, yet is not reported as an empty list.
        AcknowledgementsView otherParts({ kEntries.last() }, {});
        QVERIFY(!otherParts.findChild<QWidget *>(QStringLiteral("acknowledgements.empty")));

        // The first entry's source is a web address and becomes a link; the second's, "the
        // registry", is plain text and gets the other label.
        AcknowledgementLicensePage linked(kEntries.first());
        QVERIFY(linked.findChild<QLabel *>(QStringLiteral("acknowledgements.sourceLink")));
        AcknowledgementLicensePage plain(kEntries.at(1));
        QVERIFY(plain.findChild<QLabel *>(QStringLiteral("acknowledgements.source")));
    }

    // A licence of the bundle's largest size (Qt's, 134,372 characters) opens
    // and resizes laying out only the lines in view: a label laid the whole
    // text out on each (1.4 s to open, 0.6 s a resize). The text stays whole
    // and selectable.
    void aLongLicenceLaysOutOnlyWhatShows()
    {
        SettingsTestFixture f;
        QString text;
        // The lines run to 99 to 102 characters with their number, so the size is reached after
        // 1,329 lines: 1,330 text blocks, counting the empty one after the last newline.
        for (int line = 0; text.size() < 134'372; ++line)
            text += QStringLiteral("%1. Redistribution and use in source and binary forms, with or without "
                                   "modification, are permitted.\n")
                        .arg(line);
        const Acknowledgement entry { QStringLiteral("libqt6core6"), QStringLiteral("6.4.2"),
            QStringLiteral("https://www.qt.io"), QStringLiteral("app"), text };
        AcknowledgementLicensePage page(entry);
        page.resize(540, 420);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // Each width differs from the one before, so the text wraps anew every time. Processing
        // events lets each resize take effect before the next.
        for (const int width : { 380, 700, 460, 540 }) {
            page.resize(width, 420);
            QCoreApplication::processEvents();
        }
        auto *view = page.findChild<QPlainTextEdit *>(QStringLiteral("acknowledgements.licenseText"));
        QVERIFY(view);
        QCOMPARE(view->toPlainText(), text);
        QVERIFY(view->isReadOnly());
        QVERIFY(view->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard));
        int laidOut = 0;
        // A block's layout has no lines until it has been laid out, so counting the blocks with
        // lines tells how much work was really done.
        for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next())
            laidOut += block.layout() && block.layout()->lineCount() > 0 ? 1 : 0;
        const int blocks = view->document()->blockCount();
        // With 1,330 blocks the limit is 66, so at most 65 may be laid out. The 1,000 minimum
        // makes sure the text was split by line; in a few huge blocks the share would mean
        // nothing.
        QVERIFY2(
            blocks > 1000 && laidOut < blocks / 20, qPrintable(QStringLiteral("%1 of %2").arg(laidOut).arg(blocks)));
        // It scrolls itself, with the app's quiet scroll bar.
        QVERIFY(QuietScrollBar::isQuiet(view));
        QVERIFY(view->verticalScrollBar()->maximum() > 0);
    }

    // Filtering by "app" must drop nothing from the bundled list. The check for an empty list
    // comes first because 0 would equal 0.
    void bundledAcknowledgementsAreTheApps()
    {
        const QList<Acknowledgement> bundled = Acknowledgements::load();
        QVERIFY(!bundled.isEmpty());
        QCOMPARE(Acknowledgements::ofPart(bundled, QStringLiteral("app")).size(), bundled.size());
    }

    // Depth counts the pages on the stack: 1 is the about page, 2 the list, 3 a licence. Two pops
    // lead back to the first.
    void aboutPagePushesTheListWithAWayBack()
    {
        SettingsTestFixture f;
        SettingsPageView view(
            f.hub(), f.shell.clock, SettingsPage::section(SettingsSection::acknowledgements), std::nullopt);
        QCOMPARE(view.depth(), 1);
        auto *link = view.findChild<QPushButton *>(QStringLiteral("licenses"));
        QVERIFY(link);
        // The link's chevron is drawn, not read.
        QCOMPARE(
            QAccessible::queryAccessibleInterface(link)->text(QAccessible::Name), QStringLiteral("Acknowledgements"));
        link->click();
        QCOMPARE(view.depth(), 2);
        // Takes the id from the bundle itself, so the test does not depend on which package comes
        // first.
        auto *open = view.findChild<QAbstractButton *>(
            QStringLiteral("acknowledgement.") + Acknowledgements::load().first().id());
        QVERIFY(open);
        open->click();
        QCOMPARE(view.depth(), 3);
        view.pop();
        view.pop();
        QCOMPARE(view.depth(), 1);
    }

    // The label and the sheet are never given each other here. What links them is the last-seen
    // number in the preferences.
    void whatsNewFollowsTheBundledNotes()
    {
        SettingsTestFixture f;
        WhatsNew::ensureResources();
        const std::optional<qint64> latest = ReleaseNotes::latestNumber();
        QVERIFY(latest);
        WhatsNewLabel label;
        QCOMPARE(label.text(), QStringLiteral("What's New · %1").arg(*latest));
        // New preferences hold no last-seen number, so the latest release counts as unseen.
        QVERIFY(label.showsBadge());
        {
            // The sheet lives only in this block, so the number it records must outlast it.
            WhatsNewSheet sheet;
            QVERIFY(sheet.headers().size() <= WhatsNew::kShownReleases);
            QVERIFY(sheet.headers().first().startsWith(QStringLiteral("Release %1 · ").arg(*latest)));
            sheet.show();
        }
        QCOMPARE(SettingsPreferences::intValue(WhatsNew::kLastSeenKey), *latest);
        QVERIFY(!label.showsBadge());
        // A downgrade shows no badge either.
        SettingsPreferences::setInt(WhatsNew::kLastSeenKey, *latest + 5);
        // If the latest were 12, the stored number would now be 17. The badge must ask for a newer
        // release, not merely a different one.
        QVERIFY(!label.showsBadge());
    }

    void sidebarFooterOpensWhatsNew()
    {
        SettingsTestFixture f;
        ShellState shell;
        QWidget window;
        // The window owns the column and is declared after the fixture and the shell state, so the
        // column is gone before what it was given.
        auto *column = new SidebarColumn(f.hub(), shell, f.shell.controller.get(), &f.shell.clock, &window);
        window.resize(320, 600);
        window.show();
        auto *button = column->findChild<WhatsNewButton *>(QStringLiteral("whatsNew.button"));
        QVERIFY(button);
        QVERIFY(button->label()->showsBadge());
        // The button asks its window for the sheet; the window's sheets show it.
        button->click();
        QVERIFY(WhatsNewFlag::isShown(shell));
        // The test plays the window's part and makes the sheet itself. Declared after its parent,
        // the sheet is destroyed first and the window does not delete it again.
        WhatsNewSheet sheet(&window);
        sheet.show();
        QTRY_VERIFY(!button->label()->showsBadge());
    }

    void renderAboutPages()
    {
        for (bool dark : { false, true }) {
            SettingsTestFixture f(dark);
            SettingsPageSections::appServices().privacyPolicyURL
                = [] { return std::optional(QUrl(QStringLiteral("https://halvery.app/privacy"))); };
            for (SettingsSection section :
                { SettingsSection::setup, SettingsSection::privacy, SettingsSection::acknowledgements }) {
                // A new view for each section, named after the section's raw value in the image
                // file.
                SettingsPageView view(f.hub(), f.shell.clock, SettingsPage::section(section), std::nullopt);
                render(&view, QStringLiteral("page-") + settingsSectionRawValue(section), dark, QSize(540, 420));
            }
            SettingsPageSections::appServices().privacyPolicyURL = {};
            AcknowledgementsView list(kEntries, {});
            render(&list, QStringLiteral("licenses"), dark, QSize(540, 420));
            AcknowledgementLicensePage page(kEntries.first());
            render(&page, QStringLiteral("license"), dark, QSize(540, 420));
            // A licence longer than the page: its text scrolls under the source.
            Acknowledgement longer = kEntries.first();
            // Sixty paragraphs, with blank lines between, overflow the 420 pixel page.
            for (int i = 0; i < 60; ++i)
                longer.licenseText += QStringLiteral("\n\nParagraph %1: the above copyright notice and this "
                                                     "permission notice shall be included in all copies.")
                                          .arg(i);
            AcknowledgementLicensePage longPage(longer);
            render(&longPage, QStringLiteral("license-long"), dark, QSize(540, 420));
            WhatsNewSheet sheet;
            render(&sheet, QStringLiteral("whats-new"), dark, QSize(460, 560));
            sheet.hide();
        }
    }
};

HALVERY_TEST(AboutPagesTest);
#include "tst_aboutpages.moc"
